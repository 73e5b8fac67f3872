#include "host/hw/Hardware.h"
namespace host {
Hardware::Hardware(Firmware &Platform) : Platform_(Platform) {}
}  // namespace host
