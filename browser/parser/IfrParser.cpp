// The IFR parser.
#include "browser/parser/IfrParser.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/expr/Expression.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/formset/Formset.h"
#include "browser/parser/ParserLists.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "uefi/HiiIfr.h"

UINT8 *FormsetConditionOpener;
UINT8 FormsetConditionActive;
UINT8 FormsetConditionArmed = 1;
UINT32 QuestionVariableIndex;
UINT8 DefaultCount;
UINT8 InconsistentSeen;
UINT8 NoSubmitSeen;
UINT8 InCheckReparse;
UINT16 ExtraFormsetParentPage;

// The end of the package being parsed: no scan reads past it.
static const UINT8 *mPackageEnd;
// The running number of the records of the package being parsed.
static UINT16 mControlOrdinal;

#define MAX_DEFAULT_COUNT 255
#define REFRESH_TICKS_PER_INTERVAL 5
#define REFRESH_TICKS_RTC 5
#define REFRESH_SUPPRESS_VALUE 11
#define FORM_MAP_MIN_LENGTH 22
#define FORM_MAP_METHOD_SIZE 18
#define DEFAULT_BUFFER_MIN 8
#define IFR_VALUE_MAX 128

// ---- Walking scopes -------------------------------------------------------------------------

// TRUE when a whole opcode lies inside the package.
static bool OpcodeFits(const UINT8 *Opcode) {
  return Opcode + IFR_HEADER_SIZE <= mPackageEnd && IfrLength(Opcode) >= IFR_HEADER_SIZE &&
         Opcode + IfrLength(Opcode) <= mPackageEnd;
}

// The END that closes Opcode's scope, or NULL for a stream that breaks off
// first; *Nested receives the opcodes from the first nested one to that END.
static const UINT8 *FindScopeEnd(const UINT8 *Opcode, UINTN *Nested) {
  UINTN Depth = 1;
  UINTN Count = 0;
  const UINT8 *Cursor = Opcode + IfrLength(Opcode);
  while (OpcodeFits(Cursor)) {
    Count++;
    if (Cursor[0] == EFI_IFR_END_OP) {
      if (--Depth == 0) {
        if (Nested != NULL) {
          *Nested = Count;
        }
        return Cursor;
      }
    } else if (IfrHasScope(Cursor)) {
      Depth++;
    }
    Cursor += IfrLength(Cursor);
  }
  return NULL;
}

// The first opcode of Opcode's scope (itself included) that Match accepts,
// or NULL at the scope's end.
template <typename MATCH>
static const UINT8 *FindInScope(const UINT8 *Opcode, MATCH Match) {
  if (!IfrHasScope(Opcode)) {
    return NULL;
  }
  const UINT8 *End = FindScopeEnd(Opcode, NULL);
  for (const UINT8 *Cursor = Opcode + IfrLength(Opcode); End != NULL && Cursor < End; Cursor += IfrLength(Cursor)) {
    if (Match(Cursor)) {
      return Cursor;
    }
  }
  return NULL;
}

static bool IsConditionOpener(UINT8 Opcode) {
  return Opcode == EFI_IFR_SUPPRESS_IF_OP || Opcode == EFI_IFR_GRAY_OUT_IF_OP || Opcode == EFI_IFR_DISABLE_IF_OP ||
         Opcode == EFI_IFR_INCONSISTENT_IF_OP || Opcode == EFI_IFR_NO_SUBMIT_IF_OP;
}

// The control type an opcode makes a record of, or FALSE for none.
static bool ControlTypeOf(UINT8 Opcode, UINT16 *Type) {
  static const struct {
    UINT8 Opcode;
    UINT16 Type;
  } Table[] = {
      {EFI_IFR_SUBTITLE_OP, CONTROL_TYPE_SUBTITLE},   {EFI_IFR_TEXT_OP, CONTROL_TYPE_TEXT},
      {EFI_IFR_ONE_OF_OP, CONTROL_TYPE_ONE_OF},       {EFI_IFR_CHECKBOX_OP, CONTROL_TYPE_ONE_OF},
      {EFI_IFR_NUMERIC_OP, CONTROL_TYPE_NUMERIC},     {EFI_IFR_PASSWORD_OP, CONTROL_TYPE_PASSWORD},
      {EFI_IFR_LOCKED_OP, CONTROL_TYPE_PLACEHOLDER},  {EFI_IFR_ACTION_OP, CONTROL_TYPE_ACTION},
      {EFI_IFR_RESET_BUTTON_OP, CONTROL_TYPE_RESET_BUTTON}, {EFI_IFR_REF_OP, CONTROL_TYPE_REF},
      {EFI_IFR_NO_SUBMIT_IF_OP, CONTROL_TYPE_NO_SUBMIT}, {EFI_IFR_INCONSISTENT_IF_OP, CONTROL_TYPE_INCONSISTENT},
      {EFI_IFR_RULE_OP, CONTROL_TYPE_RULE},           {EFI_IFR_DATE_OP, CONTROL_TYPE_DATE},
      {EFI_IFR_TIME_OP, CONTROL_TYPE_TIME},           {EFI_IFR_STRING_OP, CONTROL_TYPE_STRING},
      {EFI_IFR_ORDERED_LIST_OP, CONTROL_TYPE_ORDERED_LIST}, {EFI_IFR_MODAL_TAG_OP, CONTROL_TYPE_PLACEHOLDER},
  };
  for (UINTN Index = 0; Index < ARRAY_SIZE(Table); Index++) {
    if (Table[Index].Opcode == Opcode) {
      *Type = Table[Index].Type;
      return true;
    }
  }
  return false;
}

// ---- Values and defaults ------------------------------------------------------------------------

VOID ReadIfrValue(UINT8 Type, const UINT8 *Value, UINTN Available, UINT16 *Width, UINT8 *Out, const UINT8 *Owner) {
  UINT16 Size;
  switch (Type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN: Size = 1; break;
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING: Size = 2; break;
    case EFI_IFR_TYPE_NUM_SIZE_32:
    case EFI_IFR_TYPE_DATE: Size = 4; break;
    case EFI_IFR_TYPE_NUM_SIZE_64: Size = 8; break;
    case EFI_IFR_TYPE_TIME: Size = 3; break;
    case EFI_IFR_TYPE_BUFFER:
    case EFI_IFR_TYPE_REF: Size = *Width; break;
    case EFI_IFR_TYPE_OTHER: {
      // A single constant inside the owner's nested VALUE.
      *Width = 0;
      if (Owner == NULL || !IfrHasScope(Owner)) {
        return;
      }
      const UINT8 *Nested = Owner + IfrLength(Owner);
      if (!OpcodeFits(Nested) || Nested[0] != EFI_IFR_VALUE_OP || !IfrHasScope(Nested)) {
        return;
      }
      const UINT8 *Constant = Nested + IfrLength(Nested);
      if (!OpcodeFits(Constant) || !OpcodeFits(Constant + IfrLength(Constant)) ||
          Constant[IfrLength(Constant)] != EFI_IFR_END_OP) {
        return;  // an expression, not a single constant
      }
      static const UINT8 Sizes[] = {1, 2, 4, 8};
      if (Constant[0] < EFI_IFR_UINT8_OP || Constant[0] > EFI_IFR_UINT64_OP) {
        return;
      }
      Size = Sizes[Constant[0] - EFI_IFR_UINT8_OP];
      if (IfrLength(Constant) < 2 + Size) {
        return;
      }
      CopyMem(Out, Constant + 2, Size);
      *Width = Size;
      return;
    }
    default:
      *Width = 0;
      Out[0] = 0;
      return;
  }
  UINTN Copied = Size < Available ? Size : Available;
  ZeroMem(Out, Size);
  CopyMem(Out, Value, Copied);
  *Width = Size;
}

struct DEFAULT_ENTRY {
  UINT16 DefaultId;
  UINT8 Value[8];
};

// What the walk of a question's scope gathers.
struct QUESTION_SCOPE {
  UINT16 Width;           // w
  UINT32 StorageWidth;    // c
  UINT8 *Mfg;
  UINT8 *Std;
  UINTN BufferSize;
  DEFAULT_ENTRY *Entries;
  UINTN EntryCapacity;
  UINT8 Count;
  UINT32 Flags;
  UINT8 QuestionFlags;
  UINT16 NameToken;
  UINT8 Refresh;
  EFI_STATUS Status;
};

// Grows both default buffers, zero-filled, to at least Size bytes.
static bool ReserveDefaults(QUESTION_SCOPE *Scope, UINTN Size) {
  if (Size <= Scope->BufferSize) {
    return true;
  }
  UINT8 *Mfg = (UINT8 *)ReallocateZeroPool(Scope->Mfg, Scope->BufferSize, Size);
  if (Mfg == NULL) {
    return false;
  }
  Scope->Mfg = Mfg;
  UINT8 *Std = (UINT8 *)ReallocateZeroPool(Scope->Std, Scope->BufferSize, Size);
  if (Std == NULL) {
    return false;
  }
  Scope->Std = Std;
  Scope->BufferSize = Size;
  return true;
}

static VOID FreeQuestionScope(QUESTION_SCOPE *Scope) {
  DxeFreePool(Scope->Mfg);
  DxeFreePool(Scope->Std);
  DxeFreePool(Scope->Entries);
  *Scope = {};
}

static bool IsManufacturingId(UINT16 DefaultId) {
  return DefaultId == ENGINE_DEFAULT_ID_MANUFACTURING || DefaultId == EFI_HII_DEFAULT_CLASS_MANUFACTURING;
}

static UINTN Largest(UINTN A, UINTN B, UINTN C) {
  UINTN Max = A > B ? A : B;
  return Max > C ? Max : C;
}

// A DEFAULT of the question's scope: its value goes to the standard (id 0)
// or manufacturing (0x20 or 1) default, and every DEFAULT adds an entry.
// The count stops at 255 so that it never wraps.
static VOID ReadDefault(QUESTION_SCOPE *Scope, const UINT8 *Opcode) {
  UINT8 Length = IfrLength(Opcode);
  if (Length < 5) {
    return;
  }
  UINT8 Type = Opcode[4];
  UINT16 DefaultId = IfrRead16(Opcode + 2);
  if (Type == EFI_IFR_TYPE_BUFFER) {
    Scope->Width = (UINT16)(Length - 5);
  } else if (Type == EFI_IFR_TYPE_REF) {
    Scope->Width = 22;
  }
  UINT8 Value[IFR_VALUE_MAX] = {};
  if (IfrHasScope(Opcode) && Type >= EFI_IFR_TYPE_REF) {
    Scope->Flags |= CONTROL_FLAG_DEFAULT_EXPRESSION;
  } else {
    UINT16 ValueWidth = Scope->Width;
    ReadIfrValue(Type, Opcode + 5, Length - 5, &ValueWidth, Value, Opcode);
    if (DefaultId == ENGINE_DEFAULT_ID_STANDARD || IsManufacturingId(DefaultId)) {
      if (!ReserveDefaults(Scope, Largest(DEFAULT_BUFFER_MIN, ValueWidth, Scope->StorageWidth))) {
        Scope->Status = EFI_OUT_OF_RESOURCES;
        return;
      }
      CopyMem(DefaultId == ENGINE_DEFAULT_ID_STANDARD ? Scope->Std : Scope->Mfg, Value, ValueWidth);
      if (ValueWidth == 0 && Type == EFI_IFR_TYPE_OTHER) {
        Scope->Flags |= CONTROL_FLAG_DEFAULT_EXPRESSION;
        Scope->Width = 0;
      } else {
        Scope->Width = Scope->StorageWidth != 0 ? (UINT16)Scope->StorageWidth : ValueWidth;
      }
    }
  }
  if (Scope->Count == MAX_DEFAULT_COUNT) {
    return;
  }
  if (Scope->Count == Scope->EntryCapacity) {
    UINTN Capacity = Scope->EntryCapacity + 8;
    DEFAULT_ENTRY *Grown = (DEFAULT_ENTRY *)ReallocateZeroPool(
        Scope->Entries, Scope->EntryCapacity * sizeof(DEFAULT_ENTRY), Capacity * sizeof(DEFAULT_ENTRY));
    if (Grown == NULL) {
      Scope->Status = EFI_OUT_OF_RESOURCES;
      return;
    }
    Scope->Entries = Grown;
    Scope->EntryCapacity = Capacity;
  }
  DEFAULT_ENTRY *Entry = &Scope->Entries[Scope->Count++];
  Entry->DefaultId = DefaultId;
  CopyMem(Entry->Value, Value, sizeof(Entry->Value));
}

static VOID BindQuestion(QUESTION_SCOPE *Scope, EFI_HII_HANDLE HiiHandle, const UINT8 *Opcode, bool NameToken) {
  if (IfrLength(Opcode) < IFR_QUESTION_HEADER_END) {
    return;
  }
  QuestionVariableIndex = FindVariableForQuestion(IfrRead16(Opcode + IFR_QUESTION_VARSTORE_ID), HiiHandle, Opcode);
  Scope->QuestionFlags = Opcode[IFR_QUESTION_FLAGS];
  if (NameToken) {
    Scope->NameToken = IfrRead16(Opcode + IFR_QUESTION_VARSTORE_INFO);
  }
}

static UINT32 NumericStorageWidth(const UINT8 *Opcode) {
  return IfrLength(Opcode) > 13 ? (UINT32)1 << (Opcode[13] & EFI_IFR_NUMERIC_SIZE) : 0;
}

/**
  Walks one question or statement and its scope, gathering its variable,
  flags, refresh count and defaults.  Only the opcode itself is walked when
  WholeScope is clear (a SUBTITLE whose scope holds the page's statements).
**/
static VOID ParseQuestionScope(EFI_HII_HANDLE HiiHandle, const UINT8 *Question, bool WholeScope, QUESTION_SCOPE *Scope,
                               const UINT8 *ConditionOpener) {
  UINTN Depth = 0;
  const UINT8 *Opcode = Question;
  while (OpcodeFits(Opcode)) {
    UINT8 Length = IfrLength(Opcode);
    switch (Opcode[0]) {
      case EFI_IFR_ONE_OF_OP:
        BindQuestion(Scope, HiiHandle, Opcode, true);
        Scope->StorageWidth = NumericStorageWidth(Opcode);
        break;
      case EFI_IFR_CHECKBOX_OP:
        BindQuestion(Scope, HiiHandle, Opcode, true);
        if (Length > 13 && ReserveDefaults(Scope, DEFAULT_BUFFER_MIN)) {
          Scope->Std[0] = (Opcode[13] & EFI_IFR_CHECKBOX_DEFAULT) != 0 ? 1 : 0;
          Scope->Mfg[0] = (Opcode[13] & EFI_IFR_CHECKBOX_DEFAULT_MFG) != 0 ? 1 : 0;
          if ((Opcode[13] & (EFI_IFR_CHECKBOX_DEFAULT | EFI_IFR_CHECKBOX_DEFAULT_MFG)) != 0) {
            Scope->Width = 1;
          }
        }
        Scope->StorageWidth = 1;
        Scope->Refresh = 0;
        break;
      case EFI_IFR_NUMERIC_OP:
        Scope->Refresh = 0;
        BindQuestion(Scope, HiiHandle, Opcode, true);
        Scope->StorageWidth = NumericStorageWidth(Opcode);
        break;
      case EFI_IFR_PASSWORD_OP:
      case EFI_IFR_STRING_OP:
        BindQuestion(Scope, HiiHandle, Opcode, true);
        break;
      case EFI_IFR_ONE_OF_OPTION_OP:
        if (Length >= 6 && (Opcode[4] & (EFI_IFR_OPTION_DEFAULT | EFI_IFR_OPTION_DEFAULT_MFG)) != 0) {
          UINT8 Value[IFR_VALUE_MAX] = {};
          UINT16 ValueWidth = Scope->Width;
          ReadIfrValue(Opcode[5], Opcode + 6, Length - 6, &ValueWidth, Value, Opcode);
          if (!ReserveDefaults(Scope, Largest(DEFAULT_BUFFER_MIN, ValueWidth, Scope->StorageWidth))) {
            Scope->Status = EFI_OUT_OF_RESOURCES;
            break;
          }
          if ((Opcode[4] & EFI_IFR_OPTION_DEFAULT) != 0) {
            CopyMem(Scope->Std, Value, ValueWidth);
          }
          if ((Opcode[4] & EFI_IFR_OPTION_DEFAULT_MFG) != 0) {
            CopyMem(Scope->Mfg, Value, ValueWidth);
          }
          Scope->Width = ValueWidth;
        }
        break;
      case EFI_IFR_LOCKED_OP:
        Scope->QuestionFlags |= EFI_IFR_FLAG_READ_ONLY;
        break;
      case EFI_IFR_ACTION_OP:
        BindQuestion(Scope, HiiHandle, Opcode, false);
        if (ConditionOpener != NULL && GetSuppressIfTestValue(ConditionOpener, Opcode) == REFRESH_SUPPRESS_VALUE) {
          Scope->Refresh = 1;
        }
        break;
      case EFI_IFR_REF_OP:
        if (Length > IFR_QUESTION_FLAGS) {
          Scope->QuestionFlags = Opcode[IFR_QUESTION_FLAGS];
        }
        break;
      case EFI_IFR_NO_SUBMIT_IF_OP:
        if (!InCheckReparse) {
          NoSubmitSeen = 1;
        }
        break;
      case EFI_IFR_INCONSISTENT_IF_OP:
        if (!InCheckReparse) {
          InconsistentSeen = 1;
        }
        break;
      case EFI_IFR_DATE_OP:
      case EFI_IFR_TIME_OP:
        BindQuestion(Scope, HiiHandle, Opcode, true);
        if (Length > 13 && (Opcode[13] & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_TIME) {
          Scope->Refresh = REFRESH_TICKS_RTC;
        }
        break;
      case EFI_IFR_REFRESH_OP:
        if (Length >= 3) {
          UINTN Ticks = (UINTN)Opcode[2] * REFRESH_TICKS_PER_INTERVAL;
          Scope->Refresh = (UINT8)(Ticks > 255 ? 255 : Ticks);
        }
        break;
      case EFI_IFR_ORDERED_LIST_OP:
        BindQuestion(Scope, HiiHandle, Opcode, true);
        Scope->StorageWidth = Length > 13 ? Opcode[13] : 0;
        break;
      case EFI_IFR_DEFAULT_OP:
        ReadDefault(Scope, Opcode);
        break;
      case EFI_IFR_REFRESH_ID_OP:
        if (Length >= 18) {
          CopyMem(&RefreshEventGroup, Opcode + 2, sizeof(EFI_GUID));
          Scope->Flags |= CONTROL_FLAG_REFRESH_ID;
        }
        break;
      default:
        break;
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      Depth--;
    } else if (IfrHasScope(Opcode) && (WholeScope || Opcode != Question)) {
      Depth++;
    }
    Opcode += Length;
    if (Depth == 0) {
      break;
    }
  }

  Scope->Flags &= ~(UINT32)(CONTROL_FLAG_RESET_REQUIRED | CONTROL_FLAG_READ_ONLY | CONTROL_FLAG_INTERACTIVE);
  if ((Scope->QuestionFlags & EFI_IFR_FLAG_READ_ONLY) != 0) {
    Scope->Flags |= CONTROL_FLAG_READ_ONLY;
  }
  if ((Scope->QuestionFlags & EFI_IFR_FLAG_CALLBACK) != 0) {
    Scope->Flags |= CONTROL_FLAG_INTERACTIVE;
  }
  if ((Scope->QuestionFlags & EFI_IFR_FLAG_RESET_REQUIRED) != 0) {
    Scope->Flags |= CONTROL_FLAG_RESET_REQUIRED;
  }
  Scope->Flags = (Scope->Flags & ~(UINT32)CONTROL_FLAG_REFRESH_MASK) | ((UINT32)Scope->Refresh << CONTROL_FLAG_REFRESH_SHIFT);
  if (!ReserveDefaults(Scope, Largest(DEFAULT_BUFFER_MIN, Scope->Width, Scope->StorageWidth))) {
    Scope->Status = EFI_OUT_OF_RESOURCES;
  }

  // A name/value question names its value by its VarStoreInfo token.
  VARIABLE_INFO *Variable = QuestionVariableIndex != 0 ? WorkingVariable(QuestionVariableIndex) : NULL;
  if (Variable != NULL && (Variable->Flags & VARIABLE_FLAG_NAME_VALUE) != 0) {
    Variable->NameToken = Scope->NameToken;
    if (Variable->Name[0] == 0) {
      CHAR16 *Name = GetHiiString(Variable->HiiHandle, Scope->NameToken, NULL);
      for (UINTN Index = 0; Name != NULL && Index < VARIABLE_NAME_CHARS - 1 && Name[Index] != 0; Index++) {
        Variable->Name[Index] = Name[Index];
      }
      DxeFreePool(Name);
    }
  }
  DefaultCount = Scope->Count;
}

UINT16 GetCheckboxControlType(const CONTROL_INFO *Control, const UINT8 *PackageEnd) {
  const UINT8 *Checkbox = Control->QuestionOpcode;
  if (Checkbox == NULL || Checkbox[0] != EFI_IFR_CHECKBOX_OP) {
    return CONTROL_TYPE_CHECKBOX;
  }
  const UINT8 *ParseEnd = mPackageEnd;
  if (PackageEnd != NULL) {
    mPackageEnd = PackageEnd;
  }
  const UINT8 *Guid = FindInScope(Checkbox, [](const UINT8 *Opcode) {
    return Opcode[0] == EFI_IFR_GUID_OP && IfrLength(Opcode) >= 18 &&
           CompareGuid((const EFI_GUID *)(Opcode + 2), &gIfrControlExtensionGuid);
  });
  mPackageEnd = ParseEnd;
  return Guid != NULL ? CONTROL_TYPE_CHECKBOX_WIDGET : CONTROL_TYPE_CHECKBOX;
}

// ---- One form ------------------------------------------------------------------------------------------

// The per-call state of ParseFormBody.
struct FORM_BODY_STATE {
  UINT8 *Opener;
  bool NoOpenScope;
  UINTN ConditionDepth;
  bool ReadOnly;
  UINT16 Tally;
};

// A scoped SUBTITLE whose scope holds statements (they are page content of
// their own) rather than closing at once.  The opcode after it is read only
// when it lies inside the package.
static bool SubtitleHasContent(const UINT8 *Opcode) {
  return Opcode[0] == EFI_IFR_SUBTITLE_OP && IfrHasScope(Opcode) && OpcodeFits(Opcode + IfrLength(Opcode)) &&
         Opcode[IfrLength(Opcode)] != EFI_IFR_END_OP;
}

/**
  Makes the record of one statement, question or check and appends it to the
  page being built.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (record or refresh event).
**/
static EFI_STATUS MakeControlRecord(EFI_HII_HANDLE HiiHandle, UINT8 *Opcode, UINT16 Type, FORM_BODY_STATE *State) {
  UINT8 Code = Opcode[0];
  bool Scoped = IfrHasScope(Opcode);
  bool SubtitleWithContent = SubtitleHasContent(Opcode);
  bool Check = Type == CONTROL_TYPE_INCONSISTENT || Type == CONTROL_TYPE_NO_SUBMIT;

  CONTROL_INFO Head = {};
  Head.HiiHandle = HiiHandle;
  Head.ControlType = Type;
  Head.DestinationPage = CONTROL_NO_DESTINATION;
  Head.PageId = NextWorkingPageId();
  if (IfrIsQuestionOpcode(Code)) {
    Head.QuestionId = IfrField16(Opcode, IFR_QUESTION_ID);
    Head.HelpToken = IfrField16(Opcode, IFR_QUESTION_HELP);
    Head.PromptToken = IfrField16(Opcode, IFR_QUESTION_PROMPT);
  } else if (Code == EFI_IFR_RULE_OP) {
    Head.QuestionId = IfrLength(Opcode) >= 3 ? Opcode[2] : 0;
  } else if (Code == EFI_IFR_TEXT_OP) {
    Head.HelpToken = IfrField16(Opcode, IFR_QUESTION_HELP);
    Head.PromptToken = IfrField16(Opcode, IFR_QUESTION_PROMPT);
  } else if (Code == EFI_IFR_SUBTITLE_OP) {
    Head.PromptToken = IfrField16(Opcode, IFR_QUESTION_PROMPT);
  }
  if (Code == EFI_IFR_REF_OP) {
    UINT16 FormId;
    if (IfrLength(Opcode) >= 15) {
      FormId = IfrRead16(Opcode + 13);
      Head.DestinationPage = FindPageOfForm(FormId);
    }
    if (IfrLength(Opcode) > 16) {
      Head.TargetQuestionId = IfrRead16(Opcode + 15);
    }
  }
  if (mControlOrdinal < 0xFFFF) {
    mControlOrdinal++;
  }
  Head.Ordinal = mControlOrdinal;
  if (Scoped) {
    const UINT8 *Device = FindInScope(Opcode, [](const UINT8 *Candidate) {
      return Candidate[0] == EFI_IFR_VARSTORE_DEVICE_OP && IfrLength(Candidate) >= 4;
    });
    if (Device != NULL) {
      Head.DevicePathToken = IfrRead16(Device + 2);
    }
    const UINT8 *Key = FindInScope(Opcode, [](const UINT8 *Candidate) {
      return Candidate[0] == EFI_IFR_GUID_OP && IfrLength(Candidate) >= 21 &&
             Candidate[18] == EFI_IFR_EXTEND_OP_CONTROL_KEY;
    });
    if (Key != NULL) {
      Head.ExtensionKey = IfrRead16(Key + 19);
    }
  }

  UINT8 *Opener = FormsetConditionActive ? FormsetConditionOpener : State->Opener;
  QUESTION_SCOPE Scope = {};
  Scope.Flags = CONTROL_FLAG_LIVE;
  QuestionVariableIndex = 0;
  ParseQuestionScope(HiiHandle, Opcode, !SubtitleWithContent, &Scope, Opener);
  if (State->ReadOnly) {
    Scope.Flags |= CONTROL_FLAG_READ_ONLY;
  }
  if (EFI_ERROR(Scope.Status)) {
    FreeQuestionScope(&Scope);
    return Scope.Status;
  }
  UINT16 Width = Scope.Width;
  UINTN Size = ControlRecordSize(Width, Scope.Count);
  CONTROL_INFO *Record = (CONTROL_INFO *)DxeAllocateZeroPool(Size);
  if (Record == NULL) {
    FreeQuestionScope(&Scope);
    return EFI_OUT_OF_RESOURCES;
  }
  *Record = Head;
  Record->VariableIndex = QuestionVariableIndex;
  Record->DefaultCount = Scope.Count;
  Record->Flags = Scope.Flags;
  Record->NestedOpcodeTally = State->Tally;
  Record->QuestionOpcode = Check ? NULL : Opcode;
  Record->ConditionOpener = Opener;
  Record->DefaultWidth = Record->ValueWidth = Width;

  if (WorkingPage(0) != NULL && PageRecordBuffer != NULL && (PageRecordBuffer->Flags & PAGE_FLAG_STANDARD_FORM_MAP) != 0 &&
      !Check && Scoped && Type != CONTROL_TYPE_PLACEHOLDER && !SubtitleWithContent) {
    const UINT8 *Expression = FindInScope(Opcode, [](const UINT8 *Candidate) {
      return Candidate[0] == EFI_IFR_MAP_OP || Candidate[0] == EFI_IFR_READ_OP || Candidate[0] == EFI_IFR_WRITE_OP;
    });
    if (Expression != NULL) {
      Record->Flags |= CONTROL_FLAG_FORM_MAP_EXPRESSION;
    }
  }
  if (Width != 0) {
    CopyMem(ControlMfgDefault(Record), Scope.Mfg, Width);
    CopyMem(ControlStdDefault(Record), Scope.Std, Width);
    if (ControlDefaultEntriesStored(Width)) {
      for (UINTN Index = 0; Index < Scope.Count; Index++) {
        UINT8 *Entry = ControlDefaultEntry(Record, Index);
        Entry[0] = (UINT8)Scope.Entries[Index].DefaultId;
        Entry[1] = (UINT8)(Scope.Entries[Index].DefaultId >> 8);
        CopyMem(Entry + 2, Scope.Entries[Index].Value, Width);
      }
    }
  }
  FreeQuestionScope(&Scope);

  EFI_STATUS Status = EFI_SUCCESS;
  if ((Record->Flags & CONTROL_FLAG_REFRESH_ID) != 0) {
    Status = CreateRefreshEvent(Record);
  }
  if (!EFI_ERROR(Status) && Code == EFI_IFR_CHECKBOX_OP) {
    Record->ControlType = GetCheckboxControlType(Record);
  }
  if (!EFI_ERROR(Status)) {
    UINT32 Offset = AddControlRecord(Record, Size, &Status);
    if (!EFI_ERROR(Status)) {
      Status = AppendToRecordBuffer(&PageRecordBuffer, &PageRecordBufferCapacity, &PageRecordBufferUsed, &Offset,
                                    sizeof(Offset));
    }
  }
  DxeFreePool(Record);
  return EFI_ERROR(Status) ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

/**
  Parses the opcodes of one form (see IfrParser.h).  Condition scopes of the
  page give their outermost opener to the records inside them; a LOCKED
  makes every later record read-only; a question's scope is jumped over
  (its nested opcodes counted in the tally) and parsed once more for its
  INCONSISTENT_IF and NO_SUBMIT_IF checks, which become records of their own
  after the question's.
**/
UINTN ParseFormBody(EFI_HII_HANDLE HiiHandle, UINT8 *Opcode, UINTN Length, EFI_STATUS *Status) {
  *Status = EFI_SUCCESS;
  FORM_BODY_STATE State = {NULL, true, 0, false, 0};
  UINTN Consumed = 0;
  while (Consumed < Length) {
    UINT8 *Current = Opcode + Consumed;
    UINTN Left = Length - Consumed;
    if (Left < IFR_HEADER_SIZE || IfrLength(Current) < IFR_HEADER_SIZE || IfrLength(Current) > Left ||
        !OpcodeFits(Current)) {
      *Status = EFI_VOLUME_CORRUPTED;
      return Consumed;
    }
    UINT8 Code = Current[0];
    UINT8 OpcodeLength = IfrLength(Current);
    bool Scoped = IfrHasScope(Current);
    if (Scoped && EFI_ERROR(PushScopeOpcode(Code))) {
      *Status = EFI_OUT_OF_RESOURCES;
      return Consumed;
    }
    if (Code == EFI_IFR_END_OP) {
      UINT8 Closed;
      if (EFI_ERROR(PopScopeOpcode(&Closed))) {
        *Status = EFI_VOLUME_CORRUPTED;
        return Consumed;
      }
      Consumed += OpcodeLength;
      if (Closed == EFI_IFR_FORM_OP || Closed == EFI_IFR_FORM_MAP_OP) {
        return Consumed;
      }
      if (IsConditionOpener(Closed) && State.ConditionDepth > 0 && --State.ConditionDepth == 0) {
        State.Opener = NULL;
        State.NoOpenScope = true;
      }
      continue;
    }
    if (IsConditionOpener(Code)) {
      if (State.NoOpenScope) {
        State.Opener = FormsetConditionActive ? FormsetConditionOpener : Current;
        State.NoOpenScope = false;
      }
      State.ConditionDepth++;
      if (Code != EFI_IFR_INCONSISTENT_IF_OP && Code != EFI_IFR_NO_SUBMIT_IF_OP) {
        Consumed += OpcodeLength;  // the scope is page content
        continue;
      }
    }
    switch (Code) {
      case EFI_IFR_RULE_OP:
        if (State.NoOpenScope && OpcodeLength >= 3) {
          State.Opener = Current + OpcodeLength;  // the rule's expression, after the whole opcode
        }
        break;
      case EFI_IFR_LOCKED_OP:
        State.ReadOnly = true;
        break;
      case EFI_IFR_MODAL_TAG_OP:
        if (PageRecordBuffer != NULL) {
          PageRecordBuffer->Flags |= PAGE_FLAG_MODAL;
        }
        break;
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        if (AddVarstore(Current, HiiHandle) == EFI_OUT_OF_RESOURCES) {
          *Status = EFI_OUT_OF_RESOURCES;
          return Length;
        }
        break;
      default:
        break;
    }
    UINT16 Type;
    if (!ControlTypeOf(Code, &Type)) {
      Consumed += OpcodeLength;  // skipped; a scope it opens is page content
      continue;
    }

    InconsistentSeen = 0;
    NoSubmitSeen = 0;
    EFI_STATUS RecordStatus = MakeControlRecord(HiiHandle, Current, Type, &State);
    if (EFI_ERROR(RecordStatus)) {
      *Status = RecordStatus;
      return Length;  // the rest of the form is dropped
    }
    bool SubtitleWithContent = SubtitleHasContent(Current);
    UINTN Next = Consumed + OpcodeLength;
    if (Scoped && Type != CONTROL_TYPE_PLACEHOLDER && !SubtitleWithContent) {
      UINTN Nested = 0;
      const UINT8 *End = FindScopeEnd(Current, &Nested);
      if (End == NULL || (UINTN)(End - Opcode) >= Length) {
        *Status = EFI_VOLUME_CORRUPTED;
        return Consumed;
      }
      UINTN Tally = (UINTN)State.Tally + Nested;
      State.Tally = (UINT16)(Tally > 0xFFFF ? 0xFFFF : Tally);
      Next = (UINTN)(End - Opcode);  // the END, popped next
      bool Checks = (InconsistentSeen || NoSubmitSeen) && Type != CONTROL_TYPE_INCONSISTENT &&
                    Type != CONTROL_TYPE_NO_SUBMIT;
      if (Checks && !InCheckReparse) {
        UINT8 SavedActive = FormsetConditionActive;
        InCheckReparse = 1;
        FormsetConditionActive = 0;
        EFI_STATUS CheckStatus;
        ParseFormBody(HiiHandle, Current + OpcodeLength, (UINTN)(End - (Current + OpcodeLength)), &CheckStatus);
        InCheckReparse = 0;
        FormsetConditionActive = SavedActive;
        if (EFI_ERROR(CheckStatus)) {
          *Status = CheckStatus;
          return Length;
        }
      }
    }
    Consumed = Next;
  }
  return Consumed;
}

// ---- The formset ---------------------------------------------------------------------------------------

static bool InBlobFormsets(const EFI_GUID *Guid) {
  for (UINTN Index = 0; Index < BlobFormsetGuidCount; Index++) {
    if (CompareGuid(&BlobFormsetGuids[Index], Guid)) {
      return true;
    }
  }
  return false;
}

// Flags, parent and status of the first form of a formset that the setup
// data does not describe, by the SendForm context and the formset GUID.
static VOID TopLevelFormFlags(const EFI_GUID *FormsetGuid, UINT32 *Flags, UINT16 *Parent, bool *Abort) {
  bool DriverHealth = CompareGuid(FormsetGuid, &gEfiHiiDriverHealthFormsetGuid);
  bool UserCredential = CompareGuid(FormsetGuid, &gEfiHiiUserCredentialFormsetGuid);
  *Parent = 0;
  if (SendFormHandles == NULL) {
    if (DriverHealth) {
      *Flags |= PAGE_FLAG_NOT_TOP_LEVEL;
      *Abort = true;
    } else if (UserCredential) {
      *Flags |= PAGE_FLAG_NOT_TOP_LEVEL;
    } else {
      *Flags |= PAGE_FLAG_NOT_TOP_LEVEL | PAGE_FLAG_EXTRA_FORMSET;
      *Parent = ExtraFormsetParentPage;
    }
  } else if (SendFormFormsetGuid == NULL) {
    if (DriverHealth || UserCredential) {
      *Flags |= PAGE_FLAG_NOT_TOP_LEVEL;
    }
  } else if (!CompareGuid(FormsetGuid, SendFormFormsetGuid)) {
    *Flags |= PAGE_FLAG_NOT_TOP_LEVEL;
  }
}

// What the top-level walk knows of the FORM_SET being parsed.
struct FORMSET_STATE {
  const UINT8 *FormSet;
  UINT16 Class;
  UINT16 SubClass;
};

/**
  Makes the page of a FORM or FORM_MAP and parses its body.

  @return EFI_SUCCESS; EFI_ABORTED for the driver-health formset outside
          SendForm (the page is added); EFI_INVALID_PARAMETER for a short
          FORM_MAP and EFI_VOLUME_CORRUPTED for a malformed body (the page is
          dropped); EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS MakePage(EFI_HII_HANDLE HiiHandle, UINT8 *Opcode, const FORMSET_STATE *Formset, UINTN *Consumed) {
  *Consumed = IfrLength(Opcode);
  UINT32 Flags = 0;
  UINT16 Title;
  if (Opcode[0] == EFI_IFR_FORM_MAP_OP) {
    if (IfrLength(Opcode) < FORM_MAP_MIN_LENGTH) {
      return EFI_INVALID_PARAMETER;
    }
    UINTN Methods = (IfrLength(Opcode) - 4) / FORM_MAP_METHOD_SIZE;
    const UINT8 *Chosen = Opcode + 4;
    for (UINTN Index = 0; Index < Methods; Index++) {
      const UINT8 *Method = Opcode + 4 + Index * FORM_MAP_METHOD_SIZE;
      if (CompareGuid((const EFI_GUID *)(Method + 2), &gEfiHiiStandardFormGuid)) {
        Chosen = Method;
        Flags |= PAGE_FLAG_STANDARD_FORM_MAP;
        break;
      }
    }
    Title = IfrRead16(Chosen);
  } else {
    if (IfrLength(Opcode) < 6) {
      return EFI_VOLUME_CORRUPTED;
    }
    Title = IfrRead16(Opcode + 4);
  }
  const EFI_GUID *FormsetGuid = (const EFI_GUID *)(Formset->FormSet + 2);
  PAGE_INFO Page = {};
  Page.HiiHandle = HiiHandle;
  Page.FormId = IfrRead16(Opcode + 2);
  Page.PageId = NextWorkingPageId();
  EFI_STATUS Status;
  Page.PageIdIndex = FindOrAddPageIdInfo(FormsetGuid, Formset->Class, Formset->SubClass, &Status);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Page.ParentPageId = FindParentOfPage(Page.PageId);
  Page.TitleToken = Title;
  bool Abort = false;
  if (!InBlobFormsets(FormsetGuid) && Page.ParentPageId == 0) {
    Page.TitleToken = IfrRead16(Formset->FormSet + 18);
    TopLevelFormFlags(FormsetGuid, &Flags, &Page.ParentPageId, &Abort);
  }
  Page.Flags = Flags;

  DxeFreePool(PageRecordBuffer);
  PageRecordBuffer = NULL;
  Status = AppendToRecordBuffer(&PageRecordBuffer, &PageRecordBufferCapacity, &PageRecordBufferUsed, &Page,
                                PAGE_INFO_MIN_SIZE);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_STATUS BodyStatus;
  *Consumed = ParseFormBody(HiiHandle, Opcode, (UINTN)(mPackageEnd - Opcode), &BodyStatus);
  if (BodyStatus == EFI_VOLUME_CORRUPTED) {
    Status = BodyStatus;  // the page is dropped
  } else {
    Status = AddPageRecord(PageRecordBuffer, PageRecordSize(PageRecordBuffer->ControlCount));
    if (!EFI_ERROR(Status) && PageRecordBuffer->ControlCount > PARSE_CONTROL_LIMIT) {
      ShowParseLimitMessage(PARSE_LIMIT_CONTROLS);
    }
    if (!EFI_ERROR(Status)) {
      Status = EFI_ERROR(BodyStatus) ? BodyStatus : (Abort ? EFI_ABORTED : EFI_SUCCESS);
    }
  }
  DxeFreePool(PageRecordBuffer);
  PageRecordBuffer = NULL;
  PageRecordBufferUsed = PageRecordBufferCapacity = 0;
  return Status;
}

// The engine's menu page gets one entry per formset: a REF record to the
// formset's first page.
static EFI_STATUS AddMenuEntry(EFI_HII_HANDLE HiiHandle, UINT16 FirstPageId) {
  CONTROL_INFO Entry = {};
  Entry.HiiHandle = HiiHandle;
  Entry.ControlType = CONTROL_TYPE_REF;
  Entry.DestinationPage = FirstPageId;
  Entry.Flags = CONTROL_FLAG_LIVE;
  return AddMenuPageEntry(&Entry);
}

// The FORM_SET's first class GUID must be the platform-setup or the
// driver-health class.
static bool AcceptedClass(const UINT8 *FormSet) {
  UINT8 Length = IfrLength(FormSet);
  if (Length < IFR_FORM_SET_CLASS_GUIDS + sizeof(EFI_GUID) || (FormSet[22] & 3) == 0) {
    return false;
  }
  const EFI_GUID *Class = (const EFI_GUID *)(FormSet + IFR_FORM_SET_CLASS_GUIDS);
  return CompareGuid(Class, &gEfiHiiPlatformSetupFormsetGuid) || CompareGuid(Class, &gEfiHiiDriverHealthFormsetGuid);
}

// TRUE when every opcode of the package fits inside it and the scopes
// balance (an END never closes more than is open, and never carries the
// scope flag): the walks over the records' opcodes later (conditions,
// options, a question's scope) count on it to end inside the package.
static bool PackageIsWellFormed(const UINT8 *Opcode) {
  UINTN Depth = 0;
  for (; Opcode < mPackageEnd; Opcode += IfrLength(Opcode)) {
    if (!OpcodeFits(Opcode)) {
      return false;
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      if (Depth == 0 || IfrHasScope(Opcode)) {
        return false;
      }
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
  }
  return Depth == 0;
}

/**
  Parses a formset's form package (see IfrParser.h).  The depth of the
  shared scope stack at entry is restored on every exit, so that a package
  that breaks off in the middle of a scope leaves no stale entry for the
  evaluations that follow.
**/
EFI_STATUS ParseFormPackage(FORMSET_INFO *Formset) {
  UINT8 *Package = Formset->FormPackage;
  if (Package == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Package[3] != EFI_HII_PACKAGE_FORMS) {
    return EFI_UNSUPPORTED;
  }
  UINT32 PackageLength = (UINT32)Package[0] | ((UINT32)Package[1] << 8) | ((UINT32)Package[2] << 16);
  if (PackageLength < sizeof(EFI_HII_PACKAGE_HEADER)) {
    return EFI_VOLUME_CORRUPTED;
  }
  EFI_HII_HANDLE HiiHandle = Formset->HiiHandle;
  mPackageEnd = Package + PackageLength;
  mControlOrdinal = 0;
  if (!PackageIsWellFormed(Package + sizeof(EFI_HII_PACKAGE_HEADER))) {
    return EFI_VOLUME_CORRUPTED;  // nothing is made from a package that breaks off
  }
  UINTN ScopeBase = ExpressionStackDepth(&ExpressionScopeStack);
  FormsetConditionActive = 0;
  FormsetConditionArmed = 1;
  FormsetConditionOpener = NULL;
  ArmVariableIndex();
  FORMSET_STATE State = {NULL, 0, 0};
  EFI_STATUS Status = EFI_SUCCESS;
  bool Completed = true;

  UINT8 *Opcode = Package + sizeof(EFI_HII_PACKAGE_HEADER);
  while (Opcode < mPackageEnd) {
    if (!OpcodeFits(Opcode)) {
      Status = EFI_VOLUME_CORRUPTED;
      Completed = false;
      break;
    }
    UINT8 Code = Opcode[0];
    UINTN Advance = IfrLength(Opcode);
    EFI_STATUS StepStatus = EFI_SUCCESS;
    switch (Code) {
      case EFI_IFR_FORM_SET_OP:
        if (!AcceptedClass(Opcode)) {
          Status = EFI_ABORTED;
          FormsetConditionActive = 0;
          FormsetConditionArmed = 1;
          Advance = (UINTN)(mPackageEnd - Opcode);  // the rest of the package is skipped
          break;
        }
        StepStatus = PushScopeOpcode(Code);
        if (!EFI_ERROR(StepStatus)) {
          State.FormSet = Opcode;
          UINT32 Index;
          if (!FindSetupVariable((const EFI_GUID *)(Opcode + 2), &Index)) {
            VARIABLE_INFO Setup = {};
            CopyMem(&Setup.Guid, Opcode + 2, sizeof(EFI_GUID));
            CopyMem(Setup.Name, u"Setup", sizeof(u"Setup"));
            Setup.Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
            StepStatus = AddVariableRecord(&Setup);
          }
        }
        if (!EFI_ERROR(StepStatus)) {
          StepStatus = BuildFormPageMap(Opcode, mPackageEnd, NextWorkingPageId());
        }
        if (!EFI_ERROR(StepStatus)) {
          StepStatus = AddMenuEntry(HiiHandle, NextWorkingPageId());
        }
        break;
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_GRAY_OUT_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        if (FormsetConditionArmed) {
          FormsetConditionArmed = 0;
          FormsetConditionActive = 1;
          FormsetConditionOpener = Opcode;
        }
        StepStatus = PushScopeOpcode(Code);
        break;
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        if (AddVarstore(Opcode, HiiHandle) == EFI_OUT_OF_RESOURCES) {
          StepStatus = EFI_OUT_OF_RESOURCES;
        }
        break;
      case EFI_IFR_GUID_OP:
        if (Advance >= 21 && Opcode[18] == EFI_IFR_EXTEND_OP_CLASS) {
          State.Class = IfrRead16(Opcode + 19);
        } else if (Advance >= 21 && Opcode[18] == EFI_IFR_EXTEND_OP_SUBCLASS) {
          State.SubClass = IfrRead16(Opcode + 19);
        }
        break;
      case EFI_IFR_DEFAULTSTORE_OP:
        break;
      case EFI_IFR_FORM_OP:
      case EFI_IFR_FORM_MAP_OP:
        if (State.FormSet == NULL) {
          StepStatus = EFI_VOLUME_CORRUPTED;  // a form outside any FORM_SET
          break;
        }
        StepStatus = MakePage(HiiHandle, Opcode, &State, &Advance);
        if (StepStatus == EFI_ABORTED) {
          Status = EFI_ABORTED;
          StepStatus = EFI_SUCCESS;
        }
        break;
      case EFI_IFR_END_OP: {
        UINT8 Closed;
        if (EFI_ERROR(PopScopeOpcode(&Closed)) || ExpressionStackDepth(&ExpressionScopeStack) < ScopeBase) {
          StepStatus = EFI_VOLUME_CORRUPTED;
          break;
        }
        if (Closed == EFI_IFR_SUPPRESS_IF_OP || Closed == EFI_IFR_GRAY_OUT_IF_OP || Closed == EFI_IFR_DISABLE_IF_OP) {
          FormsetConditionActive = 0;
          FormsetConditionArmed = 1;
        } else if (Closed == EFI_IFR_FORM_SET_OP) {
          FreeFormPageMap();
          State.FormSet = NULL;
        }
        break;
      }
      default:
        if (IfrHasScope(Opcode)) {
          StepStatus = PushScopeOpcode(Code);
        }
        break;
    }
    if (EFI_ERROR(StepStatus)) {
      Status = StepStatus;
      Completed = false;
      break;
    }
    Opcode += Advance;
  }
  if (Completed && ExpressionStackDepth(&ExpressionScopeStack) > ScopeBase) {
    Status = EFI_VOLUME_CORRUPTED;  // a scope is never closed
    Completed = false;
  }
  UnwindExpressionStack(&ExpressionScopeStack, ScopeBase);
  FreeVarstoreMap();
  DisarmVariableIndex();
  FreeFormPageMap();
  FormsetConditionActive = 0;
  FormsetConditionArmed = 1;
  FormsetConditionOpener = NULL;
  if (Completed) {
    Formset->Parsed = 1;
  }
  return Status;
}
