// The button: activation by pointer, key and focus with its events, the
// event gating, the look of each state and the layout modes.
#include "gui/controls/Button.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

std::vector<std::string> gButtonEvents;
// When set, the handler removes this widget from its parent on event 9.
CWidget *gRemoveOnActivate = nullptr;

VOID RecordButton(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  // An event is written as its code, then a colon and its value if it has one, the value read as
  // 32 bits: 9 for an activation, 29:1 for code 29 with value 1.
  gButtonEvents.push_back(std::to_string(Event->Code) +
                          (Value != nullptr ? ":" + std::to_string(*(UINT32 *)Value) : ""));
  if (Event->Code == CONTROL_EVENT_ACTIVATED && gRemoveOnActivate != nullptr) {
    CWidget *Widget = gRemoveOnActivate;
    // Cleared before the removal, so an event raised while the widget is being removed cannot
    // remove it again.
    gRemoveOnActivate = nullptr;
    Widget->GetParent()->RemoveChild(Widget);
  }
}

std::string Events() {
  std::string Out;
  for (const std::string &E : gButtonEvents) Out += (Out.empty() ? "" : " ") + E;
  return Out;
}

class ButtonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    gButtonEvents.clear();
    gRemoveOnActivate = nullptr;
  }
  CButton *Make(UINT64 Context = 0x2000) {
    CButton *Button = CButton::Create(Page->GetWidget());
    // The creator's reference is given up at once; from here the button's place under the page
    // keeps it alive. A test must not touch the button after RemoveChild.
    Button->Release();
    Place(Button, 20, 20, 120, 30);
    Button->SetEventHandler(RecordButton);
    Button->SetEventContext(Context);
    Button->RegisterFocus();
    return Button;
  }
};

TEST_F(ButtonTest, ActivationAndItsEvents) {
  enum Trigger { Click, Enter, FocusIn, FocusOut, PointerIn, PointerOut };
  struct Case {
    const char *Name;
    Trigger How;
    UINT32 State;
    // Moves the activation from the click to the focus: with 1 a click gives no event, and gaining
    // focus gives 9 in place of 26:1.
    UINT8 OnFocus;
    UINT8 Hover;
    const char *Events;
  } Cases[] = {
      {"click", Click, 0, 0, 0, "9"},
      {"click with hover reporting: 29 first", Click, 0, 0, 1, "29:1 9"},
      {"click while grayed", Click, 1, 0, 0, ""},
      {"click while suppressed", Click, 2, 0, 0, ""},
      {"click in activate-on-focus mode", Click, 0, 1, 0, ""},
      {"Enter", Enter, 0, 0, 0, "9"},
      {"Enter while grayed does not run the action", Enter, 1, 0, 0, ""},
      {"Enter while suppressed", Enter, 2, 0, 0, ""},
      {"focus", FocusIn, 0, 0, 0, "26:1"},
      {"focus in activate-on-focus mode", FocusIn, 0, 1, 0, "9"},
      {"focus in activate-on-focus mode, hover reporting", FocusIn, 0, 1, 1, "29:1 9"},
      {"focus in activate-on-focus mode while grayed", FocusIn, 1, 1, 0, ""},
      {"blur", FocusOut, 0, 0, 0, "27:0"},
      {"blur with hover reporting", FocusOut, 0, 0, 1, "29:1 27:0"},
      {"pointer in", PointerIn, 0, 0, 1, "28:0"},
      {"pointer in without hover reporting", PointerIn, 0, 0, 0, ""},
      {"pointer in while grayed", PointerIn, 1, 0, 1, ""},
      {"pointer out", PointerOut, 0, 0, 1, "29:1"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CButton *Button = Make();
    Button->ActivateOnFocus = C.OnFocus;
    Button->HoverReporting = C.Hover;
    Button->SetState(C.State);
    // A grayed widget stays interactive: the state alone must stop it.
    Button->GetWidget()->SetInteractive(TRUE);
    // Making and setting up the button may itself raise events; the log is emptied last so that
    // the trigger alone is measured.
    gButtonEvents.clear();
    switch (C.How) {
      case Click: Button->OnClick(5, 5, 0, Button->GetWidget()); break;
      case Enter: EXPECT_EQ(Button->OnKey(NavSelect), C.State == 0); break;
      case FocusIn: Button->OnFocus(); break;
      case FocusOut: Button->OnBlur(); break;
      case PointerIn: Button->OnPointerHover(5, 5, 0, Button->GetWidget()); break;
      case PointerOut: Button->OnPointerLeave(5, 5, 0, Button->GetWidget()); break;
    }
    EXPECT_EQ(Events(), C.Events);
    Page->GetWidget()->RemoveChild(Button->GetWidget());
  }
}

TEST_F(ButtonTest, EventsNeedAHandlerAContextAndAnInteractiveWidget) {
  struct Case {
    const char *Name;
    bool Handler;
    UINT64 Context;
    bool Interactive;
    // Lifts the need for an interactive widget, though for the activation alone: the row with 1
    // and a valid context expects 9 from the key, while the focus and blur around it stay silent
    // even with HoverReporting on.
    UINT8 FireAnyway;
    const char *Events;
  } Cases[] = {
      {"no handler", false, 0x2000, true, 0, ""},
      {"no context", true, 0, true, 0, ""},
      {"an all-ones context", true, ~(UINT64)0, true, 0, ""},
      {"not interactive", true, 0x2000, false, 0, ""},
      {"not interactive, fire anyway", true, 0x2000, false, 1, "9"},
      {"fire anyway still needs a context", true, ~(UINT64)0, false, 1, ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CButton *Button = Make(C.Context);
    if (!C.Handler) Button->SetEventHandler(nullptr);
    Button->GetWidget()->SetInteractive(C.Interactive);
    Button->FireWhenNotInteractive = C.FireAnyway;
    Button->HoverReporting = 1;
    gButtonEvents.clear();
    Button->OnFocus();
    Button->OnKey(NavSelect);
    Button->OnBlur();
    EXPECT_EQ(Events(), C.Events);
    Page->GetWidget()->RemoveChild(Button->GetWidget());
  }
}

TEST_F(ButtonTest, AHandlerThatRemovesTheButtonLeavesNothingBehind) {
  CButton *Button = Make();
  gRemoveOnActivate = Button->GetWidget();
  // Focus and key are sent the way the page gets them, not by calling the button's own methods, so
  // the removal happens in the middle of key dispatch. No 27:0 follows the 9: the removed button
  // reports no blur.
  Focus->SetFocus(Button->GetWidget());
  Key(NavSelect);
  EXPECT_EQ(Page->GetWidget()->GetFirstChild(), Page->ContentWidget) << "only the page's own content is left";
  EXPECT_EQ(Events(), "26:1 9");
}

TEST_F(ButtonTest, EachStateChoosesItsColoursFacesAndIcons) {
  CButton *Button = Make();
  // Each colour ends in a byte of its own, so a failed comparison shows which attribute was used
  // instead.
  Append32(306, 0xFF000001);   // normal background
  Append32(336, 0xFF000002);   // focused
  Append32(337, 0xFF000003);   // hover
  Append32(338, 0xFF000004);   // hover+focused
  Append32(339, 0xFF000005);   // grayed
  Append32(305, 0xFF0000A1);   // normal text
  Append32(314, 0xFF0000A2);   // focused text
  Append32(315, 0xFF0000A3);   // grayed text
  Append32(316, 0xFF0000A4);   // hover text
  Append32(317, 0xFF0000A5);   // hover+focused text
  Append32(1024, 0xFF0000A6);  // marked text
  Append32(396, 0xFF0000B1);   // label background
  Append32(397, 0xFF0000B2);   // focused label background
  Append8(352, BUTTON_MODE_ICON_LEFT);
  Append16(382, 11);  // icons: normal, focused, hover+focused, grayed
  Append16(383, 12);
  Append16(385, 14);
  Append16(386, 15);
  Append8(329, 200);  // the own widget's alpha; the holder keeps its own
  Button->ApplyAttributes(List);
  Button->LabelHolder->SetAlpha(90);
  // HolderAlpha is the saved value that SyncWidgetState puts back in the states without the mark.
  // It is set together with the live alpha, to 90, which differs from the 200 given to the
  // button's own widget.
  Button->HolderAlpha = 90;
  struct Case {
    const char *Name;
    UINT32 State;
    UINT32 Hover;
    UINT8 Focus;
    UINT8 Marked;
    // The marked row takes the focused background with its alpha byte changed from FF to 14, hence
    // 0x14000002, and the focused label background, though Focus is 0. The grayed row uses the
    // focused label background too.
    UINT32 Background, Text, LabelBackground;
    UINT16 Icon;
  } Cases[] = {
      {"normal", 0, 0, 0, 0, 0xFF000001, 0xFF0000A1, 0xFF0000B1, 11},
      {"hover", 0, 1, 0, 0, 0xFF000003, 0xFF0000A4, 0xFF0000B1, 11},  // no hover icon: kept
      {"hover and focus", 0, 1, 1, 0, 0xFF000004, 0xFF0000A5, 0xFF0000B2, 14},
      {"focus", 0, 0, 1, 0, 0xFF000002, 0xFF0000A2, 0xFF0000B2, 12},
      {"marked, not focused", 0, 0, 0, 1, 0x14000002, 0xFF0000A6, 0xFF0000B2, 12},
      {"grayed", 1, 0, 0, 0, 0xFF000005, 0xFF0000A3, 0xFF0000B2, 15},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Button->ControlState = C.State;
    Button->Hover = C.Hover;
    Button->Focus = C.Focus;
    Button->GetWidget()->SetMarked(C.Marked != 0);
    Button->SyncWidgetState();
    EXPECT_EQ(Button->GetWidget()->GetBackgroundColor(), C.Background);
    EXPECT_EQ(Button->Label->GetWidget()->GetForegroundColor(), C.Text);
    EXPECT_EQ(Button->Label->GetWidget()->GetBackgroundColor(), C.LabelBackground);
    EXPECT_TRUE(Button->Icon->GetShowImage());
    if (C.Marked) {
      // Changes the live alpha while marked; the grayed row that follows must find 90 again, so a
      // row without the mark has to stay after this one.
      Button->LabelHolder->SetAlpha(33);
    } else {
      EXPECT_EQ(Button->LabelHolder->GetAlpha(), 90) << "the saved holder alpha comes back";
    }
  }
  // The marked state leaves the holder's alpha as it was.
  Button->GetWidget()->SetMarked(TRUE);
  Button->LabelHolder->SetAlpha(33);
  Button->ControlState = 0;
  Button->Hover = 0;
  Button->Focus = 0;
  Button->SyncWidgetState();
  EXPECT_EQ(Button->LabelHolder->GetAlpha(), 33);
}

TEST_F(ButtonTest, FacesShowOnTheLabelHolderAndTheDimmedLookIsGrayed) {
  CButton *Button = Make();
  Append(367, 16, &gGuiImageFileGuid);
  Append16(372, 7);
  Append32(339, 0xFF00FF00);
  Button->ApplyAttributes(List);
  Button->UpdateVisualState();
  EXPECT_TRUE(Button->LabelHolder->GetShowImage()) << "the normal face by image id";
  // GrayedLook changes the look without graying the control: ControlState is left alone, yet the
  // grayed colour is chosen.
  Button->GrayedLook = 1;
  Button->UpdateVisualState();
  EXPECT_EQ(Button->GetWidget()->GetBackgroundColor(), 0xFF00FF00u) << "no grayed face: the grayed colour";
  Button->GrayedLook = 0;
  Button->SetHoverImage("file://hover.png", 16 + 1, 0);
  EXPECT_EQ(Button->FacePath[VisualHover], 1);
  EXPECT_EQ(Button->HasHoverImage, 1);
}

TEST_F(ButtonTest, LayoutModes) {
  struct Case {
    const char *Name;
    UINT8 Mode;
    bool HolderFits;
    bool Icons;
    // In mode 1 the holder's 29 is the icon's left edge of 2, its 24 pixels and a gap of 3; 4 more
    // after the text give 24 + 9 plus the label width. Mode 2 has the same sum with the text
    // first: 2, the text, 3, the icon, 4.
    INT32 IconX, HolderX, Width;  // -1: not checked
  } Cases[] = {
      {"mode 1, 24-pixel icon", 1, true, true, 2, 29, 24 + 9},
      {"mode 2", 2, true, true, -1, 2, 24 + 9},
      {"mode 1 without icons", 1, true, false, -1, 0, 0},
      {"mode 1, holder not fitting", 1, false, true, 2, 29, 120},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CButton *Button = Make();
    // The cases share one list; without this an icon attribute from an earlier row would still be
    // in it for the row without icons.
    FreeAttributeList(&List);
    Append32(351, 120);
    Append8(352, C.Mode);
    Append32(350, 24);
    Append8(349, C.HolderFits ? 1 : 0);
    if (C.Icons) Append16(382, 5);
    Button->ApplyAttributes(List);
    Button->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Button->SetBoundData(PoolText(u"Save"));
    INT32 LabelWidth = Button->Label->GetWidget()->GetWidth();
    if (C.IconX >= 0) EXPECT_EQ(Button->Icon->GetX(), C.IconX);
    if (C.Mode == 2 && C.Icons) EXPECT_EQ(Button->Icon->GetX(), Button->LabelHolder->GetWidth() + 5);
    EXPECT_EQ(Button->LabelHolder->GetX(), C.HolderX);
    // A fitting holder makes the button's width follow its content; otherwise the 120 set by
    // attribute 351 stands, whatever the label's width.
    EXPECT_EQ(Button->GetWidget()->GetWidth(), C.HolderFits ? C.Width + LabelWidth : C.Width);
    if (C.Icons) {
      EXPECT_EQ(Button->LabelHolder->GetWidth(), LabelWidth);
      // The two halves are rounded down separately: for a label 15 high this is 15 - 7 = 8, where
      // halving the difference would give 7.
      EXPECT_EQ(Button->Label->GetWidget()->GetY(), 30 / 2 - Button->Label->GetWidget()->GetHeight() / 2);
    }
    Page->GetWidget()->RemoveChild(Button->GetWidget());
  }
  // Mode 3: the icon above the text, centred.
  CButton *Above = Make();
  FreeAttributeList(&List);
  Append32(351, 120);
  Append8(352, 3);
  Append32(350, 24);
  Append16(382, 5);
  Above->ApplyAttributes(List);
  Above->SetDisplayFormat(DISPLAY_FORMAT_STRING);
  Above->SetBoundData(PoolText(u"Save"));
  INT32 LabelHeight = Above->Label->GetWidget()->GetHeight();
  EXPECT_EQ(Above->GetWidget()->GetHeight(), 24 + LabelHeight);
  // Half the width of 120 less half the icon's 24 puts the icon at 48. The text holder starts
  // right below it at 24, with no gap, so the button's height is just the sum of both.
  EXPECT_EQ(Above->Icon->GetX(), 60 - 12);
  EXPECT_EQ(Above->LabelHolder->GetY(), 24);
  EXPECT_EQ(Above->LabelHolder->GetHeight(), LabelHeight);
  // SetLabelText(NULL) changes nothing; in modes 1 and 2 it needs a fitting
  // holder.
  Above->SetLabelText(nullptr);
  EXPECT_EQ(std::u16string(Above->Label->Text), u"Save");
  CButton *Side = Make();
  // The mode is set with no attributes applied, so the holder is not a fitting one and the text is
  // refused: the length stays 0.
  Side->LayoutMode = 1;
  Side->SetLabelText(u"Set");
  EXPECT_EQ(Side->Label->TextLength, 0u);
}

}  // namespace
}  // namespace gui_tests
