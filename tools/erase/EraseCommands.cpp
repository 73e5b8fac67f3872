#include "engine/rtl/Rtl.h"
#include "protocol/PostMessage.h"
#include "tools/erase/EraseDrives.h"
#include "update/net/NetClients.h"

#define NVME_FORMAT_TIMEOUT 3600000000ULL  // 100 ns units: 360 s
#define ATA_SECURITY_SET_PASSWORD 0xF1
#define ATA_SECURITY_ERASE_PREPARE 0xF3
#define ATA_SECURITY_ERASE_UNIT 0xF4
#define ATA_SECURITY_DISABLE_PASSWORD 0xF6
// The password sits in the data block after the control word (bit 0 clear:
// the user password; bit 1 clear: a normal erase).
#define ATA_PASSWORD_OFFSET 2
#define ATA_PASSWORD_BYTES 32
#define ERASE_SECONDS_DEFAULT 480
#define ONE_SECOND 10000000ULL  // 100 ns units

// The build's temporary password (7 ASCII characters), or none: then each
// erase makes one of its own.
static const CHAR8 mConfiguredPassword[] = {SETUP_SECURE_ERASE_TEMP_PASSWORD 0};
static_assert(sizeof(mConfiguredPassword) == 1 || sizeof(mConfiguredPassword) == ERASE_TEMP_PASSWORD_CHARACTERS + 1,
              "the temporary password has 7 characters");

// The password of a failed erase that could not be removed, for the
// message that tells the user.
static CHAR8 mLeftPassword[ERASE_TEMP_PASSWORD_CHARACTERS + 1];

const CHAR8 *SecureEraseLeftPassword(VOID) { return mLeftPassword[0] != 0 ? mLeftPassword : NULL; }

VOID SecureEraseForgetPassword(VOID) { ZeroMem(mLeftPassword, sizeof(mLeftPassword)); }

// The password of this erase, built character by character into the data
// block.
static VOID MakeTemporaryPassword(UINT8 *Block) {
  static const CHAR8 Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (UINTN Index = 0; Index < ERASE_TEMP_PASSWORD_CHARACTERS; Index++) {
    Block[ATA_PASSWORD_OFFSET + Index] = sizeof(mConfiguredPassword) > 1
                                             ? (UINT8)mConfiguredPassword[Index]
                                             : (UINT8)Alphabet[NetRandomId() % (sizeof(Alphabet) - 1)];
  }
}

static EFI_STATUS SataNonDataCommand(DISK_DEVICE_RECORD *Disk, UINT8 Command) {
  DISK_COMMAND_INTERFACE *Interface = Disk->CommandInterface;
  if (Interface == NULL || Interface->NonDataCommand == NULL) {
    return EFI_UNSUPPORTED;
  }
  ATA_COMMAND_BLOCK Record;
  ZeroMem(&Record, sizeof(Record));
  Record.Command = Command;
  return Interface->NonDataCommand(Disk, &Record);
}

/**
  Takes the temporary password off a drive after a failed step: when the
  drive still has security enabled (or cannot tell), DISABLE PASSWORD,
  tried twice, then its state read again.

  @return Failure when the password is gone (or was never taken), else
          SECURE_ERASE_PASSWORD_LEFT with the password kept for the user.
**/
static UINT64 RemoveTemporaryPassword(ERASABLE_DRIVE *Drive, UINT8 *Block, UINT64 Failure) {
  if (!EFI_ERROR(SataDriveInfo(Drive)) && !Drive->Enabled) {
    return Failure;
  }
  BOOLEAN Disabled = FALSE;
  for (UINTN Attempt = 0; Attempt < 2 && !Disabled; Attempt++) {
    Disabled = !EFI_ERROR(SataPioCommand(Drive->Disk, ATA_SECURITY_DISABLE_PASSWORD, Block, ATA_DATA_OUT));
  }
  if (!EFI_ERROR(SataDriveInfo(Drive)) ? !Drive->Enabled : Disabled) {
    return Failure;
  }
  CopyMem(mLeftPassword, Block + ATA_PASSWORD_OFFSET, ERASE_TEMP_PASSWORD_CHARACTERS);
  mLeftPassword[ERASE_TEMP_PASSWORD_CHARACTERS] = 0;
  return SECURE_ERASE_PASSWORD_LEFT;
}

static UINT64 SataSecureErase(ERASABLE_DRIVE *Drive, UINT8 *Block) {
  if (EFI_ERROR(SataDriveInfo(Drive))) {
    return SECURE_ERASE_IDENTIFY_FAILED;
  }
  if (!Drive->Supported) {
    return SECURE_ERASE_NOT_SUPPORTED;
  }
  if (Drive->Frozen) {
    return SECURE_ERASE_FROZEN;
  }
  // A password the drive already has is its owner's: the erase would fail
  // on it and count down the drive's attempts.
  if (Drive->Enabled || Drive->Locked) {
    return SECURE_ERASE_LOCKED;
  }
  MakeTemporaryPassword(Block);
  if (EFI_ERROR(SataPioCommand(Drive->Disk, ATA_SECURITY_SET_PASSWORD, Block, ATA_DATA_OUT))) {
    // A drive may have taken the password before it failed.
    return RemoveTemporaryPassword(Drive, Block, SECURE_ERASE_PASSWORD_NOT_SET);
  }
  if (EFI_ERROR(SataDriveInfo(Drive))) {
    return RemoveTemporaryPassword(Drive, Block, SECURE_ERASE_IDENTIFY_FAILED);
  }
  if (!Drive->Enabled) {
    return SECURE_ERASE_PASSWORD_NOT_SET;
  }
  if (EFI_ERROR(SataNonDataCommand(Drive->Disk, ATA_SECURITY_ERASE_PREPARE))) {
    return RemoveTemporaryPassword(Drive, Block, SECURE_ERASE_PREPARE_FAILED);
  }
  EFI_STATUS Status = SataPioCommand(Drive->Disk, ATA_SECURITY_ERASE_UNIT, Block, ATA_DATA_OUT);
  if (EFI_ERROR(Status)) {
    return RemoveTemporaryPassword(
        Drive, Block, Status == EFI_DEVICE_ERROR ? SECURE_ERASE_NOT_SUPPORTED : SECURE_ERASE_UNIT_FAILED);
  }
  // A completed ERASE UNIT disables the drive's security itself.
  if (EFI_ERROR(SataDriveInfo(Drive))) {
    return SECURE_ERASE_IDENTIFY_FAILED;
  }
  // A drive that erased and kept the password would lock at power-on.
  return Drive->Enabled ? RemoveTemporaryPassword(Drive, Block, SECURE_ERASE_UNIT_FAILED) : SECURE_ERASE_OK;
}

static UINT64 NvmeFormat(ERASABLE_DRIVE *Drive) {
  if (Drive->EraseType == ERASE_TYPE_NONE || Drive->PassThru == NULL) {
    return SECURE_ERASE_NOT_SUPPORTED;
  }
  EFI_NVM_EXPRESS_COMMAND Command;
  EFI_NVM_EXPRESS_COMPLETION Completion;
  EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET Packet;
  ZeroMem(&Command, sizeof(Command));
  ZeroMem(&Completion, sizeof(Completion));
  ZeroMem(&Packet, sizeof(Packet));
  Command.Cdw0 = NVME_ADMIN_FORMAT_NVM;
  Command.Flags = CDW10_VALID;
  Command.Nsid = Drive->NamespaceId;
  Command.Cdw10 = (Drive->EraseType << 9) | (Drive->ChosenLbaFormat & 0x0F);
  Packet.CommandTimeout = NVME_FORMAT_TIMEOUT;
  Packet.QueueType = NVME_ADMIN_QUEUE;
  Packet.NvmeCmd = &Command;
  Packet.NvmeCompletion = &Completion;
  EFI_STATUS Status = Drive->PassThru->PassThru(Drive->PassThru, Drive->NamespaceId, &Packet, NULL);
  return EFI_ERROR(Status) ? SECURE_ERASE_NOT_SUPPORTED : SECURE_ERASE_OK;
}

UINT64 SecureEraseDrive(ERASABLE_DRIVE *Drive) {
  if (Drive == NULL) {
    return SECURE_ERASE_NOT_SUPPORTED;
  }
  SecureEraseForgetPassword();
  if (Drive->Nvme) {
    return NvmeFormat(Drive);
  }
  UINT8 *Block = (UINT8 *)DxeAllocateZeroPool(ATA_IDENTIFY_BYTES);
  if (Block == NULL) {
    return SECURE_ERASE_NOT_SUPPORTED;
  }
  UINT64 State = SataSecureErase(Drive, Block);
  ZeroMem(Block, ATA_IDENTIFY_BYTES);
  DxeFreePool(Block);
  return State;
}

UINT64 SecureEraseSeconds(const ERASABLE_DRIVE *Drive) {
  UINT64 Units = Drive->Nvme ? 0 : (Drive->EraseTime & 0xFF);
  return Units == 0 ? ERASE_SECONDS_DEFAULT : Units * 120;
}

UINTN SecureEraseProgress(UINT64 Total, UINT64 Remaining) {
  if (Total == 0 || Remaining > Total) {
    return 0;
  }
  UINT64 Percent = (Total - Remaining) * 100 / Total;
  return Percent > 99 ? 99 : (UINTN)Percent;
}

VOID SecureEraseLbaFormatText(UINT16 Lbads, CHAR16 *Buffer, UINTN Size) {
  static const CHAR16 *const Units[] = {u"%d B", u"%d KB", u"%d MB", u"%d GB"};
  UINT64 Value = Lbads < 63 ? 1ULL << Lbads : 0;
  UINTN Unit = 0;
  while (Value > 1000 && Unit + 1 < ARRAY_SIZE(Units)) {
    Value /= 1000;
    Unit++;
  }
  if (Unit == 1 && Value == 4) {
    UnicodeSPrint(Buffer, Size, u"%d KB (RAID mode can not be supported)", (UINT32)Value);
  } else {
    UnicodeSPrint(Buffer, Size, Units[Unit], (UINT32)Value);
  }
}

// ---- The run under the progress box ------------------------------------------------------------

struct ERASE_PROGRESS {
  POST_MESSAGE_PROTOCOL *PostMessage;
  // Set once the box opened: the setup's own box gives no handle, and an
  // opened box must be updated and closed all the same.
  BOOLEAN Open;
  VOID *Box;
  UINT64 Total;
  UINT64 Remaining;
};

static VOID EFIAPI SecureEraseTick(EFI_EVENT Event, VOID *Context) {
  ERASE_PROGRESS *Progress = (ERASE_PROGRESS *)Context;
  if (Progress->Remaining > 0) {
    Progress->Remaining--;
  }
  if (Progress->Open) {
    POST_KEY_RECORD Key;
    ZeroMem(&Key, sizeof(Key));
    Progress->PostMessage->ProgressBox(2, u"SSD Secure Erase", u"SSD Secure Erase", NULL,
                                       SecureEraseProgress(Progress->Total, Progress->Remaining), &Progress->Box,
                                       &Key);
  }
}

UINT64 SecureEraseWithProgress(ERASABLE_DRIVE *Drive) {
  ERASE_PROGRESS Progress;
  ZeroMem(&Progress, sizeof(Progress));
  Progress.Total = Progress.Remaining = SecureEraseSeconds(Drive);
  POST_KEY_RECORD Key;
  ZeroMem(&Key, sizeof(Key));
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&Progress.PostMessage))) {
    Progress.PostMessage = NULL;
  }
  Progress.Open =
      Progress.PostMessage != NULL &&
      !EFI_ERROR(Progress.PostMessage->ProgressBox(1, u"SSD Secure Erase", u"", NULL, 0, &Progress.Box, &Key));
  EFI_EVENT Timer = NULL;
  if (!EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SecureEraseTick, &Progress, &Timer))) {
    gBS->SetTimer(Timer, TimerPeriodic, ONE_SECOND);
  } else {
    Timer = NULL;
  }
  UINT64 State = SecureEraseDrive(Drive);
  if (Timer != NULL) {
    gBS->SetTimer(Timer, TimerCancel, 0);
    gBS->CloseEvent(Timer);
  }
  if (Progress.Open) {
    Progress.PostMessage->ProgressBox(2, u"SSD Secure Erase", u"SSD Secure Erase", NULL, 100, &Progress.Box, &Key);
    Progress.PostMessage->ProgressBox(3, u"SSD Secure Erase", u"SSD Secure Erase", NULL, 100, &Progress.Box, &Key);
  }
  return State;
}
