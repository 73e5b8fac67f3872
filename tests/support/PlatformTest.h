// Test fixture: a fresh simulated platform for every test, and the pool
// balanced when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/board/StandardPlatform.h"
#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace testing_support {

class PlatformTest : public ::testing::Test {
 protected:
  // Options of the platform the next SetUp builds; a test class overrides.
  virtual host::FirmwareOptions PlatformOptions() { return {}; }
  virtual host::StandardPlatformOptions DeviceOptions() { return {}; }

  void SetUp() override;
  void TearDown() override;

  host::Firmware &Fw() { return *Fw_; }
  EFI_SYSTEM_TABLE *St() { return Fw_->SystemTable(); }
  EFI_BOOT_SERVICES *Bs() { return Fw_->BootServices(); }
  EFI_RUNTIME_SERVICES *Rt() { return Fw_->RuntimeServices(); }

  // Pool blocks made from here on must be freed by the end of the test;
  // what was allocated before (a resident driver's state) is not counted.
  void MarkResident();
  // The check TearDown makes, for use in the middle of a test.
  void ExpectPoolBalanced();
  // Leave the balance check out (a test that keeps blocks on purpose).
  void SkipPoolCheck() { CheckPool_ = false; }
  // Power-cycles: checks the pool balance of this platform, ends it and
  // starts a new one with the same options (non-volatile variables survive
  // in the options' NVRAM file).
  void RestartPlatform();

 private:
  void StartPlatform();

  std::unique_ptr<host::Firmware> Fw_;
  uint64_t PoolMark_ = 1;
  bool CheckPool_ = true;
};

}  // namespace testing_support
