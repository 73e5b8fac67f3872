// The platform's disk-security side: ATA drives with the security feature
// set, each on a handle of its own with HddSecurityProtocol, Disk Info and a
// device path, the bus driver's device records that hold the drives' names,
// the ATA driver's DiskDeviceListProtocol with its command function, and the
// IdeSecurityInitProtocol arrival that starts the engine's password handling.
//
// A drive follows the ATA security states: a user password enables security
// and locks the drive at power-on; unlock, disable and set compare and store
// the 33 password bytes exactly as given (no case folding: a drive locked by
// another tool with lower-case letters stays locked to upper-cased input);
// five wrong unlocks expire the attempt counter; a frozen drive refuses set,
// disable and unlock.  Every call is logged.
//
// The same drives take the ATA security commands through the disk list's
// command functions (IDENTIFY DEVICE, SECURITY SET PASSWORD, ERASE PREPARE,
// ERASE UNIT, DISABLE PASSWORD): ERASE UNIT needs an ERASE PREPARE right
// before it and the user password, erases the drive and disables its
// security, and blocks for the drive's erase time on the platform clock
// (timers fire meanwhile).  A test can make any command fail with a status
// of its choice.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/DiskDeviceList.h"
#include "protocol/DiskInfo.h"
#include "protocol/HddSecurity.h"

namespace host {

class Firmware;

struct SecurityDriveConfig {
  std::u16string Model = u"SIM DISK";  // padded with blanks to 40 characters
  UINT32 BusKind = HDD_BUS_KIND_ATA;
  bool DiskInfo = true;   // Disk Info on the handle
  UINT32 Channel = 0;     // Disk Info WhichIde
  bool PciPath = true;    // the device path holds a PCI node
  bool Supported = true;  // the security feature set
  // As the drive holds them (ASCII, at most 32 characters); empty: none.
  std::string UserPassword;
  std::string MasterPassword = "MASTER";
  bool Locked = false;    // powered on locked (needs a user password)
  bool Frozen = false;
  bool ExpiredCounter = false;
  // IDENTIFY words the drive-settings code reads.
  UINT16 SataCapabilities = 0x0106;  // word 76
  UINT16 SataFeatures = 0x0040;      // word 78: bit 6 software settings preservation
  bool FreezeFails = false;
  bool FlagsFail = false;
  // The disk-list side: IDENTIFY words and the commands' behaviour.
  UINT8 DeviceType = DISK_TYPE_ATA;  // record byte 11
  UINT32 SubDevice = 0;              // record u32 at byte 24
  UINT16 Rotation = 1;               // word 217: 1 non-rotating
  UINT16 EraseTime = 0;              // word 89
  UINT64 Sectors = 0x3A386030;       // words 100..103 with word 83 bit 10 (about 500 GB)
  bool Lba48 = true;
  UINT16 SectorInfo = 0x4000;        // word 106
  UINT32 LogicalSectorWords = 0;     // words 117..118
  bool Packet = false;               // word 0 bit 15
  uint64_t EraseSeconds = 60;        // how long ERASE UNIT blocks
  std::map<UINT8, EFI_STATUS> CommandFailures;  // ATA command code -> status
  bool IgnoresSetPassword = false;   // SET PASSWORD succeeds but changes nothing
  int IdentifyFailsFrom = 0;         // the n-th IDENTIFY DEVICE and later fail (0: none)
};

// One call the engine made of a drive's protocol.
struct SecurityCall {
  int Function;  // 0 status, 1 set, 2 unlock, 3 disable, 4 freeze, 6 flags
  UINTN Which;
  std::array<uint8_t, HDD_PASSWORD_BYTES> Password;
  EFI_STATUS Status;
};

class SecurityDrive {
 public:
  SecurityDrive(Firmware &Platform, const SecurityDriveConfig &Config);
  ~SecurityDrive();
  SecurityDrive(const SecurityDrive &) = delete;
  SecurityDrive &operator=(const SecurityDrive &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  HDD_SECURITY_PROTOCOL *Protocol() { return &Interface_.Protocol; }
  const SecurityDriveConfig &Config() const { return Config_; }

  bool Locked() const { return Locked_; }
  bool Frozen() const { return Frozen_; }
  bool Enabled() const { return !User_.empty(); }
  const std::string &UserPassword() const { return User_; }
  const std::string &MasterPassword() const { return Master_; }
  int AttemptsLeft() const { return Attempts_; }
  const std::vector<SecurityCall> &Calls() const { return Calls_; }
  int CallCount(int Function) const;
  // The IDENTIFY data the ATA driver keeps for the drive (word 128 from the
  // security state now).
  std::array<uint16_t, 256> Identify() const;
  // Completed ERASE UNIT commands.
  int Erases() const { return Erases_; }
  // An ATA command through the disk list; Data is the command's 512 bytes.
  EFI_STATUS AtaCommand(UINT8 Command, UINT8 *Data);
  // The bytes of the name record (0x400 bytes per level), for a test that
  // checks nothing was written there.
  std::vector<uint8_t> NameRecords() const;

  // The services.
  EFI_STATUS Status(UINT16 *Status);
  EFI_STATUS Set(UINTN Which, const UINT8 *Password);
  EFI_STATUS Unlock(UINTN Which, const UINT8 *Password);
  EFI_STATUS Disable(UINTN Which, const UINT8 *Password);
  EFI_STATUS Freeze();
  EFI_STATUS Flags(UINT32 *Flags);
  EFI_STATUS WhichIde(UINT32 *Channel, UINT32 *Device);

  struct Interface {
    HDD_SECURITY_PROTOCOL Protocol;
    SecurityDrive *Owner;
  };
  struct DiskInfoInterface {
    EFI_DISK_INFO_PROTOCOL Protocol;
    SecurityDrive *Owner;
  };

 private:
  void Log(int Function, UINTN Which, const UINT8 *Password, EFI_STATUS Status);

  Firmware &Platform_;
  SecurityDriveConfig Config_;
  Interface Interface_{};
  DiskInfoInterface DiskInfo_{};
  std::vector<uint8_t> Path_;
  // The bus driver's records: the device object, the record it links to
  // and (bus kind 2) the inner record, and the name.
  std::vector<std::vector<uint8_t>> Records_;
  std::u16string Name_;
  EFI_HANDLE Handle_ = nullptr;
  std::string User_;
  std::string Master_;
  bool Locked_ = false;
  bool Frozen_ = false;
  int Attempts_ = 5;
  std::vector<SecurityCall> Calls_;
  bool Prepared_ = false;
  int Erases_ = 0;
  int Identifies_ = 0;
};

class PciDevice;

// The ATA driver's disk list over some drives, with the commands received:
// one record per drive (its port the drive's channel), all with the
// command interface of one SATA controller (its PCI I/O when given).
class DiskDeviceList {
 public:
  DiskDeviceList(Firmware &Platform, const std::vector<SecurityDrive *> &Drives, PciDevice *Controller = nullptr);
  ~DiskDeviceList();
  DiskDeviceList(const DiskDeviceList &) = delete;
  DiskDeviceList &operator=(const DiskDeviceList &) = delete;

  struct Command {
    size_t Disk;  // position in the list
    ATA_COMMAND_BLOCK Block;
    std::vector<uint8_t> Data;  // a data-out command's bytes
    EFI_STATUS Status;
  };
  const std::vector<Command> &Commands() const { return Commands_; }
  // Record Index of the list, for a test that changes its IDENTIFY words.
  DISK_DEVICE_RECORD &Record(size_t Index) { return *Records_[Index]; }
  void SetIdentifyWord(size_t Index, size_t Word, UINT16 Value);
  // Links the last record back to the first (a corrupt list).
  void MakeCircular();

  struct Interface {
    DISK_DEVICE_LIST_PROTOCOL Protocol;
    DiskDeviceList *Owner;
  };
  EFI_STATUS Send(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block);
  EFI_STATUS Pio(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block, UINT8 Direction);
  EFI_STATUS NonData(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block);
  // The list that holds Disk, or NULL.
  static DiskDeviceList *Owning(DISK_DEVICE_RECORD *Disk);

 private:
  size_t IndexOf(DISK_DEVICE_RECORD *Disk) const;

  Firmware &Platform_;
  Interface Interface_{};
  DISK_COMMAND_INTERFACE CommandInterface_{};
  std::vector<SecurityDrive *> Drives_;
  std::vector<std::unique_ptr<DISK_DEVICE_RECORD>> Records_;
  std::vector<Command> Commands_;
  EFI_HANDLE Handle_ = nullptr;
};

// The disk-security driver's arrival: IdeSecurityInitProtocol (no
// interface) installed on a handle of its own, or on an existing one.
EFI_HANDLE AnnounceIdeSecurityInit(Firmware &Platform, EFI_HANDLE Handle = nullptr);

// The 33 password bytes of a text as the drive compares them.
std::array<uint8_t, HDD_PASSWORD_BYTES> DrivePasswordBytes(const std::string &Text);

}  // namespace host
