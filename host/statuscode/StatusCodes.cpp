#include "host/statuscode/StatusCodes.h"
namespace host {
StatusCodes::StatusCodes(Firmware &Platform) : Platform_(Platform), Protocol_{} {}
void StatusCodes::Install() {}
}  // namespace host
