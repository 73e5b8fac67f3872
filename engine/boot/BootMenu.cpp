// The boot-now list, the boot of a boot-menu choice and the text boot menus.
#include "engine/boot/BootMenu.h"

#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostDialogs.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "protocol/SimpleTextOut.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/EngineVariables.h"
#include "resources/strings/SetupStrings.h"

BOOT_NOW_RECORD *gBootNowList;
UINTN gBootNowCount;
UINT16 BootMenuChoice;

#define BOOT_NOW_DEFAULT_COUNT 2
#define MENU_TEXT_COLUMNS 100
#define MENU_TEXT_ROWS 31

VOID FreeBootNowList(VOID) {
  FreePoolAndNull(&gBootNowList);
  gBootNowCount = 0;
}

/**
  The boot-now list: the setup-entry notification, BootNowCount written
  with the boot-manager entry count, the current cache rebuilt from NVRAM
  (the standard defaults for what it lacks), then one record per entry of
  the count read back (2 when it cannot be read), named in boot order.

  @return EFI_SUCCESS; the cache rebuild's failure; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS BuildBootNowList(VOID) {
  NotifySetupEntry();
  UINT16 Count = CountBootManagerEntries();
  gRT->SetVariable(u"BootNowCount", &gBootNowCountVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Count),
                   &Count);
  EFI_STATUS Status = BuildVariableCache(gStdDefaultsCache);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  TextScreenColumns = MENU_TEXT_COLUMNS;
  TextScreenRows = MENU_TEXT_ROWS;
  UINTN Size = sizeof(Count);
  if (EFI_ERROR(gRT->GetVariable(u"BootNowCount", &gBootNowCountVariableGuid, NULL, &Size, &Count))) {
    Count = BOOT_NOW_DEFAULT_COUNT;
  }
  FreeBootNowList();
  if (Count == 0) {
    return EFI_SUCCESS;
  }
  gBootNowList = (BOOT_NOW_RECORD *)DxeAllocateZeroPool(Count * sizeof(BOOT_NOW_RECORD));
  const CHAR16 **Names = (const CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *));
  if (gBootNowList == NULL || Names == NULL) {
    FreeBootNowList();
    DxeFreePool(Names);
    return EFI_OUT_OF_RESOURCES;
  }
  GetBootEntryNames(TRUE, Names, Count);
  for (UINT16 Index = 0; Index < Count; Index++) {
    gBootNowList[Index].Name = Names[Index];
    gBootNowList[Index].Index = Index;
  }
  DxeFreePool(Names);
  gBootNowCount = Count;
  return EFI_SUCCESS;
}

VOID BootFromBootMenu(VOID) {
  if (EnterSetupRequest == 1) {
    return;
  }
  BootBootManagerEntry(BootMenuChoice);
  for (UINTN Index = 0; Index < gBootNowCount; Index++) {
    if (Index != BootMenuChoice) {
      BootBootManagerEntry(Index);
    }
  }
}

// ---- The text menus ---------------------------------------------------------------------

static VOID ChooseFirstEntry(VOID) {
  BootMenuChoice = 0;
  BeforeBootHook();
}

#define MENU_TITLE_COLUMN 30
#define MENU_TITLE_ROW 8
#define MENU_LIST_COLUMN 20
#define MENU_LIST_ROW 10
#define MENU_LIST_ROWS 8
#define MENU_NAME_CHARS 28
#define MENU_NAME_CUT 25

// The name as the menu shows it: longer than 28 characters, its first 25
// and "...".
static VOID MenuName(const CHAR16 *Name, CHAR16 *Shown) {
  UINTN Length = Name != NULL ? StrLen(Name) : 0;
  if (Length > MENU_NAME_CHARS) {
    CopyMem(Shown, Name, MENU_NAME_CUT * sizeof(CHAR16));
    CopyMem(Shown + MENU_NAME_CUT, u"...", 4 * sizeof(CHAR16));
    return;
  }
  CopyMem(Shown, Name != NULL ? Name : u"", Length * sizeof(CHAR16));
  Shown[Length] = 0;
}

static VOID DrawTextBootMenu(UINTN First, UINTN Selected) {
  DrawTextString(MENU_TITLE_COLUMN, MENU_TITLE_ROW, u"BBS MENU", EFI_WHITE);
  DrawTextWindow(MENU_LIST_COLUMN - 2, MENU_LIST_ROW - 1, MENU_NAME_CHARS + 4, MENU_LIST_ROWS + 2, EFI_LIGHTGRAY,
                 TRUE, FALSE);
  for (UINTN Row = 0; Row < MENU_LIST_ROWS && First + Row < gBootNowCount; Row++) {
    CHAR16 Shown[MENU_NAME_CHARS + 1];
    MenuName(gBootNowList[First + Row].Name, Shown);
    DrawTextString(MENU_LIST_COLUMN, MENU_LIST_ROW + Row, Shown,
                   First + Row == Selected ? EFI_WHITE : EFI_LIGHTGRAY);
  }
  if (First > 0) {
    DrawTextString(MENU_LIST_COLUMN + MENU_NAME_CHARS, MENU_LIST_ROW, u"\u2191", EFI_WHITE);
  }
  if (First + MENU_LIST_ROWS < gBootNowCount) {
    DrawTextString(MENU_LIST_COLUMN + MENU_NAME_CHARS, MENU_LIST_ROW + MENU_LIST_ROWS - 1, u"\u2193", EFI_WHITE);
  }
  MarkTextRowsDirty(MENU_TITLE_ROW, MENU_LIST_ROW + MENU_LIST_ROWS);
  FlushScreenBuffer();
}

/**
  The text boot menu (HOOK_BOOT_MENU's built-in default): the boot-now
  names in a box, Up and Down to move, Enter to choose; Esc chooses the
  first entry and runs HOOK_BEFORE_BOOT.
**/
VOID ShowTextBootMenu(VOID) {
  if (EFI_ERROR(BuildBootNowList()) || gBootNowCount == 0) {
    return;
  }
  UINTN Selected = 0;
  UINTN First = 0;
  for (;;) {
    DrawTextBootMenu(First, Selected);
    KEY_CODE_RECORD Key;
    if (EFI_ERROR(ReadKeyWithTimeout(&Key))) {
      continue;
    }
    if (Key.Key.Key.ScanCode == SCAN_UP && Selected > 0) {
      Selected--;
    } else if (Key.Key.Key.ScanCode == SCAN_DOWN && Selected + 1 < gBootNowCount) {
      Selected++;
    } else if (Key.Key.Key.UnicodeChar == CHAR_CARRIAGE_RETURN) {
      BootMenuChoice = (UINT16)Selected;
      return;
    } else if (Key.Key.Key.ScanCode == SCAN_ESC) {
      ChooseFirstEntry();
      return;
    }
    First = Selected < First ? Selected : First;
    First = Selected >= First + MENU_LIST_ROWS ? Selected + 1 - MENU_LIST_ROWS : First;
  }
}

/**
  The boot menu as a POST selection list: one row per named boot-now entry
  and a last row "Enter Setup".  Esc chooses the first entry (and runs
  HOOK_BEFORE_BOOT); "Enter Setup" requests setup.  The boot flow is reset
  to 0 afterwards.
**/
VOID ShowBootMenuPopup(VOID) {
  if (!EFI_ERROR(BuildBootNowList())) {
    POST_SELECTION_ITEM *Items = (POST_SELECTION_ITEM *)DxeAllocateZeroPool((gBootNowCount + 1) *
                                                                           sizeof(POST_SELECTION_ITEM));
    UINT16 *Entries = (UINT16 *)DxeAllocateZeroPool((gBootNowCount + 1) * sizeof(UINT16));
    if (Items != NULL && Entries != NULL) {
      UINT16 Count = 0;
      for (UINTN Index = 0; Index < gBootNowCount; Index++) {
        if (gBootNowList[Index].Name != NULL) {
          Items[Count].Token = AddStringAllLanguages(EngineHiiHandle, gBootNowList[Index].Name);
          Entries[Count++] = (UINT16)Index;
        }
      }
      Items[Count].Token = STR_ENTER_SETUP;
      UINT16 Selection = 0;
      EFI_STATUS Status = gPostMessageProtocol.SelectionList(EngineHiiHandle, STR_SELECT_BOOT_DEVICE,
                                                             STR_BOOT_MENU_HELP, Items, Count + 1u, &Selection);
      if (Status == EFI_ABORTED) {
        ChooseFirstEntry();
      } else if (!EFI_ERROR(Status) && Selection == Count) {
        EnterSetupRequest = 1;
      } else if (!EFI_ERROR(Status) && Selection < Count) {
        BootMenuChoice = Entries[Selection];
      }
    }
    DxeFreePool(Items);
    DxeFreePool(Entries);
  }
  BootFlowValue = 0;
  UINT32 Zero = 0;
  gRT->SetVariable(u"BootFlow", &gBootFlowVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Zero), &Zero);
}
