// The setup page layer (see SetupPages.h).
#include "frontend/pages/SetupPages.h"

#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootForms.h"
#include "engine/hii/HiiStrings.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/hosted/HostedWindow.h"
#include "gui/controls/FrontEndHooks.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/widget/Widget.h"

UINT8 FavoritesContext;
UINT8 FavoritesDepth;
UINT32 PathDepthCounter;

#define FORM_HOLD_QUERY 10012
#define FORM_FAVORITES 10002
#define SUPPRESS_TEST_REFRESH 11
#define LIST_TEMPLATE_VALUE 0xFFFF
#define ROW_CHILDREN_BOUND 3

// ---- Look-ups --------------------------------------------------------------------------------

// The formset GUID of a page, or NULL when it has no page-id-info record.
static const EFI_GUID *PageFormset(const PAGE_INFO *Page) {
  UINT16 Index = Page->PageIdIndex;
  const PAGE_ID_INFO *Info = TablePageIdInfo(Index);
  return Info != NULL ? &Info->FormsetGuid : NULL;
}

static BOOLEAN IsUsedPage(const PAGE_INFO *Page) {
  EFI_HII_HANDLE Handle = Page != NULL ? Page->HiiHandle : NULL;
  return Handle != NULL;
}

VOID FindPageById(UINT16 FormId, PAGE_INFO **Page) {
  *Page = NULL;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Candidate = TablePage(PageId);
    if (!IsUsedPage(Candidate) || Candidate->FormId != FormId) {
      continue;
    }
    const EFI_GUID *Formset = PageFormset(Candidate);
    if (Formset == NULL || CompareGuid(Formset, &gMainSetupFormsetGuid)) {
      *Page = Candidate;
      return;
    }
  }
}

VOID FindPageByFormAndGuid(const PAGE_KEY *Key, PAGE_INFO **Page) {
  *Page = NULL;
  for (UINTN PageId = 0; Key != NULL && PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Candidate = TablePage(PageId);
    if (!IsUsedPage(Candidate) || Candidate->FormId != Key->FormId) {
      continue;
    }
    const EFI_GUID *Formset = PageFormset(Candidate);
    if (Formset == NULL || CompareGuid(Formset, &Key->FormsetGuid)) {
      *Page = Candidate;
      return;
    }
  }
}

VOID FindPageByPageId(UINT16 PageId, PAGE_INFO **Page) {
  *Page = NULL;
  for (UINTN Index = 0; Index < TablePageCount(); Index++) {
    PAGE_INFO *Candidate = TablePage(Index);
    if (Candidate != NULL && Candidate->PageId == PageId) {
      *Page = Candidate;
      return;
    }
  }
}

// ---- Binding after a formset came back -------------------------------------------------------

// A row and its first three children take the control as data.
static VOID BindRow(GUI_NODE *Row, CONTROL_INFO *Control) {
  if (GuiNodeHasItem(Row)) {
    Row->Item->Data = Control;
  }
  GUI_NODE *Child = Row->FirstChild;
  for (UINTN Count = 0; Child != NULL && Count < ROW_CHILDREN_BOUND; Count++, Child = Child->NextSibling) {
    if (GuiNodeHasItem(Child)) {
      Child->Item->Data = Control;
    }
  }
}

VOID BindFormsetPages(const SETUP_DATA_LIST *Pages) {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsUsedPage(Page)) {
      continue;
    }
    GUI_NODE *Node = FindFormPageNode(Page->PageId);
    if (!GuiNodeHasItem(Node) || Node->Item->FormId != Page->FormId || Node->Item->PageId != Page->PageId) {
      continue;
    }
    Node->Item->Data = Page;
    GUI_NODE *List = GetPageListNode(Node);
    if (List == NULL) {
      continue;
    }
    if (List->Item->ItemKind == ITEM_KIND_ROW_LIST) {
      List->Item->Data = Page;
    }
    GUI_NODE *Row = List->FirstChild;
    if (Row != NULL && Row->Id == NODE_ID_BACK_ROW) {
      for (GUI_NODE *Child = Row->FirstChild; Child != NULL; Child = Child->NextSibling) {
        if (GuiNodeHasItem(Child) && Child->Item->ItemKind == ITEM_KIND_BACK_BUTTON && Child->Item->Data != NULL) {
          ((BACK_BUTTON_DATA *)Child->Item->Data)->Page = Page;
        }
      }
      Row = Row->NextSibling;
    }
    UINT32 Index = 0;
    for (; Index < Page->ControlCount && Row != NULL; Index++) {
      while (Row != NULL && (!GuiNodeHasItem(Row) || Row->Item->ItemKind != ITEM_KIND_CONTROL_ROW)) {
        Row = Row->NextSibling;
      }
      if (Row == NULL) {
        break;
      }
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      UINT8 *Record = NULL;
      if (GetConditionTestValue(Control, &Record) == LIST_TEMPLATE_VALUE) {
        ExpandListControl(List, &Row, Control, Record, LIST_EXPAND_REBIND);
      } else {
        BindRow(Row, Control);
        Row = Row->NextSibling;
      }
    }
    while (Row != NULL && (!GuiNodeHasItem(Row) || Row->Item->ItemKind != ITEM_KIND_CONTROL_ROW)) {
      Row = Row->NextSibling;
    }
    if (Index < Page->ControlCount || Row != NULL) {
      // The driver changed the form's controls: its rows follow them.
      RebuildFormPageRows(Node);
    }
  }
}

// ---- Refresh ticks -----------------------------------------------------------------------------------

UINT8 RefreshReloadOf(const CONTROL_INFO *Control, UINT8 Reload) {
  UINT8 Count = ControlRefreshCount(Control);
  if (Count == 0) {
    return Reload;
  }
  UINT8 Countdown;
  switch (Control->ControlType) {
    case CONTROL_TYPE_DATE:
    case CONTROL_TYPE_TIME: Countdown = Count / 5; break;
    case CONTROL_TYPE_ACTION: Countdown = Count; break;
    default: Countdown = Reload != 0 ? Reload : Count / 10; break;
  }
  // A 1-second interval (count 5) would give 0, which never counts down.
  return Countdown != 0 ? Countdown : 1;
}

// TRUE while the pointer device's hold query asks the tick to wait.
static BOOLEAN PointerHeld(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  CPointerDevice *Device = App != NULL ? App->PointerDevice : NULL;
  return Device != NULL && Device->Protocol != NULL && Device->Protocol->IsHeld != NULL &&
         Device->Protocol->IsHeld(Device->Protocol) != 0;
}

static BOOLEAN HasPointerDevice(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  return App != NULL && App->PointerDevice != NULL;
}

static UINT16 FormOfControl(const CONTROL_INFO *Control) {
  PAGE_INFO *Page = TablePage(Control->PageId);
  return Page != NULL ? Page->FormId : 0;
}

/**
  One node's second: its countdown counted down, and at 0 reloaded and its
  question refreshed.  Answers TRUE when the refresh went through; *All is
  set when the whole row is to be compared.
**/
static BOOLEAN TickNode(GUI_NODE *Node, BOOLEAN *All) {
  GUI_NODE_ITEM *Item = Node->Item;
  CONTROL_INFO *Control = (CONTROL_INFO *)Item->Data;
  Item->RefreshCountdown = RefreshReloadOf(Control, Item->RefreshReload);
  if (Control->ControlType == CONTROL_TYPE_ACTION &&
      GetSuppressIfTestValue(Control->ConditionOpener, Control->QuestionOpcode) == SUPPRESS_TEST_REFRESH) {
    if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
      RunActionRefreshCallback(Control, Control->QuestionId);
    }
    GUI_NODE *Previous = Node->Parent != NULL ? Node->Parent->PrevSibling : NULL;
    for (GUI_NODE *Child = Previous != NULL ? Previous->FirstChild : NULL; Child != NULL; Child = Child->NextSibling) {
      GuiNodeRaiseDirty(Child, GUI_DIRTY_TEXT);
    }
    GuiNodeRaiseDirty(Node, GUI_DIRTY_TEXT);
    *All = TRUE;
  }
  UINT16 Type = Control->ControlType;
  if ((Type == CONTROL_TYPE_ONE_OF || Type == CONTROL_TYPE_CHECKBOX || Type == CONTROL_TYPE_CHECKBOX_WIDGET || Type == CONTROL_TYPE_STRING) &&
      Item->RefreshReload != 0) {
    if (FormOfControl(Control) == FORM_HOLD_QUERY && HasPointerDevice() && PointerHeld()) {
      return FALSE;
    }
    if (!GuiInputIdle) {
      return FALSE;
    }
    if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0 && Type != CONTROL_TYPE_STRING) {
      SaveControlPreviousValue(NULL);
      RunControlCallback(Control, Control->QuestionId, ENGINE_ACTION_CHANGE);
    }
    *All = TRUE;
    return TRUE;
  }
  return !EFI_ERROR(RefreshControlValue(Control));
}

VOID RefreshTickControls(GUI_NODE *Node, BOOLEAN *Changed) {
  for (GUI_NODE *Current = Node; Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    if (!GuiNodeHasItem(Current) || Current->Item->RefreshCountdown == 0) {
      continue;
    }
    if (--Current->Item->RefreshCountdown != 0) {
      continue;
    }
    GUI_NODE_ITEM *Item = Current->Item;
    if (Item->ItemKind == ITEM_KIND_BOARD_SUBTITLE) {
      Item->RefreshCountdown = Item->RefreshReload;
      if (Item->RefreshReload != 0 && GuiInputIdle && !ValueChangeActive) {
        CWidget *Widget = GuiNodeWidget(Current);
        if (!HasPointerDevice() || (!PointerHeld() && Widget != NULL && Widget->IsOnScreen())) {
          GuiNodeRaiseDirty(Current, GUI_DIRTY_TEXT);
          *Changed = TRUE;
        }
      }
      continue;
    }
    if (Item->Source != ITEM_SOURCE_ENGINE || Item->Data == NULL) {
      continue;
    }
    BOOLEAN All = FALSE;
    if (!TickNode(Current, &All)) {
      continue;
    }
    *Changed = TRUE;
    if (GuiInputIdle && All && CurrentMainPage != NULL && CurrentMainPage == AdvancedModeRoot) {
      RefreshRow(Current->Parent, TRUE);
      if (Current->Id == NODE_ID_ONE_OF && Current->ValueKind != 0) {
        GuiNodeRaiseDirty(Current, GUI_DIRTY_ALL);
      }
      for (GUI_NODE *Child = Current->Parent != NULL ? Current->Parent->FirstChild : NULL; Child != NULL;
           Child = Child->NextSibling) {
        MarkOneOfValues(Child);
      }
    } else if (Current->Parent != NULL) {
      RefreshRow(Current->Parent, All);
    }
  }
}

// ---- Paths ---------------------------------------------------------------------------------------------

// Appends Tail to *Text (a new text; the old one freed).  NULL stays NULL
// only when memory runs out.
static CHAR16 *Joined(CHAR16 *Text, const CHAR16 *Tail) {
  UINTN Length = Text != NULL ? StrLen(Text) : 0;
  UINTN TailLength = Tail != NULL ? StrLen(Tail) : 0;
  CHAR16 *Out = (CHAR16 *)DxeAllocateZeroPool((Length + TailLength + 1) * sizeof(CHAR16));
  if (Out != NULL) {
    if (Text != NULL) {
      CopyMem(Out, Text, Length * sizeof(CHAR16));
    }
    if (Tail != NULL) {
      CopyMem(Out + Length, Tail, TailLength * sizeof(CHAR16));
    }
  }
  DxeFreePool(Text);
  return Out;
}

static CHAR16 *PathOf(UINT16 PageIndex, UINTN Budget) {
  PAGE_INFO *Page = TablePage(PageIndex);
  if (PageIndex == 0 || Page == NULL || Budget == 0) {
    return NULL;
  }
  UINT16 Parent = Page->ParentPageId;
  CHAR16 *Text = NULL;
  if (Parent != 0 && Parent != 1) {
    PathDepthCounter++;
    Text = PathOf(Parent, Budget - 1);
    if (FavoritesContext && FavoritesDepth < PathDepthCounter) {
      PathDepthCounter--;
      return Text;
    }
    Text = Joined(Text, u"\\");
  }
  PAGE_INFO *Titled = Page;
  if ((Parent == 0 || Parent == 1) && FavoritesContext) {
    FindPageById(FORM_FAVORITES, &Titled);
    if (Titled == NULL) {
      Titled = Page;
    }
  }
  EFI_HII_HANDLE Handle = Titled->HiiHandle;
  CHAR16 *Title = GetHiiString(Handle, Titled->TitleToken, NULL);
  Text = Joined(Text, Title);
  DxeFreePool(Title);
  return Text;
}

CHAR16 *BuildPagePathText(UINT16 PageIndex) { return PathOf(PageIndex, TablePageCount()); }

// ---- Trees and clean-up ------------------------------------------------------------------------------

VOID FreePageNodeTree(GUI_NODE *Node) {
  if (Node == NULL) {
    return;
  }
  for (GUI_NODE *Child = Node->FirstChild; Child != NULL;) {
    GUI_NODE *Next = Child->NextSibling;
    FreePageNodeTree(Child);
    Child = Next;
  }
  if (GuiNodeHasItem(Node)) {
    GUI_NODE_ITEM *Item = Node->Item;
    GuiNodeFreeItemCaches(Item);
    if (Item->Source != ITEM_SOURCE_ENGINE || Item->ItemKind == ITEM_KIND_BOARD_SUBTITLE || IsListCopyRow(Node)) {
      DxeFreePool(Item->Data);
    }
    DxeFreePool(Item);
  }
  FreeAttributeList(&Node->Attributes);
  DxeFreePool(Node);
}

VOID DiscardCleanup(VOID) {
  if (HostedWindow.Window != NULL && HostedDriverActive()) {
    HostedWindow.Protocol->Pause(HostedWindow.Protocol);
  }
  if (DxeCompareMem(EngineDisplayLanguage, SavedDisplayLanguage, sizeof(SavedDisplayLanguage)) != 0) {
    CopyMem(EngineDisplayLanguage, SavedDisplayLanguage, sizeof(SavedDisplayLanguage));
    MarkMainPages();
  }
}
