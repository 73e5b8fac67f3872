/*
 * Brings the engine to the state in which dialogs can run and checks afterwards that they cleaned
 * up. A dialog call returns only when the dialog ends, so Keys and SnapshotAt put their work on
 * the firmware's timeline beforehand, and the dialog's own waiting lets it happen.
 */
#include "text/PopupFixture.h"

#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "host/board/SampleBoard.h"
#include "host/hii/HiiDatabase.h"
#include "support/KeyActions.h"

namespace testing_support {

namespace {
constexpr uint64_t kMs = 10000;
}

void PopupTest::SetUp() {
  TextScreenTest::SetUp();
  ASSERT_NO_FATAL_FAILURE(RegisterOwnPackage());
  EngineDisplayLanguage[0] = 0;
  PostState = POST_STATE_ENTRY_DONE;
}

// Meant for one call a test: TearDown closes the one event held in SnapshotTimer_.
void PopupTest::SnapshotAt(uint64_t Delay) {
  ASSERT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TakeSnapshot, this, &SnapshotTimer_),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(SnapshotTimer_, TimerRelative, Delay), EFI_SUCCESS);
}

VOID EFIAPI PopupTest::TakeSnapshot(EFI_EVENT Event, VOID *Context) {
  PopupTest *Test = (PopupTest *)Context;
  Test->Snapshot_ = Test->Console().Dump();
}

void PopupTest::TearDown() {
  // The event carries this fixture as its context, so it is closed before the fixture goes away.
  if (SnapshotTimer_ != nullptr) {
    Bs()->CloseEvent(SnapshotTimer_);
    SnapshotTimer_ = nullptr;
  }
  EXPECT_EQ(SharedActionReader, nullptr) << "a dialog left its action reader behind";
  KeepOwnPackage();
  PostState = 0;
  TextScreenTest::TearDown();
}

void PopupTest::Keys(std::initializer_list<host::KeyStroke> Keys) {
  // Three keys arrive at 100, 300 and 500 ms.
  uint64_t Delay = 100 * kMs;
  for (const host::KeyStroke &Stroke : Keys) {
    Fw().console().Input().Press(Stroke, Delay);
    Delay += 200 * kMs;
  }
}

ACTION_DATA PopupTest::KeyAction(const host::KeyStroke &Key) { return KeyActionOf(Key); }

EFI_STRING_ID PopupTest::OwnString(const std::u16string &Text) {
  return AddStringAllLanguages(EngineHiiHandle, (const CHAR16 *)Text.c_str());
}

int PopupTest::RowWith(const std::string &Text) {
  for (UINTN Row = 0; Row < Console().Rows(); Row++) {
    if (ConsoleRow(Row).find(Text) != std::string::npos) {
      return (int)Row;
    }
  }
  return -1;
}

}  // namespace testing_support
