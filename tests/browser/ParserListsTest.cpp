// Parser lists: the form-to-page map, varstore binding and the table limits.
#include <gtest/gtest.h>

#include "browser/BrowserTest.h"
#include "browser/formset/Formset.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/post/PostMessage.h"

namespace testing_support {
namespace {

using host::IfrBuilder;

host::IfrQuestion RefTo(EFI_QUESTION_ID Id) {
  host::IfrQuestion Q;
  Q.Prompt = 1;
  Q.QuestionId = Id;
  return Q;
}

class ParserListsTest : public BrowserTest {};

// A -> B -> C -> B: B hangs under A and C under B; a REF to a later form
// gets its page; a form of another formset has no page here.
TEST_F(ParserListsTest, FormMapParentsAndDestinations) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(10, 1);
  size_t ToB = B.Ref(RefTo(1), 20);
  size_t Away = B.Ref(RefTo(2), 99);
  B.Close();
  B.Form(20, 1);
  B.Ref(RefTo(3), 30);
  B.Close();
  B.Form(30, 1);
  B.Ref(RefTo(4), 20);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  EXPECT_EQ(Page(1)->FormId, 10);
  EXPECT_EQ(Page(1)->ParentPageId, 0);
  EXPECT_EQ(Page(2)->ParentPageId, 1);
  EXPECT_EQ(Page(3)->ParentPageId, 2);
  EXPECT_EQ(ControlAt(F, ToB)->DestinationPage, 2);
  EXPECT_EQ(ControlAt(F, Away)->DestinationPage, 0);
  // The menu page: one entry per formset, a REF to its first page.
  ASSERT_EQ(Page(0)->ControlCount, 2u);
  EXPECT_EQ(Control(0, 1)->ControlType, CONTROL_TYPE_REF);
  EXPECT_EQ(Control(0, 1)->DestinationPage, 1);
}

// B and C refer to each other only: the cycle is cut at the first form.
TEST_F(ParserListsTest, CycleIsCutAtTheFirstForm) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(10, 1);
  B.Close();
  B.Form(20, 1);
  B.Ref(RefTo(1), 30);
  B.Close();
  B.Form(30, 1);
  B.Ref(RefTo(2), 20);
  B.Close();
  B.Close();
  Parse(B);
  Finish();
  EXPECT_EQ(Page(2)->ParentPageId, 1);
  EXPECT_EQ(Page(3)->ParentPageId, 2);
}

// Many REFs with FormId 0 name forms the count never saw: the map grows.
TEST_F(ParserListsTest, FormMapGrowsPastItsCount) {
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Form(1, 1);
  for (int I = 0; I < 40; I++) {
    B.Ref(RefTo((EFI_QUESTION_ID)(I + 1)), 0);
  }
  B.Close();
  B.Close();
  Parse(B);
  Finish();
  EXPECT_EQ(Page(1)->ControlCount, 40u);
}

// Three hundred forms spread over the whole id range, in a binary tree of
// REFs that name later forms (and, at the leaves, forms that never come):
// every look-up of the map finds its form, however the ids fall.
TEST_F(ParserListsTest, ManyFormsGetTheirPagesAndParents) {
  constexpr int kForms = 300;
  auto FormId = [](int Index) { return (EFI_FORM_ID)(65535 - 200 * Index); };
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  std::vector<std::pair<size_t, int>> Refs;  // the REF and the form it names
  for (int Index = 0; Index < kForms; Index++) {
    B.Form(FormId(Index), 1);
    for (int Child = 2 * Index + 1; Child <= 2 * Index + 2; Child++) {
      Refs.push_back({B.Ref(RefTo((EFI_QUESTION_ID)(Child + 1)), FormId(Child)), Child});
    }
    B.Close();
  }
  B.Close();
  ParsedFormset &F = Parse(B);
  Finish();
  for (int Index = 0; Index < kForms; Index++) {
    ASSERT_EQ(Page(Index + 1)->FormId, FormId(Index));
    EXPECT_EQ(Page(Index + 1)->ParentPageId, Index == 0 ? 0 : (Index - 1) / 2 + 1) << "form " << Index;
  }
  for (const auto &Ref : Refs) {
    EXPECT_EQ(ControlAt(F, Ref.first)->DestinationPage, Ref.second < kForms ? Ref.second + 1 : 0)
        << "REF to form " << Ref.second;
  }
}

TEST_F(ParserListsTest, VarstoreBinding) {
  // Records that stand before the formset: a blob variable "Setup" without
  // a handle and of size 8, and a buffer varstore of another formset.
  VARIABLE_INFO Blob = {};
  Blob.Guid = kTestVarstoreGuid;
  memcpy(Blob.Name, u"Blob", sizeof(u"Blob"));
  Blob.Size = 8;
  VARIABLE_INFO First = {};  // index 0 stays a placeholder
  ASSERT_EQ(AddVariableRecord(&First), EFI_SUCCESS);
  ASSERT_EQ(AddVariableRecord(&Blob), EFI_SUCCESS);

  EFI_GUID NameValueGuid = TestFormsetGuid(0x40);
  IfrBuilder B;
  B.FormSet(TestFormsetGuid(1), 1, 1);
  B.Varstore(kTestVarstoreGuid, 1, 8, "Blob");     // binds to the blob record
  B.Varstore(kTestVarstoreGuid, 2, 16, "Other");   // a new record
  B.VarstoreNameValue(3, kTestVarstoreGuid);       // shares the buffer GUIDs: a record of its own
  B.VarstoreNameValue(4, NameValueGuid);
  B.VarstoreEfiOld(5, TestFormsetGuid(0x41), 7);   // no size, no name
  B.Form(1, 1);
  host::IfrQuestion Q;
  Q.QuestionId = 1;
  Q.VarStoreId = 4;
  Q.VarStoreInfo = 2;  // name "Speed"
  B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_16, 0, 9, 1);
  Q.QuestionId = 2;
  Q.VarStoreInfo = 3;  // name "Speedy": a copy
  B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  Q.QuestionId = 3;
  Q.VarStoreInfo = 2;  // "Speed" again: the same record
  B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_16, 0, 9, 1);
  B.Close();
  B.Close();
  ParsedFormset &F = Parse(B, nullptr, {{1, u"T"}, {2, u"Speed"}, {3, u"Speedy"}});
  Finish();

  EFI_HII_HANDLE Bound = Variable(1)->HiiHandle;  // a packed field
  EXPECT_EQ(Bound, F.HiiHandle);
  EXPECT_EQ(Variable(1)->VarStoreId, 1u);
  EXPECT_EQ(std::u16string(Variable(1)->Name), u"Blob");
  // Variables: placeholder, blob, synthetic Setup of the formset, Other,
  // two name/value records, EFI, and the copy for the second name.
  ASSERT_EQ(TableVariableCount(), 8u);
  EXPECT_EQ(std::u16string(Variable(2)->Name), u"Setup");
  EXPECT_EQ(std::u16string(Variable(3)->Name), u"Other");
  EXPECT_EQ(Variable(3)->Flags, 0u);
  EXPECT_EQ(Variable(4)->Flags, (UINT32)VARIABLE_FLAG_NAME_VALUE);  // not the buffer record
  EXPECT_EQ(std::u16string(Variable(5)->Name), u"Speed");
  EXPECT_EQ(Variable(5)->Size, 2);
  EXPECT_EQ(Variable(6)->Flags, (UINT32)VARIABLE_FLAG_EFI);
  EXPECT_EQ(Variable(6)->Size, 0);
  EXPECT_EQ(std::u16string(Variable(7)->Name), u"Speedy");
  EXPECT_EQ(Variable(7)->Size, 1);
  EXPECT_EQ(Control(1, 0)->VariableIndex, 5u);
  EXPECT_EQ(Control(1, 1)->VariableIndex, 7u);
  EXPECT_EQ(Control(1, 2)->VariableIndex, 5u);
}

UINTN gInfoBoxes;
EFI_STATUS EFIAPI CountInfoBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event) {
  if (std::u16string(Title) == u" Unrecoverable Error" && Seconds == 20 &&
      std::u16string(Message) == u"Reached WIQ Maximum supported variables") {
    gInfoBoxes++;
  }
  return EFI_SUCCESS;
}

TEST_F(ParserListsTest, VariableLimitMessageAndTheVariablesKept) {
  POST_INFO_BOX Saved = gPostMessageProtocol.InfoBox;
  gPostMessageProtocol.InfoBox = CountInfoBox;
  gInfoBoxes = 0;
  VARIABLE_INFO Record = {};
  for (int I = 0; I < 301; I++) {
    Record.VarStoreId = I;
    ASSERT_EQ(AddVariableRecord(&Record), EFI_SUCCESS);
  }
  EXPECT_EQ(gInfoBoxes, 2u);  // the 300th and the 301st
  EXPECT_EQ(WorkingVariableCount(), 301u);
  EXPECT_EQ(WorkingVariable(300)->VarStoreId, 300u);
  gPostMessageProtocol.InfoBox = Saved;
}

// A control record larger than the area's growth step, and reuse of a freed
// record of the same size only while a formset is added again.
TEST_F(ParserListsTest, ControlAreaGrowthAndReuse) {
  std::vector<uint8_t> Big(ControlRecordSize(40, 100), 0);
  CONTROL_INFO *Record = (CONTROL_INFO *)Big.data();
  Record->DefaultWidth = Record->ValueWidth = 40;
  Record->DefaultCount = 100;
  Record->HiiHandle = (EFI_HII_HANDLE)1;
  EFI_STATUS Status;
  UINT32 First = AddControlRecord(Record, Big.size(), &Status);
  ASSERT_EQ(Status, EFI_SUCCESS);
  CONTROL_INFO Small = {};
  Small.HiiHandle = nullptr;  // freed
  UINT32 Freed = AddControlRecord(&Small, sizeof(Small), &Status);
  EXPECT_EQ(First, 0u);
  EXPECT_EQ(Freed, (Big.size() + 7) & ~7u);
  Small.HiiHandle = (EFI_HII_HANDLE)2;
  EXPECT_NE(AddControlRecord(&Small, sizeof(Small), &Status), Freed);
  RunTimeAddPending = 1;
  EXPECT_EQ(AddControlRecord(&Small, sizeof(Small), &Status), Freed);
  RunTimeAddPending = 0;
}

}  // namespace
}  // namespace testing_support
