// The engine's own hook implementations: the firmware-UI request in
// OsIndications, the video mode from the EDID, the colour set, the Secure
// Boot violation boxes and the text layout settings.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "guid/EngineVariables.h"
#include "engine/password/HddSecurity.h"
#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/disk/SecurityDrives.h"
#include "host/rt/Variables.h"
#include "post/PostFixture.h"
#include "protocol/DiskDeviceList.h"

namespace post_tests {
namespace {

using host::KeyStroke;

constexpr UINT32 kNvBsRt =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

class EngineGlueTest : public PostTest {
 protected:
  std::vector<uint8_t> U64(uint64_t Value) {
    std::vector<uint8_t> Bytes(8);
    std::memcpy(Bytes.data(), &Value, 8);
    return Bytes;
  }
  bool ReadU64(const std::u16string &Name, const EFI_GUID &Guid, uint64_t *Value, UINT32 *Attributes) {
    std::vector<uint8_t> Bytes;
    if (!Fw().variables().Read(Name, Guid, &Bytes, Attributes) || Bytes.size() != 8) {
      return false;
    }
    std::memcpy(Value, Bytes.data(), 8);
    return true;
  }
};

TEST_F(EngineGlueTest, AFirmwareUiRequestBecomesBootFlowFourAndIsCleared) {
  struct Case {
    const char *Name;
    bool Present;
    uint64_t Indications;
    UINT32 Attributes;
    uint64_t After;
    UINT32 AttributesAfter;
    bool BootFlowFour;
  } Cases[] = {
      {"request among other bits", true, 0x45, kNvBsRt, 0x44, kNvBsRt, true},
      {"request with its own attributes", true, 0x1, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, 0,
       EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, true},
      {"no request", true, 0x6, kNvBsRt, 0x6, kNvBsRt, false},
      {"missing: written as zero", false, 0, 0, 0, kNvBsRt, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Rt()->SetVariable(u"OsIndications", &gEfiGlobalVariableGuid, 0, 0, nullptr);
    Rt()->SetVariable(u"BootFlow", &gBootFlowVariableGuid, 0, 0, nullptr);
    if (C.Present) {
      Fw().variables().Put(u"OsIndications", gEfiGlobalVariableGuid, C.Attributes, U64(C.Indications));
    }
    EXPECT_EQ(HandleOsIndications(), EFI_SUCCESS);
    uint64_t Supported = 0;
    UINT32 Attributes = 0;
    ASSERT_TRUE(ReadU64(u"OsIndicationsSupported", gEfiGlobalVariableGuid, &Supported, &Attributes));
    EXPECT_EQ(Supported, 1u);
    EXPECT_EQ(Attributes, (UINT32)(EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS));
    uint64_t After = 99;
    ASSERT_TRUE(ReadU64(u"OsIndications", gEfiGlobalVariableGuid, &After, &Attributes));
    EXPECT_EQ(After, C.After);
    EXPECT_EQ(Attributes, C.AttributesAfter);
    std::vector<uint8_t> Flow;
    UINT32 FlowAttributes = 0;
    EXPECT_EQ(Fw().variables().Read(u"BootFlow", gBootFlowVariableGuid, &Flow, &FlowAttributes), C.BootFlowFour);
    if (C.BootFlowFour) {
      EXPECT_EQ(Flow, (std::vector<uint8_t>{4, 0, 0, 0}));
      EXPECT_EQ(FlowAttributes, (UINT32)EFI_VARIABLE_BOOTSERVICE_ACCESS);
    }
  }
}

TEST_F(EngineGlueTest, AFailedSupportWriteIsReturnedAndTheRequestLeftAlone) {
  Fw().variables().Put(u"OsIndications", gEfiGlobalVariableGuid, kNvBsRt, U64(1));
  Fw().faults().Fail("SetVariable", EFI_WRITE_PROTECTED);
  EXPECT_EQ(HandleOsIndications(), EFI_WRITE_PROTECTED);
  EXPECT_FALSE(Fw().variables().Has(u"BootFlow", gBootFlowVariableGuid));
  uint64_t After = 0;
  UINT32 Attributes = 0;
  ASSERT_TRUE(ReadU64(u"OsIndications", gEfiGlobalVariableGuid, &After, &Attributes));
  EXPECT_EQ(After, 1u);
}

TEST_F(EngineGlueTest, TheVideoModeFollowsThePreferredTimingThenTheAspectThenTheStandardMode) {
  const std::vector<host::GraphicsMode> Wide = {{1024, 768}, {1280, 720}, {2560, 1440}, {1920, 1080}};
  const std::vector<host::GraphicsMode> NoExact = {{1024, 768}, {1280, 720}, {1920, 1080}, {1280, 1024}};
  const std::vector<host::GraphicsMode> Narrow = {{800, 600}, {1280, 1024}, {1024, 768}};
  const std::vector<host::GraphicsMode> NoStandard = {{800, 600}, {1280, 1024}};
  std::vector<uint8_t> Good = host::GraphicsOutputDevice::MakeEdid(2560, 1440);
  std::vector<uint8_t> Short(Good.begin(), Good.begin() + 64);
  std::vector<uint8_t> BadHeader = Good;
  BadHeader[1] = 0;
  struct Case {
    const char *Name;
    std::vector<host::GraphicsMode> Modes;
    std::vector<uint8_t> Edid;
    uint8_t QuietByte;
    int Mode;  // -1: no mode set
  } Cases[] = {
      {"exact", Wide, Good, 2, 2},
      {"last mode of the same aspect", NoExact, Good, 2, 2},
      {"no aspect match: 1024 x 768", Narrow, Good, 2, 2},
      {"nothing fits", NoStandard, Good, 2, -1},
      {"not the EDID mode", Wide, Good, 1, -1},
      {"no EDID: 1024 x 768 whatever the store says", Narrow, {}, 1, 2},
      {"no preferred timing", Wide, host::GraphicsOutputDevice::MakeEdid(2560, 1440, false), 2, 0},
      {"a short EDID is not read", Wide, Short, 2, 0},
      {"an EDID without its header is not read", Wide, BadHeader, 2, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Display().Uninstall();
    Display().SetModes(C.Modes, 1);
    Display().SetEdid(C.Edid);
    Display().Install();
    RelocateGraphicsOutput();
    PutEngineStore(C.QuietByte);
    int Before = Display().SetModeCalls();
    SelectVideoModeFromEdid();
    if (C.Mode < 0) {
      EXPECT_EQ(Display().SetModeCalls(), Before);
    } else {
      EXPECT_EQ(Display().SetModeCalls(), Before + 1);
      EXPECT_EQ(Display().CurrentMode(), (UINT32)C.Mode);
    }
  }
}

TEST_F(EngineGlueTest, TheColourSetGoesOutInSwappedPairsAndNullOutputsAreSkipped) {
  UINT8 Out[HOOK_COLOR_TARGETS];
  UINT8 *Targets[HOOK_COLOR_TARGETS];
  for (int Index = 0; Index < HOOK_COLOR_TARGETS; Index++) {
    Out[Index] = 0xEE;
    Targets[Index] = Index == 3 ? nullptr : &Out[Index];
  }
  EXPECT_EQ(GetEngineColors(Targets), EFI_SUCCESS);
  const UINT8 Expected[HOOK_COLOR_TARGETS] = {0x70, 0x08, 0x70, 0xEE, 0x70, 0x0F, 0x70, 0x01,
                                              0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};
  EXPECT_EQ(std::vector<UINT8>(Out, Out + HOOK_COLOR_TARGETS), std::vector<UINT8>(Expected, Expected + 15));
}

// What a timer saw while a violation box waited for its answer.
struct BoxWatch {
  UINT64 PostState = 0;
  int TitleRow = -1;
};
BoxWatch *gWatch;
int (*gRowWith)(const std::string &);

VOID EFIAPI WatchBox(EFI_EVENT Event, VOID *Context) {
  gWatch->PostState = PostState;
  gWatch->TitleRow = gRowWith("Secure Boot Violation");
}

class ViolationTest : public EngineGlueTest {
 protected:
  // Runs Show with a watcher at 0.1 s and Enter pressed at 0.2 s.
  BoxWatch Run(void (*Show)(EFI_STATUS), EFI_STATUS Status) {
    BoxWatch Watch;
    gWatch = &Watch;
    static ViolationTest *Self;
    Self = this;
    gRowWith = [](const std::string &Text) { return Self->RowWith(Text); };
    EFI_EVENT Timer = nullptr;
    EXPECT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, WatchBox, nullptr, &Timer), EFI_SUCCESS);
    Bs()->SetTimer(Timer, TimerRelative, 100 * kMs);
    Keyboard().Press(KeyStroke::Enter(), 200 * kMs);
    Show(Status);
    Bs()->CloseEvent(Timer);
    Keyboard().Clear();
    return Watch;
  }
};

TEST_F(ViolationTest, TheBoxIsShownOnlyForItsStatuses) {
  struct Case {
    void (*Show)(EFI_STATUS);
    EFI_STATUS Status;
    bool Shown;
  } Cases[] = {
      {ShowSecureBootViolation, EFI_SECURITY_VIOLATION, true},
      {ShowSecureBootViolation, EFI_ACCESS_DENIED, false},
      {ShowBootFailureViolation, EFI_SECURITY_VIOLATION, true},
      {ShowBootFailureViolation, EFI_ACCESS_DENIED, true},
      {ShowBootFailureViolation, EFI_LOAD_ERROR, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(GetStatusName(C.Status));
    ClearTextScreen(EFI_LIGHTGRAY);
    FlushScreenBuffer();
    BoxWatch Watch = Run(C.Show, C.Status);
    EXPECT_EQ(Watch.TitleRow >= 0, C.Shown);
  }
}

TEST_F(ViolationTest, TheBootFailureBoxHoldsTheSetupScreenStateWhileItIsUp) {
  PostState = POST_STATE_BOOTING;
  BoxWatch Watch = Run(ShowBootFailureViolation, EFI_SECURITY_VIOLATION);
  EXPECT_EQ(Watch.PostState, (UINT64)POST_STATE_SETUP_SCREEN);
  EXPECT_EQ(PostState, (UINT64)POST_STATE_BOOTING) << "put back";
  Watch = Run(ShowSecureBootViolation, EFI_SECURITY_VIOLATION);
  EXPECT_EQ(Watch.PostState, (UINT64)POST_STATE_BOOTING) << "the other box leaves the state alone";
}

TEST_F(EngineGlueTest, TheTextLayoutFollowsTheConsoleWidth) {
  PrepareTextPopupLayout();
  ASSERT_EQ(TextScreenColumns, 100u);
  EXPECT_EQ(TextLayout.LeftMargin, 2);
  EXPECT_EQ(TextLayout.ValueColumn, 37);
  EXPECT_EQ(TextLayout.FurtherValues[0], 2);
  EXPECT_EQ(TextLayout.FurtherValues[1], 27);
  EXPECT_EQ(TextLayout.WideLayoutBytes[0], 66);
  EXPECT_EQ(TextLayout.WideLayoutBytes[1], 15);
  EXPECT_TRUE(TextLayout.WideFrameLayout);

  TextScreenColumns = 80;
  TextScreenRows = 25;
  PrepareTextPopupLayout();
  EXPECT_EQ(TextScreenColumns, 80u);
  EXPECT_EQ(TextLayout.ValueColumn, 24);
  EXPECT_FALSE(TextLayout.WideFrameLayout);
}

class DiskSecurityGlueTest : public EngineGlueTest {
 protected:
  void TearDown() override {
    FreeHddSecurityDevices();
    Drives_.clear();
    EngineGlueTest::TearDown();
  }
  host::SecurityDrive &AddDrive(const host::SecurityDriveConfig &Config = {}) {
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Config));
    return *Drives_.back();
  }
  size_t Connects(EFI_HANDLE Handle) {
    const std::vector<EFI_HANDLE> &Calls = Fw().protocols().ConnectCalls();
    return (size_t)std::count(Calls.begin(), Calls.end(), Handle);
  }
  std::vector<std::unique_ptr<host::SecurityDrive>> Drives_;
};

TEST_F(DiskSecurityGlueTest, EachAnnouncementAsksForThePasswordsConnectsAndSignals) {
  WatchNamedEvents({{&gHddSecurityNotifyProtocolGuid, "notify"}});
  host::SecurityDriveConfig LockedDrive;
  LockedDrive.UserPassword = "DISK";
  LockedDrive.Locked = true;
  host::SecurityDrive &Locked = AddDrive(LockedDrive);
  host::SecurityDrive &Open = AddDrive();
  EFI_HANDLE Early = host::AnnounceIdeSecurityInit(Fw());
  ScriptKeys({TypedLine(u"disk")});

  EXPECT_FALSE(WatchHddSecurityInit());
  EXPECT_FALSE(Locked.Locked()) << "asked for at the first notification";
  EXPECT_EQ(Connects(Locked.Handle()), 1u);
  EXPECT_EQ(Connects(Open.Handle()), 1u);
  EXPECT_EQ(Fw().protocols().HandlesWith(gHddSecurityDataReadyProtocolGuid), std::vector<EFI_HANDLE>{Early});
  EXPECT_EQ(Fw().protocols().CountOf(gHddSecurityNotifyProtocolGuid), 1u);
  EXPECT_EQ(EventTrail(), std::vector<std::string>{"notify"});
  std::vector<uint8_t> Ide;
  ASSERT_TRUE(Fw().variables().Read(u"IDESecDev", gIdeSecDevVariableGuid, &Ide));
  ASSERT_EQ(Ide.size(), IDE_SEC_DEV_SIZE);
  EXPECT_EQ(Ide[0], 2);

  // A later announcement: only its own handle, the notification again.
  EFI_HANDLE Late = host::AnnounceIdeSecurityInit(Fw());
  std::vector<EFI_HANDLE> Ready = Fw().protocols().HandlesWith(gHddSecurityDataReadyProtocolGuid);
  EXPECT_EQ(Ready, (std::vector<EFI_HANDLE>{Early, Late}));
  EXPECT_EQ(Fw().protocols().CountOf(gHddSecurityNotifyProtocolGuid), 1u) << "reinstalled on its handle";
  EXPECT_EQ(EventTrail(), (std::vector<std::string>{"notify", "notify"}));
  EXPECT_EQ(Connects(Locked.Handle()), 2u);
  EXPECT_EQ(Locked.CallCount(2), 1) << "a drive is prompted for once";
}

TEST_F(DiskSecurityGlueTest, WithoutALockedDriveIdeSecDevHoldsTheCountAndNothingIsAsked) {
  AddDrive();
  host::AnnounceIdeSecurityInit(Fw());
  WatchHddSecurityInit();
  std::vector<uint8_t> Ide;
  ASSERT_TRUE(Fw().variables().Read(u"IDESecDev", gIdeSecDevVariableGuid, &Ide));
  std::vector<uint8_t> Expected(IDE_SEC_DEV_SIZE, 0);
  Expected[0] = 1;
  EXPECT_EQ(Ide, Expected);
  EXPECT_EQ(Keyboard().Reads(), 0);
}

TEST_F(DiskSecurityGlueTest, SettingsPreservationIsSwitchedOffOnlyOnUnlockedDrivesWithSecurity) {
  struct Case {
    const char *Name;
    UINT16 Word76, Word78, Word128;
    bool Sent;
  } Cases[] = {
      {"enabled and unlocked", 0x0106, 0x0040, 0x0003, true},
      {"frozen but unlocked", 0x0106, 0x0040, 0x000B, true},
      {"no SATA capabilities", 0xFFFF, 0x0040, 0x0003, false},
      {"no settings preservation", 0x0106, 0x0000, 0x0003, false},
      {"security not enabled", 0x0106, 0x0040, 0x0001, false},
      {"locked", 0x0106, 0x0040, 0x0007, false},
  };
  std::vector<host::SecurityDrive *> Disks;
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    Disks.push_back(&AddDrive());
  }
  host::DiskDeviceList List(Fw(), Disks);
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    List.SetIdentifyWord(Index, 76, Cases[Index].Word76);
    List.SetIdentifyWord(Index, 78, Cases[Index].Word78);
    List.SetIdentifyWord(Index, 128, Cases[Index].Word128);
  }
  List.MakeCircular();  // a corrupt link back to the head ends the walk
  DisableDriveSettingsPreservation();
  std::vector<size_t> Sent;
  for (const host::DiskDeviceList::Command &Command : List.Commands()) {
    Sent.push_back(Command.Disk);
    ATA_COMMAND_BLOCK Expected{};
    Expected.Feature = 0x90;
    Expected.SectorCount = 6;
    Expected.Command = 0xEF;
    EXPECT_EQ(std::memcmp(&Command.Block, &Expected, sizeof(Expected)), 0) << Cases[Command.Disk].Name;
  }
  std::vector<size_t> Wanted;
  for (size_t Index = 0; Index < ARRAY_SIZE(Cases); Index++) {
    if (Cases[Index].Sent) {
      Wanted.push_back(Index);
    }
  }
  EXPECT_EQ(Sent, Wanted);
}

}  // namespace
}  // namespace post_tests
