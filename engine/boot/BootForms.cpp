// The boot manager in the setup forms (see BootForms.h).
#include "engine/boot/BootForms.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "browser/ui/Popups.h"
#include "browser/ui/UiObject.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/DriverHealth.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/HddSecurity.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/ExitMenuActions.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"

#define OPTION_FLAGS 0x01
#define OPTION_FLAGS_DEFAULT 0x11
#define OPTION_TOKEN 2
#define OPTION_FLAG_BYTE 4
#define OPTION_VALUE 6
#define OPTION_MIN_LENGTH 8
#define OPTION_MAX_LENGTH 28  // the room the clone leaves for each option
#define QUESTION_PROMPT 2
#define ONE_OF_VAR_OFFSET 10
#define NO_TOKEN 0xFFFF
#define NOT_SPECIAL 0xFFFE  // GetConditionTestValue: the control is not special
#define MESSAGE_BOX_OK 1

// ---- Deleted options ----------------------------------------------------------------------------

static UINT32 *mDeletions;  // Driver << 16 | number
static UINTN mDeletionCount;
static UINTN mDeletionCapacity;

VOID QueueOptionDeletion(BOOLEAN Driver, UINT16 Number) {
  if (mDeletionCount == mDeletionCapacity) {
    UINTN Capacity = mDeletionCapacity == 0 ? 8 : 2 * mDeletionCapacity;
    UINT32 *Grown = (UINT32 *)ReallocateZeroPool(mDeletions, mDeletionCapacity * sizeof(UINT32),
                                                 Capacity * sizeof(UINT32));
    if (Grown == NULL) {
      return;
    }
    mDeletions = Grown;
    mDeletionCapacity = Capacity;
  }
  mDeletions[mDeletionCount++] = (Driver ? 0x10000U : 0) | Number;
}

VOID ForgetOptionDeletions(VOID) {
  FreePoolAndNull(&mDeletions);
  mDeletionCount = 0;
  mDeletionCapacity = 0;
}

// The variables of the options deleted in the session, now that the session
// is saved without them.
VOID CommitOptionDeletions(VOID) {
  for (UINTN Index = 0; Index < mDeletionCount; Index++) {
    CHAR16 Name[11];
    UnicodeSPrint(Name, ARRAY_SIZE(Name), (mDeletions[Index] >> 16) != 0 ? u"Driver%04X" : u"Boot%04X",
                  (UINTN)(mDeletions[Index] & 0xFFFF));
    gRT->SetVariable(Name, &gEfiGlobalVariableGuid, 0, 0, NULL);
  }
  ForgetOptionDeletions();
}

// ---- Special records ------------------------------------------------------------------------------

UINT8 *GetSpecialControlInfo(const CONTROL_INFO *Control, UINT32 *VariableIndex) {
  if (Control == NULL) {
    return NULL;
  }
  UINT32 Index = GetConditionTestVariable(Control);
  UINT8 *Record = NULL;
  if (FindSpecialConditionTest(Control, &Index, &Record) == NULL) {
    return NULL;
  }
  if (VariableIndex != NULL) {
    *VariableIndex = Index;
  }
  return Record;
}

// ---- Generated option lists ---------------------------------------------------------------------

// The clones this module made, so that a rebuild frees the one before.
struct CLONE_RECORD {
  CONTROL_INFO *Control;
  UINT8 *Buffer;
};
static CLONE_RECORD *mClones;
static UINTN mCloneCount;
static UINTN mCloneCapacity;

static VOID KeepClone(CONTROL_INFO *Control, UINT8 *Buffer) {
  for (UINTN Index = 0; Index < mCloneCount; Index++) {
    if (mClones[Index].Control == Control) {
      DxeFreePool(mClones[Index].Buffer);
      mClones[Index].Buffer = Buffer;
      return;
    }
  }
  if (mCloneCount == mCloneCapacity) {
    UINTN Capacity = mCloneCapacity == 0 ? 8 : 2 * mCloneCapacity;
    CLONE_RECORD *Grown = (CLONE_RECORD *)ReallocateZeroPool(mClones, mCloneCapacity * sizeof(CLONE_RECORD),
                                                             Capacity * sizeof(CLONE_RECORD));
    if (Grown == NULL) {
      return;  // the clone then lives as long as the driver
    }
    mClones = Grown;
    mCloneCapacity = Capacity;
  }
  mClones[mCloneCount++] = {Control, Buffer};
}

struct OPTION_LIST {
  UINT8 Template[OPTION_MAX_LENGTH];
  UINTN Length;
  UINT8 *Next;
};

/**
  The common frame: the template is the option opcode right behind the
  question (read before the clone points the control elsewhere); it must be
  a one-of option of 8 to 28 bytes, so that Count options fit the clone's
  room.  The control's IFR is cloned with room for Count options.
**/
static EFI_STATUS BeginOptionList(CONTROL_INFO *Control, UINTN Count, OPTION_LIST *List) {
  if (Control == NULL || Control->QuestionOpcode == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *First = Control->QuestionOpcode + IfrLength(Control->QuestionOpcode);
  List->Length = IfrLength(First);
  if (First[0] != EFI_IFR_ONE_OF_OPTION_OP || List->Length < OPTION_MIN_LENGTH || List->Length > OPTION_MAX_LENGTH) {
    return EFI_UNSUPPORTED;
  }
  CopyMem(List->Template, First, List->Length);
  if (CloneControlIfr(Count, Control) == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  BOOLEAN Opener = Control->ConditionOpener != NULL && Control->ConditionOpener < Control->QuestionOpcode;
  KeepClone(Control, Opener ? Control->ConditionOpener : Control->QuestionOpcode);
  List->Next = Control->QuestionOpcode + IfrLength(Control->QuestionOpcode);
  return EFI_SUCCESS;
}

// A copy of the template with its token, flags and value (a u16; the rest
// of a wider value field is cleared).
static VOID AddOption(OPTION_LIST *List, EFI_STRING_ID Token, UINT8 Flags, UINT16 Value) {
  UINT8 *Option = List->Next;
  CopyMem(Option, List->Template, List->Length);
  CopyMem(Option + OPTION_TOKEN, &Token, sizeof(Token));
  Option[OPTION_FLAG_BYTE] = Flags;
  ZeroMem(Option + OPTION_VALUE, List->Length - OPTION_VALUE);
  CopyMem(Option + OPTION_VALUE, &Value, sizeof(Value));
  List->Next += List->Length;
}

static VOID EndOptionList(CONTROL_INFO *Control, OPTION_LIST *List) {
  List->Next[0] = EFI_IFR_END_OP;
  List->Next[1] = (UINT8)((List->Next[1] & 0x82) | 0x02);
  Control->HelpToken = IfrGetHelpToken(Control->QuestionOpcode);
}

// "Disabled" as a string of the control's package.
static EFI_STRING_ID DisabledToken(EFI_HII_HANDLE Package) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, STR_DISABLED, NULL);
  EFI_STRING_ID Token = Text != NULL ? AddStringAllLanguages(Package, Text) : NO_TOKEN;
  DxeFreePool(Text);
  return Token;
}

// A string of one package added again to the engine's own package.
static EFI_STRING_ID MoveToOwnPackage(EFI_HII_HANDLE From, EFI_STRING_ID Token) {
  CHAR16 *Text = GetHiiString(From, Token, NULL);
  EFI_STRING_ID Moved = Text != NULL ? AddStringAllLanguages(EngineHiiHandle, Text) : Token;
  DxeFreePool(Text);
  return Moved;
}

static BOOLEAN HasPromptOfItsOwn(UINT8 Opcode) {
  switch (Opcode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return TRUE;
    default:
      return FALSE;
  }
}

/**
  The language control: one option per row of the language table, the
  row's name set again in every language of the own package.  The control
  moves to the own package, with its prompt and help.
**/
EFI_STATUS BuildLanguageOptions(CONTROL_INFO *Control) {
  OPTION_LIST List;
  EFI_STATUS Status = BeginOptionList(Control, SupportedLanguageCount, &List);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  for (UINTN Row = 0; Row < SupportedLanguageCount; Row++) {
    LANGUAGE_TABLE_ROW *Language = &SupportedLanguageTable[Row];
    EFI_STRING_ID Token = SetStringAllLanguages(EngineHiiHandle, Language->NameToken, Language->Name);
    if (Token != 0) {
      Language->NameToken = Token;
    }
    AddOption(&List, Language->NameToken, OPTION_FLAGS, (UINT16)Row);
  }
  EndOptionList(Control, &List);
  UINT8 *Question = Control->QuestionOpcode;
  EFI_STRING_ID Prompt = MoveToOwnPackage(Control->HiiHandle, IfrGetPromptToken(Question));
  if (HasPromptOfItsOwn(Question[0])) {
    CopyMem(Question + QUESTION_PROMPT, &Prompt, sizeof(Prompt));
  }
  Control->HelpToken = MoveToOwnPackage(Control->HiiHandle, Control->HelpToken);
  Control->HiiHandle = EngineHiiHandle;
  return EFI_SUCCESS;
}

// Per-record string tokens of option names in the package a list was built
// for last.
struct NAME_TOKEN_CACHE {
  EFI_HII_HANDLE Package;
  UINT16 *Tokens;
  UINTN Count;
};
static NAME_TOKEN_CACHE mBootNames;
static NAME_TOKEN_CACHE mDriverNames;

// A list built for another package than before: the tokens cached belong
// to that package and are dropped, so that no string of the new one is
// written over.
static VOID ForgetNames(NAME_TOKEN_CACHE *Cache, EFI_HII_HANDLE Package) {
  FreePoolAndNull(&Cache->Tokens);
  Cache->Count = 0;
  Cache->Package = Package;
}

static VOID UsePackage(NAME_TOKEN_CACHE *Cache, EFI_HII_HANDLE Package) {
  if (Cache->Package != Package) {
    ForgetNames(Cache, Package);
  }
}

static const CHAR16 *OptionName(const BOOT_OPTION_ARRAY *Array, UINTN Index) {
  BOOT_OPTION_RECORD *Record = &Array->Records[Index];
  const CHAR16 *Name = Array == &gBootOptions ? GetBootOptionName(Record) : Record->Description;
  return Name != NULL ? Name : Record->Description;
}

/**
  The name of record Index as a string of HiiHandle: for the package its
  list was built for, the cached token (its text set again when the name
  changed) unless a variable changed meanwhile; otherwise a new string.
**/
static EFI_STRING_ID OptionNameToken(NAME_TOKEN_CACHE *Cache, const BOOT_OPTION_ARRAY *Array,
                                     EFI_HII_HANDLE HiiHandle, UINTN Index) {
  if (Index >= Array->Count) {
    return NO_TOKEN;
  }
  const CHAR16 *Name = OptionName(Array, Index);
  if (HiiHandle != Cache->Package) {
    return AddStringAllLanguages(HiiHandle, Name);
  }
  if (Cache->Count < Array->Count) {
    UINT16 *Grown = (UINT16 *)ReallocateZeroPool(Cache->Tokens, Cache->Count * sizeof(UINT16),
                                                 (UINTN)Array->Count * sizeof(UINT16));
    if (Grown == NULL) {
      return AddStringAllLanguages(HiiHandle, Name);
    }
    SetMem(Grown + Cache->Count, ((UINTN)Array->Count - Cache->Count) * sizeof(UINT16), 0xFF);
    Cache->Tokens = Grown;
    Cache->Count = (UINTN)Array->Count;
  }
  if (!VariableChangedFlag && Cache->Tokens[Index] != NO_TOKEN) {
    CHAR16 *Text = GetHiiString(HiiHandle, Cache->Tokens[Index], NULL);
    if (Text == NULL || StrCmp(Text, Name) != 0) {
      EFI_STRING_ID Token = SetStringAllLanguages(HiiHandle, Cache->Tokens[Index], Name);
      if (Token != 0) {
        Cache->Tokens[Index] = Token;
      }
    }
    DxeFreePool(Text);
    return Cache->Tokens[Index];
  }
  Cache->Tokens[Index] = AddStringAllLanguages(HiiHandle, Name);
  return Cache->Tokens[Index];
}

EFI_STRING_ID GetBootOptionNameToken(EFI_HII_HANDLE HiiHandle, UINTN Index) {
  return OptionNameToken(&mBootNames, &gBootOptions, HiiHandle, Index);
}

EFI_STRING_ID GetDriverOptionNameToken(EFI_HII_HANDLE HiiHandle, UINTN Index) {
  return OptionNameToken(&mDriverNames, &gDriverOptions, HiiHandle, Index);
}

static EFI_STATUS BuildOrderList(CONTROL_INFO *Control, UINTN Default, const BOOT_OPTION_ARRAY *Array,
                                 NAME_TOKEN_CACHE *Cache, UINT16 Marker) {
  OPTION_LIST List;
  EFI_STATUS Status = BeginOptionList(Control, (UINTN)Array->Count + 1, &List);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UsePackage(Cache, Control->HiiHandle);
  for (UINTN Index = 0; Index < Array->Count; Index++) {
    if (IsHiddenOption(&Array->Records[Index])) {
      continue;
    }
    AddOption(&List, OptionNameToken(Cache, Array, Control->HiiHandle, Index),
              Index == Default ? OPTION_FLAGS_DEFAULT : OPTION_FLAGS, Array->Records[Index].OptionNumber);
  }
  AddOption(&List, DisabledToken(Control->HiiHandle), OPTION_FLAGS, Marker);
  EndOptionList(Control, &List);
  return EFI_SUCCESS;
}

EFI_STATUS BuildBootOptionList(CONTROL_INFO *Control, UINTN Default) {
  return BuildOrderList(Control, Default, &gBootOptions, &mBootNames, DisabledOptionMarker);
}

EFI_STATUS BuildDriverOptionList(CONTROL_INFO *Control, UINTN Default) {
  return BuildOrderList(Control, Default, &gDriverOptions, &mDriverNames, DisabledDriverMarker);
}

/**
  The devices of the current legacy option, then "Disabled".  A one-of
  question's varstore offset moves to the group's index slots.

  @return EFI_NOT_READY without a current legacy option.
**/
EFI_STATUS BuildLegacyGroupOptionList(CONTROL_INFO *Control, UINTN Default) {
  BOOT_OPTION_RECORD *Option = CurrentLegacyOption;
  if (Option == NULL) {
    return EFI_NOT_READY;
  }
  OPTION_LIST List;
  EFI_STATUS Status = BeginOptionList(Control, (UINTN)Option->LegacyDeviceCount + 1, &List);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 *Question = Control->QuestionOpcode;
  if (Question[0] == EFI_IFR_ONE_OF_OP && IfrLength(Question) >= ONE_OF_VAR_OFFSET + 2) {
    UINT16 Offset = (UINT16)(IfrRead16(Question + ONE_OF_VAR_OFFSET) + Option->LegacyGroupOffset +
                             LEGACY_GROUP_HEADER_SIZE);
    CopyMem(Question + ONE_OF_VAR_OFFSET, &Offset, sizeof(Offset));
  }
  for (UINT16 Device = 0; Option->LegacyDevices != NULL && Device < Option->LegacyDeviceCount; Device++) {
    AddOption(&List, AddStringAllLanguages(Control->HiiHandle, Option->LegacyDevices[Device].Name),
              Device == Default ? OPTION_FLAGS_DEFAULT : OPTION_FLAGS, Option->LegacyDevices[Device].BbsIndex);
  }
  AddOption(&List, DisabledToken(Control->HiiHandle), OPTION_FLAGS, DisabledOptionMarker);
  EndOptionList(Control, &List);
  return EFI_SUCCESS;
}

// ---- Deletions -------------------------------------------------------------------------------

static POST_MESSAGE_PROTOCOL *mPostMessage;

static EFI_STATUS LocatePostMessage(VOID) {
  if (mPostMessage != NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&mPostMessage);
  if (EFI_ERROR(Status)) {
    mPostMessage = NULL;
  }
  return Status;
}

static VOID ShowSuccess(EFI_STRING_ID TextToken) {
  CHAR16 *Title = GetHiiString(EngineHiiHandle, STR_SUCCESS, NULL);
  CHAR16 *Text = GetHiiString(EngineHiiHandle, TextToken, NULL);
  UINT8 Answer = 0;
  if (Title != NULL && Text != NULL) {
    mPostMessage->MessageBox(Title, Text, MESSAGE_BOX_OK, &Answer);
  }
  DxeFreePool(Title);
  DxeFreePool(Text);
}

/**
  Removes record Number from the array and its number from the cached order
  (index OrderIndex).  A disabled option stands in the cached order as the
  marker: then one marker goes, and no other entry is cut.  The order keeps
  its hidden options last, one entry per record.

  @return EFI_SUCCESS; EFI_NOT_FOUND without such a record; EFI_NOT_READY
          without a cached order; EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS RemoveOption(BOOT_OPTION_ARRAY *Array, UINT16 Number, UINT32 OrderIndex, UINT16 Marker) {
  BOOT_OPTION_RECORD *Record = FindOptionRecord(Array, Number);
  if (Record == NULL) {
    return EFI_NOT_FOUND;
  }
  UINT64 Size = 0;
  UINT16 *Copy = (UINT16 *)GetCachedVariableCopy(OrderIndex, &Size);
  if (Copy == NULL) {
    return EFI_NOT_READY;
  }
  UINTN Entries = (UINTN)(Size / sizeof(UINT16));
  UINTN Records = (UINTN)Array->Count - 1;
  UINT16 *Order = (UINT16 *)DxeAllocateZeroPool((Records + 1) * sizeof(UINT16));
  if (Order == NULL) {
    DxeFreePool(Copy);
    return EFI_OUT_OF_RESOURCES;
  }
  BOOLEAN Listed = FALSE;
  for (UINTN Index = 0; Index < Entries && !Listed; Index++) {
    Listed = Copy[Index] == Number ? TRUE : FALSE;
  }
  UINT16 Removed = Listed ? Number : Marker;
  BOOLEAN Dropped = FALSE;
  UINTN Kept = 0;
  for (UINTN Index = 0; Index < Entries && Kept < Records; Index++) {
    if (!Dropped && Copy[Index] == Removed) {
      Dropped = TRUE;
      continue;
    }
    Order[Kept++] = Copy[Index];
  }
  DxeFreePool(Copy);

  UINT32 Current = RememberCurrentLegacyOption();
  UINTN Position = (UINTN)(Record - Array->Records);
  DxeFreePool(Record->Description);
  DxeFreePool(Record->FilePath);
  DxeFreePool(Record->OptionalData);
  DxeFreePool(Record->LegacyDevices);
  CopyMem(Record, Record + 1, (Records - Position) * sizeof(BOOT_OPTION_RECORD));
  Array->Count--;
  IndexBootOptionArray(Array);
  RefindCurrentLegacyOption(Current);

  MoveHiddenOptionsLast(Array, Order, Kept);
  VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[OrderIndex];
  DxeFreePool(Entry->Buffer);
  Entry->Buffer = (UINT8 *)Order;
  Entry->Size = Records * sizeof(UINT16);
  return EFI_SUCCESS;
}

static EFI_STATUS SetCount(UINT32 Index, UINT16 Value) { return SetVariableValue(Index, 0, sizeof(Value), &Value); }

/**
  Deletes a UEFI boot option from the records and the cached BootOrder,
  writes the two counts and reports it.  Its Boot#### goes when the session
  is saved.

  @return EFI_SUCCESS; PostMessageProtocol's absence; EFI_NOT_FOUND for an
          unknown number; EFI_UNSUPPORTED for a legacy option; EFI_NOT_READY
          without a cached BootOrder.
**/
EFI_STATUS DeleteBootOption(UINT16 Number) {
  EFI_STATUS Status = LocatePostMessage();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  BOOT_OPTION_RECORD *Record = FindBootOption(Number);
  if (Record == NULL || IsLegacyBootOption(Record)) {
    return Record == NULL ? EFI_NOT_FOUND : EFI_UNSUPPORTED;
  }
  Status = RemoveOption(&gBootOptions, Number, VARIABLE_INDEX_BOOT_ORDER, DisabledOptionMarker);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  QueueOptionDeletion(FALSE, Number);
  SetCount(VARIABLE_INDEX_BOOT_OPTION_COUNT, (UINT16)gBootOptions.Count);
  if (!EFI_ERROR(SetCount(VARIABLE_INDEX_BOOT_MANAGER_COUNT, CountBootManagerEntries()))) {
    ShowSuccess(STR_BOOT_OPTION_DELETED);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DeleteDriverOption(UINT16 Number) {
  EFI_STATUS Status = LocatePostMessage();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (gDriverOptions.Count == 0) {
    return EFI_NOT_FOUND;
  }
  Status = RemoveOption(&gDriverOptions, Number, VARIABLE_INDEX_DRIVER_ORDER, DisabledDriverMarker);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  QueueOptionDeletion(TRUE, Number);
  if (!EFI_ERROR(SetCount(VARIABLE_INDEX_DRIVER_OPTION_COUNT, (UINT16)gDriverOptions.Count))) {
    ShowSuccess(STR_DRIVER_DELETED);
  }
  return EFI_SUCCESS;
}

// ---- Special-control actions ---------------------------------------------------------------------

static BOOLEAN IsRefusal(EFI_STATUS Status) {
  return Status == EFI_SECURITY_VIOLATION || Status == EFI_ACCESS_DENIED ? TRUE : FALSE;
}

VOID ShowLaunchFailure(EFI_STATUS Status) {
  MESSAGE_TEXT_RECORD Record = {};
  Record.TitleToken = STR_WARNING;
  Record.TextHandle = MESSAGE_OWN_HANDLE;
  // The Secure Boot explanation only for an image that was refused.
  Record.TextToken = IsRefusal(Status) ? STR_SECURE_BOOT_LAUNCH : STR_BOOT_FAILED;
  ShowEngineMessageBox(&Record, MESSAGE_BOX_OK);
}

// The screen before a launch: the text application redraws afterwards.
static VOID ClearForLaunch(VOID) {
  if (gApplication != NULL) {
    gApplication->Redraw = 1;
  }
  if (gST->ConOut != NULL) {
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
    gST->ConOut->SetAttribute(gST->ConOut, EFI_WHITE);
    gST->ConOut->ClearScreen(gST->ConOut);
  }
}

static VOID ResetTextLayout(VOID) {
  if (gApplication != NULL) {
    PrepareTextPopupLayout();
  }
}

// A pending reset takes the place of a launch: the session is saved and
// the system reset; the text application is told to leave.
static VOID SaveAndResetInstead(VOID) {
  BOOLEAN Exit = SaveAndReset();
  if (gApplication != NULL) {
    gApplication->Exit = Exit ? 1 : 0;
  }
}

// The file-system and firmware-volume boots of a special record.
static BOOLEAN LaunchRecordFiles(const UINT8 *Record, UINT8 Flags) {
  if (ResetRequiredFlag) {
    SaveAndResetInstead();
    return FALSE;
  }
  if (BootFlowForcesSetup) {
    return FALSE;
  }
  SCREEN_BUFFER *Saved = SaveTextScreen();
  ClearForLaunch();
  EFI_STATUS Status = EFI_NOT_FOUND;
  EFI_STATUS Refused = EFI_SUCCESS;  // a refusal among the launches explains the failure
  if ((Flags & SPECIAL_ACTION_FV_FILE) != 0) {
    EFI_GUID File;
    CopyMem(&File, Record, sizeof(File));
    Status = BootFirmwareVolumeFile(&File);
    Refused = IsRefusal(Status) ? Status : Refused;
  }
  if (EFI_ERROR(Status) && (Flags & SPECIAL_ACTION_FILE_PATHS) != 0) {
    CHAR16 Paths[SPECIAL_RECORD_PATH_CHARS + 1];
    CopyMem(Paths, Record + SPECIAL_RECORD_PATHS, SPECIAL_RECORD_PATH_CHARS * sizeof(CHAR16));
    Paths[SPECIAL_RECORD_PATH_CHARS] = 0;
    for (CHAR16 *Path = Paths; EFI_ERROR(Status) && *Path != 0;) {
      CHAR16 *End = Path;
      while (*End != 0 && *End != u'|') {
        End++;
      }
      BOOLEAN Last = *End == 0 ? TRUE : FALSE;
      *End = 0;
      if (End != Path) {
        Status = BootFileOnFileSystems(Path);
        Refused = IsRefusal(Status) ? Status : Refused;
      }
      Path = Last ? End : End + 1;
    }
  }
  ResetTextLayout();
  if (!EFI_ERROR(Status)) {
    DxeFreePool(Saved);
    return TRUE;
  }
  RestoreTextScreen(Saved);
  ShowLaunchFailure(EFI_ERROR(Refused) ? Refused : Status);
  return FALSE;
}

static BOOLEAN RunTypedAction(CONTROL_INFO *Control, UINT8 *Record, UINT32 Kind, UINT16 Value) {
  switch (Kind) {
    case SPECIAL_KIND_BOOT_NOW:
      if (ResetRequiredFlag) {
        SaveAndResetInstead();
      } else if (!BootFlowForcesSetup) {
        ClearForLaunch();
        BootBootManagerEntry(Value);
        ResetTextLayout();
      }
      return TRUE;
    case SPECIAL_KIND_EXIT_MENU:
      for (UINTN Row = 0; Row < EXIT_MENU_ACTION_MAX_ROWS && ExitMenuActionTable[Row].Id != EXIT_MENU_ACTION_END;
           Row++) {
        if (ExitMenuActionTable[Row].Id == Value) {
          if (ExitMenuActionTable[Row].Handler != NULL) {
            ExitMenuActionTable[Row].Handler();
          }
          break;
        }
      }
      return TRUE;
    case SPECIAL_KIND_DRIVER_ACTION:
      CallDriverChangedCallback(Control->HiiHandle, Value, (UINT64)(UINTN)Record);
      return FALSE;
    case SPECIAL_KIND_LEGACY_ORDER:
      SetCurrentLegacyOption(Value);
      if (CurrentLegacyOption != NULL) {
        SetCount(VARIABLE_INDEX_LEGACY_GROUP_COUNT, CurrentLegacyOption->LegacyDeviceCount);
      }
      return FALSE;
    case SPECIAL_KIND_HDD_SECURITY: {
      UINT64 Size = 0;
      HDD_SECURITY_VARIABLE *Copy =
          TableVariableCount() > VARIABLE_INDEX_HDD_SECURITY
              ? (HDD_SECURITY_VARIABLE *)GetCachedVariableCopy(VARIABLE_INDEX_HDD_SECURITY, &Size)
              : NULL;
      if (Copy != NULL && Size >= sizeof(HDD_SECURITY_VARIABLE)) {
        GetHddSecurityStatus(Copy, Value);
        SetVariableValue(VARIABLE_INDEX_HDD_SECURITY, 0, (UINT32)Size, Copy);
      }
      DxeFreePool(Copy);
      return FALSE;
    }
    case SPECIAL_KIND_HEALTH_CONTROLLERS:
      BuildControllerHealthList(Value);
      return FALSE;
    case SPECIAL_KIND_HEALTH_FLOW:
      RepairDriverHealthController(Control, Value);
      return FALSE;
    default:
      return FALSE;
  }
}

/**
  The action of a special control (the table of kinds in the header), or the
  boot of the record's firmware-volume file and then of its file paths in
  turn.  The text screen is saved only around such launches and comes back
  when none started.

  @return TRUE for a boot-now or exit-menu action and for a launch that
          started; FALSE otherwise (also for a control that is not special).
**/
BOOLEAN RunSpecialControlAction(CONTROL_INFO *Control) {
  UINT8 *Record = NULL;
  if (Control == NULL) {
    return FALSE;
  }
  UINT16 Value = GetConditionTestValue(Control, &Record);
  if (Value == NOT_SPECIAL || Record == NULL) {
    return FALSE;
  }
  UINT8 Flags = Record[SPECIAL_RECORD_FLAGS];
  UINT32 Kind;
  CopyMem(&Kind, Record + SPECIAL_RECORD_KIND, sizeof(Kind));
  if ((Flags & SPECIAL_ACTION_TYPED) != 0) {
    return RunTypedAction(Control, Record, Kind, Value);
  }
  if ((Flags & (SPECIAL_ACTION_FV_FILE | SPECIAL_ACTION_FILE_PATHS)) != 0) {
    return LaunchRecordFiles(Record, Flags);
  }
  return FALSE;
}

VOID FreeBootFormsState(VOID) {
  for (UINTN Index = 0; Index < mCloneCount; Index++) {
    DxeFreePool(mClones[Index].Buffer);
  }
  FreePoolAndNull(&mClones);
  mCloneCount = 0;
  mCloneCapacity = 0;
  ForgetNames(&mBootNames, NULL);
  ForgetNames(&mDriverNames, NULL);
  ForgetOptionDeletions();
}
