// Device-path building: appending paths and media file-path nodes.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"

#define END_NODE_LENGTH sizeof(EFI_DEVICE_PATH_PROTOCOL)
// The largest node a 16-bit length can describe.
#define MAX_NODE_LENGTH 0xFFFF

static VOID SetEndNode(EFI_DEVICE_PATH_PROTOCOL *Node) {
  Node->Type = END_DEVICE_PATH_TYPE;
  Node->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(Node, END_NODE_LENGTH);
}

/**
  Joins two device paths into a new one.

  @param First   path whose end node is dropped; may be NULL.
  @param Second  path appended, end node included; may be NULL.
  @return both given: First without its end node followed by Second; one
          given: a copy of it; none: a copy of the end-of-path node.  A
          malformed node ends a path where it stands.  NULL when the pool
          is exhausted.
**/
EFI_DEVICE_PATH_PROTOCOL *AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL *First,
                                           const EFI_DEVICE_PATH_PROTOCOL *Second) {
  if (First == NULL && Second == NULL) {
    return DxeAppendDevicePathNode(NULL, NULL);
  }
  if (First == NULL || Second == NULL) {
    return DxeDuplicateDevicePath(First != NULL ? First : Second);
  }
  // Copies are well formed (a malformed node ends a path where it stands,
  // and an end node follows), so their sizes always include the end node.
  EFI_DEVICE_PATH_PROTOCOL *Head = DxeDuplicateDevicePath(First);
  EFI_DEVICE_PATH_PROTOCOL *Tail = DxeDuplicateDevicePath(Second);
  UINT8 *Path = NULL;
  if (Head != NULL && Tail != NULL) {
    UINTN HeadSize = DxeGetDevicePathSize(Head) - END_NODE_LENGTH;
    UINTN TailSize = DxeGetDevicePathSize(Tail);
    Path = (UINT8 *)DxeAllocatePool(HeadSize + TailSize);
    if (Path != NULL) {
      CopyMem(Path, Head, HeadSize);
      CopyMem(Path + HeadSize, Tail, TailSize);
    }
  }
  DxeFreePool(Head);
  DxeFreePool(Tail);
  return (EFI_DEVICE_PATH_PROTOCOL *)Path;
}

/**
  Builds the device path of a file: a media file-path node holding the path
  text (terminator included) and an end node, appended to the device's own
  path when a device is given.

  @param Device    handle whose device path comes first, or NULL.  A handle
                   without a device path gives the file path alone.
  @param FileName  the file path text.
  @return the new path, or NULL for a NULL name, a name too long for a
          node's 16-bit length, or an exhausted pool.
**/
EFI_DEVICE_PATH_PROTOCOL *FileDevicePath(EFI_HANDLE Device, const CHAR16 *FileName) {
  if (FileName == NULL) {
    return NULL;
  }
  UINTN NameSize = StrSize(FileName);
  if (NameSize > MAX_NODE_LENGTH - sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return NULL;
  }
  UINTN NodeLength = sizeof(EFI_DEVICE_PATH_PROTOCOL) + NameSize;
  UINT8 *FilePath = (UINT8 *)DxeAllocatePool(NodeLength + END_NODE_LENGTH);
  if (FilePath == NULL) {
    return NULL;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node = (EFI_DEVICE_PATH_PROTOCOL *)FilePath;
  Node->Type = MEDIA_DEVICE_PATH;
  Node->SubType = MEDIA_FILEPATH_DP;
  SetDevicePathNodeLength(Node, NodeLength);
  CopyMem(FilePath + sizeof(EFI_DEVICE_PATH_PROTOCOL), FileName, NameSize);
  SetEndNode((EFI_DEVICE_PATH_PROTOCOL *)(FilePath + NodeLength));

  if (Device == NULL) {
    return Node;
  }
  EFI_DEVICE_PATH_PROTOCOL *DevicePath = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Device, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath)) ||
      DevicePath == NULL) {
    return Node;
  }
  EFI_DEVICE_PATH_PROTOCOL *Full = DxeAppendDevicePathNode(DevicePath, Node);
  DxeFreePool(FilePath);
  return Full;
}
