// The text label, the tooltip box and the cursor image: sizing by the fit
// flags, the owned text, alignment, the caret without text, a drawn label in
// a real font, the tooltip's box around its label.
#include <string>
#include <vector>

#include "gui/controls/CursorImage.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/TooltipBox.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/FixedFont.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// Checks a text label, a tooltip box and a cursor image through the widgets they stand on. SetUp
// registers the fonts and puts a 200 x 100 parent on a 300 x 200 screen, where the tests hang
// their labels. Tests that need exact numbers install the fixed font first, since SetText already
// measures; its letters are ten pixels wide, so sizes can be worked out by hand. Two label tests
// keep the real font and count pixels instead. Results are read from the widget's size, from the
// Layout that DrawContent fills, or from the drawn pixels.
class TextLabelTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    RegisterEmbeddedFonts();
    // A fatal failure in SetUp keeps gtest from running the test body, so no test starts without a
    // default typeface.
    ASSERT_NE(gDefaultTypeface, nullptr);
    Face = TypefaceGetFace(gDefaultTypeface);
    MakeScreen(300, 200);
    Parent = Box(Screen, 0, 0, 200, 100);
  }

  // The returned pointer is borrowed: it is good for as long as the label stays in the tree under
  // On.
  CTextLabel *NewLabel(CWidget *On) {
    CTextLabel *Label = CTextLabel::Create(On);
    Label->Release();  // the widget tree holds it
    return Label;
  }

  CGfxTypeface *Face = nullptr;
  CWidget *Parent = nullptr;
};

TEST_F(TextLabelTest, SetTextSizesTheWidgetByItsFitFlags) {
  FixedFont::Install(Face);
  enum Fit { Both, Height, Width };
  // A fitted width is the unbroken text plus twice InsetX less RightInset: 80 + 10 - 3 = 87, even
  // where the text wraps. A fitted height is 22 per line, plus 4, plus twice InsetY: 22 + 4 + 4 =
  // 30, or 74 for three lines. The frame shadow adds 8 to both. A direction that is not fitted
  // keeps the 40 or 50 set beforehand.
  struct Case {
    const char *Name;
    Fit Flags;
    BOOLEAN Shadow;
    INT32 ParentWidth;
    INT32 WantWidth, WantHeight;
  } Cases[] = {
      // "ab cd ef": 80 pixels, one line of 18 + 4 in the parent's 200 less
      // the insets (5, 2) and the right inset 3.
      {"fit both", Both, FALSE, 200, 80 + 10 - 3, 22 + 4 + 4},
      {"fit both with a frame shadow", Both, TRUE, 200, 87 + 8, 30 + 8},
      {"fit both in a narrow parent: three lines", Both, FALSE, 40, 87, 3 * 22 + 8},
      {"fit height in the label's own width 40", Height, FALSE, 200, 40, 3 * 22 + 8},
      {"fit width", Width, FALSE, 200, 87, 50},
  };
  for (const Case &C : Cases) {
    // The parent's width has to be in place before SetText, because fitting both ways takes the
    // wrapping width from the parent.
    Parent->SetWidth(C.ParentWidth);
    CTextLabel *Label = NewLabel(Parent);
    CWidget *Widget = Label->GetWidget();
    Widget->SetWidth(40);
    Widget->SetHeight(50);
    Label->InsetX = 5;
    Label->InsetY = 2;
    Label->RightInset = 3;
    // One flag at most is on in each case. The flags, insets and shadow are set ahead of SetText,
    // which does the sizing they govern.
    Widget->SetFitBoth(C.Flags == Both);
    Widget->SetFitHeight(C.Flags == Height);
    Widget->SetFitWidth(C.Flags == Width);
    Widget->SetFrameShadow(C.Shadow);
    Label->SetText(u"ab cd ef");
    EXPECT_EQ(Widget->GetWidth(), C.WantWidth) << C.Name;
    EXPECT_EQ(Widget->GetHeight(), C.WantHeight) << C.Name;
    // Takes the label out again, so that the next case starts with an empty parent.
    Parent->RemoveChild(Widget);
  }
}

TEST_F(TextLabelTest, TheLabelKeepsItsOwnText) {
  FixedFont::Install(Face);
  CTextLabel *Label = NewLabel(Parent);
  CWidget *Widget = Label->GetWidget();
  Widget->SetFitWidth(TRUE);
  // Room for three letters and the terminating NUL, which CopyMem copies along with them.
  CHAR16 *Buffer = (CHAR16 *)DxeAllocatePool(4 * sizeof(CHAR16));
  CopyMem(Buffer, u"abc", 4 * sizeof(CHAR16));
  Label->SetText(Buffer);
  DxeFreePool(Buffer);  // a caller's temporary text
  EXPECT_EQ(std::u16string(Label->Text), u"abc");
  EXPECT_EQ(Label->TextLength, 3u);
  EXPECT_EQ(Widget->GetWidth(), 30);
  // Empty after empty changes nothing; empty after a text sizes to nothing.
  Label->SetText(u"");
  EXPECT_EQ(Widget->GetWidth(), 0);
  // The width of 70 is a marker: if SetText sized the widget again for the second empty text, it
  // would drop back to 0. The null pointer counts as empty here.
  Widget->SetWidth(70);
  Label->SetText(nullptr);
  EXPECT_EQ(Widget->GetWidth(), 70);
}

TEST_F(TextLabelTest, AlignmentPlacesTheLine) {
  FixedFont::Install(Face, true);
  CTextLabel *Label = NewLabel(Parent);
  CWidget *Widget = Label->GetWidget();
  Widget->SetWidth(200);
  Widget->SetHeight(100);
  Label->SetText(u"ab");
  CGfxBitmap *Target = NewBitmap(200, 100);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  struct Case {
    INT32 Vertical, Horizontal;
    float Left, Baseline;
  } Cases[] = {
      {0, TEXT_ALIGN_LEFT, 0, 15},
      {1, TEXT_ALIGN_LEFT, 0, 100 - 22 + 15},  // both bottom alignments end at the bottom
      {2, TEXT_ALIGN_LEFT, 0, 100 - 22 + 15},
      {0, TEXT_ALIGN_CENTER, 100 - 10, 15},
      {0, TEXT_ALIGN_RIGHT, 200 - 20, 15},
  };
  for (const Case &C : Cases) {
    Label->VerticalAlign = C.Vertical;
    Label->HorizontalAlign = C.Horizontal;
    // Drawing lays the text out anew, so the alignment fields just changed take effect without
    // another SetText, and Layout may be read only after this call.
    Label->DrawContent(Canvas);
    EXPECT_FLOAT_EQ(Label->Layout.Rect.Left, C.Left) << C.Vertical << "/" << C.Horizontal;
    ASSERT_EQ(Label->Layout.LineCount, 1u);
    EXPECT_FLOAT_EQ(Label->Layout.Lines[0].Baseline, C.Baseline) << C.Vertical << "/" << C.Horizontal;
  }
  Canvas->Destroy();
  Target->Release();
}

// No SetText comes before the drawing, so the caret's place must come from the insets alone:
// across InsetX + LeftOffset = 4 + 3 = 7, down InsetY + 15 = 21, with 15 the baseline's distance
// from the top of a line.
TEST_F(TextLabelTest, CaretWithoutTextStandsAtTheInsets) {
  FixedFont::Install(Face, true);
  CTextLabel *Label = NewLabel(Parent);
  Label->GetWidget()->SetWidth(100);
  Label->GetWidget()->SetHeight(60);
  Label->GetWidget()->SetForegroundColor(0xFFFFFFFF);
  Label->InsetX = 4;
  Label->LeftOffset = 3;
  Label->InsetY = 6;
  Label->CaretShown = 1;
  CGfxBitmap *Target = NewBitmap(100, 60);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Label->DrawContent(Canvas);
  EXPECT_EQ(FindCaret(Target), std::make_pair(7, 6 + 15));
  Canvas->Destroy();
  Target->Release();
}

TEST_F(TextLabelTest, ARealFontDrawsInsideTheWidgetOverItsShadow) {
  CTextLabel *Label = NewLabel(Parent);
  CWidget *Widget = Label->GetWidget();
  Widget->SetWidth(120);
  Widget->SetHeight(40);
  Widget->SetForegroundColor(0xFFFFFFFF);
  Widget->SetFrameShadow(TRUE);
  Label->InsetX = 4;
  Label->VerticalAlign = 0;
  Label->SetText(u"Hello");
  // Larger than the 120 x 40 widget, so that ink spilling over its right or bottom edge lands in
  // the bitmap and can be counted.
  CGfxBitmap *Target = NewBitmap(200, 60);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Label->DrawContent(Canvas);
  int Text = 0, Shadow = 0, Outside = 0;
  for (int Y = 0; Y < 60; Y++) {
    for (int X = 0; X < 200; X++) {
      UINT32 Pixel = Target->GetPixel(X, Y);
      // Fully opaque white is a glyph's body, and black with some alpha is shadow. Blended edge
      // pixels fall in neither count, but they do count as Outside when they lie beyond the
      // widget.
      if (Pixel == 0xFFFFFFFF) Text++;
      if ((Pixel >> 24) != 0 && (Pixel & 0xFFFFFF) == 0) Shadow++;
      if ((Pixel >> 24) != 0 && (X >= 120 || Y >= 40)) Outside++;
    }
  }
  EXPECT_GT(Text, 30);
  EXPECT_GT(Shadow, 30) << "a black blurred shadow shows around the glyphs";
  EXPECT_EQ(Outside, 0);
  Canvas->Destroy();
  Target->Release();
}

// The label's surface holds only the text's extent; what reaches the frame
// is what a surface of the whole widget gives (a background of alpha 0 asks
// for one and paints nothing).
TEST_F(TextLabelTest, TheSurfaceHoldsOnlyTheTextAndTheFrameStaysTheSame) {
  Parent->SetBackgroundColor(0xFF203040);
  CTextLabel *Label = NewLabel(Parent);
  CWidget *Widget = Label->GetWidget();
  Widget->SetX(10);
  Widget->SetY(20);
  Widget->SetWidth(180);
  Widget->SetHeight(30);
  Widget->SetForegroundColor(0xFFFFFFFF);
  Label->InsetX = 3;
  Label->SetText(u"Jolly, quiet");
  for (INT32 Align : {TEXT_ALIGN_LEFT, TEXT_ALIGN_CENTER, TEXT_ALIGN_RIGHT}) {
    Label->HorizontalAlign = Align;
    std::vector<UINT32> Frames[2];
    // The first pass has no background and the second the transparent one, so Frames[0] comes from
    // the small surface and Frames[1] from the one as wide as the widget.
    for (int Whole = 0; Whole < 2; Whole++) {
      Widget->SetBackgroundColor(Whole != 0 ? 0x00FFFFFFu : 0u);
      Widget->Repaint();
      // The surface and the frame are looked at after the main loop has turned; Repaint alone
      // comes before the painting.
      Turns();
      ASSERT_NE(Widget->GetSurface(), nullptr);
      if (Whole != 0) {
        EXPECT_EQ(Widget->GetSurface()->Width, 180) << Align;
      } else {
        EXPECT_LT(Widget->GetSurface()->Width, 150) << Align;
      }
      UINT32 *Pixels = Compositor()->FrameBitmap->Pixels();
      // The whole 300 x 200 frame is copied, because the next pass composes again and the two have
      // to be compared afterwards.
      Frames[Whole].assign(Pixels, Pixels + 300 * 200);
    }
    int Lit = 0;
    // Two blank frames would be equal as well, so the comparison means something only once white
    // text pixels are found.
    for (UINT32 Pixel : Frames[0]) Lit += Pixel == 0xFFFFFFFFu;
    EXPECT_GT(Lit, 20) << "the text is drawn, aligned " << Align;
    EXPECT_TRUE(Frames[0] == Frames[1]) << "aligned " << Align;
  }
}

TEST_F(TextLabelTest, TheTooltipBoxWrapsItsLabel) {
  FixedFont::Install(Face);
  CTooltipBox *Tooltip = CTooltipBox::Create(Screen);
  Tooltip->Release();
  // This local hides the fixture's Box helper for the rest of the test.
  CWidget *Box = Tooltip->GetWidget();
  CWidget *LabelWidget = Tooltip->Label->GetWidget();
  EXPECT_FALSE(Box->IsVisible());
  EXPECT_EQ(Box->GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(Tooltip->Label->FontSize, 12);
  EXPECT_EQ(LabelWidget->GetWidth(), 300);
  // A label that lays out 120 x 20: 12 + 4 per line, and 4.
  LabelWidget->SetWidth(120);
  // Twelve letters of ten pixels fill the label's 120 exactly and stay on one line. The array is
  // changed after SetText to show that the tooltip holds its own copy.
  CHAR16 Text[] = u"abcdefghijkl";
  Tooltip->SetText(Text);
  Text[0] = u'X';
  EXPECT_EQ(LabelWidget->GetHeight(), 20);
  // The box leaves 3 pixels around the label on each side: 120 + 6 = 126 and 20 + 6 = 26. It works
  // the other way too, as a box of 90 gives a label of 84.
  EXPECT_EQ(Box->GetWidth(), 126);
  EXPECT_EQ(Box->GetHeight(), 26);
  EXPECT_EQ(std::u16string(Tooltip->Text), u"abcdefghijkl");
  Box->SetX(50);
  Box->SetY(60);
  // The label's position is relative to the box, so moving the box leaves it at 3, 3.
  EXPECT_EQ(LabelWidget->GetX(), 3);
  EXPECT_EQ(LabelWidget->GetY(), 3);
  Box->SetWidth(90);
  EXPECT_EQ(LabelWidget->GetWidth(), 84);
}

TEST_F(TextLabelTest, TheCursorShowsTheArrowOfTheImageFile) {
  CCursorImage *Cursor = CCursorImage::Create(Screen);
  Cursor->Release();
  CWidget *Widget = Cursor->GetWidget();
  EXPECT_EQ(Widget->GetWidth(), 32);
  EXPECT_EQ(Widget->GetHeight(), 32);
  EXPECT_TRUE(Widget->GetShowImage());
  // Loading the same id again must give what the widget already holds, so this relies on
  // LoadImageById returning an equal result for equal arguments.
  EXPECT_EQ(Widget->GetImage(), LoadImageById(GetPlaceholderImage(), &gGuiImageFileGuid, 2560));
}

}  // namespace
}  // namespace gui_tests
