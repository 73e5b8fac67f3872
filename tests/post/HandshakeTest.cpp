// The boot handshake on the sample board: the boot time-out on the virtual
// clock with keys scripted before and during it, the boot-flow table's
// rows, the boot loop (BootNext, the active BootOrder run, retries, nothing
// to boot, the legacy group skip), the restricted login, the platform's
// POST drivers and a nested call.
//
// A setup session is a stub of the test's own; an operating system that
// boots resets the platform, which ends the scenario.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/post/BootFlow.h"
#include "engine/post/Handshake.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "host/acpi/AcpiTables.h"
#include "host/board/PostBoardDrivers.h"
#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/console/TextConsole.h"
#include "host/hw/Hardware.h"
#include "host/image/Images.h"
#include "host/legacy/LegacyBios.h"
#include "host/rt/Variables.h"
#include "post/PostFixture.h"
#include "protocol/PostMessage.h"
#include "support/DriverTest.h"

namespace post_tests {
namespace {

using host::KeyStroke;

constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

struct Session {
  uint64_t Time;
  UINT64 State;
  UINT64 Depth;
};
std::vector<Session> gSessions;
std::function<EFI_STATUS()> gSessionBody;

// The stub setup session: recorded, then whatever the test gave it to do.
EFI_STATUS StubSession(VOID) {
  gSessions.push_back({host::Firmware::Current().clock().Now(), PostState, HandshakeDepth});
  return gSessionBody ? gSessionBody() : EFI_SUCCESS;
}

[[noreturn]] void PowerOff() { host::Firmware::Current().RequestReset(EfiResetShutdown, EFI_SUCCESS); }

enum Behaviour { Fails, Boots };

VOID EFIAPI CountNotify(EFI_EVENT Event, VOID *Count) { ++*(int *)Count; }

class HandshakeTest : public testing_support::DriverTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.TextConsole = false;  // the consoles are connected once the driver runs
    Options.KeyInput = false;
    Options.ConsoleControl = false;
    return Options;
  }
  void SetUp() override {
    DriverTest::SetUp();
    SkipPoolCheck();  // a handshake that boots leaves its state behind
    gSessions.clear();
    gSessionBody = nullptr;
    HandshakeSetupEntry = StubSession;
    // The platform's Setup store, which the boot menu's row reads.
    Fw().variables().Put(u"Setup", gSetupVariableGuid, kNvBsRt, std::vector<uint8_t>(SETUP_VARIABLE_SIZE, 0));
  }
  void TearDown() override {
    HandshakeSetupEntry = EnterGraphicalSetup;
    gSessionBody = nullptr;
    DriverTest::TearDown();
  }

  // The driver starts; then the boot phase connects the consoles.
  void Start() {
    ASSERT_EQ(StartDriver(), EFI_SUCCESS);
    host::GraphicsOutputDevice &Display = Fw().console().Graphics();
    Display.SetEdid(host::GraphicsOutputDevice::MakeEdid(1920, 1080));
    Display.Install();
    Fw().console().Control().SetGraphicsPresent(true);
    Fw().console().Control().Install();
    Fw().console().InstallOutput();
    Fw().console().Input().Install();
  }

  static std::vector<uint8_t> OptionPath(UINT16 Number) {
    std::vector<uint8_t> Path = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0, (uint8_t)Number, (uint8_t)(Number >> 8),
                                 0x42, 0x4F, 0x4F, 0x54};
    Path.resize(20, 0x5A);
    Path.insert(Path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
    return Path;
  }
  static std::u16string Name(const char *Prefix, UINT16 Number) {
    char Text[16];
    std::snprintf(Text, sizeof(Text), "%s%04X", Prefix, Number);
    return host::ToU16(Text);
  }
  void PutLoadOption(UINT16 Number, const std::vector<uint8_t> &Path, UINT32 Attributes) {
    std::vector<uint8_t> Option = {(uint8_t)Attributes, (uint8_t)(Attributes >> 8), (uint8_t)(Attributes >> 16),
                                   (uint8_t)(Attributes >> 24), (uint8_t)Path.size(), 0};
    for (char C : "Option") Option.insert(Option.end(), {(uint8_t)C, 0});
    Option.insert(Option.end(), Path.begin(), Path.end());
    Fw().variables().Put(Name("Boot", Number), gEfiGlobalVariableGuid, kNvBsRt, Option);
  }
  // A UEFI boot option whose image fails or boots (the platform powers off).
  void AddBootOption(UINT16 Number, Behaviour What, UINT32 Attributes = LOAD_OPTION_ACTIVE) {
    std::vector<uint8_t> Path = OptionPath(Number);
    PutLoadOption(Number, Path, Attributes);
    Fw().images().RegisterLoadable(Path, [this, Number, What](EFI_HANDLE, EFI_SYSTEM_TABLE *) -> EFI_STATUS {
      Boots.push_back({Number, Fw().clock().Now()});
      if (What == Boots_) {
        PowerOff();
      }
      return EFI_LOAD_ERROR;
    });
  }
  // A boot option that fails Failures times and boots the next time.
  void AddFlakyBootOption(UINT16 Number, int Failures) {
    std::vector<uint8_t> Path = OptionPath(Number);
    PutLoadOption(Number, Path, LOAD_OPTION_ACTIVE);
    auto Left = std::make_shared<int>(Failures);
    Fw().images().RegisterLoadable(Path, [this, Number, Left](EFI_HANDLE, EFI_SYSTEM_TABLE *) -> EFI_STATUS {
      Boots.push_back({Number, Fw().clock().Now()});
      if ((*Left)-- == 0) {
        PowerOff();
      }
      return EFI_NOT_FOUND;
    });
  }
  void SetBootOrder(const std::vector<UINT16> &Order) {
    std::vector<uint8_t> Bytes(Order.size() * 2);
    std::memcpy(Bytes.data(), Order.data(), Bytes.size());
    Fw().variables().Put(u"BootOrder", gEfiGlobalVariableGuid, kNvBsRt, Bytes);
  }
  void SetTimeout(UINT16 Seconds) {
    Fw().variables().Put(u"Timeout", gEfiGlobalVariableGuid, kNvBsRt, {(uint8_t)Seconds, (uint8_t)(Seconds >> 8)});
  }
  void Put32(const std::u16string &Variable, const EFI_GUID &Guid, UINT32 Value) {
    std::vector<uint8_t> Bytes(4);
    std::memcpy(Bytes.data(), &Value, 4);
    Fw().variables().Put(Variable, Guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, Bytes);
  }
  UINT32 Read32(const std::u16string &Variable, const EFI_GUID &Guid) {
    std::vector<uint8_t> Bytes;
    UINT32 Value = 0xDEADBEEF;
    if (Fw().variables().Read(Variable, Guid, &Bytes) && Bytes.size() == 4) {
      std::memcpy(&Value, Bytes.data(), 4);
    }
    return Value;
  }
  void Press(const KeyStroke &Key, uint64_t Delay) { Fw().console().Input().Press(Key, Delay); }

  struct Outcome {
    bool Reset = false;
    EFI_STATUS Status = EFI_SUCCESS;
  };
  // The boot phase calls the handshake; Begin is the time it did.
  Outcome Run() {
    POST_MESSAGE_PROTOCOL *Post = nullptr;
    EXPECT_EQ(Bs()->LocateProtocol(&gPostMessageProtocolGuid, nullptr, (VOID **)&Post), EFI_SUCCESS);
    Outcome Out;
    if (Post == nullptr) {
      return Out;
    }
    Begin = Fw().clock().Now();
    host::ScenarioResult Result = Fw().RunScenario([&] { Out.Status = Post->RunPostAndBoot(); });
    Out.Reset = Result.Reset;
    return Out;
  }
  double Seconds(uint64_t Time) const { return (double)(Time - Begin) / kSecond; }
  std::vector<UINT16> BootNumbers() const {
    std::vector<UINT16> Numbers;
    for (const auto &Boot : Boots) Numbers.push_back(Boot.first);
    return Numbers;
  }

  static constexpr Behaviour Boots_ = Boots;
  std::vector<std::pair<UINT16, uint64_t>> Boots;
  uint64_t Begin = 0;
};

// Test names from the cases' descriptions.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T> &Info) {
  std::string Name;
  for (const char *C = Info.param.Name; *C != 0; C++) {
    if ((*C >= 'a' && *C <= 'z') || (*C >= 'A' && *C <= 'Z') || (*C >= '0' && *C <= '9')) {
      Name.push_back(*C);
    }
  }
  return Name;
}

struct TimeoutCase {
  const char *Name;
  int Seconds;  // -1: no time-out variable
  double Wait;
};

class TimeoutTest : public HandshakeTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TimeoutTest, TheTimeOutIsWaitedOnTheVirtualClock) {
  const TimeoutCase &C = GetParam();
  if (C.Seconds >= 0) {
    SetTimeout((UINT16)C.Seconds);
  }
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  ASSERT_EQ(BootNumbers(), std::vector<UINT16>{1});
  EXPECT_GE(Seconds(Boots[0].second), C.Wait);
  EXPECT_LT(Seconds(Boots[0].second), C.Wait + 0.2);
  std::vector<uint8_t> Timeout;
  ASSERT_TRUE(Fw().variables().Read(u"Timeout", gEfiGlobalVariableGuid, &Timeout));
  EXPECT_EQ(Timeout[0] | Timeout[1] << 8, C.Seconds >= 0 ? C.Seconds : 10) << "an absent one is written back";
}

INSTANTIATE_TEST_SUITE_P(Timeouts, TimeoutTest,
                         ::testing::Values(TimeoutCase{"absent: 10 s", -1, 10.0}, TimeoutCase{"0: no wait", 0, 0.0},
                                           TimeoutCase{"3 s", 3, 3.0}),
                         CaseName<TimeoutCase>);

TEST_F(HandshakeTest, ALongTimeOutIsCutAt0xFFFETicks) {
  Fw().clock().SetPollStep(100 * kMs);  // each poll lets 100 ms pass
  SetTimeout(40000);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  ASSERT_EQ(Boots.size(), 1u);
  EXPECT_GE(Seconds(Boots[0].second), 6553.4);
  EXPECT_LT(Seconds(Boots[0].second), 6554.0);
}

struct KeyCase {
  const char *Name;
  UINT16 Timeout;
  KeyStroke Key;
  uint64_t KeyAt;  // from the start of the handshake; 0: before it
  bool Setup;
  UINT64 State;
  double At;
};

class KeyTimingTest : public HandshakeTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTimingTest, KeysBeforeAndDuringTheWaitChooseAndEndItEarly) {
  const KeyCase &C = GetParam();
  SetTimeout(C.Timeout);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  gSessionBody = [] {
    PowerOff();
    return EFI_SUCCESS;
  };
  Start();
  if (C.KeyAt == 0) {
    Press(C.Key, 0);
    Fw().events().Advance(600 * kMs);  // the key timer's next poll
  } else {
    Press(C.Key, C.KeyAt);
  }
  ASSERT_TRUE(Run().Reset);
  if (C.Setup) {
    ASSERT_EQ(gSessions.size(), 1u);
    EXPECT_TRUE(Boots.empty());
    EXPECT_EQ(gSessions[0].State, C.State);
    EXPECT_NEAR(Seconds(gSessions[0].Time), C.At, 0.2);
  } else {
    EXPECT_TRUE(gSessions.empty());
    ASSERT_EQ(Boots.size(), 1u);
    EXPECT_NEAR(Seconds(Boots[0].second), C.At, 0.2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTimingTest,
    ::testing::Values(
        KeyCase{"F2 during POST", 5, KeyStroke::Scan(SCAN_F2), 0, true, POST_STATE_SETUP, 0.0},
        KeyCase{"Delete 1.5 s into the wait", 5, KeyStroke::Scan(SCAN_DELETE), 1500 * kMs, true, POST_STATE_SETUP, 1.5},
        KeyCase{"dot 30 s into a wait for ever", 0xFFFF, KeyStroke::Char(u'.'), 30 * kSecond, true, POST_STATE_SETUP,
                30.0},
        KeyCase{"F8 asks for the boot menu", 5, KeyStroke::Scan(SCAN_F8), 2 * kSecond, true, POST_STATE_BOOT_MENU, 2.0},
        KeyCase{"another key changes nothing", 3, KeyStroke::Char(u'q'), 1 * kSecond, false, 0, 3.0}),
    CaseName<KeyCase>);

TEST_F(HandshakeTest, AKeyOptionHotKeyBootsItsOption) {
  AddBootOption(1, Fails);
  AddBootOption(2, Boots_);
  SetBootOrder({1, 2});
  std::vector<uint8_t> Boot2;
  ASSERT_TRUE(Fw().variables().Read(u"Boot0002", gEfiGlobalVariableGuid, &Boot2));
  UINT32 Crc = 0;
  Bs()->CalculateCrc32(Boot2.data(), Boot2.size(), &Crc);
  std::vector<uint8_t> Key(14, 0);
  UINT32 KeyData = 0x00000400 | 1u << 30;  // Alt, one key
  std::memcpy(&Key[0], &KeyData, 4);
  std::memcpy(&Key[4], &Crc, 4);
  Key[8] = 2;
  Key[10] = SCAN_F12;
  Fw().variables().Put(u"Key0001", gEfiGlobalVariableGuid, kNvBsRt, Key);
  SetTimeout(5);
  Start();
  KeyStroke AltF12 = KeyStroke::Scan(SCAN_F12);
  AltF12.ShiftState = EFI_RIGHT_ALT_PRESSED;
  Press(AltF12, 1 * kSecond);
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), std::vector<UINT16>{2}) << "Boot0002 before the boot order's first";
  EXPECT_NEAR(Seconds(Boots[0].second), 1.0, 0.6);
}

TEST_F(HandshakeTest, BootNextGoesFirstAndIsDeletedThenTheOrderWithItsFailures) {
  AddBootOption(3, Fails);
  AddBootOption(1, Fails);
  AddBootOption(2, Boots_);
  SetBootOrder({1, 2});
  Fw().variables().Put(u"BootNext", gEfiGlobalVariableGuid, kNvBsRt, {3, 0});
  SetTimeout(0);
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{3, 1, 2}));
  EXPECT_FALSE(Fw().variables().Has(u"BootNext", gEfiGlobalVariableGuid));
  std::vector<uint8_t> Current;
  ASSERT_TRUE(Fw().variables().Read(u"BootCurrent", gEfiGlobalVariableGuid, &Current));
  EXPECT_EQ(Current, (std::vector<uint8_t>{2, 0})) << "the operating system sees the option it came from";
}

TEST_F(HandshakeTest, ABootNextOfFourBytesIsIgnoredAndKept) {
  AddBootOption(3, Boots_);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Fw().variables().Put(u"BootNext", gEfiGlobalVariableGuid, kNvBsRt, {3, 0, 0, 0});
  SetTimeout(0);
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), std::vector<UINT16>{1});
  EXPECT_TRUE(Fw().variables().Has(u"BootNext", gEfiGlobalVariableGuid));
}

TEST_F(HandshakeTest, TheLoadPutsAnInactiveEntryBehindTheActiveOnesBeforeTheBootList) {
  AddBootOption(1, Fails);
  AddBootOption(2, Boots_, 0);
  AddBootOption(3, Boots_);
  SetBootOrder({1, 2, 3});
  SetTimeout(0);
  int Events = 0;
  EFI_EVENT Listener = nullptr;
  VOID *Registration = nullptr;
  ASSERT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, &Events, &Listener), EFI_SUCCESS);
  ASSERT_EQ(Bs()->RegisterProtocolNotify(&gAfterFirstBootOptionEventGuid, Listener, &Registration), EFI_SUCCESS);
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{1, 3})) << "the inactive 2 is never tried";
  std::vector<uint8_t> Order;
  ASSERT_TRUE(Fw().variables().Read(u"BootOrder", gEfiGlobalVariableGuid, &Order));
  EXPECT_EQ(Order, (std::vector<uint8_t>{1, 0, 3, 0, 2, 0})) << "stored with the active options first";
  EXPECT_EQ(gSessions.size(), 0u);
  EXPECT_EQ(Events, 1) << "after the first attempt only";
  Bs()->CloseEvent(Listener);
}

// A platform's own setup application in BootOrder is started when chosen
// (here by BootNext), never by the automatic boot of the order.
TEST_F(HandshakeTest, AnApplicationOptionIsStartedByBootNextButNotByTheOrder) {
  AddBootOption(1, Fails, LOAD_OPTION_ACTIVE | LOAD_OPTION_CATEGORY_APP);
  AddBootOption(2, Fails);
  AddBootOption(3, Boots_);
  SetBootOrder({1, 2, 3});
  Fw().variables().Put(u"BootNext", gEfiGlobalVariableGuid, kNvBsRt, {1, 0});
  SetTimeout(0);
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{1, 2, 3})) << "the application once, through BootNext";
}

// An order of applications alone is nothing to boot: the table's answer for
// an empty list (here "No option to boot to." and a key), not an endless
// retry that starts nothing.
TEST_F(HandshakeTest, AnOrderOfApplicationsOnlyIsNothingToBoot) {
  AddBootOption(1, Boots_, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN | LOAD_OPTION_CATEGORY_APP);
  SetBootOrder({1});
  SetTimeout(0);
  Put32(u"BootFlow", gBootFlowVariableGuid, 5);
  gSessionBody = [] { PowerOff(); return EFI_SUCCESS; };
  Start();
  Press(KeyStroke::Scan(SCAN_F2), 4 * kSecond);
  ASSERT_TRUE(Run().Reset);
  EXPECT_TRUE(Boots.empty());
  EXPECT_TRUE(Fw().console().Contains("No option to boot to."));
  EXPECT_EQ(gSessions.size(), 1u);
}

TEST_F(HandshakeTest, ADisabledLegacyGroupIsSkippedWithoutAnAttempt) {
  host::LegacyBios Legacy(Fw());
  Legacy.AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(0));
  Legacy.AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(1));
  auto LegacyOption = [&](UINT16 Number, UINT16 Type) {
    std::vector<uint8_t> Path = {BBS_DEVICE_PATH, BBS_BBS_DP, 9, 0, (uint8_t)Type, 0, 0, 0, 0,
                                 END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
    PutLoadOption(Number, Path, LOAD_OPTION_ACTIVE);
  };
  LegacyOption(1, BBS_TYPE_HARDDRIVE);
  LegacyOption(2, BBS_TYPE_CDROM);
  AddBootOption(3, Boots_);
  SetBootOrder({1, 2, 3});
  // Two groups: the disk's only device disabled (0xFF00 set, and listed in
  // DisabledDevs, so that the load keeps it disabled), the CD's not.
  std::vector<uint8_t> Order = {BBS_TYPE_HARDDRIVE, 0, 0, 0, 4, 0, 0x00, 0xFF, BBS_TYPE_CDROM, 0, 0, 0, 4, 0, 0x01, 0x00};
  Fw().variables().Put(u"LegacyDevOrder", gLegacyDevOrderGuid, kNvBsRt, Order);
  Fw().variables().Put(u"DisabledDevs", gBootManagerVariableGuid,
                       EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                       host::LegacyBios::SataDevicePath(0));
  SetTimeout(0);
  Start();
  ASSERT_TRUE(Run().Reset);
  ASSERT_EQ(Legacy.BootRequests.size(), 1u) << "only the CD group is tried";
  EXPECT_EQ(Legacy.BootRequests[0][4], BBS_TYPE_CDROM);
  EXPECT_EQ(BootNumbers(), std::vector<UINT16>{3});
}

struct RowCase {
  const char *Name;
  UINT32 BootFlow;
  UINT32 TpmBootFlow;
  double BootAt;
};

class BootFlowRowTest : public HandshakeTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BootFlowRowTest, TheRowDecidesTheWaitBeforeTheOrderIsBooted) {
  const RowCase &C = GetParam();
  AddBootOption(1, Fails);
  AddBootOption(2, Boots_);
  SetBootOrder({1, 2});
  SetTimeout(2);
  Put32(u"BootFlow", gBootFlowVariableGuid, C.BootFlow);
  if (C.TpmBootFlow != 0) {
    Put32(u"TPMBootFlow", gTpmBootFlowVariableGuid, C.TpmBootFlow);
  }
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{1, 2}));
  EXPECT_TRUE(gSessions.empty());
  EXPECT_NEAR(Seconds(Boots[0].second), C.BootAt, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Rows, BootFlowRowTest,
                         ::testing::Values(RowCase{"0 waits the time-out", 0, 0, 2.0},
                                           RowCase{"5 does not wait", 5, 0, 0.0},
                                           RowCase{"4101 waits", 4101, 0, 2.0},
                                           RowCase{"10 without a hot key waits", 10, 0, 2.0},
                                           RowCase{"TPMBootFlow 5 wins over BootFlow 0", 0, 5, 0.0},
                                           RowCase{"an unknown value waits", 77, 0, 2.0}),
                         CaseName<RowCase>);

TEST_F(HandshakeTest, BootFlowOneWaitsForEverAndEntersSetupAfterEverySession) {
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  SetTimeout(1);
  Put32(u"BootFlow", gBootFlowVariableGuid, 1);
  gSessionBody = [] {
    if (gSessions.size() == 3) {
      PowerOff();
    }
    return EFI_SUCCESS;
  };
  Start();
  // No page of the row's class here, so only a key ends the wait.
  Press(KeyStroke::Scan(SCAN_F2), 30 * kSecond);
  ASSERT_TRUE(Run().Reset);
  ASSERT_EQ(gSessions.size(), 3u) << "setup again after each session, never a boot";
  EXPECT_NEAR(Seconds(gSessions[0].Time), 30.0, 0.2) << "the one-second time-out is not waited";
  EXPECT_TRUE(Boots.empty());
  EXPECT_EQ(BootFlowForcesSetup, 1);
}

TEST_F(HandshakeTest, BootFlowFiveRetriesTheListWithAKeyPollBetweenPasses) {
  AddFlakyBootOption(1, 2);
  SetBootOrder({1});
  SetTimeout(5);
  Put32(u"BootFlow", gBootFlowVariableGuid, 5);
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{1, 1, 1}));
  EXPECT_TRUE(gSessions.empty());
  EXPECT_LT(Seconds(Boots[0].second), 0.2) << "no wait";
}

TEST_F(HandshakeTest, NothingToBootShowsItsMessageAndAKeyThenSetup) {
  SetTimeout(0);
  Put32(u"BootFlow", gBootFlowVariableGuid, 5);  // an empty list answers "not started"
  gSessionBody = [] { PowerOff(); return EFI_SUCCESS; };
  Start();
  Press(KeyStroke::Scan(SCAN_F2), 4 * kSecond);
  ASSERT_TRUE(Run().Reset);
  EXPECT_TRUE(Fw().console().Contains("No option to boot to."));
  ASSERT_EQ(gSessions.size(), 1u);
  EXPECT_NEAR(Seconds(gSessions[0].Time), 4.0, 0.1) << "after the key";
}

TEST_F(HandshakeTest, NothingToBootWithBootFlowZeroEntersSetupAtOnce) {
  SetTimeout(0);
  gSessionBody = [] {
    PowerOff();
    return EFI_SUCCESS;
  };
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(gSessions.size(), 1u);
  EXPECT_FALSE(Fw().console().Contains("No option to boot to."));
}

TEST_F(HandshakeTest, APendingStopClashingWithAKeyEndsTheHandshake) {
  SetTimeout(3);
  Put32(u"BootFlow", gBootFlowVariableGuid, BOOT_FLOW_STOP);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  Press(KeyStroke::Scan(SCAN_F2), 0);
  Fw().events().Advance(600 * kMs);
  Outcome Out = Run();
  ASSERT_FALSE(Out.Reset);
  EXPECT_EQ(Out.Status, EFI_UNSUPPORTED);
  EXPECT_EQ(Read32(u"BootFlow", gBootFlowVariableGuid), 0u);
  EXPECT_EQ(HandshakeDepth, 0u) << "the return lowered the depth";
  EXPECT_TRUE(Boots.empty());
}

TEST_F(HandshakeTest, AStopWithABootPasswordAndNobodyLoggedInEndsTheHandshake) {
  PutEngineStore(Fw(), 0, true);
  // Another driver reports the boot password checked, so no prompt comes
  // and nobody is logged in.
  host::PasswordCheckStateDriver CheckState(Fw());
  CheckState.Record().CheckRan = 1;
  SetTimeout(3);
  Put32(u"BootFlow", gBootFlowVariableGuid, BOOT_FLOW_STOP);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  Outcome Out = Run();
  ASSERT_FALSE(Out.Reset);
  EXPECT_EQ(Out.Status, EFI_UNSUPPORTED);
  EXPECT_EQ(HandshakeDepth, 0u);
  EXPECT_EQ(BootFlowValue, 0u);
}

TEST_F(HandshakeTest, ARestrictedLoginGetsNoSetupAndWaitsForAKeyAfterALegacyTry) {
  host::LegacyBios Legacy(Fw());
  Legacy.AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(0));
  std::vector<uint8_t> Path = {BBS_DEVICE_PATH, BBS_BBS_DP, 9, 0, BBS_TYPE_HARDDRIVE, 0, 0, 0, 0,
                               END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
  PutLoadOption(5, Path, 0);  // a legacy option outside the active run
  AddFlakyBootOption(1, 1);
  SetBootOrder({1, 5});
  SetTimeout(1);
  Start();
  LoginLevel = LOGIN_LEVEL_USER;
  Press(KeyStroke::Scan(SCAN_F2), 500 * kMs);
  Press(KeyStroke::Char(u'x'), 20 * kSecond);
  ASSERT_TRUE(Run().Reset);
  EXPECT_TRUE(gSessions.empty()) << "F2 opens no setup";
  ASSERT_EQ(Legacy.BootRequests.size(), 1u);
  EXPECT_EQ(Legacy.BootRequests[0].size(), 9u) << "a real BBS path, not none";
  ASSERT_EQ(Boots.size(), 2u);
  EXPECT_NEAR(Seconds(Boots[1].second), 20.0, 0.1) << "the second pass waited for the key";
}

// The update request is a board request (0xA001): its row asks for setup
// after a failed list, which the restricted login never gets, so the list
// is tried again at once.
TEST_F(HandshakeTest, ARestrictedLoginGetsNoSetupFromTheUpdateRequest) {
  AddFlakyBootOption(1, 1);
  SetBootOrder({1});
  SetTimeout(1);
  Fw().variables().Put(u"EnterJxUpdate", gEnterJxUpdateGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, {1});
  Start();
  LoginLevel = LOGIN_LEVEL_USER;
  ASSERT_TRUE(Run().Reset);
  EXPECT_TRUE(gSessions.empty());
  EXPECT_EQ(BootNumbers(), (std::vector<UINT16>{1, 1}));
  EXPECT_LT(Seconds(Boots[1].second), 0.2) << "no wait before the second pass";
}

TEST_F(HandshakeTest, ANestedCallEntersSetupAndReturnsTheDepthAsItWas) {
  SetTimeout(0);
  EFI_STATUS Nested = EFI_NOT_READY;
  UINT64 DepthAfter = 0;
  gSessionBody = [&] {
    if (gSessions.size() == 1) {
      POST_MESSAGE_PROTOCOL *Post = nullptr;
      Bs()->LocateProtocol(&gPostMessageProtocolGuid, nullptr, (VOID **)&Post);
      EnterSetupRequest = 0;
      Nested = Post->RunPostAndBoot();
      DepthAfter = HandshakeDepth;
      PowerOff();
    }
    return EFI_ABORTED;
  };
  Start();
  ASSERT_TRUE(Run().Reset);
  ASSERT_EQ(gSessions.size(), 2u);
  EXPECT_EQ(gSessions[1].Depth, 2u) << "the nested call's own session";
  EXPECT_EQ(Nested, EFI_ABORTED) << "the session's status";
  EXPECT_EQ(DepthAfter, 1u);
}

TEST_F(HandshakeTest, ThePostConnectServiceMayAskForSetup) {
  host::PostConnectDriver Connect(Fw());
  host::PostConnectFilterDriver Filter(Fw());
  Connect.Protocol().PromptFlag = 1;
  Connect.QueryStatus = POST_CONNECT_ENTER_SETUP;
  Fw().variables().Put(u"CMOSfailflag", gCmosFailFlagGuid, kNvBsRt, {0, 1});
  SetTimeout(3);
  gSessionBody = [] { PowerOff(); return EFI_SUCCESS; };
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(Connect.ConnectCalls, 1);
  EXPECT_EQ(Filter.Calls, 1);
  EXPECT_EQ(Filter.LastArgument, &Connect.Protocol());
  EXPECT_EQ(Connect.QueryCalls, 1);
  ASSERT_EQ(gSessions.size(), 1u);
  EXPECT_LT(Seconds(gSessions[0].Time), 0.2) << "no wait";
  EXPECT_EQ(Read32(u"BootFlow", gBootFlowVariableGuid), 0u);
  std::vector<uint8_t> Flag;
  ASSERT_TRUE(Fw().variables().Read(u"CMOSfailflag", gCmosFailFlagGuid, &Flag));
  EXPECT_EQ(Flag[1], 0);
}

TEST_F(HandshakeTest, APostConnectFilterThatSaysNoKeepsTheQuestionAway) {
  host::PostConnectDriver Connect2(Fw());
  host::PostConnectFilterDriver Filter2(Fw());
  Connect2.Protocol().PromptFlag = 1;
  Filter2.Answer = 1;
  SetTimeout(0);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(Connect2.QueryCalls, 0);
  EXPECT_EQ(BootNumbers(), std::vector<UINT16>{1});
}

TEST_F(HandshakeTest, ABoardRequestEndsTheWaitAtOnce) {
  Fw().variables().Put(u"WizardRaidFlag", gBoardFlagsVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, {1});
  SetTimeout(5);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(Read32(u"BootFlow", gBootFlowVariableGuid), 0xA001u) << "the request is written for the table";
  ASSERT_EQ(Boots.size(), 1u);
  EXPECT_LT(Seconds(Boots[0].second), 0.2);
}

TEST_F(HandshakeTest, TheBootLogoRowDrawsThePlatformsLogo) {
  host::BootLogoDriver Logo(Fw());
  Logo.Image = SolidBmp(20, 10, 0x00FF00);
  Logo.X = 300;
  Logo.Y = 200;
  Put32(u"BootFlow", gBootFlowVariableGuid, 11);
  SetTimeout(0);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(Logo.DoneCalls, 1);
  EXPECT_EQ(Fw().console().Graphics().LitPixels(300, 200, 20, 10), 200u);
}

TEST_F(HandshakeTest, TheBootLogoRowRefusesALyingHeader) {
  host::BootLogoDriver Lying(Fw());
  Lying.Image = SolidBmp(20, 10, 0x00FF00);
  Lying.Image[2] = Lying.Image[3] = Lying.Image[4] = Lying.Image[5] = 0xFF;  // 4 GiB long
  Lying.X = 300;
  Put32(u"BootFlow", gBootFlowVariableGuid, 11);
  SetTimeout(0);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_EQ(Lying.DoneCalls, 1);
  EXPECT_EQ(Fw().console().Graphics().LitPixels(300, 0, 20, 10), 0u);
}

TEST_F(HandshakeTest, WithoutAPendingStopTheKeyboardControllerIsNotAsked) {
  Fw().hardware().MapPorts(0x64, 1, [](uint16_t, int) { return 0x1Du; }, [](uint16_t, int, uint32_t) {});
  Put32(u"BootFlow", gBootFlowVariableGuid, 5);
  SetTimeout(0);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  EXPECT_TRUE(Fw().hardware().PostCodes().empty());
}

TEST_F(HandshakeTest, AKeyByteWaitingUnderAPendingStopGetsASecondChance) {
  Fw().hardware().MapPorts(0x64, 1, [](uint16_t, int) { return 0x1Du; }, [](uint16_t, int, uint32_t) {});
  Put32(u"BootFlow", gBootFlowVariableGuid, BOOT_FLOW_STOP);
  SetTimeout(0);
  AddBootOption(1, Boots_);
  SetBootOrder({1});
  Start();
  ASSERT_TRUE(Run().Reset);
  ASSERT_FALSE(Fw().hardware().PostCodes().empty());
  EXPECT_EQ(Fw().hardware().PostCodes().back(), 0x1D) << "the status byte";
  EXPECT_GE(Seconds(Boots[0].second), 1.0) << "a one-second stall";
}

}  // namespace
}  // namespace post_tests
