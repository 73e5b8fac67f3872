// Test fixture: the sample board with the driver image loaded on it, ready to
// be started.  What a successful start leaves allocated is the resident
// driver's and is not counted against the test.
#pragma once

#include <memory>

#include "host/board/SampleBoard.h"
#include "support/PlatformTest.h"

namespace testing_support {

class DriverTest : public PlatformTest {
 protected:
  virtual host::SampleBoardOptions BoardOptions() { return {}; }

  void SetUp() override;
  void TearDown() override;

  host::SampleBoard &Board() { return *Board_; }
  EFI_HANDLE DriverImage() { return Board_->DriverImage(); }
  // Runs the driver's entry; a success marks what it allocated as resident.
  EFI_STATUS StartDriver();

 private:
  std::unique_ptr<host::SampleBoard> Board_;
};

}  // namespace testing_support
