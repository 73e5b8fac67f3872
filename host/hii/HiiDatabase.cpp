#include "host/hii/HiiDatabase.h"
namespace host {
HiiDatabase::HiiDatabase(Firmware &Platform)
    : P_(nullptr), Platform_(Platform), Database_{}, String_{}, Font_{}, Image_{}, Routing_{} {}
HiiDatabase::~HiiDatabase() {}
void HiiDatabase::Install(unsigned) {}
}  // namespace host
