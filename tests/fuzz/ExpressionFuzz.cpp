// The expression evaluator fed directly: the input becomes a well-formed
// opcode stream (lengths inside the stream, scopes balanced, as the parser
// would accept it) that stands as the expression of a SUPPRESS_IF, of a
// GRAY_OUT_IF, of a question's INCONSISTENT_IF and of a computed default,
// beside questions of every width and strings of the formset's own package.
// The formset is parsed, and the conditions, checks and the expression
// itself are evaluated.
#include <cstring>

#include "FuzzPlatform.h"
#include "browser/conditions/Conditions.h"
#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/VariableCache.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"

namespace {

const EFI_GUID kPathGuid = {0x6B1F3C5D, 0x7E20, 0x4A91, {0xB3, 0xC4, 0xD5, 0xE6, 0xF7, 0x08, 0x19, 0x2A}};
const EFI_GUID kFormsetGuid = {0x7E1D0C4B, 0x2A3B, 0x4C5D, {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0x21}};
const EFI_GUID kStoreGuid = {0x5F0E8B9A, 0x1C2D, 0x4E3F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
const std::map<EFI_STRING_ID, std::u16string> kStrings = {
    {1, u"Test"}, {2, u"abcb"}, {3, u"b"},    {4, u"hello"}, {5, u"a,b,c"}, {6, u","},
    {7, u"0x1f"}, {8, u"31"},   {9, u"True"}, {10, u"h*o"},  {11, u"[a-c]b*"}};

// The input as opcodes: {code, length byte, payload}; the length byte's low
// five bits give the payload size and its top bit the scope flag.  An END
// that would close the expression's opener is dropped; open scopes are
// closed at the end.
std::vector<uint8_t> OpcodeStream(const uint8_t *Data, size_t Size) {
  std::vector<uint8_t> Stream;
  size_t Depth = 0;
  size_t Position = 0;
  while (Position + 2 <= Size && Stream.size() < 4000) {
    uint8_t Code = Data[Position];
    uint8_t Shape = Data[Position + 1];
    Position += 2;
    size_t Payload = Shape & 0x1F;
    bool Scope = (Shape & 0x80) != 0;
    if (Code == EFI_IFR_END_OP) {
      if (Depth == 0) {
        continue;
      }
      Depth--;
      Scope = false;
    }
    Stream.push_back(Code);
    Stream.push_back((uint8_t)((2 + Payload) | (Scope ? 0x80 : 0)));
    for (size_t Index = 0; Index < Payload; Index++) {
      Stream.push_back(Position < Size ? Data[Position++] : 0);
    }
    Depth += Scope ? 1 : 0;
  }
  for (; Depth > 0; Depth--) {
    Stream.push_back(EFI_IFR_END_OP);
    Stream.push_back(2);
  }
  return Stream;
}

host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset) {
  host::IfrQuestion Question;
  Question.Prompt = 1;
  Question.Help = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = 1;
  Question.VarStoreInfo = Offset;
  return Question;
}

// The formset's package list; *Form receives its form package.
std::vector<uint8_t> PackageList(const std::vector<uint8_t> &Expression, std::vector<uint8_t> *Form) {
  host::IfrBuilder B;
  B.FormSet(kFormsetGuid, 1, 1);
  B.Varstore(kStoreGuid, 1, 32, "Setup");
  B.Form(1, 1);
  B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
  B.Numeric(Q(2, 2), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1);
  B.Numeric(Q(3, 4), EFI_IFR_TYPE_NUM_SIZE_64, 0, ~0ULL, 1);
  B.Checkbox(Q(4, 12), EFI_IFR_CHECKBOX_DEFAULT);
  B.String(Q(5, 14), 0, 8);
  B.Rule(1);
  B.Raw(Expression);
  B.Close();
  B.SuppressIf();
  B.Raw(Expression);
  B.GrayOutIf();
  B.Raw(Expression);
  B.Text(1);
  B.Close();
  B.Close();
  B.Numeric(Q(6, 30), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  B.InconsistentIf(2);
  B.Raw(Expression);
  B.Close();
  B.DefaultScoped(0);
  B.Value();
  B.Raw(Expression);
  B.Close();
  B.Close();
  B.Close();
  B.Close();
  B.Close();
  *Form = B.FormPackage();
  return host::IfrBuilder::PackageList(kFormsetGuid, {*Form, host::IfrBuilder::StringPackage("en-US", kStrings)});
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  // Each seed: opcodes in the input's own shape {code, payload size | scope, payload}.
  auto Op = [](std::vector<uint8_t> &S, uint8_t Code, std::vector<uint8_t> Payload = {}, bool Scope = false) {
    S.push_back(Code);
    S.push_back((uint8_t)(Payload.size() | (Scope ? 0x80 : 0)));
    S.insert(S.end(), Payload.begin(), Payload.end());
  };
  fuzz::Seeds Seeds;
  std::vector<uint8_t> S;
  Op(S, EFI_IFR_EQ_ID_VAL_OP, {1, 0, 3, 0});
  Seeds["eq-id-val"] = S;
  S.clear();
  Op(S, EFI_IFR_QUESTION_REF1_OP, {2, 0});
  Op(S, EFI_IFR_UINT8_OP, {7});
  Op(S, EFI_IFR_ADD_OP);
  Op(S, EFI_IFR_UINT16_OP, {9, 0});
  Op(S, EFI_IFR_GREATER_THAN_OP);
  Seeds["arithmetic"] = S;
  S.clear();
  Op(S, EFI_IFR_STRING_REF1_OP, {2, 0});
  Op(S, EFI_IFR_STRING_REF1_OP, {3, 0});
  Op(S, EFI_IFR_UINT8_OP, {0});
  Op(S, EFI_IFR_FIND_OP, {0});
  Op(S, EFI_IFR_STRING_REF1_OP, {5, 0});
  Op(S, EFI_IFR_STRING_REF1_OP, {6, 0});
  Op(S, EFI_IFR_UINT8_OP, {1});
  Op(S, EFI_IFR_TOKEN_OP);
  Op(S, EFI_IFR_CATENATE_OP);
  Op(S, EFI_IFR_LENGTH_OP);
  Seeds["strings"] = S;
  S.clear();
  Op(S, EFI_IFR_STRING_REF1_OP, {4, 0});
  Op(S, EFI_IFR_STRING_REF1_OP, {10, 0});
  Op(S, EFI_IFR_MATCH_OP);
  Op(S, EFI_IFR_RULE_REF_OP, {1});
  Op(S, EFI_IFR_AND_OP);
  Seeds["match-rule"] = S;
  S.clear();
  Op(S, EFI_IFR_UINT8_OP, {1});
  Op(S, EFI_IFR_MAP_OP, {}, true);
  Op(S, EFI_IFR_UINT8_OP, {1});
  Op(S, EFI_IFR_UINT8_OP, {5});
  Op(S, EFI_IFR_END_OP);
  Op(S, EFI_IFR_STRING_REF1_OP, {7, 0});
  Op(S, EFI_IFR_TO_UINT_OP);
  Op(S, EFI_IFR_CONDITIONAL_OP);
  Seeds["map-conditional"] = S;
  return Seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  std::vector<uint8_t> Expression = OpcodeStream(Data, Size);
  if (Expression.empty()) {
    return 0;
  }
  fuzz::Session Session;
  {
    host::ConfigAccessDriver Driver(Session.Fw(), kPathGuid);
    std::vector<uint8_t> &Store = Driver.Buffer(kStoreGuid, u"Setup");
    Store.assign(32, 0);
    for (size_t Index = 0; Index < Store.size() && Index < Size; Index++) {
      Store[Index] = Data[Size - 1 - Index];  // question values from the input's tail
    }
    std::vector<uint8_t> Form;
    std::vector<uint8_t> List = PackageList(Expression, &Form);
    EFI_HII_HANDLE Handle = Driver.Publish(List);
    if (Handle != nullptr) {
      FORMSET_INFO Info = {};
      Info.FormPackage = Form.data();
      Info.HiiHandle = Handle;
      if (!EFI_ERROR(ParseFormPackage(&Info)) && !EFI_ERROR(FinishPageIdList()) &&
          !EFI_ERROR(FinishVariableList()) && !EFI_ERROR(FinishPageList())) {
        LoadDefaultCaches();
        BuildVariableCache(gStdDefaultsCache);
        for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
          PAGE_INFO *Page = TablePage(PageId);
          for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount; Index++) {
            CONTROL_INFO *Control = TablePageControl(Page, Index);
            GetControlCondition(Control);
            VALUE_CELL Result;
            UINT64 Consumed;
            EvaluateExpression(Control, &Result, &Consumed);
          }
          ReportInconsistentControl(Page);
        }
      }
    }
  }
  return 0;
}
