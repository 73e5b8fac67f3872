#include "engine/vars/SetupData.h"

#include "EngineRecords.h"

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

// The section buffer that holds the blob (16 bytes of GUID, then the blob)
// and the blob's size.
static VOID *mBlobSection;
static UINTN mBlobSize;

#define FORM_PACKAGE_LENGTH_ROW_SIZE 8
#define SPECIAL_GUID_RECORD_SIZE 104

// TRUE when a list {count, offsets} at Offset lies inside the blob, with
// every record offset (from Base) inside it too, after the list's offsets
// and aligned for its fields (the readers use the records in place).
static BOOLEAN ListInsideBlob(const UINT8 *Blob, UINTN Size, UINT32 Offset, UINTN Base, UINTN RecordSize,
                              UINTN Alignment) {
  if (Offset > Size || Size - Offset < sizeof(UINT32) || Offset % sizeof(UINT32) != 0) {
    return FALSE;
  }
  UINT32 Count;
  CopyMem(&Count, Blob + Offset, sizeof(Count));
  if ((UINT64)Count * sizeof(UINT32) > Size - Offset - sizeof(UINT32)) {
    return FALSE;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    UINT32 Record;
    CopyMem(&Record, Blob + Offset + sizeof(UINT32) * (1 + (UINTN)Index), sizeof(Record));
    UINT64 Start = (UINT64)Base + Record;
    // A record over its own list's offsets would change them when the
    // engine writes to the record.
    if (Start + RecordSize > Size || Start % Alignment != 0 ||
        Start < (UINT64)Offset + sizeof(UINT32) * (1 + (UINT64)Count)) {
      return FALSE;
    }
  }
  return TRUE;
}

// TRUE when the page-id records, which the readers address as one array
// from the list's first offset, lie inside the blob as that array.  The list
// itself was checked by ListInsideBlob.
static BOOLEAN PageIdArrayInsideBlob(const UINT8 *Blob, UINTN Size, UINT32 Offset) {
  UINT32 Count;
  UINT32 First;
  CopyMem(&Count, Blob + Offset, sizeof(Count));
  if (Count == 0) {
    return TRUE;
  }
  CopyMem(&First, Blob + Offset + sizeof(UINT32), sizeof(First));
  return (UINT64)Offset + First + (UINT64)Count * sizeof(PAGE_ID_INFO) <= Size;
}

// TRUE when every page record holds its control offsets inside the blob and
// every control it names lies, with its defaults, inside the blob too (the
// readers take both straight from the page).  The list itself and each
// page's head were checked by ListInsideBlob.
static BOOLEAN PagesInsideBlob(const UINT8 *Blob, UINTN PageLimit, UINTN ControlLimit, UINT32 ListOffset,
                               UINT32 ControlAreaOffset) {
  UINT32 Count;
  CopyMem(&Count, Blob + ListOffset, sizeof(Count));
  for (UINT32 Index = 0; Index < Count; Index++) {
    UINT32 Page;
    UINT32 Controls;
    CopyMem(&Page, Blob + ListOffset + sizeof(UINT32) * (1 + (UINTN)Index), sizeof(Page));
    CopyMem(&Controls, Blob + Page + OFFSET_OF(PAGE_INFO, ControlCount), sizeof(Controls));
    if (((const PAGE_INFO *)(Blob + Page))->HiiHandle != NULL) {
      return FALSE;  // the blob's pages belong to no package yet
    }
    if ((UINT64)Page + PAGE_INFO_HEAD_SIZE + (UINT64)Controls * sizeof(UINT32) > PageLimit) {
      return FALSE;
    }
    for (UINT32 Slot = 0; Slot < Controls; Slot++) {
      UINT32 Control;
      CopyMem(&Control, Blob + Page + PAGE_INFO_HEAD_SIZE + sizeof(UINT32) * (UINTN)Slot, sizeof(Control));
      UINT64 Start = (UINT64)ControlAreaOffset + Control;
      if (Start + CONTROL_INFO_HEAD_SIZE > ControlLimit || Start % CONTROL_RECORD_ALIGNMENT != 0) {
        return FALSE;
      }
      UINT16 Width;
      CopyMem(&Width, Blob + Start + OFFSET_OF(CONTROL_INFO, DefaultWidth), sizeof(Width));
      if (Start + ControlRecordSize(Width, Blob[Start + OFFSET_OF(CONTROL_INFO, DefaultCount)]) > ControlLimit) {
        return FALSE;
      }
    }
  }
  return TRUE;
}

// TRUE when no variable record carries an HII handle: the blob is made at
// build time, when no package has one.
static BOOLEAN VariablesWithoutHandles(const UINT8 *Blob, UINT32 ListOffset) {
  const SETUP_DATA_LIST *List = (const SETUP_DATA_LIST *)(Blob + ListOffset);
  for (UINT32 Index = 0; Index < List->Count; Index++) {
    if (((const VARIABLE_INFO *)((const UINT8 *)List + List->Offset[Index]))->HiiHandle != NULL) {
      return FALSE;
    }
  }
  return TRUE;
}

// Where the section that starts at Offset ends: at the next of the header's
// section starts, or at the end of the blob.  Each section's records must lie
// in its own part, since the engine writes some of them in place (a
// variable's default attributes) and must not change another record.
static UINTN SectionEnd(const UINT32 *Starts, UINTN Count, UINTN Size, UINT32 Offset) {
  UINTN End = Size;
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Starts[Index] > Offset && Starts[Index] < End) {
      End = Starts[Index];
    }
  }
  return End;
}

// The checks our own build tool's blobs always pass: every offset of the
// header and of the lists lies inside the section, and so does every extent
// the readers use, each in its own part of the blob after the header;
// records are aligned and carry no HII handles.
static BOOLEAN BlobIsConsistent(const UINT8 *Blob, UINTN Size) {
  const SETUP_DATA_HEADER *Header = (const SETUP_DATA_HEADER *)Blob;
  const UINT32 Starts[] = {Header->SignOnTokenRecordOffset,     Header->PageListOffset,
                           Header->ControlAreaOffset,           Header->VariableListOffset,
                           Header->FormPackageLengthTableOffset, Header->SpecialGuidListOffset,
                           Header->PageIdListOffset};
  for (UINT32 Start : Starts) {
    if (Start < sizeof(SETUP_DATA_HEADER)) {
      return FALSE;
    }
  }
  auto End = [&](UINT32 Offset) { return SectionEnd(Starts, ARRAY_SIZE(Starts), Size, Offset); };
  UINT32 SignOn = Header->SignOnTokenRecordOffset;
  return SignOn + (UINT64)sizeof(SIGN_ON_TOKEN_RECORD) <= End(SignOn) && SignOn % sizeof(UINT16) == 0 &&
         Header->ControlAreaOffset <= Size &&
         Header->FormPackageLengthTableOffset <= Header->SpecialGuidListOffset &&
         ListInsideBlob(Blob, End(Header->PageListOffset), Header->PageListOffset, 0, PAGE_INFO_HEAD_SIZE,
                        sizeof(UINT64)) &&
         PagesInsideBlob(Blob, End(Header->PageListOffset), End(Header->ControlAreaOffset), Header->PageListOffset,
                         Header->ControlAreaOffset) &&
         ListInsideBlob(Blob, End(Header->VariableListOffset), Header->VariableListOffset, Header->VariableListOffset,
                        sizeof(VARIABLE_INFO), sizeof(UINT64)) &&
         VariablesWithoutHandles(Blob, Header->VariableListOffset) &&
         ListInsideBlob(Blob, End(Header->SpecialGuidListOffset), Header->SpecialGuidListOffset,
                        Header->SpecialGuidListOffset, SPECIAL_GUID_RECORD_SIZE, sizeof(UINT32)) &&
         ListInsideBlob(Blob, End(Header->PageIdListOffset), Header->PageIdListOffset, Header->PageIdListOffset,
                        sizeof(PAGE_ID_INFO), sizeof(UINT32)) &&
         PageIdArrayInsideBlob(Blob, End(Header->PageIdListOffset), Header->PageIdListOffset);
}

/**
  Finds the setup-data blob: the freeform sub-type section of the driver's own
  firmware file whose data begins with the blob's GUID.  Sections are read one
  instance after the other; a buffer that holds something else is freed.

  @return EFI_SUCCESS with SetupDataBlob set; the status of the loaded-image
          or firmware-volume lookup; EFI_NOT_FOUND when the image's file
          path is not a firmware-volume file node; the status of the first
          failing ReadSection when no section matches; EFI_VOLUME_CORRUPTED
          for a blob whose offsets leave the section.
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
  if (FileNode == NULL || DevicePathType(FileNode) != MEDIA_DEVICE_PATH ||
      DevicePathSubType(FileNode) != MEDIA_PIWG_FW_FILE_DP ||
      DevicePathNodeLength(FileNode) < sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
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
      if (!BlobIsConsistent((UINT8 *)Buffer + sizeof(EFI_GUID), Size - sizeof(EFI_GUID))) {
        DxeFreePool(Buffer);
        return EFI_VOLUME_CORRUPTED;
      }
      mBlobSection = Buffer;
      mBlobSize = Size - sizeof(EFI_GUID);
      SetupDataBlob = (UINT8 *)Buffer + sizeof(EFI_GUID);
      return EFI_SUCCESS;
    }
    DxeFreePool(Buffer);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
}

/**
  Sets the engine's list pointers from the blob's header (each list with the
  base its offsets are relative to, see SetupData.h) and allocates the POST
  progress-bar record.

  @return the progress-bar record; NULL when it cannot be allocated.
**/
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
  FirstPageIdInfo = BlobFirstPageIdInfo = PageIdList->Count != 0 ? (UINT8 *)PageIdList + PageIdList->Offset[0] : NULL;
  PostProgressBar = (POST_PROGRESS_BAR *)DxeAllocateZeroPool(sizeof(POST_PROGRESS_BAR));
  return PostProgressBar;
}

VOID ReleaseSetupDataBlob(VOID) {
  DxeFreePool(PostProgressBar);
  PostProgressBar = NULL;
  DxeFreePool(mBlobSection);
  mBlobSection = NULL;
  mBlobSize = 0;
  SetupDataBlob = NULL;
  // The lists and areas pointed into the blob: they go with it.
  SignOnTokenRecord = NULL;
  PageList = BlobPageList = VariableList = BlobVariableList = SpecialGuidList = PageIdList = BlobPageIdList = NULL;
  ControlArea = FormPackageLengthTable = FirstPageIdInfo = BlobFirstPageIdInfo = NULL;
  FormPackageLengthTableSize = 0;
}

/**
  The form-package length the blob recorded for formset identity PageIdIndex
  (row k - 1 of FormPackageLengthTable belongs to identity k).

  @return EFI_SUCCESS; EFI_NOT_FOUND for identity 0, without the table, or
          for a row beyond its end.
**/
EFI_STATUS GetBlobFormPackageLength(UINTN PageIdIndex, UINT32 *Length) {
  if (FormPackageLengthTable == NULL || PageIdIndex == 0 ||
      PageIdIndex * FORM_PACKAGE_LENGTH_ROW_SIZE > FormPackageLengthTableSize) {
    return EFI_NOT_FOUND;
  }
  CopyMem(Length, FormPackageLengthTable + (PageIdIndex - 1) * FORM_PACKAGE_LENGTH_ROW_SIZE, sizeof(*Length));
  return EFI_SUCCESS;
}

BOOLEAN IsBlobFormsetCurrent(UINTN PageIdIndex, UINT32 FormPackageLength) {
  UINT32 Recorded;
  return !EFI_ERROR(GetBlobFormPackageLength(PageIdIndex, &Recorded)) && Recorded == FormPackageLength;
}
