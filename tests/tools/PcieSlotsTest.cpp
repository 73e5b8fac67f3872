// The PCI Express slot probe over the simulated board: presence pins,
// bridges with the buses behind them, display cards with their links, the
// bus driver's PCI I/O instances, and the slot advice.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/WidgetFactory.h"
#include "frontend/pages/FormPages.h"
#include "frontend/bind/Binding.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/image/ImageCache.h"
#include "gui/widget/Widget.h"
#include "host/board/SampleBoard.h"
#include "host/devpath/DevicePaths.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciDevice.h"
#include "host/pci/PciTopology.h"
#include "support/EngineTest.h"
#include "tools/board/HardwareHelpers.h"
#include "tools/pcie/PcieSlots.h"

namespace {

using testing_support::EngineTest;

// Each slot's bridge and the bus behind it, as the board wires them.
struct SlotWiring {
  uint8_t Bus, Device, Function, Secondary;
};
constexpr SlotWiring kWiring[PCIE_SLOT_COUNT] = {{0x40, 3, 1, 0x41}, {0x40, 1, 3, 0x42}, {0, 1, 1, 0x01},
                                                 {0, 3, 1, 0x02},    {0, 1, 1, 0x01},    {0, 1, 3, 0x03}};

struct Card {
  int Slot;
  uint16_t Vendor;
  uint16_t LinkStatus;  // speed in bits 0..3, width in bits 4..9
};

class PcieSlotsTest : public EngineTest {
 protected:
  host::Hardware &Board() { return Fw().hardware(); }

  void SetUp() override {
    EngineTest::SetUp();
    Pins = std::make_unique<host::PresencePins>(Fw());
    host::pci::AddDataFabric(Board(), 0, 0x00);
    host::pci::AddDataFabric(Board(), 1, 0x40);
    host::pci::AddRootComplex(Board(), 0x00);
    host::pci::AddRootComplex(Board(), 0x40);
    for (const SlotWiring &Wire : kWiring) {
      if (Board().PciConfig(Wire.Bus, Wire.Device, Wire.Function) == nullptr) {
        host::pci::AddBridge(Board(), Wire.Bus, Wire.Device, Wire.Function, Wire.Secondary, Wire.Secondary, true,
                             0x3 /* gen 3 */, 0);
      }
    }
  }
  void TearDown() override {
    if (Probed != nullptr) {
      DxeFreePool(Probed);
    }
    Devices.clear();
    Pins.reset();
    EngineTest::TearDown();
  }

  // The card's presence pin pulled low, the card behind the slot's bridge
  // and its PCI I/O instance; the bridge's link trained as given.
  void Insert(const Card &C) {
    SetPresent(C.Slot);
    const SlotWiring &Wire = kWiring[C.Slot];
    uint8_t *Bridge = Board().PciConfig(Wire.Bus, Wire.Device, Wire.Function);
    Bridge[host::pci::kPcieCapabilityOffset + 0x12] = (uint8_t)C.LinkStatus;
    Bridge[host::pci::kPcieCapabilityOffset + 0x13] = (uint8_t)(C.LinkStatus >> 8);
    AddDisplay(Wire.Secondary, C.Vendor);
  }
  void AddDisplay(uint8_t Bus, uint16_t Vendor) {
    host::pci::AddEndpoint(Board(), Bus, 0, 0, Vendor, 0x1234, host::pci::kDisplayClass);
    Devices.push_back(std::make_unique<host::PciDevice>(
        Fw(), host::paths::Path({host::paths::PciRootNode(), host::paths::PciNode(Bus, 0)}), Bus, 0, 0));
  }
  void SetPresent(int Slot) {
    switch (Slot) {
      case 0: Pins->SetProcessorLevel(0x00, 0x73, false); break;
      case 1: Pins->SetProcessorLevel(0x00, 0x74, false); break;
      case 2: Board().MmioWriteValue(0xFEC30004, 1, 0); break;
      case 3: Pins->SetChipsetLevel(0x73, false); break;
      case 4: Pins->SetChipsetLevel(0x90, false); break;
      case 5: Pins->SetChipsetLevel(0x84, false); break;
    }
  }
  PCIE_SLOT_INFO *Probe() {
    Probed = PcieSlotProbe();
    return Probed;
  }

  std::unique_ptr<host::PresencePins> Pins;
  std::vector<std::unique_ptr<host::PciDevice>> Devices;
  PCIE_SLOT_INFO *Probed = nullptr;
};

int Suggestion(const PCIE_SLOT_ENTRY &Entry) {
  return (Entry.Flags & PCIE_SLOT_FLAG_SUGGESTION_MASK) >> PCIE_SLOT_FLAG_SUGGESTION_SHIFT;
}
int Width(const PCIE_SLOT_ENTRY &Entry) {
  return (Entry.Link & PCIE_SLOT_LINK_WIDTH_MASK) >> PCIE_SLOT_LINK_WIDTH_SHIFT;
}

struct Scenario {
  const char *Name;
  std::vector<Card> Cards;
  int Counted;
  // Per slot: the state, and for state 2 the suggested slot (-1: none).
  std::vector<int> States;
  std::vector<int> Suggestions;
};

const Scenario kScenarios[] = {
    {"OneCardInPciex16_1", {{0, 0x1002, 0x0104}}, 1, {1, 0, 4, 0, 3, 0}, {-1, -1, -1, -1, -1, -1}},
    {"OneCardInPciex16_3Only", {{3, 0x10DE, 0x0104}}, 1, {0, 0, 4, 2, 3, 0}, {-1, -1, -1, 0, -1, -1}},
    {"CardsInPciex16_1AndPciex8_2",
     {{0, 0x1002, 0x0104}, {1, 0x10DE, 0x0083}},
     2,
     {1, 2, 4, 0, 3, 0},
     {-1, 3, -1, -1, -1, -1}},
    {"ThreeCardsGetNoAdvice",
     {{0, 0x1002, 0x0104}, {1, 0x10DE, 0x0083}, {3, 0x8086, 0x0104}},
     3,
     {1, 1, 4, 1, 3, 0},
     {-1, -1, -1, -1, -1, -1}},
    {"CardsInPciex16_3AndPcieX8X4_4",
     {{3, 0x1002, 0x0104}, {5, 0x1002, 0x0044}},
     2,
     {0, 0, 4, 1, 3, 2},
     {-1, -1, -1, -1, -1, 0}},
    {"ACardInTheX4Slot", {{2, 0x1002, 0x0043}}, 1, {0, 0, 2, 0, 3, 0}, {-1, -1, 0, -1, -1, -1}},
};

void PrintTo(const Scenario &S, std::ostream *Out) { *Out << S.Name; }

class PcieSlotScenarioTest : public PcieSlotsTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(PcieSlotScenarioTest, StatesVendorsAndLinks) {
  const Scenario &C = GetParam();
  for (const Card &Inserted : C.Cards) {
    Insert(Inserted);
  }
  PCIE_SLOT_INFO *Info = Probe();
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->SlotCount, 6);
  EXPECT_EQ(Info->CountedCards, C.Counted);
  for (int Slot = 0; Slot < PCIE_SLOT_COUNT; Slot++) {
    SCOPED_TRACE(Slot);
    EXPECT_EQ(PcieSlotState(&Info->Entries[Slot]), C.States[Slot]);
    if (C.Suggestions[Slot] >= 0) {
      EXPECT_EQ(Suggestion(Info->Entries[Slot]), C.Suggestions[Slot]);
    }
  }
  for (const Card &Inserted : C.Cards) {
    const PCIE_SLOT_ENTRY &Entry = Info->Entries[Inserted.Slot];
    EXPECT_EQ(Entry.VendorId, Inserted.Vendor);
    int Code = Inserted.Vendor == 0x1002 ? 0 : Inserted.Vendor == 0x10DE ? 1 : 2;
    EXPECT_EQ(Entry.Link & PCIE_SLOT_LINK_VENDOR_MASK, Code);
    EXPECT_EQ(Width(Entry), (Inserted.LinkStatus >> 4) & 0x3F);
    EXPECT_EQ((Entry.Link & PCIE_SLOT_LINK_SPEED_MASK) >> PCIE_SLOT_LINK_SPEED_SHIFT, Inserted.LinkStatus & 3);
    EXPECT_EQ((Entry.Flags & PCIE_SLOT_FLAG_MAX_SPEED_MASK) >> PCIE_SLOT_FLAG_MAX_SPEED_SHIFT, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, PcieSlotScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &Info) { return Info.param.Name; });

TEST_F(PcieSlotsTest, PresenceNeedsThePinAndTheBusDriversDevice) {
  // Slot 0's pin is low but the bus driver publishes no display device
  // there; slot 3 has a card the pin does not report.
  SetPresent(0);
  host::pci::AddEndpoint(Board(), 0x41, 0, 0, 0x1002, 0x1234, host::pci::kDisplayClass);
  AddDisplay(0x02, 0x10DE);
  PCIE_SLOT_INFO *Info = Probe();
  EXPECT_EQ(Info->CountedCards, 0);
  for (int Slot : {0, 3}) {
    EXPECT_EQ(Info->Entries[Slot].Flags & PCIE_SLOT_FLAG_CARD, 0) << Slot;
    EXPECT_EQ(PcieSlotState(&Info->Entries[Slot]), PCIE_SLOT_NONE) << Slot;
  }
  // The pins were set up as inputs with their functions.
  EXPECT_EQ(Pins->ChipsetFunction(0x73), 1);
  EXPECT_EQ(Pins->ChipsetFunction(0x90), 2);
  EXPECT_EQ(Board().Smn(0x00, 0x02D01D00 + 0x73) & 1, 1u);
}

TEST_F(PcieSlotsTest, ACardInTheX1SlotGivesNoCardEntry) {
  // The x1 slot shares its bridge with the x4 slot: the card behind it is
  // never stored for slot 4, and slot 2 (its pin high) is not counted.
  Insert({4, 0x1002, 0x0011});
  PCIE_SLOT_INFO *Info = Probe();
  EXPECT_EQ(Info->CountedCards, 0);
  EXPECT_EQ(PcieSlotState(&Info->Entries[4]), PCIE_SLOT_X1);
  EXPECT_EQ(Info->Entries[4].Flags & PCIE_SLOT_FLAG_CARD, 0);
  EXPECT_EQ(PcieSlotState(&Info->Entries[2]), PCIE_SLOT_NARROW);
}

TEST_F(PcieSlotsTest, TheProbeRunsOnce) {
  Insert({0, 0x1002, 0x0104});
  PCIE_SLOT_INFO *First = Probe();
  Board().ClearLog();
  unsigned Reads = Devices[0]->ConfigReads();
  Insert({3, 0x10DE, 0x0104});
  EXPECT_EQ(PcieSlotProbe(), First);
  EXPECT_TRUE(Board().Log().empty());
  EXPECT_EQ(Devices[0]->ConfigReads(), Reads);
  EXPECT_EQ(First->CountedCards, 1);
}

TEST_F(PcieSlotsTest, BrokenBridgesStayInsideTheConfigurationWindow) {
  // Slot 3's bridge claims buses up to 0xFE and has a capability list that
  // loops without a PCI Express entry; slot 5's bridge reads as absent.
  Insert({3, 0x1002, 0x0104});
  uint8_t *Bridge = Board().PciConfig(0, 3, 1);
  Bridge[0x1A] = 0xFE;
  Bridge[host::pci::kPcieCapabilityOffset] = 0x05;  // not PCI Express
  Bridge[host::pci::kPcieCapabilityOffset + 1] = host::pci::kPcieCapabilityOffset;
  Board().PciConfig(0, 1, 3)[0x19] = 0xFF;
  Board().ClearLog();
  PCIE_SLOT_INFO *Info = Probe();
  const PCIE_SLOT_ENTRY &Entry = Info->Entries[3];
  EXPECT_EQ(Entry.Flags & PCIE_SLOT_FLAG_CARD, PCIE_SLOT_FLAG_CARD);
  EXPECT_EQ(Entry.Link, PCIE_SLOT_VENDOR_1002) << "no link fields without the capability";
  uint64_t WindowEnd = Board().PciExpressBase() + ((uint64_t)PCI_EXPRESS_BUSES << 20);
  for (const host::HwAccess &Access : Board().Log()) {
    if (Access.Space == 'm' && Access.Address >= Board().PciExpressBase()) {
      EXPECT_TRUE(Access.Address < WindowEnd || Access.Address >= 0xFEC00000ULL)
          << std::hex << Access.Address;
    }
  }
}

TEST_F(PcieSlotsTest, ProcessorPinsWithoutARootBusReadAsEmpty) {
  // No data fabric of the processor's vendor: the chipset's die is unknown,
  // so slots 0 and 1 cannot be read and count no card.
  Board().PciConfig(0, 0x18, 0)[0] = 0xFF;
  Board().PciConfig(0, 0x18, 1)[0] = 0xFF;
  Insert({0, 0x1002, 0x0104});
  Insert({3, 0x1002, 0x0104});
  PCIE_SLOT_INFO *Info = Probe();
  EXPECT_EQ(Info->CountedCards, 1);
  EXPECT_EQ(Info->Counted[0], 0);
  EXPECT_EQ(Info->Counted[3], 1);
}

TEST_F(PcieSlotsTest, AdviceWritesTheWholeSuggestionField) {
  PCIE_SLOT_INFO Info{};
  Info.Entries[1].Flags = PCIE_SLOT_FLAG_CARD | (PCIE_SLOT_CARD << PCIE_SLOT_FLAG_STATE_SHIFT) | 0x7000;
  Info.Entries[2].Flags = PCIE_SLOT_FLAG_CARD | (PCIE_SLOT_CARD << PCIE_SLOT_FLAG_STATE_SHIFT);
  const UINT8 Recommended[PCIE_SLOT_COUNT] = {1, 0, 0, 1, 0, 0};
  AdviseGpuSlots(&Info, Recommended);
  EXPECT_EQ(PcieSlotState(&Info.Entries[1]), PCIE_SLOT_NOT_RECOMMENDED);
  EXPECT_EQ(Suggestion(Info.Entries[1]), 0);
  EXPECT_EQ(Suggestion(Info.Entries[2]), 3) << "each free slot is suggested once";
}

// ---- The page's lines ----------------------------------------------------------------------------

class PcieSlotLinesTest : public PcieSlotsTest {
 protected:
  void SetUp() override {
    PcieSlotsTest::SetUp();
    ForgetEngineHii();
    LocateHiiProtocols();
    std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
    ASSERT_EQ(gHiiDatabase->NewPackageList(gHiiDatabase, (EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Own_),
              EFI_SUCCESS);
    EngineHiiHandle = Own_;
  }
  void TearDown() override {
    PcieSlotFreeLines(Lines);
    Probed = PcieSlotProbe();
    gHiiDatabase->RemovePackageList(gHiiDatabase, Own_);
    ReleaseHiiStringCaches();
    EngineHiiHandle = nullptr;
    PcieSlotsTest::TearDown();
  }
  static std::string TextOf(const GUI_NODE *Node) {
    const LAYOUT_ITEM_DATA *Data = (const LAYOUT_ITEM_DATA *)Node->Item->Data;
    CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, Data->StringId, nullptr);
    std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "";
    DxeFreePool(Text);
    return Ascii;
  }
  // "id:text" of each node of the line in pre-order (text only for text
  // nodes), the help button marked.
  static std::vector<std::string> Shape(GUI_NODE *Line) {
    std::vector<std::string> All;
    for (GUI_NODE *Node = Line; Node != nullptr; Node = GuiNodeNext(Node, Line, FALSE)) {
      char Id[16];
      snprintf(Id, sizeof(Id), "%X", Node->Id);
      std::string Entry = Id;
      if (Node->NodeType == NODE_TYPE_TEXT && ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId != 0) {
        Entry += ":" + TextOf(Node);
      } else if (Node->NodeType == NODE_TYPE_BUTTON) {
        Entry += Node->Active ? ":help" : ":inactive";
      } else if (Node->NodeType == NODE_TYPE_IMAGE) {
        Entry += ":image";
      }
      All.push_back(Entry);
    }
    return All;
  }

  GUI_NODE **Lines = nullptr;
  EFI_HII_HANDLE Own_ = nullptr;
};

TEST_F(PcieSlotLinesTest, ACardOutsideTheRecommendedSlotsGetsTheHelpButton) {
  Insert({3, 0x10DE, 0x0104});
  Lines = PcieSlotInfoBuild(nullptr);
  ASSERT_NE(Lines, nullptr);
  EXPECT_EQ(Shape(Lines[3]), (std::vector<std::string>{"11100", "20017:Slot: PCIEX16_3", "20026", "20016:help",
                                                        "20011:image", "10006", "20014:Card: NVIDIA GPU",
                                                        "2001B:Type: running at x16 Native"}));
  EXPECT_EQ(Shape(Lines[0]), (std::vector<std::string>{"11100", "20027:Slot: PCIEX16_1", "20036", "20005:image",
                                                        "10006", "20024:NO VGA Card"}));
  EXPECT_EQ(Shape(Lines[4]), (std::vector<std::string>{"11100", "20027:Slot: PCIEX1", "20036", "20009:image"}))
      << "an x1 slot has no card line";
  EXPECT_EQ(Shape(Lines[2]), (std::vector<std::string>{"11100", "20027:Slot: PCIEX4", "20036", "20008:image",
                                                        "10006", "20024:NO VGA Card"}))
      << "a narrow slot shows as an empty one";
  EXPECT_EQ(TextOf(Lines[5]->FirstChild), "Slot: PCIE_X8/X4_4");
  EXPECT_EQ(Lines[3]->DirtyLevel, GUI_DIRTY_ALL);
  EXPECT_EQ(Lines[3]->FirstChild->DirtyLevel, GUI_DIRTY_REBUILD);
}

TEST_F(PcieSlotLinesTest, ACardInPlaceIsWhiteAndEveryBuildKeepsItsTokens) {
  Insert({0, 0x1002, 0x0104});
  Lines = PcieSlotInfoBuild(nullptr);
  ASSERT_NE(Lines, nullptr);
  EXPECT_EQ(Shape(Lines[0]), (std::vector<std::string>{"11100", "20007:Slot: PCIEX16_1", "20036", "20001:image",
                                                        "10006", "20004:Card: AMD GPU",
                                                        "2000B:Type: running at x16 Native"}));
  UINT16 Label = ((LAYOUT_ITEM_DATA *)Lines[0]->FirstChild->Item->Data)->StringId;
  PcieSlotFreeLines(Lines);
  Lines = PcieSlotInfoBuild(nullptr);
  ASSERT_NE(Lines, nullptr);
  EXPECT_EQ(((LAYOUT_ITEM_DATA *)Lines[0]->FirstChild->Item->Data)->StringId, Label) << "no new token";
}

// Each state's picture comes from the page's property table: the bound
// image control shows its id at the picture's size.
TEST_F(PcieSlotLinesTest, TheBoundStatusImageShowsTheStatesPicture) {
  Insert({0, 0x1002, 0x0104});
  Insert({1, 0x10DE, 0x0104});
  Lines = PcieSlotInfoBuild(AdvancedPageProperties());
  ASSERT_NE(Lines, nullptr);
  struct Case {
    UINTN Slot;
    UINT32 Node;
    UINT16 Image;
  };
  // Of two cards the one in slot 1 is outside the recommended slots; slot 2
  // is narrow, slot 4 an x1 slot.
  const Case Cases[] = {{0, 0x20001, 0x814}, {1, 0x20011, 0x811}, {3, 0x20005, 0x813}, {2, 0x20008, 0x815},
                        {4, 0x20009, 0x816}};
  for (const Case &C : Cases) {
    GUI_NODE *Image = GuiNodeFindById(Lines[C.Slot], C.Node);
    ASSERT_NE(Image, nullptr) << C.Slot;
    CControl *Made = WidgetFactory(Image, nullptr);
    ASSERT_NE(Made, nullptr);
    Image->Control = Made;
    GuiNodeBind(Image);
    CInteractiveControl *Control = GuiNodeControl(Image);
    EXPECT_EQ(Control->IdImages[VisualNormal].Id, C.Image) << C.Slot;
    EXPECT_EQ(Control->GetWidget()->GetWidth(), 120) << C.Slot;
    EXPECT_EQ(Control->GetWidget()->GetHeight(), 48) << C.Slot;
    GuiNodeDestroyWidgets(Image);
  }
  FreeImageCaches();
}

}  // namespace
