// Control data and page value helpers.
#include "browser/controls/ControlData.h"

#include "browser/access/ConfigAccess.h"
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/expr/Expression.h"
#include "browser/parser/IfrParser.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "protocol/DevicePathToText.h"
#include "protocol/HiiConfigAccess.h"
#include "uefi/HiiIfr.h"

PASSWORD_ENCODING_EXCEPTION PasswordEncodingException;

static EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *mDevicePathToText;

#define PASSWORD_VARIABLE_FIRST 5
#define PASSWORD_VARIABLE_SECOND 6
#define CLONE_OPTION_SIZE 28
#define CLONE_EXTRA_SIZE 40
#define TEXT_COLUMN_UNITS 19
#define HII_REF_SIZE 22

BOOLEAN IsSpecialVariable(UINT32 Index, const VARIABLE_INFO *Variable) {
  if (Variable != NULL && (Variable->Flags & VARIABLE_FLAG_EFI) != 0) {
    return TRUE;
  }
  return ((Index >= 1 && Index <= 15) || (Index >= 22 && Index <= 25) || (Index >= 47 && Index <= 54)) ? TRUE : FALSE;
}

/**
  The width of a control's value by its type: TEXT 2, DATE 4, TIME 3; lists,
  checkboxes, numbers, passwords and strings their storage width; an
  ORDERED_LIST its MaxContainers.  The front end's own checkbox (type 31)
  is a checkbox like type 10.
**/
UINT16 ControlValueWidth(const CONTROL_INFO *Control) {
  switch (Control->ControlType) {
    case CONTROL_TYPE_TEXT: return 2;
    case CONTROL_TYPE_DATE: return 4;
    case CONTROL_TYPE_TIME: return 3;
    case CONTROL_TYPE_ONE_OF:
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET:
    case CONTROL_TYPE_NUMERIC:
    case CONTROL_TYPE_PASSWORD:
    case CONTROL_TYPE_STRING:
      return (UINT16)IfrGetStorageWidth(Control->QuestionOpcode);
    case CONTROL_TYPE_ORDERED_LIST:
      return (Control->QuestionOpcode != NULL && IfrLength(Control->QuestionOpcode) > 13) ? Control->QuestionOpcode[13]
                                                                                           : 0;
    default:
      return 0;
  }
}

BOOLEAN IsPasswordEncoded(const CONTROL_INFO *Control) {
  if (Control->VariableIndex == PASSWORD_VARIABLE_FIRST || Control->VariableIndex == PASSWORD_VARIABLE_SECOND) {
    return TRUE;
  }
  if (PasswordEncodingException.QuestionId == 0 || Control->QuestionId != PasswordEncodingException.QuestionId) {
    return FALSE;
  }
  PAGE_INFO *Page = TablePage(Control->PageId);
  PAGE_ID_INFO *Identity = Page == NULL ? NULL : TablePageIdInfo(Page->PageIdIndex);
  if (Identity == NULL || !CompareGuid(&Identity->FormsetGuid, &PasswordEncodingException.FormsetGuid)) {
    return FALSE;
  }
  return PasswordEncodingException.Answer;
}

// ---- Dates and times ------------------------------------------------------------------------

// Where a date or time control keeps its value (flags 0x30): DATE and TIME
// byte 13, a REF byte 12.
static UINT8 DateStorage(const UINT8 *Opcode) {
  UINTN Offset = Opcode[0] == EFI_IFR_REF_OP ? IFR_QUESTION_FLAGS : 13;
  return IfrLength(Opcode) > Offset ? (UINT8)(Opcode[Offset] & EFI_QF_DATE_STORAGE) : 0;
}

// Runs with CurrentPageIndex on the control's page, so that its varstore
// offset is read in its own formset.
UINT16 ControlVarOffset(const CONTROL_INFO *Control) {
  UINT32 Saved = CurrentPageIndex;
  CurrentPageIndex = Control->PageId;
  UINT16 Offset = IfrGetVarOffset(Control->QuestionOpcode);
  CurrentPageIndex = Saved;
  return Offset;
}

/**
  Reads a date or time control: from the real-time clock, the wake-up timer,
  or 4 bytes {year, month, day} / 3 bytes {hour, minute, second} of its
  varstore.  A control without an opcode reads the clock.

  @return EFI_SUCCESS; EFI_UNSUPPORTED for storage 0x30 and for a varstore
          control that is neither a date nor a time; the service's status.
**/
EFI_STATUS ReadDateTimeValue(const CONTROL_INFO *Control, EFI_TIME *Time) {
  if (Control->QuestionOpcode == NULL) {
    return gRT->GetTime(Time, NULL);
  }
  BOOLEAN Enabled;
  BOOLEAN Pending;
  switch (DateStorage(Control->QuestionOpcode)) {
    case QF_DATE_STORAGE_TIME:
      return gRT->GetTime(Time, NULL);
    case QF_DATE_STORAGE_WAKEUP:
      return gRT->GetWakeupTime(&Enabled, &Pending, Time);
    case QF_DATE_STORAGE_NORMAL:
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  UINT8 Bytes[4] = {};
  UINT16 Offset = ControlVarOffset(Control);
  if (Control->ControlType == CONTROL_TYPE_DATE) {
    EFI_STATUS Status = GetVariableValue(Control->VariableIndex, Offset, 4, Bytes, FALSE);
    if (!EFI_ERROR(Status)) {
      Time->Year = (UINT16)(Bytes[0] | (Bytes[1] << 8));
      Time->Month = Bytes[2];
      Time->Day = Bytes[3];
    }
    return Status;
  }
  if (Control->ControlType == CONTROL_TYPE_TIME) {
    EFI_STATUS Status = GetVariableValue(Control->VariableIndex, Offset, 3, Bytes, FALSE);
    if (!EFI_ERROR(Status)) {
      Time->Hour = Bytes[0];
      Time->Minute = Bytes[1];
      Time->Second = Bytes[2];
    }
    return Status;
  }
  return EFI_UNSUPPORTED;
}

// A field out of range keeps the stored value when that one is in range,
// else takes Fallback.
static UINT8 ClampField(UINT8 Given, UINT8 Stored, UINT8 Maximum, UINT8 Fallback) {
  if (Given <= Maximum) {
    return Given;
  }
  return Stored <= Maximum ? Stored : Fallback;
}

/**
  Writes a date or time control: SetTime, SetWakeupTime, or its varstore
  bytes with each out-of-range field replaced (the stored value when it is in
  range, else month and day 1, hour, minute and second 0; the year as given).

  @return EFI_SUCCESS; EFI_UNSUPPORTED for storage 0x30 or a control that is
          neither a date nor a time; the service's or the cache's status.
**/
EFI_STATUS WriteDateTimeValue(const CONTROL_INFO *Control, const EFI_TIME *Time) {
  EFI_TIME Copy = *Time;
  if (Control->QuestionOpcode == NULL) {
    return gRT->SetTime(&Copy);
  }
  switch (DateStorage(Control->QuestionOpcode)) {
    case QF_DATE_STORAGE_TIME:
      return gRT->SetTime(&Copy);
    case QF_DATE_STORAGE_WAKEUP:
      return gRT->SetWakeupTime(TRUE, &Copy);
    case QF_DATE_STORAGE_NORMAL:
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  UINT16 Offset = ControlVarOffset(Control);
  UINT8 Stored[4] = {};
  if (Control->ControlType == CONTROL_TYPE_DATE) {
    GetVariableValue(Control->VariableIndex, Offset, 4, Stored, FALSE);
    UINT8 Bytes[4] = {(UINT8)Time->Year, (UINT8)(Time->Year >> 8), ClampField(Time->Month, Stored[2], 12, 1),
                      ClampField(Time->Day, Stored[3], 31, 1)};
    return SetVariableValue(Control->VariableIndex, Offset, 4, Bytes);
  }
  if (Control->ControlType == CONTROL_TYPE_TIME) {
    GetVariableValue(Control->VariableIndex, Offset, 3, Stored, FALSE);
    UINT8 Bytes[3] = {ClampField(Time->Hour, Stored[0], 23, 0), ClampField(Time->Minute, Stored[1], 59, 0),
                      ClampField(Time->Second, Stored[2], 59, 0)};
    return SetVariableValue(Control->VariableIndex, Offset, 3, Bytes);
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS FindControlIndexByQuestion(UINT16 PageId, UINT16 QuestionId, UINT32 *Index) {
  PAGE_INFO *Page = TablePage(PageId);
  if (Page == NULL) {
    return EFI_NOT_FOUND;
  }
  for (UINT32 Candidate = 0; Candidate < Page->ControlCount; Candidate++) {
    const UINT8 *Opcode = TablePageControl(Page, Candidate)->QuestionOpcode;
    if (Opcode != NULL && IfrLength(Opcode) >= 8 && IfrRead16(Opcode + IFR_QUESTION_ID) == QuestionId) {
      *Index = Candidate;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// ---- Value refresh ------------------------------------------------------------------------------

static bool RefreshableType(UINT16 Type) {
  switch (Type) {
    case CONTROL_TYPE_DATE:
    case CONTROL_TYPE_TIME:
    case CONTROL_TYPE_ONE_OF:
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET:
    case CONTROL_TYPE_NUMERIC:
    case CONTROL_TYPE_PASSWORD:
    case CONTROL_TYPE_ORDERED_LIST:
    case CONTROL_TYPE_STRING:
      return true;
    default:
      return false;
  }
}

/**
  Re-reads a control's value from its store.  A value that differs from the
  cached one replaces it; an equal value of an interactive control gets a
  RETRIEVE callback.  A date or time kept in the clock is left alone.

  @return EFI_SUCCESS (also when nothing could be read); EFI_UNSUPPORTED for
          a control type without a stored value; the cache's status.
**/
EFI_STATUS RefreshControlValue(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  VARIABLE_INFO *Variable = TableVariable(Control->VariableIndex);
  if (Opcode == NULL || Variable == NULL) {
    return EFI_SUCCESS;
  }
  UINT32 Offset = ControlVarOffset(Control);
  UINT32 Width;
  UINT32 Size;
  if (Opcode[0] == EFI_IFR_ORDERED_LIST_OP) {
    Width = Size = OrderedListWidth(Control, FALSE);
  } else {
    Width = IfrGetStorageWidth(Opcode);
    Size = ControlValueWidth(Control);
  }
  if (Size == 0) {
    return EFI_SUCCESS;
  }

  UINT8 *Stored = NULL;
  UINT8 *Bytes = NULL;
  if (IsSpecialVariable(Control->VariableIndex, Variable)) {
    if (Variable->Attributes == 0) {
      Variable->Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
    }
    UINTN StoredSize = 0;
    Stored = (UINT8 *)GetVariableAlloc(Variable->Name, &Variable->Guid, NULL, &StoredSize);
    if (Stored != NULL && StoredSize >= (UINTN)Offset + Size) {
      Bytes = Stored + Offset;
    }
  } else if ((UINT32)Variable->Size >= Offset + Size && !EFI_ERROR(ReadVarstoreByConfig(Variable, &Stored, Offset, Size))) {
    Bytes = Stored;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  if (Bytes != NULL && Size >= Width) {
    UINT8 Storage = (Opcode[0] == EFI_IFR_DATE_OP || Opcode[0] == EFI_IFR_TIME_OP) ? DateStorage(Opcode) : 0;
    if (Storage == QF_DATE_STORAGE_TIME || Storage == QF_DATE_STORAGE_WAKEUP) {
      Status = EFI_SUCCESS;
    } else if (!RefreshableType(Control->ControlType)) {
      Status = EFI_UNSUPPORTED;
    } else {
      UINT8 *Cached = (UINT8 *)DxeAllocateZeroPool(Width != 0 ? Width : 1);
      if (Cached == NULL) {
        Status = EFI_OUT_OF_RESOURCES;
      } else if (Width != 0) {
        GetVariableValue(Control->VariableIndex, Offset, Width, Cached, FALSE);
        if (DxeCompareMem(Cached, Bytes, Width) != 0) {
          Status = AccessCacheValue(TRUE, gVariableCache, Control->VariableIndex, Offset, Width, Bytes);
        } else if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
          Status = RunControlCallback(Control, Control->QuestionId, ENGINE_ACTION_RETRIEVE);
        }
      }
      DxeFreePool(Cached);
    }
  }
  DxeFreePool(Stored);
  return Status;
}

UINT32 OrderedListWidth(const CONTROL_INFO *Control, BOOLEAN MaxContainers) {
  UINT8 Type = 0;
  UINT8 Element = 1;
  GetOptionValueType(Control, &Type, &Element);
  const UINT8 *Opcode = Control->QuestionOpcode;
  if (MaxContainers) {
    return (Opcode != NULL && IfrLength(Opcode) > 13) ? (UINT32)Element * Opcode[13] : 0;
  }
  EFI_HII_HANDLE Handle = Control->HiiHandle;
  UINT16 *Tokens = NULL;
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  GetOptionList(Control, &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId);
  DxeFreePool(Tokens);
  DxeFreePool(Values);
  return (UINT32)(Element * Count);
}

UINT8 *CloneControlIfr(UINTN Count, CONTROL_INFO *Control) {
  UINT8 *Question = Control->QuestionOpcode;
  if (Question == NULL) {
    return NULL;
  }
  UINT8 *Start = (Control->ConditionOpener != NULL && Control->ConditionOpener < Question) ? Control->ConditionOpener
                                                                                            : Question;
  UINTN Length = (UINTN)(Question - Start) + IfrLength(Question);
  UINT8 *Copy = (UINT8 *)DxeAllocateZeroPool(Length + Count * CLONE_OPTION_SIZE + CLONE_EXTRA_SIZE);
  if (Copy == NULL) {
    return NULL;
  }
  CopyMem(Copy, Start, Length);
  if (Control->ConditionOpener != NULL && Control->ConditionOpener < Question) {
    Control->ConditionOpener = Copy;
  }
  Control->QuestionOpcode = Copy + (Question - Start);
  return Control->QuestionOpcode;
}

/**
  Builds a defaults cache: a fresh copy of the stored values with the IFR
  default of every control written over it (manufacturing when Which has
  0x20, else standard).  Engine-kept variables keep their stored values.
  At most the default's own width is copied.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS LoadControlDefaults(VARIABLE_CACHE_ENTRY **Cache, UINT32 Which) {
  EFI_STATUS Status = ReadNvramCopy(Cache);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT32 Saved = CurrentPageIndex;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle == NULL) {
      continue;
    }
    CurrentPageIndex = (UINT32)PageId;
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      VARIABLE_INFO *Variable = TableVariable(Control->VariableIndex);
      if (Control->ValueWidth == 0 || Control->QuestionOpcode == NULL || Variable == NULL ||
          IsSpecialVariable(Control->VariableIndex, Variable)) {
        continue;
      }
      UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
      if (Width > Control->DefaultWidth) {
        Width = Control->DefaultWidth;
      }
      if (Width == 0) {
        continue;
      }
      UINT8 *Default = (Which & ENGINE_DEFAULT_ID_MANUFACTURING) != 0 ? ControlMfgDefault(Control)
                                                                       : ControlStdDefault(Control);
      AccessCacheValue(TRUE, *Cache, Control->VariableIndex, IfrGetVarOffset(Control->QuestionOpcode), Width, Default);
    }
  }
  CurrentPageIndex = Saved;
  return EFI_SUCCESS;
}

// ---- Strings -------------------------------------------------------------------------------------------

UINTN GetStringColumns(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token) {
  if (Token == 0xFFFF) {
    return 0;
  }
  CHAR16 *Text = GetHiiString(HiiHandle, Token, NULL);
  if (Text == NULL) {
    return 0;
  }
  UINTN Columns = GetStringDisplayWidth(Text) / TEXT_COLUMN_UNITS;
  DxeFreePool(Text);
  return Columns;
}

UINTN GetStringMaxLineColumns(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token) {
  if (Token == 0xFFFF) {
    return 0;
  }
  CHAR16 *Text = GetHiiString(HiiHandle, Token, NULL);
  if (Text == NULL) {
    return 0;
  }
  UINTN Widest = 0;
  CHAR16 *Line = Text;
  while (Line != NULL) {
    CHAR16 *Break = StrStr(Line, u"\r\n");
    if (Break != NULL) {
      *Break = 0;
    }
    UINTN Columns = GetStringDisplayWidth(Line) / TEXT_COLUMN_UNITS;
    Widest = Columns > Widest ? Columns : Widest;
    Line = Break != NULL ? Break + 2 : NULL;
  }
  DxeFreePool(Text);
  return Widest;
}

// The package's language list, split in place into terminated codes ending
// at *End; NULL without languages.
static CHAR8 *PackageLanguages(EFI_HII_HANDLE HiiHandle, CHAR8 **End) {
  if (gHiiString == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiString == NULL)) {
    return NULL;
  }
  CHAR8 Probe[2];
  UINTN Size = 0;
  if (gHiiString->GetLanguages(gHiiString, HiiHandle, Probe, &Size) != EFI_BUFFER_TOO_SMALL || Size == 0) {
    return NULL;
  }
  CHAR8 *List = (CHAR8 *)DxeAllocateZeroPool(Size + 1);
  if (List == NULL || EFI_ERROR(gHiiString->GetLanguages(gHiiString, HiiHandle, List, &Size))) {
    DxeFreePool(List);
    return NULL;
  }
  UINTN Length = AsciiStrLen(List);
  for (UINTN Index = 0; Index < Length; Index++) {
    if (List[Index] == ';') {
      List[Index] = 0;
    }
  }
  *End = List + Length;
  return List;
}

/**
  Puts a text into every language of a package.  Token 0 makes a new string
  in the first language whose token the other languages then take; a
  language that refuses keeps its old text.

  @return the token; 0 when none could be made.
**/
EFI_STRING_ID SetStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Text) {
  CHAR8 *End;
  CHAR8 *List = PackageLanguages(HiiHandle, &End);
  if (List == NULL || Text == NULL) {
    DxeFreePool(List);
    return Token;
  }
  for (CHAR8 *Language = List; Language < End; Language += AsciiStrLen(Language) + 1) {
    if (*Language == 0) {
      continue;
    }
    if (Token == 0) {
      EFI_STRING_ID NewToken = 0;
      if (!EFI_ERROR(gHiiString->NewString(gHiiString, HiiHandle, &NewToken, Language, NULL, Text, NULL))) {
        Token = NewToken;
      }
    } else {
      gHiiString->SetString(gHiiString, HiiHandle, Token, Language, Text, NULL);
    }
  }
  DxeFreePool(List);
  return Token;
}

VOID ClearStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token) {
  if (Token != 0) {
    SetStringAllLanguages(HiiHandle, Token, u"");
  }
}

// ---- Pages and REF targets -----------------------------------------------------------------------

EFI_STATUS FindPageByFormsetAndForm(const EFI_GUID *FormsetGuid, UINT16 FormId, UINT16 *PageId) {
  for (UINTN Index = 0; Index < TablePageCount(); Index++) {
    PAGE_INFO *Page = TablePage(Index);
    if (Page == NULL || Page->HiiHandle == NULL || Page->FormId != FormId) {
      continue;
    }
    PAGE_ID_INFO *Identity = TablePageIdInfo(Page->PageIdIndex);
    if (Identity != NULL && CompareGuid(&Identity->FormsetGuid, FormsetGuid)) {
      *PageId = (UINT16)Index;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS GetDriverDevicePath(EFI_HII_HANDLE HiiHandle, EFI_DEVICE_PATH_PROTOCOL **DevicePath) {
  if (gHiiDatabase == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiDatabase == NULL)) {
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE Driver;
  EFI_STATUS Status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, HiiHandle, &Driver);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return gBS->HandleProtocol(Driver, &gEfiDevicePathProtocolGuid, (VOID **)DevicePath);
}

EFI_STATUS DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL *DevicePath, CHAR16 **Text) {
  if (mDevicePathToText == NULL) {
    EFI_STATUS Status = gBS->LocateProtocol(&gEfiDevicePathToTextProtocolGuid, NULL, (VOID **)&mDevicePathToText);
    if (EFI_ERROR(Status)) {
      mDevicePathToText = NULL;
      return Status;
    }
  }
  *Text = mDevicePathToText->ConvertDevicePathToText(DevicePath, FALSE, FALSE);
  return *Text == NULL ? EFI_NOT_FOUND : EFI_SUCCESS;
}

/**
  The first page whose formset's driver has the device path that the text
  names; with FormId nonzero a page of that form is preferred.

  @return TRUE with *PageId.
**/
static bool FindPageByDevicePathText(const CHAR16 *Wanted, UINT16 FormId, UINT16 *PageId) {
  bool Found = false;
  EFI_HII_HANDLE Checked = NULL;
  bool Matches = false;
  for (UINTN Index = 0; Index < TablePageCount(); Index++) {
    PAGE_INFO *Page = TablePage(Index);
    if (Page == NULL || Page->HiiHandle == NULL || Page->HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    if (Page->HiiHandle != Checked) {
      Checked = Page->HiiHandle;
      Matches = false;
      EFI_DEVICE_PATH_PROTOCOL *Path;
      CHAR16 *Text = NULL;
      if (!EFI_ERROR(GetDriverDevicePath(Page->HiiHandle, &Path)) && !EFI_ERROR(DevicePathToText(Path, &Text))) {
        Matches = StrCmp(Text, Wanted) == 0;
      }
      DxeFreePool(Text);
    }
    if (!Matches) {
      continue;
    }
    if (!Found) {
      *PageId = (UINT16)Index;
      Found = true;
    }
    if (FormId != 0 && Page->FormId == FormId) {
      *PageId = (UINT16)Index;
      return true;
    }
  }
  return Found;
}

// The page of a control with that question id on a page, or FALSE.
static bool PageHoldsQuestion(UINT16 PageId, UINT16 QuestionId) {
  PAGE_INFO *Page = TablePage(PageId);
  if (Page == NULL) {
    return false;
  }
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    if (TablePageControl(Page, Index)->QuestionId == QuestionId) {
      return true;
    }
  }
  return false;
}

/**
  Fixes the destination of a REF that leaves its formset, once the page list
  is complete: a REF2 and later takes its target question; a REF3 names a
  formset by GUID (the target page then hangs under the REF's page); a REF4
  a driver by device path; a 13-byte REF stores an EFI_HII_REF as its value.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for a control that is not a REF
          (nothing changed).
**/
EFI_STATUS ResolveRefTarget(PAGE_INFO *Page, CONTROL_INFO *Control) {
  const UINT8 *Ref = Control->QuestionOpcode;
  if (Control->HiiHandle == NULL || Control->HiiHandle == CONTROL_HANDLE_NONE || Ref == NULL ||
      Ref[0] != EFI_IFR_REF_OP) {
    return EFI_INVALID_PARAMETER;
  }
  static const EFI_GUID Zero = {};
  UINT8 Length = IfrLength(Ref);
  if (Length < 15) {
    if (Control->ValueWidth != HII_REF_SIZE) {
      return EFI_SUCCESS;
    }
    EFI_HII_REF Target;
    CopyMem(&Target, ControlStdDefault(Control), sizeof(Target));
    bool Found = false;
    UINT16 PageId = 0;
    if (Target.DevicePath != 0) {
      CHAR16 *Wanted = GetHiiString(Control->HiiHandle, Target.DevicePath, NULL);
      if (Wanted != NULL && Wanted[0] != 0) {
        Found = FindPageByDevicePathText(Wanted, Target.FormId, &PageId);
      }
      DxeFreePool(Wanted);
    } else if (!CompareGuid(&Target.FormSetGuid, &Zero)) {
      Found = !EFI_ERROR(FindPageByFormsetAndForm(&Target.FormSetGuid, Target.FormId, &PageId));
    }
    if (Found) {
      Control->DestinationPage = PageId;
      if (PageHoldsQuestion(PageId, Target.QuestionId)) {
        Control->TargetQuestionId = Target.QuestionId;
      }
    } else {
      Control->DestinationPage = Page->PageId;
      // Kept as the engine does it: the prompt token stands in the
      // target-question field of an unresolved reference.
      Control->TargetQuestionId = Control->PromptToken;
    }
    return EFI_SUCCESS;
  }
  if (Length >= 17) {
    Control->TargetQuestionId = IfrRead16(Ref + 15);
  }
  if (Length >= 33) {
    UINT16 FormId = IfrRead16(Ref + 13);
    const EFI_GUID *Guid = (const EFI_GUID *)(Ref + 17);
    UINT16 PageId;
    bool Found = false;
    if (!CompareGuid(Guid, &Zero) && !EFI_ERROR(FindPageByFormsetAndForm(Guid, FormId, &PageId))) {
      Control->DestinationPage = PageId;
      PAGE_INFO *Target = TablePage(PageId);
      if (Target != NULL) {
        Target->ParentPageId = Page->PageId;
      }
      Found = true;
    }
    if (!Found && Length < 35) {
      PAGE_ID_INFO *Own = TablePageIdInfo(Page->PageIdIndex);
      if (Own != NULL && !EFI_ERROR(FindPageByFormsetAndForm(&Own->FormsetGuid, FormId, &PageId))) {
        Control->DestinationPage = PageId;
      }
    }
    if (Length >= 35) {
      EFI_STRING_ID PathToken = IfrRead16(Ref + 33);
      CHAR16 *Wanted = PathToken == 0 ? NULL : GetHiiString(Control->HiiHandle, PathToken, NULL);
      if (Wanted != NULL && Wanted[0] != 0) {
        Control->DestinationPage = FindPageByDevicePathText(Wanted, FormId, &PageId) ? PageId : Page->PageId;
      }
      DxeFreePool(Wanted);
    }
  }
  return EFI_SUCCESS;
}

// ---- Text-mode defaults ---------------------------------------------------------------------------

/**
  The value of a default computed by an expression: the VALUE after the
  first DEFAULT of the question's scope, evaluated, converted to the
  control's value width.

  @return the width written to Out (0 when there is no such default).
**/
UINT16 EvaluateDefaultExpression(const CONTROL_INFO *Control, UINT8 *Out) {
  const UINT8 *Question = Control->QuestionOpcode;
  if (Question == NULL || !IfrHasScope(Question)) {
    return 0;
  }
  UINTN Depth = 1;
  const UINT8 *Default = NULL;
  for (const UINT8 *Opcode = Question + IfrLength(Question); Depth > 0 && IfrLength(Opcode) >= IFR_HEADER_SIZE;
       Opcode += IfrLength(Opcode)) {
    if (Opcode[0] == EFI_IFR_DEFAULT_OP) {
      Default = Opcode;
      break;
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
  }
  if (Default == NULL || !IfrHasScope(Default)) {
    return 0;
  }
  CONTROL_INFO Work = {};
  Work.HiiHandle = Control->HiiHandle;
  Work.PageId = Control->PageId;
  Work.QuestionId = Control->QuestionId;
  Work.ConditionOpener = (UINT8 *)Default + IfrLength(Default);
  VALUE_CELL Result;
  UINT64 Consumed;
  if (EFI_ERROR(EvaluateExpression(&Work, &Result, &Consumed)) || Result.Type == VALUE_TYPE_UNDEFINED) {
    return 0;
  }
  UINT16 Width = ControlValueWidth(Control);
  UINT8 Value[sizeof(Result.Value)] = {};
  UINT16 ValueWidth = Width;
  ReadIfrValue(Result.Type, Result.Value, sizeof(Result.Value), &ValueWidth, Value, NULL);
  CopyMem(Out, Value, Width < sizeof(Value) ? Width : sizeof(Value));
  return Width;
}

/**
  The text-mode reset button: every control of its page takes the default
  entry of that DefaultId (and a default computed by an expression its
  value; with DefaultId 1 also into the standard defaults).

  @return EFI_SUCCESS; EFI_NOT_FOUND without the button's page.
**/
EFI_STATUS ApplyDefaultsForDefaultId(const CONTROL_INFO *ResetButton, UINT16 DefaultId) {
  PAGE_INFO *Page = TablePage(ResetButton->PageId);
  if (Page == NULL) {
    return EFI_NOT_FOUND;
  }
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control->QuestionOpcode == NULL) {
      continue;
    }
    UINT16 Offset = ControlVarOffset(Control);
    UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
    if (Width > Control->DefaultWidth) {
      Width = Control->DefaultWidth;
    }
    if (Width != 0 && ControlDefaultEntriesStored(Control->DefaultWidth)) {
      for (UINTN Entry = 0; Entry < Control->DefaultCount; Entry++) {
        const UINT8 *Bytes = ControlDefaultEntry(Control, Entry);
        if (IfrRead16(Bytes) == DefaultId) {
          SetVariableValue(Control->VariableIndex, Offset, Width, Bytes + 2);
        }
      }
    }
    if ((Control->Flags & CONTROL_FLAG_DEFAULT_EXPRESSION) != 0) {
      UINT8 Value[32] = {};
      UINT16 ValueWidth = EvaluateDefaultExpression(Control, Value);
      if (ValueWidth != 0 && ValueWidth <= sizeof(Value)) {
        SetVariableValue(Control->VariableIndex, Offset, ValueWidth, Value);
        if (DefaultId == EFI_HII_DEFAULT_CLASS_MANUFACTURING) {
          AccessCacheValue(TRUE, gStdDefaultsCache, Control->VariableIndex, Offset, ValueWidth, Value);
        }
      }
    }
  }
  return EFI_SUCCESS;
}
