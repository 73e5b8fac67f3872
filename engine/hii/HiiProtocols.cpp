// The HII protocol pointers of the engine.
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

EFI_HII_FONT_PROTOCOL *gHiiFont = NULL;
EFI_HII_DATABASE_PROTOCOL *gHiiDatabase = NULL;
EFI_HII_STRING_PROTOCOL *gHiiString = NULL;
EFI_HII_CONFIG_ROUTING_PROTOCOL *gHiiConfigRouting = NULL;

/**
  Locates the HII Font, Database and String protocols, in that order, and,
  until it has once been found, the Config Routing protocol.  A protocol not
  found leaves its pointer NULL.

  @return the first failure of the three; else the Config Routing status
          while it has not been found, EFI_SUCCESS once it has.
**/
EFI_STATUS LocateHiiProtocols(VOID) {
  EFI_STATUS Status = gBS->LocateProtocol(&gEfiHiiFontProtocolGuid, NULL, (VOID **)&gHiiFont);
  if (EFI_ERROR(Status)) {
    gHiiFont = NULL;
    return Status;
  }
  Status = gBS->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, NULL, (VOID **)&gHiiDatabase);
  if (EFI_ERROR(Status)) {
    gHiiDatabase = NULL;
    return Status;
  }
  Status = gBS->LocateProtocol(&gEfiHiiStringProtocolGuid, NULL, (VOID **)&gHiiString);
  if (EFI_ERROR(Status)) {
    gHiiString = NULL;
    return Status;
  }
  if (gHiiConfigRouting != NULL) {
    return EFI_SUCCESS;
  }
  Status = gBS->LocateProtocol(&gEfiHiiConfigRoutingProtocolGuid, NULL, (VOID **)&gHiiConfigRouting);
  if (EFI_ERROR(Status)) {
    gHiiConfigRouting = NULL;
  }
  return Status;
}
