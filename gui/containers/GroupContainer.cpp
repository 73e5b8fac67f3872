// The group container.
#include "gui/containers/GroupContainer.h"

#include "gui/containers/ContainerFocus.h"
#include "gui/controls/StateImages.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

CGroupContainer::CGroupContainer(CWidget *Parent)
    : CInteractiveControl(Parent),
      ItemHost(NULL),
      Highlight(NULL),
      Layout(NULL),
      FlowMode(GROUP_FLOW_PASS),
      LastHeight(-1),
      Hovered(0),
      FocusInside(0),
      Observing_(0) {
  if (ContentWidget == NULL) {
    return;
  }
  Highlight = CWidget::Create(ContentWidget);
  ItemHost = CWidget::Create(ContentWidget);
  Layout = CFlowLayout::Create();
  if (ItemHost != NULL && Layout != NULL) {
    ItemHost->SetLayout(Layout);
  }
  if (Layout != NULL) {
    Layout->Release();
  }
  ContentWidget->SetClip(FALSE);
}

CGroupContainer *CGroupContainer::Create(CWidget *Parent) {
  CGroupContainer *Group = new (RtlNoThrow) CGroupContainer(Parent);
  if (Group != NULL && Group->GetWidget() == NULL) {
    delete Group;
    return NULL;
  }
  return Group;
}

VOID CGroupContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL || Layout == NULL) {
    return;
  }
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    if (Record->Id == 407) {
      FlowMode = (INT32)AttributeValue(Record, 4);
    }
  }
  Layout->SetLeftMargin((INT32)((float)Metrics[2] * ScreenScaleX));
  Layout->SetTopMargin((INT32)((float)Metrics[3] * ScreenScaleY));
  Layout->SetHorizontalSpacing((INT32)((float)Metrics[4] * ScreenScaleX));
  Layout->SetVerticalSpacing((INT32)((float)Metrics[5] * ScreenScaleY));
  Layout->Mode = (UINT32)FlowMode;
  Layout->Arrange(ItemHost);
  if (Own->GetFitHeight()) {
    ItemHost->SetFitHeight(TRUE);
    if (Observing_ == 0) {
      Observing_ = Observers_.Observe(ItemHost, WIDGET_LAID_OUT, this, FollowHeight) != NULL;
    }
    OnHeightChanged();
  } else {
    ContentWidget->SetHeight(Own->GetHeight());
    ItemHost->SetHeight(Own->GetHeight());
  }
}

VOID CGroupContainer::OnYChanged() {
  if (Highlight != NULL && ContentWidget != NULL) {
    Highlight->SetY(ContentWidget->GetY() + GROUP_HIGHLIGHT_INSET);
  }
}

VOID CGroupContainer::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (ContentWidget != NULL && ItemHost != NULL && Highlight != NULL) {
    ItemHost->SetWidth(ContentWidget->GetWidth());
    Highlight->SetWidth(ContentWidget->GetWidth());
  }
}

/**
  A group that fits its height takes the flow layout's content height when
  it changed (none yet is 0); otherwise the content follows the control.
  The highlight is 6 pixels lower than the content (nothing for content of
  5 pixels or less).
**/
VOID CGroupContainer::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL || ItemHost == NULL || Highlight == NULL) {
    return;
  }
  if (ItemHost->GetFitHeight()) {
    INT32 Height = Layout != NULL ? Layout->ContentHeight : -1;
    if (Height != LastHeight) {
      LastHeight = Height;
      ContentWidget->SetHeight(Height == -1 ? 0 : Height);
      ItemHost->SetHeight(Height == -1 ? 0 : Height);
    }
  } else {
    ContentWidget->SetHeight(Own->GetHeight() - 2 * ContentInsetY);
    ItemHost->SetHeight(ContentWidget->GetHeight());
  }
  INT32 Content = ContentWidget->GetHeight();
  Highlight->SetHeight(Content > 5 ? Content - 2 * GROUP_HIGHLIGHT_INSET : 0);
}

VOID CGroupContainer::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (GetWidget() != NULL) {
    GetWidget()->SetVisible(State != CONTROL_STATE_SUPPRESSED);
  }
}

VOID CGroupContainer::Light(UINT32 Color) {
  if (Highlight != NULL) {
    Highlight->SetBackgroundColor(Color);
  }
}

BOOLEAN CGroupContainer::ShowFocusedImage() { return ShowStateImage(this, GetWidget(), VisualFocused); }

VOID CGroupContainer::HideFocusedImage() {
  if (HasStateImage(this, VisualFocused)) {
    GetWidget()->SetShowImage(FALSE);
  } else {
    Light(0);
  }
}

VOID CGroupContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL) {
    return;
  }
  switch (Code) {
    case CONTROL_EVENT_GROUP_FOCUS:
      ReorderParent(Own, Code, TRUE);
      return;
    case 0x9001:
      return;
    case NOTICE_LEFT:
    case NOTICE_RIGHT:
      if (FlowMode == GROUP_FLOW_PASS) {
        Own->BubbleNotify(Code);
      } else {
        GiveKeyFocus(FindFocusableChild(ItemHost, Own->GetFocusLink(), Code == NOTICE_RIGHT, TRUE));
      }
      return;
    case NOTICE_TAB:
      if (FlowMode == GROUP_FLOW_TAB) {
        GiveKeyFocus(FindFocusableChild(ItemHost, Own->GetFocusLink(), TRUE, TRUE));
      } else {
        Own->BubbleNotify(Code);
      }
      return;
    case NOTICE_FOCUS_GAINED:
      NoteFocusInside(Own, FALSE);
      if (EventHandler != NULL) {
        SendEvent(CONTROL_EVENT_GROUP_FOCUS, 0, NULL);
      }
      FocusInside = 1;
      if (!ShowFocusedImage() && BackgroundColors[VisualFocused] != 0) {
        Light(BackgroundColors[VisualFocused]);
      }
      return;
    case NOTICE_FOCUS_LOST: {
      Own->BubbleNotify(Code);
      if (EventHandler != NULL) {
        UINT32 Value = GROUP_FOCUS_LEFT;
        SendEvent(CONTROL_EVENT_GROUP_FOCUS, GROUP_FOCUS_LEFT, &Value);
      }
      FocusInside = 0;
      if (HasStateImage(this, VisualFocused)) {
        Own->SetShowImage(FALSE);
      }
      Light(0);
      return;
    }
    case NOTICE_POINTER_ENTERED:
      Hovered = 1;
      if (!ShowFocusedImage()) {
        if (FocusInside == 0 && BackgroundColors[VisualHover] != 0) {
          Light(BackgroundColors[VisualHover]);
        } else if (BackgroundColors[VisualFocused] != 0) {
          Light(BackgroundColors[VisualFocused]);
        }
      }
      return;
    case NOTICE_POINTER_LEFT:
      Hovered = 0;
      if (FocusInside == 0) {
        HideFocusedImage();
      }
      return;
    default:
      Own->BubbleNotify(Code);
      return;
  }
}
