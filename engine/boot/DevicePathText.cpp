// The engine's own text of a device path, for the Driver Health lines.
#include "engine/boot/DriverHealth.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"

#define DISPLAY_TEXT_CHARS 512
#define MAX_DEVICE_PATH_NODES 256

static UINT16 ReadU16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | Bytes[1] << 8); }
static UINT32 ReadU32(const UINT8 *Bytes) { return (UINT32)ReadU16(Bytes) | (UINT32)ReadU16(Bytes + 2) << 16; }

// Appends a formatted piece; what does not fit is cut at the buffer's end.
static VOID EFIAPI Append(CHAR16 *Text, const CHAR16 *Format, ...) {
  UINTN Used = StrLen(Text);
  VA_LIST Args;
  VA_START(Args, Format);
  DxeVSPrint(Text + Used, DISPLAY_TEXT_CHARS - Used, Format, Args);
  VA_END(Args);
}

// The GUID at Offset of a node (unaligned), when the node holds it.
static BOOLEAN NodeGuid(const UINT8 *Node, UINTN Length, UINTN Offset, EFI_GUID *Guid) {
  if (Length < Offset + sizeof(EFI_GUID)) {
    return FALSE;
  }
  CopyMem(Guid, Node + Offset, sizeof(EFI_GUID));
  return TRUE;
}

// A file-path node: its UCS-2 text up to its terminator or the node's end.
static VOID AppendFilePath(CHAR16 *Text, const UINT8 *Node, UINTN Length) {
  UINTN Used = StrLen(Text);
  for (UINTN At = 4; At + 1 < Length && Used + 1 < DISPLAY_TEXT_CHARS; At += 2) {
    CHAR16 Char = ReadU16(Node + At);
    if (Char == 0) {
      break;
    }
    Text[Used++] = Char;
  }
  Text[Used] = 0;
  Append(Text, u"\\");
}

static VOID AppendHardDrive(CHAR16 *Text, const UINT8 *Node, UINTN Length) {
  if (Length < 42) {
    Append(Text, u"DevicePath(Type %x, SubType %x)", (UINTN)Node[0], (UINTN)Node[1]);
    return;
  }
  UINTN Partition = ReadU32(Node + 4);
  if (Node[41] == 1) {
    Append(Text, u"HD(Part%d,Sig%08X)", Partition, (UINTN)ReadU32(Node + 24));
  } else if (Node[41] == 2) {
    EFI_GUID Signature;
    NodeGuid(Node, Length, 24, &Signature);
    Append(Text, u"HD(Part%d,Sig%g)", Partition, &Signature);
  } else {
    Append(Text, u"HD(Part%d,MBRType=%02x,SigType=%02x)", Partition, (UINTN)Node[40], (UINTN)Node[41]);
  }
}

/**
  The text of a device path, node by node: the nodes the Driver Health
  lines name in their notation, ACPI nodes as nothing, "|" between
  instances, any other node by its type and subtype.  The walk ends at the
  end of the path and at a node shorter than its header.
**/
CHAR16 *DevicePathToDisplayText(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(DISPLAY_TEXT_CHARS * sizeof(CHAR16));
  if (Text == NULL) {
    return NULL;
  }
  const UINT8 *Node = (const UINT8 *)DevicePath;
  for (UINTN Step = 0; Node != NULL && Step < MAX_DEVICE_PATH_NODES; Step++) {
    UINTN Length = DevicePathNodeLength((const EFI_DEVICE_PATH_PROTOCOL *)Node);
    UINT8 Type = Node[0];
    UINT8 SubType = Node[1];
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || ((Type == 0x7F || Type == 0xFF) && SubType == 0xFF)) {
      break;
    }
    EFI_GUID Guid;
    if (Type == 0x7F) {
      // An end-of-instance node: nothing.
    } else if (Type == 0xFF) {
      Append(Text, u"|");
    } else if (Type == ACPI_DEVICE_PATH) {
      // ACPI nodes are left out.
    } else if (Type == HARDWARE_DEVICE_PATH && SubType == HW_PCI_DP && Length >= 6) {
      Append(Text, u"PCI(%X|%X)\\", (UINTN)Node[5], (UINTN)Node[4]);
    } else if (Type == HARDWARE_DEVICE_PATH && SubType == 2 && Length >= 5) {
      Append(Text, u"Pccard(Socket %x)\\", (UINTN)Node[4]);
    } else if (Type == HARDWARE_DEVICE_PATH && SubType == HW_VENDOR_DP && NodeGuid(Node, Length, 4, &Guid)) {
      Append(Text, u"VenHw(%g)\\", &Guid);
    } else if (Type == MESSAGING_DEVICE_PATH && SubType == MSG_ATAPI_DP && Length >= 6) {
      Append(Text, u"ATA(%s,%s)\\", Node[4] != 0 ? u"Sec" : u"Pri", Node[5] != 0 ? u"Sl" : u"Ma");
    } else if (Type == MESSAGING_DEVICE_PATH && SubType == MSG_SCSI_DP && Length >= 8) {
      Append(Text, u"SCSI(%x,%x)\\", (UINTN)ReadU16(Node + 4), (UINTN)ReadU16(Node + 6));
    } else if (Type == MESSAGING_DEVICE_PATH && SubType == MSG_USB_DP && Length >= 6) {
      Append(Text, u"USB(%x,%x)\\", (UINTN)Node[4], (UINTN)Node[5]);
    } else if (Type == MESSAGING_DEVICE_PATH && SubType == 10 && NodeGuid(Node, Length, 4, &Guid)) {
      Append(Text, u"VenMsg(%g)\\", &Guid);
    } else if (Type == MEDIA_DEVICE_PATH && SubType == MEDIA_HARDDRIVE_DP) {
      AppendHardDrive(Text, Node, Length);
    } else if (Type == MEDIA_DEVICE_PATH && SubType == MEDIA_CDROM_DP && Length >= 8) {
      Append(Text, u"CDROM(Entry%x)\\", (UINTN)ReadU32(Node + 4));
    } else if (Type == MEDIA_DEVICE_PATH && SubType == MEDIA_VENDOR_DP && NodeGuid(Node, Length, 4, &Guid)) {
      Append(Text, u"VenMedia(%g)\\", &Guid);
    } else if (Type == MEDIA_DEVICE_PATH && SubType == MEDIA_FILEPATH_DP) {
      AppendFilePath(Text, Node, Length);
    } else {
      Append(Text, u"DevicePath(Type %x, SubType %x)", (UINTN)Type, (UINTN)SubType);
    }
    Node += Length;
  }
  CHAR16 *Copy = StrDuplicate(Text);
  DxeFreePool(Text);
  return Copy;
}
