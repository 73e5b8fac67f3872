/*
 * Simulates a disk and its partitions as UEFI handles, one Volume for each, carrying Block I/O,
 * Disk I/O and a device path. The constructor stores the settings, fills the function tables and
 * then publishes them. Callbacks get nothing but an interface pointer and work back from its
 * address to the Volume or the Impl. Reads are checked against the media and answered with zeros,
 * writes are refused. Partitions and file systems are added later to the same Impl, and the
 * destructor takes everything off in the opposite order.
 */
#include "host/storage/Disk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/storage/Storage.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskInfo.h"
#include "protocol/DiskIo.h"
#include "protocol/UsbIo.h"

namespace host {

namespace {

// One handle: the disk or a partition.
struct Volume {
  EFI_BLOCK_IO_PROTOCOL BlockIo;  // first: the interface finds its volume
  EFI_DISK_IO_PROTOCOL DiskIo;
  EFI_BLOCK_IO_MEDIA Media;
  // The published device path is this vector's own buffer, so the path must be complete before
  // Publish and must not be reassigned or grown afterwards.
  std::vector<uint8_t> Path;
  EFI_HANDLE Handle = nullptr;
  Disk::Impl *Owner = nullptr;
};

struct UsbInterface {
  EFI_USB_IO_PROTOCOL Protocol;  // first
  Disk::Impl *Owner;
};

struct DiskInfoInterface {
  EFI_DISK_INFO_PROTOCOL Protocol;  // first
  Disk::Impl *Owner;
};

}  // namespace

// Callbacks reach this object through the raw Owner pointers in the volumes and in Usb and Info,
// so it has to keep its address; the Disk holds it by unique_ptr for that reason.
struct Disk::Impl {
  Firmware &Platform;
  Disk::Options Settings;
  std::list<Volume> Volumes;  // the disk first; stable addresses
  // Owner and the function pointers are filled in only when Settings.Usb is set; the interface is
  // published on the whole disk's handle, never on a partition.
  UsbInterface Usb{};
  DiskInfoInterface Info{};
  std::vector<std::unique_ptr<DirectoryVolume>> FileSystems;
  // Shared by the disk and its partitions. Block I/O reads raise it, Disk I/O reads do not.
  unsigned Reads = 0;
  explicit Impl(Firmware &P) : Platform(P) {}
};

namespace {

Volume *VolumeOf(void *Interface) { return reinterpret_cast<Volume *>(Interface); }
// DiskIo is not the first member of Volume, so its offset has to be subtracted to get back to the
// start of the volume.
Volume *VolumeOfDiskIo(EFI_DISK_IO_PROTOCOL *This) {
  return reinterpret_cast<Volume *>(reinterpret_cast<uint8_t *>(This) - offsetof(Volume, DiskIo));
}

EFI_STATUS EFIAPI DiskReset(EFI_BLOCK_IO_PROTOCOL *, BOOLEAN) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI DiskFlush(EFI_BLOCK_IO_PROTOCOL *) { return EFI_SUCCESS; }

// Offset and size inside the media, or an error.
EFI_STATUS CheckAccess(const EFI_BLOCK_IO_MEDIA &Media, UINT32 MediaId, UINT64 Offset, UINTN Size, VOID *Buffer) {
  // The media state is tested before the arguments, so an absent medium answers EFI_NO_MEDIA
  // whatever id, range or buffer the caller gave.
  if (!Media.MediaPresent) return EFI_NO_MEDIA;
  if (MediaId != Media.MediaId) return EFI_MEDIA_CHANGED;
  if (Size != 0 && Buffer == nullptr) return EFI_INVALID_PARAMETER;
  // LastBlock is the index of the last block, hence the + 1. With the default settings it is
  // 0x1FFFFF, so Total is 0x200000 * 512 = 0x40000000 bytes.
  uint64_t Total = (Media.LastBlock + 1) * Media.BlockSize;
  // Offset is compared first so that Total - Offset cannot wrap. With Total 0x40000000, Offset
  // 0x3FFFFE00 leaves 512 bytes: a Size of 512 passes and 1024 is refused. Offset equal to Total
  // passes only with Size 0.
  if (Offset > Total || Size > Total - Offset) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DiskReadBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, VOID *Buffer) {
  Volume *Target = VolumeOf(This);
  // Only whole blocks can be read here: with 512-byte blocks a Size of 1000 leaves 488 over and is
  // refused, before the media is even looked at. DiskReadDisk has no such limit.
  if (Size % Target->Media.BlockSize != 0) return EFI_BAD_BUFFER_SIZE;
  EFI_STATUS Status = CheckAccess(Target->Media, MediaId, Lba * Target->Media.BlockSize, Size, Buffer);
  if (EFI_ERROR(Status)) return Status;
  // Counted after the checks, so a refused read leaves BlockReads unchanged.
  Target->Owner->Reads++;
  std::memset(Buffer, 0, Size);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DiskWriteBlocks(EFI_BLOCK_IO_PROTOCOL *, UINT32, EFI_LBA, UINTN, const VOID *) {
  return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI DiskReadDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN Size, VOID *Buffer) {
  Volume *Target = VolumeOfDiskIo(This);
  EFI_STATUS Status = CheckAccess(Target->Media, MediaId, Offset, Size, Buffer);
  if (!EFI_ERROR(Status) && Size != 0) std::memset(Buffer, 0, Size);
  return Status;
}

EFI_STATUS EFIAPI DiskWriteDisk(EFI_DISK_IO_PROTOCOL *, UINT32, UINT64, UINTN, const VOID *) {
  return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI UsbGetDeviceDescriptor(EFI_USB_IO_PROTOCOL *This, EFI_USB_DEVICE_DESCRIPTOR *Descriptor) {
  if (This == nullptr || Descriptor == nullptr) return EFI_INVALID_PARAMETER;
  const Disk::UsbDevice &Device = reinterpret_cast<UsbInterface *>(This)->Owner->Settings.UsbDescriptor;
  std::memset(Descriptor, 0, sizeof(*Descriptor));
  Descriptor->Length = sizeof(*Descriptor);
  Descriptor->DescriptorType = 1;
  Descriptor->BcdUSB = 0x0200;
  Descriptor->DeviceClass = Device.Class;
  Descriptor->DeviceSubClass = Device.SubClass;
  Descriptor->DeviceProtocol = Device.Protocol;
  Descriptor->MaxPacketSize0 = 64;
  Descriptor->IdVendor = Device.Vendor;
  Descriptor->IdProduct = Device.Product;
  // String index 3 is the one UsbGetStringDescriptor answers to, so the two must change together.
  // Index 0 tells the caller that there is no serial number.
  Descriptor->StrSerialNumber = Device.Serial.empty() ? 0 : 3;
  Descriptor->NumConfigurations = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UsbGetSupportedLanguages(EFI_USB_IO_PROTOCOL *This, UINT16 **Table, UINT16 *TableSize) {
  if (This == nullptr || Table == nullptr || TableSize == nullptr) return EFI_INVALID_PARAMETER;
  // Table will point straight into the disk's settings, which is why the reference is not const.
  // The caller must not free it, and it lasts no longer than the Disk. The size is in bytes: one
  // language gives 2.
  Disk::UsbDevice &Device = reinterpret_cast<UsbInterface *>(This)->Owner->Settings.UsbDescriptor;
  if (Device.Languages.empty()) return EFI_UNSUPPORTED;
  *Table = Device.Languages.data();
  *TableSize = (UINT16)(Device.Languages.size() * sizeof(UINT16));
  return EFI_SUCCESS;
}

// The serial number (string 3) in a supported language, in pool memory.
EFI_STATUS EFIAPI UsbGetStringDescriptor(EFI_USB_IO_PROTOCOL *This, UINT16 Language, UINT8 Id, CHAR16 **String) {
  if (This == nullptr || String == nullptr) return EFI_INVALID_PARAMETER;
  Disk::Impl *Owner = reinterpret_cast<UsbInterface *>(This)->Owner;
  const Disk::UsbDevice &Device = Owner->Settings.UsbDescriptor;
  // An empty language list leaves Known false, so every string request then ends in EFI_NOT_FOUND.
  bool Known = false;
  for (uint16_t Supported : Device.Languages) Known = Known || Supported == Language;
  if (!Known || Id != 3 || Device.Serial.empty()) return EFI_NOT_FOUND;
  // The terminator is counted and copied too: a serial of 10 characters takes (10 + 1) * 2 = 22
  // bytes. The copy belongs to the caller, unlike the language table.
  size_t Size = (Device.Serial.size() + 1) * sizeof(CHAR16);
  CHAR16 *Copy = nullptr;
  if (EFI_ERROR(Owner->Platform.pool().Allocate(EfiBootServicesData, Size, (void **)&Copy))) return EFI_OUT_OF_RESOURCES;
  std::memcpy(Copy, Device.Serial.c_str(), Size);
  *String = Copy;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DiskInfoUnsupported(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI DiskInfoNoSense(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *, UINT8 *) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI DiskInfoIdentify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
  const std::vector<uint8_t> &Identify = reinterpret_cast<DiskInfoInterface *>(This)->Owner->Settings.Identify;
  if (Identify.empty()) return EFI_UNSUPPORTED;
  if (Size == nullptr) return EFI_INVALID_PARAMETER;
  // The size test comes before the test of Data, so a caller can ask for the size with a null Data
  // and *Size 0: for 512 bytes of data it gets EFI_BUFFER_TOO_SMALL and 512.
  if (*Size < Identify.size()) {
    *Size = (UINT32)Identify.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Data == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(Data, Identify.data(), Identify.size());
  *Size = (UINT32)Identify.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DiskInfoWhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device) {
  const Disk::Options &Settings = reinterpret_cast<DiskInfoInterface *>(This)->Owner->Settings;
  // Tested before the pointers, so a disk set to fail answers EFI_UNSUPPORTED even to null
  // arguments.
  if (Settings.WhichIdeFails) return EFI_UNSUPPORTED;
  if (Channel == nullptr || Device == nullptr) return EFI_INVALID_PARAMETER;
  *Channel = Settings.IdeChannel;
  *Device = Settings.IdeDevice;
  return EFI_SUCCESS;
}

// Fills the tables of one volume from the owner's settings, which must therefore be stored
// already. Path and Handle are left alone: the caller sets Path, and Publish deals with the
// handle.
void InitVolume(Volume &Target, Disk::Impl *Owner, uint64_t Blocks, bool Partition) {
  std::memset(&Target.BlockIo, 0, sizeof(Target.BlockIo));
  std::memset(&Target.Media, 0, sizeof(Target.Media));
  Target.Owner = Owner;
  // The id never changes, not even when SetMediaPresent takes the medium out and puts it back, so
  // callers holding the old id can read again afterwards.
  Target.Media.MediaId = 1;
  Target.Media.RemovableMedia = Owner->Settings.Removable;
  Target.Media.MediaPresent = Owner->Settings.MediaPresent;
  Target.Media.LogicalPartition = Partition;
  Target.Media.ReadOnly = TRUE;
  Target.Media.BlockSize = Owner->Settings.BlockSize;
  // A count of 0 would wrap to the largest block number, so it is held at 0, which describes a
  // single block.
  Target.Media.LastBlock = Blocks == 0 ? 0 : Blocks - 1;
  Target.BlockIo.Revision = 0x00010000;
  Target.BlockIo.Media = &Target.Media;
  Target.BlockIo.Reset = DiskReset;
  Target.BlockIo.ReadBlocks = DiskReadBlocks;
  Target.BlockIo.WriteBlocks = DiskWriteBlocks;
  Target.BlockIo.FlushBlocks = DiskFlush;
  Target.DiskIo.Revision = EFI_DISK_IO_PROTOCOL_REVISION;
  Target.DiskIo.ReadDisk = DiskReadDisk;
  Target.DiskIo.WriteDisk = DiskWriteDisk;
}

// Used both to publish and to withdraw a volume, so the two lists name the same interfaces with
// the same pointers.
std::vector<std::pair<const EFI_GUID *, void *>> VolumeProtocols(Volume &Target) {
  return {{&gEfiBlockIoProtocolGuid, &Target.BlockIo},
          {&gEfiDiskIoProtocolGuid, &Target.DiskIo},
          {&gEfiDevicePathProtocolGuid, Target.Path.data()}};
}

void Publish(Firmware &Platform, Volume &Target, const std::vector<std::pair<const EFI_GUID *, void *>> &Extra) {
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = VolumeProtocols(Target);
  Pairs.insert(Pairs.end(), Extra.begin(), Extra.end());
  // A failure ends the process, so the code after Publish can rely on the handle being set up.
  if (EFI_ERROR(Platform.protocols().InstallMultiple(&Target.Handle, Pairs))) {
    std::fprintf(stderr, "host: a disk could not be published\n");
    std::abort();
  }
}

}  // namespace

Disk::Disk(Firmware &Platform, Options Settings) : Platform_(Platform), P_(std::make_unique<Impl>(Platform)) {
  if (Settings.BlockSize == 0) Settings.BlockSize = 512;
  if (Settings.DevicePath.empty()) Settings.DevicePath = paths::PciDevicePath(0x17, paths::SataNode(0));
  // The settings must be in the Impl before InitVolume reads them through the owner and before any
  // callback can run.
  P_->Settings = std::move(Settings);
  Volume &Whole = P_->Volumes.emplace_back();
  InitVolume(Whole, P_.get(), P_->Settings.BlockCount, false);
  // The path is copied in before Publish, since the address of its buffer is what gets installed.
  Whole.Path = P_->Settings.DevicePath;
  std::vector<std::pair<const EFI_GUID *, void *>> Extra;
  if (P_->Settings.Usb) {
    P_->Usb.Owner = P_.get();
    P_->Usb.Protocol.UsbGetDeviceDescriptor = UsbGetDeviceDescriptor;
    P_->Usb.Protocol.UsbGetSupportedLanguages = UsbGetSupportedLanguages;
    P_->Usb.Protocol.UsbGetStringDescriptor = UsbGetStringDescriptor;
    Extra.push_back({&gEfiUsbIoProtocolGuid, &P_->Usb.Protocol});
  }
  if (P_->Settings.DiskInfo) {
    P_->Info.Owner = P_.get();
    P_->Info.Protocol.Interface = gEfiDiskInfoAhciInterfaceGuid;
    P_->Info.Protocol.Inquiry = DiskInfoUnsupported;
    P_->Info.Protocol.Identify = DiskInfoIdentify;
    P_->Info.Protocol.SenseData = DiskInfoNoSense;
    P_->Info.Protocol.WhichIde = DiskInfoWhichIde;
    Extra.push_back({&gEfiDiskInfoProtocolGuid, &P_->Info.Protocol});
  }
  Publish(Platform_, Whole, Extra);
}

Disk::~Disk() {
  // File systems go first, while the handles they sit on still carry the disk's own protocols.
  // Their destructors make their own check for a living platform.
  P_->FileSystems.clear();
  // Exists is asked before Current, and a different current platform counts as gone, because this
  // disk's handles mean nothing there.
  if (!Firmware::Exists() || &Firmware::Current() != &Platform_) {
    return;
  }
  // Partitions before the disk.
  for (auto It = P_->Volumes.rbegin(); It != P_->Volumes.rend(); ++It) {
    std::vector<std::pair<const EFI_GUID *, void *>> Pairs = VolumeProtocols(*It);
    // USB I/O and Disk Info were added to the whole disk alone, so they join the list only for the
    // first volume, under the same settings that installed them.
    if (&*It == &P_->Volumes.front() && P_->Settings.Usb) Pairs.push_back({&gEfiUsbIoProtocolGuid, &P_->Usb.Protocol});
    if (&*It == &P_->Volumes.front() && P_->Settings.DiskInfo) {
      Pairs.push_back({&gEfiDiskInfoProtocolGuid, &P_->Info.Protocol});
    }
    Platform_.protocols().UninstallMultiple(It->Handle, Pairs);
  }
}

EFI_HANDLE Disk::Handle() const { return P_->Volumes.front().Handle; }
const std::vector<uint8_t> &Disk::Path() const { return P_->Volumes.front().Path; }

// Every partition gets half of the disk's blocks, whatever its number: 0x100000 of the default
// 0x200000. Its path is the disk's path with the hard-drive node appended. Adding to the list
// leaves the disk and earlier partitions where they are, so published pointers stay valid.
EFI_HANDLE Disk::AddPartition(uint32_t Number, uint8_t SignatureType, const std::vector<uint8_t> &Signature) {
  uint64_t Blocks = P_->Settings.BlockCount / 2;
  Volume &Part = P_->Volumes.emplace_back();
  InitVolume(Part, P_.get(), Blocks, true);
  Part.Path = paths::Append(Path(), {paths::HardDriveNode(Number, SignatureType, Signature, 2048, Blocks)});
  Publish(Platform_, Part, {});
  return Part.Handle;
}

const std::vector<uint8_t> &Disk::PartitionPath(EFI_HANDLE Partition) const {
  // The whole disk is in the list too, so its own handle finds its path here. An unknown handle
  // falls through to the disk's path as well.
  for (const Volume &Part : P_->Volumes) {
    if (Part.Handle == Partition) return Part.Path;
  }
  return Path();
}

void Disk::AddFileSystem(EFI_HANDLE Target, const std::string &Directory) {
  // Passing a handle as the last argument picks the DirectoryVolume constructor that installs on
  // an existing device. The volume is owned here and goes away with the disk.
  P_->FileSystems.push_back(std::make_unique<DirectoryVolume>(Platform_, Directory, u"DISK", Target));
}

void Disk::SetMediaPresent(bool Present) {
  // Kept in the settings as well, so that a partition added later starts in the same state. The
  // published Block I/O tables point at these Media records, so the change shows at once without
  // reinstalling anything.
  P_->Settings.MediaPresent = Present;
  for (Volume &Part : P_->Volumes) Part.Media.MediaPresent = Present;
}

unsigned Disk::BlockReads() const { return P_->Reads; }

}  // namespace host
