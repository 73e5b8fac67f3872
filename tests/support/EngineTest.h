// Test fixture for engine routines: a fresh platform, with the engine's
// service-table globals bound to it as the driver's library constructor
// binds them at start-up.
#pragma once

#include "support/PlatformTest.h"

namespace testing_support {

class EngineTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The engine's HII protocol pointers and glyph-width table as at driver
  // load, so that the engine locates this platform's protocols afresh.
  static void ForgetEngineHii();
};

}  // namespace testing_support
