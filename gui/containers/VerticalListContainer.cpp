// The vertical list container.
#include "gui/containers/VerticalListContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

const CONTROL_CLASS_TAG VerticalListContainerTag = {"CVerticalListContainer"};

namespace {

VOID GiveFocus(CWidget *Widget) {
  if (Widget != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(Widget);
  }
}

INT32 Bottom(const CWidget *Widget) { return Widget->GetScreenY() + Widget->GetHeight(); }

}  // namespace

CVerticalListContainer::CVerticalListContainer(CWidget *Parent)
    : CInteractiveControl(Parent), View(NULL), Content(NULL), Layout(NULL) {
  SetClassTag(&VerticalListContainerTag);
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  View = CScrollView::Create(ContentWidget, SCROLL_VERTICAL);
  if (View == NULL) {
    return;
  }
  // The widget tree holds the view.
  View->Release();
  Content = CWidget::Create(View->GetWidget());
  if (Content == NULL) {
    return;
  }
  View->SetContent(Content);
  Content->SetFitBoth(FALSE);
  Content->SetFitHeight(TRUE);
  Layout = CStackLayout::Create(STACK_VERTICAL, 0, 0);
  if (Layout != NULL) {
    Content->SetLayout(Layout);
    Layout->Release();
  }
}

CVerticalListContainer *CVerticalListContainer::Create(CWidget *Parent) {
  CVerticalListContainer *List = new (RtlNoThrow) CVerticalListContainer(Parent);
  if (List != NULL && List->GetWidget() == NULL) {
    delete List;
    return NULL;
  }
  return List;
}

VOID CVerticalListContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (Layout == NULL || Content == NULL) {
    return;
  }
  Layout->SetStartOffset((INT32)((float)Metrics[6] * ScreenScaleX));
  Layout->SetSpacing((INT32)((float)Metrics[7] * ScreenScaleX));
  Layout->Arrange(Content);
}

VOID CVerticalListContainer::OnWidthChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  INT32 Width = Own->GetWidth() - 2 * ContentInsetX;
  ContentWidget->SetWidth(Width);
  if (Content != NULL && !Content->GetFitWidth()) {
    Content->SetWidth(Width);
  }
  if (View != NULL) {
    View->GetWidget()->SetWidth(Width);
  }
}

VOID CVerticalListContainer::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  INT32 Height = Own->GetHeight() - 2 * ContentInsetY;
  ContentWidget->SetHeight(Height);
  if (Content != NULL && !Content->GetFitHeight()) {
    Content->SetHeight(Height);
  }
  if (View != NULL) {
    View->GetWidget()->SetHeight(Height);
  }
}

INT32 CVerticalListContainer::VerticalMargin() const { return (INT32)((float)Metrics[7] * ScreenScaleY); }

INT32 CVerticalListContainer::HorizontalMargin() const { return (INT32)((float)Metrics[7] * ScreenScaleX); }

VOID CVerticalListContainer::ScrollTo(CWidget *Item, INT32 Side, INT32 Margin) {
  AnimateAlign(Content, Item, ContentWidget, Margin, 0, Side);
}

// The previous focusable item: scrolled into view from above when it starts
// above the view, then focused; at the top the list goes Home.
BOOLEAN CVerticalListContainer::MoveUp() {
  CWidget *Current = GetWidget()->GetFocusLink();
  if (Current == NULL) {
    return TRUE;
  }
  CWidget *Item = CWidget::FindFocusableBackward(Current->GetPrevSibling());
  if (Item == NULL) {
    OnKey(NavHome);
    return TRUE;
  }
  if (Content->Contains(Item) && Item->GetScreenY() < ContentWidget->GetScreenY()) {
    ScrollTo(Item, 1, VerticalMargin());
  }
  GiveFocus(Item);
  return FALSE;
}

BOOLEAN CVerticalListContainer::MoveDown() {
  CWidget *Current = GetWidget()->GetFocusLink();
  if (Current == NULL) {
    return TRUE;
  }
  CWidget *Item = CWidget::FindFocusableForward(Current->GetNextSibling());
  if (Item == NULL) {
    OnKey(NavEnd);
    return TRUE;
  }
  if (Content->Contains(Item) && Bottom(Item) > Bottom(ContentWidget)) {
    ScrollTo(Item, 2, VerticalMargin());
  }
  GiveFocus(Item);
  return TRUE;
}

// After a page move: the first item whose focusable widget starts inside
// the own widget takes the focus.
VOID CVerticalListContainer::FocusFirstInside() {
  CWidget *Own = GetWidget();
  for (CWidget *Child = Content->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    CWidget *Found = CWidget::FindFocusableForward(Child);
    if (Found != NULL && Found->GetScreenY() > Own->GetScreenY() && Found->GetScreenY() < Bottom(Own)) {
      GiveFocus(Found);
      return;
    }
  }
}

VOID CVerticalListContainer::PageUp() {
  CWidget *Own = GetWidget();
  if (Content->GetHeight() < Own->GetHeight()) {
    return;
  }
  INT32 Distance = Own->GetHeight();
  for (CWidget *Child = Content->GetFirstChild(); Child != NULL && Child->GetScreenY() < Own->GetScreenY();
       Child = Child->GetNextSibling()) {
    if (Bottom(Child) > Own->GetScreenY()) {
      Distance -= Bottom(Child) - Own->GetScreenY();
      break;
    }
  }
  if (Content->GetY() == 0) {
    return;
  }
  INT32 Move = Distance < -Content->GetY() ? Distance : -Content->GetY();
  Content->SetY(Content->GetY() + Move);
  if (Move != 0) {
    FocusFirstInside();
  }
}

VOID CVerticalListContainer::PageDown() {
  CWidget *Own = GetWidget();
  if (Content->GetHeight() < Own->GetHeight()) {
    return;
  }
  INT32 Distance = Own->GetHeight();
  for (CWidget *Child = Content->GetFirstChild(); Child != NULL && Child->GetScreenY() <= Bottom(Own);
       Child = Child->GetNextSibling()) {
    if (Child->GetScreenY() < Bottom(Own) && Bottom(Child) > Bottom(Own)) {
      Distance = Child->GetScreenY() - Own->GetScreenY();
      break;
    }
  }
  INT32 Rest = Content->GetHeight() + Content->GetY() - Distance;
  if (Rest <= 0) {
    return;
  }
  if (Distance >= Rest) {
    Distance = Content->GetHeight() + Content->GetY() - Own->GetHeight();
  }
  Content->SetY(Content->GetY() - Distance);
  if (Distance != 0) {
    FocusFirstInside();
  }
}

// End: the last visible item, scrolled to from below when the list is
// taller than its view; focused, or (action 25) only touched.
VOID CVerticalListContainer::ToEnd(BOOLEAN KeepFocus) {
  CWidget *Last = Content->GetLastChild();
  while (Last != NULL && !Last->IsVisible()) {
    Last = Last->GetPrevSibling();
  }
  if (Last == NULL) {
    return;
  }
  if (ContentWidget->GetHeight() < Content->GetHeight()) {
    ScrollTo(Last, 2, HorizontalMargin());
  }
  CWidget *Item = CWidget::FindFocusableBackward(Last);
  if (KeepFocus) {
    GiveFocus(Item);
  } else if (Item != NULL) {
    Item->OnFocus();
    Item->OnBlur();
  }
}

BOOLEAN CVerticalListContainer::OnKey(UINT32 Action) {
  if (GetWidget() == NULL || Content == NULL || ContentWidget == NULL) {
    return FALSE;
  }
  switch (Action) {
    case NavUp:
      return MoveUp();
    case NavDown:
      return MoveDown();
    case NavPageUp:
      PageUp();
      return TRUE;
    case NavPageDown:
      PageDown();
      return TRUE;
    case NavHome: {
      CWidget *First = Content->GetFirstChild();
      while (First != NULL && !First->IsVisible()) {
        First = First->GetNextSibling();
      }
      if (First != NULL) {
        if (ContentWidget->GetHeight() < Content->GetHeight()) {
          ScrollTo(First, 1, HorizontalMargin());
        }
        GiveFocus(CWidget::FindFocusableForward(First));
      }
      return TRUE;
    }
    case NavEnd:
      ToEnd(TRUE);
      return TRUE;
    case LIST_ACTION_TOUCH_END:
      ToEnd(FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

VOID CVerticalListContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL || Content == NULL) {
    return;
  }
  switch (Code) {
    case CONTROL_EVENT_GROUP_FOCUS:
      ReorderParent(Own, Code, FALSE);
      Own->Repaint();
      return;
    case NOTICE_UP: OnKey(NavUp); return;
    case NOTICE_DOWN: OnKey(NavDown); return;
    case NOTICE_PAGE_UP: OnKey(NavPageUp); return;
    case NOTICE_PAGE_DOWN: OnKey(NavPageDown); return;
    case NOTICE_HOME: OnKey(NavHome); return;
    case NOTICE_END: OnKey(NavEnd); return;
    case NOTICE_REVEAL: {
      CWidget *Focused = LastFocusedWidget;
      if (Focused == NULL || Focused == Content || !Content->Contains(Focused)) {
        return;
      }
      if (Bottom(Focused) > Bottom(ContentWidget)) {
        ScrollTo(Focused, 2, VerticalMargin());
      } else if (Focused->GetScreenY() < ContentWidget->GetScreenY()) {
        ScrollTo(Focused, 1, VerticalMargin());
      }
      return;
    }
    case NOTICE_FOCUS_GAINED:
      Own->SetFocusLink(LastFocusedWidget);
      LastFocusedWidget = Own;
      Own->BubbleNotify(Code);
      Own->UpdateMark();
      return;
    case NOTICE_FOCUS_LOST:
      return;
    default:
      Own->BubbleNotify(Code);
      return;
  }
}
