/*
 * Builds the sample board once PlatformTest has set up the platform, and destroys it only after
 * PlatformTest::TearDown; a failed driver start marks nothing as resident.
 */
#include "support/DriverTest.h"

#include "engine/core/Entry.h"

namespace testing_support {

void DriverTest::SetUp() {
  PlatformTest::SetUp();
  Board_ = std::make_unique<host::SampleBoard>(Fw(), _ModuleEntryPoint, BoardOptions());
}

void DriverTest::TearDown() {
  PlatformTest::TearDown();
  Board_.reset();
}

EFI_STATUS DriverTest::StartDriver() {
  EFI_STATUS Status = Board_->StartDriver();
  if (!EFI_ERROR(Status)) {
    MarkResident();
  }
  return Status;
}

}  // namespace testing_support
