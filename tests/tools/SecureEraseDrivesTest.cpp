// SSD Secure Erase's drive side over simulated drives: the discovery of
// NVMe namespaces and SATA solid-state drives with their labels, sizes and
// security, the erase commands each drive gets, and the progress count.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/disk/NvmeController.h"
#include "host/disk/SecurityDrives.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciTopology.h"
#include "host/rt/Variables.h"
#include "support/EraseDrives.h"
#include "tools/ToolsTest.h"
#include "guid/BoardVariables.h"
#include "tools/erase/EraseDrives.h"
#include "tools/erase/SecureErase.h"

namespace testing_support {
namespace {

// A test first adds simulated drives, then calls Discover, which links what it finds into List,
// and then erases entries of that list. The commands recorded by the simulated controllers show
// what was really sent.
class SecureEraseDrivesTest : public ToolsTest, public EraseDriveBench {
 protected:
  host::Hardware &Board() { return Fw().hardware(); }
  void SetUp() override {
    ToolsTest::SetUp();
    // Port labels are derived from the bridges, so these must stand before discovery runs.
    AddEraseBridges(Fw());
  }
  void TearDown() override {
    // The list goes before the simulated drives it was discovered on. The kept password is state
    // of the erase code, not of the fixture, and would otherwise reach the next test.
    SecureEraseFreeDrives(&List);
    SecureEraseForgetPassword();
    RemoveEraseDrives();
    ToolsTest::TearDown();
  }

  // A failed ASSERT leaves this helper but not the test that called it, so a test still has to
  // check the list before it indexes into it.
  void Discover() { ASSERT_EQ(SecureEraseDiscover(&List), EFI_SUCCESS); }
  std::vector<ERASABLE_DRIVE *> Listed() {
    std::vector<ERASABLE_DRIVE *> All;
    for (ERASABLE_DRIVE *Drive = List.First; Drive != nullptr; Drive = Drive->Next) {
      All.push_back(Drive);
    }
    return All;
  }
  // A wrong count is reported without stopping the test, and an empty list gives null.
  ERASABLE_DRIVE *Only() {
    EXPECT_EQ(List.Count, 1u);
    return List.First;
  }
  ERASABLE_DRIVE_LIST List{};
};

std::string Text(const CHAR16 *Value) { return host::ToAscii(Value); }

TEST_F(SecureEraseDrivesTest, DiscoveryListsNamespacesThenSolidStateDrives) {
  host::NvmeControllerConfig Two;
  Two.Model = "TWO SPACES";
  // A namespace is given as its id, block count, block sizes as powers of two, and the index of
  // the format in use. The second one uses format 1, so 2000000 blocks of 4096 bytes are 8.192 GB,
  // shown as 8.1GB: decimal units, cut and not rounded.
  Two.Namespaces = {{1, 1000000000, {9}, 0}, {2, 2000000, {9, 12}, 1}};
  AddNvme(Two);
  host::NvmeControllerConfig NoFormat;
  NoFormat.Model = "NO FORMAT";
  // Without the Format NVM bit in OACS the drive is still listed, but as Not Supported.
  NoFormat.Oacs = 0;
  NoFormat.Bus = 0x06;
  AddNvme(NoFormat);
  host::NvmeControllerConfig Faulty;  // namespace 1 does not identify; 3 does
  Faulty.Model = "FAULTY";
  Faulty.Bus = 0x07;
  Faulty.Namespaces = {{1, 100, {9}, 0, true}, {3, 1953525168, {9}, 0}};
  AddNvme(Faulty);

  // Three of the six SATA drives must be left out: the one with a rotation rate, the optical
  // device and the one behind a multiplier. Missing or frozen security does not hide a drive, it
  // just changes its status.
  host::SecurityDriveConfig Rotating = Ssd(u"SPINNING DISK", 1);
  Rotating.Rotation = 7200;
  host::SecurityDriveConfig NoSecurity = Ssd(u"PLAIN SSD", 2);
  NoSecurity.Supported = false;
  host::SecurityDriveConfig Optical = Ssd(u"OPTICAL", 3);
  Optical.DeviceType = 5;
  host::SecurityDriveConfig Behind = Ssd(u"BEHIND A MULTIPLIER", 4);
  Behind.SubDevice = 1;
  host::SecurityDriveConfig Frozen = Ssd(u"FROZEN SSD", 5);
  Frozen.Frozen = true;
  AddSata({Ssd(u"SATA SSD", 0), Rotating, NoSecurity, Optical, Behind, Frozen});
  Discover();

  struct Row {
    std::string Model, Status, Capacity;
    bool Nvme;
  };
  // Rows stand in discovery order: the NVMe namespaces by controller, then the SATA drives. The
  // faulty controller gives one row, for namespace 3, because a namespace that fails to identify
  // is skipped without ending the walk.
  const Row Wanted[] = {
      {"TWO SPACES", "Ready", "512.0GB", true},    {"TWO SPACES", "Ready", "8.1GB", true},
      {"NO FORMAT", "Not Supported", "500.1GB", true}, {"FAULTY", "Ready", "1000.2GB", true},
      {"SATA SSD", "Ready", "500.1GB", false},     {"PLAIN SSD", "Not Supported", "500.1GB", false},
      {"FROZEN SSD", "Frozen", "500.1GB", false},
  };
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), ARRAY_SIZE(Wanted));
  for (size_t Index = 0; Index < All.size(); Index++) {
    SCOPED_TRACE(Index);
    std::string Model = Text(All[Index]->Model);
    EXPECT_EQ(Model.size(), 40u) << "padded with blanks";
    // The model is compared as a prefix because the blanks that pad it to 40 characters follow it.
    EXPECT_EQ(Model.substr(0, Wanted[Index].Model.size()), Wanted[Index].Model);
    EXPECT_EQ(Text(All[Index]->Status), Wanted[Index].Status);
    EXPECT_EQ(Text(All[Index]->Capacity), Wanted[Index].Capacity);
    EXPECT_EQ(All[Index]->Nvme, Wanted[Index].Nvme ? 1 : 0);
  }
  EXPECT_EQ(Text(All[0]->PortLabel), Text(All[1]->PortLabel)) << "one controller, one port";
  EXPECT_EQ(All[0]->NamespaceId, 1u);
  EXPECT_EQ(All[1]->NamespaceId, 2u);
  EXPECT_EQ(All[0]->ControllerNamespaces, 2u);
  EXPECT_EQ(All[3]->NamespaceId, 3u);
  // Discovery only identifies.
  for (const host::DiskDeviceList::Command &Command : Lists[0]->Commands()) {
    // 0xEC is IDENTIFY DEVICE, which changes nothing on the drive.
    EXPECT_EQ(Command.Block.Command, 0xEC);
  }
  for (const auto &Controller : Nvme) {
    for (const host::NvmeCommandRecord &Command : Controller->Commands()) {
      EXPECT_EQ(Command.Opcode, NVME_ADMIN_IDENTIFY);
      // The UEFI NVMe pass-through counts in units of 100 ns, so this is half a second for each
      // identify.
      EXPECT_EQ(Command.Timeout, 5000000u);
    }
  }
}

TEST_F(SecureEraseDrivesTest, BrokenNamespaceWalksEnd) {
  host::NvmeControllerConfig Repeats;
  // A walk that hands out the same namespace again would loop forever unless discovery stops when
  // the id does not advance.
  Repeats.WalkRepeats = true;
  Repeats.Namespaces = {{1}, {2}};
  AddNvme(Repeats);
  host::NvmeControllerConfig Fails;
  Fails.Bus = 0x06;
  // The walk ends with a device error here. The namespace found before it must stay in the list.
  Fails.WalkEnd = EFI_DEVICE_ERROR;
  AddNvme(Fails);
  host::NvmeControllerConfig Retry;  // answers Identify Controller only for id 0
  Retry.Bus = 0x07;
  Retry.ControllerIdentifyNeedsNsidZero = true;
  AddNvme(Retry);
  // The SATA drive comes last in discovery, so its row proves that none of the three controllers
  // stopped it.
  AddSata({Ssd(u"AFTER THEM")});
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), 4u) << "one row per controller, then the SATA drive";
  EXPECT_EQ(All[3]->Nvme, 0);
}

TEST_F(SecureEraseDrivesTest, NvmeFormatsAndEraseTypes) {
  // Bit 2 of FNA announces cryptographic erase and selects type 2, otherwise user data erase, type
  // 1, is used. The two listed subsystem ids get type 1 although the bit is set, and 0x3808 shows
  // that the vendor and device ids alone do not trigger the exception.
  struct Case {
    const char *Name;
    UINT8 Fna;
    UINT16 Vendor, DeviceId, SubsystemVendor, Subsystem;
    UINT32 EraseType;
  } Cases[] = {
      {"crypto erase supported", 0x04, 0x144D, 0xA808, 0x144D, 0xA801, 2},
      {"user data erase", 0x00, 0x144D, 0xA808, 0x144D, 0xA801, 1},
      {"listed controller 3806", 0x04, 0x8086, 0x2522, 0x8086, 0x3806, 1},
      {"listed controller 3807", 0x04, 0x8086, 0x2522, 0x8086, 0x3807, 1},
      {"same device, other subsystem", 0x04, 0x8086, 0x2522, 0x8086, 0x3808, 2},
  };
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    host::NvmeControllerConfig Config;
    Config.Fna = Cases[Index].Fna;
    Config.Vendor = Cases[Index].Vendor;
    Config.DeviceId = Cases[Index].DeviceId;
    Config.SubsystemVendor = Cases[Index].SubsystemVendor;
    Config.Subsystem = Cases[Index].Subsystem;
    // Every controller needs its own bus. Each has one namespace, so the same index serves Cases,
    // All and Nvme.
    Config.Bus = (uint8_t)(0x40 + Index);
    AddNvme(Config);
  }
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), ARRAY_SIZE(Cases));
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    SCOPED_TRACE(Cases[Index].Name);
    EXPECT_EQ(All[Index]->EraseType, Cases[Index].EraseType);
    // The caller picks the format before the erase, and the index goes into the low bits of the
    // command.
    All[Index]->ChosenLbaFormat = 1;
    EXPECT_EQ(SecureEraseDrive(All[Index]), (UINT64)SECURE_ERASE_OK);
    const host::NvmeCommandRecord &Format = Nvme[Index]->Commands().back();
    EXPECT_EQ(Format.Opcode, NVME_ADMIN_FORMAT_NVM);
    // The erase type sits from bit 9 up and the format index in the low bits: type 2 with format 1
    // gives 0x401, type 1 gives 0x201.
    EXPECT_EQ(Format.Cdw10, (Cases[Index].EraseType << 9) | 1);
    EXPECT_EQ(Format.Nsid, 1u);
    // In units of 100 ns this is 360 seconds, far above the half second of an identify, because
    // the format blocks until the drive is done.
    EXPECT_EQ(Format.Timeout, 3600000000ULL);
    EXPECT_EQ(Format.Flags, CDW10_VALID);
    EXPECT_EQ(Nvme[Index]->FormattedLba(1), 1);
  }
}

TEST_F(SecureEraseDrivesTest, NvmeWithoutFormatOrFailingIsNotSupported) {
  host::NvmeControllerConfig NoFormat;
  NoFormat.Oacs = 0;
  AddNvme(NoFormat);
  host::NvmeControllerConfig Fails;
  Fails.Bus = 0x06;
  Fails.FormatStatus = EFI_DEVICE_ERROR;
  AddNvme(Fails);
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), 2u);
  EXPECT_EQ(SecureEraseDrive(All[0]), (UINT64)SECURE_ERASE_NOT_SUPPORTED);
  EXPECT_EQ(Nvme[0]->Commands().back().Opcode, NVME_ADMIN_IDENTIFY) << "no format sent";
  // A format command that fails is reported with the same state as a drive that cannot format,
  // though here the command was sent.
  EXPECT_EQ(SecureEraseDrive(All[1]), (UINT64)SECURE_ERASE_NOT_SUPPORTED);
}

TEST_F(SecureEraseDrivesTest, ManyLbaFormatsAreCutToSixteen) {
  host::NvmeControllerConfig Config;
  // Twenty formats of 4096 bytes, with format 3 in use. The capacity comes from that format:
  // 1048576 blocks of 4096 bytes are 4.29 GB, cut to 4.2GB.
  Config.Namespaces = {{1, 1 << 20, std::vector<uint8_t>(20, 12), 3}};
  AddNvme(Config);
  Discover();
  ERASABLE_DRIVE *Drive = Only();
  ASSERT_NE(Drive, nullptr);
  EXPECT_EQ(Drive->LbaFormatCount, ERASE_LBA_FORMATS);
  // Index 15 is the last entry kept. The remaining four must not be written past the end of the
  // array.
  EXPECT_EQ(Drive->LbaDataSize[15], 12);
  EXPECT_EQ(Text(Drive->Capacity), "4.2GB");
}

TEST_F(SecureEraseDrivesTest, PortLabels) {
  // NVMe: the slot whose bridge leads to the controller's bus.
  host::NvmeControllerConfig OnM2;
  OnM2.Bus = kBusM2;
  AddNvme(OnM2);
  host::NvmeControllerConfig Elsewhere;
  // No slot's bridge leads to bus 0x50, so this controller gets the general label "M2: ".
  Elsewhere.Bus = 0x50;
  AddNvme(Elsewhere);
  // SATA: ports of the controller behind bridge C, the one behind bridge A
  // and one that is neither.
  AddSata({Ssd(u"P0", 0), Ssd(u"P5", 5), Ssd(u"P6", 6), Ssd(u"P7", 7), Ssd(u"P8", 8), Ssd(u"P9", 9)});
  // Port 3 would be a SATA6G port on the controller behind bridge C. Behind bridge A it is an M.2
  // slot, so the label depends on the controller as well as on the port number.
  AddSata({Ssd(u"A", 3)}, kBusA, 0, 2);
  AddSata({Ssd(u"OTHER", 0)}, 0x51, 0, 0);
  Discover();
  std::vector<std::string> Labels;
  for (ERASABLE_DRIVE *Drive : Listed()) {
    Labels.push_back(Text(Drive->PortLabel));
  }
  // The comparison is exact, trailing blanks included: the NVMe slot label ends at the colon,
  // while the SATA labels carry a blank after it. Ports 0 and 5 become SATA6G_1 and SATA6G_6, and
  // port 9 falls through to "PCIE M.2".
  EXPECT_EQ(Labels, (std::vector<std::string>{"KORVEL_M.2_1:", "M2: ", "SATA6G_1 ", "SATA6G_6 ", "M.2_1: ",
                                               "KORVEL_M.2_1: ", "KORVEL_M.2_2: ", "PCIE M.2", "M.2_1: ",
                                               "PCIE M.2"}));
}

TEST_F(SecureEraseDrivesTest, PortLabelsOnOtherDieConfigurations) {
  // Die configuration 4: the KORVEL slots hang off die 2, the CPU slot off
  // die 0; the chipset's SATA controller sits on die 2 (0x204 >> 1).
  Board().PciConfig(0, 0x18, 1)[0x204] = 4;
  // Die 2 gets root bus 0x60. The bridges below it lead to bus 0x61 for the NVMe slot and to bus
  // 0x62 for the SATA controller, and the controllers are then placed on those buses.
  host::pci::AddDataFabric(Board(), 2, 0x60);
  host::pci::AddBridge(Board(), 0x60, 1, 2, 0x61, 0x61);
  host::pci::AddBridge(Board(), 0x60, 8, 1, 0x62, 0x62);
  host::NvmeControllerConfig Korvel;
  Korvel.Bus = 0x61;
  AddNvme(Korvel);
  host::NvmeControllerConfig Cpu;
  Cpu.Bus = kBusM2;
  AddNvme(Cpu);
  AddSata({Ssd(u"B0", 0), Ssd(u"B1", 1)}, 0x62, 0, 2);
  Discover();
  std::vector<std::string> Labels;
  for (ERASABLE_DRIVE *Drive : Listed()) {
    Labels.push_back(Text(Drive->PortLabel));
  }
  // On this die's controller the ports run against the slot numbers: port 0 is slot 2 and port 1
  // is slot 1.
  EXPECT_EQ(Labels, (std::vector<std::string>{"KORVEL_M.2_1:", "M.2_1:", "KORVEL_M.2_2: ", "KORVEL_M.2_1: "}));
}

TEST_F(SecureEraseDrivesTest, SataCapacity) {
  // The logical sector size counts when bit 14 of SectorInfo is set, bit 15 is clear and bit 12
  // marks long sectors. 0x5000 passes, so 2048 words give 4096 bytes and 244190646 sectors make
  // 1000.2GB. 0xD000 has bit 15 set, so the size stays at 512 bytes.
  struct Case {
    const char *Name;
    UINT64 Sectors;
    bool Lba48;
    UINT16 SectorInfo;
    UINT32 LogicalWords;
    bool Packet;
    const char *Capacity;
  } Cases[] = {
      {"48-bit count", 1953525168, true, 0x4000, 0, false, "1000.2GB"},
      {"28-bit count", 0x0FFFFFFF, false, 0x4000, 0, false, "137.4GB"},
      {"4096-byte logical sectors", 244190646, true, 0x5000, 2048, false, "1000.2GB"},
      {"bit 15 set: the words are not valid", 1953525168, true, 0xD000, 2048, false, "1000.2GB"},
      {"packet device", 1953525168, true, 0x4000, 0, true, ""},
  };
  std::vector<host::SecurityDriveConfig> Configs;
  for (const Case &C : Cases) {
    host::SecurityDriveConfig Config = Ssd(u"SIZE");
    Config.Sectors = C.Sectors;
    Config.Lba48 = C.Lba48;
    Config.SectorInfo = C.SectorInfo;
    Config.LogicalSectorWords = C.LogicalWords;
    // A packet device is still listed, but its capacity text is empty.
    Config.Packet = C.Packet;
    Configs.push_back(Config);
  }
  AddSata(Configs);
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), ARRAY_SIZE(Cases));
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    EXPECT_EQ(Text(All[Index]->Capacity), Cases[Index].Capacity) << Cases[Index].Name;
  }
}

// ---- The SATA erase ------------------------------------------------------------------------------

TEST_F(SecureEraseDrivesTest, SataEraseSequence) {
  host::SecurityDriveConfig Config = Ssd(u"TARGET");
  Config.EraseSeconds = 90;
  // The bystander is disk 0 and the target disk 1. The erase is asked for the second row, so a
  // mix-up of the two would show in the recorded disk numbers.
  host::DiskDeviceList &Disks = AddSata({Ssd(u"BYSTANDER", 1), Config});
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), 2u);
  // Discovery has already sent its identifies. The sequence below starts after them.
  size_t Before = Disks.Commands().size();

  EXPECT_EQ(SecureEraseDrive(All[1]), (UINT64)SECURE_ERASE_OK);
  host::SecurityDrive &Target = *Drives[1];
  EXPECT_EQ(Target.Erases(), 1);
  EXPECT_FALSE(Target.Enabled()) << "the erase took the password off";
  EXPECT_EQ(SecurityCommands(Disks, 1), (std::vector<UINT8>{0xF1, 0xF3, 0xF4}));
  EXPECT_TRUE(SecurityCommands(Disks, 0).empty()) << "nothing to the drive not chosen";
  std::vector<UINT8> Sequence;
  for (size_t Index = Before; Index < Disks.Commands().size(); Index++) {
    EXPECT_EQ(Disks.Commands()[Index].Disk, 1u);
    Sequence.push_back(Disks.Commands()[Index].Block.Command);
  }
  // An identify checks the security state before the password is set, the next confirms that the
  // password took, and the last that the erase cleared it. ERASE PREPARE (0xF3) must come directly
  // before ERASE UNIT (0xF4), or the drive aborts the erase.
  EXPECT_EQ(Sequence, (std::vector<UINT8>{0xEC, 0xF1, 0xEC, 0xF3, 0xF4, 0xEC}));

  // SET PASSWORD and ERASE UNIT carry the same block: control word 0 (user
  // password, normal erase), then 7 letters or digits.
  const std::vector<uint8_t> *Set = nullptr, *Erase = nullptr;
  for (const host::DiskDeviceList::Command &Command : Disks.Commands()) {
    if (Command.Block.Command == 0xF1) {
      Set = &Command.Data;
    } else if (Command.Block.Command == 0xF4) {
      Erase = &Command.Data;
    }
  }
  ASSERT_TRUE(Set != nullptr && Erase != nullptr);
  // The drive checks the password of ERASE UNIT against the one just set, so a difference between
  // the blocks would make the erase fail and leave the drive with a password.
  EXPECT_EQ(*Set, *Erase);
  EXPECT_EQ((*Set)[0] | (*Set)[1], 0);
  // Bytes 2 to 8 hold the seven characters. The rest of the 512-byte block must be zero, as it
  // includes the remainder of the password field.
  for (size_t Index = 2; Index < 9; Index++) {
    EXPECT_TRUE(std::isalnum((*Set)[Index])) << Index;
  }
  for (size_t Index = 9; Index < 512; Index++) {
    ASSERT_EQ((*Set)[Index], 0) << Index;
  }
  EXPECT_EQ(SecureEraseLeftPassword(), nullptr);
}

TEST_F(SecureEraseDrivesTest, EachErasePicksItsOwnPassword) {
  host::DiskDeviceList &Disks = AddSata({Ssd(u"TWICE")});
  Discover();
  ASSERT_EQ(SecureEraseDrive(Only()), (UINT64)SECURE_ERASE_OK);
  // A second erase can start because the first one ended with security disabled. A drive with a
  // password still set would be refused.
  ASSERT_EQ(SecureEraseDrive(Only()), (UINT64)SECURE_ERASE_OK);
  std::vector<std::vector<uint8_t>> Passwords;
  for (const host::DiskDeviceList::Command &Command : Disks.Commands()) {
    if (Command.Block.Command == 0xF1) {
      Passwords.emplace_back(Command.Data.begin() + 2, Command.Data.begin() + 9);
    }
  }
  ASSERT_EQ(Passwords.size(), 2u);
  EXPECT_NE(Passwords[0], Passwords[1]);
}

// Every failure after the password was set takes it off again, so that the
// drive does not lock at the next power-on.
TEST_F(SecureEraseDrivesTest, SataFailuresNeverLeaveThePassword) {
  struct Case {
    const char *Name;
    std::map<UINT8, EFI_STATUS> Failures;
    bool IgnoresSet;
    // The number of the first IDENTIFY that fails, 0 for none. The erase's read after SET PASSWORD
    // is number 3 and the one after ERASE UNIT number 4.
    int IdentifyFailsFrom;
    UINT64 State;
    // The security commands expected for the drive. 0xF6, DISABLE PASSWORD, appears when a
    // password was set and the erase did not clear it. It is absent when the password never took
    // and in the last row, where the completed erase has removed it already.
    std::vector<UINT8> Commands;
  } Cases[] = {
      {"set password fails", {{0xF1, EFI_DEVICE_ERROR}}, false, 0, SECURE_ERASE_PASSWORD_NOT_SET, {0xF1}},
      {"set password ignored", {}, true, 0, SECURE_ERASE_PASSWORD_NOT_SET, {0xF1}},
      {"identify fails after set", {}, false, 3, SECURE_ERASE_IDENTIFY_FAILED, {0xF1, 0xF6}},
      {"erase prepare fails", {{0xF3, EFI_DEVICE_ERROR}}, false, 0, SECURE_ERASE_PREPARE_FAILED, {0xF1, 0xF3, 0xF6}},
      {"erase unit times out", {{0xF4, EFI_TIMEOUT}}, false, 0, SECURE_ERASE_UNIT_FAILED, {0xF1, 0xF3, 0xF4, 0xF6}},
      {"erase unit device error",
       {{0xF4, EFI_DEVICE_ERROR}},
       false,
       0,
       SECURE_ERASE_NOT_SUPPORTED,
       {0xF1, 0xF3, 0xF4, 0xF6}},
      {"identify fails after the erase", {}, false, 4, SECURE_ERASE_IDENTIFY_FAILED, {0xF1, 0xF3, 0xF4}},
  };
  std::vector<host::SecurityDriveConfig> Configs;
  for (const Case &C : Cases) {
    host::SecurityDriveConfig Config = Ssd(u"FAILING");
    Config.CommandFailures = C.Failures;
    Config.IgnoresSetPassword = C.IgnoresSet;
    // Discovery is IDENTIFY 1, the erase's first re-read IDENTIFY 2.
    Config.IdentifyFailsFrom = C.IdentifyFailsFrom;
    Configs.push_back(Config);
  }
  host::DiskDeviceList &Disks = AddSata(Configs);
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), ARRAY_SIZE(Cases));
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    SCOPED_TRACE(Cases[Index].Name);
    // A timeout and a device error of ERASE UNIT give different states: the first is a failed
    // erase, the second counts as not supported.
    EXPECT_EQ(SecureEraseDrive(All[Index]), Cases[Index].State);
    EXPECT_FALSE(Drives[Index]->Enabled()) << "password left on the drive";
    EXPECT_EQ(SecurityCommands(Disks, Index), Cases[Index].Commands);
    EXPECT_EQ(SecureEraseLeftPassword(), nullptr);
  }
}

TEST_F(SecureEraseDrivesTest, APasswordThatCannotBeRemovedIsReported) {
  host::SecurityDriveConfig Config = Ssd(u"STUCK");
  // Both the erase and the removal fail, so the password stays on the drive. The state reports
  // that in place of the failed erase.
  Config.CommandFailures = {{0xF4, EFI_TIMEOUT}, {0xF6, EFI_DEVICE_ERROR}};
  host::DiskDeviceList &Disks = AddSata({Config});
  Discover();
  EXPECT_EQ(SecureEraseDrive(Only()), (UINT64)SECURE_ERASE_PASSWORD_LEFT);
  // The removal is tried twice before the code gives up.
  EXPECT_EQ(SecurityCommands(Disks, 0), (std::vector<UINT8>{0xF1, 0xF3, 0xF4, 0xF6, 0xF6}));
  // The text of the password is kept until it is explicitly forgotten, since without it the drive
  // could not be unlocked after the next power-on.
  ASSERT_NE(SecureEraseLeftPassword(), nullptr);
  EXPECT_EQ(std::string(SecureEraseLeftPassword()), Drives[0]->UserPassword()) << "the user can remove it";
  SecureEraseForgetPassword();
  EXPECT_EQ(SecureEraseLeftPassword(), nullptr);
}

TEST_F(SecureEraseDrivesTest, DrivesThatCannotBeErasedGetNoSecurityCommand) {
  host::SecurityDriveConfig Frozen = Ssd(u"FROZEN");
  Frozen.Frozen = true;
  host::SecurityDriveConfig Locked = Ssd(u"LOCKED");
  Locked.UserPassword = "owner";
  Locked.Locked = true;
  host::SecurityDriveConfig Owned = Ssd(u"OWNED");  // security enabled, unlocked at POST
  // This drive is listed as Ready because it is unlocked, yet the erase answers LOCKED: a password
  // is already set, and replacing it would take the drive from its owner.
  Owned.UserPassword = "owner";
  host::SecurityDriveConfig Unsupported = Ssd(u"NO SECURITY");
  Unsupported.Supported = false;
  host::DiskDeviceList &Disks = AddSata({Frozen, Locked, Owned, Unsupported});
  Discover();
  std::vector<ERASABLE_DRIVE *> All = Listed();
  ASSERT_EQ(All.size(), 4u);
  EXPECT_EQ(Text(All[1]->Status), "Locked");
  EXPECT_EQ(Text(All[2]->Status), "Ready");
  const UINT64 States[] = {SECURE_ERASE_FROZEN, SECURE_ERASE_LOCKED, SECURE_ERASE_LOCKED,
                           SECURE_ERASE_NOT_SUPPORTED};
  for (size_t Index = 0; Index < 4; Index++) {
    EXPECT_EQ(SecureEraseDrive(All[Index]), States[Index]) << Index;
    EXPECT_TRUE(SecurityCommands(Disks, Index).empty()) << Index;
  }
  // The full count of attempts shows that no password was tried on the owner's drive.
  EXPECT_EQ(Drives[2]->AttemptsLeft(), 5);
  EXPECT_EQ(Drives[2]->UserPassword(), "owner");
}

// ---- Time and texts --------------------------------------------------------------------------------

TEST_F(SecureEraseDrivesTest, EraseTimeAndProgress) {
  ERASABLE_DRIVE Drive{};
  // The drive's time value counts in steps of two minutes: 3 gives 3 * 2 * 60 = 360 seconds. The
  // high byte is ignored, so 0x1203 gives the same. A value of 0, or an NVMe drive whatever its
  // value, gets 480 seconds.
  const struct {
    UINT16 EraseTime;
    UINT8 Nvme;
    UINT64 Seconds;
  } Times[] = {{0x0003, 0, 360}, {0, 0, 480}, {0x1203, 0, 360}, {0x0003, 1, 480}};
  for (const auto &T : Times) {
    Drive.EraseTime = T.EraseTime;
    Drive.Nvme = T.Nvme;
    EXPECT_EQ(SecureEraseSeconds(&Drive), T.Seconds) << T.EraseTime;
  }
  // The second argument is the time left, so 180 of 360 seconds is half done. A total of 0 must
  // give 0 and not divide by zero.
  EXPECT_EQ(SecureEraseProgress(360, 360), 0u);
  EXPECT_EQ(SecureEraseProgress(360, 180), 50u);
  EXPECT_EQ(SecureEraseProgress(360, 0), 99u) << "never 100 before the command returns";
  EXPECT_EQ(SecureEraseProgress(0, 0), 0u);
}

TEST_F(SecureEraseDrivesTest, TheProgressBoxCountsDownWhileTheEraseBlocks) {
  // An estimate of 2 minutes for an erase of 3: the count reaches 99 and
  // stays there; 100 comes when the command returns.
  host::SecurityDriveConfig Config = Ssd(u"SLOW");
  // A value of 1 estimates 120 seconds, so the last 60 of the 180 run past the estimate.
  Config.EraseTime = 1;
  Config.EraseSeconds = 180;
  AddSata({Config});
  Discover();
  EXPECT_EQ(SecureEraseWithProgress(Only()), (UINT64)SECURE_ERASE_OK);
  const std::vector<PostMessageRecord::Progress> &Calls = gPostMessageRecord.ProgressCalls;
  ASSERT_GE(Calls.size(), 100u);
  EXPECT_EQ(Calls.front().Action, 1);
  EXPECT_EQ(Calls.front().Percent, 0u);
  EXPECT_EQ(Calls.front().Title, "SSD Secure Erase");
  EXPECT_EQ(Calls.back().Action, 3);
  // The 100 is the last update, just before the call with action 3 that closes the box.
  EXPECT_EQ(Calls[Calls.size() - 2].Percent, 100u);
  UINTN Last = 0;
  // The loop leaves out the opening call and the final two. Adding 2 to Index avoids the wrap that
  // an unsigned size minus 2 would have on a short list.
  for (size_t Index = 1; Index + 2 < Calls.size(); Index++) {
    EXPECT_EQ(Calls[Index].Action, 2);
    EXPECT_GE(Calls[Index].Percent, Last);
    EXPECT_LE(Calls[Index].Percent, 99u);
    Last = Calls[Index].Percent;
  }
  EXPECT_EQ(Last, 99u);
}

TEST_F(SecureEraseDrivesTest, LbaFormatTexts) {
  // The input is a power of two and the text uses binary units, unlike the decimal capacities: 12
  // gives 4096 bytes, shown as 4 KB, and 20 gives 1 MB. The 4 KB format alone carries the RAID
  // note here.
  const struct {
    UINT16 Lbads;
    const char *Text;
  } Cases[] = {{9, "512 B"}, {12, "4 KB (RAID mode can not be supported)"}, {13, "8 KB"}, {20, "1 MB"},
               {30, "1 GB"}, {0, "1 B"}};
  for (const auto &C : Cases) {
    CHAR16 Buffer[64];
    SecureEraseLbaFormatText(C.Lbads, Buffer, ARRAY_SIZE(Buffer));
    EXPECT_EQ(Text(Buffer), C.Text) << C.Lbads;
  }
}

// ---- The page's entry outside a session: RAID mode and leaving ----------------------------------
// (The choice, the confirmations and the runs are the page's, in a session:
// tests/frontend/SecureErasePageTest.cpp.)

class SecureEraseFlowTest : public SecureEraseDrivesTest {
 protected:
  void SetUp() override {
    SecureEraseDrivesTest::SetUp();
    RegisterOwnStrings();
    SetRaid(0);
  }
  void TearDown() override {
    // These tests fill the shared SecureEraseDrives and not the fixture's List, so it is released
    // here, before the base class removes the simulated drives.
    SecureEraseFreeDrives(&SecureEraseDrives);
    // The selection could still point into the list just freed.
    SecureEraseSelected = nullptr;
    SecureEraseDrivesTest::TearDown();
  }
  void SetRaid(uint8_t Raid) {
    // The variable is written whole, with every other setting 0, so a later call replaces the
    // earlier mode.
    std::vector<uint8_t> Setup(SETUP_VARIABLE_BYTES, 0);
    Setup[SETUP_SATA_RAID_MODE_OFFSET] = Raid;
    Put(u"Setup", gSetupVariableGuid, Setup);
  }
};

TEST_F(SecureEraseFlowTest, RaidModeHasNoDrivesAndTheMenuRefuses) {
  AddSata({Ssd(u"ANY")});
  SetRaid(1);
  // A drive is attached, so the empty list comes from the RAID setting and not from a lack of
  // drives.
  EXPECT_EQ(SecureEraseSessionDrives(), EFI_UNSUPPORTED);
  EXPECT_EQ(SecureEraseDrives.Count, 0u);
  // The refusal also shows the message box that the next checks read.
  EXPECT_TRUE(SecureEraseMenuRefused());
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "SSD Secure Erase");
  EXPECT_NE(gPostMessageRecord.Boxes[0].Text.find("AHCI"), std::string::npos);

  // Without the variable the mode cannot be read, and the session is refused just as in RAID mode.
  Fw().variables().Remove(u"Setup", gSetupVariableGuid);
  EXPECT_EQ(SecureEraseSessionDrives(), EFI_UNSUPPORTED) << "no Setup: no page";

  // Back outside RAID mode the same drive is found, so the earlier refusals left nothing behind
  // that blocks a later session.
  SetRaid(0);
  EXPECT_EQ(SecureEraseSessionDrives(), EFI_SUCCESS);
  EXPECT_EQ(SecureEraseDrives.Count, 1u);
  EXPECT_FALSE(SecureEraseMenuRefused());
}

TEST_F(SecureEraseFlowTest, TheExitMenuItemRefusesInRaidModeAndLeavingAsksFirst) {
  SetRaid(1);
  SecureEraseMenuOpen();
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_NE(gPostMessageRecord.Boxes[0].Text.find("AHCI"), std::string::npos);
  SetRaid(0);
  SecureEraseMenuOpen();
  EXPECT_EQ(gPostMessageRecord.Boxes.size(), 1u) << "no message outside RAID mode";

  // One answer for each of the two calls to SecureEraseLeave. With the RAID message from before,
  // that makes three boxes, and the first question is at index 1.
  gPostMessageRecord.BoxAnswers = {1, 0};
  SecureEraseLeave();
  SecureEraseLeave();
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 3u);
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Title, "SSD Secure Erase");
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Text, "Do you want to leave SSD Secure Erase?");
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Type, 3);
}

}  // namespace
}  // namespace testing_support
