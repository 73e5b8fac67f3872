// Fixture of the tests that run the forms browser as a session does: a
// setup-data blob (the engine's own variables, or the sample board's), the
// formsets of a scripted driver in the HII database, and the formset table
// built over both.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "browser/BrowserTest.h"

namespace testing_support {

class SessionTest : public BrowserTest {
 protected:
  void TearDown() override;

  // The blob the driver would read from its file: the engine's variables
  // alone, or the sample board's setup data.
  void UseEngineBlob();
  void UseSampleBlob();
  // Publishes a formset of the scripted driver (Strings in en-US and
  // fr-FR; token 1 "Test" when none are given).
  EFI_HII_HANDLE Publish(const host::IfrBuilder &Builder, uint8_t Tag,
                         const std::map<EFI_STRING_ID, std::u16string> &Strings = {});
  // The package list that replaces a published formset's form package.
  static std::vector<uint8_t> Replacement(const host::IfrBuilder &Builder);

  // The live control with that question id, or NULL.
  CONTROL_INFO *Question(UINT16 QuestionId);
  // Page records are packed: their handle is read by value.
  EFI_HII_HANDLE HandleOfPage(UINTN PageId);

  std::vector<uint8_t> Blob_;
};

}  // namespace testing_support
