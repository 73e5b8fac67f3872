#include "frontend/dialogs/MessageBoxes.h"

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"

namespace {

// Minimal body until the confirm box and its message boxes land: the texts
// go to PostMessageProtocol's message box (slot 4), which answers the same
// way (0 for the first button, 1 otherwise).
EFI_STATUS ShowThroughPostMessage(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result) {
  UINT8 Answer = 1;
  if (gPostMessageProtocol.MessageBox == NULL ||
      EFI_ERROR(gPostMessageProtocol.MessageBox(Title, Text != NULL ? Text : u"", Type, &Answer))) {
    Answer = 1;
  }
  if (Result != NULL) {
    *Result = Answer;
  }
  return EFI_SUCCESS;
}

// The token's text in a pool buffer (an empty one for a missing token);
// NULL without memory.
CHAR16 *OwnText(EFI_STRING_ID Token) {
  UINTN Size = 0;
  CHAR16 *Text = NULL;
  if (EFI_ERROR(GetHiiStringBuffer(EngineHiiHandle, Token, &Size, &Text))) {
    DxeFreePool(Text);
    Text = (CHAR16 *)DxeAllocateZeroPool(sizeof(CHAR16));
  }
  return Text;
}

}  // namespace

EFI_STATUS ShowGuiMessageBoxText(EFI_STRING_ID Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result) {
  CHAR16 *TitleText = OwnText(Title);
  EFI_STATUS Status = ShowThroughPostMessage(TitleText != NULL ? TitleText : u"", Text, Type, Result);
  DxeFreePool(TitleText);
  return Status;
}

EFI_STATUS ShowGuiMessageBoxIds(EFI_STRING_ID Title, EFI_STRING_ID Text, UINT8 Type, UINT8 *Result) {
  CHAR16 *TextText = OwnText(Text);
  EFI_STATUS Status = ShowGuiMessageBoxText(Title, TextText, Type, Result);
  DxeFreePool(TextText);
  return Status;
}
