// Opening and writing files by volume path.
#include "engine/rtl/Rtl.h"
#include "tools/files/FileHelpers.h"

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

UINTN FileWriteWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Size) {
  if (Buffer == NULL || *Buffer == NULL || Written == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (File == NULL || EFI_ERROR(File->SetPosition(File, 0))) {
    return 0;
  }
  UINTN Count = Size;
  if (EFI_ERROR(File->Write(File, &Count, *Buffer))) {
    return 0;
  }
  *Written = Count;
  return Count;
}
