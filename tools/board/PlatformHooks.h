// The board's platform setup hooks and security status items: the
// console-ready event group, another driver's POST key poll, the platform's
// request to enter setup, the count of boot-option saves, the CSM fix-up of
// the "Setup" store just before a save, the state of each Secure Boot key
// database and the TPM items of the security pages.
#pragma once

#include "Uefi.h"

// Setup bytes of the CSM fix-up and the TPM items.
#define SETUP_TPM_ENABLE_BYTE 75
#define SETUP_CSM_CHOICE_BYTE 630  // 0: automatic
#define SETUP_CSM_BYTES_FIRST 636  // to 640, set together with the CSM state

// The status of a key database in SecureVarPresent.
#define KEY_DATABASE_ABSENT 0
#define KEY_DATABASE_PRESENT 1
#define KEY_DATABASE_DEFAULT 2
#define KEY_DATABASE_DEFAULT_AND_MORE 3
#define KEY_DATABASE_CARRIED_CERTIFICATE 4
// dbx, dbt, dbr, db, KEK, PK.
#define KEY_DATABASE_COUNT 6

// The largest key database, and the smallest lists the walks accept.
#define KEY_DATABASE_MAX_SIZE 0x20000
#define SIGNATURE_LIST_MIN_SIZE 45
#define CERTIFICATE_LIST_MIN_SIZE 76

VOID ConInReadySignal(VOID);
VOID CallConsoleHook(VOID *Object, UINTN Value);
VOID CheckPlatformFlagHob(VOID *Object, UINTN Value);
VOID CountSettingsUpdate(VOID);
VOID SaveValuesListenerInstall(VOID);
VOID SecureBootKeyStatus(VOID);
VOID TpmSetupStatus(VOID);

// Checks a key database: every list of a known type, of 45 to 0x20000 bytes
// lying wholly inside the buffer, without a signature header, with
// signatures of at least 16 bytes (17 for certificates) that fit the list.
// *Count receives the number of whole signatures.  EFI_SECURITY_VIOLATION
// for anything else, a buffer above 0x20000 bytes included.
EFI_STATUS CountSignatureListEntries(const UINT8 *Buffer, UINTN Size, UINTN *Count);
