// The disk-security page: the cached status record (variable index 6) and
// IDESecDev of the current drive, and the checks and writes of its password
// controls.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/password/HddSecurity.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/disk/SecurityDrives.h"
#include "uefi/HiiIfr.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

class HddSecurityPageTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    UseVariables();
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    host::SecurityDriveConfig Plain;
    Plain.MasterPassword.clear();
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Plain));
    host::SecurityDriveConfig Protected;
    Protected.UserPassword = "USER";
    Protected.Locked = true;
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Protected));
    ASSERT_EQ(ScanHddSecurityDevices(), 2);
  }
  void TearDown() override {
    FreeHddSecurityDevices();
    CurrentHddIndex = 0;
    Drives_.clear();
    VarsTest::TearDown();
  }
  // The cached record: the status part as given, then a question value.
  void CacheRecord(uint16_t Enabled, uint16_t MasterSet) {
    std::vector<uint8_t> Record(IDE_SEC_DEV_SIZE, 0);
    Record[4] = (uint8_t)Enabled;
    Record[12] = (uint8_t)MasterSet;
    Record[16] = 'Q';
    SetCached(VARIABLE_INDEX_HDD_SECURITY, Record);
  }
  // A password question of the record at Offset.
  CONTROL_INFO Question(uint16_t Offset, UINT32 Variable = VARIABLE_INDEX_HDD_SECURITY) {
    Opcodes_.push_back(std::vector<uint8_t>{EFI_IFR_PASSWORD_OP, 17, 0, 0, 0, 0, 1, 0, 0x34, 0x12,
                                            (uint8_t)Offset, (uint8_t)(Offset >> 8), 0, 1, 0, 20, 0});
    CONTROL_INFO Control{};
    Control.VariableIndex = Variable;
    Control.ControlType = 13;
    Control.QuestionOpcode = Opcodes_.back().data();
    return Control;
  }
  host::SecurityDrive &Drive(size_t Index) { return *Drives_[Index]; }

  std::vector<std::unique_ptr<host::SecurityDrive>> Drives_;
  std::vector<std::vector<uint8_t>> Opcodes_;
};

TEST_F(HddSecurityPageTest, AQuestionIsCheckedOnlyWhereThereIsAPasswordToCheck) {
  CurrentHddIndex = 1;
  struct Case {
    const char *Name;
    bool Cached;
    uint16_t Enabled, MasterSet, Offset;
    const char16_t *Text;
    BOOLEAN Verify;
    EFI_STATUS Status;
    bool Unlocks;
  } Cases[] = {
      {"no cached record", false, 1, 1, 16, u"", FALSE, EFI_NOT_FOUND, false},
      {"security not enabled", true, 0, 1, 16, u"", FALSE, EFI_UNSUPPORTED, false},
      {"a master question without a master password", true, 1, 0, 18, u"", FALSE, EFI_UNSUPPORTED, false},
      {"a master question, no verify", true, 1, 1, 18, u"", FALSE, EFI_SUCCESS, false},
      {"the user question, no verify", true, 1, 0, 16, u"", FALSE, EFI_SUCCESS, false},
      {"a wrong password", true, 1, 0, 16, u"wrong", TRUE, EFI_UNSUPPORTED, false},
      {"the right one unlocks", true, 1, 0, 16, u"user", TRUE, EFI_SUCCESS, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Cached) {
      CacheRecord(C.Enabled, C.MasterSet);
    } else {
      SetCached(VARIABLE_INDEX_HDD_SECURITY, {});
      DxeFreePool(gVariableCache[VARIABLE_INDEX_HDD_SECURITY].Buffer);
      gVariableCache[VARIABLE_INDEX_HDD_SECURITY].Buffer = nullptr;
    }
    int Unlocks = Drive(1).CallCount(2);
    CONTROL_INFO Control = Question(C.Offset);
    EXPECT_EQ(ValidateHddPassword(&Control, (const CHAR16 *)C.Text, C.Verify), C.Status);
    EXPECT_EQ(Drive(1).CallCount(2) - Unlocks, C.Verify ? 1 : 0) << "a refused question reads no password";
    EXPECT_EQ(!Drive(1).Locked(), C.Unlocks);
  }
}

TEST_F(HddSecurityPageTest, TheControlWritesTheCurrentDrivesUserOrMasterPassword) {
  CurrentHddIndex = 0;
  CONTROL_INFO Other = Question(16, VARIABLE_INDEX_ENGINE_STORE);
  EXPECT_EQ(SetHddPassword(&Other, u"x"), EFI_UNSUPPORTED);
  EXPECT_EQ(Drive(0).CallCount(1), 0);
  CONTROL_INFO User = Question(16);
  EXPECT_EQ(SetHddPassword(&User, u"first"), EFI_SUCCESS);
  EXPECT_EQ(Drive(0).UserPassword(), "FIRST");
  CONTROL_INFO Master = Question(18);
  EXPECT_EQ(SetHddPassword(&Master, u"boss"), EFI_SUCCESS);
  EXPECT_EQ(Drive(0).MasterPassword(), "BOSS");
  CurrentHddIndex = 1;
  EXPECT_EQ(SetHddPassword(&User, u"locked"), EFI_SUCCESS) << "the caller is told the drive had it";
  EXPECT_EQ(Drive(1).UserPassword(), "USER") << "a locked drive is not changed";
  gTrail.clear();
  CurrentHddIndex = 7;
  EXPECT_EQ(SetHddPassword(&User, u"none"), EFI_SUCCESS);
  EXPECT_EQ(gTrail, (std::vector<std::string>{"box:: Setting password is not supported for this drive"}));
}

TEST_F(HddSecurityPageTest, TheSavedStateRefreshesOnlyTheStatusPartOfTheCachedRecord) {
  CacheRecord(0, 0);
  CurrentHddIndex = 1;
  SaveHddSecurityState();
  std::vector<uint8_t> Record = Cached(VARIABLE_INDEX_HDD_SECURITY);
  ASSERT_EQ(Record.size(), IDE_SEC_DEV_SIZE);
  const std::vector<uint8_t> Status = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(std::vector<uint8_t>(Record.begin(), Record.begin() + 16), Status);
  EXPECT_EQ(Record[16], 'Q') << "the question's value stays";

  std::vector<uint8_t> Ide(IDE_SEC_DEV_SIZE, 0);
  Ide[0] = 2;
  Put(u"IDESecDev", gIdeSecDevVariableGuid, Ide, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  EXPECT_EQ(UpdateIdeSecDevVariable(1), HddSecurityDeviceList[1].LabelToken);
  std::vector<uint8_t> Stored = this->Stored(u"IDESecDev", gIdeSecDevVariableGuid);
  ASSERT_EQ(Stored.size(), IDE_SEC_DEV_SIZE);
  EXPECT_EQ(Stored[0], 2) << "the drive count stays";
  EXPECT_EQ(std::vector<uint8_t>(Stored.begin() + 2, Stored.begin() + 16),
            std::vector<uint8_t>(Status.begin() + 2, Status.end()));
  EXPECT_EQ(UpdateIdeSecDevVariable(5), 0) << "no drive";
}

}  // namespace
}  // namespace testing_support
