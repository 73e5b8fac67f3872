// Disk passwords at POST and on the setup page: the conversion for the
// drive, unlock, set and clear, the prompt for a locked drive and the POST
// step over every drive.
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/HddSecurity.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"
#include "protocol/SimpleTextOut.h"
#include "protocol/StatusCode.h"

// The prompt's texts.
static const CHAR16 mEnterUserPassword[] = u"Enter User password:";
static const CHAR16 mEnterMasterPassword[] = u"Enter Master password:";
static const CHAR16 mPowerCycle[] = u"Power-off the system and then power it on to unlock the drive";
static const CHAR16 mPressEscForMaster[] = u"Press ESC To Enter Master Password";
static const CHAR16 mInvalidPassword[] = u"Invalid Password";
static const CHAR16 mDriveLocked[] = u"Invalid Password. HDD is Locked";
static const CHAR16 mNotSupported[] = u"Setting password is not supported for this drive";

#define HDD_PROMPT_MIN_WIDTH 32
#define HDD_ATTEMPTS 3

VOID ConvertHddPassword(const CHAR16 *Text, UINT8 Password[HDD_PASSWORD_BYTES]) {
  WipeMemory(Password, HDD_PASSWORD_BYTES);
  for (UINTN Index = 0; Text != NULL && Index < HDD_PASSWORD_CHARACTERS && Text[Index] != 0; Index++) {
    CHAR16 Char = Text[Index];
    UpcasePasswordText(&Char, 1);
    Password[Index] = (UINT8)Char;
  }
}

/**
  Unlocks the drive with the user (IsUser) or the master password.  On
  success the record keeps the 33 bytes (setup may clear the password with
  them until the drives are frozen), is no longer locked, and notes an
  unlock with the master password.

  @return EFI_SUCCESS; EFI_ACCESS_DENIED when the drive refused.
**/
EFI_STATUS VerifyHddPassword(const CHAR16 *Text, HDD_SECURITY_DEVICE *Record, BOOLEAN IsUser) {
  if (Record == NULL || Record->Instance == NULL) {
    return EFI_ACCESS_DENIED;
  }
  UINT8 Password[HDD_PASSWORD_BYTES];
  ConvertHddPassword(Text, Password);
  EFI_STATUS Status =
      Record->Instance->Unlock(Record->Instance, IsUser ? HDD_USER_PASSWORD : HDD_MASTER_PASSWORD, Password);
  if (!EFI_ERROR(Status)) {
    CopyMem(Record->Password, Password, HDD_PASSWORD_BYTES);
    Record->Locked = 0;
    if (!IsUser) {
      Record->UnlockedWithMaster = 1;
    }
  }
  WipeMemory(Password, sizeof(Password));
  return EFI_ERROR(Status) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

/**
  The setup page's write of a drive password: a text sets the user or
  master password, an empty text clears it with the password kept from the
  unlock (which is wiped then).  Nothing for a locked drive.

  @return TRUE when the drive took it; FALSE for a locked drive, a refusal
          or a missing record (which also shows that setting is not
          supported).
**/
BOOLEAN SetOrClearHddPassword(UINTN Index, const CHAR16 *Text, BOOLEAN IsUser) {
  HDD_SECURITY_DEVICE *Record = GetHddSecurityDevice(Index);
  if (Record == NULL) {
    UINT8 Result = 0;
    gPostMessageProtocol.MessageBox(u"", mNotSupported, 1, &Result);
    return FALSE;
  }
  HDD_SECURITY_PROTOCOL *Drive = Record->Instance;
  UINT16 Status = 0;
  Drive->GetStatus(Drive, &Status);
  if (EFI_ERROR(Drive->GetStatus(Drive, &Status)) || (Status & HDD_SECURITY_LOCKED) != 0) {
    return FALSE;
  }
  UINTN Which = IsUser ? HDD_USER_PASSWORD : HDD_MASTER_PASSWORD;
  EFI_STATUS Result;
  if (Text != NULL && Text[0] != 0) {
    UINT8 Password[HDD_PASSWORD_BYTES];
    ConvertHddPassword(Text, Password);
    Result = Drive->SetPassword(Drive, Which, Password, 0);
    WipeMemory(Password, sizeof(Password));
  } else {
    Result = Drive->Disable(Drive, Which, Record->Password);
    if (!EFI_ERROR(Result)) {
      WipeMemory(Record->Password, sizeof(Record->Password));
    }
  }
  return EFI_ERROR(Result) ? FALSE : TRUE;
}

/**
  The POST prompt for a locked drive: up to three entries of the user
  password; Esc offers the master password instead (Esc there gives up).
  A drive whose attempt counter has expired only tells to power-cycle.  A
  drive that stays locked is reported.
**/
VOID PromptHddPassword(EFI_STRING_ID LabelToken, HDD_SECURITY_DEVICE *Record) {
  PollPostKeysHook(NULL, 0);
  if (gST->ConIn != NULL) {
    gST->ConIn->Reset(gST->ConIn, FALSE);
  }
  UINTN EntryWidth = PromptTextColumns(mEnterUserPassword);
  if (EntryWidth < HDD_PROMPT_MIN_WIDTH) {
    EntryWidth = HDD_PROMPT_MIN_WIDTH;
  }
  UINTN PowerWidth = PromptTextColumns(mPowerCycle);
  UINTN EscWidth = PromptTextColumns(mPressEscForMaster);

  SignalNamedEvent(&gHddPasswordPromptStartEventGuid);
  UINTN Column = 0;
  UINTN Row = 0;
  DrawPasswordWindow(LabelToken, EscWidth, &Column, &Row);

  CHAR16 *Entry = (CHAR16 *)DxeAllocateZeroPool((HDD_PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));
  BOOLEAN Unlocked = FALSE;
  BOOLEAN Expired = FALSE;
  BOOLEAN IsUser = TRUE;
  for (UINTN Attempt = 0; Entry != NULL && Attempt < HDD_ATTEMPTS && !Unlocked;) {
    UINT16 Status = 0;
    if (!EFI_ERROR(Record->Instance->GetStatus(Record->Instance, &Status)) &&
        (Status & HDD_SECURITY_COUNT_EXPIRED) != 0) {
      DrawPasswordWindow(LabelToken, PowerWidth, &Column, &Row);
      ShowPasswordText(PowerWidth, mPowerCycle, Column, Row, TRUE);
      Expired = TRUE;
      break;
    }
    ShowPasswordText(EntryWidth, IsUser ? mEnterUserPassword : mEnterMasterPassword, Column, Row - 1, FALSE);
    ShowPasswordText(EscWidth, IsUser ? mPressEscForMaster : u"", Column, Row + 1, FALSE);
    EFI_STATUS Read = ReadPasswordText(Entry, HDD_PASSWORD_CHARACTERS, Column, Row);
    if (Read == EFI_ABORTED && IsUser) {
      IsUser = FALSE;
      continue;
    }
    if (EFI_ERROR(Read)) {
      break;
    }
    Unlocked = !EFI_ERROR(VerifyHddPassword(Entry, Record, IsUser));
    WipeMemory(Entry, (HDD_PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));
    Attempt++;
    if (!Unlocked && Attempt < HDD_ATTEMPTS) {
      ShowPasswordText(EntryWidth, mInvalidPassword, Column, Row, TRUE);
    }
  }
  WipeAndFreePool(&Entry, (HDD_PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));
  if (!Unlocked && !Expired) {
    UINTN Width = PromptTextColumns(mDriveLocked);
    ShowPasswordText(Width > EntryWidth ? Width : EntryWidth, mDriveLocked, Column, Row, TRUE);
    ReportStatusCode(EFI_ERROR_CODE | EFI_ERROR_MAJOR, STATUS_CODE_HDD_LOCKED);
  }
  SignalNamedEvent(&gHddPasswordPromptEndEventGuid);
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  if (Out != NULL) {
    Out->EnableCursor(Out, FALSE);
    Out->SetAttribute(Out, EFI_WHITE);
    Out->ClearScreen(Out);
  }
}

/**
  The POST step: the drives scanned and, unless they are frozen already,
  every locked drive not yet prompted for is prompted for, over a saved
  logo screen.  IDESecDev then holds the drive count and zeros.
**/
VOID UnlockLockedHdds(VOID) {
  UINTN Width = 0;
  UINTN Height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved = SaveGraphicsScreen(&Width, &Height);
  ScanHddSecurityDevices();
  for (UINTN Index = 0; !HddFreezeDone && Index < HddSecurityDeviceCount; Index++) {
    HDD_SECURITY_DEVICE *Record = &HddSecurityDeviceList[Index];
    if (Record->Locked && !Record->Prompted) {
      Record->Prompted = 1;
      PromptHddPassword(Record->LabelToken, Record);
    }
  }
  HDD_SECURITY_VARIABLE Variable;
  ZeroMem(&Variable, sizeof(Variable));
  Variable.DriveCount = HddSecurityDeviceCount;
  gRT->SetVariable(u"IDESecDev", &gIdeSecDevVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Variable),
                   &Variable);
  RestoreGraphicsScreen(Saved, Width, Height);
}
