#include "frontend/dialogs/EditBox.h"

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "protocol/PostMessage.h"

// The most characters the engine's text field takes.
#define EDIT_BOX_MAX_CHARACTERS 255

// Minimal body until the edit box dialog lands: the engine's popup menu
// (PostMessageProtocol slot 17) asks for the text in one field.
EFI_STATUS ShowGuiEditBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 PromptToken, CHAR16 *Buffer,
                          UINT64 Length) {
  if (Buffer == NULL || Length < 2) {
    return EFI_SUCCESS;  // no room for a character
  }
  UINT64 Characters = Length - 1;
  if (Characters > EDIT_BOX_MAX_CHARACTERS) {
    Characters = EDIT_BOX_MAX_CHARACTERS;
  }
  // The box starts from the caller's text, which must end inside its buffer.
  Buffer[Characters] = 0;
  POST_MESSAGE_PROTOCOL *PostMessage = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&PostMessage)) || PostMessage == NULL) {
    return EFI_SUCCESS;
  }
  POST_POPUP_MENU_ITEM Field = {};
  Field.PromptToken = PromptToken;
  Field.MaxLength = (UINT8)Characters;
  Field.Buffer = Buffer;
  PostMessage->PopupMenu(HiiHandle != NULL ? HiiHandle : EngineHiiHandle, TitleToken, &Field, 1, NULL);
  return EFI_SUCCESS;
}
