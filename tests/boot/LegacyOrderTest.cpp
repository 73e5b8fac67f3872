// The legacy device order: the groups that the load gives the legacy
// options, disabled devices, DisabledDevs, damaged variables, the names of
// legacy devices with the board's port labels and sizes, the edits of the
// legacy order page, the default groups and the BBS priorities.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "boot/BootTest.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/hw/Hardware.h"
#include "host/legacy/LegacyBios.h"
#include "host/pci/PciDevice.h"
#include "host/rt/Variables.h"
#include "host/storage/Disk.h"
#include "protocol/LegacyBios.h"
#include "tools/board/HardwareHelpers.h"

namespace boot_tests {
namespace {

constexpr UINT32 A = LOAD_OPTION_ACTIVE;

Bytes Group(UINT32 Type, const std::vector<UINT16> &Indexes) {
  Bytes Out = {(uint8_t)Type, 0, 0, 0, (uint8_t)(2 + 2 * Indexes.size()), 0};
  Bytes List = U16List(Indexes);
  Out.insert(Out.end(), List.begin(), List.end());
  return Out;
}

Bytes Join(const std::vector<Bytes> &Parts) {
  Bytes Out;
  for (const Bytes &Part : Parts) Out.insert(Out.end(), Part.begin(), Part.end());
  return Out;
}

std::u16string Text(const CHAR16 *Name) { return Name != nullptr ? std::u16string((const char16_t *)Name) : u""; }

class LegacyTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    Legacy = std::make_unique<host::LegacyBios>(Fw());
  }
  void TearDown() override {
    Legacy.reset();
    Devices.clear();
    Disks.clear();
    BootTest::TearDown();
  }
  // A legacy Boot#### of DeviceType; Device is the path of its device, kept
  // behind the BBS node, or empty.
  void LegacyOption(UINT16 Number, UINT16 DeviceType, const Bytes &Device = {}) {
    Bytes Path = paths::Path({paths::BbsNode(DeviceType, "Legacy")});
    Path.insert(Path.end(), Device.begin(), Device.end());
    PutOption("Boot", Number, A, u"Legacy", Path);
  }
  void SetLegacyOrder(const Bytes &Order) { Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Order); }
  Bytes StoredOrder() { return Stored(u"LegacyDevOrder", gLegacyDevOrderGuid); }
  std::vector<std::u16string> Names(UINT16 Number) {
    std::vector<std::u16string> Out;
    BOOT_OPTION_RECORD *Option = FindBootOption(Number);
    for (UINT16 Index = 0; Option != nullptr && Index < Option->LegacyDeviceCount; Index++) {
      Out.push_back(Text(Option->LegacyDevices[Index].Name));
    }
    return Out;
  }
  std::unique_ptr<host::LegacyBios> Legacy;
  std::vector<std::unique_ptr<host::PciDevice>> Devices;
  std::vector<std::unique_ptr<host::Disk>> Disks;
};

TEST_F(LegacyTest, EachLegacyOptionTakesTheFirstFreeGroupOfItsType) {
  for (int Port = 0; Port < 3; Port++) Legacy->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
  Legacy->AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(3));
  LegacyOption(1, BBS_TYPE_HARDDRIVE);
  LegacyOption(2, BBS_TYPE_HARDDRIVE);
  LegacyOption(3, BBS_TYPE_CDROM);
  PutOption("Boot", 4, A, u"UEFI");
  SetOrder(u"BootOrder", {4, 2, 1, 3});
  SetLegacyOrder(Join({Group(BBS_TYPE_CDROM, {3}), Group(BBS_TYPE_HARDDRIVE, {2, 0, 1})}));
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{4, 2, 3})) << "the second disk option has no group left";
  EXPECT_EQ(FindBootOption(1)->Attributes, LOAD_OPTION_HIDDEN) << "hidden and inactive, in memory only";
  EXPECT_EQ(StoredOrder(), Join({Group(BBS_TYPE_HARDDRIVE, {2, 0, 1}), Group(BBS_TYPE_CDROM, {3})}))
      << "the groups follow BootOrder";
  EXPECT_EQ(FindBootOption(2)->LegacyGroupOffset, 0u);
  EXPECT_EQ(FindBootOption(3)->LegacyGroupOffset, 12u);
  EXPECT_EQ(Names(2), (std::vector<std::u16string>{u"USB SATA Device 2 HDD", u"USB SATA Device 0 HDD",
                                                   u"USB SATA Device 1 HDD"}));
  EXPECT_EQ(Stored(u"LegacyDev", gLegacyDevOrderGuid), U16List({2}));
  EXPECT_EQ(Stored(u"LegacyGroup", gLegacyDevOrderGuid), U16List({0}));
  EXPECT_EQ(Stored(u"BootNowCount", gBootNowCountVariableGuid), U16List({5})) << "three disks, a CD, a UEFI option";
}

TEST_F(LegacyTest, OnlyDevicesListedInDisabledDevsStayDisabledAndGoLast) {
  for (int Port = 0; Port < 4; Port++) Legacy->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
  Legacy->AddDevice(BBS_TYPE_EMBEDDED_NETWORK, host::LegacyBios::SataDevicePath(9));
  LegacyOption(1, BBS_TYPE_HARDDRIVE);
  LegacyOption(2, BBS_TYPE_EMBEDDED_NETWORK);
  SetOrder(u"BootOrder", {1, 2});
  SetLegacyOrder(Join({Group(BBS_TYPE_HARDDRIVE, {0xFF00, 0x0003, 0xFF01, 0x0002}),
                       Group(BBS_TYPE_EMBEDDED_NETWORK, {0xFF04})}));
  Put(u"DisabledDevs", gBootManagerVariableGuid,
      Join({host::LegacyBios::SataDevicePath(1), host::LegacyBios::SataDevicePath(9)}), 3);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(StoredOrder(), Join({Group(BBS_TYPE_HARDDRIVE, {0x0000, 0x0003, 0x0002, 0xFF01}),
                                 Group(BBS_TYPE_EMBEDDED_NETWORK, {0x0004})}))
      << "device 0 is not listed; device 1 is; a network group keeps no mark";
}

TEST_F(LegacyTest, ADamagedOrderOrAMissingPieceWritesNothingButTheCounts) {
  Legacy->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(0));
  LegacyOption(1, BBS_TYPE_HARDDRIVE);
  PutOption("Boot", 2, A, u"UEFI");
  SetOrder(u"BootOrder", {1, 2});
  struct Case {
    const char *Name;
    Bytes Order;
    bool Counts;
  } Cases[] = {
      {"a group longer than the variable", {BBS_TYPE_HARDDRIVE, 0, 0, 0, 0x40, 0, 0, 0}, false},
      {"an odd length", Join({Bytes{BBS_TYPE_HARDDRIVE, 0, 0, 0, 3, 0, 0, 0, 0}, Group(BBS_TYPE_HARDDRIVE, {0})}),
       false},
      {"a length of 0", Join({Bytes{BBS_TYPE_CDROM, 0, 0, 0, 0, 0}, Group(BBS_TYPE_HARDDRIVE, {0})}), false},
  };
  for (const Case &C : Cases) {
    Fw().variables().Remove(u"LegacyDev", gLegacyDevOrderGuid);
    SetOrder(u"BootOrder", {1, 2});
    SetLegacyOrder(C.Order);
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS) << C.Name;
    EXPECT_EQ(StoredOrder(), C.Order) << C.Name;
    EXPECT_FALSE(Has(u"LegacyDev", gLegacyDevOrderGuid)) << C.Name;
  }
  Fw().variables().Remove(u"LegacyDevOrder", gLegacyDevOrderGuid);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDev", gLegacyDevOrderGuid), U16List({0})) << "no stored order: the counts only";
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1, 2}));
}

// A legacy option that carries its device's path is matched to the group
// whose first device it is; a group's indexes beyond the BBS table are
// kept but never read.
TEST_F(LegacyTest, ASecondPathPicksTheGroupOfThatDevice) {
  Bytes CdA = paths::Path({paths::VendorHwNode({0xA, 0, 0, {0}}), paths::AtapiNode(1, 0)});
  Bytes CdB = paths::Path({paths::VendorHwNode({0xB, 0, 0, {0}}), paths::AtapiNode(1, 1)});
  Legacy->AddDevice(BBS_TYPE_CDROM, CdA);
  Legacy->AddDevice(BBS_TYPE_CDROM, CdB);
  LegacyOption(1, BBS_TYPE_CDROM, CdB);
  SetOrder(u"BootOrder", {1});
  SetLegacyOrder(Join({Group(BBS_TYPE_CDROM, {0}), Group(BBS_TYPE_CDROM, {1, 0x40})}));
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(StoredOrder(), Group(BBS_TYPE_CDROM, {1, 0x40}));
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Secondary Slave CD/DVD ROM", u""}));
}

struct NameCase {
  const char *Name;
  UINT16 DeviceType;
  Bytes Path;
  UINT16 Word76;
  const char *Description;  // nullptr: none
  std::u16string Expected;
};

void PrintTo(const NameCase &Case, std::ostream *Out) { *Out << Case.Name; }

class LegacyNameTest : public LegacyTest, public ::testing::WithParamInterface<NameCase> {};

// BBS index 3 (the secondary channel's master) names each device.
TEST_P(LegacyNameTest, ADeviceIsNamedByItsRomOrItsPathAndType) {
  const NameCase &C = GetParam();
  for (int Index = 0; Index < 3; Index++) Legacy->AddDevice(BBS_TYPE_FLOPPY, {});
  Legacy->AddDevice(C.DeviceType, C.Path);
  if (C.Word76 != 0) Legacy->SetIdentifyWord76(3, C.Word76);
  if (C.Description != nullptr) Legacy->SetDescription(3, C.Description);
  CHAR16 Name[LEGACY_DEVICE_NAME_CHARS];
  LEGACY_BBS_INFO Info;
  ASSERT_EQ(GetBbsInfo(&Info), EFI_SUCCESS);
  GetBbsDeviceName(Name, &Info.Table[3], 3, Info.HddInfo, Info.HddCount);
  EXPECT_EQ(Text(Name), C.Expected);
}

Bytes Pci(const Bytes &Node) { return paths::PciDevicePath(0x1F, Node); }

INSTANTIATE_TEST_SUITE_P(
    Names, LegacyNameTest,
    ::testing::Values(
        NameCase{"SataFromWord76", BBS_TYPE_HARDDRIVE, Pci(paths::AtapiNode(1, 0)), 0x0002, nullptr, u"SATA 2 HDD"},
        NameCase{"ChannelWithoutSata", BBS_TYPE_HARDDRIVE, Pci(paths::AtapiNode(1, 0)), 0xFFFF, nullptr,
                 u"Secondary Master HDD"},
        NameCase{"NoMessagingNode", BBS_TYPE_HARDDRIVE, paths::Path({paths::PciRootNode()}), 0, nullptr,
                 u"Unknown HDD"},
        NameCase{"NoTypeWord", 0x44, Pci(paths::ScsiNode(2, 7)), 0, nullptr, u"SCSI 2 LUN 7 Unknown"},
        NameCase{"TheLastNamedNodeWins", BBS_TYPE_USB,
                 paths::Path({paths::PciRootNode(), paths::AtapiNode(0, 1), paths::UsbNode(3)}), 0, nullptr,
                 u"USB 3 USB"},
        NameCase{"MacAddressInHex", BBS_TYPE_EMBEDDED_NETWORK,
                 Pci(paths::MacNode({0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x5E})), 0, nullptr,
                 u"Mac: 001B213C4D5E Embedded Network"},
        NameCase{"UsbClass", BBS_TYPE_USB, Pci(paths::UsbClassNode(1, 2, 8, 6, 0x50)), 0, nullptr,
                 u"USB 8h - Mass Storage Device USB"},
        NameCase{"TheRomsDescriptionCutTo50", BBS_TYPE_BEV, Pci(paths::UsbNode(1)), 0,
                 "PXE Boot Agent of the onboard network controller, version 1.2.3", 
                 u"PXE Boot Agent of the onboard network controller, "}),
    [](const ::testing::TestParamInfo<NameCase> &Info) { return std::string(Info.param.Name); });

// The board's two disk controllers: A behind the bridge at 0:8.1 (its
// secondary bus 3), device 0, function 2; B where the chipset probe says
// (bus 7, device 0, function 2, through the root bus 0x10).
class PortLabelTest : public LegacyTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    host::Hardware &Hw = Fw().hardware();
    Bytes Bridge(0x20, 0);
    Bridge[0x19] = 3;
    Hw.AddPciFunction(0, 8, 1, Bridge);
    Bytes Fabric(0x100, 0);
    Fabric[0] = 0x22;
    Fabric[1] = 0x10;
    Fabric[0x84] = 0x10;
    Hw.AddPciFunction(0, 0x18, 0, Fabric);
    Bytes Fabric1(0x210, 0);
    Fabric1[0] = 0x22;
    Fabric1[1] = 0x10;
    Hw.AddPciFunction(0, 0x18, 1, Fabric1);
    Bytes RootBridge(0x20, 0);
    RootBridge[0x19] = 7;
    Hw.AddPciFunction(0x10, 8, 1, RootBridge);
  }
  // A disk at the given PCI function, named by its ROM.
  std::u16string Decorated(uint8_t Bus, uint8_t Function, const char *Rom, bool Sized) {
    Bytes Controller = paths::Path({paths::PciRootNode(), paths::PciNode(0x10 + (uint8_t)Devices.size(), Function)});
    Devices.push_back(std::make_unique<host::PciDevice>(Fw(), Controller, Bus, 0, Function));
    Bytes DiskPath = paths::Append(Controller, {paths::SataNode((uint16_t)Devices.size())});
    UINT16 Index = Legacy->AddDevice(BBS_TYPE_HARDDRIVE, Sized ? Bytes{} : DiskPath);
    if (Sized) {
      host::Disk::Options Options;
      Options.DevicePath = DiskPath;
      Options.BlockCount = 1000215216ULL;
      Disks.push_back(std::make_unique<host::Disk>(Fw(), Options));
      Legacy->Entry(Index).IBV1 = (UINT32)(UINTN)Disks.back()->Handle();
      Legacy->Entry(Index).IBV2 = (UINT32)((UINT64)(UINTN)Disks.back()->Handle() >> 32);
    }
    Legacy->SetDescription(Index, Rom);
    LEGACY_BBS_INFO Info;
    EXPECT_EQ(GetBbsInfo(&Info), EFI_SUCCESS);
    CHIPSET_CONTROLLER_ADDRESS B;
    EXPECT_EQ(GetChipsetControllerAddress(&B), EFI_SUCCESS);
    LEGACY_DEVICE_ENTRY Device = {Index, {}};
    GetBbsDeviceName(Device.Name, &Info.Table[Index], Index, Info.HddInfo, Info.HddCount);
    EXPECT_EQ(DecorateLegacyDeviceName(&Device, &Info.Table[Index], Index, Info.HddInfo, Info.HddCount, &B),
              EFI_SUCCESS);
    return Text(Device.Name);
  }
};

TEST_F(PortLabelTest, DisksOnTheBoardsControllersCarryTheirPortLabel) {
  EXPECT_EQ(Decorated(3, 2, "P1: Samsung SSD", false), u"M1: Samsung SSD");
  EXPECT_EQ(Decorated(7, 2, "P1: Samsung SSD", false), u"M3: Samsung SSD");
  EXPECT_EQ(Decorated(7, 2, "P5: Crucial MX", false), u"M2: Crucial MX");
  EXPECT_EQ(Decorated(7, 2, "P4: WDC Blue", false), u"M4: WDC Blue") << "other digits stay";
  EXPECT_EQ(Decorated(3, 2, "SATA1: WDC", false), u"M1: SATA1: WDC") << "a colon in sixth place keeps the name whole";
  EXPECT_EQ(Decorated(3, 2, "ab", false), u"M1: ") << "a short name keeps its terminator";
  EXPECT_EQ(Decorated(3, 1, "P1: Other", false), u"P1: Other") << "another function of the bus";
  std::u16string Long = Decorated(3, 2, "SATA1: 0123456789012345678901234567890123456789ABCDEFGH", false);
  EXPECT_EQ(Long.size(), 50u);
  EXPECT_EQ(Long.substr(0, 10), u"M1: SATA1:");
}

TEST_F(PortLabelTest, ASizedDiskGetsItsSizeBehindItsName) {
  EXPECT_EQ(Decorated(3, 2, "P1: Samsung SSD   ", true), u"M1: Samsung SSD  (488386MB)  ");
  EXPECT_EQ(Decorated(5, 2, "Plain Disk", true), u"Plain Disk  (488386MB)  ");
}

TEST_F(LegacyTest, ADeviceWithoutAHandleIsFoundByTheBoardDiskNodeOfABlockDevice) {
  UINT16 Index = Legacy->AddDevice(BBS_TYPE_HARDDRIVE, {});
  UINT16 Cd = Legacy->AddDevice(BBS_TYPE_CDROM, {});
  for (UINT16 Entry : {Index, Cd}) {
    Legacy->Entry(Entry).Bus = 4;
    Legacy->Entry(Entry).Device = 0;
    Legacy->Entry(Entry).Function = 1;
    Legacy->Entry(Entry).AssignedDriveNumber = 0x80;
    Legacy->SetDescription(Entry, "Board Disk");
  }
  Bytes Node = paths::Node(5, 9, {4, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 0});
  host::Disk::Options Options;
  Options.DevicePath = paths::Path({paths::PciRootNode(), Node});
  Options.BlockCount = 2048 * 1024;
  host::Disk Disk(Fw(), Options);
  LEGACY_BBS_INFO Info;
  ASSERT_EQ(GetBbsInfo(&Info), EFI_SUCCESS);
  for (UINT16 Entry : {Index, Cd}) {
    LEGACY_DEVICE_ENTRY Device = {Entry, {}};
    GetBbsDeviceName(Device.Name, &Info.Table[Entry], Entry, Info.HddInfo, Info.HddCount);
    DecorateLegacyDeviceName(&Device, &Info.Table[Entry], Entry, Info.HddInfo, Info.HddCount, nullptr);
    EXPECT_EQ(Text(Device.Name), Entry == Index ? u"Board Disk  (1024MB)  " : u"Board Disk")
        << "a CD-ROM is not looked for";
  }
}

// The legacy order page edits the cached group of CurrentLegacyOption.
class LegacyEditTest : public LegacyTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    UseEngineVariables();
    for (int Port = 0; Port < 4; Port++) Legacy->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
    Legacy->AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(4));
    LegacyOption(1, BBS_TYPE_CDROM);
    LegacyOption(2, BBS_TYPE_HARDDRIVE);
    SetOrder(u"BootOrder", {1, 2});
    SetLegacyOrder(Join({Group(BBS_TYPE_CDROM, {4}), Group(BBS_TYPE_HARDDRIVE, {3, 2, 1})}));
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    SetCurrentLegacyOption(1);
    ASSERT_EQ(CurrentLegacyOption, FindBootOption(2)) << "the second legacy option";
    M = DisabledOptionMarker;
  }
  std::vector<UINT16> Edit(UINT16 Value, UINT32 Position) {
    UINT32 Offset = (UINT32)CurrentLegacyOption->LegacyGroupOffset + 6 + 2 * Position;
    UINT32 Size = 0;
    UINT8 *Copy = nullptr;
    EXPECT_EQ(EditLegacyGroupOrder(Value, &Offset, &Size, &Copy), EFI_SUCCESS);
    VARIABLE_CACHE_ENTRY &Entry = gVariableCache[VARIABLE_INDEX_LEGACY_DEV_ORDER];
    DxeFreePool(Entry.Buffer);
    Entry.Buffer = Copy;
    Entry.Size = Size;
    std::vector<UINT16> Indexes(3);
    std::memcpy(Indexes.data(), Copy + CurrentLegacyOption->LegacyGroupOffset + 6, 6);
    return Indexes;
  }
  UINT16 M = 0;
};

TEST_F(LegacyEditTest, DisablingEnablingAndSwappingDevicesOfTheGroup) {
  EXPECT_EQ(Edit(M, 0), (std::vector<UINT16>{2, 1, M})) << "disable the first";
  EXPECT_EQ(Edit(3, 2), (std::vector<UINT16>{2, 1, 3})) << "enable it again at the marker";
  EXPECT_EQ(Edit(3, 0), (std::vector<UINT16>{3, 1, 2})) << "a swap";
  EXPECT_EQ(Edit(3, 0), (std::vector<UINT16>{3, 1, 2})) << "the same value";
  Edit(M, 1);
  EXPECT_EQ(Edit(0, 2), (std::vector<UINT16>{3, 2, 0})) << "a device the group lacks takes the first marker";
  UINT32 Offset = (UINT32)CurrentLegacyOption->LegacyGroupOffset + 6 + 2 * 3;
  UINT32 Size = 0;
  UINT8 *Copy = nullptr;
  EXPECT_EQ(EditLegacyGroupOrder(M, &Offset, &Size, &Copy), EFI_INVALID_PARAMETER) << "past the group";
}

TEST_F(LegacyEditTest, TheNeighbourOfADeviceForTheTextModeOrderedList) {
  UINT8 Opcode[16] = {0x23, 16};
  CONTROL_INFO Control{};
  Control.QuestionOpcode = Opcode;
  auto At = [&](UINT32 Position, BOOLEAN Upward) {
    UINT16 Offset = (UINT16)(CurrentLegacyOption->LegacyGroupOffset + 6 + 2 * Position);
    std::memcpy(Opcode + 10, &Offset, 2);
    UINT16 Value = 0;
    EFI_STATUS Status = GetAdjacentLegacyDevice(&Control, Upward, &Value);
    return Status == EFI_SUCCESS ? (int)Value : -1;
  };
  EXPECT_EQ(At(1, TRUE), 3);
  EXPECT_EQ(At(1, FALSE), 1);
  EXPECT_EQ(At(0, TRUE), 3) << "the first keeps its own";
  EXPECT_EQ(At(2, FALSE), 1) << "the last keeps its own";
  EXPECT_EQ(At(3, TRUE), -1) << "past the group";
}

TEST_F(LegacyEditTest, TheDefaultGroupsAreCopiedInBootOrderAndMarkTheirDisabledDevices) {
  VARIABLE_CACHE_ENTRY Defaults = {};
  Bytes Default = Join({Group(BBS_TYPE_HARDDRIVE, {0, 0xFF03, 2, 1}), Group(BBS_TYPE_CDROM, {9})});
  Defaults.Buffer = Default.data();
  Defaults.Size = Default.size();
  VARIABLE_CACHE_ENTRY &Current = gVariableCache[VARIABLE_INDEX_LEGACY_DEV_ORDER];
  ReorderDefaultLegacyDevOrder(&Current, &Defaults);
  Bytes Got(Current.Buffer, Current.Buffer + Current.Size);
  EXPECT_EQ(Got, Group(BBS_TYPE_HARDDRIVE, {0, M, 2, 1})) << "the CD option's first device is in no default group";
  EXPECT_EQ(FindBootOption(2)->LegacyGroupOffset, 0u);
}

// BBS priorities before a legacy boot: the groups of the options being
// booted in order; devices a group lacks (a disabled one) are not booted;
// the entries to be ignored keep their mark.
TEST_F(LegacyTest, TheBbsPrioritiesFollowTheGroupsOfTheRunBeingBooted) {
  for (int Port = 0; Port < 6; Port++) Legacy->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
  Legacy->AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(6));
  LegacyOption(1, BBS_TYPE_HARDDRIVE);
  LegacyOption(2, BBS_TYPE_CDROM);
  SetOrder(u"BootOrder", {1, 2});
  SetLegacyOrder(Join({Group(BBS_TYPE_HARDDRIVE, {3, 0xFF01, 0, 0x50}), Group(BBS_TYPE_CDROM, {6})}));
  Put(u"DisabledDevs", gBootManagerVariableGuid, host::LegacyBios::SataDevicePath(1), 3);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  Legacy->Entry(5).BootPriority = BBS_IGNORE_ENTRY;
  Legacy->Entry(2).BootPriority = 7;
  UINT16 Run[] = {1, 2};
  ASSERT_EQ(PrepareLegacyPriorities(FindBootOption(1), Run, 2), EFI_SUCCESS);
  // Device 1 is disabled (0xFF01): its group does not hold it, so it must
  // not boot.
  const UINT16 Expected[] = {1, BBS_DO_NOT_BOOT_FROM, BBS_UNPRIORITIZED_ENTRY, 0, BBS_UNPRIORITIZED_ENTRY,
                             BBS_IGNORE_ENTRY, 2};
  for (UINT16 Index = 0; Index < 7; Index++) {
    UINT16 Priority = Legacy->Table()[Index].BootPriority;
    EXPECT_EQ(Priority, Expected[Index]) << Index;
  }
  Legacy->GetBbsInfoStatus = EFI_NOT_READY;
  EXPECT_EQ(PrepareLegacyPriorities(FindBootOption(1), nullptr, 0), EFI_NOT_READY);
}

}  // namespace
}  // namespace boot_tests
