// Save, discard and load defaults (see SaveValues.h).
#include "engine/vars/SaveValues.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "browser/ui/Popups.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "protocol/DevicePath.h"

UINT8 ValuesSavedFlag;

#define MESSAGE_BOX_YES_NO 3
#define MESSAGE_BOX_OK 1
#define MESSAGE_BOX_YES 0
#define OPTION_NAME_CHARS 16
#define DISABLED_DEVS_ATTRIBUTES (EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS)

// The first failure of a run of writes; a delete of a variable that is not
// there is no failure.
static VOID KeepFirstError(EFI_STATUS *First, EFI_STATUS Status) {
  if (EFI_ERROR(Status) && Status != EFI_NOT_FOUND && !EFI_ERROR(*First)) {
    *First = Status;
  }
}

static EFI_STATUS WriteGlobalVariable(const CHAR16 *Name, UINTN Size, const VOID *Data) {
  EFI_STATUS Status = gRT->SetVariable(Name, &gEfiGlobalVariableGuid, VARIABLE_DEFAULT_ATTRIBUTES, Size,
                                       (VOID *)Data);
  return (Size == 0 && Status == EFI_NOT_FOUND) ? EFI_SUCCESS : Status;
}

static BOOLEAN IsHidden(const BOOT_OPTION_RECORD *Record) {
  return (Record->Attributes & LOAD_OPTION_HIDDEN) != 0 ? TRUE : FALSE;
}

/**
  Writes one cached order list back: the active bit of every option record
  from the list, every Boot#### (Driver####) with its record's attributes,
  each marker replaced by the next option that is neither active nor hidden
  (markers left over are dropped), then the order variable itself.

  @param Prefix        u"Boot" or u"Driver".
  @param SignalChange  signal BootOrderChangedEvent when the order differs
                       from the stored one.
  @return EFI_SUCCESS; the first failing write's status.
**/
static EFI_STATUS SaveOptionOrder(UINT32 CacheIndex, BOOT_OPTION_ARRAY *Options, UINT16 Marker, const CHAR16 *Prefix,
                                  const CHAR16 *OrderName, BOOLEAN SignalChange) {
  const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[CacheIndex];
  if (Cached->Buffer == NULL || Cached->Size < sizeof(UINT16)) {
    return EFI_SUCCESS;
  }
  UINT64 Entries = Cached->Size / sizeof(UINT16);
  if (Entries > Options->Count) {
    Entries = Options->Count;
  }
  UINT16 *List = (UINT16 *)DxeAllocateZeroPool((UINTN)(Entries + 1) * sizeof(UINT16));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(List, Cached->Buffer, (UINTN)Entries * sizeof(UINT16));

  for (UINT64 Index = 0; Index < Options->Count; Index++) {
    if (!IsHidden(&Options->Records[Index])) {
      Options->Records[Index].Attributes &= ~LOAD_OPTION_ACTIVE;
    }
  }
  for (UINT64 Entry = 0; Entry < Entries; Entry++) {
    for (UINT64 Index = 0; Index < Options->Count; Index++) {
      BOOT_OPTION_RECORD *Record = &Options->Records[Index];
      if (Record->OptionNumber == List[Entry] && List[Entry] != Marker && !IsHidden(Record)) {
        Record->Attributes |= LOAD_OPTION_ACTIVE;
      }
    }
  }

  EFI_STATUS Result = EFI_SUCCESS;
  for (UINT64 Index = 0; Index < Options->Count; Index++) {
    BOOT_OPTION_RECORD *Record = &Options->Records[Index];
    CHAR16 Name[OPTION_NAME_CHARS];
    UnicodeSPrint(Name, ARRAY_SIZE(Name), u"%s%04X", Prefix, (UINTN)Record->OptionNumber);
    UINTN Size = 0;
    UINT8 *Option = (UINT8 *)GetVariableAlloc(Name, &gEfiGlobalVariableGuid, NULL, &Size);
    if (Option != NULL && Size >= sizeof(UINT32)) {
      CopyMem(Option, &Record->Attributes, sizeof(UINT32));
      KeepFirstError(&Result, WriteGlobalVariable(Name, Size, Option));
    }
    DxeFreePool(Option);
  }

  UINT64 Written = 0;
  UINT64 Next = 0;
  for (UINT64 Entry = 0; Entry < Entries; Entry++) {
    if (List[Entry] != Marker) {
      List[Written++] = List[Entry];
      continue;
    }
    while (Next < Options->Count && ((Options->Records[Next].Attributes & LOAD_OPTION_ACTIVE) != 0 ||
                                     IsHidden(&Options->Records[Next]))) {
      Next++;
    }
    if (Next < Options->Count) {
      List[Written++] = Options->Records[Next++].OptionNumber;
    }
  }

  if (SignalChange) {
    UINTN StoredSize = 0;
    UINT8 *Stored = (UINT8 *)GetVariableAlloc(OrderName, &gEfiGlobalVariableGuid, NULL, &StoredSize);
    if (Stored == NULL || StoredSize != Written * 2 || DxeCompareMem(Stored, List, StoredSize) != 0) {
      SignalNamedEvent(&gBootOrderChangedEventGuid);
    }
    DxeFreePool(Stored);
  }
  KeepFirstError(&Result, WriteGlobalVariable(OrderName, (UINTN)Written * 2, List));
  DxeFreePool(List);
  return Result;
}

// TRUE when every legacy option of the order has a valid group of its
// device count inside the cached order: nothing is written otherwise.
static BOOLEAN LegacyGroupsComplete(const VARIABLE_CACHE_ENTRY *Entry, const UINT16 *BootOrder, UINTN Count) {
  UINT64 Position = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    BOOT_OPTION_RECORD *Option = FindBootOption(BootOrder[Index]);
    if (Option == NULL) {
      return FALSE;
    }
    if (!IsLegacyBootOption(Option)) {
      continue;
    }
    UINT16 GroupCount;
    UINT64 Size = LegacyGroupSize(Option->LegacyDeviceCount);
    if (!ReadLegacyGroup(Entry->Buffer, Entry->Size, Option->LegacyGroupOffset, NULL, &GroupCount) ||
        Option->LegacyGroupOffset + Size > Entry->Size || Position + Size > Entry->Size ||
        (Option->LegacyDeviceCount != 0 && Option->LegacyDevices == NULL)) {
      return FALSE;
    }
    Position += Size;
  }
  return TRUE;
}

// Appends the device path of BBS entry Index to the DisabledDevs buffer.
static VOID AppendDisabledDevice(UINT8 **Buffer, UINTN *Size, const BBS_TABLE *Table, UINT16 BbsCount, UINT16 Index) {
  EFI_DEVICE_PATH_PROTOCOL *Path;
  if (Table == NULL || Index >= BbsCount || BbsEntryHandle(&Table[Index]) == NULL ||
      EFI_ERROR(gBS->HandleProtocol(BbsEntryHandle(&Table[Index]), &gEfiDevicePathProtocolGuid, (VOID **)&Path))) {
    return;
  }
  UINTN PathSize = DxeGetDevicePathSize(Path);
  UINT8 *Grown = (UINT8 *)ReallocateZeroPool(*Buffer, *Size, *Size + PathSize);
  if (Grown == NULL) {
    return;
  }
  CopyMem(Grown + *Size, Path, PathSize);
  *Buffer = Grown;
  *Size += PathSize;
}

/**
  Writes the legacy device order from the cached groups, in the order of the
  stored BootOrder: each legacy option's group is copied (its device count
  from the record) to the next position of two copies, one for NVRAM and
  one that stays in the cache; in the NVRAM copy every device the group no
  longer lists takes the place of a marker as index | 0xFF00, and its
  device path joins DisabledDevs.  The records' group offsets follow.  When
  a BootOrder number has no record or a group is damaged, nothing is
  written (NVRAM never receives a cached marker).

  @return EFI_SUCCESS; the first failing write's status; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS SaveLegacyDevOrder(VARIABLE_CACHE_ENTRY *Entry) {
  if (Entry == NULL || Entry->Buffer == NULL || Entry->Size == 0) {
    return EFI_SUCCESS;
  }
  UINTN OrderSize = 0;
  UINT16 *BootOrder = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
  UINTN OrderCount = OrderSize / sizeof(UINT16);
  if (BootOrder == NULL || OrderCount == 0 || !LegacyGroupsComplete(Entry, BootOrder, OrderCount)) {
    DxeFreePool(BootOrder);
    return EFI_SUCCESS;
  }
  UINT64 Size = Entry->Size;
  UINT8 *Written = (UINT8 *)DxeAllocatePool((UINTN)Size);
  UINT8 *Kept = (UINT8 *)DxeAllocatePool((UINTN)Size);
  if (Written == NULL || Kept == NULL) {
    DxeFreePool(Written);
    DxeFreePool(Kept);
    DxeFreePool(BootOrder);
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Written, Entry->Buffer, (UINTN)Size);
  CopyMem(Kept, Entry->Buffer, (UINTN)Size);
  BBS_TABLE *Table = NULL;
  UINT16 BbsCount = 0;
  if (EFI_ERROR(GetBbsTable(&Table, &BbsCount))) {
    Table = NULL;
    BbsCount = 0;
  }
  UINT8 *Disabled = NULL;
  UINTN DisabledSize = 0;
  UINT16 Marker = DisabledOptionMarker;

  UINT64 Position = 0;
  for (UINTN Index = 0; Index < OrderCount; Index++) {
    BOOT_OPTION_RECORD *Option = FindBootOption(BootOrder[Index]);
    if (!IsLegacyBootOption(Option)) {
      continue;
    }
    UINT64 Group = Option->LegacyGroupOffset;
    UINT16 Count = Option->LegacyDeviceCount;
    UINT64 GroupSize = LegacyGroupSize(Count);
    CopyMem(Written + Position, Entry->Buffer + Group, (UINTN)GroupSize);
    CopyMem(Kept + Position, Entry->Buffer + Group, (UINTN)GroupSize);
    for (UINT16 Device = 0; Device < Count; Device++) {
      UINT16 BbsIndex = Option->LegacyDevices[Device].BbsIndex;
      BOOLEAN Listed = FALSE;
      for (UINT16 Slot = 0; Slot < Count && !Listed; Slot++) {
        Listed = GetLegacyIndex(Entry->Buffer, Group, Slot) == BbsIndex ? TRUE : FALSE;
      }
      if (Listed) {
        continue;
      }
      for (UINT16 Slot = 0; Slot < Count; Slot++) {
        if (GetLegacyIndex(Written, Position, Slot) == Marker) {
          SetLegacyIndex(Written, Position, Slot, (UINT16)(BbsIndex | LEGACY_INDEX_DISABLED));
          break;
        }
      }
      AppendDisabledDevice(&Disabled, &DisabledSize, Table, BbsCount, BbsIndex);
    }
    Option->LegacyGroupOffset = Position;
    Position += GroupSize;
  }
  DxeFreePool(BootOrder);
  DxeFreePool(Entry->Buffer);
  Entry->Buffer = Kept;

  UINT32 Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
  UINTN StoredSize = 0;
  UINT8 *Stored = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, &Attributes, &StoredSize);
  if (Stored == NULL) {
    Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
  }
  if (Stored == NULL || StoredSize != Size || DxeCompareMem(Stored, Written, (UINTN)Size) != 0) {
    SignalNamedEvent(&gBootOrderChangedEventGuid);
  }
  DxeFreePool(Stored);
  EFI_STATUS Result = EFI_SUCCESS;
  KeepFirstError(&Result, gRT->SetVariable(u"LegacyDevOrder", &gLegacyDevOrderGuid, Attributes, (UINTN)Size, Written));
  KeepFirstError(&Result, gRT->SetVariable(u"DisabledDevs", &gBootManagerVariableGuid, DISABLED_DEVS_ATTRIBUTES,
                                           DisabledSize, Disabled));
  DxeFreePool(Written);
  DxeFreePool(Disabled);
  return Result;
}

// Tells the user that the save failed, through the message box of
// PostMessageProtocol (the front end's dialog while a session runs).
static VOID ReportSaveFailure(EFI_STATUS Status) {
  CHAR16 Text[96];
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"The settings could not be saved (%r).", Status);
  UINT8 Answer;
  gPostMessageProtocol.MessageBox(u"Save Failed", Text, MESSAGE_BOX_OK, &Answer);
}

// The save after the no-submit check: the save event, the reset marker,
// every cached variable in list order, the hook and the order event.
static EFI_STATUS SaveCachedVariables(VOID) {
  SignalNamedEvent(&gSaveValuesEventGuid);
  UINT32 Marker;
  if (ResetRequiredFlag && FindVariableF017(&Marker) != NULL) {
    UINT16 One = 1;
    SetVariableValue(Marker, 0, sizeof(One), &One);
  }
  EFI_STATUS Result = EFI_SUCCESS;
  for (UINT32 Index = 0; gVariableCache != NULL && Index < TableVariableCount() && Index < gVariableCacheCount;
       Index++) {
    switch (Index) {
      case VARIABLE_INDEX_BOOT_ORDER:
        KeepFirstError(&Result, SaveOptionOrder(Index, &gBootOptions, DisabledOptionMarker, u"Boot", u"BootOrder",
                                                TRUE));
        break;
      case VARIABLE_INDEX_DRIVER_ORDER:
        KeepFirstError(&Result, SaveOptionOrder(Index, &gDriverOptions, DisabledDriverMarker, u"Driver",
                                                u"DriverOrder", FALSE));
        break;
      case VARIABLE_INDEX_LEGACY_DEV_ORDER:
        KeepFirstError(&Result, SaveLegacyDevOrder(&gVariableCache[Index]));
        break;
      default:
        if (gVariableCache[Index].Buffer != NULL) {
          KeepFirstError(&Result,
                         WriteVariableByIndex(Index, gVariableCache[Index].Buffer, gVariableCache[Index].Size));
        }
        break;
    }
  }
  // Options deleted in the session leave NVRAM with the orders that lost them.
  CommitOptionDeletions();
  CallHook(HOOK_BOOT_OPTIONS_SAVED, EmptyHook);
  SignalNamedEvent(&gDriverOrderChangedEventGuid);
  if (EFI_ERROR(Result)) {
    ReportSaveFailure(Result);
  }
  return Result;
}

/**
  Saves the session: nothing when a NO_SUBMIT_IF condition holds (its
  message is shown); otherwise the save event, the reset marker when a
  reset is required, every cached variable written in list order (the boot
  order before the legacy order, which reads it back), the boot-options
  hook and the driver-order event.  Every variable is tried; the first
  failure is returned, after a message box, so that nothing reports the
  session as saved.
**/
EFI_STATUS SaveAllVariables(VOID) {
  if (ReportNoSubmitControl()) {
    return EFI_ABORTED;
  }
  return SaveCachedVariables();
}

// A yes/no box for a record of the message table: EFI_SUCCESS for Yes,
// EFI_ABORTED for No or Esc, EFI_DEVICE_ERROR when it cannot be shown.
static EFI_STATUS Confirm(const MESSAGE_TEXT_RECORD *Record) {
  UINT8 Answer = ShowEngineMessageBox(Record, MESSAGE_BOX_YES_NO);
  if (Answer == MESSAGE_BOX_FAILED) {
    return EFI_DEVICE_ERROR;
  }
  return Answer == MESSAGE_BOX_YES ? EFI_SUCCESS : EFI_ABORTED;
}

// The current legacy option found again after the records may have moved,
// and the device count of its group in cache index 15.
static VOID RestoreLegacyOption(UINT32 Remembered) {
  BOOT_OPTION_RECORD *Option = RefindCurrentLegacyOption(Remembered);
  if (Option != NULL) {
    UINT16 Count = Option->LegacyDeviceCount;
    SetVariableValue(VARIABLE_INDEX_LEGACY_GROUP_COUNT, 0, sizeof(Count), &Count);
  }
}

/**
  Discards the session's changes: the cache is rebuilt from NVRAM (a
  variable NVRAM does not hold keeps its standard default), the language
  written through during the session is put back, the changes-discarded
  hook runs, the current legacy option is found again, the reset request
  stays only after a save, the controls re-read their values and
  DiscardValuesEvent is signalled.

  @param Confirm  ask with record 0 of the message table first.
  @return the status of the signal; the cache rebuild's failure;
          EFI_ABORTED when the answer is not Yes; EFI_DEVICE_ERROR when the
          box cannot be shown.
**/
EFI_STATUS DiscardChanges(BOOLEAN ConfirmFirst) {
  if (ConfirmFirst) {
    EFI_STATUS Answer = Confirm(&MessageTextTable[MESSAGE_LOAD_PREVIOUS]);
    if (EFI_ERROR(Answer)) {
      return Answer;
    }
  }
  UINT32 Remembered = RememberCurrentLegacyOption();
  FreeNvramCopy();
  ForgetOptionDeletions();
  EFI_STATUS Built = BuildVariableCache(gStdDefaultsCache);
  if (SavedLanguageCopy != NULL && SavedLanguageSize != 0) {
    WriteVariableByIndex(VARIABLE_INDEX_LANGUAGE, SavedLanguageCopy, SavedLanguageSize);
  }
  CallHook(HOOK_CHANGES_DISCARDED, EmptyHook);
  RestoreLegacyOption(Remembered);
  if (!ValuesSavedFlag) {
    ResetRequiredFlag = 0;
  }
  SendActionToAllControls(ENGINE_ACTION_RETRIEVE);
  EFI_STATUS Status = SignalNamedEvent(&gDiscardValuesEventGuid);
  return EFI_ERROR(Built) ? Built : Status;
}

// Variables that loading defaults never touches: the language, the
// snapshot, the disk-security record, the current legacy group and the
// engine's bookkeeping.
static BOOLEAN IsDefaultsSkipped(UINT32 Index) {
  return Index == 1 || Index == 3 || Index == 6 || Index == 9 || Index == 10 || Index == 13 || Index == 15 ||
         Index == 24 || Index == 25;
}

/**
  The default of one control from the defaults cache (the visitor of
  LoadDefaults): a driver's DEFAULT_STANDARD callback answers first for an
  interactive question; skipped are question 0x3812, defaults made by an
  expression, the variables defaults never touch, the engine store's
  passwords, and a default that the cache does not hold whole.
**/
static VOID LoadControlDefault(CONTROL_INFO *Control, VOID *Context) {
  VARIABLE_CACHE_ENTRY *Defaults = (VARIABLE_CACHE_ENTRY *)Context;
  if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    if (Control->QuestionId == LOAD_DEFAULTS_SKIPPED_QUESTION ||
        RunControlCallback(Control, Control->QuestionId, ENGINE_ACTION_DEFAULT_STANDARD) != EFI_UNSUPPORTED) {
      return;
    }
  }
  if ((Control->Flags & CONTROL_FLAG_DEFAULT_EXPRESSION) != 0 || Control->QuestionOpcode == NULL) {
    return;
  }
  UINT32 Variable = Control->VariableIndex;
  if (Variable >= gVariableCacheCount || Defaults[Variable].Size == 0 || IsDefaultsSkipped(Variable)) {
    return;
  }
  UINT32 Width = Control->ControlType == CONTROL_TYPE_ORDERED_LIST ? Control->ValueWidth
                                                                    : IfrGetStorageWidth(Control->QuestionOpcode);
  UINT32 Offset = IfrGetVarOffset(Control->QuestionOpcode);
  if (Width == 0 || Offset == 0xFFFF || (UINT64)Offset + Width > Defaults[Variable].Size) {
    return;
  }
  if (Variable == VARIABLE_INDEX_ENGINE_STORE && Offset < ENGINE_STORE_PASSWORD_BYTES) {
    return;
  }
  VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[Variable];
  if (Variable == VARIABLE_INDEX_BOOT_ORDER || Variable == VARIABLE_INDEX_DRIVER_ORDER) {
    UINT8 *Copy = Defaults[Variable].Buffer != NULL ? (UINT8 *)DxeAllocatePool((UINTN)Defaults[Variable].Size) : NULL;
    if (Copy != NULL) {
      CopyMem(Copy, Defaults[Variable].Buffer, (UINTN)Defaults[Variable].Size);
      DxeFreePool(Entry->Buffer);
      Entry->Buffer = Copy;
      Entry->Size = Defaults[Variable].Size;
    }
  } else if (Variable == VARIABLE_INDEX_LEGACY_DEV_ORDER) {
    ReorderDefaultLegacyDevOrder(Entry, &Defaults[Variable]);
  } else if (Defaults[Variable].Buffer != NULL) {
    AccessCacheValue(TRUE, gVariableCache, Variable, Offset, Width, Defaults[Variable].Buffer + Offset);
  }
}

/**
  Loads defaults from a defaults cache: for every control of every page, a
  driver's DEFAULT_STANDARD callback takes precedence; otherwise the
  control's bytes are copied from Defaults (the whole entry for the boot
  and driver orders, the legacy order rebuilt from the default groups).
  The passwords of the engine store stay as they are.  Then
  LoadDefaultsEvent, ResetRequiredFlag and HOOK_DEFAULTS_LOADED.

  @param Record  a yes/no confirmation record, or NULL.
  @return EFI_SUCCESS; EFI_ABORTED when the answer is not Yes;
          EFI_DEVICE_ERROR when the box cannot be shown;
          EFI_INVALID_PARAMETER without a defaults cache.
**/
EFI_STATUS LoadDefaults(VARIABLE_CACHE_ENTRY *Defaults, const MESSAGE_TEXT_RECORD *Record) {
  if (Record != NULL) {
    EFI_STATUS Answer = Confirm(Record);
    if (EFI_ERROR(Answer)) {
      return Answer;
    }
  }
  if (Defaults == NULL || gVariableCache == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  InCallbackFlag = 1;
  UINT32 Remembered = RememberCurrentLegacyOption();
  VisitLiveControls(LoadControlDefault, Defaults);
  SignalNamedEvent(&gLoadDefaultsEventGuid);
  InCallbackFlag = 0;
  RestoreLegacyOption(Remembered);
  ResetRequiredFlag = 1;
  CallHook(HOOK_DEFAULTS_LOADED, EmptyHook);
  return EFI_SUCCESS;
}

/**
  The text-mode save: Record's yes/no box first when given; refused when a
  NO_SUBMIT_IF condition holds or, while the text-mode application runs,
  an INCONSISTENT_IF check of its page fires.

  @return TRUE when everything was saved.
**/
BOOLEAN SaveChanges(const MESSAGE_TEXT_RECORD *Record) {
  if (Record != NULL && EFI_ERROR(Confirm(Record))) {
    return FALSE;
  }
  if (ReportNoSubmitControl()) {
    return FALSE;
  }
  if (gApplication != NULL) {
    PAGE_INFO *Page = TablePage(CurrentPageIndex);
    if (Page != NULL && ReportInconsistentControl(Page)) {
      return FALSE;
    }
  }
  return EFI_ERROR(SaveCachedVariables()) ? FALSE : TRUE;
}

BOOLEAN SaveAndReset(VOID) {
  if (!SaveChanges(&MessageTextTable[MESSAGE_SAVE_AND_RESET])) {
    return FALSE;
  }
  ValuesSavedFlag = 1;
  ResetRequiredFlag = 1;
  return TRUE;
}

UINTN DiscardAndExit(VOID) {
  if (EFI_ERROR(Confirm(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING]))) {
    return 0;
  }
  if (!ValuesSavedFlag) {
    ResetRequiredFlag = 0;
  }
  DiscardChanges(FALSE);
  ValuesSavedFlag = 0;
  return 1;
}
