// The tree node container.
#include "gui/containers/TreeNodeContainer.h"

#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "gui/anim/UpdateList.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/controls/ValueText.h"
#include "gui/image/ImageCache.h"
#include "gui/input/FocusManager.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

const CONTROL_CLASS_TAG TreeNodeContainerTag = {"CTreeNodeContainer"};

namespace {

const INT32 kRightZone = 23;     // the activation zone at the row's right end
const INT32 kIconMargin = 5;     // right-hand icon from the right edge
const INT32 kHoverZoneLeft = 15; // the hover zone of the right-hand icon
const INT32 kHoverTop = 7;
const INT32 kHoverBottom = 21;
const INT32 kTitleFontSize = 20;

}  // namespace

CTreeNodeContainer::CTreeNodeContainer(CWidget *Parent)
    : CInteractiveControl(Parent),
      ChildHost(NULL),
      Layout(NULL),
      LastContentHeight(-1),
      Title(NULL),
      TitleText(NULL),
      Expandable(0),
      Expanded(0),
      ExpandedIcon(0),
      CollapsedIcon(0),
      ThirdIcon(0),
      RightIcon(0),
      RightIconHovered(0),
      Suppressed(0),
      RightIconHover(0),
      Observing_(0) {
  SetClassTag(&TreeNodeContainerTag);
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  ChildHost = CWidget::Create(ContentWidget);
  if (ChildHost == NULL) {
    return;
  }
  Title = CTextLabel::Create(ChildHost);
  if (Title != NULL) {
    Title->Release();
    Title->FontSize = (INT32)((float)kTitleFontSize * ScreenScaleY);
    Title->HorizontalAlign = TEXT_ALIGN_CENTER;
    Title->GetWidget()->SetForegroundColor(0xFFFFFFFF);
    Title->GetWidget()->SetFitWidth(TRUE);
  }
  Layout = CTreeLayout::Create();
  if (Layout != NULL) {
    ChildHost->SetLayout(Layout);
    Layout->Release();
  }
  ContentWidget->SetClip(TRUE);
}

CTreeNodeContainer::~CTreeNodeContainer() { FreeBuffer((VOID **)&TitleText); }

CTreeNodeContainer *CTreeNodeContainer::Create(CWidget *Parent) {
  CTreeNodeContainer *Node = new (RtlNoThrow) CTreeNodeContainer(Parent);
  if (Node != NULL && Node->GetWidget() == NULL) {
    delete Node;
    return NULL;
  }
  return Node;
}

CTreeNodeContainer *CTreeNodeContainer::NodeOf(CWidget *Widget) {
  if (Widget == NULL || Widget->GetControl() == NULL || !Widget->GetControl()->IsKindOf(&TreeNodeContainerTag)) {
    return NULL;
  }
  return static_cast<CTreeNodeContainer *>(Widget->GetControl());
}

BOOLEAN CTreeNodeContainer::Counts(CWidget *Widget) {
  CTreeNodeContainer *Node = NodeOf(Widget);
  return Node != NULL && Widget->GetHeight() != 0 && Node->Suppressed == 0;
}

// ---- Drawing -------------------------------------------------------------------------------

VOID CTreeNodeContainer::DrawIcon(CGfxCanvas *Canvas, UINT16 Id, BOOLEAN AtRight) {
  if (Id == 0 || IdImages[VisualNormal].Guid == NULL) {
    return;
  }
  CGfxBitmap *Icon = LoadImageById(GetPlaceholderImage(), IdImages[VisualNormal].Guid, Id);
  if (Icon == NULL) {
    return;
  }
  INT32 X = AtRight ? ContentWidget->GetWidth() - Icon->Width() - kIconMargin : 0;
  INT32 Y = TREE_ROW_ICON_CENTER - Icon->Height() / 2;
  Canvas->DrawBitmap(Icon, (float)X, (float)Y, NULL);
}

/**
  The frame, the row's highlight (focused, else hovered), the right-hand
  icon while hovered (its hovered picture while the pointer is on it) and
  the expand or collapse icon of an expandable node.
**/
VOID CTreeNodeContainer::DrawContent(CGfxCanvas *Canvas) {
  DrawFrame(Canvas);
  if (ContentWidget == NULL) {
    return;
  }
  UINT32 Highlight = Focus != 0 ? TREE_FOCUSED_HIGHLIGHT : Hover != 0 ? TREE_HOVER_HIGHLIGHT : 0;
  if (Highlight != 0) {
    GFX_PAINT Paint;
    GfxPaintInit(&Paint);
    Paint.Color = Highlight;
    GFX_RECT Row = {0, 0, (float)ContentWidget->GetWidth(), (float)TREE_ROW_HEIGHT};
    Canvas->DrawRect(&Row, &Paint);
  }
  if (Hover != 0 && RightIcon != 0 && RightIconHovered != 0) {
    DrawIcon(Canvas, RightIconHover != 0 ? RightIconHovered : RightIcon, TRUE);
  }
  if (Expandable != 0) {
    DrawIcon(Canvas, Expanded != 0 ? ExpandedIcon : CollapsedIcon, FALSE);
  }
}

// ---- Pointer ---------------------------------------------------------------------------------

VOID CTreeNodeContainer::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  INT32 Width = ContentWidget != NULL ? ContentWidget->GetWidth() : 0;
  if (X > TREE_TOGGLE_ZONE) {
    if (Width - kRightZone < X && X <= Width && 1 <= Y && Y <= TREE_ROW_HEIGHT && EventHandler != NULL) {
      Activate();
    }
  } else if (Expandable != 0) {
    if (Expanded != 0) {
      Collapse();
    } else {
      Expand();
    }
  }
}

VOID CTreeNodeContainer::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive()) {
    return;
  }
  INT32 Width = ContentWidget != NULL ? ContentWidget->GetWidth() : 0;
  UINT8 Over = Width - kHoverZoneLeft < X && X <= Width - kIconMargin && kHoverTop <= Y && Y <= kHoverBottom;
  if (Over == RightIconHover && Hover != 0) {
    return;
  }
  RightIconHover = Over;
  CInteractiveControl::OnPointerHover(X, Y, Flags, Hit);
  GetWidget()->Repaint();
}

VOID CTreeNodeContainer::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive()) {
    return;
  }
  RightIconHover = 0;
  CInteractiveControl::OnPointerLeave(X, Y, Flags, Hit);
  GetWidget()->Repaint();
}

VOID CTreeNodeContainer::Activate() {
  if (CanReport()) {
    UINT32 Value = 0;
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, &Value);
  }
}

// ---- Expand and collapse ----------------------------------------------------------------------

// Every child after the title that is not a suppressed node is shown (and
// takes part in the arrangement and the pointer) or hidden.
VOID CTreeNodeContainer::ShowChildren(BOOLEAN Show) {
  if (ChildHost == NULL || ChildHost->GetFirstChild() == NULL) {
    return;
  }
  for (CWidget *Child = ChildHost->GetFirstChild()->GetNextSibling(); Child != NULL; Child = Child->GetNextSibling()) {
    CTreeNodeContainer *Node = NodeOf(Child);
    if (Node != NULL && Node->Suppressed != 0) {
      continue;
    }
    Child->SetVisible(Show);
    Child->SetPointerTarget(Show);
    Child->SetNoRelayout(!Show);
  }
}

VOID CTreeNodeContainer::Expand() {
  ShowChildren(TRUE);
  Expanded = 1;
}

VOID CTreeNodeContainer::Collapse() {
  ShowChildren(FALSE);
  Expanded = 0;
}

// ---- Walks ---------------------------------------------------------------------------------------

CTreeNodeContainer *CTreeNodeContainer::FindParentNode() {
  for (CWidget *Node = GetWidget() != NULL ? GetWidget()->GetParent() : NULL; Node != NULL; Node = Node->GetParent()) {
    if (CTreeNodeContainer *Found = NodeOf(Node)) {
      return Found;
    }
  }
  return NULL;
}

CVerticalListContainer *CTreeNodeContainer::FindEnclosingList() {
  for (CWidget *Node = GetWidget() != NULL ? GetWidget()->GetParent() : NULL; Node != NULL; Node = Node->GetParent()) {
    if (Node->GetControl() != NULL && Node->GetControl()->IsKindOf(&VerticalListContainerTag)) {
      return static_cast<CVerticalListContainer *>(Node->GetControl());
    }
  }
  return NULL;
}

// The deepest last shown node from Start backwards: an open node with
// children stands for its own last shown descendant.
CWidget *CTreeNodeContainer::LastShownIn(CWidget *Start) {
  for (CWidget *Sibling = Start; Sibling != NULL; Sibling = Sibling->GetPrevSibling()) {
    if (!Counts(Sibling)) {
      continue;
    }
    CTreeNodeContainer *Node = NodeOf(Sibling);
    if (Node->Expanded != 0 && Node->Expandable != 0 && Node->HasChildren() && Node->ChildHost != NULL) {
      CWidget *Deeper = LastShownIn(Node->ChildHost->GetLastChild());
      return Deeper != NULL ? Deeper : Sibling;
    }
    return Sibling;
  }
  return NULL;
}

CWidget *CTreeNodeContainer::FindPreviousVisible() {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return NULL;
  }
  CWidget *Found = LastShownIn(Own->GetPrevSibling());
  if (Found != NULL) {
    return Found;
  }
  CTreeNodeContainer *Parent = FindParentNode();
  return Parent != NULL ? Parent->GetWidget() : NULL;
}

CWidget *CTreeNodeContainer::FindNextVisible() {
  if (Expanded != 0 && Expandable != 0 && HasChildren() && ChildHost != NULL) {
    for (CWidget *Child = ChildHost->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
      if (Counts(Child)) {
        return Child;
      }
    }
  }
  for (CTreeNodeContainer *Node = this; Node != NULL; Node = Node->FindParentNode()) {
    for (CWidget *Sibling = Node->GetWidget()->GetNextSibling(); Sibling != NULL; Sibling = Sibling->GetNextSibling()) {
      if (Counts(Sibling)) {
        return Sibling;
      }
    }
  }
  return NULL;
}

// ---- Keys and focus ----------------------------------------------------------------------------------

/**
  A page of the enclosing list, node by node: each step focuses the shown
  node before (after) the one the last step found and lets the update pass
  scroll the list, until the content moved by the page (at most the rest
  of the content) or no node is left.
**/
VOID CTreeNodeContainer::Page(BOOLEAN Down) {
  CVerticalListContainer *List = FindEnclosingList();
  if (List == NULL || List->Content == NULL || List->ContentWidget == NULL) {
    return;
  }
  CWidget *Content = List->Content;
  INT32 Viewport = List->ContentWidget->GetHeight();
  INT32 Distance = Down ? Content->GetHeight() + Content->GetY() - Viewport : -Content->GetY();
  if (Distance <= 0) {
    return;
  }
  if (Distance > Viewport) {
    Distance = Viewport;
  }
  INT32 Start = Content->GetY();
  CTreeNodeContainer *Node = this;
  while (Node != NULL && (Down ? Start - Content->GetY() : Content->GetY() - Start) < Distance) {
    CWidget *Next = Down ? Node->FindNextVisible() : Node->FindPreviousVisible();
    if (Next == NULL) {
      break;
    }
    GiveKeyFocus(Next);
    CUpdateList::GetInstance()->RunPending();
    Node = NodeOf(Next);
  }
}

BOOLEAN CTreeNodeContainer::OnKey(UINT32 Action) {
  switch (Action) {
    case NavLeft:
      if (Expandable == 0) {
        return CInteractiveControl::OnKey(Action);
      }
      Collapse();
      return TRUE;
    case NavRight:
      if (Expandable == 0) {
        return CInteractiveControl::OnKey(Action);
      }
      Expand();
      return TRUE;
    case NavUp:
      GiveKeyFocus(FindPreviousVisible());
      return TRUE;
    case NavDown:
      GiveKeyFocus(FindNextVisible());
      return TRUE;
    case NavPageUp:
      Page(FALSE);
      return TRUE;
    case NavPageDown:
      Page(TRUE);
      return TRUE;
    case NavNext:
      SendNotice(NOTICE_TAB);
      return TRUE;
    case NavSelect:
      if (EventHandler != NULL) {
        Activate();
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The enclosing list shows the whole row: its content moves at once.
VOID CTreeNodeContainer::OnFocus() {
  CInteractiveControl::OnFocus();
  CVerticalListContainer *List = FindEnclosingList();
  CWidget *Own = GetWidget();
  if (List != NULL && List->Content != NULL && List->ContentWidget != NULL && Own != NULL) {
    CWidget *View = List->ContentWidget;
    INT32 RowTop = Own->GetScreenY();
    INT32 RowBottom = RowTop + TREE_ROW_HEIGHT;
    INT32 ViewBottom = View->GetScreenY() + View->GetHeight();
    if (RowBottom > ViewBottom) {
      List->Content->SetY(List->Content->GetY() - (RowBottom - ViewBottom));
    } else if (RowTop < View->GetScreenY()) {
      List->Content->SetY(List->Content->GetY() + (View->GetScreenY() - RowTop));
    }
  }
  if (Own != NULL) {
    Own->Repaint();
  }
}

VOID CTreeNodeContainer::OnBlur() {
  CInteractiveControl::OnBlur();
  if (GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
}

// ---- Geometry ------------------------------------------------------------------------------------------

VOID CTreeNodeContainer::OnWidthChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  ContentWidget->SetWidth(Own->GetWidth() - 2 * ContentInsetX);
  if (Own->GetParent() != NULL) {
    ContentWidget->SetWidth(Own->GetParent()->GetWidth() - TREE_CHILD_OFFSET);
  }
  if (ChildHost != NULL) {
    ChildHost->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CTreeNodeContainer::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL || ChildHost == NULL) {
    return;
  }
  if (ChildHost->GetFitHeight()) {
    INT32 Height = Layout != NULL && Layout->ComputedHeight != -1 ? Layout->ComputedHeight : 0;
    if (Height != LastContentHeight) {
      LastContentHeight = Height;
      ContentWidget->SetHeight(Height);
      ChildHost->SetHeight(Height);
    }
    return;
  }
  ContentWidget->SetHeight(Own->GetHeight() - 2 * ContentInsetY);
  ChildHost->SetHeight(ContentWidget->GetHeight());
}

VOID CTreeNodeContainer::FollowHeight(VOID *Self) { ((CTreeNodeContainer *)Self)->OnHeightChanged(); }

// ---- Notices ---------------------------------------------------------------------------------------------

VOID CTreeNodeContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  switch (Code) {
    case CONTROL_EVENT_GROUP_FOCUS:
      ReorderParent(Own, Code, FALSE);
      return;
    case NOTICE_UP: OnKey(NavUp); return;
    case NOTICE_DOWN: OnKey(NavDown); return;
    case NOTICE_REVEAL:
    case NOTICE_TAB:
      Own->BubbleNotify(Code);
      return;
    case NOTICE_COLLAPSE:
    case NOTICE_EXPAND: {
      CVerticalListContainer *List = FindEnclosingList();
      if (List != NULL && List->Content != NULL) {
        CWidget *First = List->Content->GetFirstChild();
        while (First != NULL && !First->IsVisible()) {
          First = First->GetNextSibling();
        }
        if (First == Own) {
          GiveKeyFocus(Own);
        }
      }
      if (Code == NOTICE_COLLAPSE) {
        Collapse();
      } else {
        Expand();
      }
      Own->Repaint();
      return;
    }
    case NOTICE_FOCUS_GAINED:
      if (Layout != NULL) {
        Layout->FocusedIndex = Layout->IndexOf(LastFocusedWidget);
      }
      NoteFocusInside(Own, FALSE);
      return;
    default:
      return;
  }
}

// ---- Binding -----------------------------------------------------------------------------------------------

/**
  After the base attributes: the title's anchors, fit and x (312, 328, 332,
  333), expandable (348), the icon ids (599 to 603), the title's font key
  and unscaled size (309, 310; a row 23 high), the layout's metrics (342 to
  345, scaled), an arrangement, and the height rule: a node that fits its
  height follows its child host's laid-out height through an observer.
**/
VOID CTreeNodeContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || ChildHost == NULL) {
    return;
  }
  CWidget *TitleWidget = Title != NULL ? Title->GetWidget() : NULL;
  BOOLEAN HaveFontKey = FALSE, HaveFontSize = FALSE;
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Value = AttributeValue(Record, 4);
    switch (Record->Id) {
      case 312: if (TitleWidget != NULL) TitleWidget->SetHorizontalAnchor((INT32)AttributeValue(Record, 1)); break;
      case 328: if (TitleWidget != NULL) TitleWidget->SetVerticalAnchor((INT32)AttributeValue(Record, 1)); break;
      case 332: if (TitleWidget != NULL) TitleWidget->SetFitBoth(AttributeValue(Record, 1) != 0); break;
      case 333: if (TitleWidget != NULL) TitleWidget->SetX((INT32)Value); break;
      case 348: Expandable = (UINT8)AttributeValue(Record, 1); break;
      case 599: ExpandedIcon = (UINT16)AttributeValue(Record, 2); break;
      case 600: CollapsedIcon = (UINT16)AttributeValue(Record, 2); break;
      case 601: ThirdIcon = (UINT16)AttributeValue(Record, 2); break;
      case 602: RightIcon = (UINT16)AttributeValue(Record, 2); break;
      case 603: RightIconHovered = (UINT16)AttributeValue(Record, 2); break;
      case 309: HaveFontKey = TRUE; break;
      case 310: HaveFontSize = TRUE; break;
      default: break;
    }
  }
  if (Title != NULL) {
    if (HaveFontKey && FontName != NULL) {
      Title->FontKey = (const EFI_GUID *)FontName;
    }
    if (HaveFontSize) {
      Title->FontSize = FontSize;
      TitleWidget->SetHeight(TREE_ROW_HEIGHT);
    }
  }
  if (Layout != NULL) {
    Layout->SetIndent((INT32)((float)Metrics[2] * ScreenScaleX));
    Layout->SetTopMargin((INT32)((float)Metrics[3] * ScreenScaleY));
    Layout->SetThirdMetric((INT32)((float)Metrics[4] * ScreenScaleX));
    Layout->SetSpacing((INT32)((float)Metrics[5] * ScreenScaleY));
    Layout->Arrange(ChildHost);
  }
  if (Own->GetFitHeight()) {
    ChildHost->SetFitHeight(TRUE);
    if (Observing_ == 0) {
      Observing_ = Observers_.Observe(ChildHost, WIDGET_LAID_OUT, this, FollowHeight) != NULL;
    }
    OnHeightChanged();
  } else if (ContentWidget != NULL) {
    ContentWidget->SetHeight(Own->GetHeight());
    ChildHost->SetHeight(Own->GetHeight());
  }
}

VOID CTreeNodeContainer::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  if (BoundData == NULL || Title == NULL) {
    return;
  }
  CHAR16 *Text = NULL;
  ValueToText(BoundData, &Text, DisplayFormat, NUMERIC_BASE_SIGNED);
  if (Text != NULL) {
    Title->SetText(Text);
    FreeBuffer((VOID **)&TitleText);
    TitleText = Text;
  }
}

/**
  A normal top-level node is shown; a nested node, or one whose state is
  not normal, is hidden and kept out of its parent's arrangement (a
  suppressed one stays so through Expand).  Either way it starts collapsed.
**/
VOID CTreeNodeContainer::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  if (State == CONTROL_STATE_NORMAL && FindParentNode() == NULL) {
    Own->SetVisible(TRUE);
    Own->SetPointerTarget(TRUE);
    Suppressed = 0;
    Own->SetNoRelayout(FALSE);
  } else {
    Own->SetVisible(FALSE);
    Own->SetPointerTarget(FALSE);
    Own->SetNoRelayout(TRUE);
    Suppressed = State != CONTROL_STATE_NORMAL;
  }
  Expanded = 0;
}
