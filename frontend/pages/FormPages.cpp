// The Advanced Mode form pages (see FormPages.h).
#include "frontend/pages/FormPages.h"

#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/widget/Widget.h"

REMOVED_PAGE_MEMO RemovedPageMemo;
UINT32 GuiCurrentPageId;
GUI_NODE *PreviousFormPage;
UINT8 PageBackFlag;

#define NODE_ID_FORM_CONTAINER 30748
#define NODE_ID_PAGE 30749
#define NODE_ID_PAGE_LIST 30751
#define FORM_MENU 10001
#define FORM_SKIPPED 10004
#define LIST_TEMPLATE_VALUE 0xFFFF
#define HISTORY_DEPTH 32

// ---- The property table -------------------------------------------------------------------------


// Minimal table until the Advanced Mode pages land: a page fills the
// form-page container with a list of rows, a row holds its label on the
// left and its value on the right.
static WIDGET_PROPERTY_ROW mPageProperties[] = {
    WIDGET_PROPERTY(NODE_ID_PAGE, 301, 0),           WIDGET_PROPERTY(NODE_ID_PAGE, 302, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE, 303, 944),         WIDGET_PROPERTY(NODE_ID_PAGE, 304, 640),
    WIDGET_PROPERTY(NODE_ID_PAGE, 306, 0xFF131922),  WIDGET_PROPERTY(NODE_ID_PAGE, 0, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 301, 12),     WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 302, 12),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 303, 920),    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 304, 616),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 0, 0),
    WIDGET_PROPERTY(NODE_ID_CONTROL_ROW, 303, 900),  WIDGET_PROPERTY(NODE_ID_CONTROL_ROW, 304, 34),
    WIDGET_PROPERTY(NODE_ID_CONTROL_ROW, 306, 0xFF1F2733), WIDGET_PROPERTY(NODE_ID_CONTROL_ROW, 0, 0),
#define LABEL_ROWS(Id)                                                                                  \
  WIDGET_PROPERTY(Id, 303, 520), WIDGET_PROPERTY(Id, 304, 32), WIDGET_PROPERTY(Id, 305, 0xFFE8ECF2),             \
      WIDGET_PROPERTY(Id, 314, 0xFF1B2330), WIDGET_PROPERTY(Id, 306, 0xFF1F2733), WIDGET_PROPERTY(Id, 336, 0xFFF2B700), \
      WIDGET_PROPERTY(Id, 0, 0)
    LABEL_ROWS(NODE_ID_LABEL),          LABEL_ROWS(NODE_ID_SUBMENU),    LABEL_ROWS(NODE_ID_SUBTITLE),
    LABEL_ROWS(NODE_ID_TEXT),           LABEL_ROWS(NODE_ID_CHECKBOX_LABEL), LABEL_ROWS(NODE_ID_ONE_OF_LABEL),
#define VALUE_ROWS(Id)                                                                                  \
  WIDGET_PROPERTY(Id, 303, 360), WIDGET_PROPERTY(Id, 304, 32), WIDGET_PROPERTY(Id, 305, 0xFF9FD3FF),             \
      WIDGET_PROPERTY(Id, 314, 0xFF1B2330), WIDGET_PROPERTY(Id, 306, 0xFF1F2733), WIDGET_PROPERTY(Id, 336, 0xFFF2B700), \
      WIDGET_PROPERTY(Id, 0, 0)
    VALUE_ROWS(NODE_ID_TEXT_VALUE),     VALUE_ROWS(NODE_ID_CHECKBOX),   VALUE_ROWS(NODE_ID_ONE_OF),
    VALUE_ROWS(NODE_ID_PASSWORD),       VALUE_ROWS(NODE_ID_DATE),       VALUE_ROWS(NODE_ID_TIME),
    VALUE_ROWS(NODE_ID_EDIT),
    {0, 0, {0}},
};

WIDGET_PROPERTY_ROW *AdvancedPageProperties(VOID) { return mPageProperties; }

// ---- Page nodes ---------------------------------------------------------------------------------------

// Minimal bodies until the Advanced Mode pages land: the excluded list,
// the history, the help text and the back row are left out; a page is a
// list of control rows.

static GUI_NODE *FormContainer(VOID) {
  return AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_FORM_CONTAINER) : NULL;
}

GUI_NODE *FindFormPageNode(UINT16 PageId) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (Node->Id == NODE_ID_PAGE && GuiNodeHasItem(Node) && Node->Item->PageId == PageId) {
      return Node;
    }
  }
  return NULL;
}

GUI_NODE *FindFormPageNodeByForm(UINT16 FormId) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (Node->Id == NODE_ID_PAGE && GuiNodeHasItem(Node) && Node->Item->FormId == FormId) {
      return Node;
    }
  }
  return NULL;
}

static GUI_NODE *NewPageNode(UINT32 Type, UINT32 Id, UINT32 Kind, PAGE_INFO *Page) {
  GUI_NODE *Node = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
  if (Node == NULL) {
    return NULL;
  }
  Node->Item = GuiNodeNewItem(ITEM_SOURCE_ENGINE, Kind, Page);
  if (Node->Item == NULL) {
    DxeFreePool(Node);
    return NULL;
  }
  Node->NodeType = Type;
  Node->Id = Id;
  Node->DirtyLevel = GUI_DIRTY_ALL;
  return Node;
}

// Records that show nothing of their own on a page.
static BOOLEAN ShowsNothing(const CONTROL_INFO *Control) {
  switch (Control->ControlType) {
    case CONTROL_TYPE_PLACEHOLDER:
    case CONTROL_TYPE_INCONSISTENT:
    case CONTROL_TYPE_NO_SUBMIT:
    case CONTROL_TYPE_RULE:
    case CONTROL_TYPE_MENU_BAR:
      return TRUE;
    default:
      return FALSE;
  }
}

// One row per control; a record that shows nothing (a check, a rule) gets a
// row without widgets, so that rows and controls stay in step.
static VOID BuildPageRows(GUI_NODE *List, UINT16 PageId, PAGE_INFO *Page) {
  UINT32 Saved = CurrentPageIndex;
  CurrentPageIndex = PageId;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    UINT8 *Record = NULL;
    if (GetConditionTestValue(Control, &Record) == LIST_TEMPLATE_VALUE) {
      GUI_NODE *Last = List->FirstChild;
      while (Last != NULL && Last->NextSibling != NULL) {
        Last = Last->NextSibling;
      }
      ExpandListControl(List, &Last, Control, Record, LIST_EXPAND_APPEND);
      continue;
    }
    GUI_NODE *Row = BuildControlRow(List, Control);
    if (Row == NULL) {
      break;
    }
    if (ShowsNothing(Control)) {
      for (GUI_NODE *Node = Row; Node != NULL; Node = GuiNodeNext(Node, Row, FALSE)) {
        Node->NodeType = NODE_TYPE_NONE;
      }
      continue;
    }
    GUI_NODE *Value = Row->FirstChild != NULL ? Row->FirstChild->NextSibling : NULL;
    if (Value != NULL) {
      Value->Item->RefreshCountdown = Value->Item->RefreshReload = RefreshReloadOf(Control, 0);
    }
  }
  CurrentPageIndex = Saved;
}

static VOID BuildPage(GUI_NODE *Container, UINT16 PageId, PAGE_INFO *Page) {
  GUI_NODE *Node = NewPageNode(NODE_TYPE_PAGE, NODE_ID_PAGE, ITEM_KIND_PAGE, Page);
  GUI_NODE *List = NewPageNode(NODE_TYPE_VERTICAL_LIST, NODE_ID_PAGE_LIST, ITEM_KIND_ROW_LIST, Page);
  if (Node == NULL || List == NULL) {
    FreePageNodeTree(Node);
    FreePageNodeTree(List);
    return;
  }
  Node->Item->PageId = PageId;
  Node->Item->FormId = Page->FormId;
  GuiNodeAppendChild(Container, Node);
  GuiNodeAppendChild(Node, List);
  BuildPageRows(List, PageId, Page);
  ApplyWidgetProperties(Node, mPageProperties);
}

VOID RebuildFormPageRows(GUI_NODE *PageNode) {
  GUI_NODE *List = GetPageListNode(PageNode);
  PAGE_INFO *Page = GuiNodeHasItem(PageNode) ? (PAGE_INFO *)PageNode->Item->Data : NULL;
  if (List == NULL || Page == NULL) {
    return;
  }
  GuiNodeDestroyWidgets(PageNode);
  while (List->FirstChild != NULL) {
    GUI_NODE *Row = List->FirstChild;
    GuiNodeRemoveChild(List, Row);
    FreePageNodeTree(Row);
  }
  BuildPageRows(List, PageNode->Item->PageId, Page);
  ApplyWidgetProperties(PageNode, mPageProperties);
  if (PageNode == CurrentFormPage) {
    // The page on screen is made again at once; another one when entered.
    PageNode->DirtyLevel = GUI_DIRTY_REBUILD;
    GuiNodeApplyDirty(PageNode);
    CWidget *Widget = GuiNodeWidget(PageNode);
    CWidget *First = Widget != NULL ? CWidget::FindFocusableForward(Widget->GetFirstChild()) : NULL;
    if (First != NULL) {
      CGuiApplication::GetInstance()->SetKeyFocus(First);
    }
  }
}

VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId) {
  GUI_NODE *Container = FormContainer();
  if (Container == NULL) {
    return;
  }
  for (UINT32 PageId = FirstPageId; PageId < EndPageId; PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    EFI_HII_HANDLE Handle = Page != NULL ? Page->HiiHandle : NULL;
    if (Handle == NULL || Handle == PAGE_HANDLE_KEPT_SLOT || Page->FormId == FORM_SKIPPED ||
        Page->FormId == FORM_MENU || FindFormPageNode((UINT16)PageId) != NULL) {
      continue;
    }
    BuildPage(Container, (UINT16)PageId, Page);
  }
}

static VOID HideAllFormPages(VOID) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (GuiNodeWidget(Node) != NULL) {
      GuiNodeWidget(Node)->SetVisible(FALSE);
    }
  }
}

VOID EnterFormPage(UINT16 PageId) {
  GUI_NODE *Node = FindFormPageNode(PageId);
  if (Node == NULL) {
    BuildFormPages(PageId, (UINT16)(PageId + 1));
    Node = FindFormPageNode(PageId);
  }
  if (Node == NULL) {
    return;
  }
  HideAllFormPages();
  MainPageFocusItem = Node->Item;
  GuiCurrentPageId = PageId;
  CurrentPageIndex = PageId;
  GuiNodeMarkDirty(Node);
  RefreshListControls(Node, TablePage(PageId));
  if (Node->Control == NULL) {
    GuiNodeCreateWidgets(Node);
    GuiNodeRefreshTree(Node, GUI_REFRESH_BIND);
    GuiNodeRefreshTree(Node, GUI_REFRESH_ALL);
  }
  GuiNodeApplyDirty(AdvancedModeRoot);
  PreviousFormPage = CurrentFormPage;
  CurrentFormPage = Node;
  CWidget *Widget = GuiNodeWidget(Node);
  if (Widget != NULL) {
    Widget->SetVisible(TRUE);
    Widget->BringToFront();
    CWidget *First = CWidget::FindFocusableForward(Widget->GetFirstChild());
    if (First != NULL) {
      CGuiApplication::GetInstance()->SetKeyFocus(First);
    }
  }
}

VOID ExcludeFormPageNode(UINT16 PageId, UINT16 FormId, EFI_HII_HANDLE HiiHandle) {}

// ---- History ---------------------------------------------------------------------------------------------

static UINT16 mHistory[HISTORY_DEPTH];
static UINTN mHistoryCount;

VOID PushPageHistory(UINT16 PageId, UINT16 Destination) {
  for (UINTN Index = mHistoryCount; Index > 0; Index--) {
    if (mHistory[Index - 1] == PageId || mHistory[Index - 1] == Destination) {
      mHistoryCount = mHistory[Index - 1] == Destination ? Index - 1 : Index;
      return;
    }
  }
  if (mHistoryCount == HISTORY_DEPTH) {
    CopyMem(mHistory, mHistory + 1, (HISTORY_DEPTH - 1) * sizeof(UINT16));
    mHistoryCount--;
  }
  mHistory[mHistoryCount++] = PageId;
}

UINT16 PopPageHistory(UINT16 PageId) {
  while (mHistoryCount > 0) {
    UINT16 Page = mHistory[--mHistoryCount];
    if (Page != PageId && FindFormPageNode(Page) != NULL) {
      return Page;
    }
  }
  return 0;
}

VOID ShowRowHelp(GUI_NODE_ITEM *Item, VOID *Leaving) {}
