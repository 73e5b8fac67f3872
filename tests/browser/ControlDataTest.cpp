// Control data: engine-kept variables, dates and times, value refresh,
// defaults caches, REF targets and strings in every language.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/BrowserTest.h"
#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "host/devpath/DevicePathToText.h"
#include "host/rt/RealTimeClock.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset, uint8_t Flags = 0) {
  host::IfrQuestion Question;
  Question.Prompt = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = 1;
  Question.VarStoreInfo = Offset;
  Question.Flags = Flags;
  return Question;
}

class ControlDataTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    ReserveEngineVariables();
  }
};

TEST_F(ControlDataTest, EngineKeptVariables) {
  VARIABLE_INFO Efi = {};
  Efi.Flags = VARIABLE_FLAG_EFI;
  VARIABLE_INFO Buffer = {};
  struct Case {
    UINT32 Index;
    const VARIABLE_INFO *Variable;
    BOOLEAN Kept;
  } Cases[] = {{0, &Buffer, FALSE}, {1, &Buffer, TRUE},  {15, &Buffer, TRUE}, {16, &Buffer, FALSE},
               {22, &Buffer, TRUE}, {26, &Buffer, FALSE}, {47, &Buffer, TRUE}, {54, &Buffer, TRUE},
               {55, &Buffer, FALSE}, {16, &Efi, TRUE}};
  for (const Case &C : Cases) {
    EXPECT_EQ(IsSpecialVariable(C.Index, C.Variable), C.Kept) << C.Index;
  }
}

TEST_F(ControlDataTest, DateInAVarstoreKeepsStoredFieldsInRange) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 16, "Setup");
  B.Form(1, 1);
  size_t Date = B.Date(Q(1, 4), QF_DATE_STORAGE_NORMAL);
  size_t Clock = B.Date(Q(2, 0), QF_DATE_STORAGE_TIME);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *Control = ControlAt(F, Date);
  struct Case {
    UINT8 StoredMonth;
    UINT8 GivenMonth;
    UINT8 Month;
  } Cases[] = {{7, 13, 7}, {0, 13, 0}, {14, 13, 1}, {7, 12, 12}};
  for (const Case &C : Cases) {
    UINT8 Stored[4] = {0xE3, 0x07, C.StoredMonth, 40};
    SetVariableValue(Control->VariableIndex, 4, 4, Stored);
    EFI_TIME Time = {};
    Time.Year = 2030;
    Time.Month = C.GivenMonth;
    Time.Day = 35;
    ASSERT_EQ(WriteDateTimeValue(Control, &Time), EFI_SUCCESS);
    EFI_TIME Read = {};
    ASSERT_EQ(ReadDateTimeValue(Control, &Read), EFI_SUCCESS);
    EXPECT_EQ(Read.Year, 2030);
    EXPECT_EQ(Read.Month, C.Month) << (int)C.StoredMonth;
    EXPECT_EQ(Read.Day, 1);  // stored 40 is out of range too
  }
  // Kept in the clock: the platform refuses February 30.
  EFI_TIME Bad = {};
  Bad.Year = 2023;
  Bad.Month = 2;
  Bad.Day = 30;
  EXPECT_EQ(WriteDateTimeValue(ControlAt(F, Clock), &Bad), EFI_INVALID_PARAMETER);
  Bad.Day = 28;
  EXPECT_EQ(WriteDateTimeValue(ControlAt(F, Clock), &Bad), EFI_SUCCESS);
  EFI_TIME Now = {};
  ASSERT_EQ(ReadDateTimeValue(ControlAt(F, Clock), &Now), EFI_SUCCESS);
  EXPECT_EQ(Now.Month, 2);
  EXPECT_EQ(Now.Day, 28);
}

TEST_F(ControlDataTest, RefreshFromTheStore) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 16, "Setup");
  B.Form(1, 1);
  size_t Plain = B.OneOf(Q(1, 2), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(1, 0, 0, 0);
  B.Close();
  size_t Interactive = B.OneOf(Q(2, 3, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(1, 0, 0, 0);
  B.Close();
  size_t Clock = B.Time(Q(3, 8), QF_DATE_STORAGE_TIME);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  std::vector<uint8_t> &Store = Driver().Buffer(kTestVarstoreGuid, u"Setup");
  Store.assign(16, 0);
  Store[2] = 9;
  Store[3] = 4;
  CONTROL_INFO *First = ControlAt(F, Plain);
  UINT8 Four = 4;
  SetVariableValue(First->VariableIndex, 3, 1, &Four);  // equal for the second one
  ASSERT_EQ(RefreshControlValue(First), EFI_SUCCESS);
  EXPECT_EQ(Cache(First->VariableIndex)[2], 9);
  EXPECT_TRUE(Driver().Callbacks.empty());
  ASSERT_EQ(RefreshControlValue(ControlAt(F, Interactive)), EFI_SUCCESS);
  ASSERT_EQ(Driver().Callbacks.size(), 1u);
  EXPECT_EQ(Driver().Callbacks[0].Action, (EFI_BROWSER_ACTION)EFI_BROWSER_ACTION_RETRIEVE);
  EXPECT_EQ(Driver().Callbacks[0].QuestionId, 2);
  std::vector<uint8_t> Before = Cache(First->VariableIndex);
  Store[8] = 0x55;
  ASSERT_EQ(RefreshControlValue(ControlAt(F, Clock)), EFI_SUCCESS);
  EXPECT_EQ(Cache(First->VariableIndex), Before);
  EXPECT_EQ(Driver().Callbacks.size(), 1u);
}

TEST_F(ControlDataTest, DefaultsCachesTakeManufacturingOrStandard) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 8, "Setup");
  B.Form(1, 1);
  B.Numeric(Q(1, 4), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1111);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 0x2222);
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  Driver().Buffer(kTestVarstoreGuid, u"Setup").assign(8, 0xEE);
  UINT32 Index = Control(1, 0)->VariableIndex;
  for (UINT32 Which : {0u, 0x20u}) {
    VARIABLE_CACHE_ENTRY *Defaults = nullptr;
    ASSERT_EQ(LoadControlDefaults(&Defaults, Which), EFI_SUCCESS);
    ASSERT_GE(Defaults[Index].Size, 6u);
    EXPECT_EQ(Defaults[Index].Buffer[0], 0xEE);  // the stored bytes stay
    EXPECT_EQ(IfrRead16(Defaults[Index].Buffer + 4), Which == 0 ? 0x1111 : 0x2222);
    FreeVariableCacheArray(&Defaults, TableVariableCount());
  }
  (void)F;
}

TEST_F(ControlDataTest, StringInEveryLanguage) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  EFI_STRING_ID Token = SetStringAllLanguages(F.HiiHandle, 0, u"Fresh");
  ASSERT_NE(Token, 0);
  for (const char16_t *Language : {u"en-US", u"fr-FR"}) {
    CHAR16 *Text = GetHiiString(F.HiiHandle, Token, Language);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(std::u16string(Text), u"Fresh");
    DxeFreePool(Text);
  }
  EXPECT_EQ(SetStringAllLanguages(F.HiiHandle, Token, u"Again"), Token);
  ClearStringAllLanguages(F.HiiHandle, Token);
  CHAR16 *Text = GetHiiString(F.HiiHandle, Token, u"fr-FR");
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text[0], 0);
  DxeFreePool(Text);
}

// REF targets outside the formset, resolved once the page list is complete.
TEST_F(ControlDataTest, RefTargets) {
  EFI_GUID Other = TestFormsetGuid(2);
  // The other formset first: pages 1 and 2.
  IfrBuilder Target;
  Target.FormSet(Other, 1, 1);
  Target.Form(50, 1);
  Target.Text(1);
  Target.Close();
  Target.Form(51, 1);
  host::IfrQuestion Focus = Q(77, 0);
  Focus.VarStoreId = 0;
  Target.Numeric(Focus, 0, 0, 9, 1);
  Target.Close();
  Target.Close();
  Parse(Target);

  std::u16string PathText = host::DevicePathText((const EFI_DEVICE_PATH_PROTOCOL *)Driver().DevicePath().data());
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 32, "Setup");
  B.Form(1, 1);
  host::IfrQuestion R = Q(10, 0);
  R.VarStoreId = 0;
  size_t Ref2 = B.Ref2(R, 1, 5);
  size_t Ref3 = B.Ref3(R, 51, 0, Other);
  size_t Ref4Match = B.Ref4(R, 51, 0, Other, 2);
  size_t Ref4Miss = B.Ref4(R, 51, 0, Other, 3);
  host::IfrQuestion Stored = Q(11, 4);
  size_t Ref5 = B.Ref5(Stored);
  std::vector<uint8_t> HiiRef(22, 0);
  HiiRef[0] = 77;  // QuestionId
  HiiRef[2] = 51;  // FormId
  memcpy(HiiRef.data() + 4, &Other, sizeof(Other));
  B.DefaultBytes(0, EFI_IFR_TYPE_REF, HiiRef);
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B, nullptr, {{1, u"T"}, {2, PathText}, {3, u"VenHw(nowhere)"}});
  Finish();

  EXPECT_EQ(ControlAt(F, Ref2)->TargetQuestionId, 5);
  CONTROL_INFO *Cross = ControlAt(F, Ref3);
  EXPECT_EQ(Cross->DestinationPage, 2);
  EXPECT_EQ(Page(2)->ParentPageId, Cross->PageId);  // the target hangs under the REF's page
  EXPECT_EQ(ControlAt(F, Ref4Match)->DestinationPage, 2);  // both formsets share the driver
  EXPECT_EQ(ControlAt(F, Ref4Miss)->DestinationPage, Cross->PageId);
  CONTROL_INFO *Stored5 = ControlAt(F, Ref5);
  EXPECT_EQ(Stored5->DestinationPage, 2);
  EXPECT_EQ(Stored5->TargetQuestionId, 77);
  EXPECT_EQ(ResolveRefTarget(Page(1), Control(2, 0)), EFI_INVALID_PARAMETER);  // a TEXT
}

}  // namespace
}  // namespace testing_support
