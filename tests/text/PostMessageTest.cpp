// PostMessageProtocol: the slots' refusals, the cursor, the progress bar on
// the graphics output, string images, the screen switch, the graphics
// screen kept around the message box, and the hand-over to an external
// setup UI.
#include <functional>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "protocol/ExternalSetupUi.h"
#include "text/FakeGraphics.h"
#include "text/PopupFixture.h"

namespace {

using testing_support::BltCall;
using testing_support::FakeGraphics;
using testing_support::PopupTest;

// Every test here starts with messages enabled, quiet boot off and a zeroed progress bar record,
// and calls the engine through the protocol in Post_. The graphics output is not there by default:
// a test that needs it calls WithGraphics() first.
class PostMessageTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Post_ = &gPostMessageProtocol;
    PostMessagesEnabled = 1;
    QuietBootActive = 0;
    // The zeroed record stands for a bar that was never initialised, which is what the "slot 9
    // before slot 8" case relies on.
    PostProgressBar = (POST_PROGRESS_BAR *)DxeAllocateZeroPool(sizeof(POST_PROGRESS_BAR));
  }
  void TearDown() override {
    // The colour cells are reached through pointers inside the record, so they have to go before
    // the record itself is freed.
    FreeProgressBarColours();
    FreePoolAndNull(&PostProgressBar);
    // The engine's pointer is cleared before the fake is uninstalled, so it does not go on naming
    // a protocol that has gone.
    GraphicsOutput = nullptr;
    Graphics_.Uninstall();
    PopupTest::TearDown();
  }
  // Installing the fake is not enough: the engine draws through its own GraphicsOutput pointer,
  // which RelocateGraphicsOutput() has to set. A failed ASSERT in here returns from this helper
  // only, and the test body carries on.
  void WithGraphics() {
    Graphics_.Install();
    RelocateGraphicsOutput();
    ASSERT_EQ(GraphicsOutput, Graphics_.Protocol());
  }
  POST_MESSAGE_PROTOCOL *Post_ = nullptr;
  FakeGraphics Graphics_;
};

TEST_F(PostMessageTest, SlotsRefuseWhatTheirStateDoesNotAllow) {
  WithGraphics();
  UINTN Column = 0;
  UINT16 Selection = 0;
  POST_SELECTION_ITEM Item{};
  // Call is a closure so that it runs after Arrange has changed the state. The cursor cases use
  // the first values past a 100 x 31 console, whose last cell is column 99, row 30. Two pixels
  // shared among three steps would give each step a width of 0.
  struct Case {
    const char *Why;
    std::function<void()> Arrange;
    std::function<EFI_STATUS()> Call;
    EFI_STATUS Expected;
  } Cases[] = {
      {"messages off: slot 1", [] { PostMessagesEnabled = 0; }, [&] { return Post_->DisplayMessage(u"x"); },
       EFI_UNSUPPORTED},
      {"messages off: slot 2", [] { PostMessagesEnabled = 0; }, [&] { return Post_->DisplayMessageEx(u"x", 1); },
       EFI_UNSUPPORTED},
      {"messages off: slot 5", [] { PostMessagesEnabled = 0; QuietBootActive = 1; },
       [&] { return Post_->SwitchToTextScreen(); }, EFI_UNSUPPORTED},
      {"slot 2 with mode 0", [] {}, [&] { return Post_->DisplayMessageEx(u"x", 0); }, EFI_UNSUPPORTED},
      {"slot 13 before the handshake", [] { PostState = POST_STATE_LOGO_SCREEN; },
       [&] { return Post_->SelectionList(nullptr, 1, 2, &Item, 1, &Selection); }, EFI_NOT_READY},
      {"slot 3 off the logo screen", [] {},
       [&] { return Post_->DrawStringImage(u"x", 0, 0, 0, 0xFFFFFF, 0); }, EFI_UNSUPPORTED},
      {"slot 5 off the logo screen", [] {}, [&] { return Post_->SwitchToTextScreen(); }, EFI_UNSUPPORTED},
      {"slot 6 at the column count", [] {}, [&] { return Post_->SetCursorPosition(100, 0); }, EFI_UNSUPPORTED},
      {"slot 6 at the row count", [] {}, [&] { return Post_->SetCursorPosition(0, 31); }, EFI_UNSUPPORTED},
      {"slot 7 without a row", [] {}, [&] { return Post_->GetCursorPosition(&Column, nullptr); },
       EFI_INVALID_PARAMETER},
      {"slot 9 before slot 8", [] {}, [&] { return Post_->DrawProgressBar(); }, EFI_UNSUPPORTED},
      {"slot 8 without steps", [] {}, [&] { return Post_->InitProgressBar(0, 0, 300, 8, 0); }, EFI_INVALID_PARAMETER},
      {"slot 8 with fewer pixels than steps", [] {}, [&] { return Post_->InitProgressBar(0, 0, 2, 8, 3); },
       EFI_INVALID_PARAMETER},
      {"slot 16 without a place for the attribute", [] {},
       [&] { return Post_->GetMessageAttribute(nullptr); }, EFI_INVALID_PARAMETER},
  };
  for (Case &C : Cases) {
    // Each case starts from the same baseline, because an earlier Arrange may have switched
    // messages off or quiet boot on. Arrange must come after these lines, or its change would be
    // overwritten.
    PostMessagesEnabled = 1;
    QuietBootActive = 0;
    PostState = POST_STATE_HANDSHAKE;
    C.Arrange();
    EXPECT_EQ(C.Call(), C.Expected) << C.Why;
  }
  // A refused call must also leave the text buffer alone; an "x" drawn by a slot would show up in
  // these cells.
  EXPECT_EQ(BufferRow(0).substr(0, 2), "  ") << "nothing was drawn";
}

TEST_F(PostMessageTest, WithoutAConsoleTheDialogsAndMessagesAreNotReady) {
  Console().UninstallOutput();
  UINT8 Result;
  EFI_EVENT Event;
  UINT16 Selection = 0;
  POST_SELECTION_ITEM Item{};
  VOID *Handle = nullptr;
  POST_POPUP_MENU_ITEM Field{};
  // Before the handshake SelectionList answers EFI_NOT_READY as well, so with another state its
  // check below would pass without proving anything about the console.
  PostState = POST_STATE_HANDSHAKE;
  EXPECT_EQ(Post_->DisplayMessage(u"x"), EFI_NOT_READY);
  EXPECT_EQ(Post_->DisplayMessageEx(u"x", 1), EFI_NOT_READY);
  EXPECT_EQ(Post_->DrawStringImage(u"x", 0, 0, 0, 0, 0), EFI_NOT_READY);
  EXPECT_EQ(Post_->MessageBox(u"t", u"m", 1, &Result), EFI_NOT_READY);
  EXPECT_EQ(Post_->InfoBox(u"t", u"m", 0, &Event), EFI_NOT_READY);
  EXPECT_EQ(Post_->SelectionList(nullptr, 1, 2, &Item, 1, &Selection), EFI_NOT_READY);
  EXPECT_EQ(Post_->MessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 0, nullptr, 0, &Result, nullptr), EFI_NOT_READY);
  EXPECT_EQ(Post_->ProgressBox(1, u"t", u"m", nullptr, 0, &Handle, nullptr), EFI_NOT_READY);
  EXPECT_EQ(Post_->PopupMenu(EngineHiiHandle, 1, &Field, 1, nullptr), EFI_NOT_READY);
  EXPECT_EQ(Post_->GetState(0, 0, 0, 0), (UINTN)POST_STATE_HANDSHAKE) << "the state is answered regardless";
}

TEST_F(PostMessageTest, TheCursorStaysInsideAConsoleThatShrank) {
  ASSERT_EQ(Post_->SetCursorPosition(99, 30), EFI_SUCCESS);
  // The stored position is the last cell of the 100 x 31 screen, and only the screen size changes
  // here. The limit is therefore applied when the position is read: 99 becomes 80 - 1 = 79 and 30
  // becomes 25 - 1 = 24.
  TextScreenColumns = 80;
  TextScreenRows = 25;
  UINTN Column = 0;
  UINTN Row = 0;
  ASSERT_EQ(Post_->GetCursorPosition(&Column, &Row), EFI_SUCCESS);
  EXPECT_EQ(Column, 79u);
  EXPECT_EQ(Row, 24u);
  // The buffer is indexed as Row * TextScreenColumns + Column, so the real size has to be back
  // before anything is drawn or looked up again.
  TextScreenColumns = 100;
  TextScreenRows = 31;
  UINT8 Attribute = 0;
  ASSERT_EQ(Post_->SetMessageAttribute(0x1E), EFI_SUCCESS);
  ASSERT_EQ(Post_->GetMessageAttribute(&Attribute), EFI_SUCCESS);
  EXPECT_EQ(Attribute, 0x1E);
  ASSERT_EQ(Post_->SetCursorPosition(0, 0), EFI_SUCCESS);
  ASSERT_EQ(Post_->DisplayMessage(u"coloured"), EFI_SUCCESS);
  EXPECT_EQ(BufferAttribute(0, 0), 0x1E) << "message lines take the message attribute";
}

// Picks out the solid rectangles in the order they were drawn. The result is a copy, so a list
// taken earlier does not grow when more is drawn.
std::vector<BltCall> Fills(const FakeGraphics &Graphics) {
  std::vector<BltCall> Out;
  for (const BltCall &Call : Graphics.Calls) {
    if (Call.Operation == EfiBltVideoFill) {
      Out.push_back(Call);
    }
  }
  return Out;
}

TEST_F(PostMessageTest, TheProgressBarFillsItsStepsInsideItsFrame) {
  WithGraphics();
  QuietBootActive = 1;
  ASSERT_EQ(Post_->InitProgressBar(10, 20, 301, 10, 3), EFI_SUCCESS);
  // The width is rounded down to whole steps: 301 / 3 = 100 pixels a step, and 3 * 100 = 300 for
  // the bar, so one pixel of the requested width is dropped.
  EXPECT_EQ(PostProgressBar->StepWidth, 100u);
  EXPECT_EQ(PostProgressBar->Width, 300u);
  EXPECT_EQ(*PostProgressBar->FillColour, 0x00C0C0C0u);
  // Initialising leaves the bar hidden, so the test sets the flag itself; without it a step would
  // advance Filled and draw nothing.
  PostProgressBar->Shown = 1;  // the logo screen is drawn

  ASSERT_EQ(Post_->DrawProgressBar(), EFI_SUCCESS);
  std::vector<BltCall> Step = Fills(Graphics_);
  // One step draws six rectangles: the whole bar, the part filled so far, then the top, bottom,
  // left and right edges, each 2 pixels thick. The bottom edge starts at 20 + 10 - 2 = 28 and the
  // right edge at 10 + 300 - 2 = 308.
  ASSERT_EQ(Step.size(), 6u);
  struct Rect {
    UINTN X, Y, W, H;
  } Expected[] = {{10, 20, 300, 10}, {10, 20, 100, 10}, {10, 20, 300, 2},
                  {10, 28, 300, 2},  {10, 20, 2, 10},   {308, 20, 2, 10}};
  for (size_t Index = 0; Index < 6; Index++) {
    EXPECT_EQ(Step[Index].DestinationX, Expected[Index].X) << Index;
    EXPECT_EQ(Step[Index].DestinationY, Expected[Index].Y) << Index;
    EXPECT_EQ(Step[Index].Width, Expected[Index].W) << Index;
    EXPECT_EQ(Step[Index].Height, Expected[Index].H) << Index;
    EXPECT_EQ(Step[Index].Colour, 0x00C0C0C0u);
  }
  Post_->DrawProgressBar();
  Post_->DrawProgressBar();
  EXPECT_EQ(Fills(Graphics_).size(), 18u);
  // With six fills a step, index 13 is 2 * 6 + 1, the filled part of the third step: 3 * 100 = 300
  // pixels.
  EXPECT_EQ(Fills(Graphics_)[13].Width, 300u) << "the third step fills the bar";
  Post_->DrawProgressBar();
  EXPECT_EQ(Fills(Graphics_).size(), 18u) << "the fourth step is past the bar's end";
  // The count goes on past the bar's width even though nothing is drawn, so Filled may be larger
  // than Width.
  EXPECT_EQ(PostProgressBar->Filled, 400u);

  // A second bar starts empty and hidden, with the same colour cells.
  UINT32 *Cell = PostProgressBar->BackgroundColour;
  ASSERT_EQ(Post_->InitProgressBar(0, 0, 100, 4, 4), EFI_SUCCESS);
  EXPECT_EQ(PostProgressBar->Filled, 0u);
  EXPECT_EQ(PostProgressBar->BackgroundColour, Cell) << "the colour cells are made once";
  Post_->DrawProgressBar();
  EXPECT_EQ(Fills(Graphics_).size(), 18u) << "hidden until the logo screen is drawn again";
  // Progress is counted while the bar is hidden: 100 / 4 = 25 pixels for the first step.
  EXPECT_EQ(PostProgressBar->Filled, 25u);
  // Shown is set again so that quiet boot being off is the only reason left for drawing nothing.
  PostProgressBar->Shown = 1;
  QuietBootActive = 0;
  Post_->DrawProgressBar();
  EXPECT_EQ(Fills(Graphics_).size(), 18u) << "on the text screen a step only advances";
  EXPECT_EQ(PostProgressBar->Filled, 50u);
}

TEST_F(PostMessageTest, StringImagesAreBlittedOneTextLineHighByTheirPlacement) {
  WithGraphics();
  QuietBootActive = 1;
  EXPECT_EQ(Post_->DrawStringImage(u"", 0, 0, 0, 0, 0), EFI_SUCCESS);
  EXPECT_TRUE(Graphics_.Calls.empty()) << "an empty string draws nothing";
  ASSERT_EQ(Post_->DrawStringImage(u"Hello", 40, 50, 0, 0x00FFFFFF, 0), EFI_SUCCESS);
  ASSERT_EQ(Post_->DrawStringImage(u"Hello", 0, 50, 1, 0x00FFFFFF, 0), EFI_SUCCESS);
  // Each string arrives as a single blit. "Hello" is 40 pixels wide, 8 for each of its 5
  // characters, so on the 1024-pixel screen the centred one starts at (1024 - 40) / 2 = 492.
  ASSERT_EQ(Graphics_.Count(EfiBltBufferToVideo), 2u);
  const BltCall &First = Graphics_.Calls[0];
  EXPECT_EQ(First.DestinationX, 40u);
  EXPECT_EQ(First.DestinationY, 50u);
  EXPECT_EQ(First.Width, 40u);
  EXPECT_EQ(First.Height, (UINTN)EFI_GLYPH_HEIGHT);
  EXPECT_EQ(Graphics_.Calls[1].DestinationX, (1024u - 40) / 2) << "placement 1 centres it";
}

TEST_F(PostMessageTest, TheMessageBoxKeepsTheGraphicsScreenOnlyOnTheTextPostScreen) {
  WithGraphics();
  for (UINT64 State : {(UINT64)POST_STATE_TEXT_SCREEN, (UINT64)POST_STATE_HANDSHAKE}) {
    Graphics_.Calls.clear();
    PostState = State;
    // The key is queued beforehand because the message box does not return until it has an answer.
    // Enter takes the button selected at the start, which is reported as 0.
    Keys({Enter()});
    // The start value differs from the expected 0, so the check fails if the box never writes its
    // result.
    UINT8 Result = 0xAA;
    ASSERT_EQ(Post_->MessageBox(u"Title", u"Go on?", 3, &Result), EFI_SUCCESS);
    EXPECT_EQ(Result, 0);
    // Keeping the screen shows as one read from video and one write back. On the text screen each
    // happens once; in the handshake state neither does.
    size_t Expected = State == POST_STATE_TEXT_SCREEN ? 1 : 0;
    EXPECT_EQ(Graphics_.Count(EfiBltVideoToBltBuffer), Expected) << "state " << State;
    EXPECT_EQ(Graphics_.Count(EfiBltBufferToVideo), Expected) << "state " << State;
  }
}

TEST_F(PostMessageTest, SwitchingToTheTextScreenLeavesTheLogoAndFlushesEveryRow) {
  WithGraphics();
  QuietBootActive = 1;
  // This text is put in the buffer while the logo screen is up. Its four characters are the least
  // that the flush during the switch has to send.
  DrawTextString(0, 20, u"kept", EFI_LIGHTGRAY);
  Console().ResetCounters();
  ASSERT_EQ(Post_->SwitchToTextScreen(), EFI_SUCCESS);
  EXPECT_EQ(QuietBootActive, 0);
  std::vector<BltCall> Fill = Fills(Graphics_);
  // The first fill must be the black one over the full 1024 x 768 screen, so the logo is gone
  // before anything else is filled.
  ASSERT_FALSE(Fill.empty());
  EXPECT_EQ(Fill[0].Width, 1024u);
  EXPECT_EQ(Fill[0].Height, 768u);
  EXPECT_EQ(Fill[0].Colour, 0u) << "black";
  EXPECT_EQ(DirtyRowFirst, (UINTN)NO_DIRTY_ROW);
  EXPECT_GE(Console().CharactersWritten(), 4u) << "the rows were flushed";
  EXPECT_GE(Console().Calls("ClearScreen"), 1) << "the text POST screen is set up";
  EXPECT_TRUE(PostMessageArea.Placed);
}

// An external setup UI that records what it is given.
struct ExternalUi {
  EXTERNAL_SETUP_UI_PROTOCOL Protocol{};
  std::vector<UINTN> DataIds;
  std::vector<std::pair<VOID *, VOID *>> Data;
  int Initialized = 0;
  std::vector<std::string> Calls;
  UINT16 LastTitle = 0;
};
// The protocol's functions are plain function pointers without a context argument, so they find
// their recorder through this global. It must be set before the engine can call any of them.
ExternalUi *gUi;

// Fails for every id but one. The test still expects all ten ids, which shows that a refused item
// does not end the hand-over.
EFI_STATUS EFIAPI UiSetData(UINTN Id, BOOLEAN Set, VOID *A, VOID *B) {
  gUi->DataIds.push_back(Id);
  gUi->Data.push_back({A, B});
  return Id == EXTERNAL_UI_DATA_BGRT_KEY ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}
// Reports failure as well, and the calls are still expected to be forwarded.
EFI_STATUS EFIAPI UiInitialize(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  gUi->Initialized++;
  return EFI_DEVICE_ERROR;
}
EFI_STATUS EFIAPI UiMessageBox(const CHAR16 *, const CHAR16 *, UINT8 Type, UINT8 *Result) {
  gUi->Calls.push_back("MessageBox");
  *Result = 7;
  return EFI_SUCCESS;
}
// The unusual status shows that the caller gets the external UI's own answer.
EFI_STATUS EFIAPI UiSelectionList(EFI_HII_HANDLE, UINT16 Title, UINT16, POST_SELECTION_ITEM *, UINT32, UINT16 *) {
  gUi->Calls.push_back("SelectionList");
  gUi->LastTitle = Title;
  return EFI_ABORTED;
}
EFI_STATUS EFIAPI UiInitProgressBar(UINTN, UINTN, UINTN, UINTN, UINTN) {
  gUi->Calls.push_back("InitProgressBar");
  return EFI_SUCCESS;
}

TEST_F(PostMessageTest, AnExternalUiIsHandedTheEngineDataBeforeEveryForwardedCall) {
  static ExternalUi Ui;
  gUi = &Ui;
  // Only these five slots are filled and the rest stay null, so the test may use only engine calls
  // that end in one of them.
  Ui.Protocol.SetEngineData = UiSetData;
  Ui.Protocol.Initialize = UiInitialize;
  Ui.Protocol.MessageBox = UiMessageBox;
  Ui.Protocol.SelectionList = UiSelectionList;
  Ui.Protocol.InitProgressBar = UiInitProgressBar;
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gExternalSetupUiProtocolGuid, EFI_NATIVE_INTERFACE, &Ui.Protocol),
            EFI_SUCCESS);
  UINT8 Result = 0;
  EXPECT_EQ(Post_->MessageBox(u"t", u"m", 3, &Result), EFI_SUCCESS);
  EXPECT_EQ(Result, 7);
  // Data is recorded in step with DataIds, so the indexes below follow this list: Data[3] belongs
  // to id 5, Data[4] to id 6 and Data[6] to id 8.
  const std::vector<UINTN> Order = {0, 3, 4, 5, 6, 7, 8, 9, 12, 13};
  EXPECT_EQ(Ui.DataIds, Order);
  EXPECT_EQ(Ui.Data[0].first, EngineHiiHandle) << "id 0 as pointer A";
  EXPECT_EQ(Ui.Data[3].second, &PostState) << "id 5 as pointer B";
  EXPECT_EQ(Ui.Data[4].second, &QuietBootActive);
  EXPECT_EQ(Ui.Data[1].first, SupportedLanguageTable) << "id 3: the language table and its count";
  EXPECT_EQ((UINTN)Ui.Data[1].second, SupportedLanguageCount);
  EXPECT_EQ(Ui.Data[6].second, &DisabledOptionMarker) << "id 8: the free boot-option number";
  EXPECT_EQ(Ui.Data[7].second, &DisabledDriverMarker) << "id 9: the free driver-option number";
  EXPECT_EQ(Ui.Initialized, 1);

  PostState = POST_STATE_HANDSHAKE;
  UINT16 Selection = 0;
  POST_SELECTION_ITEM Item{};
  // The title is 0x10085; its low 16 bits are 0x85, which is what the external UI receives.
  EXPECT_EQ(Post_->SelectionList(nullptr, 0x10085, 2, &Item, 1, &Selection), EFI_ABORTED);
  EXPECT_EQ(Ui.LastTitle, 0x85) << "the tokens go on as 16-bit values";
  // With zero steps the engine's own slot answers EFI_INVALID_PARAMETER, so success here can only
  // come from the external UI.
  EXPECT_EQ(Post_->InitProgressBar(0, 0, 0, 0, 0), EFI_SUCCESS) << "forwarded unchecked";
  EXPECT_EQ(Ui.Calls, (std::vector<std::string>{"MessageBox", "SelectionList", "InitProgressBar"}));
  // Three calls were forwarded with ten items each, so 30 in all, and Initialize ran once for each
  // call.
  EXPECT_EQ(Ui.DataIds.size(), 3 * Order.size()) << "the data again before every forwarded call";
  EXPECT_EQ(Ui.Initialized, 3);
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Handle, &gExternalSetupUiProtocolGuid, &Ui.Protocol), EFI_SUCCESS);
}

}  // namespace
