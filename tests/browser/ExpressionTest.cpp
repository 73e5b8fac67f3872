// The expression evaluator: a table of byte-encoded expressions and their
// results, and the structure of an evaluation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "browser/BrowserTest.h"
#include "browser/expr/Expression.h"
#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"

namespace testing_support {
namespace {

using host::IfrBuilder;
using host::IfrExpression;

const std::map<EFI_STRING_ID, std::u16string> kStrings = {
    {1, u"Test"}, {2, u"abcb"}, {3, u"b"},     {4, u"hello"}, {5, u"a,b,c"}, {6, u","},  {7, u"0x1f"},
    {8, u"31"},   {9, u"True"}, {10, u"true"}, {11, u"h*o"},  {12, u"lm"},   {13, u"[a-c]b*"}};

constexpr UINT64 kOnes = ~0ULL;

struct ExpressionCase {
  const char *Name;
  std::function<void(IfrExpression &)> Emit;
  EFI_STATUS Status;
  UINT8 Type;     // VALUE_TYPE_UNDEFINED when none
  UINT64 Number;  // for numbers and BOOLEAN
  const char16_t *Text;  // for STRING results
};

std::vector<ExpressionCase> Cases() {
  return {
      {"subtract wraps", [](IfrExpression &E) { E.Uint8(3).Uint8(5).Op(EFI_IFR_SUBTRACT_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 0xFFFFFFFFFFFFFFFEULL, nullptr},
      {"shift by 65 shifts by 1", [](IfrExpression &E) { E.Uint8(1).Uint8(65).Op(EFI_IFR_SHIFT_LEFT_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_64, 2, nullptr},
      {"divide by the low 32 bits", [](IfrExpression &E) { E.Uint8(10).Uint64(0x100000002ULL).Op(EFI_IFR_DIVIDE_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_64, 5, nullptr},
      {"multiply by the low 32 bits",
       [](IfrExpression &E) { E.Uint8(3).Uint64(0x100000002ULL).Op(EFI_IFR_MULTIPLY_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 6, nullptr},
      {"modulo", [](IfrExpression &E) { E.Uint8(7).Uint64(0x100000002ULL).Op(EFI_IFR_MODULO_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 1, nullptr},
      {"divide by zero is undefined", [](IfrExpression &E) { E.Uint8(7).Uint8(0).Op(EFI_IFR_DIVIDE_OP); },
       EFI_SUCCESS, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"modulo by zero is undefined", [](IfrExpression &E) { E.Uint8(7).Uint8(0).Op(EFI_IFR_MODULO_OP); },
       EFI_SUCCESS, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"greater than all ones", [](IfrExpression &E) { E.Uint64(0).Op(EFI_IFR_ONES_OP).Op(EFI_IFR_GREATER_THAN_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"bitwise not", [](IfrExpression &E) { E.Op(EFI_IFR_ZERO_OP).Op(EFI_IFR_BITWISE_NOT_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, kOnes, nullptr},
      {"version", [](IfrExpression &E) { E.Op(EFI_IFR_VERSION_OP); }, EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_16, 0x0231,
       nullptr},
      {"conditional takes the last pushed when true",
       [](IfrExpression &E) { E.True().Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_8, 2, nullptr},
      {"conditional false", [](IfrExpression &E) { E.False().Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_8, 1, nullptr},
      {"not", [](IfrExpression &E) { E.False().Op(EFI_IFR_NOT_OP); }, EFI_SUCCESS, EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"and of a number", [](IfrExpression &E) { E.True().Uint8(1).Op(EFI_IFR_AND_OP); }, EFI_INVALID_PARAMETER,
       VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"question value", [](IfrExpression &E) { E.QuestionRef1(1); }, EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_64, 0x10005,
       nullptr},
      {"question by number", [](IfrExpression &E) { E.Uint8(1).Op(EFI_IFR_QUESTION_REF2_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 0x10005, nullptr},
      {"question number too large", [](IfrExpression &E) { E.Uint32(0x10000).Op(EFI_IFR_QUESTION_REF2_OP); },
       EFI_NOT_FOUND, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"value list compares the low 16 bits", [](IfrExpression &E) { E.EqIdValList(1, {7, 5}); }, EFI_SUCCESS,
       EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"unknown question reads 0", [](IfrExpression &E) { E.EqIdVal(99, 0); }, EFI_SUCCESS, EFI_IFR_TYPE_BOOLEAN, 1,
       nullptr},
      {"equal questions", [](IfrExpression &E) { E.EqIdId(1, 1); }, EFI_SUCCESS, EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"rule reference keeps the outer operands",
       [](IfrExpression &E) { E.Uint8(10).RuleRef(7).Op(EFI_IFR_ADD_OP); }, EFI_SUCCESS, EFI_IFR_TYPE_NUM_SIZE_64,
       13, nullptr},
      {"missing rule is undefined", [](IfrExpression &E) { E.RuleRef(9); }, EFI_SUCCESS, VALUE_TYPE_UNDEFINED, 0,
       nullptr},
      {"to string decimal", [](IfrExpression &E) { E.Uint8(255).ToString(1); }, EFI_SUCCESS, EFI_IFR_TYPE_STRING, 0,
       u"255"},
      {"to string hex", [](IfrExpression &E) { E.Uint8(255).ToString(2); }, EFI_SUCCESS, EFI_IFR_TYPE_STRING, 0,
       u"ff"},
      {"to string upper hex", [](IfrExpression &E) { E.Uint8(255).ToString(3); }, EFI_SUCCESS, EFI_IFR_TYPE_STRING,
       0, u"FF"},
      {"to string of a boolean", [](IfrExpression &E) { E.True().ToString(0); }, EFI_SUCCESS, EFI_IFR_TYPE_STRING, 0,
       u"True"},
      {"to string bad format", [](IfrExpression &E) { E.Uint8(1).ToString(4); }, EFI_UNSUPPORTED,
       VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"to uint of 0x1f", [](IfrExpression &E) { E.StringRef1(7).Op(EFI_IFR_TO_UINT_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 31, nullptr},
      {"to uint without 0x", [](IfrExpression &E) { E.StringRef1(8).Op(EFI_IFR_TO_UINT_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 0, nullptr},
      {"to boolean of True is undefined", [](IfrExpression &E) { E.StringRef1(9).Op(EFI_IFR_TO_BOOLEAN_OP); },
       EFI_SUCCESS, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"to boolean of true", [](IfrExpression &E) { E.StringRef1(10).Op(EFI_IFR_TO_BOOLEAN_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"find from 2", [](IfrExpression &E) { E.StringRef1(2).StringRef1(3).Uint8(2).Find(0); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 3, nullptr},
      {"find from 4", [](IfrExpression &E) { E.StringRef1(2).StringRef1(3).Uint8(4).Find(0); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, kOnes, nullptr},
      {"find with a missing string", [](IfrExpression &E) { E.StringRef1(2).StringRef1(77).Uint8(0).Find(0); },
       EFI_NOT_FOUND, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"mid", [](IfrExpression &E) { E.StringRef1(4).Uint8(1).Uint8(3).Op(EFI_IFR_MID_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_STRING, 0, u"ell"},
      {"mid past the end", [](IfrExpression &E) { E.StringRef1(4).Uint8(1).Uint8(10).Op(EFI_IFR_MID_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_STRING, 0, u"ello"},
      {"mid of a number", [](IfrExpression &E) { E.Uint8(4).Uint8(1).Uint8(10).Op(EFI_IFR_MID_OP); },
       EFI_UNSUPPORTED, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"token 2", [](IfrExpression &E) { E.StringRef1(5).StringRef1(6).Uint8(2).Op(EFI_IFR_TOKEN_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_STRING, 0, u"c"},
      {"token 3", [](IfrExpression &E) { E.StringRef1(5).StringRef1(6).Uint8(3).Op(EFI_IFR_TOKEN_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_STRING, 0, u""},
      {"match", [](IfrExpression &E) { E.StringRef1(11).StringRef1(4).Op(EFI_IFR_MATCH_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"match a set", [](IfrExpression &E) { E.StringRef1(13).StringRef1(2).Op(EFI_IFR_MATCH_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"no match", [](IfrExpression &E) { E.StringRef1(13).StringRef1(4).Op(EFI_IFR_MATCH_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_BOOLEAN, 0, nullptr},
      {"to upper", [](IfrExpression &E) { E.StringRef1(4).Op(EFI_IFR_TO_UPPER_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_STRING, 0, u"HELLO"},
      {"catenate", [](IfrExpression &E) { E.StringRef1(4).StringRef1(3).Op(EFI_IFR_CATENATE_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_STRING, 0, u"hellob"},
      {"length", [](IfrExpression &E) { E.StringRef1(4).Op(EFI_IFR_LENGTH_OP); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 5, nullptr},
      {"span in range", [](IfrExpression &E) { E.StringRef1(4).StringRef1(12).Uint8(0).Span(0); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 2, nullptr},
      {"span outside", [](IfrExpression &E) { E.StringRef1(4).StringRef1(12).Uint8(2).Span(1); }, EFI_SUCCESS,
       EFI_IFR_TYPE_NUM_SIZE_64, 4, nullptr},
      {"compare strings", [](IfrExpression &E) { E.StringRef1(3).StringRef1(2).Op(EFI_IFR_GREATER_THAN_OP); },
       EFI_SUCCESS, EFI_IFR_TYPE_BOOLEAN, 1, nullptr},
      {"compare a string with a number", [](IfrExpression &E) { E.StringRef1(3).Uint8(2).Op(EFI_IFR_EQUAL_OP); },
       EFI_INVALID_PARAMETER, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"two values left", [](IfrExpression &E) { E.Uint8(1).Uint8(2); }, EFI_INVALID_PARAMETER,
       VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"no value", [](IfrExpression &E) {}, EFI_ACCESS_DENIED, VALUE_TYPE_UNDEFINED, 0, nullptr},
      {"missing operand", [](IfrExpression &E) { E.Op(EFI_IFR_ADD_OP); }, EFI_ACCESS_DENIED, VALUE_TYPE_UNDEFINED, 0,
       nullptr},
  };
}

class ExpressionTest : public BrowserTest {
 protected:
  // One SUPPRESS_IF per case, each around a TEXT whose record names it.
  void Build(const std::vector<ExpressionCase> &Table) {
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Varstore(kTestVarstoreGuid, 1, 16, "Setup");
    B.Form(1, 1);
    host::IfrQuestion Q;
    Q.QuestionId = 1;
    Q.VarStoreId = 1;
    B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_32, 0, 0xFFFFFFFF, 1);
    B.Rule(7);
    B.Expr().Uint8(3);
    B.Close();
    for (const ExpressionCase &C : Table) {
      B.SuppressIf();
      IfrExpression E = B.Expr();
      C.Emit(E);
      Texts.push_back(B.Text(1));
      B.Close();
    }
    B.Close();
    B.Close();
    ReserveEngineVariables();
    Formset = &Parse(B, nullptr, kStrings);
    Finish();
    UINT8 Value[4] = {0x05, 0x00, 0x01, 0x00};
    ASSERT_EQ(SetVariableValue(Control(1, 0)->VariableIndex, 0, 4, Value), EFI_SUCCESS);
  }
  ParsedFormset *Formset = nullptr;
  std::vector<size_t> Texts;
};

TEST_F(ExpressionTest, Table) {
  std::vector<ExpressionCase> Table = Cases();
  Build(Table);
  for (size_t I = 0; I < Table.size(); I++) {
    const ExpressionCase &C = Table[I];
    CONTROL_INFO *Record = ControlAt(*Formset, Texts[I]);
    ASSERT_NE(Record, nullptr) << C.Name;
    VALUE_CELL Result;
    UINT64 Consumed;
    EFI_STATUS Status = EvaluateExpression(Record, &Result, &Consumed);
    EXPECT_EQ(Status, C.Status) << C.Name;
    EXPECT_EQ(Result.Type, C.Type) << C.Name;
    if (EFI_ERROR(C.Status)) {
      continue;
    }
    if (C.Text != nullptr) {
      CHAR16 *Text = ExprGetString(Record->HiiHandle, (EFI_STRING_ID)CellNumber(&Result));
      ASSERT_NE(Text, nullptr) << C.Name;
      EXPECT_EQ(std::u16string(Text), std::u16string(C.Text)) << C.Name;
      DxeFreePool(Text);
    } else if (C.Type != VALUE_TYPE_UNDEFINED) {
      EXPECT_EQ(CellNumber(&Result), C.Number) << C.Name;
    }
    EXPECT_EQ(ExpressionStackDepth(&ExpressionScopeStack), 0u) << C.Name;
    EXPECT_EQ(ExpressionStackDepth(&ExpressionValueStack), 0u) << C.Name;
  }
}

TEST_F(ExpressionTest, ConsumedLengthAndOpeners) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  size_t Suppress = B.SuppressIf();
  B.Expr().True();
  size_t Text = B.Text(1);
  B.Close();
  size_t Check = B.InconsistentIf(1);
  B.Expr().False();
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  ConstantTrueSeen = 0;
  CONTROL_INFO Record = *ControlAt(F, Text);
  VALUE_CELL Result;
  UINT64 Consumed;
  ASSERT_EQ(EvaluateExpression(&Record, &Result, &Consumed), EFI_SUCCESS);
  EXPECT_EQ(Result.Type, EFI_IFR_TYPE_BOOLEAN);
  EXPECT_EQ(Result.Value[0], 1);
  EXPECT_EQ(Consumed, Text - Suppress);  // the opener and TRUE, not the TEXT
  EXPECT_EQ(ConstantTrueSeen, 1);

  Record.ConditionOpener = F.At(Check);
  ASSERT_EQ(EvaluateExpression(&Record, &Result, &Consumed), EFI_SUCCESS);
  EXPECT_EQ(Consumed, 4u + 2u + 2u);  // the check's END included
  EXPECT_EQ(CurrentCheckOpener, nullptr);

  Record.ConditionOpener = F.At(Text);  // not an opener
  ASSERT_EQ(EvaluateExpression(&Record, &Result, &Consumed), EFI_SUCCESS);
  EXPECT_EQ(Result.Type, VALUE_TYPE_UNDEFINED);
  EXPECT_EQ(Consumed, 0u);
  EXPECT_EQ(ConstantTrueSeen, 1);  // never cleared by the evaluator
}

TEST_F(ExpressionTest, ValueStackGrowsAndKeepsItsCells) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  B.SuppressIf();
  IfrExpression E = B.Expr();
  for (int I = 0; I < 150; I++) {
    E.Uint8(1);
  }
  for (int I = 0; I < 149; I++) {
    E.Op(EFI_IFR_ADD_OP);
  }
  size_t Text = B.Text(1);
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  VALUE_CELL Result;
  UINT64 Consumed;
  ASSERT_EQ(EvaluateExpression(ControlAt(F, Text), &Result, &Consumed), EFI_SUCCESS);
  EXPECT_EQ(CellNumber(&Result), 150u);
  EXPECT_EQ(ExpressionValueStack.End - ExpressionValueStack.Base, 200);
}

// Strings made by evaluations are reused by later ones: drawing a page again
// does not grow the formset's string package.
TEST_F(ExpressionTest, EvaluationsReuseTheirStrings) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  B.SuppressIf();
  B.Expr().Uint8(42).ToString(0).Op(EFI_IFR_LENGTH_OP).Uint8(2).Op(EFI_IFR_EQUAL_OP);
  size_t Text = B.Text(1);
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  VALUE_CELL Result;
  UINT64 Consumed;
  ASSERT_EQ(EvaluateExpression(ControlAt(F, Text), &Result, &Consumed), EFI_SUCCESS);
  const std::vector<uint8_t> *List = Fw().hii().PackageList(F.HiiHandle);
  ASSERT_NE(List, nullptr);
  size_t Size = List->size();
  for (int I = 0; I < 20; I++) {
    ASSERT_EQ(EvaluateExpression(ControlAt(F, Text), &Result, &Consumed), EFI_SUCCESS);
    EXPECT_EQ(Result.Value[0], 1);
  }
  EXPECT_EQ(Fw().hii().PackageList(F.HiiHandle)->size(), Size);
}

}  // namespace
}  // namespace testing_support
