// The sample board's forms: every formset parsed into records, printed and
// checked against the builder's opcode offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "browser/BrowserTest.h"
#include "browser/conditions/Conditions.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "host/board/SampleForms.h"

namespace testing_support {
namespace {

class SampleFormsTest : public BrowserTest {};

const char *TypeName(UINT16 Type) {
  switch (Type) {
    case CONTROL_TYPE_PLACEHOLDER: return "placeholder";
    case CONTROL_TYPE_REF: return "ref";
    case CONTROL_TYPE_TEXT: return "text";
    case CONTROL_TYPE_DATE: return "date";
    case CONTROL_TYPE_TIME: return "time";
    case CONTROL_TYPE_ONE_OF: return "one-of";
    case CONTROL_TYPE_SUBTITLE: return "subtitle";
    case CONTROL_TYPE_INCONSISTENT: return "inconsistent";
    case CONTROL_TYPE_CHECKBOX: return "checkbox";
    case CONTROL_TYPE_NUMERIC: return "numeric";
    case CONTROL_TYPE_PASSWORD: return "password";
    case CONTROL_TYPE_ORDERED_LIST: return "ordered-list";
    case CONTROL_TYPE_STRING: return "string";
    case CONTROL_TYPE_NO_SUBMIT: return "no-submit";
    case CONTROL_TYPE_ACTION: return "action";
    case CONTROL_TYPE_RESET_BUTTON: return "reset";
    case CONTROL_TYPE_RULE: return "rule";
    case CONTROL_TYPE_CHECKBOX_WIDGET: return "checkbox-widget";
    default: return "?";
  }
}

TEST_F(SampleFormsTest, EveryFormsetParsesIntoRecords) {
  host::SampleForms Forms(Fw());
  struct Expected {
    const char *Name;
    EFI_STATUS Status;
    bool Pages;
  } Table[] = {{"main", EFI_SUCCESS, true},           {"device", EFI_SUCCESS, true},
               {"driver health", EFI_ABORTED, true},  {"user credential", EFI_SUCCESS, true},
               {"foreign class", EFI_ABORTED, false}, {"raid", EFI_SUCCESS, true},
               {"front page", EFI_SUCCESS, true},     {"boot", EFI_SUCCESS, true}};
  std::vector<FORMSET_INFO> Infos(Forms.Formsets().size());
  std::vector<std::vector<uint8_t>> Copies;
  for (size_t I = 0; I < Forms.Formsets().size(); I++) {
    Copies.push_back(Forms.Formsets()[I].FormPackage);
  }
  for (size_t I = 0; I < Forms.Formsets().size(); I++) {
    const host::SampleFormset &Formset = Forms.Formsets()[I];
    Infos[I].FormPackage = Copies[I].data();
    Infos[I].HiiHandle = Formset.HiiHandle;
    UINT32 PagesBefore = WorkingPageCount();
    EFI_STATUS Status = ParseFormPackage(&Infos[I]);
    EXPECT_EQ(Status, Table[I].Status) << Formset.Name;
    EXPECT_EQ(WorkingPageCount() > PagesBefore, Table[I].Pages) << Formset.Name;
  }
  Finish();

  // Print the tables and check every record against the builder's offsets.
  size_t Checked = 0;
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *P = Page((UINT16)PageId);
    size_t Formset = 0;
    while (Formset < Infos.size() && Infos[Formset].HiiHandle != P->HiiHandle) {
      Formset++;
    }
    ASSERT_LT(Formset, Infos.size());
    std::printf("page %u form %u parent %u flags 0x%x title %u (%s)\n", P->PageId, P->FormId, P->ParentPageId,
                P->Flags, P->TitleToken, Forms.Formsets()[Formset].Name.c_str());
    EXPECT_EQ(P->PageId, PageId);
    const std::vector<size_t> &Offsets = Forms.Formsets()[Formset].Offsets;
    for (UINT32 Index = 0; Index < P->ControlCount; Index++) {
      CONTROL_INFO *C = Control((UINT16)PageId, Index);
      std::printf("  %-15s q 0x%03x var %u w %u n %u flags 0x%05x dest %u opener %s state %u\n",
                  TypeName(C->ControlType), C->QuestionId, C->VariableIndex, C->DefaultWidth, C->DefaultCount,
                  C->Flags, C->DestinationPage, C->ConditionOpener != nullptr ? "yes" : "no",
                  GetControlCondition(C));
      for (const UINT8 *Pointer : {(const UINT8 *)C->QuestionOpcode, (const UINT8 *)C->ConditionOpener}) {
        if (Pointer == nullptr || C->ControlType == CONTROL_TYPE_RULE) {
          continue;
        }
        size_t Offset = (size_t)(Pointer - Infos[Formset].FormPackage);
        EXPECT_TRUE(std::find(Offsets.begin(), Offsets.end(), Offset) != Offsets.end())
            << "page " << PageId << " control " << Index << " offset " << Offset;
        Checked++;
      }
    }
  }
  EXPECT_GT(Checked, 40u);

  // The main formset: six forms, the checks of the fan level, the modal and
  // mapped forms, the formset-level condition and the varstores.
  std::vector<PAGE_INFO *> Main;
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    if (Page((UINT16)PageId)->HiiHandle == Infos[0].HiiHandle) {
      Main.push_back(Page((UINT16)PageId));
    }
  }
  ASSERT_EQ(Main.size(), 6u);
  EXPECT_EQ(Main[0]->FormId, 10001);
  EXPECT_EQ(Main[1]->ParentPageId, Main[0]->PageId);
  EXPECT_NE(Main[2]->Flags & PAGE_FLAG_MODAL, 0u);
  EXPECT_NE(Main[3]->Flags & PAGE_FLAG_STANDARD_FORM_MAP, 0u);
  EXPECT_NE(Control(Main[3]->PageId, 0)->Flags & CONTROL_FLAG_FORM_MAP_EXPRESSION, 0u);
  EXPECT_EQ(GetControlCondition(Control(Main[4]->PageId, 0)), CONDITION_NORMAL);
  bool Inconsistent = false, NoSubmit = false;
  for (UINT32 Index = 0; Index < Main[1]->ControlCount; Index++) {
    Inconsistent |= Control(Main[1]->PageId, Index)->ControlType == CONTROL_TYPE_INCONSISTENT;
    NoSubmit |= Control(Main[1]->PageId, Index)->ControlType == CONTROL_TYPE_NO_SUBMIT;
  }
  EXPECT_TRUE(Inconsistent);
  EXPECT_TRUE(NoSubmit);
  std::vector<std::u16string> Names;
  for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
    Names.push_back(Variable((UINT32)Index)->Name);
  }
  for (const char16_t *Name : {u"Setup", u"SampleEfi", u"Speed", u"Mode", u"DeviceConfig"}) {
    EXPECT_TRUE(std::find(Names.begin(), Names.end(), Name) != Names.end()) << host::ToAscii(Name);
  }
  // The link to the other driver's formset points at its page.
  PAGE_INFO *DevicePage = nullptr;
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    if (Page((UINT16)PageId)->HiiHandle == Infos[1].HiiHandle) {
      DevicePage = Page((UINT16)PageId);
    }
  }
  ASSERT_NE(DevicePage, nullptr);
  bool Linked = false;
  for (UINT32 Index = 0; Index < Main[0]->ControlCount; Index++) {
    Linked |= Control(Main[0]->PageId, Index)->DestinationPage == DevicePage->PageId;
  }
  EXPECT_TRUE(Linked);
}

}  // namespace
}  // namespace testing_support
