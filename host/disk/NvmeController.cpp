/*
 * Plays an NVMe controller to code that talks to it through the pass-through protocol.
 * Construction adds the PCI function to the board and installs a marker and the pass-through
 * interface on that function's handle. Calls arrive at the thunks, which find the controller from
 * the protocol pointer and forward to NextNamespace or PassThru. PassThru checks the packet, hands
 * admin commands to Identify or Format and logs the outcome. Format changes the namespace settings
 * held in Config_, so a later Identify reports the new LBA format.
 */
#include "host/disk/NvmeController.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/pci/PciTopology.h"

namespace host {

namespace {

// The event clock counts in units of 100 ns, the same unit as CommandTimeout.
constexpr uint64_t kTicksPerSecond = 10000000;

// The cast works because Protocol is the first member of Interface, so both share one address;
// moving it would make Owner read the wrong bytes.
NvmeController *Owner(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This) {
  return reinterpret_cast<NvmeController::Interface *>(This)->Owner;
}

// Event is not forwarded: the command has run to its end, including any format time, when this
// returns.
EFI_STATUS EFIAPI PassThruThunk(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This, UINT32 NamespaceId,
                                EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET *Packet, EFI_EVENT Event) {
  return This == nullptr ? EFI_INVALID_PARAMETER : Owner(This)->PassThru(NamespaceId, Packet);
}

EFI_STATUS EFIAPI NextNamespaceThunk(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This, UINT32 *NamespaceId) {
  return This == nullptr ? EFI_INVALID_PARAMETER : Owner(This)->NextNamespace(NamespaceId);
}

EFI_STATUS EFIAPI BuildDevicePathUnsupported(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This, UINT32 NamespaceId,
                                             EFI_DEVICE_PATH_PROTOCOL **DevicePath) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI GetNamespaceUnsupported(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This,
                                          EFI_DEVICE_PATH_PROTOCOL *DevicePath, UINT32 *NamespaceId) {
  return EFI_UNSUPPORTED;
}

// The controller's path: below the root, a bridge stand-in per bus and the
// function itself, so that controllers on different buses never share one.
std::vector<uint8_t> ControllerPath(const NvmeControllerConfig &Config) {
  // A bus number has 8 bits, split into 5 for the device and 3 for the function of the bridge
  // node. Bus 0x05 gives Pci(5,0) and bus 0x25 gives Pci(5,1).
  return paths::Path({paths::PciRootNode(), paths::PciNode((uint8_t)(Config.Bus & 0x1F), (uint8_t)(Config.Bus >> 5)),
                      paths::PciNode(Config.Device, Config.Function)});
}

void Put16(UINT8 *Data, size_t Offset, uint16_t Value) { std::memcpy(Data + Offset, &Value, sizeof(Value)); }

}  // namespace

// Works on its own copy of Config, so formats done here do not reach the caller's structure. Pci_
// is built before the body runs, which is why its handle can be used below.
NvmeController::NvmeController(Firmware &Platform, const NvmeControllerConfig &Config)
    : Platform_(Platform),
      Config_(Config),
      Pci_(Platform, ControllerPath(Config), Config.Bus, Config.Device, Config.Function) {
  pci::AddEndpoint(Platform.hardware(), Config.Bus, Config.Device, Config.Function, Config.Vendor, Config.DeviceId,
                   pci::kMassStorageClass, 0x08);
  pci::SetSubsystem(Platform.hardware(), Config.Bus, Config.Device, Config.Function, Config.SubsystemVendor,
                    Config.Subsystem);
  Interface_.Protocol.Mode = &Mode_;
  Interface_.Protocol.PassThru = PassThruThunk;
  Interface_.Protocol.GetNextNamespace = NextNamespaceThunk;
  Interface_.Protocol.BuildDevicePath = BuildDevicePathUnsupported;
  Interface_.Protocol.GetNamespace = GetNamespaceUnsupported;
  Interface_.Owner = this;
  // InstallMultiple takes the handle by address; starting from the PCI function's handle puts both
  // protocols beside its PCI I/O.
  EFI_HANDLE Handle = Pci_.Handle();
  if (EFI_ERROR(Platform_.protocols().InstallMultiple(
          &Handle, {{&gNvmeControllerProtocolGuid, &Marker_}, {&gEfiNvmExpressPassThruProtocolGuid, &Interface_.Protocol}}))) {
    std::fprintf(stderr, "host: an NVMe controller could not be published\n");
    std::abort();
  }
}

NvmeController::~NvmeController() {
  // The controller may outlive its firmware, or a new firmware may have taken over. Protocols are
  // removed only while the instance they were installed in is the current one, and Exists is asked
  // before Current.
  if (Firmware::Exists() && &Firmware::Current() == &Platform_) {
    Platform_.protocols().UninstallMultiple(
        Pci_.Handle(),
        {{&gNvmeControllerProtocolGuid, &Marker_}, {&gEfiNvmExpressPassThruProtocolGuid, &Interface_.Protocol}});
  }
}

// Gives the first entry with this id, or null. The pointer leads into Config_, so it stays good as
// long as the namespace vector is not resized.
NvmeNamespaceConfig *NvmeController::Find(uint32_t Nsid) {
  for (NvmeNamespaceConfig &Namespace : Config_.Namespaces) {
    if (Namespace.Id == Nsid) {
      return &Namespace;
    }
  }
  return nullptr;
}

// Uses find instead of operator[], so asking about a namespace that had no format answers 0
// without adding an entry.
int NvmeController::Formats(uint32_t Nsid) const {
  auto It = Formats_.find(Nsid);
  return It == Formats_.end() ? 0 : It->second;
}

uint8_t NvmeController::FormattedLba(uint32_t Nsid) const {
  for (const NvmeNamespaceConfig &Namespace : Config_.Namespaces) {
    if (Namespace.Id == Nsid) {
      return Namespace.FormattedLba;
    }
  }
  // Unknown namespace. Format stores values from 0 to 15 only, so 0xFF cannot be mistaken for its
  // result.
  return 0xFF;
}

// With ids 1 and 2 the walk goes 0xFFFFFFFF to 1, 1 to 2, then WalkEnd with the id left at 2. An
// id that is not in the list also ends the walk.
EFI_STATUS NvmeController::NextNamespace(UINT32 *Nsid) {
  if (Nsid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Config_.Namespaces.empty()) {
    return Config_.WalkEnd;
  }
  if (*Nsid == 0xFFFFFFFF) {
    *Nsid = Config_.Namespaces.front().Id;
    return EFI_SUCCESS;
  }
  // In this mode a caller that waits for WalkEnd does not get it and must notice the repeated id
  // itself.
  if (Config_.WalkRepeats) {
    return EFI_SUCCESS;  // the same id again
  }
  for (size_t Index = 0; Index + 1 < Config_.Namespaces.size(); Index++) {
    if (Config_.Namespaces[Index].Id == *Nsid) {
      *Nsid = Config_.Namespaces[Index + 1].Id;
      return EFI_SUCCESS;
    }
  }
  return Config_.WalkEnd;
}

// Data must hold NVME_IDENTIFY_BYTES, which PassThru checks beforehand. The buffer is cleared
// first, so a failed identify leaves zeros and not the caller's old content.
EFI_STATUS NvmeController::Identify(UINT32 Nsid, UINT32 Cns, UINT8 *Data) {
  std::memset(Data, 0, NVME_IDENTIFY_BYTES);
  if (Cns == NVME_IDENTIFY_CONTROLLER) {
    if (Config_.ControllerIdentifyNeedsNsidZero && Nsid != 0) {
      return EFI_DEVICE_ERROR;
    }
    std::string Model = Config_.Model;
    // The model field is 40 bytes, padded with spaces and without a terminator. The default name's
    // 12 characters get 28 spaces; a longer name is cut.
    Model.resize(40, ' ');
    std::memcpy(Data + 24, Model.data(), 40);
    Put16(Data, 256, Config_.Oacs);
    Data[524] = Config_.Fna;
    return EFI_SUCCESS;
  }
  if (Cns != NVME_IDENTIFY_NAMESPACE) {
    return EFI_UNSUPPORTED;
  }
  NvmeNamespaceConfig *Namespace = Find(Nsid);
  if (Namespace == nullptr || Namespace->IdentifyFails) {
    return EFI_DEVICE_ERROR;
  }
  std::memcpy(Data + 0, &Namespace->Capacity, 8);  // NSZE
  std::memcpy(Data + 8, &Namespace->Capacity, 8);  // NCAP
  // The LBA format table has room for 64 entries of 4 bytes from offset 128, so further sizes are
  // dropped.
  size_t Formats = Namespace->LbaDataSizes.size() > 64 ? 64 : Namespace->LbaDataSizes.size();
  // NLBAF is the count less one: the two default formats give 1. An empty list also gives 0, since
  // 0 - 1 would wrap to 255.
  Data[25] = (uint8_t)(Formats == 0 ? 0 : Formats - 1);
  Data[26] = Namespace->FormattedLba & 0x0F;
  for (size_t Format = 0; Format < Formats; Format++) {
    // The data size is byte 2 of an entry, as a power of two. Format 1 of the default list writes
    // 12 at offset 134, meaning 4096-byte blocks.
    Data[128 + 4 * Format + 2] = Namespace->LbaDataSizes[Format];
  }
  return EFI_SUCCESS;
}

// An unknown namespace or a controller without OACS bit 1 is refused before any time passes on the
// clock.
EFI_STATUS NvmeController::Format(UINT32 Nsid, UINT32 Cdw10, UINT64 Timeout) {
  if ((Config_.Oacs & 0x0002) == 0 || Find(Nsid) == nullptr) {
    return EFI_DEVICE_ERROR;
  }
  uint64_t Duration = Config_.FormatSeconds * kTicksPerSecond;
  // A time-out of 0 means no limit, and one equal to the duration is enough. With the default 20
  // seconds the duration is 200000000 ticks; a shorter limit uses up just that limit and changes
  // no namespace.
  if (Timeout != 0 && Timeout < Duration) {
    Platform_.events().Advance(Timeout);
    return EFI_TIMEOUT;
  }
  // Time passes before the result is applied, so timers that fire during the format still see the
  // old LBA format.
  Platform_.events().Advance(Duration);
  // A configured failure costs the full format time but leaves formats and counts as they were.
  if (EFI_ERROR(Config_.FormatStatus)) {
    return Config_.FormatStatus;
  }
  for (NvmeNamespaceConfig &Namespace : Config_.Namespaces) {
    // With FNA bit 0 set, one command raises the count of every namespace, not only that of the
    // one addressed.
    if (Namespace.Id == Nsid || (Config_.Fna & 0x01) != 0) {
      Namespace.FormattedLba = Cdw10 & 0x0F;
      Formats_[Namespace.Id]++;
    }
  }
  return EFI_SUCCESS;
}

// Once the three pointers are present, the command is logged whatever its outcome, so refused
// commands show up in Commands() too. A packet without them is refused and not logged.
EFI_STATUS NvmeController::PassThru(UINT32 Nsid, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET *Packet) {
  if (Packet == nullptr || Packet->NvmeCmd == nullptr || Packet->NvmeCompletion == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_NVM_EXPRESS_COMMAND &Command = *Packet->NvmeCmd;
  // The opcode is the low byte of Cdw0; the cast drops the bits above it.
  uint8_t Opcode = (uint8_t)Command.Cdw0;
  EFI_STATUS Status;
  // The namespace id comes twice, as an argument and inside the command, and both must agree.
  if (Packet->QueueType != NVME_ADMIN_QUEUE || Command.Nsid != Nsid) {
    Status = EFI_INVALID_PARAMETER;
  } else if (Opcode == NVME_ADMIN_IDENTIFY) {
    // Cdw10 selects the identify structure, so the command is refused unless its flags declare
    // that word valid.
    Status = (Packet->TransferBuffer == nullptr || Packet->TransferLength < NVME_IDENTIFY_BYTES ||
              (Command.Flags & CDW10_VALID) == 0)
                 ? EFI_INVALID_PARAMETER
                 : Identify(Nsid, Command.Cdw10, (UINT8 *)Packet->TransferBuffer);
  } else if (Opcode == NVME_ADMIN_FORMAT_NVM) {
    Status = (Command.Flags & CDW10_VALID) == 0 ? EFI_INVALID_PARAMETER
                                                : Format(Nsid, Command.Cdw10, Packet->CommandTimeout);
  } else {
    Status = EFI_UNSUPPORTED;
  }
  Commands_.push_back({Opcode, Command.Nsid, Command.Flags, Command.Cdw10, Packet->CommandTimeout, Packet->QueueType,
                       Packet->TransferLength, Status});
  return Status;
}

}  // namespace host
