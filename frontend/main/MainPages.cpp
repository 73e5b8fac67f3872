// The top-level pages (see MainPages.h).
#include "frontend/main/MainPages.h"

#include "browser/records/Tables.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"

GUI_NODE *FrontPage;
GUI_NODE *BootPriorityBar;
GUI_NODE *BootMenuList;
GUI_NODE *AdvancedModeRoot;
GUI_NODE *Dashboard;
GUI_NODE *DateTimeDialog;
GUI_NODE *ZiViruvazePage;
GUI_NODE *TreeMapPage;
GUI_NODE_ITEM *SavedModeItem;

// Minimal body until the dashboard page lands: there is no dashboard to
// refresh.
VOID RefreshDashboardAfterDefaults(VOID) {}

// Minimal bodies until the board tools land: their trees are not built and
// their pages never open.
VOID SecureEraseOpen(VOID) {}
VOID SecureEraseShowPage(VOID) {}
VOID DashboardBootMenu(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
VOID ScreenCaptureHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}

// Minimal bodies until the dashboard lands: it has no fan previews to
// refresh.
VOID SetDashboardFanCurves(VOID) {}
VOID UpdateDashboardFanCurves(VOID) {}
