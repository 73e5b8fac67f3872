// ReportStatusCode reaching the platform's status-code recorder.
#include <gtest/gtest.h>

#include "engine/rtl/Rtl.h"
#include "host/bs/Faults.h"
#include "host/statuscode/StatusCodes.h"
#include "protocol/StatusCode.h"
#include "support/EngineTest.h"

namespace {

constexpr UINT32 kProgressValue = 0x01051005;

class RtlStatusCode : public testing_support::EngineTest {};

TEST_F(RtlStatusCode, ReportsTypeAndValueWithInstanceZeroAndNoData) {
  ASSERT_EQ(ReportStatusCode(EFI_PROGRESS_CODE, kProgressValue), EFI_SUCCESS);
  ASSERT_EQ(ReportStatusCode(EFI_ERROR_CODE | EFI_ERROR_MAJOR, 0x0300100A), EFI_SUCCESS);

  const auto &Records = Fw().statusCodes().Records();
  ASSERT_EQ(Records.size(), 2u);
  EXPECT_EQ(Records[0].Type, EFI_PROGRESS_CODE);
  EXPECT_EQ(Records[0].Value, kProgressValue);
  EXPECT_EQ(Records[0].Instance, 0u);
  EXPECT_FALSE(Records[0].HasCallerId);
  EXPECT_TRUE(Records[0].Data.empty());
  EXPECT_EQ(Records[1].Type, EFI_ERROR_CODE | EFI_ERROR_MAJOR);
}

TEST_F(RtlStatusCode, ProtocolStatusIsReturned) {
  Fw().faults().Fail("ReportStatusCode", EFI_DEVICE_ERROR);
  EXPECT_EQ(ReportStatusCode(EFI_PROGRESS_CODE, kProgressValue), EFI_DEVICE_ERROR);
}

// The protocol is taken as it is installed now: reports stop with it and
// reach it again once it is back.
TEST_F(RtlStatusCode, AnUninstalledProtocolIsNotCalledAnyMore) {
  ASSERT_EQ(ReportStatusCode(EFI_PROGRESS_CODE, 1), EFI_SUCCESS);
  Fw().statusCodes().Uninstall();
  EXPECT_TRUE(EFI_ERROR(ReportStatusCode(EFI_PROGRESS_CODE, 2)));
  Fw().statusCodes().Install();
  EXPECT_EQ(ReportStatusCode(EFI_PROGRESS_CODE, 3), EFI_SUCCESS);
  EXPECT_FALSE(Fw().statusCodes().Reported(EFI_PROGRESS_CODE, 2));
  EXPECT_TRUE(Fw().statusCodes().Reported(EFI_PROGRESS_CODE, 3));
}

class RtlStatusCodeLate : public testing_support::EngineTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.StatusCode = false;
    return Options;
  }
};

// A failed locate is not remembered: the protocol installed later is found
// by the next report.
TEST_F(RtlStatusCodeLate, FailedLocateIsReturnedAndTriedAgain) {
  EXPECT_TRUE(EFI_ERROR(ReportStatusCode(EFI_PROGRESS_CODE, 1)));
  Fw().statusCodes().Install();
  EXPECT_EQ(ReportStatusCode(EFI_PROGRESS_CODE, 2), EFI_SUCCESS);
  EXPECT_FALSE(Fw().statusCodes().Reported(EFI_PROGRESS_CODE, 1));
  EXPECT_TRUE(Fw().statusCodes().Reported(EFI_PROGRESS_CODE, 2));
}

}  // namespace
