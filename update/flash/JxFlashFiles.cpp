// The drive and file lists of the update tool and the choice of an image
// file on a storage device.
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/pages/StringFormat.h"
#include "protocol/ImageFlash.h"
#include "resources/strings/SetupStrings.h"
#include "tools/files/FileHelpers.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/JxFlash.h"
#include "update/flash/JxFlashPage.h"

namespace {

// The file list's filters; directories are always listed.
const CHAR16 kCapLower[] = u".cap";
const CHAR16 kCapUpper[] = u".CAP";
// The largest image the tool reads.
constexpr UINTN kMaxImageSize = FIRMWARE_SEARCH_MAX_EXPANDED;
// Reported at every choice in the file list.
constexpr UINT32 kFileChosenCodeType = 4;
constexpr UINT32 kFileChosenCodeValue = 0x03029009;
// The confirmation's text, its terminator included.
constexpr UINTN kConfirmChars = 100;
constexpr INT32 kListFill = -1;
constexpr INT32 kListCancel = -2;

DIRECTORY_LISTING *ListCurrentPath() {
  return FileListDirectory(&gVolumeList, JxFlashPath, kCapLower, kCapUpper);
}

BOOLEAN IsParentEntry(const CHAR16 *Name) { return StrCmp(Name, u"..") == 0; }

// Token = the text of Label (an own string) followed by the formatted rest.
VOID SetLabelledString(EFI_STRING_ID Token, EFI_STRING_ID Label, const CHAR16 *Format, const CHAR8 *First,
                       const CHAR8 *Second) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, Label, NULL);
  SetHiiStringFormatted(EngineHiiHandle, Token, Format, Text != NULL ? Text : u"", First, Second);
  DxeFreePool(Text);
}

// The chosen file's information from its driver's record.
VOID ShowImageInfo(const IMAGE_FLASH_INFO *Info) {
  SetLabelledString(STR_JX_FILE_MODEL, STR_JX_MODEL, u"%s%a", Info->ModelName, NULL);
  SetLabelledString(STR_JX_FILE_VERSION, STR_JX_VERSION, u"%s%a%a", Info->VersionPart1, Info->VersionPart2);
  SetLabelledString(STR_JX_FILE_DATE, STR_JX_DATE, u"%s%a", Info->BuildDate, NULL);
  JxFlashRebuildNode(JX_NODE_FILE_INFO);
}

}  // namespace

VOID JxFlashShowPathLine(VOID) {
  CHAR16 *Label = GetHiiString(EngineHiiHandle, STR_JX_FILE_PATH, NULL);
  SetHiiStringFormatted(EngineHiiHandle, STR_JX_PATH_LINE, u"%s%s", Label != NULL ? Label : u"", JxFlashPath);
  DxeFreePool(Label);
}

VOID JxFlashPathSetVolume(CHAR16 *Path, UINT64 Index) {
  UnicodeSPrint(Path, JX_FLASH_PATH_CHARS, u"fs%d:\\", (UINTN)Index);
}

VOID JxFlashPathUp(CHAR16 *Path) {
  UINTN Length = StrLen(Path);
  if (Length < 2) {
    return;
  }
  // The backslash before the last character's (the path ends in one).
  for (UINTN Index = Length - 1; Index-- > 0;) {
    if (Path[Index] == u'\\') {
      Path[Index + 1] = 0;
      return;
    }
  }
}

BOOLEAN JxFlashPathEnter(CHAR16 *Path, const CHAR16 *Name) {
  UINTN Length = StrLen(Path);
  UINTN NameLength = StrLen(Name);
  if (Length + NameLength + 2 > JX_FLASH_PATH_CHARS) {
    return FALSE;
  }
  CopyMem(Path + Length, Name, NameLength * sizeof(CHAR16));
  Path[Length + NameLength] = u'\\';
  Path[Length + NameLength + 1] = 0;
  return TRUE;
}

CHAR16 *JxFlashRowText(const DIRECTORY_LISTING *Listing, UINT64 Index) {
  const EFI_TIME &Time = Listing->Times[Index];
  const CHAR16 *Name = Listing->Names[Index];
  // The date part, the widest size and the blanks, then the name.
  UINTN Chars = 64 + StrLen(Name);
  CHAR16 *Row = (CHAR16 *)DxeAllocatePool(Chars * sizeof(CHAR16));
  if (Row == NULL) {
    return NULL;
  }
  CHAR16 Date[24];
  UnicodeSPrint(Date, sizeof(Date) / sizeof(Date[0]), u"%02d/%02d/%d %02d:%02d", (UINTN)Time.Month, (UINTN)Time.Day,
                (UINTN)Time.Year, (UINTN)Time.Hour, (UINTN)Time.Minute);
  if (Listing->DirectoryFlags[Index]) {
    UnicodeSPrint(Row, Chars, u"%s          %s        %s", Date, u"<DIR>", Name);
  } else {
    UnicodeSPrint(Row, Chars, u"%s     %10d        %s", Date, (UINTN)Listing->Sizes[Index], Name);
  }
  return Row;
}

VOID JxFlashFillFileList(VOID) {
  DIRECTORY_LISTING *Listing = JxFlashPath != NULL ? ListCurrentPath() : NULL;
  if (Listing == NULL) {
    return;
  }
  UINT16 Count = Listing->Count > 0xFFFF ? 0xFFFF : (UINT16)Listing->Count;
  CHAR16 **Rows = (CHAR16 **)DxeAllocateZeroPool((Count + 1) * sizeof(CHAR16 *));
  if (Rows != NULL) {
    for (UINT16 Index = 0; Index < Count; Index++) {
      Rows[Index] = JxFlashRowText(Listing, Index);
    }
    JxFlashSetListRows(JX_NODE_FILE_LIST, Rows, Count);
    JxFlashRebuildNode(JX_NODE_FILE_LIST);
  }
  DirectoryListingFree(Listing);
  if (JxFlashNodeShown(JX_NODE_FILE_LIST)) {
    JxFlashShowPathLine();
    JxFlashShowPage(JX_NODE_FILE_LIST);
  }
}

EFI_STATUS JxFlash_DriveSelected(GUI_NODE_ITEM *Item, INT32 *Index) {
  if (Index == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Index == kListFill) {
    UINT16 Count = gVolumeList.VolumeCount > 0xFFFF ? 0xFFFF : (UINT16)gVolumeList.VolumeCount;
    CHAR16 **Rows = (CHAR16 **)DxeAllocateZeroPool((Count + 1) * sizeof(CHAR16 *));
    if (Rows == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    for (UINT16 Row = 0; Row < Count; Row++) {
      const CHAR16 *Label = gVolumeList.SizeLabels != NULL ? gVolumeList.SizeLabels[Row] : NULL;
      Rows[Row] = Label != NULL ? StrDuplicate(Label) : NULL;
    }
    JxFlashSetListRows(JX_NODE_DRIVE_LIST, Rows, Count);
    return EFI_SUCCESS;
  }
  if (*Index == kListCancel) {
    JxFlash_Leave();
    return EFI_SUCCESS;
  }
  if (JxFlashPath == NULL) {
    return EFI_NOT_READY;  // the tool's entry found no memory for it
  }
  JxFlashPathSetVolume(JxFlashPath, (UINT64)(UINT32)*Index);
  JxFlashFillFileList();
  return EFI_SUCCESS;
}

// Reads the image, has its own driver check it and asks before writing.
EFI_STATUS JxFlash_FileSelected(GUI_NODE_ITEM *Item, INT32 *Index) {
  ReportStatusCode(kFileChosenCodeType, kFileChosenCodeValue);
  if (gVolumeList.VolumeCount == 0) {
    VolumeListBuild();
  }
  if (Index == NULL || *Index == kListFill) {
    return EFI_SUCCESS;
  }
  if (*Index == kListCancel) {
    JxFlash_Leave();
    return EFI_SUCCESS;
  }
  if (JxFlashPath == NULL) {
    return EFI_NOT_READY;
  }
  DIRECTORY_LISTING *Listing = ListCurrentPath();
  if (Listing == NULL || (UINT64)(UINT32)*Index >= Listing->Count) {
    DirectoryListingFree(Listing);
    return EFI_NOT_FOUND;
  }
  UINT32 Chosen = (UINT32)*Index;
  const CHAR16 *Name = Listing->Names[Chosen];
  if (IsParentEntry(Name)) {
    JxFlashPathUp(JxFlashPath);
    DirectoryListingFree(Listing);
    JxFlashFillFileList();
    return EFI_SUCCESS;
  }
  if (Listing->DirectoryFlags[Chosen]) {
    // A directory whose path would not fit is not entered.
    BOOLEAN Entered = JxFlashPathEnter(JxFlashPath, Name);
    DirectoryListingFree(Listing);
    if (Entered) {
      JxFlashFillFileList();
    }
    return Entered ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
  }

  UINTN FullChars = StrLen(JxFlashPath) + StrLen(Name) + 1;
  CHAR16 *FullName = (CHAR16 *)DxeAllocatePool(FullChars * sizeof(CHAR16));
  if (FullName != NULL) {
    UnicodeSPrint(FullName, FullChars, u"%s%s", JxFlashPath, Name);
  }
  DirectoryListingFree(Listing);
  if (FullName == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(STR_JX_BOX_TITLE, STR_JX_CONFIRM_READ, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer != 0) {
    DxeFreePool(FullName);
    JxFlashShowPage(0);
    return EFI_SUCCESS;
  }
  EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, FullName, EFI_FILE_MODE_READ);
  DxeFreePool(FullName);
  if (File == NULL) {
    return EFI_LOAD_ERROR;
  }
  VOID *Image = NULL;
  UINTN ImageSize = 0;
  if (FileReadWhole(File, &Image, &ImageSize, 0, kMaxImageSize) == 0) {
    ShowGuiMessageBoxIds(STR_JX_BOX_TITLE, STR_JX_READ_FAILED, MESSAGE_BOX_OK, NULL);
    File->Close(File);
    return EFI_LOAD_ERROR;
  }
  File->Close(File);

  EFI_STATUS Status = EFI_SUCCESS;
  IMAGE_FLASH_PROTOCOL *Flash = NULL;
  if (EFI_ERROR(LoadImageFlashDriver(Image, ImageSize))) {
    ShowGuiMessageBoxIds(STR_JX_BOX_TITLE, STR_JX_NOT_UEFI_BIOS, MESSAGE_BOX_OK, NULL);
    JxFlashShowPage(0);
  } else if ((Flash = ValidateFlashImage(Image)) == NULL) {
    ShowGuiMessageBoxText(STR_JX_BOX_TITLE, u"Selected file is not a proper BIOS!", MESSAGE_BOX_OK, NULL);
    JxFlashShowPage(0);
  } else {
    const IMAGE_FLASH_INFO *Info = Flash->Info;
    ShowImageInfo(Info);
    CHAR16 Confirm[kConfirmChars];
    UnicodeSPrint(Confirm, kConfirmChars, u"%s\n  Model: %a\n  Ver. %a%a\n  Date: %a", u"BIOS information:",
                  Info->ModelName, Info->VersionPart1, Info->VersionPart2, Info->BuildDate);
    Answer = 1;
    ShowGuiMessageBoxText(STR_JX_CONFIRM_UPDATE, Confirm, MESSAGE_BOX_YES_NO, &Answer);
    JxFlashShowPage(0);
    if (Answer == 0) {
      JxFlashRepaint();
      CHAR16 *Label = GetHiiString(EngineHiiHandle, STR_JX_FILE_PATH, NULL);
      SetHiiStringFormatted(EngineHiiHandle, STR_JX_PATH_LINE, u"%s%s%a-KOVO-%a%a.CAP", Label != NULL ? Label : u"",
                            JxFlashPath, Info->ModelName, Info->VersionPart1, Info->VersionPart2);
      DxeFreePool(Label);
      JxFlashRebuildNode(JX_NODE_PATH);
      if (EFI_ERROR(FlashAndReset(Image))) {
        ShowGuiMessageBoxText(STR_ONLINE_UPDATE_FAILED, JxFlashMessage, MESSAGE_BOX_OK, NULL);
        JxFlashRepaint();
        JxFlashShowPage(0);
      }
    }
  }
  DxeFreePool(Image);
  return Status;
}
