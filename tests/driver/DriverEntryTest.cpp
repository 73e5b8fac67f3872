// The driver's start-up on the sample board: what a successful entry
// publishes, and that every failing step returns its status and leaves
// nothing behind that points into the unloaded image.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/callbacks/Callbacks.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/ui/UiObject.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/bs/Events.h"
#include "host/console/TextConsole.h"
#include "host/image/Images.h"
#include "host/rt/Variables.h"
#include "protocol/LogoStatus.h"
#include "support/DriverTest.h"

namespace {

using testing_support::DriverTest;

// Another driver's forms browser, installed before ours starts.
EFI_STATUS EFIAPI ForeignSendForm(const EFI_FORM_BROWSER2_PROTOCOL *, EFI_HII_HANDLE *, UINTN, const EFI_GUID *,
                                  EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR *, EFI_BROWSER_ACTION_REQUEST *) {
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI ForeignBrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL *, UINTN *, EFI_STRING, BOOLEAN,
                                         const EFI_GUID *, const CHAR16 *) {
  return EFI_SUCCESS;
}
EFI_FORM_BROWSER2_PROTOCOL gForeignBrowser = {ForeignSendForm, ForeignBrowserCallback};

// The tests install their own foreign browser, so the board brings none.
host::SampleBoardOptions WithoutPlatformBrowser(host::SampleBoardOptions Options = {}) {
  Options.ForeignFormBrowser = false;
  return Options;
}

class DriverEntryTest : public DriverTest {
 protected:
  host::SampleBoardOptions BoardOptions() override { return WithoutPlatformBrowser(); }
  void InstallForeignBrowser() {
    EFI_HANDLE Handle = nullptr;
    ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &gForeignBrowser),
              EFI_SUCCESS);
  }
  size_t Count(const EFI_GUID &Guid) { return Fw().protocols().CountOf(Guid); }
  void *Browser() {
    void *Interface = nullptr;
    Bs()->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, nullptr, &Interface);
    return Interface;
  }
};

TEST_F(DriverEntryTest, StartsResidentWithItsThreeProtocolsOnOneHandle) {
  InstallForeignBrowser();
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);

  ASSERT_NE(EngineProtocolHandle, nullptr);
  auto &Protocols = Fw().protocols();
  EXPECT_EQ(Protocols.Find(EngineProtocolHandle, gPostMessageProtocolGuid), &gPostMessageProtocol);
  EXPECT_EQ(Protocols.Find(EngineProtocolHandle, gEfiFormBrowser2ProtocolGuid), &gEngineFormBrowser2);
  EXPECT_NE(Protocols.Find(EngineProtocolHandle, gLogoStatusProtocolGuid), nullptr);
  // The other driver's browser made room for ours.
  EXPECT_EQ(Count(gEfiFormBrowser2ProtocolGuid), 1u);
  EXPECT_EQ(Browser(), &gEngineFormBrowser2);

  EXPECT_EQ(PostState, (UINT64)POST_STATE_ENTRY_DONE);
  EXPECT_EQ(gPostMessageProtocol.GetState(0, 0, 0, 0), 0u);
  // The engine-ready hook ran: firmware-UI support published, the hot-key
  // state protocol installed.
  std::vector<uint8_t> Supported;
  ASSERT_TRUE(Fw().variables().Read(u"OsIndicationsSupported", gEfiGlobalVariableGuid, &Supported));
  EXPECT_EQ(Supported, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Count(gPostHotKeyStateProtocolGuid), 1u);
  // The blob's sign-on record now names the engine's own title and version.
  ASSERT_NE(SignOnTokenRecord, nullptr);
  EXPECT_EQ(SignOnTokenRecord->TitleToken, 10);
  EXPECT_EQ(SignOnTokenRecord->VersionToken, 11);
}

TEST_F(DriverEntryTest, FirmwareUiRequestBecomesBootFlowFourAndIsCleared) {
  UINT64 Indications = 0x1 | 0x40;
  Fw().variables().Put(u"OsIndications", gEfiGlobalVariableGuid,
                       EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                       std::vector<uint8_t>((uint8_t *)&Indications, (uint8_t *)&Indications + 8));
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);

  std::vector<uint8_t> Value;
  ASSERT_TRUE(Fw().variables().Read(u"OsIndications", gEfiGlobalVariableGuid, &Value));
  EXPECT_EQ(Value, (std::vector<uint8_t>{0x40, 0, 0, 0, 0, 0, 0, 0}));
  const EFI_GUID BootFlowGuid = {0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
  ASSERT_TRUE(Fw().variables().Read(u"BootFlow", BootFlowGuid, &Value));
  EXPECT_EQ(Value, (std::vector<uint8_t>{4, 0, 0, 0}));
}

// One row per way the start-up can fail.
struct FailureCase {
  const char *Name;
  host::StandardPlatformOptions Devices;
  host::SampleBoardOptions Board;
  std::function<void(host::Firmware &)> Arrange;
  EFI_STATUS Expected;
};

void PrintTo(const FailureCase &Case, std::ostream *Out) { *Out << Case.Name; }

class DriverEntryFailureTest : public DriverEntryTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  host::StandardPlatformOptions DeviceOptions() override { return GetParam().Devices; }
  host::SampleBoardOptions BoardOptions() override { return WithoutPlatformBrowser(GetParam().Board); }
};

host::StandardPlatformOptions WithoutHii() {
  host::StandardPlatformOptions Options;
  Options.Hii = 0;
  return Options;
}

host::SampleBoardOptions WithoutBlob() {
  host::SampleBoardOptions Options;
  Options.SetupDataBlob = false;
  return Options;
}

const FailureCase kFailureCases[] = {
    {"HiiProtocolsMissing", WithoutHii(), {}, nullptr, EFI_NOT_FOUND},
    {"SetupDataBlobMissing", {}, WithoutBlob(), nullptr, EFI_NOT_FOUND},
    {"VariableCacheCannotBeBuilt",
     {},
     {},
     [](host::Firmware &Platform) {
       // The cache arrays of the sample blob: one 16-byte entry per variable.
       const size_t ArraySize = 16 * host::SampleBlobVariableCount();
       Platform.pool().FailWhen([ArraySize](EFI_MEMORY_TYPE Type, size_t Size, uint64_t) {
         return Type == EfiBootServicesData && Size == ArraySize;
       });
     },
     EFI_OUT_OF_RESOURCES},
    {"PostMessageProtocolCannotBeInstalled",
     {},
     {},
     [](host::Firmware &Platform) {
       Platform.faults().Fail("InstallMultipleProtocolInterfaces", EFI_OUT_OF_RESOURCES);
     },
     EFI_OUT_OF_RESOURCES},
    {"FormBrowserCannotBeInstalled",
     {},
     {},
     [](host::Firmware &Platform) {
       // The first single install is the hot-key state protocol, the second
       // the engine's browser.
       Platform.faults().Fail("InstallProtocolInterface", EFI_OUT_OF_RESOURCES, 1);
     },
     EFI_OUT_OF_RESOURCES},
    {"LogoStatusCannotBeInstalled",
     {},
     {},
     [](host::Firmware &Platform) { Platform.faults().Fail("InstallProtocolInterface", EFI_OUT_OF_RESOURCES, 2); },
     EFI_OUT_OF_RESOURCES},
    {"ConsoleNotificationsCannotBeRegistered",
     {},
     {},
     [](host::Firmware &Platform) {
       // Five console records, then the graphics-output registration.
       Platform.faults().Fail("RegisterProtocolNotify", EFI_OUT_OF_RESOURCES, 5);
     },
     EFI_OUT_OF_RESOURCES},
};

TEST_P(DriverEntryFailureTest, ReturnsTheStatusAndLeavesNothingBehind) {
  InstallForeignBrowser();
  const uint64_t Mark = Fw().pool().NextSerial();
  const size_t EventsBefore = Fw().events().OpenCount();
  if (GetParam().Arrange) {
    GetParam().Arrange(Fw());
  }

  EXPECT_EQ(StartDriver(), GetParam().Expected);
  Fw().pool().FailWhen(nullptr);
  Fw().faults().ClearAll();

  // The image is unloaded; nothing the platform holds points into it.
  EXPECT_TRUE(Fw().images().IsUnloaded(DriverImage()));
  auto Dangling = Fw().images().DanglingReferences(DriverImage());
  EXPECT_TRUE(Dangling.empty()) << ::testing::PrintToString(Dangling);
  EXPECT_EQ(Count(gPostMessageProtocolGuid), 0u);
  EXPECT_EQ(Count(gLogoStatusProtocolGuid), 0u);
  EXPECT_EQ(Count(gPostHotKeyStateProtocolGuid), 0u);
  // The other driver's browser is in place again.
  EXPECT_EQ(Count(gEfiFormBrowser2ProtocolGuid), 1u);
  EXPECT_EQ(Browser(), &gForeignBrowser);
  EXPECT_EQ(Fw().events().OpenCount(), EventsBefore);
  // The destructors ran and the entry freed what it had made.
  EXPECT_EQ(gScratchPool, nullptr);
  auto Live = Fw().pool().LiveSince(Mark);
  EXPECT_TRUE(Live.empty()) << Fw().pool().Describe(Live);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, DriverEntryFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(DriverEntryTest, ASecondInstanceRefusesToStartAndLeavesTheFirstInPlace) {
  // The first instance: its own protocols and browser on one handle.
  POST_MESSAGE_PROTOCOL FirstPostMessage{};
  EFI_HANDLE First = nullptr;
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&First, &gPostMessageProtocolGuid, &FirstPostMessage,
                                                    &gEfiFormBrowser2ProtocolGuid, &gForeignBrowser, nullptr),
            EFI_SUCCESS);
  const uint64_t Mark = Fw().pool().NextSerial();

  EXPECT_EQ(StartDriver(), EFI_ALREADY_STARTED);

  EXPECT_TRUE(Fw().images().IsUnloaded(DriverImage()));
  auto Dangling = Fw().images().DanglingReferences(DriverImage());
  EXPECT_TRUE(Dangling.empty()) << ::testing::PrintToString(Dangling);
  auto &Protocols = Fw().protocols();
  EXPECT_EQ(Count(gPostMessageProtocolGuid), 1u);
  EXPECT_EQ(Protocols.Find(First, gPostMessageProtocolGuid), &FirstPostMessage);
  EXPECT_EQ(Count(gEfiFormBrowser2ProtocolGuid), 1u);
  EXPECT_EQ(Protocols.Find(First, gEfiFormBrowser2ProtocolGuid), &gForeignBrowser);
  EXPECT_EQ(Count(gLogoStatusProtocolGuid), 0u);
  EXPECT_EQ(Count(gPostHotKeyStateProtocolGuid), 0u);
  auto Live = Fw().pool().LiveSince(Mark);
  EXPECT_TRUE(Live.empty()) << Fw().pool().Describe(Live);
  EXPECT_EQ(Bs()->UninstallMultipleProtocolInterfaces(First, &gPostMessageProtocolGuid, &FirstPostMessage,
                                                      &gEfiFormBrowser2ProtocolGuid, &gForeignBrowser, nullptr),
            EFI_SUCCESS);
}

TEST_F(DriverEntryTest, ASecondEntryUsesTheServiceTablesOfTheFirst) {
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);
  EFI_SYSTEM_TABLE Other = *St();
  EXPECT_EQ(SetupEngineEntry(DriverImage(), &Other), EFI_SUCCESS);
  EXPECT_EQ(gST, St());
  EXPECT_EQ(gBS, Bs());
  EXPECT_EQ(gImageHandle, DriverImage());
  SkipPoolCheck();
}

TEST_F(DriverEntryTest, DestructorsReleaseTheFontStateOnlyOnce) {
  ASSERT_EQ(ProcessLibraryConstructorList(DriverImage(), St()), EFI_SUCCESS);
  ASSERT_NE(gScratchPool, nullptr);
  ProcessLibraryDestructorList(DriverImage(), St());
  EXPECT_EQ(gScratchPool, nullptr);
  EXPECT_EQ(TypefaceRegistry, nullptr);

  // A registry made again survives a second run of the destructors; the
  // scratch pool does not.
  TypefaceRegistry = (VOID **)RtlZeroAlloc(TYPEFACE_REGISTRY_SLOTS * sizeof(VOID *));
  gScratchPool = DxeAllocatePool(16);
  ProcessLibraryDestructorList(DriverImage(), St());
  EXPECT_EQ(gScratchPool, nullptr);
  EXPECT_NE(TypefaceRegistry, nullptr);
  RtlFree(TypefaceRegistry);
  TypefaceRegistry = nullptr;
}

// The text-mode application of a session, recording how it was taken down.
struct RecordedApplication {
  UI_APPLICATION Application{};
  int Destroyed = 0;
  bool FreedRecord = false;
};
RecordedApplication *gRecorded;

EFI_STATUS RecordDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  gRecorded->Destroyed++;
  gRecorded->FreedRecord = FreeRecord;
  return EFI_SUCCESS;
}

class CleanupSetupSessionTest : public DriverEntryTest {
 protected:
  void SetUp() override {
    DriverEntryTest::SetUp();
    ASSERT_EQ(StartDriver(), EFI_SUCCESS);
    gRecorded = &Recorded_;
    Methods_.Destroy = RecordDestroy;
    Recorded_.Application.Object.Methods = &Methods_;
    gApplication = &Recorded_.Application;
  }
  void TearDown() override {
    gApplication = nullptr;
    HandshakeDepth = 0;
    DriverEntryTest::TearDown();
  }
  // A refresh table of two entries, as the forms browser makes it.
  void MakeRefreshTable() {
    RefreshEventTable = (REFRESH_EVENT_ENTRY *)DxeAllocateZeroPool(2 * sizeof(REFRESH_EVENT_ENTRY));
    for (int Index = 0; Index < 2; Index++) {
      ASSERT_EQ(Bs()->CreateEvent(0, 0, nullptr, nullptr, &RefreshEventTable[Index].Event), EFI_SUCCESS);
      RefreshEventTable[Index].Data = DxeAllocateZeroPool(64);
    }
    RefreshEventCount = 2;
  }
  UI_OBJECT_METHODS Methods_{};
  RecordedApplication Recorded_;
};

TEST_F(CleanupSetupSessionTest, ANestedSessionOnlyStopsTheApplication) {
  HandshakeDepth = 3;
  EXPECT_EQ(CleanupSetupSession(EFI_ABORTED), EFI_ABORTED);
  EXPECT_EQ(Recorded_.Destroyed, 0);
  EXPECT_EQ(gApplication, &Recorded_.Application);
  EXPECT_EQ(Recorded_.Application.Exit, 1);
  EXPECT_EQ(gVariableCache, nullptr);
}

TEST_F(CleanupSetupSessionTest, AnOuterSessionDestroysTheApplicationAndFreesTheTables) {
  HandshakeDepth = 1;
  MakeRefreshTable();
  const size_t EventsBefore = Fw().events().OpenCount();
  Fw().console().ResetCounters();

  EXPECT_EQ(CleanupSetupSession(EFI_SUCCESS), EFI_SUCCESS);
  EXPECT_EQ(Recorded_.Destroyed, 1);
  EXPECT_TRUE(Recorded_.FreedRecord);
  EXPECT_EQ(gApplication, nullptr);
  EXPECT_EQ(RefreshEventTable, nullptr);
  EXPECT_EQ(RefreshEventCount, 0u);
  EXPECT_EQ(Fw().events().OpenCount(), EventsBefore - 2);
  EXPECT_EQ(gVariableCache, nullptr);
  EXPECT_EQ(Fw().console().Calls("Reset"), 1);
  EXPECT_EQ(Fw().console().Calls("ClearScreen"), 1);
  EXPECT_EQ(Fw().console().Calls("EnableCursor"), 1);
}

TEST_F(CleanupSetupSessionTest, WithoutAConsoleOutputTheTablesAreStillFreed) {
  MakeRefreshTable();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConOut = St()->ConOut;
  St()->ConOut = nullptr;
  EXPECT_EQ(CleanupSetupSession(EFI_DEVICE_ERROR), EFI_DEVICE_ERROR);
  St()->ConOut = ConOut;
  EXPECT_EQ(RefreshEventTable, nullptr);
  EXPECT_EQ(gVariableCache, nullptr);
}

}  // namespace
