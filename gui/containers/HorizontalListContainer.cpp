// The horizontal list container.
#include "gui/containers/HorizontalListContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

const CONTROL_CLASS_TAG HorizontalListContainerTag = {"CHorizontalListContainer"};

namespace {

INT32 Right(const CWidget *Widget) { return Widget->GetScreenX() + Widget->GetWidth(); }

}  // namespace

CHorizontalListContainer::CHorizontalListContainer(CWidget *Parent)
    : CInteractiveControl(Parent), View(NULL), ItemHost(NULL), Layout(NULL), ActivateOnMove(0), PassLeft(0) {
  SetClassTag(&HorizontalListContainerTag);
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  View = CScrollView::Create(ContentWidget, SCROLL_HORIZONTAL);
  if (View == NULL) {
    return;
  }
  View->Release();
  ItemHost = CWidget::Create(View->GetWidget());
  if (ItemHost == NULL) {
    return;
  }
  View->SetContent(ItemHost);
  ItemHost->SetFitBoth(TRUE);
  ItemHost->SetFitWidth(TRUE);
  Layout = CStackLayout::Create(STACK_HORIZONTAL, 0, 0);
  if (Layout != NULL) {
    ItemHost->SetLayout(Layout);
    Layout->Release();
  }
}

CHorizontalListContainer *CHorizontalListContainer::Create(CWidget *Parent) {
  CHorizontalListContainer *List = new (RtlNoThrow) CHorizontalListContainer(Parent);
  if (List != NULL && List->GetWidget() == NULL) {
    delete List;
    return NULL;
  }
  return List;
}

VOID CHorizontalListContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    if (Record->Id == 388) {
      ActivateOnMove = (UINT8)AttributeValue(Record, 1);
    } else if (Record->Id == 400) {
      PassLeft = (UINT8)AttributeValue(Record, 1);
    }
  }
  if (Layout != NULL && ItemHost != NULL) {
    Layout->SetStartOffset((INT32)((float)Metrics[6] * ScreenScaleX));
    Layout->SetSpacing((INT32)((float)Metrics[7] * ScreenScaleX));
    Layout->Arrange(ItemHost);
  }
}

VOID CHorizontalListContainer::OnWidthChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  INT32 Width = Own->GetWidth() - 2 * ContentInsetX;
  ContentWidget->SetWidth(Width);
  if (View != NULL) {
    View->GetWidget()->SetWidth(Width);
  }
  if (ItemHost != NULL && !ItemHost->GetFitBoth() && !ItemHost->GetFitWidth()) {
    ItemHost->SetWidth(Width);
  }
}

VOID CHorizontalListContainer::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  INT32 Height = Own->GetHeight() - 2 * ContentInsetY;
  ContentWidget->SetHeight(Height);
  if (View != NULL) {
    View->GetWidget()->SetHeight(Height);
  }
  if (ItemHost != NULL && !ItemHost->GetFitBoth() && !ItemHost->GetFitHeight()) {
    ItemHost->SetHeight(Height);
  }
}

VOID CHorizontalListContainer::ScrollTo(CWidget *Item, INT32 Mode) {
  AnimateAlign(ItemHost, Item, ContentWidget, (INT32)((float)Metrics[7] * ScreenScaleX), 1, Mode);
}

VOID CHorizontalListContainer::Select(CWidget *Item) {
  GiveKeyFocus(Item);
  if (ActivateOnMove != 0 && Item->GetControl() != NULL) {
    Item->GetControl()->OnKey(NavSelect);
  }
}

/**
  The next (previous) focusable item after (before) the remembered one; at
  the end the list wraps round, or with PassLeft stops (left also tells the
  enclosing container).  An item of the list is scrolled into view: after a
  wrap from the side it now starts at, else from the side it went out at.
**/
BOOLEAN CHorizontalListContainer::Move(BOOLEAN Forward) {
  CWidget *Current = GetWidget()->GetFocusLink();
  CWidget *Item = NULL;
  if (Current != NULL) {
    Item = Forward ? CWidget::FindFocusableForward(Current->GetNextSibling())
                   : CWidget::FindFocusableBackward(Current->GetPrevSibling());
  }
  BOOLEAN Wrapped = FALSE;
  if (Item == NULL) {
    if (PassLeft != 0) {
      if (!Forward) {
        SendNotice(NOTICE_LEFT);
      }
      return FALSE;
    }
    Item = Forward ? CWidget::FindFocusableForward(ItemHost->GetFirstChild())
                   : CWidget::FindFocusableBackward(ItemHost->GetLastChild());
    Wrapped = TRUE;
  }
  if (Item == NULL) {
    return TRUE;
  }
  CWidget *ViewWidget = ContentWidget;
  if (ItemHost->Contains(Item)) {
    BOOLEAN LeftInside = Item->GetScreenX() >= ViewWidget->GetScreenX();
    BOOLEAN RightInside = Right(Item) <= Right(ViewWidget);
    if (Wrapped) {
      if (Forward ? !LeftInside : !RightInside) {
        ScrollTo(Item, Forward ? 1 : 2);
      }
    } else if (Forward ? !RightInside : !LeftInside) {
      ScrollTo(Item, Forward ? 2 : 1);
    }
  }
  Select(Item);
  return TRUE;
}

BOOLEAN CHorizontalListContainer::OnKey(UINT32 Action) {
  if (GetWidget() == NULL || ItemHost == NULL || ContentWidget == NULL) {
    return FALSE;
  }
  switch (Action) {
    case NavLeft:
    case NavUp:
      return Move(FALSE);
    case NavRight:
    case NavDown:
      return Move(TRUE);
    case NavHome: {
      CWidget *Item = NavigateFocus(FOCUS_FIRST_FOCUSABLE);
      if (Item == NULL) {
        return FALSE;
      }
      GiveKeyFocus(Item);
      CWidget *First = ItemHost->GetFirstChild();
      if (First != NULL && First->GetScreenX() < ContentWidget->GetScreenX()) {
        ScrollTo(First, 1);
      }
      return TRUE;
    }
    case NavEnd: {
      CWidget *Item = NavigateFocus(FOCUS_LAST_FOCUSABLE);
      if (Item == NULL) {
        return FALSE;
      }
      GiveKeyFocus(Item);
      if (ItemHost->Contains(Item) && Right(Item) > Right(ContentWidget)) {
        ScrollTo(Item, 2);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

VOID CHorizontalListContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  if (Code == NOTICE_LEFT || Code == NOTICE_RIGHT) {
    OnKey(Code == NOTICE_LEFT ? NavLeft : NavRight);
  } else if (Code == NOTICE_FOCUS_GAINED) {
    NoteFocusInside(Own, TRUE);
  } else {
    Own->BubbleNotify(Code);
  }
}
