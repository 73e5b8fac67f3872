// Pool and page memory with accounting: every block remembers its type, size
// and allocation number; freed blocks are poisoned; blocks still live when
// the platform ends are reported and released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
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

  // Allocation failure injection: the predicate sees (type, size, serial the
  // block would get) and answers true to make that allocation fail.
  using FailPredicate = std::function<bool(EFI_MEMORY_TYPE, size_t, uint64_t)>;
  void FailWhen(FailPredicate Predicate) { FailWhen_ = std::move(Predicate); }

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
  std::map<const void *, PoolBlock> Live_;
  uint64_t Serial_ = 0;
  size_t BadFrees_ = 0;
  FailPredicate FailWhen_;
};

}  // namespace host
