// The cache of the variables behind the forms, indexed like the variable
// list: the current values as edited, the manufacturing and standard
// defaults, and a copy of the variables as last read from NVRAM.  Values
// are read and written by variable index, offset and width; nothing reaches
// NVRAM before a save but the language variable, which is written through.
//
// The three session arrays (current, standard, manufacturing) always have
// gVariableCacheCount entries; the NVRAM copy has its own count.  Board
// drivers receive the array pointer of gVariableCache: it stays valid only
// until the next rebuild (a discard, a formset added at run time).
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

// The engine's own variables at fixed positions of the variable list.
#define VARIABLE_INDEX_LANGUAGE 1
#define VARIABLE_INDEX_TIMEOUT 2
#define VARIABLE_INDEX_SNAPSHOT 3
#define VARIABLE_INDEX_ENGINE_STORE 5
#define VARIABLE_INDEX_HDD_SECURITY 6
#define VARIABLE_INDEX_BOOT_ORDER 7
#define VARIABLE_INDEX_LEGACY_DEV_ORDER 8
#define VARIABLE_INDEX_BOOT_OPTION_COUNT 11
#define VARIABLE_INDEX_BOOT_MANAGER_COUNT 12
#define VARIABLE_INDEX_LEGACY_GROUP_COUNT 15
#define VARIABLE_INDEX_DYNAMIC_PAGE_COUNT 18
#define VARIABLE_INDEX_DRIVER_OPTION_COUNT 22
#define VARIABLE_INDEX_DRIVER_ORDER 23

// The engine store: two 40-byte encoded passwords, then the quiet-boot byte.
#define ENGINE_STORE_SIZE 81
#define ENGINE_STORE_PASSWORD_BYTES 80

// The varstore id of the variable that marks a reset request.
#define VARSTORE_ID_RESET_MARKER 0xF017

// No cached variable grows beyond this (IFR varstores are far smaller).
#define VARIABLE_CACHE_MAX_SIZE 0x10000

extern VARIABLE_CACHE_ENTRY *gVariableCache;
extern VARIABLE_CACHE_ENTRY *gMfgDefaultsCache;
extern VARIABLE_CACHE_ENTRY *gStdDefaultsCache;
extern VARIABLE_CACHE_ENTRY *gNvramVariableCopy;
extern UINTN gVariableCacheCount;
extern UINTN gNvramVariableCopyCount;
// Set when an ordinary variable changed through SetVariableValue.
extern UINT8 VariableChangedFlag;

// ---- The cache ----------------------------------------------------------------------
// (Re)builds gVariableCache from the NVRAM copy; an entry NVRAM does not hold
// takes the entry of Defaults (or stays empty without defaults).
EFI_STATUS BuildVariableCache(VARIABLE_CACHE_ENTRY *Defaults);
// Frees every entry's data and the array of a cache; clears the holder.
VOID FreeVariableCacheArray(VARIABLE_CACHE_ENTRY **Cache, UINTN Count);
// Grows the session arrays that exist to Count entries (new entries empty).
EFI_STATUS ResizeVariableCaches(UINTN Count);
// Both defaults arrays made afresh with one empty entry per variable.
EFI_STATUS AllocateDefaultsCaches(VOID);
// A new array (in *Cache) duplicated from the NVRAM copy, which is read
// first when it is missing, stale or taken before setup started.
EFI_STATUS ReadNvramCopy(VARIABLE_CACHE_ENTRY **Cache);
VOID FreeNvramCopy(VOID);
// Replaces one entry by a fresh read; a read that yields nothing leaves it.
VOID ReloadVariableCacheEntry(VARIABLE_CACHE_ENTRY *Entry, UINT32 Index);
VOID ReloadCachedVariable(UINT32 Index);
// A copy of at most *Size bytes of the current entry (0 or more than the
// entry: all of it); the caller frees it.
VOID *GetCachedVariableCopy(UINT32 Index, UINT64 *Size);
VOID *ReadCachedOrStoredVariable(UINT32 Index, UINT64 *Size);
// The first variable whose varstore id is 0xF017, or NULL.
VARIABLE_INFO *FindVariableF017(UINT32 *Index);
// After a formset added variables at run time: the new entries and the
// defaults of the formset's pages.
EFI_STATUS GrowVariableCache(EFI_HII_HANDLE HiiHandle, UINTN PreviousCount);
VOID ApplyAddedPageDefaults(PAGE_INFO *Page, UINTN PreviousCount);
// Writes a control's manufacturing and standard defaults into the two
// defaults caches at its question's offset; FALSE (nothing written) for a
// control without defaults or question, and for the language and the two
// orders, which take none.  *Offset receives the question's offset.
BOOLEAN WriteControlFormDefaults(CONTROL_INFO *Control, UINT32 *Offset);
// Before the form defaults of every control are written: each entry of both
// defaults caches grows once to the furthest byte they reach, as the writes
// would make it one control at a time.  Without memory, the writes grow the
// entries themselves.
VOID ReserveFormDefaults(VOID);
// Runs Visit for every control of every page with a live handle, each page
// the engine's current page while its controls are visited.
typedef VOID (*LIVE_CONTROL_VISITOR)(CONTROL_INFO *Control, VOID *Context);
VOID VisitLiveControls(LIVE_CONTROL_VISITOR Visit, VOID *Context);
// The set-up of forms and caches for a setup session started by the
// handshake.
EFI_STATUS PrepareSetupTables(VOID);

// ---- Access by variable index -----------------------------------------------------------
// A new pool buffer with the variable's stored value (NULL when there is
// none); Size receives its size.
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size);
// Writes a variable to its store and reloads its cache entry.
EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size);
// The same write, the cache entry left as it is (it may hold other edits).
EFI_STATUS StoreVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size);
// Raw read or write of Width bytes at Offset of entry Index of a cache
// array; a read past the stored size yields zeros, a write past it grows
// the entry.
EFI_STATUS AccessCacheValue(BOOLEAN Write, VARIABLE_CACHE_ENTRY *Cache, UINT32 Index, UINT32 Offset, UINT32 Width,
                            VOID *Buffer);
// Grows an entry to Size bytes, zeros after its data; an entry without data
// gets Size zeros.  An entry of Size or more is left alone.
EFI_STATUS GrowCacheEntry(VARIABLE_CACHE_ENTRY *Entry, UINT64 Size);
// Width bytes at Offset of variable Index from the current cache, or from
// the standard defaults when UseStandardDefaults is set or no current cache
// exists; the language variable answers its row number.
EFI_STATUS GetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, VOID *Buffer, BOOLEAN UseStandardDefaults);
// Writes Width bytes at Offset of variable Index into the current cache,
// with the conversions of the special indexes and the value-changed hook.
EFI_STATUS SetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Data);
// The converted value of a special index in a new *Buffer, with its offset
// and width; EFI_INVALID_PARAMETER for an ordinary index.
EFI_STATUS PrepareSpecialVariableValue(UINT32 Index, UINT32 *Offset, UINT32 *Width, const VOID *Value,
                                       UINT8 **Buffer);
// A new copy of the cached BootOrder (DriverOrder) with the position at
// *Offset set to Value; comes back with *Offset 0 and the whole width.
EFI_STATUS EditBootOrderSlot(UINT16 Value, UINT32 *Offset, UINT32 *Width, UINT8 **Buffer);
EFI_STATUS EditDriverOrderSlot(UINT16 Value, UINT32 *Offset, UINT32 *Width, UINT8 **Buffer);
