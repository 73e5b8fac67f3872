/*
 * Builds simulated SATA and NVMe drives on one platform and owns them in the bench's vectors.
 * AddEraseBridges has to run first, since it stores the platform pointer that AddSata and AddNvme
 * dereference. Both return references to heap objects, which stay valid when more drives are added
 * and end with RemoveEraseDrives.
 */
#include "support/EraseDrives.h"

#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/pci/PciTopology.h"

namespace testing_support {

void EraseDriveBench::AddEraseBridges(host::Firmware &Platform) {
  Platform_ = &Platform;
  host::pci::AddDataFabric(Platform.hardware(), 0, 0x00);
  host::pci::AddBridge(Platform.hardware(), 0, 1, 1, kBusC, kBusC);
  host::pci::AddBridge(Platform.hardware(), 0, 8, 1, kBusA, kBusA);
  host::pci::AddBridge(Platform.hardware(), 0, 1, 2, kBusM2, kBusM2);
}

void EraseDriveBench::RemoveEraseDrives() {
  // The lists go first because they were built from raw pointers to the drives and controllers
  // cleared after them.
  Lists.clear();
  Drives.clear();
  Controllers.clear();
  Nvme.clear();
}

host::DiskDeviceList &EraseDriveBench::AddSata(const std::vector<host::SecurityDriveConfig> &Configs, uint8_t Bus,
                                               uint8_t Device, uint8_t Function) {
  // The mask keeps the low five bits of the bus for the path node: 0x10 stays 0x10, 0x20 gives 0
  // and 0x30 gives 0x10 again.
  Controllers.push_back(std::make_unique<host::PciDevice>(
      *Platform_, host::paths::Path({host::paths::PciRootNode(), host::paths::PciNode(Bus & 0x1F, Function)}), Bus,
      Device, Function));
  std::vector<host::SecurityDrive *> Members;
  for (const host::SecurityDriveConfig &Config : Configs) {
    Drives.push_back(std::make_unique<host::SecurityDrive>(*Platform_, Config));
    Members.push_back(Drives.back().get());
  }
  Lists.push_back(std::make_unique<host::DiskDeviceList>(*Platform_, Members, Controllers.back().get()));
  return *Lists.back();
}

host::NvmeController &EraseDriveBench::AddNvme(const host::NvmeControllerConfig &Config) {
  Nvme.push_back(std::make_unique<host::NvmeController>(*Platform_, Config));
  return *Nvme.back();
}

host::SecurityDriveConfig EraseDriveBench::Ssd(const std::u16string &Model, UINT32 Port) {
  host::SecurityDriveConfig Config;
  Config.Model = Model;
  Config.Channel = Port;
  return Config;
}

std::vector<UINT8> EraseDriveBench::SecurityCommands(const host::DiskDeviceList &Disks, size_t Index) {
  std::vector<UINT8> Codes;
  for (const host::DiskDeviceList::Command &Command : Disks.Commands()) {
    if (Command.Disk == Index && Command.Block.Command != 0xEC) {
      Codes.push_back(Command.Block.Command);
    }
  }
  return Codes;
}

}  // namespace testing_support
