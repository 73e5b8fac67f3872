// The styled and interactive controls: attributes, visual states, keys to
// notices, hover and the cursor, bound data and value records, the align
// animation and the frame.
#include <cstring>

#include "engine/post/PostKeys.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ValueText.h"
#include "gui/image/ImageCache.h"
#include "host/board/SampleGuiResources.h"
#include "host/fv/FirmwareVolumes.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// The interactive control as the widget factory makes it, with a way in.
class CProbeControl : public CInteractiveControl {
 public:
  static CProbeControl *Make(CWidget *Parent) {
    CProbeControl *Control = new (RtlNoThrow) CProbeControl(Parent);
    Control->Release();
    return Control;
  }
  explicit CProbeControl(CWidget *Parent) : CInteractiveControl(Parent) {}
};

std::vector<std::string> gEvents;

VOID RecordEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  gEvents.push_back(std::to_string(Event->Code) + "@" + std::to_string(Context));
}

class InteractiveControlTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    gEvents.clear();
    MakeScreen(400, 300);
    Container = CRecordingControl::Make(Screen, "box", &Log);
    Container->SetWidth(400);
    Container->SetHeight(300);
    Control = CProbeControl::Make(Container);
    Own = Control->GetWidget();
  }
  void Append(UINT32 Id, UINT16 Length, const void *Data) { AttributeListAppend(&List, Id, Length, Data); }
  void Append32(UINT32 Id, UINT32 Value) { Append(Id, 4, &Value); }
  void Append8(UINT32 Id, UINT8 Value) { Append(Id, 1, &Value); }
  void Append16(UINT32 Id, UINT16 Value) { Append(Id, 2, &Value); }
  void TearDown() override {
    FreeAttributeList(&List);
    ToolkitTest::TearDown();
  }

  CallLog Log;
  CWidget *Container = nullptr;
  CProbeControl *Control = nullptr;
  CWidget *Own = nullptr;
  ATTRIBUTE_RECORD *List = nullptr;
};

TEST_F(InteractiveControlTest, TheDefaultsOfAFreshControl) {
  EXPECT_EQ(Control->ReferenceCount(), 1) << "the widget tree holds it";
  EXPECT_EQ(Control->ContentInsetX, 0);
  EXPECT_EQ(Control->Padding, 3);
  EXPECT_EQ(Control->BorderColor, 0u);
  EXPECT_EQ(Control->FillColor, 0u);
  EXPECT_FALSE(Own->GetFrameBorder());
  EXPECT_TRUE(Own->IsPointerTarget());
  EXPECT_EQ(Control->ContentWidget->GetParent(), Own);
  EXPECT_TRUE(Control->ContentWidget->GetClip());
  EXPECT_EQ(Control->Metrics[0], -1);
  EXPECT_EQ(std::memcmp(Control->IdImages[VisualHover].Guid, &gGuiImageFileGuid, 16), 0);
  Control->UpdateVisualState();
  EXPECT_EQ(Control->BorderColor, 0xFFFFFFFFu);
  EXPECT_EQ(Control->FillColor, 0x33FFFFFFu);
}

TEST_F(InteractiveControlTest, AttributesReachFieldsAndTheWidget) {
  Append32(301, 12);
  Append32(302, 34);
  Append32(303, 120);
  Append32(304, 40);
  Append32(305, 0xFF112233);
  Append32(306, 0xFF445566);
  Append(308, 6, u"abc");  // three characters, no terminator
  Append32(310, 22);
  Append8(312, 2);
  Append32(314, 0xF0000001);  // focused
  Append32(315, 0xF0000002);  // grayed
  Append32(316, 0xF0000003);  // hover
  Append32(317, 0xF0000004);  // hover+focused
  Append32(322, 7);
  Append8(329, 128);
  Append8(332, 1);
  Append8(335, 1);
  Append32(336, 0xE0000001);  // focused
  Append32(337, 0xE0000003);  // hover
  Append32(338, 0xE0000004);  // hover+focused
  Append32(339, 0xE0000002);  // grayed
  Append32(347, -5);
  Append8(366, 1);
  Append8(393, 1);
  Append8(395, 1);
  Append8(409, 1);
  Append32(1002, 0xD0000002);
  Append32(1009, 0xC0000004);
  Append32(1024, 0xABCDEF01);
  Append32(4242, 1);  // the subclass's
  Control->ApplyAttributes(List);
  EXPECT_EQ(Own->GetX(), 12);
  EXPECT_EQ(Own->GetY(), 34);
  EXPECT_EQ(Own->GetWidth(), 120);
  EXPECT_EQ(Own->GetHeight(), 40);
  EXPECT_EQ(Own->GetForegroundColor(), 0xFF112233u);
  EXPECT_EQ(Own->GetBackgroundColor(), 0xFF445566u);
  ASSERT_NE(Control->AttributeText, nullptr);
  EXPECT_EQ(std::u16string(Control->AttributeText), u"abc") << "the copy is terminated";
  EXPECT_EQ(Control->FontSize, 22);
  EXPECT_EQ(Control->Alignment, 2u);
  const UINT32 Texts[] = {0xFF112233, 0xF0000001, 0xF0000002, 0xF0000003, 0xF0000004};
  const UINT32 Backgrounds[] = {0xFF445566, 0xE0000001, 0xE0000002, 0xE0000003, 0xE0000004};
  for (int State = 0; State < VisualStates; State++) {
    EXPECT_EQ(Control->TextColors[State], Texts[State]) << "text, state " << State;
    EXPECT_EQ(Control->BackgroundColors[State], Backgrounds[State]) << "background, state " << State;
  }
  EXPECT_EQ(Own->GetMarginX(), 7);
  EXPECT_EQ(Control->ContentWidget->GetX(), 7);
  EXPECT_EQ(Control->ContentWidget->GetMarginX(), 7);
  EXPECT_EQ(Own->GetAlpha(), 128);
  EXPECT_TRUE(Own->GetFitBoth());
  EXPECT_TRUE(Own->IsInteractive());
  EXPECT_EQ(Control->Metrics[7], -5);
  EXPECT_TRUE(Own->IsMarked());
  EXPECT_TRUE(Own->GetFrameFill());
  EXPECT_FALSE(Own->GetFrameBorder());
  EXPECT_TRUE(Own->GetFrameShadow());
  EXPECT_TRUE(Own->GetKeysToNext());
  EXPECT_EQ(Control->BorderColors[VisualGrayed], 0xD0000002u);
  EXPECT_EQ(Control->FillColors[VisualHoverFocused], 0xC0000004u);
  EXPECT_EQ(Control->ExtraColor, 0xABCDEF01u);
  EXPECT_EQ(Control->AttributeList, List);
  // A second application frees the texts of the first.
  Control->ApplyAttributes(nullptr);
  EXPECT_EQ(Control->AttributeText, nullptr);
}

TEST_F(InteractiveControlTest, AttributeImagesShowAtOnceAndTheLastOneWins) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  host::SampleGuiResources Resources(Fw(), Main);
  CGfxBitmap **Holder = GetPlaceholderImage();
  CGfxBitmap *Arrow = LoadImageById(Holder, &gGuiImageFileGuid, 2560);
  CGfxBitmap *Hand = LoadImageById(Holder, &gGuiImageFileGuid, 2561);
  ASSERT_NE(Arrow, *Holder) << "the GUI image file is missing: build the gui_resources target";
  ASSERT_NE(Arrow, Hand);
  Append(367, 16, &gGuiImageFileGuid);  // normal GUID (no id yet: nothing shown)
  Append16(372, 2560);                  // normal id: the arrow
  EXPECT_EQ(Own->GetImage(), nullptr);
  Append16(375, 2561);                  // hover id: the default GUID buffer, the hand
  EXPECT_EQ(Own->GetImage(), nullptr);
  Append(369, 16, "ignored ignored!");
  Control->ApplyAttributes(List);
  EXPECT_EQ(Own->GetImage(), Hand) << "the last image in list order";
  EXPECT_EQ(Control->IdImages[VisualNormal].Id, 2560);
  // A GUID longer than its 16-byte buffer is cut.
  UINT8 Long[40];
  std::memset(Long, 0x5C, sizeof(Long));
  Control->SetHoverImageSource(sizeof(Long), Long, 7);
  EXPECT_EQ(Control->IdImages[VisualHover].Id, 7);
  EXPECT_EQ(Control->IdImages[VisualHover].Guid->Data1, 0x5C5C5C5Cu);
  Control->SetFocusedImageSource(16, &gGuiImageFileGuid, 0);
  ASSERT_NE(Control->FileImages[VisualFocused], nullptr);
}

struct VisualCase {
  UINT32 State;
  UINT32 Hover;
  UINT8 Focus;
  UINT32 Border, Fill;
};

TEST_F(InteractiveControlTest, VisualStatesGoGrayedHoverFocusedHoverFocusedNormal) {
  const UINT32 Borders[] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4};
  const UINT32 Fills[] = {0xF0, 0xF1, 0xF2, 0xF3, 0};
  std::memcpy(Control->BorderColors, Borders, sizeof(Borders));
  std::memcpy(Control->FillColors, Fills, sizeof(Fills));
  const VisualCase Cases[] = {
      {0, 0, 0, 0xB0, 0xF0}, {0, 0, 1, 0xB1, 0xF1}, {0, 1, 0, 0xB3, 0xF3},
      {0, 1, 1, 0xB4, 0xF3},  // a fill of 0 keeps the current one
      {1, 1, 1, 0xB2, 0xF2},
  };
  for (const VisualCase &Case : Cases) {
    Control->ControlState = Case.State;
    Control->Hover = Case.Hover;
    Control->Focus = Case.Focus;
    Own->SetDirty(FALSE);
    Control->UpdateVisualState();
    EXPECT_EQ(Control->BorderColor, Case.Border);
    EXPECT_EQ(Control->FillColor, Case.Fill);
    EXPECT_TRUE(Own->IsDirty());
  }
  Own->SetDirty(FALSE);
  Control->UpdateVisualState();
  EXPECT_FALSE(Own->IsDirty()) << "no change, no repaint";
}

TEST_F(InteractiveControlTest, NavigationKeysBecomeNoticesForTheEnclosingContainer) {
  struct {
    UINT32 Action;
    const char *Notice;
  } Keys[] = {{NavLeft, "box.notify36870"},     {NavRight, "box.notify36871"}, {NavUp, "box.notify36872"},
              {NavDown, "box.notify36873"},     {NavPageUp, "box.notify36880"}, {NavPageDown, "box.notify36881"},
              {NavNext, "box.notify36877"},     {NavHome, "box.notify36882"},  {NavEnd, "box.notify36883"}};
  for (const auto &Key : Keys) {
    Log.clear();
    EXPECT_TRUE(Control->OnKey(Key.Action));
    EXPECT_EQ(Joined(Log), Key.Notice);
  }
  Log.clear();
  for (UINT32 Action : {(UINT32)NavPrevious, (UINT32)NavSelect, (UINT32)NavPlus, (UINT32)NavLetter,
                        (UINT32)NavPointer20, (UINT32)NavSpace}) {
    EXPECT_FALSE(Control->OnKey(Action)) << Action;
  }
  EXPECT_TRUE(Log.empty());
  // Without any ancestor control the notice goes nowhere.
  CProbeControl *Alone = CProbeControl::Make(Screen);
  EXPECT_TRUE(Alone->OnKey(NavDown));
}

TEST_F(InteractiveControlTest, FocusAndNoticesPassedOn) {
  Control->OnFocus();
  EXPECT_EQ(LastFocusedWidget, Own);
  Control->OnBlur();
  Control->OnNotify(NOTICE_REVEAL);
  Control->OnNotify(NOTICE_DOWN);  // dropped
  EXPECT_EQ(Joined(Log), "box.notify65537 box.notify65538 box.notify36876");
}

TEST_F(InteractiveControlTest, HoverShowsTheHandOnlyOverAControlThatReports) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  host::SampleGuiResources Resources(Fw(), Main);
  CWidget *Cursor = Box(Screen, 0, 0, 32, 32);
  Compositor()->Cursor = Cursor;
  CGfxBitmap *Hand = LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, CURSOR_IMAGE_HAND);
  Control->OnPointerHover(1, 1, 0, Own);
  Control->OnPointerHover(1, 1, 0, Own);
  EXPECT_EQ(Joined(Log), "box.notify65539") << "a second hover without a leave sends nothing";
  EXPECT_EQ(Cursor->GetImage(), nullptr) << "no handler: no hand";
  Control->OnPointerLeave(1, 1, 0, Own);
  Control->SetEventHandler(RecordEvent);
  Control->SetEventContext(0x1234);
  Control->SetFocusable(TRUE);
  Control->OnPointerHover(1, 1, 0, Own);
  EXPECT_EQ(Cursor->GetImage(), Hand);
  Control->OnPointerLeave(1, 1, 0, Own);
  EXPECT_EQ(Cursor->GetImage(), LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, CURSOR_IMAGE_ARROW));
  Control->SetEventContext(~0ull);
  Control->OnPointerHover(1, 1, 0, Own);
  EXPECT_NE(Cursor->GetImage(), Hand) << "all ones is no context";
}

TEST_F(InteractiveControlTest, StatesShowHideAndEnable) {
  Control->SetFocusable(TRUE);
  Control->SetState(CONTROL_STATE_GRAYED);
  EXPECT_TRUE(Own->IsVisible());
  EXPECT_FALSE(Own->IsEnabled());
  Control->RegisterFocus();
  CFocusManager *Focus = CPointerDispatcher::GetInstance()->FocusManager;
  Control->RegisterFocus();
  ASSERT_NE(Focus->FindEntry(Own), nullptr);
  EXPECT_EQ(Focus->FindEntry(Own)->Focusable, 0) << "focusable in the order only when normal";
  Control->SetState(CONTROL_STATE_SUPPRESSED);
  EXPECT_FALSE(Own->IsVisible());
  Control->SetState(CONTROL_STATE_NORMAL);
  EXPECT_TRUE(Own->IsVisible());
  EXPECT_TRUE(Own->IsEnabled());
}

TEST_F(InteractiveControlTest, KeyDataNeedsTheKeyCodeInputForTheExtendedRecord) {
  EXPECT_EQ(Control->GetKeyData(0), &App()->KeyRecord);
  EXPECT_EQ(Control->GetKeyData(1), &App()->KeyRecord);
  App()->KeySource.Kind = ConsoleKeysTextEx;
  EXPECT_EQ(Control->GetKeyData(1), nullptr);
  App()->KeyRecord.Key.Key = {SCAN_F9, u'q'};
  EXPECT_EQ(Control->GetKeyChar(), u'q');
  EXPECT_EQ(Control->GetKeyScanCode(), SCAN_F9);
}

TEST_F(InteractiveControlTest, BoundDataAndValueRecordsAreFreedByTheKindTheyCameWith) {
  MarkResident();
  VOID *Data = DxeAllocatePool(8);
  Control->SetBoundData(Data);
  Control->SetBoundData(Data);  // the same pointer again: kept, not freed
  EXPECT_EQ(Control->BoundData, Data);
  // An option list (202) with its items, then the kind changes before the
  // next record arrives (as a refresh does it).
  VALUE_OPTION_LIST *Options = (VALUE_OPTION_LIST *)DxeAllocateZeroPool(sizeof(VALUE_OPTION_LIST));
  Options->Kind = VALUE_KIND_OPTION_LIST;
  Options->Count = 256;  // a low byte of 0 must not keep the items
  Options->Items = DxeAllocatePool(256 * 4);
  Control->SetValueKind(VALUE_KIND_OPTION_LIST);
  Control->SetValueRecord(Options);
  Control->SetValueKind(VALUE_KIND_STRING);
  VOID *StringRecord = DxeAllocateZeroPool(8);
  Control->SetValueRecord(StringRecord);
  Control->SetValueRecord(StringRecord);
  Control->SetBoundData(DxeAllocatePool(4));
  Container->RemoveChild(Own);  // the control dies with its widget
  ExpectPoolBalanced();
}

TEST_F(InteractiveControlTest, AlignmentSlidesTheWidgetOverOneHundredMilliseconds) {
  CWidget *View = Box(Container, 0, 100, 200, 100);
  CWidget *Content = Box(View, 0, 0, 200, 600);
  CWidget *Item = Box(Content, 0, 300, 200, 30);
  struct Case {
    INT32 Axis, Mode, Offset;
    INT32 EndX, EndY;
  } Cases[] = {
      {0, 1, 5, 0, -295},   // the item's top 5 pixels below the view's top
      {0, 2, 5, 0, -235},   // its bottom 5 pixels above the view's bottom
      {1, 1, 10, 10, 0},
      {1, 2, 10, -10, 0},
  };
  for (const Case &C : Cases) {
    Content->SetX(0);
    Content->SetY(0);
    Control->AnimateAlign(Content, Item, View, C.Offset, C.Axis, C.Mode);
    EXPECT_EQ(Control->AnimationEndX, C.EndX);
    EXPECT_EQ(Control->AnimationEndY, C.EndY);
    UINT64 Start = Control->Animation.Slot.Start;
    AdvanceMs(Start + 50 - GuiClockMs());
    CAnimationManager::GetInstance()->OnTick();
    // Eased t^3 = 0.125 at half time, cut toward zero.
    EXPECT_EQ(Content->GetY(), (INT32)(C.EndY * 0.125));
    EXPECT_EQ(Content->GetX(), (INT32)(C.EndX * 0.125));
    AdvanceMs(50);
    CAnimationManager::GetInstance()->OnTick();
    EXPECT_EQ(Content->GetY(), C.EndY);
    EXPECT_EQ(Content->GetX(), C.EndX);
  }
  Content->SetY(0);
  Control->PlaceAlign(Content, Item, View, 5, 0, 2);
  EXPECT_EQ(Content->GetY(), -235) << "at once";
}

TEST_F(InteractiveControlTest, TheFrameDrawsBorderAndFillInsideThePadding) {
  CInteractiveControl *Framed = CProbeControl::Make(Screen);
  CWidget *Widget = Framed->GetWidget();
  Widget->SetWidth(20);
  Widget->SetHeight(20);
  Framed->BorderColor = 0xFFFF0000;
  Framed->FillColor = 0xFF0000FF;
  Widget->SetFrameBorder(TRUE);
  Widget->SetFrameFill(TRUE);
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  CGfxBitmap *Surface = Widget->GetSurface()->Bitmap;
  EXPECT_EQ(Surface->GetPixel(1, 10), 0u) << "the padding stays clear";
  EXPECT_EQ(Surface->GetPixel(10, 10), 0xFF0000FFu) << "the fill inside";
  EXPECT_EQ(Surface->GetPixel(10, 3) >> 24, 0xFFu) << "the frame's top edge";
}

TEST_F(InteractiveControlTest, APressWithoutBehaviourReachesTheParentAndDragMoveRaisesAndReleases) {
  Own->SetWidth(50);
  Own->SetHeight(50);
  Control->OnPointerDown(3, 4, 0, Own);
  EXPECT_EQ(Joined(Log), "box.down(3,4)");
  Log.clear();
  CProbeControl *Sibling = CProbeControl::Make(Container);
  (void)Sibling;
  Control->DragMoveOn = 1;
  App()->PointerX = 10;
  App()->PointerY = 10;
  Control->OnPointerDown(3, 4, 0, Own);
  EXPECT_EQ(Container->GetLastChild(), Own) << "raised to the top";
  EXPECT_EQ(App()->PointerListeners[0], &Control->Tracker.Listener);
  App()->PointerListeners[0]->Move(30, 25, 0);
  EXPECT_EQ(Own->GetX(), 20);
  EXPECT_EQ(Own->GetY(), 15);
  CDragTracker Copy;
  Control->GetMoveBehaviour(&Copy);
  EXPECT_EQ(Copy.Active, 1);
  Control->OnPointerUp(30, 25, 0, Own);
  EXPECT_EQ(Joined(Log), "box.up(30,25)") << "the drop also reaches the parent";
  EXPECT_EQ(App()->PointerListeners[0], nullptr);
}

}  // namespace
}  // namespace gui_tests
