// ZiViruvaze and the favourites tab (see ZiViruvaze.h).
#include "frontend/advanced/ZiViruvaze.h"

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/ScreenRows.h"
#include "frontend/advanced/TreeMap.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/ScreenPalette.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/anim/UpdateList.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/input/FocusManager.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"

// Shows a full-screen page with a tree map of the setup pages and an editable list of favourites
// beside it, and fills the favourites tab of the form screen. The page is built once into
// mPageBlock and kept until it is freed; tree pages other than the start form's are made when
// first opened. A tree item adds its control to the favourites, and a favourite's row removes it
// or jumps to its setting. Handlers change the stored favourites and the visible rows together,
// and a set FavoritesChanged makes the tab handler rebuild its own list.
#define NODE_ID_ROOT 38912
#define NODE_ID_TAB_LIST 38919
#define NODE_ID_TREE_TAB 38920
#define NODE_ID_HELP 38938
#define KIND_ROOT 0x1001C
#define KIND_OWN_TEXT 0x10013
#define KIND_BUTTON 0x10015
#define EVENT_HELP 3
// The same number as EVENT_HELP: a tree item answers event 3 with its help text, a favourite by
// jumping to its setting.
#define EVENT_JUMP 3
#define KEY_ACTION_PAGE_UP 5
#define KEY_ACTION_PAGE_DOWN 6
#define KEY_ACTION_APPENDED 25
#define OWN_FAVORITES_FULL 742
#define NOTICE_EXPAND_ALL 0x900F
#define NOTICE_COLLAPSE_ALL 0x900E

// Declared ahead because the row table below names these handlers before their bodies.
static VOID TreePageUp(GUI_NODE_ITEM *Item, VOID *Value);
static VOID TreePageDown(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ToggleExpandAll(GUI_NODE_ITEM *Item, VOID *Value);
static VOID LeaveZiViruvazeOnEsc(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ShowTreeMapTab(GUI_NODE_ITEM *Item, VOID *Value);


// The root must stay first, since the block's address serves as the page, and parents must come
// before their children. The rows leave out the style, which is then 0 and becomes the string
// format in BuildScreenRows.
static const SCREEN_ROW kPageRows[] = {
    {36864, 0, NODE_TYPE_PAGE, NODE_ID_ROOT, 0, KIND_ROOT, LeaveZiViruvazeOnEsc},
    {36865, 36864, NODE_TYPE_IMAGE, 38913, 0, 0, NULL},
    {36866, 36864, NODE_TYPE_IMAGE, 38914, 0, 0, NULL},
    {36867, 36864, NODE_TYPE_IMAGE, 38915, 0, 0, NULL},
    {36868, 36864, NODE_TYPE_IMAGE, 38944, 0, 0, NULL},
    {36869, 36864, NODE_TYPE_TEXT, 38916, STR_TREE_MAP_TITLE, KIND_OWN_TEXT, NULL},
    {36870, 36864, NODE_TYPE_TEXT, 38917, STR_FAVORITES_TITLE, KIND_OWN_TEXT, NULL},
    {36871, 36864, NODE_TYPE_PAGE, 38918, 0, 0, NULL},
    {36872, 36871, NODE_TYPE_VERTICAL_LIST, NODE_ID_TAB_LIST, 0, 0, NULL},
    {36873, 36864, NODE_TYPE_PAGE, NODE_ID_TREE_PAGES, 0, 0, NULL},
    {36874, 36864, NODE_TYPE_HORIZONTAL_LIST, 38926, 0, 0, NULL},
    {36875, 36874, NODE_TYPE_BUTTON, 38928, 0, KIND_BUTTON, TreePageUp},
    {36876, 36874, NODE_TYPE_BUTTON, 38929, 0, KIND_BUTTON, TreePageDown},
    {36877, 36874, NODE_TYPE_BUTTON, 38930, 0, KIND_BUTTON, ToggleExpandAll},
    {36878, 36874, NODE_TYPE_TEXT, 38931, STR_TREE_MAP_EXPAND, KIND_OWN_TEXT, NULL},
    {36879, 36864, NODE_TYPE_PAGE, 38923, 0, 0, NULL},
    {36880, 36879, NODE_TYPE_VERTICAL_LIST, NODE_ID_FAVORITE_LIST, 0, 0, NULL},
    {36881, 36864, NODE_TYPE_IMAGE, 38927, 0, 0, NULL},
    {36882, 36864, NODE_TYPE_HORIZONTAL_LIST, 38937, 0, 0, NULL},
    {36883, 36882, NODE_TYPE_BUTTON, 38939, STR_RECOVER_DEFAULT, KIND_BUTTON, RecoverDefaultFavorites},
    {36884, 36882, NODE_TYPE_BUTTON, 38940, STR_DELETE_ALL, KIND_BUTTON, DeleteAllFavorites},
    {36885, 36882, NODE_TYPE_BUTTON, 38941, STR_EXIT_ESC, KIND_BUTTON, LeaveZiViruvaze},
    {36886, 36864, NODE_TYPE_TEXT, NODE_ID_HELP, STR_TREE_MAP_HELP, KIND_OWN_TEXT, NULL},
};
#define PAGE_ROW_COUNT (sizeof(kPageRows) / sizeof(kPageRows[0]))
// Own ids 36864 to 36886 make 23 rows. The same count is used to build and to free the block.
static_assert(PAGE_ROW_COUNT == 23, "the page's table has 23 rows");

#define P(Id, Property, Value) WIDGET_PROPERTY(Id, Property, Value)
#define END(Id) P(Id, 0, 0)
#define RECT(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)
// Sets 306 to PANEL_BG. The bar buttons repeat 306 after this macro, so that their own colour
// comes last.
#define TEXT_ROW(Id, Color, Size) P(Id, 305, Color), P(Id, 306, PANEL_BG), P(Id, 314, ACCENT), P(Id, 336, BUTTON_FOCUS), P(Id, 310, Size)

// The tree map on the left two thirds, the favourites on the right, the
// bar below both; 1024 x 768.
static WIDGET_PROPERTY_ROW mPageProperties[] = {
    RECT(NODE_ID_ROOT, 0, 0, 1024, 768), P(NODE_ID_ROOT, 306, SCREEN_BG), END(NODE_ID_ROOT),
    RECT(38913, 0, 0, 1024, 56), P(38913, 306, 0xFF151C26), END(38913),
    RECT(38914, 0, 56, 1024, 2), P(38914, 306, ACCENT), END(38914),
    RECT(38915, 676, 72, 1, 600), P(38915, 306, 0xFF2A3442), END(38915),
    RECT(38944, 0, 700, 1024, 1), P(38944, 306, 0xFF2A3442), END(38944),
    RECT(38916, 24, 12, 400, 32), P(38916, 305, TEXT_WHITE), P(38916, 306, 0xFF151C26), P(38916, 310, 20), END(38916),
    RECT(38917, 692, 72, 316, 30), P(38917, 305, ACCENT), P(38917, 306, SCREEN_BG), P(38917, 310, 16), END(38917),
    RECT(38918, 16, 72, 180, 580), P(38918, 306, SCREEN_BG), END(38918),
    RECT(NODE_ID_TAB_LIST, 0, 0, 180, 580), P(NODE_ID_TAB_LIST, 306, SCREEN_BG), END(NODE_ID_TAB_LIST),
    RECT(NODE_ID_TREE_TAB, 0, 0, 176, 34), TEXT_ROW(NODE_ID_TREE_TAB, TEXT_DIM, 14), END(NODE_ID_TREE_TAB),
    RECT(NODE_ID_TREE_PAGES, 204, 72, 460, 580), P(NODE_ID_TREE_PAGES, 306, PANEL_BG), END(NODE_ID_TREE_PAGES),
    RECT(NODE_ID_TREE_PAGE, 8, 8, 444, 564), P(NODE_ID_TREE_PAGE, 306, PANEL_BG), END(NODE_ID_TREE_PAGE),
    RECT(NODE_ID_TREE_SETTING, 0, 0, 440, 30), TEXT_ROW(NODE_ID_TREE_SETTING, TEXT_WHITE, 14),
    END(NODE_ID_TREE_SETTING),
    RECT(NODE_ID_TREE_SUBMENU, 0, 0, 440, 30), TEXT_ROW(NODE_ID_TREE_SUBMENU, ACCENT, 14), END(NODE_ID_TREE_SUBMENU),
    RECT(38926, 204, 656, 460, 36), P(38926, 306, SCREEN_BG), END(38926),
    RECT(38928, 0, 0, 36, 32), TEXT_ROW(38928, TEXT_WHITE, 14), P(38928, 306, BUTTON_BG), END(38928),
    RECT(38929, 0, 0, 36, 32), TEXT_ROW(38929, TEXT_WHITE, 14), P(38929, 306, BUTTON_BG), END(38929),
    RECT(38930, 0, 0, 36, 32), TEXT_ROW(38930, TEXT_WHITE, 14), P(38930, 306, ACCENT), END(38930),
    RECT(38931, 0, 0, 160, 32), P(38931, 305, TEXT_DIM), P(38931, 306, SCREEN_BG), P(38931, 310, 13), END(38931),
    RECT(38923, 692, 108, 316, 544), P(38923, 306, PANEL_BG), END(38923),
    RECT(NODE_ID_FAVORITE_LIST, 8, 8, 300, 528), P(NODE_ID_FAVORITE_LIST, 306, PANEL_BG), END(NODE_ID_FAVORITE_LIST),
    RECT(NODE_ID_FAVORITE, 0, 0, 296, 32), TEXT_ROW(NODE_ID_FAVORITE, TEXT_WHITE, 14), END(NODE_ID_FAVORITE),
    RECT(38927, 692, 104, 316, 2), P(38927, 306, ACCENT), END(38927),
    RECT(38937, 600, 716, 408, 36), P(38937, 306, SCREEN_BG), END(38937),
    RECT(38939, 0, 0, 140, 34), TEXT_ROW(38939, TEXT_WHITE, 14), P(38939, 306, BUTTON_BG), END(38939),
    RECT(38940, 0, 0, 120, 34), TEXT_ROW(38940, TEXT_WHITE, 14), P(38940, 306, BUTTON_BG), END(38940),
    RECT(38941, 0, 0, 120, 34), TEXT_ROW(38941, TEXT_WHITE, 14), P(38941, 306, BUTTON_BG), END(38941),
    RECT(NODE_ID_HELP, 24, 708, 560, 56), P(NODE_ID_HELP, 305, TEXT_DIM), P(NODE_ID_HELP, 306, SCREEN_BG),
    P(NODE_ID_HELP, 310, 12), END(NODE_ID_HELP),
    {0, 0, {0}},
};

// NULL while the page is not built; otherwise the same address as ZiViruvazePage.
static GUI_NODE *mPageBlock;
// 0 when the next press of the toggle expands, 1 when it collapses. There is one state for the
// whole page, not one for each tree.
static UINT8 mExpandState;

// Gives NULL before the page is built, so callers test the result instead of mPageBlock. It suits
// ids that occur once; tree pages and favourites share ids and are found by walking their
// container.
static GUI_NODE *PageNode(UINT32 Id) { return mPageBlock != NULL ? GuiNodeFindById(mPageBlock, Id) : NULL; }

// ---- Nodes --------------------------------------------------------------------------------------

static GUI_NODE *NewItemNode(UINT32 Type, UINT32 Id, CONTROL_INFO *Control, UINT16 Token, GUI_ITEM_CALLBACK Handler,
                             UINT8 HasChildren) {
  // Record and node are made as a pair: if the node fails, the record is freed and the caller gets
  // NULL.
  TREE_ITEM_RECORD *Record = (TREE_ITEM_RECORD *)DxeAllocateZeroPool(sizeof(TREE_ITEM_RECORD));
  GUI_NODE *Node = Record != NULL ? GuiNodeNew(Type, Id, ITEM_SOURCE_LAYOUT, KIND_TREE_ITEM, Record) : NULL;
  if (Node == NULL) {
    DxeFreePool(Record);
    return NULL;
  }
  *Record = {Token, Control, Handler, HasChildren};
  Node->Style = DISPLAY_FORMAT_STRING;
  Node->ValueKind = VALUE_KIND_STRING;
  Node->Active = 1;
  return Node;
}

// The sink for BuildTreeItems. Context is the tree page's list node, used as parent for the
// outermost items; the returned node becomes Parent for the items of its submenu, and NULL makes
// the walk skip them.
static VOID *AddTreeNode(VOID *Context, VOID *Parent, const TREE_MAP_ITEM *Entry) {
  GUI_NODE *Under = Parent != NULL ? (GUI_NODE *)Parent : (GUI_NODE *)Context;
  // The look follows the control type, not HasChildren, so a submenu that is not expanded still
  // gets the submenu id and its colour.
  BOOLEAN Submenu = Entry->Control->ControlType == CONTROL_TYPE_REF;
  GUI_NODE *Node = NewItemNode(NODE_TYPE_TREE, Submenu ? NODE_ID_TREE_SUBMENU : NODE_ID_TREE_SETTING, Entry->Control,
                               Entry->TextToken, TreeItemHandler, Entry->HasChildren);
  if (Node != NULL) {
    GuiNodeAppendChild(Under, Node);
  }
  return Node;
}

// The tree pages of the pages FirstPageId up to EndPageId that get one.
static VOID BuildTreeMapPages(UINT16 FirstPageId, UINT16 EndPageId) {
  GUI_NODE *Container = PageNode(NODE_ID_TREE_PAGES);
  UINT16 Menu = 0;
  // The range excludes EndPageId: 12 and 13 build page 12 alone.
  for (UINT32 PageId = FirstPageId; Container != NULL && PageId < EndPageId; PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsLivePage(Page)) {
      continue;
    }
    if (Page->FormId == FORM_MENU) {
      Menu = (UINT16)PageId;
    }
    // A range without the menu form leaves Menu at 0, and the global MenuPageId is used for the
    // test instead.
    if (!IsTreeMapTopPage(Page, Menu != 0 ? Menu : MenuPageId)) {
      continue;
    }
    GUI_NODE *List = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
    GUI_NODE_ITEM *Item = List != NULL ? GuiNodeNewItem(ITEM_SOURCE_ENGINE, 0, Page) : NULL;
    if (Item == NULL) {
      DxeFreePool(List);
      // Memory ran out: the tree pages made so far stay, and the rest of the range is given up.
      return;
    }
    Item->PageId = (UINT16)PageId;
    // FindTreePage recognises the tree page by this form id.
    Item->FormId = Page->FormId;
    List->Item = Item;
    List->NodeType = NODE_TYPE_VERTICAL_LIST;
    List->Id = NODE_ID_TREE_PAGE;
    List->DirtyLevel = GUI_DIRTY_ALL;
    GuiNodeAppendChild(Container, List);
    BuildTreeItems(NULL, Page, AddTreeNode, List);
    // Applied once the items are in, so that they get their properties along with the list.
    ApplyWidgetProperties(List, mPageProperties);
  }
}

// Returns NULL for a form whose tree is not built yet, which ShowTreeMapPage takes as the sign to
// build it.
static GUI_NODE *FindTreePage(UINT16 FormId) {
  GUI_NODE *Container = PageNode(NODE_ID_TREE_PAGES);
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (GuiNodeHasItem(Node) && Node->Item->FormId == FormId) {
      return Node;
    }
  }
  return NULL;
}

// A favourite's node in the list; FALSE when memory ran out.
static GUI_NODE *AppendFavoriteNode(CONTROL_INFO *Control) {
  GUI_NODE *List = PageNode(NODE_ID_FAVORITE_LIST);
  // The result is also NULL when the page, and with it the list, does not exist.
  GUI_NODE *Node = List != NULL ? NewItemNode(NODE_TYPE_VALUE_FIELD, NODE_ID_FAVORITE, Control,
                                              TreeItemTextToken(Control), FavoriteEntryHandler, 0)
                                : NULL;
  if (Node != NULL) {
    GuiNodeAppendChild(List, Node);
    ApplyWidgetProperties(Node, mPageProperties);
  }
  return Node;
}

static VOID BuildFavoriteList(VOID) {
  for (UINTN Index = 0; Index < FavoriteCount; Index++) {
    CONTROL_INFO *Control = FindFavoriteControl(&FavoriteEntries[Index]);
    // An entry whose control is not found gets no row but stays in FavoriteEntries, so the list
    // may be shorter than FavoriteCount.
    if (Control != NULL) {
      AppendFavoriteNode(Control);
    }
  }
}

// Makes and shows the widgets of a node added to a page whose widgets
// exist.
static VOID ShowAddedNode(GUI_NODE *Node) {
  // Accepts NULL, so a builder's result can be passed straight in. Without a widget on the parent
  // there is nothing to attach to, and the node just stays in the tree.
  if (Node == NULL || Node->Parent == NULL || GuiNodeWidget(Node->Parent) == NULL) {
    return;
  }
  GuiNodeCreateWidgets(Node);
  GuiNodeRefreshTree(Node, GUI_REFRESH_BIND);
  GuiNodeRefreshTree(Node, GUI_REFRESH_ALL);
  GuiNodeApplyDirty(Node->Parent);
}

// Builds the page once; a further call returns at once until FreeZiViruvazePage has run. The
// favourites are loaded first because the list built near the end reads them.
VOID BuildZiViruvazePage(VOID) {
  if (mPageBlock != NULL) {
    return;
  }
  LoadFavorites();
  GUI_NODE *Block = BuildScreenRows(kPageRows, PAGE_ROW_COUNT);
  if (Block == NULL) {
    return;
  }
  // Must be set before the first PageNode call, which searches this block.
  mPageBlock = Block;
  GUI_NODE *Tabs = PageNode(NODE_ID_TAB_LIST);
  UINT16 Menu = 0;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    const EFI_GUID *Formset = PageFormsetGuid(Page);
    // Pages of other formsets get no tab; a page without a formset GUID is taken as one of Setup's
    // own.
    if (!IsLivePage(Page) || (Formset != NULL && !CompareGuid(Formset, &gMainSetupFormsetGuid))) {
      continue;
    }
    if (Page->FormId == FORM_MENU) {
      Menu = (UINT16)PageId;
    }
    // Menu is still 0 until the loop meets the menu form, so the menu page has to come before its
    // children in the page table for them to get tabs.
    if (!IsTreeMapTopPage(Page, Menu)) {
      continue;
    }
    if (AppendTabButton(Tabs, Page, NODE_ID_TREE_TAB, 0, ShowTreeMapTab) == NULL) {
      // The tabs already made are kept, and building goes on without the others.
      break;
    }
  }
  ApplyWidgetProperties(Block, mPageProperties);
  ZiViruvazePage = Block;
  PAGE_INFO *Start = FindMainPageOfForm(FORM_ADVANCED_START);
  if (Start != NULL) {
    // Just the start form's tree is built here; ShowTreeMapPage adds another when its tab is first
    // chosen.
    BuildTreeMapPages(Start->PageId, (UINT16)(Start->PageId + 1));
  }
  BuildFavoriteList();
  // Makes the next call of FavoritesTabHandler build its rows from the loaded favourites.
  FavoritesChanged = 1;
}

// Undoes the build. The widgets go before the nodes, as FreeScreenRows requires, and both page
// pointers are cleared so that a later build starts afresh.
VOID FreeZiViruvazePage(VOID) {
  if (mPageBlock == NULL) {
    return;
  }
  if (ShownPage == mPageBlock) {
    ShownPage = NULL;
  }
  GuiNodeDestroyWidgets(mPageBlock);
  FreeScreenRows(mPageBlock, PAGE_ROW_COUNT);
  mPageBlock = NULL;
  ZiViruvazePage = NULL;
  // After a rebuild the first press of the toggle expands again.
  mExpandState = 0;
}

// ---- Showing -----------------------------------------------------------------------------------

static VOID FocusFirstUnder(GUI_NODE *Node) {
  CWidget *Widget = GuiNodeWidget(Node);
  // The search starts at the first child, so the container does not take the focus itself. Without
  // a focusable widget below it the focus stays where it was.
  CWidget *First = Widget != NULL ? CWidget::FindFocusableForward(Widget->GetFirstChild()) : NULL;
  if (First != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(First);
  }
}

// Hides the tree pages before showing one, because they lie on the same rectangle. That leaves at
// most one visible, which ShownTreePage relies on to find the current tree.
VOID ShowTreeMapPage(UINT16 FormId) {
  GUI_NODE *Container = PageNode(NODE_ID_TREE_PAGES);
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (GuiNodeWidget(Node) != NULL) {
      GuiNodeWidget(Node)->SetVisible(FALSE);
    }
  }
  GUI_NODE *Tree = FindTreePage(FormId);
  // First visit to this form: its tree is built now, and ShowAddedNode gives it widgets. If no
  // page has the form id, Tree stays NULL and the trees remain hidden.
  if (Tree == NULL) {
    PAGE_INFO *Page = FindMainPageOfForm(FormId);
    if (Page != NULL) {
      BuildTreeMapPages(Page->PageId, (UINT16)(Page->PageId + 1));
      Tree = FindTreePage(FormId);
      ShowAddedNode(Tree);
    }
  }
  CWidget *Widget = GuiNodeWidget(Tree);
  if (Widget != NULL) {
    Widget->SetVisible(TRUE);
    Widget->BringToFront();
    FocusFirstUnder(Tree);
  }
}

static VOID ShowTreeMapTab(GUI_NODE_ITEM *Item, VOID *Value) {
  TAB_RECORD *Record = Item != NULL ? (TAB_RECORD *)Item->Data : NULL;
  if (Record != NULL) {
    ShowTreeMapPage(Record->OwnFormId);
    // Kept so that the tab chosen last is known; a call without a record leaves it alone.
    LastTabItem = Item;
  }
}

VOID OpenZiViruvaze(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  // Opens only from the Advanced Mode screen and only once the page is built; from another page or
  // dialog the call does nothing.
  if (mPageBlock == NULL || ShownPage == NULL || ShownPage != AdvancedModeRoot) {
    return;
  }
  GuiNodeMarkDirty(mPageBlock);
  // The page is shown before a tree is picked, because ShowTreeMapPage works on widgets and
  // ShowAddedNode skips a node whose parent has none.
  ShowGuiPage(mPageBlock, NULL);
  // Forms without the start form open on their first tree-map tab.
  GUI_NODE *Tabs = PageNode(NODE_ID_TAB_LIST);
  UINT16 FormId = FORM_ADVANCED_START;
  if (FindMainPageOfForm(FormId) == NULL && Tabs != NULL && GuiNodeHasItem(Tabs->FirstChild)) {
    FormId = ((TAB_RECORD *)Tabs->FirstChild->Item->Data)->OwnFormId;
  }
  ShowTreeMapPage(FormId);
}

// ---- Favourites ----------------------------------------------------------------------------------

static VOID ShowHelpOf(const CONTROL_INFO *Control) {
  // Token 0xFFFF means no help. An empty text is then shown, which clears the help of the item
  // asked for before.
  CHAR16 *Help = Control->HelpToken == 0xFFFF ? NULL : GetHiiString(Control->HiiHandle, Control->HelpToken, NULL);
  GUI_NODE *Field = PageNode(NODE_ID_HELP);
  if (Field != NULL && GuiNodeHasItem(Field)) {
    // The help is passed as an argument and not as the format, so a percent sign in it is shown as
    // it is.
    SetHiiStringFormatted(EngineHiiHandle, STR_ROW_HELP, u"%s", Help != NULL ? Help : u"");
    ((LAYOUT_ITEM_DATA *)Field->Item->Data)->StringId = STR_ROW_HELP;
    // The field may already carry this string id from an earlier help, so the changed text has to
    // be flagged by hand.
    GuiNodeRaiseDirty(Field, GUI_DIRTY_TEXT);
    GuiNodeApplyDirty(Field);
  }
  DxeFreePool(Help);
}

// Adds the tree item's control: the new favourite's node shown at once; a
// full list refused with a message.
static VOID AddFavorite(GUI_NODE_ITEM *Item) {
  TREE_ITEM_RECORD *Record = (TREE_ITEM_RECORD *)Item->Data;
  EFI_STATUS Status = AddFavoriteControl(Record->Control);
  // This status is treated as a full list, and the user is told; the other errors below end
  // quietly with no row added.
  if (Status == EFI_OUT_OF_RESOURCES) {
    UINT8 Result = 0;
    CHAR16 *Text = GetHiiString(EngineHiiHandle, OWN_FAVORITES_FULL, NULL);
    ShowGuiMessageBoxText(STR_FAVORITES_TITLE, Text != NULL ? Text : u"", 0, &Result);
    DxeFreePool(Text);
    return;
  }
  if (EFI_ERROR(Status)) {
    return;
  }
  // The row is added only after the store has accepted the control, which keeps the list and the
  // store in step.
  GUI_NODE *Node = AppendFavoriteNode(Record->Control);
  ShowAddedNode(Node);
  CInteractiveControl *List = GuiNodeControl(PageNode(NODE_ID_FAVORITE_LIST));
  if (List != NULL && Node != NULL) {
    // Tells the list control that a row was appended; it is skipped when the row could not be
    // made.
    List->OnKey(KEY_ACTION_APPENDED);
  }
  // Takes back the mark that DeleteAllFavorites sets, since the list has an entry again.
  SetFavoritesDeleteAll(0);
}

// Event 3 shows the control's help. Another event, or a call without a value, adds the control to
// the favourites.
VOID TreeItemHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item == NULL || Item->Data == NULL) {
    return;
  }
  UINT32 Event = 0;
  if (Value != NULL) {
    CopyMem(&Event, Value, sizeof(Event));
  }
  if (Value != NULL && Event == EVENT_HELP) {
    ShowHelpOf(((TREE_ITEM_RECORD *)Item->Data)->Control);
    return;
  }
  AddFavorite(Item);
}

// The favourite node of a record's item in the list.
static GUI_NODE *FavoriteNodeOf(GUI_NODE_ITEM *Item) {
  GUI_NODE *List = PageNode(NODE_ID_FAVORITE_LIST);
  for (GUI_NODE *Node = List != NULL ? List->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    // The item's address is compared because the favourites' nodes share one id.
    if (Node->Item == Item) {
      return Node;
    }
  }
  return NULL;
}

// Hides and destroys the widgets first, then unlinks the node and frees it. Node must not be used
// afterwards, so callers fetch its siblings and parent beforehand.
static VOID RemoveFavoriteNode(GUI_NODE *Node) {
  GUI_NODE *List = Node->Parent;
  CWidget *Widget = GuiNodeWidget(Node);
  if (Widget != NULL) {
    Widget->SetVisible(FALSE);
  }
  GuiNodeDestroyWidgets(Node);
  GuiNodeRemoveChild(List, Node);
  FreePageNodeTree(Node);
}

// Jumps to the favourite's setting: its tab selected, its page opened, its
// value focused and scrolled into view.
static VOID JumpToSetting(const CONTROL_INFO *Control) {
  // Leaves the current page first, as the steps below act on the form screen.
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  PAGE_INFO *Page = TablePage(Control->PageId);
  PAGE_INFO *Top = Page;
  // Climbs to the page whose form names the tab. The page count bounds the climb in case the
  // parent ids form a cycle.
  for (UINTN Steps = 0; Top != NULL && Steps < TablePageCount(); Steps++) {
    if (Top->ParentPageId == MenuPageId || Top->ParentPageId == 0) {
      break;
    }
    Top = TablePage(Top->ParentPageId);
  }
  if (Top != NULL) {
    SelectTabByForm(Top->FormId);
  }
  EnterFormPage(Control->PageId);
  GUI_NODE *List = GetPageListNode(FindFormPageNode(Control->PageId));
  for (GUI_NODE *Row = List != NULL ? List->FirstChild : NULL; Row != NULL; Row = Row->NextSibling) {
    CONTROL_INFO *Shown = GuiNodeHasItem(Row) && Row->Item->Source == ITEM_SOURCE_ENGINE
                              ? (CONTROL_INFO *)Row->Item->Data
                              : NULL;
    // The row is recognised by page, ordinal and extension key, not by address. If none matches,
    // the page stays open and no value gets the focus.
    if (Shown == NULL || Shown->PageId != Control->PageId || Shown->Ordinal != Control->Ordinal ||
        Shown->ExtensionKey != Control->ExtensionKey) {
      continue;
    }
    for (GUI_NODE *Child = Row->FirstChild; Child != NULL; Child = Child->NextSibling) {
      CWidget *Widget = GuiNodeWidget(Child);
      // A row has several children; the focus goes to the first one with a widget that is the
      // submenu or the value.
      if (Widget != NULL && GuiNodeHasItem(Child) &&
          (Child->Id == NODE_ID_SUBMENU || Child->Item->ItemKind == ITEM_KIND_VALUE)) {
        CGuiApplication::GetInstance()->SetKeyFocus(Widget);
        // Pending updates run before the reveal notice, so that it acts on the state after the
        // focus change.
        CUpdateList::GetInstance()->RunPending();
        Widget->BubbleNotify(NOTICE_REVEAL);
        return;
      }
    }
  }
}

VOID FavoriteEntryHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  TREE_ITEM_RECORD *Record = Item != NULL ? (TREE_ITEM_RECORD *)Item->Data : NULL;
  if (Record == NULL) {
    return;
  }
  UINT32 Event = 0;
  if (Value != NULL) {
    CopyMem(&Event, Value, sizeof(Event));
  }
  // Event 3 jumps; another event, or a call without a value, removes the favourite.
  if (Event == EVENT_JUMP) {
    JumpToSetting(Record->Control);
    return;
  }
  GUI_NODE *Node = FavoriteNodeOf(Item);
  // The row is looked up first, so a favourite without a row is not removed from the store.
  if (Node == NULL || !RemoveFavoriteControl(Record->Control)) {
    return;
  }
  // The focus goes to the entry before the removed one, or after it.
  GUI_NODE *Next = Node->PrevSibling != NULL ? Node->PrevSibling : Node->NextSibling;
  GUI_NODE *List = Node->Parent;
  // Next and List were read above because this call frees Node. With A, B and C in the list,
  // removing B focuses A, and removing A focuses B.
  RemoveFavoriteNode(Node);
  CWidget *Focus = GuiNodeWidget(Next);
  // No neighbour is left after the last favourite is removed, and the focus is then not moved.
  if (Focus != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(Focus);
  }
  if (GuiNodeWidget(List) != NULL) {
    GuiNodeWidget(List)->Invalidate();
  }
}

VOID DeleteAllFavorites(GUI_NODE_ITEM *Item, VOID *Value) {
  // Stays set until a favourite is added or the defaults are recovered; both reset it to 0.
  SetFavoritesDeleteAll(1);
  GUI_NODE *List = PageNode(NODE_ID_FAVORITE_LIST);
  // Each removal unlinks the first child, so the loop ends with an empty list.
  while (List != NULL && List->FirstChild != NULL) {
    RemoveFavoriteNode(List->FirstChild);
  }
  RemoveAllFavorites();
  if (GuiNodeWidget(List) != NULL) {
    GuiNodeWidget(List)->Invalidate();
  }
}

// Empties the rows and the store before the defaults are built, so old and default favourites do
// not mix.
VOID RecoverDefaultFavorites(GUI_NODE_ITEM *Item, VOID *Value) {
  DeleteAllFavorites(Item, Value);
  // Raised just for the call below and lowered right after it.
  RecoverDefaults = 1;
  BuildDefaultFavorites();
  RecoverDefaults = 0;
  for (UINTN Index = 0; Index < FavoriteCount; Index++) {
    CONTROL_INFO *Control = FindFavoriteControl(&FavoriteEntries[Index]);
    if (Control != NULL) {
      // Unlike BuildFavoriteList, each row is shown at once, because the page may already have its
      // widgets.
      ShowAddedNode(AppendFavoriteNode(Control));
    }
  }
  FavoritesChanged = 1;
  // Must follow DeleteAllFavorites, which set the mark at the start of this function.
  SetFavoritesDeleteAll(0);
}

// ---- The bar -----------------------------------------------------------------------------------

static GUI_NODE *ShownTreePage(VOID) {
  GUI_NODE *Container = PageNode(NODE_ID_TREE_PAGES);
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    CWidget *Widget = GuiNodeWidget(Node);
    if (Widget != NULL && Widget->IsVisible()) {
      return Node;
    }
  }
  return NULL;
}

static VOID PageStep(UINT32 Action) {
  CWidget *Focused = LastFocusedWidget;
  GUI_NODE *Tree = ShownTreePage();
  CWidget *Widget = GuiNodeWidget(Tree);
  // The key goes to the widget that had the focus, and only if it lies inside the visible tree; a
  // focus in the favourites list, for instance, makes the button do nothing.
  if (Focused != NULL && Widget != NULL && Widget->Contains(Focused) && Focused->GetControl() != NULL) {
    ((CInteractiveControl *)Focused->GetControl())->OnKey(Action);
  }
}

static VOID TreePageUp(GUI_NODE_ITEM *Item, VOID *Value) { PageStep(KEY_ACTION_PAGE_UP); }
static VOID TreePageDown(GUI_NODE_ITEM *Item, VOID *Value) { PageStep(KEY_ACTION_PAGE_DOWN); }

static VOID ToggleExpandAll(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *Tree = ShownTreePage();
  CWidget *Widget = GuiNodeWidget(Tree);
  if (Widget != NULL) {
    // State 0 sends the expand notice, then turns to 1 and the label to "collapse all"; the next
    // press does the reverse.
    Widget->BroadcastNotify(mExpandState == 0 ? NOTICE_EXPAND_ALL : NOTICE_COLLAPSE_ALL);
  }
  mExpandState ^= 1;
  SetHiiStringFormatted(EngineHiiHandle, STR_TREE_MAP_EXPAND, u"%s", mExpandState ? u"collapse all" : u"expand all");
  GUI_NODE *Bar = PageNode(38926);
  if (Bar != NULL) {
    // The label keeps its string id while its text changes, so the bar has to be marked for
    // redrawing.
    GuiNodeMarkDirty(Bar);
    GuiNodeApplyDirty(Bar);
  }
}

VOID LeaveZiViruvaze(GUI_NODE_ITEM *Item, VOID *Value) {
  // If the favourites tab lies behind this page, its handler runs before the return so that its
  // rows match the edits made here.
  if (GuiNodeHasItem(CurrentFormPage) && CurrentFormPage->Item->FormId == FORM_FAVORITES) {
    FavoritesTabHandler(NULL, NULL);
  }
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}

static VOID LeaveZiViruvazeOnEsc(GUI_NODE_ITEM *Item, VOID *Value) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  // The root's handler: Esc leaves the page, and other keys are ignored here.
  if (App->KeyRecord.Key.Key.ScanCode == SCAN_ESC) {
    LeaveZiViruvaze(Item, Value);
  }
}

// ---- The favourites tab --------------------------------------------------------------------------

VOID FavoritesTabHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *PageNodeOfTab = FindFormPageNodeByForm(FORM_FAVORITES);
  PAGE_INFO *Page = GuiNodeHasItem(PageNodeOfTab) ? (PAGE_INFO *)PageNodeOfTab->Item->Data : NULL;
  if (Page == NULL) {
    return;
  }
  FavoritesContext = 1;
  PageBackFlag = 2;
  // Read before EnterFormPage so that RunTabTransition gets the form that was shown before this
  // tab.
  UINT16 LastForm = LastFormIdShown;
  UINT16 OpenPage = Page->PageId;
  // After a change the row list is replaced and the favourites page itself is opened. Without one,
  // the page kept in the tab's record is opened.
  if (FavoritesChanged) {
    FavoritesChanged = 0;
    FavoritesDepth = 0;
    const EFI_GUID *Formset = PageFormsetGuid(Page);
    if (Page->FormId != FORM_FAVORITES || Formset == NULL) {
      return;
    }
    // The old list goes as a whole, widgets first, instead of being compared with the favourites
    // entry by entry.
    GUI_NODE *Old = GetPageListNode(PageNodeOfTab);
    if (Old != NULL) {
      GuiNodeDestroyWidgets(Old);
      GuiNodeRemoveChild(PageNodeOfTab, Old);
      FreePageNodeTree(Old);
    }
    GUI_NODE *List = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
    GUI_NODE_ITEM *ListItem = List != NULL ? GuiNodeNewItem(ITEM_SOURCE_ENGINE, ITEM_KIND_ROW_LIST, Page) : NULL;
    if (ListItem == NULL) {
      DxeFreePool(List);
      return;
    }
    ListItem->PageId = Page->PageId;
    ListItem->FormId = Page->FormId;
    List->Item = ListItem;
    List->NodeType = NODE_TYPE_VERTICAL_LIST;
    List->Id = 30751;
    List->OwnId = 28701;
    List->DirtyLevel = GUI_DIRTY_ALL;
    GuiNodeAppendChild(PageNodeOfTab, List);
    for (UINTN Index = 0; Index < FavoriteCount; Index++) {
      CONTROL_INFO *Control = FindFavoriteControl(&FavoriteEntries[Index]);
      // The row is built with the form id of the control's own page, not of the favourites form. A
      // failed row ends the loop and the rows before it stay.
      if (Control != NULL && BuildFormRow(List, Control, TablePage(Control->PageId)->FormId) == NULL) {
        break;
      }
    }
    ApplyWidgetProperties(List, AdvancedPageProperties());
    // Widgets are made now only if the page already has its own.
    if (GuiNodeWidget(PageNodeOfTab) != NULL) {
      ShowAddedNode(List);
    }
  } else if (Item != NULL && Item->Data != NULL) {
    OpenPage = ((TAB_RECORD *)Item->Data)->OpenPageId;
  }
  GuiCurrentPageId = OpenPage;
  EnterFormPage(OpenPage);
  RunTabTransition(LastForm);
  // LeaveZiViruvaze calls with NULL, and the tab remembered last then stays as it is.
  if (Item != NULL) {
    LastTabItem = Item;
  }
}
