/*
 * Builds a simulated firmware for each test and checks its pool against a serial mark taken after
 * the standard devices are installed, so blocks allocated while they are set up do not count as
 * leaks.
 */
#include "support/PlatformTest.h"

namespace testing_support {

void PlatformTest::SetUp() { StartPlatform(); }

void PlatformTest::StartPlatform() {
  Fw_ = std::make_unique<host::Firmware>(PlatformOptions());
  host::InstallStandardPlatform(*Fw_, DeviceOptions());
  PoolMark_ = Fw_->pool().NextSerial();
}

void PlatformTest::RestartPlatform() {
  if (CheckPool_) {
    ExpectPoolBalanced();
  }
  Fw_.reset();
  StartPlatform();
}

void PlatformTest::TearDown() {
  // A fatal failure leaves the test early, so its unfreed blocks would just add noise.
  if (CheckPool_ && !HasFatalFailure()) {
    ExpectPoolBalanced();
  }
  Fw_.reset();
}

void PlatformTest::MarkResident() { PoolMark_ = Fw_->pool().NextSerial(); }

void PlatformTest::ExpectPoolBalanced() {
  auto Live = Fw_->pool().LiveSince(PoolMark_);
  EXPECT_TRUE(Live.empty()) << "pool blocks still allocated:\n" << Fw_->pool().Describe(Live);
  EXPECT_EQ(Fw_->pool().BadFrees(), 0u) << "FreePool of addresses that are not live blocks";
}

}  // namespace testing_support
