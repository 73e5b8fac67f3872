// HII string packages as another driver publishes them: the input is a
// package list (string packages in any languages) that the host's string
// protocol takes, and the engine's look-ups, language choice, display width,
// colour escapes and writes run over it.
#include <cstring>

#include "FuzzPlatform.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"

namespace {

// Used for the seeds' lists only; a mutated input carries its own GUID. Its first two bytes in a
// seed, 8D 6C, also serve as the token 0x6C8D below.
const EFI_GUID kListGuid = {0x0A4B6C8D, 0x2E1F, 0x4A3B, {0x8C, 0x5D, 0x6E, 0x7F, 0x80, 0x91, 0xA2, 0xB3}};

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  // The ids are uneven on purpose of coverage: 4 is a gap here, and French lacks 2 and 7, so
  // look-ups meet missing strings too.
  std::vector<uint8_t> English = host::IfrBuilder::StringPackage(
      "en-US", {{1, u"Main"}, {2, u"\x1b[1;37;40mBright"}, {3, u"Boot order"}, {7, u"\u4e2d\u6587"}});
  std::vector<uint8_t> French = host::IfrBuilder::StringPackage("fr-FR", {{1, u"Principal"}, {3, u"Ordre"}});
  std::vector<uint8_t> Chinese = host::IfrBuilder::StringPackage("zh-Hans", {{1, u"\u4e3b\u9875"}});
  return fuzz::Seeds{{"one-language", host::IfrBuilder::PackageList(kListGuid, {English})},
                     {"three-languages", host::IfrBuilder::PackageList(kListGuid, {English, French, Chinese})}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  // Also guarantees that the length field and Data[0] and Data[1], used below, exist.
  if (Size < sizeof(EFI_HII_PACKAGE_LIST_HEADER)) {
    return 0;
  }
  fuzz::Session Session;
  std::vector<uint8_t> List(Data, Data + Size);
  uint32_t Length = (uint32_t)Size;
  // Overwrites the stated length with the real one, in the copy since Data is const: a 100-byte
  // input says 100 whatever it held.
  std::memcpy(&List[offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength)], &Length, sizeof(Length));
  EFI_HII_HANDLE Handle = nullptr;
  if (Session.Fw().hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Handle) !=
      EFI_SUCCESS) {
    // The Session destructor still runs here, so a refused list is checked for leaks as well.
    return 0;
  }
  // The tokens the list's first bytes name, and the first few.
  EFI_STRING_ID Tokens[] = {1, 2, 3, 4, 7, (EFI_STRING_ID)(Data[0] | (Data[1] << 8)), 0xFFFF, 0};
  CHAR8 *Languages = GetPackageLanguages(Handle);
  if (Languages != nullptr) {
    CHAR8 *Best = GetBestLanguage(Languages, "fr");
    DxeFreePool(Best);
    Best = PickSupportedLanguage(Languages, "en-US", "zh", NULL);
    DxeFreePool(Best);
  }
  for (EFI_STRING_ID Token : Tokens) {
    CHAR16 *Text = GetHiiString(Handle, Token, nullptr);
    if (Text != nullptr) {
      UINT8 First, Second, Third;
      ParseColorEscape(Text, &First, &Second, &Third);
      GetStringDisplayWidth(Text);
      DxeFreePool(Text);
    }
    Text = GetHiiString(Handle, Token, u"fr-FR");
    DxeFreePool(Text);
    // Eight bytes hold four CHAR16, too few for "Main" with its terminator (10 bytes). The call
    // gets the pointer's address, so the free below takes whatever pointer it leaves there.
    UINTN BufferSize = 8;
    CHAR16 *Buffer = (CHAR16 *)DxeAllocateZeroPool(BufferSize);
    GetHiiStringBuffer(Handle, Token, &BufferSize, &Buffer);
    DxeFreePool(Buffer);
    CHAR16 Small[4];
    // In bytes, not characters: 8 here, enough for the two-character Chinese seed string and its
    // terminator.
    UINTN SmallSize = sizeof(Small);
    HiiGetStringInLanguage(Handle, Token, "zh-Hans", &SmallSize, Small);
  }
  // Writes come after the loop, so the look-ups above see the input's own strings.
  HiiSetStringAllLanguages(Handle, 1, u"Changed");
  SetHiiString(Handle, 0, nullptr, u"Added");
  DxeFreePool(Languages);
  // The platform outlives this input, so a list left in its database would be there for the next
  // one.
  Session.Fw().hii().RemovePackageList(Handle);
  return 0;
}
