// The hash index (see HashIndex.h).
#include "engine/helpers/HashIndex.h"

#include "engine/rtl/Rtl.h"

UINT32 HashBytes(UINT32 Hash, const VOID *Data, UINTN Size) {
  const UINT8 *Bytes = (const UINT8 *)Data;
  for (UINTN Position = 0; Position < Size; Position++) {
    Hash = (Hash ^ Bytes[Position]) * 16777619U;
  }
  return Hash;
}

// Mixes the hash so that keys differing only in high bits spread over the
// buckets too.
static UINT32 Bucket(const HASH_INDEX *Index, UINT32 Hash) {
  Hash ^= Hash >> 16;
  Hash *= 0x45D9F3BU;
  Hash ^= Hash >> 16;
  return Hash & (Index->Capacity - 1);
}

static VOID Chain(HASH_INDEX *Index, UINT32 Entry) {
  UINT32 Slot = Bucket(Index, Index->Hashes[Entry]);
  Index->Next[Entry] = HASH_INDEX_NONE;
  if (Index->Heads[Slot] == HASH_INDEX_NONE) {
    Index->Heads[Slot] = Entry;
  } else {
    Index->Next[Index->Tails[Slot]] = Entry;
  }
  Index->Tails[Slot] = Entry;
}

/**
  Doubles the capacity: new arrays, the hashes copied and every entry chained
  again in its order.  The old arrays stay untouched until all new ones exist.
**/
static EFI_STATUS Grow(HASH_INDEX *Index) {
  UINT32 Capacity = Index->Capacity == 0 ? 16 : Index->Capacity * 2;
  if (Capacity == 0 || Capacity > 0x40000000U) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT32 *Arrays[4];
  for (UINTN Which = 0; Which < 4; Which++) {
    Arrays[Which] = (UINT32 *)DxeAllocatePool(Capacity * sizeof(UINT32));
    if (Arrays[Which] == NULL) {
      for (UINTN Made = 0; Made < Which; Made++) {
        DxeFreePool(Arrays[Made]);
      }
      return EFI_OUT_OF_RESOURCES;
    }
  }
  if (Index->Count != 0) {
    CopyMem(Arrays[3], Index->Hashes, Index->Count * sizeof(UINT32));
  }
  UINT32 Count = Index->Count;
  HashIndexFree(Index);
  Index->Heads = Arrays[0];
  Index->Tails = Arrays[1];
  Index->Next = Arrays[2];
  Index->Hashes = Arrays[3];
  Index->Capacity = Capacity;
  Index->Count = Count;
  SetMem(Index->Heads, Capacity * sizeof(UINT32), 0xFF);
  for (UINT32 Entry = 0; Entry < Count; Entry++) {
    Chain(Index, Entry);
  }
  return EFI_SUCCESS;
}

EFI_STATUS HashIndexAdd(HASH_INDEX *Index, UINT32 Hash) {
  if (Index->Count == Index->Capacity && EFI_ERROR(Grow(Index))) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT32 Entry = Index->Count++;
  Index->Hashes[Entry] = Hash;
  Chain(Index, Entry);
  return EFI_SUCCESS;
}

UINT32 HashIndexFirst(const HASH_INDEX *Index, UINT32 Hash) {
  if (Index->Capacity == 0) {
    return HASH_INDEX_NONE;
  }
  UINT32 Entry = Index->Heads[Bucket(Index, Hash)];
  while (Entry != HASH_INDEX_NONE && Index->Hashes[Entry] != Hash) {
    Entry = Index->Next[Entry];
  }
  return Entry;
}

UINT32 HashIndexNext(const HASH_INDEX *Index, UINT32 Entry) {
  UINT32 Hash = Index->Hashes[Entry];
  Entry = Index->Next[Entry];
  while (Entry != HASH_INDEX_NONE && Index->Hashes[Entry] != Hash) {
    Entry = Index->Next[Entry];
  }
  return Entry;
}

VOID HashIndexFree(HASH_INDEX *Index) {
  DxeFreePool(Index->Heads);
  DxeFreePool(Index->Tails);
  DxeFreePool(Index->Next);
  DxeFreePool(Index->Hashes);
  *Index = {};
}
