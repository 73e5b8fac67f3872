/*
 * Turns the one-byte flag stored before a restart into a request to enter setup.
 */
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "guid/BoardVariables.h"
#include "tools/erase/SecureErase.h"

VOID SecureEraseCheckRequest(VOID) {
  UINT8 Request = 0;
  UINTN Size = sizeof(Request);
  // A missing variable, or one longer than a byte (EFI_BUFFER_TOO_SMALL), counts as no request.
  if (!EFI_ERROR(gRT->GetVariable(u"SecureErase", &gSecureEraseGuid, NULL, &Size, &Request)) && Request != 0) {
    EnterSetupRequest = 1;
  }
}
