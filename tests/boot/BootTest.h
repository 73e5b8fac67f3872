// Fixture of the boot-manager tests: the engine bound to a fresh platform
// with the driver's own string package, the engine's variables listed as
// the setup-data blob lists them (so that the cache has its fixed indexes),
// and helpers that write load options, orders and Key#### variables the way
// an operating system or the platform's tools store them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/devpath/DevicePaths.h"
#include "support/EngineTest.h"

namespace boot_tests {

namespace paths = host::paths;
using Bytes = std::vector<uint8_t>;

constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// An EFI_LOAD_OPTION as the UEFI layout stores it.
Bytes LoadOption(UINT32 Attributes, const std::u16string &Description, const Bytes &FilePath,
                 const Bytes &Optional = {});
Bytes U16List(const std::vector<UINT16> &Values);
std::u16string OptionName(const char *Prefix, UINT16 Number);

class BootTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The engine's variables as the blob lists them, and a cache built over
  // them from NVRAM.
  void UseEngineVariables();
  void UseBlob(const host::SetupDataBlobParts &Parts);

  void Put(const std::u16string &Name, const EFI_GUID &Guid, const Bytes &Data, UINT32 Attributes = kNvBsRt);
  Bytes Stored(const std::u16string &Name, const EFI_GUID &Guid = gEfiGlobalVariableGuid);
  bool Has(const std::u16string &Name, const EFI_GUID &Guid = gEfiGlobalVariableGuid);
  // Boot#### (or Driver####) with a vendor path of its own unless Path is given.
  void PutOption(const char *Prefix, UINT16 Number, UINT32 Attributes, const std::u16string &Description = u"Option",
                 const Bytes &Path = {}, const Bytes &Optional = {});
  static Bytes VendorPath(UINT16 Number);
  void SetOrder(const std::u16string &Name, const std::vector<UINT16> &Order);
  std::vector<UINT16> Order(const std::u16string &Name);
  std::vector<UINT16> Numbers(const BOOT_OPTION_ARRAY &Array);

 private:
  std::vector<uint8_t> Blob_;
};

}  // namespace boot_tests
