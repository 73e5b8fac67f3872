// The storage port texts: drives on the board's three controllers by their
// Disk Info channel and device, described from their IDENTIFY data.
#include <gtest/gtest.h>

#include <memory>

#include "host/devpath/DevicePaths.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciDevice.h"
#include "host/storage/Disk.h"
#include "tools/BoardInfoFixture.h"

namespace testing_support {
namespace {

using Bytes = std::vector<uint8_t>;
namespace paths = host::paths;

struct Location {
  uint8_t Bus, Device, Function;
};
// A behind the bridge at 0:8.1, B the chipset's (root bus 0x10 of die 0,
// its bridge at 8.1), C behind the bridge at 0:1.1.
constexpr Location kControllerA = {3, 0, 2};
constexpr Location kControllerB = {7, 0, 2};
constexpr Location kControllerC = {5, 0, 1};
constexpr Location kAddIn = {9, 0, 0};

// Tests fill this by position, so the member order matters: {"NVME 4K DRIVE", 244190646, true,
// 2048} sets Model, Sectors, Lba48 and LogicalWords. LogicalWords counts 16-bit words, so 2048
// means 4096-byte sectors.
struct IdentifySpec {
  std::string Model;
  uint64_t Sectors = 0;
  bool Lba48 = true;
  uint32_t LogicalWords = 0;  // 0: 512-byte sectors
  bool Atapi = false;
  size_t Size = 512;
};

// Builds an ATA IDENTIFY block word by word in a zeroed buffer. Size must reach the last word
// written, as nothing checks the index: word 118 ends at byte 237, so a block with LogicalWords
// set needs at least 238 bytes.
Bytes MakeIdentify(const IdentifySpec &Spec) {
  Bytes Data(Spec.Size, 0);
  auto Word = [&](size_t Index, uint16_t Value) {
    Data[2 * Index] = (uint8_t)Value;
    Data[2 * Index + 1] = (uint8_t)(Value >> 8);
  };
  std::string Model = Spec.Model;
  Model.resize(40, ' ');
  for (size_t Index = 0; Index < 20; Index++) {
    // ATA strings keep the first character of each pair in the word's high byte, and Word() stores
    // the low byte first, so "WD" becomes 0x5744 and lies in memory as "DW".
    Word(27 + Index, (uint16_t)((uint8_t)Model[2 * Index] << 8 | (uint8_t)Model[2 * Index + 1]));
  }
  // Bit 15 of word 0 marks an ATAPI device: 0x8580 has it set, 0x0040 does not.
  Word(0, Spec.Atapi ? 0x8580 : 0x0040);
  if (Spec.Lba48) {
    // Bit 10 of word 83 announces 48-bit addressing, with the sector count in words 100 to 103,
    // lowest first: 976773168 (0x3A386030) gives 0x6030, then 0x3A38.
    Word(83, 0x0400);
    for (size_t Index = 0; Index < 4; Index++) Word(100 + Index, (uint16_t)(Spec.Sectors >> (16 * Index)));
  } else {
    Word(60, (uint16_t)Spec.Sectors);
    Word(61, (uint16_t)(Spec.Sectors >> 16));
  }
  if (Spec.LogicalWords != 0) {
    // Bit 14 marks word 106 as valid, and bit 12 says that words 117 and 118 give the logical
    // sector size.
    Word(106, 0x5000);
    Word(117, (uint16_t)Spec.LogicalWords);
    Word(118, (uint16_t)(Spec.LogicalWords >> 16));
  }
  return Data;
}

class StoragePortsTest : public BoardInfoTest {
 protected:
  void SetUp() override {
    BoardInfoTest::SetUp();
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
  // Both lists hold objects built on Fw(), so they go before the base class's TearDown; left to
  // the fixture's destructor, they would be released only after it. Disks go first because their
  // paths extend the controllers' paths.
  void TearDown() override {
    Disks_.clear();
    Controllers_.clear();
    BoardInfoTest::TearDown();
  }
  void Bridge(uint8_t Bus, uint8_t Device, uint8_t Function, uint8_t Secondary) {
    Bytes Config(0x20, 0);
    Config[0x19] = Secondary;
    Fw().hardware().AddPciFunction(Bus, Device, Function, Config);
  }
  void AddDrive(Location Controller, uint32_t Channel, uint32_t Device, const Bytes &Identify,
                bool WhichIdeFails = false) {
    // The slot only keeps the device paths apart: 0x10 for the first drive, 0x11 for the second.
    // Each call makes its own controller object, even for a location already used.
    uint8_t Slot = (uint8_t)(0x10 + Controllers_.size());
    Bytes Path = paths::Path({paths::PciRootNode(), paths::PciNode(Slot, 1), paths::PciNode(0, 0)});
    Controllers_.push_back(
        std::make_unique<host::PciDevice>(Fw(), Path, Controller.Bus, Controller.Device, Controller.Function));
    host::Disk::Options Options;
    // The SATA node is the same for each drive, so the path does not tell their ports apart; the
    // Disk Info values do.
    Options.DevicePath = paths::Append(Path, {paths::SataNode(0)});
    Options.DiskInfo = true;
    Options.IdeChannel = Channel;
    Options.IdeDevice = Device;
    Options.WhichIdeFails = WhichIdeFails;
    Options.Identify = Identify;
    Disks_.push_back(std::make_unique<host::Disk>(Fw(), Options));
  }
  std::u16string Port(UINTN Index) {
    CHAR16 Text[SATA_PORT_TEXT_CHARS];
    GetSataPortText(Index, Text);
    return std::u16string((const char16_t *)Text);
  }
  static std::u16string Label(const std::u16string &Name) { return kNormal + Name + u" " + kValue; }

  std::vector<std::unique_ptr<host::PciDevice>> Controllers_;
  std::vector<std::unique_ptr<host::Disk>> Disks_;
};

TEST_F(StoragePortsTest, EachDriveIsShownAtItsPortWithItsModelAndSize) {
  AddDrive(kControllerC, 2, 0, MakeIdentify({"WDC WD5000AAKX", 976773168}));
  AddDrive(kControllerA, 4, 0, MakeIdentify({"NVME 4K DRIVE", 244190646, true, 2048}));
  AddDrive(kControllerA, 1, 3, MakeIdentify({"ON DEVICE 3", 2000000, false}));
  AddDrive(kControllerC, 0, 0, MakeIdentify({"DVD WRITER", 0, false, 0, true}));
  AddDrive(kControllerB, 0, 0, MakeIdentify({"SLOT TWO", 1953525168}));
  // Controller B's ports run backwards: channel 1 is index 7, channel 0 is index 8. The size is
  // cut, not rounded: 500118192 * 512 = 256060514304 bytes reads 256.0GB.
  AddDrive(kControllerB, 1, 0, MakeIdentify({"SLOT ONE", 500118192, true, 0, false, 1024}));
  MakeSataPortTexts();
  EXPECT_EQ(Port(0), Label(u"SATA6G_1:") + u"DVD WRITER ATAPI");
  EXPECT_EQ(Port(1), Label(u"SATA6G_2:") + u"N/A");
  EXPECT_EQ(Port(2), Label(u"SATA6G_3:") + u"WDC WD5000AAKX (500.1GB)");
  EXPECT_EQ(Port(3), Label(u"SATA6G_4:") + u"ON DEVICE 3 (1.0GB)") << "controller A: the device number";
  EXPECT_EQ(Port(6), Label(u"M.2_1:") + u"NVME 4K DRIVE (1000.2GB)") << "4096-byte logical sectors";
  EXPECT_EQ(Port(7), Label(u"KORVEL_M.2_1:") + u"SLOT ONE (256.0GB)") << "a 1024-byte IDENTIFY, asked again";
  EXPECT_EQ(Port(8), Label(u"KORVEL_M.2_2:") + u"SLOT TWO (1000.2GB)");
  // Starts non-empty to show that a refused index still leaves an empty text.
  CHAR16 Text[SATA_PORT_TEXT_CHARS] = {u'x'};
  EXPECT_EQ(GetSataPortText(9, Text), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Text[0], 0);
}

TEST_F(StoragePortsTest, DrivesElsewhereOrPastThePortsAreLeftOut) {
  // No bridge in SetUp leads to bus 9, so this drive belongs to none of the three controllers.
  AddDrive(kAddIn, 1, 0, MakeIdentify({"ADD-IN", 1000000}));
  AddDrive(kControllerC, 9, 0, MakeIdentify({"CHANNEL 9", 1000000}));
  AddDrive(kControllerA, 0, 12, MakeIdentify({"DEVICE 12", 1000000}));
  AddDrive(kControllerC, 3, 0, MakeIdentify({"NO CHANNEL", 1000000}), /*WhichIdeFails=*/true);
  AddDrive(kControllerC, 4, 0, {});  // no IDENTIFY data
  MakeSataPortTexts();
  for (UINTN Index = 0; Index < SATA_PORT_COUNT; Index++) {
    EXPECT_EQ(Port(Index).substr(Port(Index).size() - 3), u"N/A") << "port " << Index;
  }
}

TEST_F(StoragePortsTest, WithoutTheChipsetsControllerNoDriveIsDescribed) {
  // Spoils the low byte of the vendor ID, so the chipset's bus cannot be found. The drive below
  // sits on controller C and was described in the first test; here it must read N/A too.
  Fw().hardware().PciConfig(0, 0x18, 0)[0] = 0xFF;  // not the processor's data fabric
  AddDrive(kControllerC, 2, 0, MakeIdentify({"WDC WD5000AAKX", 976773168}));
  MakeSataPortTexts();
  EXPECT_EQ(Port(2), Label(u"SATA6G_3:") + u"N/A");
}

TEST_F(StoragePortsTest, AControllerInIdeModeNumbersItsPortsByDeviceAndChannel) {
  Bytes Ide(0x20, 0);
  Ide[0x0A] = 0x01;
  Fw().hardware().AddPciFunction(kControllerC.Bus, kControllerC.Device, kControllerC.Function, Ide);
  // Channel 1 alone would be index 1; in IDE mode device 1 on channel 1 is index 3.
  AddDrive(kControllerC, 1, 1, MakeIdentify({"IDE SLAVE", 1000000}));
  MakeSataPortTexts();
  EXPECT_EQ(Port(3), Label(u"SATA6G_4:") + u"IDE SLAVE (0.5GB)");
}

}  // namespace
}  // namespace testing_support
