// The settings text of the KOVO User Profile page over parsed formsets: the
// lines of the menu page and of the change-log page with their reference
// pages, the skipped pages and hidden questions, a cycle of references that
// ends, and the text's byte-order mark, time stamp and line ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/rt/RealTimeClock.h"
#include "tools/profile/UserProfile.h"
#include "uefi/HiiIfr.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

const EFI_GUID kMainFormset = {0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
const EFI_GUID kChangeLogFormset = {0xB04535E3, 0x3004, 0x4946, {0x9E, 0xB7, 0x14, 0x94, 0x28, 0x98, 0x30, 0x53}};

// The ids start at 1 because 0 stands for no string in HII. Each one needs an entry in the map in
// Publish.
enum : EFI_STRING_ID {
  sTitle = 1, sMode, sOff, sOn, sTurbo, sRatio, sLevel, sOwner, sHidden, sAdvanced, sLoopA, sLoopB, sLoopC, sDeep,
  sLogged, sLink
};

// Store 0 is passed for references, which keep no value. Other questions use store 1 unless told
// otherwise.
host::IfrQuestion Q(EFI_STRING_ID Prompt, EFI_QUESTION_ID Id, UINT16 Offset, EFI_VARSTORE_ID Store = 1) {
  host::IfrQuestion Question;
  Question.Prompt = Prompt;
  Question.QuestionId = Id;
  Question.VarStoreId = Store;
  Question.VarStoreInfo = Offset;
  return Question;
}

class SettingsTextTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
    ASSERT_EQ(gHiiDatabase->NewPackageList(gHiiDatabase, (EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Own_),
              EFI_SUCCESS);
    EngineHiiHandle = Own_;
    UseVariables();
  }
  void TearDown() override {
    gHiiDatabase->RemovePackageList(gHiiDatabase, Own_);
    EngineHiiHandle = nullptr;
    VarsTest::TearDown();
  }
  void Publish(const host::IfrBuilder &Builder, uint8_t Tag) {
    std::vector<uint8_t> Package = Builder.FormPackage();
    // The spaces before Mode and after Owner, and the escape sequences around On, are there on
    // purpose: the text must show "Mode [On]" and "Owner [Bob]" without them.
    std::map<EFI_STRING_ID, std::u16string> Strings = {
        {sTitle, u"Test"},     {sMode, u"   Mode"},   {sOff, u"Off"},         {sOn, u"\x1b[32mOn\x1b[0m"},
        {sTurbo, u"Turbo"},    {sRatio, u"Ratio"},    {sLevel, u"Level"},     {sOwner, u"Owner  "},
        {sHidden, u"Hidden"},  {sAdvanced, u"Adv"},   {sLoopA, u"Loop A"},    {sLoopB, u"Loop B"},
        {sLoopC, u"Loop C"},   {sDeep, u"Deep"},      {sLogged, u"Logged"},   {sLink, u"Link"}};
    std::vector<uint8_t> List = host::IfrBuilder::PackageList(
        TestGuid(Tag), {Package, host::IfrBuilder::StringPackage("en-US", Strings)});
    EFI_HII_HANDLE Handle = Driver().Publish(List);
    ASSERT_NE(Handle, nullptr);
    ParsePublished(Handle, Package);
  }
  // The control of the last formset whose opcode sits at Offset, with its
  // value set.
  void SetValue(size_t Offset, UINT16 Start, const std::vector<uint8_t> &Bytes) {
    CONTROL_INFO *Control = ControlAt(Offset);
    ASSERT_NE(Control, nullptr);
    // Start is an offset in the control's whole variable and not in the control. Any control of a
    // store can thus set any byte of it.
    ASSERT_EQ(SetVariableValue(Control->VariableIndex, Start, (UINT32)Bytes.size(), (VOID *)Bytes.data()),
              EFI_SUCCESS);
  }
  std::string Built(UINTN *Lines) {
    CHAR16 *Text = nullptr;
    UINTN Size = 0;
    EXPECT_EQ(SettingsTextBuild(&Text, &Size, Lines), EFI_SUCCESS);
    // The size comes back in bytes, and a CHAR16 has two, so half of it is the number of
    // characters.
    std::u16string Copy(Text, Size / 2);
    DxeFreePool(Text);
    EXPECT_FALSE(Copy.empty());
    std::string Ascii = Copy.empty() || Copy[0] != 0xFEFF ? "" : "<BOM>";
    // The mark is skipped only if it was found. Each character is cut to its low byte, which loses
    // nothing as long as the text is ASCII.
    for (char16_t Char : Copy.substr(Ascii.empty() ? 0 : 1)) Ascii += (char)Char;
    return Ascii;
  }

  EFI_HII_HANDLE Own_ = nullptr;
};

TEST_F(SettingsTextTest, TheTwoPagesAndTheirReferencesGiveOneLineASetting) {
  host::IfrBuilder Main;
  Main.FormSet(kMainFormset, sTitle, sTitle);
  Main.VarstoreEfi(1, TestGuid(0xE1), 7, 32, "Store");
  Main.Form(10001, sTitle);
  size_t Mode = Main.OneOf(Q(sMode, 0x10, 0), EFI_IFR_TYPE_NUM_SIZE_8);
  Main.OneOfOption(sOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0);
  Main.OneOfOption(sOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  Main.Close();
  size_t Turbo = Main.Checkbox(Q(sTurbo, 0x11, 1), 0);
  // The flag 0x20 asks for hexadecimal display, so the value 0x2A must come out as 2a and not as
  // 42.
  size_t Ratio = Main.Numeric(Q(sRatio, 0x12, 2), EFI_IFR_TYPE_NUM_SIZE_8 | 0x20, 0, 255, 1);
  Main.Numeric(Q(sLevel, 0x13, 3), EFI_IFR_TYPE_NUM_SIZE_16, 0, 1000, 1);
  size_t Owner = Main.String(Q(sOwner, 0x14, 8), 0, 6);
  // The condition is constantly true, so the question inside it is hidden and must give no line.
  Main.SuppressIf();
  Main.Expr().True();
  Main.Numeric(Q(sHidden, 0x15, 20), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  Main.Close();
  Main.Ref(Q(sAdvanced, 0x16, 0, 0), 10002);
  Main.Ref(Q(sLink, 0x17, 0, 0), 20);
  Main.Close();
  // A skipped page.
  Main.Form(10002, sAdvanced);
  // The page is reached through a reference from form 10001, yet its question must not appear in
  // the text.
  Main.Numeric(Q(sHidden, 0x20, 21), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  Main.Close();
  // 20 -> 21 -> 22 -> 20.
  Main.Form(20, sLoopA);
  Main.Ref(Q(sLoopB, 0x30, 0, 0), 21);
  Main.Close();
  Main.Form(21, sLoopB);
  Main.Ref(Q(sLoopC, 0x31, 0, 0), 22);
  Main.Close();
  Main.Form(22, sLoopC);
  Main.Numeric(Q(sDeep, 0x32, 22), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  // This reference closes the circle. Form 20 has to be recognised as already visited, or the walk
  // would never end and Deep would be listed again and again.
  Main.Ref(Q(sLoopA, 0x33, 0, 0), 20);
  Main.Close();
  Main.Close();
  // The change-log formset in the same package.
  Main.FormSet(kChangeLogFormset, sTitle, sTitle);
  Main.VarstoreEfi(2, TestGuid(0xE2), 7, 4, "LogStore");
  Main.Form(0x7000, sLogged);
  size_t Logged = Main.Numeric(Q(sLogged, 0x40, 0, 2), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  Main.Close();
  Main.Close();
  Publish(Main, 1);
  SetValue(Mode, 0, {1});
  SetValue(Turbo, 1, {1});
  SetValue(Ratio, 2, {0x2A});
  // Level is set through Ratio's variable, since both lie in store 1. The bytes F4 01 at offset 3
  // are 0x01F4, shown as 500.
  SetValue(Ratio, 3, {0xF4, 0x01});
  SetValue(Owner, 8, {'B', 0, 'o', 0, 'b', 0});
  // Offset 22 is the byte of Deep, set through Ratio in the same way.
  SetValue(Ratio, 22, {7});
  SetValue(Logged, 0, {3});

  EFI_TIME Time{};
  Time.Year = 2024;
  Time.Month = 2;
  Time.Day = 9;
  Time.Hour = 13;
  Time.Minute = 5;
  Time.Second = 7;
  // The clock is set right before the text is built, which fixes the time stamp. The single-digit
  // values check that month, day, minute and second are padded to two digits.
  ASSERT_EQ(Fw().rtc().SetTime(&Time), EFI_SUCCESS);
  UINTN Lines = 0;
  EXPECT_EQ(Built(&Lines),
            "<BOM>[2024/02/09 13:05:07]\r\n"
            "Mode [On]\r\n"
            "Turbo [Enabled]\r\n"
            "Ratio [2a]\r\n"
            "Level [500]\r\n"
            "Owner [Bob]\r\n"
            "Deep [7]\r\n"
            "Logged [3]\r\n");
  // Only the seven settings count, not the time stamp.
  EXPECT_EQ(Lines, 7u);
}

TEST_F(SettingsTextTest, WithoutSettingsTheTextSaysSoAndCountsNoLine) {
  // The count starts at 9, so the 0 expected below proves that the call sets it even when there is
  // nothing to list.
  UINTN Lines = 9;
  // Built would put <BOM> in front if the mark were there, so this text comes without a mark and
  // without a time stamp.
  EXPECT_EQ(Built(&Lines), "You have not made any changes to the BIOS settings.");
  EXPECT_EQ(Lines, 0u);
}

}  // namespace
}  // namespace testing_support
