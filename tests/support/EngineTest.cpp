#include "support/EngineTest.h"

#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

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

void EngineTest::TearDown() {
  PlatformTest::TearDown();
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
}

}  // namespace testing_support
