// PostMessageProtocol: the engine's POST and dialog services.  Slot 0 is the
// boot phase's entry into the POST and boot handshake; the others put
// messages, images, dialogs and progress indicators on the POST screen.  The
// slot order is the installed interface and never changes (byte offset =
// 8 x slot); a graphical setup session replaces some slots while it runs.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/Hii.h"

// A row of the selection list (slot 13).  Token 0 draws a separator; the
// token 1 marks a row that is only a hot key.
#define POST_SELECTION_SEPARATOR_TOKEN 0
#define POST_SELECTION_HOT_KEY_TOKEN 1
// Kinds: 0 normal, 1 disabled, 2 hot key only, 3 cancel key (its hot key
// ends the list with EFI_ABORTED).
#define POST_SELECTION_NORMAL 0
#define POST_SELECTION_DISABLED 1
#define POST_SELECTION_HOT_KEY_ONLY 2
#define POST_SELECTION_CANCEL_KEY 3

// Run when the row is chosen: (context, the list object, the chosen index,
// the list's items).  A row without one ends the list.
typedef EFI_STATUS(EFIAPI *POST_SELECTION_CALLBACK)(VOID *Context, VOID *List, UINT16 *Index, VOID *Items);

struct POST_SELECTION_ITEM {
  UINT16 Token;
  UINT16 Reserved0;
  UINT16 ScanCode;  // the row's hot key
  UINT16 UnicodeChar;
  UINT32 ShiftState;
  UINT32 Reserved1;
  POST_SELECTION_CALLBACK Callback;
  VOID *Context;
  UINT8 Kind;
  UINT8 Reserved2[7];
};
static_assert(sizeof(POST_SELECTION_ITEM) == 40, "selection item layout");
static_assert(offsetof(POST_SELECTION_ITEM, ScanCode) == 4, "selection item layout");
static_assert(offsetof(POST_SELECTION_ITEM, ShiftState) == 8, "selection item layout");
static_assert(offsetof(POST_SELECTION_ITEM, Callback) == 16, "selection item layout");
static_assert(offsetof(POST_SELECTION_ITEM, Kind) == 32, "selection item layout");

// A key of the message box's key list (slot 14), and the key the message
// and progress boxes report.
struct POST_KEY_RECORD {
  UINT16 ScanCode;
  UINT16 UnicodeChar;
  UINT32 ShiftState;
};
static_assert(sizeof(POST_KEY_RECORD) == 8, "key record layout");

// An input field of the popup menu (slot 17).  Filters: 1 digits, 2 letters,
// 3 letters and digits, 4 the caller's filter, other values none.
#define POST_FIELD_DIGITS 1
#define POST_FIELD_LETTERS 2
#define POST_FIELD_ALPHANUMERIC 3
#define POST_FIELD_CALLER_FILTER 4
struct POST_POPUP_MENU_ITEM {
  UINT16 PromptToken;
  UINT8 MaxLength;  // characters, at least 1
  UINT8 Filter;
  UINT8 Masked;
  UINT8 Reserved[3];
  CHAR16 *Buffer;  // the initial text; the edited text on return
};
static_assert(sizeof(POST_POPUP_MENU_ITEM) == 16, "popup menu item layout");
static_assert(offsetof(POST_POPUP_MENU_ITEM, Buffer) == 8, "popup menu item layout");
// TRUE accepts the character typed into field FieldIndex.
typedef BOOLEAN(EFIAPI *POST_POPUP_FILTER)(UINTN FieldIndex, CHAR16 Char, const CHAR16 *Text);

typedef EFI_STATUS(EFIAPI *POST_RUN_POST_AND_BOOT)(VOID);
typedef EFI_STATUS(EFIAPI *POST_DISPLAY_MESSAGE)(const CHAR16 *Message);
typedef EFI_STATUS(EFIAPI *POST_DISPLAY_MESSAGE_EX)(const CHAR16 *Message, UINTN Mode);
typedef EFI_STATUS(EFIAPI *POST_DRAW_STRING_IMAGE)(const CHAR16 *String, UINTN X, UINTN Y, UINT32 Placement,
                                                   UINT32 Foreground, UINT32 Background);
typedef EFI_STATUS(EFIAPI *POST_MESSAGE_BOX)(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type,
                                             UINT8 *Result);
typedef EFI_STATUS(EFIAPI *POST_SWITCH_TO_TEXT_SCREEN)(VOID);
typedef EFI_STATUS(EFIAPI *POST_SET_CURSOR_POSITION)(UINTN Column, UINTN Row);
typedef EFI_STATUS(EFIAPI *POST_GET_CURSOR_POSITION)(UINTN *Column, UINTN *Row);
typedef EFI_STATUS(EFIAPI *POST_INIT_PROGRESS_BAR)(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINTN Steps);
typedef EFI_STATUS(EFIAPI *POST_DRAW_PROGRESS_BAR)(VOID);
// Answers the POST state itself (its low 32 bits), not a status.
typedef UINTN(EFIAPI *POST_GET_STATE)(UINTN Arg1, UINTN Arg2, UINTN Arg3, UINTN Arg4);
typedef EFI_STATUS(EFIAPI *POST_INFO_BOX)(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds,
                                          EFI_EVENT *Event);
typedef EFI_STATUS(EFIAPI *POST_SET_MESSAGE_ATTRIBUTE)(UINT8 Attribute);
typedef EFI_STATUS(EFIAPI *POST_SELECTION_LIST)(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                                POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection);
typedef EFI_STATUS(EFIAPI *POST_MESSAGE_BOX_EX)(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                                UINT32 Style, UINT8 Type, const UINT16 *CustomTokens,
                                                UINT16 CustomCount, const POST_KEY_RECORD *KeyList,
                                                UINT16 KeyCount, UINT8 *Result, POST_KEY_RECORD *KeyPressed);
typedef EFI_STATUS(EFIAPI *POST_PROGRESS_BOX)(INT32 Action, const CHAR16 *Title, const CHAR16 *Message,
                                              const CHAR16 *Legend, UINTN Percent, VOID **Handle,
                                              POST_KEY_RECORD *KeyPressed);
typedef EFI_STATUS(EFIAPI *POST_GET_MESSAGE_ATTRIBUTE)(UINT8 *Attribute);
typedef EFI_STATUS(EFIAPI *POST_POPUP_MENU)(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, POST_POPUP_MENU_ITEM *Items,
                                            UINT32 Count, POST_POPUP_FILTER Filter);

struct POST_MESSAGE_PROTOCOL {
  POST_RUN_POST_AND_BOOT RunPostAndBoot;
  POST_DISPLAY_MESSAGE DisplayMessage;
  POST_DISPLAY_MESSAGE_EX DisplayMessageEx;
  POST_DRAW_STRING_IMAGE DrawStringImage;
  POST_MESSAGE_BOX MessageBox;
  POST_SWITCH_TO_TEXT_SCREEN SwitchToTextScreen;
  POST_SET_CURSOR_POSITION SetCursorPosition;
  POST_GET_CURSOR_POSITION GetCursorPosition;
  POST_INIT_PROGRESS_BAR InitProgressBar;
  POST_DRAW_PROGRESS_BAR DrawProgressBar;
  POST_GET_STATE GetState;
  POST_INFO_BOX InfoBox;
  POST_SET_MESSAGE_ATTRIBUTE SetMessageAttribute;
  POST_SELECTION_LIST SelectionList;
  POST_MESSAGE_BOX_EX MessageBoxEx;
  POST_PROGRESS_BOX ProgressBox;
  POST_GET_MESSAGE_ATTRIBUTE GetMessageAttribute;
  POST_POPUP_MENU PopupMenu;
};
static_assert(offsetof(POST_MESSAGE_PROTOCOL, MessageBox) == 4 * 8, "slot order");
static_assert(offsetof(POST_MESSAGE_PROTOCOL, InitProgressBar) == 8 * 8, "slot order");
static_assert(offsetof(POST_MESSAGE_PROTOCOL, SelectionList) == 13 * 8, "slot order");
static_assert(offsetof(POST_MESSAGE_PROTOCOL, ProgressBox) == 15 * 8, "slot order");
static_assert(sizeof(POST_MESSAGE_PROTOCOL) == 18 * 8, "slot order");

inline constexpr EFI_GUID gPostMessageProtocolGuid = {
    0x8A91B1E1, 0x56C7, 0x4ADC, {0xAB, 0xEB, 0x1C, 0x2C, 0xA1, 0x72, 0x9E, 0xFF}};
