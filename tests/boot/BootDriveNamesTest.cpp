// Boot-device display names: a hard-disk boot option shows the port or M.2
// slot of its disk and the disk's model (or that the drive is not present),
// in the engine's records only.
#include <memory>

#include "boot/BootTest.h"
#include "engine/vars/SaveValues.h"
#include "frontend/boot/BootDriveNames.h"
#include "host/drivers/Drivers.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciDevice.h"
#include "host/storage/Disk.h"
#include "protocol/DiskIo.h"

namespace boot_tests {
namespace {

constexpr UINT32 A = LOAD_OPTION_ACTIVE;

// The board's storage controllers: A at bus 3 (behind the bridge at 0:8.1),
// device 0, function 2; B where the chipset probe says (bus 7, through the
// root bus 0x10 of the chipset's die), device 0, function 2; C at bus 5
// (behind the bridge at 0:1.1), device 0, function 1.
struct Location {
  uint8_t Bus, Device, Function;
};
constexpr Location kControllerA = {3, 0, 2};
constexpr Location kControllerB = {7, 0, 2};
constexpr Location kControllerC = {5, 0, 1};
constexpr Location kAddIn = {9, 0, 0};

struct DriveSpec {
  Location Controller = kControllerC;
  Bytes PciNode;  // the controller's last node; empty: Pci(0, 0)
  Bytes Bus;      // the disk's node; empty: Sata(0)
  bool DiskInfo = true;
  uint32_t Channel = 0;
  uint32_t Device = 0;
  bool WhichIdeFails = false;
  std::u16string Model;  // what the disk's driver names it; empty: nothing
  bool FileSystem = true;
};

class BootDriveNamesTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    Bridge(0, 8, 1, kControllerA.Bus);
    Bridge(0, 1, 1, kControllerC.Bus);
    Bytes Fabric(0x210, 0);
    Fabric[0] = 0x22;
    Fabric[1] = 0x10;
    Fabric[0x84] = 0x10;  // the first die's root bus
    Fw().hardware().AddPciFunction(0, 0x18, 0, Fabric);
    Fabric[0x84] = 0;
    Fw().hardware().AddPciFunction(0, 0x18, 1, Fabric);  // the chipset on die 0
    Bridge(0x10, 8, 1, kControllerB.Bus);
  }
  void TearDown() override {
    Drives_.clear();
    BootTest::TearDown();
  }
  void Bridge(uint8_t Bus, uint8_t Device, uint8_t Function, uint8_t Secondary) {
    Bytes Config(0x20, 0);
    Config[0x19] = Secondary;
    Fw().hardware().AddPciFunction(Bus, Device, Function, Config);
  }

  struct Drive {
    std::unique_ptr<host::PciDevice> Controller;
    std::unique_ptr<host::Disk> Disk;
    std::unique_ptr<host::HostDriver> Driver;
    EFI_HANDLE Partition = nullptr;
    Bytes Signature;
  };
  // A disk with one GPT partition on a controller of its own.
  Drive &AddDrive(const DriveSpec &Spec) {
    auto Made = std::make_unique<Drive>();
    uint8_t Slot = (uint8_t)(0x10 + Drives_.size());
    Bytes ControllerPath = paths::Path(
        {paths::PciRootNode(), paths::PciNode(Slot, 1), Spec.PciNode.empty() ? paths::PciNode(0, 0) : Spec.PciNode});
    Made->Controller = std::make_unique<host::PciDevice>(Fw(), ControllerPath, Spec.Controller.Bus,
                                                         Spec.Controller.Device, Spec.Controller.Function);
    host::Disk::Options Options;
    Options.DevicePath = paths::Append(ControllerPath, {Spec.Bus.empty() ? paths::SataNode(0) : Spec.Bus});
    Options.DiskInfo = Spec.DiskInfo;
    Options.IdeChannel = Spec.Channel;
    Options.IdeDevice = Spec.Device;
    Options.WhichIdeFails = Spec.WhichIdeFails;
    Made->Disk = std::make_unique<host::Disk>(Fw(), Options);
    Made->Signature = Bytes(16, (uint8_t)(0x40 + Drives_.size()));
    Made->Partition = Made->Disk->AddPartition(1, 2, Made->Signature);
    if (Spec.FileSystem) {
      Made->Disk->AddFileSystem(Made->Partition, ::testing::TempDir());
    }
    if (!Spec.Model.empty()) {
      Made->Driver = std::make_unique<host::HostDriver>(Fw(), host::HostDriver::Options{u"Disk Driver"});
      Made->Driver->Manage(Made->Disk->Handle(), gEfiDiskIoProtocolGuid, Spec.Model);
    }
    Drives_.push_back(std::move(Made));
    return *Drives_.back();
  }
  // The short form an operating system stores: the partition's node and
  // its loader.
  static Bytes ShortPath(const Drive &Target) {
    return paths::Path({paths::HardDriveNode(1, 2, Target.Signature), paths::FileNode(u"\\EFI\\OS\\LOADER.EFI")});
  }
  std::u16string Decorated(UINT16 Number) {
    return std::u16string((const char16_t *)FindBootOption(Number)->Description);
  }

  std::vector<std::unique_ptr<Drive>> Drives_;
};

TEST_F(BootDriveNamesTest, AHardDiskOptionShowsItsPortOrSlotAndItsModel) {
  struct Case {
    const char *Name;
    DriveSpec Spec;
    const char16_t *Shown;
  } Cases[] = {
      {"a partition without a file system: the drive is gone", {kControllerC, {}, {}, true, 2, 0, false, u"M", false},
       u"OS (Drive not present)"},
      {"controller C, channel 2", {kControllerC, {}, {}, true, 2, 0, false, u"M"}, u"OS (P3: M)"},
      {"controller C without a model: the name alone", {kControllerC, {}, {}, true, 2}, u"OS"},
      {"controller A", {kControllerA, {}, {}, true, 0, 0, false, u"Samsung SSD"}, u"OS (M1: Samsung SSD)"},
      {"controller A without a model", {kControllerA}, u"M1: OS"},
      {"controller B, channel 4, without a model", {kControllerB, {}, {}, true, 4}, u"M2: OS"},
      {"controller B, channel 0", {kControllerB, {}, {}, true, 0, 0, false, u"M"}, u"OS (M3: M)"},
      {"another controller at device 0 function 0", {kAddIn, {}, {}, true, 1, 0, false, u"M"}, u"OS (M)"},
      {"another controller behind a device 2 node: a port",
       {kAddIn, paths::PciNode(2, 0), {}, true, 1, 0, false, u"M"}, u"OS (P2: M)"},
      {"no Disk Info", {kControllerC, {}, {}, false, 2, 0, false, u"M"}, u"OS (M)"},
      {"WhichIde fails: no port", {kControllerC, {}, {}, true, 2, 0, true, u"M"}, u"OS (M)"},
      // ATAPI: the port of device x 2 + channel in the port table.
      {"ATAPI device 1, channel 1", {kControllerC, {}, paths::AtapiNode(1, 1), true, 1, 1, false, u"M"},
       u"OS (P4: M)"},
      {"ATAPI device 3, channel 1: the table's last port", {kControllerC, {}, paths::AtapiNode(1, 1), true, 1, 3, false,
                                                            u"M"},
       u"OS (P1: M)"},
      {"ATAPI past the table: no port", {kControllerC, {}, paths::AtapiNode(1, 1), true, 1, 4, false, u"M"},
       u"OS (M)"},
      {"ATAPI behind a function 5 node: the second half of the table",
       {kAddIn, paths::PciNode(0, 5), paths::AtapiNode(0, 0), true, 1, 0, false, u"M"}, u"OS (P6: M)"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Drive &Target = AddDrive(C.Spec);
    PutOption("Boot", 1, A, u"OS", ShortPath(Target));
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    DecorateBootDriveNames();
    EXPECT_EQ(Decorated(1), C.Shown);
    Drives_.clear();
  }
}

TEST_F(BootDriveNamesTest, OnlyShortFormPathsToAPartitionThatIsThereAreDecorated) {
  Drive &Target = AddDrive({kControllerC, {}, {}, true, 2, 0, false, u"M"});
  PutOption("Boot", 1, A, u"Full Path", paths::Append(Target.Disk->PartitionPath(Target.Partition),
                                                      {paths::FileNode(u"\\EFI\\OS\\LOADER.EFI")}));
  PutOption("Boot", 2, A, u"Whole Disk", Target.Disk->Path());
  PutOption("Boot", 3, A, u"Elsewhere",
            paths::Path({paths::HardDriveNode(1, 2, Bytes(16, 0x99)), paths::FileNode(u"\\EFI\\OS\\LOADER.EFI")}));
  PutOption("Boot", 4, A, u"Network");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const std::u16string Before[] = {Decorated(1), Decorated(2), Decorated(3), Decorated(4)};
  DecorateBootDriveNames();
  EXPECT_EQ(Decorated(1), Before[0]) << "a full path";
  EXPECT_EQ(Decorated(2), Before[1]) << "a whole-disk path";
  EXPECT_EQ(Decorated(3), u"Elsewhere") << "no partition with that signature";
  EXPECT_EQ(Decorated(4), u"Network");
  // A whole disk's own path never counts as a partition.
  EXPECT_EQ(BootDriveNameSuffix((EFI_DEVICE_PATH_PROTOCOL *)Target.Disk->Path().data(), u"Whole"), nullptr);
}

TEST_F(BootDriveNamesTest, TheModelComesFromTheDiskOrTheFirstControllerThatManagesIt) {
  Drive &Target = AddDrive({kControllerC});
  EXPECT_EQ(GetWholeDiskHandle(Target.Partition), Target.Disk->Handle());
  EXPECT_EQ(GetWholeDiskHandle(Target.Disk->Handle()), Target.Disk->Handle());
  EXPECT_EQ(GetWholeDiskHandle(Target.Controller->Handle()), Target.Controller->Handle()) << "no Block I/O";

  CHAR16 Model[DISK_MODEL_CHARS];
  EXPECT_EQ(GetDiskModelText(Target.Partition, Model), 0u) << "no driver names it";

  // The controller's driver names the disk as its child (over a Disk I/O of
  // the controller, as the engine's naming asks), with trailing blanks.
  EFI_DISK_IO_PROTOCOL ControllerDiskIo{};
  EFI_HANDLE ControllerHandle = Target.Controller->Handle();
  ASSERT_EQ(Bs()->InstallProtocolInterface(&ControllerHandle, &gEfiDiskIoProtocolGuid, EFI_NATIVE_INTERFACE,
                                           &ControllerDiskIo),
            EFI_SUCCESS);
  {
    host::HostDriver Ahci(Fw(), {u"AHCI"});
    Ahci.ManageChild(ControllerHandle, Target.Disk->Handle(), gEfiDiskIoProtocolGuid, u"WDC Blue   ");
    EXPECT_EQ(GetDiskModelText(Target.Partition, Model), 8u);
    EXPECT_EQ(std::u16string((const char16_t *)Model), u"WDC Blue");

    // A name of the disk itself comes first, cut to 99 characters.
    host::HostDriver Own(Fw(), {u"Disk"});
    Own.Manage(Target.Disk->Handle(), gEfiDiskIoProtocolGuid, std::u16string(150, u'x'));
    EXPECT_EQ(GetDiskModelText(Target.Partition, Model), 99u);
  }
  {
    // The first controller that manages the child ends the walk, named or not.
    host::HostDriver Silent(Fw(), {u"Silent"});
    Silent.ManageChild(ControllerHandle, Target.Disk->Handle(), gEfiDiskIoProtocolGuid);
    EXPECT_EQ(GetDiskModelText(Target.Partition, Model), 0u);
  }
  Bs()->UninstallProtocolInterface(ControllerHandle, &gEfiDiskIoProtocolGuid, &ControllerDiskIo);
}

TEST_F(BootDriveNamesTest, TheSaveLeavesTheStoredDescriptionsAlone) {
  Drive &Target = AddDrive({kControllerC, {}, {}, true, 2, 0, false, u"M"});
  PutOption("Boot", 1, A, u"OS", ShortPath(Target));
  SetOrder(u"BootOrder", {1});
  Bytes Stored = this->Stored(u"Boot0001");
  UseEngineVariables();
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  DecorateBootDriveNames();
  ASSERT_EQ(Decorated(1), u"OS (P3: M)");
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_EQ(this->Stored(u"Boot0001"), Stored);
}

}  // namespace
}  // namespace boot_tests
