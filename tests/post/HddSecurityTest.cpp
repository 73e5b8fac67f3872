// Disk passwords: the conversion for the drive, the drive list and its
// rescans with names and labels, the POST prompt, the status record, set
// and clear, and the freeze with the wipe of the kept passwords.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/HddSecurity.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"
#include "host/bs/Pool.h"
#include "host/disk/SecurityDrives.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "post/PostFixture.h"
#include "protocol/StatusCode.h"

namespace post_tests {
namespace {

using host::KeyStroke;
using host::SecurityDriveConfig;

class HddSecurityTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    WatchNamedEvents({{&gHddPasswordPromptStartEventGuid, "start"}, {&gHddPasswordPromptEndEventGuid, "end"}});
  }
  void TearDown() override {
    FreeHddSecurityDevices();
    HddFreezeDone = FALSE;
    CurrentHddIndex = 0;
    Drives_.clear();
    PostTest::TearDown();
  }
  host::SecurityDrive &AddDrive(const SecurityDriveConfig &Config = {}) {
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Config));
    return *Drives_.back();
  }
  static SecurityDriveConfig Locked(const std::string &User, const std::u16string &Model = u"LOCKED DISK") {
    SecurityDriveConfig Config;
    Config.Model = Model;
    Config.UserPassword = User;
    Config.Locked = true;
    return Config;
  }
  std::string Text(EFI_STRING_ID Token) {
    CHAR16 *String = GetHiiString(EngineHiiHandle, Token, nullptr);
    std::string Ascii = String != nullptr ? host::ToAscii(String) : "<none>";
    DxeFreePool(String);
    return Ascii;
  }
  std::vector<uint8_t> IdeSecDev() {
    std::vector<uint8_t> Data;
    Fw().variables().Read(u"IDESecDev", gIdeSecDevVariableGuid, &Data);
    return Data;
  }
  bool LockedReported() {
    return Fw().statusCodes().Reported(EFI_ERROR_CODE | EFI_ERROR_MAJOR, STATUS_CODE_HDD_LOCKED);
  }
  bool Shown(const std::string &Message) {
    return std::find(Seen_.begin(), Seen_.end(), Message) != Seen_.end();
  }
  // Notes which of the prompt's texts reach the console while it runs.
  void WatchMessages() {
    EFI_EVENT Timer = nullptr;
    ASSERT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, NoteMessages, nullptr, &Timer),
              EFI_SUCCESS);
    Bs()->SetTimer(Timer, TimerPeriodic, 10 * kMs);
    Watch_ = Timer;
    Self_ = this;
  }
  static VOID EFIAPI NoteMessages(EFI_EVENT, VOID *) {
    for (const char *Message : {"Enter User password:", "Enter Master password:", "Press ESC To Enter Master Password",
                                "Power-off the system", "Invalid Password. HDD is Locked"}) {
      if (Self_->RowWith(Message) >= 0 && !Self_->Shown(Message)) {
        Self_->Seen_.push_back(Message);
      }
    }
  }
  void StopWatching() {
    if (Watch_ != nullptr) {
      Bs()->CloseEvent(Watch_);
      Watch_ = nullptr;
    }
  }

  std::vector<std::unique_ptr<host::SecurityDrive>> Drives_;
  std::vector<std::string> Seen_;
  EFI_EVENT Watch_ = nullptr;
  static HddSecurityTest *Self_;
};
HddSecurityTest *HddSecurityTest::Self_;

TEST(HddPasswordConversionTest, UpperCasedLowBytesAtMostThirtyTwoZeroFilled) {
  struct Case {
    std::u16string Text;
    std::string Bytes;
  } Cases[] = {
      {u"abc", "ABC"},
      {u"MiXeD 1!", "MIXED 1!"},
      {u"", ""},
      {std::u16string(40, u'q'), std::string(32, 'Q')},
  };
  for (const Case &C : Cases) {
    UINT8 Password[HDD_PASSWORD_BYTES];
    std::memset(Password, 0xCC, sizeof(Password));
    ConvertHddPassword(C.Text.c_str(), Password);
    std::vector<uint8_t> Expected(HDD_PASSWORD_BYTES, 0);
    std::memcpy(Expected.data(), C.Bytes.data(), C.Bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(Password, Password + HDD_PASSWORD_BYTES), Expected) << host::ToAscii(C.Text);
  }
}

TEST_F(HddSecurityTest, TheScanTakesUsableDrivesWithTheirNamesAndLabels) {
  SecurityDriveConfig Ata;
  Ata.Model = u"ATA MODEL";
  Ata.Channel = 2;
  SecurityDriveConfig NoPort;
  NoPort.Model = u"NVME MODEL";
  NoPort.BusKind = HDD_BUS_KIND_NO_PORT;
  SecurityDriveConfig Other;
  Other.Model = u"OTHER MODEL";
  Other.BusKind = HDD_BUS_KIND_OTHER;
  Other.DiskInfo = false;
  SecurityDriveConfig NoDiskInfo = Ata;
  NoDiskInfo.DiskInfo = false;
  SecurityDriveConfig NoPci = Ata;
  NoPci.PciPath = false;
  SecurityDriveConfig Unknown;
  Unknown.BusKind = 7;
  host::SecurityDrive &First = AddDrive(Ata);
  AddDrive(NoDiskInfo);
  AddDrive(NoPort);
  AddDrive(NoPci);
  host::SecurityDrive &Fourth = AddDrive(Other);
  host::SecurityDrive &Last = AddDrive(Unknown);
  std::vector<uint8_t> NamesBefore = Fourth.NameRecords();

  ASSERT_EQ(ScanHddSecurityDevices(), 4);
  const HDD_SECURITY_DEVICE *List = HddSecurityDeviceList;
  EXPECT_EQ(List[0].DeviceHandle, First.Handle());
  EXPECT_EQ(Text(List[0].ModelToken), "ATA MODEL") << "trailing blanks cut";
  EXPECT_EQ(Text(List[0].LabelToken), "P2:ATA MODEL");
  EXPECT_EQ(Text(List[1].LabelToken), "NVME MODEL");
  EXPECT_EQ(Text(List[2].LabelToken), "HDD2:OTHER MODEL") << "named by its position";
  EXPECT_EQ(List[3].DeviceHandle, Last.Handle());
  EXPECT_EQ(List[3].ModelToken, 0) << "a bus kind that keeps no name gives none";
  EXPECT_EQ(List[3].LabelToken, 0);
  EXPECT_EQ(Fourth.NameRecords(), NamesBefore) << "the bus driver's memory is only read";
  EXPECT_EQ(First.Protocol()->DriveCount, &HddSecurityDeviceCount);
  EXPECT_EQ(First.Protocol()->DriveList, &HddSecurityDeviceList);
  EXPECT_EQ(List[0].HiiHandle, (VOID *)EngineHiiHandle);
}

TEST_F(HddSecurityTest, ARescanKeepsTheRecordsOfDrivesStillThere) {
  host::SecurityDrive &Drive = AddDrive(Locked("USER"));
  ASSERT_EQ(ScanHddSecurityDevices(), 1);
  HDD_SECURITY_DEVICE *Before = HddSecurityDeviceList;
  EXPECT_EQ(Before[0].Locked, 1);
  EXPECT_EQ(VerifyHddPassword(u"user", &Before[0], TRUE), EFI_SUCCESS);
  Before[0].Prompted = 1;

  EXPECT_EQ(ScanHddSecurityDevices(), 1);
  EXPECT_EQ(HddSecurityDeviceList, Before) << "the same handles keep the list";
  host::SecurityDrive &Added = AddDrive();
  ASSERT_EQ(ScanHddSecurityDevices(), 2);
  EXPECT_EQ(HddSecurityDeviceList[0].DeviceHandle, Drive.Handle());
  EXPECT_EQ(HddSecurityDeviceList[0].Locked, 0) << "unlocked at POST, still unlocked";
  EXPECT_EQ(HddSecurityDeviceList[0].Prompted, 1);
  EXPECT_EQ(HddSecurityDeviceList[0].Password[0], 'U') << "kept for a later clear";
  EXPECT_EQ(HddSecurityDeviceList[1].DeviceHandle, Added.Handle());

  Drives_.clear();
  EXPECT_EQ(ScanHddSecurityDevices(), 0);
  EXPECT_EQ(HddSecurityDeviceList, nullptr);
  EXPECT_EQ(GetHddSecurityDevice(0), nullptr);
}

TEST_F(HddSecurityTest, APasswordTypedInLowerCaseUnlocksAndTheEventsBracketThePrompt) {
  host::SecurityDrive &Drive = AddDrive(Locked("SECRET"));
  AddDrive();  // unlocked: not asked for
  ScriptKeys({TypedLine(u"secret")});
  // No freed block may hold the typed text or the bytes sent to the drive.
  const std::u16string Typed = u"secret";
  const std::string Sent = "SECRET";
  int Leaks = 0;
  Fw().pool().ObserveReleases([&](const uint8_t *Bytes, size_t Size) {
    const uint8_t *End = Bytes + Size;
    const uint8_t *Text = (const uint8_t *)Typed.data();
    Leaks += std::search(Bytes, End, Text, Text + Typed.size() * 2) != End ? 1 : 0;
    Leaks += std::search(Bytes, End, Sent.begin(), Sent.end()) != End ? 1 : 0;
  });
  UnlockLockedHdds();
  Fw().pool().ObserveReleases(nullptr);
  EXPECT_EQ(Leaks, 0);
  EXPECT_FALSE(Drive.Locked());
  EXPECT_EQ(Drive.CallCount(2), 1);
  EXPECT_EQ(Drive.Calls().back().Password, host::DrivePasswordBytes("SECRET"));
  const HDD_SECURITY_DEVICE &Record = HddSecurityDeviceList[0];
  EXPECT_EQ(Record.Locked, 0);
  EXPECT_EQ(Record.Prompted, 1);
  EXPECT_EQ(Record.UnlockedWithMaster, 0);
  std::array<uint8_t, HDD_PASSWORD_BYTES> Secret = host::DrivePasswordBytes("SECRET");
  EXPECT_EQ(std::vector<uint8_t>(Record.Password, Record.Password + HDD_PASSWORD_BYTES),
            std::vector<uint8_t>(Secret.begin(), Secret.end()));
  EXPECT_EQ(EventTrail(), (std::vector<std::string>{"start", "end"}));
  EXPECT_FALSE(LockedReported());
  std::vector<uint8_t> Variable = IdeSecDev();
  ASSERT_EQ(Variable.size(), IDE_SEC_DEV_SIZE);
  EXPECT_EQ(Variable[0], 2) << "the drive count";

  EventTrail().clear();
  UnlockLockedHdds();
  EXPECT_TRUE(EventTrail().empty()) << "a drive is prompted for once";
}

TEST_F(HddSecurityTest, ThePromptsOutcomes) {
  struct Case {
    const char *Name;
    SecurityDriveConfig Drive;
    std::vector<std::vector<KeyStroke>> Keys;
    bool Unlocked;
    bool Master;
    int Unlocks;
    bool Reported;
    std::vector<std::string> Messages;
  } Cases[] = {
      {"three wrong entries",
       Locked("RIGHT"),
       {TypedLine(u"one"), EnterLine(), TypedLine(u"two"), EnterLine(), TypedLine(u"three"), EnterLine()},
       false,
       false,
       3,
       true,
       {"Enter User password:", "Press ESC To Enter Master Password", "Invalid Password. HDD is Locked"}},
      {"a drive locked with lower case by another tool stays locked",
       Locked("mixed"),
       {TypedLine(u"mixed"), EnterLine(), TypedLine(u"MIXED"), EnterLine(), TypedLine(u"Mixed"), EnterLine()},
       false,
       false,
       3,
       true,
       {"Enter User password:", "Press ESC To Enter Master Password", "Invalid Password. HDD is Locked"}},
      {"Esc leads to the master password",
       Locked("USER"),
       {{KeyStroke::Esc()}, TypedLine(u"master")},
       true,
       true,
       1,
       false,
       {"Enter User password:", "Press ESC To Enter Master Password", "Enter Master password:"}},
      {"Esc twice gives up",
       Locked("USER"),
       {{KeyStroke::Esc()}, {KeyStroke::Esc()}, EnterLine()},
       false,
       false,
       0,
       true,
       {"Enter User password:", "Press ESC To Enter Master Password", "Enter Master password:",
        "Invalid Password. HDD is Locked"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    FreeHddSecurityDevices();
    Drives_.clear();
    Seen_.clear();
    Fw().statusCodes().Clear();
    host::SecurityDrive &Drive = AddDrive(C.Drive);
    ScriptKeys(C.Keys);
    WatchMessages();
    UnlockLockedHdds();
    StopWatching();
    Keyboard().Clear();
    EXPECT_EQ(!Drive.Locked(), C.Unlocked);
    EXPECT_EQ(HddSecurityDeviceList[0].UnlockedWithMaster, C.Master ? 1 : 0);
    EXPECT_EQ(Drive.CallCount(2), C.Unlocks);
    EXPECT_EQ(LockedReported(), C.Reported);
    EXPECT_EQ(Seen_, C.Messages);
  }
}

TEST_F(HddSecurityTest, AnExpiredCounterOnlyAsksForAPowerCycle) {
  SecurityDriveConfig Expired = Locked("USER");
  Expired.ExpiredCounter = true;
  host::SecurityDrive &Drive = AddDrive(Expired);
  ScriptKeys({EnterLine()});
  WatchMessages();
  UnlockLockedHdds();
  StopWatching();
  EXPECT_EQ(Drive.CallCount(2), 0) << "no attempt is offered";
  EXPECT_EQ(Seen_, (std::vector<std::string>{"Power-off the system"}));
  EXPECT_FALSE(LockedReported());
  EXPECT_EQ(EventTrail(), (std::vector<std::string>{"start", "end"}));
}

TEST_F(HddSecurityTest, TheStatusRecordFollowsTheDrive) {
  SecurityDriveConfig Enabled;
  Enabled.UserPassword = "USER";
  SecurityDriveConfig NoUser;
  SecurityDriveConfig NoMaster = Enabled;
  NoMaster.MasterPassword.clear();
  SecurityDriveConfig Frozen = Enabled;
  Frozen.Frozen = true;
  SecurityDriveConfig FlagsFail = Enabled;
  FlagsFail.FlagsFail = true;
  struct Case {
    const char *Name;
    SecurityDriveConfig Drive;
    bool UnlockWithMaster;
    std::vector<uint16_t> Offsets;  // 2, 4, ..., 14
  } Cases[] = {
      {"enabled and unlocked", Enabled, false, {1, 1, 0, 0, 1, 1, 0}},
      {"locked", Locked("USER"), false, {1, 1, 1, 0, 1, 1, 1}},
      {"unlocked with the master password", Locked("USER"), true, {1, 1, 0, 0, 1, 1, 1}},
      {"no user password", NoUser, false, {1, 0, 0, 0, 0, 1, 1}},
      {"no master password", NoMaster, false, {1, 1, 0, 0, 1, 0, 0}},
      {"frozen", Frozen, false, {1, 1, 0, 1, 1, 1, 0}},
      {"flags unreadable: the rest untouched", FlagsFail, false, {1, 1, 0, 0, 0x7777, 0x7777, 0x7777}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    FreeHddSecurityDevices();
    Drives_.clear();
    AddDrive();  // drive 0, so that the record asked for is drive 1
    AddDrive(C.Drive);
    ASSERT_EQ(ScanHddSecurityDevices(), 2);
    if (C.UnlockWithMaster) {
      ASSERT_EQ(VerifyHddPassword(u"master", &HddSecurityDeviceList[1], FALSE), EFI_SUCCESS);
    }
    HDD_SECURITY_VARIABLE Variable;
    std::memset(&Variable, 0x77, sizeof(Variable));
    CurrentHddIndex = 0;
    GetHddSecurityStatus(&Variable, 1);
    EXPECT_EQ(CurrentHddIndex, 1);
    std::vector<uint16_t> Offsets = {Variable.Supported,       Variable.Enabled,           Variable.Locked,
                                     Variable.Frozen,          Variable.UserPasswordSet,   Variable.MasterPasswordSet,
                                     Variable.NeedsUserPassword};
    EXPECT_EQ(Offsets, C.Offsets);
    EXPECT_EQ(Variable.DriveCount, 0x7777) << "not the status call's";
    EXPECT_EQ(Variable.Questions[0], 0x77);
  }
}

TEST_F(HddSecurityTest, SetAndClearOnlyOnAnUnlockedDrive) {
  host::SecurityDrive &Drive = AddDrive(Locked("OLD"));
  host::SecurityDrive &Other = AddDrive(Locked("OTHER"));
  ASSERT_EQ(ScanHddSecurityDevices(), 2);
  EXPECT_FALSE(SetOrClearHddPassword(1, u"new", TRUE)) << "a locked drive";
  EXPECT_EQ(Other.CallCount(1), 0);
  ASSERT_EQ(VerifyHddPassword(u"old", &HddSecurityDeviceList[0], TRUE), EFI_SUCCESS);
  EXPECT_TRUE(SetOrClearHddPassword(0, u"master2", FALSE));
  EXPECT_EQ(Drive.MasterPassword(), "MASTER2");
  EXPECT_TRUE(SetOrClearHddPassword(0, u"", TRUE)) << "cleared with the kept password";
  EXPECT_FALSE(Drive.Enabled());
  EXPECT_EQ(HddSecurityDeviceList[0].Password[0], 0) << "wiped after the clear";
  EXPECT_FALSE(SetOrClearHddPassword(0, u"", TRUE)) << "nothing kept: the drive refuses";
  EXPECT_TRUE(SetOrClearHddPassword(0, u"fresh", TRUE));
  EXPECT_EQ(Drive.UserPassword(), "FRESH");
}

TEST_F(HddSecurityTest, TheFreezeTriesEveryDriveOnceAndWipesTheKeptPasswords) {
  SecurityDriveConfig Refusing;
  Refusing.FreezeFails = true;
  host::SecurityDrive &First = AddDrive(Refusing);
  host::SecurityDrive &Second = AddDrive(Locked("KEPT"));
  host::SecurityDrive &Third = AddDrive();
  ASSERT_EQ(ScanHddSecurityDevices(), 3);
  ASSERT_EQ(VerifyHddPassword(u"kept", &HddSecurityDeviceList[1], TRUE), EFI_SUCCESS);
  int Found = 0;
  const std::string Kept = "KEPT";
  Fw().pool().ObserveReleases([&](const uint8_t *Bytes, size_t Size) {
    Found += std::search(Bytes, Bytes + Size, Kept.begin(), Kept.end()) != Bytes + Size ? 1 : 0;
  });
  EXPECT_EQ(FreezeHddSecurity(), EFI_SUCCESS);
  EXPECT_FALSE(First.Frozen());
  EXPECT_TRUE(Second.Frozen());
  EXPECT_TRUE(Third.Frozen()) << "tried after a success";
  EXPECT_TRUE(HddFreezeDone);
  for (UINTN Index = 0; Index < HddSecurityDeviceCount; Index++) {
    const UINT8 *Kept = HddSecurityDeviceList[Index].Password;
    EXPECT_EQ(std::vector<uint8_t>(Kept, Kept + HDD_PASSWORD_BYTES), std::vector<uint8_t>(HDD_PASSWORD_BYTES, 0));
  }
  EXPECT_EQ(FreezeHddSecurity(), EFI_SUCCESS);
  EXPECT_EQ(First.CallCount(4) + Second.CallCount(4) + Third.CallCount(4), 3) << "once";

  HddSecurityDeviceList[2].Locked = 1;  // locked after the freeze: not asked for
  UnlockLockedHdds();
  EXPECT_TRUE(EventTrail().empty());
  FreeHddSecurityDevices();
  Fw().pool().ObserveReleases(nullptr);
  EXPECT_EQ(Found, 0) << "no freed block held the drive password";
}

TEST_F(HddSecurityTest, AFreezeThatNoDriveTookIsTriedAgainLater) {
  SecurityDriveConfig Refusing;
  Refusing.FreezeFails = true;
  host::SecurityDrive &Drive = AddDrive(Refusing);
  EXPECT_EQ(FreezeHddSecurity(), EFI_NOT_FOUND);
  EXPECT_FALSE(HddFreezeDone);
  EXPECT_EQ(FreezeHddSecurity(), EFI_NOT_FOUND);
  EXPECT_EQ(Drive.CallCount(4), 2);
}

}  // namespace
}  // namespace post_tests
