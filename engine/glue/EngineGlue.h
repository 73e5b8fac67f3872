// The engine's own hook implementations and the glue around the POST screen,
// the boot launch and the text screens.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

#define EFI_OS_INDICATIONS_BOOT_TO_FW_UI 0x0000000000000001ULL

VOID ResetPostMessageArea(VOID);
EFI_STATUS HandleOsIndications(VOID);
// Watches for the platform's disk-security driver (IdeSecurityInitProtocol)
// and handles the drives it already announced; FALSE for the boolean-or
// hook.
BOOLEAN WatchHddSecurityInit(VOID);
// Every announcement: the drives scanned and their passwords asked for,
// the disks connected, the data-ready marker on each announcing handle and
// the disk-security notification signalled.
VOID EFIAPI OnHddSecurityInit(EFI_EVENT Event, VOID *Context);
VOID SelectVideoModeFromEdid(VOID);
VOID DeleteLastBootVariable(VOID);
VOID ClosePostWaitTimer(VOID);
UINT64 GetEngineColors(UINT8 **Targets);
VOID MarkBootMenuUsed(VOID);
VOID RunLoadDefaults(VOID *Object, UINTN Value);
// Before a reset: software settings preservation switched off on every
// disk of the platform's disk list whose security is enabled and unlocked.
VOID DisableDriveSettingsPreservation(VOID);
// At setup entry: the built-in pages that have no parent page, and those
// offered in the top menu.
VOID ApplyPageFixups(VOID);
// The class and subclass of the formset with that HII handle; EFI_NOT_FOUND
// when the formset table has none.
EFI_STATUS GetFormsetClassByHandle(EFI_HII_HANDLE HiiHandle, UINT16 *Class, UINT16 *Subclass);
// The raw section of FileGuid from the first of the volumes in Handles that
// has it (pool memory, freed by the caller); the handle buffer is freed.
EFI_STATUS ReadFvRawSection(const EFI_GUID *FileGuid, VOID **Buffer, UINTN *Size, UINTN HandleCount,
                            EFI_HANDLE *Handles);

// The Secure Boot violation box of the boot launch: the first for
// EFI_SECURITY_VIOLATION only, the second also for EFI_ACCESS_DENIED (it
// holds PostState at 5 while the box is up and clears the boot graphics
// table's displayed status).  Other statuses show nothing.
VOID ShowSecureBootViolation(EFI_STATUS Status);
VOID ShowBootFailureViolation(EFI_STATUS Status);

// The layout settings of the engine's text screens (popups and the
// text-mode pages), set by PrepareTextPopupLayout for the console's width.
struct TEXT_LAYOUT_SETTINGS {
  UINT8 LeftMargin;          // a control sits this far right of its frame's edge
  UINT8 ValueColumn;         // prompts are cut and values drawn from here
  UINT8 FurtherValues[2];    // 2 and 27
  UINT8 WideLayoutBytes[2];  // 66 and 15 on a 100-column console
  BOOLEAN WideFrameLayout;   // the 100 x 31 frame layout is in use
};
extern TEXT_LAYOUT_SETTINGS TextLayout;
// The text mode of the engine's size, then the layout settings for it; run
// before the text boot-menu popup and the special-control actions.
VOID PrepareTextPopupLayout(VOID);

// Puts the engine version (2, 0x17, 0x1246) and the build year into own
// strings 11 and 10 in every language of the language table.
VOID FormatSignOnStrings(VOID);
// Own string 11 alone, in one language; FALSE when the string is missing.
BOOLEAN FormatVersionLine(const CHAR16 *Language);
#define ENGINE_VERSION_MAJOR 2
#define ENGINE_VERSION_MINOR 0x17
#define ENGINE_VERSION_BUILD 0x1246
#define ENGINE_BUILD_YEAR 0x2023

// ---- The text-mode pages' frames ----------------------------------------------------------
struct UI_FRAME;
struct UI_HOTCLICK;
struct PAGE_INFO;
// Fills a page's frame by its kind: the page's controls, a text, the menu
// bar or nothing (EFI_INVALID_PARAMETER for an unknown kind).
EFI_STATUS FillFrameByKind(UI_FRAME *Frame, const PAGE_INFO *Page);
// Adds a label for the statement Data; the first that takes the focus
// becomes current (*Focused); *Index moves on.
EFI_STATUS AddControlToFrame(UI_FRAME *Frame, UINT8 *Data, UINT32 *Index, BOOLEAN *Focused);
// Forward from the frame's first visible control, the last index whose
// controls fit its height; Backward from its last visible one, the first.
VOID FitFrameControls(UI_FRAME *Frame, BOOLEAN Backward, UINT32 *Index);
// The handlers of the controls area and of the key-help area.
UINTN ControlsAreaClick(UI_HOTCLICK *HotClick);
UINTN KeyHelpClick(UI_HOTCLICK *HotClick, UI_FRAME *Frame);

// The boot-wait timer that the boot loop and the setup entry close.
extern EFI_EVENT PostWaitTimer;
// The engine colour set.
extern UINT8 EngineColorSet[15];
