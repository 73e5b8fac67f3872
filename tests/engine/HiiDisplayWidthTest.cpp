// HII protocol location, display width without a font, colour escapes.
//
// Glyph measurement itself (GetStringDisplayWidth, GetCharIndexAtColumn,
// IsWideGlyph) and AddStringAllLanguages are covered against the platform's
// HII font and string protocols where those are tested.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "host/hii/HiiDatabase.h"
#include "support/EngineTest.h"

namespace {

// A platform publishing only some HII protocols; the engine's pointers start
// empty as at driver load.
template <unsigned Which>
class HiiPlatformTest : public testing_support::EngineTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.Hii = Which;
    return Options;
  }
  void SetUp() override {
    EngineTest::SetUp();
    gHiiFont = nullptr;
    gHiiDatabase = nullptr;
    gHiiString = nullptr;
    gHiiConfigRouting = nullptr;
    GlyphWidthTable = nullptr;
  }
};

using FullHiiTest = HiiPlatformTest<host::HiiDatabase::kAll>;
using NoFontTest = HiiPlatformTest<host::HiiDatabase::kAll & ~host::HiiDatabase::kFont>;
using NoRoutingTest = HiiPlatformTest<host::HiiDatabase::kAll & ~host::HiiDatabase::kConfigRouting>;
using NoStringTest = HiiPlatformTest<host::HiiDatabase::kAll & ~host::HiiDatabase::kString>;

TEST_F(FullHiiTest, LocateHiiProtocolsFindsAllFour) {
  EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EXPECT_EQ(gHiiFont, Fw().hii().Font());
  EXPECT_EQ(gHiiDatabase, Fw().hii().Database());
  EXPECT_EQ(gHiiString, Fw().hii().String());
  EXPECT_EQ(gHiiConfigRouting, Fw().hii().ConfigRouting());
}

TEST_F(FullHiiTest, ConfigRoutingIsLocatedOnlyUntilFound) {
  ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EFI_HANDLE Owner = Fw().protocols().HandlesWith(gEfiHiiConfigRoutingProtocolGuid).at(0);
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Owner, &gEfiHiiConfigRoutingProtocolGuid, Fw().hii().ConfigRouting()),
            EFI_SUCCESS);
  EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS) << "found once, not asked for again";
  EXPECT_EQ(gHiiConfigRouting, Fw().hii().ConfigRouting());
}

TEST_F(NoFontTest, LocateHiiProtocolsStopsAtTheFirstFailure) {
  EXPECT_EQ(LocateHiiProtocols(), EFI_NOT_FOUND);
  EXPECT_EQ(gHiiFont, nullptr);
  EXPECT_EQ(gHiiDatabase, nullptr) << "nothing after the font is located";
  EXPECT_EQ(gHiiString, nullptr);
}

TEST_F(NoRoutingTest, LocateHiiProtocolsReturnsTheConfigRoutingStatus) {
  EXPECT_EQ(LocateHiiProtocols(), EFI_NOT_FOUND);
  EXPECT_EQ(gHiiFont, Fw().hii().Font());
  EXPECT_EQ(gHiiDatabase, Fw().hii().Database());
  EXPECT_EQ(gHiiString, Fw().hii().String());
  EXPECT_EQ(gHiiConfigRouting, nullptr);

  // Installed later: found by the next call.
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gEfiHiiConfigRoutingProtocolGuid, EFI_NATIVE_INTERFACE,
                                           Fw().hii().ConfigRouting()),
            EFI_SUCCESS);
  EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EXPECT_EQ(gHiiConfigRouting, Fw().hii().ConfigRouting());
}

TEST_F(NoFontTest, WithoutAFontTextMeasuresZero) {
  EXPECT_EQ(GetStringDisplayWidth(nullptr), 0u);
  EXPECT_EQ(GetStringDisplayWidth(u"abc"), 0u);
  EXPECT_EQ(GetCharIndexAtColumn(u"abc", 0), 3u);
  EXPECT_FALSE(IsWideGlyph(u'a'));
  EXPECT_EQ(GlyphWidthTable, nullptr) << "no table without a font";
}

TEST_F(NoStringTest, AddStringAllLanguagesWithoutTheStringProtocol) {
  EXPECT_EQ(AddStringAllLanguages((EFI_HII_HANDLE)0x1000, u"text"), 0xFFFF);
  EXPECT_EQ(AddStringAllLanguages((EFI_HII_HANDLE)0x1000, nullptr), 0xFFFF);
}

TEST(ParseColorEscape, Sequences) {
  struct Case {
    const char16_t *Text;
    UINTN Length;
    int First, Second, Third;  // -1: not written
  } Cases[] = {
      {u"\x1b[1;33;44mText", 9, 1, 33, 44},
      {u"\x1b[m", 2, -1, -1, -1},
      {u"\x1b[5m", 3, -1, -1, 5},
      {u"\x1b[1;2m", 5, 1, -1, 2},
      {u"\x1b[;7m", 4, 0xFF, -1, 7},         // an empty number is 0xFF
      {u"\x1b[10;10;10m", 10, 10, 10, 10},   // 'm' at the last index allowed
      {u"\x1b[100;100;1m", 0, -1, -1, -1},   // 'm' at index 11
      {u"\x1b[1;33;44", 0, -1, -1, -1},      // no 'm'
      {u"[1;33m", 0, -1, -1, -1},            // no ESC
      {u"\x1b" u"1;33m", 0, -1, -1, -1},     // no '['
      {u"", 0, -1, -1, -1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "case with length " << C.Length << ", third " << C.Third);
    UINT8 Values[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_EQ(ParseColorEscape(C.Text, &Values[0], &Values[1], &Values[2]), C.Length);
    const int Expected[3] = {C.First, C.Second, C.Third};
    for (int Slot = 0; Slot < 3; Slot++) {
      EXPECT_EQ(Values[Slot], Expected[Slot] < 0 ? 0xAA : Expected[Slot]) << "value " << Slot;
    }
  }
  EXPECT_EQ(ParseColorEscape(nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(ParseColorEscape(u"\x1b[1;2;3m", nullptr, nullptr, nullptr), 7u) << "outputs are optional";
}

}  // namespace
