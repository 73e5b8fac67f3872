// The page layer over the sample board's parsed forms: pages by form id
// only of the main setup formset, the path text of a page (also when
// another driver's parent ids loop), and Esc on a form page going back.
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"
#include "frontend/FrontEndTest.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/InteractiveControl.h"

namespace frontend_tests {
namespace {

#define FORM_MAIN 10001
#define FORM_ADVANCED 10002
#define FORM_SECURITY 10013
#define FORM_DEVICE 1  // the second driver's formset

class PageLayerTest : public FrontEndTest {
 protected:
  static PAGE_INFO *PageOfForm(UINT16 FormId) {
    PAGE_INFO *Page = nullptr;
    FindPageById(FormId, &Page);
    return Page;
  }
  static std::u16string Path(UINT16 PageIndex) {
    PathDepthCounter = 0;
    CHAR16 *Text = BuildPagePathText(PageIndex);
    std::u16string Out = Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)";
    if (Text != nullptr) gBS->FreePool(Text);
    return Out;
  }
};

TEST_F(PageLayerTest, FormIdsNameOnlyPagesOfTheMainFormset) {
  PAGE_INFO *Advanced = nullptr, *Device = nullptr, *Missing = reinterpret_cast<PAGE_INFO *>(1);
  bool DeviceParsed = false;
  ASSERT_EQ(RunSessionOnce([&] {
              Advanced = PageOfForm(FORM_ADVANCED);
              Device = PageOfForm(FORM_DEVICE);
              FindPageById(4242, &Missing);
              for (UINTN Index = 0; Index < TablePageCount(); Index++) {
                PAGE_INFO *Page = TablePage(Index);
                DeviceParsed |= Page != nullptr && Page->HiiHandle != nullptr && Page->FormId == FORM_DEVICE;
              }
            }),
            EFI_SUCCESS);
  ASSERT_TRUE(DeviceParsed) << "the device formset's form is a page of the list";
  ASSERT_NE(Advanced, nullptr);
  EXPECT_EQ(Device, nullptr) << "a form of another formset";
  EXPECT_EQ(Missing, nullptr);
}

// A page's path joins the titles from its top page down; parent ids that
// loop end the walk instead of the stack.
TEST_F(PageLayerTest, ThePathOfAPageEndsAlsoWhenParentsLoop) {
  std::u16string Nested, Looped;
  ASSERT_EQ(RunSessionOnce([&] {
              PAGE_INFO *Advanced = PageOfForm(FORM_ADVANCED);
              PAGE_INFO *Security = PageOfForm(FORM_SECURITY);
              ASSERT_TRUE(Advanced != nullptr && Security != nullptr);
              UINT16 SavedAdvanced = Advanced->ParentPageId, SavedSecurity = Security->ParentPageId;
              // Security below Advanced, Advanced a top page.
              Advanced->ParentPageId = 0;
              Security->ParentPageId = Advanced->PageId;
              Nested = Path(Security->PageId);
              Advanced->ParentPageId = Security->PageId;
              Looped = Path(Security->PageId);
              Advanced->ParentPageId = SavedAdvanced;
              Security->ParentPageId = SavedSecurity;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Nested, u"Advanced\\Security");
  EXPECT_NE(Looped.find(u"Security"), std::u16string::npos) << "a looping path still ends";
}

// Esc on a form page whose parent page id is 2 or more goes back to it.
TEST_F(PageLayerTest, EscOnANestedFormPageGoesBack) {
  GUI_NODE *Shown = nullptr, *Expected = nullptr;
  ASSERT_EQ(RunSessionOnce([&] {
              PAGE_INFO *Advanced = PageOfForm(FORM_ADVANCED);
              PAGE_INFO *Security = PageOfForm(FORM_SECURITY);
              ASSERT_TRUE(Advanced != nullptr && Security != nullptr);
              ASSERT_GT(Advanced->PageId, 1);
              UINT16 Saved = Security->ParentPageId;
              Security->ParentPageId = Advanced->PageId;
              EnterFormPage(Security->PageId);
              GUI_NODE *Body = nullptr;
              for (GUI_NODE *Node = CurrentMainPage; Node != nullptr; Node = GuiNodeNext(Node, CurrentMainPage, FALSE)) {
                if (GuiNodeHasItem(Node) && Node->Item->ItemKind == ITEM_KIND_FORM_BODY) {
                  Body = Node;
                }
              }
              ASSERT_NE(Body, nullptr);
              CONTROL_EVENT Esc = {CONTROL_EVENT_DISMISSED, 0, 0, 0};
              OnWidgetEvent((UINT64)(UINTN)Body->Item, &Esc, nullptr);
              Shown = CurrentFormPage;
              Expected = FindFormPageNode(Advanced->PageId);
              Security->ParentPageId = Saved;
            }),
            EFI_SUCCESS);
  ASSERT_NE(Expected, nullptr);
  EXPECT_EQ(Shown, Expected);
}

}  // namespace
}  // namespace frontend_tests
