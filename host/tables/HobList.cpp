#include "host/tables/HobList.h"
namespace host {
HobList::HobList(Tables &Owner) : Owner_(Owner) {}
void HobList::Publish() {}
}  // namespace host
