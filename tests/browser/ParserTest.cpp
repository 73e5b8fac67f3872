// The IFR parser: records made from IFR fragments, and hostile streams.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/BrowserTest.h"
#include "browser/conditions/Conditions.h"
#include "browser/expr/Expression.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/post/PostMessage.h"

namespace testing_support {
namespace {

using host::IfrBuilder;
using host::IfrQuestion;

constexpr EFI_VARSTORE_ID kStore = 1;

IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset, uint8_t Flags = 0) {
  IfrQuestion Question;
  Question.Prompt = 1;
  Question.Help = 1;
  Question.QuestionId = Id;
  Question.VarStoreId = kStore;
  Question.VarStoreInfo = Offset;
  Question.Flags = Flags;
  return Question;
}

// FORM_SET, a 64-byte "Setup" buffer varstore and form 1 opened.
void OpenForm(IfrBuilder &B, uint8_t Tag = 1) {
  B.FormSet(TestFormsetGuid(Tag), 1, 1);
  B.Varstore(kTestVarstoreGuid, kStore, 64, "Setup");
  B.Form(1, 1);
}

void CloseForm(IfrBuilder &B) {
  B.Close();
  B.Close();
}

class ParserTest : public BrowserTest {};

TEST_F(ParserTest, DefaultsOfOptionsDefaultOpcodesAndCheckboxes) {
  IfrBuilder B;
  OpenForm(B);
  size_t OneOf = B.OneOf(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8);
  B.OneOfOption(1, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 3);
  B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, 5);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, 5);
  B.Close();
  size_t Checkbox = B.Checkbox(Q(2, 1), EFI_IFR_CHECKBOX_DEFAULT | EFI_IFR_CHECKBOX_DEFAULT_MFG);
  size_t Computed = B.Numeric(Q(3, 2), EFI_IFR_TYPE_NUM_SIZE_8, 0, 10, 1, true);
  B.DefaultScoped(0);
  B.Value();
  B.Expr().Uint8(1).Uint8(2).Op(EFI_IFR_ADD_OP);
  B.Close();
  B.Close();
  B.Close();
  size_t Ordered = B.OrderedList(Q(4, 4), 4);
  B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  B.DefaultBytes(0, EFI_IFR_TYPE_BUFFER, {1, 2, 3, 4});
  B.Close();
  size_t UefiManufacturing = B.Numeric(Q(5, 8), EFI_IFR_TYPE_NUM_SIZE_16, 0, 100, 1, true);
  B.Default(EFI_HII_DEFAULT_CLASS_MANUFACTURING, EFI_IFR_TYPE_NUM_SIZE_16, 77);
  B.Close();
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();

  CONTROL_INFO *C = ControlAt(F, OneOf);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultWidth, 1);
  EXPECT_EQ(C->ValueWidth, 1);
  EXPECT_EQ(ControlMfgDefault(C)[0], 5);
  EXPECT_EQ(ControlStdDefault(C)[0], 3);
  ASSERT_EQ(C->DefaultCount, 1);
  EXPECT_EQ(IfrRead16(ControlDefaultEntry(C, 0)), 0x20);
  EXPECT_EQ(ControlDefaultEntry(C, 0)[2], 5);

  C = ControlAt(F, Checkbox);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->ControlType, CONTROL_TYPE_CHECKBOX);
  EXPECT_EQ(C->DefaultWidth, 1);
  EXPECT_EQ(ControlMfgDefault(C)[0], 1);
  EXPECT_EQ(ControlStdDefault(C)[0], 1);
  EXPECT_EQ(C->DefaultCount, 0);

  C = ControlAt(F, Computed);
  ASSERT_NE(C, nullptr);
  EXPECT_NE(C->Flags & CONTROL_FLAG_DEFAULT_EXPRESSION, 0u);
  EXPECT_EQ(C->DefaultWidth, 0);

  C = ControlAt(F, Ordered);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultWidth, 4);
  EXPECT_EQ(0, std::memcmp(ControlStdDefault(C), "\x01\x02\x03\x04", 4));

  C = ControlAt(F, UefiManufacturing);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultWidth, 2);
  EXPECT_EQ(IfrRead16(ControlMfgDefault(C)), 77);
  EXPECT_EQ(IfrRead16(ControlStdDefault(C)), 0);
}

// Widths larger than the value read must not read past the default buffers
// (sanitizers watch): an ordered list of 16 containers with a UINT8 default,
// and a ONE_OF whose size bits 2-3 are set (masked to its width).
TEST_F(ParserTest, DefaultWidthBeyondTheValueIsZeroFilled) {
  IfrBuilder B;
  OpenForm(B);
  size_t Ordered = B.OrderedList(Q(1, 0), 16);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 7);
  B.Close();
  size_t Wide = B.OneOf(Q(2, 20), 0x0D);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1234);
  B.Close();
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *C = ControlAt(F, Ordered);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultWidth, 16);
  EXPECT_EQ(ControlStdDefault(C)[0], 7);
  for (int I = 1; I < 16; I++) {
    EXPECT_EQ(ControlStdDefault(C)[I], 0) << I;
  }
  C = ControlAt(F, Wide);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultWidth, 2);
  EXPECT_EQ(IfrRead16(ControlStdDefault(C)), 0x1234);
}

TEST_F(ParserTest, RecordSizeAndAlignmentInTheControlArea) {
  IfrBuilder B;
  OpenForm(B);
  B.OneOf(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_16);
  B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 1);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 2);
  B.Close();
  B.Text(1);
  CloseForm(B);
  Parse(B);
  Finish();
  CONTROL_INFO *C = Control(1, 0);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(ControlInfoSize(C), 76u);
  EXPECT_EQ(PageControlOffsets(Page(1))[1] - PageControlOffsets(Page(1))[0], 80u);
  // Entries in IFR order.
  EXPECT_EQ(IfrRead16(ControlDefaultEntry(C, 0)), 0);
  EXPECT_EQ(IfrRead16(ControlDefaultEntry(C, 1)), 0x20);
  EXPECT_EQ(IfrRead16(ControlDefaultEntry(C, 1) + 2), 2);
}

TEST_F(ParserTest, RefreshCounts) {
  IfrBuilder B;
  OpenForm(B);
  struct Case {
    uint8_t Interval;
    uint8_t Ticks;
  } Cases[] = {{51, 255}, {52, 255}, {10, 50}};
  std::vector<size_t> Numbers;
  for (const Case &C : Cases) {
    Numbers.push_back(B.Numeric(Q(10 + C.Interval, 0), 0, 0, 255, 1, true));
    B.Refresh(C.Interval);
    B.Close();
  }
  size_t ClockDate = B.Date(Q(20, 0), QF_DATE_STORAGE_TIME);
  B.SuppressIf();
  B.Expr().EqIdVal(20, 11);
  size_t Action = B.Action(Q(21, 0), 0);
  B.Close();
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  for (size_t I = 0; I < Numbers.size(); I++) {
    EXPECT_EQ(ControlRefreshCount(ControlAt(F, Numbers[I])), Cases[I].Ticks) << (int)Cases[I].Interval;
  }
  EXPECT_EQ(ControlRefreshCount(ControlAt(F, ClockDate)), 5);
  EXPECT_EQ(ControlRefreshCount(ControlAt(F, Action)), 1);
}

TEST_F(ParserTest, ChecksOfAQuestionBecomeRecordsAfterIt) {
  IfrBuilder B;
  OpenForm(B);
  size_t Number = B.Numeric(Q(1, 0), 0, 0, 100, 1, true);
  size_t Inconsistent = B.InconsistentIf(1);
  B.Expr().QuestionRef1(1).Uint8(50).Op(EFI_IFR_GREATER_THAN_OP);
  B.Close();
  size_t NoSubmit = B.NoSubmitIf(1);
  B.Expr().False();
  B.Close();
  B.Close();
  B.Text(1);
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  ASSERT_EQ(Page(1)->ControlCount, 4u);
  EXPECT_EQ(Control(1, 0)->QuestionOpcode, F.At(Number));
  EXPECT_EQ(Control(1, 1)->ControlType, CONTROL_TYPE_INCONSISTENT);
  EXPECT_EQ(Control(1, 1)->QuestionOpcode, nullptr);
  EXPECT_EQ(Control(1, 1)->ConditionOpener, F.At(Inconsistent));
  EXPECT_EQ(Control(1, 2)->ControlType, CONTROL_TYPE_NO_SUBMIT);
  EXPECT_EQ(Control(1, 2)->QuestionOpcode, nullptr);
  EXPECT_EQ(Control(1, 2)->ConditionOpener, F.At(NoSubmit));
  EXPECT_EQ(Control(1, 3)->ControlType, CONTROL_TYPE_TEXT);
  // The numeric's scope holds 9 opcodes up to its END: the next record's tally.
  EXPECT_EQ(Control(1, 0)->NestedOpcodeTally, 0);
  EXPECT_EQ(Control(1, 3)->NestedOpcodeTally, 9);
}

TEST_F(ParserTest, FormsetLevelConditionCoversEveryControlOfItsForms) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  size_t Outer = B.SuppressIf();
  B.Expr().False();
  B.Form(1, 1);
  B.Text(1);
  B.GrayOutIf();
  B.Expr().True();
  B.Text(1);
  B.Close();
  B.Close();
  B.Form(2, 1);
  B.Text(1);
  B.Close();
  B.Close();  // the formset-level SUPPRESS_IF: re-armed
  size_t Second = B.DisableIf();
  B.Expr().False();
  B.Form(3, 1);
  B.Text(1);
  B.Close();
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  for (UINT16 PageId : {1, 2}) {
    for (UINT32 I = 0; I < Page(PageId)->ControlCount; I++) {
      EXPECT_EQ(Control(PageId, I)->ConditionOpener, F.At(Outer)) << PageId << "/" << I;
    }
  }
  EXPECT_EQ(Control(3, 0)->ConditionOpener, F.At(Second));
}

TEST_F(ParserTest, SubtitlesAndLockedReadOnly) {
  IfrBuilder B;
  OpenForm(B);
  size_t Subtitle = B.Subtitle(1, 0, 0, true);
  size_t Inside = B.Text(1);
  B.Close();
  size_t Empty = B.Subtitle(1, 0, 0, true);
  B.Close();
  size_t Before = B.Text(1);
  B.Locked();
  size_t After = B.Numeric(Q(1, 0), 0, 0, 9, 1);
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  PAGE_INFO *P = Page(1);
  ASSERT_NE(P, nullptr);
  ASSERT_EQ(P->ControlCount, 6u);  // subtitle, text, empty subtitle, text, LOCKED, numeric
  EXPECT_EQ(Control(1, 0)->QuestionOpcode, F.At(Subtitle));
  EXPECT_EQ(Control(1, 1)->QuestionOpcode, F.At(Inside));
  EXPECT_EQ(Control(1, 2)->QuestionOpcode, F.At(Empty));
  EXPECT_EQ(Control(1, 3)->QuestionOpcode, F.At(Before));
  EXPECT_EQ(Control(1, 3)->Flags & CONTROL_FLAG_READ_ONLY, 0u);
  EXPECT_EQ(Control(1, 4)->ControlType, CONTROL_TYPE_PLACEHOLDER);
  EXPECT_NE(Control(1, 4)->Flags & CONTROL_FLAG_READ_ONLY, 0u);
  EXPECT_EQ(Control(1, 5)->QuestionOpcode, F.At(After));
  EXPECT_NE(Control(1, 5)->Flags & CONTROL_FLAG_READ_ONLY, 0u);
}

TEST_F(ParserTest, ModalTagAndStandardFormMap) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, kStore, 64, "Setup");
  B.Form(1, 1);
  B.ModalTag();
  B.Close();
  B.FormMap(2, {{7, TestFormsetGuid(9)}, {8, gEfiHiiStandardFormGuid}});
  size_t Mapped = B.Numeric(Q(2, 1), 0, 0, 9, 1, true);
  B.Read();
  B.Expr().Uint8(5);
  B.Close();
  B.Close();
  size_t Plain = B.Numeric(Q(3, 2), 0, 0, 9, 1, true);
  B.Refresh(1);
  B.Close();
  B.Close();
  B.FormMap(3, {{9, TestFormsetGuid(9)}});
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  EXPECT_NE(Page(1)->Flags & PAGE_FLAG_MODAL, 0u);
  EXPECT_EQ(Control(1, 0)->ControlType, CONTROL_TYPE_PLACEHOLDER);
  EXPECT_NE(Page(2)->Flags & PAGE_FLAG_STANDARD_FORM_MAP, 0u);
  EXPECT_EQ(Page(2)->TitleToken, 8);
  EXPECT_NE(ControlAt(F, Mapped)->Flags & CONTROL_FLAG_FORM_MAP_EXPRESSION, 0u);
  EXPECT_EQ(ControlAt(F, Plain)->Flags & CONTROL_FLAG_FORM_MAP_EXPRESSION, 0u);
  EXPECT_EQ(Page(3)->Flags & PAGE_FLAG_STANDARD_FORM_MAP, 0u);
  EXPECT_EQ(Page(3)->TitleToken, 9);
}

TEST_F(ParserTest, ShortFormMapEndsTheParseAndKeepsEarlierPages) {
  IfrBuilder B;
  B.Malformed();
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  B.Text(1);
  B.Close();
  B.Open(EFI_IFR_FORM_MAP_OP, {2, 0, 1, 0});  // no whole method
  B.Close();
  B.Close();
  EFI_STATUS Status;
  Parse(B, &Status);
  EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(ExpressionStackDepth(&ExpressionScopeStack), 0u);
  Finish();
  ASSERT_EQ(TablePageCount(), 2u);
  EXPECT_EQ(Page(1)->FormId, 1);
}

TEST_F(ParserTest, RefusedClassAbortsWithoutPages) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1, {gEfiHiiUserCredentialFormsetGuid});
  B.Form(1, 1);
  B.Text(1);
  B.Close();
  B.Close();
  EFI_STATUS Status;
  ParsedFormset &F = Parse(B, &Status);
  EXPECT_EQ(Status, EFI_ABORTED);
  EXPECT_EQ(WorkingPageCount(), 0u);
  EXPECT_EQ(F.Info.Parsed, 1);
  EXPECT_EQ(ExpressionStackDepth(&ExpressionScopeStack), 0u);
}

// The flags of a formset's first form by the SendForm context.
TEST_F(ParserTest, TopLevelFormFlagsBySendFormContext) {
  EFI_GUID Other = TestFormsetGuid(1);
  struct Case {
    const char *Name;
    bool InSendForm;
    const EFI_GUID *Asked;
    EFI_GUID Formset;
    UINT32 Flags;
    UINT16 Parent;
    EFI_STATUS Status;
  } Cases[] = {
      {"driver health", false, nullptr, gEfiHiiDriverHealthFormsetGuid, 0x1, 0, EFI_ABORTED},
      {"user credential", false, nullptr, gEfiHiiUserCredentialFormsetGuid, 0x1, 0, EFI_SUCCESS},
      {"extra formset", false, nullptr, Other, 0x21, 7, EFI_SUCCESS},
      {"sendform, health", true, nullptr, gEfiHiiDriverHealthFormsetGuid, 0x1, 0, EFI_SUCCESS},
      {"sendform, any", true, nullptr, Other, 0, 0, EFI_SUCCESS},
      {"sendform, asked", true, &Other, Other, 0, 0, EFI_SUCCESS},
      {"sendform, not asked", true, &gEfiHiiDriverHealthFormsetGuid, Other, 0x1, 0, EFI_SUCCESS},
  };
  ExtraFormsetParentPage = 7;
  EFI_HII_HANDLE Handles[1] = {nullptr};
  for (const Case &C : Cases) {
    SendFormHandles = C.InSendForm ? Handles : nullptr;
    SendFormFormsetGuid = C.Asked;
    IfrBuilder B;
    B.FormSet(C.Formset, 1, 1);
    B.Form(1, 2);
    B.Close();
    B.Close();
    UINT32 Before = WorkingPageCount();
    EFI_STATUS Status;
    Parse(B, &Status);
    EXPECT_EQ(Status, C.Status) << C.Name;
    PAGE_INFO *P = WorkingPage(Before == 0 ? 1 : Before);
    ASSERT_NE(P, nullptr) << C.Name;
    EXPECT_EQ(P->Flags, C.Flags) << C.Name;
    EXPECT_EQ(P->ParentPageId, C.Parent) << C.Name;
    EXPECT_EQ(P->TitleToken, 1) << C.Name;  // the formset's title
  }
  SendFormHandles = nullptr;
  SendFormFormsetGuid = nullptr;
  ExtraFormsetParentPage = 0;
}

// Hostile streams end the parse with a status, leave the shared scope
// stack as it was and never read past the package.
TEST_F(ParserTest, MalformedStreamsEndCleanly) {
  auto Valid = [] {
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Form(1, 1);
    B.Numeric(Q(1, 0), 0, 0, 9, 1, true);
    return B;
  };
  struct Case {
    const char *Name;
    std::vector<uint8_t> Package;
    EFI_STATUS Status;
    bool NoPage = false;  // the broken form's page must not stay
  };
  std::vector<Case> Cases;
  {
    IfrBuilder B = Valid();
    B.Raw({EFI_IFR_TEXT_OP, 0x00});  // zero length
    B.Close();
    B.Close();
    B.Close();
    Cases.push_back({"zero-length opcode", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B = Valid();
    B.Raw({EFI_IFR_TEXT_OP, 0x01});  // length 1
    Cases.push_back({"length one", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B = Valid();
    B.Text(1);
    B.Close();
    B.Close();
    B.Close();
    Cases.push_back({"truncated", B.TruncatedPackage(B.FormPackageLength() - 9), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B = Valid();
    B.Close();
    B.Close();  // the FORM_SET is never closed
    Cases.push_back({"missing END", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B;
    B.Form(1, 1);
    B.Close();
    Cases.push_back({"first opcode not FORM_SET", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Close();
    Cases.push_back({"package type", B.FormPackageOfType(EFI_HII_PACKAGE_STRINGS), EFI_UNSUPPORTED});
  }
  {
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Close();
    B.Close();  // one END too many
    Cases.push_back({"stray END", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Form(1, 1);
    B.Subtitle(1, 0, 0, true);  // its scope would open on the byte after the package
    Cases.push_back({"scoped SUBTITLE at the package's end", B.FormPackage(), EFI_VOLUME_CORRUPTED});
  }
  {
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Form(1, 1);
    B.Subtitle(1, 0, 0, true);
    B.Text(1);
    B.Close();  // the package ends inside the form
    Cases.push_back({"form never closed", B.FormPackage(), EFI_VOLUME_CORRUPTED, true});
  }
  {
    // A formset-level condition over a question whose scope never closes,
    // then a whole form: the condition walk from that opener would pass
    // over the question's scope to the package's end.
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.GrayOutIf();
    B.Expr().True();
    B.Numeric(Q(1, 0), 0, 0, 9, 1, true);
    B.Form(1, 1);
    B.Text(1);
    B.Close();
    Cases.push_back({"question scope open around a form", B.FormPackage(), EFI_VOLUME_CORRUPTED, true});
  }
  {
    IfrBuilder B;
    B.Malformed();
    B.FormSet(TestFormsetGuid(1), 1, 1);
    B.Form(1, 1);
    B.Raw({EFI_IFR_END_OP, 0x82});  // an END that would open a scope
    B.Close();
    B.Close();
    Cases.push_back({"scoped END", B.FormPackage(), EFI_VOLUME_CORRUPTED, true});
  }
  for (const Case &C : Cases) {
    EFI_STATUS Status;
    UINT32 Pages = WorkingPageCount();
    ParsedFormset &F = ParseRaw(C.Package, &Status);
    EXPECT_EQ(Status, C.Status) << C.Name;
    EXPECT_EQ(ExpressionStackDepth(&ExpressionScopeStack), 0u) << C.Name;
    EXPECT_EQ(F.Info.Parsed, 0) << C.Name;
    if (C.NoPage) {
      EXPECT_EQ(WorkingPageCount(), Pages) << C.Name;
    }
  }
}

// 300 DEFAULTs in one scope: the count stops at 255 and the record holds
// exactly that many entries.
TEST_F(ParserTest, DefaultCountStopsAt255) {
  IfrBuilder B;
  OpenForm(B);
  size_t Number = B.Numeric(Q(1, 0), 0, 0, 9, 1, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 1);  // sets the width
  for (int I = 1; I < 300; I++) {
    B.Default((uint16_t)(0x100 + I), EFI_IFR_TYPE_NUM_SIZE_8, (uint8_t)I);
  }
  B.Close();
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *C = ControlAt(F, Number);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->DefaultCount, 255);
  EXPECT_EQ(ControlInfoSize(C), ControlRecordSize(1, 255));
  EXPECT_EQ(IfrRead16(ControlDefaultEntry(C, 254)), 0x100 + 254);
  EXPECT_EQ(ControlDefaultEntry(C, 254)[2], 254);
}

TEST_F(ParserTest, CheckboxWithTheControlExtensionGuid) {
  IfrBuilder B;
  OpenForm(B);
  size_t Widget = B.Checkbox(Q(1, 0), 0, true);
  B.GuidOp(gIfrControlExtensionGuid);
  B.Close();
  size_t Plain = B.Checkbox(Q(2, 1), 0, true);
  B.Close();
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  EXPECT_EQ(ControlAt(F, Widget)->ControlType, CONTROL_TYPE_CHECKBOX_WIDGET);
  EXPECT_EQ(ControlAt(F, Plain)->ControlType, CONTROL_TYPE_CHECKBOX);
}

TEST_F(ParserTest, QuestionFieldsAndFlags) {
  IfrBuilder B;
  OpenForm(B);
  IfrQuestion Question = Q(0x1234, 6, EFI_IFR_FLAG_READ_ONLY | EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED);
  Question.Prompt = 0x21;
  Question.Help = 0x22;
  size_t Number = B.Numeric(Question, 0, 0, 9, 1, true);
  B.VarstoreDevice(0x33);
  B.RefreshId(TestFormsetGuid(5));
  B.Close();
  size_t Rule = B.Rule(7);
  B.Expr().True();
  B.Close();
  size_t Later = B.Text(0x44, 0x45);
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *C = ControlAt(F, Number);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->QuestionId, 0x1234);
  EXPECT_EQ(C->PromptToken, 0x21);
  EXPECT_EQ(C->HelpToken, 0x22);
  EXPECT_EQ(C->DevicePathToken, 0x33);
  EXPECT_EQ(C->Flags, (UINT32)(CONTROL_FLAG_LIVE | CONTROL_FLAG_READ_ONLY | CONTROL_FLAG_INTERACTIVE |
                               CONTROL_FLAG_RESET_REQUIRED | CONTROL_FLAG_REFRESH_ID));
  EXPECT_EQ(C->DestinationPage, CONTROL_NO_DESTINATION);
  EXPECT_EQ(C->PageId, 1);
  CONTROL_INFO *R = ControlAt(F, Rule);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->ControlType, CONTROL_TYPE_RULE);
  EXPECT_EQ(R->QuestionId, 7);
  EXPECT_EQ(R->ConditionOpener, F.At(Rule) + 3);  // the rule's expression
  EXPECT_EQ(ControlAt(F, Later)->ConditionOpener, F.At(Rule) + 3);
  EXPECT_EQ(ControlAt(F, Later)->HelpToken, 0x45);
}

// A RULE longer than its three bytes (a hostile driver's, or one inside an
// expression): its expression starts after the whole opcode, and the
// condition walks from there stay inside the package.
TEST_F(ParserTest, ARuleLongerThanItsFieldsOpensItsExpressionAfterTheWholeOpcode) {
  IfrBuilder B;
  OpenForm(B);
  size_t Rule = B.Open(EFI_IFR_RULE_OP, {7, 0x12, 0xFF, 0xFF, 0x03});
  B.Expr().True();
  B.Close();
  size_t Later = B.Text(0x44);
  CloseForm(B);
  ParsedFormset &F = Parse(B);
  Finish();
  CONTROL_INFO *R = ControlAt(F, Rule);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->ConditionOpener, F.At(Rule) + 7);
  EXPECT_EQ(ControlAt(F, Later)->ConditionOpener, F.At(Rule) + 7);
  EXPECT_EQ(GetControlCondition(R), CONDITION_NORMAL);
  EXPECT_EQ(GetControlCondition(ControlAt(F, Later)), CONDITION_NORMAL);
}

}  // namespace
}  // namespace testing_support
