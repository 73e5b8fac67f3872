// The password checks at boot and at setup entry, the login level, and the
// stored form of a password.
#include "engine/password/Password.h"

#include "browser/access/IfrAccess.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "protocol/ExternalSetupUi.h"
#include "protocol/PostBoardProtocols.h"

#ifndef SETUP_PASSWORD_MULTIPLIER
#error "the build sets SETUP_PASSWORD_MULTIPLIER (the password-encoding multiplier)"
#endif
const UINT16 PasswordEncodingMultiplier = (UINT16)(SETUP_PASSWORD_MULTIPLIER);

// The whole prompts of an external setup UI.
#define EXTERNAL_PROMPT_AT_BOOT 0
#define EXTERNAL_PROMPT_AT_SETUP 1

VOID UpcasePasswordText(CHAR16 *Text, UINTN Count) {
  for (UINTN Index = 0; Text != NULL && Index < Count; Index++) {
    if (Text[Index] >= u'a' && Text[Index] <= u'z') {
      Text[Index] = (CHAR16)(Text[Index] - u'a' + u'A');
    }
  }
}

VOID EncodePassword(VOID *Buffer, UINTN Size) {
  CHAR16 *Text = (CHAR16 *)Buffer;
  UINTN Count = Size / sizeof(CHAR16);
  UpcasePasswordText(Text, Count);
  for (UINTN Index = 0; Text != NULL && Index < Count; Index++) {
    Text[Index] ^= (CHAR16)(UINT16)((Index + 1) * PasswordEncodingMultiplier);
  }
}

/**
  Always a new buffer, so that the caller owns what it frees: an empty
  password stays all zeros (the stored form of "not set"), any other is
  encoded.
**/
VOID *CopyAndEncodePassword(const CHAR16 *Password, UINTN ByteSize) {
  VOID *Copy = DxeAllocateZeroPool(ByteSize);
  if (Copy == NULL || Password == NULL || ByteSize < sizeof(CHAR16) || Password[0] == 0) {
    return Copy;
  }
  CopyMem(Copy, Password, ByteSize);
  EncodePasswordHook(Copy, ByteSize);
  return Copy;
}

BOOLEAN IsStringControlNonEmpty(const CONTROL_INFO *Control) {
  if (Control == NULL || Control->QuestionOpcode == NULL) {
    return FALSE;
  }
  CHAR16 First = 0;
  if (EFI_ERROR(GetVariableValue(Control->VariableIndex, IfrGetVarOffset(Control->QuestionOpcode), sizeof(First),
                                 &First, FALSE))) {
    return FALSE;
  }
  return First != 0 ? TRUE : FALSE;
}

EFI_STATUS SetLoginLevel(UINT32 Level) {
  LoginLevel = Level;
  if (Level == LOGIN_LEVEL_NONE) {
    return EFI_SUCCESS;
  }
  UINT8 Access = Level == LOGIN_LEVEL_USER ? 1 : 0;
  return gRT->SetVariable(u"SystemAccess", &gSystemAccessVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                          sizeof(Access), &Access);
}

// The prompt of the external setup UI when there is one (its answer is the
// login level), else the engine's.
static UINT32 RunPasswordPrompt(UINTN Mode) {
  UINTN Attempts = PASSWORD_ATTEMPTS;
  EXTERNAL_SETUP_UI_PROTOCOL *Ui = AttachedExternalSetupUi();
  if (Ui != NULL) {
    LoginLevel = (UINT32)Ui->PasswordPrompt(Mode, &Attempts, 0);
    return LoginLevel;
  }
  return EntryPasswordPrompt(&Attempts);
}

/**
  The first password at boot, unless a login level is set already or no
  first password is stored.  A prompt that fails stops the machine here.

  @return TRUE when a prompt was passed (the caller restores the screen).
**/
BOOLEAN CheckBootPassword(VOID) {
  if (LoginLevel != LOGIN_LEVEL_NONE || (PasswordsSet() & PASSWORD_FIRST_SET) == 0) {
    return FALSE;
  }
  if (RunPasswordPrompt(EXTERNAL_PROMPT_AT_BOOT) == LOGIN_LEVEL_NONE) {
    WaitForKeysForEver();
  }
  return TRUE;
}

// A check that another driver ran counts when the record's first byte is
// set and its byte 70 does not ask for the check again.
BOOLEAN CheckBootPasswordIfPending(VOID) {
  const PASSWORD_CHECK_STATE_PROTOCOL *State = (const PASSWORD_CHECK_STATE_PROTOCOL *)PasswordCheckState;
  if (State != NULL && State->CheckRan != 0 && State->CheckAgain != 1) {
    return FALSE;
  }
  return CheckBootPassword();
}

/**
  The second password at setup entry: nothing when a login level is set;
  full access without a second password; a prompt that fails stops the
  machine here.
**/
VOID CheckSetupPassword(VOID) {
  if (LoginLevel != LOGIN_LEVEL_NONE) {
    return;
  }
  if ((PasswordsSet() & PASSWORD_SECOND_SET) == 0) {
    SetLoginLevel(LOGIN_LEVEL_ADMIN);
    return;
  }
  if (RunPasswordPrompt(EXTERNAL_PROMPT_AT_SETUP) == LOGIN_LEVEL_NONE) {
    WaitForKeysForEver();
  }
}
