// The Advanced Mode screen: the frame around the form pages (a tab bar of
// the top-level pages, the help field, a top bar with the clock and five
// launchers, a bottom bar, the hardware-monitor panel), its buttons'
// tooltips, and the language and ReSize BAR choice popups.
//
// Choices fixed here: the screen's own string tokens "Last Modified" and
// "JxMode(F7)" are 740 and 741 (302 and 303 name legacy device texts of
// the package).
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
// Frees the open choice popup (the session's end).
VOID FreeAdvancedPopups(VOID);
