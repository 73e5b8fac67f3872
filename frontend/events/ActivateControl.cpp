// The special controls of the boot manager's pages (see WidgetEvents.h).
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "browser/ui/Popups.h"
#include "engine/boot/BootForms.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/DriverHealth.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/password/HddSecurity.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/ExitMenuActions.h"
#include "frontend/setup/SetupEntry.h"
#include "frontend/setup/SetupSession.h"
#include "gui/compose/GraphicsOutput.h"
#include "frontend/bind/Binding.h"

#define NOT_SPECIAL 0xFFFE
#define EXIT_ACTION_REBUILD_A 12
#define EXIT_ACTION_REBUILD_B 13
#define VARIABLE_LEGACY_GROUP 15

static UINT32 RecordWord(const UINT8 *Record, UINTN Offset) {
  UINT32 Value = 0;
  CopyMem(&Value, Record + Offset, sizeof(Value));
  return Value;
}

// A refused image: the Secure Boot warning explains it.
static BOOLEAN IsRefusal(EFI_STATUS Status) { return Status == EFI_SECURITY_VIOLATION || Status == EFI_ACCESS_DENIED; }

// The launch of a boot from a page: the screen kept, the pointer put to
// sleep (undone by EndLaunch).
static VOID BeginLaunch(VOID) {
  CGraphicsOutput *Output = CGraphicsOutput::Existing();
  if (Output != NULL) {
    Output->SaveScreen();
  }
  SuspendPointerDevice();
}

static VOID EndLaunch(UINTN Width, UINTN Height) {
  ResumePointerDevice();
  if (Width != 0 && Height != 0) {
    SetNearestGraphicsMode(Width, Height);
  }
  CGraphicsOutput *Output = CGraphicsOutput::Existing();
  if (Output != NULL) {
    Output->RestoreScreen();
  }
  GuiNodeMarkDirty(CurrentMainPage);
  GuiNodeApplyDirty(CurrentMainPage);
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}

static VOID OfferSaveAndReset(VOID) {
  FillConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_RESET], CONFIRM_SAVE_AND_RESET);
  ShowGuiPage(ConfirmBox, NULL);
}

static VOID RunExitMenuAction(UINT16 Action, GUI_NODE_ITEM *Item) {
  if (Action == EXIT_ACTION_REBUILD_A || Action == EXIT_ACTION_REBUILD_B) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
    RebuildSelectionListDialog(Item);
  }
  for (UINTN Row = 0; ExitMenuActionTable != NULL && Row < EXIT_MENU_ACTION_MAX_ROWS; Row++) {
    const EXIT_MENU_ACTION_ROW *Entry = &ExitMenuActionTable[Row];
    if (Entry->Id == EXIT_MENU_ACTION_END) {
      break;
    }
    if (Entry->Id == Action) {
      if (Entry->Handler != NULL) {
        Entry->Handler();
      }
      break;
    }
  }
}

// Copies the cached disk-security record, reads disk Disk's state into it
// and writes it back.
static VOID RefreshDiskSecurity(UINTN Disk) {
  if (TableVariableCount() <= VARIABLE_INDEX_HDD_SECURITY || gVariableCache == NULL) {
    return;
  }
  UINT64 Size = 0;
  HDD_SECURITY_VARIABLE *Copy = (HDD_SECURITY_VARIABLE *)GetCachedVariableCopy(VARIABLE_INDEX_HDD_SECURITY, &Size);
  if (Copy != NULL && Size >= sizeof(HDD_SECURITY_VARIABLE)) {
    GetHddSecurityStatus(Copy, Disk);
    SetVariableValue(VARIABLE_INDEX_HDD_SECURITY, 0, (UINT32)Size, Copy);
  }
  DxeFreePool(Copy);
}

// The file boots of a record: its firmware-volume file, then its paths in
// turn.  *Tried is set when a boot was attempted; answers the last status.
static EFI_STATUS BootRecordFiles(const UINT8 *Record, UINT32 Flags, BOOLEAN *Tried, BOOLEAN *Started) {
  EFI_STATUS Status = EFI_NOT_FOUND;
  if ((Flags & SPECIAL_ACTION_FV_FILE) != 0) {
    EFI_GUID File;
    CopyMem(&File, Record, sizeof(File));
    BeginLaunch();
    *Tried = TRUE;
    Status = BootFirmwareVolumeFile(&File);
    *Started = !EFI_ERROR(Status);
  }
  if (!*Started && (Flags & SPECIAL_ACTION_FILE_PATHS) != 0) {
    CHAR16 Paths[SPECIAL_RECORD_PATH_CHARS + 1];
    CopyMem(Paths, Record + SPECIAL_RECORD_PATHS, SPECIAL_RECORD_PATH_CHARS * sizeof(CHAR16));
    Paths[SPECIAL_RECORD_PATH_CHARS] = 0;
    for (CHAR16 *Path = Paths; !*Started && *Path != 0;) {
      CHAR16 *End = Path;
      while (*End != 0 && *End != u'|') {
        End++;
      }
      BOOLEAN Last = *End == 0;
      *End = 0;
      if (End != Path) {
        if (!*Tried) {
          BeginLaunch();
        } else {
          SuspendPointerDevice();
        }
        *Tried = TRUE;
        Status = BootFileOnFileSystems(Path);
        *Started = !EFI_ERROR(Status);
      }
      Path = Last ? End : End + 1;
    }
  }
  return Status;
}

BOOLEAN ActivateControl(CONTROL_INFO *Question, GUI_NODE_ITEM *Item) {
  UINTN Width = 0, Height = 0;
  GetGraphicsResolution(&Width, &Height);
  UINT8 *Record = NULL;
  UINT16 Value = GetConditionTestValue(Question, &Record);
  if (Value == NOT_SPECIAL || Record == NULL) {
    return FALSE;
  }
  UINT32 Flags = RecordWord(Record, SPECIAL_RECORD_FLAGS);
  UINT32 Kind = RecordWord(Record, SPECIAL_RECORD_KIND);
  if ((Flags & SPECIAL_ACTION_TYPED) != 0) {
    switch (Kind) {
      case SPECIAL_KIND_BOOT_NOW:
        if (ResetRequiredFlag) {
          OfferSaveAndReset();
        } else if (!BootFlowForcesSetup) {
          BeginLaunch();
          BootBootManagerEntry(Value);
          EndLaunch(Width, Height);
        }
        return TRUE;
      case SPECIAL_KIND_EXIT_MENU:
        RunExitMenuAction(Value, Item);
        return TRUE;
      case SPECIAL_KIND_DRIVER_ACTION:
        CallDriverChangedCallback(Question->HiiHandle, Question->QuestionId, Value);
        return FALSE;
      case SPECIAL_KIND_LEGACY_ORDER:
        SetCurrentLegacyOption(Value);
        SetVariableValue(VARIABLE_LEGACY_GROUP, 0, sizeof(Value), &Value);
        return FALSE;
      case SPECIAL_KIND_HDD_SECURITY:
        RefreshDiskSecurity(Value);
        return FALSE;
      case SPECIAL_KIND_HEALTH_CONTROLLERS:
        BuildControllerHealthList(Value);
        return FALSE;
      case SPECIAL_KIND_HEALTH_FLOW:
        RepairDriverHealthController(Question, Value);
        return FALSE;
      default:
        return FALSE;
    }
  }
  if ((Flags & (SPECIAL_ACTION_FV_FILE | SPECIAL_ACTION_FILE_PATHS)) == 0) {
    return FALSE;
  }
  if (ResetRequiredFlag) {
    OfferSaveAndReset();
    return TRUE;
  }
  if (BootFlowForcesSetup) {
    return FALSE;
  }
  BOOLEAN Tried = FALSE;
  BOOLEAN Started = FALSE;
  EFI_STATUS Status = BootRecordFiles(Record, Flags, &Tried, &Started);
  if (Tried) {
    EndLaunch(Width, Height);
  }
  if (!Tried || Started) {
    return Started;
  }
  // Every attempt failed: the Secure Boot warning for a refused image, a
  // plain failure otherwise.
  if (IsRefusal(Status)) {
    FillConfirmBox(&MessageTextTable[MESSAGE_SECURE_BOOT_SHELL], CONFIRM_MESSAGE);
    ShowGuiPage(ConfirmBox, NULL);
  } else {
    ShowLaunchFailure(Status);
  }
  return TRUE;
}
