// The engine's HII string helpers against the platform's string and font
// protocols: language choice, look-ups with their fallbacks, string writes,
// display widths, string images and the configuration-string routines.
#include <cstring>
#include <map>

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/bs/Faults.h"
#include "host/hii/HiiDatabase.h"
#include "host/hii/StringPackages.h"
#include "host/rt/Variables.h"
#include "protocol/DevicePath.h"
#include "protocol/FormBrowser2.h"
#include "support/EngineTest.h"

namespace {

constexpr EFI_GUID kListGuid = {0x7E0C4A51, 0x9D2B, 0x4C17, {0xA5, 0x8E, 0x61, 0x03, 0xF4, 0x2D, 0xB9, 0x6A}};

using Texts = std::map<EFI_STRING_ID, std::u16string>;

class HiiStringsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ForgetEngineHii();
    EngineDisplayLanguage[0] = 0;
  }
  void TearDown() override {
    ReleaseHiiStringCaches();
    EngineTest::TearDown();
  }

  // A package list with one string package per {language, texts}.
  EFI_HII_HANDLE Register(const std::vector<std::pair<const char *, Texts>> &Packages, const EFI_GUID &Guid = kListGuid) {
    std::vector<std::vector<uint8_t>> Encoded;
    for (const auto &P : Packages) {
      host::StringPackage Package;
      Package.Language = P.first;
      Package.Strings = P.second;
      Package.LastId = P.second.empty() ? 0 : P.second.rbegin()->first;
      Encoded.push_back(host::EncodeStringPackage(Package));
    }
    std::vector<uint8_t> List = host::BuildPackageList(Guid, Encoded);
    EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
    EFI_HII_HANDLE Handle = nullptr;
    EXPECT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Handle),
              EFI_SUCCESS);
    return Handle;
  }

  void SetPlatformLang(const char *Language) {
    ASSERT_EQ(Rt()->SetVariable((CHAR16 *)u"PlatformLang", (EFI_GUID *)&gEfiGlobalVariableGuid,
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, strlen(Language) + 1,
                                (VOID *)Language),
              EFI_SUCCESS);
  }

  // GetHiiString as a std::u16string; "<null>" for NULL.
  std::u16string Lookup(EFI_HII_HANDLE Handle, EFI_STRING_ID Token, const CHAR16 *Language = nullptr) {
    CHAR16 *Text = GetHiiString(Handle, Token, Language);
    if (Text == nullptr) {
      return u"<null>";
    }
    std::u16string Copy = Text;
    DxeFreePool(Text);
    return Copy;
  }
};

std::string Pick(const char *List, const char *Candidate) {
  CHAR8 *Answer = PickSupportedLanguage(List, Candidate, nullptr);
  std::string Out = Answer == nullptr ? "<none>" : Answer;
  DxeFreePool(Answer);
  return Out;
}

TEST_F(HiiStringsTest, PickSupportedLanguageTakesAFullMatchAtOnceElseTheLastDashMatch) {
  struct Case {
    const char *List;
    const char *Candidate;
    const char *Expected;
  } Cases[] = {
      {"en-US;fr-FR", "fr-CA", "fr-FR"},         // agrees up to the dash
      {"en-GB;en-US", "en-AU", "en-US"},         // the last dash match wins
      {"en-GB;en-US", "en", "en-GB"},            // the candidate matched to its end
      {"en-GB;en-US;en-AU", "en-AU", "en-AU"},   // a later full match beats earlier dash matches
      {"en-US;fr-FR", "de-DE", "<none>"},
      {"en;fr", "en-US", "en"},                  // the list's language ends at the candidate's dash
      {"fra;en-US", "fr", "fra"},
      {"en-US;fr-FR", "en-US;fr-FR", "en-US"},   // a list as a candidate: its first language
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Pick(C.List, C.Candidate), C.Expected) << C.List << " / " << C.Candidate;
  }
  CHAR8 *Answer = PickSupportedLanguage("en-US;fr-FR", "de-DE", "", "fr-FR", nullptr);
  ASSERT_NE(Answer, nullptr);
  EXPECT_STREQ(Answer, "fr-FR") << "the first candidate that gives an answer decides";
  DxeFreePool(Answer);
}

TEST_F(HiiStringsTest, GetBestLanguageMatchesWholeLanguagesByPrefix) {
  struct Case {
    const char *List;
    const char *Language;
    const char *Expected;
  } Cases[] = {
      {"en-US;fr-FR", "FR-fr", "fr-FR"},
      {"en;fr", "en-GB", "en"},
      {"en-US;fr-FR", "en-GB", "<none>"},   // no prefix of a list language is taken
      {"en-US;fr-FR", "en", "<none>"},
      {"zh-Hant-TW;zh", "zh-Hant-HK", "zh"},
  };
  for (const Case &C : Cases) {
    CHAR8 *Answer = GetBestLanguage(C.List, C.Language);
    EXPECT_EQ(Answer == nullptr ? std::string("<none>") : std::string(Answer), C.Expected) << C.Language;
    DxeFreePool(Answer);
  }
}

TEST_F(HiiStringsTest, LookupsFallBackThroughPlatformLangEnglishAndTheFirstLanguage) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save"}}}, {"fr-FR", {{5, u"Enregistrer"}}}});
  EXPECT_EQ(Lookup(Handle, 5, u"fr-CA"), u"Enregistrer");
  EXPECT_EQ(Lookup(Handle, 5, u"de-DE"), u"Save") << "PlatformLang absent: en-US";
  SetPlatformLang("fr-FR");
  GetPlatformLangCache(TRUE);
  EXPECT_EQ(Lookup(Handle, 5, u"de-DE"), u"Enregistrer") << "then PlatformLang";

  EFI_HII_HANDLE Other = Register({{"ja-JP", {{5, u"Hozon"}}}, {"ko-KR", {{5, u"Jeojang"}}}},
                                  EFI_GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}});
  EXPECT_EQ(Lookup(Other, 5, u"de-DE"), u"Hozon") << "the package's first language";
}

TEST_F(HiiStringsTest, ALanguageClaimedWithoutTheStringTriesEveryLanguageOfTheList) {
  EFI_HII_HANDLE Handle = Register({{"fr-FR", {{5, u"Enregistrer"}}}, {"en-US", {{5, u"Save"}, {6, u"Exit"}}}});
  UINTN Size = 0;
  EXPECT_EQ(HiiGetStringInLanguage(Handle, 6, "fr-FR", &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 10u) << "found in en-US after fr-FR answered EFI_INVALID_LANGUAGE";
  Size = 0;
  EXPECT_EQ(HiiGetStringInLanguage(Handle, 7, "fr-FR", &Size, nullptr), EFI_NOT_FOUND);
}

TEST_F(HiiStringsTest, GetHiiStringWithoutALanguageUsesTheDisplayLanguageOrEnglish) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save"}}}, {"fr-FR", {{5, u"Enregistrer"}}}});
  EXPECT_EQ(Lookup(Handle, 5), u"Save") << "PlatformLang absent: never an empty text";
  EXPECT_STREQ(EngineDisplayLanguage, "en-US");

  SetPlatformLang("fr-FR");
  EXPECT_EQ(Lookup(Handle, 5), u"Save") << "the copy is kept until refreshed";
  RefreshEngineDisplayLanguage();
  EXPECT_EQ(Lookup(Handle, 5), u"Enregistrer");

  EngineHiiHandle = Handle;
  EXPECT_EQ(Lookup(OWN_HII_HANDLE, 5), u"Enregistrer") << "all ones names the own package";
  EXPECT_EQ(Lookup(Handle, 9), u"<null>") << "a missing token";
}

TEST_F(HiiStringsTest, TheDisplayLanguageIsCutToItsBuffer) {
  std::string Long(60, 'x');
  SetPlatformLang(Long.c_str());
  RefreshEngineDisplayLanguage();
  EXPECT_EQ(strlen(EngineDisplayLanguage), (size_t)ENGINE_LANGUAGE_SIZE - 1);
}

TEST_F(HiiStringsTest, APlatformRefusingSizeQueriesIsAskedAgainWithATwoByteBuffer) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save"}, {6, u""}}}});
  Fw().hii().StringOptions().RefuseNullBuffer = true;
  EXPECT_EQ(Lookup(Handle, 5, u"en-US"), u"Save");
  EXPECT_EQ(Lookup(Handle, 6, u"en-US"), u"") << "an empty string fits the probe";
  EXPECT_EQ(Lookup(Handle, 9, u"en-US"), u"") << "missing, after a probe: an empty text";
}

TEST_F(HiiStringsTest, WithoutTheLanguageListTheStringIsAskedForInEnglishDirectly) {
  EFI_HII_HANDLE Handle = Register({{"fr-FR", {{5, u"Enregistrer"}}}, {"en-US", {{5, u"Save"}}}});
  Fw().faults().FailAlways("GetLanguages", EFI_DEVICE_ERROR);
  EXPECT_EQ(Lookup(Handle, 5, u"fr-FR"), u"Save");
  EXPECT_EQ(Lookup(Handle, 9, u"fr-FR"), u"<null>");
}

TEST_F(HiiStringsTest, GetHiiStringBufferGrowsTheCallersBuffer) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save changes"}}}});
  UINTN Size = 4;
  CHAR16 *Buffer = (CHAR16 *)DxeAllocateZeroPool(Size);
  ASSERT_EQ(GetHiiStringBuffer(Handle, 5, &Size, &Buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Buffer), u"Save changes");
  EXPECT_EQ(Size, 26u);
  DxeFreePool(Buffer);
}

// A string protocol its driver put in place of the first one, which then
// forwards to the first.
EFI_HII_STRING_PROTOCOL *gFirstString;
int gReplacementReads;
EFI_STATUS EFIAPI ReplacementGetString(const EFI_HII_STRING_PROTOCOL *, const CHAR8 *Language,
                                       EFI_HII_HANDLE Handle, EFI_STRING_ID Id, CHAR16 *String, UINTN *Size,
                                       EFI_FONT_INFO **Font) {
  gReplacementReads++;
  return gFirstString->GetString(gFirstString, Language, Handle, Id, String, Size, Font);
}

TEST_F(HiiStringsTest, TheLibraryReadsAskTheStringProtocolInstalledNow) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save"}}}});
  UINTN Size = 0;
  ASSERT_EQ(HiiGetStringToBuffer(Handle, 5, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  ASSERT_EQ(Bs()->LocateHandleBuffer(ByProtocol, &gEfiHiiStringProtocolGuid, nullptr, &Count, &Handles), EFI_SUCCESS);
  EFI_HANDLE Owner = Handles[0];
  Bs()->FreePool(Handles);
  ASSERT_EQ(Bs()->HandleProtocol(Owner, &gEfiHiiStringProtocolGuid, (VOID **)&gFirstString), EFI_SUCCESS);
  EFI_HII_STRING_PROTOCOL Replacement = *gFirstString;
  Replacement.GetString = ReplacementGetString;
  gReplacementReads = 0;
  ASSERT_EQ(Bs()->ReinstallProtocolInterface(Owner, &gEfiHiiStringProtocolGuid, gFirstString, &Replacement),
            EFI_SUCCESS);
  CHAR16 Text[8] = {};
  Size = sizeof Text;
  EXPECT_EQ(HiiGetStringToBuffer(Handle, 5, &Size, Text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Text), u"Save");
  EXPECT_GT(gReplacementReads, 0) << "not the pointer of the first read";
  ASSERT_EQ(Bs()->ReinstallProtocolInterface(Owner, &gEfiHiiStringProtocolGuid, &Replacement, gFirstString),
            EFI_SUCCESS);
}

TEST_F(HiiStringsTest, StringWritersSetEveryLanguageOrTheBestOne) {
  EFI_HII_HANDLE Handle = Register({{"en-US", {{5, u"Save"}}}, {"fr-FR", {{5, u"Enregistrer"}}}});
  ASSERT_EQ(HiiSetStringAllLanguages(Handle, 5, u"Keep"), EFI_SUCCESS);
  EXPECT_EQ(Lookup(Handle, 5, u"en-US"), u"Keep");
  EXPECT_EQ(Lookup(Handle, 5, u"fr-FR"), u"Keep");
  Fw().faults().Fail("SetString", EFI_DEVICE_ERROR, 0, 1);
  EXPECT_EQ(HiiSetStringAllLanguages(Handle, 5, u"Again"), EFI_DEVICE_ERROR);
  EXPECT_EQ(Lookup(Handle, 5, u"fr-FR"), u"Keep") << "stops at the first failure";

  EXPECT_EQ(SetHiiString(Handle, 5, u"FR-fr", u"Garder"), 5);
  EXPECT_EQ(Lookup(Handle, 5, u"fr-FR"), u"Garder");
  EFI_STRING_ID Made = SetHiiString(Handle, 0, u"en-US", u"New");
  EXPECT_EQ(Made, 6);
  EXPECT_EQ(Lookup(Handle, Made, u"en-US"), u"New");
  EXPECT_EQ(SetHiiString(Handle, 5, u"de-DE", u"Behalten"), 0xFFFF) << "no language matches";
  EXPECT_EQ(SetHiiString(Handle, 5, u"en-US", nullptr), 0xFFFF);
}

TEST_F(HiiStringsTest, OwnStringsAreAddedInEveryLanguage) {
  EngineHiiHandle = Register({{"en-US", {{5, u"Save"}}}, {"fr-FR", {{5, u"Enregistrer"}}}});
  EFI_STRING_ID Token = AddOwnStringAllLanguages(nullptr, u"Disk 1");
  EXPECT_EQ(Token, 6);
  EXPECT_EQ(Lookup(OWN_HII_HANDLE, Token, u"fr-FR"), u"Disk 1");
  Fw().faults().Fail("NewString", EFI_OUT_OF_RESOURCES, 0, 1);
  Token = AddOwnStringAllLanguages(nullptr, u"Disk 2");
  EXPECT_EQ(Token, 7) << "a failed NewString falls back to AddStringAllLanguages";
  EXPECT_EQ(Lookup(OWN_HII_HANDLE, Token, u"en-US"), u"Disk 2");
}

TEST_F(HiiStringsTest, DisplayWidthCountsNarrowCellsTimesTheGlyphHeight) {
  EXPECT_EQ(GetStringDisplayWidth(u"abc"), 57u);
  EXPECT_EQ(GetStringDisplayWidth(u"\u4E2D"), 38u);
  EXPECT_EQ(GetStringDisplayWidth(u"a\uE000b"), 57u) << "a missing glyph is as wide as the blank";
  EXPECT_EQ(GlyphWidthTable[u' '], 8) << "stored under the blank's code";
  EXPECT_EQ(GlyphWidthTable[0xE000], 0);

  int Before = Fw().faults().Calls("GetGlyph");
  EXPECT_EQ(GetStringDisplayWidth(u"cab"), 57u);
  EXPECT_EQ(Fw().faults().Calls("GetGlyph"), Before) << "every glyph came from the table";

  Fw().faults().Fail("GetGlyph", EFI_DEVICE_ERROR, 0, 1);
  EXPECT_EQ(GetStringDisplayWidth(u"axyz"), 19u) << "a failure ends the measure with what was counted";
  EXPECT_EQ(GetCharIndexAtColumn(u"ab\u4E2Dc", 3), 2u);
  EXPECT_TRUE(IsWideGlyph(0xAC00));
}

TEST_F(HiiStringsTest, RenderStringImageDrawsTheFirstRowInItsColours) {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Bitmap = nullptr;
  UINTN Width = 0;
  UINTN Width2 = 0;
  ASSERT_EQ(RenderStringImage(u"Hi\u4E2D", 0x00FF0000, 0x000000FF, &Width, &Bitmap, &Width2), EFI_SUCCESS);
  EXPECT_EQ(Width, 32u);
  EXPECT_EQ(Width2, 32u);
  EXPECT_EQ(Bitmap[0].Blue, 0xFF) << "background";
  EXPECT_EQ(Bitmap[5 * Width + 2].Red, 0xFF) << "foreground";
  DxeFreePool(Bitmap);
}

// ---- Configuration strings ------------------------------------------------------------

TEST_F(HiiStringsTest, HexDecodersReadHighNibbleFirstAndStopAtANonDigit) {
  UINT8 Bytes[4] = {};
  EXPECT_EQ(HexTextToBytes(u"1a2B3&x", 4, Bytes), 3u);
  EXPECT_EQ(Bytes[0], 0x1A);
  EXPECT_EQ(Bytes[1], 0x2B);
  EXPECT_EQ(Bytes[2], 0x03) << "a final single digit";
  EXPECT_EQ(HexTextToBytes(u"112233", 2, Bytes), 2u) << "bounded";
  CHAR16 Name[4] = {};
  EXPECT_EQ(HexTextToUnicode(u"00530065007&", 4, Name), 2u);
  EXPECT_EQ(Name[0], u'S');
  EXPECT_EQ(Name[1], u'e');
}

TEST_F(HiiStringsTest, DevicePathFromConfigPathTakesOnlyAWellFormedPath) {
  // A vendor hardware node (20 bytes) and the end node, installed on a handle.
  UINT8 Path[24] = {0x01, 0x04, 20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x7F, 0xFF, 4, 0};
  EFI_HANDLE Device = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Device, &gEfiDevicePathProtocolGuid, EFI_NATIVE_INTERFACE, Path),
            EFI_SUCCESS);
  std::u16string Hex;
  for (UINT8 Byte : Path) {
    const char *Digits = "0123456789abcdef";
    Hex.push_back(Digits[Byte >> 4]);
    Hex.push_back(Digits[Byte & 15]);
  }
  EFI_HANDLE Found = nullptr;
  std::u16string Good = u"GUID=00&NAME=00&PATH=" + Hex + u"&OFFSET=0";
  EXPECT_EQ(DevicePathFromConfigPath((const CHAR16 *)Good.c_str(), &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, Device);

  struct Case {
    const char *Why;
    std::u16string Path;
  } Bad[] = {
      {"no end node", Hex.substr(0, 40)},
      {"second node longer than the rest", Hex.substr(0, 40) + u"7fff0800"},
      {"node length below a header", u"01040200" + Hex.substr(8)},
      {"first node type 6", u"06" + Hex.substr(2)},
      {"shorter than a header", u"7fff"},
  };
  for (const Case &C : Bad) {
    std::u16string Text = u"GUID=00&PATH=" + C.Path;
    EXPECT_EQ(DevicePathFromConfigPath((const CHAR16 *)Text.c_str(), &Found), EFI_NOT_FOUND) << C.Why;
  }
  EXPECT_EQ(DevicePathFromConfigPath(u"GUID=00&NAME=00", &Found), EFI_NOT_FOUND);
}

// A forms browser whose current configuration of a varstore is scripted, and
// a config routing whose BlockToConfig records its request.
struct RecordingBrowser {
  EFI_FORM_BROWSER2_PROTOCOL Protocol;
  EFI_HII_CONFIG_ROUTING_PROTOCOL Routing;
  std::u16string Current = u"&OFFSET=0&WIDTH=2&VALUE=0000&OFFSET=4&WIDTH=1&VALUE=00";
  EFI_STATUS RetrieveStatus = EFI_SUCCESS;
  std::u16string Request;
  std::u16string Set;
  UINTN SetSize = 0;
  std::vector<UINT8> Block;
};
RecordingBrowser *gBrowser;

EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL *, UINTN *Size, EFI_STRING Data, BOOLEAN Retrieve,
                                  const EFI_GUID *, const CHAR16 *) {
  if (!Retrieve) {
    gBrowser->Set = Data;
    gBrowser->SetSize = *Size;
    return EFI_SUCCESS;
  }
  if (gBrowser->RetrieveStatus != EFI_SUCCESS) {
    return gBrowser->RetrieveStatus;
  }
  UINTN Needed = (gBrowser->Current.size() + 1) * sizeof(CHAR16);
  if (*Size < Needed) {
    *Size = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(Data, gBrowser->Current.c_str(), Needed);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BlockToConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *, const CHAR16 *Request, const UINT8 *Block,
                                UINTN Size, EFI_STRING *Config, EFI_STRING *Progress) {
  gBrowser->Request = Request;
  gBrowser->Block.assign(Block, Block + Size);
  const char16_t Answer[] = u"GUID=0&OFFSET=0&WIDTH=2&VALUE=1234";
  *Config = (EFI_STRING)DxeAllocatePool(sizeof(Answer));
  memcpy(*Config, Answer, sizeof(Answer));
  return EFI_SUCCESS;
}

TEST_F(HiiStringsTest, SetBrowserDataSendsARequestWithoutValuesAndHandsTheResultToTheBrowser) {
  static RecordingBrowser Browser{};
  gBrowser = &Browser;
  Browser.Protocol.BrowserCallback = BrowserCallback;
  Browser.Routing.BlockToConfig = BlockToConfig;
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &gEfiFormBrowser2ProtocolGuid, &Browser.Protocol, NULL),
            EFI_SUCCESS);
  // The routing of this test, in place of the platform's.
  EFI_HANDLE RoutingHandle = Fw().protocols().HandlesWith(gEfiHiiConfigRoutingProtocolGuid).at(0);
  ASSERT_EQ(Bs()->ReinstallProtocolInterface(RoutingHandle, &gEfiHiiConfigRoutingProtocolGuid,
                                             Fw().hii().ConfigRouting(), &Browser.Routing),
            EFI_SUCCESS);

  const UINT8 Data[5] = {0x34, 0x12, 0, 0, 7};
  ASSERT_EQ(SetBrowserData(sizeof(Data), Data, &kListGuid, u"Setup"), EFI_SUCCESS);
  EXPECT_EQ(Browser.Request, u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&&OFFSET=0&WIDTH=2&OFFSET=4&WIDTH=1");
  EXPECT_EQ(Browser.Block, std::vector<UINT8>(Data, Data + 5));
  EXPECT_EQ(Browser.Set, u"GUID=0&OFFSET=0&WIDTH=2&VALUE=1234");
  EXPECT_EQ(Browser.SetSize, Browser.Set.size() * 2 + 2) << "bytes, terminator included";

  Browser.RetrieveStatus = EFI_NOT_FOUND;
  EXPECT_EQ(SetBrowserData(sizeof(Data), Data, &kListGuid, u"Setup"), EFI_NOT_FOUND) << "the browser's answer";
  ASSERT_EQ(Bs()->UninstallMultipleProtocolInterfaces(Handle, &gEfiFormBrowser2ProtocolGuid, &Browser.Protocol, NULL),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->ReinstallProtocolInterface(RoutingHandle, &gEfiHiiConfigRoutingProtocolGuid, &Browser.Routing,
                                             Fw().hii().ConfigRouting()),
            EFI_SUCCESS);
}

class NoBrowserTest : public HiiStringsTest {};

TEST_F(NoBrowserTest, SetBrowserDataWithoutAFormsBrowserIsNotFound) {
  const UINT8 Data[1] = {0};
  EXPECT_EQ(SetBrowserData(sizeof(Data), Data, &kListGuid, u"Setup"), EFI_NOT_FOUND);
}

}  // namespace
