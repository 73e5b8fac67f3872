// The password dialog's state and check (see PasswordCheck.h).
#include "frontend/dialogs/PasswordCheck.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "engine/password/HddSecurity.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"

namespace {

UINT32 StorageWidth(const CONTROL_INFO *Control) { return IfrGetStorageWidth(Control->QuestionOpcode); }

// A typed text taken for the check: a zero-filled copy of the storage width
// (+ a terminator) and its characters.
struct TYPED_COPY {
  CHAR16 *Text;
  UINTN Length;
};

// The field's text copied for the check; an empty field gives no copy.
// FALSE when memory runs out.
BOOLEAN TakeCopy(const PASSWORD_DIALOG_STATE *State, UINTN Field, UINT32 Width, TYPED_COPY *Copy) {
  Copy->Text = NULL;
  Copy->Length = PasswordStateLength(State, Field);
  if (Copy->Length == 0) {
    return TRUE;
  }
  Copy->Text = (CHAR16 *)DxeAllocateZeroPool(Width + sizeof(CHAR16));
  if (Copy->Text == NULL) {
    return FALSE;
  }
  UINTN Bytes = Copy->Length * sizeof(CHAR16);
  CopyMem(Copy->Text, State->Fields[Field], Bytes < Width ? Bytes : Width);
  return TRUE;
}

VOID WipeCopy(TYPED_COPY *Copy, UINT32 Width) {
  if (Copy->Text != NULL) {
    WipeAndFreePool(&Copy->Text, Width + sizeof(CHAR16));
  }
  Copy->Length = 0;
}

// The typed current password against the stored value, both in the stored
// form and over the whole storage width.  FALSE when memory runs out too.
BOOLEAN CurrentMatchesStored(const CONTROL_INFO *Control, const CHAR16 *Typed, UINT32 Width, BOOLEAN *NoMemory) {
  UINT8 *Stored = (UINT8 *)DxeAllocateZeroPool(Width);
  UINT8 *Candidate = NULL;
  if (Stored != NULL) {
    if (IsPasswordEncoded(Control)) {
      Candidate = (UINT8 *)CopyAndEncodePassword(Typed, Width);
    } else {
      Candidate = (UINT8 *)DxeAllocateZeroPool(Width);
      if (Candidate != NULL) {
        CopyMem(Candidate, Typed, Width);
      }
    }
  }
  if (Stored == NULL || Candidate == NULL) {
    *NoMemory = TRUE;
    if (Stored != NULL) {
      DxeFreePool(Stored);
    }
    return FALSE;
  }
  BOOLEAN Match = FALSE;
  if (!EFI_ERROR(GetVariableValue(Control->VariableIndex, ControlVarOffset(Control), Width, Stored, FALSE))) {
    Match = SecretsEqual(Stored, Candidate, Width);
  }
  WipeAndFreePool(&Stored, Width);
  WipeAndFreePool(&Candidate, Width);
  return Match;
}

// The new password stored as the engine keeps the control's value (Text
// NULL: the empty one).
EFI_STATUS StorePassword(const CONTROL_INFO *Control, const CHAR16 *Text, UINT32 Width) {
  SaveControlPreviousString(Control, NULL);
  SaveControlPreviousValue(Control);
  EFI_STATUS Status = SetHddPassword(Control, Text != NULL ? Text : u"");
  if (Status == EFI_UNSUPPORTED) {
    // Not a disk password: the value goes into the control's variable.
    UINT8 *Bytes;
    if (Text != NULL && Text[0] != 0 && IsPasswordEncoded(Control)) {
      Bytes = (UINT8 *)CopyAndEncodePassword(Text, Width);
    } else {
      Bytes = (UINT8 *)DxeAllocateZeroPool(Width);
      if (Bytes != NULL && Text != NULL) {
        UINTN Length = StrLen(Text) * sizeof(CHAR16);
        CopyMem(Bytes, Text, Length < Width ? Length : Width);
      }
    }
    if (Bytes == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Status = SetVariableValue(Control->VariableIndex, ControlVarOffset(Control), Width, Bytes);
    WipeAndFreePool(&Bytes, Width);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  SaveHddSecurityState();
  if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    RunControlCallback(Control, Control->QuestionId, ENGINE_ACTION_CHANGE);
  }
  return EFI_SUCCESS;
}

// Both new texts of an allowed length and equal (their copies' whole
// buffers compared, so equal lengths and characters).
BOOLEAN NewPasswordAcceptable(const CONTROL_INFO *Control, const TYPED_COPY *New, const TYPED_COPY *Confirm,
                              UINT32 Width) {
  UINT64 Minimum = IfrGetMinimum(Control->QuestionOpcode);
  UINT64 Maximum = IfrGetMaximum(Control->QuestionOpcode);
  if (New->Length < Minimum || New->Length > Maximum || Confirm->Length < Minimum || Confirm->Length > Maximum) {
    return FALSE;
  }
  if (New->Length != Confirm->Length) {
    return FALSE;
  }
  return New->Length == 0 || SecretsEqual(New->Text, Confirm->Text, Width);
}

}  // namespace

BOOLEAN IsDiskPasswordControl(const CONTROL_INFO *Control) {
  return Control != NULL && Control->VariableIndex == VARIABLE_INDEX_HDD_SECURITY;
}

BOOLEAN StoredPasswordIsSet(const CONTROL_INFO *Control) {
  if (Control == NULL) {
    return FALSE;
  }
  CHAR16 First = 0;
  // The first character is all that is read of the stored value.
  UINT64 Maximum = IfrGetMaximum(Control->QuestionOpcode);
  if (Maximum == 0) {
    return FALSE;
  }
  if (EFI_ERROR(GetVariableValue(Control->VariableIndex, ControlVarOffset(Control), sizeof(First), &First, FALSE))) {
    return FALSE;
  }
  return First != 0;
}

UINTN PasswordStateLength(const PASSWORD_DIALOG_STATE *State, UINTN Field) {
  if (State == NULL || Field >= PASSWORD_FIELDS || State->Fields[Field] == NULL) {
    return 0;
  }
  UINTN Length = 0;
  UINTN Slots = State->FieldBytes / sizeof(CHAR16);
  while (Length < Slots && State->Fields[Field][Length] != 0) {
    Length++;
  }
  return Length;
}

VOID PasswordStateWipe(PASSWORD_DIALOG_STATE *State) {
  if (State == NULL) {
    return;
  }
  for (UINTN Field = 0; Field < PASSWORD_FIELDS; Field++) {
    if (State->Fields[Field] != NULL) {
      WipeAndFreePool(&State->Fields[Field], State->FieldBytes);
    }
  }
}

VOID PasswordStateClose(PASSWORD_DIALOG_STATE *State) {
  if (State == NULL) {
    return;
  }
  PasswordStateWipe(State);
  State->Control = NULL;
  State->FieldBytes = 0;
  State->PasswordExists = FALSE;
}

VOID PasswordStateOpen(PASSWORD_DIALOG_STATE *State, const CONTROL_INFO *Control) {
  if (State == NULL) {
    return;
  }
  PasswordStateClose(State);
  if (Control == NULL || Control->ControlType != CONTROL_TYPE_PASSWORD) {
    return;
  }
  State->Control = Control;
  State->FieldBytes = StorageWidth(Control) + sizeof(CHAR16);
  if (IsDiskPasswordControl(Control)) {
    State->PasswordExists = ValidateHddPassword(Control, NULL, FALSE) == EFI_SUCCESS;
  } else {
    State->PasswordExists = StoredPasswordIsSet(Control);
  }
}

BOOLEAN PasswordStateKey(PASSWORD_DIALOG_STATE *State, UINTN Field, CHAR16 Char, UINT32 Action) {
  if (State == NULL || State->Control == NULL || Field >= PASSWORD_FIELDS) {
    return FALSE;
  }
  BOOLEAN Backspace = Char == 0 && Action == PASSWORD_KEY_BACKSPACE;
  if (!Backspace && (Char < 0x20 || Char > 0x7E)) {
    return FALSE;
  }
  UINTN Capacity = (State->FieldBytes - sizeof(CHAR16)) / sizeof(CHAR16);
  if (State->Fields[Field] == NULL) {
    if (Backspace || Capacity == 0) {
      return FALSE;
    }
    State->Fields[Field] = (CHAR16 *)DxeAllocateZeroPool(State->FieldBytes);
    if (State->Fields[Field] == NULL) {
      return FALSE;
    }
  }
  UINTN Length = PasswordStateLength(State, Field);
  if (Backspace) {
    if (Length == 0) {
      return FALSE;
    }
    State->Fields[Field][Length - 1] = 0;
    return TRUE;
  }
  if (Length >= Capacity) {
    return FALSE;
  }
  State->Fields[Field][Length] = Char;
  return TRUE;
}

EFI_STATUS PasswordStateCheck(PASSWORD_DIALOG_STATE *State, UINT8 *Result) {
  if (State == NULL || State->Control == NULL || Result == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Result = PASSWORD_RESULT_NONE;
  const CONTROL_INFO *Control = State->Control;
  UINT32 Width = StorageWidth(Control);
  TYPED_COPY Copies[PASSWORD_FIELDS] = {};
  BOOLEAN NoMemory = FALSE;
  for (UINTN Field = 0; Field < PASSWORD_FIELDS; Field++) {
    if (!TakeCopy(State, Field, Width, &Copies[Field])) {
      NoMemory = TRUE;
    }
  }
  BOOLEAN Disk = IsDiskPasswordControl(Control);
  if (!NoMemory && (Control->VariableIndex == VARIABLE_INDEX_ENGINE_STORE || Disk)) {
    for (UINTN Field = 0; Field < PASSWORD_FIELDS; Field++) {
      if (Copies[Field].Text != NULL) {
        UpcasePasswordText(Copies[Field].Text, Copies[Field].Length);
      }
    }
  }
  const TYPED_COPY *Current = &Copies[PASSWORD_FIELD_CURRENT];
  const TYPED_COPY *New = &Copies[PASSWORD_FIELD_NEW];
  const TYPED_COPY *Confirm = &Copies[PASSWORD_FIELD_CONFIRM];
  UINT8 Answer = PASSWORD_RESULT_INVALID;
  BOOLEAN MayStore = FALSE;
  if (NoMemory) {
    Answer = PASSWORD_RESULT_NONE;
  } else if (Current->Length != 0) {
    BOOLEAN Match = Disk ? ValidateHddPassword(Control, Current->Text, TRUE) == EFI_SUCCESS
                         : CurrentMatchesStored(Control, Current->Text, Width, &NoMemory);
    if (NoMemory) {
      Answer = PASSWORD_RESULT_NONE;
    } else if (!Match) {
      Answer = PASSWORD_RESULT_INVALID_CURRENT;
    } else if (New->Length == 0 && Confirm->Length == 0 && !Disk) {
      Answer = PASSWORD_RESULT_ASK_CLEAR;
    } else {
      MayStore = TRUE;
    }
  } else if (!State->PasswordExists) {
    MayStore = TRUE;
  }
  if (MayStore && NewPasswordAcceptable(Control, New, Confirm, Width)) {
    EFI_STATUS Stored = StorePassword(Control, Confirm->Text, Width);
    if (Stored == EFI_OUT_OF_RESOURCES) {
      NoMemory = TRUE;
      Answer = PASSWORD_RESULT_NONE;
    } else {
      Answer = EFI_ERROR(Stored) ? PASSWORD_RESULT_INVALID : PASSWORD_RESULT_DONE;
    }
  }
  for (UINTN Field = 0; Field < PASSWORD_FIELDS; Field++) {
    WipeCopy(&Copies[Field], Width);
  }
  State->PasswordExists = FALSE;
  if (NoMemory) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Result = Answer;
  return EFI_SUCCESS;
}

EFI_STATUS PasswordStateClear(PASSWORD_DIALOG_STATE *State) {
  if (State == NULL || State->Control == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return StorePassword(State->Control, NULL, StorageWidth(State->Control));
}
