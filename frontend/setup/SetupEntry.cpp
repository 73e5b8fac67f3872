#include "frontend/setup/SetupEntry.h"

#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/ExitRequests.h"

// Minimal body until the graphical front end lands: the session is marked
// active and its tables are set up as the GUI start-up sets them (the
// formset table over the session's handles, FORM_OPEN and RETRIEVE to the
// drivers, the caches); no page is shown and no main-loop turn runs, so the
// session ends at once and takes its tables down again.
EFI_STATUS EnterGraphicalSetup(VOID) {
  SetupSessionActive = 1;
  GuiExitRequest = GUI_EXIT_NONE;
  EFI_STATUS Status = CleanupSetupSession(PrepareSetupTables());
  SetupSessionActive = 0;
  return Status;
}

// Minimal body until the graphical front end lands: no entry is reported.
VOID NotifySetupEntry(VOID) {}
