// Loading the boot and driver options from NVRAM: which names load, what a
// malformed option does to the others, the order normalisation with its
// count variables, the markers, single-option mode and the disk-size suffix.
#include <cstring>

#include "boot/BootTest.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/drivers/Drivers.h"
#include "host/rt/Variables.h"
#include "host/storage/Disk.h"
#include "protocol/DiskIo.h"
#include "protocol/LegacyBios.h"

namespace boot_tests {
namespace {

constexpr EFI_GUID kVendorGuid = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};

class BootOptionLoadTest : public BootTest {};

TEST_F(BootOptionLoadTest, GlobalOptionNamesOfEitherCaseLoadAndEverythingElseIsPassedOver) {
  PutOption("Boot", 0x0001, LOAD_OPTION_ACTIVE, u"One", {}, {0xAA, 0xBB});
  Put(u"boot000a", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Lower", VendorPath(0xA)));
  Put(u"BOOT000B", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Upper", VendorPath(0xB)));
  Put(u"Boot000b", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Again", VendorPath(0xB)));
  Put(u"Boot01", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Short", VendorPath(1)));
  Put(u"Boot00001", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Long", VendorPath(1)));
  Put(u"Boot0002", kVendorGuid, LoadOption(LOAD_OPTION_ACTIVE, u"Foreign", VendorPath(2)));
  Put(u"Boot00G3", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE, u"NotHex", VendorPath(3)));
  PutOption("Driver", 0x0C0D, LOAD_OPTION_ACTIVE, u"Driver");
  // A name longer than the first name buffer makes the enumeration grow it.
  Put(std::u16string(60, u'A'), gEfiGlobalVariableGuid, {1});

  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Numbers(gBootOptions), (std::vector<UINT16>{0x000B, 0x0001, 0x000A})) << "in the store's name order";
  EXPECT_EQ(Numbers(gDriverOptions), (std::vector<UINT16>{0x0C0D}));
  BOOT_OPTION_RECORD *One = FindBootOption(1);
  ASSERT_NE(One, nullptr);
  EXPECT_EQ(std::u16string((const char16_t *)One->Description), u"One");
  EXPECT_EQ(One->Attributes, LOAD_OPTION_ACTIVE);
  Bytes Path = VendorPath(1);
  ASSERT_EQ(One->FilePathSize, Path.size());
  EXPECT_EQ(std::memcmp(One->FilePath, Path.data(), Path.size()), 0);
  ASSERT_EQ(One->OptionalDataSize, 2u);
  EXPECT_EQ(One->OptionalData[1], 0xBB);
  EXPECT_EQ(std::u16string((const char16_t *)FindBootOption(0xB)->Description), u"Upper")
      << "a number named twice loads once, the first name the store lists";
  EXPECT_EQ(FindBootOption(2), nullptr) << "a Boot#### under another GUID is not a boot option";
}

// Stored options that lie about their sizes: each is skipped, the good one
// beside it still loads, and nothing outside a variable is read.
TEST_F(BootOptionLoadTest, AMalformedOptionIsSkippedAndTheOthersStillLoad) {
  Bytes Good = LoadOption(LOAD_OPTION_ACTIVE, u"Good", VendorPath(1));
  struct Case {
    const char *Name;
    Bytes Data;
  } Cases[] = {
      {"shorter than the header", {1, 0, 0, 0, 4}},
      {"no terminator inside", Bytes(Good.begin(), Good.begin() + 12)},
      {"path longer than the variable", [&] {
         Bytes B = Good;
         B[4] = 0xF0;
         return B;
       }()},
      {"path shorter than a node", [&] {
         Bytes B = Good;
         B[4] = 2;
         return B;
       }()},
      {"a node of length 2", LoadOption(1, u"Bad", {0x01, 0x04, 0x02, 0x00, 0x7F, 0xFF, 0x04, 0x00})},
      {"a node past the list", LoadOption(1, u"Bad", {0x01, 0x04, 0x40, 0x00, 0x7F, 0xFF, 0x04, 0x00})},
      {"no end node last", LoadOption(1, u"Bad", paths::VendorHwNode(kVendorGuid))},
  };
  UINT16 Number = 0x10;
  for (const Case &C : Cases) {
    Put(OptionName("Boot", Number++), gEfiGlobalVariableGuid, C.Data);
  }
  Put(u"Boot0001", gEfiGlobalVariableGuid, Good);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Numbers(gBootOptions), (std::vector<UINT16>{1}));
  for (size_t Index = 0; Index < sizeof(Cases) / sizeof(Cases[0]); Index++) {
    EXPECT_EQ(FindBootOption((UINT16)(0x10 + Index)), nullptr) << Cases[Index].Name;
  }
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1})) << "only loaded options reach the order";
}

struct OrderCase {
  const char *Name;
  std::vector<std::pair<UINT16, UINT32>> Options;  // number, attributes
  std::vector<UINT16> Stored;                      // empty: no BootOrder
  std::vector<UINT16> Expected;                    // empty: deleted
};

void PrintTo(const OrderCase &Case, std::ostream *Out) { *Out << Case.Name; }

class NormaliseTest : public BootTest, public ::testing::WithParamInterface<OrderCase> {};

constexpr UINT32 A = LOAD_OPTION_ACTIVE;
constexpr UINT32 H = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN;

TEST_P(NormaliseTest, TheOrdersAreRewrittenActiveFirstAndHiddenLast) {
  const OrderCase &C = GetParam();
  for (const auto &Option : C.Options) {
    PutOption("Boot", Option.first, Option.second);
    PutOption("Driver", Option.first, Option.second);
  }
  if (!C.Stored.empty()) {
    SetOrder(u"BootOrder", C.Stored);
    SetOrder(u"DriverOrder", C.Stored);
  }
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Order(u"BootOrder"), C.Expected);
  EXPECT_EQ(Order(u"DriverOrder"), C.Expected) << "the driver order follows the same rule";
  EXPECT_EQ(Has(u"BootOrder"), !C.Expected.empty());
  UINT16 Count = (UINT16)C.Options.size();
  EXPECT_EQ(Stored(u"BootManager", gBootManagerVariableGuid), U16List({Count}));
  EXPECT_EQ(Stored(u"DriverManager", gDriverManagerVariableGuid), U16List({Count}));
  EXPECT_EQ(Stored(u"BootNowCount", gBootNowCountVariableGuid), U16List({Count}));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NormaliseTest,
    ::testing::Values(
        OrderCase{"inactive behind the active ones and hidden last", {{1, A}, {2, A}, {3, 0}, {4, H}}, {3, 1}, {1, 2, 3, 4}},
        OrderCase{"no stored order: active then inactive in load order", {{1, 0}, {2, A}, {3, A}}, {}, {2, 3, 1}},
        OrderCase{"repeats and unknown numbers dropped", {{1, A}, {2, A}}, {2, 9, 2, 1, 1}, {2, 1}},
        OrderCase{"hidden ones move behind, visible ones keep their order", {{1, H}, {2, H}, {3, A}, {4, A}},
                  {1, 2, 3, 4}, {3, 4, 1, 2}},
        OrderCase{"no options: the order is deleted", {}, {5, 6}, {}}),
    [](const ::testing::TestParamInfo<OrderCase> &Info) {
      std::string Name;
      for (const char *C = Info.param.Name; *C != 0; C++) {
        if (std::isalnum((unsigned char)*C)) Name.push_back(*C);
      }
      return Name;
    });

TEST_F(BootOptionLoadTest, TheMarkersAreTheHighestNumbersNoRecordUses) {
  for (UINT16 Number : {0x0000, 0x0001, 0xFFFF}) PutOption("Boot", Number, A);
  PutOption("Driver", 0xFFFF, A);
  PutOption("Driver", 0xFFFE, A);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(DisabledOptionMarker, 0xFFFE);
  EXPECT_EQ(DisabledDriverMarker, 0xFFFD);
}

TEST_F(BootOptionLoadTest, SingleOptionModeLoadsTheFirstOrderedOptionAndRewritesNothing) {
  PutOption("Boot", 1, A);
  PutOption("Boot", 2, 0);
  PutOption("Boot", 3, A);
  SetOrder(u"BootOrder", {2, 1, 3});
  PutOption("Driver", 1, A);
  Put(u"BootFlow", gBootFlowVariableGuid, {7, 0, 0, 0}, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(Numbers(gBootOptions), (std::vector<UINT16>{2}));
  EXPECT_EQ(gDriverOptions.Count, 0u);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{2, 1, 3})) << "the inactive first entry stays first";
  EXPECT_FALSE(Has(u"BootManager", gBootManagerVariableGuid));
}

TEST_F(BootOptionLoadTest, TheLoadRefreshesTheCachedOrders) {
  UseEngineVariables();
  PutOption("Boot", 1, 0);
  PutOption("Boot", 2, A);
  PutOption("Driver", 7, A);
  SetOrder(u"BootOrder", {1, 2});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const VARIABLE_CACHE_ENTRY &Boot = gVariableCache[VARIABLE_INDEX_BOOT_ORDER];
  EXPECT_EQ(Bytes(Boot.Buffer, Boot.Buffer + Boot.Size), U16List({2, 1}));
  const VARIABLE_CACHE_ENTRY &Driver = gVariableCache[VARIABLE_INDEX_DRIVER_ORDER];
  EXPECT_EQ(Bytes(Driver.Buffer, Driver.Buffer + Driver.Size), U16List({7}));
}

// A boot option on a SATA disk of 1,000,215,216 blocks of 512 bytes: the
// partition's path leads to the whole disk, whose size the suffix gives.
class SizeSuffixTest : public BootTest {
 protected:
  std::unique_ptr<host::Disk> MakeDisk(bool Present) {
    host::Disk::Options Options;
    Options.DevicePath = paths::PciDevicePath(0x17, paths::SataNode(1));
    Options.BlockCount = 1000215216ULL;
    Options.MediaPresent = Present;
    return std::make_unique<host::Disk>(Fw(), Options);
  }
  Bytes OptionPath(host::Disk &Disk, EFI_HANDLE Partition) {
    return paths::Append(Disk.PartitionPath(Partition), {paths::FileNode(u"\\EFI\\BOOT\\BOOTX64.EFI")});
  }
};

TEST_F(SizeSuffixTest, ADiskOptionCarriesTheWholeDisksSizeWithoutTrailingBlanks) {
  auto Disk = MakeDisk(true);
  EFI_HANDLE Partition = Disk->AddPartition(1, 2, Bytes(16, 0x5A));
  PutOption("Boot", 1, A, u"Windows Boot Manager   ", OptionPath(*Disk, Partition));
  PutOption("Boot", 2, A, u"Network  ");
  PutOption("Driver", 3, A, u"On Disk  ", OptionPath(*Disk, Partition));
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(std::u16string((const char16_t *)FindBootOption(1)->Description), u"Windows Boot Manager (488386MB) ");
  EXPECT_EQ(std::u16string((const char16_t *)FindBootOption(2)->Description), u"Network  ") << "no disk node";
  EXPECT_EQ(std::u16string((const char16_t *)FindDriverOption(3)->Description), u"On Disk  ")
      << "driver options keep their description";
}

TEST_F(SizeSuffixTest, NoSuffixWithoutMediaOrDisk) {
  auto Disk = MakeDisk(false);
  EFI_HANDLE Partition = Disk->AddPartition(1, 2, Bytes(16, 0x5A));
  PutOption("Boot", 1, A, u"Removed", OptionPath(*Disk, Partition));
  PutOption("Boot", 2, A, u"Elsewhere", paths::PciDevicePath(0x1F, paths::SataNode(4)));
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(std::u16string((const char16_t *)FindBootOption(1)->Description), u"Removed");
  EXPECT_EQ(std::u16string((const char16_t *)FindBootOption(2)->Description), u"Elsewhere");
}

// The controller names the drivers of a disk's Disk I/O give it: the
// driver of the disk without a child, the child's own entry with one, and
// the languages tried in turn.
TEST_F(BootTest, AControllerIsNamedByTheDriversThatOpenedItsDiskIo) {
  host::Disk Disk(Fw(), {});
  EFI_HANDLE Partition = Disk.AddPartition(1, 1, {1, 2, 3, 4});
  host::HostDriver Partitions(Fw(), {u"Partition Driver", true, "en"});
  Partitions.Manage(Disk.Handle(), gEfiDiskIoProtocolGuid, u"Samsung SSD 970");
  Partitions.ManageChild(Disk.Handle(), Partition, gEfiDiskIoProtocolGuid, u"Samsung SSD 970 Part 1");

  CHAR16 *Name = nullptr;
  BOOLEAN Child = TRUE;
  ASSERT_TRUE(GetDeviceControllerName(Disk.Handle(), nullptr, &Name, &Child));
  EXPECT_EQ(std::u16string((const char16_t *)Name), u"Samsung SSD 970");
  EXPECT_FALSE(Child);
  EXPECT_EQ(Partitions.NameQueries(), (std::vector<std::string>{"en-US", "en"})) << "en-US first, then en";
  ASSERT_TRUE(GetDeviceControllerName(Disk.Handle(), Partition, &Name, &Child));
  EXPECT_EQ(std::u16string((const char16_t *)Name), u"Samsung SSD 970 Part 1");
  EXPECT_TRUE(Child);
  EXPECT_FALSE(GetDeviceControllerName(Partition, nullptr, &Name, &Child)) << "nothing opened the partition's";

  host::Disk Old(Fw(), {paths::PciDevicePath(0x1F, paths::AtapiNode(0, 0))});
  host::HostDriver Legacy(Fw(), {u"Old Driver", false, "", true});
  Legacy.Manage(Old.Handle(), gEfiDiskIoProtocolGuid, u"Old Disk");
  ASSERT_TRUE(GetDeviceControllerName(Old.Handle(), nullptr, &Name, &Child));
  EXPECT_EQ(std::u16string((const char16_t *)Name), u"Old Disk");
  EXPECT_EQ(Legacy.NameQueries(), (std::vector<std::string>{"eng"})) << "Component Name in its own language code";
}

TEST_F(BootTest, TheLanguageTableComesFromTheCodesThenTheLanguageThenEnglish) {
  struct Case {
    const char *Codes;  // nullptr: absent
    const char *Language;
    std::vector<std::u16string> Names;
  } Cases[] = {
      {"en-US;fr-FR;de-DE", "fr-FR", {u"English", u"Français", u"Deutsch"}},
      {nullptr, "fr-FR", {u"Français"}},
      {"", nullptr, {u"English"}},
  };
  for (const Case &C : Cases) {
    Fw().variables().Remove(u"PlatformLangCodes", gEfiGlobalVariableGuid);
    Fw().variables().Remove(u"PlatformLang", gEfiGlobalVariableGuid);
    if (C.Codes != nullptr) Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, Bytes(C.Codes, C.Codes + strlen(C.Codes) + 1));
    if (C.Language != nullptr) Put(u"PlatformLang", gEfiGlobalVariableGuid, Bytes(C.Language, C.Language + strlen(C.Language) + 1));
    ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
    ASSERT_EQ(SupportedLanguageCount, C.Names.size()) << (C.Codes ? C.Codes : "none");
    for (size_t Row = 0; Row < C.Names.size(); Row++) {
      EXPECT_EQ(std::u16string((const char16_t *)SupportedLanguageTable[Row].Name), C.Names[Row]);
      CHAR16 *Text = GetHiiString(EngineHiiHandle, SupportedLanguageTable[Row].NameToken, (const CHAR16 *)u"de-DE");
      EXPECT_EQ(std::u16string((const char16_t *)Text), C.Names[Row]) << "the same text in every language";
      DxeFreePool(Text);
    }
  }
}

}  // namespace
}  // namespace boot_tests

namespace boot_tests {
namespace {

// Records 1 (active), 2 (legacy, two devices), 3 (hidden) and 4 (inactive):
// the boot-manager entries 0, 1-2, 3 and 4.
class BootEntriesTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    PutOption("Boot", 1, A, u"Disk");
    PutOption("Boot", 2, A, u"Legacy", paths::Path({paths::BbsNode(BBS_TYPE_HARDDRIVE, "HDD")}));
    PutOption("Boot", 3, H, u"Hidden");
    PutOption("Boot", 4, 0, u"Off");
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    BOOT_OPTION_RECORD *Legacy = FindBootOption(2);
    Legacy->LegacyDeviceCount = 2;
    Legacy->LegacyGroupOffset = 0;
    Legacy->LegacyDevices = (LEGACY_DEVICE_ENTRY *)DxeAllocateZeroPool(2 * sizeof(LEGACY_DEVICE_ENTRY));
    Legacy->LegacyDevices[0] = {5, u"SATA 1 HDD"};
    Legacy->LegacyDevices[1] = {6, u"SATA 2 HDD"};
  }
  std::u16string Name(UINTN N, BOOLEAN InBootOrder) {
    const CHAR16 *Text = GetBootEntryName(N, InBootOrder);
    return Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)";
  }
  void SetLegacyOrder(const std::vector<UINT16> &Indexes) {
    Bytes Group = {BBS_TYPE_HARDDRIVE, 0, 0, 0, (uint8_t)(2 + 2 * Indexes.size()), 0};
    Bytes List = U16List(Indexes);
    Group.insert(Group.end(), List.begin(), List.end());
    Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Group);
  }
};

TEST_F(BootEntriesTest, ALegacyOptionIsOneEntryPerDeviceAndHiddenOnesHaveNoName) {
  EXPECT_EQ(CountBootManagerEntries(), 5);
  EXPECT_EQ(Order(u"BootOrder"), (std::vector<UINT16>{1, 2, 4, 3}));
  const std::u16string InArrayOrder[] = {u"Disk", u"SATA 1 HDD", u"SATA 2 HDD", u"(none)", u"Off", u"(none)"};
  for (UINTN N = 0; N < 6; N++) {
    EXPECT_EQ(Name(N, FALSE), InArrayOrder[N]) << N;
  }
  EXPECT_EQ(Name(3, TRUE), u"Off") << "in boot order the inactive 4 comes before the hidden 3";
  EXPECT_EQ(Name(4, TRUE), u"(none)");
  SetLegacyOrder({6, 5});
  EXPECT_EQ(std::u16string((const char16_t *)GetBootOptionName(FindBootOption(2))), u"SATA 2 HDD")
      << "a legacy option is named after the first device of its group";
  EXPECT_EQ(std::u16string((const char16_t *)GetBootOptionName(FindBootOption(1))), u"Disk");
}

TEST_F(BootEntriesTest, AnEntryIsDisabledByItsOptionOrByTheMarkerAtItsDevice) {
  SetLegacyOrder({5, DisabledOptionMarker});
  const BOOLEAN Disabled[] = {FALSE, FALSE, TRUE, FALSE, TRUE};
  for (UINTN N = 0; N < 5; N++) {
    EXPECT_EQ(IsBootEntryDisabled(N, FALSE), Disabled[N]) << N;
  }
  SetLegacyOrder({DisabledOptionMarker, 6});
  EXPECT_EQ(std::u16string((const char16_t *)GetBootOptionName(FindBootOption(2))), u"Disabled in BBS Order");
  Put(u"LegacyDevOrder", gLegacyDevOrderGuid, {BBS_TYPE_HARDDRIVE, 0, 0, 0, 0x40, 0, 5, 0});
  EXPECT_TRUE(IsBootEntryDisabled(1, FALSE)) << "a group longer than the variable cannot be read";
  EXPECT_EQ(GetBootOptionName(FindBootOption(2)), nullptr);
}

TEST_F(BootEntriesTest, TheBootManagerOrderFillsTheMarkersWithTheOptionsTheOrderLacks) {
  UINT16 M = DisabledOptionMarker;
  SetOrder(u"BootOrder", {2, M, M, 3});
  UINTN Count = 0;
  UINT16 *Order = GetBootManagerOrder(&Count);
  ASSERT_NE(Order, nullptr);
  EXPECT_EQ(std::vector<UINT16>(Order, Order + Count), (std::vector<UINT16>{2, 1, 4, 3}));
  DxeFreePool(Order);
  EXPECT_EQ(Name(0, TRUE), u"SATA 1 HDD");
  EXPECT_EQ(Name(2, TRUE), u"Disk");
  SetOrder(u"BootOrder", {2, 9, 1});
  EXPECT_EQ(Name(2, TRUE), u"(none)") << "a number without a record ends the walk";
}

}  // namespace
}  // namespace boot_tests
