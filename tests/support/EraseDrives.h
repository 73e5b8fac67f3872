// Simulated drives for SSD Secure Erase on a platform: the data fabric and
// the three bridges its port labels look at, SATA controllers with their
// solid-state drives in the ATA driver's disk list, and NVMe controllers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/disk/NvmeController.h"
#include "host/disk/SecurityDrives.h"
#include "host/pci/PciDevice.h"

namespace host {
class Firmware;
}

namespace testing_support {

class EraseDriveBench {
 protected:
  static constexpr uint8_t kBusC = 0x10;   // behind the bridge at 0:1.1
  static constexpr uint8_t kBusA = 0x20;   // behind the bridge at 0:8.1
  static constexpr uint8_t kBusM2 = 0x30;  // behind the bridge at 0:1.2

  // Die 0's data fabric and the bridges at 0:1.1, 0:8.1 and 0:1.2.
  void AddEraseBridges(host::Firmware &Platform);
  // Removes the drives and controllers (their protocols go with them).
  void RemoveEraseDrives();

  // A SATA controller at Bus:Device.Function with its drives.
  host::DiskDeviceList &AddSata(const std::vector<host::SecurityDriveConfig> &Configs, uint8_t Bus = kBusC,
                                uint8_t Device = 0, uint8_t Function = 1);
  host::NvmeController &AddNvme(const host::NvmeControllerConfig &Config);
  // A solid-state drive with security on Port.
  static host::SecurityDriveConfig Ssd(const std::u16string &Model, UINT32 Port = 0);
  // The security commands a list's drive Index received (IDENTIFY left out).
  static std::vector<UINT8> SecurityCommands(const host::DiskDeviceList &Disks, size_t Index);

  std::vector<std::unique_ptr<host::PciDevice>> Controllers;
  std::vector<std::unique_ptr<host::SecurityDrive>> Drives;
  std::vector<std::unique_ptr<host::DiskDeviceList>> Lists;
  std::vector<std::unique_ptr<host::NvmeController>> Nvme;

 private:
  host::Firmware *Platform_ = nullptr;
};

}  // namespace testing_support
