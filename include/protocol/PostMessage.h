// PostMessageProtocol: the engine's POST and dialog services.  Slot 0 is the
// boot phase's entry into the POST and boot handshake; the others put
// messages, images, dialogs and progress indicators on the POST screen.  The
// slot order is the installed interface and never changes (byte offset =
// 8 x slot); a graphical setup session replaces some slots while it runs.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/Hii.h"

// A row of the selection list (slot 13): 40 bytes, laid out by the text
// back end.
struct POST_SELECTION_ITEM {
  UINT8 Bytes[40];
};
static_assert(sizeof(POST_SELECTION_ITEM) == 40, "selection item layout");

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
                                                UINT32 Style, UINT8 Type, VOID *CustomTokens, UINT16 CustomCount,
                                                VOID *KeyList, UINT16 KeyCount, UINT8 *Result,
                                                VOID *KeyPressed);
typedef EFI_STATUS(EFIAPI *POST_PROGRESS_BOX)(INT32 Action, const CHAR16 *Title, const CHAR16 *Message,
                                              const CHAR16 *Legend, UINTN Percent, VOID **Handle,
                                              VOID *KeyPressed);
typedef EFI_STATUS(EFIAPI *POST_GET_MESSAGE_ATTRIBUTE)(UINT8 *Attribute);
typedef EFI_STATUS(EFIAPI *POST_POPUP_MENU)(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, VOID *Items, UINT32 Count,
                                            VOID *Filter);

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
