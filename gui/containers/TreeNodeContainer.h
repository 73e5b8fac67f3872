// The tree node container (node type 2008): one node of the setup tree map.
// A node shows a title row 23 pixels high with an expand/collapse icon on
// the left and, while hovered, an action icon on the right; its child nodes
// stand below the title in its child host, indented, placed by a tree
// layout.  Nodes expand and collapse by click or by left and right, up and
// down walk the shown nodes in tree order, page up and down walk a page of
// the enclosing vertical list, and Enter or a click on the right-hand icon
// activates the node (event 9, value 0).
//
// Choices fixed here:
// - A node counts for the walks when it is a tree node, not suppressed and
//   of a height other than 0; a nested node starts collapsed and hidden,
//   and a suppressed one stays hidden through Expand.
// - Page up and down focus node after node, each step from the node found
//   before (so a node that cannot take the focus is stepped over, never
//   found again), until the list's content moved by the page or the walk
//   runs out of nodes.
// - The icons are image ids of the control's image file.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"
#include "gui/layout/TreeLayout.h"

#define GUI_NODE_TYPE_TREE_NODE 2008
#define TREE_ROW_HEIGHT 23
#define TREE_ROW_ICON_CENTER 11
#define TREE_TOGGLE_ZONE 20
#define TREE_FOCUSED_HIGHLIGHT 0x55FFFFFF
#define TREE_HOVER_HIGHLIGHT 0x33FFFFFF
// Broadcast notices that collapse and expand the nodes.
#define NOTICE_COLLAPSE 0x900E
#define NOTICE_EXPAND 0x900F

extern const CONTROL_CLASS_TAG TreeNodeContainerTag;

class CTreeNodeContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CTreeNodeContainer *Create(CWidget *Parent);

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return ChildHost; }
  // Event 9 (value 0) when the node reports.
  VOID Activate() override;

  VOID Expand();
  VOID Collapse();
  // The shown node before (after) this one in tree order, or NULL.
  CWidget *FindPreviousVisible();
  CWidget *FindNextVisible();
  CTreeNodeContainer *FindParentNode();
  CVerticalListContainer *FindEnclosingList();
  BOOLEAN HasChildren() const { return Layout != NULL && Layout->ChildCount != 0; }

  CWidget *ChildHost;
  CTreeLayout *Layout;
  INT32 LastContentHeight;
  CTextLabel *Title;
  CHAR16 *TitleText;
  UINT8 Expandable;
  UINT8 Expanded;
  UINT16 ExpandedIcon;     // 599
  UINT16 CollapsedIcon;    // 600
  UINT16 ThirdIcon;        // 601, kept
  UINT16 RightIcon;        // 602
  UINT16 RightIconHovered; // 603
  UINT8 Suppressed;
  UINT8 RightIconHover;

 protected:
  explicit CTreeNodeContainer(CWidget *Parent);
  ~CTreeNodeContainer() override;

 private:
  static CTreeNodeContainer *NodeOf(CWidget *Widget);
  static BOOLEAN Counts(CWidget *Widget);
  static CWidget *LastShownIn(CWidget *Start);
  BOOLEAN Inactive() const { return ControlState != CONTROL_STATE_NORMAL; }
  VOID ShowChildren(BOOLEAN Show);
  VOID Page(BOOLEAN Down);
  VOID DrawIcon(CGfxCanvas *Canvas, UINT16 Id, BOOLEAN AtRight);
  static VOID FollowHeight(VOID *Self);
  CObserverSet Observers_;
  UINT8 Observing_;
};
