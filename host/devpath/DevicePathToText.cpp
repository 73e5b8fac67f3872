/*
 * Turns binary device paths into text and offers this as a protocol table. DevicePathText walks a
 * path node by node and joins what NodeText makes of each one; ConvertPath wraps that walk, while
 * ConvertNode handles a single node. The text is built as ASCII and widened at the end, and the
 * two protocol functions pass it through PoolString.
 */
#include "host/devpath/DevicePathToText.h"

#include <cstdio>
#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hii/ConfigRouting.h"

namespace host {

namespace {

// The length is little-endian and counts the 4-byte header: bytes 2C 01 mean 300. Reading it by
// bytes works at any alignment.
size_t NodeLength(const uint8_t *Node) { return Node[2] | (Node[3] << 8); }

std::string GuidText(const uint8_t *Bytes) {
  EFI_GUID Guid;
  std::memcpy(&Guid, Bytes, sizeof(Guid));
  return GuidToString(Guid);
}

std::string Hex(const uint8_t *Bytes, size_t Size) {
  std::string Text;
  char Digits[3];
  for (size_t I = 0; I < Size; I++) {
    std::snprintf(Digits, sizeof(Digits), "%02X", Bytes[I]);
    Text += Digits;
  }
  return Text;
}

// The node's length must be at least 4, or Size wraps to a huge value; both callers check this
// first. A known type with an unexpected payload size falls through to the generic form, so no
// branch reads past the node.
std::string NodeText(const uint8_t *Node) {
  size_t Length = NodeLength(Node);
  const uint8_t *Data = Node + 4;
  size_t Size = Length - 4;
  char Text[96];
  uint8_t Type = Node[0];
  uint8_t SubType = Node[1];
  if (Type == HARDWARE_DEVICE_PATH && SubType == HW_PCI_DP && Size == 2) {
    // The payload holds the function first and the device second, the reverse of the text: 00 14
    // gives Pci(0x14,0x0).
    std::snprintf(Text, sizeof(Text), "Pci(0x%X,0x%X)", Data[1], Data[0]);
    return Text;
  }
  if (Type == HARDWARE_DEVICE_PATH && SubType == HW_VENDOR_DP && Size >= 16) {
    std::string Out = "VenHw(" + GuidText(Data);
    if (Size > 16) {
      Out += "," + Hex(Data + 16, Size - 16);
    }
    return Out + ")";
  }
  if (Type == ACPI_DEVICE_PATH && SubType == ACPI_DP && Size == 8) {
    uint32_t Hid, Uid;
    // Nodes are packed back to back and may be unaligned, hence the copies.
    std::memcpy(&Hid, Data, 4);
    std::memcpy(&Uid, Data + 4, 4);
    if (Hid == 0x0A0341D0) {
      std::snprintf(Text, sizeof(Text), "PciRoot(0x%X)", Uid);
    } else {
      std::snprintf(Text, sizeof(Text), "Acpi(0x%08X,0x%X)", Hid, Uid);
    }
    return Text;
  }
  if (Type == MESSAGING_DEVICE_PATH && SubType == MSG_SATA_DP && Size == 6) {
    std::snprintf(Text, sizeof(Text), "Sata(0x%X,0x%X,0x%X)", Data[0] | (Data[1] << 8), Data[2] | (Data[3] << 8),
                  Data[4] | (Data[5] << 8));
    return Text;
  }
  if (Type == MEDIA_DEVICE_PATH && SubType == MEDIA_PIWG_FW_FILE_DP && Size == 16) {
    return "FvFile(" + GuidText(Data) + ")";
  }
  // Only the prefix goes through the fixed buffer; the payload can be far longer than that and is
  // appended as a string. Type 3, subtype 5 with bytes 02 00 gives Path(3,5,0200).
  std::snprintf(Text, sizeof(Text), "Path(%u,%u,", Type, SubType);
  return Text + Hex(Data, Size) + ")";
}

// Both flags are ignored, so the text is the same whatever the caller asks for. An end node gets
// the generic form here, as only the path walk treats it specially.
CHAR16 *EFIAPI ConvertNode(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
  if (Node == nullptr || NodeLength((const uint8_t *)Node) < 4) {
    return nullptr;
  }
  std::string Text = NodeText((const uint8_t *)Node);
  return PoolString(std::u16string(Text.begin(), Text.end()));
}

CHAR16 *EFIAPI ConvertPath(const EFI_DEVICE_PATH_PROTOCOL *Path, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
  if (Path == nullptr) {
    return nullptr;
  }
  return PoolString(DevicePathText(Path));
}

// The order must match the protocol's members, node before path. The table is static because
// Install is given its address.
EFI_DEVICE_PATH_TO_TEXT_PROTOCOL gDevicePathToText = {ConvertNode, ConvertPath};

}  // namespace

// Path must not be null. The walk stops after 1024 nodes, which bounds it when no end node turns
// up.
std::u16string DevicePathText(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const uint8_t *Node = (const uint8_t *)Path;
  std::string Text;
  // An instance end node separates instances with ','; the path ends at the
  // entire end node (or at a node too short to be one).
  for (int Guard = 0; Guard < 1024; Guard++) {
    size_t Length = NodeLength(Node);
    if (Length < 4) {
      break;
    }
    if (Node[0] == END_DEVICE_PATH_TYPE) {
      if (Node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
        break;
      }
      Text += ",";
    } else {
      // No '/' at the start of the text or right after the ',' that begins a new instance.
      if (!Text.empty() && Text.back() != ',') {
        Text += "/";
      }
      Text += NodeText(Node);
    }
    Node += Length;
  }
  return std::u16string(Text.begin(), Text.end());
}

EFI_HANDLE InstallDevicePathToText(Firmware &Platform) {
  EFI_HANDLE Handle = nullptr;
  Platform.protocols().Install(&Handle, &gEfiDevicePathToTextProtocolGuid, &gDevicePathToText);
  return Handle;
}

}  // namespace host
