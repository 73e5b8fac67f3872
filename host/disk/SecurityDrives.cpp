/*
 * Plays drives with ATA password security, reached by two routes that share one state. The
 * security protocol's thunks call Set, Unlock, Disable, Freeze and the queries directly, while
 * DiskDeviceList publishes linked disk records whose command functions end in
 * SecurityDrive::AtaCommand. Passwords, lock, freeze and the attempt counter live in the drive, so
 * a change made by one route shows in the other. The list keeps plain pointers to the drives,
 * which must therefore outlive any command sent through it. Calls and commands are logged with
 * their status.
 */
#include "host/disk/SecurityDrives.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/pci/PciDevice.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

// Valid only while the protocol structure sits at the very start of Interface, since the address
// is reinterpreted as it is.
SecurityDrive *Owner(HDD_SECURITY_PROTOCOL *This) { return ((SecurityDrive::Interface *)This)->Owner; }

EFI_STATUS EFIAPI GetStatusThunk(HDD_SECURITY_PROTOCOL *This, UINT16 *Status) { return Owner(This)->Status(Status); }
EFI_STATUS EFIAPI SetThunk(HDD_SECURITY_PROTOCOL *This, UINTN Which, const UINT8 *Password, UINTN Reserved) {
  return Owner(This)->Set(Which, Password);
}
EFI_STATUS EFIAPI UnlockThunk(HDD_SECURITY_PROTOCOL *This, UINTN Which, const UINT8 *Password) {
  return Owner(This)->Unlock(Which, Password);
}
EFI_STATUS EFIAPI DisableThunk(HDD_SECURITY_PROTOCOL *This, UINTN Which, const UINT8 *Password) {
  return Owner(This)->Disable(Which, Password);
}
EFI_STATUS EFIAPI FreezeThunk(HDD_SECURITY_PROTOCOL *This) { return Owner(This)->Freeze(); }
EFI_STATUS EFIAPI FlagsThunk(HDD_SECURITY_PROTOCOL *This, UINT32 *Flags) { return Owner(This)->Flags(Flags); }

EFI_STATUS EFIAPI WhichIdeThunk(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device) {
  return ((SecurityDrive::DiskInfoInterface *)This)->Owner->WhichIde(Channel, Device);
}
// Stands in for both Inquiry and Identify, which have the same signature.
EFI_STATUS EFIAPI DiskInfoUnsupported3(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI SenseUnsupported(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size, UINT8 *Number) {
  return EFI_UNSUPPORTED;
}

// The lists alive; the command functions carry no interface pointer, so a
// record finds its list here.
std::vector<DiskDeviceList *> gDiskLists;

// Copies the pointer's bytes, so the offset need not be aligned. There is no bounds check: the
// offset plus a pointer must fit inside the record.
void PutPointer(std::vector<uint8_t> &Record, size_t Offset, const void *Pointer) {
  std::memcpy(Record.data() + Offset, &Pointer, sizeof(Pointer));
}

// Has to exceed every HDD_NAME offset used below by at least the size of a pointer.
constexpr size_t kRecordSize = 0x400;
constexpr int kAttempts = 5;

}  // namespace

// Text beyond HDD_PASSWORD_CHARACTERS is cut and the remainder stays zero: "abc" becomes 61 62 63
// followed by zeros. Matches relies on this padding when it compares.
std::array<uint8_t, HDD_PASSWORD_BYTES> DrivePasswordBytes(const std::string &Text) {
  std::array<uint8_t, HDD_PASSWORD_BYTES> Bytes{};
  for (size_t Index = 0; Index < Text.size() && Index < HDD_PASSWORD_CHARACTERS; Index++) {
    Bytes[Index] = (uint8_t)Text[Index];
  }
  return Bytes;
}

SecurityDrive::SecurityDrive(Firmware &Platform, const SecurityDriveConfig &Config)
    : Platform_(Platform), Config_(Config) {
  User_ = Config.UserPassword;
  Master_ = Config.MasterPassword;
  // Contradictory settings are resolved here: a drive without a user password cannot start locked,
  // and a locked one does not start frozen. Locked and Frozen together with a user password
  // therefore give a locked, unfrozen drive.
  Locked_ = Config.Locked && !User_.empty();
  Frozen_ = Config.Frozen && !Locked_;
  // With an expired counter Unlock refuses from the first call on, even for the right password.
  Attempts_ = Config.ExpiredCounter ? 0 : kAttempts;

  // Pads or cuts the name to a fixed width and then adds a terminator.
  Name_ = Config.Model;
  Name_.resize(HDD_NAME_CHARACTERS, u' ');
  Name_.push_back(0);
  // The name chain by bus kind; other kinds keep no name where the engine
  // looks.
  Records_.assign(3, std::vector<uint8_t>(kRecordSize, 0));
  // Taken after the last change to Name_; resizing the string later could leave the records
  // pointing at freed memory.
  const void *Text = Name_.data();
  switch (Config.BusKind) {
    case HDD_BUS_KIND_ATA:
      PutPointer(Records_[0], HDD_NAME_LINK_ATA, Records_[1].data());
      PutPointer(Records_[1], HDD_NAME_TEXT, Text);
      break;
    case HDD_BUS_KIND_OTHER:
      PutPointer(Records_[0], HDD_NAME_LINK_OTHER, Records_[1].data());
      PutPointer(Records_[1], HDD_NAME_TEXT, Text);
      break;
    // This kind needs one hop more: record 0 leads to record 1, that to record 2, and only record
    // 2 points to the text. The two kinds above reach the text from record 1.
    case HDD_BUS_KIND_NO_PORT:
      PutPointer(Records_[0], HDD_NAME_LINK_NO_PORT, Records_[1].data());
      PutPointer(Records_[1], HDD_NAME_LINK_NO_PORT_INNER, Records_[2].data());
      PutPointer(Records_[2], HDD_NAME_TEXT, Text);
      break;
    default:
      break;
  }

  Interface_.Protocol.GetStatus = GetStatusThunk;
  Interface_.Protocol.SetPassword = SetThunk;
  Interface_.Protocol.Unlock = UnlockThunk;
  Interface_.Protocol.Disable = DisableThunk;
  Interface_.Protocol.FreezeLock = FreezeThunk;
  Interface_.Protocol.GetFlags = FlagsThunk;
  // Readers enter the name chain here, so Records_ must keep its buffers for as long as the
  // protocol is installed.
  Interface_.Protocol.DeviceObject = Records_[0].data();
  Interface_.Protocol.BusKind = Config.BusKind;
  Interface_.Owner = this;
  DiskInfo_.Protocol.Interface = gEfiDiskInfoAhciInterfaceGuid;
  DiskInfo_.Protocol.Inquiry = DiskInfoUnsupported3;
  DiskInfo_.Protocol.Identify = DiskInfoUnsupported3;
  DiskInfo_.Protocol.SenseData = SenseUnsupported;
  DiskInfo_.Protocol.WhichIde = WhichIdeThunk;
  DiskInfo_.Owner = this;

  // PCI root, the SATA controller (left out to make a path without a PCI
  // node), the drive's port; the drive's serial as its LUN keeps every path
  // apart.
  static uint16_t Serial = 0;
  // The counter is shared by all drives of the process and raised before use, so the first drive
  // gets LUN 1 and two drives on one channel still differ.
  std::vector<paths::Bytes> Nodes = {paths::PciRootNode()};
  if (Config.PciPath) {
    Nodes.push_back(paths::PciNode(0x17, 0));
  }
  Nodes.push_back(paths::SataNode((uint16_t)Config.Channel, 0xFFFF, ++Serial));
  Path_ = paths::Path(Nodes);

  // The database is given the address of Path_'s bytes, so Path_ must not be changed until the
  // destructor has uninstalled it.
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gHddSecurityProtocolGuid, &Interface_.Protocol},
                                                             {&gEfiDevicePathProtocolGuid, Path_.data()}};
  // The destructor tests the same setting, so that it removes just what was installed.
  if (Config.DiskInfo) {
    Pairs.push_back({&gEfiDiskInfoProtocolGuid, &DiskInfo_.Protocol});
  }
  if (EFI_ERROR(Platform_.protocols().InstallMultiple(&Handle_, Pairs))) {
    std::fprintf(stderr, "host: a security drive could not be published\n");
    std::abort();
  }
}

// Goes through Platform_, so the firmware must outlive the drive. If the handle is already gone
// from the database there is nothing to remove.
SecurityDrive::~SecurityDrive() {
  if (Handle_ == nullptr || !Platform_.protocols().IsHandle(Handle_)) {
    return;
  }
  Platform_.protocols().Uninstall(Handle_, &gHddSecurityProtocolGuid, &Interface_.Protocol);
  Platform_.protocols().Uninstall(Handle_, &gEfiDevicePathProtocolGuid, Path_.data());
  if (Config_.DiskInfo) {
    Platform_.protocols().Uninstall(Handle_, &gEfiDiskInfoProtocolGuid, &DiskInfo_.Protocol);
  }
}

int SecurityDrive::CallCount(int Function) const {
  int Count = 0;
  for (const SecurityCall &Call : Calls_) {
    Count += Call.Function == Function ? 1 : 0;
  }
  return Count;
}

// Function numbers in the log: 0 status, 1 set, 2 unlock, 3 disable, 4 freeze, 6 flags. A password
// that is not null must have HDD_PASSWORD_BYTES readable bytes; without one the logged password
// stays zero.
void SecurityDrive::Log(int Function, UINTN Which, const UINT8 *Password, EFI_STATUS Status) {
  SecurityCall Call{Function, Which, {}, Status};
  if (Password != nullptr) {
    std::memcpy(Call.Password.data(), Password, HDD_PASSWORD_BYTES);
  }
  Calls_.push_back(Call);
}

// Copies the records and the name, terminator included, into one block of bytes. Two copies taken
// at different times are equal as long as nobody has written to either.
std::vector<uint8_t> SecurityDrive::NameRecords() const {
  std::vector<uint8_t> All;
  for (const std::vector<uint8_t> &Record : Records_) {
    All.insert(All.end(), Record.begin(), Record.end());
  }
  const uint8_t *Name = (const uint8_t *)Name_.data();
  All.insert(All.end(), Name, Name + Name_.size() * 2);
  return All;
}

// A drive without security support reports 0 whatever its lock or counter state.
EFI_STATUS SecurityDrive::Status(UINT16 *Status) {
  UINT16 Bits = 0;
  if (Config_.Supported) {
    Bits |= HDD_SECURITY_SUPPORTED;
    Bits |= Enabled() ? HDD_SECURITY_ENABLED : 0;
    Bits |= Locked_ ? HDD_SECURITY_LOCKED : 0;
    Bits |= Frozen_ ? HDD_SECURITY_FROZEN : 0;
    Bits |= Attempts_ == 0 ? HDD_SECURITY_COUNT_EXPIRED : 0;
  }
  *Status = Bits;
  Log(0, 0, nullptr, EFI_SUCCESS);
  return EFI_SUCCESS;
}

// The drive compares the 32 password bytes.
static bool Matches(const std::string &Stored, const UINT8 *Given) {
  // The stored text is padded the same way as a given password, so bytes after the end of the text
  // count as well: "abc" does not match "abcd".
  std::array<uint8_t, HDD_PASSWORD_BYTES> Bytes = DrivePasswordBytes(Stored);
  return std::memcmp(Bytes.data(), Given, HDD_PASSWORD_CHARACTERS) == 0;
}

// The reverse of DrivePasswordBytes. It stops at the first zero byte, so a block that starts with
// zero yields an empty text, which the drive treats as no password.
static std::string FromBytes(const UINT8 *Password) {
  std::string Text;
  for (size_t Index = 0; Index < HDD_PASSWORD_CHARACTERS && Password[Index] != 0; Index++) {
    Text.push_back((char)Password[Index]);
  }
  return Text;
}

// Does not ask for the old password; being neither locked nor frozen is enough. Storing a user
// password leaves Locked_ as it is, so the drive stays open afterwards.
EFI_STATUS SecurityDrive::Set(UINTN Which, const UINT8 *Password) {
  EFI_STATUS Result = EFI_SUCCESS;
  if (!Config_.Supported || Locked_ || Frozen_ || Password == nullptr || Which > HDD_MASTER_PASSWORD) {
    Result = EFI_DEVICE_ERROR;
  } else if (Which == HDD_USER_PASSWORD) {
    User_ = FromBytes(Password);
  } else {
    Master_ = FromBytes(Password);
  }
  Log(1, Which, Password, Result);
  return Result;
}

EFI_STATUS SecurityDrive::Unlock(UINTN Which, const UINT8 *Password) {
  EFI_STATUS Result = EFI_SUCCESS;
  // Refusals in this branch do not use up an attempt. Starting from 5, five wrong passwords bring
  // the counter to 0, and the sixth call ends here even with the right one.
  if (!Config_.Supported || Frozen_ || Attempts_ == 0 || Password == nullptr || Which > HDD_MASTER_PASSWORD) {
    Result = EFI_DEVICE_ERROR;
  } else if (Matches(Which == HDD_USER_PASSWORD ? User_ : Master_, Password) &&
             !(Which == HDD_USER_PASSWORD && User_.empty())) {
    // Success opens the drive but does not refill the attempt counter. A user password that is not
    // set falls to the branch below and counts as a wrong try.
    Locked_ = false;
  } else {
    Attempts_--;
    Result = EFI_DEVICE_ERROR;
  }
  Log(2, Which, Password, Result);
  return Result;
}

// Either password will do, and it is the user password that goes; the master password is kept.
// Unlike in Unlock, a wrong password does not lower the attempt counter. The null test must stay
// ahead of Matches, which reads the bytes.
EFI_STATUS SecurityDrive::Disable(UINTN Which, const UINT8 *Password) {
  EFI_STATUS Result = EFI_SUCCESS;
  if (!Config_.Supported || !Enabled() || Locked_ || Frozen_ || Password == nullptr || Which > HDD_MASTER_PASSWORD ||
      !Matches(Which == HDD_USER_PASSWORD ? User_ : Master_, Password)) {
    Result = EFI_DEVICE_ERROR;
  } else {
    User_.clear();
  }
  Log(3, Which, Password, Result);
  return Result;
}

// A locked drive refuses, so callers have to unlock before freezing. Freezing a frozen drive
// succeeds again.
EFI_STATUS SecurityDrive::Freeze() {
  EFI_STATUS Result = EFI_SUCCESS;
  if (!Config_.Supported || Locked_ || Config_.FreezeFails) {
    Result = EFI_DEVICE_ERROR;
  } else {
    Frozen_ = true;
  }
  Log(4, 0, nullptr, Result);
  return Result;
}

// Tells which passwords are stored, without regard to security support or the lock. On failure the
// caller's value is left untouched.
EFI_STATUS SecurityDrive::Flags(UINT32 *Flags) {
  if (Config_.FlagsFail) {
    Log(6, 0, nullptr, EFI_DEVICE_ERROR);
    return EFI_DEVICE_ERROR;
  }
  *Flags = (Master_.empty() ? 0 : HDD_PASSWORD_FLAG_MASTER_SET) | (User_.empty() ? 0 : HDD_PASSWORD_FLAG_USER_SET);
  Log(6, 0, nullptr, EFI_SUCCESS);
  return EFI_SUCCESS;
}

// Reports the same channel that the device path carries as its SATA port, so both lead to one
// drive. This query is not logged.
EFI_STATUS SecurityDrive::WhichIde(UINT32 *Channel, UINT32 *Device) {
  *Channel = Config_.Channel;
  *Device = 0;
  return EFI_SUCCESS;
}

// Built anew from the current state at each call, so the security word follows every lock, freeze
// and password change.
std::array<uint16_t, 256> SecurityDrive::Identify() const {
  std::array<uint16_t, 256> Words{};
  Words[0] = Config_.Packet ? 0x8000 : 0x0040;
  std::string Model(Name_.begin(), Name_.begin() + HDD_NAME_CHARACTERS);
  for (size_t Word = 0; Word < 20; Word++) {
    // ATA strings put the first character of a pair in the high byte: "AB" becomes 0x4142. The
    // loop reads 40 characters, so HDD_NAME_CHARACTERS must not be smaller.
    Words[27 + Word] = (uint16_t)((uint8_t)Model[2 * Word] << 8 | (uint8_t)Model[2 * Word + 1]);
  }
  // Words 60 and 61 hold a 28-bit count and are capped, while words 100 to 103 hold all 64 bits.
  // For 0x3A386030 sectors the first pair reads 0xFFFF and 0x0FFF, and the others 0x6030, 0x3A38,
  // 0 and 0.
  Words[60] = (uint16_t)(Config_.Sectors > 0x0FFFFFFF ? 0xFFFF : Config_.Sectors);
  Words[61] = (uint16_t)(Config_.Sectors > 0x0FFFFFFF ? 0x0FFF : Config_.Sectors >> 16);
  Words[76] = Config_.SataCapabilities;
  Words[78] = Config_.SataFeatures;
  Words[83] = Config_.Lba48 ? 0x0400 : 0;
  Words[89] = Config_.EraseTime;
  for (size_t Word = 0; Word < 4; Word++) {
    Words[100 + Word] = (uint16_t)(Config_.Sectors >> (16 * Word));
  }
  Words[106] = Config_.SectorInfo;
  Words[117] = (uint16_t)Config_.LogicalSectorWords;
  Words[118] = (uint16_t)(Config_.LogicalSectorWords >> 16);
  UINT16 Security = 0;
  if (Config_.Supported) {
    // Draws on the same state as Status: a supported drive that is enabled and locked, with
    // attempts left, reads 0x0007.
    Security = 0x0001 | (Enabled() ? 0x0002 : 0) | (Locked_ ? 0x0004 : 0) | (Frozen_ ? 0x0008 : 0) |
               (Attempts_ == 0 ? 0x0010 : 0);
  }
  Words[128] = Security;
  Words[217] = Config_.Rotation;
  return Words;
}

// The ATA security commands as a drive runs them; a command other than
// ERASE UNIT ends an ERASE PREPARE.
EFI_STATUS SecurityDrive::AtaCommand(UINT8 Command, UINT8 *Data) {
  constexpr UINT8 kIdentify = 0xEC, kSetPassword = 0xF1, kErasePrepare = 0xF3, kEraseUnit = 0xF4,
                  kDisablePassword = 0xF6;
  // The flag is taken and cleared before anything can return, so a command that fails by
  // configuration ends the preparation too, and a failed erase needs a new ERASE PREPARE.
  bool Prepared = Prepared_;
  Prepared_ = false;
  if (Command == kIdentify) {
    Identifies_++;
    // Counts from one: a setting of 2 lets the first IDENTIFY through and fails the second and
    // later ones; 0 turns this off. Direct calls of Identify(), as the disk list makes them, are
    // not counted.
    if (Config_.IdentifyFailsFrom > 0 && Identifies_ >= Config_.IdentifyFailsFrom) {
      return EFI_DEVICE_ERROR;
    }
  }
  // Configured failures answer before the command touches passwords, lock or the attempt counter.
  auto Failure = Config_.CommandFailures.find(Command);
  if (Failure != Config_.CommandFailures.end()) {
    return Failure->second;
  }
  // The password block: control word, then 32 password bytes.
  UINTN Which = Data != nullptr && (Data[0] & 1) != 0 ? HDD_MASTER_PASSWORD : HDD_USER_PASSWORD;
  // Commands without data get a null password, which Set, Disable and the erase below all refuse.
  const UINT8 *Password = Data != nullptr ? Data + 2 : nullptr;
  switch (Command) {
    case kIdentify: {
      std::array<uint16_t, 256> Words = Identify();
      std::memcpy(Data, Words.data(), ATA_IDENTIFY_BYTES);
      return EFI_SUCCESS;
    }
    case kSetPassword:
      // The command reports success, yet nothing is stored and no call is logged; only a later
      // look at the security state reveals it.
      if (Config_.IgnoresSetPassword) {
        return EFI_SUCCESS;
      }
      return Set(Which, Password);
    case kErasePrepare:
      if (!Config_.Supported || Frozen_) {
        return EFI_DEVICE_ERROR;
      }
      Prepared_ = true;
      return EFI_SUCCESS;
    case kEraseUnit:
      // Locked_ is not tested, because erasing is a way out of a locked drive. Every refusal here
      // lowers the attempt counter, a missing preparation included, and the counter stops at 0.
      if (!Prepared || !Config_.Supported || Frozen_ || Password == nullptr ||
          (Which == HDD_USER_PASSWORD && User_.empty()) ||
          !Matches(Which == HDD_USER_PASSWORD ? User_ : Master_, Password)) {
        Attempts_ = Attempts_ > 0 ? Attempts_ - 1 : 0;
        return EFI_DEVICE_ERROR;
      }
      // Seconds become 100 ns ticks, so 2 seconds advance the clock by 20000000. Timers that fire
      // meanwhile still find the drive as it was before the erase.
      Platform_.events().Advance(Config_.EraseSeconds * 10000000ULL);
      // The erase takes the user password and the lock with it, while the master password remains.
      User_.clear();
      Locked_ = false;
      Erases_++;
      return EFI_SUCCESS;
    case kDisablePassword:
      return Disable(Which, Password);
    default:
      return EFI_DEVICE_ERROR;
  }
}

// ---- The disk list ----------------------------------------------------------------------

namespace {

// The record alone identifies the list. A record that belongs to no living list answers
// EFI_DEVICE_ERROR.
EFI_STATUS EFIAPI SendThunk(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block) {
  DiskDeviceList *List = DiskDeviceList::Owning(Disk);
  return List != nullptr ? List->Send(Disk, Block) : EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI PioThunk(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block, UINT8 Direction) {
  DiskDeviceList *List = DiskDeviceList::Owning(Disk);
  return List != nullptr ? List->Pio(Disk, Block, Direction) : EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI NonDataThunk(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block) {
  DiskDeviceList *List = DiskDeviceList::Owning(Disk);
  return List != nullptr ? List->NonData(Disk, Block) : EFI_DEVICE_ERROR;
}

}  // namespace

// Records_ and Drives_ run in the same order, so an index found from a record also selects its
// drive. Keep both in step when changing how records are built.
DiskDeviceList::DiskDeviceList(Firmware &Platform, const std::vector<SecurityDrive *> &Drives, PciDevice *Controller)
    : Platform_(Platform), Drives_(Drives) {
  CommandInterface_.PciIo = Controller != nullptr ? Controller->Protocol() : nullptr;
  CommandInterface_.PioDataCommand = PioThunk;
  CommandInterface_.NonDataCommand = NonDataThunk;
  for (SecurityDrive *Drive : Drives) {
    // Each record has its own allocation, so its address holds while the vector grows; the Next
    // links and the lookup in Owning depend on that.
    auto Record = std::make_unique<DISK_DEVICE_RECORD>();
    std::memset(Record.get(), 0, sizeof(DISK_DEVICE_RECORD));
    // A copy from this moment. Later changes in the drive reach a caller only through a new
    // IDENTIFY command.
    std::array<uint16_t, 256> Words = Drive->Identify();
    std::memcpy(Record->Identify, Words.data(), sizeof(Record->Identify));
    Record->Port = (UINT8)Drive->Config().Channel;
    Record->DeviceType = Drive->Config().DeviceType;
    Record->SubDevice = Drive->Config().SubDevice;
    Record->CommandInterface = &CommandInterface_;
    Records_.push_back(std::move(Record));
  }
  // Links neighbours only; the last record keeps the null Next from the memset, which ends the
  // chain. Index + 1 avoids the wrap that size() - 1 would have on an empty list.
  for (size_t Index = 0; Index + 1 < Records_.size(); Index++) {
    Records_[Index]->Next = Records_[Index + 1].get();
  }
  Interface_.Protocol.Head = Records_.empty() ? nullptr : Records_[0].get();
  Interface_.Protocol.SendCommand = SendThunk;
  Interface_.Owner = this;
  // Registered before the protocol is installed, so that a command finds its list as soon as the
  // records can be reached.
  gDiskLists.push_back(this);
  Platform_.protocols().Install(&Handle_, &gDiskDeviceListProtocolGuid, &Interface_.Protocol);
}

DiskDeviceList::~DiskDeviceList() {
  if (Handle_ != nullptr && Platform_.protocols().IsHandle(Handle_)) {
    Platform_.protocols().Uninstall(Handle_, &gDiskDeviceListProtocolGuid, &Interface_.Protocol);
  }
  // From here on, commands on this list's records no longer resolve to a list.
  gDiskLists.erase(std::remove(gDiskLists.begin(), gDiskLists.end(), this), gDiskLists.end());
}

// Compares addresses and does not read through Disk, so null or a pointer to a record already
// freed can be looked up.
DiskDeviceList *DiskDeviceList::Owning(DISK_DEVICE_RECORD *Disk) {
  for (DiskDeviceList *List : gDiskLists) {
    if (List->IndexOf(Disk) < List->Records_.size()) {
      return List;
    }
  }
  return nullptr;
}

// The record count stands for "not found", so callers must compare the result with it before
// indexing.
size_t DiskDeviceList::IndexOf(DISK_DEVICE_RECORD *Disk) const {
  for (size_t Index = 0; Index < Records_.size(); Index++) {
    if (Records_[Index].get() == Disk) {
      return Index;
    }
  }
  return Records_.size();
}

// Alters the published copy only; the drive still answers IDENTIFY from its own state. Word 128
// lies at byte 256. Index and Word are not checked and must be in range.
void DiskDeviceList::SetIdentifyWord(size_t Index, size_t Word, UINT16 Value) {
  std::memcpy(Records_[Index]->Identify + Word * 2, &Value, sizeof(Value));
}

// The last record leads back to the first, and a single record to itself, so a walk that waits for
// a null Next does not end.
void DiskDeviceList::MakeCircular() {
  if (!Records_.empty()) {
    Records_.back()->Next = Records_.front().get();
  }
}

// Only logs the block. The drive is not run, so its state stays the same and a known record gets
// EFI_SUCCESS.
EFI_STATUS DiskDeviceList::Send(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block) {
  size_t Index = IndexOf(Disk);
  if (Index >= Records_.size()) {
    return EFI_INVALID_PARAMETER;
  }
  Commands_.push_back({Index, *Block, {}, EFI_SUCCESS});
  return EFI_SUCCESS;
}

EFI_STATUS DiskDeviceList::Pio(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block, UINT8 Direction) {
  size_t Index = IndexOf(Disk);
  // Just one block of ATA_IDENTIFY_BYTES is accepted, so AtaCommand can read or fill the buffer
  // without a length of its own. Calls refused here are not logged.
  if (Index >= Records_.size() || Block == nullptr || Block->Buffer == nullptr ||
      Block->ByteCount != ATA_IDENTIFY_BYTES) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 *Data = (UINT8 *)Block->Buffer;
  std::vector<uint8_t> Sent;
  // Saved before the command runs, so the log keeps the bytes as they were sent. For other
  // directions it stays empty.
  if (Direction == ATA_DATA_OUT) {
    Sent.assign(Data, Data + ATA_IDENTIFY_BYTES);
  }
  EFI_STATUS Status = Drives_[Index]->AtaCommand(Block->Command, Data);
  Commands_.push_back({Index, *Block, std::move(Sent), Status});
  return Status;
}

// Serves commands that carry no data, such as ERASE PREPARE. The drive gets a null buffer and so
// sees no password.
EFI_STATUS DiskDeviceList::NonData(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block) {
  size_t Index = IndexOf(Disk);
  if (Index >= Records_.size() || Block == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = Drives_[Index]->AtaCommand(Block->Command, nullptr);
  Commands_.push_back({Index, *Block, {}, Status});
  return Status;
}

// Installed without an interface, so the presence of the GUID is the whole message. Handle is a
// local copy, and the return value passes on what Install left in it.
EFI_HANDLE AnnounceIdeSecurityInit(Firmware &Platform, EFI_HANDLE Handle) {
  Platform.protocols().Install(&Handle, &gIdeSecurityInitProtocolGuid, nullptr);
  return Handle;
}

}  // namespace host
