// The flash sequence through the image's own driver: the write with the
// console locked around it, the failure's text, the reset 5 seconds after
// success (even with the success box open), and the flash-update boot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/bs/Clock.h"
#include "host/console/TextConsole.h"
#include "host/tables/HobList.h"
#include "protocol/ImageFlash.h"
#include "update/FlashFixture.h"
#include "update/flash/JxFlash.h"

namespace update_tests {
namespace {

class FlashSequenceTest : public FlashTest {
 protected:
  void SetUp() override {
    FlashTest::SetUp();
    Driver->AfterProgress = [this](uint8_t) { LockedWhileWriting.push_back(Fw().console().Control().InputLocked()); };
    Image = ImageOf(*Driver);
  }
  std::vector<uint8_t> Image;
  std::vector<bool> LockedWhileWriting;
};

TEST_F(FlashSequenceTest, ASuccessfulWriteEndsInAColdReset) {
  Driver->Install();
  host::ScenarioResult Result = Fw().RunScenario([&] { FlashAndReset(Image.data()); });
  ASSERT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetCold);
  ASSERT_EQ(Driver->Flashes.size(), 1u);
  const host::ImageFlashDriver::Call &Flash = Driver->Flashes[0];
  EXPECT_EQ(Flash.Image, Image.data()) << "the whole buffer, capsule header included";
  EXPECT_EQ(Flash.OptionWord, (uint32_t)IMAGE_FLASH_OPTIONS);
  EXPECT_EQ(Flash.Argument, (UINTN)IMAGE_FLASH_ARGUMENT);
  EXPECT_TRUE(Flash.WithProgress);
  EXPECT_EQ(LockedWhileWriting, std::vector<bool>(Driver->Options.Steps.size(), true));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Title, "");
  EXPECT_EQ(Boxes[0].Text, "Update successfully! System will be reset!");
  EXPECT_EQ(Boxes[0].Type, 1) << "one button";
  EXPECT_FALSE(Boxes[0].InputLocked) << "the success box takes keys";
  EXPECT_GE(Fw().clock().Now(), 5000000u) << "0.5 s after the write";
  EXPECT_LT(Fw().clock().Now(), 50000000u) << "the box closed before the timer";
}

TEST_F(FlashSequenceTest, TheResetComesFiveSecondsAfterTheWriteEvenWithTheBoxOpen) {
  Driver->Install();
  HoldBoxOpen = true;
  SkipPoolCheck();  // the reset comes while the box holds its texts
  host::ScenarioResult Result = Fw().RunScenario([&] { FlashAndReset(Image.data()); });
  ASSERT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetCold);
  ASSERT_EQ(Boxes.size(), 1u);
  // 0.5 s after the write, then 5 s on the timer (to its 10 ms tick).
  EXPECT_GE(Fw().clock().Now(), 55000000u);
  EXPECT_LE(Fw().clock().Now(), 55000000u + host::kTimerTick);
}

TEST_F(FlashSequenceTest, AFailedWriteReturnsTheDriversTextWithTheConsoleUnlocked) {
  Driver->Options.FlashAnswer = 7;
  Driver->Install();
  host::ScenarioResult Result = Fw().RunScenario([&] { EXPECT_EQ(FlashAndReset(Image.data()), EFI_UNSUPPORTED); });
  EXPECT_FALSE(Result.Reset);
  EXPECT_EQ(host::ToAscii(JxFlashMessage), "Flash block 3 failed");
  EXPECT_EQ(LockedWhileWriting.front(), true);
  EXPECT_FALSE(Fw().console().Control().InputLocked()) << "the page takes keys again";
  EXPECT_TRUE(Boxes.empty());
  // No reset is pending either.
  Result = Fw().RunScenario([&] { Bs()->Stall(10ull * 1000 * 1000); });
  EXPECT_FALSE(Result.Reset);
}

TEST_F(FlashSequenceTest, WithoutAFlashDriverNothingIsWritten) {
  CHAR16 Message[JX_FLASH_MESSAGE_CHARS] = {};
  EXPECT_EQ(FlashImage(Image.data(), Message), EFI_NOT_FOUND);
  EXPECT_EQ(host::ToAscii(Message), "Updating failed!");
  EXPECT_FALSE(Fw().console().Control().InputLocked());
}

// A flash-update boot writes the image of its capsule blocks at once; any
// other boot leaves them alone.
TEST_F(FlashSequenceTest, TheFlashUpdateBootWritesTheHandedOverImage) {
  Driver->RegisterImage();
  struct Case {
    const char *What;
    UINT32 BootMode;
    bool Capsule;
    UINTN ValidateAnswer;
    bool Writes;
    bool FailureBox;
  } const Cases[] = {
      {"a normal boot", BOOT_WITH_FULL_CONFIGURATION, true, 0, false, false},
      {"no capsule", BOOT_ON_FLASH_UPDATE, false, 0, false, true},
      {"an image its driver refuses", BOOT_ON_FLASH_UPDATE, true, 1, false, true},
      {"a good image", BOOT_ON_FLASH_UPDATE, true, 0, true, false},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Boxes.clear();
    Driver->Flashes.clear();
    Driver->Options.ValidateAnswer = Case.ValidateAnswer;
    Fw().hobs().ClearBlocks();
    Fw().hobs().SetBootMode(Case.BootMode);
    if (Case.Capsule) {
      Fw().hobs().AddCapsule((EFI_PHYSICAL_ADDRESS)(uintptr_t)Image.data(), Image.size());
    }
    Fw().hobs().Publish();
    host::ScenarioResult Result = Fw().RunScenario([] { JxFlash_CapsuleUpdate(); });
    EXPECT_EQ(Result.Reset, Case.Writes);
    EXPECT_EQ(Driver->Flashes.size(), Case.Writes ? 1u : 0u);
    if (Case.Writes) {
      EXPECT_EQ(Driver->Flashes[0].Image, Image.data());
    }
    ASSERT_EQ(Boxes.size(), Case.FailureBox || Case.Writes ? 1u : 0u);
    if (Case.FailureBox) {
      EXPECT_EQ(Boxes[0].Text, "Update failed!");
    }
  }
}

}  // namespace
}  // namespace update_tests
