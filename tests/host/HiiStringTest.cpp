// The HII string protocol over string packages in the database, and the
// string package codec under it.
#include <cstring>

#include "host/hii/HiiDatabase.h"
#include "host/hii/StringPackages.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Every list built here uses this GUID, so a test can register only one at a time; the database
// refuses a duplicate.
constexpr EFI_GUID kListGuid = {0x5A1D9E40, 0x11C3, 0x4F0B, {0x9E, 0x62, 0x3D, 0x88, 0x0B, 0x14, 0xA7, 0x2C}};

// The map is ordered by id, so its last key is the highest id: {2, 3} gives LastId 3. A package
// without strings gets 0.
host::StringPackage Package(const char *Language, std::map<EFI_STRING_ID, std::u16string> Strings) {
  host::StringPackage P;
  P.Language = Language;
  P.Strings = std::move(Strings);
  P.LastId = P.Strings.empty() ? 0 : P.Strings.rbegin()->first;
  return P;
}

class HiiStringTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Db_ = Fw().hii().Database();
    Str_ = Fw().hii().String();
  }

  // Encodes each package and wraps them into one list, keeping their order. The byte vector dies
  // on return, which is fine because the database keeps its own copy.
  EFI_HII_HANDLE Register(const std::vector<host::StringPackage> &Packages) {
    std::vector<std::vector<uint8_t>> Encoded;
    for (const auto &P : Packages) {
      Encoded.push_back(host::EncodeStringPackage(P));
    }
    std::vector<uint8_t> List = host::BuildPackageList(kListGuid, Encoded);
    EFI_HII_HANDLE Handle = nullptr;
    EXPECT_EQ(Db_->NewPackageList(Db_, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Handle),
              EFI_SUCCESS);
    return Handle;
  }

  // GetString with a buffer of the reported size; the status and the text.
  EFI_STATUS Get(EFI_HII_HANDLE Handle, const char *Language, EFI_STRING_ID Id, std::u16string *Text) {
    // A zero size with no buffer asks for the length. Any answer but EFI_BUFFER_TOO_SMALL is the
    // final result and is returned with Text untouched.
    UINTN Size = 0;
    EFI_STATUS Status = Str_->GetString(Str_, Language, Handle, Id, nullptr, &Size, nullptr);
    if (Status != EFI_BUFFER_TOO_SMALL) {
      return Status;
    }
    // Size counts bytes and CHAR16 takes two, so 14 bytes for "Cancel" become 7 elements,
    // terminator included.
    std::vector<CHAR16> Buffer(Size / 2);
    Status = Str_->GetString(Str_, Language, Handle, Id, Buffer.data(), &Size, nullptr);
    if (Status == EFI_SUCCESS) {
      *Text = Buffer.data();
    }
    return Status;
  }

  // The reported size includes the terminator, so the buffer can be turned into a std::string
  // directly. The codes come back in package order, separated by semicolons.
  std::string Languages(EFI_HII_HANDLE Handle) {
    UINTN Size = 0;
    EXPECT_EQ(Str_->GetLanguages(Str_, Handle, nullptr, &Size), EFI_BUFFER_TOO_SMALL);
    std::vector<char> Buffer(Size);
    EXPECT_EQ(Str_->GetLanguages(Str_, Handle, Buffer.data(), &Size), EFI_SUCCESS);
    return Buffer.data();
  }

  EFI_HII_DATABASE_PROTOCOL *Db_ = nullptr;
  EFI_HII_STRING_PROTOCOL *Str_ = nullptr;
};

TEST_F(HiiStringTest, GetStringAnswersTheSizeThenTheTextInItsLanguage) {
  EFI_HII_HANDLE Handle = Register({Package("en-US", {{2, u"Ok"}, {3, u"Cancel"}}), Package("fr-FR", {{2, u"Ok"}})});
  UINTN Size = 0;
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 3, nullptr, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 14u) << "bytes, terminator included";
  // Three characters are 6 bytes, less than the 14 needed, so a real but short buffer gets the
  // same answer as the size query.
  CHAR16 Short[3];
  Size = sizeof(Short);
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 3, Short, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  std::u16string Text;
  EXPECT_EQ(Get(Handle, "EN-us", 3, &Text), EFI_SUCCESS) << "language codes compare without case";
  EXPECT_EQ(Text, u"Cancel");
}

// EFI_INVALID_LANGUAGE means the id exists in some other language of the list, so a caller can
// retry with that one. EFI_NOT_FOUND means no language has it.
TEST_F(HiiStringTest, MissingStringsTellALanguageGapFromAnUnknownId) {
  EFI_HII_HANDLE Handle = Register({Package("en-US", {{2, u"Ok"}, {3, u"Cancel"}}), Package("fr-FR", {{2, u"Ok"}})});
  std::u16string Text;
  struct Case {
    const char *Language;
    EFI_STRING_ID Id;
    EFI_STATUS Expected;
  } Cases[] = {
      {"fr-FR", 3, EFI_INVALID_LANGUAGE},  // in en-US only
      {"de-DE", 2, EFI_INVALID_LANGUAGE},  // no de-DE package at all
      {"en-US", 9, EFI_NOT_FOUND},         // in no language
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Get(Handle, C.Language, C.Id, &Text), C.Expected) << C.Language << " " << C.Id;
  }
  UINTN Size = 0;
  // Id 0 is refused as an argument and not looked up, unlike id 9 above.
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 0, nullptr, &Size, nullptr), EFI_INVALID_PARAMETER);
  // The address of a local is a handle the database never gave out.
  EXPECT_EQ(Str_->GetString(Str_, "en-US", (EFI_HII_HANDLE)&Size, 2, nullptr, &Size, nullptr), EFI_NOT_FOUND);
  // A non-zero size claims a buffer exists, so passing null with it is an argument error, even
  // though 4 bytes would also be too small for "Ok".
  Size = 4;
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 2, nullptr, &Size, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(HiiStringTest, AnOlderPlatformRefusesSizeQueriesWithoutABuffer) {
  EFI_HII_HANDLE Handle = Register({Package("en-US", {{2, u"Ok"}})});
  // Models firmware that rejects a null buffer even when the size is 0. Callers that must work
  // there have to probe with a small real buffer.
  Fw().hii().StringOptions().RefuseNullBuffer = true;
  UINTN Size = 0;
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 2, nullptr, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Str_->GetLanguages(Str_, Handle, nullptr, &Size), EFI_INVALID_PARAMETER);
  // One character, 2 bytes, is enough to get the size without a null pointer: "Ok" with its
  // terminator needs 6.
  CHAR16 Probe[1];
  Size = sizeof(Probe);
  EXPECT_EQ(Str_->GetString(Str_, "en-US", Handle, 2, Probe, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 6u);
}

// Ids are shared by all languages of a list. NewString picks the id and stores the text in one
// language, and SetString then adds the translation under that id.
TEST_F(HiiStringTest, NewStringTakesTheNextIdOfTheWholeListAndSetStringFillsOtherLanguages) {
  EFI_HII_HANDLE Handle = Register({Package("en-US", {{2, u"Ok"}}), Package("fr-FR", {{2, u"Ok"}, {7, u"Sept"}})});
  EFI_STRING_ID Id = 0;
  // The highest id in en-US is 2, but fr-FR already uses 7, so the new id is 8. Taking 3 would tie
  // the new text to a number that the list as a whole has gone past.
  ASSERT_EQ(Str_->NewString(Str_, Handle, &Id, "en-US", nullptr, u"Eight", nullptr), EFI_SUCCESS);
  EXPECT_EQ(Id, 8) << "one above the highest id of any language";
  EXPECT_EQ(Str_->SetString(Str_, Handle, Id, "fr-FR", u"Huit", nullptr), EFI_SUCCESS);
  std::u16string Text;
  EXPECT_EQ(Get(Handle, "fr-FR", 8, &Text), EFI_SUCCESS);
  EXPECT_EQ(Text, u"Huit");
  // SetString can't extend the id range. The refused id 9 also isn't used up, as the NewString
  // call below receives it.
  EXPECT_EQ(Str_->SetString(Str_, Handle, 9, "fr-FR", u"Neuf", nullptr), EFI_NOT_FOUND) << "above the highest id";
  EXPECT_EQ(Str_->SetString(Str_, Handle, 2, "de-DE", u"OK", nullptr), EFI_NOT_FOUND) << "no such package";

  // A language the list lacks gets a package of its own, last in the list.
  ASSERT_EQ(Str_->NewString(Str_, Handle, &Id, "de-DE", u"Deutsch", u"Neun", nullptr), EFI_SUCCESS);
  EXPECT_EQ(Id, 9);
  EXPECT_EQ(Languages(Handle), "en-US;fr-FR;de-DE");
}

// "Okay" is longer than "Ok", so the write changes the size of the package and of the whole list.
// The test decodes the stored bytes to check that both lengths follow.
TEST_F(HiiStringTest, WritesLandInTheStoredListInTheStandardLayout) {
  EFI_HII_HANDLE Handle = Register({Package("en-US", {{2, u"Ok"}})});
  ASSERT_EQ(Str_->SetString(Str_, Handle, 2, "en-US", u"Okay", nullptr), EFI_SUCCESS);
  const std::vector<uint8_t> *List = Fw().hii().PackageList(Handle);
  ASSERT_NE(List, nullptr);
  const uint8_t *First = List->data() + sizeof(EFI_HII_PACKAGE_LIST_HEADER);
  uint32_t Header;
  std::memcpy(&Header, First, 4);
  host::StringPackage Decoded;
  // The low 24 bits of the header are the package length and the top 8 its type, so the mask
  // removes the type.
  ASSERT_TRUE(host::DecodeStringPackage(First, Header & 0xFFFFFF, &Decoded));
  EXPECT_EQ(Decoded.Strings.at(2), u"Okay");
  uint32_t Length;
  std::memcpy(&Length, List->data() + 16, 4);
  EXPECT_EQ(Length, List->size()) << "the list header keeps the new length";
}

// A package written by another tool, with every block kind the decoder
// reads: SCSU strings, runs, a font string, a duplicate, skips and an
// extended block.
TEST(StringPackageTest, DecodesEveryBlockKind) {
  // The fixed part of a string package header takes 46 bytes before the language code. "en-US" and
  // its terminator add 6, so the header is 52 bytes long.
  std::vector<uint8_t> P(46, 0);
  const char Language[] = "en-US";
  P.insert(P.end(), Language, Language + sizeof(Language));
  uint32_t HdrSize = (uint32_t)P.size();
  // Offset 4 holds the header size and offset 8 the start of the string blocks. They are equal
  // because the blocks follow the header directly.
  std::memcpy(&P[4], &HdrSize, 4);
  std::memcpy(&P[8], &HdrSize, 4);
  // Writes each character low byte first and closes the text with a two-byte terminator.
  auto Ucs2 = [&P](const char16_t *Text) {
    for (; *Text != 0; Text++) {
      P.push_back((uint8_t)*Text);
      P.push_back((uint8_t)(*Text >> 8));
    }
    P.push_back(0);
    P.push_back(0);
  };
  // Blocks don't store ids. Counting starts at 1 and each block moves the counter on by the
  // strings it holds or skips, so changing one block shifts the ids of all that follow.
  P.push_back(EFI_HII_SIBT_STRING_SCSU);  // 1
  for (char C : std::string("One")) P.push_back((uint8_t)C);
  P.push_back(0);
  // The two bytes after the block type are a little-endian count, here 2, followed by that many
  // terminated strings.
  P.insert(P.end(), {EFI_HII_SIBT_STRINGS_SCSU, 2, 0, 'A', 0, 'B', 0});  // 2, 3
  P.insert(P.end(), {EFI_HII_SIBT_SKIP1, 2});                            // 4, 5 unused
  P.insert(P.end(), {EFI_HII_SIBT_STRING_UCS2_FONT, 1});                 // 6
  Ucs2(u"Six");
  // The 5 is the length of the whole extended block, its type byte included. The decoder has to
  // step over it without moving the id counter.
  P.insert(P.end(), {EFI_HII_SIBT_EXT1, EFI_HII_SIBT_FONT, 5, 0, 0});    // no id
  P.insert(P.end(), {EFI_HII_SIBT_DUPLICATE, 6, 0});                     // 7 = 6
  // 0x2C, 0x01 is 300 in little-endian order, so ids 8 to 307 are skipped and the next string gets
  // 308.
  P.insert(P.end(), {EFI_HII_SIBT_SKIP2, 0x2C, 0x01});                   // 8 .. 307 unused
  P.insert(P.end(), {EFI_HII_SIBT_STRINGS_UCS2, 1, 0});                  // 308
  Ucs2(u"Last");
  P.push_back(EFI_HII_SIBT_END);
  // The header is filled in last because it needs the final size: length in the low 24 bits,
  // package type in the top 8.
  uint32_t Header = (uint32_t)P.size() | (EFI_HII_PACKAGE_STRINGS << 24);
  std::memcpy(&P[0], &Header, 4);

  host::StringPackage Out;
  ASSERT_TRUE(host::DecodeStringPackage(P.data(), P.size(), &Out));
  EXPECT_EQ(Out.Language, "en-US");
  std::map<EFI_STRING_ID, std::u16string> Expected = {{1, u"One"}, {2, u"A"},   {3, u"B"},
                                                      {6, u"Six"}, {7, u"Six"}, {308, u"Last"}};
  EXPECT_EQ(Out.Strings, Expected);
  EXPECT_EQ(Out.LastId, 308);

  // Round trip through the encoder keeps every id.
  host::StringPackage Again;
  // The encoder has to reproduce the gaps at 4 to 5 and 8 to 307, or later strings would come back
  // under lower ids. Only ids and texts are compared, so it is free to choose other block kinds.
  std::vector<uint8_t> Encoded = host::EncodeStringPackage(Out);
  ASSERT_TRUE(host::DecodeStringPackage(Encoded.data(), Encoded.size(), &Again));
  EXPECT_EQ(Again.Strings, Expected);
  EXPECT_EQ(Again.LastId, 308);

  // Cut short anywhere: refused, never read past the end.
  for (size_t Cut = 1; Cut < P.size(); Cut++) {
    std::vector<uint8_t> Short(P.begin(), P.begin() + Cut);
    // The length is rewritten to match the shortened data, so a refusal comes from the missing
    // content and not from a length mismatch. Below 4 bytes there is no complete header to
    // rewrite. The longest cut drops only the END block, so that block is required.
    uint32_t ShortHeader = (uint32_t)Short.size() | (EFI_HII_PACKAGE_STRINGS << 24);
    if (Short.size() >= 4) {
      std::memcpy(&Short[0], &ShortHeader, 4);
    }
    EXPECT_FALSE(host::DecodeStringPackage(Short.data(), Short.size(), &Again)) << "cut at " << Cut;
  }
}

}  // namespace
