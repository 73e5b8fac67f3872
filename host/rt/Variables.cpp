#include "host/rt/Variables.h"
namespace host {
Variables::Variables(const std::string &PersistFile) : PersistFile_(PersistFile) {}
bool Variables::Load() { return false; }
bool Variables::Save() const { return false; }
}  // namespace host
