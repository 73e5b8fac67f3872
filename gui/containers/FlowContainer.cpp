// The flow container.
#include "gui/containers/FlowContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

/**
  Repeatedly the untaken child with the smallest coordinate; taken children
  are remembered by identity, so that no two children (equal ids or not)
  can stand for each other.
**/
UINT32 OrderChildrenByPosition(CWidget *Host, BOOLEAN ByY, BOOLEAN VisibleOnly, UINT32 Limit, CWidget **Order) {
  UINT32 Taken = 0;
  while (Taken < Limit) {
    CWidget *Best = NULL;
    for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
      if (VisibleOnly && !Child->IsVisible()) {
        continue;
      }
      BOOLEAN Already = FALSE;
      for (UINT32 Index = 0; Index < Taken && !Already; Index++) {
        Already = Order[Index] == Child;
      }
      if (Already) {
        continue;
      }
      INT32 At = ByY ? Child->GetY() : Child->GetX();
      if (Best == NULL || At < (ByY ? Best->GetY() : Best->GetX())) {
        Best = Child;
      }
    }
    if (Best == NULL) {
      break;
    }
    Order[Taken++] = Best;
  }
  return Taken;
}

CFlowContainer::CFlowContainer(CWidget *Parent) : CInteractiveControl(Parent), ItemHost(NULL), Layout(NULL) {
  if (ContentWidget == NULL) {
    return;
  }
  ItemHost = CWidget::Create(ContentWidget);
  Layout = CWrapLayout::Create();
  if (ItemHost != NULL && Layout != NULL) {
    ItemHost->SetLayout(Layout);
  }
  if (Layout != NULL) {
    Layout->Release();
  }
}

CFlowContainer *CFlowContainer::Create(CWidget *Parent) {
  CFlowContainer *Flow = new (RtlNoThrow) CFlowContainer(Parent);
  if (Flow != NULL && Flow->GetWidget() == NULL) {
    delete Flow;
    return NULL;
  }
  return Flow;
}

VOID CFlowContainer::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (ItemHost != NULL && ContentWidget != NULL) {
    ItemHost->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CFlowContainer::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (ItemHost != NULL && ContentWidget != NULL) {
    ItemHost->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CFlowContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (Layout == NULL || ItemHost == NULL) {
    return;
  }
  Layout->SetLeftMargin((INT32)((float)Metrics[2] * ScreenScaleX));
  Layout->SetTopMargin((INT32)((float)Metrics[3] * ScreenScaleY));
  Layout->SetHorizontalSpacing((INT32)((float)Metrics[4] * ScreenScaleX));
  Layout->SetVerticalSpacing((INT32)((float)Metrics[5] * ScreenScaleY));
  Layout->Arrange(ItemHost);
}

// A drop: the dragged child settles, and the focus order follows the
// items from left to right (at most ten).
VOID CFlowContainer::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Layout == NULL || ItemHost == NULL) {
    return;
  }
  Layout->Drop();
  UINT32 Limit = Layout->ChildCount < DRAG_ORDER_MAX ? (UINT32)Layout->ChildCount : DRAG_ORDER_MAX;
  for (UINT32 Index = 0; Index < DRAG_ORDER_MAX; Index++) {
    Layout->Order[Index] = NULL;
  }
  UINT32 Count = OrderChildrenByPosition(ItemHost, FALSE, TRUE, Limit, Layout->Order);
  MoveFocusGroup(Layout->Order, Count);
}

BOOLEAN CFlowContainer::OnKey(UINT32 Action) {
  CWidget *Found = NULL;
  switch (Action) {
    case NavLeft:
    case NavUp:
      Found = NavigateFocus(FOCUS_PREVIOUS);
      break;
    case NavRight:
    case NavDown:
      Found = NavigateFocus(FOCUS_NEXT);
      break;
    case NavHome:
      CGuiApplication::GetInstance()->FocusFirstWidget();
      return TRUE;
    case NavEnd:
      Found = NavigateFocus(FOCUS_LAST_FOCUSABLE);
      break;
    default:
      return FALSE;
  }
  if (Found == NULL) {
    return FALSE;
  }
  GiveKeyFocus(Found);
  return TRUE;
}
