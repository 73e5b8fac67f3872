// The Advanced Mode screen: the frame around the form pages (a tab bar of
// the top-level pages, the help field, a top bar with the clock and five
// launchers, a bottom bar, the hardware-monitor panel), its buttons'
// tooltips, and the language and ReSize BAR choice popups.
//
// Choices fixed here: the screen's own string tokens "Last Modified" and
// "JxMode(F7)" are 743 and 741 (302 and 303 name legacy device texts of
// the package, 740 a PCIe slot hint).
#pragma once

#include "Uefi.h"
#include "browser/ui/UiObject.h"
#include "gui/props/PropertyTable.h"

// Bytes of the platform's "Setup" store that the ReSize BAR popup sets.
#define SETUP_ABOVE_4G 586
#define SETUP_RESIZE_BAR 587
#define SETUP_RESIZE_BAR_MODE 630

// The order in which the monitor fetches its values, one per tick.
struct HW_MONITOR_REFRESH_ENTRY {
  UINT32 StatusItem;
  UINT16 NameId;
  UINT16 ValueId;
};
#define HW_MONITOR_REFRESH_COUNT 12
extern const HW_MONITOR_REFRESH_ENTRY HwMonitorRefreshTable[HW_MONITOR_REFRESH_COUNT];

// Builds the screen, its tab bar and monitor panel, and the form pages
// built in advance.
VOID BuildAdvancedModeScreen(VOID);
// The monitor's sections under Panel.
VOID BuildHardwareMonitorPanel(GUI_NODE *Panel);
// The monitor's refresh timer on its frame's widget, once per widget.
VOID StartHardwareMonitorTimer(VOID);
// The index of the next monitor value to fetch (0 to 12).
UINTN HardwareMonitorRefreshIndex(VOID);
// Where the tooltip of a button goes for the pointer at (X, Y): below it,
// or at the edge moved left (MovesAtEdge) or not moved at all (*Shown
// FALSE).
VOID PlaceTooltip(INT32 X, INT32 Y, INT32 ScreenW, INT32 ScreenH, BOOLEAN MovesAtEdge, INT32 *OutX, INT32 *OutY,
                  BOOLEAN *Shown);
// The ReSize BAR choice in the cached Setup store (Choice -1: only the
// store is found); EFI_NOT_FOUND without the board's variable access or
// its store.
EFI_STATUS ApplyResizeBarChoice(UINTN Choice, UINT8 **Store);
// The tooltip box at (X, Y), Width x Height, with own string StringId, in
// front.
VOID ShowTooltipAt(INT32 X, INT32 Y, INT32 Width, INT32 Height, UINT16 StringId);
// For a button's pointer event Value (enter 0, leave non-zero): sends the
// tooltip back on a leave and answers TRUE then.
BOOLEAN HideTooltipOnLeave(VOID *Value);
// The K-Fan and tuning wizard buttons' handlers: on activation (Value
// NULL) the F6 and F11 actions.
VOID KFanButton(GUI_NODE_ITEM *Item, VOID *Value);
VOID TuningWizardButton(GUI_NODE_ITEM *Item, VOID *Value);
// The language button's handler: the tooltip on pointer events (Value), on
// activation the language popup below the button.
VOID ShowLanguagePopup(GUI_NODE_ITEM *Item, VOID *Value);
// The ReSize BAR popup below Button (on the page shown).
VOID OpenResizeBarPopup(GUI_NODE_ITEM *Button);
// A screen's FAQ window: the Advanced Mode screen's rows and properties with
// the own ids from FirstOwnId and the node ids from FirstNodeId up, placed
// at (X, Y).  NULL when memory runs out.  FreeFaqWindow frees it (its
// widgets gone).
GUI_NODE *BuildFaqWindow(UINT32 FirstOwnId, UINT32 FirstNodeId, INT32 X, INT32 Y);
VOID FreeFaqWindow(GUI_NODE *Faq);
// The FAQ button's handler over Page: on activation (Value NULL) the window
// is shown over Page, which stays the page, focused on Item; in front while
// the pointer is on the button (*Value 0), behind when it leaves.
VOID ShowFaqWindowOver(GUI_NODE *Faq, GUI_NODE *Page, GUI_NODE_ITEM *Item, VOID *Value);
// Frees the open choice popup (the session's end).
VOID FreeAdvancedPopups(VOID);
