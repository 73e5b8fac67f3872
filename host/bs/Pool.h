// Pool and page memory with accounting: every block remembers its type, size
// and allocation number; freed blocks are poisoned; blocks still live when
// the platform ends are reported (with HOST_POOL_REPORT set) and released.
// The memory map is a small fixed picture of a board; its key changes with
// every allocation and free, as ExitBootServices expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Uefi.h"

namespace host {

struct PoolBlock {
  void *Address;
  size_t Size;
  EFI_MEMORY_TYPE Type;
  uint64_t Serial;  // allocation number, from 1
  bool Pages;
};

class Pool {
 public:
  Pool() = default;
  ~Pool();

  EFI_STATUS Allocate(EFI_MEMORY_TYPE Type, size_t Size, void **Buffer);
  EFI_STATUS Free(void *Buffer);
  EFI_STATUS AllocatePages(EFI_MEMORY_TYPE Type, size_t Pages, EFI_PHYSICAL_ADDRESS *Memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS Memory, size_t Pages);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, size_t Pages,
                           EFI_PHYSICAL_ADDRESS *Memory);
  EFI_STATUS GetMemoryMap(UINTN *MemoryMapSize, EFI_MEMORY_DESCRIPTOR *MemoryMap, UINTN *MapKey,
                          UINTN *DescriptorSize, UINT32 *DescriptorVersion) const;
  UINTN MapKey() const { return MapKey_; }

  // Freed memory is filled with this byte before it is released.
  static constexpr uint8_t kPoison = 0xAF;
  // Largest single block the host hands out; larger requests answer
  // EFI_OUT_OF_RESOURCES.
  static constexpr size_t kMaxBlock = size_t(1) << 30;
  static constexpr size_t kPageSize = 4096;

  // Allocation failure injection: the predicate sees (type, size, serial the
  // block would get) and answers true to make that allocation fail.
  using FailPredicate = std::function<bool(EFI_MEMORY_TYPE, size_t, uint64_t)>;
  void FailWhen(FailPredicate Predicate) { FailWhen_ = std::move(Predicate); }

  // Called with each block's bytes as the block is released, before the
  // poison covers them: a test looks for what must not be left in freed
  // memory (a password, say).
  using ReleaseObserver = std::function<void(const uint8_t *Bytes, size_t Size)>;
  void ObserveReleases(ReleaseObserver Observer) { Observer_ = std::move(Observer); }

  size_t LiveCount() const { return Live_.size(); }
  size_t LiveBytes() const;
  uint64_t NextSerial() const { return Serial_ + 1; }
  // Blocks allocated at or after Serial and still live.
  std::vector<PoolBlock> LiveSince(uint64_t Serial) const;
  bool IsLive(const void *Buffer) const;
  const PoolBlock *Find(const void *Buffer) const;
  std::string Describe(const std::vector<PoolBlock> &Blocks) const;

  // Frees and calls of FreePool with an address that is not a live block.
  size_t BadFrees() const { return BadFrees_; }

 private:
  EFI_STATUS Track(void *Address, size_t Size, EFI_MEMORY_TYPE Type, bool Pages);
  void Release(const PoolBlock &Block);
  void Forget(const void *Address);

  // By address; hashed, so that a driver holding many blocks pays no more
  // per allocation than one holding few.
  std::unordered_map<const void *, PoolBlock> Live_;
  uint64_t Serial_ = 0;
  UINTN MapKey_ = 1;
  size_t BadFrees_ = 0;
  FailPredicate FailWhen_;
  ReleaseObserver Observer_;
};

}  // namespace host
