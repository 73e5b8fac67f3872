// The font host: the embedded fonts, families and their names, the best
// face, the fallback chain, typeface destruction and the stream typefaces'
// refusals and styles.
#include <cstring>
#include <string>

#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

// A font engine for the family logic: the bytes are "family/style/fixed".
BOOLEAN FakeQuery(PORT_STREAM *Stream, GFX_FONT_INFO *Info) {
  std::string Text((const char *)Stream->Data, Stream->Size);
  size_t First = Text.find('/');
  size_t Second = Text.find('/', First + 1);
  if (First == std::string::npos || Second == std::string::npos) return FALSE;
  std::memset(Info, 0, sizeof(*Info));
  std::strncpy(Info->FamilyName, Text.substr(0, First).c_str(), sizeof(Info->FamilyName) - 1);
  Info->Style = (UINT32)std::stoul(Text.substr(First + 1, Second - First - 1));
  Info->FixedWidth = Text[Second + 1] == '1';
  return TRUE;
}

class FontHostTest : public GuiTest {
 protected:
  // A stream typeface over fake font bytes; the test keeps no stream
  // reference of its own.
  TYPEFACE *Stream(const std::string &Bytes) {
    SetFontEngineQuery(FakeQuery);
    Texts.push_back(Bytes);
    PORT_STREAM *S = PortOpenMemory(Texts.back().data(), (UINT32)Texts.back().size(), FALSE);
    TYPEFACE *T = CreateTypefaceFromStream(S);
    PortStreamClose(S);
    return T;
  }
  std::vector<std::string> Texts = std::vector<std::string>();

  void SetUp() override {
    GuiTest::SetUp();
    Texts.reserve(16);
  }
};

TEST_F(FontHostTest, EmbeddedFontsYieldOneSansSerifSystemTypeface) {
  RegisterEmbeddedFonts();
  ASSERT_EQ(TypefaceRegistryCount, 1u);  // only "DroidSans.ttf" is stored in the program
  TYPEFACE *Sans = (TYPEFACE *)TypefaceRegistry[0];
  EXPECT_EQ(Sans->SystemFont, 1);
  EXPECT_EQ(Sans->UniqueId, 1u);
  EXPECT_EQ(Sans->Style, 0u);
  EXPECT_EQ(gDefaultTypeface, Sans);
  EXPECT_EQ(GetDefaultTypefaceId(NULL), 1u);
  EXPECT_STREQ(TypefaceUniqueString(Sans), "DroidSans.ttf");

  const char *Expected[] = {"arial", "helvetica", "sans-serif", "tahoma", "verdana"};
  ASSERT_EQ(gFontNameCount, 5u);
  for (UINT32 Index = 0; Index < 5; Index++) {
    EXPECT_STREQ(gFontNames[Index].Name, Expected[Index]);
    EXPECT_EQ(gFontNames[Index].Family, gDefaultFontFamily);
  }
  EXPECT_EQ(FindFamilyByName("Helvetica"), gDefaultFontFamily);
  EXPECT_EQ(FindFamilyByName("serif"), nullptr);

  RegisterEmbeddedFonts();
  EXPECT_EQ(TypefaceRegistryCount, 1u);
  EXPECT_EQ(gTypefaceCounter, 1u);
  EXPECT_EQ(gFontNameCount, 5u);
}

TEST_F(FontHostTest, DefaultIdWithoutAnyFontIsNone) {
  // GetDefaultTypefaceId registers the fonts itself; with the registration
  // failing (no font engine answer) there is no default and no fault.
  SetFontEngineQuery([](PORT_STREAM *, GFX_FONT_INFO *) -> BOOLEAN { return FALSE; });
  EXPECT_EQ(GetDefaultTypefaceId(NULL), 0u);
  EXPECT_EQ(TypefaceRegistryCount, 0u);
}

TEST_F(FontHostTest, BestFaceForTheNormalStyle) {
  TYPEFACE Normal{}, Bold{}, Italic{}, BoldItalic{};
  struct Case {
    const char *Name;
    TYPEFACE *Slots[4];
    TYPEFACE *Best;
  } Cases[] = {
      {"only italic", {nullptr, nullptr, &Italic, nullptr}, &Italic},
      {"only bold", {nullptr, &Bold, nullptr, nullptr}, &Bold},
      {"only bold italic", {nullptr, nullptr, nullptr, &BoldItalic}, &BoldItalic},
      {"normal and others", {&Normal, &Bold, &Italic, &BoldItalic}, &Normal},
      {"bold and italic", {nullptr, &Bold, &Italic, nullptr}, &Italic},
      {"empty", {nullptr, nullptr, nullptr, nullptr}, nullptr},
  };
  for (const Case &C : Cases) {
    FONT_FAMILY Family{};
    std::memcpy(Family.Faces, C.Slots, sizeof(C.Slots));
    EXPECT_EQ(GetBestFace(&Family), C.Best) << C.Name;
  }
}

TEST_F(FontHostTest, FallbackOrderOverTheStreamTypefaces) {
  EXPECT_EQ(NextFallbackTypeface(0), 0u);   // empty list
  EXPECT_EQ(NextFallbackTypeface(42), 0u);
  TYPEFACE *One = Stream("One/0/0");
  ASSERT_NE(One, nullptr);
  EXPECT_EQ(NextFallbackTypeface(One->UniqueId), 0u);
  EXPECT_EQ(NextFallbackTypeface(99), One->UniqueId);
  TYPEFACE *Two = Stream("Two/0/0");
  TYPEFACE *Three = Stream("Three/0/0");
  struct Case {
    UINT32 Current;
    UINT32 Next;
  } Cases[] = {
      {One->UniqueId, Two->UniqueId},
      {Two->UniqueId, Three->UniqueId},
      {Three->UniqueId, 0},
      {12345, One->UniqueId},  // not in the list: the first
      {0, One->UniqueId},
  };
  for (const Case &C : Cases) EXPECT_EQ(NextFallbackTypeface(C.Current), C.Next) << C.Current;
  // The system typeface is never in the list: it falls back to the first.
  RegisterEmbeddedFonts();
  EXPECT_EQ(NextFallbackTypeface(gDefaultTypeface->UniqueId), One->UniqueId);
  ReleaseTypeface(One);
  ReleaseTypeface(Two);
  ReleaseTypeface(Three);
}

TEST_F(FontHostTest, DestroyingAStreamTypefaceDropsItsStreamReferenceAndFallbackEntry) {
  SetFontEngineQuery(FakeQuery);
  std::string Bytes = "Face/2/1";
  PORT_STREAM *S = PortOpenMemory(Bytes.data(), (UINT32)Bytes.size(), FALSE);
  TYPEFACE *First = CreateTypefaceFromStream(S);
  TYPEFACE *Second = CreateTypefaceFromStream(S);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->Style, 2u);
  EXPECT_EQ(First->FixedWidth, 1);
  EXPECT_EQ(First->SystemFont, 0);
  EXPECT_EQ(S->RefCount, 3u);
  EXPECT_EQ(FindTypefaceById(First->UniqueId), First);

  PORT_STREAM *Opened = TypefaceOpenStream(First);  // one more reference, rewound
  EXPECT_EQ(Opened, S);
  EXPECT_EQ(S->RefCount, 4u);
  PortStreamClose(Opened);

  UINT32 Id = First->UniqueId;
  ReleaseTypeface(First);
  EXPECT_EQ(S->RefCount, 2u);
  EXPECT_EQ(FindTypefaceById(Id), nullptr);
  EXPECT_EQ(gFallbackCount, 1u);  // the stale id left the list
  EXPECT_EQ(NextFallbackTypeface(Second->UniqueId), 0u);
  ReleaseTypeface(Second);
  EXPECT_EQ(S->RefCount, 1u);
  EXPECT_EQ(gFallbackCount, 0u);
  EXPECT_EQ(gFontFamilies, nullptr);  // each lived in a family of its own
  PortStreamClose(S);
}

TEST_F(FontHostTest, TheLastTypefaceOfAFamilyTakesItsNamesAlong) {
  RegisterEmbeddedFonts();
  ASSERT_EQ(gFontNameCount, 5u);
  ReleaseTypeface(TypefaceRegistry[0]);
  TypefaceRegistry[0] = NULL;
  EXPECT_EQ(gFontNameCount, 0u);
  EXPECT_EQ(FindFamilyByName("arial"), nullptr);
  EXPECT_EQ(gDefaultFontFamily, nullptr);
  EXPECT_EQ(gDefaultTypeface, nullptr);
  EXPECT_EQ(gFontFamilies, nullptr);
}

TEST_F(FontHostTest, StreamTypefaceRefusals) {
  SetFontEngineQuery(FakeQuery);
  UINT32 Counter = gTypefaceCounter;
  EXPECT_EQ(CreateTypefaceFromStream(NULL), nullptr);
  PORT_STREAM *Zero = PortOpenMemory("", 0, FALSE);
  EXPECT_EQ(CreateTypefaceFromStream(Zero), nullptr);
  PortStreamClose(Zero);
  std::string Nameless = "/0/0";
  PORT_STREAM *NoName = PortOpenMemory(Nameless.data(), (UINT32)Nameless.size(), FALSE);
  EXPECT_EQ(CreateTypefaceFromStream(NoName), nullptr);
  EXPECT_EQ(NoName->RefCount, 1u);
  PortStreamClose(NoName);
  EXPECT_EQ(gFallbackCount, 0u);
  EXPECT_EQ(gTypefaceCounter, Counter);
}

TEST_F(FontHostTest, StylesAreMappedFromTheFontEngineFlags) {
  struct Case {
    const char *File;
    UINT32 Style;
    UINT8 Fixed;
  } Cases[] = {
      {"DejaVuSans.ttf", 0, 0},
      {"DejaVuSans-Bold.ttf", 1, 0},
      {"DejaVuSans-Oblique.ttf", 2, 0},
      {"DejaVuSans-BoldOblique.ttf", 3, 0},
      {"DejaVuSansMono.ttf", 0, 1},
  };
  for (const Case &C : Cases) {
    std::vector<uint8_t> Bytes = ReadFileBytes(std::string(kDejaVuDir) + C.File);
    ASSERT_FALSE(Bytes.empty()) << C.File;
    PORT_STREAM *S = PortOpenMemory(Bytes.data(), (UINT32)Bytes.size(), FALSE);
    TYPEFACE *T = CreateTypefaceFromStream(S);
    ASSERT_NE(T, nullptr) << C.File;
    EXPECT_EQ(T->Style, C.Style) << C.File;
    EXPECT_EQ(T->FixedWidth, C.Fixed) << C.File;
    ReleaseTypeface(T);
    PortStreamClose(S);
  }
  std::string Garbage = "not a font at all";
  PORT_STREAM *S = PortOpenMemory(Garbage.data(), (UINT32)Garbage.size(), FALSE);
  EXPECT_EQ(CreateTypefaceFromStream(S), nullptr);
  PortStreamClose(S);
}

}  // namespace
}  // namespace gui_tests
