// The board's hook table: every identifier from 0xFFFF0001 to 0xFFFF0027 is
// present, so the callers' defaults never run; where the engine's own
// behaviour is wanted it is listed, usually first.  Placeholders (EmptyHook)
// keep their places: they are part of the order.
#include "engine/boot/BootMenu.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Password.h"
#include "engine/post/PostKeys.h"
#include "frontend/boot/BootDriveNames.h"
#include "frontend/post/PostScreenHooks.h"
#include "frontend/setup/EngineMethodPatches.h"
#include "tools/board/BoardHooks.h"
#include "tools/board/HardwareHelpers.h"
#include "tools/board/PlatformHooks.h"

// Implementations of the kind "none", entry after entry.
static const HOOK_PROC mNoneProcs[] = {
    // 0   HOOK_DRAW_POST_SCREEN
    ShowPostLogo, PendingResetCheck, ShowPostUhdImage, ShowPostOcGainBanner, ShowPostOcGainTens,
    ShowPostOcGainUnits, ShowPostOcGainPercent, ConInReadySignal,
    // 8   HOOK_SETUP_ENTRY_CHECK
    CheckSetupPassword, DecorateBootDriveNames,
    // 10  HOOK_BEFORE_BOOT
    EmptyHook,
    // 11  HOOK_ENGINE_READY
    ResetPostMessageArea, InstallPostHotKeyState,
    // 13  HOOK_HANDSHAKE_START
    EmptyHook,
    // 14  HOOK_BEFORE_LEGACY_BOOT
    EmptyHook, SelectVideoModeFromEdid, ClearLegacyRsdpCopy,
    // 17  HOOK_AFTER_LEGACY_BOOT
    DeleteLastBootVariable, EmptyHook, RetryLegacyGroupBoot,
    // 20  HOOK_BEFORE_EFI_BOOT
    ClosePostWaitTimer, SelectVideoModeFromEdid, CopyTablesToLegacyRegion, CallEfiBootHookBefore,
    // 24  HOOK_AFTER_EFI_BOOT
    EmptyHook, CallEfiBootHookAfter,
    // 26  HOOK_BOOT_OPTIONS_SAVED
    EmptyHook, CountSettingsUpdate,
    // 28  HOOK_DEFAULTS_LOADED
    EmptyHook, SecureBootKeyStatus, TpmSetupStatus,
    // 31  HOOK_POST_WAIT_IDLE
    EmptyHook,
    // 32  HOOK_UNHANDLED_KEY
    EmptyHook,
    // 33  HOOK_SNAPSHOT_RESTORED
    EmptyHook,
    // 34  HOOK_DEFAULT_ORDERS_LOADED
    EmptyHook,
    // 35  HOOK_CHANGES_DISCARDED
    EmptyHook, SecureBootKeyStatus,
    // 37  HOOK_VALUE_CHANGED
    EmptyHook,
    // 38  HOOK_BOOT_MENU
    ShowBootMenuPopup,
    // 39  HOOK_BOOT_MENU_SELECTED
    MarkBootMenuUsed,
    // 40  HOOK_BEFORE_RESET
    ClearCmosBank2Flag, AmdSetupResetCheck, EmptyHook, DisableDriveSettingsPreservation,
    // 44  HOOK_BOOT_MANAGER_BOOT
    EmptyHook,
    // 45  HOOK_POST_SCREEN_READY
    EmptyHook,
    // 46  HOOK_PAGE_FIXUPS
    ApplyPageFixups, PatchEngineControlMethods, TakeAmdSetupSnapshot,
    // 49  HOOK_GRAPHICS_REINIT
    EmptyHook, ConInReadySignal,
    // 51  HOOK_LEAVE_QUIET_BOOT
    EmptyHook,
    // 52  HOOK_SETUP_ENTER
    EmptyHook, EmptyHook, SaveValuesListenerInstall, InstallBoardVariableAccess,
    // 56  the closing entry
    EmptyHook,
};

static const HOOK_OBJECT_VALUE_PROC mObjectValueProcs[] = {
    // 0  HOOK_POLL_POST_KEYS
    CallConsoleHook, PollPostKeys, CheckPlatformFlagHob,
    // 3  HOOK_ENCODE_PASSWORD
    EncodePassword,
    // 4  HOOK_LOAD_DEFAULTS
    RunLoadDefaults,
    // 5  HOOK_RESERVED_24
    EmptyHook,
};

static const HOOK_QUERY_PROC mQueryProcs[] = {
    // 0..3  HOOK_OBJECT_QUERY_1 to 4
    NoOpSuccess, NoOpSuccess, NoOpSuccess, NoOpSuccess,
    // 4  HOOK_MOUSE_TO_ACTION
    PointerEventToAction,
};

static const HOOK_FLAG_PROC mFlagProcs[] = {
    // 0  HOOK_POST_SECURITY_CHECK
    CheckBootPasswordIfPending, WatchHddSecurityInit,
};

static const HOOK_KEY_PROC mKeyProcs[] = {
    // 0  HOOK_KEY_TO_ACTION
    PostKeyToAction,
};

static const HOOK_COLORS_PROC mColorsProcs[] = {
    // 0  HOOK_GET_CONTROL_COLORS
    GetEngineColors,
};

#define W(Routine) #Routine

static const HOOK_ENTRY mHookEntries[] = {
    {HOOK_DRAW_POST_SCREEN, HookKindNone, W(DrawPostScreenHook), 0, 8},
    {HOOK_POST_SECURITY_CHECK, HookKindFlag, W(RunPostSecurityChecks), 0, 2},
    {HOOK_SETUP_ENTRY_CHECK, HookKindNone, W(CheckSetupEntryHook), 8, 2},
    {HOOK_BEFORE_BOOT, HookKindNone, W(BeforeBootHook), 10, 1},
    {HOOK_ENGINE_READY, HookKindNone, W(EngineReadyHook), 11, 2},
    {HOOK_HANDSHAKE_START, HookKindNone, W(HandshakeStartHook), 13, 1},
    {HOOK_KEY_TO_ACTION, HookKindKey, W(GetNavigationAction), 0, 1},
    {HOOK_POLL_POST_KEYS, HookKindObjectValue, W(PollPostKeysHook), 0, 3},
    {HOOK_BEFORE_LEGACY_BOOT, HookKindNone, W(BeforeLegacyBootHook), 14, 3},
    {HOOK_AFTER_LEGACY_BOOT, HookKindNone, W(AfterLegacyBootHook), 17, 3},
    {HOOK_BEFORE_EFI_BOOT, HookKindNone, W(BeforeEfiBootHook), 20, 4},
    {HOOK_AFTER_EFI_BOOT, HookKindNone, W(AfterEfiBootHook), 24, 2},
    {HOOK_BOOT_OPTIONS_SAVED, HookKindNone, W(BootOptionsSavedHook), 26, 2},
    {HOOK_DEFAULTS_LOADED, HookKindNone, W(DefaultsLoadedHook), 28, 3},
    {HOOK_POST_WAIT_IDLE, HookKindNone, W(PostWaitIdleHook), 31, 1},
    {HOOK_OBJECT_QUERY_1, HookKindQuery, W(ObjectQueryHook1), 0, 1},
    {HOOK_OBJECT_QUERY_2, HookKindQuery, W(ObjectQueryHook2), 1, 1},
    {HOOK_OBJECT_QUERY_3, HookKindQuery, W(ObjectQueryHook3), 2, 1},
    {HOOK_OBJECT_QUERY_4, HookKindQuery, W(ObjectQueryHook4), 3, 1},
    {HOOK_ENCODE_PASSWORD, HookKindObjectValue, W(EncodePasswordHook), 3, 1},
    {HOOK_GET_CONTROL_COLORS, HookKindColors, W(GetControlColors), 0, 1},
    {HOOK_UNHANDLED_KEY, HookKindNone, W(UnhandledKeyHook), 32, 1},
    {HOOK_SNAPSHOT_RESTORED, HookKindNone, W(SnapshotRestoredHook), 33, 1},
    {HOOK_DEFAULT_ORDERS_LOADED, HookKindNone, W(DefaultOrdersLoadedHook), 34, 1},
    {HOOK_CHANGES_DISCARDED, HookKindNone, W(ChangesDiscardedHook), 35, 2},
    {HOOK_VALUE_CHANGED, HookKindNone, W(ValueChangedHook), 37, 1},
    {HOOK_BOOT_MENU, HookKindNone, W(ShowBootMenuHook), 38, 1},
    {HOOK_BOOT_MENU_SELECTED, HookKindNone, W(BootMenuSelectedHook), 39, 1},
    {HOOK_LOAD_DEFAULTS, HookKindObjectValue, W(LoadDefaultsHook), 4, 1},
    {HOOK_BEFORE_RESET, HookKindNone, W(BeforeResetHook), 40, 4},
    {HOOK_MOUSE_TO_ACTION, HookKindQuery, W(GetMouseAction), 4, 1},
    {HOOK_BOOT_MANAGER_BOOT, HookKindNone, W(BootManagerBootHook), 44, 1},
    {HOOK_POST_SCREEN_READY, HookKindNone, W(PostScreenReadyHook), 45, 1},
    {HOOK_PAGE_FIXUPS, HookKindNone, W(PageFixupsHook), 46, 3},
    {HOOK_GRAPHICS_REINIT, HookKindNone, W(GraphicsReinitHook), 49, 2},
    {HOOK_RESERVED_24, HookKindObjectValue, W(ReservedHook24), 5, 1},
    {HOOK_LEAVE_QUIET_BOOT, HookKindNone, W(LeaveQuietBootHook), 51, 1},
    {HOOK_SETUP_ENTER, HookKindNone, W(SetupEnterHook), 52, 4},
    {HOOK_RESERVED_27, HookKindNone, W(ReservedHook27), 56, 0},
    {HOOK_TABLE_END, HookKindNone, W(EmptyHook), 56, 1},
};

const HOOK_TABLE HookTable = {
    mHookEntries,     ARRAY_SIZE(mHookEntries), mNoneProcs, mObjectValueProcs, mQueryProcs, mFlagProcs,
    mKeyProcs,        mColorsProcs,
};
