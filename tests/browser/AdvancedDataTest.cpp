// The data of the Advanced Mode screens over parsed forms: control
// identities, the change log and BiosEventLog, the favourites and MyFav,
// the tree map and the page history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/SessionTest.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/FormHistory.h"
#include "frontend/advanced/TreeMap.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/pages/StringFormat.h"
#include "engine/core/EngineState.h"
#include "host/board/SampleBoard.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "host/hii/HiiDatabase.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

// Sizes the varstore opcode, the driver's buffer and the cache alike, so the three stay in step.
// Each offset below, up to 22, must lie within it.
constexpr uint16_t kStoreSize = 64;
// Question ids and offsets of the fixture's forms.
enum : UINT16 {
  // The values run on from 0x10, so a new id belongs at the end if the others are to keep theirs.
  // The link back on form 10014 uses kBackToMain + 0x100, which lies beyond this range and so
  // collides with none of them.
  kMode = 0x10, kRatio, kOwner, kTurbo, kModeAgain, kColour, kHidden, kGrayed, kToSub, kLevel, kBackToMain,
  kTreeHidden, kTreeListed, kToThird, kOnThird, kDefaultA, kDefaultB, kSaveGuard,
};
// The gaps follow the widths: oRatio and oLevel take two bytes, and oOwner takes eight, four
// UTF-16 units, so oTurbo starts at 4 + 8 = 12. oHidden and oGrayed are neighbours, which lets one
// two-byte write change both.
enum : UINT16 { oMode = 0, oRatio = 2, oOwner = 4, oTurbo = 12, oColour = 13, oHidden = 14, oGrayed = 15, oLevel = 16,
                oListed = 18, oThird = 19, oDefault = 20, oGuard = 22 };
// String tokens.
enum : EFI_STRING_ID {
  tTitle = 1, tMain, tSub, tThird, tMode, tRatio, tOwner, tTurbo, tOff, tOn, tAuto, tColour, tRed, tBlue, tHidden,
  tGrayed, tToSub, tLevel, tBack, tTreeHidden, tTreeListed, tToThird, tOnThird, tGuard, tTooLow,
  // These two numbers are fixed: the default favourites are looked up by prompt token and form id,
  // as (412, 10009) and (38, 10014). The tokens above run from 1 to 25, so 38 stays free only
  // while fewer than 13 more are added there.
  tDefaultA = 412, tDefaultB = 38,
};

// Fills only what the forms differ in; the help text is the title for each question. A link stores
// nothing, so the callers pass 0 for both offset and store.
host::IfrQuestion Q(EFI_STRING_ID Prompt, UINT16 Id, UINT16 Offset, EFI_VARSTORE_ID Store = 1) {
  host::IfrQuestion Question;
  Question.Prompt = Prompt;
  Question.Help = tTitle;
  Question.QuestionId = Id;
  Question.VarStoreId = Store;
  Question.VarStoreInfo = Offset;
  return Question;
}

// The values are written as one byte, so this fits only one-of questions of the 8-bit size.
void Options(IfrBuilder &B, std::initializer_list<std::pair<EFI_STRING_ID, uint8_t>> List) {
  for (auto [Token, Value] : List) {
    B.OneOfOption(Token, 0, EFI_IFR_TYPE_NUM_SIZE_8, Value);
  }
}

// The main setup formset: the menu form 10001 with one question of each
// compared kind, a submenu to 10009 (which links back, a cycle) and from
// there to 10014.
IfrBuilder AdvancedFormset() {
  IfrBuilder B;
  B.FormSet(gMainSetupFormsetGuid, tTitle, tTitle);
  B.Varstore(kTestVarstoreGuid, 1, kStoreSize, "Adv");
  B.Form(FORM_MENU, tMain);
  B.OneOf(Q(tMode, kMode, oMode), EFI_IFR_TYPE_NUM_SIZE_8);
  Options(B, {{tOff, 0}, {tOn, 1}, {tAuto, 2}});
  B.Close();
  // The 0x20 flag asks for hexadecimal display. The change log follows it: a stored 0x20 reads
  // [20] here, while Level, which lacks the flag, shows 0x1234 as [4660].
  B.Numeric(Q(tRatio, kRatio, oRatio), EFI_IFR_TYPE_NUM_SIZE_16 | 0x20, 0, 0xFFFF, 1);
  // At most four characters, so "Bob" and its terminator fill the eight bytes exactly.
  B.String(Q(tOwner, kOwner, oOwner), 0, 4);
  B.Checkbox(Q(tTurbo, kTurbo, oTurbo), 0);
  // The same prompt and value as the first one-of: its line is not repeated.
  B.OneOf(Q(tMode, kModeAgain, oMode), EFI_IFR_TYPE_NUM_SIZE_8);
  Options(B, {{tOff, 0}, {tOn, 1}, {tAuto, 2}});
  B.Close();
  B.OneOf(Q(tColour, kColour, oColour), EFI_IFR_TYPE_NUM_SIZE_8);
  Options(B, {{tRed, 0}, {tBlue, 1}});
  B.Close();
  // The condition is a constant TRUE, so no setting can bring this question back. Both the change
  // log and the tree map must leave it out.
  B.SuppressIf();
  B.Expr().True();
  B.Numeric(Q(tHidden, kHidden, oHidden), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();
  // Grayed by a constant too, but treated differently: the change log skips the question, while
  // the tree map still lists it.
  B.GrayOutIf();
  B.Expr().True();
  B.Numeric(Q(tGrayed, kGrayed, oGrayed), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();
  B.Ref(Q(tToSub, kToSub, 0, 0), 10009);
  B.Close();

  B.Form(10009, tSub);
  // The last argument keeps the numeric's scope open, so that the GUID opcode nests inside it. The
  // Close two lines down ends that scope; without it the following link would land inside the
  // question.
  B.Numeric(Q(tLevel, kLevel, oLevel), EFI_IFR_TYPE_NUM_SIZE_16, 0, 60000, 1, true);
  B.GuidOp(gIfrClassExtensionGuid);
  B.Close();
  B.Ref(Q(tBack, kBackToMain, 0, 0), FORM_MENU);
  B.SuppressIf();
  B.Expr().True();
  // Shares its byte with the hidden question of the menu form; neither is ever compared, so a
  // write there gives no line.
  B.Numeric(Q(tTreeHidden, kTreeHidden, oHidden), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();
  B.SuppressIf();
  // Unlike the constant above, this condition depends on a setting. It is false on the zeroed
  // cache, where Mode is 0, so the tree map lists the question.
  B.Expr().EqIdVal(kMode, 2);
  B.Numeric(Q(tTreeListed, kTreeListed, oListed), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();
  B.Ref(Q(tToThird, kToThird, 0, 0), 10014);
  B.Numeric(Q(tDefaultA, kDefaultA, oDefault), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Close();

  B.Form(10014, tThird);
  B.Numeric(Q(tOnThird, kOnThird, oThird), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  // The scope stays open for the no-submit condition. Of the two Close calls after the expression,
  // the first ends the condition and the second the question.
  B.Numeric(Q(tDefaultB, kDefaultB, oDefault + 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  B.NoSubmitIf(tTooLow);
  // True for values above 200, which blocks the submit. The tests leave this byte at 0, so it does
  // not get in the way of a save.
  B.Expr().QuestionRef1(kDefaultB).Uint8(200).Op(EFI_IFR_GREATER_THAN_OP);
  B.Close();
  B.Close();
  // The link on form 10009 already uses kBackToMain, and question ids must be unique within the
  // formset, hence the added 0x100.
  B.Ref(Q(tBack, kBackToMain + 0x100, 0, 0), 10009);
  B.Close();
  B.Close();
  return B;
}

// The extension key's GUID opcode: ExtendOp 4 and its u16 value.
void ExtensionKey(IfrBuilder &B, uint16_t Key) {
  // 16 bytes of GUID, one of ExtendOp and two of key make 19. The key goes in low byte first, so
  // 0x4321 becomes 0x21, 0x43. The opcode applies to the question whose scope is open when this is
  // called.
  std::vector<uint8_t> Payload(19, 0);
  std::memcpy(Payload.data(), &gIfrClassExtensionGuid, sizeof(EFI_GUID));
  Payload[16] = EFI_IFR_EXTEND_OP_CONTROL_KEY;
  Payload[17] = (uint8_t)Key;
  Payload[18] = (uint8_t)(Key >> 8);
  B.Leaf(EFI_IFR_GUID_OP, Payload);
}

// Publishes the formset above with a zeroed cache and keeps a copy of that cache as the state at
// entry. Tests change the cache through Set, and Lines compares it with the copy; nothing reaches
// the driver until a test saves.
class AdvancedDataTest : public SessionTest {
 protected:
  // The order matters: strings and the driver's buffer must be in place before the forms are
  // parsed, the table must exist before a question can be looked up, and the entry copy comes last
  // so that a test starts with no differences.
  void SetUp() override {
    SessionTest::SetUp();
    UseEngineBlob();
    // The engine's own strings: the checkbox options.
    std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
    EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
    ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
              EFI_SUCCESS);
    Driver().Buffer(kTestVarstoreGuid, u"Adv").assign(kStoreSize, 0);
    Publish(AdvancedFormset(), 1,
            {{tTitle, u"Setup"}, {tMain, u"Main"}, {tSub, u"Sub"}, {tThird, u"Third"},
             {tMode, u"  Operating Mode  "}, {tRatio, u"Ratio"}, {tOwner, u"Owner"}, {tTurbo, u"Turbo"},
             {tOff, u"Off"}, {tOn, u"On"}, {tAuto, u"Auto"}, {tColour, u"Colour"},
             {tRed, u"\x1b[;42;mRed"}, {tBlue, u"\x1b[;45;mBlue"}, {tHidden, u"Hidden"}, {tGrayed, u"Grayed"},
             {tToSub, u"Sub Settings"}, {tLevel, u"Level"}, {tBack, u"Back Link"},
             {tTreeHidden, u"Never Shown"}, {tTreeListed, u"Shown At Times"}, {tToThird, u"Third Settings"},
             {tOnThird, u"On Third"}, {tDefaultA, u"Default A"}, {tDefaultB, u"Default B"},
             {tTooLow, u"Too low"}});
    ASSERT_EQ(BuildFormsetTable(), EFI_SUCCESS);
    ASSERT_NE(Question(kMode), nullptr);
    // The questions that store a value share varstore 1, so the cache index taken from one of them
    // serves each offset.
    Variable_ = Question(kMode)->VariableIndex;
    SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
    KeepEntryCopy();
  }
  // The log, the favourites, their flags and the page history are globals that outlive a test, so
  // they are put back here, or the next test would start with them. The base class is torn down
  // last, after the pool buffers and cached strings are released.
  void TearDown() override {
    FreeChangeLog();
    FreeFavorites();
    FavoritesChanged = 1;
    RecoverDefaults = 0;
    FormHistoryClear();
    for (VARIABLE_CACHE_ENTRY &Entry : Entry_) {
      DxeFreePool(Entry.Buffer);
    }
    Entry_.clear();
    ReleaseHiiStringCaches();
    EngineHiiHandle = nullptr;
    SessionTest::TearDown();
  }
  // The copy of the cache the setup keeps at entry.
  void KeepEntryCopy() {
    // Frees the former copy first, so that a test can call this again midway to move the baseline.
    for (VARIABLE_CACHE_ENTRY &Entry : Entry_) {
      DxeFreePool(Entry.Buffer);
    }
    // Value-initialised entries: a variable without a buffer keeps a null pointer and size 0, and
    // the indexes still match those of gVariableCache.
    Entry_.assign(gVariableCacheCount, VARIABLE_CACHE_ENTRY{});
    for (UINTN Index = 0; Index < gVariableCacheCount; Index++) {
      if (gVariableCache[Index].Buffer != nullptr) {
        // A buffer of its own, not a shared pointer: otherwise a later Set would change the
        // baseline as well and no difference would ever show.
        Entry_[Index].Buffer = (UINT8 *)DxeAllocatePool((UINTN)gVariableCache[Index].Size);
        std::memcpy(Entry_[Index].Buffer, gVariableCache[Index].Buffer, (size_t)gVariableCache[Index].Size);
        Entry_[Index].Size = gVariableCache[Index].Size;
      }
    }
  }
  // Writes to the cache only. The ASSERT returns from this helper and not from the calling test,
  // which then runs on after a failure.
  void Set(UINT16 Offset, std::vector<uint8_t> Bytes) {
    ASSERT_EQ(SetVariableValue(Variable_, Offset, (UINT32)Bytes.size(), Bytes.data()), EFI_SUCCESS);
  }
  // Rebuilds the log as well as returning it, so some tests call it only for that effect before a
  // write or a save. The texts are copied out, as the global lines do not outlast the next build.
  std::vector<std::u16string> Lines() {
    BuildChangeLogFrom(Entry_.data(), Entry_.size());
    std::vector<std::u16string> Result;
    for (UINTN Index = 0; Index < ChangeLineCount; Index++) {
      Result.push_back(ChangeLines[Index]);
    }
    return Result;
  }
  // Asks for the size with no buffer first, then reads. An absent variable gives an empty vector,
  // not an error; where absence itself is the point, the tests use Exists.
  std::vector<uint8_t> Stored(const char16_t *Name) {
    UINTN Size = 0;
    if (Fw().variables().Get(Name, &gBoardFlagsVariableGuid, nullptr, &Size, nullptr) != EFI_BUFFER_TOO_SMALL) {
      return {};
    }
    std::vector<uint8_t> Data(Size);
    Fw().variables().Get(Name, &gBoardFlagsVariableGuid, nullptr, &Size, Data.data());
    return Data;
  }
  bool Exists(const char16_t *Name) {
    UINTN Size = 0;
    EFI_STATUS Status = Fw().variables().Get(Name, &gBoardFlagsVariableGuid, nullptr, &Size, nullptr);
    return Status == EFI_BUFFER_TOO_SMALL || Status == EFI_SUCCESS;
  }
  // The question must be in the parsed forms, since the lookup's result is used unchecked.
  PAGE_INFO *PageOf(UINT16 QuestionId) { return TablePage(Question(QuestionId)->PageId); }

  UINT32 Variable_ = 0;
  std::vector<VARIABLE_CACHE_ENTRY> Entry_;
};

// Low byte first and with the two-byte terminator: "Bob" becomes 8 bytes. Joined results therefore
// have the layout of the stored log.
std::vector<uint8_t> Utf16Bytes(const std::u16string &Text) {
  std::vector<uint8_t> Bytes;
  for (char16_t C : Text) {
    Bytes.push_back((uint8_t)C);
    Bytes.push_back((uint8_t)(C >> 8));
  }
  Bytes.push_back(0);
  Bytes.push_back(0);
  return Bytes;
}

TEST_F(AdvancedDataTest, ControlsAreNamedByOrdinalAndExtensionKeyStableAcrossParses) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(2), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 8, "Id");
  B.Form(1, 1);
  B.Numeric(Q(1, 1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1, true);
  ExtensionKey(B, 0x4321);
  B.Close();
  // The text takes a number too, which is why the second numeric is 3 and not 2.
  B.Text(1);
  B.Numeric(Q(1, 2, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  B.Close();
  B.Close();
  std::vector<std::vector<UINT16>> Seen;
  for (int Parse = 0; Parse < 2; Parse++) {
    ParsedFormset &F = this->Parse(B);
    std::vector<UINT16> Identities;
    Finish();
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *P = TablePage(PageId);
      // The tables may hold other pages, so only those of the handle just parsed are collected.
      if (P == nullptr || P->HiiHandle != F.HiiHandle) {
        continue;
      }
      for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
        CONTROL_INFO *C = TablePageControl(P, Index);
        Identities.push_back(C->Ordinal);
        Identities.push_back(C->ExtensionKey);
      }
    }
    Seen.push_back(Identities);
  }
  EXPECT_EQ(Seen[0], (std::vector<UINT16>{1, 0x4321, 2, 0, 3, 0})) << "running numbers from 1, the key of its scope";
  EXPECT_EQ(Seen[0], Seen[1]) << "a second parse of the same package names the same controls";
}

TEST_F(AdvancedDataTest, ChangeLinesOfEachKindOfSetting) {
  struct Case {
    const char *Name;
    UINT16 Offset;
    std::vector<uint8_t> Bytes;
    std::vector<std::u16string> Lines;
  } Cases[] = {
      {"one-of, prompt without its blanks, once for two questions", oMode, {1},
       {u"Operating Mode [Off]->[On]"}},
      {"hexadecimal numeric", oRatio, {0x20, 0}, {u"Ratio [0]->[20]"}},
      {"string", oOwner, Utf16Bytes(u"Bob"), {u"Owner []->[Bob]"}},
      {"checkbox", oTurbo, {1}, {u"Turbo [Disabled]->[Enabled]"}},
      {"colour escapes stripped", oColour, {1}, {u"Colour [Red]->[Blue]"}},
      {"suppressed and grayed questions are not compared", oHidden, {7, 7}, {}},
      {"a question behind a submenu", oLevel, {0x34, 0x12}, {u"Level [0]->[4660]"}},
  };
  // Starting again from zeros leaves one write per case as the sole difference from the entry
  // copy. For the suppressed and grayed pair, {7, 7} at offset 14 changes both bytes and still no
  // line may appear.
  for (const Case &C : Cases) {
    SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
    Set(C.Offset, C.Bytes);
    EXPECT_EQ(Lines(), C.Lines) << C.Name;
  }
  // With the baseline moved to 0x10, the old value in the line must come from the entry copy and
  // not from zero.
  SetCache(Variable_, std::vector<uint8_t>(kStoreSize, 0));
  Set(oRatio, {0x10, 0});
  KeepEntryCopy();
  Set(oRatio, {0x20, 0});
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Ratio [10]->[20]"}));
  Set(oMode, {2});
  Set(oMode, {0});
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Ratio [10]->[20]"})) << "changed and changed back: no line";
}

TEST_F(AdvancedDataTest, TheLogIsAStampAndTheLinesEachEndedByNul) {
  EFI_TIME Time = {};
  Time.Year = 2024;
  Time.Month = 3;
  Time.Day = 7;
  Time.Hour = 8;
  Time.Minute = 5;
  Time.Second = 9;
  ASSERT_EQ(Fw().rtc().SetTime(&Time), EFI_SUCCESS);

  // No change: the no-changes line, nothing written, the old log kept.
  Fw().variables().Put(u"BiosEventLog", gBoardFlagsVariableGuid, 7, Utf16Bytes(u"[old]"));
  EXPECT_EQ(Lines(), std::vector<std::u16string>{});
  EXPECT_EQ(std::u16string(ChangeLogBuffer), NO_CHANGES_TEXT);
  EXPECT_EQ(WriteChangeLog(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BiosEventLog"), Utf16Bytes(u"[old]"));

  // A review, Cancel, one more change, the review again: both once, one stamp.
  Set(oMode, {1});
  Lines();
  Set(oTurbo, {1});
  Lines();
  ASSERT_EQ(WriteChangeLog(), EFI_SUCCESS);
  // The expected bytes are the terminated lines end to end with no extra NUL after the last, so a
  // reader has only the variable's size to tell where the log stops.
  std::vector<uint8_t> Expected;
  for (const char16_t *Line :
       {u"[2024/03/07 08:05:09]", u"Operating Mode [Off]->[On]", u"Turbo [Disabled]->[Enabled]"}) {
    std::vector<uint8_t> Bytes = Utf16Bytes(Line);
    Expected.insert(Expected.end(), Bytes.begin(), Bytes.end());
  }
  EXPECT_EQ(Stored(u"BiosEventLog"), Expected);
  EXPECT_EQ(ChangeLogBuffer, nullptr) << "freed once written";

  UINTN Count = 0;
  CHAR16 **Shown = ReadLastModifiedLines(&Count);
  ASSERT_EQ(Count, 3u);
  EXPECT_EQ(std::u16string(Shown[0]), u"[2024/03/07 08:05:09]");
  EXPECT_EQ(std::u16string(Shown[2]), u"Turbo [Disabled]->[Enabled]");
  // The array from ReadLastModifiedLines belongs to the caller and is released with the count it
  // came with.
  FreeTextArray(Shown, Count);
}

TEST_F(AdvancedDataTest, AFailedSaveWritesNeitherLogNorFavourites) {
  ASSERT_EQ(LoadFavorites(), EFI_SUCCESS);
  // A favourite and a changed setting are both pending before the refused save, so the absence of
  // both variables afterwards is due to the failure and not to having nothing to write.
  ASSERT_EQ(AddFavoriteControl(Question(kLevel)), EFI_SUCCESS);
  Set(oMode, {1});
  Lines();
  Driver().RouteStatus = EFI_DEVICE_ERROR;  // the driver refuses the settings
  // The engine reports the failure in a box; Enter closes it.
  Fw().console().InstallOutput();
  Fw().console().Input().Install();
  Fw().console().Input().Press(host::KeyStroke::Enter(), 1000);
  EXPECT_TRUE(EFI_ERROR(SaveSettingsWithLog()));
  EXPECT_FALSE(Exists(u"BiosEventLog"));
  EXPECT_FALSE(Exists(u"MyFav"));

  // Nothing is added or changed again before the retry: the one favourite survived the failure, so
  // MyFav holds exactly one entry.
  Driver().RouteStatus = EFI_SUCCESS;
  EXPECT_EQ(SaveSettingsWithLog(), EFI_SUCCESS);
  EXPECT_TRUE(Exists(u"BiosEventLog"));
  EXPECT_EQ(Stored(u"MyFav").size(), sizeof(FAVORITE_ENTRY));
}

// In the odd-size case the lone 'c' is half a character and is dropped, leaving "b" with no
// terminator, yet it still counts as a line. A single byte holds no whole character and so reads
// like an empty log.
TEST_F(AdvancedDataTest, StoredLogsAreReadWithinTheirSize) {
  struct Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    std::vector<std::u16string> Lines;
  } Cases[] = {
      {"absent or empty", {}, {NO_CHANGES_TEXT}},
      {"two lines", {'a', 0, 0, 0, 'b', 0, 0, 0}, {u"a", u"b"}},
      {"odd size", {'a', 0, 0, 0, 'b', 0, 'c'}, {u"a", u"b"}},
      {"last line without NUL", {'a', 0, 0, 0, 'b', 0, 'c', 0}, {u"a", u"bc"}},
      {"a single byte", {'x'}, {NO_CHANGES_TEXT}},
  };
  for (const Case &C : Cases) {
    // A copy of exactly the stored size, so that a read past it is seen.
    std::vector<uint8_t> Bytes = C.Bytes;
    UINT8 *Exact = Bytes.empty() ? nullptr : (UINT8 *)DxeAllocatePool(Bytes.size());
    if (Exact != nullptr) {
      std::memcpy(Exact, Bytes.data(), Bytes.size());
    }
    UINTN Count = 0;
    CHAR16 **Parsed = ParseChangeLogText(Exact, Bytes.size(), &Count);
    std::vector<std::u16string> Got;
    for (UINTN Index = 0; Index < Count; Index++) {
      Got.push_back(Parsed[Index]);
    }
    EXPECT_EQ(Got, C.Lines) << C.Name;
    FreeTextArray(Parsed, Count);
    DxeFreePool(Exact);
  }
}

TEST_F(AdvancedDataTest, LongLinesAreCutToTheLineBuffer) {
  CONTROL_INFO *Turbo = Question(kTurbo);
  std::u16string Long(120, u'x');
  ASSERT_EQ(HiiSetStringAllLanguages(Turbo->HiiHandle, tTurbo, (const CHAR16 *)Long.c_str()), EFI_SUCCESS);
  Set(oTurbo, {1});
  std::vector<std::u16string> Got = Lines();
  ASSERT_EQ(Got.size(), 1u);
  // The 120-character prompt alone fills the line, so the values after it are lost and only x's
  // remain; one place is kept for the terminator.
  EXPECT_EQ(Got[0], Long.substr(0, CHANGE_LINE_CHARS - 1));
  CHAR16 Text[8] = u"  ab";
  EXPECT_EQ(TrimLeadingBlanks(Text, 4), 2u);
  EXPECT_EQ(std::u16string(Text), u"ab");
}

TEST_F(AdvancedDataTest, FormattedStringsAreCutAndStoredInEveryLanguage) {
  EFI_HII_HANDLE Handle = Question(kMode)->HiiHandle;
  std::u16string Long(1500, u'y');
  ASSERT_EQ(SetHiiStringFormatted(Handle, tMode, u"%s", (const CHAR16 *)Long.c_str()), EFI_SUCCESS);
  // One call has to set both languages, so each is read back by name. GetHiiString hands out a
  // pool buffer that the caller frees.
  for (const char16_t *Language : {u"en-US", u"fr-FR"}) {
    CHAR16 *Text = GetHiiString(Handle, tMode, (const CHAR16 *)Language);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(std::u16string(Text), Long.substr(0, 1023)) << "1023 characters and the terminator";
    DxeFreePool(Text);
  }
  // A board text goes in through "%s": its own conversions stay text.
  ASSERT_EQ(SetHiiStringFormatted(Handle, tMode, u"%s", u"100%d MHz"), EFI_SUCCESS);
  CHAR16 *Text = GetHiiString(Handle, tMode, (const CHAR16 *)u"fr-FR");
  EXPECT_EQ(std::u16string(Text), u"100%d MHz");
  DxeFreePool(Text);
}

TEST_F(AdvancedDataTest, FavouritesAddRemoveAndRefuseBeyondTheirRoom) {
  ASSERT_EQ(LoadFavorites(), EFI_SUCCESS);
  EXPECT_EQ(FavoriteCapacity, (UINTN)FAVORITES_EXTRA_ROOM) << "no MyFav: room for 100";
  CONTROL_INFO *Level = Question(kLevel);
  CONTROL_INFO *Ratio = Question(kRatio);
  // Cleared first, so that the 1 seen below can only come from the add.
  FavoritesChanged = 0;
  EXPECT_EQ(AddFavoriteControl(Level), EFI_SUCCESS);
  EXPECT_EQ(FavoritesChanged, 1);
  EXPECT_EQ(AddFavoriteControl(Level), EFI_ALREADY_STARTED) << "twice: one entry";
  EXPECT_EQ(AddFavoriteControl(Ratio), EFI_SUCCESS);
  ASSERT_EQ(FavoriteCount, 2u);
  EXPECT_EQ(FavoriteEntries[0].FormId, 10009);
  EXPECT_EQ(FavoriteEntries[0].Ordinal, Level->Ordinal);
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[0]), Level);
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[1]), Ratio);
  // No control on form 10009 has the ordinal 999, so the lookup finds nothing although the form
  // exists.
  FAVORITE_ENTRY Gone = {999, 0, 10009};
  EXPECT_EQ(FindFavoriteControl(&Gone), nullptr);

  EXPECT_TRUE(RemoveFavoriteControl(Level));
  EXPECT_FALSE(RemoveFavoriteControl(Level));
  ASSERT_EQ(FavoriteCount, 1u);
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[0]), Ratio) << "the later entries move up";

  // Fill the room with entries of other identities: the next add is refused.
  while (FavoriteCount < FavoriteCapacity) {
    // Written straight into the array, which is sound only while the count is below the capacity.
    // The ordinals start at 1001 on form 10014, so none matches Level on 10009 and the refusal
    // below is for lack of room, not for a duplicate.
    FavoriteEntries[FavoriteCount] = {(UINT16)(1000 + FavoriteCount), 0, 10014};
    FavoriteCount++;
  }
  // Comparing the last entry afterwards shows that the refused add did not overwrite it.
  FAVORITE_ENTRY Before = FavoriteEntries[FavoriteCapacity - 1];
  EXPECT_EQ(AddFavoriteControl(Level), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(FavoriteCount, FavoriteCapacity);
  EXPECT_EQ(std::memcmp(&FavoriteEntries[FavoriteCapacity - 1], &Before, sizeof(Before)), 0);
}

TEST_F(AdvancedDataTest, FavouritesPersistAcrossAReboot) {
  ASSERT_EQ(LoadFavorites(), EFI_SUCCESS);
  ASSERT_EQ(AddFavoriteControl(Question(kOnThird)), EFI_SUCCESS);
  ASSERT_EQ(AddFavoriteControl(Question(kLevel)), EFI_SUCCESS);
  ASSERT_EQ(SaveFavorites(), EFI_SUCCESS);
  std::vector<uint8_t> Bytes = Stored(u"MyFav");
  // Two entries of three 16-bit fields, 6 bytes each. The form id is the third field, hence bytes
  // 4 and 5 of the first entry and 10 and 11 of the second.
  ASSERT_EQ(Bytes.size(), 12u);
  EXPECT_EQ(Bytes[4] | Bytes[5] << 8, 10014) << "{ordinal, key, form id}, little-endian";
  EXPECT_EQ(Bytes[10] | Bytes[11] << 8, 10009);

  Fw().variables().Reboot();
  FreeFavorites();
  // A trailing partial entry of a runtime-written value is ignored.
  Bytes.push_back(0x77);
  Fw().variables().Put(u"MyFav", gBoardFlagsVariableGuid, 7, Bytes);
  ASSERT_EQ(LoadFavorites(), EFI_SUCCESS);
  ASSERT_EQ(FavoriteCount, 2u);
  EXPECT_EQ(FavoriteCapacity, 2u + FAVORITES_EXTRA_ROOM);
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[0]), Question(kOnThird));
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[1]), Question(kLevel));
}

TEST_F(AdvancedDataTest, DefaultFavouritesComeOnlyTheFirstTimeAndOnRecover) {
  // No MyFav, no CheckFavDelAll: the defaults whose prompts exist.
  EXPECT_TRUE(FavoriteDefaultsWanted());
  BuildDefaultFavorites();
  EXPECT_EQ(MyFavReadState, MYFAV_ABSENT);
  ASSERT_EQ(FavoriteCount, 2u) << "(412, 10009) and (38, 10014) are on the forms, the others not";
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[0]), Question(kDefaultA));
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[1]), Question(kDefaultB));

  // Delete All and a confirmed save: an empty MyFav and the flag set.
  RemoveAllFavorites();
  ASSERT_EQ(SetFavoritesDeleteAll(1), EFI_SUCCESS);
  SaveFavorites();
  EXPECT_FALSE(FavoriteDefaultsWanted()) << "the next entry puts in no defaults";

  // MyFav present: the defaults are not put in again, unless recovered.
  FreeFavorites();
  // One entry: ordinal 1, key 0, and form id 0x2719, which is 10009.
  Fw().variables().Put(u"MyFav", gBoardFlagsVariableGuid, 7, {1, 0, 0, 0, 0x19, 0x27});
  ASSERT_EQ(LoadFavorites(), EFI_SUCCESS);
  BuildDefaultFavorites();
  EXPECT_EQ(MyFavReadState, MYFAV_PRESENT);
  EXPECT_EQ(FavoriteCount, 1u);
  RemoveAllFavorites();
  // Overrides the stored MyFav for this one build. It is reset at once, so that the check at the
  // end sees the flag variable alone.
  RecoverDefaults = 1;
  BuildDefaultFavorites();
  RecoverDefaults = 0;
  ASSERT_EQ(SetFavoritesDeleteAll(0), EFI_SUCCESS);
  ASSERT_EQ(FavoriteCount, 2u);
  EXPECT_EQ(FindFavoriteControl(&FavoriteEntries[0]), Question(kDefaultA));
  EXPECT_TRUE(FavoriteDefaultsWanted());
}

// The tree as text: one line per item, indented by its depth.
struct TreeText {
  std::vector<std::string> Lines;
  // A parent handle is not a pointer here but the depth of its children, with null as the root's
  // 0.
  int Depth(VOID *Parent) { return Parent == nullptr ? 0 : (int)(intptr_t)Parent; }
};

// Gives the next depth back as the handle for the children. It is at least 1, so it cannot be
// mistaken for the null root: the submenu at depth 0 returns 1 and its Level is indented by two
// blanks, while Third Settings returns 2 and On Third gets four.
VOID *AddTreeLine(VOID *Context, VOID *Parent, const TREE_MAP_ITEM *Item) {
  TreeText *Tree = (TreeText *)Context;
  int Depth = Tree->Depth(Parent);
  Tree->Lines.push_back(std::string(2 * Depth, ' ') + std::to_string(Item->Control->QuestionId) +
                        (Item->HasChildren ? "+" : ""));
  return (VOID *)(intptr_t)(Depth + 1);
}

TEST_F(AdvancedDataTest, TreeMapListsSettingsAndSubmenusWithoutLoopingOnCycles) {
  TreeText Tree;
  BuildTreeItems(nullptr, FindMainPageOfForm(FORM_MENU), AddTreeLine, &Tree);
  auto Id = [](UINT16 Question) { return std::to_string(Question); };
  // The order is depth first: Default A follows the third form's items because its question comes
  // after that link on form 10009. A "+" marks only the links that were expanded. The repeated
  // one-of keeps its own item here, although the change log merges it.
  std::vector<std::string> Expected = {
      Id(kMode), Id(kRatio), Id(kOwner), Id(kTurbo), Id(kModeAgain), Id(kColour),
      // The question behind a constant TRUE suppress-if is left out; the
      // grayed one stays.
      Id(kGrayed), Id(kToSub) + "+",
      "  " + Id(kLevel),
      // The link back to the menu is listed but not expanded again.
      "  " + Id(kBackToMain),
      "  " + Id(kTreeListed), "  " + Id(kToThird) + "+",
      "    " + Id(kOnThird), "    " + Id(kDefaultB), "    " + Id(kBackToMain + 0x100),
      "  " + Id(kDefaultA),
  };
  EXPECT_EQ(Tree.Lines, Expected);
  UINT16 Menu = FindMainPageOfForm(FORM_MENU)->PageId;
  EXPECT_TRUE(IsTreeMapTopPage(FindMainPageOfForm(10009), Menu));
  EXPECT_FALSE(IsTreeMapTopPage(FindMainPageOfForm(10014), Menu)) << "its parent is not the menu";
}

// Lets FormBackTarget accept each visited page, so that the history alone decides the target.
BOOLEAN EveryPageExists(UINT16) { return TRUE; }

TEST_F(AdvancedDataTest, HistoryReturnsThroughTheVisitedPagesAndCutsBackOnARevisit) {
  // Page ids are given out by the parse, so they are looked up through a question known to be on
  // each form.
  UINT16 A = PageOf(kMode)->PageId;
  UINT16 B = PageOf(kLevel)->PageId;
  UINT16 C = PageOf(kOnThird)->PageId;
  // A -> B -> C, Back, Back.
  FormHistoryPush(A, B);
  FormHistoryPush(B, C);
  EXPECT_EQ(FormBackTarget(C, EveryPageExists), B);
  EXPECT_EQ(FormBackTarget(B, EveryPageExists), A);
  // Each Back used up one entry, and the emptied history is a null pointer.
  EXPECT_EQ(FormPageHistory, nullptr);

  // A -> B -> C, then C -> A by a submenu: the history is cut back to before
  // A, so Back from A opens A's parent.
  FormHistoryPush(A, B);
  FormHistoryPush(B, C);
  FormHistoryPush(C, A);
  EXPECT_EQ(FormPageHistory, nullptr);
  EXPECT_EQ(FormBackTarget(A, EveryPageExists), TablePage(A)->ParentPageId);

  // No entry of the page's tab: the parent page.
  FormHistoryPush(A, B);
  // With a check that rejects each page, the recorded A and B are passed over and the parent is
  // used instead.
  EXPECT_EQ(FormBackTarget(C, [](UINT16) -> BOOLEAN { return FALSE; }), TablePage(C)->ParentPageId);
  // From 10014 the climb reaches 10009, whose parent is the menu, and stops there. Starting on
  // 10009 it stays where it is.
  EXPECT_EQ(GetTabFormId(C), 10009) << "the climb stops below page 1";
  EXPECT_EQ(GetTabFormId(B), 10009);
}

}  // namespace
}  // namespace testing_support
