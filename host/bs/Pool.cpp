#include "host/bs/Pool.h"
namespace host {
Pool::~Pool() {}
EFI_STATUS Pool::Allocate(EFI_MEMORY_TYPE, size_t, void **) { return EFI_UNSUPPORTED; }
EFI_STATUS Pool::Free(void *) { return EFI_UNSUPPORTED; }
std::vector<PoolBlock> Pool::LiveSince(uint64_t) const { return {}; }
std::string Pool::Describe(const std::vector<PoolBlock> &) const { return {}; }
}  // namespace host
