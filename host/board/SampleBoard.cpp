/*
 * Assembles a sample board around a driver image: a main firmware volume with the driver's file,
 * the optional devices and form drivers, some NVRAM contents, and last the loaded image. The
 * setup-data blob goes into the driver's file, so its option does nothing without that file. The
 * board holds its drivers through shared pointers, but the volume belongs to the platform. The
 * constructor loads the driver and StartDriver starts it as a separate step, when the rest of the
 * board is in place.
 */
#include "host/board/SampleBoard.h"

#include "resources/strings/SetupStrings.h"

#include <cstring>

#include "host/board/BoardPlatformDrivers.h"
#include "host/board/DefaultsStoreBuilder.h"
#include "host/board/DriverStrings.h"
#include "host/board/BoardInfoDrivers.h"
#include "host/board/FanControllers.h"
#include "host/board/SampleGuiResources.h"
#include "host/board/SampleForms.h"
#include "host/board/SecureBootKeys.h"
#include "host/hii/ForeignFormBrowser.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/hii/StringPackages.h"
#include "uefi/Hii.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/image/Images.h"
#include "host/rt/Variables.h"
#include "guid/EngineVariables.h"

namespace host {

const EFI_GUID SampleBoard::kMainVolumeGuid = {
    0xC4805D2B, 0xC4D7, 0x44FE, {0xA0, 0xCF, 0x88, 0x8D, 0x8A, 0x7C, 0x00, 0x61}};
const EFI_GUID SampleBoard::kDriverPackageListGuid = gSetupStringPackageListGuid;

// The package list header, the driver's string packages, then the END
// package.
std::vector<uint8_t> SampleBoard::DriverPackageList() {
  return BuildPackageList(kDriverPackageListGuid, DriverStringPackages());
}

SampleBoard::SampleBoard(Firmware &Platform, EFI_IMAGE_ENTRY_POINT DriverEntry, const SampleBoardOptions &Options)
    : Platform_(Platform) {
  MainVolume_ = &Platform.volumes().Add(kMainVolumeGuid);
  if (Options.DriverFile) {
    FvFile File{kDriverFileGuid, EFI_FV_FILETYPE_DRIVER, {}};
    // The image section: in this build the image is the linked driver, so
    // the section only marks where it would stand.
    File.Sections.push_back({EFI_SECTION_PE32, std::vector<uint8_t>{'M', 'Z'}, {}, {}});
    if (Options.SetupDataBlob) {
      FvSection Blob{EFI_SECTION_FREEFORM_SUBTYPE_GUID, SampleSetupDataBlob(), kSetupDataBlobGuid, {}};
      File.Sections.push_back(Blob);
    }
    MainVolume_->AddFile(File);
  }
  if (Options.GuiResources) {
    Gui_ = std::make_shared<SampleGuiResources>(Platform, *MainVolume_);
  }
  if (Options.Forms) {
    Forms_ = std::make_shared<SampleForms>(Platform);
  }
  if (Options.DefaultsStores) {
    InstallDefaultsStores(Platform);
  }
  if (Options.ForeignFormBrowser) {
    Browser_ = std::make_shared<ForeignFormBrowser>(Platform);
  }
  if (Options.SecureBoot) {
    InstallSampleSecureBootKeys(Platform);
    SignatureHash_ = std::make_shared<SignatureHashDriver>(Platform);
  }
  if (Options.Fans) {
    InstallSampleFanSettings(Platform);
    MainFans_ = std::make_shared<MainFanController>(Platform);
    ExtFans_ = std::make_shared<ExtFanController>(Platform);
    // The optimiser is given references to both controllers, so they are made first. The members
    // are declared in the same order, so the board lets go of the optimiser before the
    // controllers.
    FanOptimiser_ = std::make_shared<FanOptimiser>(Platform, *MainFans_, *ExtFans_);
  }
  if (Options.BoardInfo) {
    BoardInfo_ = std::make_shared<BoardInfoDrivers>(Platform);
  }
  if (Options.Tuning) {
    Tuning_ = std::make_shared<TuningEstimateDriver>(Platform);
  }
  // The image is loaded even when DriverFile is off; the board then just adds no file under the
  // GUID passed here. Without PackageList the driver gets an empty list.
  DriverImage_ = Platform.images().LoadDriver(DriverEntry, MainVolume_, kDriverFileGuid,
                                              Options.PackageList ? DriverPackageList() : std::vector<uint8_t>{});
}

// The platform's defaults images, as its build leaves them in NVRAM (a
// persisted NVRAM keeps the ones it has).
void SampleBoard::InstallDefaultsStores(Firmware &Platform) {
  // Without the runtime access bit the variables survive a reset but cannot be read once boot
  // services have ended.
  const UINT32 Attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  // Each image is checked on its own, so when only one of the two is already there, the other is
  // still written.
  if (!Platform.variables().Has(u"StdDefaults", gDefaultsVariableGuid)) {
    Platform.variables().Put(u"StdDefaults", gDefaultsVariableGuid, Attributes, SampleStdDefaults());
  }
  if (!Platform.variables().Has(u"MfgDefaults", gDefaultsVariableGuid)) {
    Platform.variables().Put(u"MfgDefaults", gDefaultsVariableGuid, Attributes, SampleMfgDefaults());
  }
}

EFI_STATUS SampleBoard::StartDriver() { return Platform_.images().StartDriver(DriverImage_); }

}  // namespace host
