// The page container, the sliding window and the setup page container:
// transitions on the virtual clock, navigation by mode, keys through the
// focus order, refresh timers, and the setup page's tab bar and event 30.
#include "gui/anim/TimerService.h"
#include "gui/containers/HorizontalListContainer.h"
#include "gui/containers/PageContainer.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

// Exercises page containers on a virtual clock, checking slides and fades, focus movement, timers
// and the setup page. Pages hang under a logging holder, so a notice that a page does not handle
// itself can be seen arriving there. Time moves by AdvanceMs with a turn, or by Run, and an
// animation's position has to be read after one of these. Focus tests set the key focus first and
// then send a notice or a key to the page.
class PageTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Holder = MakeHolder();
  }

  // A page on Parent with three focusable items side by side.
  CPageContainer *MakePage(CWidget *Parent, INT32 Mode) {
    CPageContainer *Page = CPageContainer::Create(Parent);
    Page->Release();
    Place(Page, 10, 20, 200, 100);
    Page->NavigationMode = Mode;
    // Items describes the latest page alone; the pointers of a page that a test has already
    // removed are dropped here.
    Items.clear();
    for (int Index = 0; Index < 3; Index++) {
      CWidget *Item = CTestItem::Make(Page->GetChildHost(), 50, 20)->GetWidget();
      Item->SetX(60 * Index);
      Items.push_back(Item);
    }
    return Page;
  }
  // The desktop: a widget of the root control.
  CWidget *MakeDesktop() {
    // The root control is a single shared object, which is why it needs a reference of its own
    // before a widget is linked to it.
    CRootControl *Root = CRootControl::GetInstance();
    CWidget *Desktop = Box(Screen, 0, 0, 640, 480);
    Root->AddRef();  // the widget's link
    Desktop->SetControl(Root);
    return Desktop;
  }

  CWidget *Holder = nullptr;
  std::vector<CWidget *> Items;
};

TEST_F(PageTest, ATransitionSlidesInToTheFirstHome) {
  CPageContainer *Page = MakePage(Holder, 1);
  CWidget *Own = Page->GetWidget();
  Page->StartTransition();
  // Both flags are global and stay 0 while the page moves, so other code can hold back until the
  // transition is over.
  EXPECT_EQ(TransitionDoneFlag, 0);
  EXPECT_EQ(GuiInputIdle, 0);
  AdvanceMs(200);
  Turns();
  // The page is 200 wide and slides in from 10 + 200 = 210. After 200 ms it has covered 100 of the
  // 200 pixels, half of a run of 400 ms at even speed.
  EXPECT_EQ(Own->GetX(), 110) << "halfway from 210 to 10";
  EXPECT_EQ(Own->GetY(), 20);
  Run(300);
  EXPECT_EQ(Own->GetX(), 10);
  EXPECT_EQ(TransitionDoneFlag, 1);
  EXPECT_EQ(GuiInputIdle, 1);
  // Moved meanwhile, the page still slides back to its first home.
  Own->SetX(90);
  Own->SetY(70);
  Page->StartTransition();
  Turns();
  EXPECT_EQ(Own->GetX(), 210);
  EXPECT_EQ(Own->GetY(), 20);
  // Ending the transition by hand puts the page at its home at once, without waiting for the
  // clock.
  Page->OnTransitionEnd();
  EXPECT_EQ(Own->GetX(), 10);
  EXPECT_EQ(TransitionDoneFlag, 1);
}

TEST_F(PageTest, AFadeEndsHiddenAndOpaque) {
  CPageContainer *Page = MakePage(Holder, 1);
  CWidget *Own = Page->GetWidget();
  // Hidden beforehand to show that the fade makes the page visible itself; otherwise there would
  // be nothing to see fading.
  Own->SetVisible(FALSE);
  Page->FadeMode = 1;
  Page->StartTransition();
  EXPECT_TRUE(Own->IsVisible());
  AdvanceMs(100);
  Turns();
  EXPECT_EQ(Own->GetAlpha(), 191);  // (1 - 0.25) x 255, cut
  EXPECT_EQ(Own->GetX(), 10) << "a fade does not move the page";
  Run(400);
  EXPECT_FALSE(Own->IsVisible());
  // Alpha returns to full once the page is hidden, so showing it later does not bring up an
  // invisible page. FadeMode also falls back to 0, so the fade applies to one transition.
  EXPECT_EQ(Own->GetAlpha(), 255);
  EXPECT_EQ(Page->FadeMode, 0);
  EXPECT_EQ(TransitionDoneFlag, 1);
}

// One navigation step: From and Want are indexes into Items, and equal values mean that the focus
// stays. PassedOn tells a notice handed to the holder from one that is swallowed, which the focus
// alone cannot show.
struct NavCase {
  const char *Name;
  INT32 Mode;
  bool UnderDesktop;
  int From;
  UINT32 Notice;
  int Want;         // the item focused afterwards
  bool PassedOn;    // the notice reached the holder
};

TEST_F(PageTest, NavigationFollowsTheMode) {
  const NavCase Cases[] = {
      {"mode 1 under the desktop wraps", 1, true, 2, NOTICE_DOWN, 0, false},
      {"mode 1 elsewhere passes on at the end", 1, false, 2, NOTICE_DOWN, 2, true},
      {"mode 1 moves back", 1, false, 2, NOTICE_LEFT, 1, false},
      {"mode 3 ignores up", 3, false, 1, NOTICE_UP, 1, false},
      {"mode 3 passes down on", 3, false, 1, NOTICE_DOWN, 1, true},
      {"mode 3 wraps left", 3, false, 0, NOTICE_LEFT, 2, false},
      {"mode 4 ignores down", 4, false, 1, NOTICE_DOWN, 1, false},
      {"mode 5 passes up on", 5, false, 1, NOTICE_UP, 1, true},
      {"mode 6 finds nothing and does nothing", 6, false, 2, NOTICE_RIGHT, 2, false},
      {"mode 0 wraps right", 0, false, 2, NOTICE_RIGHT, 0, false},
      {"Tab is passed on", 1, false, 0, NOTICE_TAB, 0, true},
      {"mode 2 Tab wraps", 2, false, 2, NOTICE_TAB, 0, false},
      {"mode 2 right does not wrap", 2, false, 2, NOTICE_RIGHT, 2, true},
      {"mode 2 ignores up", 2, false, 1, NOTICE_UP, 1, false},
      {"mode 7 passes everything", 7, false, 0, NOTICE_RIGHT, 0, true},
  };
  for (const NavCase &C : Cases) {
    CWidget *Parent = C.UnderDesktop ? MakeDesktop() : Holder;
    CPageContainer *Page = MakePage(Parent, C.Mode);
    App()->SetKeyFocus(Items[C.From]);
    // Setting the focus may log notices of its own, so the log is emptied between that and the
    // notice under test.
    Log.clear();
    Page->OnNotify(C.Notice);
    EXPECT_EQ(Focused(), Items[C.Want]) << C.Name;
    EXPECT_EQ(Joined(Log).find("holder.notify" + std::to_string(C.Notice)) != std::string::npos, C.PassedOn)
        << C.Name << ": " << Joined(Log);
    // Page, desktop and focus are cleared away so the widgets of this case cannot be found by the
    // next search.
    Parent->RemoveChild(Page->GetWidget());
    if (C.UnderDesktop) Screen->RemoveChild(Parent);
    Focus->Clear();
  }
}

TEST_F(PageTest, AWrappingSearchWithoutFocusableChildrenEnds) {
  CPageContainer *Page = MakePage(Holder, 0);
  // With no visible item a wrapping search never meets a candidate, so it has to stop after one
  // round. The notice then goes on to the holder, exactly once.
  for (CWidget *Item : Items) Item->SetVisible(FALSE);
  Page->OnNotify(NOTICE_RIGHT);
  EXPECT_EQ(Joined(Log), "holder.notify" + std::to_string(NOTICE_RIGHT));
}

TEST_F(PageTest, KeysMoveThroughTheFocusOrder) {
  CPageContainer *Page = MakePage(Holder, 1);
  Page->SetEventHandler(RecordAndAnswer);
  App()->SetKeyFocus(Items[0]);
  EXPECT_TRUE(Page->OnKey(NavLeft));
  // Keys wrap here although mode 1 under the holder passes a notice on at its end: OnKey walks the
  // focus order and does not follow the rule for notices.
  EXPECT_EQ(Focused(), Items[2]) << "before the first entry comes the last";
  EXPECT_TRUE(Page->OnKey(NavRight));
  EXPECT_EQ(Focused(), Items[0]) << "after the last the first";
  EXPECT_TRUE(Page->OnKey(NavDown));
  EXPECT_EQ(Focused(), Items[1]);
  EXPECT_TRUE(Page->OnKey(NavEnd));
  EXPECT_EQ(Focused(), Items[2]);
  EXPECT_TRUE(Page->OnKey(NavHome));
  EXPECT_EQ(Focused(), Items[0]);
  // Keys the page has no use for go to the handler, which answers.
  gKeyResult = 1;
  EXPECT_TRUE(Page->OnKey(NavSelect));
  gKeyResult = 0;
  EXPECT_FALSE(Page->OnKey(NavExit));
  ASSERT_EQ(gRecordedEvents.size(), 2u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)NavSelect);
  EXPECT_EQ(gRecordedEvents[1].Code, (UINT32)NavExit);
}

TEST_F(PageTest, RefreshTimersTickAndGoWithThePage) {
  CPageContainer *Page = MakePage(Holder, 1);
  Page->SetEventHandler(RecordEvents);
  // The value 2 gives a period of 200 ms, so 1000 ms bring 5 ticks. A second timer left running by
  // the repeated call would make it 10.
  Append8(354, 2);
  Page->ApplyAttributes(List);
  Page->ApplyAttributes(List);  // again: the first timer is replaced, not orphaned
  Run(1000);
  EXPECT_EQ(gRecordedEvents.size(), 5u) << "every 200 ms";
  CSlidingWindow *Window = CSlidingWindow::Create(Holder);
  Window->Release();
  Window->SetEventHandler(RecordEvents);
  Window->ApplyAttributes(List);
  Holder->RemoveChild(Page->GetWidget());
  // Emptied after the page is removed, so the 10 events below are the window's alone: two timers
  // with 5 ticks each. A surviving page timer would make it 15.
  gRecordedEvents.clear();
  Run(1000);
  EXPECT_EQ(gRecordedEvents.size(), 10u) << "the window has two timers, the page's is gone";
  Holder->RemoveChild(Window->GetWidget());
  int Active = 0;
  // Looks into the timer table itself, since a timer could stay active there without reaching a
  // handler. The run of 400 ms afterwards covers two periods.
  for (const CALLBACK_TIMER &Timer : CTimerService::GetInstance()->CallbackTimers) Active += Timer.Active;
  EXPECT_EQ(Active, 0);
  gRecordedEvents.clear();
  Run(400);
  EXPECT_TRUE(gRecordedEvents.empty());
}

TEST_F(PageTest, TheSetupPageHandsArrowsToItsTabBarAndReportsTheFocusedControl) {
  CKovoSetupPageContainer *Setup = CKovoSetupPageContainer::Create(Holder);
  Setup->Release();
  Place(Setup, 0, 0, 600, 400);
  Setup->SetEventHandler(RecordEvents);
  // The setup container does not answer to the page container's tag, so code that looks for a page
  // by that tag passes it by.
  EXPECT_FALSE(Setup->IsKindOf(&PageContainerTag));
  CHorizontalListContainer *Bar = CHorizontalListContainer::Create(Setup->GetChildHost());
  Bar->Release();
  Place(Bar, 0, 0, 300, 30);
  CWidget *TabA = CTestItem::Make(Bar->GetChildHost(), 60, 30)->GetWidget();
  CWidget *TabB = CTestItem::Make(Bar->GetChildHost(), 60, 30)->GetWidget();
  CPageContainer *Inner = CPageContainer::Create(Setup->GetChildHost());
  Inner->Release();
  CTestItem *Field = CTestItem::Make(Inner->GetChildHost(), 50, 20);
  Field->SetEventContext(77);
  App()->SetKeyFocus(TabA);
  Setup->OnNotify(NOTICE_RIGHT);
  EXPECT_EQ(Focused(), TabB);
  Setup->OnNotify(NOTICE_LEFT);
  EXPECT_EQ(Focused(), TabA);
  // Focusing the tabs may have sent events as well; just the one caused by the field is to be
  // counted.
  gRecordedEvents.clear();
  App()->SetKeyFocus(Field->GetWidget());
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_PAGE_SHOWN);
  // The value carries the focused control's context, 77, as a plain number in the pointer, so a
  // handler must not dereference it.
  EXPECT_EQ((UINTN)gRecordedEvents[0].Value, 77u);
  // The setup page links to the inner page that holds the field, one level down, and not to the
  // field.
  EXPECT_EQ(Setup->GetWidget()->GetFocusLink(), Inner->GetWidget());
}

}  // namespace
}  // namespace gui_tests
