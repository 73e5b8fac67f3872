// An index of numbered entries by a 32-bit hash of their keys, for look-ups
// that must not walk a whole list.  Entries are numbered in the order they
// are added (0, 1, 2, ...), and each chain lists its entries in that order,
// so a walk meets the earliest entry of a key first, as a scan from the
// start would.  Hashes collide: the caller compares each candidate's key.
//
// The index grows by doubling; a failed addition (EFI_OUT_OF_RESOURCES)
// leaves it as it was, so a caller can drop it and scan instead.
#pragma once

#include "Uefi.h"

#define HASH_INDEX_NONE 0xFFFFFFFFU

struct HASH_INDEX {
  UINT32 *Heads;   // per bucket: its first entry, or HASH_INDEX_NONE
  UINT32 *Tails;   // per bucket: its last entry
  UINT32 *Next;    // per entry: the next entry of its bucket
  UINT32 *Hashes;  // per entry
  UINT32 Count;
  UINT32 Capacity;  // entries and buckets, a power of two (0: nothing allocated)
};

// Adds entry number Index->Count with Hash.
EFI_STATUS HashIndexAdd(HASH_INDEX *Index, UINT32 Hash);
// The first (earliest) entry with Hash, or HASH_INDEX_NONE.
UINT32 HashIndexFirst(const HASH_INDEX *Index, UINT32 Hash);
// The entry after Entry with the same hash, or HASH_INDEX_NONE.
UINT32 HashIndexNext(const HASH_INDEX *Index, UINT32 Entry);
// Frees the index and empties it.
VOID HashIndexFree(HASH_INDEX *Index);

// FNV-1a over Size bytes, continuing from Hash (start with HASH_SEED).
#define HASH_SEED 2166136261U
UINT32 HashBytes(UINT32 Hash, const VOID *Data, UINTN Size);
