// The drive list of the disk-security code: scans and rescans, the drives'
// names and labels, and the freeze.
#include "engine/password/HddSecurity.h"

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskInfo.h"
#include "resources/strings/SetupStrings.h"

HDD_SECURITY_DEVICE *HddSecurityDeviceList;
UINT16 HddSecurityDeviceCount;
UINT16 CurrentHddIndex;
BOOLEAN HddFreezeDone;

// The handles of the last scan (every HddSecurityProtocol handle, taken
// into the list or not).
static EFI_HANDLE *mScanHandles;
static UINTN mScanHandleCount;

#define HDD_LABEL_CHARACTERS 60

// ---- Names ------------------------------------------------------------------------------

// The pointer stored at Offset of a record of the bus driver, or NULL.
static const VOID *LinkAt(const VOID *Record, UINTN Offset) {
  if (Record == NULL) {
    return NULL;
  }
  const VOID *Link;
  CopyMem(&Link, (const UINT8 *)Record + Offset, sizeof(Link));
  return Link;
}

/**
  Follows the bus driver's records to the drive's name: kind 1 through
  0x228, kind 0 through 0x2A0, kind 2 through 0x28 and 0x178, each time to
  the text pointer at 8.  Other kinds keep no name there (their instance is
  no text), so they have none.  The name is copied (at most 40 characters)
  and only the copy is trimmed: the bus driver's memory is only read.
**/
BOOLEAN GetHddModelName(EFI_HANDLE Handle, CHAR16 **Name) {
  HDD_SECURITY_PROTOCOL *Drive = NULL;
  if (Name == NULL ||
      EFI_ERROR(gBS->HandleProtocol(Handle, &gHddSecurityProtocolGuid, (VOID **)&Drive)) || Drive == NULL) {
    return FALSE;
  }
  const VOID *Record = NULL;
  switch (Drive->BusKind) {
    case HDD_BUS_KIND_ATA:
      Record = LinkAt(Drive->DeviceObject, HDD_NAME_LINK_ATA);
      break;
    case HDD_BUS_KIND_OTHER:
      Record = LinkAt(Drive->DeviceObject, HDD_NAME_LINK_OTHER);
      break;
    case HDD_BUS_KIND_NO_PORT:
      Record = LinkAt(LinkAt(Drive->DeviceObject, HDD_NAME_LINK_NO_PORT), HDD_NAME_LINK_NO_PORT_INNER);
      break;
    default:
      return FALSE;
  }
  const CHAR16 *Text = (const CHAR16 *)LinkAt(Record, HDD_NAME_TEXT);
  if (Text == NULL) {
    return FALSE;
  }
  CHAR16 *Copy = (CHAR16 *)DxeAllocateZeroPool((HDD_NAME_CHARACTERS + 1) * sizeof(CHAR16));
  if (Copy == NULL) {
    return FALSE;
  }
  for (UINTN Index = 0; Index < HDD_NAME_CHARACTERS && Text[Index] != 0; Index++) {
    Copy[Index] = Text[Index];
  }
  for (UINTN Index = HDD_NAME_CHARACTERS; Index > 0 && (Copy[Index - 1] == u' ' || Copy[Index - 1] == 0); Index--) {
    Copy[Index - 1] = 0;
  }
  *Name = Copy;
  return TRUE;
}

// ---- The list ---------------------------------------------------------------------------

static BOOLEAN HasPciNode(EFI_HANDLE Handle) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Node)) || Node == NULL) {
    return FALSE;
  }
  while (!IsDevicePathEnd(Node) && DevicePathNodeLength(Node) >= sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    if (DevicePathType(Node) == HARDWARE_DEVICE_PATH && DevicePathSubType(Node) == HW_PCI_DP) {
      return TRUE;
    }
    Node = NextDevicePathNode(Node);
  }
  return FALSE;
}

// The label of a new drive: "name" on a bus without ports, "P<port>:name"
// with a port, else "HDD<position>:name".
static EFI_STRING_ID MakeHddLabel(const CHAR16 *Name, UINT32 BusKind, BOOLEAN HasPort, UINT32 Port,
                                  UINTN Position) {
  CHAR16 Label[HDD_LABEL_CHARACTERS];
  if (BusKind == HDD_BUS_KIND_NO_PORT) {
    UnicodeSPrint(Label, HDD_LABEL_CHARACTERS, u"%s", Name);
  } else if (HasPort) {
    UnicodeSPrint(Label, HDD_LABEL_CHARACTERS, u"%s%d:%s", u"P", (UINT64)Port, Name);
  } else {
    CHAR16 *Hdd = GetHiiString(EngineHiiHandle, STR_HDD, NULL);
    UnicodeSPrint(Label, HDD_LABEL_CHARACTERS, u"%s%d:%s", Hdd != NULL ? Hdd : u"HDD", (UINT64)Position, Name);
    DxeFreePool(Hdd);
  }
  return AddStringAllLanguages(EngineHiiHandle, Label);
}

/**
  A record for a drive not in the list: its protocol (which is told where
  the engine's drive count and list live), Disk Info on the ATA bus (whose
  channel is the drive's port), a PCI node in its path, its lock state and,
  when the bus driver keeps one, its name and label.

  @return FALSE when the drive is left out.
**/
static BOOLEAN MakeHddRecord(EFI_HANDLE Handle, UINTN Position, HDD_SECURITY_DEVICE *Record) {
  HDD_SECURITY_PROTOCOL *Drive = NULL;
  if (EFI_ERROR(gBS->OpenProtocol(Handle, &gHddSecurityProtocolGuid, (VOID **)&Drive, gImageHandle, NULL,
                                  EFI_OPEN_PROTOCOL_GET_PROTOCOL)) ||
      Drive == NULL) {
    return FALSE;
  }
  Drive->DriveCount = &HddSecurityDeviceCount;
  Drive->DriveList = &HddSecurityDeviceList;
  EFI_DISK_INFO_PROTOCOL *DiskInfo = NULL;
  if (Drive->BusKind == HDD_BUS_KIND_ATA &&
      (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDiskInfoProtocolGuid, (VOID **)&DiskInfo)) || DiskInfo == NULL)) {
    return FALSE;
  }
  if (!HasPciNode(Handle)) {
    return FALSE;
  }
  UINT32 Port = 0;
  UINT32 Device = 0;
  BOOLEAN HasPort = DiskInfo != NULL && !EFI_ERROR(DiskInfo->WhichIde(DiskInfo, &Port, &Device));
  UINT16 Status = 0;
  Drive->GetStatus(Drive, &Status);
  ZeroMem(Record, sizeof(*Record));
  Record->Instance = Drive;
  Record->HiiHandle = EngineHiiHandle;
  Record->Locked = (Status & HDD_SECURITY_LOCKED) != 0 ? 1 : 0;
  Record->DeviceHandle = Handle;
  CHAR16 *Name = NULL;
  if (GetHddModelName(Handle, &Name)) {
    Record->ModelToken = AddStringAllLanguages(EngineHiiHandle, Name);
    Record->LabelToken = MakeHddLabel(Name, Drive->BusKind, HasPort, Port, Position);
    DxeFreePool(Name);
  }
  return TRUE;
}

// The old record of Handle, looked for from *Cursor on (the handles keep
// their order from scan to scan, so the search is short).
static HDD_SECURITY_DEVICE *FindOldRecord(HDD_SECURITY_DEVICE *Old, UINTN OldCount, EFI_HANDLE Handle,
                                          UINTN *Cursor) {
  for (UINTN Step = 0; Step < OldCount; Step++) {
    UINTN Index = (*Cursor + Step) % OldCount;
    if (Old[Index].DeviceHandle == Handle) {
      *Cursor = Index + 1;
      return &Old[Index];
    }
  }
  return NULL;
}

// TRUE when Handles are exactly the handles of the last scan.
static BOOLEAN SameHandlesAsLastScan(const EFI_HANDLE *Handles, UINTN Count) {
  if (mScanHandles == NULL || Count != mScanHandleCount) {
    return FALSE;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Handles[Index] != mScanHandles[Index]) {
      return FALSE;
    }
  }
  return TRUE;
}

static VOID WipeAndFreeList(HDD_SECURITY_DEVICE **List, UINTN Count) {
  WipeAndFreePool(List, Count * sizeof(HDD_SECURITY_DEVICE));
}

/**
  Rebuilds the drive list, keeping it when the handles are those of the last
  scan and as many as the drives.  Drives already known keep their records
  (lock, prompt and password state); records of drives gone are wiped.

  @return the drive count; 0 frees the list.
**/
UINT16 ScanHddSecurityDevices(VOID) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gHddSecurityProtocolGuid, NULL, &Count, &Handles))) {
    Count = 0;
    Handles = NULL;
  }
  if (HddSecurityDeviceList != NULL && Count == HddSecurityDeviceCount && SameHandlesAsLastScan(Handles, Count)) {
    DxeFreePool(Handles);
    return HddSecurityDeviceCount;
  }
  HDD_SECURITY_DEVICE *Old = HddSecurityDeviceList;
  UINTN OldCount = HddSecurityDeviceCount;
  HDD_SECURITY_DEVICE *List =
      Count != 0 ? (HDD_SECURITY_DEVICE *)DxeAllocateZeroPool(Count * sizeof(HDD_SECURITY_DEVICE)) : NULL;
  if (Count != 0 && List == NULL) {
    DxeFreePool(Handles);
    return HddSecurityDeviceCount;
  }
  UINTN Drives = 0;
  UINTN Cursor = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    HDD_SECURITY_DEVICE *Known = FindOldRecord(Old, OldCount, Handles[Index], &Cursor);
    if (Known != NULL) {
      CopyMem(&List[Drives], Known, sizeof(*Known));
      Drives++;
    } else if (MakeHddRecord(Handles[Index], Drives, &List[Drives])) {
      Drives++;
    }
  }
  WipeAndFreeList(&Old, OldCount);
  DxeFreePool(mScanHandles);
  mScanHandles = Handles;
  mScanHandleCount = Count;
  HddSecurityDeviceCount = (UINT16)Drives;
  if (Drives == 0) {
    WipeAndFreeList(&List, Count);
  }
  HddSecurityDeviceList = List;
  return HddSecurityDeviceCount;
}

HDD_SECURITY_DEVICE *GetHddSecurityDevice(UINTN Index) {
  if (HddSecurityDeviceList == NULL) {
    ScanHddSecurityDevices();
  }
  return HddSecurityDeviceList != NULL && Index < HddSecurityDeviceCount ? &HddSecurityDeviceList[Index] : NULL;
}

VOID FreeHddSecurityDevices(VOID) {
  WipeAndFreeList(&HddSecurityDeviceList, HddSecurityDeviceCount);
  HddSecurityDeviceCount = 0;
  FreePoolAndNull(&mScanHandles);
  mScanHandleCount = 0;
}

// ---- The freeze -----------------------------------------------------------------------------

/**
  Sends the freeze lock to every HddSecurityProtocol instance, even after
  one succeeded.  Nothing when a freeze was done already.  Once frozen, no
  kept password can serve any more and all are wiped.

  @return EFI_SUCCESS once the drives are frozen; EFI_NOT_FOUND when no
          freeze succeeded (no drive, or all refused).
**/
EFI_STATUS EFIAPI FreezeHddSecurity(VOID) {
  if (HddFreezeDone) {
    return EFI_SUCCESS;
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gHddSecurityProtocolGuid, NULL, &Count, &Handles))) {
    return EFI_NOT_FOUND;
  }
  BOOLEAN Frozen = FALSE;
  for (UINTN Index = 0; Index < Count; Index++) {
    HDD_SECURITY_PROTOCOL *Drive = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gHddSecurityProtocolGuid, (VOID **)&Drive)) &&
        Drive != NULL && !EFI_ERROR(Drive->FreezeLock(Drive))) {
      Frozen = TRUE;
    }
  }
  DxeFreePool(Handles);
  if (!Frozen) {
    return EFI_NOT_FOUND;
  }
  HddFreezeDone = TRUE;
  for (UINTN Index = 0; Index < HddSecurityDeviceCount; Index++) {
    WipeMemory(HddSecurityDeviceList[Index].Password, sizeof(HddSecurityDeviceList[Index].Password));
  }
  return EFI_SUCCESS;
}
