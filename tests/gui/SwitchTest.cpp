// The picture switch (its animation steps, restarts, clicks and lifetime)
// and the toggle switch (halves, events, label texts and position images).
#include "gui/controls/PictureSwitch.h"
#include "gui/controls/ToggleSwitch.h"
#include "host/board/SampleGuiResources.h"
#include "host/fv/FirmwareVolumes.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

std::vector<std::string> gSwitchEvents;
VOID RecordSwitch(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  gSwitchEvents.push_back(std::to_string(Event->Code) +
                          (Value != nullptr ? ":" + std::to_string(*(UINT32 *)Value) : ""));
}
std::string Events() {
  std::string Out;
  for (const std::string &E : gSwitchEvents) Out += (Out.empty() ? "" : " ") + E;
  return Out;
}

class SwitchTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    gSwitchEvents.clear();
  }
  CPictureSwitch *MakePicture() {
    CPictureSwitch *Picture = CPictureSwitch::Create(Page->GetWidget());
    Picture->Release();
    Place(Picture, 0, 0, 200, 100);
    Picture->SetEventHandler(RecordSwitch);
    Picture->SetEventContext(0x3000);
    return Picture;
  }
  CToggleSwitch *MakeToggle(UINT8 On) {
    CToggleSwitch *Toggle = CToggleSwitch::Create(Page->GetWidget());
    Toggle->Release();
    Place(Toggle, 0, 0, 100, 40);
    Toggle->GetWidget()->SetInteractive(TRUE);
    Toggle->SetEventHandler(RecordSwitch);
    Toggle->SetEventContext(0x3000);
    Toggle->SetDisplayFormat(DISPLAY_FORMAT_BOOLEAN);
    Toggle->SetBoundData(PoolCopy(&On, 1));
    return Toggle;
  }
};

TEST_F(SwitchTest, SlideAndWipeStepsAndTheirEnd) {
  struct Case {
    UINT32 Mode;
    double T;
    INT32 X, Width;
    UINT8 BackAlpha;
  } Cases[] = {
      {PICTURE_SWITCH_SLIDE, 0.0, 200, 200, 255}, {PICTURE_SWITCH_SLIDE, 0.25, 150, 200, 192},
      {PICTURE_SWITCH_SLIDE, 0.5, 100, 200, 128}, {PICTURE_SWITCH_SLIDE, 1.0, 0, 200, 0},
      {PICTURE_SWITCH_WIPE, 0.0, 0, 0, 0},        {PICTURE_SWITCH_WIPE, 0.25, 0, 50, 0},
      {PICTURE_SWITCH_WIPE, 0.5, 0, 100, 0},      {PICTURE_SWITCH_WIPE, 1.0, 0, 200, 0},
  };
  CPictureSwitch *Picture = MakePicture();
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Mode) + " at " + std::to_string(C.T));
    Picture->Mode = C.Mode;
    Picture->StartSwitch();
    Picture->SwitchStep(C.T);
    EXPECT_EQ(Picture->FrontWindow->GetX(), C.X);
    EXPECT_EQ(Picture->FrontWindow->GetWidth(), C.Width);
    EXPECT_EQ(Picture->Front->GetWidth(), 200) << "the picture keeps its size: uncovered, not squeezed";
    EXPECT_EQ(Picture->Back->GetAlpha(), C.BackAlpha);
    Picture->SwitchFinished();
    EXPECT_EQ(Picture->FrontWindow->GetX(), 0);
    EXPECT_EQ(Picture->FrontWindow->GetWidth(), 200);
    EXPECT_EQ(Picture->Back->GetAlpha(), 0);
    EXPECT_FALSE(Picture->Back->GetShowImage());
    EXPECT_TRUE(Picture->Front->GetShowImage());
    EXPECT_EQ(Picture->Running, 0);
  }
  // The new picture is drawn over the old one.
  EXPECT_EQ(Picture->ContentWidget->GetLastChild(), Picture->FrontWindow);
}

TEST_F(SwitchTest, ASecondSwitchLandsTheFirstAndRunsOnOneEntry) {
  CPictureSwitch *Picture = MakePicture();
  Picture->StartSwitch();
  Run(100);
  EXPECT_GT(Picture->FrontWindow->GetX(), 0);
  INT32 Index = Picture->Switch.Slot.ManagerIndex;
  Picture->StartSwitch();
  EXPECT_EQ(Picture->Switch.Slot.ManagerIndex, Index) << "the same manager entry";
  EXPECT_EQ(Picture->SlideEndX, 0) << "from the first switch's end position";
  EXPECT_EQ(Picture->SlideStartX, 200);
  Run(500);
  EXPECT_EQ(Picture->Running, 0);
  EXPECT_EQ(Picture->FrontWindow->GetX(), 0);
}

TEST_F(SwitchTest, ClicksReportUnlessGrayedOrWithoutContextAndAGrayedSwitchStillRuns) {
  struct Case {
    const char *Name;
    UINT32 State;
    UINT64 Context;
    bool Handler;
    const char *Events;
  } Cases[] = {
      {"normal, even when not interactive", 0, 0x3000, true, "9"},
      {"grayed", 1, 0x3000, true, ""},
      {"suppressed", 2, 0x3000, true, ""},
      {"no handler", 0, 0x3000, false, ""},
      {"all-ones context", 0, ~(UINT64)0, true, ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CPictureSwitch *Picture = MakePicture();
    Picture->GetWidget()->SetInteractive(FALSE);
    Picture->SetState(C.State);
    Picture->SetEventContext(C.Context);
    if (!C.Handler) Picture->SetEventHandler(nullptr);
    gSwitchEvents.clear();
    Picture->OnClick(5, 5, 0, Picture->GetWidget());
    EXPECT_EQ(Events(), C.Events);
    if (C.State == 1) {
      Picture->StartSwitch();
      Run(450);
      EXPECT_EQ(Picture->Running, 0) << "the caller's switch ran to its end";
    }
    Page->GetWidget()->RemoveChild(Picture->GetWidget());
  }
}

TEST_F(SwitchTest, ASwitchDestroyedMidwayLeavesTheManagerAndHoverRestoresTheFront) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  host::SampleGuiResources Resources(Fw(), Main);
  CPictureSwitch *Picture = MakePicture();
  Append(367, 16, &gGuiImageFileGuid);
  Append16(372, 2600);
  Picture->ApplyAttributes(List);
  CGfxBitmap *Normal = LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, 2600);
  EXPECT_EQ(Picture->Front->GetImage(), Normal);
  Picture->Front->SetImageById(&gGuiImageFileGuid, 2601);
  Picture->OnPointerHover(1, 1, 0, Picture->GetWidget());
  EXPECT_NE(Picture->Front->GetImage(), Normal) << "not while hovered";
  Picture->OnPointerLeave(1, 1, 0, Picture->GetWidget());
  EXPECT_EQ(Picture->Front->GetImage(), Normal);
  Picture->StartSwitch();
  INT32 Index = Picture->Switch.Slot.ManagerIndex;
  ASSERT_GE(Index, 0);
  Page->GetWidget()->RemoveChild(Picture->GetWidget());
  EXPECT_EQ(CAnimationManager::GetInstance()->Slots[Index], nullptr);
  Run(500);  // no step reaches the freed switch
}

TEST_F(SwitchTest, AToggleAsksForTheOtherHalfOnly) {
  struct Case {
    UINT8 On;
    INT32 X;
    const char *Events;
  } Cases[] = {
      {0, 49, "9:1"}, {0, 50, ""}, {0, 51, ""}, {1, 49, ""}, {1, 50, ""}, {1, 51, "9:0"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE("on " + std::to_string(C.On) + " x " + std::to_string(C.X));
    CToggleSwitch *Toggle = MakeToggle(C.On);
    gSwitchEvents.clear();
    Toggle->OnClick(C.X, 5, 0, Toggle->GetWidget());
    EXPECT_EQ(Events(), C.Events);
    EXPECT_EQ(Toggle->On, C.On) << "the switch moves only with a new value";
    Page->GetWidget()->RemoveChild(Toggle->GetWidget());
  }
  CToggleSwitch *Toggle = MakeToggle(1);
  gSwitchEvents.clear();
  EXPECT_TRUE(Toggle->OnKey(NavSelect));
  EXPECT_EQ(Events(), "9:0");
  UINT8 Off = 0;
  Toggle->SetBoundData(PoolCopy(&Off, 1));
  EXPECT_EQ(Toggle->On, 0);
}

TEST_F(SwitchTest, ToggleEventsNeedAnInteractiveWidgetAndAValidContext) {
  CToggleSwitch *Toggle = MakeToggle(0);
  Toggle->OnPointerHover(1, 1, 0, Toggle->GetWidget());
  Toggle->OnPointerHover(2, 1, 0, Toggle->GetWidget());
  Toggle->OnPointerLeave(2, 1, 0, Toggle->GetWidget());
  EXPECT_EQ(Events(), "28:0 29:1") << "one event per entry";
  gSwitchEvents.clear();
  Toggle->SetEventContext(0);
  Toggle->OnKey(NavSelect);
  Toggle->SetEventContext(0x3000);
  Toggle->GetWidget()->SetInteractive(FALSE);
  Toggle->OnKey(NavSelect);
  EXPECT_EQ(Events(), "");
  Toggle->GetWidget()->SetInteractive(TRUE);
  Toggle->SetState(CONTROL_STATE_GRAYED);
  Toggle->GetWidget()->SetInteractive(TRUE);
  Toggle->OnClick(10, 5, 0, Toggle->GetWidget());
  Toggle->OnPointerHover(1, 1, 0, Toggle->GetWidget());
  EXPECT_EQ(Events(), "") << "grayed: no clicks, no hover";
}

TEST_F(SwitchTest, TheFirstToMakeTheLabelTextsChoosesThem) {
  CToggleSwitch *ValueFirst = MakeToggle(0);
  ValueFirst->ApplyAttributes(nullptr);
  EXPECT_EQ(std::u16string(ValueFirst->FirstLabel->Text), u"ON");
  EXPECT_EQ(std::u16string(ValueFirst->SecondLabel->Text), u"OFF");
  CToggleSwitch *AttributesFirst = CToggleSwitch::Create(Page->GetWidget());
  AttributesFirst->Release();
  AttributesFirst->ApplyAttributes(nullptr);
  UINT8 On = 1;
  AttributesFirst->SetBoundData(PoolCopy(&On, 1));
  EXPECT_EQ(std::u16string(AttributesFirst->FirstLabel->Text), u"On");
  Append8(398, 2);
  CToggleSwitch *Fan = CToggleSwitch::Create(Page->GetWidget());
  Fan->Release();
  Fan->ApplyAttributes(List);
  EXPECT_EQ(std::u16string(Fan->FirstLabel->Text), u"PWM");
  EXPECT_EQ(std::u16string(Fan->SecondLabel->Text), u"DC");
  FreeAttributeList(&List);
  Append8(398, 0);
  CToggleSwitch *Bare = CToggleSwitch::Create(Page->GetWidget());
  Bare->Release();
  Bare->ApplyAttributes(List);
  EXPECT_FALSE(Bare->FirstLabel->GetWidget()->IsVisible());
  EXPECT_EQ(Bare->FirstText, nullptr);
}

TEST_F(SwitchTest, EachStateShowsTheImageOfItsOwnPosition) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  host::SampleGuiResources Resources(Fw(), Main);
  // Distinct images of the UI file per (state, position): ids by attribute.
  Append16(549, 2600);  // normal on
  Append16(550, 2601);  // normal off
  Append16(551, 2602);  // grayed on
  Append16(552, 2603);  // grayed off
  Append16(555, 2604);  // hover on
  Append16(556, 2605);  // hover off
  Append16(557, 2700);  // focused on
  Append16(558, 2701);  // focused off
  Append16(553, 2710);  // hover+focused on
  // hover+focused off is missing: that state keeps the knob's image.
  CToggleSwitch *Toggle = MakeToggle(1);
  Toggle->ApplyAttributes(List);
  auto Image = [](UINT16 Id) { return LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, Id); };
  struct Case {
    const char *Name;
    UINT8 On;
    UINT32 State;
    UINT32 Hover;
    UINT8 Focus;
    UINT16 Id;
  } Cases[] = {
      {"normal on", 1, 0, 0, 0, 2600},  {"normal off", 0, 0, 0, 0, 2601}, {"grayed on", 1, 1, 0, 0, 2602},
      {"grayed off", 0, 1, 0, 0, 2603}, {"hover on", 1, 0, 1, 0, 2604},  {"hover off", 0, 0, 1, 0, 2605},
      {"focus on", 1, 0, 0, 1, 2700},   {"focus off", 0, 0, 0, 1, 2701},
      {"hover+focus without a pair keeps the last", 0, 0, 1, 1, 2701},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Toggle->On = C.On;
    Toggle->ControlState = C.State;
    Toggle->Hover = C.Hover;
    Toggle->Focus = C.Focus;
    Toggle->UpdateVisualState();
    EXPECT_EQ(Toggle->Knob->GetImage(), Image(C.Id));
  }
  // On, with only the off whole-file image: the on image by id still shows.
  FreeAttributeList(&List);
  EFI_GUID Missing = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  Append(502, 16, &Missing);
  Append16(549, 2600);
  CToggleSwitch *Half = MakeToggle(1);
  Half->ApplyAttributes(List);
  EXPECT_EQ(Half->Knob->GetImage(), Image(2600));
}

}  // namespace
}  // namespace gui_tests
