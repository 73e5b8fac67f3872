// The operations that end or reset an editing session on the variable
// cache: save (every cached variable back to its store, the boot and driver
// orders back into Boot####/Driver#### attributes and the order variables),
// discard (the cache rebuilt from NVRAM) and load defaults.  Each signals a
// named event for other drivers and runs its hook.
#pragma once

#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

struct MESSAGE_TEXT_RECORD;

inline constexpr EFI_GUID gSaveValuesEventGuid = {
    0xF7AE935C, 0xE0CF, 0x42C6, {0xA6, 0x34, 0xE9, 0x2D, 0x73, 0xAE, 0xB1, 0x07}};
inline constexpr EFI_GUID gBootOrderChangedEventGuid = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};
inline constexpr EFI_GUID gDriverOrderChangedEventGuid = {
    0xD84BEFF0, 0x159A, 0x4B60, {0x9A, 0xB9, 0xAC, 0x5C, 0x47, 0x4B, 0xD3, 0xB1}};
inline constexpr EFI_GUID gDiscardValuesEventGuid = {
    0xAD138458, 0xC1BF, 0x4D2A, {0xA8, 0x06, 0x6D, 0xFD, 0xA0, 0x04, 0x02, 0x4F}};
inline constexpr EFI_GUID gLoadDefaultsEventGuid = {
    0x855FBEB3, 0x0535, 0x4A69, {0x9B, 0x6C, 0x2A, 0x90, 0xE5, 0x73, 0x97, 0x07}};

// Values were saved earlier in this session (set by the save paths of the
// front end and by SaveAndReset); a discard then keeps ResetRequiredFlag.
extern UINT8 ValuesSavedFlag;

// The question whose driver default callback and copy are never run.
#define LOAD_DEFAULTS_SKIPPED_QUESTION 0x3812

// Writes every cached variable back.  A failed write does not stop the
// others; the first failure is returned and shown to the user.
//   EFI_SUCCESS; EFI_ABORTED when a NO_SUBMIT_IF condition holds (nothing
//   written, nothing signalled); the first failing write's status.
EFI_STATUS SaveAllVariables(VOID);
// Writes LegacyDevOrder (disabled devices as index | 0xFF00) and
// DisabledDevs from the cached groups; the cache keeps its markers.
EFI_STATUS SaveLegacyDevOrder(VARIABLE_CACHE_ENTRY *Entry);
// Rebuilds the cache from NVRAM (after record 0's yes/no box when ConfirmFirst
// is set).  EFI_ABORTED when the answer is not Yes, EFI_DEVICE_ERROR when
// the box cannot be shown.
EFI_STATUS DiscardChanges(BOOLEAN ConfirmFirst);
// Copies the default of every eligible control from Defaults into the cache
// (after Record's yes/no box when given).  EFI_ABORTED when declined.
EFI_STATUS LoadDefaults(VARIABLE_CACHE_ENTRY *Defaults, const MESSAGE_TEXT_RECORD *Record);

// Text-mode variants.
BOOLEAN SaveChanges(const MESSAGE_TEXT_RECORD *Record);
BOOLEAN SaveAndReset(VOID);
// 1 in the low byte: leave the page loop; 0: stay.
UINTN DiscardAndExit(VOID);
