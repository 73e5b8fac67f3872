// The raw section of a firmware-volume file, from the first volume that has
// it.
#include "engine/glue/EngineGlue.h"
#include "engine/rtl/Rtl.h"
#include "protocol/FirmwareVolume2.h"

#define EFI_SECTION_RAW_TYPE 0x19

/**
  ReadSection (raw, instance 0) of FileGuid on each volume of Handles in
  turn.  The first success returns EFI_SUCCESS with the section in *Buffer
  (pool memory the caller frees with FreePool) and its size; an
  EFI_BUFFER_TOO_SMALL from a volume is returned at once; EFI_NOT_FOUND when
  no volume has the file.  The handle buffer is freed in every case.
**/
EFI_STATUS ReadFvRawSection(const EFI_GUID *FileGuid, VOID **Buffer, UINTN *Size, UINTN HandleCount,
                            EFI_HANDLE *Handles) {
  EFI_STATUS Result = EFI_NOT_FOUND;
  for (UINTN Index = 0; Index < HandleCount; Index++) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL *Volume = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiFirmwareVolume2ProtocolGuid, (VOID **)&Volume)) ||
        Volume == NULL) {
      continue;
    }
    VOID *Data = NULL;
    UINTN DataSize = 0;
    UINT32 Authentication = 0;
    EFI_STATUS Status =
        Volume->ReadSection(Volume, FileGuid, EFI_SECTION_RAW_TYPE, 0, &Data, &DataSize, &Authentication);
    if (Status == EFI_BUFFER_TOO_SMALL) {
      Result = Status;
      break;
    }
    if (!EFI_ERROR(Status)) {
      *Buffer = Data;
      *Size = DataSize;
      Result = EFI_SUCCESS;
      break;
    }
  }
  DxeFreePool(Handles);
  return Result;
}
