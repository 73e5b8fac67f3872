// The forms the sample board's drivers publish: the main setup formset with
// a buffer "Setup" store, an EFI store, a name/value store and the fan
// settings' EFI stores "KFan" and "KFanConfig", one question
// of every kind with defaults, every kind of condition, links within the
// formset and to other formsets; a second driver's formset on a handle of
// its own with a device path and a scriptable ConfigAccess; the RAID
// driver's formset; and the formsets the engine treats specially or refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"
#include "host/board/RaidDriver.h"
#include "host/hii/ConfigAccessDriver.h"

namespace host {

class Firmware;

struct SampleFormset {
  std::string Name;
  EFI_HII_HANDLE HiiHandle = nullptr;
  std::vector<uint8_t> FormPackage;
  // The offset of every opcode of the form package, as the builder emitted
  // them.
  std::vector<size_t> Offsets;
};

class SampleForms {
 public:
  static const EFI_GUID kMainFormsetGuid;     // 7B59104A-C00D-4158-87FF-F04D6396A915
  static const EFI_GUID kDeviceFormsetGuid;   // the second driver's formset
  static const EFI_GUID kSetupStoreGuid;      // the "Setup" buffer varstore
  static const EFI_GUID kEfiStoreGuid;        // "SampleEfi"
  static const EFI_GUID kNameValueStoreGuid;  // names "Speed" and "Mode"

  explicit SampleForms(Firmware &Platform);

  const std::vector<SampleFormset> &Formsets() const { return Formsets_; }
  const SampleFormset *Find(const std::string &Name) const;
  ConfigAccessDriver &MainDriver() { return *Main_; }
  ConfigAccessDriver &DeviceDriver() { return *Device_; }
  // The RAID driver, whose formset is "raid".
  RaidDriver &Raid() { return *Raid_; }

 private:
  void Publish(ConfigAccessDriver &Driver, const std::string &Name, const EFI_GUID &ListGuid,
               const class IfrBuilder &Builder, const std::vector<std::vector<uint8_t>> &Strings);
  std::unique_ptr<ConfigAccessDriver> Main_;
  std::unique_ptr<ConfigAccessDriver> Device_;
  std::unique_ptr<RaidDriver> Raid_;
  std::vector<SampleFormset> Formsets_;
};

}  // namespace host
