// The boot priority of the dashboard and the boot bar: the device-type icon
// of an option, the options the container shows and the dragged order
// carried back into the cached BootOrder (the dashboard's shown entries, or
// the bar's every entry).
#include <gtest/gtest.h>

#include <cstring>

#include "boot/BootTest.h"
#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/frontpage/FrontPageModel.h"

namespace boot_tests {
namespace {

// A device path of one node and the end node.
Bytes OneNode(uint8_t Type, uint8_t SubType, const Bytes &Data) {
  Bytes Path = {Type, SubType, (uint8_t)(4 + Data.size()), 0};
  Path.insert(Path.end(), Data.begin(), Data.end());
  Bytes End = {0x7F, 0xFF, 4, 0};
  Path.insert(Path.end(), End.begin(), End.end());
  return Path;
}
Bytes BbsNode(uint16_t DeviceType, uint8_t Type = 5) {
  return OneNode(Type, 1, {(uint8_t)DeviceType, (uint8_t)(DeviceType >> 8), 0, 0, 'X', 0});
}

class BootPriorityTest : public BootTest {
 protected:
  void TearDown() override {
    DxeFreePool(DashboardBootOrder);
    DashboardBootOrder = nullptr;
    BootTest::TearDown();
  }
  // The cached BootOrder replaced by Order.
  void SetCachedOrder(const std::vector<UINT16> &Order) {
    VARIABLE_CACHE_ENTRY &Entry = gVariableCache[VARIABLE_INDEX_BOOT_ORDER];
    DxeFreePool(Entry.Buffer);
    Entry.Size = Order.size() * sizeof(UINT16);
    Entry.Buffer = (UINT8 *)DxeAllocatePool((UINTN)Entry.Size);
    std::memcpy(Entry.Buffer, Order.data(), (size_t)Entry.Size);
  }
  std::vector<UINT16> CachedOrder() {
    const VARIABLE_CACHE_ENTRY &Entry = gVariableCache[VARIABLE_INDEX_BOOT_ORDER];
    const UINT16 *Values = (const UINT16 *)Entry.Buffer;
    return std::vector<UINT16>(Values, Values + Entry.Size / sizeof(UINT16));
  }
};

TEST_F(BootPriorityTest, TheIconFollowsTheFirstNodeOfTheOptionsPath) {
  PutOption("Boot", 1, LOAD_OPTION_ACTIVE, u"CD", OneNode(4, 2, Bytes(20, 0)));
  PutOption("Boot", 2, LOAD_OPTION_ACTIVE, u"USB", BbsNode(5));
  PutOption("Boot", 3, LOAD_OPTION_ACTIVE, u"Floppy", BbsNode(1));
  PutOption("Boot", 4, LOAD_OPTION_ACTIVE, u"Network", paths::Path({paths::PciRootNode(), paths::PciNode(3, 0)}));
  PutOption("Boot", 5, LOAD_OPTION_ACTIVE, u"BBS type with the high bit", BbsNode(3, 0x85));
  PutOption("Boot", 6, LOAD_OPTION_ACTIVE, u"BBS hard disk", BbsNode(2));
  PutOption("Boot", 7, LOAD_OPTION_ACTIVE, u"BBS other", BbsNode(0x80));
  SetOrder(u"BootOrder", {1, 2, 3, 4, 5, 6, 7});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  const struct {
    UINT16 Number;
    UINT8 Index;
  } Cases[] = {{1, BOOT_DEVICE_OPTICAL}, {2, BOOT_DEVICE_USB}, {3, BOOT_DEVICE_FLOPPY}, {4, BOOT_DEVICE_DISK},
               {5, BOOT_DEVICE_OPTICAL}, {6, BOOT_DEVICE_DISK}, {7, BOOT_DEVICE_DISK}, {0x42, BOOT_DEVICE_DISK}};
  for (const auto &C : Cases) {
    EXPECT_EQ(GetBootDeviceTypeIndex(C.Number), C.Index) << "Boot" << C.Number;
  }
}

TEST_F(BootPriorityTest, ADragIsCarriedBackOverTheShownEntriesOnly) {
  PutOption("Boot", 1, LOAD_OPTION_ACTIVE);
  PutOption("Boot", 2, LOAD_OPTION_ACTIVE);
  PutOption("Boot", 3, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  PutOption("Boot", 4, LOAD_OPTION_ACTIVE);
  SetOrder(u"BootOrder", {1, 2, 3, 4});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  UseEngineVariables();
  SetCachedOrder({1, 0xFFFF, 3, 2, 4});

  UINTN Count = 0;
  UINT16 *Entries = DashboardBootPriorityEntries(&Count);
  ASSERT_NE(Entries, nullptr);
  EXPECT_EQ(std::vector<UINT16>(Entries, Entries + Count), (std::vector<UINT16>{1, 2, 4}))
      << "no item for 0xFFFF or a hidden option";
  EXPECT_EQ(DashboardBootOrderSize, 10u);
  DxeFreePool(Entries);

  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{1, 0xFFFF, 3, 2, 4})) << "no drag: nothing changes";

  const UINT16 Dragged[] = {4, 1, 2};
  KeepDashboardBootOrder(Dragged, 3);
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{4, 0xFFFF, 3, 1, 2})) << "the others keep their places";

  SetCachedOrder({1, 2, 4});
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{1, 2, 4})) << "another size than the container's: skipped";

  SetCachedOrder({1, 0xFFFF, 3, 2, 4});
  KeepDashboardBootOrder(Dragged, 2);  // a list that lost an item
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{1, 0xFFFF, 3, 2, 4})) << "not the shown entries: skipped";
}

// The boot-priority bar orders every entry, hidden ones too: its whole
// order is taken; a list whose numbers are not those of the places it
// would take (the bar's order cut to the dashboard's count) changes
// nothing, so that no option is written twice.
TEST_F(BootPriorityTest, TheBarsDragTakesTheWholeOrderAndNoOptionIsWrittenTwice) {
  PutOption("Boot", 1, LOAD_OPTION_ACTIVE);
  PutOption("Boot", 2, LOAD_OPTION_ACTIVE);
  PutOption("Boot", 3, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  SetOrder(u"BootOrder", {1, 3, 2});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  UseEngineVariables();
  SetCachedOrder({1, 3, 2});
  UINTN Count = 0;
  DxeFreePool(DashboardBootPriorityEntries(&Count));
  ASSERT_EQ(Count, 2u);
  const UINT16 Cut[] = {3, 2};
  KeepDashboardBootOrder(Cut, 2);
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{1, 3, 2})) << "3 is no shown entry: skipped";
  const UINT16 Bar[] = {3, 2, 1};
  KeepDashboardBootOrder(Bar, 3);
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{3, 2, 1}));
  const UINT16 Twice[] = {2, 2, 1};
  KeepDashboardBootOrder(Twice, 3);
  WriteBackBootPriority();
  EXPECT_EQ(CachedOrder(), (std::vector<UINT16>{3, 2, 1})) << "an option twice: skipped";
}

TEST_F(BootPriorityTest, WithoutACachedBootOrderTheContainerStaysEmpty) {
  UINTN Count = 5;
  EXPECT_EQ(DashboardBootPriorityEntries(&Count), nullptr);
  EXPECT_EQ(Count, 0u);
}

}  // namespace
}  // namespace boot_tests
