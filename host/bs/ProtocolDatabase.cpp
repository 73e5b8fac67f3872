#include "host/bs/ProtocolDatabase.h"
namespace host {
ProtocolDatabase::ProtocolDatabase(Firmware &Platform) : P_(nullptr), Platform_(Platform) {}
ProtocolDatabase::~ProtocolDatabase() {}
}  // namespace host
