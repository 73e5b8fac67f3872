// Reading an NVRAM variable-store image (NvarVariableStore): a sequence of
// NVAR records from its first byte, and a table of 16-byte GUIDs growing
// down from its end.  A variable's later versions are data-only records
// chained by the "next" field; the newest valid one holds its value.
//
// The images come from variables that may be writable at run time, so the
// reader treats them as outside input: every field is checked against the
// record and the store before it is used.
#pragma once

#include "Uefi.h"

#define NVAR_SIGNATURE 0x5241564EU  // "NVAR"
#define NVAR_HEADER_SIZE 10         // through the flags byte
#define NVAR_NEXT_NONE 0xFFFFFFU

// Record flags.
#define NVAR_FLAG_VALID 0x80
#define NVAR_FLAG_EXTENDED_HEADER 0x10
#define NVAR_FLAG_DATA_ONLY 0x08
#define NVAR_FLAG_GUID_INLINE 0x04
#define NVAR_FLAG_ASCII_NAME 0x02
#define NVAR_FLAGS_UNUSED 0xFF
// Extended-header flags (its first byte).
#define NVAR_EXT_FLAG_CHECKSUM 0x01

struct NVAR_STORE_INDEX;

struct NVAR_STORE_READER {
  UINT8 *Start;
  UINTN Size;
  UINT8 *GuidTableEnd;  // the end of the GUID table's first entry
  UINT8 *End;
  UINT8 *First;  // the first valid head record; NULL when the store is empty
  NVAR_STORE_INDEX *Index;  // see IndexNvarStore; NULL: look-ups walk the store
};

// Sets the reader up over Size bytes at Store: the first record is the first
// valid head record at or after Offset.  A store without one is empty.
VOID InitNvarStoreReader(NVAR_STORE_READER *Reader, UINT8 *Store, UINTN Size, UINTN Offset);
BOOLEAN IsValidNvarRecord(const UINT8 *Record, const NVAR_STORE_READER *Reader);
UINT8 *FirstNvarVariable(const NVAR_STORE_READER *Reader);
UINT8 *NextNvarVariable(const UINT8 *Record, const NVAR_STORE_READER *Reader);
// TRUE when the head record holds the variable Name (UCS-2) of Guid;
// NameLength receives the record's name bytes with the terminator.
BOOLEAN MatchNvarVariable(const UINT8 *Record, const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                          const NVAR_STORE_READER *Reader);
// The first head record that holds the variable, or NULL.
UINT8 *FindNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                        const NVAR_STORE_READER *Reader);
// Walks the store once and indexes its head records by name and GUID, so
// that FindNvarVariable (and what calls it) no longer walks the store; the
// answers stay the same.  A store that cannot be indexed (no memory) is
// walked as before.  The reader keeps the index until FreeNvarStoreIndex.
VOID IndexNvarStore(NVAR_STORE_READER *Reader);
VOID FreeNvarStoreIndex(NVAR_STORE_READER *Reader);
// The data of the newest valid version of the head record's variable, and
// its size; NULL when the record's header does not fit it.
UINT8 *GetNvarData(const UINT8 *Record, UINTN NameLength, UINTN *DataSize, const NVAR_STORE_READER *Reader);
// EFI_VOLUME_CORRUPTED when the store holds no variable at all or a record
// that cannot be stepped over (a size past the store's end or below a
// header's); EFI_SUCCESS otherwise.  The readable part of a damaged store
// still serves its variables.
EFI_STATUS CheckNvarStore(const NVAR_STORE_READER *Reader);
// GetVariable over the store: EFI_BUFFER_TOO_SMALL with the size needed,
// EFI_NOT_FOUND, EFI_INVALID_PARAMETER, or EFI_SUCCESS with the data copied.
EFI_STATUS GetStoreVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size, VOID *Buffer,
                            const NVAR_STORE_READER *Reader);
