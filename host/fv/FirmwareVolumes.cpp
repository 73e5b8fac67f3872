#include "host/fv/FirmwareVolumes.h"
namespace host {
FirmwareVolumes::FirmwareVolumes(Firmware &Platform) : Platform_(Platform) {}
FirmwareVolumes::~FirmwareVolumes() {}
FirmwareVolume::~FirmwareVolume() {}
}  // namespace host
