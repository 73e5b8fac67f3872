// The update tool's Internet dialog in a setup session: its tree from the
// layout table, one panel shown at a time with the focus where the flow
// puts it, its buttons through the widget event handler, and the edit
// boxes' commits and bound data in the flow's globals.
#include <cstring>

#include "frontend/FrontEndTest.h"
#include "frontend/bind/Binding.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "gui/app/Application.h"
#include "gui/controls/EditControl.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Widget.h"
#include "update/online/OnlineUpdate.h"

namespace frontend_tests {
namespace {

constexpr EFI_GUID kNetworkStackVarGuid = {0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};

class OnlineUpdateDialogTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    UINT8 Stack[9] = {1};
    ASSERT_EQ(gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, 7, sizeof Stack, Stack), EFI_SUCCESS);
  }
  void TearDown() override {
    OnlineUpdateRelease();
    FrontEndTest::TearDown();
  }
  static bool Visible(UINT32 Node) {
    CWidget *Widget = GuiNodeWidget(OnlineUpdateDialogNode(Node));
    return Widget != nullptr && Widget->IsVisible();
  }
  static void Activate(UINT32 Node, VOID *Value = nullptr) {
    CONTROL_EVENT Event{};
    Event.Code = CONTROL_EVENT_ACTIVATED;
    OnWidgetEvent((UINT64)(UINTN)OnlineUpdateDialogNode(Node)->Item, &Event, Value);
  }
  // Empties the box with Backspace, then types Text, as the application
  // hands keys to the focused control: the key record, then the action.
  static void Type(UINT32 Node, const char16_t *Text) {
    CEditControl *Box = static_cast<CEditControl *>(GuiNodeControl(OnlineUpdateDialogNode(Node)));
    ASSERT_NE(Box, nullptr);
    CGuiApplication *App = CGuiApplication::GetInstance();
    auto Press = [App, Box](CHAR16 Char, UINT32 Action) {
      App->KeyRecord = {};
      App->KeyRecord.Key.Key.UnicodeChar = Char;
      return Box->OnKey(Action);
    };
    while (Box->Length != 0 && Press(CHAR_BACKSPACE, NavBackspace)) {
    }
    for (; *Text != 0; Text++) {
      Press(*Text, *Text >= u'0' && *Text <= u'9' ? NavDigit : NavLetter);
    }
  }
  static CWidget *Focused() { return CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget(); }
};

TEST_F(OnlineUpdateDialogTest, PanelsFocusAndButtons) {
  ASSERT_EQ(RunSessionOnce([] {
              GUI_NODE *Before = ShownPage;
              OnlineUpdate_Enter();
              GUI_NODE *Root = OnlineUpdateDialogNode(ONLINE_NODE_ROOT);
              ASSERT_NE(Root, nullptr);
              EXPECT_EQ(Root->NodeType, (UINT32)NODE_TYPE_SLIDING_WINDOW);
              EXPECT_EQ(Root->Item->ItemKind, (UINT32)ITEM_KIND_FRAME);
              EXPECT_EQ(ShownPage, Root);
              ASSERT_NE(GuiNodeWidget(Root), nullptr);
              EXPECT_TRUE(Visible(ONLINE_PANEL_TYPE));
              for (UINT32 Panel : {ONLINE_PANEL_PPPOE, ONLINE_PANEL_FIXED, ONLINE_PANEL_CONFIRM, ONLINE_PANEL_MESSAGE}) {
                EXPECT_FALSE(Visible(Panel)) << Panel;
              }
              EXPECT_EQ(Focused(), GuiNodeWidget(OnlineUpdateDialogNode(ONLINE_NODE_DHCP)));

              // The PPPoE button pressed twice through the event handler.
              Activate(702523);
              EXPECT_TRUE(Visible(ONLINE_PANEL_TYPE)) << "the first press only records the choice";
              Activate(702523);
              EXPECT_TRUE(Visible(ONLINE_PANEL_PPPOE));
              EXPECT_FALSE(Visible(ONLINE_PANEL_TYPE));
              EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_PPPOE);
              // What is typed reaches the flow when the boxes are committed.
              Type(ONLINE_NODE_ACCOUNT, u"user@isp");
              Type(ONLINE_NODE_ACCOUNT + 2, u"pw");
              EXPECT_EQ(gOnlineUpdate.Account[0], 0) << "nothing is stored before the commit";
              OnlineUpdate_CommitBoxes(ONLINE_PANEL_PPPOE);
              EXPECT_EQ(StrCmp(gOnlineUpdate.Account, u"user@isp"), 0);
              EXPECT_EQ(StrCmp(gOnlineUpdate.Password, u"pw"), 0);
              Activate(702535);  // Back
              EXPECT_TRUE(Visible(ONLINE_PANEL_TYPE));
              EXPECT_FALSE(Visible(ONLINE_PANEL_PPPOE));
              Activate(702524);
              Activate(702525);  // Next carries out Fixed IP
              EXPECT_TRUE(Visible(ONLINE_PANEL_FIXED));

              // Typed octets go in with Submit: a fourth digit finds the
              // first octet's field full, and 255 is as high as a mask goes.
              Type(ONLINE_NODE_FIRST_OCTET, u"2234");
              Type(702550, u"2555");
              Activate(702576);
              EXPECT_EQ(gOnlineUpdate.Octets[0], 223);
              EXPECT_EQ(gOnlineUpdate.Octets[4], 255);
              OnlineUpdate_ShowPanel(ONLINE_PANEL_FIXED, ONLINE_NODE_FIRST_OCTET);

              // The octet and account boxes commit into the flow's globals
              // and show what they hold.
              UINT16 Typed = 250;
              Activate(ONLINE_NODE_FIRST_OCTET, &Typed);
              Activate(702550, &Typed);  // the subnet mask's first octet
              EXPECT_EQ(gOnlineUpdate.Octets[0], 223);
              EXPECT_EQ(gOnlineUpdate.Octets[4], 250);
              EXPECT_EQ(OnlineUpdateDialogNode(702572)->Item->ItemKind, (UINT32)ONLINE_ITEM_LAST_OCTET);
              VOID *Data = nullptr;
              UINT32 Size = 0;
              FetchBoundData(OnlineUpdateDialogNode(ONLINE_NODE_FIRST_OCTET)->Item, &Data, &Size);
              ASSERT_EQ(Size, 2u);
              EXPECT_EQ(*(UINT16 *)Data, 223);
              gBS->FreePool(Data);
              Activate(ONLINE_NODE_ACCOUNT, (VOID *)u"user@isp");
              EXPECT_EQ(StrCmp(gOnlineUpdate.Account, u"user@isp"), 0);
              FetchBoundData(OnlineUpdateDialogNode(ONLINE_NODE_ACCOUNT)->Item, &Data, &Size);
              ASSERT_NE(Data, nullptr);
              EXPECT_EQ(StrCmp((CHAR16 *)Data, u"user@isp"), 0);
              gBS->FreePool(Data);

              // A message panel with its texts, then OK closes the dialog.
              OnlineUpdate_TearDown(ONLINE_TEARDOWN_UP_TO_DATE);
              EXPECT_TRUE(Visible(ONLINE_PANEL_MESSAGE));
              EXPECT_FALSE(Visible(ONLINE_PANEL_FIXED));
              EXPECT_EQ(Focused(), GuiNodeWidget(OnlineUpdateDialogNode(ONLINE_NODE_MESSAGE_OK)));
              Activate(ONLINE_NODE_MESSAGE_OK);
              EXPECT_FALSE(GuiNodeWidget(Root)->IsVisible());
              EXPECT_EQ(ShownPage, Before);
              EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_TYPE);

              // The next entry builds the dialog afresh.
              OnlineUpdate_Enter();
              EXPECT_NE(OnlineUpdateDialogNode(ONLINE_NODE_ROOT), nullptr);
              EXPECT_TRUE(Visible(ONLINE_PANEL_TYPE));
              EXPECT_FALSE(Visible(ONLINE_PANEL_MESSAGE));
              OnlineUpdate_Cancel();
            }),
            EFI_SUCCESS);
}

}  // namespace
}  // namespace frontend_tests
