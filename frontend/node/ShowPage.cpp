// ShowGuiPage: every page change of the graphical setup (see GuiNode.h).
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/hosted/HostedWindow.h"
#include "gui/controls/FrontEndHooks.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "gui/anim/TimerService.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

// Brings a page to the front of the desktop, either by raising the widget that already carries its
// key or by creating and binding its widgets. ShowGuiPage then settles the focus list, the page
// timer, the key focus and the hosted window, in that order. ShownPage and ShownPageItem still
// name the page before until its last lines, and the earlier steps compare against them, so they
// must be written last.
GUI_NODE *ShownPage;
GUI_NODE_ITEM *ShownPageItem;
UINT8 FocusListReset;
// Index of the widget timer that pages hand on to each other; -1 while there is none, and it stays
// -1 when the timer service had no entry to give.
INT32 PageTimerSlot = -1;
UINT8 PageTimerTaken;

#define PAGE_TICK_PERIOD 10  // ticks of 100 ms

// Set while the hosted window is put away for one of the dialogs.
static UINT8 mHostedWindowAway;

// The dialogs the hosted window gives way to.
static BOOLEAN IsHostedDialogRoot(const GUI_NODE *Node) {
  return Node == ConfirmBox || Node == PasswordDialog || Node == SelectionListDialog || Node == FrontPage;
}

// The page already on screen: a child of the desktop that carries the
// page's key.
static CWidget *FindPageOnScreen(GUI_NODE *Node) {
  CRootControl *Root = CRootControl::GetInstance();
  CWidget *Desktop = Root != NULL ? Root->GetWidget() : NULL;
  // A page key of 0 means the page has none; without this test a desktop child whose id is 0 would
  // be taken for the page.
  if (Desktop == NULL || !GuiNodeHasItem(Node) || Node->Item->PageKey == 0) {
    return NULL;
  }
  for (CWidget *Child = Desktop->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (Child->GetId() == Node->Item->PageKey) {
      return Child;
    }
  }
  return NULL;
}

// The page tick: the first page shown takes a widget timer once per driver
// life; later pages take its place in the same slot.
static VOID GivePageTick(GUI_NODE *Node, CWidget *Widget) {
  CTimerService *Timers = CTimerService::GetInstance();
  if (Timers == NULL || Widget == NULL) {
    return;
  }
  // The flag is set before the timer is asked for, so a failed request is not repeated on later
  // pages.
  if (!PageTimerTaken) {
    PageTimerTaken = 1;
    UINT32 Id = Timers->AddWidgetTimer(Widget, PAGE_TICK_PERIOD, 0);
    PageTimerSlot = Id < TIMER_SERVICE_ENTRIES ? (INT32)Id : -1;
  } else if (Node != ShownPage && PageTimerSlot >= 0) {
    // The entry is rewritten in place for the new page's widget, with a full countdown. A page
    // shown again while it is still ShownPage skips this and keeps its running countdown.
    WIDGET_TIMER *Timer = &Timers->WidgetTimers[PageTimerSlot];
    Timer->Widget = Widget;
    Timer->Active = 1;
    Timer->Period = PAGE_TICK_PERIOD;
    Timer->Countdown = PAGE_TICK_PERIOD;
    Timer->Argument = 0;
  }
}

VOID ShowGuiPage(GUI_NODE *Node, GUI_NODE_ITEM *FocusItem) {
  if (Node == NULL) {
    return;
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
  if (App == NULL || Compositor == NULL) {
    return;
  }
  if (Compositor->Tooltip != NULL) {
    Compositor->Tooltip->SendToBack();
    Compositor->Tooltip->Repaint();
  }
  FocusListReset = 0;

  CWidget *OnScreen = FindPageOnScreen(Node);
  if (OnScreen != NULL) {
    OnScreen->BringToFront();
    // The same node can be shown with another item; the focus list then belongs to the old item
    // and is dropped although the widgets stay.
    if (Node->Item != ShownPageItem) {
      FocusListReset = 1;
    }
  } else {
    GuiNodeCreateWidgets(Node);
    GuiNodeRefreshTree(Node, GUI_REFRESH_BIND);
    FocusListReset = 1;
  }
  // The lists are emptied before the dirty nodes are applied and before any focus is set, since
  // clearing them later would throw away what those steps put in.
  if (FocusListReset) {
    App->ResetPointerListeners();
    App->ClearFocusList();
  }
  GuiNodeApplyDirty(Node);

  CWidget *PageWidget = GuiNodeWidget(Node);
  GivePageTick(Node, PageWidget);

  if (FocusItem != NULL && FocusItem != GUI_NODE_NO_ITEM) {
    GUI_NODE *Focus = GuiNodeFindByRecord(FocusItem, Node);
    CWidget *FocusWidget = GuiNodeWidget(Focus);
    if (Focus != NULL && GuiNodeControl(Focus) != NULL && FocusWidget != NULL) {
      App->SetKeyFocus(FocusWidget);
    }
  }
  // Runs after the explicit focus above, so that a requested item is already focused when the
  // listeners are asked to ensure one.
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) {
      App->KeyListeners[Index]->EnsureFocus();
    }
  }
  if (OnScreen != NULL && FocusListReset && PageWidget != NULL) {
    PageWidget->Invalidate();
  }

  BOOLEAN Dialog = IsHostedDialogRoot(Node);
  // Toggling is paired through the flag. From a page to ConfirmBox the window is put away and the
  // flag set; from there to PasswordDialog nothing happens; back on an ordinary page the window is
  // toggled once more and the flag cleared.
  if (mHostedWindowAway) {
    if (!Dialog) {
      HostedWindowToggle();
      mHostedWindowAway = 0;
    }
  } else if (HostedWindow.Window != NULL) {
    if (Dialog) {
      HostedWindowToggle();
      mHostedWindowAway = 1;
    } else {
      BringHostedWindowToFront();
    }
  }

  Compositor->DefaultKeyTarget = PageWidget;
  ShownPage = Node;
  ShownPageItem = Node->Item;
  FocusListReset = 0;
}
