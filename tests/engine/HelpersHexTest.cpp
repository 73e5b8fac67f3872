// Hex encodings of configuration strings: digit order, case and the size
// rules other drivers rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/helpers/EngineHelpers.h"
#include "support/EngineTest.h"

namespace {

using Bytes = std::vector<UINT8>;

struct DecodeCase {
  const char16_t *Text;
  Bytes Expected;
  UINTN Converted;
};

// The digits are stored from the last one backwards, low nibble first.
const DecodeCase kBufferCases[] = {
    {u"1234", {0x34, 0x12}, 4},
    {u"ABC", {0xBC, 0x0A}, 3},
    {u"abc", {0xBC, 0x0A}, 3},
    {u"7", {0x07}, 1},
    {u"12345", {0x45, 0x23, 0x01}, 5},
    {u"00FFz99", {0xFF, 0x00}, 4},  // stops at the first non-hex character
};

TEST(HexStringToBuffer, StoresDigitsFromTheLastBackwards) {
  for (const DecodeCase &Case : kBufferCases) {
    SCOPED_TRACE(host::ToAscii(Case.Text));
    UINT8 Buffer[8];
    memset(Buffer, 0xEE, sizeof(Buffer));
    UINTN Size = sizeof(Buffer);
    UINTN Converted = 0;
    ASSERT_EQ(HexStringToBuffer(Buffer, &Size, Case.Text, &Converted), EFI_SUCCESS);
    EXPECT_EQ(Size, Case.Expected.size());
    EXPECT_EQ(Converted, Case.Converted);
    EXPECT_EQ(Bytes(Buffer, Buffer + Size), Case.Expected);
    EXPECT_EQ(Buffer[Size], 0xEE) << "byte past the needed size written";
  }
}

TEST(HexStringToBuffer, SizeRule) {
  UINT8 Buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  UINTN Size = 1;
  EXPECT_EQ(HexStringToBuffer(Buffer, &Size, u"ABC", nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 2u);
  EXPECT_EQ(Buffer[0], 0xEE) << "nothing written when the buffer is short";

  Size = 0;
  EXPECT_EQ(HexStringToBuffer(nullptr, &Size, u"12345", nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 3u);

  Size = sizeof(Buffer);
  UINTN Converted = 99;
  EXPECT_EQ(HexStringToBuffer(Buffer, &Size, u"xyz", &Converted), EFI_SUCCESS);
  EXPECT_EQ(Size, 0u);
  EXPECT_EQ(Converted, 0u);

  EXPECT_EQ(HexStringToBuffer(Buffer, nullptr, u"12", nullptr), EFI_INVALID_PARAMETER);
  Size = sizeof(Buffer);
  EXPECT_EQ(HexStringToBuffer(Buffer, &Size, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST(HexStringToUnicode, GroupsOfFourDigitsAreCharacters) {
  struct Case {
    const char16_t *Text;
    Bytes Expected;  // memory bytes
  } Cases[] = {
      {u"0041", {0x41, 0x00}},
      {u"0041!", {0x41, 0x00}},
      {u"00410062", {0x41, 0x00, 0x62, 0x00}},
      {u"ABCDabcd", {0xCD, 0xAB, 0xCD, 0xAB}},
      // A short final group fills the bytes the size rule leaves it.
      {u"004162", {0x41, 0x00, 0x62}},
      {u"0041123", {0x41, 0x00, 0x23, 0x01}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(host::ToAscii(C.Text));
    UINT8 Buffer[8];
    memset(Buffer, 0xEE, sizeof(Buffer));
    UINTN Size = sizeof(Buffer);
    ASSERT_EQ(HexStringToUnicode((CHAR16 *)Buffer, &Size, C.Text, nullptr), EFI_SUCCESS);
    EXPECT_EQ(Bytes(Buffer, Buffer + Size), C.Expected);
    EXPECT_EQ(Buffer[Size], 0xEE);
  }
  UINTN Size = 3;
  CHAR16 Small[2];
  EXPECT_EQ(HexStringToUnicode(Small, &Size, u"00410062", nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 4u);
}

TEST(BufferToHexString, WritesUpperCaseBackwardsFromTheEndIndex) {
  const UINT8 Value[] = {0xCD, 0xAB, 0x01};
  CHAR16 Text[10] = u"xxxxxxxxx";
  UINTN Length = 0;
  ASSERT_EQ(BufferToHexString(Text, &Length, Value, 3, 8), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"xx01ABCD") << "digits before the value stay untouched";
  EXPECT_EQ(Length, 9u);

  CHAR16 Short[4] = u"yyy";
  EXPECT_EQ(BufferToHexString(Short, &Length, Value, 3, 3), EFI_INVALID_PARAMETER)
      << "digits would start before the text";
  EXPECT_EQ(std::u16string(Short), u"yyy");
}

TEST(UnicodeToHexString, LowerCaseFourDigitsPerCharacter) {
  CHAR16 Text[32];
  UINTN Size = sizeof(Text);
  ASSERT_EQ(UnicodeToHexString(Text, &Size, u"Ab"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"00410062");
  EXPECT_EQ(Size, 18u);

  Size = sizeof(Text);
  ASSERT_EQ(UnicodeToHexString(Text, &Size, u"\xABCD"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"abcd");

  Size = 17;
  EXPECT_EQ(UnicodeToHexString(Text, &Size, u"Ab"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 18u);
}

TEST(BytesToHexString, LowerCaseInMemoryOrder) {
  CHAR16 Text[8];
  const UINT8 Path[] = {0x01, 0x02};
  ASSERT_EQ(BytesToHexString(Text, Path, 2), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"0102");
  const UINT8 High[] = {0xAB, 0xCD, 0xEF};
  ASSERT_EQ(BytesToHexString(Text, High, 3), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"abcdef");
}

class ValueToHexStringTest : public testing_support::EngineTest {
 protected:
  std::u16string Encode(const Bytes &Value, UINTN *Size) {
    CHAR16 *Text = nullptr;
    EXPECT_EQ(ValueToHexString(&Text, Size, Value.data(), Value.size()), EFI_SUCCESS);
    std::u16string Result = Text != nullptr ? std::u16string(Text) : u"<null>";
    FreePoolAndNull(&Text);
    return Result;
  }
};

TEST_F(ValueToHexStringTest, NumbersUpToEightBytesMostSignificantFirst) {
  UINTN Size = 0;
  EXPECT_EQ(Encode({0x34, 0x12}, &Size), u"1234");
  EXPECT_EQ(Size, 4u * 2 + 2);
  EXPECT_EQ(Encode({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}, &Size), u"0123456789ABCDEF");
  EXPECT_EQ(Size, 4u * 8 + 2);
  EXPECT_EQ(Encode({}, &Size), u"");
  EXPECT_EQ(Size, 2u);
}

TEST_F(ValueToHexStringTest, LongerValuesAreStringsOfFourUpperCaseDigits) {
  UINTN Size = 0;
  // "Ab" then its terminator and padding: 10 bytes, 2 characters.
  EXPECT_EQ(Encode({'A', 0, 'b', 0, 0, 0, 'z', 0, 0, 0}, &Size), u"00410062");
  EXPECT_EQ(Size, 8u * 2 + 2);
  // No terminator inside the value: the string ends with the value.
  EXPECT_EQ(Encode({0xCD, 0xAB, 1, 0, 2, 0, 3, 0, 4, 0}, &Size), u"ABCD0001000200030004");
  EXPECT_EQ(Size, 8u * 5 + 2);
}

TEST_F(ValueToHexStringTest, AllocationFailureIsReported) {
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  const UINT8 Value[] = {1, 2};
  CHAR16 *Text = nullptr;
  UINTN Size = 0;
  EXPECT_EQ(ValueToHexString(&Text, &Size, Value, 2), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Text, nullptr);
  Fw().pool().FailWhen(nullptr);
}

TEST(HexEncodings, RoundTrips) {
  // Bytes -> text -> bytes.
  const UINT8 Value[] = {0x01, 0xA2, 0x3B, 0xFF, 0x00};
  CHAR16 Text[16];
  ASSERT_EQ(BufferToHexString(Text, nullptr, Value, sizeof(Value), 2 * sizeof(Value)), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"00FF3BA201");
  UINT8 Decoded[sizeof(Value)] = {};
  UINTN Size = sizeof(Decoded);
  ASSERT_EQ(HexStringToBuffer(Decoded, &Size, Text, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Bytes(Decoded, Decoded + Size), Bytes(Value, Value + sizeof(Value)));

  // Name -> text -> name.
  CHAR16 Name[32];
  Size = sizeof(Name);
  ASSERT_EQ(UnicodeToHexString(Name, &Size, u"Setup\x20AC"), EFI_SUCCESS);
  CHAR16 Back[8] = {};
  Size = sizeof(Back);
  ASSERT_EQ(HexStringToUnicode(Back, &Size, Name, nullptr), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Back), u"Setup\x20AC");
}

}  // namespace
