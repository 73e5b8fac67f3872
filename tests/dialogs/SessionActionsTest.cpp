// The engine's side of the confirm box's actions: what each runs, whether
// the session ends, and the reset-required flag and saved mark it leaves;
// a refused save ends nothing.
#include <string>
#include <vector>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/post/PostMessage.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/SessionActions.h"
#include "gui/app/Application.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "host/rt/Variables.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

class SessionActionsTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    WatchEvents();
    ResetRequiredFlag = 0;
    ValuesSavedFlag = 0;
  }
  void TearDown() override {
    FreeGuiToolkit();
    VarsTest::TearDown();
  }
  // A formset with one numeric question in store "EfiA" (NVRAM {1, 1}); with
  // Refuse, a NO_SUBMIT_IF that always holds.
  UINT32 UseFormset(bool Refuse) {
    UseVariables();
    host::IfrBuilder B;
    B.FormSet(TestGuid(1), 1, 1);
    B.VarstoreEfi(1, TestGuid(0xE1), 7, 2, "EfiA");
    B.Form(1, 1);
    B.Numeric(Question(1, 0, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, Refuse);
    if (Refuse) {
      B.NoSubmitIf(1);
      B.Expr().True();
      B.Close();
      B.Close();
    }
    B.Close();
    B.Close();
    Put(u"EfiA", TestGuid(0xE1), {1, 1});
    ParseFormset(B);
    EXPECT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    return (UINT32)TableVariableCount() - 1;
  }
  UINT8 LeaveMain() { return CGuiApplication::GetInstance()->LeaveMain; }
};

TEST_F(SessionActionsTest, EachActionRunsItsOperationAndLeavesTheFlagsItShould) {
  struct Case {
    const char *Name;
    void (*Run)();
    UINT8 ResetBefore, SavedBefore;
    UINT8 ResetAfter, SavedAfter, Leaves;
    std::vector<uint8_t> Stored;  // EfiA in NVRAM after
    std::vector<uint8_t> Cached;  // and in the cache
    const char *Event;
  } Cases[] = {
      {"1 save and exit, no reset needed", [] { SessionSaveAndExit(FALSE); }, 0, 0, 0, 1, 1, {7, 7}, {7, 7},
       "event:SaveValues"},
      {"1 save and exit keeps a reset a change asked for", [] { SessionSaveAndExit(FALSE); }, 1, 0, 1, 1, 1, {7, 7},
       {7, 7}, "event:SaveValues"},
      {"9 save and reset always resets", [] { SessionSaveAndExit(TRUE); }, 0, 0, 1, 1, 1, {7, 7}, {7, 7},
       "event:SaveValues"},
      {"2 discard and exit drops the reset", [] { SessionDiscardAndExit(); }, 1, 0, 0, 0, 1, {1, 1}, {1, 1},
       "event:DiscardValues"},
      {"2 after a save of the session keeps it", [] { SessionDiscardAndExit(); }, 1, 1, 1, 0, 1, {1, 1}, {1, 1},
       "event:DiscardValues"},
      {"10 reset without saving", [] { SessionResetWithoutSaving(); }, 0, 1, 1, 0, 1, {1, 1}, {7, 7}, nullptr},
      {"3 save stays in setup", [] { SessionSave(); }, 0, 0, 0, 1, 0, {7, 7}, {7, 7}, "event:SaveValues"},
      {"4 previous values", [] { SessionLoadPreviousValues(); }, 0, 0, 0, 0, 0, {1, 1}, {1, 1},
       "event:DiscardValues"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    UINT32 Store = UseFormset(false);
    SetCached(Store, {7, 7});
    ResetRequiredFlag = C.ResetBefore;
    ValuesSavedFlag = C.SavedBefore;
    CGuiApplication::GetInstance()->LeaveMain = 0;
    gTrail.clear();
    C.Run();
    EXPECT_EQ(ResetRequiredFlag, C.ResetAfter);
    EXPECT_EQ(ValuesSavedFlag, C.SavedAfter);
    EXPECT_EQ(LeaveMain(), C.Leaves);
    EXPECT_EQ(Stored(u"EfiA", TestGuid(0xE1)), C.Stored);
    EXPECT_EQ(Cached(Store), C.Cached);
    bool Seen = false;
    for (const std::string &Entry : gTrail) {
      Seen = Seen || (C.Event != nullptr && Entry == C.Event);
    }
    EXPECT_EQ(Seen, C.Event != nullptr) << (C.Event != nullptr ? C.Event : "no event");
    ReleaseSession();
  }
}

TEST_F(SessionActionsTest, DiscardingAfterASaveInTheSameSessionKeepsTheResetTheSaveLeft) {
  UINT32 Store = UseFormset(false);
  SetCached(Store, {7, 7});
  ResetRequiredFlag = 1;
  ASSERT_EQ(SessionSave(), EFI_SUCCESS);
  SessionDiscardAndExit();
  EXPECT_EQ(ResetRequiredFlag, 1);
  EXPECT_EQ(Stored(u"EfiA", TestGuid(0xE1)), (std::vector<uint8_t>{7, 7}));
}

TEST_F(SessionActionsTest, ARefusedSaveNeitherEndsTheSessionNorResetsNorLosesTheChanges) {
  UINT32 Store = UseFormset(true);
  SetCached(Store, {5, 5});
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gPostMessageProtocolGuid, EFI_NATIVE_INTERFACE,
                                           &gPostMessageProtocol),
            EFI_SUCCESS);
  for (BOOLEAN Reset : {FALSE, TRUE}) {
    EXPECT_EQ(SessionSaveAndExit(Reset), EFI_ABORTED);
    EXPECT_EQ(LeaveMain(), 0);
    EXPECT_EQ(ResetRequiredFlag, 0);
    EXPECT_EQ(ValuesSavedFlag, 0);
  }
  EXPECT_EQ(SessionSave(), EFI_ABORTED);
  EXPECT_EQ(ValuesSavedFlag, 0);
  EXPECT_EQ(Cached(Store), (std::vector<uint8_t>{5, 5})) << "the changes stay for the user";
  EXPECT_EQ(Stored(u"EfiA", TestGuid(0xE1)), (std::vector<uint8_t>{1, 1}));
  Bs()->UninstallProtocolInterface(Handle, &gPostMessageProtocolGuid, &gPostMessageProtocol);
}

TEST_F(SessionActionsTest, TheHardResetsGoThroughTheResetPortAndTheSecureEraseOneMarksItsResume) {
  UseVariables();
  host::ScenarioResult Hard = Fw().RunScenario([] { HardResetAndWait(); });
  EXPECT_TRUE(Hard.Reset);
  EXPECT_EQ(Hard.ResetType, EfiResetCold);
  EXPECT_FALSE(Has(u"SecureErase", gSecureEraseGuid));
  host::ScenarioResult Erase = Fw().RunScenario([] { MarkSecureEraseAndReset(); });
  EXPECT_TRUE(Erase.Reset);
  EXPECT_EQ(Stored(u"SecureErase", gSecureEraseGuid), (std::vector<uint8_t>{1}));
}

}  // namespace
}  // namespace testing_support
