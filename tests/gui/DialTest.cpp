// The dial gauge (needle angles, the scale's marks and numbers, the value
// text's base, a dial without an arc) and the animated image (frames,
// turns, speed modes, passes on the clock and its lifetime).
#include "gui/controls/AnimatedImage.h"
#include "gui/controls/ChartControl.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

class DialTest : public ControlTest {
 protected:
  CChartControl *MakeDial(UINT32 Start, UINT32 End) {
    CChartControl *Dial = CChartControl::Create(Page->GetWidget());
    Dial->Release();
    Place(Dial, 0, 0, 200, 200);
    Append32(517, Start);
    Append32(518, End);
    Dial->ApplyAttributes(List);
    FreeAttributeList(&List);
    return Dial;
  }
};

TEST_F(DialTest, NeedlesTurnWithTheValue) {
  CChartControl *Dial = MakeDial(135, 405);
  Dial->SetDisplayFormat(DISPLAY_FORMAT_U16);
  struct Case {
    UINT16 Value;
    INT32 Angle;
  } Cases[] = {{0, 225}, {450, 360}, {900, 495}, {1000, 525}};
  for (const Case &C : Cases) {
    Dial->SetBoundData(PoolCopy(&C.Value, sizeof(C.Value)));
    EXPECT_EQ(Dial->Needle->GetRotation(), C.Angle) << C.Value;
    EXPECT_EQ(Dial->SecondNeedle->GetRotation(), C.Angle);
  }
  EXPECT_EQ(std::u16string(Dial->ValueLabel->Text), u"1000");
  EXPECT_EQ(Dial->Needle->GetPivotX(), DIAL_NEEDLE_PIVOT);
  Dial->SetBoundData(nullptr);
  EXPECT_EQ(Dial->Needle->GetRotation(), 225) << "no value is 0";
}

TEST_F(DialTest, TheScaleHasAMajorTickWithItsNumberEveryThirtyDegrees) {
  struct Case {
    UINT32 Start, End;
    UINT32 Marks, Majors;
    std::vector<INT32> Numbers;
  } Cases[] = {
      {150, 390, 41, 9, {0, 112, 225, 337, 450, 562, 675, 787, 900}},
      {0, 360, 61, 13, {0, 75, 150, 225, 300, 375, 450, 525, 600, 675, 750, 825}},  // none on the last tick
      {100, 100, 0, 0, {}},  // no arc, no scale (and no infinite step)
      {200, 100, 0, 0, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Start) + " to " + std::to_string(C.End));
    CChartControl *Dial = MakeDial(C.Start, C.End);
    DIAL_MARK Marks[DIAL_MAX_MARKS];
    UINT32 Count = Dial->DialScale(Marks, DIAL_MAX_MARKS);
    EXPECT_EQ(Count, C.Marks);
    UINT32 Majors = 0;
    std::vector<INT32> Numbers;
    for (UINT32 Index = 0; Index < Count; Index++) {
      Majors += Marks[Index].Major;
      if (Marks[Index].Number >= 0) Numbers.push_back(Marks[Index].Number);
      if (Marks[Index].Major) EXPECT_EQ((int)Marks[Index].Angle % 30, 0);
    }
    EXPECT_EQ(Majors, C.Majors);
    EXPECT_EQ(Numbers, C.Numbers);
    Turns(2);  // the dial is drawn
    Page->GetWidget()->RemoveChild(Dial->GetWidget());
  }
  // A span of many turns draws at most one turn of marks.
  CChartControl *Wide = MakeDial(0, 100000);
  DIAL_MARK Marks[DIAL_MAX_MARKS];
  EXPECT_EQ(Wide->DialScale(Marks, DIAL_MAX_MARKS), (UINT32)DIAL_MAX_MARKS);
}

TEST_F(DialTest, ASignedValueTakesTheRecordsDisplayBase) {
  CChartControl *Dial = MakeDial(135, 405);
  Dial->SetValueKind(VALUE_KIND_NUMERIC);
  Dial->SetValueRecord(NumericRecord(DISPLAY_FORMAT_I32, 0, 1000, 1, NUMERIC_BASE_HEX));
  Dial->SetDisplayFormat(DISPLAY_FORMAT_I32);
  UINT16 Value = 255;
  Dial->SetBoundData(PoolCopy(&Value, sizeof(Value)));
  EXPECT_EQ(std::u16string(Dial->ValueLabel->Text), u"FF");
  // A 64-bit format reads the widened value, never past the 16-bit one.
  CChartControl *Wide = MakeDial(135, 405);
  Wide->SetDisplayFormat(DISPLAY_FORMAT_U64);
  Wide->SetBoundData(PoolCopy(&Value, sizeof(Value)));
  EXPECT_EQ(std::u16string(Wide->ValueLabel->Text), u"255");
}

class AnimatedImageTest : public ControlTest {
 protected:
  CAnimatedImage *Make() {
    CAnimatedImage *Image = CAnimatedImage::Create(Page->GetWidget());
    Image->Release();
    Place(Image, 0, 0, 48, 48);
    return Image;
  }
};

std::vector<UINT64> gCycles;
VOID RecordCycle(UINT64 Count) { gCycles.push_back(Count); }

TEST_F(AnimatedImageTest, FramesCountDownAndWrapInBothModes) {
  CAnimatedImage *Image = Make();
  std::vector<UINT16> Six, Ten;
  for (int Pass = 0; Pass < 7; Pass++) {
    Six.push_back(Image->CurrentImageId());
    Image->PassEnded();
  }
  EXPECT_EQ(Six, (std::vector<UINT16>{1844, 1843, 1842, 1841, 1840, 1839, 1844}));
  Image->SetSpeedMode(1);
  Image->FrameIndex = 0;
  for (int Pass = 0; Pass < 11; Pass++) {
    Ten.push_back(Image->CurrentImageId());
    Image->PassEnded();
  }
  EXPECT_EQ(Ten.front(), 1854);
  EXPECT_EQ(Ten[9], 1845);
  EXPECT_EQ(Ten[10], 1854);
  Image->AlternateImageId = 2600;
  EXPECT_EQ(Image->CurrentImageId(), 2600);
  Image->FixedImageId = 2601;
  EXPECT_EQ(Image->CurrentImageId(), 2601) << "the fixed id first";
  // The turn: 24 degrees a pass, modulo a full turn.
  Image->Angle = 0;
  for (int Pass = 0; Pass < 16; Pass++) Image->PassEnded();
  EXPECT_EQ(Image->Angle, (16 * 24) % 360);
  Turns(2);  // drawn turned
}

TEST_F(AnimatedImageTest, SpeedModes) {
  CAnimatedImage *Image = Make();
  struct Case {
    UINT32 Mode;
    UINT32 Duration;
    UINT32 Ten;
  } Cases[] = {{4, 500, 0}, {1, 33, 1}, {5, 62, 1}, {7, 62, 1}, {0x105, 62, 1}, {0, 33, 0}, {2, 33, 0}, {3, 33, 0}};
  for (const Case &C : Cases) {
    Image->SetSpeedMode(C.Mode);
    EXPECT_EQ(Image->Animation->Slot.Duration, C.Duration) << "mode " << C.Mode;
    EXPECT_EQ(Image->TenFrameMode, C.Ten) << "mode " << C.Mode;
  }
}

TEST_F(AnimatedImageTest, PassesRunOnTheClockUntilStopped) {
  gCycles.clear();
  CAnimatedImage *Image = Make();
  Image->CycleCallback = RecordCycle;
  Image->FixedImageId = 2600;
  Image->SetRunning(TRUE);
  Run(160);  // three 50 ms passes
  ASSERT_GE(gCycles.size(), 3u);
  EXPECT_EQ(gCycles[0], 1u);
  EXPECT_EQ(gCycles[2], 3u);
  INT32 Frame = Image->FrameIndex;
  EXPECT_NE(Image->Angle, 0);
  Image->SetRunning(FALSE);
  EXPECT_EQ(Image->Angle, 0) << "upright again";
  EXPECT_EQ(Image->FrameIndex, Frame) << "the frame stays";
  size_t Seen = gCycles.size();
  Run(200);
  EXPECT_EQ(gCycles.size(), Seen) << "stopped";
  Image->SetRunning(TRUE);
  EXPECT_EQ(Image->CycleCount, 0u);
  INT32 Index = Image->Animation->Slot.ManagerIndex;
  ASSERT_GE(Index, 0);
  Page->GetWidget()->RemoveChild(Image->GetWidget());
  EXPECT_EQ(CAnimationManager::GetInstance()->Slots[Index], nullptr);
  Run(100);
}

}  // namespace
}  // namespace gui_tests
