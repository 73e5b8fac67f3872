// Names of boot devices: the size suffix of a disk and the name the drivers
// that manage a disk give it.
#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "frontend/boot/BootDriveNames.h"
#include "protocol/BlockIo.h"
#include "protocol/ComponentName.h"
#include "protocol/DiskIo.h"
#include "protocol/PciIo.h"

#define SIZE_SUFFIX_CHARS 20
// The board's disk node (type 5, subtype 9).
#define BOARD_DISK_TYPE 0x05
#define BOARD_DISK_SUBTYPE 0x09
#define MAX_DEVICE_PATH_NODES 256

/**
  " (%dMB) " of the whole disk that the path leads to: LocateDevicePath for
  Block I/O, then the partition's whole disk.  NULL when the media is absent
  or the block size reads 0xFFFF.
**/
CHAR16 *GetDeviceSizeText(EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  EFI_DEVICE_PATH_PROTOCOL *Remaining = DevicePath;
  EFI_HANDLE Handle = NULL;
  if (DevicePath == NULL || EFI_ERROR(gBS->LocateDevicePath(&gEfiBlockIoProtocolGuid, &Remaining, &Handle))) {
    return NULL;
  }
  EFI_BLOCK_IO_PROTOCOL *BlockIo = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(GetWholeDiskHandle(Handle), &gEfiBlockIoProtocolGuid, (VOID **)&BlockIo)) ||
      BlockIo == NULL || BlockIo->Media == NULL || !BlockIo->Media->MediaPresent ||
      BlockIo->Media->BlockSize == 0xFFFF) {
    return NULL;
  }
  UINT64 Megabytes = ((BlockIo->Media->LastBlock + 1) * BlockIo->Media->BlockSize) >> 20;
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(SIZE_SUFFIX_CHARS * sizeof(CHAR16));
  if (Text != NULL) {
    UnicodeSPrint(Text, SIZE_SUFFIX_CHARS, u" (%dMB) ", (UINTN)Megabytes);
  }
  return Text;
}

CHAR16 *FindDeviceSizeText(EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  const EFI_DEVICE_PATH_PROTOCOL *Node = DevicePath;
  for (UINTN Step = 0; Node != NULL && Step < MAX_DEVICE_PATH_NODES; Step++) {
    if (DevicePathType(Node) == END_DEVICE_PATH_TYPE || DevicePathNodeLength(Node) < sizeof(*Node)) {
      return NULL;
    }
    UINT8 Type = DevicePathType(Node);
    UINT8 SubType = DevicePathSubType(Node);
    if ((Type == MESSAGING_DEVICE_PATH && (SubType == MSG_ATAPI_DP || SubType == MSG_USB_DP || SubType == MSG_SATA_DP)) ||
        (Type == BOARD_DISK_TYPE && SubType == BOARD_DISK_SUBTYPE)) {
      return GetDeviceSizeText(DevicePath);
    }
    Node = NextDevicePathNode(Node);
  }
  return NULL;
}

BOOLEAN GetDevicePathPciLocation(EFI_DEVICE_PATH_PROTOCOL *Path, UINTN *Bus, UINTN *Device, UINTN *Function) {
  EFI_DEVICE_PATH_PROTOCOL *Remaining = Path;
  EFI_HANDLE Handle = NULL;
  EFI_PCI_IO_PROTOCOL *PciIo = NULL;
  UINTN Segment = 0;
  return !EFI_ERROR(gBS->LocateDevicePath(&gEfiPciIoProtocolGuid, &Remaining, &Handle)) &&
                 !EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiPciIoProtocolGuid, (VOID **)&PciIo)) &&
                 !EFI_ERROR(PciIo->GetLocation(PciIo, &Segment, Bus, Device, Function))
             ? TRUE
             : FALSE;
}

// The agent's controller name: Component Name 2 in "en-US", then "en";
// else Component Name in "eng".
static BOOLEAN AgentControllerName(EFI_HANDLE Agent, EFI_HANDLE Device, EFI_HANDLE Child, CHAR16 **Name) {
  EFI_COMPONENT_NAME2_PROTOCOL *Names = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(Agent, &gEfiComponentName2ProtocolGuid, (VOID **)&Names)) && Names != NULL) {
    if (!EFI_ERROR(Names->GetControllerName(Names, Device, Child, (CHAR8 *)"en-US", Name)) ||
        !EFI_ERROR(Names->GetControllerName(Names, Device, Child, (CHAR8 *)"en", Name))) {
      return TRUE;
    }
    return FALSE;
  }
  EFI_COMPONENT_NAME_PROTOCOL *OldNames = NULL;
  return !EFI_ERROR(gBS->HandleProtocol(Agent, &gEfiComponentNameProtocolGuid, (VOID **)&OldNames)) &&
                 OldNames != NULL && !EFI_ERROR(OldNames->GetControllerName(OldNames, Device, Child, (CHAR8 *)"eng", Name))
             ? TRUE
             : FALSE;
}

/**
  The name of Device (or of its child Child) from the drivers that opened
  its Disk I/O: the drivers of the device (BY_DRIVER) without a child, the
  child's own entry (BY_CHILD_CONTROLLER) with one.

  @param ChildMatched  TRUE once an entry of the child was found.
  @return TRUE with *Name (the driver's text) on the first name given.
**/
BOOLEAN GetDeviceControllerName(EFI_HANDLE Device, EFI_HANDLE Child, CHAR16 **Name, BOOLEAN *ChildMatched) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *Entries = NULL;
  UINTN Count = 0;
  if (ChildMatched != NULL) {
    *ChildMatched = FALSE;
  }
  if (Name == NULL ||
      EFI_ERROR(gBS->OpenProtocolInformation(Device, &gEfiDiskIoProtocolGuid, &Entries, &Count))) {
    return FALSE;
  }
  BOOLEAN Found = FALSE;
  for (UINTN Index = 0; Index < Count && !Found; Index++) {
    if (Child == NULL) {
      if ((Entries[Index].Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) == 0) {
        continue;
      }
    } else {
      if ((Entries[Index].Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) == 0 ||
          Entries[Index].ControllerHandle != Child) {
        continue;
      }
      if (ChildMatched != NULL) {
        *ChildMatched = TRUE;
      }
    }
    Found = AgentControllerName(Entries[Index].AgentHandle, Device, Child, Name);
  }
  DxeFreePool(Entries);
  return Found;
}
