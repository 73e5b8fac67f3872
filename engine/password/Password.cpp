// Minimal bodies until the password handling lands: no prompt is shown and
// the text is left as it is.
#include "engine/password/Password.h"

BOOLEAN CheckBootPassword(VOID) { return FALSE; }
BOOLEAN CheckBootPasswordIfPending(VOID) { return FALSE; }
VOID CheckSetupPassword(VOID) {}
VOID EncodePassword(VOID *Buffer, UINTN Size) {}
