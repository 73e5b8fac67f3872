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
  // Registers the driver's own package list as the engine's
  // (EngineHiiHandle): as the previous test of this process handed it on
  // (KeepOwnPackage), else as the driver carries it.  The package lives as
  // long as the driver, and its dialogs keep tokens of it (the message
  // boxes' texts) from one test to the next.
  void RegisterOwnPackage();
  // Hands the own package on to the next test and forgets its handle;
  // before the platform goes.
  void KeepOwnPackage();
};

}  // namespace testing_support
