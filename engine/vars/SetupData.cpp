#include "engine/vars/SetupData.h"

#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/LoadedImage.h"

UINT8 *SetupDataBlob;
SIGN_ON_TOKEN_RECORD *SignOnTokenRecord;
SETUP_DATA_LIST *PageList;
SETUP_DATA_LIST *BlobPageList;
UINT8 *ControlArea;
SETUP_DATA_LIST *VariableList;
SETUP_DATA_LIST *BlobVariableList;
UINT8 *FormPackageLengthTable;
UINTN FormPackageLengthTableSize;
SETUP_DATA_LIST *SpecialGuidList;
SETUP_DATA_LIST *PageIdList;
SETUP_DATA_LIST *BlobPageIdList;
UINT8 *FirstPageIdInfo;
UINT8 *BlobFirstPageIdInfo;

// The section buffer that holds the blob (16 bytes of GUID, then the blob).
static VOID *mBlobSection;

/**
  Finds the setup-data blob: the freeform sub-type section of the driver's own
  firmware file whose data begins with the blob's GUID.  Sections are read one
  instance after the other; a buffer that holds something else is freed.

  @return EFI_SUCCESS with SetupDataBlob set; the status of the loaded-image
          or firmware-volume lookup; the status of the first failing
          ReadSection when no section matches.
**/
EFI_STATUS LocateSetupDataBlob(EFI_HANDLE ImageHandle) {
  EFI_LOADED_IMAGE_PROTOCOL *LoadedImage;
  EFI_STATUS Status = gBS->HandleProtocol(ImageHandle, &gEfiLoadedImageProtocolGuid, (VOID **)&LoadedImage);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Volume;
  Status = gBS->HandleProtocol(LoadedImage->DeviceHandle, &gEfiFirmwareVolume2ProtocolGuid, (VOID **)&Volume);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  const EFI_DEVICE_PATH_PROTOCOL *FileNode = LoadedImage->FilePath;
  if (FileNode == NULL || DevicePathNodeLength(FileNode) < sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
    return EFI_NOT_FOUND;
  }
  EFI_GUID FileName;
  CopyMem(&FileName, &((const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH *)FileNode)->FvFileName, sizeof(FileName));

  for (UINTN Instance = 0;; Instance++) {
    VOID *Buffer = NULL;
    UINTN Size = 0;
    UINT32 AuthenticationStatus;
    Status = Volume->ReadSection(Volume, &FileName, EFI_SECTION_FREEFORM_SUBTYPE_GUID, Instance, &Buffer, &Size,
                                 &AuthenticationStatus);
    if (!EFI_ERROR(Status) && Size >= sizeof(EFI_GUID) + sizeof(SETUP_DATA_HEADER) &&
        CompareGuid((const EFI_GUID *)Buffer, &gSetupDataBlobGuid)) {
      mBlobSection = Buffer;
      SetupDataBlob = (UINT8 *)Buffer + sizeof(EFI_GUID);
      return EFI_SUCCESS;
    }
    DxeFreePool(Buffer);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
}

VOID *ParseSetupDataBlob(VOID) {
  const SETUP_DATA_HEADER *Header = (const SETUP_DATA_HEADER *)SetupDataBlob;
  SignOnTokenRecord = (SIGN_ON_TOKEN_RECORD *)(SetupDataBlob + Header->SignOnTokenRecordOffset);
  PageList = BlobPageList = (SETUP_DATA_LIST *)(SetupDataBlob + Header->PageListOffset);
  ControlArea = SetupDataBlob + Header->ControlAreaOffset;
  VariableList = BlobVariableList = (SETUP_DATA_LIST *)(SetupDataBlob + Header->VariableListOffset);
  FormPackageLengthTable = SetupDataBlob + Header->FormPackageLengthTableOffset;
  FormPackageLengthTableSize = Header->SpecialGuidListOffset - Header->FormPackageLengthTableOffset;
  SpecialGuidList = (SETUP_DATA_LIST *)(SetupDataBlob + Header->SpecialGuidListOffset);
  PageIdList = BlobPageIdList = (SETUP_DATA_LIST *)(SetupDataBlob + Header->PageIdListOffset);
  FirstPageIdInfo = BlobFirstPageIdInfo = (UINT8 *)PageIdList + PageIdList->Offset[0];
  PostProgressBar = (POST_PROGRESS_BAR *)DxeAllocateZeroPool(sizeof(POST_PROGRESS_BAR));
  return PostProgressBar;
}

VOID ReleaseSetupDataBlob(VOID) {
  DxeFreePool(PostProgressBar);
  PostProgressBar = NULL;
  DxeFreePool(mBlobSection);
  mBlobSection = NULL;
  SetupDataBlob = NULL;
}
