// The front page's panel order in FPLayoutOrder and the date and time
// dialog's clock.
#include <gtest/gtest.h>

#include "frontend/events/WidgetEvents.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "host/bs/Faults.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"
#include "engine/post/PostMessage.h"
#include "tools/ToolsTest.h"

namespace testing_support {
namespace {

// Lays out each value with its low byte first, as the variable stores it: 9 becomes 09 00, and
// five panels take 10 bytes.
std::vector<uint8_t> Rows(const std::vector<UINT16> &Values) {
  std::vector<uint8_t> Bytes;
  for (UINT16 Value : Values) {
    Bytes.push_back((uint8_t)Value);
    Bytes.push_back((uint8_t)(Value >> 8));
  }
  return Bytes;
}

class FrontPageModelTest : public ToolsTest {
 protected:
  void TearDown() override {
    DxeFreePool(FrontPageLayoutOrder);
    // Clearing the pointer after the free keeps the next test from reading or freeing the old
    // order.
    FrontPageLayoutOrder = nullptr;
    ToolsTest::TearDown();
  }
  std::vector<UINT16> Order() {
    return FrontPageLayoutOrder != nullptr
               ? std::vector<UINT16>(FrontPageLayoutOrder, FrontPageLayoutOrder + FrontPagePanelCount)
               : std::vector<UINT16>();
  }
};

// A stored order must have exactly the size of the table and be a permutation of it. The long row
// shows why a prefix is not enough: its first five values are valid, but the sixth makes the whole
// order fall back to the table.
TEST_F(FrontPageModelTest, AStoredOrderIsUsedOnlyWhenItNamesEachPanelOnce) {
  const std::vector<UINT16> Table = {5, 6, 7, 8, 9};
  const struct {
    const char *Name;
    std::vector<uint8_t> Stored;  // empty: absent
    std::vector<UINT16> Used;
  } Cases[] = {
      {"absent", {}, Table},
      {"a valid permutation", Rows({9, 7, 5, 6, 8}), {9, 7, 5, 6, 8}},
      {"too short", Rows({9, 7, 5, 6}), Table},
      {"too long", Rows({9, 7, 5, 6, 8, 5}), Table},
      {"a panel twice", Rows({5, 5, 6, 7, 8}), Table},
      {"a row that is no panel", Rows({5, 6, 7, 8, 4}), Table},
      {"an odd size", {9, 0, 7, 0, 5, 0, 6, 0, 8}, Table},
  };
  for (const auto &C : Cases) {
    // Removing the variable first keeps an earlier row's order from reaching the absent case.
    Fw().variables().Remove(u"FPLayoutOrder", gFrontPageLayoutGuid);
    if (!C.Stored.empty()) Put(u"FPLayoutOrder", gFrontPageLayoutGuid, C.Stored);
    ASSERT_EQ(ReadFrontPageLayoutOrder(), EFI_SUCCESS);
    EXPECT_EQ(Order(), C.Used) << C.Name;
  }
}

TEST_F(FrontPageModelTest, ADragIsWrittenOnlyByASave) {
  ASSERT_EQ(ReadFrontPageLayoutOrder(), EFI_SUCCESS);
  const UINT16 Dragged[] = {6, 5, 7, 9, 8};
  KeepFrontPageOrder(Dragged, 5);
  EXPECT_FALSE(Has(u"FPLayoutOrder", gFrontPageLayoutGuid)) << "a drag alone writes nothing";
  const UINT16 Broken[] = {6, 6, 7, 9, 8};
  // Panel 6 appears twice and panel 5 is missing, so the earlier valid drag has to remain in
  // place.
  KeepFrontPageOrder(Broken, 5);
  EXPECT_EQ(Order(), (std::vector<UINT16>{6, 5, 7, 9, 8})) << "an order that is no permutation is not kept";

  SaveFrontPageLayout();
  EXPECT_EQ(Stored(u"FPLayoutOrder", gFrontPageLayoutGuid), Rows({6, 5, 7, 9, 8}));
  EXPECT_EQ(FrontPageLayoutOrder, nullptr) << "released with its pointer";
  EXPECT_EQ(FrontPagePanelCount, 0u);

  // A drag after the save has an order of its own again.
  const UINT16 Again[] = {9, 8, 7, 6, 5};
  KeepFrontPageOrder(Again, 5);
  SaveFrontPageLayout();
  EXPECT_EQ(Stored(u"FPLayoutOrder", gFrontPageLayoutGuid), Rows({9, 8, 7, 6, 5}));
  SaveFrontPageLayout();  // nothing kept: nothing written
  EXPECT_EQ(Stored(u"FPLayoutOrder", gFrontPageLayoutGuid), Rows({9, 8, 7, 6, 5}));
}

TEST_F(FrontPageModelTest, TheDateAndTimeFieldsFollowTheClockUntilEdited) {
  StartDateTimeEditing();
  EFI_TIME Opened = DateTimeRecord;
  // Event time counts in units of 100 nanoseconds, so this advances the clock by three seconds.
  Fw().events().Advance(3 * 10000000ULL);
  EXPECT_TRUE(RefreshDateTimeFields());
  EXPECT_NE(DateTimeRecord.Second, Opened.Second) << "the fields tick";

  DateTimeFieldEdited(1);
  // The remainder keeps the minute valid, for example 58 + 7 = 65 becomes 5. Seven minutes is more
  // than three seconds of ticking could add, so a refresh that overwrote the edit would be
  // noticed.
  DateTimeRecord.Minute = (UINT8)((DateTimeRecord.Minute + 7) % 60);
  EFI_TIME Edited = DateTimeRecord;
  Fw().events().Advance(3 * 10000000ULL);
  EXPECT_FALSE(RefreshDateTimeFields());
  EXPECT_EQ(DateTimeRecord.Minute, Edited.Minute) << "the edit is kept";

  EXPECT_EQ(SaveDateTimeToClock(), EFI_SUCCESS);
  EFI_TIME Clock;
  ASSERT_EQ(Fw().rtc().GetTime(&Clock, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Clock.Minute, Edited.Minute);
}

// The message box callback has no context argument, so the text it receives is kept in a global
// for the test to read.
std::u16string gShownText;
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gShownText = (const char16_t *)Message;
  *Result = 0;
  return EFI_SUCCESS;
}

TEST_F(FrontPageModelTest, ARefusedTimeIsReportedNotShownAsSaved) {
  RegisterOwnStrings();
  POST_MESSAGE_BOX Engine = gPostMessageProtocol.MessageBox;
  gPostMessageProtocol.MessageBox = RecordBox;
  StartDateTimeEditing();
  Fw().faults().Fail("SetTime", EFI_DEVICE_ERROR);
  EXPECT_EQ(SaveDateTimeToClock(), EFI_DEVICE_ERROR);
  // The original handler goes back before the text is checked, and the check before it does not
  // end the test on failure, so later tests do not inherit the recorder.
  gPostMessageProtocol.MessageBox = Engine;
  EXPECT_EQ(gShownText, u"The date and time could not be set.");
}

}  // namespace
}  // namespace testing_support
