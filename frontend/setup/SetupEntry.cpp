#include "frontend/setup/SetupEntry.h"

#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/ExitRequests.h"

// Minimal body until the graphical front end lands: the session is marked
// active and its tables are set up as the GUI start-up sets them (the
// formset table over the session's handles, FORM_OPEN and RETRIEVE to the
// drivers, the caches); no page is shown and no main-loop turn runs, so the
// session ends at once and takes its tables down again.  It answers
// EFI_UNSUPPORTED, as nothing could be shown: a caller that would show its
// forms again after a session that ended well stops there.
EFI_STATUS EnterGraphicalSetup(VOID) {
  SetupSessionActive = 1;
  GuiExitRequest = GUI_EXIT_NONE;
  EFI_STATUS Status = CleanupSetupSession(PrepareSetupTables());
  SetupSessionActive = 0;
  return EFI_ERROR(Status) ? Status : EFI_UNSUPPORTED;
}

// Minimal body until the graphical front end lands: no entry is reported.
VOID NotifySetupEntry(VOID) {}
