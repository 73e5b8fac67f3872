// The driver's start-up: the image entry, the library constructors and
// destructors, the driver entry and the take-down of a browser session.
#pragma once

#include "Uefi.h"
#include "protocol/HiiConfigRouting.h"
#include "protocol/HiiDatabase.h"
#include "protocol/HiiFont.h"
#include "protocol/HiiImage.h"
#include "protocol/HiiString.h"

extern "C" EFI_STATUS EFIAPI _ModuleEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

EFI_STATUS ProcessLibraryConstructorList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
VOID ProcessLibraryDestructorList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Brings the engine up and publishes its protocols.  On failure nothing the
// entry registered is left behind.
EFI_STATUS SetupEngineEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Takes down the current browser session and the engine's forms state;
// answers Status unchanged so that an error path can return it directly.
EFI_STATUS CleanupSetupSession(EFI_STATUS Status);

// The system typefaces of the font host, in the order they were made.
#define TYPEFACE_REGISTRY_SLOTS 20
extern VOID **TypefaceRegistry;
extern UINTN TypefaceRegistryCount;

// The HII protocols as the library constructor located them (NULL: absent).
extern EFI_HII_STRING_PROTOCOL *gLibHiiString;
extern EFI_HII_DATABASE_PROTOCOL *gLibHiiDatabase;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL *gLibHiiConfigRouting;
extern EFI_HII_FONT_PROTOCOL *gLibHiiFont;
extern EFI_HII_IMAGE_PROTOCOL *gLibHiiImage;
