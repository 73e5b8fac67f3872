// The hook dispatch: defaults only for missing identifiers, implementations in
// table order (placeholders included), the call kinds' results, and the
// board's table itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

std::vector<std::string> gCalls;
std::vector<std::pair<VOID *, UINTN>> gArgs;

VOID SpyA(VOID) { gCalls.push_back("A"); }
VOID SpyB(VOID) { gCalls.push_back("B"); }
VOID SpyDefault(VOID) { gCalls.push_back("default"); }
VOID SpyPlaceholder(VOID) { gCalls.push_back("empty"); }
VOID SpyArgs(VOID *Object, UINTN Value) {
  gCalls.push_back("args");
  gArgs.push_back({Object, Value});
}
VOID SpyArgsDefault(VOID *Object, UINTN Value) {
  gCalls.push_back("args-default");
  gArgs.push_back({Object, Value});
}
UINT64 QueryOne(VOID *) {
  gCalls.push_back("q1");
  return 11;
}
UINT64 QueryTwo(VOID *) {
  gCalls.push_back("q2");
  return 22;
}
UINT64 QueryDefault(VOID *Object) { return 99; }
BOOLEAN FlagTrue(VOID) {
  gCalls.push_back("true");
  return TRUE;
}
BOOLEAN FlagFalse(VOID) {
  gCalls.push_back("false");
  return FALSE;
}
// Changes its copy of the key; the next implementation must not see that.
UINT32 KeyScribbler(HOOK_KEY_RECORD Key) {
  Key.Key.Key.UnicodeChar = u'Z';
  Key.Extension[0] = 0xEE;
  return 1;
}
UINT32 KeyReader(HOOK_KEY_RECORD Key) { return ((UINT32)Key.Key.Key.UnicodeChar << 8) | Key.Extension[0]; }

const HOOK_PROC kNone[] = {SpyA, SpyPlaceholder, SpyB, SpyA};
const HOOK_OBJECT_VALUE_PROC kObjectValue[] = {SpyArgs, SpyArgs};
const HOOK_QUERY_PROC kQuery[] = {QueryOne, QueryTwo};
const HOOK_FLAG_PROC kFlag[] = {FlagTrue, FlagFalse};
const HOOK_KEY_PROC kKey[] = {KeyScribbler, KeyReader};

const HOOK_ENTRY kEntries[] = {
    {0xFFFF0001, HookKindNone, "Ordered", 0, 4},      // A, empty, B, A
    {0xFFFF0002, HookKindNone, "Empty", 4, 0},        // listed with nothing
    {0xFFFF0003, HookKindObjectValue, "Args", 0, 2},  // args twice
    {0xFFFF0004, HookKindQuery, "Query", 0, 2},       // 11 then 22
    {0xFFFF0005, HookKindQuery, "NoQuery", 2, 0},     // none: 0
    {0xFFFF0006, HookKindFlag, "Flags", 0, 2},        // TRUE then FALSE
    {0xFFFF0007, HookKindKey, "Keys", 0, 2},
    {0xFFFF0008, HookKindQuery, "WrongKind", 0, 2},  // a none-kind call of a query entry
};

const HOOK_TABLE kSpyTable = {kEntries, ARRAY_SIZE(kEntries), kNone, kObjectValue, kQuery, kFlag, kKey, nullptr};

class HookDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gArgs.clear();
    Previous_ = SelectHookTable(&kSpyTable);
  }
  void TearDown() override { SelectHookTable(Previous_); }
  const HOOK_TABLE *Previous_ = nullptr;
};

TEST_F(HookDispatchTest, ImplementationsRunInTableOrderWithPlaceholders) {
  CallHook(0xFFFF0001, SpyDefault);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "empty", "B", "A"}));
}

TEST_F(HookDispatchTest, AbsentIdentifierRunsDefaultOnceWithTheCallersArguments) {
  CallHook(0xFFFF0030, SpyDefault);
  int Object = 0;
  CallHookWithArgs(0xFFFF0031, SpyArgsDefault, &Object, 77);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"default", "args-default"}));
  ASSERT_EQ(gArgs.size(), 1u);
  EXPECT_EQ(gArgs[0].first, &Object);
  EXPECT_EQ(gArgs[0].second, 77u);
  EXPECT_EQ(CallHookForValue(0xFFFF0032, QueryDefault, nullptr), 99u);
}

TEST_F(HookDispatchTest, EntryWithoutImplementationsRunsNothingNotEvenTheDefault) {
  CallHook(0xFFFF0002, SpyDefault);
  EXPECT_TRUE(gCalls.empty());
  INTN First = -5, Last = -5;
  ASSERT_NE(FindHookList(0xFFFF0002, &First, &Last), nullptr);
  EXPECT_EQ(Last, First - 1);
  EXPECT_EQ(CallHookForValue(0xFFFF0005, QueryDefault, nullptr), 0u);
}

TEST_F(HookDispatchTest, ObjectAndValueReachEveryImplementation) {
  int Object = 0;
  CallHookWithArgs(0xFFFF0003, SpyArgsDefault, &Object, 5);
  ASSERT_EQ(gArgs.size(), 2u);
  EXPECT_EQ(gArgs[1], std::make_pair((VOID *)&Object, (UINTN)5));
}

TEST_F(HookDispatchTest, QueryAnswersTheLastResult) {
  EXPECT_EQ(CallHookForValue(0xFFFF0004, QueryDefault, nullptr), 22u);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"q1", "q2"}));
}

TEST_F(HookDispatchTest, BooleanOrRunsEveryImplementationAfterATrue) {
  EXPECT_TRUE(CallHookForFlag(0xFFFF0006, FlagFalse));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"true", "false"}));
}

TEST_F(HookDispatchTest, EachKeyImplementationGetsAnUnchangedCopy) {
  HOOK_KEY_RECORD Key = {};
  Key.Key.Key.UnicodeChar = u'a';
  Key.Extension[0] = 0x11;
  EXPECT_EQ(CallHookForKey(0xFFFF0007, KeyReader, &Key), ((UINT32)u'a' << 8) | 0x11);
  EXPECT_EQ(Key.Key.Key.UnicodeChar, u'a');
}

TEST_F(HookDispatchTest, ACallOfAnotherKindCallsNothingThroughTheWrongType) {
  CallHook(0xFFFF0008, SpyDefault);
  EXPECT_TRUE(gCalls.empty());
}

// The board's table: every extension point present with its kind and its
// implementations in order.
struct ExpectedHook {
  UINT32 Id;
  HOOK_KIND Kind;
  const char *Wrapper;
  std::vector<const void *> Implementations;
};

#define P(Function) reinterpret_cast<const void *>(Function)

const void *Empty() { return P(static_cast<HOOK_PROC>(EmptyHook)); }
const void *EmptyArgs() { return P(static_cast<HOOK_OBJECT_VALUE_PROC>(EmptyHook)); }

std::vector<ExpectedHook> BoardTable() {
  return {
      {HOOK_DRAW_POST_SCREEN, HookKindNone, "DrawPostScreenHook",
       {P(ShowPostLogo), P(PendingResetCheck), P(ShowPostUhdImage), P(ShowPostOcGainBanner), P(ShowPostOcGainTens),
        P(ShowPostOcGainUnits), P(ShowPostOcGainPercent), P(ConInReadySignal)}},
      {HOOK_POST_SECURITY_CHECK, HookKindFlag, "RunPostSecurityChecks",
       {P(CheckBootPasswordIfPending), P(WatchHddSecurityInit)}},
      {HOOK_SETUP_ENTRY_CHECK, HookKindNone, "CheckSetupEntryHook",
       {P(CheckSetupPassword), P(DecorateBootDriveNames)}},
      {HOOK_BEFORE_BOOT, HookKindNone, "BeforeBootHook", {Empty()}},
      {HOOK_ENGINE_READY, HookKindNone, "EngineReadyHook", {P(ResetPostMessageArea), P(InstallPostHotKeyState)}},
      {HOOK_HANDSHAKE_START, HookKindNone, "HandshakeStartHook", {Empty()}},
      {HOOK_KEY_TO_ACTION, HookKindKey, "GetNavigationAction", {P(PostKeyToAction)}},
      {HOOK_POLL_POST_KEYS, HookKindObjectValue, "PollPostKeysHook",
       {P(CallConsoleHook), P(PollPostKeys), P(CheckPlatformFlagHob)}},
      {HOOK_BEFORE_LEGACY_BOOT, HookKindNone, "BeforeLegacyBootHook",
       {Empty(), P(SelectVideoModeFromEdid), P(ClearLegacyRsdpCopy)}},
      {HOOK_AFTER_LEGACY_BOOT, HookKindNone, "AfterLegacyBootHook",
       {P(DeleteLastBootVariable), Empty(), P(RetryLegacyGroupBoot)}},
      {HOOK_BEFORE_EFI_BOOT, HookKindNone, "BeforeEfiBootHook",
       {P(ClosePostWaitTimer), P(SelectVideoModeFromEdid), P(CopyTablesToLegacyRegion), P(CallEfiBootHookBefore)}},
      {HOOK_AFTER_EFI_BOOT, HookKindNone, "AfterEfiBootHook", {Empty(), P(CallEfiBootHookAfter)}},
      {HOOK_BOOT_OPTIONS_SAVED, HookKindNone, "BootOptionsSavedHook", {Empty(), P(CountSettingsUpdate)}},
      {HOOK_DEFAULTS_LOADED, HookKindNone, "DefaultsLoadedHook",
       {Empty(), P(SecureBootKeyStatus), P(TpmSetupStatus)}},
      {HOOK_POST_WAIT_IDLE, HookKindNone, "PostWaitIdleHook", {Empty()}},
      {HOOK_OBJECT_QUERY_1, HookKindQuery, "ObjectQueryHook1", {P(NoOpSuccess)}},
      {HOOK_OBJECT_QUERY_2, HookKindQuery, "ObjectQueryHook2", {P(NoOpSuccess)}},
      {HOOK_OBJECT_QUERY_3, HookKindQuery, "ObjectQueryHook3", {P(NoOpSuccess)}},
      {HOOK_OBJECT_QUERY_4, HookKindQuery, "ObjectQueryHook4", {P(NoOpSuccess)}},
      {HOOK_ENCODE_PASSWORD, HookKindObjectValue, "EncodePasswordHook", {P(EncodePassword)}},
      {HOOK_GET_CONTROL_COLORS, HookKindColors, "GetControlColors", {P(GetEngineColors)}},
      {HOOK_UNHANDLED_KEY, HookKindNone, "UnhandledKeyHook", {Empty()}},
      {HOOK_SNAPSHOT_RESTORED, HookKindNone, "SnapshotRestoredHook", {Empty()}},
      {HOOK_DEFAULT_ORDERS_LOADED, HookKindNone, "DefaultOrdersLoadedHook", {Empty()}},
      {HOOK_CHANGES_DISCARDED, HookKindNone, "ChangesDiscardedHook", {Empty(), P(SecureBootKeyStatus)}},
      {HOOK_VALUE_CHANGED, HookKindNone, "ValueChangedHook", {Empty()}},
      {HOOK_BOOT_MENU, HookKindNone, "ShowBootMenuHook", {P(ShowBootMenuPopup)}},
      {HOOK_BOOT_MENU_SELECTED, HookKindNone, "BootMenuSelectedHook", {P(MarkBootMenuUsed)}},
      {HOOK_LOAD_DEFAULTS, HookKindObjectValue, "LoadDefaultsHook", {P(RunLoadDefaults)}},
      {HOOK_BEFORE_RESET, HookKindNone, "BeforeResetHook",
       {P(ClearCmosBank2Flag), P(AmdSetupResetCheck), Empty(), P(DisableDriveSettingsPreservation)}},
      {HOOK_MOUSE_TO_ACTION, HookKindQuery, "GetMouseAction", {P(PointerEventToAction)}},
      {HOOK_BOOT_MANAGER_BOOT, HookKindNone, "BootManagerBootHook", {Empty()}},
      {HOOK_POST_SCREEN_READY, HookKindNone, "PostScreenReadyHook", {Empty()}},
      {HOOK_PAGE_FIXUPS, HookKindNone, "PageFixupsHook",
       {P(ApplyPageFixups), P(PatchEngineControlMethods), P(TakeAmdSetupSnapshot)}},
      {HOOK_GRAPHICS_REINIT, HookKindNone, "GraphicsReinitHook", {Empty(), P(ConInReadySignal)}},
      {HOOK_RESERVED_24, HookKindObjectValue, "ReservedHook24", {EmptyArgs()}},
      {HOOK_LEAVE_QUIET_BOOT, HookKindNone, "LeaveQuietBootHook", {Empty()}},
      {HOOK_SETUP_ENTER, HookKindNone, "SetupEnterHook",
       {Empty(), Empty(), P(SaveValuesListenerInstall), P(InstallBoardVariableAccess)}},
      {HOOK_RESERVED_27, HookKindNone, "ReservedHook27", {}},
      {HOOK_TABLE_END, HookKindNone, "EmptyHook", {Empty()}},
  };
}

const void *ImplementationAt(const HOOK_TABLE &Table, HOOK_KIND Kind, INTN Index) {
  switch (Kind) {
    case HookKindNone:
      return P(Table.None[Index]);
    case HookKindObjectValue:
      return P(Table.ObjectValue[Index]);
    case HookKindQuery:
      return P(Table.Query[Index]);
    case HookKindFlag:
      return P(Table.Flag[Index]);
    case HookKindKey:
      return P(Table.Key[Index]);
    case HookKindColors:
      return P(Table.Colors[Index]);
  }
  return nullptr;
}

TEST(BoardHookTable, EveryExtensionPointIsListedInOrderWithItsImplementations) {
  auto Expected = BoardTable();
  ASSERT_EQ(HookTable.EntryCount, Expected.size());
  for (size_t Index = 0; Index < Expected.size(); Index++) {
    const ExpectedHook &Want = Expected[Index];
    const HOOK_ENTRY &Entry = HookTable.Entries[Index];
    SCOPED_TRACE(Want.Wrapper);
    EXPECT_EQ(Entry.Id, Want.Id);
    EXPECT_EQ(Entry.Kind, Want.Kind);
    EXPECT_STREQ(Entry.Wrapper, Want.Wrapper);
    ASSERT_EQ(Entry.Count, Want.Implementations.size());
    for (size_t Slot = 0; Slot < Want.Implementations.size(); Slot++) {
      EXPECT_EQ(ImplementationAt(HookTable, Entry.Kind, Entry.First + Slot), Want.Implementations[Slot])
          << "slot " << Slot;
    }
  }
  for (UINT32 Id = 0xFFFF0001; Id <= 0xFFFF0027; Id++) {
    INTN First, Last;
    EXPECT_NE(FindHookList(Id, &First, &Last), nullptr) << std::hex << Id;
  }
}

}  // namespace
