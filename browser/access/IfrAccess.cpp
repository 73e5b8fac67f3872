// IFR accessors and option lists.
#include "browser/access/IfrAccess.h"

#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/helpers/HashIndex.h"
#include "engine/rtl/Rtl.h"
#include "uefi/HiiIfr.h"

UINT32 CurrentPageIndex;

UINT16 IfrGetHelpToken(const UINT8 *Opcode) {
  if (Opcode == NULL || (!IfrIsQuestionOpcode(Opcode[0]) && Opcode[0] != EFI_IFR_TEXT_OP)) {
    return 0;
  }
  return IfrField16(Opcode, IFR_QUESTION_HELP);
}

UINT16 IfrGetPromptToken(const UINT8 *Opcode) {
  if (Opcode == NULL || !IfrIsQuestionOpcode(Opcode[0])) {
    return 0;
  }
  return IfrField16(Opcode, IFR_QUESTION_PROMPT);
}

UINT16 IfrGetTitleToken(const UINT8 *Opcode) {
  if (Opcode == NULL) {
    return 0;
  }
  switch (Opcode[0]) {
    case EFI_IFR_FORM_OP: return IfrField16(Opcode, 4);
    case EFI_IFR_SUBTITLE_OP: return IfrField16(Opcode, 2);
    case EFI_IFR_FORM_SET_OP: return IfrField16(Opcode, 18);
    default: return 0;
  }
}

// NUMERIC limits: minimum, maximum and step follow the data flags, each in
// the width the flags select.
static UINT64 NumericField(const UINT8 *Opcode, UINTN Which) {
  if (IfrLength(Opcode) < 14) {
    return 0;
  }
  UINTN Size = (UINTN)1 << (Opcode[13] & EFI_IFR_NUMERIC_SIZE);
  return IfrFieldOfSize(Opcode, 14 + Which * Size, Size);
}

UINT64 IfrGetMinimum(const UINT8 *Opcode) {
  if (Opcode == NULL) {
    return 0;
  }
  switch (Opcode[0]) {
    case EFI_IFR_NUMERIC_OP: return NumericField(Opcode, 0);
    case EFI_IFR_PASSWORD_OP: return IfrField16(Opcode, 13);
    case EFI_IFR_STRING_OP: return IfrFieldOfSize(Opcode, 13, 1);
    default: return 0;
  }
}

UINT64 IfrGetMaximum(const UINT8 *Opcode) {
  if (Opcode == NULL) {
    return 0;
  }
  switch (Opcode[0]) {
    case EFI_IFR_NUMERIC_OP: return NumericField(Opcode, 1);
    case EFI_IFR_PASSWORD_OP: return IfrField16(Opcode, 15);
    case EFI_IFR_STRING_OP: return IfrFieldOfSize(Opcode, 14, 1);
    default: return 0;
  }
}

UINT64 IfrGetStep(const UINT8 *Opcode) {
  return (Opcode != NULL && Opcode[0] == EFI_IFR_NUMERIC_OP) ? NumericField(Opcode, 2) : 0;
}

UINT32 IfrGetStorageWidth(const UINT8 *Opcode) {
  if (Opcode == NULL) {
    return 0;
  }
  switch (Opcode[0]) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return IfrLength(Opcode) >= 14 ? (UINT32)1 << (Opcode[13] & EFI_IFR_NUMERIC_SIZE) : 0;
    case EFI_IFR_CHECKBOX_OP: return 1;
    case EFI_IFR_PASSWORD_OP: return (UINT32)IfrField16(Opcode, 15) * 2;
    case EFI_IFR_STRING_OP: return (UINT32)IfrFieldOfSize(Opcode, 14, 1) * 2;
    case EFI_IFR_DATE_OP: return 4;
    case EFI_IFR_TIME_OP: return 3;
    default: return 0;
  }
}

// The name/value varstores {handle, id} of the list indexed by
// IfrBeginVarOffsetRun.
struct NAME_VALUE_STORE {
  EFI_HII_HANDLE HiiHandle;
  UINT32 VarStoreId;
};
static struct {
  UINTN Depth;
  const SETUP_DATA_LIST *List;  // NULL: no usable index
  UINTN Count;
  HASH_INDEX Index;
  NAME_VALUE_STORE *Stores;
} mNameValueRun;

static UINT32 NameValueHash(EFI_HII_HANDLE HiiHandle, UINT32 VarStoreId) {
  return HashBytes(HashBytes(HASH_SEED, &HiiHandle, sizeof(HiiHandle)), &VarStoreId, sizeof(VarStoreId));
}

static VOID DropNameValueIndex(VOID) {
  HashIndexFree(&mNameValueRun.Index);
  DxeFreePool(mNameValueRun.Stores);
  mNameValueRun.Stores = NULL;
  mNameValueRun.List = NULL;
}

VOID IfrBeginVarOffsetRun(VOID) {
  if (mNameValueRun.Depth++ != 0) {
    return;
  }
  UINTN Count = TableVariableCount();
  mNameValueRun.Stores = (NAME_VALUE_STORE *)DxeAllocatePool((Count != 0 ? Count : 1) * sizeof(NAME_VALUE_STORE));
  if (mNameValueRun.Stores == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    const VARIABLE_INFO *Variable = TableVariable(Index);
    if ((Variable->Flags & VARIABLE_FLAG_NAME_VALUE) == 0) {
      continue;
    }
    UINT32 Entry = mNameValueRun.Index.Count;
    if (EFI_ERROR(HashIndexAdd(&mNameValueRun.Index, NameValueHash(Variable->HiiHandle, Variable->VarStoreId)))) {
      DropNameValueIndex();
      return;
    }
    mNameValueRun.Stores[Entry] = {Variable->HiiHandle, Variable->VarStoreId};
  }
  mNameValueRun.List = VariableList;
  mNameValueRun.Count = Count;
}

VOID IfrEndVarOffsetRun(VOID) {
  if (mNameValueRun.Depth != 0 && --mNameValueRun.Depth == 0) {
    DropNameValueIndex();
  }
}

// TRUE when a name/value varstore of the handle has the id.
static BOOLEAN IsNameValueStore(EFI_HII_HANDLE HiiHandle, UINT32 VarStoreId) {
  if (mNameValueRun.List != NULL && mNameValueRun.List == VariableList && mNameValueRun.Count == TableVariableCount()) {
    for (UINT32 Entry = HashIndexFirst(&mNameValueRun.Index, NameValueHash(HiiHandle, VarStoreId));
         Entry != HASH_INDEX_NONE; Entry = HashIndexNext(&mNameValueRun.Index, Entry)) {
      if (mNameValueRun.Stores[Entry].HiiHandle == HiiHandle && mNameValueRun.Stores[Entry].VarStoreId == VarStoreId) {
        return TRUE;
      }
    }
    return FALSE;
  }
  for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
    const VARIABLE_INFO *Variable = TableVariable(Index);
    if ((Variable->Flags & VARIABLE_FLAG_NAME_VALUE) != 0 && Variable->HiiHandle == HiiHandle &&
        Variable->VarStoreId == VarStoreId) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  The question's VarStoreInfo as a byte offset.  A question on a name/value
  varstore of the formset of page CurrentPageIndex has no offset: its
  VarStoreInfo is a name token.  A RESET_BUTTON has no varstore fields.
**/
UINT16 IfrGetVarOffset(const UINT8 *Opcode) {
  if (Opcode == NULL || !IfrIsQuestionOpcode(Opcode[0]) || Opcode[0] == EFI_IFR_RESET_BUTTON_OP ||
      IfrLength(Opcode) < IFR_QUESTION_HEADER_END) {
    return 0;
  }
  PAGE_INFO *Page = TablePage(CurrentPageIndex);
  if (Page != NULL && IsNameValueStore(Page->HiiHandle, IfrRead16(Opcode + IFR_QUESTION_VARSTORE_ID))) {
    return 0;
  }
  return IfrRead16(Opcode + IFR_QUESTION_VARSTORE_INFO);
}

// ---- Options ------------------------------------------------------------------------------------

// Grows the two arrays to hold at least one more option.
static EFI_STATUS ReserveOption(UINT16 **Tokens, UINT64 **Values, UINTN Count, UINTN *Capacity) {
  if (Count < *Capacity && *Tokens != NULL && *Values != NULL) {
    return EFI_SUCCESS;
  }
  UINTN NewCapacity = *Capacity + OPTION_ARRAY_GROWTH;
  UINT16 *NewTokens = (UINT16 *)ReallocateZeroPool(*Tokens, *Capacity * sizeof(UINT16), NewCapacity * sizeof(UINT16));
  if (NewTokens == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Tokens = NewTokens;
  UINT64 *NewValues = (UINT64 *)ReallocateZeroPool(*Values, *Capacity * sizeof(UINT64), NewCapacity * sizeof(UINT64));
  if (NewValues == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Values = NewValues;
  *Capacity = NewCapacity;
  return EFI_SUCCESS;
}

static UINT64 OptionValue(const UINT8 *Option) {
  switch (Option[5]) {
    case EFI_IFR_TYPE_NUM_SIZE_16: return IfrFieldOfSize(Option, 6, 2);
    case EFI_IFR_TYPE_NUM_SIZE_32: return IfrFieldOfSize(Option, 6, 4);
    case EFI_IFR_TYPE_NUM_SIZE_64: return IfrFieldOfSize(Option, 6, 8);
    default: return IfrFieldOfSize(Option, 6, 1);
  }
}

// Walks the visible ONE_OF_OPTIONs of a question's scope: Visit returns
// false to stop the walk.  An option inside a SUPPRESS_IF of the scope is
// tested with that SUPPRESS_IF's condition (state 1 hides it).
template <typename VISIT>
static EFI_STATUS WalkVisibleOptions(const CONTROL_INFO *Control, VISIT Visit) {
  const UINT8 *Question = Control->QuestionOpcode;
  if (Question == NULL || !IfrHasScope(Question)) {
    return EFI_SUCCESS;
  }
  const UINT8 *Region = NULL;  // the SUPPRESS_IF whose scope is open
  UINTN RegionDepth = 0;
  UINTN Depth = 1;
  const UINT8 *Opcode = Question + IfrLength(Question);
  while (Depth > 0 && IfrLength(Opcode) >= IFR_HEADER_SIZE) {
    if (Opcode[0] == EFI_IFR_END_OP) {
      if (Region != NULL && Depth == RegionDepth) {
        Region = NULL;
      }
      Depth--;
    } else {
      if (Opcode[0] == EFI_IFR_ONE_OF_OPTION_OP && IfrLength(Opcode) >= 7) {
        bool Hidden = Region != NULL && EvaluateConditionAt(Control, (UINT8 *)Region, (UINT8 *)Opcode) == 1;
        if (!Hidden) {
          EFI_STATUS Status;
          if (!Visit(Opcode, &Status)) {
            return Status;
          }
        }
      }
      if (IfrHasScope(Opcode)) {
        Depth++;
        if (Region == NULL && Opcode[0] == EFI_IFR_SUPPRESS_IF_OP) {
          Region = Opcode;
          RegionDepth = Depth;
        }
      }
    }
    Opcode += IfrLength(Opcode);
  }
  return EFI_SUCCESS;
}

/**
  Appends the visible options of the question's scope to the arrays.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the options found so far stay).
**/
EFI_STATUS CollectVisibleOptions(const CONTROL_INFO *Control, UINT16 **Tokens, UINT64 **Values, UINTN *Count,
                                 UINTN *Capacity) {
  return WalkVisibleOptions(Control, [&](const UINT8 *Option, EFI_STATUS *Status) {
    *Status = ReserveOption(Tokens, Values, *Count, Capacity);
    if (EFI_ERROR(*Status)) {
      return false;
    }
    (*Tokens)[*Count] = IfrRead16(Option + 2);
    (*Values)[*Count] = OptionValue(Option);
    (*Count)++;
    return true;
  });
}

VOID GetOptionValueType(const CONTROL_INFO *Control, UINT8 *Type, UINT8 *Width) {
  WalkVisibleOptions(Control, [&](const UINT8 *Option, EFI_STATUS *Status) {
    *Status = EFI_SUCCESS;
    switch (Option[5]) {
      case EFI_IFR_TYPE_NUM_SIZE_16: *Type = 1; *Width = 2; break;
      case EFI_IFR_TYPE_NUM_SIZE_32: *Type = 2; *Width = 4; break;
      case EFI_IFR_TYPE_NUM_SIZE_64: *Type = 3; *Width = 8; break;
      default: *Type = 0; *Width = 1; break;
    }
    return false;
  });
}

/**
  The options of a list question (see IfrAccess.h).

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER without a question opcode;
          EFI_OUT_OF_RESOURCES when the arrays cannot be allocated.
**/
EFI_STATUS GetOptionList(const CONTROL_INFO *Control, EFI_HII_HANDLE *HiiHandle, UINT16 **Tokens, UINT64 **Values,
                         UINTN *Count, UINT8 *Interactive, UINT16 *QuestionId) {
  const UINT8 *Question = Control->QuestionOpcode;
  if (Question == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  FreePoolAndNull(Tokens);
  FreePoolAndNull(Values);
  *Count = 0;
  bool Checkbox = Question[0] == EFI_IFR_CHECKBOX_OP;
  UINTN Capacity = Checkbox ? 2 : OPTION_ARRAY_GROWTH;
  *Tokens = (UINT16 *)DxeAllocateZeroPool(Capacity * sizeof(UINT16));
  if (*Tokens == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Values = (UINT64 *)DxeAllocateZeroPool(Capacity * sizeof(UINT64));
  if (*Values == NULL) {
    FreePoolAndNull(Tokens);
    return EFI_OUT_OF_RESOURCES;
  }
  if (IfrLength(Question) > IFR_QUESTION_FLAGS && (Question[IFR_QUESTION_FLAGS] & EFI_IFR_FLAG_CALLBACK) != 0) {
    *Interactive = 1;
    *QuestionId = IfrRead16(Question + IFR_QUESTION_ID);
  }
  if (Checkbox) {
    (*Tokens)[0] = CHECKBOX_TOKEN_DISABLED;
    (*Values)[0] = 0;
    (*Tokens)[1] = CHECKBOX_TOKEN_ENABLED;
    (*Values)[1] = 1;
    *Count = 2;
    *HiiHandle = EngineHiiHandle;
    return EFI_SUCCESS;
  }
  return CollectVisibleOptions(Control, Tokens, Values, Count, &Capacity);
}
