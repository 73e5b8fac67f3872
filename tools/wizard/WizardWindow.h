// The wizard window: one GuiNode tree, built from a layout table of 182
// rows, that holds two wizards as tabs: the tuning wizard (four pages that
// ask for the computer's use and the processor cooler, show the gain the
// board's tuning driver estimates and apply it) and the RAID setup wizard
// (tools/wizard/RaidWizard.h).  It opens from the dashboard's and the
// Advanced Mode screen's buttons, from F11 and, on the RAID tab, at setup
// entry when the RAID wizard was asked for.
//
// Choices fixed here:
// - Row i of the table has the name id 0xD800 + i and the own id 0xD000 + i;
//   code finds a node of the window by its name id in O(1).
// - The tree lives for a setup session (its widgets die with the session's
//   root control); the choices, the once-per-driver summary and
//   introduction, and the RAID tab asked for by the setup entry live for the
//   driver's life.
// - Buttons are layout items of kind 0x10030 whose row callback is the
//   page's button handler; the handler finds the button's node by its item.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"

#define WIZARD_ROWS 182
#define WIZARD_NAME_ID(Row) (0xD800 + (Row))

// Name ids.
#define WIZARD_ID_ROOT 0xD800
#define WIZARD_ID_TAB_BUTTON 0xD806
#define WIZARD_ID_RAID_TAB 0xD807
#define WIZARD_ID_RAID_CONTAINER 0xD808
#define WIZARD_ID_TUNING_CONTAINER 0xD809
#define WIZARD_ID_TUNING_PAGE_1 0xD80A
#define WIZARD_ID_CPU_SUMMARY 0xD811
#define WIZARD_ID_DRAM_SUMMARY 0xD812
#define WIZARD_ID_INTRO 0xD813
#define WIZARD_ID_PAGE_1_CANCEL 0xD814
#define WIZARD_ID_PAGE_1_NEXT 0xD815
#define WIZARD_ID_TUNING_PAGE_2 0xD816
#define WIZARD_ID_DAILY 0xD822
#define WIZARD_ID_GAMING 0xD823
#define WIZARD_ID_PAGE_2_CANCEL 0xD824
#define WIZARD_ID_PAGE_2_NEXT 0xD825
#define WIZARD_ID_TUNING_PAGE_3 0xD826
#define WIZARD_ID_BOX_COOLER 0xD835
#define WIZARD_ID_TOWER_COOLER 0xD836
#define WIZARD_ID_WATER_COOLER 0xD837
#define WIZARD_ID_NOT_SURE 0xD838
#define WIZARD_ID_PAGE_3_CANCEL 0xD839
#define WIZARD_ID_PAGE_3_BACK 0xD83A
#define WIZARD_ID_PAGE_3_NEXT 0xD83B
#define WIZARD_ID_TUNING_PAGE_4 0xD83C
#define WIZARD_ID_CPU_GAIN 0xD844
#define WIZARD_ID_DRAM_GAIN 0xD846
#define WIZARD_ID_PAGE_4_CANCEL 0xD84B
#define WIZARD_ID_PAGE_4_BACK 0xD84C
#define WIZARD_ID_PAGE_4_NEXT 0xD84D
// The RAID pages and their buttons.
#define WIZARD_ID_RAID_ENABLE 0xD84F
#define WIZARD_ID_RAID_ENABLE_YES 0xD85B
#define WIZARD_ID_RAID_ENABLE_CANCEL 0xD85C
#define WIZARD_ID_RAID_STORAGE 0xD85D
#define WIZARD_ID_RAID_WELCOME 0xD865
#define WIZARD_ID_RAID_VOLUME_INFO 0xD86A
#define WIZARD_ID_RAID_STORAGE_BACK 0xD86B
#define WIZARD_ID_RAID_STORAGE_NEXT 0xD86C
#define WIZARD_ID_RAID_STORAGE_CANCEL 0xD86D
#define WIZARD_ID_RAID_PORT 0xD871
#define WIZARD_ID_RAID_PCIE_MODE 0xD87E
#define WIZARD_ID_RAID_SATA_MODE 0xD87F
#define WIZARD_ID_RAID_PORT_NEXT 0xD880
#define WIZARD_ID_RAID_PORT_CANCEL 0xD881
#define WIZARD_ID_RAID_FUNCTION 0xD882
#define WIZARD_ID_RAID_EASY_BACKUP 0xD890
#define WIZARD_ID_RAID_SUPER_SPEED 0xD891
#define WIZARD_ID_RAID_FUNCTION_BACK 0xD892
#define WIZARD_ID_RAID_FUNCTION_NEXT 0xD893
#define WIZARD_ID_RAID_FUNCTION_CANCEL 0xD894
#define WIZARD_ID_RAID_EASY_TYPE 0xD895
#define WIZARD_ID_RAID_LEVEL_1 0xD8A3
#define WIZARD_ID_RAID_LEVEL_10 0xD8A4
#define WIZARD_ID_RAID_EASY_BACK 0xD8A5
#define WIZARD_ID_RAID_EASY_NEXT 0xD8A6
#define WIZARD_ID_RAID_EASY_CANCEL 0xD8A7
#define WIZARD_ID_RAID_SPEED_TYPE 0xD8A9
#define WIZARD_ID_RAID_LEVEL_0 0xD8B1
#define WIZARD_ID_RAID_LEVEL_5 0xD8B2
#define WIZARD_ID_RAID_SPEED_BACK 0xD8B3
#define WIZARD_ID_RAID_SPEED_NEXT 0xD8B4
#define WIZARD_ID_RAID_SPEED_CANCEL 0xD8B5

// The tooltip of the buttons that open the window: 115 x 25, 32 pixels
// below the pointer, only where it fits.
#define WIZARD_TOOLTIP_WIDTH 115
#define WIZARD_TOOLTIP_HEIGHT 25
#define WIZARD_TOOLTIP_BELOW 32
#define WIZARD_TOOLTIP_ROOM_Y 57

// The window's root (NULL until built in a session).
extern GUI_NODE *WizardWindow;

// The window's node of a name id, or NULL.
GUI_NODE *WizardNode(UINT32 NameId);
// Shows a node's widget (visible, in front) or hides it.
VOID WizardShowNode(GUI_NODE *Node, BOOLEAN Show);
// The key focus to the first focusable widget of a page.
VOID WizardFocusFirst(GUI_NODE *Page);

// The node callback of the buttons that open the window: without an event
// it opens the window; an event of 0 (the pointer entered) shows the
// tooltip, 1 (it left) hides it.
VOID TuningWizardOpen(GUI_NODE_ITEM *Item, VOID *Event);
// WIZARD_ID_RAID_TAB selects the RAID tab, any other id the tuning tab.
VOID WizardSelectTab(UINT32 Id);

// The RAID tab's part (RaidPages.cpp).
// Shows a RAID page by its step (RAID_STEP_ENABLE .. RAID_STEP_SUPER_SPEED)
// with the page's extra work.
VOID RaidWizardShowPage(UINT8 Step);
// The page the RAID tab begins on: port selection while the RAID driver
// runs (RAID mode is on), the enable page otherwise.
UINT8 RaidFirstStep(VOID);
VOID RaidWizardButton(GUI_NODE_ITEM *Item, VOID *Value);
VOID RaidEnableConfirm(GUI_NODE_ITEM *Item, VOID *Value);
VOID RaidVolumeInfoOpen(GUI_NODE_ITEM *Item, VOID *Value);
VOID FreeRaidDialogs(VOID);
// Shows CurrentMainPage with MainPageFocusItem again (the wizard closes).
VOID WizardReturnToMainPage(GUI_NODE_ITEM *Item, VOID *Value);
