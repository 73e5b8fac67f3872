// The Secure Boot violation messages of the boot launch.
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"

// The box's style and button type: one custom entry ("Ok").
#define VIOLATION_BOX_STYLE 5
#define VIOLATION_BOX_TYPE 4

// Text mode, a clear text screen and the violation box until it is answered.
static VOID ShowViolationBox(VOID) {
  SetTextModeForScreenSize();
  CHAR16 *Title = GetHiiString(EngineHiiHandle, STR_SECURE_BOOT_VIOLATION, NULL);
  CHAR16 *Text = GetHiiString(EngineHiiHandle, STR_SECURE_BOOT_VIOLATION_TEXT, NULL);
  ClearTextScreen(EFI_LIGHTGRAY);
  static const UINT16 Entries[] = {STR_OK};
  UINT8 Result = 0;
  gPostMessageProtocol.MessageBoxEx(Title, Text, NULL, VIOLATION_BOX_STYLE, VIOLATION_BOX_TYPE, Entries,
                                    ARRAY_SIZE(Entries), NULL, 0, &Result, NULL);
  DxeFreePool(Title);
  DxeFreePool(Text);
}

VOID ShowSecureBootViolation(EFI_STATUS Status) {
  if (Status == EFI_SECURITY_VIOLATION) {
    ShowViolationBox();
  }
}

VOID ShowBootFailureViolation(EFI_STATUS Status) {
  if (Status != EFI_SECURITY_VIOLATION && Status != EFI_ACCESS_DENIED) {
    return;
  }
  UINT64 Saved = PostState;
  PostState = POST_STATE_SETUP_SCREEN;
  ShowViolationBox();
  ClearBgrtDisplayedStatus();
  PostState = Saved;
}
