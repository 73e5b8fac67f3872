// The date and time controls (stepping across month ends, leap years and
// 2100, the editor's events and keys, dates that are never invalid) and the
// clock (its texts from the real-time clock, failures, the timer and the
// activation).
#include <algorithm>

#include "gui/controls/ClockControl.h"
#include "gui/controls/DateTimeControl.h"
#include "host/core/Firmware.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

// These tests drive the date and time editors and the clock with keys, direct calls and virtual
// time, and check the edited fields, the labels and the events sent. RecordTime turns each event
// into text as it arrives and adds it to the global gTimeEvents; Events joins that list into one
// string, so a single comparison covers codes, values and order. Tests clear the list before the
// step they examine. An editor works on a copy of its bound EFI_TIME and writes back only when the
// date is set, while the clock reads the firmware's real-time clock from a timer.
struct TimeEvent {
  UINT32 Code;
  // Text made when the event arrives, so later changes to the record or its release do not affect
  // it.
  std::string Value;
};
std::vector<TimeEvent> gTimeEvents;
// What Value points to depends on the event: a 32-bit number for a refresh, an EFI_TIME for the
// others. A null pointer is logged as "none", which sets a cancel apart from a written date.
VOID RecordTime(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  std::string Text = "none";
  if (Value != nullptr && Event->Code == CONTROL_EVENT_REFRESH) {
    Text = std::to_string(*(UINT32 *)Value);
  } else if (Value != nullptr) {
    const EFI_TIME *Time = (const EFI_TIME *)Value;
    Text = std::to_string(Time->Year) + "-" + std::to_string(Time->Month) + "-" + std::to_string(Time->Day) + " " +
           std::to_string(Time->Hour) + ":" + std::to_string(Time->Minute) + ":" + std::to_string(Time->Second);
  }
  gTimeEvents.push_back({Event->Code, Text});
}
// Gives "code:value" pairs in order of arrival, such as "9:none 23:3002", and an empty string when
// nothing was sent.
std::string Events() {
  std::string Out;
  for (const TimeEvent &E : gTimeEvents) Out += (Out.empty() ? "" : " ") + std::to_string(E.Code) + ":" + E.Value;
  return Out;
}

// Returns a pool copy that passes to the control it is bound to, so the tests never free it.
// Fields that are not given are zero.
EFI_TIME *Time(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour = 0, UINT8 Minute = 0, UINT8 Second = 0) {
  EFI_TIME Value = {};
  Value.Year = Year;
  Value.Month = Month;
  Value.Day = Day;
  Value.Hour = Hour;
  Value.Minute = Minute;
  Value.Second = Second;
  return (EFI_TIME *)PoolCopy(&Value, sizeof(Value));
}

class DateTimeTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The list is global and outlives a test, so it is emptied before each one.
    gTimeEvents.clear();
  }
  // Creates either kind of editor under the page. The creation reference is released at once and
  // the page's widget tree keeps the control alive, so removing its widget is how a test disposes
  // of it.
  template <class CONTROL>
  CONTROL *Make(EFI_TIME *Value, UINT32 Format) {
    CONTROL *Control = CONTROL::Create(Page->GetWidget());
    Control->Release();
    Place(Control, 10, 10, 300, 40);
    Control->GetWidget()->SetInteractive(TRUE);
    Control->SetEventHandler(RecordTime);
    Control->SetEventContext(0x6000);
    Control->ApplyAttributes(nullptr);
    Control->SetDisplayFormat(Format);
    Control->SetBoundData(Value);
    Control->RegisterFocus();
    return Control;
  }
  CDateControl *MakeDate(EFI_TIME *Value) { return Make<CDateControl>(Value, DISPLAY_FORMAT_DATE); }
  CTimeControl *MakeTime(EFI_TIME *Value) { return Make<CTimeControl>(Value, DISPLAY_FORMAT_TIME); }
  // Shows the working copy and not the bound value: day/month/year for a date, hour/minute/second
  // for a time.
  static std::string Fields(CDateTimeControl *Control) {
    return std::to_string(Control->Edited[0]) + "/" + std::to_string(Control->Edited[1]) + "/" +
           std::to_string(Control->Edited[2]);
  }
};

// A field wraps without carrying into the next: month 12 up gives month 1 of the same year. After
// a month or year step the day is cut to the new month's length, so 31 March, month down, becomes
// 29 February in 2000 and 28 in 2001. The year wraps exactly at 1990 and 2100; one already outside
// just counts on, 2150 to 2151.
TEST_F(DateTimeTest, DateFieldsStepAcrossMonthEndsLeapYearsAndTheYearWrap) {
  struct Case {
    const char *Name;
    UINT16 Year;
    UINT8 Month, Day;
    // Index into the edited fields: 0 is the day, 1 the month, 2 the year.
    UINT32 Field;
    bool Up;
    const char *Fields;  // day/month/year afterwards
  } Cases[] = {
      {"28 February 2000 up", 2000, 2, 28, 0, true, "29/2/2000"},
      {"29 February 2000 up wraps", 2000, 2, 29, 0, true, "1/2/2000"},
      {"28 February 2001 up wraps", 2001, 2, 28, 0, true, "1/2/2001"},
      {"28 February 2100 up wraps: 2100 is no leap year", 2100, 2, 28, 0, true, "1/2/2100"},
      {"1 March down gives its own last day", 2001, 3, 1, 0, false, "31/3/2001"},
      {"31 March, month down: the day follows", 2000, 3, 31, 1, false, "29/2/2000"},
      {"31 March 2001, month down", 2001, 3, 31, 1, false, "28/2/2001"},
      {"29 February 2000, year up", 2000, 2, 29, 2, true, "28/2/2001"},
      {"29 February 2096, year up to 2097", 2096, 2, 29, 2, true, "28/2/2097"},
      {"month 12 up", 2024, 12, 5, 1, true, "5/1/2024"},
      {"month 1 down", 2024, 1, 5, 1, false, "5/12/2024"},
      {"year 2100 up", 2100, 6, 1, 2, true, "1/6/1990"},
      {"year 1990 down", 1990, 6, 1, 2, false, "1/6/2100"},
      {"year 2150 from outside up", 2150, 6, 1, 2, true, "1/6/2151"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CDateControl *Date = MakeDate(Time(C.Year, C.Month, C.Day));
    // Select opens the editor, which loads the working copy that StepField changes, so it has to
    // come first.
    ASSERT_TRUE(Date->OnKey(NavSelect));
    Date->StepField(C.Field, C.Up);
    EXPECT_EQ(Fields(Date), C.Fields);
    Date->CloseEditor();
    Page->GetWidget()->RemoveChild(Date->GetWidget());
  }
}

// No carry here either: 0:59 with the minute up becomes 0:00, and the hour stays 0.
TEST_F(DateTimeTest, TimeFieldsWrap) {
  struct Case {
    UINT8 Hour, Minute, Second;
    UINT32 Field;
    bool Up;
    const char *Fields;
  } Cases[] = {
      {0, 0, 0, 0, false, "23/0/0"}, {23, 0, 0, 0, true, "0/0/0"},   {0, 59, 0, 1, true, "0/0/0"},
      {0, 0, 0, 1, false, "0/59/0"}, {0, 0, 59, 2, true, "0/0/0"},   {12, 30, 15, 2, false, "12/30/14"},
  };
  for (const Case &C : Cases) {
    CTimeControl *Clock = MakeTime(Time(2024, 1, 1, C.Hour, C.Minute, C.Second));
    Clock->OnKey(NavSelect);
    Clock->StepField(C.Field, C.Up);
    EXPECT_EQ(Fields(Clock), C.Fields);
    Clock->CloseEditor();
    Page->GetWidget()->RemoveChild(Clock->GetWidget());
  }
}

TEST_F(DateTimeTest, TheEditorsEventsAndItsKeys) {
  CDateControl *Date = MakeDate(Time(2024, 3, 9));
  // The label puts the month first, while the edited fields and the focus order start with the
  // day.
  EXPECT_EQ(std::u16string(Date->ValueText->Text), u"03/09/2024");
  Focus->SetFocus(Date->GetWidget());
  Key(NavSelect);
  // Opening is reported as a refresh with 3001, and closing below with 3002.
  EXPECT_EQ(Events(), "23:3001");
  EXPECT_EQ(Focused(), Date->FocusList[0]) << "the day field has the focus";
  EXPECT_TRUE(Date->FocusList[0]->GetFrameShadow()) << "and is marked";
  // The control takes the height of its editor while that is open.
  EXPECT_EQ(Date->GetWidget()->GetHeight(), Date->Editor->GetHeight());
  Key(NavLeft);
  EXPECT_EQ(Focused(), Date->FocusList[2]) << "left of the day is the year";
  EXPECT_FALSE(Date->FocusList[0]->GetFrameShadow());
  Key(NavRight);
  EXPECT_EQ(Focused(), Date->FocusList[0]) << "right of the year is the day";
  Key(NavUp);
  Key(NavRight);
  // The day went up from 9 to 10, the focus moved right to the month, and this takes March to
  // February.
  Key(NavDown);
  EXPECT_EQ(Fields(Date), "10/2/2024");
  // A letter is left unconsumed, so that the caller can still use it.
  EXPECT_FALSE(Date->OnKey(NavLetter));
  gTimeEvents.clear();
  Key(NavSelect);
  EXPECT_EQ(Events(), "9:2024-2-10 0:0:0 23:3002") << "Set: the record, then closed once";
  EXPECT_EQ(Focused(), Date->GetWidget());
  EXPECT_FALSE(Date->Editor->IsVisible());
  // Cancel reports nothing and closes; Esc only closes.
  Key(NavSelect);
  gTimeEvents.clear();
  // Cancel sends event 9 with a null value before the closing notice; leaving with the exit key
  // sends the closing notice alone.
  Date->CancelButton->Activate();
  EXPECT_EQ(Events(), "9:none 23:3002");
  Key(NavSelect);
  Key(NavUp);
  gTimeEvents.clear();
  Key(NavExit);
  EXPECT_EQ(Events(), "23:3002");
  // The step up reached only the working copy, so the bound day is still 10.
  EXPECT_EQ(((EFI_TIME *)Date->BoundData)->Day, 10) << "nothing written";
  // The Set button writes like select.
  Key(NavSelect);
  gTimeEvents.clear();
  Date->SetButton->Activate();
  EXPECT_EQ(Events(), "9:2024-2-10 0:0:0 23:3002");
}

TEST_F(DateTimeTest, AReleaseOutsideClosesWithoutWritingAndOneOnAButtonDoesNot) {
  CDateControl *Date = MakeDate(Time(2024, 3, 9));
  Date->OnKey(NavSelect);
  Date->StepField(0, TRUE);
  // The release lands on another widget, but one of the editor's own buttons, so it must not count
  // as outside.
  Date->OnReleaseElsewhere(0, 0, 0, Date->UpButtons[1]->GetWidget());
  EXPECT_EQ(Date->EditorOpen, 1);
  gTimeEvents.clear();
  // Outside the editor a release acts like the exit key: the day stepped to 10 is dropped and the
  // bound value stays 9.
  Date->OnReleaseElsewhere(0, 0, 0, Page->GetWidget());
  EXPECT_EQ(Date->EditorOpen, 0);
  EXPECT_EQ(Events(), "23:3002");
  EXPECT_EQ(((EFI_TIME *)Date->BoundData)->Day, 9);
  // A grayed control does not open and leaves select unconsumed.
  Date->SetState(CONTROL_STATE_GRAYED);
  EXPECT_FALSE(Date->OnKey(NavSelect));
  EXPECT_EQ(Date->EditorOpen, 0);
}

// The month is settled first and the day is then fitted to it. A month out of range becomes 1
// whether it was 0 or 13, so 2024-13-40 ends as 31 January and not in December. The bad values are
// put into the bound record, since stepping does not produce them.
TEST_F(DateTimeTest, SetNeverHandsOnAnInvalidDate) {
  struct Case {
    UINT16 Year;
    UINT8 Month, Day;
    const char *Written;
  } Cases[] = {
      {2024, 4, 31, "9:2024-4-30 0:0:0"},
      {2100, 2, 29, "9:2100-2-28 0:0:0"},
      {2024, 13, 40, "9:2024-1-31 0:0:0"},
      {2024, 0, 0, "9:2024-1-1 0:0:0"},
  };
  for (const Case &C : Cases) {
    CDateControl *Date = MakeDate(Time(C.Year, C.Month, C.Day));
    Date->OnKey(NavSelect);
    gTimeEvents.clear();
    Date->SetChosen();
    // Stops the test here if no event came, because the next line reads entry 0.
    ASSERT_FALSE(gTimeEvents.empty());
    EXPECT_EQ(std::to_string(gTimeEvents[0].Code) + ":" + gTimeEvents[0].Value, C.Written);
    EXPECT_EQ(DaysInMonth(((EFI_TIME *)Date->BoundData)->Year, ((EFI_TIME *)Date->BoundData)->Month) != 0, true);
    Page->GetWidget()->RemoveChild(Date->GetWidget());
  }
  // Time fields above their range go to the upper limit, unlike the month: 99:75:61 opens as
  // 23:59:59, before anything is set.
  CTimeControl *Clock = MakeTime(Time(2024, 1, 1, 99, 75, 61));
  Clock->OnKey(NavSelect);
  EXPECT_EQ(Fields(Clock), "23/59/59");
}

// ---- Clock --------------------------------------------------------------------------------------

class ClockTest : public DateTimeTest {
 protected:
  // The clock gets no bound value: it takes its time from the firmware, so a test that needs a
  // known first reading calls SetClock before this.
  CClockControl *MakeClock() {
    CClockControl *Clock = CClockControl::Create(Page->GetWidget());
    Clock->Release();
    Place(Clock, 0, 0, 200, 60);
    Clock->SetEventHandler(RecordTime);
    Clock->SetEventContext(0x7000);
    Clock->ApplyAttributes(nullptr);
    return Clock;
  }
  // ASSERT_EQ needs a function returning void, and a failure leaves only this helper; the calling
  // test runs on.
  void SetClock(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour, UINT8 Minute) {
    EFI_TIME Now = {};
    Now.Year = Year;
    Now.Month = Month;
    Now.Day = Day;
    Now.Hour = Hour;
    Now.Minute = Minute;
    // The zeroed structure would otherwise state an offset of 0 from UTC; this value leaves the
    // time as plain local time.
    Now.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
    ASSERT_EQ(gRT->SetTime(&Now), EFI_SUCCESS);
  }
  // A label without text reads as empty, since a string must not be built from a null pointer.
  static std::u16string Text(CTextLabel *Label) { return Label->Text != nullptr ? Label->Text : u""; }
};

TEST_F(ClockTest, TheLabelsFollowTheRealTimeClock) {
  SetClock(2024, 1, 7, 9, 5);  // a Sunday
  CClockControl *Clock = MakeClock();
  // Creation already fills the time and the weekday, but the date keeps its initial text until the
  // timer first fires.
  EXPECT_EQ(Text(Clock->DateLabel), u"20130101") << "until the first refresh";
  EXPECT_EQ(Text(Clock->TimeLabel), u"09:05");
  EXPECT_EQ(Text(Clock->WeekdayLabel), u"Sunday");
  SetClock(2024, 1, 6, 23, 59);  // a Saturday
  Run(100);
  EXPECT_EQ(Text(Clock->DateLabel), u"01/06/2024");
  EXPECT_EQ(Text(Clock->TimeLabel), u"23:59");
  EXPECT_EQ(Text(Clock->WeekdayLabel), u"Saturday");
  // A failing clock leaves the texts.
  Fw().faults().FailAlways("GetTime", EFI_DEVICE_ERROR);
  // Refreshes go on during this run while GetTime fails, and they must not put an unread time into
  // the labels.
  Run(300);
  EXPECT_EQ(Text(Clock->TimeLabel), u"23:59");
  Fw().faults().Clear("GetTime");
  // The timer goes with the control.
  UINT32 Id = Clock->TimerId;
  ASSERT_NE(Id, TIMER_ID_NONE);
  Page->GetWidget()->RemoveChild(Clock->GetWidget());
  // The low 31 bits of the id are the index into the timer table.
  EXPECT_EQ(CTimerService::GetInstance()->CallbackTimers[Id & 0x7FFFFFFF].Active, 0);
  // A timer still running would call into the destroyed control during these turns.
  Run(200);
}

// In the build's own typeface, each readout of a known time lies whole on
// one line inside its label: a text that wraps shows only its last line
// ("4" of the date, "0" of the time), and one drawn too wide loses both ends.
TEST_F(ClockTest, EachReadoutDrawsWholeInsideItsLabel) {
  RegisterEmbeddedFonts();
  ASSERT_NE(gDefaultTypeface, nullptr);
  CClockControl *Clock = MakeClock();
  struct Case {
    UINT8 Day, Hour, Minute;
    const char16_t *Date, *Time, *Weekday;
  } Cases[] = {
      {3, 23, 58, u"01/03/2024", u"23:58", u"Wednesday"},  // the longest name
      {1, 0, 0, u"01/01/2024", u"00:00", u"Monday"},
  };
  for (const Case &C : Cases) {
    SetClock(2024, 1, C.Day, C.Hour, C.Minute);
    Run(100);
    ASSERT_EQ(Text(Clock->DateLabel), C.Date);
    ASSERT_EQ(Text(Clock->TimeLabel), C.Time);
    ASSERT_EQ(Text(Clock->WeekdayLabel), C.Weekday);
    for (CTextLabel *Label : {Clock->DateLabel, Clock->TimeLabel, Clock->WeekdayLabel}) {
      std::u16string Shown = Text(Label);
      std::string Name(Shown.begin(), Shown.end());
      INT32 Width = Label->GetWidget()->GetWidth(), Height = Label->GetWidget()->GetHeight();
      // Room on both sides shows what spills out of the label.
      const INT32 Room = 20;
      CGfxBitmap *Target = NewBitmap(Width + 2 * Room, Height);
      CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
      // Moves the label's left edge to column Room of the bitmap, so X - Room below is a column in
      // the label, negative for ink spilled to the left.
      Canvas->Translate((float)Room, 0.0f);
      Label->DrawContent(Canvas);
      // Both start beyond the opposite end, so the first inked pixel replaces them. If nothing is
      // drawn, Right - Left stays negative and the last check fails, although the first two pass.
      INT32 Left = Width + Room, Right = -Room;
      for (INT32 Y = 0; Y < Height; Y++) {
        for (INT32 X = 0; X < Width + 2 * Room; X++) {
          // Any alpha above zero counts as ink, so the faint edges of smoothed glyphs are measured
          // too.
          if ((Target->GetPixel(X, Y) >> 24) != 0) {
            Left = std::min(Left, X - Room);
            Right = std::max(Right, X - Room);
          }
        }
      }
      EXPECT_GE(Left, 0) << Name;
      EXPECT_LT(Right, Width) << Name;
      EXPECT_GT(Right - Left, Width / 2) << Name << ": the whole text, not its last line";
      // The canvas draws into the bitmap, so it is destroyed before the bitmap is released.
      Canvas->Destroy();
      Target->Release();
    }
  }
  // Shows that the weekday fits at its normal size and was not shrunk to pass the width checks.
  EXPECT_EQ(Clock->WeekdayLabel->FontSize, 12) << "a text that fits keeps its size";
}

TEST_F(ClockTest, OnlyANormalClockWithAHandlerAndContextActivates) {
  CClockControl *Clock = MakeClock();
  // Three ways to activate, the control itself, the select key and the inner button, and each
  // sends one event 9 without a value.
  Clock->OnClick(1, 1, 0, Clock->GetWidget());
  Clock->OnKey(NavSelect);
  Clock->Button->OnClick(1, 1, 0, Clock->Button->GetWidget());
  EXPECT_EQ(Events(), "9:none 9:none 9:none");
  gTimeEvents.clear();
  // Hover reporting is switched on so that the button has pointer events to send; the clock must
  // not pass them on as activations.
  Clock->Button->HoverReporting = 1;
  Clock->Button->GetWidget()->SetInteractive(TRUE);
  Clock->Button->OnPointerHover(1, 1, 0, Clock->Button->GetWidget());
  Clock->Button->OnPointerLeave(1, 1, 0, Clock->Button->GetWidget());
  EXPECT_EQ(Events(), "") << "the button's pointer events are not activations";
  Clock->SetState(CONTROL_STATE_GRAYED);
  // The state is handed down to the inner button, which would otherwise still look and act as if
  // enabled.
  EXPECT_EQ(Clock->Button->GetState(), (UINT32)CONTROL_STATE_GRAYED);
  Clock->OnClick(1, 1, 0, Clock->GetWidget());
  Clock->Button->OnClick(1, 1, 0, Clock->Button->GetWidget());
  Clock->OnKey(NavSelect);
  EXPECT_EQ(Events(), "");
  Clock->SetState(CONTROL_STATE_NORMAL);
  // The state is normal again and the handler is still set, so this context value, which stands
  // for having none, is the only thing left to stop the event.
  Clock->SetEventContext(~(UINT64)0);
  Clock->OnClick(1, 1, 0, Clock->GetWidget());
  EXPECT_EQ(Events(), "");
}

}  // namespace
}  // namespace gui_tests
