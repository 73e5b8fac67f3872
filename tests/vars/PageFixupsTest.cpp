// The page fix-ups of the setup entry: built-in pages matched by form id
// and formset GUID lose their parent page, or move into the top menu.
#include <vector>

#include "browser/records/Tables.h"
#include "engine/glue/EngineGlue.h"
#include "host/board/SetupDataBlobWriter.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

constexpr EFI_GUID kMainFormset = {0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
constexpr EFI_GUID kExtraFormset = {0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}};
constexpr EFI_GUID kOtherFormset = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class PageFixupsTest : public VarsTest {};

// The table pairs what a page holds before the fix-ups with what it must hold after. A menu page
// that starts with parent 4 and flags 0x20 keeps the parent, but its flags are replaced as a
// whole: 0x20 is gone and PAGE_FLAG_NOT_TOP_LEVEL stands alone.
TEST_F(PageFixupsTest, PagesAreMatchedByFormIdAndFormsetGuid) {
  struct Case {
    const char *Name;
    const EFI_GUID *Formset;
    UINT16 FormId, Parent;
    UINT32 Flags;
    UINT16 ParentAfter;
    UINT32 FlagsAfter;
  } Cases[] = {
      {"a top-level page loses its parent", &kMainFormset, 10002, 5, 0x20, 0, 0x20},
      {"the same form of another formset keeps it", &kOtherFormset, 10002, 5, 0x20, 5, 0x20},
      {"a menu page", &kMainFormset, 10013, 4, 0x20, 4, PAGE_FLAG_NOT_TOP_LEVEL},
      {"the other formset's menu page", &kExtraFormset, 0, 0, 0x21, 0, PAGE_FLAG_NOT_TOP_LEVEL},
      {"a form in neither table", &kMainFormset, 10004, 3, 0x20, 3, 0x20},
  };
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  UINT16 PageId = 1;
  for (const Case &C : Cases) {
    PAGE_ID_INFO Identity{};
    Identity.FormsetGuid = *C.Formset;
    // Both lists grow by one entry for each page, so the identity and its package length stay at
    // the same index.
    Parts.PageIds.push_back(Identity);
    Parts.FormPackageLengths.push_back(0);
    PAGE_INFO Page{};
    Page.HiiHandle = (EFI_HII_HANDLE)(UINTN)(0x100 + PageId);
    // The index is taken after the push, so it names the identity just added: with n entries in
    // the list it is n - 1.
    Page.PageIdIndex = (UINT16)(Parts.PageIds.size() - 1);
    Page.FormId = C.FormId;
    // The number is raised only here, after the handle has used it, so page 1 goes with handle
    // 0x101 and page 5 with 0x105.
    Page.PageId = PageId++;
    Page.ParentPageId = C.Parent;
    Page.Flags = C.Flags;
    const uint8_t *Bytes = (const uint8_t *)&Page;
    Parts.Pages.emplace_back(Bytes, Bytes + sizeof(Page));
  }
  UseBlob(Parts);
  ApplyPageFixups();
  // Page ids were given out in table order from 1, so counting again from 1 pairs each case with
  // its page.
  PageId = 1;
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const PAGE_INFO *Page = TablePage(PageId++);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->ParentPageId, C.ParentAfter);
    EXPECT_EQ(Page->Flags, C.FlagsAfter);
  }
}

}  // namespace
}  // namespace testing_support
