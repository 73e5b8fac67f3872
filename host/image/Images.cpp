#include "host/image/Images.h"
namespace host {
Images::Images(Firmware &Platform) : P_(nullptr), Platform_(Platform) {}
Images::~Images() {}
}  // namespace host
