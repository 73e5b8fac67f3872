// The volume list and volume paths.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "tools/files/FileHelpers.h"

VOLUME_LIST gVolumeList;

namespace {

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

CHAR16 *FormatName(UINT64 Index) {
  CHAR16 Work[100];
  UnicodeSPrint(Work, sizeof Work / sizeof Work[0], u"fs%d:\\", Index);
  return StrDuplicate(Work);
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

// Minimal body until the volume and file helpers land: the size labels and
// USB labels are the volumes' bare names (the file-system size is not read).
EFI_STATUS VolumeListBuild() {
  VolumeListFree();
  VOLUME_LIST *List = &gVolumeList;
  UINTN Count = 0;
  EFI_HANDLE *Found = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, NULL, &Count, &Found)) ||
      Count == 0) {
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
  UINT64 Usb = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    List->Names[Index] = FormatName(Index);
    List->SizeLabels[Index] = FormatName(Index);
    if (List->UsbFlags[Index]) {
      List->UsbVolumeIndex[Usb] = Index;
      List->UsbNames[Usb] = FormatName(Index);
      List->UsbLabels[Usb] = FormatName(Index);
      Usb++;
    }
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
