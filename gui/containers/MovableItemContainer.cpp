// The movable item container.
#include "gui/containers/MovableItemContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/containers/FlowContainer.h"
#include "gui/controls/ValueText.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

CMovableItemContainer::CMovableItemContainer(CWidget *Parent)
    : CInteractiveControl(Parent),
      View(NULL),
      SlotHost(NULL),
      Layout(NULL),
      LastHeightExtent(-1),
      LastWidthExtent(-1),
      PassOn(1),
      Observing_(0) {
  if (ContentWidget == NULL) {
    return;
  }
  View = CScrollView::Create(ContentWidget, SCROLL_HORIZONTAL);
  if (View == NULL) {
    return;
  }
  View->Release();
  SlotHost = CWidget::Create(View->GetWidget());
  if (SlotHost == NULL) {
    return;
  }
  View->SetContent(SlotHost);
  Layout = CSlotLayout::Create();
  if (Layout != NULL) {
    SlotHost->SetLayout(Layout);
    Layout->Release();
  }
}

CMovableItemContainer *CMovableItemContainer::Create(CWidget *Parent) {
  CMovableItemContainer *Strip = new (RtlNoThrow) CMovableItemContainer(Parent);
  if (Strip != NULL && Strip->GetWidget() == NULL) {
    delete Strip;
    return NULL;
  }
  return Strip;
}

INT32 CMovableItemContainer::Margin(BOOLEAN Horizontal) const {
  return (INT32)((float)Metrics[7] * (Horizontal ? ScreenScaleX : ScreenScaleY));
}

VOID CMovableItemContainer::FollowExtent(VOID *Self) {
  CMovableItemContainer *Strip = (CMovableItemContainer *)Self;
  if (Strip->IsColumn()) {
    Strip->OnHeightChanged();
  } else {
    Strip->OnWidthChanged();
  }
}

/**
  After the base attributes: metric 340 makes a column (0) or a row (1)
  with the start offset and spacing of metrics 346 and 347 scaled along
  its axis; the content, the view and the slot host take the control's
  size, the length across the axis grown by metric 341; the slot host's
  extent is followed from now on.
**/
VOID CMovableItemContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Layout == NULL || View == NULL || SlotHost == NULL) {
    return;
  }
  CWidget *Widgets[] = {ContentWidget, View->GetWidget(), SlotHost};
  if (Metrics[0] == 0 || Metrics[0] == 1) {
    BOOLEAN Column = Metrics[0] == 0;
    float Scale = Column ? ScreenScaleY : ScreenScaleX;
    Layout->SetOrientation(Column ? SLOT_COLUMN : SLOT_ROW);
    Layout->SetStartOffset((INT32)((float)Metrics[6] * Scale));
    Layout->SetSpacing((INT32)((float)Metrics[7] * Scale));
    for (CWidget *Widget : Widgets) {
      Widget->SetHeight(Own->GetHeight() + (Column ? 0 : Metrics[1]));
      Widget->SetWidth(Own->GetWidth() + (Column ? Metrics[1] : 0));
    }
    if (Observing_ == 0) {
      Observing_ = Observers_.Observe(SlotHost, WIDGET_LAID_OUT, this, FollowExtent) != NULL;
    }
    FollowExtent(this);
  }
  Layout->Arrange(SlotHost);
}

VOID CMovableItemContainer::OnWidthChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  ContentWidget->SetWidth(Own->GetWidth() - 2 * ContentInsetX);
  if (Layout != NULL && !IsColumn() && Layout->WidthExtent != LastWidthExtent) {
    LastWidthExtent = Layout->WidthExtent;
    INT32 Extent = LastWidthExtent;
    if (Extent == -1) {
      ContentWidget->SetWidth(0);
      Extent = 0;
    }
    if (SlotHost != NULL) SlotHost->SetWidth(Extent);
    if (View != NULL) View->GetWidget()->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CMovableItemContainer::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  ContentWidget->SetHeight(Own->GetHeight() - 2 * ContentInsetY);
  if (Layout != NULL && IsColumn() && Layout->HeightExtent != LastHeightExtent) {
    LastHeightExtent = Layout->HeightExtent;
    INT32 Extent = LastHeightExtent;
    if (Extent == -1) {
      ContentWidget->SetHeight(0);
      Extent = 0;
    }
    if (SlotHost != NULL) SlotHost->SetHeight(Extent);
  }
  if (View != NULL) {
    View->GetWidget()->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CMovableItemContainer::Relayout() {
  if (Layout != NULL && SlotHost != NULL) {
    Layout->Arrange(SlotHost);
    SlotHost->SetX(0);
    SlotHost->SetY(0);
  }
}

UINT32 CMovableItemContainer::ComputeOrder() {
  UINT32 Limit = Layout->ChildCount < DRAG_ORDER_MAX ? (UINT32)Layout->ChildCount : DRAG_ORDER_MAX;
  for (UINT32 Index = 0; Index < DRAG_ORDER_MAX; Index++) {
    Layout->Order[Index] = NULL;
  }
  UINT32 Count = OrderChildrenByPosition(SlotHost, IsColumn(), FALSE, Limit, Layout->Order);
  for (UINT32 Index = 0; Index < Count; Index++) {
    Layout->ItemIds[Index] = (UINT16)Layout->Order[Index]->GetId();
  }
  return Count;
}

/**
  A drop: the dragged item settles, the slot host's children are relinked
  in the items' order by position (those beyond the order keep their place
  after them), the focus order follows, and the handler hears the new ids.
**/
VOID CMovableItemContainer::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Layout == NULL || SlotHost == NULL || SlotHost->GetFirstChild() == NULL) {
    return;
  }
  Layout->Drop();
  UINT32 Count = ComputeOrder();
  if (Count != 0) {
    RelinkChildren(SlotHost, Layout->Order, Count);
  }
  Count = ComputeOrder();
  MoveFocusGroup(Layout->Order, Count);
  if (EventHandler != NULL && EventContext != ~(UINT64)0) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, Layout->ItemIds);
  }
}

// Fully in view: its start (AtEnd: its end) inside the content widget.
BOOLEAN CMovableItemContainer::FullyShown(CWidget *Item, BOOLEAN AtEnd) {
  BOOLEAN Column = IsColumn();
  INT32 Start = Column ? Item->GetScreenY() : Item->GetScreenX();
  INT32 ViewStart = Column ? ContentWidget->GetScreenY() : ContentWidget->GetScreenX();
  if (!AtEnd) {
    return Start >= ViewStart;
  }
  INT32 End = Start + (Column ? Item->GetHeight() : Item->GetWidth());
  INT32 ViewEnd = ViewStart + (Column ? ContentWidget->GetHeight() : ContentWidget->GetWidth());
  return End <= ViewEnd;
}

VOID CMovableItemContainer::Align(CWidget *Item, INT32 Mode, INT32 AlignMargin) {
  AnimateAlign(SlotHost, Item, ContentWidget, AlignMargin, IsColumn() ? 0 : 1, Mode);
}

BOOLEAN CMovableItemContainer::Move(BOOLEAN Forward) {
  CWidget *Current = GetWidget()->GetFocusLink();
  CWidget *Item = NULL;
  if (Current != NULL) {
    Item = Forward ? CWidget::FindFocusableForward(Current->GetNextSibling())
                   : CWidget::FindFocusableBackward(Current->GetPrevSibling());
  }
  if (Item == NULL) {
    if (PassOn != 0) {
      SendNotice(Forward ? NOTICE_DOWN : NOTICE_UP);
    }
    return TRUE;
  }
  if (SlotHost->Contains(Item) && !FullyShown(Item, Forward)) {
    Align(Item, Forward ? 2 : 1, Margin(!IsColumn()));
  }
  GiveKeyFocus(Item);
  return TRUE;
}

BOOLEAN CMovableItemContainer::OnKey(UINT32 Action) {
  if (GetWidget() == NULL || SlotHost == NULL || ContentWidget == NULL) {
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
      CWidget *First = SlotHost->GetFirstChild();
      if (First != NULL && !FullyShown(First, FALSE)) {
        Align(First, 1, Margin(TRUE));
      }
      return TRUE;
    }
    case NavEnd: {
      CWidget *Item = NavigateFocus(FOCUS_LAST_FOCUSABLE);
      if (Item == NULL) {
        return FALSE;
      }
      GiveKeyFocus(Item);
      if (SlotHost->Contains(Item) && !FullyShown(Item, TRUE)) {
        Align(Item, 2, Margin(!IsColumn()));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

VOID CMovableItemContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  struct NOTICE_KEY {
    UINT32 Notice;
    UINT32 Action;
    BOOLEAN InColumn;  // handled in a column, else in a row
  };
  static const NOTICE_KEY Keys[] = {
      {NOTICE_LEFT, NavLeft, FALSE},        {NOTICE_RIGHT, NavRight, FALSE},     {NOTICE_UP, NavUp, TRUE},
      {NOTICE_DOWN, NavDown, TRUE},         {NOTICE_PAGE_UP, NavPageUp, TRUE},   {NOTICE_PAGE_DOWN, NavPageDown, TRUE},
      {NOTICE_HOME, NavHome, TRUE},         {NOTICE_END, NavEnd, TRUE},
  };
  for (const NOTICE_KEY &Key : Keys) {
    if (Key.Notice == Code) {
      if (Key.InColumn == IsColumn()) {
        OnKey(Key.Action);
      } else {
        Own->BubbleNotify(Code);
      }
      return;
    }
  }
  if (Code == NOTICE_FOCUS_GAINED) {
    NoteFocusInside(Own, TRUE);
  } else if (Code != NOTICE_FOCUS_LOST) {
    Own->BubbleNotify(Code);
  }
}

// A kind 202 record names the items: its ids go to the slot host's
// children in order, as far as both go.
VOID CMovableItemContainer::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  const VALUE_OPTION_LIST *Record = (const VALUE_OPTION_LIST *)BoundData;
  if (Record == NULL || Record->Kind != VALUE_KIND_OPTION_LIST || Record->Items == NULL || SlotHost == NULL) {
    return;
  }
  const UINT16 *Ids = (const UINT16 *)Record->Items;
  UINT32 Count = (UINT8)Record->Count;
  UINT32 Index = 0;
  for (CWidget *Child = SlotHost->GetFirstChild(); Child != NULL && Index < Count;
       Child = Child->GetNextSibling(), Index++) {
    Child->SetId(Ids[Index]);
  }
}
