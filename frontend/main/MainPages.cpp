// The top-level pages (see MainPages.h).
#include "frontend/main/MainPages.h"

#include "browser/records/Tables.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"

GUI_NODE *FrontPage;
GUI_NODE *BootPriorityBar;
GUI_NODE *BootMenuList;
GUI_NODE *AdvancedModeRoot;
GUI_NODE *Dashboard;
GUI_NODE *DateTimeDialog;
GUI_NODE *ZiViruvazePage;
GUI_NODE *TreeMapPage;
GUI_NODE_ITEM *SavedModeItem;

// Minimal bodies until the front page, the dashboard, ZiViruvaze and the
// board tools land: their trees are not built and their pages never open.
VOID BuildFrontPageLayout(VOID) {}
VOID BuildBootPriorityBar(VOID) {}
VOID BuildBootMenuList(VOID) {}
VOID SecureEraseOpen(VOID) {}
VOID BuildDashboard(VOID) {}
VOID BuildZiViruvazePage(VOID) {}
VOID EnterDashboard(VOID) {}
VOID SecureEraseShowPage(VOID) {}
VOID RefreshHardwareMonitor(VOID) {}
VOID RefreshDashboard(GUI_NODE_ITEM *Item) {}
VOID OpenZiViruvaze(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
VOID ToggleScreenMode(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
VOID DashboardBootMenu(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
VOID ScreenCaptureHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}

// Minimal bodies until the dashboard lands: it has no fan previews to
// refresh.
VOID SetDashboardFanCurves(VOID) {}
VOID UpdateDashboardFanCurves(VOID) {}

// ---- The Advanced Mode screen -----------------------------------------------------------------

#define OWN_ROOT 28672
#define OWN_TITLE 28673
#define OWN_FORM_CONTAINER 28699
#define NODE_ID_ROOT 30720
#define NODE_ID_TITLE 30721
#define NODE_ID_FORM_CONTAINER 30748
#define KIND_TITLE_SETUP 0x10080
#define FORM_MENU 10001

static const LAYOUT_TABLE_ROW kAdvancedRows[] = {
    {NULL, 0, 0, NODE_TYPE_PAGE, 0, OWN_ROOT, NODE_ID_ROOT},
    {NULL, 0, 105, NODE_TYPE_TEXT, OWN_ROOT, OWN_TITLE, NODE_ID_TITLE},
    {NULL, 0, 0, NODE_TYPE_PAGE, OWN_ROOT, OWN_FORM_CONTAINER, NODE_ID_FORM_CONTAINER},
};

static WIDGET_PROPERTY_ROW mAdvancedProperties[] = {
    WIDGET_PROPERTY(NODE_ID_ROOT, 301, 0),           WIDGET_PROPERTY(NODE_ID_ROOT, 302, 0),
    WIDGET_PROPERTY(NODE_ID_ROOT, 303, 1024),        WIDGET_PROPERTY(NODE_ID_ROOT, 304, 768),
    WIDGET_PROPERTY(NODE_ID_ROOT, 306, 0xFF1B2330),  WIDGET_PROPERTY(NODE_ID_ROOT, 0, 0),
    WIDGET_PROPERTY(NODE_ID_TITLE, 301, 40),         WIDGET_PROPERTY(NODE_ID_TITLE, 302, 24),
    WIDGET_PROPERTY(NODE_ID_TITLE, 303, 944),        WIDGET_PROPERTY(NODE_ID_TITLE, 304, 40),
    WIDGET_PROPERTY(NODE_ID_TITLE, 305, 0xFFF2B700), WIDGET_PROPERTY(NODE_ID_TITLE, 306, 0xFF1B2330),
    WIDGET_PROPERTY(NODE_ID_TITLE, 310, 26),         WIDGET_PROPERTY(NODE_ID_TITLE, 0, 0),
    WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 301, 40),  WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 302, 84),
    WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 303, 944), WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 304, 640),
    WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 306, 0xFF131922), WIDGET_PROPERTY(NODE_ID_FORM_CONTAINER, 0, 0),
    {0, 0, {0}},
};

static GUI_NODE *mAdvancedBlock;
static UINT16 mFirstTabPageId;

// Minimal body until the Advanced Mode screen lands: a title over the
// form-page container, without tab bar or side panels; the pages that
// would get a tab (not the menu page of form 10001, not below another
// page, not flagged without a tab) are built in advance.
VOID BuildAdvancedModeScreen(VOID) {
  CurrentFormPage = NULL;
  PreviousFormPage = NULL;
  mFirstTabPageId = 0;
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kAdvancedRows, ARRAY_SIZE(kAdvancedRows), mAdvancedProperties, &Block);
  if (Root == NULL) {
    return;
  }
  Root->Item->ItemKind = ITEM_KIND_FORM_BODY;
  Root->Active = 1;
  Block[1].Item->ItemKind = KIND_TITLE_SETUP;
  Block[2].Item->ItemKind = ITEM_KIND_PAGE;
  AdvancedModeRoot = Root;
  mAdvancedBlock = Block;
  UINT16 Menu = 0;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    EFI_HII_HANDLE Handle = Page != NULL ? Page->HiiHandle : NULL;
    if (Handle == NULL || Handle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    if (Page->FormId == FORM_MENU) {
      Menu = (UINT16)PageId;
      continue;
    }
    if ((Page->ParentPageId != Menu && Page->ParentPageId != 0) || (Page->Flags & PAGE_FLAG_NOT_TOP_LEVEL) != 0) {
      continue;
    }
    BuildFormPages((UINT16)PageId, (UINT16)(PageId + 1));
    if (mFirstTabPageId == 0 && FindFormPageNode((UINT16)PageId) != NULL) {
      mFirstTabPageId = (UINT16)PageId;
    }
  }
}

GUI_NODE *FirstTabFormPage(VOID) {
  if (mFirstTabPageId == 0) {
    // No page would get a tab (a session of one formset below the menu,
    // say): the first page there is, the menu page last.
    for (UINTN PageId = 1; PageId <= TablePageCount() && mFirstTabPageId == 0; PageId++) {
      UINT16 Candidate = (UINT16)(PageId % TablePageCount());
      BuildFormPages(Candidate, (UINT16)(Candidate + 1));
      if (FindFormPageNode(Candidate) != NULL) {
        mFirstTabPageId = Candidate;
      }
    }
  }
  return FindFormPageNode(mFirstTabPageId);
}

VOID FreeAdvancedModeScreen(VOID) {
  if (mAdvancedBlock == NULL) {
    return;
  }
  GUI_NODE *Container = &mAdvancedBlock[ARRAY_SIZE(kAdvancedRows) - 1];
  for (GUI_NODE *Page = Container->FirstChild; Page != NULL;) {
    GUI_NODE *Next = Page->NextSibling;
    FreePageNodeTree(Page);
    Page = Next;
  }
  Container->FirstChild = NULL;
  GuiNodeFreeBlock(mAdvancedBlock, ARRAY_SIZE(kAdvancedRows));
  mAdvancedBlock = NULL;
  AdvancedModeRoot = NULL;
  mFirstTabPageId = 0;
}
