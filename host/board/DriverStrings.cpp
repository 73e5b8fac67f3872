#include "host/board/DriverStrings.h"

#include "host/hii/StringPackages.h"

namespace host {

namespace {

constexpr size_t kLanguageCount = 9;

struct Row {
  EFI_STRING_ID Token;
  const char16_t *Texts[kLanguageCount];
};

const Row kRows[] = {
#define SETUP_STRING(Token, Name, ...) {Token, {__VA_ARGS__}},
#include "resources/strings/SetupStrings.def"
#undef SETUP_STRING
};

// A token given to two rows would leave only one of their texts in the
// package (the later one wins), so each token is a case label here: a token
// given twice, or given to a row while id 1 names the language, fails the
// build with "duplicate case value" at both rows.
[[maybe_unused]] constexpr bool IsTableToken(EFI_STRING_ID Token) {
  switch (Token) {
    case 1:
#define SETUP_STRING(Token, Name, ...) case Token:
#include "resources/strings/SetupStrings.def"
#undef SETUP_STRING
      return true;
    default:
      return false;
  }
}

const Row *FindRow(EFI_STRING_ID Token) {
  for (const Row &R : kRows) {
    if (R.Token == Token) {
      return &R;
    }
  }
  return nullptr;
}

// The text of a row in language Index: its own, or the English one.
std::u16string TextOf(const Row &R, size_t Index) {
  const char16_t *Text = R.Texts[Index];
  if (Text == nullptr || Text[0] == 0) {
    Text = R.Texts[0];
  }
  return Text;
}

}  // namespace

const std::vector<DriverLanguage> &DriverLanguages() {
  static const std::vector<DriverLanguage> Languages = {
#define SETUP_LANGUAGE(Code, Name) {Code, Name},
#include "resources/strings/SetupLanguages.def"
#undef SETUP_LANGUAGE
  };
  return Languages;
}

std::u16string DriverString(EFI_STRING_ID Token, const std::string &Language) {
  const Row *R = FindRow(Token);
  if (R == nullptr) {
    return std::u16string();
  }
  const auto &Languages = DriverLanguages();
  for (size_t Index = 0; Index < Languages.size() && Index < kLanguageCount; Index++) {
    if (Language == Languages[Index].Code) {
      return TextOf(*R, Index);
    }
  }
  return TextOf(*R, 0);
}

std::vector<std::vector<uint8_t>> DriverStringPackages() {
  std::vector<std::vector<uint8_t>> Packages;
  const auto &Languages = DriverLanguages();
  for (size_t Index = 0; Index < Languages.size() && Index < kLanguageCount; Index++) {
    StringPackage Package;
    Package.Language = Languages[Index].Code;
    Package.LanguageName = 1;
    Package.Strings[1] = Languages[Index].Name;
    for (const Row &R : kRows) {
      Package.Strings[R.Token] = TextOf(R, Index);
      Package.LastId = R.Token > Package.LastId ? R.Token : Package.LastId;
    }
    Packages.push_back(EncodeStringPackage(Package));
  }
  return Packages;
}

}  // namespace host
