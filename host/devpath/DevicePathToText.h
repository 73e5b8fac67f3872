// EFI_DEVICE_PATH_TO_TEXT_PROTOCOL of the platform.  Texts are
// deterministic and tell different paths apart: the common nodes in their
// usual notation (PciRoot, Pci, VenHw, Sata, ...), any other node as
// Path(type,subtype,hex data); nodes are joined by '/'.
#pragma once

#include <string>

#include "Uefi.h"
#include "protocol/DevicePathToText.h"

namespace host {

class Firmware;

// Installs the protocol on a handle of its own.
EFI_HANDLE InstallDevicePathToText(Firmware &Platform);
// The text of a path (host code and tests).
std::u16string DevicePathText(const EFI_DEVICE_PATH_PROTOCOL *Path);

}  // namespace host
