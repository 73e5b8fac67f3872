// The boot menu of a session: the boot-now list with "Enter Setup" last,
// the choice, Esc, and a list too long for the selection list's count.
#include <vector>

#include "engine/boot/BootMenu.h"
#include "engine/core/EngineState.h"
#include "engine/boot/BootOptions.h"
#include "frontend/FrontEndTest.h"
#include "frontend/setup/SetupEntry.h"
#include "host/rt/Variables.h"

namespace frontend_tests {
namespace {

class BootMenuTest : public FrontEndTest {
 protected:
  // The entries' names become own strings in every language of the table.
  void SetUp() override {
    FrontEndTest::SetUp();
    Fw().variables().Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, 6, {'e', 'n', '-', 'U', 'S', 0});
    ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
  }
  void TearDown() override {
    gBootNowList = nullptr;
    gBootNowCount = 0;
    FreeLanguageTable();
    FrontEndTest::TearDown();
  }
};

TEST_F(BootMenuTest, TheChoiceIsTheEntryAndEscIsNone) {
  BOOT_NOW_RECORD Entries[] = {{u"Disk A", 0, 0}, {u"Disk B", 1, 0}};
  struct Case {
    std::vector<host::KeyStroke> Keys;
    EFI_STATUS Status;
    UINT16 Choice;
    UINT8 Setup;
  };
  const Case Cases[] = {
      {{host::KeyStroke::Enter()}, EFI_SUCCESS, 0, 0},
      {{host::KeyStroke::Scan(SCAN_DOWN), host::KeyStroke::Enter()}, EFI_SUCCESS, 1, 0},
      {{host::KeyStroke::Scan(SCAN_DOWN), host::KeyStroke::Scan(SCAN_DOWN), host::KeyStroke::Enter()}, EFI_SUCCESS,
       0, 1},
      {{host::KeyStroke::Esc()}, EFI_UNSUPPORTED, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Keys.size() << " keys");
    EFI_STATUS Status = EFI_ABORTED;
    UINT16 Choice = 0xFFFF;
    UINT8 Setup = 0xFF;
    ASSERT_EQ(RunSessionOnce([&] {
                gBootNowList = Entries;
                gBootNowCount = 2;
                BootMenuChoice = 7;
                EnterSetupRequest = 0;
                // Soon after the list opens (it flushes the keys typed
                // before): a list that waits long only redraws.
                uint64_t Delay = kSecond / 100;
                for (const host::KeyStroke &Key : C.Keys) {
                  Keys().Press(Key, Delay);
                  Delay += kSecond / 100;
                }
                Status = SelectBootMenuEntry();
                Choice = BootMenuChoice;
                Setup = EnterSetupRequest;
                EnterSetupRequest = 0;
              }),
              EFI_SUCCESS);
    EXPECT_EQ(Status, C.Status);
    EXPECT_EQ(Choice, C.Choice);
    EXPECT_EQ(Setup, C.Setup) << "the last row is Enter Setup";
  }
}

// 0xFFFF entries and "Enter Setup" do not fit a 16-bit count: nothing is
// allocated, filled or shown.
TEST_F(BootMenuTest, AListBeyondTheCountShowsNothing) {
  gBootNowList = nullptr;  // never read
  gBootNowCount = 0xFFFF;
  BootMenuChoice = 3;
  EXPECT_EQ(SelectBootMenuEntry(), EFI_SUCCESS);
  EXPECT_EQ(BootMenuChoice, 3);
}

}  // namespace
}  // namespace frontend_tests
