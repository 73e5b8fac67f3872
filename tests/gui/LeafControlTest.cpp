// The leaf controls: the separator, the value field, the line graph, the
// progress bar, the image control and button and the labelled image, with
// pixel checks on the board's display.
#include "gui/controls/ImageControl.h"
#include "gui/controls/LineGraph.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/SeparatorLine.h"
#include "gui/controls/ValueField.h"
#include "gui/controls/ValueText.h"
#include "gui/image/ImageCache.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/ContainerTest.h"
#include "tests/gui/FixedFont.h"

namespace gui_tests {
namespace {

// Builds leaf controls under the test screen, feeds them numbered attributes and checks the
// resulting widget geometry, colours, images and events. The shared attribute list is filled with
// the Append helpers and then handed to ApplyAttributes, so entries stay in it until
// FreeAttributeList clears it. Controls are released right after creation and used further,
// because their place in the widget tree keeps them alive. Layout is read from the inner widgets,
// while pixel checks need Show to run first. Event checks read the recorded event log, which a
// test must empty before it counts anew.
class LeafTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    LoadBoardResources();
  }
  // Paints and composes the screen onto the display.
  void Show() {
    // Invalidating first marks the screen for repainting, and the two turns then let the paint and
    // the composition reach the display; a pixel read before them would show the earlier picture.
    Screen->Invalidate();
    Turns(2);
  }
  // The placeholder image stands in for the loaded image handle, so a test can compare a control's
  // bitmap pointer with the one the same id yields here.
  static CGfxBitmap *Image(UINT16 Id) { return LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, Id); }
};

TEST_F(LeafTest, ASeparatorIsATwoPixelLineAcrossItsMiddle) {
  CSeparatorLine *Line = CSeparatorLine::Create(Screen);
  Line->Release();
  Append32(301, 10);
  Append32(302, 10);
  Append32(303, 200);
  Append32(304, 40);
  Append32(305, 0);  // no colour: white
  Line->ApplyAttributes(List);
  // The line is drawn by the control's inner widget, not by its own: the outer one keeps the full
  // 200 by 40 area, and the inner one is 2 pixels high.
  CWidget *Painter = Line->GetChildHost();
  EXPECT_EQ(Painter->GetWidth(), 200);
  EXPECT_EQ(Painter->GetHeight(), 2);
  EXPECT_EQ(Painter->GetForegroundColor(), 0xFFFFFFFFu);
  Show();
  // The control starts at y 10 and its line at half the height, 40 / 2 = 20, so display rows 30
  // and 31 are lit and rows 29 and 32 stay black.
  EXPECT_EQ(Display().Pixel(100, 30), 0xFFFFFFu);
  EXPECT_EQ(Display().Pixel(100, 31), 0xFFFFFFu);
  EXPECT_EQ(Display().Pixel(100, 29), 0u);
  EXPECT_EQ(Display().Pixel(100, 32), 0u);
  // Changing the height on the widget itself, without applying attributes again, must also move
  // the line: 60 / 2 = 30.
  Line->GetWidget()->SetHeight(60);
  EXPECT_EQ(Painter->GetY(), 30) << "centred whatever the height";
  Line->SetState(CONTROL_STATE_SUPPRESSED);
  EXPECT_FALSE(Line->GetWidget()->IsVisible());
}

// Sets up one value field of 200 by 30 pixels with a recording handler. A valid context and the
// normal state are both set here because the field sends nothing when it is grayed or when its
// context is all ones.
class ValueFieldTest : public LeafTest {
 protected:
  void SetUp() override {
    LeafTest::SetUp();
    Field = CValueField::Create(Screen);
    Field->Release();
    Append32(303, 200);
    Append32(304, 30);
    Field->ApplyAttributes(List);
    Field->SetEventHandler(RecordEvents);
    Field->SetEventContext(7);
    Field->SetState(CONTROL_STATE_NORMAL);
  }
  // Turns the recorded events into "code/word " pairs, with a trailing space after each, and
  // empties the log, so two calls in a row never report the same event twice.
  std::string Events() {
    std::string Text;
    for (const RecordedEvent &E : gRecordedEvents) Text += std::to_string(E.Code) + "/" + std::to_string(E.Word) + " ";
    gRecordedEvents.clear();
    return Text;
  }
  CValueField *Field = nullptr;
};

// A table of positions probes the edges of the marker area. With a field 200 wide, x 177 is just
// outside and 178 just inside, and the far corner at 200, 30 still counts. A click there sends
// 9/0; the third button works the other way round and sends 9/3 outside the area.
TEST_F(ValueFieldTest, PointerZonesSendTheirEvents) {
  struct Case {
    const char *Name;
    bool Third;
    INT32 X, Y;
    const char *Events;
  } Cases[] = {
      {"left of the marker area", false, 177, 15, ""},
      {"the marker area", false, 178, 15, "9/0 "},
      {"its far corner", false, 200, 30, "9/0 "},
      {"above it", false, 190, 0, ""},
      {"third button on the marker", true, 190, 15, ""},
      {"third button elsewhere", true, 100, 15, "9/3 "},
  };
  for (const Case &C : Cases) {
    if (C.Third) Field->OnThirdButton(C.X, C.Y, 0, nullptr);
    else Field->OnClick(C.X, C.Y, 0, nullptr);
    EXPECT_EQ(Events(), C.Events) << C.Name;
  }
  Field->SetState(CONTROL_STATE_GRAYED);
  Field->OnClick(190, 15, 0, nullptr);
  Field->OnThirdButton(100, 15, 0, nullptr);
  EXPECT_EQ(Events(), "") << "a grayed field does nothing";
  Field->SetState(CONTROL_STATE_NORMAL);
  // A context of all ones counts as no context, so the click that sent 9/0 above is dropped
  // although the field is back in its normal state.
  Field->SetEventContext(~(UINT64)0);
  Field->OnClick(190, 15, 0, nullptr);
  EXPECT_EQ(Events(), "") << "no valid context";
}

TEST_F(ValueFieldTest, KeysByScanCode) {
  // The field reads the scan code from the application's current key record as well as the action
  // passed to OnKey, so the record has to be set before each call. Zero keeps a leftover code from
  // being taken for F4 or Delete.
  App()->KeyRecord.Key.Key.ScanCode = 0;
  EXPECT_TRUE(Field->OnKey(NavSelect));
  EXPECT_EQ(Events(), "") << "Enter is taken without an event";
  App()->KeyRecord.Key.Key.ScanCode = 0x0E;  // F4
  EXPECT_TRUE(Field->OnKey(NavNone));
  // F4 gives the same event as the third button outside the marker, and Delete below gives the one
  // of a click on the marker.
  EXPECT_EQ(Events(), "9/3 ");
  App()->KeyRecord.Key.Key.ScanCode = 0x08;  // Delete
  EXPECT_TRUE(Field->OnKey(NavNone));
  EXPECT_EQ(Events(), "9/0 ");
  Field->SetEventHandler(nullptr);
  EXPECT_TRUE(Field->OnKey(NavNone)) << "Delete is taken without a handler too";
  App()->KeyRecord.Key.Key.ScanCode = 0;
  EXPECT_FALSE(Field->OnKey(NavNone));
  // Activating without a handler must neither crash nor queue anything: once the handler is back,
  // the second call alone accounts for the single 9/3.
  Field->Activate();
  Field->SetEventHandler(RecordEvents);
  Field->Activate();
  EXPECT_EQ(Events(), "9/3 ");
}

// The fixed font makes a character 10 pixels wide, so "abc" measures 30. With an icon the row is 2
// + 16 + 3 + 30 + 4 = 55 wide: icon first, the text starts at 2 + 16 + 3 = 21; text first, the
// icon starts at 2 + 30 + 3 = 35. Without an icon no extra space is added, even in the icon mode.
TEST_F(ValueFieldTest, BoundTextLaysTheRowOut) {
  FixedFont::Install(TypefaceGetFace(gDefaultTypeface));
  struct Case {
    INT32 Mode;
    bool Icon;
    INT32 Width, HolderX, IconX;
  } Cases[] = {
      {VALUE_FIELD_MODE_TEXT, false, 30, 0, 0},
      {VALUE_FIELD_MODE_ICON_TEXT, false, 30, 0, 0},
      {VALUE_FIELD_MODE_ICON_TEXT, true, 30 + 16 + 9, 21, 2},
      {VALUE_FIELD_MODE_TEXT_ICON, true, 30 + 16 + 9, 2, 35},
  };
  for (const Case &C : Cases) {
    // The fixture and the previous case left entries in the list; starting empty gives the field
    // just the attributes of this case.
    FreeAttributeList(&List);
    Append32(303, 200);
    Append32(304, 30);
    Append32(349, 1);
    Append32(350, 16);
    Append32(352, (UINT32)C.Mode);
    Append16(604, 604);
    Append16(605, 605);
    if (C.Icon) Append16(382, 2600);
    Field->ApplyAttributes(List);
    Field->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Field->SetBoundData(PoolText(u"abc"));
    CWidget *Label = Field->Label->GetWidget();
    EXPECT_EQ(std::u16string(Field->Text), u"abc");
    EXPECT_EQ(Label->GetWidth(), 30) << C.Mode;
    EXPECT_EQ(Field->GetWidget()->GetWidth(), C.Width) << C.Mode << C.Icon;
    EXPECT_EQ(Field->Holder->GetWidth(), 30);
    if (C.Icon) {
      EXPECT_EQ(Field->Holder->GetX(), C.HolderX) << C.Mode;
      EXPECT_EQ(Field->Icon->GetX(), C.IconX) << C.Mode;
      // Both parts are centred in the height of 30 on their own: the label, 28 high, at y 1 and
      // the icon, 16 high, at y 7.
      EXPECT_EQ(Label->GetY(), (30 - 28) / 2);
      EXPECT_EQ(Field->Icon->GetY(), (30 - 16) / 2);
    }
    EXPECT_EQ(Field->Marker->GetWidth(), 10);
    // The marker is 10 wide and starts 15 before the right edge of the content, which leaves 5
    // pixels free behind it.
    EXPECT_EQ(Field->Marker->GetX(), Field->ContentWidget->GetWidth() - 15);
    EXPECT_EQ(Field->Marker->GetY(), 15 - 5);
    // The same field serves the whole table, so its text reference is reset before the next case
    // applies its attributes.
    Field->TextRefs[0].Id = 0;
  }
}

TEST_F(ValueFieldTest, LooksFollowTheState) {
  Append32(336, 0xFF112233);  // focused background
  Append32(337, 0xFF445566);  // hover background
  Append32(397, 0xFF0000AA);  // focused label background
  Append16(604, 604);
  Append16(605, 605);
  Append16(372, 2600);  // a normal image id names the image file
  Field->ApplyAttributes(List);
  Field->IdImages[VisualNormal].Id = 0;  // no face image: the colours show
  CWidget *Own = Field->GetWidget();
  CWidget *Label = Field->Label->GetWidget();
  Field->Focus = 1;
  // The focus flag is written directly, so the look has to be recomputed by hand. Focus alone does
  // not bring up the marker; that takes the pointer.
  Field->UpdateVisualState();
  EXPECT_EQ(Own->GetBackgroundColor(), 0xFF112233u);
  EXPECT_EQ(Label->GetBackgroundColor(), 0xFF0000AAu);
  EXPECT_FALSE(Field->Marker->IsVisible());
  Field->Focus = 0;
  Own->SetMarked(TRUE);
  // SetMarked changes the widget alone; SyncWidgetState carries the mark over to the field's look.
  // The mark takes the RGB part of the focused colour, 0x112233, and dims the holder to alpha 100.
  Field->SyncWidgetState();
  EXPECT_EQ(Own->GetBackgroundColor(), 0x14112233u) << "the mark: the focused colour at alpha 0x14";
  EXPECT_EQ(Field->Holder->GetAlpha(), 100);
  Own->SetMarked(FALSE);
  Field->SyncWidgetState();
  Field->OnPointerHover(10, 10, 0, nullptr);
  EXPECT_EQ(Own->GetBackgroundColor(), 0xFF445566u);
  EXPECT_TRUE(Field->Marker->IsVisible());
  EXPECT_EQ(Field->Marker->GetImage(), Image(604));
  INT32 Width = Field->ContentWidget->GetWidth();
  // The marker spans Width - 15 to Width - 5, so Width - 10 is its middle. The hover look stays,
  // and just the marker's image switches from 604 to 605.
  Field->OnPointerHover(Width - 10, 15, 0, nullptr);
  EXPECT_EQ(Field->Marker->GetImage(), Image(605)) << "over the marker";
  Field->OnPointerLeave(0, 0, 0, nullptr);
  EXPECT_FALSE(Field->Marker->IsVisible());
  EXPECT_EQ(Field->Holder->GetAlpha(), 255);
}

TEST_F(LeafTest, TheLineGraphFillsUnderItsSamples) {
  CLineGraph *Graph = CLineGraph::Create(Screen);
  Graph->Release();
  Place(Graph, 0, 0, 100, 40);
  Append32(303, 100);
  Graph->ApplyAttributes(List);
  Place(Graph, 0, 0, 100, 40);
  // The buffer holds one sample more than the graph is wide: 100 + 1 = 101. The loop below fills
  // the first 100, the left half with 50 and the right half with 100.
  ASSERT_EQ(Graph->SampleCapacity(), 101u);
  for (int Index = 0; Index < 100; Index++) Graph->Samples[Index] = (UINT16)(Index < 50 ? 50 : 100);
  CGfxBitmap *Target = NewBitmap(100, 40);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Graph->DrawContent(Canvas);
  int Drawn = 0;
  // The top byte is alpha, so any painted pixel in the bottom row counts. A zero full scale must
  // be caught before samples are divided by it.
  for (int X = 0; X < 100; X++) Drawn += (Target->GetPixel(X, 39) >> 24) != 0;
  EXPECT_EQ(Drawn, 0) << "a full scale of 0 draws no history";
  Graph->Settings[6] = 100;  // full scale 100
  Graph->DrawContent(Canvas);
  EXPECT_NE(Target->GetPixel(20, 30) >> 24, 0u) << "filled under the samples";
  // At full scale 100 and height 40, a sample of 50 reaches up 20 rows, so y 20 is the edge: row
  // 30 is inside the fill and row 10 above it.
  EXPECT_EQ(Target->GetPixel(20, 10) >> 24, 0u) << "empty above them (sample 50: y 20)";
  EXPECT_NE(Target->GetPixel(70, 5) >> 24, 0u) << "full height where the samples are 100";
  // Compares the red channel, where a light line is strong and a blue fill is weak; the margin of
  // 40 leaves room for blending.
  UINT32 OnLine = Target->GetPixel(20, 20) >> 16 & 0xFF, Below = Target->GetPixel(20, 30) >> 16 & 0xFF;
  EXPECT_GT(OnLine, Below + 40) << "the light line over the blue fill";
  // The canvas draws into the bitmap, so it is destroyed before the bitmap is released.
  Canvas->Destroy();
  Target->Release();
}

TEST_F(LeafTest, TheLineGraphThumbnailDrawsTheSelectedCurve) {
  CLineGraph *Graph = CLineGraph::Create(Screen);
  Graph->Release();
  Place(Graph, 0, 0, 300, 100);
  Graph->Settings[0] = 1;
  Graph->OriginX = 10;
  Graph->OriginY = 5;
  // A reference into the graph's own record, so what CurveVertices writes there shows in Manual. X
  // runs 20, 40 to 100 and Y runs 80, 70 to 40.
  FAN_CURVE &Manual = Graph->Record.Manual;
  for (int Index = 0; Index < 5; Index++) {
    Manual.X[Index] = 20 * (Index + 1);
    Manual.Y[Index] = 80 - 10 * Index;
  }
  GFX_POINT Vertices[8];
  Graph->Record.Profile = 7;
  EXPECT_FALSE(Graph->CurveVertices(Vertices)) << "no such curve: nothing drawn";
  Graph->Record.Profile = 3;
  ASSERT_TRUE(Graph->CurveVertices(Vertices));
  EXPECT_EQ(Manual.Y[0], 70) << "the manual curve's first duty becomes its second";
  // A point lands at OriginX + X and OriginY + Y: the third one, 60 and 60, gives 70 and 65. The
  // outline starts at the bottom, 100 - 5 = 95, rises to the first duty at the left margin, and
  // runs on at the last duty to 300 - 10 = 290.
  const float Want[8][2] = {{10, 95}, {10, 75}, {30, 75}, {50, 75}, {70, 65}, {90, 55}, {110, 45}, {290, 45}};
  for (int Index = 0; Index < 8; Index++) {
    EXPECT_EQ(Vertices[Index].X, Want[Index][0]) << Index;
    EXPECT_EQ(Vertices[Index].Y, Want[Index][1]) << Index;
  }
}

// The bar has 1 pixel of border on either side, so 240 leaves 238, and 50 of 100 gives 238 x 50 /
// 100 = 119. At width 1 nothing is left inside the border, and the result must be 0 instead of a
// negative number turned into a huge unsigned one.
TEST_F(LeafTest, ProgressIsHeldToItsRange) {
  struct Case {
    INT32 Width;
    UINT32 Value, Maximum, Bar;
  } Cases[] = {
      {240, 50, 0, 119},     // a maximum of 0 is 100
      {240, 0, 0, 0},
      {240, 100, 100, 238},
      {240, 150, 100, 238},  // above the maximum: full, no wider
      {240, 0xFFFFFFFF, 0xFFFFFFFF, 238},  // no 32-bit overflow of value x 100
      {1, 50, 100, 0},
  };
  for (const Case &C : Cases) EXPECT_EQ(ProgressBarWidth(C.Width, C.Value, C.Maximum), C.Bar) << C.Value;
  CProgressBar *Progress = CProgressBar::Create(Screen);
  Progress->Release();
  Place(Progress, 10, 10, 240, 20);
  EXPECT_EQ(Progress->GetWidget()->GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(Progress->Bar->GetHeight(), 18);
  UINT32 *Value = (UINT32 *)DxeAllocatePool(sizeof(UINT32));
  *Value = 50;
  Progress->SetBoundData(Value);
  EXPECT_EQ(Progress->Bar->GetWidth(), 119);
  EXPECT_EQ(Progress->Bar->GetBackgroundColor(), (UINT32)PROGRESS_BAR_COLOR);
  Show();
  // The control is at x 10 and its bar starts one pixel in, at 11. With 119 pixels it ends before
  // x 130, so 71 is inside and 211 outside.
  EXPECT_EQ(Display().Pixel(11 + 60, 20), 0xF08040u) << "orange inside the bar";
  EXPECT_EQ(Display().Pixel(11 + 200, 20), 0xFFFFFFu) << "white beyond it";
}

TEST_F(LeafTest, TheImageButtonsLooksForBothLayerings) {
  CImageButton *Button = CImageButton::Create(Screen);
  Button->Release();
  Append32(303, 32);
  Append32(304, 32);
  Append16(372, 2600);
  Append16(373, 2601);
  Append16(375, 2602);
  Append16(376, 2603);
  Button->ApplyAttributes(List);
  Button->SetState(CONTROL_STATE_NORMAL);
  struct Case {
    const char *State;
    UINT8 Layered;
    UINT16 Image;
    UINT16 Overlay;  // 0: off
  } Cases[] = {
      {"normal", 0, 2600, 0},  {"normal", 1, 2602, 0}, {"hover", 0, 2601, 0}, {"hover", 1, 2603, 0},
      {"focus", 0, 2601, 0},   {"focus", 1, 2602, 2601}, {"grayed", 0, 2600, 0}, {"grayed", 1, 2602, 0},
  };
  for (const Case &C : Cases) {
    std::string State = C.State;
    // The flags are set directly, and all four for each case, so nothing carries over from the row
    // before. Unlayered, hover and focus share image 2601; layered, hover swaps the base to 2603
    // while focus keeps base 2602 and lays 2601 over it.
    Button->Layered = C.Layered;
    Button->Hover = State == "hover";
    Button->Focus = State == "focus";
    Button->ControlState = State == "grayed" ? CONTROL_STATE_GRAYED : CONTROL_STATE_NORMAL;
    Button->UpdateVisualState();
    EXPECT_EQ(Button->ImageWidget->GetImage(), Image(C.Image)) << C.State << (int)C.Layered;
    EXPECT_EQ(Button->Overlay->GetShowImage() != 0, C.Overlay != 0) << C.State << (int)C.Layered;
    if (C.Overlay != 0) EXPECT_EQ(Button->Overlay->GetImage(), Image(C.Overlay));
  }
  // Grayed or suppressed, neither a click nor the select key activates.
  Button->SetEventHandler(RecordEvents);
  Button->SetEventContext(3);
  Button->GetWidget()->SetInteractive(TRUE);
  Button->SetState(CONTROL_STATE_GRAYED);
  Button->OnClick(5, 5, 0, nullptr);
  // The grayed button still reports the key as taken, so it does not travel on to another control,
  // yet no event is sent.
  EXPECT_TRUE(Button->OnKey(NavSelect));
  EXPECT_TRUE(gRecordedEvents.empty());
  Button->SetState(CONTROL_STATE_NORMAL);
  Button->OnKey(NavSelect);
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_ACTIVATED);
  EXPECT_EQ(gRecordedEvents[0].Value, nullptr);
}

TEST_F(LeafTest, AnImageControlShowsItsHoverPictureOnlyWhileHovered) {
  CImageControl *Picture = CImageControl::Create(Screen);
  Picture->Release();
  Append32(303, 32);
  Append32(304, 32);
  Append16(372, 2600);
  // Here 375 names the hover picture, which is laid over the normal image; on the image button the
  // same number gives the layered base.
  Append16(375, 2602);
  Picture->ApplyAttributes(List);
  Picture->SetState(CONTROL_STATE_NORMAL);
  EXPECT_EQ(Picture->ImageWidget->GetImage(), Image(2600));
  // The second round shows that leaving resets the state completely enough for the next hover to
  // bring the picture back.
  for (int Round = 0; Round < 2; Round++) {
    Picture->OnPointerHover(5, 5, 0, nullptr);
    EXPECT_TRUE(Picture->Overlay->GetShowImage());
    EXPECT_EQ(Picture->Overlay->GetImage(), Image(2602));
    Picture->OnPointerLeave(5, 5, 0, nullptr);
    EXPECT_FALSE(Picture->Overlay->GetShowImage()) << "leaving takes the hover picture away";
  }
  // Without a hover image the overlay stays transparent.
  CImageControl *Plain = CImageControl::Create(Screen);
  Plain->Release();
  // Without this the second control would also receive entry 375 and would have a hover picture
  // after all.
  FreeAttributeList(&List);
  Append16(372, 2600);
  Plain->ApplyAttributes(List);
  EXPECT_EQ(Plain->Overlay->GetAlpha(), 0);
  Plain->OnPointerHover(5, 5, 0, nullptr);
  EXPECT_EQ(Plain->Overlay->GetBackgroundColor(), 0xFFFFFFFFu);
}

TEST_F(LeafTest, TheLabelledImageCentresItsLabel) {
  FixedFont::Install(TypefaceGetFace(gDefaultTypeface));
  CLabeledImage *Picture = CLabeledImage::Create(Screen);
  Picture->Release();
  Append32(303, 101);
  Append32(304, 60);
  Picture->ApplyAttributes(List);
  EXPECT_EQ(Picture->Label->FontSize, 9);
  EXPECT_EQ(Picture->Label->HorizontalAlign, TEXT_ALIGN_CENTER);
  Picture->SetBoundData(PoolText(u"ab"));
  CWidget *Label = Picture->Label->GetWidget();
  EXPECT_EQ(Label->GetWidth(), 20);
  EXPECT_EQ(Label->GetHeight(), 9 + 4 + 4);
  // Each half is cut on its own: x is 49 - 10 = 39, and y is 30 - 8 = 22, where halving the
  // difference, (60 - 17) / 2, would give 21.
  EXPECT_EQ(Label->GetX(), (101 - 3) / 2 - 20 / 2);
  EXPECT_EQ(Label->GetY(), 60 / 2 - 17 / 2);
  // Entries 403 and 404 place the label outright and switch the centring off. The list still holds
  // the size from above, and 310 replaces the default font size of 9.
  Append32(403, 4);
  Append32(404, 6);
  Append32(310, 12);
  Picture->ApplyAttributes(List);
  Picture->SetBoundData(PoolText(u"abc"));
  EXPECT_EQ(Label->GetX(), 4);
  EXPECT_EQ(Label->GetY(), 6);
  EXPECT_EQ(Picture->Label->FontSize, 12);
  Picture->SetState(CONTROL_STATE_SUPPRESSED);
  EXPECT_FALSE(Label->IsVisible());
}

}  // namespace
}  // namespace gui_tests
