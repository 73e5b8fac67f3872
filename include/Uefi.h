// The UEFI environment as the driver sees it: base types, the service tables
// and the device-path and hand-off-block layouts.  Protocols are included one
// by one from protocol/.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/DevicePath.h"
#include "uefi/PiHob.h"
#include "uefi/UefiSpec.h"
