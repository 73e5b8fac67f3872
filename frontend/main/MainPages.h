// The top-level pages of the graphical setup: the front page with its
// boot-priority bar and boot-menu list, the Advanced Mode screen and the
// JX Mode dashboard, the ZiViruvaze page, and the board's pages and tools
// that the session builds once and opens from them.
#pragma once

#include "Uefi.h"
#include "browser/ui/UiObject.h"
#include "gui/props/PropertyTable.h"

extern GUI_NODE *FrontPage;
extern GUI_NODE *BootPriorityBar;
extern GUI_NODE *BootMenuList;
extern GUI_NODE *AdvancedModeRoot;
extern GUI_NODE *Dashboard;
extern GUI_NODE *DateTimeDialog;
// The ZiViruvaze page and its tree map.
extern GUI_NODE *ZiViruvazePage;
extern GUI_NODE *TreeMapPage;
// The item the screen-mode switch returns to.
extern GUI_NODE_ITEM *SavedModeItem;

// ---- Built at GUI start -----------------------------------------------------------------------
VOID BuildFrontPageLayout(VOID);
VOID BuildBootPriorityBar(VOID);
VOID BuildBootMenuList(VOID);

// ---- Built at the first front-end entry of a session ----------------------------------------------
VOID SecureEraseOpen(VOID);
VOID WizardWindowBuild(VOID);
// Frees what WizardWindowBuild made (the session's widgets are gone).
VOID FreeWizardWindow(VOID);
VOID BuildDashboard(VOID);
VOID BuildAdvancedModeScreen(VOID);
VOID BuildDefaultFavorites(VOID);
VOID BuildZiViruvazePage(VOID);
// The page that opens Advanced Mode when form 10003 has none: the first
// tab's page (NULL without pages).
GUI_NODE *FirstTabFormPage(VOID);
// Frees the Advanced Mode screen's nodes and pages (its widgets are gone).
VOID FreeAdvancedModeScreen(VOID);

// ---- Opened at entry ------------------------------------------------------------------------------------
VOID EnterDashboard(VOID);
// Back from the dashboard to Advanced Mode.
VOID LeaveDashboard(VOID);
VOID OpenWizardRaidTab(VOID);
VOID SecureEraseShowPage(VOID);
// VA Duder 3, the firmware update (update/flash/JxFlash.h); the status of
// clearing its entry request.
EFI_STATUS JxFlash_Enter(VOID);

// ---- What the confirm box's actions ask of the main pages ---------------------------------------
// The dashboard after the defaults: its boot order dropped, the memory
// profile, tuning mode and boot-priority items refreshed, and shown again.
VOID RefreshDashboardAfterDefaults(VOID);

// ---- Live panels and hot keys ------------------------------------------------------------------------
VOID RefreshHardwareMonitor(VOID);
VOID RefreshDashboard(GUI_NODE_ITEM *Item);
// The dashboard's fan previews from the K-Fan records: into its property
// table before its graph exists (Set), into the live graph (Update).
VOID SetDashboardFanCurves(VOID);
VOID UpdateDashboardFanCurves(VOID);
VOID OpenZiViruvaze(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID ToggleScreenMode(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID DashboardBootMenu(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID ScreenCaptureHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
// F6: the K-Fan page (tools/kfan/KFanPage.h), from the Advanced Mode screen
// and the dashboard only.
VOID KFanHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID TuningWizardHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
