// The disk-security page: the status record of the current drive in the
// variable cache (index 6) and in IDESecDev, and the checks and writes of
// its password controls.
//
// Only the status part of the record (offsets 0 to 15) is read and written
// here: from offset 16 on the record holds the page's password questions.
#include "browser/access/IfrAccess.h"
#include "browser/records/Tables.h"
#include "browser/ui/UiObject.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/password/HddSecurity.h"
#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"

#define HDD_STATUS_BYTES HDD_USER_PASSWORD_QUESTION_OFFSET

/**
  Each of supported, enabled, locked and frozen from a status read of its
  own (a failed read gives the bit of the read before); then the password
  flags, and whether the user password has to be given: the drive is
  locked, was unlocked with the master password, or has no user password.
  A failed flags read leaves offsets 10 to 14 alone.
**/
VOID GetHddSecurityStatus(HDD_SECURITY_VARIABLE *Variable, UINTN Index) {
  CurrentHddIndex = (UINT16)Index;
  HDD_SECURITY_DEVICE *Record = GetHddSecurityDevice(Index);
  if (Record == NULL || Variable == NULL) {
    return;
  }
  HDD_SECURITY_PROTOCOL *Drive = Record->Instance;
  static const UINT16 Bits[] = {HDD_SECURITY_SUPPORTED, HDD_SECURITY_ENABLED, HDD_SECURITY_LOCKED,
                                HDD_SECURITY_FROZEN};
  UINT16 *Fields[] = {&Variable->Supported, &Variable->Enabled, &Variable->Locked, &Variable->Frozen};
  UINT16 Status = 0;
  for (UINTN Bit = 0; Bit < ARRAY_SIZE(Bits); Bit++) {
    UINT16 Read = 0;
    if (!EFI_ERROR(Drive->GetStatus(Drive, &Read))) {
      Status = Read;
    }
    *Fields[Bit] = (Status & Bits[Bit]) != 0 ? 1 : 0;
  }
  UINT32 Flags = 0;
  if (EFI_ERROR(Drive->GetFlags(Drive, &Flags))) {
    return;
  }
  Variable->MasterPasswordSet = (Flags & HDD_PASSWORD_FLAG_MASTER_SET) != 0 ? 1 : 0;
  Variable->UserPasswordSet = (Flags & HDD_PASSWORD_FLAG_USER_SET) != 0 ? 1 : 0;
  Variable->NeedsUserPassword =
      (Variable->Locked != 0 || Record->UnlockedWithMaster != 0 || Variable->UserPasswordSet == 0) ? 1 : 0;
}

// The status part of the cached record, when the cache holds one.
static BOOLEAN ReadCachedHddStatus(HDD_SECURITY_VARIABLE *Variable) {
  ZeroMem(Variable, sizeof(*Variable));
  if (TableVariableCount() <= VARIABLE_INDEX_HDD_SECURITY || gVariableCache == NULL ||
      gVariableCacheCount <= VARIABLE_INDEX_HDD_SECURITY ||
      gVariableCache[VARIABLE_INDEX_HDD_SECURITY].Buffer == NULL) {
    return FALSE;
  }
  return !EFI_ERROR(
      AccessCacheValue(FALSE, gVariableCache, VARIABLE_INDEX_HDD_SECURITY, 0, HDD_STATUS_BYTES, Variable));
}

VOID SaveHddSecurityState(VOID) {
  HDD_SECURITY_VARIABLE Variable;
  if (!ReadCachedHddStatus(&Variable)) {
    return;
  }
  GetHddSecurityStatus(&Variable, CurrentHddIndex);
  SetVariableValue(VARIABLE_INDEX_HDD_SECURITY, 0, HDD_STATUS_BYTES, &Variable);
  if (gApplication != NULL) {
    gApplication->Redraw = 1;
  }
}

/**
  IDESecDev refreshed for drive Index (read, filled, written back with its
  size and the boot-service attribute).

  @return the drive's label token; 0 without a drive.
**/
UINT16 UpdateIdeSecDevVariable(UINTN Index) {
  UINTN Size = 0;
  UINT8 *Data = (UINT8 *)GetVariableAlloc(u"IDESecDev", &gIdeSecDevVariableGuid, NULL, &Size);
  if (Data != NULL && Size >= HDD_STATUS_BYTES) {
    GetHddSecurityStatus((HDD_SECURITY_VARIABLE *)Data, Index);
    gRT->SetVariable(u"IDESecDev", &gIdeSecDevVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, Size, Data);
  }
  WipeAndFreePool(&Data, Size);
  HDD_SECURITY_DEVICE *Record = GetHddSecurityDevice(Index);
  return Record != NULL ? Record->LabelToken : 0;
}

// The user password question sits at offset 16 of the record; any other
// offset is a master password question.
static BOOLEAN IsUserPasswordQuestion(const CONTROL_INFO *Control) {
  return Control != NULL && Control->QuestionOpcode != NULL &&
         IfrGetVarOffset(Control->QuestionOpcode) == HDD_USER_PASSWORD_QUESTION_OFFSET;
}

/**
  The password control's check on the page for the current drive: whether
  there is a password to check (security enabled; for a master question, a
  master password set) and, with Verify, whether Text unlocks the drive.
**/
EFI_STATUS ValidateHddPassword(const CONTROL_INFO *Question, const CHAR16 *Text, BOOLEAN Verify) {
  HDD_SECURITY_DEVICE *Record = GetHddSecurityDevice(CurrentHddIndex);
  HDD_SECURITY_VARIABLE Variable;
  if (!ReadCachedHddStatus(&Variable) || Record == NULL) {
    return EFI_NOT_FOUND;
  }
  if (Variable.Enabled == 0) {
    return EFI_UNSUPPORTED;
  }
  BOOLEAN IsUser = IsUserPasswordQuestion(Question);
  if (!IsUser && Variable.MasterPasswordSet == 0) {
    return EFI_UNSUPPORTED;
  }
  if (!Verify) {
    return EFI_SUCCESS;
  }
  return EFI_ERROR(VerifyHddPassword(Text, Record, IsUser)) ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

EFI_STATUS SetHddPassword(const CONTROL_INFO *Control, const CHAR16 *Text) {
  if (Control == NULL || Control->VariableIndex != VARIABLE_INDEX_HDD_SECURITY) {
    return EFI_UNSUPPORTED;
  }
  SetOrClearHddPassword(CurrentHddIndex, Text, IsUserPasswordQuestion(Control));
  return EFI_SUCCESS;
}
