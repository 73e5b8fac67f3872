#include "host/bs/Faults.h"
namespace host {
bool Faults::Check(const std::string &, EFI_STATUS *) { return false; }
}  // namespace host
