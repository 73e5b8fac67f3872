#include "host/hii/HiiString.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/bs/Faults.h"
#include "host/core/Firmware.h"
#include "host/hii/HiiDatabase.h"
#include "host/hii/StringPackages.h"

namespace host {

namespace {

constexpr size_t kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);

HiiDatabase *Owner(const EFI_HII_STRING_PROTOCOL *This) {
  if (This == nullptr || !Firmware::Exists()) {
    return nullptr;
  }
  HiiDatabase &Hii = Firmware::Current().hii();
  return This == Hii.String() ? &Hii : nullptr;
}

bool Injected(const char *Service, EFI_STATUS *Status) { return Firmware::Current().faults().Check(Service, Status); }

// Language codes compare without regard to case (RFC 4646).
bool SameLanguage(const std::string &A, const char *B) {
  size_t Length = std::strlen(B);
  if (A.size() != Length) {
    return false;
  }
  for (size_t I = 0; I < Length; I++) {
    char X = A[I] >= 'A' && A[I] <= 'Z' ? (char)(A[I] + 32) : A[I];
    char Y = B[I] >= 'A' && B[I] <= 'Z' ? (char)(B[I] + 32) : B[I];
    if (X != Y) {
      return false;
    }
  }
  return true;
}

// The string packages of one list, decoded, with the list's bytes they came
// from.  Packages this host cannot decode are kept as they are and take no
// part in look-ups.
struct ListStrings {
  EFI_HII_HANDLE Handle = nullptr;
  std::vector<uint8_t> Bytes;
  struct Entry {
    size_t Offset;  // in Bytes; SIZE_MAX for a package made by this call
    StringPackage Package;
  };
  std::vector<Entry> Packages;

  StringPackage *Find(const char *Language) {
    return const_cast<StringPackage *>(static_cast<const ListStrings *>(this)->Find(Language));
  }
  const StringPackage *Find(const char *Language) const {
    for (const Entry &E : Packages) {
      if (SameLanguage(E.Package.Language, Language)) {
        return &E.Package;
      }
    }
    return nullptr;
  }
  // The highest string id of the list: new strings take the next one.
  EFI_STRING_ID LastId() const {
    EFI_STRING_ID Last = 0;
    for (const Entry &E : Packages) {
      Last = E.Package.LastId > Last ? E.Package.LastId : Last;
      if (!E.Package.Strings.empty() && E.Package.Strings.rbegin()->first > Last) {
        Last = E.Package.Strings.rbegin()->first;
      }
    }
    return Last;
  }
  bool HasId(EFI_STRING_ID Id) const {
    for (const Entry &E : Packages) {
      if (E.Package.Strings.count(Id) != 0) {
        return true;
      }
    }
    return false;
  }
};

void Decode(EFI_HII_HANDLE Handle, const std::vector<uint8_t> &Bytes, ListStrings *Out) {
  Out->Handle = Handle;
  Out->Bytes = Bytes;
  size_t Offset = kListHeaderSize;
  while (Offset + sizeof(EFI_HII_PACKAGE_HEADER) <= Out->Bytes.size()) {
    const uint8_t *Package = Out->Bytes.data() + Offset;
    uint32_t Header;
    std::memcpy(&Header, Package, 4);
    size_t Length = Header & 0xFFFFFF;
    uint8_t Type = (uint8_t)(Header >> 24);
    if (Type == EFI_HII_PACKAGE_END || Length < sizeof(EFI_HII_PACKAGE_HEADER)) {
      break;
    }
    StringPackage Decoded;
    if (Type == EFI_HII_PACKAGE_STRINGS && DecodeStringPackage(Package, Length, &Decoded)) {
      Out->Packages.push_back({Offset, std::move(Decoded)});
    }
    Offset += Length;
  }
}

// The lists decoded last: decoding is the costly part of every call, and
// pages ask for one string after the other of the same few lists.  An entry
// serves only the same database, handle and bytes.
struct CachedList {
  const HiiDatabase *Hii;
  ListStrings List;
};
constexpr size_t kCachedLists = 8;
std::vector<CachedList> &DecodedLists() {
  static std::vector<CachedList> Lists;
  return Lists;
}

// The decoded list (valid until the next call), or NULL for an unknown
// handle.  Writers change it in place and store it back (Store), which
// keeps it the decoded form of the stored bytes: a page that sets one text
// after the other decodes the list once, not at every call.
ListStrings *Decoded(HiiDatabase &Hii, EFI_HII_HANDLE Handle) {
  const std::vector<uint8_t> *Bytes = Hii.PackageList(Handle);
  if (Bytes == nullptr) {
    return nullptr;
  }
  std::vector<CachedList> &Lists = DecodedLists();
  for (CachedList &C : Lists) {
    if (C.Hii == &Hii && C.List.Handle == Handle && C.List.Bytes == *Bytes) {
      return &C.List;
    }
  }
  if (Lists.size() >= kCachedLists) {
    Lists.erase(Lists.begin());
  }
  Lists.push_back({&Hii, {}});
  Decode(Handle, *Bytes, &Lists.back().List);
  return &Lists.back().List;
}

// Writes the list back: every decoded string package re-encoded in its
// place, packages made by this call before the END package.  The list then
// holds the new bytes and its packages' new places.
void Store(HiiDatabase &Hii, ListStrings &List) {
  std::vector<uint8_t> Out(List.Bytes.begin(), List.Bytes.begin() + kListHeaderSize);
  Out.reserve(List.Bytes.size() + 256);
  std::vector<size_t> Places(List.Packages.size(), SIZE_MAX);
  size_t Offset = kListHeaderSize;
  while (Offset + sizeof(EFI_HII_PACKAGE_HEADER) <= List.Bytes.size()) {
    const uint8_t *Package = List.Bytes.data() + Offset;
    uint32_t Header;
    std::memcpy(&Header, Package, 4);
    size_t Length = Header & 0xFFFFFF;
    if ((Header >> 24) == EFI_HII_PACKAGE_END || Length < sizeof(EFI_HII_PACKAGE_HEADER)) {
      break;
    }
    size_t Decoded = SIZE_MAX;
    for (size_t Index = 0; Index < List.Packages.size(); Index++) {
      if (List.Packages[Index].Offset == Offset) {
        Decoded = Index;
      }
    }
    if (Decoded != SIZE_MAX) {
      Places[Decoded] = Out.size();
      std::vector<uint8_t> Encoded = EncodeStringPackage(List.Packages[Decoded].Package);
      Out.insert(Out.end(), Encoded.begin(), Encoded.end());
    } else {
      Out.insert(Out.end(), Package, Package + Length);
    }
    Offset += Length;
  }
  for (size_t Index = 0; Index < List.Packages.size(); Index++) {
    if (List.Packages[Index].Offset == SIZE_MAX) {
      Places[Index] = Out.size();
      std::vector<uint8_t> Encoded = EncodeStringPackage(List.Packages[Index].Package);
      Out.insert(Out.end(), Encoded.begin(), Encoded.end());
    }
  }
  uint32_t End = (uint32_t)sizeof(EFI_HII_PACKAGE_HEADER) | ((uint32_t)EFI_HII_PACKAGE_END << 24);
  Out.insert(Out.end(), (const uint8_t *)&End, (const uint8_t *)&End + 4);
  uint32_t Length = (uint32_t)Out.size();
  std::memcpy(Out.data() + offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength), &Length, 4);
  for (size_t Index = 0; Index < List.Packages.size(); Index++) {
    List.Packages[Index].Offset = Places[Index];
  }
  List.Bytes = Out;
  Hii.ReplacePackageListBytes(List.Handle, std::move(Out));
}

// Copies Text into a caller's buffer under the size protocol (bytes,
// terminator included).
EFI_STATUS CopyOut(const std::u16string &Text, CHAR16 *String, UINTN *StringSize) {
  UINTN Needed = (Text.size() + 1) * sizeof(CHAR16);
  if (*StringSize < Needed) {
    *StringSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(String, Text.data(), Text.size() * sizeof(CHAR16));
  String[Text.size()] = 0;
  *StringSize = Needed;
  return EFI_SUCCESS;
}

}  // namespace

// NewString: the text under a new string id of the list (one above the
// highest id of any of its languages), in the package of Language, which is
// made (with LanguageName under the id after it) when the list has none.
EFI_STATUS EFIAPI HiiNewString(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                               EFI_STRING_ID *StringId, const CHAR8 *Language, const CHAR16 *LanguageName,
                               const CHAR16 *String, const EFI_FONT_INFO *StringFontInfo) {
  HiiDatabase *Hii = Owner(This);
  if (Hii == nullptr || StringId == nullptr || Language == nullptr || String == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("NewString", &Status)) {
    return Status;
  }
  ListStrings *Found = Decoded(*Hii, PackageList);
  if (Found == nullptr) {
    return EFI_NOT_FOUND;
  }
  ListStrings &List = *Found;
  uint32_t NewId = (uint32_t)List.LastId() + 1;
  StringPackage *Package = List.Find(Language);
  if (NewId + (Package == nullptr && LanguageName != nullptr ? 1 : 0) > 0xFFFF) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Package == nullptr) {
    StringPackage Made;
    Made.Language = Language;
    if (LanguageName != nullptr) {
      Made.LanguageName = (EFI_STRING_ID)(NewId + 1);
      Made.Strings[Made.LanguageName] = std::u16string(LanguageName);
      Made.LastId = Made.LanguageName;
    }
    List.Packages.push_back({SIZE_MAX, std::move(Made)});
    Package = &List.Packages.back().Package;
  }
  Package->Strings[(EFI_STRING_ID)NewId] = std::u16string(String);
  if (Package->LastId < NewId) {
    Package->LastId = (EFI_STRING_ID)NewId;
  }
  Store(*Hii, List);
  *StringId = (EFI_STRING_ID)NewId;
  return EFI_SUCCESS;
}

// GetString: the text of StringId in Language, under the size protocol.
// EFI_INVALID_LANGUAGE when the id has a text in another language only,
// EFI_NOT_FOUND when it has none at all (or the list is unknown).  A NULL
// buffer answers EFI_BUFFER_TOO_SMALL with the size, unless the platform is
// set to refuse it with EFI_INVALID_PARAMETER (as older implementations do).
EFI_STATUS EFIAPI HiiGetString(const EFI_HII_STRING_PROTOCOL *This, const CHAR8 *Language,
                               EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, CHAR16 *String,
                               UINTN *StringSize, EFI_FONT_INFO **StringFontInfo) {
  HiiDatabase *Hii = Owner(This);
  if (Hii == nullptr || Language == nullptr || StringSize == nullptr || StringId == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (String == nullptr && (*StringSize != 0 || Hii->StringOptions().RefuseNullBuffer)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("GetString", &Status)) {
    return Status;
  }
  const ListStrings *List = Decoded(*Hii, PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (StringFontInfo != nullptr) {
    *StringFontInfo = nullptr;
  }
  const StringPackage *Package = List->Find(Language);
  if (Package != nullptr) {
    auto It = Package->Strings.find(StringId);
    if (It != Package->Strings.end()) {
      return CopyOut(It->second, String, StringSize);
    }
  }
  return List->HasId(StringId) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
}

// SetString: replaces (or fills in) the text of StringId in the package of
// Language.  EFI_NOT_FOUND for an unknown list, a language the list has no
// package for, or an id above the list's highest.
EFI_STATUS EFIAPI HiiSetString(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                               EFI_STRING_ID StringId, const CHAR8 *Language, const CHAR16 *String,
                               const EFI_FONT_INFO *StringFontInfo) {
  HiiDatabase *Hii = Owner(This);
  if (Hii == nullptr || Language == nullptr || String == nullptr || StringId == 0) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("SetString", &Status)) {
    return Status;
  }
  ListStrings *Found = Decoded(*Hii, PackageList);
  if (Found == nullptr) {
    return EFI_NOT_FOUND;
  }
  ListStrings &List = *Found;
  StringPackage *Package = List.Find(Language);
  if (Package == nullptr || StringId > List.LastId()) {
    return EFI_NOT_FOUND;
  }
  Package->Strings[StringId] = std::u16string(String);
  if (Package->LastId < StringId) {
    Package->LastId = StringId;
  }
  Store(*Hii, List);
  return EFI_SUCCESS;
}

// GetLanguages: the languages of the list's string packages in package
// order, separated by ';', as a terminated ASCII text under the size
// protocol.
EFI_STATUS EFIAPI HiiGetLanguages(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                  CHAR8 *Languages, UINTN *LanguagesSize) {
  HiiDatabase *Hii = Owner(This);
  if (Hii == nullptr || LanguagesSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Languages == nullptr && (*LanguagesSize != 0 || Hii->StringOptions().RefuseNullBuffer)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("GetLanguages", &Status)) {
    return Status;
  }
  const ListStrings *List = Decoded(*Hii, PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  std::string Text;
  for (const auto &E : List->Packages) {
    if (!Text.empty()) {
      Text.push_back(';');
    }
    Text += E.Package.Language;
  }
  UINTN Needed = Text.size() + 1;
  if (*LanguagesSize < Needed) {
    *LanguagesSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Languages, Text.c_str(), Needed);
  *LanguagesSize = Needed;
  return EFI_SUCCESS;
}

// The platform's packages have no secondary languages.
EFI_STATUS EFIAPI HiiGetSecondaryLanguages(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                           const CHAR8 *PrimaryLanguage, CHAR8 *SecondaryLanguages,
                                           UINTN *SecondaryLanguagesSize) {
  HiiDatabase *Hii = Owner(This);
  if (Hii == nullptr || PrimaryLanguage == nullptr || SecondaryLanguagesSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const ListStrings *List = Decoded(*Hii, PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  return List->Find(PrimaryLanguage) == nullptr ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
}

}  // namespace host
