// ExternalSetupUiProtocol: a setup-UI driver of the platform that takes over
// the POST dialogs.  When it is present, PostMessageProtocol's dialog and
// progress slots hand it their arguments unchanged, after handing it the
// engine data it works with.  Members are at fixed byte offsets.
#pragma once

#include "protocol/PostMessage.h"

// The engine data handed over through SetEngineData, by id.
#define EXTERNAL_UI_DATA_HII_HANDLE 0
#define EXTERNAL_UI_DATA_LANGUAGES 3
#define EXTERNAL_UI_DATA_GRAPHICS_OUTPUT 4
#define EXTERNAL_UI_DATA_POST_STATE 5
#define EXTERNAL_UI_DATA_QUIET_BOOT 6
#define EXTERNAL_UI_DATA_ZERO_VALUE 7
#define EXTERNAL_UI_DATA_FREE_BOOT_OPTION 8
#define EXTERNAL_UI_DATA_FREE_DRIVER_OPTION 9
#define EXTERNAL_UI_DATA_BGRT 12
#define EXTERNAL_UI_DATA_BGRT_KEY 13

typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_SELECTION_LIST)(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 HelpToken,
                                                       POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection);
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_POPUP_MENU)(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken,
                                                   POST_POPUP_MENU_ITEM *Items, UINT16 Count,
                                                   POST_POPUP_FILTER Filter);
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_INITIALIZE)(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_SET_ENGINE_DATA)(UINTN DataId, BOOLEAN Set, VOID *PointerA, VOID *PointerB);
// The pieces of the password prompt, as the engine's own (engine/password):
// the text entry into Buffer (MaxCharacters + 1 characters), the window
// with its input cell, a message line; and the whole prompt (mode 0 at
// boot, 1 at setup entry), which answers the login level.
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_PASSWORD_TEXT_ENTRY)(CHAR16 *Buffer, UINTN MaxCharacters, UINTN Column,
                                                            UINTN Row, UINTN Reserved);
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_PASSWORD_WINDOW)(UINTN TitleToken, UINTN Width, UINTN *Column, UINTN *Row);
typedef EFI_STATUS(EFIAPI *EXTERNAL_UI_PASSWORD_MESSAGE_LINE)(UINTN Width, UINTN Token, UINTN Column, UINTN Row,
                                                              BOOLEAN WaitForEnter);
typedef UINTN(EFIAPI *EXTERNAL_UI_PASSWORD_PROMPT)(UINTN Mode, UINTN *AttemptCount, UINTN Reserved);

struct EXTERNAL_SETUP_UI_PROTOCOL {
  POST_MESSAGE_BOX MessageBox;              // 0x00
  POST_INIT_PROGRESS_BAR InitProgressBar;   // 0x08
  POST_DRAW_PROGRESS_BAR DrawProgressBar;   // 0x10
  POST_GET_STATE GetState;                  // 0x18
  POST_INFO_BOX InfoBox;                    // 0x20
  EXTERNAL_UI_SELECTION_LIST SelectionList; // 0x28
  POST_MESSAGE_BOX_EX MessageBoxEx;         // 0x30
  POST_PROGRESS_BOX ProgressBox;            // 0x38
  EXTERNAL_UI_POPUP_MENU PopupMenu;         // 0x40
  EXTERNAL_UI_PASSWORD_TEXT_ENTRY PasswordTextEntry;      // 0x48
  EXTERNAL_UI_PASSWORD_WINDOW PasswordWindow;              // 0x50
  EXTERNAL_UI_PASSWORD_MESSAGE_LINE PasswordMessageLine;   // 0x58
  EXTERNAL_UI_INITIALIZE Initialize;        // 0x60
  VOID *Reserved68;
  EXTERNAL_UI_SET_ENGINE_DATA SetEngineData;  // 0x70
  EXTERNAL_UI_PASSWORD_PROMPT PasswordPrompt; // 0x78
};
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, SelectionList) == 0x28, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, PopupMenu) == 0x40, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, PasswordTextEntry) == 0x48, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, PasswordMessageLine) == 0x58, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, Initialize) == 0x60, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, SetEngineData) == 0x70, "external UI layout");
static_assert(offsetof(EXTERNAL_SETUP_UI_PROTOCOL, PasswordPrompt) == 0x78, "external UI layout");

inline constexpr EFI_GUID gExternalSetupUiProtocolGuid = {
    0x113FD31A, 0xBE8B, 0x418B, {0xB0, 0x34, 0x7E, 0xAF, 0xE5, 0xC6, 0x0C, 0x99}};
