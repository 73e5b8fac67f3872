// One routine per extension point: each calls its hook with the engine's
// built-in default for that point.
#include "engine/boot/BootMenu.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Password.h"
#include "engine/post/PostKeys.h"
#include "frontend/post/PostScreenHooks.h"

VOID DrawPostScreenHook(VOID) { CallHook(HOOK_DRAW_POST_SCREEN, ShowPostLogo); }
BOOLEAN RunPostSecurityChecks(VOID) { return CallHookForFlag(HOOK_POST_SECURITY_CHECK, CheckBootPassword); }
VOID CheckSetupEntryHook(VOID) { CallHook(HOOK_SETUP_ENTRY_CHECK, CheckSetupPassword); }
VOID BeforeBootHook(VOID) { CallHook(HOOK_BEFORE_BOOT, EmptyHook); }
VOID EngineReadyHook(VOID) { CallHook(HOOK_ENGINE_READY, ResetPostMessageArea); }
VOID HandshakeStartHook(VOID) { CallHook(HOOK_HANDSHAKE_START, EmptyHook); }
UINT32 GetNavigationAction(const HOOK_KEY_RECORD *Key) {
  return CallHookForKey(HOOK_KEY_TO_ACTION, PostKeyToAction, Key);
}
VOID PollPostKeysHook(VOID *Object, UINTN Value) { CallHookWithArgs(HOOK_POLL_POST_KEYS, PollPostKeys, Object, Value); }
VOID BeforeLegacyBootHook(VOID) { CallHook(HOOK_BEFORE_LEGACY_BOOT, EmptyHook); }
VOID AfterLegacyBootHook(VOID) { CallHook(HOOK_AFTER_LEGACY_BOOT, EmptyHook); }
VOID BeforeEfiBootHook(VOID) { CallHook(HOOK_BEFORE_EFI_BOOT, ClosePostWaitTimer); }
VOID AfterEfiBootHook(VOID) { CallHook(HOOK_AFTER_EFI_BOOT, EmptyHook); }
VOID BootOptionsSavedHook(VOID) { CallHook(HOOK_BOOT_OPTIONS_SAVED, EmptyHook); }
VOID DefaultsLoadedHook(VOID) { CallHook(HOOK_DEFAULTS_LOADED, EmptyHook); }
VOID PostWaitIdleHook(VOID) { CallHook(HOOK_POST_WAIT_IDLE, EmptyHook); }
UINT64 ObjectQueryHook1(VOID *Object) { return CallHookForValue(HOOK_OBJECT_QUERY_1, NoOpSuccess, Object); }
UINT64 ObjectQueryHook2(VOID *Object) { return CallHookForValue(HOOK_OBJECT_QUERY_2, NoOpSuccess, Object); }
UINT64 ObjectQueryHook3(VOID *Object) { return CallHookForValue(HOOK_OBJECT_QUERY_3, NoOpSuccess, Object); }
UINT64 ObjectQueryHook4(VOID *Object) { return CallHookForValue(HOOK_OBJECT_QUERY_4, NoOpSuccess, Object); }
VOID EncodePasswordHook(VOID *Buffer, UINTN Size) { CallHookWithArgs(HOOK_ENCODE_PASSWORD, EncodePassword, Buffer, Size); }
UINT64 GetControlColors(UINT8 **Targets) { return CallHookForColors(HOOK_GET_CONTROL_COLORS, GetEngineColors, Targets); }
VOID UnhandledKeyHook(VOID) { CallHook(HOOK_UNHANDLED_KEY, EmptyHook); }
VOID SnapshotRestoredHook(VOID) { CallHook(HOOK_SNAPSHOT_RESTORED, EmptyHook); }
VOID DefaultOrdersLoadedHook(VOID) { CallHook(HOOK_DEFAULT_ORDERS_LOADED, EmptyHook); }
VOID ChangesDiscardedHook(VOID) { CallHook(HOOK_CHANGES_DISCARDED, EmptyHook); }
VOID ValueChangedHook(VOID) { CallHook(HOOK_VALUE_CHANGED, EmptyHook); }
VOID ShowBootMenuHook(VOID) { CallHook(HOOK_BOOT_MENU, ShowTextBootMenu); }
VOID BootMenuSelectedHook(VOID) { CallHook(HOOK_BOOT_MENU_SELECTED, BootFromBootMenu); }
VOID LoadDefaultsHook(VOID *Object, UINTN Value) { CallHookWithArgs(HOOK_LOAD_DEFAULTS, RunLoadDefaults, Object, Value); }
VOID BeforeResetHook(VOID) { CallHook(HOOK_BEFORE_RESET, EmptyHook); }
UINT32 GetMouseAction(VOID *PointerEvent) {
  return (UINT32)CallHookForValue(HOOK_MOUSE_TO_ACTION, PointerEventToAction, PointerEvent);
}
VOID BootManagerBootHook(VOID) { CallHook(HOOK_BOOT_MANAGER_BOOT, EmptyHook); }
VOID PostScreenReadyHook(VOID) { CallHook(HOOK_POST_SCREEN_READY, EmptyHook); }
VOID PageFixupsHook(VOID) { CallHook(HOOK_PAGE_FIXUPS, ApplyPageFixups); }
VOID GraphicsReinitHook(VOID) { CallHook(HOOK_GRAPHICS_REINIT, EmptyHook); }
VOID ReservedHook24(VOID *Object, UINTN Value) { CallHookWithArgs(HOOK_RESERVED_24, EmptyHook, Object, Value); }
VOID LeaveQuietBootHook(VOID) { CallHook(HOOK_LEAVE_QUIET_BOOT, EmptyHook); }
VOID SetupEnterHook(VOID) { CallHook(HOOK_SETUP_ENTER, EmptyHook); }
VOID ReservedHook27(VOID) { CallHook(HOOK_RESERVED_27, EmptyHook); }
