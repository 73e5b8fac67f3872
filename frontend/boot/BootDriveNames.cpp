// Boot-device display names: a hard-disk boot option's name gains where its
// disk hangs (storage port or M.2 slot) and the disk's model, or that the
// drive is not present.  Only the engine's records change: the save writes
// the attributes of Boot#### back, never their descriptions.
#include "frontend/boot/BootDriveNames.h"

#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskInfo.h"
#include "protocol/SimpleFileSystem.h"
#include "tools/board/HardwareHelpers.h"

#define MAX_DEVICE_PATH_NODES 256
// Room for the longest decoration around the name and the model:
// " (Drive not present)" (20 characters) or " (P255: " and ")", with the
// terminator.
#define DECORATION_CHARS 24

// The port numbers of the ATAPI indexes (device x 2 + channel).
static const UINT8 mIdePortTable[] = {0, 1, 2, 3, 4, 5, 0, 0};

/**
  The last messaging node and the last PCI node of a device path (either
  NULL when it has none); a malformed node ends the walk.
**/
static VOID FindLastNodes(EFI_DEVICE_PATH_PROTOCOL *Path, EFI_DEVICE_PATH_PROTOCOL **Messaging,
                          EFI_DEVICE_PATH_PROTOCOL **Pci) {
  *Messaging = NULL;
  *Pci = NULL;
  EFI_DEVICE_PATH_PROTOCOL *Node = Path;
  for (UINTN Step = 0; Node != NULL && Step < MAX_DEVICE_PATH_NODES; Step++) {
    if (IsDevicePathEnd(Node) || DevicePathNodeLength(Node) < sizeof(*Node)) {
      return;
    }
    if (DevicePathType(Node) == MESSAGING_DEVICE_PATH) {
      *Messaging = Node;
    } else if (DevicePathType(Node) == HARDWARE_DEVICE_PATH && DevicePathSubType(Node) == HW_PCI_DP &&
               DevicePathNodeLength(Node) >= 6) {
      *Pci = Node;
    }
    Node = NextDevicePathNode(Node);
  }
}

// A PCI node's function and device bytes.
static UINT8 PciNodeFunction(const EFI_DEVICE_PATH_PROTOCOL *Node) { return ((const UINT8 *)Node)[4]; }
static UINT8 PciNodeDevice(const EFI_DEVICE_PATH_PROTOCOL *Node) { return ((const UINT8 *)Node)[5]; }

/**
  The kind of the storage controller a disk hangs on: 2 controller A (the
  chipset's controller behind the bridge at 0:8.1), 3 controller B (where
  the chipset's SATA controller is), 0 controller C (behind the bridge at
  0:1.1, function 1), an unknown controller or one whose last PCI node is
  not device 0 function 0; 1 any other; 0xFFFF when controller B cannot be
  found.
**/
UINT16 ClassifyStorageController(EFI_DEVICE_PATH_PROTOCOL *PciNode, EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  BOARD_STORAGE_CONTROLLERS Controllers;
  if (EFI_ERROR(GetBoardStorageControllers(&Controllers))) {
    return 0xFFFF;
  }
  UINTN Bus;
  UINTN Device;
  UINTN Function;
  if (!GetDevicePathPciLocation(DevicePath, &Bus, &Device, &Function)) {
    return 0;
  }
  switch (WhichBoardStorageController(&Controllers, Bus, Device, Function)) {
    case BOARD_STORAGE_A:
      return 2;
    case BOARD_STORAGE_B:
      return 3;
    case BOARD_STORAGE_C:
      return 0;
    default:
      break;
  }
  if (PciNode == NULL || PciNodeDevice(PciNode) != 0 || PciNodeFunction(PciNode) != 0) {
    return 0;
  }
  return 1;
}

/**
  The storage port of a disk handle: its Disk Info's channel, or for an
  ATAPI disk the port the channel and device give; *Kind is the controller's
  kind (255 without Disk Info), *Channel the channel.

  @return the port, STORAGE_PORT_UNKNOWN (0xFF) without Disk Info, when WhichIde
          fails or the ATAPI index lies outside the port table.
**/
UINT8 GetStoragePortNumber(EFI_HANDLE Handle, UINT16 *Kind, UINT32 *Channel) {
  *Kind = 255;
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  EFI_DISK_INFO_PROTOCOL *DiskInfo = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Path)) || Path == NULL ||
      EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDiskInfoProtocolGuid, (VOID **)&DiskInfo)) || DiskInfo == NULL) {
    return STORAGE_PORT_UNKNOWN;
  }
  EFI_DEVICE_PATH_PROTOCOL *Messaging;
  EFI_DEVICE_PATH_PROTOCOL *Pci;
  FindLastNodes(Path, &Messaging, &Pci);
  *Kind = ClassifyStorageController(Pci, Path);
  UINT32 IdeChannel = 0;
  UINT32 IdeDevice = 0;
  if (EFI_ERROR(DiskInfo->WhichIde(DiskInfo, &IdeChannel, &IdeDevice))) {
    return STORAGE_PORT_UNKNOWN;
  }
  *Channel = IdeChannel;
  if (Messaging == NULL || DevicePathSubType(Messaging) != MSG_ATAPI_DP) {
    return IdeChannel > STORAGE_PORT_UNKNOWN ? STORAGE_PORT_UNKNOWN : (UINT8)IdeChannel;
  }
  UINT64 Index = (Pci != NULL && PciNodeFunction(Pci) == 5) ? ((UINT64)IdeDevice + 2) * 2 + IdeChannel
                                                             : (UINT64)IdeDevice * 2 + IdeChannel;
  return Index < ARRAY_SIZE(mIdePortTable) ? mIdePortTable[Index] : STORAGE_PORT_UNKNOWN;
}

// The handle with a device path that is exactly Path, or NULL.
static EFI_HANDLE HandleOfExactPath(EFI_DEVICE_PATH_PROTOCOL *Path) {
  EFI_DEVICE_PATH_PROTOCOL *Remaining = Path;
  EFI_HANDLE Handle = NULL;
  if (EFI_ERROR(gBS->LocateDevicePath(&gEfiDevicePathProtocolGuid, &Remaining, &Handle)) ||
      !IsDevicePathEnd(Remaining)) {
    return NULL;
  }
  return Handle;
}

// Ends Path at its last node; FALSE when it has only one node left.
static BOOLEAN CutLastNode(EFI_DEVICE_PATH_PROTOCOL *Path) {
  EFI_DEVICE_PATH_PROTOCOL *Last = NULL;
  EFI_DEVICE_PATH_PROTOCOL *Node = Path;
  for (UINTN Step = 0; Step < MAX_DEVICE_PATH_NODES && !IsDevicePathEnd(Node) &&
                       DevicePathNodeLength(Node) >= sizeof(*Node);
       Step++) {
    Last = Node;
    Node = NextDevicePathNode(Node);
  }
  if (Last == NULL || Last == Path) {
    return FALSE;
  }
  Last->Type = END_DEVICE_PATH_TYPE;
  Last->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(Last, sizeof(EFI_DEVICE_PATH_PROTOCOL));
  return TRUE;
}

static BOOLEAN IsPartition(EFI_HANDLE Handle) {
  EFI_BLOCK_IO_PROTOCOL *BlockIo;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiBlockIoProtocolGuid, (VOID **)&BlockIo)) ||
      BlockIo->Media == NULL) {
    return FALSE;
  }
  return BlockIo->Media->LogicalPartition;
}

/**
  Walks up a partition's device path, one node at a time, until the Block I/O
  handle found for the shorter path is not a partition.
**/
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE Handle) {
  if (!IsPartition(Handle)) {
    return Handle;
  }
  EFI_DEVICE_PATH_PROTOCOL *DevicePath;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath))) {
    return Handle;
  }
  EFI_DEVICE_PATH_PROTOCOL *Path = DxeDuplicateDevicePath(DevicePath);
  EFI_HANDLE Result = Handle;
  while (Path != NULL && CutLastNode(Path)) {
    EFI_DEVICE_PATH_PROTOCOL *Remaining = Path;
    EFI_HANDLE Found = NULL;
    if (EFI_ERROR(gBS->LocateDevicePath(&gEfiBlockIoProtocolGuid, &Remaining, &Found))) {
      break;
    }
    if (!IsPartition(Found)) {
      Result = Found;
      break;
    }
  }
  DxeFreePool(Path);
  return Result;
}

/**
  The name the drivers give the disk that Handle belongs to: as a
  controller of its own, else as the child of the first controller up its
  device path that manages it (the walk ends at a path no handle has
  exactly).  Written with "%s" into Buffer (DISK_MODEL_CHARS characters,
  terminator included), trailing blanks removed.

  @return the text's length; 0 when no driver names the disk.
**/
UINTN GetDiskModelText(EFI_HANDLE Handle, CHAR16 *Buffer) {
  EFI_HANDLE Disk = GetWholeDiskHandle(Handle);
  CHAR16 *Name = NULL;
  if (!GetDeviceControllerName(Disk, NULL, &Name, NULL)) {
    Name = NULL;
    EFI_DEVICE_PATH_PROTOCOL *DiskPath = NULL;
    EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Disk, &gEfiDevicePathProtocolGuid, (VOID **)&DiskPath)) && DiskPath != NULL) {
      Path = DxeDuplicateDevicePath(DiskPath);
    }
    while (Path != NULL && CutLastNode(Path)) {
      EFI_HANDLE Controller = HandleOfExactPath(Path);
      if (Controller == NULL) {
        break;
      }
      BOOLEAN Managed = FALSE;
      if (!GetDeviceControllerName(Controller, Disk, &Name, &Managed)) {
        Name = NULL;
      }
      if (Managed) {
        break;
      }
    }
    DxeFreePool(Path);
  }
  if (Name == NULL) {
    return 0;
  }
  UnicodeSPrint(Buffer, DISK_MODEL_CHARS, u"%s", Name);
  UINTN Length = StrLen(Buffer);
  while (Length > 0 && Buffer[Length - 1] == u' ') {
    Buffer[--Length] = 0;
  }
  return Length;
}

/**
  The decorated name of a hard-drive boot option (Path a short-form path
  that begins with a hard-drive node): " (Drive not present)" when no file
  system is on the partition, else the port or slot with the disk's model.

  @return a new pool text, or NULL when the name stays (no partition found
          for the path, a path to a whole disk, nothing to add).
**/
CHAR16 *BootDriveNameSuffix(EFI_DEVICE_PATH_PROTOCOL *Path, const CHAR16 *Name) {
  EFI_DEVICE_PATH_PROTOCOL *Full = ExpandHardDriveDevicePath(Path);
  if (Full == NULL || Name == NULL) {
    DxeFreePool(Full);
    return NULL;
  }
  CHAR16 Model[DISK_MODEL_CHARS];
  Model[0] = 0;
  UINTN Size = StrLen(Name) + DISK_MODEL_CHARS + DECORATION_CHARS;
  CHAR16 *Result = NULL;
  EFI_DEVICE_PATH_PROTOCOL *Remaining = Full;
  EFI_HANDLE Handle = NULL;
  if (EFI_ERROR(gBS->LocateDevicePath(&gEfiSimpleFileSystemProtocolGuid, &Remaining, &Handle))) {
    Result = (CHAR16 *)DxeAllocateZeroPool(Size * sizeof(CHAR16));
    if (Result != NULL) {
      UnicodeSPrint(Result, Size, u"%s (Drive not present)", Name);
    }
    DxeFreePool(Full);
    return Result;
  }
  Remaining = Full;
  EFI_HANDLE Partition = NULL;
  EFI_STATUS Status = gBS->LocateDevicePath(&gEfiBlockIoProtocolGuid, &Remaining, &Partition);
  DxeFreePool(Full);
  if (EFI_ERROR(Status)) {
    return NULL;
  }
  EFI_HANDLE Disk = GetWholeDiskHandle(Partition);
  if (Disk == Partition) {
    return NULL;
  }
  BOOLEAN HasModel = GetDiskModelText(Disk, Model) != 0;
  UINT16 Kind;
  UINT32 Channel = 0;
  UINT8 Port = GetStoragePortNumber(Disk, &Kind, &Channel);
  UINTN Slot = Channel == 4 ? 2 : 3;
  if (!HasModel && (Kind != 2 && Kind != 3)) {
    return NULL;  // the name alone
  }
  Result = (CHAR16 *)DxeAllocateZeroPool(Size * sizeof(CHAR16));
  if (Result == NULL) {
    return NULL;
  }
  if (Kind == 0 && Port != STORAGE_PORT_UNKNOWN) {
    UnicodeSPrint(Result, Size, u"%s (P%d: %s)", Name, (UINTN)Port + 1, Model);
  } else if (Kind == 2) {
    UnicodeSPrint(Result, Size, HasModel ? u"%s (M1: %s)" : u"M1: %s", Name, Model);
  } else if (Kind == 3) {
    if (HasModel) {
      UnicodeSPrint(Result, Size, u"%s (M%d: %s)", Name, Slot, Model);
    } else {
      UnicodeSPrint(Result, Size, u"M%d: %s", Slot, Name);
    }
  } else {
    UnicodeSPrint(Result, Size, u"%s (%s)", Name, Model);
  }
  return Result;
}

// HOOK_SETUP_ENTRY_CHECK: every boot option whose path begins with a
// hard-drive node shows its decorated name.
VOID DecorateBootDriveNames(VOID) {
  for (UINT64 Index = 0; Index < gBootOptions.Count; Index++) {
    BOOT_OPTION_RECORD *Record = &gBootOptions.Records[Index];
    EFI_DEVICE_PATH_PROTOCOL *Path = Record->FilePath;
    if (Path == NULL || Record->FilePathSize < sizeof(*Path) || DevicePathType(Path) != MEDIA_DEVICE_PATH ||
        DevicePathSubType(Path) != MEDIA_HARDDRIVE_DP) {
      continue;
    }
    CHAR16 *Decorated = BootDriveNameSuffix(Path, Record->Description);
    if (Decorated != NULL) {
      DxeFreePool(Record->Description);
      Record->Description = Decorated;
    }
  }
}
