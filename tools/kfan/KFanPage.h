// The K-Fan page of the graphical setup: the fan list, one fan-curve chart
// per channel (only the chosen one visible), the header toggle, the five
// profile buttons, the fan-off option, Undo, Apply All, Apply and Exit; and
// the two group dialogs of Apply All (chassis and extension).  A profile
// choice is applied at once; a manual curve is applied with Apply.  Every
// opening frees the old tree and builds a new one from the current
// settings, so drags that were not applied are lost.
#pragma once

#include "Uefi.h"
#include "frontend/node/GuiNode.h"
#include "gui/props/PropertyTable.h"

// Node ids the page and its dialogs are found by.
#define KFAN_NODE_ROOT 43008
#define KFAN_NODE_FRAME_BLURRED 43011
#define KFAN_NODE_FRAME_FOCUSED 43012
#define KFAN_NODE_OPTIMIZE_ALL 43015
#define KFAN_NODE_FAN_LIST 43014
#define KFAN_NODE_TOGGLE_FRAME 43019
#define KFAN_NODE_TOGGLE 43020
#define KFAN_NODE_CHARTS 43021
#define KFAN_NODE_PROFILE_IMAGE 43024
#define KFAN_NODE_STANDARD 43025
#define KFAN_NODE_SILENT 43026
#define KFAN_NODE_TURBO 43027
#define KFAN_NODE_FULL_SPEED 43028
#define KFAN_NODE_MANUAL 43029
#define KFAN_NODE_FAN_OFF 43030
#define KFAN_NODE_FAN_OFF_LABEL 43031
#define KFAN_NODE_UNDO 43033
#define KFAN_NODE_APPLY_ALL 43034
#define KFAN_NODE_APPLY 43125
#define KFAN_NODE_EXIT 43127
// Every fan button, every chart and its points carry these ids.
#define KFAN_NODE_FAN_BUTTON 43017
#define KFAN_NODE_CHART 0xE000
#define KFAN_NODE_FIRST_POINT 0xE001
// The dialogs: roots, the checks of their three rows, select-all, Ok and
// Cancel.
#define KFAN_NODE_CHASSIS_ROOT 43035
#define KFAN_NODE_CHASSIS_SELECT_ALL 43069
#define KFAN_NODE_CHASSIS_OK 43072
#define KFAN_NODE_CHASSIS_CANCEL 43073
#define KFAN_NODE_EXTENSION_ROOT 43074
#define KFAN_NODE_EXTENSION_SELECT_ALL 43099
#define KFAN_NODE_EXTENSION_OK 43102
#define KFAN_NODE_EXTENSION_CANCEL 43103

// The item record of a fan button and of a chart: the layout item record
// (the channel's name token as its string, the handler as its third
// callback), then the fan id and the channel's group.
struct KFAN_ITEM_DATA {
  LAYOUT_ITEM_DATA Item;
  UINT32 Reserved;
  UINT32 FanId;
  UINT64 Reserved2;
  UINT64 Group;
};
static_assert(offsetof(KFAN_ITEM_DATA, Item.CallbackC) == 24, "K-Fan item record");
static_assert(offsetof(KFAN_ITEM_DATA, FanId) == 36, "K-Fan item record");
static_assert(offsetof(KFAN_ITEM_DATA, Group) == 48, "K-Fan item record");

// A row of a group table: the fan, the node of its check, and whether the
// row is the shown channel's (locked while its dialog is open).
struct KFAN_GROUP_ROW {
  UINT32 FanId;
  UINT16 CheckNode;
  UINT16 Locked;
};
static_assert(sizeof(KFAN_GROUP_ROW) == 8, "K-Fan group row");
extern KFAN_GROUP_ROW KFanChassisGroup[3];
extern KFAN_GROUP_ROW KFanExtensionGroup[3];

extern GUI_NODE *KFanPageRoot;
extern GUI_NODE *KFanShownChart;
extern GUI_NODE *KFanChassisDialog;
extern GUI_NODE *KFanExtensionDialog;
extern const UINT32 KFanProfileButtonIds[5];

// The K-Fan buttons' handler (item kind 0x10028): no value opens the page
// (with no item either it rebuilds and shows it); a value of 0 (pointer
// entered) shows the launcher tooltip, 1 (left) puts it away.
VOID KFanOpen(GUI_NODE_ITEM *Item, VOID *Event);
// Nodes of the page and of the dialogs, NULL when not built.
GUI_NODE *KFanPageNode(UINT32 Id);
GUI_NODE *KFanDialogNode(GUI_NODE *Dialog, UINT32 Id);
// The chart of a fan id, NULL when not built.
GUI_NODE *KFanChartOf(UINT32 FanId);
// Frees the page and the dialogs (their widgets with them): at the end of a
// session.
VOID KFanFreePage(VOID);

// The page's handlers (layout callbacks).
VOID KFanOptimizeAll(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanHeaderToggleChanged(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanProfileButton(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanFanOffClicked(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanUndo(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanApplyAllButton(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanApply(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanExit(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanFanButton(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanChartChanged(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanGroupItemToggle(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanGroupSelectAll(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanGroupApplyOk(GUI_NODE_ITEM *Item, VOID *Value);
VOID KFanGroupApplyCancel(GUI_NODE_ITEM *Item, VOID *Value);
