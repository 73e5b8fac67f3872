// The POST screen as the consoles arrive: the order of arrival, the text
// console's size, the quiet-boot logo or the text POST screen with its small
// logo, and the screen kept around a password prompt.
#include <algorithm>
#include <string>

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "frontend/post/PostScreenHooks.h"
#include "post/PostFixture.h"
#include "host/acpi/AcpiTables.h"

namespace post_tests {
namespace {

// The hook table takes plain functions, which cannot reach a fixture's members, so the counts and
// the switch are globals. They keep their values from one test to the next.
int gReady;
int gStarted;
bool gShowPrompt;
UINT32 gSeenOnPrompt;
VOID CountReady(VOID) { gReady++; }
// The security check: with gShowPrompt a prompt covers the screen.
BOOLEAN CountStart(VOID) {
  // Counts every run, with or without a prompt, so the tests can tell how often the POST screen
  // was started.
  gStarted++;
  if (gShowPrompt && GraphicsOutput != nullptr) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL Grey = {90, 90, 90, 0};
    GraphicsOutput->Blt(GraphicsOutput, &Grey, EfiBltVideoFill, 0, 0, 0, 0, 200, 100, 0);
  }
  // TRUE reports that a prompt has covered the screen, and the caller then has to restore what was
  // there before.
  return gShowPrompt ? TRUE : FALSE;
}
const HOOK_PROC kNone[] = {CountReady};
const HOOK_FLAG_PROC kFlag[] = {CountStart};
const HOOK_ENTRY kEntries[] = {
    {HOOK_POST_SCREEN_READY, HookKindNone, "PostScreenReadyHook", 0, 1},
    {HOOK_POST_SECURITY_CHECK, HookKindFlag, "RunPostSecurityChecks", 0, 1},
};
// Has just the two hooks above; the kinds without an entry have no procedure list. While it is
// selected the board's own hooks do not run, so a test that wants the logo drawn by its hook has
// to select the previous table again.
const HOOK_TABLE kCountingTable = {kEntries, ARRAY_SIZE(kEntries), kNone, nullptr, nullptr, kFlag, nullptr, nullptr};

// The values index kNames and the Screen array of the arrival test, so a new console needs a place
// in all three.
enum Console { Gop, Control, TextIn, TextOut, Pointer };
const char *kNames[] = {"graphics output", "console control", "text input", "text output", "pointer"};

// A platform whose consoles arrive one by one, in the order of the test.
class ConsoleArrivalTest : public testing_support::EngineTest,
                           public ::testing::WithParamInterface<std::vector<Console>> {
 protected:
  // Leaves these consoles out at the start so that Arrive can install them one at a time.
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.TextConsole = false;
    Options.KeyInput = false;
    Options.ConsoleControl = false;
    return Options;
  }
  // The notifications are registered last. From then on an arrival can set up the screen, and by
  // that time the hook table, the screen buffers and the ACPI device must be there.
  void SetUp() override {
    EngineTest::SetUp();
    ForgetEngineHii();
    Previous_ = SelectHookTable(&kCountingTable);
    ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
    Acpi_ = std::make_unique<host::AcpiTableDevice>(Fw());
    Acpi_->Install();
    ASSERT_EQ(RegisterConsoleNotifications(), EFI_SUCCESS);
  }
  // Goes backwards from the notifications, so nothing can start the screen while its parts are
  // being freed. The boot graphics table is removed while the ACPI device still exists, and the
  // two protocol pointers are cleared because the devices behind them belong to this test.
  void TearDown() override {
    UnregisterConsoleNotifications();
    StopPostKeyTimer();
    FreeLanguageTable();
    FreeScreenBuffers();
    ReleaseHiiStringCaches();
    SelectHookTable(Previous_);
    RemoveBgrtTable();
    Acpi_.reset();
    GraphicsOutput = nullptr;
    ConsoleControl = nullptr;
    EngineTest::TearDown();
  }
  std::unique_ptr<host::AcpiTableDevice> Acpi_;
  void ArriveAll() {
    for (Console Which : {Gop, Control, TextIn, TextOut, Pointer}) {
      Arrive(Which);
    }
  }
  void Arrive(Console Which) {
    switch (Which) {
      case Gop:
        Fw().console().Graphics().Install();
        Fw().console().Control().SetGraphicsPresent(true);
        break;
      case Control: Fw().console().Control().Install(); break;
      case TextIn: Fw().console().Input().Install(); break;
      case TextOut: Fw().console().InstallOutput(); break;
      case Pointer: {
        // Only the arrival of the protocol matters here, so any valid address will do as its
        // interface. It is static because it must still be valid after this call.
        static int Device;
        // A null handle makes InstallProtocolInterface create a new one.
        EFI_HANDLE Handle = nullptr;
        Bs()->InstallProtocolInterface(&Handle, &gPointerDeviceProtocolGuid, EFI_NATIVE_INTERFACE, &Device);
        break;
      }
    }
  }
  const HOOK_TABLE *Previous_ = nullptr;
};

// Two steps are watched. The screen is set up when graphics output, console control and text
// output are all there; it is started when the text input is there too. Both counts are checked
// after each arrival and stay at 1, so later arrivals must not repeat a step.
TEST_P(ConsoleArrivalTest, TheScreenIsSetUpOnceItsThreeConsolesAreThereAndStartedWithTheInput) {
  gReady = gStarted = 0;
  // A virtual graphics output without a device path is not taken.
  host::GraphicsOutputDevice Virtual(Fw());
  // Installed without a device path, so it must not count as the graphics console. If it did, its
  // bit would be set before the real one arrived.
  Virtual.Install(false);
  EXPECT_EQ(ConsoleReadyMask & CONSOLE_READY_GRAPHICS_OUTPUT, 0u);
  bool Screen[5] = {};
  for (Console Which : GetParam()) {
    Arrive(Which);
    Screen[Which] = true;
    bool Ready = Screen[Gop] && Screen[Control] && Screen[TextOut];
    EXPECT_EQ(gReady, Ready ? 1 : 0) << "after the " << kNames[Which];
    EXPECT_EQ(gStarted, Ready && Screen[TextIn] ? 1 : 0) << "after the " << kNames[Which];
    EXPECT_EQ(ConsoleControl != nullptr, Ready) << "after the " << kNames[Which];
  }
  EXPECT_EQ(GraphicsOutput, Fw().console().Graphics().Protocol());
  // Five consoles, five bits: the pointer is recorded as well, although neither step waits for it.
  EXPECT_EQ(ConsoleReadyMask, 0x1Fu);
  EXPECT_NE(PostKeyTimer, nullptr);
  EXPECT_EQ(St()->ConsoleInHandle, Fw().console().Input().Handle()) << "the system table is left alone";
}

// In the first three orders the input is there before the last of the three screen consoles, so
// set-up and start happen at the same arrival. In the last two the input comes at the end and the
// start follows on its own.
INSTANTIATE_TEST_SUITE_P(
    Orders, ConsoleArrivalTest,
    ::testing::Values(std::vector<Console>{Gop, Control, TextIn, TextOut, Pointer},
                      std::vector<Console>{TextOut, TextIn, Pointer, Control, Gop},
                      std::vector<Console>{TextIn, Gop, TextOut, Control, Pointer},
                      std::vector<Console>{Pointer, Control, TextOut, Gop, TextIn},
                      std::vector<Console>{Control, TextOut, Gop, Pointer, TextIn}));

// This and the other plain tests of the fixture run once and have no parameter, so they must not
// call GetParam.
TEST_F(ConsoleArrivalTest, AConsoleModeOf80By25ReflowsTheEnginesScreen) {
  gReady = 0;
  ArriveAll();  // the console starts in its 80 x 25 mode 0
  EXPECT_EQ(TextScreenColumns, 80u);
  EXPECT_EQ(TextScreenRows, 25u);
  EXPECT_EQ(gReady, 1);
}

// Once setup has the screen, a late console must not set up the POST screen over it. The arrivals
// are not even recorded in the mask.
TEST_F(ConsoleArrivalTest, ArrivalsAfterSetupBeganAreIgnored) {
  PostState = POST_STATE_SETUP;
  Arrive(Gop);
  Arrive(Control);
  Arrive(TextOut);
  EXPECT_EQ(ConsoleReadyMask, 0u);
  EXPECT_EQ(ConsoleControl, nullptr);
  // PostState is a global and would make the next test ignore its consoles.
  PostState = 0;
}

TEST_F(ConsoleArrivalTest, QuietBootDrawsTheLogoScreenThroughItsHook) {
  SelectHookTable(Previous_);  // the board's hooks: ShowPostLogo
  PutEngineStore(Fw(), 2);
  PutLogoFile(Fw(), gBootLogoFileGuid, SolidBmp(300, 200, 0x2040FF));
  host::GraphicsOutputDevice &Display = Fw().console().Graphics();
  // The screen's native size comes from the EDID and has to be in place before the graphics output
  // arrives, since the logo is drawn during the arrivals.
  Display.SetEdid(host::GraphicsOutputDevice::MakeEdid(1920, 1080));
  ArriveAll();
  EXPECT_EQ(QuietBootActive, 2) << "the logo screen, as the store's byte says";
  EXPECT_EQ(PostImageScaling, 1) << "the full-screen logo is fitted";
  EXPECT_EQ(PostState, (UINT64)POST_STATE_LOGO_SCREEN);
  EXPECT_EQ(Fw().console().Control().Mode(), EfiConsoleControlScreenGraphics);
  // Fitted to 40 % of the screen of the EDID's mode, 1920 x 1080, centred at
  // 38.2 % of its height.
  EXPECT_EQ(Display.Width(), 1920u);
  EXPECT_EQ(Display.Pixel(960, 1080 * 382 / 1000), 0x2040FFu);
  // The 300 x 200 logo is scaled by 432 / 200 = 2.16 to 648 x 432. The exact count also shows that
  // nothing else was drawn.
  EXPECT_EQ(Display.LitPixels(0, 0, 1920, 1080), 648u * 432);
  ASSERT_EQ(Acpi_->WithSignature("BGRT").size(), 1u) << "the full-screen logo goes to the OS";
  // The bytes of an ACPI table have to add up to zero, or an operating system may reject it.
  EXPECT_TRUE(host::AcpiTableDevice::ChecksumValid(Acpi_->WithSignature("BGRT")[0]));
}

// A stored quiet-boot byte of 0 leads to the text screen, and no boot graphics table is made for
// it. The ready and start hooks still run once each, as they do on the way to the logo.
TEST_F(ConsoleArrivalTest, WithoutQuietBootTheTextScreenIsSetUp) {
  gReady = gStarted = 0;
  PutEngineStore(Fw(), 0);
  ArriveAll();
  EXPECT_EQ(QuietBootActive, 0);
  EXPECT_EQ(PostState, (UINT64)POST_STATE_TEXT_SCREEN);
  EXPECT_EQ(Fw().console().Control().Mode(), EfiConsoleControlScreenText);
  EXPECT_TRUE(Acpi_->WithSignature("BGRT").empty());
  EXPECT_EQ(gReady, 1);
  EXPECT_EQ(gStarted, 1);
}

// Here the base fixture brings the consoles up, so the tests call the screen functions directly,
// with the counting hooks in place of the board's.
class PostScreenTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    Previous_ = SelectHookTable(&kCountingTable);
  }
  void TearDown() override {
    SelectHookTable(Previous_);
    PostTest::TearDown();
  }
  const HOOK_TABLE *Previous_ = nullptr;
};


// The engine's size decides, not the console's current mode: from 128 x 40 the console goes to the
// mode that has exactly 100 x 31. If no mode has that size, it is the engine that gives way.
TEST_F(PostScreenTest, ALargerConsoleModeIsSetToTheEnginesSizeAndAMissingOneFallsBack) {
  Console().SetModes({{80, 25}, {100, 31}, {128, 40}});
  ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, 2), EFI_SUCCESS);
  TextScreenColumns = 100;
  TextScreenRows = 31;
  SetupTextPostScreen();
  EXPECT_EQ(Console().Columns(), 100u) << "the engine's 100 x 31";
  EXPECT_EQ(St()->ConOut->Mode->Mode, 1);

  // The list is shorter now, so 128 x 40 has become mode 1.
  Console().SetModes({{80, 25}, {128, 40}});
  ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, 1), EFI_SUCCESS);
  SetTextModeForScreenSize();
  EXPECT_EQ(TextScreenColumns, 80u) << "no 100 x 31 mode: 80 x 24 and mode 0";
  EXPECT_EQ(TextScreenRows, 24u);
  EXPECT_EQ(St()->ConOut->Mode->Mode, 0);
}

TEST_F(PostScreenTest, TheTextPostScreenPutsTheSmallLogoAtTheTextAreasCornerAndTheMessagesBelowIt) {
  // 40 pixels high: the logo covers 3 rows of 19 pixels.
  PutRawFile(gSmallPostLogoFileGuid, SolidBmp(60, 40, 0xC0C0C0));
  // The message is given before the text screen is set up and is still found in row 3 afterwards,
  // so the set-up has to place earlier messages below the logo.
  DrawPostMessage(u"Memory OK", TRUE);
  PostState = POST_STATE_HANDSHAKE;
  SetupTextPostScreen();
  // 100 x 31 cells of 8 x 19 on 1024 x 768: the text area starts at
  // (112, 89).
  EXPECT_EQ(Display().Pixel(112, 89), 0xC0C0C0u);
  // The four points frame the logo: 60 x 40 pixels from (112, 89) end at (171, 128), and the
  // pixels next to that are dark. The corner comes from centring 800 x 589 on 1024 x 768.
  EXPECT_EQ(Display().Pixel(111, 89), 0u);
  EXPECT_EQ(Display().Pixel(171, 128), 0xC0C0C0u);
  EXPECT_EQ(Display().Pixel(172, 128), 0u);
  // The logo's 40 pixels take two rows of 19 and part of a third. The height is rounded up so that
  // the first message does not run into the logo.
  EXPECT_EQ(PostMessageArea.Top, 3u);
  EXPECT_EQ(RowWith("Memory OK"), 3);
  EXPECT_EQ(PostState, (UINT64)POST_STATE_TEXT_SCREEN);
  EXPECT_EQ(Console().Control().Mode(), EfiConsoleControlScreenText);
}

// The text area is 100 x 8 = 800 pixels wide. Centring it on 640 pixels would give a negative
// offset, which in unsigned arithmetic becomes a huge one, so the corner has to be held at zero.
TEST_F(PostScreenTest, AScreenNarrowerThanTheTextAreaPutsTheLogoAtZero) {
  Display().SetModes({{640, 480}});
  RelocateGraphicsOutput();
  PutRawFile(gSmallPostLogoFileGuid, SolidBmp(10, 10, 0xFFFFFF));
  SetupTextPostScreen();
  EXPECT_EQ(Display().Pixel(0, 0), 0xFFFFFFu) << "not at an unsigned wrap";
}

// The small logo is there to be drawn, so a dark screen shows that it was left out on purpose.
// PostState must come out as it went in, because other code goes by it.
TEST_F(PostScreenTest, FromTheBootMenuStateOnOnlyTheTextModeIsSet) {
  PutRawFile(gSmallPostLogoFileGuid, SolidBmp(10, 10, 0xFFFFFF));
  PostState = POST_STATE_BOOT_MENU;
  SetupTextPostScreen();
  EXPECT_EQ(Display().LitPixels(0, 0, 1024, 768), 0u);
  EXPECT_EQ(PostState, (UINT64)POST_STATE_BOOT_MENU);
  PostState = POST_STATE_BOOTING;
  SetupTextPostScreen();
  EXPECT_EQ(PostState, (UINT64)POST_STATE_BOOTING) << "the boot state is put back";
}

// StartPostScreen keeps a copy of the logo screen while the security check runs and puts it back
// if the check reports a prompt. The fill gives the whole screen a known content, so one checksum
// shows whether every pixel came back.
TEST_F(PostScreenTest, APromptOverTheLogoScreenIsUndoneAndOtherwiseTheCopyIsDropped) {
  QuietBootActive = 1;
  ConsoleReadyMask = CONSOLE_READY_GRAPHICS_OUTPUT;
  // The pixel structure starts with blue, so this is pure blue.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Blue = {255, 0, 0, 0};
  GraphicsOutput->Blt(GraphicsOutput, &Blue, EfiBltVideoFill, 0, 0, 0, 0, 1024, 768, 0);
  UINT64 Logo = Display().Checksum();
  gShowPrompt = true;
  StartPostScreen();
  EXPECT_EQ(Display().Checksum(), Logo) << "the prompt's area is back";
  StopPostKeyTimer();

  // With no prompt there is nothing to restore, but the copy was still made and has to be freed on
  // this path too.
  gShowPrompt = false;
  StartPostScreen();
  EXPECT_EQ(gStarted, 2);  // and the pool check at the end finds the copy freed
}

// Without a kept copy, the null pointer and the zero sizes, there is no picture to put back, so
// the text POST screen is drawn anew together with its logo.
TEST_F(PostScreenTest, AfterAPromptThatLeftTheLogoTheTextScreenIsRedrawn) {
  QuietBootActive = 0;
  PutRawFile(gSmallPostLogoFileGuid, SolidBmp(10, 10, 0x808080));
  // The leftover lies away from the logo's corner, so only a clearing of the whole screen removes
  // it.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Grey = {90, 90, 90, 0};
  GraphicsOutput->Blt(GraphicsOutput, &Grey, EfiBltVideoFill, 0, 0, 300, 300, 50, 50, 0);
  RestoreGraphicsScreen(nullptr, 0, 0);
  EXPECT_EQ(Display().Pixel(310, 310), 0u) << "the prompt's leftovers are cleared";
  EXPECT_EQ(Display().Pixel(112, 89), 0x808080u) << "the small logo is back";
}

}  // namespace
}  // namespace post_tests
