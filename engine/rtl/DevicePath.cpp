// Device-path size, append and duplicate.
//
// A walk ends at the end node (type 0x7F, subtype 0xFF).  A node of type 0 or
// one shorter than its own header (length 0 to 3) is malformed and ends the
// walk as well; what lies before it is the path.
#include "engine/rtl/Rtl.h"

namespace {

constexpr UINTN kNodeHeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

struct DEVICE_PATH_EXTENT {
  UINTN BodySize;  // bytes of the nodes before the end node or the malformed node
  BOOLEAN HasEnd;  // the walk reached an end node
};

DEVICE_PATH_EXTENT MeasureDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  DEVICE_PATH_EXTENT Extent = {0, FALSE};
  if (DevicePath == NULL) {
    return Extent;
  }
  const EFI_DEVICE_PATH_PROTOCOL *Node = DevicePath;
  for (;;) {
    UINTN Length = DevicePathNodeLength(Node);
    if (DevicePathType(Node) == 0 || Length < kNodeHeaderSize) {
      return Extent;
    }
    if (IsDevicePathEnd(Node)) {
      Extent.HasEnd = TRUE;
      return Extent;
    }
    Extent.BodySize += Length;
    Node = NextDevicePathNode(Node);
  }
}

VOID WriteEndNode(VOID *At) {
  EFI_DEVICE_PATH_PROTOCOL *End = (EFI_DEVICE_PATH_PROTOCOL *)At;
  End->Type = END_DEVICE_PATH_TYPE;
  End->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(End, kNodeHeaderSize);
}

// A new path of the body of DevicePath, then Node (when given), then an end
// node.  NULL when the pool refuses.
EFI_DEVICE_PATH_PROTOCOL *BuildDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath, UINTN BodySize,
                                          const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN NodeSize) {
  UINT8 *Buffer = (UINT8 *)DxeAllocatePool(BodySize + NodeSize + kNodeHeaderSize);
  if (Buffer == NULL) {
    return NULL;
  }
  CopyMem(Buffer, DevicePath, BodySize);
  CopyMem(Buffer + BodySize, Node, NodeSize);
  WriteEndNode(Buffer + BodySize + NodeSize);
  return (EFI_DEVICE_PATH_PROTOCOL *)Buffer;
}

}  // namespace

// Bytes of the path up to and including its end node; 0 for NULL.  When a
// malformed node ends the walk, the bytes before it (no end node) are
// returned.
UINTN DxeGetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  DEVICE_PATH_EXTENT Extent = MeasureDevicePath(DevicePath);
  return Extent.BodySize + (Extent.HasEnd ? kNodeHeaderSize : 0);
}

// A new path: DevicePath without its end node, then Node with its own
// length, then an end node.  A NULL Node gives a copy of the path (an end
// node alone when the path is NULL too).  A Node shorter than a node header
// gives NULL, as does a refused allocation.  The caller frees the result.
EFI_DEVICE_PATH_PROTOCOL *DxeAppendDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                                  const EFI_DEVICE_PATH_PROTOCOL *Node) {
  DEVICE_PATH_EXTENT Extent = MeasureDevicePath(DevicePath);
  if (Node == NULL) {
    return BuildDevicePath(DevicePath, Extent.BodySize, NULL, 0);
  }
  UINTN NodeSize = DevicePathNodeLength(Node);
  if (NodeSize < kNodeHeaderSize) {
    return NULL;
  }
  return BuildDevicePath(DevicePath, Extent.BodySize, Node, NodeSize);
}

// A copy of the path; NULL for a NULL path or a refused allocation.  A path
// cut short by a malformed node is copied up to that node and given an end
// node, so the copy can be walked safely.  The caller frees the result.
EFI_DEVICE_PATH_PROTOCOL *DxeDuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (DevicePath == NULL) {
    return NULL;
  }
  DEVICE_PATH_EXTENT Extent = MeasureDevicePath(DevicePath);
  return BuildDevicePath(DevicePath, Extent.BodySize, NULL, 0);
}
