// The POST services.  Until the text dialogs and message lines land, every
// slot but the handshake and the state answers EFI_UNSUPPORTED.
#include "engine/post/PostMessage.h"

#include "engine/core/EngineState.h"
#include "engine/post/Handshake.h"
#include "protocol/SimpleTextOut.h"

static EFI_STATUS EFIAPI PostDisplayMessage(const CHAR16 *Message) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostDisplayMessageEx(const CHAR16 *Message, UINTN Mode) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostDrawStringImage(const CHAR16 *String, UINTN X, UINTN Y, UINT32 Placement,
                                             UINT32 Foreground, UINT32 Background) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostSwitchToTextScreen(VOID) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostSetCursorPosition(UINTN Column, UINTN Row) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostGetCursorPosition(UINTN *Column, UINTN *Row) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostInitProgressBar(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINTN Steps) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostDrawProgressBar(VOID) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostInfoBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostSetMessageAttribute(UINT8 Attribute) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostSelectionList(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                           POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostMessageBoxEx(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                          UINT32 Style, UINT8 Type, VOID *CustomTokens, UINT16 CustomCount,
                                          VOID *KeyList, UINT16 KeyCount, UINT8 *Result, VOID *KeyPressed) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message,
                                         const CHAR16 *Legend, UINTN Percent, VOID **Handle, VOID *KeyPressed) {
  return EFI_UNSUPPORTED;
}
static EFI_STATUS EFIAPI PostGetMessageAttribute(UINT8 *Attribute) { return EFI_UNSUPPORTED; }
static EFI_STATUS EFIAPI PostPopupMenu(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, VOID *Items, UINT32 Count,
                                       VOID *Filter) {
  return EFI_UNSUPPORTED;
}

// The state is answered whole in its low 32 bits.
UINTN EFIAPI PostGetState(UINTN Arg1, UINTN Arg2, UINTN Arg3, UINTN Arg4) { return (UINT32)PostState; }

POST_PROGRESS_BAR *PostProgressBar;
UINT8 PostMessageAttribute = EFI_LIGHTGRAY;

POST_MESSAGE_PROTOCOL gPostMessageProtocol = {
    RunPostAndBoot,      PostDisplayMessage,    PostDisplayMessageEx,    PostDrawStringImage, PostMessageBox,
    PostSwitchToTextScreen, PostSetCursorPosition, PostGetCursorPosition, PostInitProgressBar, PostDrawProgressBar,
    PostGetState,        PostInfoBox,           PostSetMessageAttribute, PostSelectionList,   PostMessageBoxEx,
    PostProgressBox,     PostGetMessageAttribute, PostPopupMenu,
};
