// The sample board: the platform a developer runs the driver on.  It puts
// the driver's firmware file (its image and its setup-data blob) into the
// board's firmware volume, gives the image its HII package list, and grows
// with the board's devices and the drivers whose forms the setup shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Uefi.h"
#include "host/core/Firmware.h"

namespace host {

class FirmwareVolume;
struct SampleGuiResources;
class SampleForms;
class ForeignFormBrowser;
class SignatureHashDriver;
class MainFanController;
class ExtFanController;
class FanOptimiser;
class BoardInfoDrivers;
class TuningEstimateDriver;

struct SampleBoardOptions {
  bool SetupDataBlob = true;  // the blob section in the driver's file
  bool PackageList = true;    // the driver's HII resources
  bool DriverFile = true;     // the driver's file in the volume at all
  bool GuiResources = true;   // fonts, the GUI image file and its platform protocol
  bool Forms = true;          // the formsets of the board's drivers
  bool DefaultsStores = true; // StdDefaults and MfgDefaults in NVRAM
  bool ForeignFormBrowser = true;  // the firmware's own browser, there before the driver
  bool SecureBoot = true;     // the key databases with their defaults, the signature hash driver
  bool Fans = true;           // the fan controllers, the fan optimiser and the fan settings in NVRAM
  bool BoardInfo = true;      // the CPU, sensor, memory and profile information drivers
  bool Tuning = true;         // the tuning driver the tuning wizard asks
};

class SampleBoard {
 public:
  // The name of the driver's file (also in the volume make efi writes) and
  // of the board's main volume.
  static constexpr EFI_GUID kDriverFileGuid = {
      0xDA05C0BC, 0xBE72, 0x41BF, {0xA4, 0xE5, 0x7B, 0xE1, 0xA7, 0xC6, 0xB7, 0x82}};
  static const EFI_GUID kMainVolumeGuid;
  static const EFI_GUID kDriverPackageListGuid;

  SampleBoard(Firmware &Platform, EFI_IMAGE_ENTRY_POINT DriverEntry, const SampleBoardOptions &Options = {});

  EFI_HANDLE DriverImage() const { return DriverImage_; }
  // The drivers' formsets (NULL without Options.Forms).
  SampleForms *Forms() { return Forms_.get(); }
  // The firmware's own browser (NULL without Options.ForeignFormBrowser).
  ForeignFormBrowser *PlatformBrowser() { return Browser_.get(); }
  FirmwareVolume &MainVolume() { return *MainVolume_; }
  // The fan controllers and the optimiser (NULL without Options.Fans).
  MainFanController *MainFans() { return MainFans_.get(); }
  ExtFanController *ExtFans() { return ExtFans_.get(); }
  // The board's information drivers (NULL without Options.BoardInfo).
  BoardInfoDrivers *BoardInfo() { return BoardInfo_.get(); }
  // The tuning driver (NULL without Options.Tuning).
  TuningEstimateDriver *Tuning() { return Tuning_.get(); }
  // Runs the driver's entry as the platform's dispatcher would.
  EFI_STATUS StartDriver();

  // The driver's package list as its resource section holds it.
  static std::vector<uint8_t> DriverPackageList();
  static void InstallDefaultsStores(Firmware &Platform);

 private:
  Firmware &Platform_;
  FirmwareVolume *MainVolume_ = nullptr;
  EFI_HANDLE DriverImage_ = nullptr;
  std::shared_ptr<SampleGuiResources> Gui_;
  std::shared_ptr<SampleForms> Forms_;
  std::shared_ptr<ForeignFormBrowser> Browser_;
  std::shared_ptr<SignatureHashDriver> SignatureHash_;
  std::shared_ptr<MainFanController> MainFans_;
  std::shared_ptr<ExtFanController> ExtFans_;
  std::shared_ptr<FanOptimiser> FanOptimiser_;
  std::shared_ptr<BoardInfoDrivers> BoardInfo_;
  std::shared_ptr<TuningEstimateDriver> Tuning_;
};

}  // namespace host
