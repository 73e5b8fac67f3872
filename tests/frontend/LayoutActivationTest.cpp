// Activation of the layout items of the front end's own pages and dialogs:
// which of the item's three callbacks runs, and with what value, by item
// kind; the edit box's text copied within its buffer; the one-byte
// records; the dashboard's dragged boot order.
#include <cstring>
#include <vector>

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/FrontEndTest.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"

namespace frontend_tests {
namespace {

struct Call {
  char Which;
  GUI_NODE_ITEM *Item;
  VOID *Value;
  UINT8 FirstByte;  // of the item's record, as the callback found it
};
std::vector<Call> gCalls;
VOID RecordA(GUI_NODE_ITEM *Item, VOID *Value) { gCalls.push_back({'A', Item, Value, *(UINT8 *)Item->Data}); }
VOID RecordB(GUI_NODE_ITEM *Item, VOID *Value) { gCalls.push_back({'B', Item, Value, *(UINT8 *)Item->Data}); }
VOID RecordC(GUI_NODE_ITEM *Item, VOID *Value) { gCalls.push_back({'C', Item, Value, *(UINT8 *)Item->Data}); }


class LayoutActivationTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    gCalls.clear();
  }
  void TearDown() override {
    FreePoolAndNull(&DashboardBootOrder);
    FrontEndTest::TearDown();
  }
  // An item of that kind whose record holds the three recording callbacks.
  GUI_NODE_ITEM *Item(UINT32 Kind) {
    Record_ = {0, 0, RecordA, RecordB, RecordC};
    Item_ = {};
    Item_.Source = ITEM_SOURCE_LAYOUT;
    Item_.ItemKind = Kind;
    Item_.Data = &Record_;
    return &Item_;
  }
  static void Activate(GUI_NODE_ITEM *Target, VOID *Value) {
    CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
    OnWidgetEvent((UINT64)(UINTN)Target, &Event, Value);
  }

  LAYOUT_ITEM_DATA Record_ = {};
  GUI_NODE_ITEM Item_ = {};
};

TEST_F(LayoutActivationTest, EachKindRunsItsOwnCallbackWithOrWithoutTheValue) {
  struct Case {
    UINT32 Kind;
    char Which;
    bool WithValue;
  } Cases[] = {
      {0x10003, 'C', false}, {0x1000B, 'C', false}, {0x10015, 'C', false}, {0x10018, 'C', false},
      {0x10038, 'C', false}, {0x10054, 'C', false}, {0x41001, 'B', true},  {0x1001E, 'B', true},
      {0x10029, 'B', true},  {0x1002A, 'B', true},  {0x10027, 'C', true},  {0x10028, 'C', true},
      {0x10050, 'A', false}, {0x10100, 'A', false},
  };
  UINT32 Value = 7;
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << std::hex << C.Kind);
    gCalls.clear();
    GUI_NODE_ITEM *Target = Item(C.Kind);
    Activate(Target, &Value);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].Which, C.Which);
    EXPECT_EQ(gCalls[0].Item, Target);
    EXPECT_EQ(gCalls[0].Value, C.WithValue ? (VOID *)&Value : nullptr);
  }

  // A record without the callback the kind calls: nothing runs, nothing breaks.
  gCalls.clear();
  GUI_NODE_ITEM *Bare = Item(0x10003);
  Record_.CallbackC = nullptr;
  Activate(Bare, &Value);
  EXPECT_TRUE(gCalls.empty());
}

// The edit box's buffer holds EditLength characters with the terminator:
// a longer text is cut there and nothing past it is written.
TEST_F(LayoutActivationTest, TheEditBoxTextStaysInsideItsBuffer) {
  CHAR16 Buffer[8];
  CHAR16 *SavedBuffer = EditBuffer;
  UINT32 SavedLength = EditLength;
  struct Case {
    const char16_t *Text;
    const char16_t *Kept;
  } Cases[] = {{u"Overclocked", u"Overc"}, {u"abc", u"abc"}, {u"", u""}};
  for (const Case &C : Cases) {
    for (CHAR16 &Char : Buffer) Char = u'#';
    EditBuffer = Buffer;
    EditLength = 6;
    Activate(Item(0x1001F), (VOID *)C.Text);
    EXPECT_EQ(StrCmp(Buffer, (const CHAR16 *)C.Kept), 0);
    EXPECT_EQ(Buffer[6], u'#') << "past the buffer";
    EXPECT_TRUE(gCalls.empty());
  }
  EditBuffer = SavedBuffer;
  EditLength = SavedLength;
}

// One byte: into the record's first byte before the callback runs; the
// second kind runs it twice.
TEST_F(LayoutActivationTest, AByteRecordTakesTheValueBeforeTheCallback) {
  for (UINT32 Kind : {0x41003u, 0x41004u}) {
    SCOPED_TRACE(testing::Message() << std::hex << Kind);
    gCalls.clear();
    GUI_NODE_ITEM *Target = Item(Kind);
    UINT8 Value = 5;
    Activate(Target, &Value);
    ASSERT_EQ(gCalls.size(), Kind == 0x41003u ? 1u : 2u);
    EXPECT_EQ(gCalls[0].Which, 'A');
    EXPECT_EQ(gCalls[0].FirstByte, 5);
  }
}

// As many numbers as the container on the shown page holds items.
TEST_F(LayoutActivationTest, ADraggedBootPriorityIsKeptForTheDashboard) {
  GUI_NODE *SavedPage = ShownPage;
  GUI_NODE Page = {}, Container = {}, Items[3] = {};
  GuiNodeAppendChild(&Page, &Container);
  for (GUI_NODE &Child : Items) GuiNodeAppendChild(&Container, &Child);
  Container.Item = Item(0x10053);
  ShownPage = &Page;
  UINT16 Order[] = {4, 1, 3, 9};
  Activate(Item(0x10053), Order);
  ASSERT_NE(DashboardBootOrder, nullptr);
  EXPECT_EQ(std::vector<UINT16>(DashboardBootOrder, DashboardBootOrder + 3), (std::vector<UINT16>{4, 1, 3}));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].Which, 'A');
  // The next drag replaces it; no value keeps it.
  UINT16 Again[] = {3, 4, 1};
  Activate(Item(0x10053), Again);
  Activate(Item(0x10053), nullptr);
  EXPECT_EQ(std::vector<UINT16>(DashboardBootOrder, DashboardBootOrder + 3), (std::vector<UINT16>{3, 4, 1}));
  EXPECT_EQ(gCalls.size(), 3u);
  ShownPage = SavedPage;
}

}  // namespace
}  // namespace frontend_tests
