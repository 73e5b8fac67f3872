// Board information: values by index, status texts with their ranges,
// the fan and flow sensors against K-Fan's lower limits, DIMM slot texts,
// and the readouts beside setup items (memory timings, voltages).
#include <gtest/gtest.h>

#include <functional>

#include "host/board/BoardPlatformDrivers.h"
#include "host/hw/Hardware.h"
#include "host/pci/PciTopology.h"
#include "protocol/BoardPlatform.h"
#include "tools/BoardInfoFixture.h"

namespace testing_support {
namespace {

// Pins readings in simulated board drivers and registers, then compares the texts and values made
// from them with exact strings, colour escapes included. The tests of status texts call
// UseBoardVariables first, because GetBoardStatusText fails without the cached variables. Texts
// are handed over to the caller, so Status and ItemText pass them through Take, which copies and
// frees them. The last tests use BoardReadoutTest, which can add a platform driver; its type
// decides which setup items have a memory timing readout.
constexpr uint32_t kPStateMsr = 0xC0010293;
// The divisor starts at bit 8 and the frequency id fills the low eight bits: PState(148, 8) is
// 0x894. Neither argument is masked, so an id above 255 would spill into the divisor.
uint64_t PState(unsigned FrequencyId, unsigned DivisorId) { return (uint64_t)DivisorId << 8 | FrequencyId; }

TEST_F(BoardInfoTest, StatusTextsShowTheirValuesAndMarkThoseOutOfRange) {
  UseBoardVariables();
  struct Case {
    const char *Name;
    UINTN Item;
    std::function<void(host::BoardInfoDrivers &)> Pin;
    // In range the text carries no escape, out of range it begins with kWarn. The cases sit on
    // both sides of a limit: 1700 mV is plain and 1701 warns; 849 tenths of a degree are cut to 84
    // and stay plain, 850 warn as 85.
    std::u16string Text;
  } Cases[] = {
      {"firmware line", 0, nullptr, u"ZEB KESTRA EXTREME BIOS Ver. 2401"},
      {"CPU name", 1, nullptr, u"KOVO Ryzen 9 5950X 16-Core Processor"},
      {"reference clock keeps the fraction's zeros", 3,
       [](host::BoardInfoDrivers &B) { B.CpuInfo().ReferenceClock = 1000500; }, u"100.0500 MHz"},
      {"core voltage at the limit", 5, [](host::BoardInfoDrivers &B) { B.Values[925] = 1700; }, u"1.700 V"},
      {"core voltage above it", 5, [](host::BoardInfoDrivers &B) { B.Values[925] = 1701; }, kWarn + u"1.701 V"},
      {"CPU temperature 84", 6, [](host::BoardInfoDrivers &B) { B.Tenths[900] = 849; }, u"84\u00B0C"},
      {"CPU temperature 85", 6, [](host::BoardInfoDrivers &B) { B.Tenths[900] = 850; }, kWarn + u"85\u00B0C"},
      {"board temperature 59", 7, [](host::BoardInfoDrivers &B) { B.Tenths[906] = 599; }, u"59\u00B0C"},
      {"board temperature 60", 7, [](host::BoardInfoDrivers &B) { B.Tenths[906] = 600; }, kWarn + u"60\u00B0C"},
      {"memory", 8, nullptr, u"32768 MB (DDR4 3200MHz)"},
      {"memory speed", 9, nullptr, u"3200 MHz"},
      {"sensor 3 above 2 V", 10, [](host::BoardInfoDrivers &B) { B.Millivolts[2] = 2001; }, kWarn + u"2.001 V"},
      {"sensor 4 has no range", 11, [](host::BoardInfoDrivers &B) { B.Millivolts[3] = 9999; }, u"9.999 V"},
      {"memory size", 12, nullptr, u"32768 MB"},
      {"3.3 V rail at 3300", 13, [](host::BoardInfoDrivers &B) { B.Values[926] = 3300; }, u"3.300 V"},
      {"3.3 V rail at 2969", 13, [](host::BoardInfoDrivers &B) { B.Values[926] = 2969; }, kWarn + u"2.969 V"},
      {"3.3 V rail at 3631", 13, [](host::BoardInfoDrivers &B) { B.Values[926] = 3631; }, kWarn + u"3.631 V"},
      {"5 V rail at 4500", 14, [](host::BoardInfoDrivers &B) { B.Values[927] = 4500; }, u"4.500 V"},
      {"5 V rail at 5501", 14, [](host::BoardInfoDrivers &B) { B.Values[927] = 5501; }, kWarn + u"5.501 V"},
      {"12 V rail at 10799", 15, [](host::BoardInfoDrivers &B) { B.Values[928] = 10799; }, kWarn + u"10.799 V"},
      {"12 V rail at 13200", 15, [](host::BoardInfoDrivers &B) { B.Values[928] = 13200; }, u"13.200 V"},
  };
  for (const Case &C : Cases) {
    // A new board for each case drops the reading pinned by the case before it; the cached
    // variables stay as they are.
    MakeBoard(host::BoardInfoOptions());
    if (C.Pin) C.Pin(*Board);
    EXPECT_EQ(Status(C.Item), C.Text) << C.Name;
  }
}

// Index 2 works out the core clock and keeps it for index 0, so the order of the calls matters.
// The 77 is a marker: where it survives, GetBoardValue wrote nothing.
TEST_F(BoardInfoTest, TheCpuClockWaitsForTheCoreClockAndNeverDividesByZero) {
  UseBoardVariables();
  UINT64 Value = 77;
  GetBoardValue(0, &Value);
  EXPECT_EQ(Value, 77u) << "index 0 before index 2 leaves the caller's value";

  Fw().hardware().SetMsr(kPStateMsr, PState(148, 0));
  GetBoardValue(2, &Value);
  EXPECT_EQ(Value, 0u) << "a divisor field of 0 gives 0";
  Value = 77;
  GetBoardValue(0, &Value);
  EXPECT_EQ(Value, 77u) << "and caches nothing";

  // 241 x 200 / 13 = 3707 MHz: the ratio keeps its zero (37.07, not 37.7).
  Fw().hardware().SetMsr(kPStateMsr, PState(241, 13));
  Board->CpuInfo().ReferenceClock = 1000500;  // 100.05 MHz
  EXPECT_EQ(Status(4), u"37.07 x");
  // Both steps cut the fraction: 3707.69 goes on as 3707, and 3707 x 1.0005 = 3708.85 shows as
  // 3708. Scaling the uncut clock would give 3709.
  EXPECT_EQ(Status(2), u"3708 MHz") << "3707 x 100.05 / 100";

  MakeBoard(host::BoardInfoOptions{/*CpuInfo=*/false});
  // A usable divisor again, 148 x 200 / 8 = 3700 MHz, so that the 0 below comes from the missing
  // CPU information and not from the divisor.
  Fw().hardware().SetMsr(kPStateMsr, PState(148, 8));
  GetBoardValue(2, &Value);
  EXPECT_EQ(Value, 0u) << "the core clock needs the CPU information";
}

// The variables are still cached, as otherwise no text would be made at all. A missing voltage
// reads as 0, which item 5 shows plainly but item 13 marks, since 0 lies below that rail's lower
// limit.
TEST_F(BoardInfoTest, WithoutTheBoardsDriversTheTextsSayNothingOrZero) {
  UseBoardVariables();
  MakeBoard(host::BoardInfoOptions{false, false, false, false, false, false, false});
  EXPECT_EQ(Status(1), u" ");
  EXPECT_EQ(Status(5), u"0.000 V");
  EXPECT_EQ(Status(13), kWarn + u"0.000 V");
  EXPECT_EQ(Status(8), u"0 MB (DDR4 0MHz)");
  EXPECT_EQ(Status(16), kNormal + u"N/A");
  CHAR16 *Text = nullptr;
  GetDimmSlotText(1, &Text);
  EXPECT_EQ(Take(Text), kNormal + u"DIMM_A2: " + kValue + u"N/A");
}

TEST_F(BoardInfoTest, NoTextIsMadeWithoutTheCachedVariables) {
  InstallBoardVariableAccess();
  CHAR16 *Text = nullptr;
  EXPECT_TRUE(EFI_ERROR(GetBoardStatusText(0, &Text, nullptr)));
  EXPECT_EQ(Text, nullptr);
}

// One character is left for the terminator. BOARD_TEXT_CHARS may be at most 301 here; in a larger
// buffer the 300 characters would fit uncut.
TEST_F(BoardInfoTest, ALongCpuNameIsCutToTheTextBuffer) {
  UseBoardVariables();
  Board->CpuName = std::string(300, 'X');
  EXPECT_EQ(Status(1), std::u16string(BOARD_TEXT_CHARS - 1, u'X'));
}

// The limit itself already warns, unlike the upper voltage limits: 500 is marked and 600 is not. A
// reading of 0 shows N/A without a warning, although it lies below the limit.
TEST_F(BoardInfoTest, FansAreMeasuredAgainstTheirKFanLowerLimit) {
  UseBoardVariables();
  KFanBytes()[0x08] = 4;  // CPU FAN and CPU_OPT: 500 RPM
  struct Case {
    const char *Name;
    UINTN Item;
    uint16_t Code;
    uint64_t Reading;
    std::u16string Text;
  } Cases[] = {
      {"at the limit", 16, 907, 500, kWarn + u"500 RPM"},
      {"above it", 16, 907, 600, u"600 RPM"},
      {"stopped", 16, 907, 0, kNormal + u"N/A"},
      {"the second fan on the same limit byte", 21, 912, 500, kWarn + u"500 RPM"},
      {"a fan without a limit", 25, 916, 1, u"1 RPM"},
      {"a flow sensor", 32, 923, 3, u"3 L/M"},
      {"a row past the sensor codes in order", 38, 2591, 700, u"700 RPM"},
  };
  for (const Case &C : Cases) {
    Board->Values[C.Code] = C.Reading;
    UINT64 Raw = 12345;
    EXPECT_EQ(Status(C.Item, &Raw), C.Text) << C.Name;
    EXPECT_EQ(Raw, C.Reading) << C.Name;
  }
  UINT64 Raw = 12345;
  EXPECT_EQ(Status(34, &Raw), kNormal + u"N/A") << "an item of no sensor";
  EXPECT_EQ(Raw, 0u);
}

TEST_F(BoardInfoTest, TheSimulatedReadingsMoveWithTheClock) {
  UseBoardVariables();
  UINT64 First = 0;
  GetBoardValue(14, &First);  // CPU FAN
  Fw().events().Advance(30 * 10000000ULL);
  UINT64 Later = 0;
  GetBoardValue(14, &Later);
  EXPECT_GT(First, 1000u);
  EXPECT_NE(First, Later);
}

TEST_F(BoardInfoTest, DimmSlotTextsAreMadeOnceAndBounded) {
  UseBoardVariables();
  CHAR16 *Texts[8] = {};
  // Two slots make a channel: for slot 4, 4 / 2 = 2 gives C and the remainder 0 gives 1, hence
  // DIMM_C1. The pointers must start null, as a text already there is kept.
  for (UINTN Slot = 0; Slot < 8; Slot++) GetDimmSlotText(Slot, &Texts[Slot]);
  EXPECT_EQ(Take(Texts[0]), kNormal + u"DIMM_A1: " + kValue + u"N/A");
  EXPECT_EQ(Take(Texts[1]), kNormal + u"DIMM_A2: " + kValue + u"KOVO DDR4 DIMM 16384MB 3200MHz");
  EXPECT_EQ(Take(Texts[7]), kNormal + u"DIMM_D2: " + kValue + u"N/A");
  for (UINTN Slot = 2; Slot < 7; Slot++) Take(Texts[Slot]);

  // A module text filling its whole field, without a terminator.
  Board->Modules[4] = host::BoardInfoDrivers::Module{std::u16string(MEMORY_MODULE_TEXT_CHARS, u'M'), 8192, 2666};
  CHAR16 *Text = nullptr;
  GetDimmSlotText(4, &Text);
  // Copied without Take, because the text must still exist for the second call below.
  std::u16string Made((const char16_t *)Text);
  EXPECT_EQ(Made, kNormal + u"DIMM_C1: " + kValue + std::u16string(MEMORY_MODULE_TEXT_CHARS, u'M') + u" 8192")
      << "cut at the buffer";
  CHAR16 *Kept = Text;
  GetDimmSlotText(4, &Text);
  EXPECT_EQ(Text, Kept) << "a text there stays";
  Take(Text);
}

class BoardReadoutTest : public BoardInfoTest {
 protected:
  void SetPlatformType(uint8_t Type) {
    Platform = std::make_unique<host::BoardPlatformInfoDriver>(Fw());
    Platform->Registers[BOARD_PLATFORM_TYPE_REGISTER] = Type;
  }
  std::u16string ItemText(UINT16 Item, UINT8 Column) {
    CHAR16 *Text = nullptr;
    GetBoardItemText(Item, Column, &Text);
    return Take(Text);
  }
  void TearDown() override {
    Platform.reset();
    BoardInfoTest::TearDown();
  }
  std::unique_ptr<host::BoardPlatformInfoDriver> Platform;
};

// GetBoardItemReadout comes before the texts because it also fills BoardMemoryChannels; a column
// whose channel is not marked there gives an empty text.
TEST_F(BoardReadoutTest, TimingItemsReadTheMemoryControllersOfThePopulatedChannels) {
  SetPlatformType(2);
  UINT8 Kind = 0;
  EXPECT_EQ(GetBoardItemReadout(1239, &Kind), 1);
  EXPECT_EQ(Kind, BOARD_READOUT_TIMING);
  EXPECT_TRUE(BoardMemoryChannels[0] && BoardMemoryChannels[1]);
  EXPECT_FALSE(BoardMemoryChannels[2] || BoardMemoryChannels[3]) << "the second die has no module";
  // 1239: register 0x204, mask 0x3F, shift 0; 1411: 0x21C, mask 0xFFF, shift 20.
  Fw().hardware().SetSmn(0, 0x150204, 0x00000011);
  // Column 1 reads 0x150204, where 0x11 under the mask 0x3F is 17; column 0 shows the simulated
  // default. The numbers are right-aligned to five characters.
  EXPECT_EQ(ItemText(1239, 0), u"   22");
  EXPECT_EQ(ItemText(1239, 1), u"   17") << "column 1 is the second memory controller";
  EXPECT_EQ(ItemText(1239, 2), u"") << "channel C is empty";
  EXPECT_EQ(ItemText(1411, 0), u"  560");
  // Column 4 lies past the four channel flags and gives a 0 three characters wide, not the empty
  // text of an unpopulated channel.
  EXPECT_EQ(ItemText(1239, 4), u"  0");
  EXPECT_EQ(GetBoardItemReadout(1241, &Kind), 0) << "an item of type 1's list only";
}

TEST_F(BoardReadoutTest, TypeOneProbesTheDataFabricAndPutsItsSelectBack) {
  SetPlatformType(1);
  host::pci::AddDataFabric(Fw().hardware(), 0, 0);
  // Points straight into the simulated configuration space, so the check after the probe sees what
  // was written back. The 0x05 set here is not zero, so a select left cleared would show up.
  uint8_t *Select = Fw().hardware().PciConfig(0, 0x18, 1) + 0x10C;
  *Select = 0x05;
  // These flags are globals; cleared first, they show that this probe has set them.
  BoardMemoryChannels[0] = BoardMemoryChannels[1] = FALSE;
  UINT8 Kind = 0;
  EXPECT_EQ(GetBoardItemReadout(1241, &Kind), 1);
  EXPECT_EQ(Kind, BOARD_READOUT_TIMING);
  EXPECT_TRUE(BoardMemoryChannels[0] && BoardMemoryChannels[1]);
  EXPECT_EQ(*Select, 0x05) << "the instance select is restored";
  EXPECT_EQ(ItemText(1239, 0), u"") << "timings are read on types 2 and 5 only";
}

// SetPlatformType is not called, since voltage items do not depend on it. The fraction has to be
// padded: 1005 leaves 5 after the whole volt, which must read 005.
TEST_F(BoardReadoutTest, VoltageItemsShowMillivoltsWithThreeDecimals) {
  UINT8 Kind = 0;
  EXPECT_EQ(GetBoardItemReadout(1018, &Kind), 1) << "any platform type";
  EXPECT_EQ(Kind, BOARD_READOUT_VOLTAGE);
  EXPECT_EQ(GetBoardItemReadout(1239, &Kind), 0) << "no timings without a platform type";
  const struct {
    uint64_t Millivolts;
    const char16_t *Text;
  } Cases[] = {{1205, u"1.205V"}, {1005, u"1.005V"}, {1050, u"1.050V"}, {0, u"0.000V"}, {12000, u"12.000V"}};
  for (const auto &C : Cases) {
    Board->Millivolts[0] = C.Millivolts;  // item 1018
    EXPECT_EQ(ItemText(1018, 255), C.Text) << C.Millivolts;
  }
  MakeBoard(host::BoardInfoOptions{true, true, true, true, false});
  EXPECT_EQ(ItemText(1018, 255), u"0.000V") << "no sensor";
}

}  // namespace
}  // namespace testing_support
