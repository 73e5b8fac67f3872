// The setup-data blob: the compiled pages, controls and variables of the
// formsets known at build time, read from the driver's own firmware file.
#pragma once

#include "Uefi.h"

struct PAGE_INFO;

// The GUID that the blob's section data begins with.
inline constexpr EFI_GUID gSetupDataBlobGuid = {
    0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};

#pragma pack(push, 1)
struct SETUP_DATA_HEADER {
  UINT8 Reserved0[20];
  EFI_GUID MenuFormsetGuid;
  UINT8 Reserved1[4];
  UINT32 SignOnTokenRecordOffset;
  UINT32 PageListOffset;
  UINT32 ControlAreaOffset;
  UINT32 VariableListOffset;
  UINT32 FormPackageLengthTableOffset;
  UINT32 SpecialGuidListOffset;
  UINT32 PageIdListOffset;
};

// The shape of the blob's lists: a count, then one offset per record.
struct SETUP_DATA_LIST {
  UINT32 Count;
  UINT32 Offset[1];
};

// Two string tokens of the own package: the default title lines of a page.
struct SIGN_ON_TOKEN_RECORD {
  UINT8 Reserved[8];
  UINT16 TitleToken;
  UINT16 VersionToken;
};
#pragma pack(pop)
static_assert(sizeof(SETUP_DATA_HEADER) == 0x44, "blob header layout");
static_assert(offsetof(SETUP_DATA_HEADER, SignOnTokenRecordOffset) == 0x28, "blob header layout");
static_assert(offsetof(SETUP_DATA_HEADER, PageIdListOffset) == 0x40, "blob header layout");
static_assert(offsetof(SIGN_ON_TOKEN_RECORD, TitleToken) == 8, "sign-on record layout");

// List bases: PageList offsets are relative to the blob's start (a page's
// control offsets to ControlArea); VariableList, PageIdList and
// SpecialGuidList offsets to the list's own start.  The PAGE_ID_INFO
// records also stand as an array from FirstPageIdInfo.
//
// Pointers into the blob, valid for the life of the driver.  The "current"
// lists are replaced while a formset table built from HII is in use; the
// Blob* pointers keep the blob's own.
extern UINT8 *SetupDataBlob;
extern SIGN_ON_TOKEN_RECORD *SignOnTokenRecord;
extern SETUP_DATA_LIST *PageList;
extern SETUP_DATA_LIST *BlobPageList;
extern UINT8 *ControlArea;
extern SETUP_DATA_LIST *VariableList;
extern SETUP_DATA_LIST *BlobVariableList;
extern UINT8 *FormPackageLengthTable;
extern UINTN FormPackageLengthTableSize;
extern SETUP_DATA_LIST *SpecialGuidList;
extern SETUP_DATA_LIST *PageIdList;
extern SETUP_DATA_LIST *BlobPageIdList;
extern UINT8 *FirstPageIdInfo;
extern UINT8 *BlobFirstPageIdInfo;

// Finds the blob in the driver's own file (the image's device and file path).
EFI_STATUS LocateSetupDataBlob(EFI_HANDLE ImageHandle);
// Sets the list pointers from the header and allocates the POST progress-bar
// record; NULL when that allocation fails.
VOID *ParseSetupDataBlob(VOID);
// Frees the section buffer that holds the blob (a failed start-up only) and
// forgets the lists that pointed into it.
VOID ReleaseSetupDataBlob(VOID);

// The form-package length recorded for a formset identity of the blob, and
// whether a formset's package still has that length (when it does not, the
// blob's pages of that formset are stale and its IFR is parsed instead).
EFI_STATUS GetBlobFormPackageLength(UINTN PageIdIndex, UINT32 *Length);
BOOLEAN IsBlobFormsetCurrent(UINTN PageIdIndex, UINT32 FormPackageLength);

// The page record with that id: EFI_NOT_READY without a page list,
// EFI_INVALID_PARAMETER for an id not below the list's count.
EFI_STATUS GetPageInfo(UINT16 PageId, PAGE_INFO **Page);
// TRUE when the page exists and carries the modal flag (hot-key and pointer
// actions are refused on it).
BOOLEAN IsPageRestricted(UINT16 PageId);
