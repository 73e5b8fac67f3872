// The text-mode back ends of PostMessageProtocol's dialog slots, built from
// the engine's popups on the text screen, and the key source of the action
// reader.  During a graphical setup session the front end puts its own
// dialogs into slots 4, 13 and 15.
#pragma once

#include "Uefi.h"
#include "protocol/KeyCodeInput.h"
#include "protocol/PostMessage.h"

// One key from the key-code input of the console-input handle, waited for
// 50 ms at most; the keys queued behind it are dropped.  EFI_NOT_READY when
// none came (a bare shift or toggle key counts as none).
EFI_STATUS ReadKeyWithTimeout(KEY_CODE_RECORD *Key);

EFI_STATUS TextMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result);
EFI_STATUS TextMessageBoxEx(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend, UINT32 Style, UINT8 Type,
                            const UINT16 *CustomTokens, UINT16 CustomCount, const POST_KEY_RECORD *KeyList,
                            UINT16 KeyCount, UINT8 *Result, POST_KEY_RECORD *KeyPressed);
EFI_STATUS TextInfoBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event);
EFI_STATUS TextProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                           UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed);
EFI_STATUS TextSelectionList(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 HelpToken, POST_SELECTION_ITEM *Items,
                             UINT32 Count, UINT16 *Selection);
EFI_STATUS TextPopupMenu(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, POST_POPUP_MENU_ITEM *Items, UINT16 Count,
                         POST_POPUP_FILTER Filter);
