// The engine's own hook implementations and the glue around the POST screen,
// the boot launch and the text screens.
#pragma once

#include "Uefi.h"

#define EFI_OS_INDICATIONS_BOOT_TO_FW_UI 0x0000000000000001ULL

VOID ResetPostMessageArea(VOID);
EFI_STATUS HandleOsIndications(VOID);
BOOLEAN WatchHddSecurityInit(VOID);
VOID SelectVideoModeFromEdid(VOID);
VOID DeleteLastBootVariable(VOID);
VOID ClosePostWaitTimer(VOID);
UINT64 GetEngineColors(UINT8 **Targets);
VOID MarkBootMenuUsed(VOID);
VOID RunLoadDefaults(VOID *Object, UINTN Value);
VOID DisableDriveSettingsPreservation(VOID);
VOID ApplyPageFixups(VOID);
// The raw section of FileGuid from the first of the volumes in Handles that
// has it (pool memory, freed by the caller); the handle buffer is freed.
EFI_STATUS ReadFvRawSection(const EFI_GUID *FileGuid, VOID **Buffer, UINTN *Size, UINTN HandleCount,
                            EFI_HANDLE *Handles);

// Puts the engine version (2, 0x17, 0x1246) and the build year into own
// strings 11 and 10 in every language of the language table.
VOID FormatSignOnStrings(VOID);
#define ENGINE_VERSION_MAJOR 2
#define ENGINE_VERSION_MINOR 0x17
#define ENGINE_VERSION_BUILD 0x1246
#define ENGINE_BUILD_YEAR 0x2023

// The boot-wait timer that the boot loop and the setup entry close.
extern EFI_EVENT PostWaitTimer;
// The engine colour set.
extern UINT8 EngineColorSet[15];
