// The NVAR store reader (see NvarStore.h).
#include "engine/vars/NvarStore.h"

#include "engine/helpers/HashIndex.h"
#include "engine/rtl/Rtl.h"

#define NVAR_SIZE_INVALID 0xFFFF
#define NVAR_OFFSET_SIZE 4
#define NVAR_OFFSET_NEXT 6
#define NVAR_OFFSET_FLAGS 9
#define NVAR_OFFSET_GUID 10
#define NVAR_NAME_AFTER_INDEX 11
#define NVAR_NAME_AFTER_GUID 26
#define NVAR_EXT_MIN_SIZE 3

static UINT16 Read16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | (Bytes[1] << 8)); }
static UINT32 Read24(const UINT8 *Bytes) { return (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16); }

static UINT16 RecordSize(const UINT8 *Record) { return Read16(Record + NVAR_OFFSET_SIZE); }
static UINT8 RecordFlags(const UINT8 *Record) { return Record[NVAR_OFFSET_FLAGS]; }

static BOOLEAN IsHeadRecord(const UINT8 *Record) {
  UINT8 Flags = RecordFlags(Record);
  return (Flags & NVAR_FLAG_VALID) != 0 && (Flags & NVAR_FLAG_DATA_ONLY) == 0;
}

// The size field of the record at Position when the record can be stepped
// over: not 0xFFFF, more than a header, inside the store; 0 otherwise.
static UINT16 PlausibleSize(const UINT8 *Position, const NVAR_STORE_READER *Reader) {
  if (Position > Reader->End || (UINTN)(Reader->End - Position) < NVAR_OFFSET_SIZE + 2) {
    return 0;
  }
  UINT16 Size = RecordSize(Position);
  return (Size == NVAR_SIZE_INVALID || Size <= NVAR_HEADER_SIZE || Size > (UINTN)(Reader->End - Position)) ? 0 : Size;
}

// The extended header's size of a valid record (0 without one); FALSE when
// the record claims one that cannot be there.
static BOOLEAN ExtendedHeaderSize(const UINT8 *Record, UINTN *ExtSize) {
  *ExtSize = 0;
  if ((RecordFlags(Record) & NVAR_FLAG_EXTENDED_HEADER) == 0) {
    return TRUE;
  }
  UINT16 Size = RecordSize(Record);
  UINT16 Ext = Read16(Record + Size - 2);
  if (Ext < NVAR_EXT_MIN_SIZE || Ext > Size - NVAR_HEADER_SIZE) {
    return FALSE;
  }
  *ExtSize = Ext;
  return TRUE;
}

/**
  TRUE for a record that lies whole inside the store with a plausible size,
  whose next link (when it has one) points forward inside the store, and
  whose checksum holds when its extended header carries one.
**/
BOOLEAN IsValidNvarRecord(const UINT8 *Record, const NVAR_STORE_READER *Reader) {
  if (Record == NULL || Record < Reader->Start || Record > Reader->End ||
      (UINTN)(Reader->End - Record) < NVAR_HEADER_SIZE) {
    return FALSE;
  }
  UINT32 Signature = (UINT32)Read16(Record) | ((UINT32)Read16(Record + 2) << 16);
  UINT16 Size = PlausibleSize(Record, Reader);
  UINT8 Flags = RecordFlags(Record);
  if (Signature != NVAR_SIGNATURE || Flags == NVAR_FLAGS_UNUSED || Size == 0) {
    return FALSE;
  }
  UINT32 Next = Read24(Record + NVAR_OFFSET_NEXT);
  if (Next != NVAR_NEXT_NONE && (Next < Size || Next >= (UINTN)(Reader->End - Record))) {
    return FALSE;
  }
  if ((Flags & NVAR_FLAG_EXTENDED_HEADER) != 0 && (Flags & NVAR_FLAG_VALID) != 0) {
    UINTN Ext;
    if (!ExtendedHeaderSize(Record, &Ext)) {
      return FALSE;
    }
    if ((Record[Size - Ext] & NVAR_EXT_FLAG_CHECKSUM) != 0) {
      UINT8 Sum = (UINT8)(Record[4] + Record[5] + Record[9]);
      for (UINTN Index = NVAR_OFFSET_GUID; Index < Size; Index++) {
        Sum = (UINT8)(Sum + Record[Index]);
      }
      if (Sum != 0) {
        return FALSE;
      }
    }
  }
  return TRUE;
}

UINT8 *NextNvarVariable(const UINT8 *Record, const NVAR_STORE_READER *Reader) {
  if (Record == NULL) {
    return NULL;
  }
  const UINT8 *Position = Record;
  if (IsValidNvarRecord(Position, Reader)) {
    Position += RecordSize(Position);
  }
  while (Position < Reader->End) {
    if (IsValidNvarRecord(Position, Reader)) {
      if (IsHeadRecord(Position)) {
        return (UINT8 *)Position;
      }
      Position += RecordSize(Position);
      continue;
    }
    // Skip a damaged record while its size field is plausible.
    UINT16 Size = PlausibleSize(Position, Reader);
    if (Size == 0) {
      return NULL;
    }
    Position += Size;
  }
  return NULL;
}

VOID InitNvarStoreReader(NVAR_STORE_READER *Reader, UINT8 *Store, UINTN Size, UINTN Offset) {
  Reader->Start = Store;
  Reader->Size = Size;
  Reader->End = Store + Size;
  Reader->GuidTableEnd = Size >= sizeof(EFI_GUID) ? Reader->End - sizeof(EFI_GUID) : Store;
  Reader->First = NULL;
  Reader->Index = NULL;
  if (Store == NULL || Offset >= Size) {
    Reader->End = Store;
    return;
  }
  UINT8 *Record = Store + Offset;
  if (IsValidNvarRecord(Record, Reader) && IsHeadRecord(Record)) {
    Reader->First = Record;
    return;
  }
  Reader->First = NextNvarVariable(Record, Reader);
  if (Reader->First == NULL && !IsValidNvarRecord(Record, Reader)) {
    Reader->End = Record;
  }
}

UINT8 *FirstNvarVariable(const NVAR_STORE_READER *Reader) { return Reader->First; }

// A head record's name area: where the name starts, where the data ends
// (before the extended header) and the size of a name character; FALSE when
// the extended header cannot be there.
static BOOLEAN NameArea(const UINT8 *Record, UINTN *Start, UINTN *Limit, UINTN *Unit) {
  UINTN Ext;
  if (!ExtendedHeaderSize(Record, &Ext)) {
    return FALSE;
  }
  UINT8 Flags = RecordFlags(Record);
  *Start = (Flags & NVAR_FLAG_GUID_INLINE) != 0 ? NVAR_NAME_AFTER_GUID : NVAR_NAME_AFTER_INDEX;
  *Limit = RecordSize(Record) - Ext;
  *Unit = (Flags & NVAR_FLAG_ASCII_NAME) != 0 ? 1 : 2;
  return TRUE;
}

static CHAR16 NameChar(const UINT8 *Record, UINTN Position, UINTN Unit) {
  return Unit == 1 ? (CHAR16)Record[Position] : (CHAR16)Read16(Record + Position);
}

// The name's bytes with its terminator, found within the record before its
// extended header; FALSE when the name does not end there.
static BOOLEAN RecordNameLength(const UINT8 *Record, UINTN *Length) {
  UINTN Start, Limit, Unit;
  if (!NameArea(Record, &Start, &Limit, &Unit)) {
    return FALSE;
  }
  for (UINTN Position = Start; Position + Unit <= Limit; Position += Unit) {
    if (NameChar(Record, Position, Unit) == 0) {
      *Length = Position + Unit - Start;
      return TRUE;
    }
  }
  return FALSE;
}

// The record's GUID: inline, or from the store's table when the index
// designates an entry behind the record and inside the store.
static const UINT8 *RecordGuid(const UINT8 *Record, const NVAR_STORE_READER *Reader) {
  if ((RecordFlags(Record) & NVAR_FLAG_GUID_INLINE) != 0) {
    return RecordSize(Record) >= NVAR_NAME_AFTER_GUID ? Record + NVAR_OFFSET_GUID : NULL;
  }
  UINTN Index = Record[NVAR_OFFSET_GUID];
  UINTN Back = sizeof(EFI_GUID) * (Index + 1);
  if (Back > Reader->Size) {
    return NULL;
  }
  const UINT8 *Guid = Reader->End - Back;
  return Guid >= Record + RecordSize(Record) ? Guid : NULL;
}

// The match of a record already known to be a valid head record: the name
// compared in one pass that never leaves the record (before its extended
// header), then the GUID.
static BOOLEAN MatchHeadRecord(const UINT8 *Record, const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                               const NVAR_STORE_READER *Reader) {
  UINTN Start, Limit, Unit;
  if (!NameArea(Record, &Start, &Limit, &Unit)) {
    return FALSE;
  }
  UINTN Position = Start;
  for (UINTN Index = 0;; Index++, Position += Unit) {
    if (Position + Unit > Limit) {
      return FALSE;
    }
    CHAR16 Char = NameChar(Record, Position, Unit);
    if (Char != Name[Index]) {
      return FALSE;
    }
    if (Char == 0) {
      break;
    }
  }
  const UINT8 *RecordGuidBytes = RecordGuid(Record, Reader);
  if (RecordGuidBytes == NULL || DxeCompareMem(RecordGuidBytes, Guid, sizeof(EFI_GUID)) != 0) {
    return FALSE;
  }
  *NameLength = Position + Unit - Start;
  return TRUE;
}

/**
  TRUE when a valid head record holds the variable: its name equals Name
  character by character (an ASCII name byte against the UCS-2 code unit),
  terminator included and within the record, and its GUID equals Guid.
**/
BOOLEAN MatchNvarVariable(const UINT8 *Record, const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                          const NVAR_STORE_READER *Reader) {
  if (!IsValidNvarRecord(Record, Reader) || !IsHeadRecord(Record)) {
    return FALSE;
  }
  return MatchHeadRecord(Record, Name, Guid, NameLength, Reader);
}

// ---- The index ---------------------------------------------------------------------------

// The head records that can match a look-up (a name ended inside the record
// and a GUID), in store order, by a hash of the name's code units and the
// GUID.  Records that cannot match are left out: a walk would pass them.
struct NVAR_STORE_INDEX {
  HASH_INDEX Hashes;
  UINT8 **Records;
  UINT32 Capacity;
};

static UINT32 NameGuidHash(UINT32 Hash, const UINT8 *Guid) { return HashBytes(Hash, Guid, sizeof(EFI_GUID)); }

static UINT32 LookupHash(const CHAR16 *Name, const EFI_GUID *Guid) {
  UINT32 Hash = HASH_SEED;
  for (UINTN Index = 0; Name[Index] != 0; Index++) {
    Hash = HashBytes(Hash, &Name[Index], sizeof(CHAR16));
  }
  return NameGuidHash(Hash, (const UINT8 *)Guid);
}

// The hash of a head record's key; FALSE when no look-up can match it.
static BOOLEAN RecordHash(const UINT8 *Record, const NVAR_STORE_READER *Reader, UINT32 *Hash) {
  UINTN Start, Limit, Unit;
  const UINT8 *Guid = RecordGuid(Record, Reader);
  if (Guid == NULL || !NameArea(Record, &Start, &Limit, &Unit)) {
    return FALSE;
  }
  *Hash = HASH_SEED;
  for (UINTN Position = Start; Position + Unit <= Limit; Position += Unit) {
    CHAR16 Char = NameChar(Record, Position, Unit);
    if (Char == 0) {
      *Hash = NameGuidHash(*Hash, Guid);
      return TRUE;
    }
    *Hash = HashBytes(*Hash, &Char, sizeof(CHAR16));
  }
  return FALSE;
}

VOID FreeNvarStoreIndex(NVAR_STORE_READER *Reader) {
  if (Reader->Index != NULL) {
    HashIndexFree(&Reader->Index->Hashes);
    DxeFreePool(Reader->Index->Records);
    DxeFreePool(Reader->Index);
    Reader->Index = NULL;
  }
}

VOID IndexNvarStore(NVAR_STORE_READER *Reader) {
  FreeNvarStoreIndex(Reader);
  NVAR_STORE_INDEX *Index = (NVAR_STORE_INDEX *)DxeAllocateZeroPool(sizeof(NVAR_STORE_INDEX));
  if (Index == NULL) {
    return;
  }
  for (UINT8 *Record = FirstNvarVariable(Reader); Record != NULL; Record = NextNvarVariable(Record, Reader)) {
    UINT32 Hash;
    if (!RecordHash(Record, Reader, &Hash)) {
      continue;
    }
    UINT32 Count = Index->Hashes.Count;
    if (Count == Index->Capacity) {
      UINT32 Capacity = Count == 0 ? 64 : Count * 2;
      UINT8 **Grown = (UINT8 **)DxeAllocatePool(Capacity * sizeof(UINT8 *));
      if (Grown == NULL) {
        Reader->Index = Index;
        FreeNvarStoreIndex(Reader);
        return;
      }
      if (Count != 0) {
        CopyMem(Grown, Index->Records, Count * sizeof(UINT8 *));
      }
      DxeFreePool(Index->Records);
      Index->Records = Grown;
      Index->Capacity = Capacity;
    }
    if (EFI_ERROR(HashIndexAdd(&Index->Hashes, Hash))) {
      Reader->Index = Index;
      FreeNvarStoreIndex(Reader);
      return;
    }
    Index->Records[Count] = Record;
  }
  Reader->Index = Index;
}

UINT8 *FindNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                        const NVAR_STORE_READER *Reader) {
  if (Reader->Index != NULL) {
    const NVAR_STORE_INDEX *Index = Reader->Index;
    for (UINT32 Entry = HashIndexFirst(&Index->Hashes, LookupHash(Name, Guid)); Entry != HASH_INDEX_NONE;
         Entry = HashIndexNext(&Index->Hashes, Entry)) {
      if (MatchHeadRecord(Index->Records[Entry], Name, Guid, NameLength, Reader)) {
        return Index->Records[Entry];
      }
    }
    return NULL;
  }
  // First and Next answer valid head records only.
  for (UINT8 *Record = FirstNvarVariable(Reader); Record != NULL; Record = NextNvarVariable(Record, Reader)) {
    if (MatchHeadRecord(Record, Name, Guid, NameLength, Reader)) {
      return Record;
    }
  }
  return NULL;
}

/**
  The data of a variable's newest version: the next chain is followed from
  the head record while the records stay valid, and the last valid one is
  taken.  Its header (10 bytes for a data-only record, else the GUID and
  name) and extended header must fit its size.
**/
UINT8 *GetNvarData(const UINT8 *Record, UINTN NameLength, UINTN *DataSize, const NVAR_STORE_READER *Reader) {
  const UINT8 *Newest = Record;
  while (Read24(Newest + NVAR_OFFSET_NEXT) != NVAR_NEXT_NONE) {
    const UINT8 *Next = Newest + Read24(Newest + NVAR_OFFSET_NEXT);
    if (!IsValidNvarRecord(Next, Reader)) {
      break;
    }
    Newest = Next;
  }
  UINT8 Flags = RecordFlags(Newest);
  UINTN Header = NVAR_HEADER_SIZE;
  if ((Flags & NVAR_FLAG_DATA_ONLY) == 0) {
    UINTN Length = NameLength;
    if (Newest != Record && !RecordNameLength(Newest, &Length)) {
      return NULL;
    }
    Header = ((Flags & NVAR_FLAG_GUID_INLINE) != 0 ? NVAR_NAME_AFTER_GUID : NVAR_NAME_AFTER_INDEX) + Length;
  }
  UINTN Ext;
  UINTN Size = RecordSize(Newest);
  if (!ExtendedHeaderSize(Newest, &Ext) || Header + Ext > Size) {
    return NULL;
  }
  *DataSize = Size - Ext - Header;
  return (UINT8 *)Newest + Header;
}

EFI_STATUS CheckNvarStore(const NVAR_STORE_READER *Reader) {
  if (Reader->First == NULL) {
    return EFI_VOLUME_CORRUPTED;
  }
  const UINT8 *Position = Reader->Start;
  while (Position < Reader->End && (UINTN)(Reader->End - Position) >= 4 &&
         Read16(Position) == (UINT16)NVAR_SIGNATURE && Read16(Position + 2) == (UINT16)(NVAR_SIGNATURE >> 16)) {
    UINT16 Size = PlausibleSize(Position, Reader);
    if (Size == 0) {
      return EFI_VOLUME_CORRUPTED;
    }
    Position += Size;
  }
  // Unused space or the GUID table follows the records.
  return EFI_SUCCESS;
}

EFI_STATUS GetStoreVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size, VOID *Buffer,
                            const NVAR_STORE_READER *Reader) {
  if (Name == NULL || Guid == NULL || Size == NULL || (Buffer == NULL && *Size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN NameLength;
  UINT8 *Record = FindNvarVariable(Name, Guid, &NameLength, Reader);
  UINTN DataSize;
  UINT8 *Data = Record != NULL ? GetNvarData(Record, NameLength, &DataSize, Reader) : NULL;
  if (Data == NULL) {
    return EFI_NOT_FOUND;
  }
  if (*Size < DataSize) {
    *Size = DataSize;
    return EFI_BUFFER_TOO_SMALL;
  }
  CopyMem(Buffer, Data, DataSize);
  *Size = DataSize;
  return EFI_SUCCESS;
}
