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
