// The compositor: the dirty-rectangle algebra, the paint pass, composition
// onto a small framebuffer (alpha, clip, rotation, groups, colour matrix)
// and the copies to the screen.
#include <cstdio>

#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// These tests build small widget trees under a screen widget, let the compositor draw them into a
// simulated framebuffer, and read back pixels and logged block transfers through Display().
// Setters and Invalidate mark areas in the compositor's dirty list; Flush then sends the paint
// notice, which fills widget surfaces, and the compose notice, which blends them and copies the
// dirty areas to the screen. The list tests skip both passes: they zero DirtyCount, add rectangles
// and inspect the entries. Tests that count transfers clear the display log first, so that only
// the step under test is in it.
class CompositorTest : public ToolkitTest {
 protected:
  // Returns a copy, so a list taken by a test does not change with later invalidations. Emptied
  // entries are included, which keeps the indexes equal to the compositor's own.
  std::vector<GFX_RECT> Dirty() {
    return std::vector<GFX_RECT>(Compositor()->DirtyRects, Compositor()->DirtyRects + Compositor()->DirtyCount);
  }
  // Takes edges, not a position and a size: 5, 5, 15, 15 is a square of 10 by 10.
  void Invalidate(float L, float T, float R, float B) {
    GFX_RECT Rect = {L, T, R, B};
    Compositor()->InvalidateRect(&Rect);
  }
  // Paint and compose now.
  void Flush() {
    // Painting comes first because composition reads the surfaces it fills; in the other order the
    // screen would show the content of the previous pass.
    Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
    Compositor()->OnNotify(GUI_NOTIFY_COMPOSE, 1);
  }
};

// %g prints whole floats without decimals, so expectations read "0,0,20,15", while a fraction left
// in by mistake would show up in the comparison.
std::string Text(const GFX_RECT &Rect) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof(Buffer), "%g,%g,%g,%g", Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  return Buffer;
}

TEST_F(CompositorTest, OverlappingRectanglesMergeAndTouchingOnesStayApart) {
  MakeScreen(100, 100);
  // Emptying the list by its count makes the first rectangle added below entry 0, whatever
  // building the screen has marked.
  Compositor()->DirtyCount = 0;
  Invalidate(0, 0, 10, 10);
  Invalidate(10, 0, 20, 10);  // touches: no overlap
  EXPECT_EQ(Compositor()->DirtyCount, 2);
  // Overlaps entry 0 and grows it to 0,0,15,15. Only this grown rectangle is then compared with
  // entry 1 at 10..20, and the union becomes 0,0,20,15.
  Invalidate(5, 5, 15, 15);
  ASSERT_EQ(Compositor()->DirtyCount, 2) << "a merge keeps the count";
  EXPECT_EQ(Text(Dirty()[0]), "0,0,20,15") << "entry 0 grew and absorbed entry 1";
  // An absorbed entry is zeroed in place and not removed, so the count stays at 2 and whoever
  // walks the list has to pass over empty rectangles.
  EXPECT_EQ(Text(Dirty()[1]), "0,0,0,0");
  Invalidate(90, 90, 120, 130);
  EXPECT_EQ(Text(Dirty()[2]), "90,90,100,100") << "cut to the screen";
  Invalidate(200, 200, 210, 210);
  EXPECT_EQ(Compositor()->DirtyCount, 3) << "off screen adds nothing";
}

TEST_F(CompositorTest, AGrownEntryAbsorbsLaterEntriesInIndexOrder) {
  MakeScreen(200, 200);
  Compositor()->DirtyCount = 0;
  Invalidate(0, 0, 10, 10);      // 0
  Invalidate(50, 0, 60, 10);     // 1
  Invalidate(100, 0, 110, 10);   // 2
  Invalidate(30, 0, 40, 10);     // 3
  Invalidate(150, 0, 160, 10);   // 4
  // Spans 20..35 and meets only entry 3 at 30..40, which becomes 20..40. No new entry is used.
  Invalidate(20, 0, 35, 10);     // 5
  ASSERT_EQ(Compositor()->DirtyCount, 5) << "the sixth merged into entry 3";
  // Entry 0 grows to 0..45, which reaches entry 3 at 20..40 but stops short of entry 1 at 50. The
  // height stays 10, because 5..8 lies within 0..10.
  Invalidate(5, 5, 45, 8);       // joins 0, then absorbs 3 (holding 5)
  std::vector<GFX_RECT> List = Dirty();
  EXPECT_EQ(Text(List[0]), "0,0,45,10");
  EXPECT_EQ(Text(List[3]), "0,0,0,0");
  EXPECT_EQ(Text(List[1]), "50,0,60,10");
  EXPECT_EQ(Compositor()->DirtyCount, 5);
}

TEST_F(CompositorTest, TheFortyFirstSeparateRectangleCollapsesTheListToTheScreen) {
  MakeScreen(400, 400);
  Compositor()->DirtyCount = 0;
  for (int Index = 0; Index < COMPOSITOR_MAX_DIRTY; Index++) {
    // Ten squares to a row at a pitch of 40 leave gaps of 30 pixels, so none of them merge. Index
    // 39 lands at 360,120.
    float X = (float)(Index % 10) * 40, Y = (float)(Index / 10) * 40;
    Invalidate(X, Y, X + 10, Y + 10);
  }
  EXPECT_EQ(Compositor()->DirtyCount, 40);
  // The grid ends at y 130, so this rectangle overlaps nothing and would need an entry of its own
  // in a full list. One rectangle of the whole screen replaces the list, which covers more but
  // loses no area.
  Invalidate(395, 395, 398, 398);
  ASSERT_EQ(Compositor()->DirtyCount, 1);
  EXPECT_EQ(Text(Dirty()[0]), "0,0,400,400");
}

TEST_F(CompositorTest, WidgetAreasGrowByTheShadowAndTheRotatedBounds) {
  MakeScreen(200, 200);
  CWidget *Shadowed = Box(Screen, 50, 50, 20, 10);
  Shadowed->SetShadowSize(4);
  Shadowed->SetShadow(TRUE);
  // The list is emptied after the setters, so that entry 0 comes from the explicit call and not
  // from what they may have marked.
  Compositor()->DirtyCount = 0;
  Compositor()->InvalidateWidgetRect(Shadowed);
  // The shadow size is added on each side: 50 - 4 = 46, 50 + 20 + 4 = 74 and 50 + 10 + 4 = 64.
  EXPECT_EQ(Text(Dirty()[0]), "46,46,74,64");
  CWidget *Turned = Box(Screen, 100, 100, 20, 20);
  // The pivot is relative to the widget: 10,10 in a box at 100,100 turns it about 110,110, its
  // centre.
  Turned->SetPivotX(10);
  Turned->SetPivotY(10);
  Turned->SetRotation(45);
  Compositor()->DirtyCount = 0;
  Compositor()->InvalidateWidgetRect(Turned);
  // The square's diagonal half is 14.14: bounds 95.86..124.14, cut toward
  // zero to 95..124 and grown by one pixel.
  EXPECT_EQ(Text(Dirty()[0]), "94,94,125,125");
}

TEST_F(CompositorTest, GroupAlphaMultipliesDownTheTree) {
  MakeScreen(16, 16);
  CWidget *Parent = Box(Screen, 0, 0, 16, 16);
  CWidget *Child = Box(Parent, 0, 0, 8, 8);
  Parent->SetAlpha(128);
  Child->SetAlpha(128);
  // Alphas multiply as fractions of full: 128 * 128 / 255 is about 64.
  EXPECT_EQ(Child->GetEffectiveAlpha(), 64);
  Child->SetBackgroundColor(0xFFFFFFFF);
  Flush();
  UINT32 Pixel = Display().Pixel(2, 2);
  EXPECT_NEAR((int)(Pixel & 0xFF), 64, 1) << "white at alpha 64 over black";
  // This point is inside the parent but outside the child. The parent has no background, so it
  // adds nothing of its own and the screen stays black.
  EXPECT_EQ(Display().Pixel(12, 12), 0u);
}

TEST_F(CompositorTest, AClippingParentHidesChildrenOutsideIt) {
  MakeScreen(16, 16);
  CWidget *Parent = Box(Screen, 0, 0, 8, 8);
  // Child positions are relative to the parent, so this one covers 10..14 and lies wholly outside
  // the parent's 0..8.
  CWidget *Child = Box(Parent, 10, 10, 4, 4);
  Child->SetBackgroundColor(0xFF00FF00);
  Flush();
  EXPECT_EQ(Display().Pixel(11, 11), 0x00FF00u) << "without the clip flag a child outside shows";
  Parent->SetClip(TRUE);
  // The pixel that must turn black is outside the parent's own box, so the child's area is marked
  // explicitly to have it composed again.
  Child->Invalidate();
  Flush();
  EXPECT_EQ(Display().Pixel(11, 11), 0u);
}

TEST_F(CompositorTest, OnlyTheDirtyRectanglesReachTheScreen) {
  MakeScreen(64, 64);
  CWidget *A = Box(Screen, 0, 0, 10, 10);
  A->SetBackgroundColor(0xFFFF0000);
  Flush();
  Display().ClearLog();
  CWidget *B = Box(Screen, 40, 40, 8, 6);
  B->SetBackgroundColor(0xFF0000FF);
  Flush();
  // The first widget was flushed before the log was cleared, so a single transfer shows that its
  // unchanged area is not sent again.
  ASSERT_EQ(Display().BltCount(EfiBltBufferToVideo), 1u);
  const host::BltRecord &Blt = Display().Blts()[0];
  EXPECT_EQ(Blt.DestinationX, 40u);
  EXPECT_EQ(Blt.DestinationY, 40u);
  EXPECT_EQ(Blt.Width, 8u);
  EXPECT_EQ(Blt.Height, 6u);
  // The stride is that of the whole 64 pixel frame at 4 bytes a pixel, not of the 8 pixel
  // rectangle, because the copy is cut out of a full frame buffer.
  EXPECT_EQ(Blt.Delta, 64u * 4);
  EXPECT_EQ(Display().Pixel(42, 42), 0x0000FFu);
  EXPECT_EQ(Display().Pixel(5, 5), 0xFF0000u);
}

TEST_F(CompositorTest, HidingAWidgetTakesItOffTheScreen) {
  MakeScreen(32, 32);
  CWidget *Box1 = Box(Screen, 4, 4, 8, 8);
  Box1->SetBackgroundColor(0xFFFFFFFF);
  Flush();
  ASSERT_EQ(Display().Pixel(6, 6), 0xFFFFFFu);
  // Nothing is invalidated by hand here: changing the visibility must itself mark the area, or the
  // old pixels would stay.
  Box1->SetVisible(FALSE);
  Flush();
  EXPECT_EQ(Display().Pixel(6, 6), 0u);
  Box1->SetVisible(TRUE);
  Flush();
  EXPECT_EQ(Display().Pixel(6, 6), 0xFFFFFFu);
}

TEST_F(CompositorTest, TranslucentWidgetsDoNotPileUpOverAnOpaqueBackdropOrWithout) {
  for (bool Backdrop : {true, false}) {
    SCOPED_TRACE(Backdrop ? "over an opaque desktop" : "over nothing");
    // Each case starts from a new toolkit and a black screen, so the run without a backdrop
    // inherits no pixels from the run with one. Screen is set to null so that it does not point to
    // the released widget.
    FreeGuiToolkit();
    if (Screen != nullptr) Screen->Release();
    Screen = nullptr;
    MakeScreen(16, 16);
    CWidget *Desktop = Box(Screen, 0, 0, 16, 16);
    if (Backdrop) Desktop->SetBackgroundColor(0xFF000040);
    CWidget *Glass = Box(Desktop, 2, 2, 8, 8);
    Glass->SetBackgroundColor(0x80FFFFFF);
    Flush();
    // The first result is the reference. If an area were not reset before blending, half white
    // over black would climb from about 128 to 192 and 224 in the following turns.
    UINT32 First = Display().Pixel(4, 4);
    for (int Turn = 0; Turn < 3; Turn++) {
      Glass->Invalidate();
      Flush();
    }
    EXPECT_EQ(Display().Pixel(4, 4), First) << "recomposing does not darken or lighten";
    Glass->SetVisible(FALSE);
    Flush();
    EXPECT_EQ(Display().Pixel(4, 4), Backdrop ? 0x000040u : 0u);
  }
}

// The parts of a widget that opaque children copied over it cover are left
// out; children that let it show through (translucent, faded, filtered,
// turned) keep it under them.
TEST_F(CompositorTest, OnlyOpaqueUprightChildrenHideTheirParent) {
  auto Channels = [](UINT32 Pixel) {
    return std::vector<int>{(int)((Pixel >> 16) & 0xFF), (int)((Pixel >> 8) & 0xFF), (int)(Pixel & 0xFF)};
  };
  // Allows each channel to be off by one, for the rounding of blended values.
  auto Near = [&](UINT32 Pixel, std::vector<int> Want) {
    std::vector<int> Got = Channels(Pixel);
    for (int Index = 0; Index < 3; Index++) {
      if (Got[Index] < Want[Index] - 1 || Got[Index] > Want[Index] + 1) return false;
    }
    return true;
  };
  MakeScreen(32, 32);
  CWidget *Parent = Box(Screen, 0, 0, 32, 32);
  Parent->SetBackgroundColor(0xFF0000FF);
  CWidget *Opaque = Box(Parent, 2, 2, 8, 8);
  Opaque->SetBackgroundColor(0xFFFF0000);
  CWidget *Glass = Box(Parent, 12, 2, 8, 8);
  Glass->SetBackgroundColor(0x80FFFFFF);
  CWidget *Faded = Box(Parent, 22, 2, 8, 8);
  Faded->SetBackgroundColor(0xFF00FF00);
  Faded->SetAlpha(128);
  CWidget *Turned = Box(Parent, 2, 14, 12, 12);
  Turned->SetBackgroundColor(0xFFFFFFFF);
  Turned->SetPivotX(6);
  Turned->SetPivotY(6);
  Turned->SetRotation(45);
  CWidget *Filtered = Box(Parent, 18, 14, 8, 8);
  Filtered->SetBackgroundColor(0xFFFFFF00);
  // Four rows make red, green, blue and alpha, each from four input channels and an offset. The
  // colours pass unchanged and alpha is halved, so an opaque background still lets the parent
  // through.
  const float HalfAlpha[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0};
  Filtered->SetColorMatrix(HalfAlpha);
  Filtered->SetColorMatrixOn(TRUE);
  Flush();
  EXPECT_EQ(Display().Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(Display().Pixel(31, 31), 0x0000FFu);
  EXPECT_EQ(Display().Pixel(4, 4), 0xFF0000u);
  // White at alpha 0x80 over blue: red and green rise from 0 to about 128, while blue is full in
  // both layers.
  EXPECT_TRUE(Near(Display().Pixel(14, 4), {0x80, 0x80, 0xFF})) << std::hex << Display().Pixel(14, 4);
  // Green at alpha 128 over blue gives 128 green and leaves 127 of the blue.
  EXPECT_TRUE(Near(Display().Pixel(24, 4), {0, 0x80, 0x7F})) << std::hex << Display().Pixel(24, 4);
  // The child turns about 8,20 and reaches only 8.5 pixels from there along each axis, so the
  // corners of its unturned box are bare. Leaving out the parent under the whole box would punch
  // holes here.
  EXPECT_EQ(Display().Pixel(2, 14), 0x0000FFu) << "a corner of the turned child's box";
  EXPECT_EQ(Display().Pixel(8, 20), 0xFFFFFFu);
  EXPECT_TRUE(Near(Display().Pixel(20, 16), {0x80, 0x80, 0x7F})) << std::hex << Display().Pixel(20, 16);
  // The whole parent composed again: what a hidden child covered shows.
  Opaque->SetVisible(FALSE);
  Parent->Invalidate();
  Flush();
  EXPECT_EQ(Display().Pixel(4, 4), 0x0000FFu);
  EXPECT_TRUE(Near(Display().Pixel(14, 4), {0x80, 0x80, 0xFF}));
}

TEST_F(CompositorTest, BringingAWidgetToTheFrontShowsItOnTop) {
  MakeScreen(16, 16);
  CWidget *Red = Box(Screen, 0, 0, 8, 8);
  Red->SetBackgroundColor(0xFFFF0000);
  CWidget *Blue = Box(Screen, 4, 4, 8, 8);
  Blue->SetBackgroundColor(0xFF0000FF);
  Flush();
  // Later siblings are drawn over earlier ones, and 6,6 lies in the overlap at 4..8.
  ASSERT_EQ(Display().Pixel(6, 6), 0x0000FFu);
  Red->BringToFront();
  Flush();
  EXPECT_EQ(Display().Pixel(6, 6), 0xFF0000u);
  Red->SendToBack();
  Flush();
  EXPECT_EQ(Display().Pixel(6, 6), 0x0000FFu);
}

TEST_F(CompositorTest, ThePaintPassRepaintsOnlyDirtyWidgetsThatDrawContent) {
  MakeScreen(64, 64);
  CallLog Log;
  CWidget *Drawn = CRecordingControl::Make(Screen, "drawn", &Log);
  Drawn->SetWidth(10);
  Drawn->SetHeight(10);
  // The two controls differ only in this flag, so the log shows that the flag decides whether
  // DrawContent is called.
  Drawn->SetDrawsContent(TRUE);
  CWidget *Silent = CRecordingControl::Make(Screen, "silent", &Log);
  Silent->SetWidth(10);
  Silent->SetHeight(10);
  Flush();
  EXPECT_EQ(Joined(Log), "drawn.draw") << "no content, no paint";
  Log.clear();
  Flush();
  EXPECT_TRUE(Log.empty()) << "clean widgets are not repainted";
  // Repaint asks for new content; the flush before it shows that a pass without such a request
  // draws nothing.
  Drawn->Repaint();
  Flush();
  EXPECT_EQ(Joined(Log), "drawn.draw");
}

TEST_F(CompositorTest, APaintLayersBackgroundImageThenContentAndKeepSurfaceSkipsTheClear) {
  MakeScreen(16, 16);
  CallLog Log;
  CRecordingControl *Control = CRecordingControl::Create(Screen, "c", &Log);
  CWidget *Widget = Control->GetWidget();
  // The test gives up its own reference but keeps using Control: the widget's place in the
  // screen's tree keeps both alive.
  Control->Release();
  Widget->SetWidth(4);
  Widget->SetHeight(4);
  Widget->SetBackgroundColor(0xFF0000FF);
  // Only the paint notice is sent, because the test reads the widget's surface directly and needs
  // no composition.
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  ASSERT_NE(Widget->GetSurface(), nullptr);
  EXPECT_EQ(Widget->GetSurface()->Bitmap->GetPixel(1, 1), 0xFF0000FFu);
  // An opaque green image over the background, half red content over both.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Green(16, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0, 255, 0, 0});
  const UINT8 Key[16] = {1, 2, 3};
  Widget->SetImageFromPixels(Key, 0, Green.data());
  Widget->SetShowImage(TRUE);
  Control->DrawColor = 0x80FF0000;
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  UINT32 Mixed = Widget->GetSurface()->Bitmap->GetPixel(1, 1);
  // Red at alpha 0x80 over full green gives 128 red and 255 - 128 = 127 green.
  EXPECT_NEAR((int)((Mixed >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR((int)((Mixed >> 8) & 0xFF), 127, 1);
  EXPECT_EQ(Mixed & 0xFF, 0u) << "the image covers the background";
  // Keeping the surface: a repaint without content leaves the old pixels.
  Widget->SetShowImage(FALSE);
  Widget->SetBackgroundColor(0);
  Control->DrawColor = 0;
  // With the image off and both colours zero this paint has nothing to draw, so the old pixels
  // survive only if the clear is skipped as well. The same paint with the flag off ends at zero.
  Widget->SetKeepSurface(TRUE);
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  EXPECT_EQ(Widget->GetSurface()->Bitmap->GetPixel(1, 1), Mixed);
  Widget->SetKeepSurface(FALSE);
  Widget->Repaint();
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  EXPECT_EQ(Widget->GetSurface()->Bitmap->GetPixel(1, 1), 0u);
}

// Repaints another widget while drawing: the request must not be lost.
class CRepaintOther : public CControl {
 public:
  explicit CRepaintOther(CWidget *Parent) : CControl(Parent) {}
  VOID DrawContent(CGfxCanvas *) override {
    if (Other != nullptr) Other->Repaint();
  }
  // A borrowed pointer; null means that drawing requests nothing.
  CWidget *Other = nullptr;
};

TEST_F(CompositorTest, ARepaintRequestedDuringThePaintPassIsServedByTheNext) {
  MakeScreen(32, 32);
  CallLog Log;
  CWidget *Early = CRecordingControl::Make(Screen, "early", &Log);
  Early->SetWidth(4);
  Early->SetHeight(4);
  Early->SetDrawsContent(TRUE);
  CRepaintOther *Late = new (RtlNoThrow) CRepaintOther(Screen);
  Late->GetWidget()->SetWidth(4);
  Late->GetWidget()->SetHeight(4);
  Late->GetWidget()->SetDrawsContent(TRUE);
  Late->Release();
  // Lets the first paints finish, so that the log cleared next holds only what the chained request
  // causes.
  Turns(2);
  Log.clear();
  Late->Other = Early;  // the early widget was visited before the late one draws
  Late->GetWidget()->Repaint();
  // The pass goes by the early widget while it is still clean, then the late one draws and marks
  // it. Nothing is logged yet, since the pass does not go back.
  Turns(1);
  EXPECT_TRUE(Log.empty());
  Late->Other = nullptr;
  // The test requests no paint itself. If the pass dropped requests at its end along with the work
  // it had done, this turn would draw nothing.
  Turns(1);
  EXPECT_EQ(Joined(Log), "early.draw") << "the request raised during the pass asked for another one";
}

TEST_F(CompositorTest, ACachedGroupIsRenderedOnceUntilAChildRepaints) {
  MakeScreen(32, 32);
  CallLog Log;
  CWidget *Group = Box(Screen, 0, 0, 16, 16);
  // The subtree is rendered into one bitmap, which is then blended as a whole.
  Group->SetCachedGroup(TRUE);
  CRecordingControl *Inner = CRecordingControl::Create(Group, "inner", &Log);
  CWidget *Child = Inner->GetWidget();
  Inner->Release();
  Child->SetWidth(8);
  Child->SetHeight(8);
  Child->SetBackgroundColor(0xFF00FF00);
  Group->SetAlpha(128);
  Flush();
  ASSERT_TRUE(Group->IsGroupValid());
  CGfxBitmap *First = Group->GetGroupBitmap();
  // Full green at alpha 128 gives 128. Applying the alpha to the child inside the bitmap and again
  // to the bitmap would give about 64.
  EXPECT_NEAR((int)((Display().Pixel(4, 4) >> 8) & 0xFF), 128, 1) << "the group's alpha applies once";
  Group->Invalidate();
  Flush();
  EXPECT_EQ(Group->GetGroupBitmap(), First) << "recomposing reuses the group";
  // Changing the child must also make the ancestor's bitmap stale, or the old green would be
  // composed again.
  Child->SetBackgroundColor(0xFFFF0000);
  Flush();
  EXPECT_TRUE(Group->IsGroupValid());
  EXPECT_NEAR((int)((Display().Pixel(4, 4) >> 16) & 0xFF), 128, 1) << "a repainted child renders the group again";
}

TEST_F(CompositorTest, TheColourMatrixFiltersAWidget) {
  MakeScreen(8, 8);
  CWidget *Widget = Box(Screen, 0, 0, 8, 8);
  Widget->SetBackgroundColor(0xFF804020);
  // Grey: every colour channel becomes the mean of the three.
  const float Grey[20] = {1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0, 1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0,
                          1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0, 0, 0, 0, 1, 0};
  Widget->SetColorMatrix(Grey);
  Widget->SetColorMatrixOn(TRUE);
  Flush();
  UINT32 Pixel = Display().Pixel(3, 3);
  // (128 + 64 + 32) / 3 is 74. The fourth matrix row passes alpha through, so the result stays
  // opaque.
  EXPECT_NEAR((int)(Pixel & 0xFF), (0x80 + 0x40 + 0x20) / 3, 1);
  EXPECT_EQ((Pixel >> 16) & 0xFF, Pixel & 0xFF);
}

TEST_F(CompositorTest, RotationTurnsTheSurfaceClockwise) {
  MakeScreen(32, 32);
  CWidget *Bar = Box(Screen, 8, 14, 16, 4);  // a horizontal bar
  Bar->SetBackgroundColor(0xFFFFFFFF);
  Bar->SetPivotX(8);
  Bar->SetPivotY(2);
  Bar->SetRotation(90);
  Flush();
  // The pivot is at 16,16 on the screen, so the turned bar covers about x 14..18 and y 8..24. This
  // point was outside the level bar, and 9,16 was inside it.
  EXPECT_EQ(Display().Pixel(16, 9), 0xFFFFFFu) << "now vertical through the pivot";
  EXPECT_EQ(Display().Pixel(9, 16), 0u);
}

TEST_F(CompositorTest, CopiesToTheScreenCutToWholePixelsAndSkipEmptyOnes) {
  MakeScreen(64, 64);
  CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
  std::vector<UINT32> Frame(64 * 64, 0x00102030);
  // Width and height are the differences of the edges cut to whole numbers: 20.1 - 10.7 = 9.4
  // gives 9, where cutting the edges first would give 10. The third entry has height but no width.
  GFX_RECT Rects[] = {{10.7f, 5.2f, 20.1f, 9.9f}, {0, 0, 0, 0}, {3, 3, 3, 9}};
  Display().ClearLog();
  Output->BltRectsToScreen(3, Rects, Frame.data());
  ASSERT_EQ(Display().Blts().size(), 1u) << "entries without area are not sent";
  const host::BltRecord &Blt = Display().Blts()[0];
  EXPECT_EQ(Blt.SourceX, 10u);
  EXPECT_EQ(Blt.SourceY, 5u);
  EXPECT_EQ(Blt.Width, 9u);
  EXPECT_EQ(Blt.Height, 4u);
  EXPECT_EQ(Blt.Delta, 256u);
}

TEST_F(CompositorTest, ASavedScreenComesBackAtTheSizeItWasSavedAt) {
  MakeScreen(32, 32);
  CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Red(32 * 32, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0, 0, 255, 0});
  // Drawn straight to the display, past the compositor, as a picture that was there before. The
  // pixel structure lists blue, green, red.
  Display().Blt(Red.data(), EfiBltBufferToVideo, 0, 0, 0, 0, 32, 32, 32 * 4);
  Output->SaveScreen();
  Display().SetModes({{64, 48}});  // the mode grew meanwhile
  Display().ClearLog();
  // The copy has to use the saved 32 by 32 size: a transfer of the new 64 by 48 would read beyond
  // the saved pixels.
  Output->RestoreScreen();
  ASSERT_EQ(Display().Blts().size(), 1u);
  EXPECT_EQ(Display().Blts()[0].Width, 32u);
  EXPECT_EQ(Display().Blts()[0].Height, 32u);
  EXPECT_EQ(Display().Pixel(31, 31), 0xFF0000u);
  EXPECT_EQ(Display().Pixel(40, 40), 0u);
}

TEST_F(CompositorTest, ABackgroundBlurRecomposesTheWholeScreen) {
  MakeScreen(32, 32);
  CWidget *Stripe = Box(Screen, 0, 0, 2, 32);
  Stripe->SetBackgroundColor(0xFFFFFFFF);
  Flush();
  CWidget *Glass = Box(Screen, 20, 20, 4, 4);
  Glass->SetBackgroundBlur(TRUE);
  Display().ClearLog();
  Flush();
  ASSERT_EQ(Display().Blts().size(), 1u);
  // The new widget covers only 4 by 4 pixels, yet the full width is sent, because the blur changes
  // pixels far from the widget.
  EXPECT_EQ(Display().Blts()[0].Width, 32u);
  // This point is outside both the stripe and the glass, so a grey here can only come from the
  // blur spreading the stripe.
  UINT32 Spread = Display().Pixel(5, 5);
  EXPECT_GT(Spread & 0xFF, 0u) << "the white stripe is blurred sideways";
  EXPECT_LT(Spread & 0xFF, 0xFFu);
}

}  // namespace
}  // namespace gui_tests
