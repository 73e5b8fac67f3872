/*
 * Binds the engine's service-table globals to each test's platform and clears them afterwards. The
 * driver's package list outlives a single test in a function-local static vector, which
 * KeepOwnPackage fills and RegisterOwnPackage reads.
 */
#include "support/EngineTest.h"

#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/board/SampleBoard.h"
#include "host/hii/HiiDatabase.h"

namespace testing_support {

void EngineTest::SetUp() {
  PlatformTest::SetUp();
  gImageHandle = nullptr;
  gST = St();
  gBS = Bs();
  gRT = Rt();
}

void EngineTest::ForgetEngineHii() {
  gHiiFont = nullptr;
  gHiiDatabase = nullptr;
  gHiiString = nullptr;
  gHiiConfigRouting = nullptr;
  GlyphWidthTable = nullptr;
}

namespace {
std::vector<uint8_t> &HandedOnPackage() {
  static std::vector<uint8_t> List;
  return List;
}
}  // namespace

void EngineTest::RegisterOwnPackage() {
  std::vector<uint8_t> List = HandedOnPackage().empty() ? host::SampleBoard::DriverPackageList() : HandedOnPackage();
  EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
  ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
            EFI_SUCCESS);
}

void EngineTest::KeepOwnPackage() {
  // With no list under the handle, the copy kept earlier stays as it is; the handle is cleared
  // either way.
  if (const std::vector<uint8_t> *Own = Fw().hii().PackageList(EngineHiiHandle)) {
    HandedOnPackage() = *Own;
  }
  EngineHiiHandle = nullptr;
}

void EngineTest::TearDown() {
  // The base teardown runs first, while the service-table globals are still bound.
  PlatformTest::TearDown();
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
}

}  // namespace testing_support
