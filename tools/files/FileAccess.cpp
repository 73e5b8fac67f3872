// Opening, reading and writing files by volume path.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "tools/files/FileHelpers.h"

namespace {

// The file-information buffer when the caller names no size.
constexpr UINTN kDefaultFileInfoSize = 288;

// The file's information in a new pool buffer of Size bytes, read again once
// with the size the file system asks for (the buffer's size in *Size); NULL
// when it cannot be read.
EFI_FILE_INFO *ReadFileInfo(EFI_FILE_PROTOCOL *File, UINTN *BufferSize) {
  UINTN Size = *BufferSize;
  for (int Attempt = 0; Attempt < 2; Attempt++) {
    EFI_FILE_INFO *Info = (EFI_FILE_INFO *)DxeAllocateZeroPool(Size);
    if (Info == NULL) {
      return NULL;
    }
    UINTN Needed = Size;
    EFI_STATUS Status = File->GetInfo(File, &gEfiFileInfoGuid, &Needed, Info);
    if (!EFI_ERROR(Status) && Needed >= SIZE_OF_EFI_FILE_INFO) {
      *BufferSize = Size;
      return Info;
    }
    DxeFreePool(Info);
    if (Status != EFI_BUFFER_TOO_SMALL || Needed <= Size) {
      return NULL;
    }
    Size = Needed;
  }
  return NULL;
}

}  // namespace

EFI_FILE_PROTOCOL *OpenFileOnVolume(VOLUME_LIST *List, const CHAR16 *Path, UINT64 OpenMode) {
  if (List == NULL || List->VolumeCount == 0 || Path == NULL) {
    return NULL;
  }
  UINT64 Index = VolumeIndexFromPath(Path);
  if (Index >= List->VolumeCount) {
    return NULL;
  }
  const CHAR16 *Name = Path;
  while (*Name != 0 && *Name != u'\\') {
    Name++;
  }
  if (*Name == 0) {
    return NULL;
  }
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Fs = NULL;
  EFI_FILE_PROTOCOL *Root = NULL;
  if (EFI_ERROR(gBS->OpenProtocol(List->Handles[Index], &gEfiSimpleFileSystemProtocolGuid, (VOID **)&Fs,
                                  gImageHandle, NULL, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL)) ||
      Fs == NULL || EFI_ERROR(Fs->OpenVolume(Fs, &Root)) || Root == NULL) {
    return NULL;
  }
  EFI_FILE_PROTOCOL *File = NULL;
  EFI_STATUS Status = Root->Open(Root, &File, Name, OpenMode, 0);
  Root->Close(Root);
  if (EFI_ERROR(Status) || File == NULL) {
    return NULL;
  }
  if (OpenMode == EFI_FILE_MODE_READ) {
    File->SetPosition(File, 0);
  }
  return File;
}

/**
  Reads a whole file into a new zero-filled pool buffer.

  @param InfoSize  bytes for the file information (0: 288).
  @param MaxSize   the largest file accepted (0: any that memory holds).
  @return the bytes read, also in *Size, with the buffer in *Buffer (the
          caller frees it); 0 otherwise, with *Size 0 and *Buffer untouched.
**/
UINTN FileReadWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Size, UINTN InfoSize, UINTN MaxSize) {
  if (Size == NULL) {
    return 0;
  }
  *Size = 0;
  if (File == NULL || Buffer == NULL || EFI_ERROR(File->SetPosition(File, 0))) {
    return 0;
  }
  UINTN InfoBytes = InfoSize != 0 ? InfoSize : kDefaultFileInfoSize;
  EFI_FILE_INFO *Info = ReadFileInfo(File, &InfoBytes);
  if (Info == NULL) {
    return 0;
  }
  UINT64 FileSize = Info->FileSize;
  DxeFreePool(Info);
  if (FileSize == 0 || (MaxSize != 0 && FileSize > MaxSize)) {
    return 0;
  }
  VOID *Data = DxeAllocateZeroPool((UINTN)FileSize);
  if (Data == NULL) {
    return 0;
  }
  UINTN Count = (UINTN)FileSize;
  if (EFI_ERROR(File->Read(File, &Count, Data)) || Count == 0) {
    DxeFreePool(Data);
    return 0;
  }
  *Buffer = Data;
  *Size = Count;
  return Count;
}

/**
  Writes Size bytes of *Buffer from the file's start and cuts the file to
  what was written: an overwrite of a longer file leaves no stale tail.

  @return the bytes written, also in *Written; 0 when an argument is
          missing, the write fails or the file cannot be cut to its new
          length.
**/
UINTN FileWriteWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Size) {
  if (Written != NULL) {
    *Written = 0;
  }
  if (File == NULL || Buffer == NULL || *Buffer == NULL || Written == NULL || EFI_ERROR(File->SetPosition(File, 0))) {
    return 0;
  }
  UINTN Count = Size;
  if (EFI_ERROR(File->Write(File, &Count, *Buffer))) {
    return 0;
  }
  UINTN InfoBytes = kDefaultFileInfoSize;
  EFI_FILE_INFO *Info = ReadFileInfo(File, &InfoBytes);
  if (Info == NULL) {
    return 0;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  if (Info->FileSize != Count) {
    Info->FileSize = Count;
    Status = File->SetInfo(File, &gEfiFileInfoGuid, Info->Size < InfoBytes ? (UINTN)Info->Size : InfoBytes, Info);
  }
  DxeFreePool(Info);
  if (EFI_ERROR(Status)) {
    return 0;
  }
  *Written = Count;
  return Count;
}
