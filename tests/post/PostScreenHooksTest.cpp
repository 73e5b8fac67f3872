// The board's POST-screen hooks: the boot logo with the OEM badging pictures
// and its boot graphics table, the setup hint as text or as an image by the
// screen's size, and the overclocking gain banner under the logo.
#include <cstring>
#include <memory>

#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostScreen.h"
#include "frontend/post/PostScreenHooks.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/board/PostBoardDrivers.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/hw/Hardware.h"
#include "host/rt/Variables.h"
#include "post/PostFixture.h"

namespace post_tests {
namespace {

// Every picture has a colour of its own, so a single pixel tells which picture was drawn there.
constexpr uint32_t kLogoColour = 0x2040FF;
constexpr uint32_t kBannerColour = 0x804000;
constexpr uint32_t kPercentColour = 0x00C0C0;
constexpr uint32_t kHintImageColour = 0x00AA00;
constexpr uint32_t kHintTextGrey = 0x989898;
// Gives each digit its own colour: 0 gives 0xC00010, 7 gives 0xC00080 and 9 gives 0xC000A0. The +
// 1 keeps digit 0 from having an empty low byte.
uint32_t DigitColour(int Digit) { return 0xC00000 | (uint32_t)(Digit + 1) * 0x10; }

// The hooks take their inputs from variables, firmware files, an MSR, CMOS bytes and the board
// driver. The helpers here put each of these in place, and the tests then run a hook and look at
// the pixels, the drawing log or the globals it leaves.
class PostScreenHooksTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    QuietBootActive = 1;  // the logo screen, as the POST screen set-up leaves it for the hooks
  }
  // The engine's globals outlive a test, so they go back to their starting values here. The board
  // driver was built on Fw(), so it is released before the base class tears down.
  void TearDown() override {
    QuietBootActive = 0;
    PostImageScaling = 1;
    LogoTrackingState = 0;
    Info_.reset();
    PostTest::TearDown();
  }

  // Byte 667 of the Setup variable is the hint setting. The rest is zero, and the variable has its
  // full size.
  void PutSetupHint(uint8_t Value) {
    std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
    Setup[667] = Value;
    Fw().variables().Put(u"Setup", gSetupVariableGuid, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                         Setup);
  }
  // Byte 54 switches the banner and the 32-bit reference clock setting starts at offset 2. That
  // offset is not a multiple of four, so the value is copied and not stored through a pointer.
  void PutOcSettings(uint8_t BannerOn, uint32_t ReferenceSetting = 0) {
    std::vector<uint8_t> Settings(OCMR_SETTINGS_SIZE, 0);
    Settings[54] = BannerOn;
    std::memcpy(&Settings[2], &ReferenceSetting, sizeof(ReferenceSetting));
    Fw().variables().Put(OCMR_SETTINGS_VARIABLE_NAME, gOcmrSettingsVariableGuid,
                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Settings);
  }
  // The core clock (frequency id x 200 / divisor id), the stock clock in
  // CMOS (0x66 x 200 / 0x65) and the board's platform type.
  void SetClocks(uint8_t FrequencyId, uint8_t DivisorId, uint8_t Cmos65, uint8_t Cmos66, uint8_t PlatformType = 2) {
    // The frequency id fills the low byte and the divisor id the next one. Ids 107 and 10 give
    // 0x0A6B, and the clock is 107 x 200 / 10 = 2140 MHz.
    Fw().hardware().SetMsr(0xC0010293, (uint64_t)DivisorId << 8 | FrequencyId);
    Fw().hardware().SetCmos(0, 0x65, Cmos65);
    Fw().hardware().SetCmos(0, 0x66, Cmos66);
    Board().Registers[0x83B0] = PlatformType;
  }
  // The driver is made on first use, so a test that does not ask for it runs on a platform without
  // it.
  host::BoardPlatformInfoDriver &Board() {
    if (!Info_) {
      Info_ = std::make_unique<host::BoardPlatformInfoDriver>(Fw());
    }
    return *Info_;
  }
  // The widths matter to the pixel checks: the banner is 285 wide, and each digit and the percent
  // sign 25.
  void PutBannerFiles() {
    PutRawFile(gOcBannerFileGuid, SolidBmp(285, 30, kBannerColour));
    PutRawFile(gOcPercentFileGuid, SolidBmp(25, 30, kPercentColour));
    for (int Digit = 0; Digit < 10; Digit++) {
      PutRawFile(gOcDigitFileGuids[Digit], SolidBmp(25, 30, DigitColour(Digit)));
    }
  }
  // The screen as the engine sets it up for the hooks: one mode of that size.
  void UseScreen(UINT32 Width, UINT32 Height) { Display().SetModes({{Width, Height}}); }
  // Exactly one table counts. A second one left by an earlier case would make this false as well,
  // which is why the cases remove theirs.
  bool BgrtInstalled() { return Acpi().WithSignature("BGRT").size() == 1; }
  void RemoveLogo() {
    for (host::FirmwareVolume *Volume : Fw().volumes().All()) {
      Volume->RemoveFile(gBootLogoFileGuid);
    }
  }

  std::unique_ptr<host::BoardPlatformInfoDriver> Info_;
};

// Two things decide: the setting and the screen width. A setting of 0 shows nothing. With 1 the
// hint is text on the 1920 wide screen and an image on the 3840 wide ones, whatever the height.
// The value 2 at 3840 still gives the image.
TEST_F(PostScreenHooksTest, TheSetupHintIsTextBelowUltraHighResolutionAndAnImageFromIt) {
  struct Case {
    const char *Name;
    UINT32 Width, Height;
    uint8_t SetupHint;
    bool Text, Image;
  } Cases[] = {
      {"1920 x 1080, hint on", 1920, 1080, 1, true, false},
      {"3840 x 2160, hint on", 3840, 2160, 1, false, true},
      {"3840 wide is enough for the image", 3840, 1080, 1, false, true},
      {"1920 x 1080, hint off", 1920, 1080, 0, false, false},
      {"3840 x 2160, hint off", 3840, 2160, 0, false, false},
      {"any other value: the image only", 3840, 2160, 2, false, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    UseScreen(C.Width, C.Height);
    PutEngineStore(1);
    PutSetupHint(C.SetupHint);
    PutRawFile(gBootLogoFileGuid, SolidBmp(100, 50, kLogoColour));
    PutRawFile(gUhdHintFileGuid, SolidBmp(200, 40, kHintImageColour));
    DrawPostScreenHook();
    EXPECT_EQ(Display().Pixel(C.Width / 2, C.Height * 382 / 1000), kLogoColour) << "the logo centred";
    // The text: one glyph row, 60 pixels above the bottom, centred.
    size_t Grey = 0;
    // On a 1080 line screen this covers rows 1001 to 1018, one glyph of 19 rows ending 60 pixels
    // above the bottom. One grey pixel is enough, so the check does not depend on the wording or
    // the font.
    for (UINT32 Y = C.Height - 60 - 19; Y < C.Height - 60; Y++) {
      for (UINT32 X = 0; X < C.Width; X++) {
        Grey += Display().Pixel(X, Y) == kHintTextGrey ? 1 : 0;
      }
    }
    EXPECT_EQ(Grey > 0, C.Text);
    EXPECT_EQ(Display().Pixel(C.Width / 2, C.Height - 20) == kHintImageColour, C.Image);
    RemoveBgrtTable();
  }
}

// The logo is drawn first and the badges after it, each one widening the bounds. In the second
// case the logo covers 362..662 by 193..393 and the badge 900..940 by 700..720, so the bounds
// become 362, 193, 940, 720. Right and bottom lie one past the last pixel.
TEST_F(PostScreenHooksTest, BadgingPicturesFollowTheLogoAndTheBootGraphicsTableCoversWhatWasDrawn) {
  host::OemBadgingDriver Badging(Fw());
  struct Case {
    const char *Name;
    uint8_t QuietBoot;
    bool Logo;
    std::vector<host::OemBadgingDriver::Image> Images;
    bool Bgrt;
    UINTN Left, Top, Right, Bottom;  // the logo bounds
    // The width as drawn, not as stored: 300 for the logo at its size, 648 when the 300 x 200 logo
    // is fitted into 768 x 432, and 0 without a logo even if a badge was drawn.
    UINTN LogoWidth;                 // kept for the banner
  } Cases[] = {
      // The fit is on from the start: the badge is fitted to 40 % of the
      // 1024 x 768 screen at its coordinates.
      {"no logo, one badge: the badge is the first image and goes to the OS",
       2, false, {{SolidBmp(40, 20, 0xFFFFFF), 0, 10, 20}}, true, 10, 20, 10 + 409, 20 + 204, 0},
      // The logo centred at its size (placement 8: 362, 193), the badge at
      // its coordinates (placement 9).
      {"logo and a badge: the bounds take in both",
       1, true, {{SolidBmp(40, 20, 0xFFFFFF), 9, 900, 700}}, false, 362, 193, 940, 720, 300},
      {"a badge that does not decode clears the drawn mark",
       2, true, {{{1, 2, 3, 4}, 0, 0, 0}}, false, 0, 0, 0, 0, 648},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PutEngineStore(C.QuietBoot);
    if (C.Logo) {
      PutRawFile(gBootLogoFileGuid, SolidBmp(300, 200, kLogoColour));
    }
    // One driver serves all cases, so its pictures are replaced and its call count is cleared for
    // each.
    Badging.Images = C.Images;
    Badging.GetImageCalls = 0;
    ShowPostLogo();
    // The last call is the one that fails and ends the loop. The badge that does not decode also
    // gives two calls: a bad picture does not stop the asking.
    EXPECT_EQ(Badging.GetImageCalls, (int)C.Images.size() + 1) << "asked until it fails";
    EXPECT_EQ(BgrtInstalled(), C.Bgrt);
    // A Right of 0 marks the case that has no bounds to compare.
    if (C.Right != 0) {
      EXPECT_EQ(LogoBounds.Left, C.Left);
      EXPECT_EQ(LogoBounds.Top, C.Top);
      EXPECT_EQ(LogoBounds.Right, C.Right);
      EXPECT_EQ(LogoBounds.Bottom, C.Bottom);
    }
    EXPECT_EQ(PostLogoWidth, C.LogoWidth) << "the logo's size as drawn";
    EXPECT_EQ(LogoTrackingState, 0);
    RemoveBgrtTable();
    RemoveLogo();
  }
}

// The gain is a whole percentage, rounded down and not below zero: (2140 - 2000) x 100 / 2000 = 7.
// Platform types 2 and 5 keep the stock clock in CMOS; type 1 gives 0, as does a CMOS divisor of
// 0.
TEST_F(PostScreenHooksTest, TheGainComesFromTheCoreClockAgainstTheStockClock) {
  struct Case {
    const char *Name;
    uint8_t FrequencyId, DivisorId, Cmos65, Cmos66, PlatformType;
    // Scales the core clock by the setting over 1000000, and 0 means no scaling. With 1070000,
    // 2000 MHz becomes 2140 and the gain 7. The largest setting gives about 8589934 MHz, a gain of
    // 429396; 2000 times that setting does not fit in 32 bits, so the product has to be formed in
    // 64.
    uint32_t ReferenceSetting;
    UINT32 Gain;
  } Cases[] = {
      {"2140 against 2000 MHz", 107, 10, 1, 10, 2, 0, 7},
      {"platform type 5 as well", 107, 10, 1, 10, 5, 0, 7},
      {"equal clocks", 100, 10, 1, 10, 2, 0, 0},
      {"a slower clock", 90, 10, 1, 10, 2, 0, 0},
      {"4400 against 2000 MHz", 110, 5, 1, 10, 2, 0, 120},
      {"a blank CMOS: no stock clock, no division", 107, 10, 0, 0, 2, 0, 0},
      {"a platform without the stock clock in CMOS", 107, 10, 1, 10, 1, 0, 0},
      {"the reference clock setting scales the core clock", 100, 10, 1, 10, 2, 1070000, 7},
      {"a setting of 10000 hundredths is the stock reference", 107, 10, 1, 10, 2, 1000000, 7},
      {"the largest setting does not overflow", 100, 10, 1, 10, 2, 0xFFFFFFFF, 429396},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    SetClocks(C.FrequencyId, C.DivisorId, C.Cmos65, C.Cmos66, C.PlatformType);
    EXPECT_EQ(ComputeOcGainPercent(C.ReferenceSetting), C.Gain);
  }
}

// Two digits are always drawn when the banner shows: 7 % has the picture of 0 in front, and 120 %
// is held at 99.
TEST_F(PostScreenHooksTest, TheBannerShowsTheGainsDigitsUnderTheLogo) {
  struct Case {
    const char *Name;
    uint8_t FrequencyId, DivisorId;
    uint8_t BannerOn;
    // Only an answer of exactly 1 hides the banner. The case with 0x100 would fail if the hook
    // took any value other than zero as a yes.
    uint64_t HideAnswer;
    int Tens, Units;  // -1: no banner
  } Cases[] = {
      {"7 %", 107, 10, 1, 0, 0, 7},
      {"120 % shows as 99", 110, 5, 1, 0, 9, 9},
      {"equal clocks: no banner", 100, 10, 1, 0, -1, -1},
      {"the banner byte off", 107, 10, 0, 0, -1, -1},
      {"the platform hides it", 107, 10, 1, 1, -1, -1},
      {"another answer does not", 107, 10, 1, 0x100, 0, 7},
  };
  PutBannerFiles();
  UseScreen(1024, 768);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PutEngineStore(1);
    PutRawFile(gBootLogoFileGuid, SolidBmp(300, 200, kLogoColour));
    PutOcSettings(C.BannerOn);
    SetClocks(C.FrequencyId, C.DivisorId, 1, 10);
    Board().Answers[0x1278] = C.HideAnswer;
    Display().SetModes({{1024, 768}});
    DrawPostScreenHook();
    // Without the full-screen logo: y = (768 - 200) / 2 + 200 - 100 for
    // the 300 x 200 logo drawn at its size.
    const UINT32 X = (1024 - 285) / 2;
    const UINT32 Y = 384;
    if (C.Tens < 0) {
      // The logo reaches down to row 392 and the banner would start at 384, so without a banner
      // these points still show the logo.
      EXPECT_EQ(Display().Pixel(X + 1, Y + 1), kLogoColour);
      EXPECT_EQ(Display().Pixel(X + 257, Y + 1), kLogoColour);
    } else {
      EXPECT_EQ(Display().Pixel(X + 1, Y + 1), kBannerColour);
      EXPECT_EQ(Display().Pixel(X + 207, Y + 1), DigitColour(C.Tens));
      EXPECT_EQ(Display().Pixel(X + 232, Y + 1), DigitColour(C.Units));
      EXPECT_EQ(Display().Pixel(X + 257, Y + 1), kPercentColour);
    }
  }
}

// The banner's place follows the logo's height as drawn, not as stored. Fitted, 300 x 200 becomes
// 648 x 432 and the banner starts at 412 + 216 - 40 = 588; 1000 x 100 becomes 768 x 76 and it
// starts at 410. At its own size the logo gives 440 + 200 - 100 = 540.
TEST_F(PostScreenHooksTest, TheBannerSitsUnderTheLogoAsItWasDrawn) {
  struct Case {
    const char *Name;
    uint8_t QuietBoot;
    uint32_t LogoWidth, LogoHeight;
    UINT32 Width, Height;
    int Top;  // -1: no banner
  } Cases[] = {
      // Fitted into 768 x 432: 648 x 432 (the box height), centred at 412.
      {"full-screen logo, taller than the box", 2, 300, 200, 1920, 1080, 412 + 432 / 2 - 40},
      // Fitted to the box width: 768 x 76.
      {"full-screen logo, wider than the box", 2, 1000, 100, 1920, 1080, 412 + 76 / 2 - 40},
      {"logo at its size", 1, 300, 200, 1920, 1080, (1080 - 200) / 2 + 200 - 100},
      {"no logo: no banner", 2, 0, 0, 1920, 1080, -1},
  };
  PutBannerFiles();
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Display().SetModes(host::GraphicsOutputDevice::DefaultModes());
    Display().SetEdid(host::GraphicsOutputDevice::MakeEdid(1920, 1080));
    UseScreen(1920, 1080);
    PutEngineStore(C.QuietBoot);
    // The logo of the case before has to go first, or the last case, which puts none, would still
    // find one.
    RemoveLogo();
    if (C.LogoWidth != 0) {
      PutRawFile(gBootLogoFileGuid, SolidBmp(C.LogoWidth, C.LogoHeight, kLogoColour));
    }
    PutOcSettings(1);
    SetClocks(107, 10, 1, 10);
    // The search below goes through the whole log, so the banner drawn in an earlier case must not
    // be in it.
    Display().ClearLog();
    DrawPostScreenHook();
    int BannerTop = -1;
    for (const host::BltRecord &Blt : Display().Blts()) {
      // The banner is recognised by its width, which none of the logos has once drawn. If nothing
      // matches, BannerTop stays at -1, the value that stands for no banner.
      if (Blt.Operation == EfiBltBufferToVideo && Blt.Width == 285) {
        BannerTop = (int)Blt.DestinationY;
        EXPECT_EQ(Blt.DestinationX, (1920u - 285) / 2);
      }
    }
    EXPECT_EQ(BannerTop, C.Top);
    RemoveBgrtTable();
  }
}

}  // namespace
}  // namespace post_tests
