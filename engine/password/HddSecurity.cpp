// The drive list of the disk-security code and the freeze.
#include "engine/password/HddSecurity.h"

#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"

BOOLEAN HddFreezeDone;

/**
  Sends the freeze lock to every HddSecurityProtocol instance, even after
  one succeeded.  Nothing when a freeze was done already.

  @return EFI_SUCCESS once the drives are frozen; EFI_NOT_FOUND when no
          freeze succeeded (no drive, or all refused).
**/
EFI_STATUS EFIAPI FreezeHddSecurity(VOID) {
  if (HddFreezeDone) {
    return EFI_SUCCESS;
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gHddSecurityProtocolGuid, NULL, &Count, &Handles))) {
    return EFI_NOT_FOUND;
  }
  BOOLEAN Frozen = FALSE;
  for (UINTN Index = 0; Index < Count; Index++) {
    HDD_SECURITY_PROTOCOL *Drive = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gHddSecurityProtocolGuid, (VOID **)&Drive)) &&
        Drive != NULL && !EFI_ERROR(Drive->FreezeLock(Drive))) {
      Frozen = TRUE;
    }
  }
  DxeFreePool(Handles);
  if (!Frozen) {
    return EFI_NOT_FOUND;
  }
  HddFreezeDone = TRUE;
  return EFI_SUCCESS;
}
