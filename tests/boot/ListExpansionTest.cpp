// The front end's list templates over the boot records: a one-of that
// stands for one question per boot option becomes one row per visible
// option, numbered without gaps, each copy testing and storing its own
// entry; a second expansion reuses the numbered prompts.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootTest.h"
#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootForms.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/SetupPages.h"
#include "guid/EngineVariables.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "support/FormsetTables.h"

namespace boot_tests {
namespace {

constexpr UINT32 A = LOAD_OPTION_ACTIVE;
constexpr UINT32 H = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN;
constexpr EFI_GUID kFormsetGuid = {0xF0B0A001, 0, 0, {3}};
constexpr EFI_GUID kListGuid = {0xF0B0A0FE, 0, 0, {3}};
constexpr UINT16 kTemplateValue = 0xFFFF;  // a condition testing it marks a list template

// A boot page: the boot-option count (question 1 over BootManager, whose
// special record makes its tests special), and under SUPPRESS_IF question
// 1 == 0xFFFF the template, a one-of "Boot Option #%d" over BootOrder.
class ListExpansionTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
    std::vector<uint8_t> Special(104, 0);
    std::memcpy(Special.data(), &gBootManagerVariableGuid, sizeof(EFI_GUID));
    UINT32 Kind = SPECIAL_KIND_BOOT_NOW;  // the list kind of the boot options
    std::memcpy(Special.data() + SPECIAL_RECORD_KIND, &Kind, sizeof(Kind));
    Parts.Specials.push_back(Special);
    UseBlob(Parts);
  }
  void TearDown() override {
    FormsetTable = nullptr;
    FormsetCount = 0;
    FreeListCopies();
    FreeBootFormsState();
    Driver_.reset();
    BootTest::TearDown();
  }

  // The count question is over CountName (of CountGuid, CountSize bytes).
  CONTROL_INFO *ParseTemplatePage(const std::u16string &Prompt, const char *CountName = "BootManager",
                                  const EFI_GUID &CountGuid = gBootManagerVariableGuid, UINT16 CountSize = 2) {
    host::IfrBuilder B;
    B.FormSet(kFormsetGuid, 1, 2);
    B.VarstoreEfi(1, CountGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, CountSize, CountName);
    B.VarstoreEfi(2, gEfiGlobalVariableGuid, kNvBsRt, 16, "BootOrder");
    B.Form(1, 1);
    B.Numeric({3, 4, 1, 1, 0, 0}, EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1);
    B.SuppressIf();
    B.Expr().EqIdVal(1, kTemplateValue);
    TemplateAt_ = B.OneOf({5, 4, 2, 2, 0, 0}, EFI_IFR_TYPE_NUM_SIZE_16);
    B.OneOfOption(6, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1234);
    B.Close();
    B.Close();
    B.Close();
    B.Close();
    Package_ = std::make_unique<std::vector<uint8_t>>(B.FormPackage());
    std::map<EFI_STRING_ID, std::u16string> Strings = {
        {1, u"Boot"}, {2, u"Help"}, {3, u"Options"}, {4, u"Pick one"}, {5, Prompt}, {6, u"Template"}};
    static const EFI_GUID PathGuid = {0x1C2B7E19, 0x5A46, 0x4D8E, {0xB0, 0x37, 0x91, 0x6F, 0x2A, 0xD4, 0x58, 0xE4}};
    Driver_ = std::make_unique<host::ConfigAccessDriver>(Fw(), PathGuid);
    Handle_ = Driver_->Publish(
        host::IfrBuilder::PackageList(kListGuid, {*Package_, host::IfrBuilder::StringPackage("en-US", Strings)}));
    EXPECT_NE(Handle_, nullptr);
    EXPECT_EQ(testing_support::ParseOnCurrentTables(Handle_, Package_->data()), EFI_SUCCESS);
    // The formset table the copies are taken within.
    Formset_.FormPackage = Package_->data();
    Formset_.HiiHandle = Handle_;
    FormsetTable = &Formset_;
    FormsetCount = 1;
    EXPECT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount; Index++) {
        CONTROL_INFO *Control = TablePageControl(Page, Index);
        if (Control->QuestionOpcode == Package_->data() + TemplateAt_) {
          return Control;
        }
      }
    }
    return nullptr;
  }

  struct Copy {
    std::u16string Prompt;
    UINT16 Tested;
    UINT16 Offset;
    UINT16 Token;
  };
  // Expands the template into a fresh list; answers what each row's copy
  // holds, and frees the rows.
  std::vector<Copy> Expand(CONTROL_INFO *Template) {
    UINT8 *Record = nullptr;
    EXPECT_EQ(GetConditionTestValue(Template, &Record), kTemplateValue) << "a list template";
    GUI_NODE List = {};
    List.Item = GUI_NODE_NO_ITEM;
    GUI_NODE *Position = nullptr;
    ExpandListControl(&List, &Position, Template, Record, LIST_EXPAND_APPEND);
    std::vector<Copy> Out;
    while (List.FirstChild != nullptr) {
      GUI_NODE *Row = List.FirstChild;
      EXPECT_TRUE(IsListCopyRow(Row));
      CONTROL_INFO *Control = (CONTROL_INFO *)Row->Item->Data;
      UINT8 *Special = nullptr;
      UINT32 Variable = GetConditionTestVariable(Control);
      const UINT8 *Test = FindSpecialConditionTest(Control, &Variable, &Special);
      CHAR16 *Text = GetHiiString(Control->HiiHandle, IfrField16(Control->QuestionOpcode, 2), nullptr);
      Out.push_back({Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)",
                     Test != nullptr ? IfrRead16(Test + 4) : (UINT16)0xEEEE, IfrRead16(Control->QuestionOpcode + 10),
                     IfrField16(Control->QuestionOpcode, 2)});
      DxeFreePool(Text);
      GuiNodeRemoveChild(&List, Row);
      FreePageNodeTree(Row);
    }
    return Out;
  }

  EFI_HII_HANDLE Handle_ = nullptr;
  size_t TemplateAt_ = 0;
  std::unique_ptr<std::vector<uint8_t>> Package_;
  FORMSET_INFO Formset_ = {};
  std::unique_ptr<host::ConfigAccessDriver> Driver_;
};

// Options 2 and 4 of five hidden: three copies, named by their records
// (whatever the boot order), testing entries 0 to 2 and storing at twice
// that.
TEST_F(ListExpansionTest, HiddenBootOptionsLeaveNoGapInTheCopies) {
  PutOption("Boot", 1, A, u"Windows");
  PutOption("Boot", 2, H, u"Hidden");
  PutOption("Boot", 3, A, u"Linux");
  PutOption("Boot", 4, H, u"Recovery");
  PutOption("Boot", 5, A, u"Shell");
  SetOrder(u"BootOrder", {5, 3, 1, 2, 4});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CONTROL_INFO *Template = ParseTemplatePage(u"Boot Option #%d");
  ASSERT_NE(Template, nullptr);
  std::vector<Copy> Copies = Expand(Template);
  ASSERT_EQ(Copies.size(), 3u);
  const char16_t *Names[] = {u"Windows", u"Linux", u"Shell"};
  for (UINT16 Index = 0; Index < 3; Index++) {
    EXPECT_EQ(Copies[Index].Prompt, Names[Index]);
    EXPECT_EQ(Copies[Index].Tested, Index);
    EXPECT_EQ(Copies[Index].Offset, 2 * Index);
  }
}

// A list whose entries have no names of their own keeps the numbered
// prompt: another driver's prompt with conversions of its own has only its
// first integer conversion replaced; a second expansion (the page entered
// again) reuses the numbered prompts' tokens.
TEST_F(ListExpansionTest, APromptWithForeignConversionsIsNumberedAsText) {
  PutOption("Boot", 1, A, u"Windows");
  PutOption("Boot", 2, A, u"Linux");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CONTROL_INFO *Template = ParseTemplatePage(u"%s%s #%d of %d");
  ASSERT_NE(Template, nullptr);
  UINT32 Unnamed = 0;  // a list kind that names no copy
  std::memcpy((UINT8 *)SpecialGuidList + SpecialGuidList->Offset[0] + SPECIAL_RECORD_KIND, &Unnamed, sizeof(Unnamed));
  std::vector<Copy> First = Expand(Template);
  ASSERT_EQ(First.size(), 2u);
  EXPECT_EQ(First[0].Prompt, u"%s%s #1 of %d");
  EXPECT_EQ(First[1].Prompt, u"%s%s #2 of %d");
  std::vector<Copy> Again = Expand(Template);
  ASSERT_EQ(Again.size(), 2u);
  EXPECT_EQ(Again[1].Prompt, u"%s%s #2 of %d");
  EXPECT_EQ(Again[0].Token, First[0].Token) << "the package does not grow with each entry";
  EXPECT_EQ(Again[1].Token, First[1].Token);
}

// The language list has one copy whatever its variable's first bytes
// read as a count; its options are the platform's languages by name.
TEST_F(ListExpansionTest, TheLanguageListIsOneCopyOfTheLanguages) {
  const char Codes[] = "en-US;de-DE";
  Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, Bytes(Codes, Codes + sizeof(Codes)));
  ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
  // The languages' special record.
  UINT8 *Special = (UINT8 *)SpecialGuidList + SpecialGuidList->Offset[0];
  UINT32 Kind = 5;
  std::memcpy(Special, &gEfiGlobalVariableGuid, sizeof(EFI_GUID));
  std::memcpy(Special + SPECIAL_RECORD_KIND, &Kind, sizeof(Kind));
  CONTROL_INFO *Template = ParseTemplatePage(u"Language", "PlatformLangCodes", gEfiGlobalVariableGuid, sizeof(Codes));
  ASSERT_NE(Template, nullptr);

  UINT8 *Record = nullptr;
  ASSERT_EQ(GetConditionTestValue(Template, &Record), kTemplateValue);
  GUI_NODE List = {};
  List.Item = GUI_NODE_NO_ITEM;
  GUI_NODE *Position = nullptr;
  ExpandListControl(&List, &Position, Template, Record, LIST_EXPAND_APPEND);
  GUI_NODE *Row = List.FirstChild;
  ASSERT_NE(Row, nullptr);
  EXPECT_EQ(Row->NextSibling, nullptr) << "one copy, not one per the bytes \"en\"";
  CONTROL_INFO *Copy = (CONTROL_INFO *)Row->Item->Data;
  EXPECT_EQ(Copy->HiiHandle, EngineHiiHandle) << "the list's names are the driver's own";
  std::vector<std::u16string> Names;
  for (const UINT8 *At = Copy->QuestionOpcode + (Copy->QuestionOpcode[1] & 0x7F); At[0] == EFI_IFR_ONE_OF_OPTION_OP;
       At += At[1] & 0x7F) {
    EXPECT_EQ(IfrRead16(At + 6), Names.size()) << "the option's value is the language's row";
    CHAR16 *Text = GetHiiString(EngineHiiHandle, IfrRead16(At + 2), nullptr);
    Names.push_back(Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)");
    DxeFreePool(Text);
  }
  EXPECT_EQ(Names, (std::vector<std::u16string>{u"English", u"Deutsch"}));
  GuiNodeRemoveChild(&List, Row);
  FreePageNodeTree(Row);
}

// A page's list is rebuilt around its other rows: the copies follow the
// option count between two entries, the count's own row stays first, and
// the page is rebuilt only because copies were replaced.
TEST_F(ListExpansionTest, RefreshedListsFollowTheCountAndKeepTheOtherRows) {
  PutOption("Boot", 1, A, u"Windows");
  PutOption("Boot", 2, A, u"Linux");
  PutOption("Boot", 3, A, u"Shell");
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  CONTROL_INFO *Template = ParseTemplatePage(u"Boot Option #%d");
  ASSERT_NE(Template, nullptr);
  PAGE_INFO *Page = TablePage(Template->PageId);
  ASSERT_NE(Page, nullptr);
  CONTROL_INFO *Count = TablePageControl(Page, 0);
  ASSERT_NE(Count, Template);
  GUI_NODE *PageNode = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
  GUI_NODE *List = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
  ASSERT_TRUE(PageNode != nullptr && List != nullptr);
  PageNode->Item = GuiNodeNewItem(ITEM_SOURCE_ENGINE, ITEM_KIND_PAGE, Page);
  List->Item = GuiNodeNewItem(ITEM_SOURCE_ENGINE, ITEM_KIND_ROW_LIST, Page);
  GuiNodeAppendChild(PageNode, List);
  GUI_NODE *CountRow = BuildControlRow(List, Count);
  ASSERT_NE(CountRow, nullptr);
  auto Rows = [&] {
    std::vector<GUI_NODE *> Out;
    for (GUI_NODE *Row = List->FirstChild; Row != nullptr; Row = Row->NextSibling) Out.push_back(Row);
    return Out;
  };

  PageNode->DirtyLevel = 0;
  RefreshListControls(PageNode, Page);
  std::vector<GUI_NODE *> First = Rows();
  ASSERT_EQ(First.size(), 4u);
  EXPECT_EQ(First[0], CountRow);
  EXPECT_EQ(PageNode->DirtyLevel, GUI_DIRTY_REBUILD);
  EXPECT_EQ(ListsChangedFlag, 1);

  // One option goes: the next entry of the page shows one copy less.
  UINT16 Fewer = 2;
  ASSERT_EQ(SetVariableValue(11, 0, sizeof(Fewer), &Fewer), EFI_SUCCESS);
  RefreshListControls(PageNode, Page);
  std::vector<GUI_NODE *> Second = Rows();
  ASSERT_EQ(Second.size(), 3u);
  EXPECT_EQ(Second[0], CountRow) << "the other rows keep their place";
  for (size_t Index = 1; Index < Second.size(); Index++) {
    EXPECT_TRUE(IsListCopyRow(Second[Index]));
  }
  FreePageNodeTree(PageNode);
}

}  // namespace
}  // namespace boot_tests
