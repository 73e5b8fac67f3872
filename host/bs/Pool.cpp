#include "host/bs/Pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// Pool and page types a caller may ask for: the UEFI types below
// EfiMaxMemoryType except free memory itself, and the OEM and OS ranges.
bool IsAllocatableType(EFI_MEMORY_TYPE Type) {
  UINT32 Value = (UINT32)Type;
  if (Value >= 0x70000000U) {
    return true;
  }
  if (Value >= (UINT32)EfiMaxMemoryType) {
    return false;
  }
  return Value != (UINT32)EfiConventionalMemory && Value != (UINT32)EfiPersistentMemory &&
         Value != (UINT32)EfiUnacceptedMemoryType;
}

const char *TypeName(EFI_MEMORY_TYPE Type) {
  static const char *const kNames[] = {
      "EfiReservedMemoryType",  "EfiLoaderCode",          "EfiLoaderData",
      "EfiBootServicesCode",    "EfiBootServicesData",    "EfiRuntimeServicesCode",
      "EfiRuntimeServicesData", "EfiConventionalMemory",  "EfiUnusableMemory",
      "EfiACPIReclaimMemory",   "EfiACPIMemoryNVS",       "EfiMemoryMappedIO",
      "EfiMemoryMappedIOPortSpace", "EfiPalCode",         "EfiPersistentMemory",
      "EfiUnacceptedMemoryType"};
  UINT32 Value = (UINT32)Type;
  return Value < sizeof(kNames) / sizeof(kNames[0]) ? kNames[Value] : "OEM/OS type";
}

// Memory attributes of the descriptors.
constexpr UINT64 kMemoryUc = 0x1;
constexpr UINT64 kMemoryWc = 0x2;
constexpr UINT64 kMemoryWt = 0x4;
constexpr UINT64 kMemoryWb = 0x8;
constexpr UINT64 kMemoryRuntime = 0x8000000000000000ULL;
constexpr UINT64 kCacheable = kMemoryUc | kMemoryWc | kMemoryWt | kMemoryWb;

struct MapEntry {
  EFI_MEMORY_TYPE Type;
  UINT64 Start;
  UINT64 Pages;
  UINT64 Attribute;
};

// A desktop board with 16 GiB: low memory, the legacy holes, the firmware's
// own ranges, the PCI Express window and memory above 4 GiB.
const MapEntry kMemoryMap[] = {
    {EfiBootServicesCode, 0x00000000ULL, 0x1, kCacheable},
    {EfiConventionalMemory, 0x00001000ULL, 0x9E, kCacheable},
    {EfiReservedMemoryType, 0x0009F000ULL, 0x1, kCacheable},
    {EfiReservedMemoryType, 0x000E0000ULL, 0x20, kCacheable},
    {EfiConventionalMemory, 0x00100000ULL, 0x7F00, kCacheable},
    {EfiBootServicesData, 0x08000000ULL, 0x800, kCacheable},
    {EfiBootServicesCode, 0x08800000ULL, 0x400, kCacheable},
    {EfiRuntimeServicesCode, 0x08C00000ULL, 0x100, kCacheable | kMemoryRuntime},
    {EfiRuntimeServicesData, 0x08D00000ULL, 0x100, kCacheable | kMemoryRuntime},
    {EfiACPIReclaimMemory, 0x08E00000ULL, 0x40, kCacheable},
    {EfiACPIMemoryNVS, 0x08E40000ULL, 0x40, kCacheable},
    {EfiConventionalMemory, 0x08E80000ULL, 0x6F180, kCacheable},
    {EfiMemoryMappedIO, 0xF0000000ULL, 0x10000, kMemoryUc | kMemoryRuntime},
    {EfiConventionalMemory, 0x100000000ULL, 0x300000, kCacheable},
};
constexpr size_t kMapEntries = sizeof(kMemoryMap) / sizeof(kMemoryMap[0]);

// Descriptors are handed out larger than the structure, as boards do, so
// that callers must step by the descriptor size.
constexpr UINTN kDescriptorSize = 48;
static_assert(kDescriptorSize >= sizeof(EFI_MEMORY_DESCRIPTOR), "descriptor stride");
constexpr UINT32 kDescriptorVersion = 1;

}  // namespace

Pool::~Pool() {
  if (!Live_.empty() && std::getenv("HOST_POOL_REPORT") != nullptr) {
    std::vector<PoolBlock> Blocks = LiveSince(0);
    std::fprintf(stderr, "host: %zu pool blocks (%zu bytes) still allocated at the end:\n%s", Blocks.size(),
                 LiveBytes(), Describe(Blocks).c_str());
  }
  for (auto &Entry : Live_) {
    Release(Entry.second);
  }
  Live_.clear();
}

// Records a new block and gives it the next serial number.
EFI_STATUS Pool::Track(void *Address, size_t Size, EFI_MEMORY_TYPE Type, bool Pages) {
  Serial_++;
  MapKey_++;
  Live_[Address] = PoolBlock{Address, Size, Type, Serial_, Pages};
  return EFI_SUCCESS;
}

// Drops a live block from the accounts and releases it.
void Pool::Forget(const void *Address) {
  auto It = Live_.find(Address);
  PoolBlock Block = It->second;
  Live_.erase(It);
  MapKey_++;
  Release(Block);
}

// Poisons and returns a block's memory to the host.
void Pool::Release(const PoolBlock &Block) {
  if (Observer_) {
    Observer_((const uint8_t *)Block.Address, Block.Size);
  }
  std::memset(Block.Address, kPoison, Block.Size);
  std::free(Block.Address);
}

// AllocatePool.  Type: the memory type of the block; Size: its size in
// bytes (0 gives a unique block of no size); *Buffer receives it.
// EFI_INVALID_PARAMETER for a type that cannot be allocated or a NULL
// Buffer; EFI_OUT_OF_RESOURCES when the failure predicate says so, the size is
// beyond kMaxBlock or the host has no memory.
EFI_STATUS Pool::Allocate(EFI_MEMORY_TYPE Type, size_t Size, void **Buffer) {
  if (Buffer == nullptr || !IsAllocatableType(Type)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Size > kMaxBlock || (FailWhen_ && FailWhen_(Type, Size, Serial_ + 1))) {
    return EFI_OUT_OF_RESOURCES;
  }
  void *Address = std::malloc(Size);
  if (Address == nullptr && Size == 0) {
    Address = std::malloc(1);
  }
  if (Address == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Track(Address, Size, Type, false);
  *Buffer = Address;
  return EFI_SUCCESS;
}

// FreePool.  Buffer must be a live pool block (not pages); anything else is
// counted as a bad free and answers EFI_INVALID_PARAMETER.
EFI_STATUS Pool::Free(void *Buffer) {
  auto It = Live_.find(Buffer);
  if (It == Live_.end() || It->second.Pages) {
    BadFrees_++;
    return EFI_INVALID_PARAMETER;
  }
  Forget(It->first);
  return EFI_SUCCESS;
}

EFI_STATUS Pool::AllocatePages(EFI_MEMORY_TYPE Type, size_t Pages, EFI_PHYSICAL_ADDRESS *Memory) {
  return AllocatePages(AllocateAnyPages, Type, Pages, Memory);
}

// AllocatePages.  Type: any pages, below *Memory, or at *Memory; MemoryType:
// the type of the range; Pages: its size in 4 KiB pages; *Memory receives the
// page-aligned address.  The host places pages where its heap has them, so a
// fixed address cannot be honoured and a limit only when the heap happens to
// be below it (EFI_NOT_FOUND otherwise).  EFI_INVALID_PARAMETER for a bad
// type, no pages or a NULL Memory; EFI_OUT_OF_RESOURCES as for the pool.
EFI_STATUS Pool::AllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, size_t Pages,
                               EFI_PHYSICAL_ADDRESS *Memory) {
  if (Memory == nullptr || (UINT32)Type >= (UINT32)MaxAllocateType || !IsAllocatableType(MemoryType) ||
      Pages == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Type == AllocateAddress) {
    return EFI_NOT_FOUND;
  }
  if (Pages > kMaxBlock / kPageSize) {
    return EFI_OUT_OF_RESOURCES;
  }
  size_t Size = Pages * kPageSize;
  if (FailWhen_ && FailWhen_(MemoryType, Size, Serial_ + 1)) {
    return EFI_OUT_OF_RESOURCES;
  }
  void *Address = std::aligned_alloc(kPageSize, Size);
  if (Address == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_PHYSICAL_ADDRESS Physical = (EFI_PHYSICAL_ADDRESS)(uintptr_t)Address;
  if (Type == AllocateMaxAddress && Physical + Size - 1 > *Memory) {
    std::free(Address);
    return EFI_NOT_FOUND;
  }
  Track(Address, Size, MemoryType, true);
  *Memory = Physical;
  return EFI_SUCCESS;
}

// FreePages.  Memory and Pages must name a live page range exactly as it was
// allocated.  EFI_INVALID_PARAMETER for an address that is not page aligned;
// EFI_NOT_FOUND for anything else that is not such a range.  Both count as
// bad frees.
EFI_STATUS Pool::FreePages(EFI_PHYSICAL_ADDRESS Memory, size_t Pages) {
  if ((Memory & (kPageSize - 1)) != 0) {
    BadFrees_++;
    return EFI_INVALID_PARAMETER;
  }
  auto It = Live_.find((const void *)(uintptr_t)Memory);
  if (It == Live_.end() || !It->second.Pages || Pages > kMaxBlock / kPageSize ||
      It->second.Size != Pages * kPageSize) {
    BadFrees_++;
    return EFI_NOT_FOUND;
  }
  Forget(It->first);
  return EFI_SUCCESS;
}

// GetMemoryMap.  *MemoryMapSize: in, the buffer's size; out, the size the
// map takes.  EFI_BUFFER_TOO_SMALL when the buffer is smaller (the needed
// size, the descriptor size and version are still returned);
// EFI_INVALID_PARAMETER for NULL pointers (MemoryMap may be NULL only to ask
// for the size).
EFI_STATUS Pool::GetMemoryMap(UINTN *MemoryMapSize, EFI_MEMORY_DESCRIPTOR *MemoryMap, UINTN *MapKey,
                              UINTN *DescriptorSize, UINT32 *DescriptorVersion) const {
  if (MemoryMapSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Needed = kMapEntries * kDescriptorSize;
  if (DescriptorSize != nullptr) {
    *DescriptorSize = kDescriptorSize;
  }
  if (DescriptorVersion != nullptr) {
    *DescriptorVersion = kDescriptorVersion;
  }
  if (*MemoryMapSize < Needed) {
    *MemoryMapSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (MemoryMap == nullptr || MapKey == nullptr || DescriptorSize == nullptr || DescriptorVersion == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t *Out = (uint8_t *)MemoryMap;
  std::memset(Out, 0, Needed);
  for (size_t I = 0; I < kMapEntries; I++) {
    EFI_MEMORY_DESCRIPTOR D{};
    D.Type = (UINT32)kMemoryMap[I].Type;
    D.PhysicalStart = kMemoryMap[I].Start;
    D.VirtualStart = 0;
    D.NumberOfPages = kMemoryMap[I].Pages;
    D.Attribute = kMemoryMap[I].Attribute;
    std::memcpy(Out + I * kDescriptorSize, &D, sizeof(D));
  }
  *MemoryMapSize = Needed;
  *MapKey = MapKey_;
  return EFI_SUCCESS;
}

size_t Pool::LiveBytes() const {
  size_t Total = 0;
  for (const auto &Entry : Live_) {
    Total += Entry.second.Size;
  }
  return Total;
}

// Blocks with a serial number of at least Serial, in allocation order.
std::vector<PoolBlock> Pool::LiveSince(uint64_t Serial) const {
  std::vector<PoolBlock> Out;
  for (const auto &Entry : Live_) {
    if (Entry.second.Serial >= Serial) {
      Out.push_back(Entry.second);
    }
  }
  std::sort(Out.begin(), Out.end(), [](const PoolBlock &A, const PoolBlock &B) { return A.Serial < B.Serial; });
  return Out;
}

bool Pool::IsLive(const void *Buffer) const { return Live_.count(Buffer) != 0; }

const PoolBlock *Pool::Find(const void *Buffer) const {
  auto It = Live_.find(Buffer);
  return It == Live_.end() ? nullptr : &It->second;
}

// One line per block: serial, type, size, pool or pages.
std::string Pool::Describe(const std::vector<PoolBlock> &Blocks) const {
  std::string Out;
  for (const PoolBlock &Block : Blocks) {
    char Line[160];
    std::snprintf(Line, sizeof(Line), "  #%llu %s %zu bytes (%s) at %p\n", (unsigned long long)Block.Serial,
                  TypeName(Block.Type), Block.Size, Block.Pages ? "pages" : "pool", Block.Address);
    Out += Line;
  }
  return Out;
}

}  // namespace host
