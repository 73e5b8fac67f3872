// The volume list and volume paths.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "tools/files/FileHelpers.h"

VOLUME_LIST gVolumeList;

namespace {

// The file-system information is read into this many bytes: a volume whose
// label does not fit is shown by its bare name.
constexpr UINTN kFileSystemInfoSize = 66;

// A USB node before any other messaging node, and no CD-ROM node after it.
UINT8 IsUsbVolume(EFI_HANDLE Handle) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Node)) || Node == NULL) {
    return 0;
  }
  UINT8 Usb = 0;
  for (;;) {
    UINTN Length = (UINTN)(Node->Length[0] | Node->Length[1] << 8);
    if (Node->Type == END_DEVICE_PATH_TYPE || Length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      return Usb;
    }
    if (Node->Type == MESSAGING_DEVICE_PATH) {
      if (Node->SubType != MSG_USB_DP) {
        return Usb;
      }
      Usb = 1;
    } else if (Node->Type == MEDIA_DEVICE_PATH && Node->SubType == MEDIA_CDROM_DP) {
      return 0;
    }
    Node = (EFI_DEVICE_PATH_PROTOCOL *)((UINT8 *)Node + Length);
  }
}

VOID FreeStrings(CHAR16 ***Array, UINT64 Count) {
  if (*Array == NULL) {
    return;
  }
  for (UINT64 Index = 0; Index < Count; Index++) {
    DxeFreePool((*Array)[Index]);
  }
  FreePoolAndNull(Array);
}

// Formats into a 100-character work buffer and keeps a pool copy in *Text
// (freeing what it held); FALSE without memory.
BOOLEAN EFIAPI FormatLabel(CHAR16 **Text, const CHAR16 *Format, ...) {
  CHAR16 Work[100];
  VA_LIST Args;
  VA_START(Args, Format);
  DxeVSPrint(Work, ARRAY_SIZE(Work), Format, Args);
  VA_END(Args);
  CHAR16 *Copy = StrDuplicate(Work);
  if (Copy == NULL) {
    return FALSE;
  }
  DxeFreePool(*Text);
  *Text = Copy;
  return TRUE;
}

// The volume's size in MiB from its file-system information; FALSE when the
// volume or its information cannot be read.
BOOLEAN ReadVolumeMegabytes(EFI_HANDLE Handle, UINT64 *Megabytes) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Fs = NULL;
  if (EFI_ERROR(gBS->OpenProtocol(Handle, &gEfiSimpleFileSystemProtocolGuid, (VOID **)&Fs, gImageHandle, NULL,
                                  EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL)) ||
      Fs == NULL) {
    return FALSE;
  }
  BOOLEAN Read = FALSE;
  EFI_FILE_PROTOCOL *Root = NULL;
  if (!EFI_ERROR(Fs->OpenVolume(Fs, &Root)) && Root != NULL) {
    EFI_FILE_SYSTEM_INFO *Info = (EFI_FILE_SYSTEM_INFO *)DxeAllocateZeroPool(kFileSystemInfoSize);
    UINTN Size = kFileSystemInfoSize;
    if (Info != NULL && !EFI_ERROR(Root->GetInfo(Root, &gEfiFileSystemInfoGuid, &Size, Info))) {
      *Megabytes = Info->VolumeSize >> 20;
      Read = TRUE;
    }
    DxeFreePool(Info);
    Root->Close(Root);
  }
  gBS->CloseProtocol(Handle, &gEfiSimpleFileSystemProtocolGuid, gImageHandle, NULL);
  return Read;
}

// The names, size labels and USB entries of every volume.  Every counted
// volume gets all its texts (the bare name where its size cannot be read),
// so that the USB lists stay aligned with the USB count.
BOOLEAN LabelVolumes(VOLUME_LIST *List) {
  UINT64 Usb = 0;
  for (UINT64 Index = 0; Index < List->VolumeCount; Index++) {
    if (!FormatLabel(&List->Names[Index], u"fs%ld:\\", Index) ||
        !FormatLabel(&List->SizeLabels[Index], u"fs%ld:\\", Index)) {
      return FALSE;
    }
    BOOLEAN IsUsb = List->UsbFlags[Index] != 0;
    if (IsUsb) {
      List->UsbVolumeIndex[Usb] = Index;
      if (!FormatLabel(&List->UsbNames[Usb], u"fs%ld:\\", Index) ||
          !FormatLabel(&List->UsbLabels[Usb], u"fs%ld:\\", Index)) {
        return FALSE;
      }
    }
    UINT64 Megabytes = 0;
    if (ReadVolumeMegabytes(List->Handles[Index], &Megabytes)) {
      if (!FormatLabel(&List->SizeLabels[Index], u"fs%ld:\\ [%ld MB]", Index, Megabytes) ||
          (IsUsb && !FormatLabel(&List->UsbLabels[Usb], u"fs%ld:\\ [%s %ld MB]", Usb, u"USB", Megabytes))) {
        return FALSE;
      }
    }
    Usb += IsUsb ? 1 : 0;
  }
  return TRUE;
}

}  // namespace

EFI_STATUS VolumeListFree() {
  VOLUME_LIST *List = &gVolumeList;
  FreeStrings(&List->Names, List->VolumeCount);
  FreeStrings(&List->SizeLabels, List->VolumeCount);
  FreeStrings(&List->UsbNames, List->UsbCount);
  FreeStrings(&List->UsbLabels, List->UsbCount);
  FreePoolAndNull(&List->UsbVolumeIndex);
  FreePoolAndNull(&List->UsbFlags);
  FreePoolAndNull(&List->Handles);
  List->VolumeCount = 0;
  List->UsbCount = 0;
  return EFI_SUCCESS;
}

/**
  Enumerates the file-system volumes into gVolumeList: their handles in the
  firmware's order, which of them are USB volumes (by device path), their
  path prefixes and their labels with the size in MiB.

  @return EFI_SUCCESS with at least one volume; EFI_UNSUPPORTED without a
          file system or without memory (the list is then empty).
**/
EFI_STATUS VolumeListBuild() {
  VolumeListFree();
  VOLUME_LIST *List = &gVolumeList;
  UINTN Count = 0;
  EFI_HANDLE *Found = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, NULL, &Count, &Found)) ||
      Found == NULL || Count == 0) {
    if (Found != NULL) {
      gBS->FreePool(Found);
    }
    return EFI_UNSUPPORTED;
  }
  List->Handles = (EFI_HANDLE *)DxeAllocatePool(Count * sizeof(EFI_HANDLE));
  List->UsbFlags = (UINT8 *)DxeAllocateZeroPool(Count);
  List->Names = (CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *));
  List->SizeLabels = (CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *));
  if (List->Handles == NULL || List->UsbFlags == NULL || List->Names == NULL || List->SizeLabels == NULL) {
    gBS->FreePool(Found);
    VolumeListFree();
    return EFI_UNSUPPORTED;
  }
  CopyMem(List->Handles, Found, Count * sizeof(EFI_HANDLE));
  gBS->FreePool(Found);
  List->VolumeCount = Count;
  for (UINTN Index = 0; Index < Count; Index++) {
    List->UsbFlags[Index] = IsUsbVolume(List->Handles[Index]);
    List->UsbCount += List->UsbFlags[Index];
  }
  if (List->UsbCount != 0) {
    List->UsbVolumeIndex = (UINT64 *)DxeAllocateZeroPool(List->UsbCount * sizeof(UINT64));
    List->UsbNames = (CHAR16 **)DxeAllocateZeroPool(List->UsbCount * sizeof(CHAR16 *));
    List->UsbLabels = (CHAR16 **)DxeAllocateZeroPool(List->UsbCount * sizeof(CHAR16 *));
    if (List->UsbVolumeIndex == NULL || List->UsbNames == NULL || List->UsbLabels == NULL) {
      VolumeListFree();
      return EFI_UNSUPPORTED;
    }
  }
  if (!LabelVolumes(List)) {
    VolumeListFree();
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

VOID TrimCharacter(CHAR16 *Text, CHAR16 Char) {
  if (Text == NULL) {
    return;
  }
  UINTN Start = 0;
  while (Text[Start] == Char && Char != 0) {
    Start++;
  }
  UINTN End = StrLen(Text);
  while (End > Start && Text[End - 1] == Char) {
    End--;
  }
  CopyMem(Text, Text + Start, (End - Start) * sizeof(CHAR16));
  Text[End - Start] = 0;
}

UINT64 VolumeIndexFromPath(const CHAR16 *Path) {
  CHAR16 Prefix[32];
  UINTN Length = 0;
  while (Path != NULL && Path[Length] != 0 && Path[Length] != u':' && Length < sizeof Prefix / sizeof Prefix[0] - 1) {
    Prefix[Length] = Path[Length];
    Length++;
  }
  Prefix[Length] = 0;
  TrimCharacter(Prefix, u'f');
  TrimCharacter(Prefix, u's');
  const CHAR16 *At = Prefix;
  while (*At == u' ') {
    At++;
  }
  UINT64 Value = 0;
  for (; *At >= u'0' && *At <= u'9'; At++) {
    UINT64 Digit = (UINT64)(*At - u'0');
    if (Value > 1844674407370955161ULL || (Value == 1844674407370955161ULL && Digit > 5)) {
      return ~0ULL;
    }
    Value = Value * 10 + Digit;
  }
  return Value;
}
