// IFR accessors, option lists and configuration-string access to drivers'
// varstores through the platform's routing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "browser/BrowserTest.h"
#include "browser/access/ConfigAccess.h"
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "host/hii/ConfigRouting.h"
#include "protocol/HiiConfigRouting.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset, EFI_VARSTORE_ID Store = 1) {
  host::IfrQuestion Question;
  Question.Prompt = 0x11;
  Question.Help = 0x12;
  Question.QuestionId = Id;
  Question.VarStoreId = Store;
  Question.VarStoreInfo = Offset;
  return Question;
}

class AccessTest : public BrowserTest {};

TEST_F(AccessTest, AccessorTable) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 0x21, 1);
  B.Varstore(kTestVarstoreGuid, 1, 64, "Setup");
  size_t Form = B.Form(1, 0x22);
  size_t Number = B.Numeric(Q(1, 6), EFI_IFR_TYPE_NUM_SIZE_16, 10, 1000, 10);
  size_t Big = B.Numeric(Q(2, 8), EFI_IFR_TYPE_NUM_SIZE_64, 1, 0x1234567890ULL, 5);
  size_t Text = B.String(Q(3, 16), 2, 20);
  size_t Secret = B.Password(Q(4, 40), 1, 8);
  size_t Day = B.Date(Q(5, 56), 0);
  size_t Clock = B.Time(Q(6, 60), 0);
  size_t Ordered = B.OrderedList(Q(7, 0), 4);
  B.Close();
  size_t Reset = B.ResetButton(0x31, 0x32, 0);
  size_t Subtitle = B.Subtitle(0x41);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  struct Case {
    const char *Name;
    const UINT8 *Opcode;
    UINT64 Minimum, Maximum, Step;
    UINT32 Width;
    UINT16 Offset, Prompt, Help, Title;
  } Cases[] = {
      {"numeric u16", F.At(Number), 10, 1000, 10, 2, 6, 0x11, 0x12, 0},
      {"numeric u64", F.At(Big), 1, 0x1234567890ULL, 5, 8, 8, 0x11, 0x12, 0},
      {"string", F.At(Text), 2, 20, 0, 40, 16, 0x11, 0x12, 0},
      {"password", F.At(Secret), 1, 8, 0, 16, 40, 0x11, 0x12, 0},
      {"date", F.At(Day), 0, 0, 0, 4, 56, 0x11, 0x12, 0},
      {"time", F.At(Clock), 0, 0, 0, 3, 60, 0x11, 0x12, 0},
      {"ordered list", F.At(Ordered), 0, 0, 0, 0, 0, 0x11, 0x12, 0},
      {"reset button", F.At(Reset), 0, 0, 0, 0, 0, 0x31, 0x32, 0},
      {"subtitle", F.At(Subtitle), 0, 0, 0, 0, 0, 0, 0, 0x41},
      {"form", F.At(Form), 0, 0, 0, 0, 0, 0, 0, 0x22},
      {"form set", F.At(4), 0, 0, 0, 0, 0, 0, 0, 0x21},
      {"no opcode", nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(IfrGetMinimum(C.Opcode), C.Minimum) << C.Name;
    EXPECT_EQ(IfrGetMaximum(C.Opcode), C.Maximum) << C.Name;
    EXPECT_EQ(IfrGetStep(C.Opcode), C.Step) << C.Name;
    EXPECT_EQ(IfrGetStorageWidth(C.Opcode), C.Width) << C.Name;
    EXPECT_EQ(IfrGetVarOffset(C.Opcode), C.Offset) << C.Name;
    EXPECT_EQ(IfrGetPromptToken(C.Opcode), C.Prompt) << C.Name;
    EXPECT_EQ(IfrGetHelpToken(C.Opcode), C.Help) << C.Name;
    EXPECT_EQ(IfrGetTitleToken(C.Opcode), C.Title) << C.Name;
  }
}

TEST_F(AccessTest, VisibleOptionsAndCheckboxOptions) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 64, "Setup");
  B.Form(1, 1);
  host::IfrQuestion List = Q(1, 0);
  List.Flags = EFI_IFR_FLAG_CALLBACK;
  size_t OneOf = B.OneOf(List, EFI_IFR_TYPE_NUM_SIZE_16);
  B.OneOfOption(21, 0, EFI_IFR_TYPE_NUM_SIZE_16, 100);
  B.SuppressIf();
  B.Expr().True();
  B.OneOfOption(22, 0, EFI_IFR_TYPE_NUM_SIZE_16, 200);
  B.Close();
  B.OneOfOption(23, 0, EFI_IFR_TYPE_NUM_SIZE_16, 300);
  B.Close();
  size_t Checkbox = B.Checkbox(Q(2, 2), 0);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  EFI_HII_HANDLE Handle = F.HiiHandle;
  UINT16 *Tokens = nullptr;
  UINT64 *Values = nullptr;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  ASSERT_EQ(GetOptionList(ControlAt(F, OneOf), &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId),
            EFI_SUCCESS);
  ASSERT_EQ(Count, 2u);
  EXPECT_EQ(Tokens[0], 21);
  EXPECT_EQ(Values[0], 100u);
  EXPECT_EQ(Tokens[1], 23);
  EXPECT_EQ(Values[1], 300u);
  EXPECT_EQ(Interactive, 1);
  EXPECT_EQ(QuestionId, 1);
  EXPECT_EQ(Handle, F.HiiHandle);
  UINT8 Type = 9, Width = 9;
  GetOptionValueType(ControlAt(F, OneOf), &Type, &Width);
  EXPECT_EQ(Type, 1);
  EXPECT_EQ(Width, 2);

  EngineHiiHandle = (EFI_HII_HANDLE)0x1234;
  ASSERT_EQ(GetOptionList(ControlAt(F, Checkbox), &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId),
            EFI_SUCCESS);
  ASSERT_EQ(Count, 2u);
  EXPECT_EQ(Tokens[0], 13);
  EXPECT_EQ(Values[0], 0u);
  EXPECT_EQ(Tokens[1], 12);
  EXPECT_EQ(Values[1], 1u);
  EXPECT_EQ(Handle, EngineHiiHandle);
  EngineHiiHandle = nullptr;
  DxeFreePool(Tokens);
  DxeFreePool(Values);
}

class ConfigAccessTest : public BrowserTest {
 protected:
  // A formset of the driver with a buffer varstore "Setup", a name/value
  // varstore with the names "A" and "AB", and the never-written store.
  void SetUp() override {
    BrowserTest::SetUp();
    ReserveEngineVariables();
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Varstore(kTestVarstoreGuid, 1, 32, "Setup");
    B.VarstoreNameValue(2, TestFormsetGuid(0x50));
    B.Varstore(gUndiNvDataGuid, 3, 4, "UndiNVData");
    B.Form(1, 1);
    B.Numeric(Q(1, 2, 2), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);  // name "A"
    host::IfrQuestion Second = Q(2, 0, 2);
    Second.VarStoreInfo = 3;
    B.Numeric(Second, EFI_IFR_TYPE_NUM_SIZE_16, 0, 255, 1);
    B.Close();
    B.Close();
    Parse(B, nullptr, {{1, u"T"}, {2, u"A"}, {3, u"AB"}});
    Finish();
  }
  VARIABLE_INFO *Named(const char16_t *Name) {
    for (UINTN I = 0; I < TableVariableCount(); I++) {
      if (std::u16string(TableVariable(I)->Name) == Name && TableVariable(I)->HiiHandle != nullptr) {
        return TableVariable(I);
      }
    }
    return nullptr;
  }
};

TEST_F(ConfigAccessTest, HeaderGolden) {
  VARIABLE_INFO *Setup = Named(u"Setup");
  ASSERT_NE(Setup, nullptr);
  CHAR16 *Header = nullptr;
  UINTN Length = 0;
  ASSERT_EQ(BuildConfigHeader(Setup, &Header, &Length), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Header),
            u"GUID=9a8b0e5f2d1c3f4e90a1b2c3d4e5f607&NAME=0053006500740075"
            u"0070&PATH=010414003d2c8e1b5a4f6c4b9d0e1f2a3b4c5d6e7fff0400");
  EXPECT_EQ(Length, StrSize(Header));
  DxeFreePool(Header);
}

TEST_F(ConfigAccessTest, BufferReadAndWrite) {
  VARIABLE_INFO *Setup = Named(u"Setup");
  std::vector<uint8_t> &Store = Driver().Buffer(kTestVarstoreGuid, u"Setup");
  Store.assign(32, 0);
  Store[0x10] = 0x34;
  Store[0x11] = 0x12;
  UINT8 *Data = nullptr;
  ASSERT_EQ(ReadVarstoreByConfig(Setup, &Data, 0x10, 2), EFI_SUCCESS);
  EXPECT_EQ(Data[0], 0x34);
  EXPECT_EQ(Data[1], 0x12);
  DxeFreePool(Data);
  const std::u16string &Request = Driver().Requests.back();
  EXPECT_EQ(Request.substr(Request.size() - 18), u"&OFFSET=10&WIDTH=2");
  EXPECT_EQ(InConfigCallFlag, 0);

  UINT8 Whole[32];
  for (int I = 0; I < 32; I++) {
    Whole[I] = (UINT8)(I * 3);
  }
  ASSERT_EQ(WriteVarstoreByConfig(Setup, Whole, sizeof(Whole)), EFI_SUCCESS);
  EXPECT_EQ(0, memcmp(Store.data(), Whole, sizeof(Whole)));
  EXPECT_NE(Driver().Configurations.back().find(u"&OFFSET=0&WIDTH=20&VALUE=5D5A"), std::u16string::npos);
}

// "A" stands inside "NAME" and "AB": only the field "&A=" is its value.
TEST_F(ConfigAccessTest, NameValueRoundTrip) {
  VARIABLE_INFO *A = Named(u"A");
  VARIABLE_INFO *AB = Named(u"AB");
  ASSERT_NE(A, nullptr);
  ASSERT_NE(AB, nullptr);
  EXPECT_EQ(A->Size, 1);
  EXPECT_EQ(AB->Size, 2);
  Driver().Names()[u"A"] = {0x05};
  Driver().Names()[u"AB"] = {0x09, 0x01};
  UINT8 *Data = nullptr;
  ASSERT_EQ(ReadVarstoreByConfig(A, &Data, 0, 1), EFI_SUCCESS);
  EXPECT_EQ(Data[0], 0x05);
  DxeFreePool(Data);
  UINT8 Value[2] = {0x34, 0x12};
  ASSERT_EQ(WriteVarstoreByConfig(AB, Value, 2), EFI_SUCCESS);
  EXPECT_EQ(Driver().Configurations.back().substr(Driver().Configurations.back().size() - 9), u"&AB=1234&");
  ASSERT_EQ(ReadVarstoreByConfig(AB, &Data, 0, 2), EFI_SUCCESS);
  EXPECT_EQ(Data[0], 0x34);
  EXPECT_EQ(Data[1], 0x12);
  DxeFreePool(Data);
}

// A question on the name/value store has no offset, one on the buffer store
// its VarStoreInfo; a run of look-ups answers the same through its index,
// nested or not, and scans again once the list is another.
TEST_F(ConfigAccessTest, OffsetsOfNameValueAndBufferQuestionsWithAndWithoutALookUpRun) {
  PAGE_INFO *Page = nullptr;
  const UINT8 *Named = nullptr;
  for (UINT32 Id = 1; Id < TablePageCount() && Named == nullptr; Id++) {
    Page = TablePage(Id);
    for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount && Named == nullptr; Index++) {
      const UINT8 *Opcode = TablePageControl(Page, Index)->QuestionOpcode;
      if (Opcode != nullptr && Opcode[0] == EFI_IFR_NUMERIC_OP) {
        Named = Opcode;
        CurrentPageIndex = Id;
      }
    }
  }
  ASSERT_NE(Named, nullptr);
  std::vector<UINT8> OnBuffer(Named, Named + IfrLength(Named));
  OnBuffer[IFR_QUESTION_VARSTORE_ID] = 1;  // the "Setup" buffer store; VarStoreInfo 2
  auto Check = [&](const char *When) {
    EXPECT_EQ(IfrGetVarOffset(Named), 0) << When;
    EXPECT_EQ(IfrGetVarOffset(OnBuffer.data()), 2) << When;
  };
  Check("without a run");
  IfrBeginVarOffsetRun();
  Check("in a run");
  IfrBeginVarOffsetRun();
  Check("in a nested run");
  IfrEndVarOffsetRun();
  Check("back in the outer run");
  SETUP_DATA_LIST *Kept = VariableList;
  SETUP_DATA_LIST Empty = {};
  VariableList = &Empty;
  EXPECT_EQ(IfrGetVarOffset(Named), 2) << "another list without the store: scanned, not the index";
  VariableList = Kept;
  IfrEndVarOffsetRun();
  Check("after the run");
}

TEST_F(ConfigAccessTest, NeverWrittenStoreAndResultsThatDoNotValidate) {
  VARIABLE_INFO *Undi = Named(u"UndiNVData");
  ASSERT_NE(Undi, nullptr);
  size_t Before = Driver().Configurations.size();
  UINT8 Value[4] = {};
  EXPECT_EQ(WriteVarstoreByConfig(Undi, Value, 4), EFI_SUCCESS);
  EXPECT_EQ(Driver().Configurations.size(), Before);
  struct Case {
    const char16_t *Results;
    BOOLEAN NameValue;
    EFI_STATUS Status;
  } Cases[] = {
      {u"GUID=00&NAME=00&PATH=00&A=1", TRUE, EFI_SUCCESS},
      {u"GUID=00&NAME=00&A=1", TRUE, EFI_NOT_FOUND},
      {u"NAME=00&GUID=00&PATH=00", TRUE, EFI_NOT_FOUND},
      {u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=00", FALSE, EFI_SUCCESS},
      {u"GUID=00&NAME=00&PATH=00&OFFSET=0&VALUE=00", FALSE, EFI_NOT_FOUND},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(ValidateConfigResults(C.Results, C.NameValue), C.Status) << host::ToAscii(C.Results);
  }
}

// The platform's routing: BlockToConfig and ConfigToBlock are inverse.
TEST_F(ConfigAccessTest, BlockToConfigRoundTrip) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&gEfiHiiConfigRoutingProtocolGuid, nullptr, (VOID **)&Routing), EFI_SUCCESS);
  std::u16string Request = host::ConfigHeader(kTestVarstoreGuid, u"Setup", {1, 2}) + u"&OFFSET=2&WIDTH=2&OFFSET=8&WIDTH=1";
  UINT8 Block[12] = {0, 1, 0xAA, 0xBB, 4, 5, 6, 7, 0xCC};
  EFI_STRING Config = nullptr;
  EFI_STRING Progress = nullptr;
  ASSERT_EQ(Routing->BlockToConfig(Routing, Request.c_str(), Block, sizeof(Block), &Config, &Progress), EFI_SUCCESS);
  std::u16string Text = Config;
  EXPECT_NE(Text.find(u"&OFFSET=2&WIDTH=2&VALUE=BBAA&OFFSET=8&WIDTH=1&VALUE=CC"), std::u16string::npos);
  UINT8 Back[12] = {};
  UINTN Size = sizeof(Back);
  ASSERT_EQ(Routing->ConfigToBlock(Routing, Config, Back, &Size, &Progress), EFI_SUCCESS);
  EXPECT_EQ(Back[2], 0xAA);
  EXPECT_EQ(Back[3], 0xBB);
  EXPECT_EQ(Back[8], 0xCC);
  EXPECT_EQ(Back[4], 0);
  DxeFreePool(Config);
  UINT8 Small[2];
  EXPECT_EQ(Routing->BlockToConfig(Routing, Request.c_str(), Small, sizeof(Small), &Config, &Progress),
            EFI_DEVICE_ERROR);
}

}  // namespace
}  // namespace testing_support
