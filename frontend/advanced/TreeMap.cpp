// The setup tree map as data (see TreeMap.h).
#include "frontend/advanced/TreeMap.h"

#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/expr/Expression.h"
#include "browser/records/Tables.h"
#include "frontend/advanced/AdvancedForms.h"

// Walks a page's controls depth first and hands the listed ones to the caller's sink, which makes
// the nodes. WalkPage calls itself for a submenu that may be expanded and passes the sink's node
// on as the new parent. TREE_WALK carries the sink and the chain of open pages through the
// recursion.
UINT16 TreeItemTextToken(const CONTROL_INFO *Control) {
  if (Control->ControlType == CONTROL_TYPE_SUBTITLE) {
    return IfrGetTitleToken(Control->QuestionOpcode);
  }
  return IfrGetPromptToken(Control->QuestionOpcode);
}

BOOLEAN TreeMapSkipsControl(const CONTROL_INFO *Control) {
  if (IsListTemplateControl(Control)) {
    return TRUE;
  }
  // A shared flag that the evaluation may raise: cleared before, so an earlier result does not
  // count, and again after it is read.
  ConstantTrueSeen = 0;
  UINT8 Condition = GetControlCondition(Control);
  BOOLEAN Constant = ConstantTrueSeen != 0;
  ConstantTrueSeen = 0;
  // A control suppressed just by the present value of a setting stays in the map.
  if (Condition == CONDITION_SUPPRESSED && Constant) {
    return TRUE;
  }
  UINT16 Type = Control->ControlType;
  if (Type == CONTROL_TYPE_SUBTITLE || Type == CONTROL_TYPE_LABEL || Type == CONTROL_TYPE_TEXT) {
    return TRUE;
  }
  return TreeItemTextToken(Control) == 0;
}

struct TREE_WALK {
  TREE_MAP_SINK Sink;
  VOID *Context;
  UINT16 Path[TREE_MAP_MAX_DEPTH];
  UINTN Depth;
};

static BOOLEAN OnPath(const TREE_WALK *Walk, UINT16 PageId) {
  for (UINTN Index = 0; Index < Walk->Depth; Index++) {
    if (Walk->Path[Index] == PageId) {
      return TRUE;
    }
  }
  return FALSE;
}

static VOID WalkPage(TREE_WALK *Walk, VOID *Parent, const PAGE_INFO *Page) {
  if (OnPath(Walk, Page->PageId) || Walk->Depth == TREE_MAP_MAX_DEPTH) {
    return;
  }
  Walk->Path[Walk->Depth++] = Page->PageId;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (TreeMapSkipsControl(Control)) {
      continue;
    }
    TREE_MAP_ITEM Item = {TreeItemTextToken(Control), Control, 0};
    PAGE_INFO *Destination = NULL;
    if (Control->ControlType == CONTROL_TYPE_REF && Control->DestinationPage != CONTROL_NO_DESTINATION &&
        Control->DestinationPage != Page->PageId) {
      Destination = TablePage(Control->DestinationPage);
      if (!IsLivePage(Destination) || Destination->FormId == 0 || Destination->FormId == FORM_NEVER_SHOWN ||
          OnPath(Walk, Destination->PageId) || Walk->Depth == TREE_MAP_MAX_DEPTH) {
        Destination = NULL;
      }
    }
    // Set before the sink runs, and also when the destination page turns out to have no listed
    // control.
    Item.HasChildren = Destination != NULL;
    VOID *Node = Walk->Sink(Walk->Context, Parent, &Item);
    if (Node != NULL && Destination != NULL) {
      WalkPage(Walk, Node, Destination);
    }
  }
  // Leaving the path lets a page appear again elsewhere: page 7 linked from 3 and 4 is expanded
  // under both, while a link from 7 back to 3 is listed without children.
  Walk->Depth--;
}

VOID BuildTreeItems(VOID *Parent, const PAGE_INFO *Page, TREE_MAP_SINK Sink, VOID *Context) {
  if (!IsLivePage(Page) || Sink == NULL) {
    return;
  }
  TREE_WALK Walk = {Sink, Context, {0}, 0};
  WalkPage(&Walk, Parent, Page);
}

BOOLEAN IsTreeMapTopPage(const PAGE_INFO *Page, UINT16 MenuPageId) {
  return IsLivePage(Page) && Page->FormId != FORM_NEVER_SHOWN && Page->FormId != FORM_FAVORITES &&
         (Page->ParentPageId == MenuPageId || Page->ParentPageId == 0) && (Page->Flags & PAGE_FLAG_NOT_TOP_LEVEL) == 0;
}
