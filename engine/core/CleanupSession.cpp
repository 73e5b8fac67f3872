#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "browser/ui/UiObject.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "protocol/SimpleTextOut.h"

/**
  Takes down the current browser session and the engine's forms state: the
  text-mode application (only stopped when this session is nested in
  another), the refresh events, the controls' FORM_CLOSE callbacks, the
  variable cache, the tables built from HII and the glyph-width table; then
  resets the text console.

  @param Status  answered unchanged.
**/
EFI_STATUS CleanupSetupSession(EFI_STATUS Status) {
  if (HandshakeDepth > 2) {
    if (gApplication != NULL) {
      gApplication->Exit = 1;
    }
  } else if (gApplication != NULL) {
    gApplication->Object.Methods->Destroy(&gApplication->Object, TRUE);
    gApplication = NULL;
  }

  CloseRefreshEvents();

  SendActionToAllControls(ENGINE_ACTION_FORM_CLOSE);

  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  // The defaults caches share the count: it stays as long as they do.
  if (gStdDefaultsCache == NULL && gMfgDefaultsCache == NULL) {
    gVariableCacheCount = 0;
  }

  FreeFormsetTables();

  FreeGlyphWidthTable();

  if (gST->ConOut != NULL) {
    gST->ConOut->Reset(gST->ConOut, FALSE);
    gST->ConOut->ClearScreen(gST->ConOut);
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  }
  return Status;
}
