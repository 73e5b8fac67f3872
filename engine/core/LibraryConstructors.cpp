#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "gui/font/FontHost.h"

VOID **TypefaceRegistry;
UINTN TypefaceRegistryCount;

EFI_HII_STRING_PROTOCOL *gLibHiiString;
EFI_HII_DATABASE_PROTOCOL *gLibHiiDatabase;
EFI_HII_CONFIG_ROUTING_PROTOCOL *gLibHiiConfigRouting;
EFI_HII_FONT_PROTOCOL *gLibHiiFont;
EFI_HII_IMAGE_PROTOCOL *gLibHiiImage;

#define SCRATCH_POOL_SIZE 8192
#define RUNTIME_STATUS_RECORD_SIZE 32

// The once-only part of the destructors has run this many times.
static UINTN mDestructorRuns;

static VOID LocateLibraryProtocol(const EFI_GUID *Guid, VOID **Interface) {
  if (EFI_ERROR(gBS->LocateProtocol(Guid, NULL, Interface))) {
    *Interface = NULL;
  }
}

/**
  Sets the library's globals: the service tables, the typeface registry, the
  scratch pool (unless it exists), the hand-off block list, the runtime
  status record and the HII protocols.  Nothing here stops the start-up.
**/
EFI_STATUS ProcessLibraryConstructorList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gImageHandle = ImageHandle;
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;

  TypefaceRegistry = (VOID **)RtlZeroAlloc(TYPEFACE_REGISTRY_SLOTS * sizeof(VOID *));
  TypefaceRegistryCount = 0;

  if (gScratchPool == NULL) {
    EFI_STATUS Status = gBS->AllocatePool(EfiBootServicesData, SCRATCH_POOL_SIZE, &gScratchPool);
    if (EFI_ERROR(Status)) {
      gScratchPool = NULL;
      gScratchPoolStatus = Status;
      gRtlErrorNumber = RTL_ENOMEM;
    } else {
      gScratchPoolSize = SCRATCH_POOL_SIZE;
    }
  }

  gHobList = GetSystemConfigurationTable(&gEfiHobListGuid);

  if (EFI_ERROR(gBS->AllocatePool(EfiRuntimeServicesData, RUNTIME_STATUS_RECORD_SIZE, &gRuntimeStatusRecord))) {
    gRuntimeStatusRecord = NULL;
  }

  LocateLibraryProtocol(&gEfiHiiStringProtocolGuid, (VOID **)&gLibHiiString);
  LocateLibraryProtocol(&gEfiHiiDatabaseProtocolGuid, (VOID **)&gLibHiiDatabase);
  LocateLibraryProtocol(&gEfiHiiConfigRoutingProtocolGuid, (VOID **)&gLibHiiConfigRouting);
  LocateLibraryProtocol(&gEfiHiiFontProtocolGuid, (VOID **)&gLibHiiFont);
  LocateLibraryProtocol(&gEfiHiiImageProtocolGuid, (VOID **)&gLibHiiImage);
  return EFI_SUCCESS;
}

/**
  Releases the scratch pool; once per driver life also the font state of the
  graphics library: its cache, the registered typefaces, the registry and the
  family name list.  The runtime status record goes too: the image that would
  use it is being unloaded.
**/
VOID ProcessLibraryDestructorList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  if (gScratchPool != NULL) {
    gBS->FreePool(gScratchPool);
    gScratchPool = NULL;
    gScratchPoolSize = 0;
  }
  if (mDestructorRuns++ != 0) {
    return;
  }
  PurgeFontCache();
  if (TypefaceRegistry != NULL) {
    for (UINTN Index = 0; Index < TYPEFACE_REGISTRY_SLOTS; Index++) {
      if (TypefaceRegistry[Index] != NULL) {
        ReleaseTypeface(TypefaceRegistry[Index]);
        TypefaceRegistry[Index] = NULL;
      }
    }
    RtlFree(TypefaceRegistry);
    TypefaceRegistry = NULL;
    TypefaceRegistryCount = 0;
  }
  FreeFontNameList();
  if (gRuntimeStatusRecord != NULL) {
    gBS->FreePool(gRuntimeStatusRecord);
    gRuntimeStatusRecord = NULL;
  }
}
