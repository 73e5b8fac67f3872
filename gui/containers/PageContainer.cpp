// The page container, the sliding window and the setup page container.
#include "gui/containers/PageContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/anim/RefreshTimer.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/containers/HorizontalListContainer.h"
#include "gui/input/FocusManager.h"
#include "gui/widget/Widget.h"

const CONTROL_CLASS_TAG PageContainerTag = {"CPageContainer"};
const CONTROL_CLASS_TAG KovoSetupPageContainerTag = {"CKovoSetupPageContainer"};

namespace {

// Animation ids beside the align animation (0) of the base.
const UINT32 kTransitionId = 1;
const UINT32 kSlideId = 2;

const UINT32 kModePassAll = 7;

CWidget *NearestControlled(CWidget *Widget) {
  for (CWidget *Node = Widget->GetParent(); Node != NULL; Node = Node->GetParent()) {
    if (Node->GetControl() != NULL) {
      return Node;
    }
  }
  return NULL;
}

BOOLEAN UnderDesktop(CWidget *Own) {
  CWidget *Ancestor = NearestControlled(Own);
  CRootControl *Root = CRootControl::Existing();
  return Ancestor != NULL && Root != NULL && Ancestor->GetControl() == Root;
}

}  // namespace

// ---- Page container -------------------------------------------------------------------

CPageContainer::CPageContainer(CWidget *Parent)
    : CInteractiveControl(Parent),
      TransitionStartX(0),
      TransitionStartY(0),
      TransitionEndX(0),
      TransitionEndY(0),
      HomeX(0),
      HomeY(0),
      SavedHomeX(-1),
      SavedHomeY(-1),
      Transition(this, kTransitionId, PAGE_TRANSITION_MS),
      NavigationMode(PAGE_NAVIGATION_DEFAULT),
      TransitionRunning(0),
      RefreshTimerId(TIMER_ID_NONE),
      FadeMode(0) {
  SetClassTag(&PageContainerTag);
}

CPageContainer::~CPageContainer() {
  ReleaseAnimationSlot(&Transition.Slot);
  CancelRefreshTimer(&RefreshTimerId);
}

CPageContainer *CPageContainer::Create(CWidget *Parent) {
  CPageContainer *Page = new (RtlNoThrow) CPageContainer(Parent);
  if (Page != NULL && Page->GetWidget() == NULL) {
    delete Page;
    return NULL;
  }
  return Page;
}

VOID CPageContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL && Own != NULL; Record = Record->Next) {
    switch (Record->Id) {
      case 353: NavigationMode = (INT32)AttributeValue(Record, 4); break;
      case 354: ReplaceRefreshTimer(this, &RefreshTimerId, AttributeValue(Record, 1)); break;
      case 405: {
        BOOLEAN Clip = AttributeValue(Record, 1) != 0;
        if (ContentWidget != NULL) {
          ContentWidget->SetClip(Clip);
        }
        Own->SetClip(Clip);
        break;
      }
      default: break;
    }
  }
}

VOID CPageContainer::OnTimer(UINT64 Argument) { OnTimerTick(); }

VOID CPageContainer::OnTimerTick() { SendEvent(CONTROL_EVENT_REFRESH, 0, NULL); }

/**
  The first transition takes the page's position as its home; every one
  slides from home + width to home (or fades from opaque), 400 ms.
**/
VOID CPageContainer::StartTransition() {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  StopAnimation(&Transition.Slot);
  INT32 X = Own->GetX();
  INT32 Y = Own->GetY();
  if (SavedHomeX == -1) SavedHomeX = X; else X = SavedHomeX;
  if (SavedHomeY == -1) SavedHomeY = Y; else Y = SavedHomeY;
  HomeX = X;
  HomeY = Y;
  TransitionEndX = X;
  TransitionStartX = X + Own->GetWidth();
  TransitionStartY = TransitionEndY = Y;
  if (FadeMode != 0) {
    Own->SetVisible(TRUE);
  }
  TransitionRunning = 1;
  TransitionDoneFlag = 0;
  GuiInputIdle = 0;
  StartAnimation(&Transition.Slot);
}

VOID CPageContainer::OnTransitionEnd() {
  if (TransitionRunning != 0) {
    StopAnimation(&Transition.Slot);
    OnAnimationEnd(kTransitionId);
  }
}

VOID CPageContainer::OnAnimationStep(UINT32 Id, double Progress) {
  CWidget *Own = GetWidget();
  if (Id != kTransitionId) {
    CInteractiveControl::OnAnimationStep(Id, Progress);
    return;
  }
  if (Own == NULL || TransitionRunning == 0) {
    return;
  }
  if (FadeMode != 0) {
    Own->SetAlpha((UINT8)((1.0 - Progress) * 255.0));
  } else {
    Own->SetX((INT32)(TransitionStartX + (TransitionEndX - TransitionStartX) * Progress));
    Own->SetY((INT32)(TransitionStartY + (TransitionEndY - TransitionStartY) * Progress));
  }
}

VOID CPageContainer::OnAnimationEnd(UINT32 Id) {
  CWidget *Own = GetWidget();
  if (Id != kTransitionId) {
    CInteractiveControl::OnAnimationEnd(Id);
    return;
  }
  if (Own != NULL) {
    if (FadeMode != 0) {
      Own->SetAlpha(255);
      Own->SetVisible(FALSE);
      FadeMode = 0;
    } else {
      Own->SetX(TransitionEndX);
      Own->SetY(TransitionEndY);
    }
  }
  TransitionRunning = 0;
  TransitionDoneFlag = 1;
  GuiInputIdle = 1;
}

/**
  Arrows move the focus in the page's focus order (back or forth, else to
  the last or first entry), Home to the first focusable widget, End to the
  last one (then offered to its ancestors' controls).  A key that finds
  nothing, and any other key, goes to the handler as an event of its
  command number, with a result byte the handler may set: OnKey returns it.
**/
BOOLEAN CPageContainer::OnKey(UINT32 Action) {
  CWidget *Found = NULL;
  switch (Action) {
    case NavLeft:
    case NavUp:
      // At the first entry: round to the last one (focusable or not).
      Found = NavigateFocus(FOCUS_PREVIOUS);
      if (Found == NULL) Found = NavigateFocus(FOCUS_LAST);
      break;
    case NavRight:
    case NavDown:
    case NavNext:
      Found = NavigateFocus(FOCUS_NEXT);
      if (Found == NULL) Found = NavigateFocus(FOCUS_FIRST);
      break;
    case NavHome:
      CGuiApplication::GetInstance()->FocusFirstWidget();
      return TRUE;
    case NavEnd:
      Found = NavigateFocus(FOCUS_LAST_FOCUSABLE);
      if (Found != NULL) {
        GiveKeyFocus(Found);
        // Offered to the containers between the item and this page (the
        // page itself would take it again, for ever).
        for (CWidget *Node = Found->GetParent(); Node != NULL && Node != GetWidget(); Node = Node->GetParent()) {
          if (Node->GetControl() != NULL && Node->GetControl()->OnKey(NavEnd)) {
            break;
          }
        }
        return TRUE;
      }
      break;
    default:
      break;
  }
  if (Found != NULL) {
    GiveKeyFocus(Found);
    return TRUE;
  }
  UINT8 Result = 0;
  SendEvent(Action, 0, &Result);
  return Result;
}

BOOLEAN CPageContainer::IsRootless() {
  CWidget *Own = GetWidget();
  CRootControl *Root = CRootControl::Existing();
  return Own == NULL || Own->GetParent() == NULL || (Root != NULL && Own == Root->GetWidget());
}

/**
  The navigation notices of the page's items by the navigation mode (see
  the module header); a search starts next to the child that last held the
  focus.  Focus in is the container bookkeeping.
**/
VOID CPageContainer::OnNotify(UINT32 Code) {
  if (IsRootless()) {
    return;
  }
  CWidget *Own = GetWidget();
  INT32 Mode = NavigationMode;
  if (Mode == (INT32)kModePassAll) {
    Own->BubbleNotify(Code);
    return;
  }
  if (Code == NOTICE_FOCUS_GAINED) {
    NoteFocusInside(Own, Mode != 2 && Mode >= 0 && Mode <= 6);
    return;
  }
  if (Code == NOTICE_POPUP_CLOSED) {
    Own->Repaint();
    Own->BubbleNotify(Code);
    return;
  }
  if (Code == NOTICE_REVEAL || Code == NOTICE_FOCUS_LOST) {
    Own->BubbleNotify(Code);
    return;
  }
  Navigate(Code);
}

VOID CPageContainer::Navigate(UINT32 Code) {
  CWidget *Own = GetWidget();
  INT32 Mode = NavigationMode;
  BOOLEAN Up = Code == NOTICE_UP;
  BOOLEAN Down = Code == NOTICE_DOWN;
  if (Mode == 2 || Mode < 0 || Mode > 7) {
    CWidget *Found = NULL;
    if (Code == NOTICE_LEFT || Code == NOTICE_RIGHT) {
      Found = FindFocusableChild(Own, Own->GetFocusLink(), Code == NOTICE_RIGHT, FALSE);
      if (Found == NULL) {
        Own->BubbleNotify(Code);
      }
    } else if (Code == NOTICE_TAB) {
      Found = FindFocusableChild(Own, Own->GetFocusLink(), TRUE, TRUE);
    }
    GiveKeyFocus(Found);
    return;
  }
  if ((Mode == 3 && Up) || (Mode == 4 && Down) || (Mode == 6 && (Up || Down))) {
    return;
  }
  if ((Mode == 3 && Down) || (Mode == 4 && Up) || (Mode == 5 && (Up || Down))) {
    Own->BubbleNotify(Code);
    return;
  }
  if (Code == NOTICE_TAB) {
    Own->BubbleNotify(Code);
    return;
  }
  if (Code != NOTICE_LEFT && Code != NOTICE_RIGHT && !Up && !Down) {
    return;
  }
  BOOLEAN Forward = Code == NOTICE_RIGHT || Down;
  BOOLEAN Wrap = UnderDesktop(Own) || Mode == 0 || Mode == 3 || Mode == 4 || Mode == 5;
  CWidget *Found = FindFocusableChild(Own, Own->GetFocusLink(), Forward, Wrap);
  if (Found != NULL) {
    GiveKeyFocus(Found);
  } else if (Mode != 6) {
    Own->BubbleNotify(Code);
  }
}

// ---- Sliding window ---------------------------------------------------------------------

CSlidingWindow::CSlidingWindow(CWidget *Parent)
    : CPageContainer(Parent),
      SlideStartX(0),
      SlideStartY(0),
      SlideEndX(0),
      SlideEndY(0),
      SlideFinalX(0),
      SlideFinalY(0),
      Slide(this, kSlideId, PAGE_TRANSITION_MS),
      SlideRunning(0),
      SecondTimerId(TIMER_ID_NONE) {}

CSlidingWindow::~CSlidingWindow() {
  ReleaseAnimationSlot(&Slide.Slot);
  CancelRefreshTimer(&SecondTimerId);
}

CSlidingWindow *CSlidingWindow::Create(CWidget *Parent) {
  CSlidingWindow *Window = new (RtlNoThrow) CSlidingWindow(Parent);
  if (Window != NULL && Window->GetWidget() == NULL) {
    delete Window;
    return NULL;
  }
  return Window;
}

VOID CSlidingWindow::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CPageContainer::ApplyAttributes(List);
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    if (Record->Id == 354) {
      ReplaceRefreshTimer(this, &SecondTimerId, AttributeValue(Record, 1));
    }
  }
}

VOID CSlidingWindow::StartSlide() {
  SlideRunning = 1;
  StartAnimation(&Slide.Slot);
}

VOID CSlidingWindow::OnAnimationStep(UINT32 Id, double Progress) {
  CWidget *Own = GetWidget();
  if (Id != kSlideId) {
    CPageContainer::OnAnimationStep(Id, Progress);
    return;
  }
  if (Own != NULL && SlideRunning != 0) {
    Own->SetX((INT32)(SlideStartX + (SlideEndX - SlideStartX) * Progress));
    Own->SetY((INT32)(SlideStartY + (SlideEndY - SlideStartY) * Progress));
  }
}

VOID CSlidingWindow::OnAnimationEnd(UINT32 Id) {
  CWidget *Own = GetWidget();
  if (Id != kSlideId) {
    CPageContainer::OnAnimationEnd(Id);
    return;
  }
  if (Own != NULL) {
    Own->SetX(SlideFinalX);
    Own->SetY(SlideFinalY);
  }
  SlideRunning = 0;
}

// Arrows and Tab always wrap among the window's children; nothing happens
// without a focusable one.
VOID CSlidingWindow::OnNotify(UINT32 Code) {
  if (IsRootless()) {
    return;
  }
  CWidget *Own = GetWidget();
  if (Code == NOTICE_FOCUS_GAINED) {
    NoteFocusInside(Own, TRUE);
    return;
  }
  BOOLEAN Backward = Code == NOTICE_LEFT || Code == NOTICE_UP;
  BOOLEAN Forward = Code == NOTICE_RIGHT || Code == NOTICE_DOWN || Code == NOTICE_TAB;
  if (Backward || Forward) {
    GiveKeyFocus(FindFocusableChild(Own, Own->GetFocusLink(), Forward, TRUE));
  }
}

// ---- Setup page container -------------------------------------------------------------

CKovoSetupPageContainer::CKovoSetupPageContainer(CWidget *Parent) : CPageContainer(Parent) {
  SetClassTag(&KovoSetupPageContainerTag);
}

CKovoSetupPageContainer *CKovoSetupPageContainer::Create(CWidget *Parent) {
  CKovoSetupPageContainer *Page = new (RtlNoThrow) CKovoSetupPageContainer(Parent);
  if (Page != NULL && Page->GetWidget() == NULL) {
    delete Page;
    return NULL;
  }
  return Page;
}

/**
  Left and right go to the page's tab bar (its first child that is a
  horizontal list); focus in is the container bookkeeping, and then, when
  the focus lies in a page of this one, the control at the end of that
  page's focus links is reported with event 30 (its event context as the
  value).
**/
VOID CKovoSetupPageContainer::OnNotify(UINT32 Code) {
  if (IsRootless()) {
    return;
  }
  CWidget *Own = GetWidget();
  if (Code == NOTICE_LEFT || Code == NOTICE_RIGHT) {
    for (CWidget *Child = Own->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
      if (Child->GetControl() != NULL && Child->GetControl()->IsKindOf(&HorizontalListContainerTag)) {
        Child->GetControl()->OnKey(Code == NOTICE_LEFT ? NavLeft : NavRight);
        break;
      }
    }
    return;
  }
  if (Code == NOTICE_TAB) {
    Own->BubbleNotify(Code);
    return;
  }
  if (Code != NOTICE_FOCUS_GAINED) {
    return;
  }
  NoteFocusInside(Own, TRUE);
  CWidget *Page = Own->GetFocusLink();
  if (Page == NULL || Page->GetControl() == NULL || !Page->GetControl()->IsKindOf(&PageContainerTag)) {
    return;
  }
  CWidget *Deepest = Page->GetFocusLink();
  for (UINT32 Depth = 0; Deepest != NULL && Deepest->GetFocusLink() != NULL && Depth < 64; Depth++) {
    Deepest = Deepest->GetFocusLink();
  }
  // The widgets along focus links are those of interactive controls (the
  // only ones that take the focus) and of the containers above them.
  if (Deepest != NULL && Deepest->GetControl() != NULL) {
    CInteractiveControl *Focused = static_cast<CInteractiveControl *>(Deepest->GetControl());
    SendEvent(CONTROL_EVENT_PAGE_SHOWN, 0, (VOID *)(UINTN)Focused->GetEventContext());
  }
}
