// Builds a small screen a person can look at, out/toolkit-check.png: a
// desktop, a framed panel with a title and a list of text rows of which one
// has the focus, painted and composed by the main loop onto the board's
// display.  The test checks the focused row and the rows' text as well.
#include <filesystem>

#include "engine/post/PostKeys.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ValueText.h"
#include "host/board/SampleGuiResources.h"
#include "host/fv/FirmwareVolumes.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// Builds a title and a panel of six rows on a sample board, lets the main loop paint them and
// reads the result back from the display. Fonts and widgets come first, then focus moves to the
// second row, then two turns of the loop bring the picture out. Fixed points are compared with the
// colours given to the desktop and the rows, and the text is checked by counting pixels that match
// neither row colour. The picture is saved for viewing at the end.
class ToolkitCheckTest : public ToolkitTest {};

// Gives a pool copy including the terminating NUL, at two bytes a character. The copies go to
// SetBoundData and the test does not free them.
VOID *PoolText(const char16_t *Text) {
  UINTN Size = (std::char_traits<char16_t>::length(Text) + 1) * 2;
  VOID *Copy = DxeAllocatePool(Size);
  CopyMem(Copy, Text, Size);
  return Copy;
}

constexpr UINT32 kDesktop = 0xFF1B2330;
constexpr UINT32 kRow = 0xFF2A3444;
constexpr UINT32 kFocused = 0xFFF2B700;

TEST_F(ToolkitCheckTest, AListOfTextRowsWithAFocusedRow) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  // Has to stand before RegisterEmbeddedFonts, which finds the board's fonts through it, and stays
  // alive until the test body ends.
  host::SampleGuiResources Resources(Fw(), Main);
  RegisterEmbeddedFonts();
  ASSERT_NE(gDefaultTypeface, nullptr) << "the sample board's fonts are missing";

  MakeScreen(640, 400);
  CPointerDispatcher *Dispatcher = CPointerDispatcher::GetInstance();
  CWidget *Desktop = Box(Screen, 0, 0, 640, 400);
  Desktop->SetBackgroundColor(kDesktop);
  Dispatcher->SetRoot(Desktop);

  CTextControl *Title = CTextControl::Create(Desktop);
  Title->Release();
  CWidget *TitleWidget = Title->GetWidget();
  TitleWidget->SetX(40);
  TitleWidget->SetY(24);
  TitleWidget->SetWidth(560);
  TitleWidget->SetFitHeight(TRUE);
  Title->ApplyAttributes(nullptr);
  Title->Label->GetWidget()->SetForegroundColor(0xFFFFFFFF);
  Title->SetDisplayFormat(DISPLAY_FORMAT_STRING);
  Title->SetBoundData(PoolText(u"Boot \u2014 Boot Option Priorities"));

  CWidget *Panel = Box(Desktop, 40, 70, 560, 300);
  Panel->SetBackgroundColor(0xFF131922);
  Panel->SetClip(TRUE);
  const char16_t *Names[] = {u"Boot Option #1   [Sample OS]", u"Boot Option #2   [UEFI Shell]",
                             u"Boot Option #3   [Network]",    u"Fast Boot        [Enabled]",
                             u"Boot Logo        [Full Screen]", u"Setup Mode       [Advanced]"};
  std::vector<CActionRow *> Rows;
  for (int Index = 0; Index < 6; Index++) {
    CActionRow *Row = CActionRow::Create(Panel);
    Row->Release();
    Row->ApplyAttributes(nullptr);
    // Set after the attributes: a normal background given by them would go
    // to the label, over the row's own.
    Row->BackgroundColors[VisualNormal] = kRow;
    Row->BackgroundColors[VisualFocused] = kFocused;
    Row->TextColors[VisualNormal] = 0xFFE8ECF2;
    Row->TextColors[VisualFocused] = 0xFF1B2330;
    Row->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Row->SetBoundData(PoolText(Names[Index]));
    // Rows are 44 apart starting at 10, so the sixth is at 230 in the panel's 300. The width of
    // 540 leaves 10 free on either side of the panel's 560.
    Row->GetWidget()->SetY(10 + Index * 44);
    Row->GetWidget()->SetX(10);
    Row->GetWidget()->SetWidth(540);
    // Comes after the colours, so that the state is entered with them in place.
    Row->SetState(CONTROL_STATE_NORMAL);
    // Makes the row known as a focus target before the focus calls below.
    Row->RegisterFocus();
    Rows.push_back(Row);
  }
  App()->FocusFirstWidget();
  App()->SetKeyFocus(Rows[1]->GetWidget());
  Turns(2);

  // The rows are given no height by the test, so this makes sure that the sample points 2 pixels
  // below the top lie inside them.
  ASSERT_GT(Rows[1]->GetWidget()->GetHeight(), 20);
  INT32 FocusedY = Rows[1]->GetWidget()->GetScreenY() + 2;
  INT32 OtherY = Rows[3]->GetWidget()->GetScreenY() + 2;
  // 530 of 540 pixels across is clear of the text, so the row's background is seen. Display pixels
  // carry no alpha, hence the mask.
  EXPECT_EQ(Display().Pixel(Rows[1]->GetWidget()->GetScreenX() + 530, FocusedY), kFocused & 0xFFFFFF);
  EXPECT_EQ(Display().Pixel(Rows[3]->GetWidget()->GetScreenX() + 530, OtherY), kRow & 0xFFFFFF);
  EXPECT_EQ(Display().Pixel(5, 5), kDesktop & 0xFFFFFF);
  for (CActionRow *Row : Rows) {
    CWidget *W = Row->GetWidget();
    size_t Ink = 0;
    for (INT32 Y = W->GetScreenY(); Y < W->GetScreenY() + W->GetHeight(); Y++) {
      for (INT32 X = W->GetScreenX(); X < W->GetScreenX() + 300; X++) {
        UINT32 P = Display().Pixel((UINT32)X, (UINT32)Y);
        // Antialiased edges count as ink too. Both backgrounds are excluded, so the same test
        // serves the focused row and the others.
        Ink += P != (kRow & 0xFFFFFF) && P != (kFocused & 0xFFFFFF) ? 1 : 0;
      }
    }
    EXPECT_GT(Ink, 200u) << "each row shows its text";
  }

  // Three steps up from tests/gui/ToolkitCheckTest.cpp lead to the directory that holds tests. A
  // relative __FILE__ is resolved against the working directory.
  std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
  std::filesystem::create_directories(Out);
  EXPECT_TRUE(Display().SavePng((Out / "toolkit-check.png").string()));
  // The widgets go before the image caches and while Resources still exists; clearing the pointer
  // leaves the fixture without a stale one.
  Screen->Release();
  Screen = nullptr;
  FreeImageCaches();
}

}  // namespace
}  // namespace gui_tests
