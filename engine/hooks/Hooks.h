// The hook table: the engine's extension points.
//
// Each extension point has an identifier (0xFFFF0001 to 0xFFFF0027).  The
// table lists, per identifier, the functions that run when the engine reaches
// that point, in table order; the caller's built-in default runs only when the
// identifier is missing from the table, and an identifier listed with no
// implementations does nothing.  The table is fixed at build time.
//
// The table is typed: each entry names its call kind and the run of
// implementations in that kind's array, so a code address is never mistaken
// for an identifier.
#pragma once

#include "Uefi.h"
#include "protocol/SimpleTextIn.h"

#define HOOK_DRAW_POST_SCREEN 0xFFFF0001U
#define HOOK_POST_SECURITY_CHECK 0xFFFF0002U
#define HOOK_SETUP_ENTRY_CHECK 0xFFFF0003U
#define HOOK_BEFORE_BOOT 0xFFFF0004U
#define HOOK_ENGINE_READY 0xFFFF0005U
#define HOOK_HANDSHAKE_START 0xFFFF0006U
#define HOOK_KEY_TO_ACTION 0xFFFF0007U
#define HOOK_POLL_POST_KEYS 0xFFFF0008U
#define HOOK_BEFORE_LEGACY_BOOT 0xFFFF0009U
#define HOOK_AFTER_LEGACY_BOOT 0xFFFF000AU
#define HOOK_BEFORE_EFI_BOOT 0xFFFF000BU
#define HOOK_AFTER_EFI_BOOT 0xFFFF000CU
#define HOOK_BOOT_OPTIONS_SAVED 0xFFFF000DU
#define HOOK_DEFAULTS_LOADED 0xFFFF000EU
#define HOOK_POST_WAIT_IDLE 0xFFFF000FU
#define HOOK_OBJECT_QUERY_1 0xFFFF0010U
#define HOOK_OBJECT_QUERY_2 0xFFFF0011U
#define HOOK_OBJECT_QUERY_3 0xFFFF0012U
#define HOOK_OBJECT_QUERY_4 0xFFFF0013U
#define HOOK_ENCODE_PASSWORD 0xFFFF0014U
#define HOOK_GET_CONTROL_COLORS 0xFFFF0015U
#define HOOK_UNHANDLED_KEY 0xFFFF0016U
#define HOOK_SNAPSHOT_RESTORED 0xFFFF0017U
#define HOOK_DEFAULT_ORDERS_LOADED 0xFFFF0018U
#define HOOK_CHANGES_DISCARDED 0xFFFF0019U
#define HOOK_VALUE_CHANGED 0xFFFF001AU
#define HOOK_BOOT_MENU 0xFFFF001BU
#define HOOK_BOOT_MENU_SELECTED 0xFFFF001CU
#define HOOK_LOAD_DEFAULTS 0xFFFF001DU
#define HOOK_BEFORE_RESET 0xFFFF001EU
#define HOOK_MOUSE_TO_ACTION 0xFFFF001FU
#define HOOK_BOOT_MANAGER_BOOT 0xFFFF0020U
#define HOOK_POST_SCREEN_READY 0xFFFF0021U
#define HOOK_PAGE_FIXUPS 0xFFFF0022U
#define HOOK_GRAPHICS_REINIT 0xFFFF0023U
#define HOOK_RESERVED_24 0xFFFF0024U
#define HOOK_LEAVE_QUIET_BOOT 0xFFFF0025U
#define HOOK_SETUP_ENTER 0xFFFF0026U
#define HOOK_RESERVED_27 0xFFFF0027U
// The closing entry of the table.
#define HOOK_TABLE_END 0xFFFF0000U

// The key record of the key hooks: the standard key data (scan code, Unicode
// character, shift state, toggle state) followed by the platform's extension,
// 20 bytes in all, passed by value and copied afresh for each implementation.
#pragma pack(push, 1)
struct HOOK_KEY_RECORD {
  EFI_KEY_DATA Key;
  UINT8 Extension[8];
};
#pragma pack(pop)
static_assert(sizeof(HOOK_KEY_RECORD) == 20, "key record layout");

// Number of colour and attribute targets of HOOK_GET_CONTROL_COLORS.
#define HOOK_COLOR_TARGETS 15

// One function type per call kind.
typedef VOID (*HOOK_PROC)(VOID);                                  // none
typedef VOID (*HOOK_OBJECT_VALUE_PROC)(VOID *Object, UINTN Value);  // (object, value)
typedef UINT64 (*HOOK_QUERY_PROC)(VOID *Object);                  // query
typedef BOOLEAN (*HOOK_FLAG_PROC)(VOID);                          // boolean-or
typedef UINT32 (*HOOK_KEY_PROC)(HOOK_KEY_RECORD Key);             // key
typedef UINT64 (*HOOK_COLORS_PROC)(UINT8 **Targets);              // colours

enum HOOK_KIND : UINT8 {
  HookKindNone,
  HookKindObjectValue,
  HookKindQuery,
  HookKindFlag,
  HookKindKey,
  HookKindColors,
};

struct HOOK_ENTRY {
  UINT32 Id;
  HOOK_KIND Kind;
  // The name of the engine routine that stands for this extension point.
  const CHAR8 *Wrapper;
  // The implementations: Count entries from First in the kind's array.
  UINT16 First;
  UINT16 Count;
};

struct HOOK_TABLE {
  const HOOK_ENTRY *Entries;
  UINTN EntryCount;
  const HOOK_PROC *None;
  const HOOK_OBJECT_VALUE_PROC *ObjectValue;
  const HOOK_QUERY_PROC *Query;
  const HOOK_FLAG_PROC *Flag;
  const HOOK_KEY_PROC *Key;
  const HOOK_COLORS_PROC *Colors;
};

// The board's table, and the table the dispatch reads (the board's, unless a
// test selected another).
extern const HOOK_TABLE HookTable;
const HOOK_TABLE *SelectHookTable(const HOOK_TABLE *Table);

// Finds the entry of HookId.  Answers NULL when the identifier is absent;
// otherwise First and Last index the implementations in the kind's array
// (Last = First - 1 when the entry lists none).
const HOOK_ENTRY *FindHookList(UINT32 HookId, INTN *First, INTN *Last);

// Dispatch.  Each runs the listed implementations in order, or the default
// when the identifier is absent.
VOID CallHook(UINT32 HookId, HOOK_PROC Default);
VOID CallHookWithArgs(UINT32 HookId, HOOK_OBJECT_VALUE_PROC Default, VOID *Object, UINTN Value);
// The last implementation's result; 0 when the entry lists none.
UINT64 CallHookForValue(UINT32 HookId, HOOK_QUERY_PROC Default, VOID *Object);
BOOLEAN CallHookForFlag(UINT32 HookId, HOOK_FLAG_PROC Default);
UINT32 CallHookForKey(UINT32 HookId, HOOK_KEY_PROC Default, const HOOK_KEY_RECORD *Key);
UINT64 CallHookForColors(UINT32 HookId, HOOK_COLORS_PROC Default, UINT8 **Targets);

// The placeholder implementation and default of most hooks.
VOID EmptyHook(VOID);
VOID EmptyHook(VOID *Object, UINTN Value);
// The query placeholder: answers 0.
UINT64 NoOpSuccess(VOID *Object);

// The wrappers, one per extension point.  Most call sites call CallHook with
// the identifier directly; these four are called by name.
BOOLEAN RunPostSecurityChecks(VOID);
UINT32 GetNavigationAction(const HOOK_KEY_RECORD *Key);
UINT64 GetControlColors(UINT8 **Targets);
UINT32 GetMouseAction(VOID *PointerEvent);

VOID DrawPostScreenHook(VOID);
VOID CheckSetupEntryHook(VOID);
VOID BeforeBootHook(VOID);
VOID EngineReadyHook(VOID);
VOID HandshakeStartHook(VOID);
VOID PollPostKeysHook(VOID *Object, UINTN Value);
VOID BeforeLegacyBootHook(VOID);
VOID AfterLegacyBootHook(VOID);
VOID BeforeEfiBootHook(VOID);
VOID AfterEfiBootHook(VOID);
VOID BootOptionsSavedHook(VOID);
VOID DefaultsLoadedHook(VOID);
VOID PostWaitIdleHook(VOID);
UINT64 ObjectQueryHook1(VOID *Object);
UINT64 ObjectQueryHook2(VOID *Object);
UINT64 ObjectQueryHook3(VOID *Object);
UINT64 ObjectQueryHook4(VOID *Object);
VOID EncodePasswordHook(VOID *Buffer, UINTN Size);
VOID UnhandledKeyHook(VOID);
VOID SnapshotRestoredHook(VOID);
VOID DefaultOrdersLoadedHook(VOID);
VOID ChangesDiscardedHook(VOID);
VOID ValueChangedHook(VOID);
VOID ShowBootMenuHook(VOID);
VOID BootMenuSelectedHook(VOID);
VOID LoadDefaultsHook(VOID *Object, UINTN Value);
VOID BeforeResetHook(VOID);
VOID BootManagerBootHook(VOID);
VOID PostScreenReadyHook(VOID);
VOID PageFixupsHook(VOID);
VOID GraphicsReinitHook(VOID);
VOID ReservedHook24(VOID *Object, UINTN Value);
VOID LeaveQuietBootHook(VOID);
VOID SetupEnterHook(VOID);
VOID ReservedHook27(VOID);
