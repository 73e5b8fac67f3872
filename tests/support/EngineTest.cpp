#include "support/EngineTest.h"

#include "engine/rtl/Rtl.h"

namespace testing_support {

void EngineTest::SetUp() {
  PlatformTest::SetUp();
  gImageHandle = nullptr;
  gST = St();
  gBS = Bs();
  gRT = Rt();
}

void EngineTest::TearDown() {
  PlatformTest::TearDown();
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
}

}  // namespace testing_support
