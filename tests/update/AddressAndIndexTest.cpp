// The IPv4 text parser, the random id and the update index parser.
#include <gtest/gtest.h>

#include <string>

#include "engine/rtl/Rtl.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/Rng.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

using AddressTest = NetTest;

TEST_F(AddressTest, TextToIpv4AddressWritesOnlyACompleteParse) {
  struct Case {
    const char16_t *Text;
    bool Parses;
    uint8_t Bytes[4];
  } const Cases[] = {
      {u"192.168.1.1", true, {192, 168, 1, 1}},
      {u"  \t\r\n10.0.0.255", true, {10, 0, 0, 255}},
      {u"1.2.3.4 ", true, {1, 2, 3, 4}},
      {u"1.2.3.4\r\n", true, {1, 2, 3, 4}},
      {u"001.02.3.0", true, {1, 2, 3, 0}},
      {u"1.2.3.256", false, {}},
      {u"1.2.3", false, {}},
      {u"1.2..3.4", false, {}},
      {u"1.2.3.4x", false, {}},
      {u"1.2.3.4.5", false, {}},
      {u"", false, {}},
  };
  for (const Case &C : Cases) {
    EFI_IPv4_ADDRESS Address = Ip(9, 9, 9, 9);
    EXPECT_EQ(TextToIpv4Address((const CHAR16 *)C.Text, &Address), EFI_SUCCESS);
    EFI_IPv4_ADDRESS Expected = C.Parses ? Ip(C.Bytes[0], C.Bytes[1], C.Bytes[2], C.Bytes[3]) : Ip(9, 9, 9, 9);
    EXPECT_EQ(std::memcmp(Address.Addr, Expected.Addr, 4), 0) << host::ToAscii((const CHAR16 *)C.Text);
  }
  EXPECT_EQ(TextToIpv4Address(u"1.2.3.4", nullptr), EFI_SUCCESS);
}

TEST_F(AddressTest, ClockIdHasTheWorkedValue) {
  EFI_TIME Time{};
  Time.Year = 2024;
  Time.Month = 12;
  Time.Day = 31;
  Time.Hour = 23;
  Time.Minute = 59;
  Time.Second = 59;
  EXPECT_EQ(NetClockId(&Time), 0xE81CCF3Bu);
  EXPECT_EQ((uint16_t)NetClockId(&Time), 0xCF3B);
}

// Within one second of the clock the fall-back still gives new values, and a
// platform RNG is used when there is one.
TEST_F(AddressTest, RandomIdIsNotTheClockValue) {
  EFI_TIME Time{};
  ASSERT_EQ(gRT->GetTime(&Time, nullptr), EFI_SUCCESS);
  UINT32 First = NetRandomId();
  UINT32 Second = NetRandomId();
  EXPECT_NE(First, Second);
  EXPECT_NE(First, NetClockId(&Time));

  struct FixedRng {
    EFI_RNG_PROTOCOL Protocol;
    int Calls;
  };
  static FixedRng Rng;
  Rng = {{nullptr,
          [](EFI_RNG_PROTOCOL *This, EFI_RNG_ALGORITHM *, UINTN Length, UINT8 *Value) EFIAPI -> EFI_STATUS {
            reinterpret_cast<FixedRng *>(This)->Calls++;
            for (UINTN Index = 0; Index < Length; Index++) Value[Index] = (UINT8)(0xA0 + Index);
            return EFI_SUCCESS;
          }},
         0};
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Fw().protocols().Install(&Handle, &gEfiRngProtocolGuid, &Rng.Protocol), EFI_SUCCESS);
  EXPECT_EQ(NetRandomId(), 0xA3A2A1A0u);
  EXPECT_EQ(Rng.Calls, 1);
}

// ---- Update index ------------------------------------------------------------------

struct Release {
  std::string Version, Date, Path;
};

std::string IndexText(const std::vector<Release> &Releases) {
  std::string Text = "[ZEB-KESTRA-EXTREME]\r\n";
  for (const Release &R : Releases) {
    if (!R.Version.empty()) Text += "<version>" + R.Version + "\r\n";
    if (!R.Date.empty()) Text += "<release-date>" + R.Date + "\r\n";
    if (!R.Path.empty()) Text += "<path>" + R.Path + "\r\n";
  }
  return Text;
}

class IndexTest : public NetTest {
 protected:
  void Parse(const std::string &Text) {
    ASSERT_EQ(HTTPInit(&gKovoHttp, &Http, Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)), EFI_SUCCESS);
    // The text is parsed from a buffer of exactly its size: nothing behind it.
    Buffer.assign(Text.begin(), Text.end());
    ASSERT_EQ(AnalyzeIdx(Http, Buffer.data(), Buffer.size(), &Http->IdexDataptr), EFI_SUCCESS);
  }
  std::string PathOf(int Index) { return host::ToAscii(Http->IdexDataptr[Index].ROMPath); }
  std::string NameOf(int Index) { return host::ToAscii(Http->IdexDataptr[Index].Name); }
  std::vector<char> Buffer;
};

TEST_F(IndexTest, TheResultIsTheHighestReleaseWithItsOwnPath) {
  Parse(IndexText({{"0501", "05/03/2023", "\\BIOS\\ZEB\\A0501.ZIP"},
                   {"0602", "14/07/2023", "\\BIOS\\ZEB\\A0602.ZIP"},
                   {"0410", "01/01/2022", "\\BIOS\\OLD\\A0410.ZIP"}}));
  EXPECT_EQ(Http->IndexCount, 3);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 602u);
  EXPECT_EQ(PathOf(0), "\\BIOS\\ZEB");
  EXPECT_EQ(NameOf(0), "A0602.ZIP");
  EXPECT_EQ(Http->IdexDataptr[1].Version, 602u);
  EXPECT_EQ(Http->IdexDataptr[2].Version, 410u);
  EXPECT_EQ(Http->IdexDataptr[1].Day, 14);
  EXPECT_EQ(Http->IdexDataptr[1].Month, 7);
  EXPECT_EQ(Http->IdexDataptr[1].Year, 23);
}

TEST_F(IndexTest, PathsBlanksAndLimits) {
  Parse("<version>\t 0700\r\n<release-date>1/2/2024\r\n<path>/A/B/X.ZIP\r\n");
  EXPECT_EQ(Http->IdexDataptr[0].Version, 700u);
  EXPECT_EQ(PathOf(0), "/A/B");
  EXPECT_EQ(NameOf(0), "X.ZIP");
}

TEST_F(IndexTest, ABareLineFeedKeepsTheNamesLastCharacter) {
  Parse("<version>0700\n<release-date>1/2/2024\n<path>\\A\\X.ZIP\n");
  EXPECT_EQ(PathOf(0), "\\A");
  EXPECT_EQ(NameOf(0), "X.ZIP");
}

TEST_F(IndexTest, ASeparatorOnALaterLineIsNotTaken) {
  Parse("<version>0700\r\n<release-date>1/2/2024\r\n<path>X.ZIP\r\n<version>0800\r\n<release-date>1/2/2024\r\n"
        "<path>\\B\\Y.ZIP\r\n");
  EXPECT_EQ(Http->IndexCount, 2);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 800u);
  EXPECT_EQ(NameOf(0), "Y.ZIP");
}

TEST_F(IndexTest, TwentyReleasesAtMost) {
  std::vector<Release> Releases;
  for (int Index = 0; Index < 21; Index++) {
    Releases.push_back({std::to_string(100 + Index), "1/1/2024", "\\R\\F" + std::to_string(Index) + ".ZIP"});
  }
  Parse(IndexText(Releases));
  EXPECT_EQ(Http->IndexCount, 20);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 119u);
  EXPECT_EQ(NameOf(0), "F19.ZIP");
}

TEST_F(IndexTest, IncompleteIndexes) {
  Parse("no tags at all");
  EXPECT_EQ(Http->IndexCount, 0);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 501u);
  EXPECT_EQ(Http->IdexDataptr[0].Name, nullptr);

  // A release without its path ends the parse and does not count, its
  // version included.
  Parse(IndexText({{"0501", "05/03/2023", "\\A\\B.ZIP"}, {"0900", "05/03/2023", ""}}));
  EXPECT_EQ(Http->IndexCount, 1);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 501u);
  EXPECT_EQ(NameOf(0), "B.ZIP");

  Parse("<version>0900\r\n<release-date>1/1/2024");
  EXPECT_EQ(Http->IndexCount, 0);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 501u);
}

TEST_F(IndexTest, EveryPrefixOfAnIndexParsesWithinItsSize) {
  std::string Text = IndexText({{"0501", "05/03/2023", "\\A\\B.ZIP"}, {"0602", "14/07/2023", "/C/D.ZIP"}});
  for (size_t Size = 0; Size <= Text.size(); Size++) {
    Parse(Text.substr(0, Size));
  }
  EXPECT_EQ(Http->IndexCount, 2);
}

}  // namespace
}  // namespace update_tests
