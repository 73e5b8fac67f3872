// The configuration access over UEFI variables, reached the way drivers
// reach a storage owner: through the platform's configuration routing, by
// the device path of the handle it is installed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hii/HiiStrings.h"
#include "engine/hii/VariableConfigAccess.h"
#include "engine/rtl/Rtl.h"
#include "host/hii/ConfigRouting.h"
#include "host/rt/Variables.h"
#include "protocol/DevicePath.h"
#include "support/EngineTest.h"

namespace testing_support {
namespace {

// Drives gVariableConfigAccess through the platform's routing protocol with real configuration
// strings. SetUp installs it on a handle next to a vendor device path and stores the four-byte
// variable Knobs; a string's header names the GUID, variable and path that lead back to that
// handle. Extract reads and Route writes through the routing, while Stored looks into the variable
// store directly, so a write is checked without trusting the access under test.
const EFI_GUID kStoreGuid = {0x5A17C3E9, 0x0B2D, 0x4F64, {0x8E, 0x71, 0x29, 0xD4, 0x6B, 0xA0, 0x3C, 0x85}};

class VariableConfigAccessTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The engine's HII pointers are dropped before they are located again, because the helpers
    // below call through gHiiConfigRouting and need the one of this test's firmware.
    ForgetEngineHii();
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    // The vendor node is 20 bytes long, a 4-byte header and the 16-byte GUID, with the length
    // stored low byte first. The end node adds 4. Path_ must not grow after the install below,
    // which hands out a pointer to its data.
    Path_ = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0};
    Path_.insert(Path_.end(), (const uint8_t *)&kStoreGuid, (const uint8_t *)&kStoreGuid + sizeof(EFI_GUID));
    Path_.insert(Path_.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
    ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle_, &gEfiDevicePathProtocolGuid, Path_.data(),
                                                      &gEfiHiiConfigAccessProtocolGuid, &gVariableConfigAccess, NULL),
              EFI_SUCCESS);
    Fw().variables().Put(u"Knobs", kStoreGuid, 3, {0x10, 0x20, 0x30, 0x40});
  }
  void TearDown() override {
    // The interfaces go before the base class tears the firmware down, and the pairs must match
    // those installed in SetUp.
    Bs()->UninstallMultipleProtocolInterfaces(Handle_, &gEfiDevicePathProtocolGuid, Path_.data(),
                                              &gEfiHiiConfigAccessProtocolGuid, &gVariableConfigAccess, NULL);
    EngineTest::TearDown();
  }
  std::u16string Header(const std::u16string &Name = u"Knobs") { return host::ConfigHeader(kStoreGuid, Name, Path_); }
  // Results is left as it was when no answer comes back. An answer is pool memory owned by the
  // caller, so it is copied and freed even if the status is an error.
  EFI_STATUS Extract(const std::u16string &Request, std::u16string *Results) {
    EFI_STRING Progress = nullptr;
    EFI_STRING Answer = nullptr;
    EFI_STATUS Status = gHiiConfigRouting->ExtractConfig(gHiiConfigRouting, Request.c_str(), &Progress, &Answer);
    if (Answer != nullptr) {
      *Results = Answer;
      DxeFreePool(Answer);
    }
    return Status;
  }
  EFI_STATUS Route(const std::u16string &Configuration) {
    EFI_STRING Progress = nullptr;
    return gHiiConfigRouting->RouteConfig(gHiiConfigRouting, Configuration.c_str(), &Progress);
  }
  std::vector<uint8_t> Stored() {
    std::vector<uint8_t> Data;
    Fw().variables().Read(u"Knobs", kStoreGuid, &Data);
    return Data;
  }
  std::vector<uint8_t> Path_;
  EFI_HANDLE Handle_ = nullptr;
};

// VALUE has the highest byte first: the bytes 10 20 30 40 read as 40302010, and the two from
// offset 1 as 3020.
TEST_F(VariableConfigAccessTest, ARequestWithoutBlocksAnswersTheWholeVariable) {
  std::u16string Results;
  ASSERT_EQ(Extract(Header(), &Results), EFI_SUCCESS);
  EXPECT_EQ(Results, Header() + u"&OFFSET=0&WIDTH=4&VALUE=40302010");
  ASSERT_EQ(Extract(Header() + u"&OFFSET=1&WIDTH=2", &Results), EFI_SUCCESS);
  EXPECT_EQ(Results, Header() + u"&OFFSET=1&WIDTH=2&VALUE=3020");
}

TEST_F(VariableConfigAccessTest, AConfigurationWritesItsBlocksAndKeepsTheRest) {
  ASSERT_EQ(Route(Header() + u"&OFFSET=2&WIDTH=1&VALUE=AB"), EFI_SUCCESS);
  EXPECT_EQ(Stored(), (std::vector<uint8_t>{0x10, 0x20, 0xAB, 0x40}));
  std::vector<uint8_t> Attributes;
  UINT32 Kept = 0;
  Fw().variables().Read(u"Knobs", kStoreGuid, &Attributes, &Kept);
  EXPECT_EQ(Kept, 3u) << "the variable keeps its attributes";
}

// One text serves both directions, with a status expected for each. Offset 3 with width 2 would
// end at byte 5 of a 4-byte variable, and the name 004 lacks a digit of the four that make one
// character.
TEST_F(VariableConfigAccessTest, WhatItCannotServeIsRefused) {
  std::u16string Results;
  struct Case {
    const char *Name;
    std::u16string Text;
    EFI_STATUS Extract;
    EFI_STATUS Route;
  } Cases[] = {
      {"absent variable", Header(u"Other") + u"&OFFSET=0&WIDTH=1&VALUE=00", EFI_NOT_FOUND, EFI_NOT_FOUND},
      {"a block past the end", Header() + u"&OFFSET=3&WIDTH=2&VALUE=0000", EFI_DEVICE_ERROR, EFI_BUFFER_TOO_SMALL},
      {"a name of odd digits", u"GUID=" + Header().substr(5, 32) + u"&NAME=004&PATH=" +
                                   Header().substr(Header().find(u"&PATH=") + 6),
       EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Extract(C.Text, &Results), C.Extract) << C.Name;
    EXPECT_EQ(Route(C.Text), C.Route) << C.Name;
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40})) << C.Name << ": nothing written";
  }
  EFI_BROWSER_ACTION_REQUEST Request;
  EXPECT_EQ(gVariableConfigAccess.Callback(&gVariableConfigAccess, EFI_BROWSER_ACTION_CHANGING, 1, 0, nullptr,
                                           &Request),
            EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace testing_support
