// Disk passwords: the drive list and its rescans, the POST prompt, the
// disk-security page's status, checks and writes, and the freeze.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/password/HddSecurity.h"
#include "engine/rtl/Rtl.h"
#include "host/disk/SecurityDrives.h"
#include "post/PostFixture.h"

namespace post_tests {
namespace {

class HddSecurityTest : public PostTest {
 protected:
  void TearDown() override {
    Drives_.clear();
    PostTest::TearDown();
  }
  host::SecurityDrive &AddDrive(const host::SecurityDriveConfig &Config = {}) {
    Drives_.push_back(std::make_unique<host::SecurityDrive>(Fw(), Config));
    return *Drives_.back();
  }

  std::vector<std::unique_ptr<host::SecurityDrive>> Drives_;
};

TEST_F(HddSecurityTest, TheFreezeTriesEveryDriveOnceAndCountsWhenAnySucceeded) {
  host::SecurityDriveConfig Refusing;
  Refusing.FreezeFails = true;
  host::SecurityDrive &First = AddDrive(Refusing);
  host::SecurityDrive &Second = AddDrive();
  host::SecurityDrive &Third = AddDrive();
  EXPECT_EQ(FreezeHddSecurity(), EFI_SUCCESS);
  EXPECT_FALSE(First.Frozen());
  EXPECT_TRUE(Second.Frozen());
  EXPECT_TRUE(Third.Frozen()) << "tried after a success";
  EXPECT_TRUE(HddFreezeDone);
  EXPECT_EQ(FreezeHddSecurity(), EFI_SUCCESS);
  EXPECT_EQ(First.CallCount(4) + Second.CallCount(4) + Third.CallCount(4), 3) << "once";
}

TEST_F(HddSecurityTest, AFreezeThatNoDriveTookIsTriedAgainLater) {
  host::SecurityDriveConfig Refusing;
  Refusing.FreezeFails = true;
  host::SecurityDrive &Drive = AddDrive(Refusing);
  EXPECT_EQ(FreezeHddSecurity(), EFI_NOT_FOUND);
  EXPECT_FALSE(HddFreezeDone);
  EXPECT_EQ(FreezeHddSecurity(), EFI_NOT_FOUND);
  EXPECT_EQ(Drive.CallCount(4), 2);
}

}  // namespace
}  // namespace post_tests
