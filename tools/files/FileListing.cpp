// Listing a directory by volume path with a pair of name filters.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "tools/files/FileHelpers.h"

namespace {

// The entry buffer a listing starts with.
constexpr UINTN kEntryBufferSize = 288;

BOOLEAN NameMatches(const CHAR16 *Name, const CHAR16 *Filter) {
  return Filter != NULL && (*Filter == 0 || StrStr(Name, Filter) != NULL);
}

// Makes room for one more entry: the arrays grow by doubling, zero-filled.
BOOLEAN ReserveEntry(DIRECTORY_LISTING *Listing, UINT64 *Capacity) {
  if (Listing->Count < *Capacity) {
    return TRUE;
  }
  UINT64 Old = *Capacity;
  UINT64 New = Old == 0 ? 8 : Old * 2;
  CHAR16 **Names = (CHAR16 **)ReallocateZeroPool(Listing->Names, Old * sizeof(CHAR16 *), New * sizeof(CHAR16 *));
  if (Names != NULL) {
    Listing->Names = Names;
  }
  UINT8 *Flags = (UINT8 *)ReallocateZeroPool(Listing->DirectoryFlags, Old, New);
  if (Flags != NULL) {
    Listing->DirectoryFlags = Flags;
  }
  UINT64 *Sizes = (UINT64 *)ReallocateZeroPool(Listing->Sizes, Old * sizeof(UINT64), New * sizeof(UINT64));
  if (Sizes != NULL) {
    Listing->Sizes = Sizes;
  }
  EFI_TIME *Times = (EFI_TIME *)ReallocateZeroPool(Listing->Times, Old * sizeof(EFI_TIME), New * sizeof(EFI_TIME));
  if (Times != NULL) {
    Listing->Times = Times;
  }
  if (Names == NULL || Flags == NULL || Sizes == NULL || Times == NULL) {
    return FALSE;  // the arrays that grew keep the entries; the listing is dropped
  }
  *Capacity = New;
  return TRUE;
}

// The name of an entry of Size bytes when it ends inside the entry; NULL
// for an entry too short to hold a terminated name.
const CHAR16 *EntryName(const EFI_FILE_INFO *Entry, UINTN Size) {
  if (Size < SIZE_OF_EFI_FILE_INFO + sizeof(CHAR16)) {
    return NULL;
  }
  UINTN Chars = (Size - SIZE_OF_EFI_FILE_INFO) / sizeof(CHAR16);
  for (UINTN Index = 0; Index < Chars; Index++) {
    if (Entry->FileName[Index] == 0) {
      return Entry->FileName;
    }
  }
  return NULL;
}

}  // namespace

VOID DirectoryListingFree(DIRECTORY_LISTING *Listing) {
  if (Listing == NULL) {
    return;
  }
  for (UINT64 Index = 0; Listing->Names != NULL && Index < Listing->Count; Index++) {
    DxeFreePool(Listing->Names[Index]);
  }
  DxeFreePool(Listing->Names);
  DxeFreePool(Listing->DirectoryFlags);
  DxeFreePool(Listing->Sizes);
  DxeFreePool(Listing->Times);
  DxeFreePool(Listing);
}

/**
  Lists the directory at Path (a volume path): its directories and the files
  whose names hold either filter, with sizes and modification times.

  @return a listing the caller frees with DirectoryListingFree; NULL when the
          volume list is empty, the directory cannot be opened or memory runs
          out.
**/
DIRECTORY_LISTING *FileListDirectory(VOLUME_LIST *List, const CHAR16 *Path, const CHAR16 *Filter1,
                                     const CHAR16 *Filter2) {
  if (List == NULL || List->VolumeCount == 0) {
    return NULL;
  }
  EFI_FILE_PROTOCOL *Directory = OpenFileOnVolume(List, Path, EFI_FILE_MODE_READ);
  if (Directory == NULL) {
    return NULL;
  }
  DIRECTORY_LISTING *Listing = (DIRECTORY_LISTING *)DxeAllocateZeroPool(sizeof(DIRECTORY_LISTING));
  UINTN EntrySize = kEntryBufferSize;
  EFI_FILE_INFO *Entry = (EFI_FILE_INFO *)DxeAllocateZeroPool(EntrySize);
  BOOLEAN Complete = Listing != NULL && Entry != NULL;
  UINT64 Capacity = 0;
  while (Complete) {
    UINTN Size = EntrySize;
    EFI_STATUS Status = Directory->Read(Directory, &Size, Entry);
    if ((Status == EFI_BUFFER_TOO_SMALL || !EFI_ERROR(Status)) && Size > EntrySize) {
      EFI_FILE_INFO *Larger = (EFI_FILE_INFO *)ReallocateZeroPool(Entry, EntrySize, Size);
      if (Larger == NULL) {
        Complete = FALSE;
        break;
      }
      Entry = Larger;
      EntrySize = Size;
      continue;
    }
    if (EFI_ERROR(Status) || Size == 0) {
      break;  // the end of the directory, or what could be read of it
    }
    const CHAR16 *Name = EntryName(Entry, Size);
    if (Name == NULL || StrCmp(Name, u".") == 0) {
      continue;
    }
    BOOLEAN IsDirectory = (Entry->Attribute & EFI_FILE_DIRECTORY) != 0;
    if (!IsDirectory && !NameMatches(Name, Filter1) && !NameMatches(Name, Filter2)) {
      continue;
    }
    CHAR16 *Copy = StrDuplicate(Name);
    if (Copy == NULL || !ReserveEntry(Listing, &Capacity)) {
      DxeFreePool(Copy);
      Complete = FALSE;
      break;
    }
    UINT64 Index = Listing->Count++;
    Listing->Names[Index] = Copy;
    Listing->DirectoryFlags[Index] = IsDirectory ? 1 : 0;
    Listing->Sizes[Index] = IsDirectory ? 0 : Entry->FileSize;
    Listing->Times[Index] = Entry->ModificationTime;
  }
  Directory->Close(Directory);
  DxeFreePool(Entry);
  if (!Complete) {
    DirectoryListingFree(Listing);
    return NULL;
  }
  return Listing;
}
