// Control conditions: condition scopes and their combination, the access
// rule, form-map expressions, check reports and the condition-test helpers.
#include <gtest/gtest.h>

#include <functional>

#include "browser/BrowserTest.h"
#include "browser/conditions/Conditions.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "protocol/PostMessage.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset) {
  host::IfrQuestion Question;
  Question.Prompt = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = 1;
  Question.VarStoreInfo = Offset;
  return Question;
}

class ConditionsTest : public BrowserTest {
 protected:
  // FORM_SET with a varstore and form 1 open; Body adds to it.
  ParsedFormset &Build(const std::function<void(IfrBuilder &)> &Body,
                       const std::map<EFI_STRING_ID, std::u16string> &Strings = {}) {
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Varstore(kTestVarstoreGuid, 1, 16, "Setup");
    B.Form(1, 1);
    B.Numeric(Q(1, 0), 0, 0, 255, 1);
    Body(B);
    B.Close();
    B.Close();
    ReserveEngineVariables();
    ParsedFormset &F = Parse(B, nullptr, Strings);
    Finish();
    return F;
  }
};

struct ConditionCase {
  const char *Name;
  std::function<size_t(IfrBuilder &)> Emit;  // returns the offset of the control
  bool CheckRecord;                          // the control is the page's check record
  UINT8 State;
};

TEST_F(ConditionsTest, ScopesCombineFromTheInnermostOutwards) {
  auto True = [](IfrBuilder &B) { B.Expr().True(); };
  auto False = [](IfrBuilder &B) { B.Expr().False(); };
  std::vector<ConditionCase> Cases = {
      {"no condition", [](IfrBuilder &B) { return B.Text(1); }, false, CONDITION_NORMAL},
      {"suppress true", [&](IfrBuilder &B) { B.SuppressIf(); True(B); size_t X = B.Text(1); B.Close(); return X; },
       false, CONDITION_SUPPRESSED},
      {"disable true", [&](IfrBuilder &B) { B.DisableIf(); True(B); size_t X = B.Text(1); B.Close(); return X; },
       false, CONDITION_SUPPRESSED},
      {"gray true", [&](IfrBuilder &B) { B.GrayOutIf(); True(B); size_t X = B.Text(1); B.Close(); return X; }, false,
       CONDITION_GRAYED},
      {"suppress true around gray true",
       [&](IfrBuilder &B) {
         B.SuppressIf(); True(B); B.GrayOutIf(); True(B);
         size_t X = B.Text(1);
         B.Close(); B.Close();
         return X;
       },
       false, CONDITION_SUPPRESSED},
      {"suppress false around gray true",
       [&](IfrBuilder &B) {
         B.SuppressIf(); False(B); B.GrayOutIf(); True(B);
         size_t X = B.Text(1);
         B.Close(); B.Close();
         return X;
       },
       false, CONDITION_GRAYED},
      {"gray true around suppress true",
       [&](IfrBuilder &B) {
         B.GrayOutIf(); True(B); B.SuppressIf(); True(B);
         size_t X = B.Text(1);
         B.Close(); B.Close();
         return X;
       },
       false, CONDITION_SUPPRESSED},
      {"gray true around a firing check",
       [&](IfrBuilder &B) {
         B.GrayOutIf(); True(B);
         B.InconsistentIf(1); True(B); B.Close();
         B.Close();
         return (size_t)0;
       },
       true, CONDITION_GRAYED},
      {"false scope around a firing check",
       [&](IfrBuilder &B) {
         B.SuppressIf(); False(B);
         B.InconsistentIf(1); True(B); B.Close();
         B.Close();
         return (size_t)0;
       },
       true, CONDITION_NORMAL},
      {"firing check alone",
       [&](IfrBuilder &B) {
         B.InconsistentIf(1); True(B); B.Close();
         return (size_t)0;
       },
       true, CONDITION_INCONSISTENT},
      {"gray true around a subtitle holding the control",
       [&](IfrBuilder &B) {
         B.GrayOutIf(); True(B);
         B.Subtitle(1, 0, 0, true);
         size_t X = B.Text(1);
         B.Close(); B.Close();
         return X;
       },
       false, CONDITION_GRAYED},
      {"an opener without a scope leaves the enclosing END to its scope",
       [&](IfrBuilder &B) {
         B.SuppressIf(); False(B);
         B.GrayOutIf(); True(B);
         B.Raw({EFI_IFR_DISABLE_IF_OP, 2}); True(B);
         B.Close();
         size_t X = B.Text(1);
         B.Close();
         return X;
       },
       false, CONDITION_NORMAL},
      {"a question's options before the control are passed over",
       [&](IfrBuilder &B) {
         B.SuppressIf(); False(B);
         B.OneOf(Q(2, 1), 0);
         B.SuppressIf(); True(B); B.OneOfOption(1, 0, 0, 1); B.Close();
         B.Close();
         size_t X = B.Text(1);
         B.Close();
         return X;
       },
       false, CONDITION_NORMAL},
  };
  for (const ConditionCase &C : Cases) {
    size_t Offset = 0;
    ParsedFormset &F = Build([&](IfrBuilder &B) { Offset = C.Emit(B); });
    const CONTROL_INFO *Record = nullptr;
    if (C.CheckRecord) {
      for (UINT32 I = 0; I < Page(1)->ControlCount; I++) {
        if (Control(1, I)->ControlType == CONTROL_TYPE_INCONSISTENT) {
          Record = Control(1, I);
        }
      }
    } else {
      Record = ControlAt(F, Offset);
    }
    ASSERT_NE(Record, nullptr) << C.Name;
    EXPECT_EQ(GetControlCondition(Record), C.State) << C.Name;
    FreeFormsetTables();
  }
}

// What a failed evaluation skips: the opener and its first operand with
// that operand's scope, never the END that closes the opener itself (the
// walk would then lose count of the scopes and run past the package).
TEST_F(ConditionsTest, AFailedConditionSkipsItsOpenerAndFirstOperandOnly) {
  struct Case {
    const char *Name;
    std::vector<UINT8> Bytes;
    UINT64 Length;
  } Cases[] = {
      {"empty scope", {EFI_IFR_SUPPRESS_IF_OP, 0x82, EFI_IFR_END_OP, 2}, 2},
      {"one operand", {EFI_IFR_SUPPRESS_IF_OP, 0x82, EFI_IFR_TRUE_OP, 2, EFI_IFR_END_OP, 2}, 4},
      {"scoped operand", {EFI_IFR_GRAY_OUT_IF_OP, 0x82, EFI_IFR_MAP_OP, 0x82, EFI_IFR_TRUE_OP, 2, EFI_IFR_END_OP, 2,
                          EFI_IFR_END_OP, 2}, 8},
      {"not an opener", {EFI_IFR_TRUE_OP, 2}, 0},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(GetConditionScopeLength(C.Bytes.data()), C.Length) << C.Name;
  }
}

TEST_F(ConditionsTest, AccessLevelReplacesTheState) {
  ParsedFormset &F = Build([](IfrBuilder &B) {
    B.SuppressIf();
    B.Expr().True();
    B.Text(1);
    B.Close();
  });
  CONTROL_INFO Hidden = *Control(1, 1);
  CONTROL_INFO Plain = *Control(1, 0);
  struct Case {
    UINT32 Login;
    UINT8 Access;
    UINT8 Conditioned;  // the suppressed control
    UINT8 Unconditioned;
  } Cases[] = {
      {LOGIN_LEVEL_NONE, 0, CONDITION_SUPPRESSED, CONDITION_NORMAL},
      {LOGIN_LEVEL_USER, 2, CONDITION_GRAYED, CONDITION_GRAYED},
      {LOGIN_LEVEL_USER, 3, CONDITION_SUPPRESSED, CONDITION_SUPPRESSED},
      {LOGIN_LEVEL_USER, 1, CONDITION_NORMAL, CONDITION_NORMAL},
      {LOGIN_LEVEL_ADMIN, 3, CONDITION_NORMAL, CONDITION_NORMAL},
  };
  for (const Case &C : Cases) {
    LoginLevel = C.Login;
    Hidden.Flags = (Hidden.Flags & ~CONTROL_FLAG_ACCESS_MASK) | (C.Access << CONTROL_FLAG_ACCESS_SHIFT);
    Plain.Flags = (Plain.Flags & ~CONTROL_FLAG_ACCESS_MASK) | (C.Access << CONTROL_FLAG_ACCESS_SHIFT);
    EXPECT_EQ(GetControlCondition(&Hidden), C.Conditioned) << C.Login << "/" << (int)C.Access;
    EXPECT_EQ(GetControlCondition(&Plain), C.Unconditioned) << C.Login << "/" << (int)C.Access;
  }
  LoginLevel = LOGIN_LEVEL_NONE;
  (void)F;
}

// On a standard form-map page the READ expression (0x2D) gives the question
// its value on every call; the WRITE expression (0x2E) is only evaluated.
TEST_F(ConditionsTest, FormMapReadExpressionStoresTheValue) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 16, "Setup");
  B.FormMap(1, {{1, gEfiHiiStandardFormGuid}});
  size_t Read = B.Numeric(Q(1, 0), 0, 0, 255, 1, true);
  B.Read();
  B.Expr().Uint8(5);
  B.Close();
  B.Close();
  size_t Write = B.Numeric(Q(2, 1), 0, 0, 255, 1, true);
  B.Write();
  B.Expr().Uint8(9);
  B.Close();
  B.Close();
  B.Close();
  B.Close();
  ReserveEngineVariables();
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *Reader = ControlAt(F, Read);
  CONTROL_INFO *Writer = ControlAt(F, Write);
  for (int Call = 0; Call < 2; Call++) {
    UINT8 Zero[2] = {0, 0};
    SetVariableValue(Reader->VariableIndex, 0, 2, Zero);
    EXPECT_EQ(GetControlCondition(Reader), CONDITION_NORMAL);
    EXPECT_EQ(GetControlCondition(Writer), CONDITION_NORMAL);
    std::vector<uint8_t> Value = Cache(Reader->VariableIndex);
    ASSERT_GE(Value.size(), 2u);
    EXPECT_EQ(Value[0], 5);
    EXPECT_EQ(Value[1], 0);
  }
}

// THIS in a check stands for the question before the check record, read
// from that control itself: a question id of 0, which the check record
// carries too, must not lead back to the check.
TEST_F(ConditionsTest, ThisReadsTheCheckedQuestionEvenWhenItsIdIsZero) {
  Build([](IfrBuilder &B) {
    B.Numeric(Q(0, 3), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
    B.InconsistentIf(1);
    B.Expr().Op(EFI_IFR_THIS_OP).Uint8(7).Op(EFI_IFR_EQUAL_OP);
    B.Close();
    B.Close();
  });
  const CONTROL_INFO *Check = nullptr;
  for (UINT32 I = 0; I < Page(1)->ControlCount; I++) {
    if (Control(1, I)->ControlType == CONTROL_TYPE_INCONSISTENT) {
      Check = Control(1, I);
    }
  }
  ASSERT_NE(Check, nullptr);
  EXPECT_EQ(GetControlCondition(Check), CONDITION_NORMAL);
  UINT8 Seven = 7;
  SetVariableValue(Control(1, 1)->VariableIndex, 3, 1, &Seven);
  EXPECT_EQ(GetControlCondition(Check), CONDITION_INCONSISTENT);
}

// A fake PostMessageProtocol that records its message boxes.
struct MessageLog {
  std::vector<std::u16string> Titles;
  std::vector<std::u16string> Texts;
} gMessages;

EFI_STATUS EFIAPI RecordMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gMessages.Titles.push_back(Title);
  gMessages.Texts.push_back(Message);
  return EFI_SUCCESS;
}

TEST_F(ConditionsTest, ChecksReportTheirMessage) {
  ParsedFormset &F = Build(
      [](IfrBuilder &B) {
        B.Numeric(Q(3, 2), 0, 0, 255, 1, true);
        B.InconsistentIf(91);
        B.Expr().False();
        B.Close();
        B.InconsistentIf(90);
        B.Expr().EqIdVal(3, 7);
        B.Close();
        B.NoSubmitIf(92);
        B.Expr().EqIdVal(3, 7);
        B.Close();
        B.Close();
      },
      {{1, u"T"}, {83, u"Inconsistency error"}, {84, u"Submit error"}, {90, u"Too big"}, {91, u"Never"},
       {92, u"Cannot save"}});
  EngineHiiHandle = F.HiiHandle;
  EXPECT_FALSE(ReportInconsistentControl(Page(1)));  // no message protocol yet
  UINT8 Seven = 7;
  SetVariableValue(Control(1, 1)->VariableIndex, 2, 1, &Seven);
  EXPECT_FALSE(ReportInconsistentControl(Page(1)));

  POST_MESSAGE_PROTOCOL Post = {};
  Post.MessageBox = RecordMessageBox;
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gPostMessageProtocolGuid, EFI_NATIVE_INTERFACE, &Post),
            EFI_SUCCESS);
  gMessages = {};
  EXPECT_TRUE(ReportInconsistentControl(Page(1)));
  EXPECT_TRUE(ReportNoSubmitControl());
  ASSERT_EQ(gMessages.Titles.size(), 2u);
  EXPECT_EQ(gMessages.Titles[0], u"Inconsistency error");
  EXPECT_EQ(gMessages.Texts[0], u"Too big");
  EXPECT_EQ(gMessages.Titles[1], u"Submit error");
  EXPECT_EQ(gMessages.Texts[1], u"Cannot save");
  Seven = 1;
  SetVariableValue(Control(1, 1)->VariableIndex, 2, 1, &Seven);
  EXPECT_FALSE(ReportInconsistentControl(Page(1)));
  EXPECT_FALSE(ReportNoSubmitControl());
  Bs()->UninstallProtocolInterface(Handle, &gPostMessageProtocolGuid, &Post);
  EngineHiiHandle = nullptr;
}

TEST_F(ConditionsTest, SuppressIfTestValues) {
  size_t Action = 0;
  size_t Outer = 0;
  size_t Inner = 0;
  ParsedFormset &F = Build([&](IfrBuilder &B) {
    Outer = B.SuppressIf();
    B.Expr().EqIdVal(1, 11);
    Inner = B.SuppressIf();
    B.Expr().EqIdVal(1, 4).Op(EFI_IFR_NOT_OP);
    Action = B.Action(Q(5, 0), 0);
    B.Close();
    B.Close();
  });
  EXPECT_EQ(GetSuppressIfTestValue(F.At(Outer), F.At(Action)), 4);  // the innermost one
  EXPECT_EQ(GetSuppressIfTestValue(F.At(Inner), F.At(Action)), 4);
  EXPECT_EQ(GetSuppressIfTestValue(F.At(Action), F.At(Action)), 0xFFFF);
  // The variable a condition tests: the question's, found on the page.
  CONTROL_INFO *Record = ControlAt(F, Action);
  EXPECT_EQ(GetConditionTestVariable(Record), Control(1, 0)->VariableIndex);
  UINT8 *Special = nullptr;
  EXPECT_EQ(GetConditionTestValue(Record, &Special), 0xFFFE);  // not a special variable
}

TEST_F(ConditionsTest, ConditionTestOfASpecialVariable) {
  size_t Text = 0;
  ParsedFormset &F = Build([&](IfrBuilder &B) {
    B.SuppressIf();
    B.Expr().EqIdValList(1, {3, 6});
    Text = B.Text(1);
    B.Close();
  });
  // A special-variable list naming the test varstore's GUID.
  struct {
    UINT32 Count;
    UINT32 Offset;
    UINT8 Record[104];
  } List = {1, 8, {}};
  memcpy(List.Record, &kTestVarstoreGuid, sizeof(EFI_GUID));
  SETUP_DATA_LIST *Saved = SpecialGuidList;
  SpecialGuidList = (SETUP_DATA_LIST *)&List;
  UINT8 *Special = nullptr;
  EXPECT_EQ(GetConditionTestValue(ControlAt(F, Text), &Special), 3);
  EXPECT_EQ(Special, List.Record);
  SpecialGuidList = Saved;
}

// 60 nested condition scopes: the walk stops at its 50-scope limit without
// a fault.
TEST_F(ConditionsTest, DeepNestingDoesNotFault) {
  size_t Text = 0;
  ParsedFormset &F = Build([&](IfrBuilder &B) {
    for (int I = 0; I < 60; I++) {
      B.GrayOutIf();
      B.Expr().False();
    }
    Text = B.Text(1);
    for (int I = 0; I < 60; I++) {
      B.Close();
    }
  });
  EXPECT_EQ(GetControlCondition(ControlAt(F, Text)), CONDITION_NORMAL);
}

}  // namespace
}  // namespace testing_support
