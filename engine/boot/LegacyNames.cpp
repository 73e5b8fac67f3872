// The names of legacy (BBS) devices: the option ROM's description, else a
// name made from the device path and the BBS type; then the port label of
// the board's two disk controllers and the disk's size.  A name holds at
// most 50 characters; nothing here writes past its 51.
#include "engine/boot/LegacyOrder.h"

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/HardwareHelpers.h"

#define NAME_CHARS (LEGACY_DEVICE_NAME_CHARS - 1)
#define RELABEL_CHARS 4
#define SUFFIX_NAME_CHARS 49
#define MAX_DEVICE_PATH_NODES 256
#define IDENTIFY_WORD_76 152
#define BOARD_DISK_TYPE 0x05
#define BOARD_DISK_SUBTYPE 0x09
#define BOARD_DISK_NODE_LENGTH 15

static UINT16 ReadU16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | Bytes[1] << 8); }
static UINT32 ReadU32(const UINT8 *Bytes) { return (UINT32)ReadU16(Bytes) | (UINT32)ReadU16(Bytes + 2) << 16; }
static UINT64 ReadU64(const UINT8 *Bytes) { return (UINT64)ReadU32(Bytes) | (UINT64)ReadU32(Bytes + 4) << 32; }

// Own string Token, formatted with one or two values into a new name buffer.
static CHAR16 *FormatOwnString(EFI_STRING_ID Token, UINT64 First, UINT64 Second) {
  CHAR16 *Format = GetHiiString(EngineHiiHandle, Token, NULL);
  CHAR16 *Name = (CHAR16 *)DxeAllocateZeroPool(LEGACY_DEVICE_NAME_CHARS * sizeof(CHAR16));
  if (Format == NULL || Name == NULL) {
    DxeFreePool(Format);
    DxeFreePool(Name);
    return NULL;
  }
  UnicodeSPrint(Name, LEGACY_DEVICE_NAME_CHARS, Format, First, Second);
  DxeFreePool(Format);
  return Name;
}

/**
  The IDENTIFY word 76 (SATA capabilities) of BBS index 1 to 16: channel
  (index - 1) / 2, the master for odd indexes.  0xFFFF when there is none.
**/
static UINT16 IdentifyWord76(UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount) {
  if (HddInfo == NULL || BbsIndex < 1 || BbsIndex > 16 || (UINT16)((BbsIndex - 1) / 2) >= HddCount) {
    return 0xFFFF;
  }
  const UINT8 *Channel = HddInfo + (UINTN)((BbsIndex - 1) / 2) * HDD_INFO_SIZE;
  const UINT8 *Identify = Channel + ((BbsIndex & 1) != 0 ? HDD_INFO_MASTER_IDENTIFY : HDD_INFO_SLAVE_IDENTIFY);
  return ReadU16(Identify + IDENTIFY_WORD_76);
}

// "Mac: " and the address in hex, as long as the interface type says (6
// bytes for Ethernet), not the node's raw bytes as a string.
static CHAR16 *MacName(const UINT8 *Node, UINTN Length) {
  if (Length < 4 + 33) {
    return NULL;
  }
  UINT8 IfType = Node[4 + 32];
  UINTN Bytes = (IfType == 0 || IfType == 1) ? 6 : 32;
  CHAR8 Hex[65];
  static const CHAR8 Digits[] = "0123456789ABCDEF";
  for (UINTN Index = 0; Index < Bytes; Index++) {
    Hex[2 * Index] = Digits[Node[4 + Index] >> 4];
    Hex[2 * Index + 1] = Digits[Node[4 + Index] & 0xF];
  }
  Hex[2 * Bytes] = 0;
  return FormatOwnString(STR_LEGACY_MAC, (UINT64)(UINTN)Hex, 0);
}

// The name one Messaging node gives, or NULL (a subtype without a name, a
// node too short for its fields).
static CHAR16 *MessagingNodeName(const UINT8 *Node, UINTN Length, UINT16 BbsIndex, const UINT8 *HddInfo,
                                 UINT16 HddCount) {
  switch (Node[1]) {
    case 1: {  // ATAPI
      if (Length < 6) return NULL;
      UINT16 Word76 = IdentifyWord76(BbsIndex, HddInfo, HddCount);
      UINTN Channel = (UINTN)(2 * Node[4] | Node[5]);
      if (Word76 != 0xFFFF && (Word76 & 0x6) != 0) return FormatOwnString(STR_LEGACY_SATA, Channel, 0);
      static const EFI_STRING_ID Names[] = {STR_LEGACY_PRIMARY_MASTER, STR_LEGACY_PRIMARY_SLAVE,
                                            STR_LEGACY_SECONDARY_MASTER, STR_LEGACY_SECONDARY_SLAVE};
      return Channel < 4 ? FormatOwnString(Names[Channel], 0, 0) : NULL;
    }
    case 2:
      return Length < 8 ? NULL : FormatOwnString(STR_LEGACY_SCSI, ReadU16(Node + 4), ReadU16(Node + 6));
    case 3:
      return Length < 24 ? NULL : FormatOwnString(STR_LEGACY_FIBRE_CHANNEL, ReadU64(Node + 8), ReadU64(Node + 16));
    case 4:
      return FormatOwnString(STR_LEGACY_1394, 0, 0);
    case 5:
      return Length < 5 ? NULL : FormatOwnString(STR_LEGACY_USB, Node[4], 0);
    case 6:
      return Length < 8 ? NULL : FormatOwnString(STR_LEGACY_I2O, ReadU32(Node + 4), 0);
    case 9:
      return Length < 48 ? NULL : FormatOwnString(STR_LEGACY_INFINIBAND, ReadU64(Node + 40), 0);
    case 10:
      return FormatOwnString(STR_LEGACY_VENDOR, 0, 0);
    case 11:
      return MacName(Node, Length);
    case 12:
      return Length < 16 ? NULL : FormatOwnString(STR_LEGACY_IPV4, ReadU16(Node + 12), 0);
    case 13:
      return Length < 40 ? NULL : FormatOwnString(STR_LEGACY_IPV6, ReadU16(Node + 36), 0);
    case 14:
      return Length < 16 ? NULL : FormatOwnString(STR_LEGACY_UART, ReadU64(Node + 8), 0);
    case 15: {  // USB class
      if (Length < 9) return NULL;
      UINT8 Class = Node[8];
      EFI_STRING_ID Token =
          Class == 5 ? STR_LEGACY_USB_PHYSICAL : Class == 8 ? STR_LEGACY_USB_MASS_STORAGE : STR_LEGACY_USB_CLASS;
      return FormatOwnString(Token, Class, 0);
    }
    case 17:
      return Length < 5 ? NULL : FormatOwnString(STR_LEGACY_USB_LOGICAL, Node[4], 0);
    case 18:
      return Length < 6 ? NULL : FormatOwnString(STR_LEGACY_USB_SATA, ReadU16(Node + 4), 0);
    case 19:
      return Length < 16 ? NULL : FormatOwnString(STR_LEGACY_USB_ISCSI, ReadU64(Node + 8), 0);
    default:
      return NULL;
  }
}

/**
  The name of the last Messaging node of the device's path that has one.
  The walk stops at the end node, at a node shorter than its header and
  after 256 nodes.

  @return a new 51-character text the caller frees; NULL without a handle,
          a path or a named node.
**/
CHAR16 *GetMessagingNodeName(EFI_HANDLE Device, UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount) {
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  if (Device == NULL || EFI_ERROR(gBS->HandleProtocol(Device, &gEfiDevicePathProtocolGuid, (VOID **)&Path)) ||
      Path == NULL) {
    return NULL;
  }
  CHAR16 *Name = NULL;
  const EFI_DEVICE_PATH_PROTOCOL *Node = Path;
  for (UINTN Step = 0; Step < MAX_DEVICE_PATH_NODES; Step++) {
    UINTN Length = DevicePathNodeLength(Node);
    if (Length < sizeof(*Node) || DevicePathType(Node) == END_DEVICE_PATH_TYPE) {
      break;
    }
    if (DevicePathType(Node) == MESSAGING_DEVICE_PATH) {
      CHAR16 *Found = MessagingNodeName((const UINT8 *)Node, Length, BbsIndex, HddInfo, HddCount);
      if (Found != NULL) {
        DxeFreePool(Name);
        Name = Found;
      }
    }
    Node = NextDevicePathNode(Node);
  }
  return Name;
}

static EFI_STRING_ID TypeWord(UINT16 DeviceType) {
  switch (DeviceType) {
    case BBS_TYPE_FLOPPY:
      return STR_LEGACY_FDD;
    case BBS_TYPE_HARDDRIVE:
      return STR_LEGACY_HDD;
    case BBS_TYPE_CDROM:
      return STR_LEGACY_CDROM;
    case BBS_TYPE_USB:
      return STR_LEGACY_USB_TYPE;
    case BBS_TYPE_EMBEDDED_NETWORK:
      return STR_LEGACY_NETWORK;
    case BBS_TYPE_BEV:
      return STR_LEGACY_BEV;
    default:
      return 0;
  }
}

// "%s %s" of the messaging name and the type word, "Unknown" for either
// that is missing.
VOID BuildBbsDeviceDescription(CHAR16 *Name, const BBS_TABLE *Entry, UINT16 BbsIndex, const UINT8 *HddInfo,
                               UINT16 HddCount) {
  CHAR16 *Messaging = GetMessagingNodeName(BbsEntryHandle(Entry), BbsIndex, HddInfo, HddCount);
  EFI_STRING_ID Word = TypeWord(Entry->DeviceType);
  CHAR16 *Type = Word != 0 ? GetHiiString(EngineHiiHandle, Word, NULL) : NULL;
  CHAR16 *Unknown = GetHiiString(EngineHiiHandle, STR_LEGACY_UNKNOWN, NULL);
  const CHAR16 *Fallback = Unknown != NULL ? Unknown : u"Unknown";
  UnicodeSPrint(Name, LEGACY_DEVICE_NAME_CHARS, u"%s %s", Messaging != NULL ? Messaging : Fallback,
                Type != NULL ? Type : Fallback);
  DxeFreePool(Messaging);
  DxeFreePool(Type);
  DxeFreePool(Unknown);
}

/**
  The plain name: the option ROM's ASCII description at its real-mode
  address (segment x 16 + offset), at most 50 characters; without one, the
  name made from the path and the type.
**/
VOID GetBbsDeviceName(CHAR16 *Name, const BBS_TABLE *Entry, UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount) {
  UINTN Address = (UINTN)Entry->DescStringSegment * 16 + Entry->DescStringOffset;
  if (Address == 0) {
    BuildBbsDeviceDescription(Name, Entry, BbsIndex, HddInfo, HddCount);
    return;
  }
  UINTN Length = 0;
  for (; Length < NAME_CHARS; Length++) {
    UINT8 Char = MmioRead8(Address + Length);
    if (Char == 0) {
      break;
    }
    Name[Length] = Char;
  }
  Name[Length] = 0;
}

// The board's disk node that stands for a BBS entry: bus, device and
// function at 4, 5 and 6, the drive number in the 8 bytes at 7.
static BOOLEAN MatchesBoardDiskNode(const EFI_DEVICE_PATH_PROTOCOL *Path, const BBS_TABLE *Entry) {
  const EFI_DEVICE_PATH_PROTOCOL *Node = Path;
  for (UINTN Step = 0; Step < MAX_DEVICE_PATH_NODES; Step++) {
    UINTN Length = DevicePathNodeLength(Node);
    if (Length < sizeof(*Node) || DevicePathType(Node) == END_DEVICE_PATH_TYPE) {
      return FALSE;
    }
    const UINT8 *Bytes = (const UINT8 *)Node;
    if (DevicePathType(Node) == BOARD_DISK_TYPE && DevicePathSubType(Node) == BOARD_DISK_SUBTYPE &&
        Length >= BOARD_DISK_NODE_LENGTH && Bytes[4] == Entry->Bus && Bytes[5] == Entry->Device &&
        Bytes[6] == Entry->Function && ReadU64(Bytes + 7) == Entry->AssignedDriveNumber) {
      return TRUE;
    }
    Node = NextDevicePathNode(Node);
  }
  return FALSE;
}

// The device's path: its handle's, else (not for a CD-ROM) the path of the
// Block I/O device whose board disk node names the entry.
static EFI_DEVICE_PATH_PROTOCOL *LegacyDevicePath(const BBS_TABLE *Entry) {
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  EFI_HANDLE Device = BbsEntryHandle(Entry);
  if (Device != NULL && !EFI_ERROR(gBS->HandleProtocol(Device, &gEfiDevicePathProtocolGuid, (VOID **)&Path))) {
    return Path;
  }
  if (Entry->DeviceType == BBS_TYPE_CDROM) {
    return NULL;
  }
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiBlockIoProtocolGuid, NULL, &Count, &Handles))) {
    return NULL;
  }
  Path = NULL;
  for (UINTN Index = 0; Index < Count && Path == NULL; Index++) {
    EFI_DEVICE_PATH_PROTOCOL *Candidate = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, (VOID **)&Candidate)) &&
        MatchesBoardDiskNode(Candidate, Entry)) {
      Path = Candidate;
    }
  }
  DxeFreePool(Handles);
  return Path;
}

// Controller B's port digits: '5' becomes '2', '1' becomes '3'.
static CHAR16 ControllerBPort(CHAR16 Digit) { return Digit == u'5' ? u'2' : Digit == u'1' ? u'3' : Digit; }

/**
  The port label of a device on controller A (the secondary bus of the
  bridge at 0:8.1, device 0, function 2) or controller B: its first four
  characters become "M1: " (A) or 'M', the port digit mapped, ": " (B).
  When the name's first colon is its sixth character the whole plain name
  follows the label instead.
**/
static VOID ApplyPortLabel(LEGACY_DEVICE_ENTRY *Device, BOOLEAN ControllerA, const BBS_TABLE *Entry,
                           UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount) {
  CHAR16 *Name = Device->Name;
  UINTN Colon = 0;
  while (Colon < 6 && Name[Colon] != 0 && Name[Colon] != u':') {
    Colon++;
  }
  if (Colon < 6 && Name[Colon] != u':') {
    Colon = 6;
  }
  CHAR16 Plain[LEGACY_DEVICE_NAME_CHARS];
  GetBbsDeviceName(Plain, Entry, BbsIndex, HddInfo, HddCount);
  CHAR16 Port = Name[1];
  if (Colon == 5) {
    UINTN Length = StrLen(Plain);
    Length = Length > NAME_CHARS - RELABEL_CHARS ? NAME_CHARS - RELABEL_CHARS : Length;
    CopyMem(Name + RELABEL_CHARS, Plain, Length * sizeof(CHAR16));
    Name[RELABEL_CHARS + Length] = 0;
  } else {
    CopyMem(Name, Plain, sizeof(Plain));
    Port = Name[1];
    // A plain name shorter than the label keeps its end behind it.
    if (StrLen(Name) < RELABEL_CHARS) {
      Name[RELABEL_CHARS] = 0;
    }
  }
  Name[0] = u'M';
  Name[1] = ControllerA ? u'1' : ControllerBPort(Port);
  Name[2] = u':';
  Name[3] = u' ';
}

/**
  Decorates a device's name: the port label on the board's two disk
  controllers and the disk's size.  Controller B is the probe's answer
  (NULL when the probe found none: only controller A is labelled then).
  A device without a path keeps its name.
**/
EFI_STATUS DecorateLegacyDeviceName(LEGACY_DEVICE_ENTRY *Device, const BBS_TABLE *Entry, UINT16 BbsIndex,
                                    const UINT8 *HddInfo, UINT16 HddCount,
                                    const CHIPSET_CONTROLLER_ADDRESS *ControllerB) {
  EFI_DEVICE_PATH_PROTOCOL *Path = LegacyDevicePath(Entry);
  if (Path == NULL) {
    return EFI_SUCCESS;
  }
  UINTN ControllerABus = MmioRead8(PciExpressAddress(0, 8, 1, 0x19));
  CHAR16 *Suffix = FindDeviceSizeText(Path);
  UINTN Bus = 0;
  UINTN PciDevice = 0;
  UINTN Function = 0;
  if (GetDevicePathPciLocation(Path, &Bus, &PciDevice, &Function)) {
    if (Bus == ControllerABus && PciDevice == 0 && Function == 2) {
      ApplyPortLabel(Device, TRUE, Entry, BbsIndex, HddInfo, HddCount);
    } else if (ControllerB != NULL && Bus == ControllerB->Bus && PciDevice == ControllerB->Device &&
               Function == ControllerB->Function) {
      ApplyPortLabel(Device, FALSE, Entry, BbsIndex, HddInfo, HddCount);
    }
  }
  if (Suffix != NULL && Suffix[0] != 0) {
    UINTN Length = StrLen(Device->Name);
    while (Length > 0 && Device->Name[Length - 1] == u' ') {
      Device->Name[--Length] = 0;
    }
    CHAR16 Joined[SUFFIX_NAME_CHARS + 1];
    UnicodeSPrint(Joined, ARRAY_SIZE(Joined), u"%s %s ", Device->Name, Suffix);
    CopyMem(Device->Name, Joined, sizeof(Joined));
  }
  DxeFreePool(Suffix);
  return EFI_SUCCESS;
}
