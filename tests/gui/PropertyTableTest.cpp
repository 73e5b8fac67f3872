// Property tables to attribute lists: the value width of every id, scaling
// from the 1024 x 768 design, list building over a node tree, and the
// freeing of lists and node trees.
#include <cstring>
#include <sstream>

#include "gui/props/PropertyTable.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

class PropertyTableTest : public ToolkitTest {
 protected:
  // The scale factors outlive a test, and the scaling test changes them. Resetting here also
  // covers the case where its ASSERT_NE returns before the reset at its end.
  void TearDown() override {
    SetScreenScaleFactors(1024, 768);
    ToolkitTest::TearDown();
  }
};

// Copies all eight bytes of Value, low byte first on this little-endian target, so a narrower
// property finds its value in the leading bytes. With the default Value, Row(7, 0) ends a run and
// Row(0, 0) ends a table.
WIDGET_PROPERTY_ROW Row(UINT32 Widget, UINT32 Property, UINT64 Value = 0) {
  WIDGET_PROPERTY_ROW Out = {Widget, Property, {}};
  std::memcpy(Out.Value, &Value, sizeof(Value));
  return Out;
}

// Reads through memcpy, so the alignment of Value does not matter. The record must hold at least
// four bytes; do not use this on properties of width 1 or 2.
INT32 First4(const ATTRIBUTE_RECORD *Record) {
  INT32 Value = 0;
  std::memcpy(&Value, Record->Value, 4);
  return Value;
}

// The widths of the design's property table, written out as ranges.
TEST_F(PropertyTableTest, EveryPropertyIdHasItsWidthAndOthersAreDropped) {
  // Each line is a width, a colon, then ids or inclusive ranges. Adjacent literals join without a
  // gap, so the trailing space in the first piece is what keeps 314-317 and 336-347 apart.
  const char *Widths[] = {
      "4:301 322 333-334 302 323 303 350-351 362-365 402-404 513 527 537 304 310 512 528 538 305-306 314-317 "
      "336-347 389 397 407 517-518 1000-1024",
      "1:312 328-332 335 348-349 352-355 366 388 390-395 398-401 405-406 408-409",
      "2:372-373 375-376 382-386 549-558 562-564 582-597 599-605",
      "8:356-361 387",
      "16:309 313 324 326-327 367-368 370-371 377-379 381 501-510 514-516 519-526 529-536 539-548 559-561 "
      "565-571 573-581",
  };
  // Ids that no range names stay 0, so the loop below also proves the gaps, such as 311, and the
  // ids past 1024.
  std::vector<int> Expected(2048, 0);
  for (const char *Line : Widths) {
    std::istringstream In(Line);
    int Width;
    char Colon;
    In >> Width >> Colon;
    std::string Range;
    while (In >> Range) {
      // stoi stops at the dash: "333-334" gives 333 here, and the text after the dash gives 334.
      int First = std::stoi(Range), Last = First;
      size_t Dash = Range.find('-');
      if (Dash != std::string::npos) Last = std::stoi(Range.substr(Dash + 1));
      for (int Id = First; Id <= Last; Id++) Expected[Id] = Width;
    }
  }
  for (UINT32 Id = 0; Id < Expected.size(); Id++) {
    EXPECT_EQ(PropertyValueWidth(Id), Expected[Id]) << "property " << Id;
  }
  // These are already 0 in the table. Naming them again catches an edit that puts one into a range
  // by mistake.
  for (UINT32 Dropped : {308u, 369u, 380u, 572u, 598u}) EXPECT_EQ(PropertyValueWidth(Dropped), 0) << Dropped;
}

TEST_F(PropertyTableTest, ARunBecomesAChainInRowOrderWithTheWidthOfEachId) {
  const WIDGET_PROPERTY_ROW Rows[] = {
      Row(7, 312, 0x0102030405060708ull), Row(7, 308, 1), Row(7, 372, 0x0A0B0C0D), Row(7, 305, 0xFFEEDDCCBBull),
      Row(7, 9999, 5),                    Row(7, 356, 0x1122334455667788ull), Row(7, 309, 0x4142434445464748ull),
      Row(7, 0),                          Row(8, 301, 1), Row(0, 0),
  };
  ATTRIBUTE_RECORD *List = nullptr;
  // The result counts 3 for each row before the terminator, dropped ones included: 7 rows, 5
  // records, 21.
  EXPECT_EQ(BuildAttributeList(&List, Rows), 7u * 3);
  std::vector<std::pair<UINT32, UINT16>> Chain;
  for (ATTRIBUTE_RECORD *Record = List; Record != nullptr; Record = Record->Next) Chain.push_back({Record->Id, Record->Length});
  EXPECT_EQ(Chain, (std::vector<std::pair<UINT32, UINT16>>{{312, 1}, {372, 2}, {305, 4}, {356, 8}, {309, 16}}))
      << "308 and unknown ids are dropped; the run ends at property id 0";
  EXPECT_EQ(List->Value[0], 0x08);
  // Two bytes of 0x0A0B0C0D are kept, 0D then 0C; likewise the four bytes of property 305 lose the
  // leading FF.
  EXPECT_EQ(List->Next->Value[1], 0x0C);
  EXPECT_EQ((UINT32)First4(List->Next->Next), 0xEEDDCCBBu);
  // A second build frees the first list; a run that is empty gives none.
  const WIDGET_PROPERTY_ROW Empty[] = {Row(7, 0), Row(0, 0)};
  BuildAttributeList(&List, Empty);
  EXPECT_EQ(List, nullptr);
  ExpectPoolBalanced();
}

struct ScaleCase {
  UINT32 Width, Height;
  UINT32 Property;
  INT32 Value;
  INT32 Scaled;
};

TEST_F(PropertyTableTest, PositionsAndSizesScaleFromTheDesignResolution) {
  // Results are cut toward zero, not rounded: -10 * 1.25 is -12.5 and gives -12, and -7 * 1080 /
  // 768 is -9.84 and gives -9. Ids 303 and 301 follow the width, 304, 310 and 323 the height, and
  // 305 is not scaled.
  const ScaleCase Cases[] = {
      {1024, 768, 303, 100, 100},   {1024, 768, 301, -10, -10},  {1280, 1024, 303, 100, 125},
      {1280, 1024, 304, 100, 133},  {1280, 1024, 301, -10, -12}, {1280, 1024, 310, 18, 24},
      {1920, 1080, 303, 1024, 1920}, {1920, 1080, 304, 768, 1080}, {1920, 1080, 323, -7, -9},
      {1920, 1080, 305, 100, 100},
  };
  for (const ScaleCase &Case : Cases) {
    SetScreenScaleFactors(Case.Width, Case.Height);
    const WIDGET_PROPERTY_ROW Rows[] = {Row(1, Case.Property, (UINT32)Case.Value), Row(1, 0)};
    ATTRIBUTE_RECORD *List = nullptr;
    BuildAttributeList(&List, Rows);
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->Length, 4);
    EXPECT_EQ(First4(List), Case.Scaled) << Case.Property << " on " << Case.Width << "x" << Case.Height;
    FreeAttributeList(&List);
  }
  SetScreenScaleFactors(1024, 768);
  EXPECT_EQ(ScreenScaleX, 1.0f);
  EXPECT_EQ(ScreenScaleY, 1.0f);
}

TEST_F(PropertyTableTest, ApplyingATableGivesEachNodeItsFirstRun) {
  GUI_NODE Nodes[4] = {};
  Nodes[0].Id = 1;
  Nodes[1].Id = 2;
  Nodes[2].Id = 3;  // no run
  Nodes[3].Id = 2;  // the same id as its aunt
  // Node 0 has the children 1 and 2, and node 3 hangs below node 1, so id 2 is met at two depths
  // of the tree.
  Nodes[0].FirstChild = &Nodes[1];
  Nodes[1].NextSibling = &Nodes[2];
  Nodes[1].FirstChild = &Nodes[3];
  const WIDGET_PROPERTY_ROW Table[] = {
      Row(2, 303, 50), Row(2, 0), Row(1, 304, 60), Row(1, 0), Row(2, 303, 99), Row(2, 0), Row(0, 0),
  };
  for (int Pass = 0; Pass < 2; Pass++) {
    ApplyWidgetProperties(&Nodes[0], Table);  // the second pass rebuilds
  }
  // Node 2 is marked dirty too, although no run matches it.
  for (GUI_NODE &Node : Nodes) EXPECT_EQ(Node.DirtyLevel, GUI_NODE_DIRTY_ALL);
  ASSERT_NE(Nodes[1].Attributes, nullptr);
  EXPECT_EQ(First4(Nodes[1].Attributes), 50) << "the first run of the id wins";
  EXPECT_EQ(First4(Nodes[3].Attributes), 50);
  EXPECT_EQ(First4(Nodes[0].Attributes), 60);
  EXPECT_EQ(Nodes[2].Attributes, nullptr);
  for (GUI_NODE &Node : Nodes) FreeAttributeList(&Node.Attributes);
  ExpectPoolBalanced();
}

TEST_F(PropertyTableTest, FreeingANodeTreeKeepsTheNodesAndTheSharedItems) {
  auto NewItem = [](UINT32 Kind) {
    GUI_NODE_ITEM *Item = (GUI_NODE_ITEM *)DxeAllocateZeroPool(sizeof(GUI_NODE_ITEM));
    Item->ItemKind = Kind;
    Item->Data = DxeAllocatePool(8);
    return Item;
  };
  // A root with four children, one for each way an item is treated: ordinary items on nodes 0 and
  // 1, one kept for its kind, one kept for the OwnId of its node, and a marker that is no pool
  // block.
  GUI_NODE Nodes[5] = {};
  Nodes[0].FirstChild = &Nodes[1];
  Nodes[1].NextSibling = &Nodes[2];
  Nodes[2].NextSibling = &Nodes[3];
  Nodes[3].NextSibling = &Nodes[4];
  Nodes[0].Item = NewItem(0x10000);
  Nodes[1].Item = NewItem(0x10001);
  Nodes[2].Item = NewItem(GUI_NODE_SHARED_ITEM_KIND);
  Nodes[3].Item = NewItem(0x10002);
  Nodes[3].OwnId = GUI_NODE_SHARED_ITEM_ID;
  Nodes[4].Item = GUI_NODE_NO_ITEM;
  GUI_NODE_ITEM *Kept[] = {Nodes[2].Item, Nodes[3].Item};
  for (GUI_NODE &Node : Nodes) {
    AttributeListAppend(&Node.Attributes, 303, 4, "\x01\x02\x03\x04");
    // No control lives at this address, so FreeNodeTree may clear the pointer but must not call
    // through it.
    Node.Control = (CControl *)&Node;  // any non-null value
  }
  FreeNodeTree(&Nodes[0]);
  for (GUI_NODE &Node : Nodes) {
    EXPECT_EQ(Node.Attributes, nullptr);
    EXPECT_EQ(Node.Control, nullptr);
  }
  EXPECT_EQ(Nodes[0].Item, nullptr);
  EXPECT_EQ(Nodes[1].Item, nullptr);
  EXPECT_EQ(Nodes[2].Item, Kept[0]);
  EXPECT_EQ(Nodes[3].Item, Kept[1]);
  EXPECT_EQ(Nodes[4].Item, GUI_NODE_NO_ITEM);
  // The kept items still belong to the test. Had FreeNodeTree released them as well, these calls
  // would free the same blocks twice.
  for (GUI_NODE_ITEM *Item : Kept) {
    DxeFreePool(Item->Data);
    DxeFreePool(Item);
  }
  ExpectPoolBalanced();
}

}  // namespace
}  // namespace gui_tests
