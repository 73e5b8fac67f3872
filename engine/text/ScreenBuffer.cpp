// Minimal bodies until the text screen lands: the buffers are plain cell
// arrays of the engine's size and nothing is drawn yet.
#include "engine/text/ScreenBuffer.h"

#include "engine/rtl/Rtl.h"

POST_MESSAGE_AREA PostMessageArea;
UINTN TextScreenRows = 31;
UINTN TextScreenColumns = 100;

static VOID *mActiveBuffer;
static VOID *mPreviousBuffer;

EFI_STATUS AllocateScreenBuffers(UINT8 Attribute) {
  FreeScreenBuffers();
  UINTN Size = TextScreenRows * TextScreenColumns * 4;
  mActiveBuffer = DxeAllocateZeroPool(Size);
  mPreviousBuffer = DxeAllocateZeroPool(Size);
  if (mActiveBuffer == NULL || mPreviousBuffer == NULL) {
    FreeScreenBuffers();
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

VOID FreeScreenBuffers(VOID) {
  DxeFreePool(mActiveBuffer);
  DxeFreePool(mPreviousBuffer);
  mActiveBuffer = NULL;
  mPreviousBuffer = NULL;
}
