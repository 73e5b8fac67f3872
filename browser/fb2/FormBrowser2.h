// The engine's EFI_FORM_BROWSER2_PROTOCOL.
#pragma once

#include "protocol/FormBrowser2.h"

extern EFI_FORM_BROWSER2_PROTOCOL gEngineFormBrowser2;

// While SendForm runs: the handles it was given and the formset GUID it
// asked for (NULL when none was named); NULL and 0 otherwise.
extern EFI_HII_HANDLE *SendFormHandles;
extern UINTN SendFormHandleCount;
extern const EFI_GUID *SendFormFormsetGuid;

// A Form Browser2 that another driver installed, as it was removed.
struct REMOVED_FORM_BROWSER {
  EFI_HANDLE Handle;
  VOID *Interface;
};

// Uninstalls the first Form Browser2 found; Removed (optional) receives its
// handle and interface so that a failed start-up can put it back.
VOID RemoveForeignFormBrowser(REMOVED_FORM_BROWSER *Removed);
// Reinstalls a browser removed by RemoveForeignFormBrowser.
VOID RestoreForeignFormBrowser(const REMOVED_FORM_BROWSER *Removed);
