// Fixture of the forms-browser tests: a platform with the engine bound to
// it, formsets built with the IFR builder and published by a driver with a
// device path and ConfigAccess, parsed into the working lists and turned
// into the current tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "host/hii/HiiDatabase.h"
#include "support/EngineTest.h"

namespace testing_support {

// A formset ready to be parsed: its package list in the database and a
// private copy of its form package.
struct ParsedFormset {
  EFI_HII_HANDLE HiiHandle = nullptr;
  std::vector<uint8_t> Package;  // the copy the records point into
  FORMSET_INFO Info{};
  // The address of an opcode by the builder's offset.
  UINT8 *At(size_t Offset) { return Package.data() + Offset; }
};

class BrowserTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The driver that publishes the formsets (created on first use).
  host::ConfigAccessDriver &Driver();
  // Publishes the builder's form package (with Strings in en-US and fr-FR)
  // and parses it.  The formset stays alive until the test ends.
  ParsedFormset &Parse(const host::IfrBuilder &Builder, EFI_STATUS *Status = nullptr,
                       const std::map<EFI_STRING_ID, std::u16string> &Strings = {});
  // Parses a raw form package (malformed ones included) under a published
  // list of strings.
  ParsedFormset &ParseRaw(const std::vector<uint8_t> &Package, EFI_STATUS *Status);
  // Adds the 55 placeholder variables that stand before the formsets' own in
  // the engine's list (indexes 1-15, 22-25 and 47-54 are engine-kept).
  void ReserveEngineVariables();
  // Turns the working lists into the current tables.
  void Finish();

  // Current tables.
  PAGE_INFO *Page(UINT16 PageId);
  CONTROL_INFO *Control(UINT16 PageId, UINT32 Index);
  VARIABLE_INFO *Variable(UINT32 Index);
  // The first control of the current tables whose question opcode is at
  // that builder offset, or NULL.
  CONTROL_INFO *ControlAt(ParsedFormset &Formset, size_t Offset);

  // Helpers to seed the variable cache of the current tables.
  void SetCache(UINT32 Index, std::vector<uint8_t> Bytes);
  std::vector<uint8_t> Cache(UINT32 Index);

 private:
  std::unique_ptr<host::ConfigAccessDriver> Driver_;
  std::vector<std::unique_ptr<ParsedFormset>> Formsets_;
};

// A formset that is already open: FORM_SET (platform-setup class) with the
// given GUID, then Body, then the END of the FORM_SET.
EFI_GUID TestFormsetGuid(uint8_t Tag);
extern const EFI_GUID kTestVarstoreGuid;

}  // namespace testing_support
