#include "frontend/boot/BootDriveNames.h"

#include "engine/rtl/Rtl.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"

// Minimal body until the boot-device names land: names stay as they are.
VOID DecorateBootDriveNames(VOID) {}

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
  if (Path == NULL) {
    return Handle;
  }
  EFI_HANDLE Result = Handle;
  for (;;) {
    // Drop the last node: find it, then end the path there.
    EFI_DEVICE_PATH_PROTOCOL *Last = NULL;
    for (EFI_DEVICE_PATH_PROTOCOL *Node = Path; !IsDevicePathEnd(Node) && DevicePathNodeLength(Node) >= 4;
         Node = NextDevicePathNode(Node)) {
      Last = Node;
    }
    if (Last == NULL || Last == Path) {
      break;
    }
    Last->Type = END_DEVICE_PATH_TYPE;
    Last->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
    SetDevicePathNodeLength(Last, sizeof(EFI_DEVICE_PATH_PROTOCOL));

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
