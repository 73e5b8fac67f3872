// The state of a graphical setup session that every part of the front end
// reads: the screen, the pages the user returns to from dialogs, the form
// page shown, and what the session keeps of the variables at entry.  All of
// it lives for the driver's life and is set up anew by every session.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "engine/hii/HiiStrings.h"
#include "gui/props/PropertyTable.h"
#include "protocol/BoardVariableAccess.h"

// The resolution of the mode chosen at GUI start.
extern UINT32 ScreenWidth;
extern UINT32 ScreenHeight;
// Set once the session's forms are parsed and its pages built; cleared at
// teardown.
extern UINT8 FrontEndInitialised;
// A copy of every cached variable as it was at the first setup entry of the
// driver's life ({buffer, size} per variable-list entry; made once).
extern VARIABLE_CACHE_ENTRY *EntryVariableCopy;
extern UINTN EntryVariableCopyCount;
// Frees the copy (the driver's unload and tests).
VOID ReleaseEntryVariableCopy(VOID);
// The layout variant of the screens (byte 672 of the "Setup" store, read at
// front-end entry): it picks one of two property tables.
extern UINT8 SetupLayoutVariant;
// The black page shown before the first page and the boot menu.
extern GUI_NODE BlankPage;
// The top-level page dialogs return to and the item focused there.
extern GUI_NODE *CurrentMainPage;
extern GUI_NODE_ITEM *MainPageFocusItem;
// The Advanced Mode form page shown.
extern GUI_NODE *CurrentFormPage;
// The display language as the session began (and as the last save left
// it): leaving without saving restores it.
extern CHAR8 SavedDisplayLanguage[ENGINE_LANGUAGE_SIZE];
