#include "host/bs/Events.h"
namespace host {
Events::Events(Firmware &Platform) : P_(nullptr), Platform_(Platform) {}
Events::~Events() {}
}  // namespace host
