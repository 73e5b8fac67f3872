// The password dialog's check: what each combination of stored and typed
// passwords answers and stores, for the engine's own (encoded) store, a
// driver's plain password and a disk password, the keys that reach the
// fields, and that no typed text is left in memory.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/password/HddSecurity.h"
#include "engine/password/Password.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/PasswordCheck.h"
#include "host/disk/SecurityDrives.h"
#include "uefi/HiiIfr.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

constexpr UINT16 kDiskUserOffset = 16;

class PasswordCheckTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    Plain_ = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"DriverPw", 7, VARIABLE_FLAG_EFI)});
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    SetCached(VARIABLE_INDEX_ENGINE_STORE, std::vector<uint8_t>(81, 0));
    SetCached(Plain_, std::vector<uint8_t>(16, 0));
  }
  void TearDown() override {
    PasswordStateClose(&State_);
    FreeHddSecurityDevices();
    CurrentHddIndex = 0;
    Drives_.clear();
    VarsTest::TearDown();
  }
  // A password question at Offset of Variable, Min to Max characters.
  CONTROL_INFO *Control(UINT32 Variable, UINT16 Offset, UINT16 Min, UINT16 Max) {
    Opcodes_.push_back(std::vector<uint8_t>{EFI_IFR_PASSWORD_OP, 17, 0, 0, 0, 0, 1, 0, 0x34, 0x12, (uint8_t)Offset,
                                            (uint8_t)(Offset >> 8), 0, (uint8_t)Min, 0, (uint8_t)Max, 0});
    Controls_.push_back(std::make_unique<CONTROL_INFO>());
    CONTROL_INFO *Info = Controls_.back().get();
    Info->VariableIndex = Variable;
    Info->ControlType = CONTROL_TYPE_PASSWORD;
    Info->QuestionOpcode = Opcodes_.back().data();
    return Info;
  }
  void Type(UINTN Field, const std::u16string &Text) {
    for (char16_t Char : Text) {
      PasswordStateKey(&State_, Field, Char, 0);
    }
  }
  UINT8 Check(const CONTROL_INFO *Info, const std::u16string &Current, const std::u16string &New,
              const std::u16string &Confirm) {
    PasswordStateOpen(&State_, Info);
    Type(PASSWORD_FIELD_CURRENT, Current);
    Type(PASSWORD_FIELD_NEW, New);
    Type(PASSWORD_FIELD_CONFIRM, Confirm);
    UINT8 Result = 0xEE;
    EXPECT_EQ(PasswordStateCheck(&State_, &Result), EFI_SUCCESS);
    PasswordStateWipe(&State_);
    return Result;
  }
  // The engine's stored form of a password of Width bytes.
  static std::vector<uint8_t> Encoded(const std::u16string &Text, size_t Width) {
    std::vector<char16_t> Buffer(Width / 2 + 1, 0);
    std::copy(Text.begin(), Text.end(), Buffer.begin());
    VOID *Bytes = CopyAndEncodePassword((const CHAR16 *)Buffer.data(), Width);
    std::vector<uint8_t> Out((uint8_t *)Bytes, (uint8_t *)Bytes + Width);
    DxeFreePool(Bytes);
    return Out;
  }
  static std::vector<uint8_t> PlainBytes(const std::u16string &Text, size_t Width) {
    std::vector<uint8_t> Out(Width, 0);
    std::memcpy(Out.data(), Text.data(), Text.size() * 2);
    return Out;
  }
  std::vector<uint8_t> Slice(UINT32 Variable, size_t Offset, size_t Width) {
    std::vector<uint8_t> All = Cached(Variable);
    return std::vector<uint8_t>(All.begin() + Offset, All.begin() + Offset + Width);
  }
  void Store(UINT32 Variable, size_t Offset, const std::vector<uint8_t> &Bytes) {
    std::vector<uint8_t> All = Cached(Variable);
    std::copy(Bytes.begin(), Bytes.end(), All.begin() + Offset);
    SetCached(Variable, All);
  }
  host::SecurityDrive &AddDrive(const std::string &User, bool Locked) {
    host::SecurityDriveConfig Config;
    Config.UserPassword = User;
    Config.Locked = Locked;
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Config));
    return *Drives_.back();
  }
  // The cached disk-security record: security enabled or not, then a
  // question value.
  void DiskRecord(bool Enabled) {
    std::vector<uint8_t> Record(IDE_SEC_DEV_SIZE, 0);
    Record[4] = Enabled ? 1 : 0;
    SetCached(VARIABLE_INDEX_HDD_SECURITY, Record);
  }

  UINT32 Plain_ = 0;
  PASSWORD_DIALOG_STATE State_ = {};
  std::vector<std::vector<uint8_t>> Opcodes_;
  std::vector<std::unique_ptr<CONTROL_INFO>> Controls_;
  std::vector<std::unique_ptr<host::SecurityDrive>> Drives_;
};

TEST_F(PasswordCheckTest, TheEngineStoreTakesItsPasswordsUpperCasedAndEncoded) {
  CONTROL_INFO *Setup = Control(VARIABLE_INDEX_ENGINE_STORE, 40, 3, 20);
  const std::vector<uint8_t> None(40, 0);
  const std::vector<uint8_t> Old = Encoded(u"OLD1", 40);
  struct Case {
    const char *Name;
    bool Stored;
    std::u16string Current, New, Confirm;
    UINT8 Result;
    std::vector<uint8_t> After;
  } Cases[] = {
      {"set: both new ones equal", false, u"", u"abc", u"abc", PASSWORD_RESULT_DONE, Encoded(u"ABC", 40)},
      {"set: new and confirmation differ in one character", false, u"", u"abc", u"abd", PASSWORD_RESULT_INVALID,
       None},
      {"set: one character shorter than the minimum", false, u"", u"ab", u"ab", PASSWORD_RESULT_INVALID, None},
      {"change: the current one not given", true, u"", u"abcd", u"abcd", PASSWORD_RESULT_INVALID, Old},
      {"change: the current one in any case", true, u"old1", u"newp", u"newp", PASSWORD_RESULT_DONE,
       Encoded(u"NEWP", 40)},
      {"change: a wrong current one", true, u"old2", u"newp", u"newp", PASSWORD_RESULT_INVALID_CURRENT, Old},
      {"clear: the right current one and no new one", true, u"OLD1", u"", u"", PASSWORD_RESULT_ASK_CLEAR, Old},
      {"change: right current one, the new too short", true, u"OLD1", u"ab", u"ab", PASSWORD_RESULT_INVALID, Old},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Store(VARIABLE_INDEX_ENGINE_STORE, 40, C.Stored ? Old : None);
    EXPECT_EQ(Check(Setup, C.Current, C.New, C.Confirm), C.Result);
    EXPECT_EQ(Slice(VARIABLE_INDEX_ENGINE_STORE, 40, 40), C.After);
    EXPECT_EQ(Slice(VARIABLE_INDEX_ENGINE_STORE, 0, 40), None) << "the other password stays";
  }

  // The confirmation box's "Clear Old Password" Yes.
  Store(VARIABLE_INDEX_ENGINE_STORE, 40, Old);
  PasswordStateOpen(&State_, Setup);
  EXPECT_TRUE(State_.PasswordExists);
  EXPECT_EQ(PasswordStateClear(&State_), EFI_SUCCESS);
  EXPECT_EQ(Slice(VARIABLE_INDEX_ENGINE_STORE, 40, 40), None);
  PasswordStateOpen(&State_, Setup);
  EXPECT_FALSE(State_.PasswordExists) << "the current-password row is not shown then";
}

TEST_F(PasswordCheckTest, ADriversPlainPasswordIsComparedAsTypedAndStoredInItsOwnersForm) {
  CONTROL_INFO *Driver = Control(Plain_, 0, 1, 8);
  Store(Plain_, 0, PlainBytes(u"Secret", 16));
  EXPECT_EQ(Check(Driver, u"secret", u"x", u"x"), PASSWORD_RESULT_INVALID_CURRENT) << "no upper case there";
  EXPECT_EQ(Check(Driver, u"Secret", u"New1", u"New1"), PASSWORD_RESULT_DONE);
  EXPECT_EQ(Cached(Plain_), PlainBytes(u"New1", 16));
}

TEST_F(PasswordCheckTest, ADiskPasswordIsCheckedAndSetByTheDrive) {
  AddDrive("", false);
  host::SecurityDrive &Locked = AddDrive("USER", true);
  ASSERT_EQ(ScanHddSecurityDevices(), 2);
  CONTROL_INFO *Disk = Control(VARIABLE_INDEX_HDD_SECURITY, kDiskUserOffset, 1, 32);

  CurrentHddIndex = 0;
  DiskRecord(false);
  EXPECT_EQ(Check(Disk, u"", u"disk1", u"disk1"), PASSWORD_RESULT_DONE);
  EXPECT_EQ(Drives_[0]->UserPassword(), "DISK1") << "upper-cased for the drive";

  CurrentHddIndex = 1;
  DiskRecord(true);
  EXPECT_EQ(Check(Disk, u"", u"abc", u"abc"), PASSWORD_RESULT_INVALID) << "a password exists";
  EXPECT_EQ(Check(Disk, u"wrong", u"abc", u"abc"), PASSWORD_RESULT_INVALID_CURRENT);
  EXPECT_EQ(Check(Disk, u"user", u"", u""), PASSWORD_RESULT_INVALID) << "a disk password is not cleared so";
  EXPECT_FALSE(Locked.Locked()) << "the right one unlocked the drive";
}

TEST_F(PasswordCheckTest, OnlyPrintableCharactersAndBackspaceReachAFieldOfTheControlsWidth) {
  CONTROL_INFO *Short = Control(Plain_, 0, 1, 3);
  PasswordStateOpen(&State_, Short);
  EXPECT_FALSE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, 0, PASSWORD_KEY_BACKSPACE)) << "an empty field";
  EXPECT_FALSE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, u'\t', 0));
  EXPECT_FALSE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, 0x7F, 0));
  EXPECT_FALSE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, u'\u00e9', 0));
  for (char16_t Char : std::u16string(u"a~ ")) {
    EXPECT_TRUE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, Char, 0));
  }
  EXPECT_FALSE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, u'b', 0)) << "a full field";
  EXPECT_EQ(std::u16string((const char16_t *)State_.Fields[PASSWORD_FIELD_NEW]), u"a~ ");
  EXPECT_TRUE(PasswordStateKey(&State_, PASSWORD_FIELD_NEW, 0, PASSWORD_KEY_BACKSPACE));
  EXPECT_EQ(PasswordStateLength(&State_, PASSWORD_FIELD_NEW), 2u);
  EXPECT_EQ(PasswordStateLength(&State_, PASSWORD_FIELD_CONFIRM), 0u) << "a key reaches one field";
  EXPECT_EQ(State_.FieldBytes, 8u) << "storage width + 2";
}

TEST_F(PasswordCheckTest, NoTypedTextIsLeftInFreedOrLiveMemoryWhateverTheAnswer) {
  CONTROL_INFO *Setup = Control(VARIABLE_INDEX_ENGINE_STORE, 40, 3, 20);
  Store(VARIABLE_INDEX_ENGINE_STORE, 40, Encoded(u"OLDPW", 40));
  const std::vector<std::u16string> Secrets = {u"oldpw", u"OLDPW", u"newpw", u"NEWPW", u"wrong", u"WRONG"};
  auto Holds = [&](const uint8_t *Bytes, size_t Size) {
    for (const std::u16string &Secret : Secrets) {
      const uint8_t *Begin = (const uint8_t *)Secret.data();
      if (std::search(Bytes, Bytes + Size, Begin, Begin + Secret.size() * 2) != Bytes + Size) {
        return true;
      }
    }
    return false;
  };
  int Leaks = 0;
  Fw().pool().ObserveReleases([&](const uint8_t *Bytes, size_t Size) { Leaks += Holds(Bytes, Size) ? 1 : 0; });
  uint64_t Mark = Fw().pool().NextSerial();
  struct Attempt {
    std::u16string Current, New, Confirm;
  } Attempts[] = {{u"wrong", u"newpw", u"newpw"}, {u"oldpw", u"newpw", u"newpx"}, {u"oldpw", u"", u""},
                  {u"oldpw", u"newpw", u"newpw"}};
  for (const Attempt &A : Attempts) {
    Check(Setup, A.Current, A.New, A.Confirm);
  }
  // Typed, then closed without Ok (Cancel, Esc).
  PasswordStateOpen(&State_, Setup);
  Type(PASSWORD_FIELD_NEW, u"newpw");
  PasswordStateClose(&State_);
  Fw().pool().ObserveReleases(nullptr);
  EXPECT_EQ(Leaks, 0) << "a freed block held a typed password";
  for (const host::PoolBlock &Block : Fw().pool().LiveSince(Mark)) {
    EXPECT_FALSE(Holds((const uint8_t *)Block.Address, Block.Size)) << "a live block holds a typed password";
  }
  EXPECT_EQ(Slice(VARIABLE_INDEX_ENGINE_STORE, 40, 40), Encoded(u"NEWPW", 40));
}

}  // namespace
}  // namespace testing_support
