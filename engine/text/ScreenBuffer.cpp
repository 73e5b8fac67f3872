// The two screen buffers, their reset, the dirty rows, and the save and
// restore of a whole screen.
#include "engine/text/ScreenBuffer.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextOut.h"

SCREEN_BUFFER *ActiveScreen;
SCREEN_BUFFER *PreviousScreen;
UINTN TextScreenRows = 31;
UINTN TextScreenColumns = 100;
UINTN DirtyRowFirst = NO_DIRTY_ROW;
UINTN DirtyRowLast = NO_DIRTY_ROW;
POST_MESSAGE_AREA PostMessageArea = {0, 0, 24, 80, 0, 0, 0};

VOID MarkTextRowsDirty(UINTN First, UINTN Last) {
  if (First > Last) {
    UINTN Swap = First;
    First = Last;
    Last = Swap;
  }
  if (DirtyRowFirst == NO_DIRTY_ROW || First < DirtyRowFirst) {
    DirtyRowFirst = First;
  }
  if (DirtyRowLast == NO_DIRTY_ROW || Last > DirtyRowLast) {
    DirtyRowLast = Last;
  }
}

VOID MarkAllTextRowsDirty(VOID) {
  UINTN Last = TextScreenRows == 0 ? 0 : TextScreenRows - 1;
  DirtyRowFirst = 0;
  if (DirtyRowLast == NO_DIRTY_ROW || DirtyRowLast < Last) {
    DirtyRowLast = Last;
  }
}

VOID ResetScreenBuffer(VOID) {
  if (ActiveScreen == NULL) {
    return;
  }
  ActiveScreen->Signature = SCREEN_SIGNATURE_ACTIVE;
  SetMem(ActiveScreen->Attributes, sizeof(ActiveScreen->Attributes), EFI_LIGHTGRAY);
  for (UINTN Index = 0; Index < SCREEN_BUFFER_CELLS; Index++) {
    ActiveScreen->Characters[Index] = u' ';
  }
}

/**
  Frees and allocates the two screen buffers; the previous one starts
  zero-filled, the active one reset.

  @param Attribute  not used (buffers start in attribute 7).
  @return EFI_OUT_OF_RESOURCES when either allocation fails (neither buffer
          is kept then).
**/
EFI_STATUS AllocateScreenBuffers(UINT8 Attribute) {
  FreeScreenBuffers();
  ActiveScreen = (SCREEN_BUFFER *)DxeAllocateZeroPool(sizeof(SCREEN_BUFFER));
  PreviousScreen = (SCREEN_BUFFER *)DxeAllocateZeroPool(sizeof(SCREEN_BUFFER));
  if (ActiveScreen == NULL || PreviousScreen == NULL) {
    FreeScreenBuffers();
    return EFI_OUT_OF_RESOURCES;
  }
  ResetScreenBuffer();
  return EFI_SUCCESS;
}

VOID FreeScreenBuffers(VOID) {
  FreePoolAndNull(&ActiveScreen);
  FreePoolAndNull(&PreviousScreen);
}

/**
  Clears the text screen: the active buffer reset and, when the console
  exists, its cursor hidden, attribute 7 set and the screen cleared; every
  row marked dirty.

  @param Attribute  not used.
**/
VOID ClearTextScreen(UINT8 Attribute) {
  ResetScreenBuffer();
  if (gST != NULL && gST->ConOut != NULL) {
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
    gST->ConOut->SetAttribute(gST->ConOut, EFI_LIGHTGRAY);
    gST->ConOut->ClearScreen(gST->ConOut);
  }
  MarkAllTextRowsDirty();
}

/**
  @return a pool copy of the active buffer marked "SSAV" (the caller gives
          it to RestoreTextScreen), or NULL.
**/
SCREEN_BUFFER *SaveTextScreen(VOID) {
  if (ActiveScreen == NULL) {
    return NULL;
  }
  SCREEN_BUFFER *Copy = (SCREEN_BUFFER *)DxeAllocatePool(sizeof(SCREEN_BUFFER));
  if (Copy != NULL) {
    CopyMem(Copy, ActiveScreen, sizeof(SCREEN_BUFFER));
    Copy->Signature = SCREEN_SIGNATURE_SAVED;
  }
  return Copy;
}

/**
  Puts a saved screen back.  Both buffers are cleared first, so that the
  flush rewrites every cell of the screen; the copy is freed.

  @param Copy  a copy made by SaveTextScreen; anything else (NULL, another
               signature) is ignored and left to its owner.
**/
VOID RestoreTextScreen(SCREEN_BUFFER *Copy) {
  if (Copy == NULL || Copy->Signature != SCREEN_SIGNATURE_SAVED || ActiveScreen == NULL || PreviousScreen == NULL) {
    return;
  }
  ZeroMem(ActiveScreen, sizeof(SCREEN_BUFFER));
  ZeroMem(PreviousScreen, sizeof(SCREEN_BUFFER));
  CopyMem(ActiveScreen, Copy, sizeof(SCREEN_BUFFER));
  ActiveScreen->Signature = SCREEN_SIGNATURE_ACTIVE;
  MarkAllTextRowsDirty();
  FlushScreenBuffer();
  DxeFreePool(Copy);
}
