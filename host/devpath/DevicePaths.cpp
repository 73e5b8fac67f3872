/*
 * Builds binary device paths as byte vectors. The node functions lay out a payload field by field
 * with the Put helpers, and Node puts the type, subtype and length in front. Path joins finished
 * nodes and closes them with an end node, while Append extends a path that is already closed. The
 * volume functions at the end combine these into complete paths for USB and SATA devices.
 */
#include "host/devpath/DevicePaths.h"

#include <cstring>

#include "uefi/DevicePath.h"

namespace host::paths {

namespace {
// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. The wider helpers build on
// this one, low half first.
void Put16(Bytes &Out, uint16_t Value) { Out.insert(Out.end(), {(uint8_t)Value, (uint8_t)(Value >> 8)}); }
void Put32(Bytes &Out, uint32_t Value) {
  Put16(Out, (uint16_t)Value);
  Put16(Out, (uint16_t)(Value >> 16));
}
void Put64(Bytes &Out, uint64_t Value) {
  Put32(Out, (uint32_t)Value);
  Put32(Out, (uint32_t)(Value >> 32));
}
// Copies the GUID as it lies in memory, which is also how DevicePathToText.cpp reads it back.
void PutGuid(Bytes &Out, const EFI_GUID &Guid) {
  const uint8_t *Raw = (const uint8_t *)&Guid;
  Out.insert(Out.end(), Raw, Raw + sizeof(Guid));
}
}  // namespace

// The length field includes the 4-byte header, so a 2-byte payload gives 06 00. It has 16 bits,
// which limits a payload to 65531 bytes.
Bytes Node(uint8_t Type, uint8_t SubType, const Bytes &Payload) {
  Bytes Out = {Type, SubType};
  Put16(Out, (uint16_t)(4 + Payload.size()));
  Out.insert(Out.end(), Payload.begin(), Payload.end());
  return Out;
}

Bytes EndNode() { return {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0}; }
Bytes EndInstanceNode() { return {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4, 0}; }

// Adds the entire-end node itself, so Nodes must not contain one: readers would stop there. An
// empty list gives just the 4-byte end node.
Bytes Path(const std::vector<Bytes> &Nodes) {
  Bytes Out;
  for (const Bytes &Part : Nodes) Out.insert(Out.end(), Part.begin(), Part.end());
  Bytes End = EndNode();
  Out.insert(Out.end(), End.begin(), End.end());
  return Out;
}

// Base must be a complete path: its last four bytes are dropped as the end node without being
// looked at. A 10-byte path keeps its first 6 bytes, then come the new nodes and a fresh end node.
// A Base under four bytes is kept whole.
Bytes Append(const Bytes &Base, const std::vector<Bytes> &Nodes) {
  Bytes Out(Base.begin(), Base.size() >= 4 ? Base.end() - 4 : Base.end());
  for (const Bytes &Part : Nodes) Out.insert(Out.end(), Part.begin(), Part.end());
  Bytes End = EndNode();
  Out.insert(Out.end(), End.begin(), End.end());
  return Out;
}

// The first four bytes read back as 0x0A0341D0, the value that DevicePathToText.cpp prints as
// PciRoot; the zeros after them are the 0x0 in PciRoot(0x0).
Bytes PciRootNode() { return Node(ACPI_DEVICE_PATH, ACPI_DP, {0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}); }
// The payload has the function before the device, the reverse of the parameters.
Bytes PciNode(uint8_t Device, uint8_t Function) { return Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, {Function, Device}); }

Bytes AtapiNode(uint8_t PrimarySecondary, uint8_t SlaveMaster, uint16_t Lun) {
  Bytes Payload = {PrimarySecondary, SlaveMaster};
  Put16(Payload, Lun);
  return Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, Payload);
}

Bytes ScsiNode(uint16_t Pun, uint16_t Lun) {
  Bytes Payload;
  Put16(Payload, Pun);
  Put16(Payload, Lun);
  return Node(MESSAGING_DEVICE_PATH, MSG_SCSI_DP, Payload);
}

Bytes UsbNode(uint8_t ParentPort, uint8_t Interface) {
  return Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, {ParentPort, Interface});
}

Bytes SataNode(uint16_t Port, uint16_t Multiplier, uint16_t Lun) {
  Bytes Payload;
  Put16(Payload, Port);
  Put16(Payload, Multiplier);
  Put16(Payload, Lun);
  return Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, Payload);
}

Bytes UsbClassNode(uint16_t Vendor, uint16_t Product, uint8_t Class, uint8_t SubClass, uint8_t Protocol) {
  Bytes Payload;
  Put16(Payload, Vendor);
  Put16(Payload, Product);
  Payload.insert(Payload.end(), {Class, SubClass, Protocol});
  return Node(MESSAGING_DEVICE_PATH, 0x0F, Payload);
}

// The length grows by two for each character: a serial of "AB" gives 4 + 6 + 4 = 14 bytes.
Bytes UsbWwidNode(uint16_t Interface, uint16_t Vendor, uint16_t Product, const std::u16string &Serial) {
  Bytes Payload;
  Put16(Payload, Interface);
  Put16(Payload, Vendor);
  Put16(Payload, Product);
  for (char16_t Char : Serial) Put16(Payload, Char);  // no terminator: the node's length ends it
  return Node(MESSAGING_DEVICE_PATH, 0x10, Payload);
}

// The address field is always 32 bytes, cut or padded with zeros, so IfType stays at a fixed
// offset. A 6-byte address is followed by 26 zeros.
Bytes MacNode(const Bytes &Address, uint8_t IfType) {
  Bytes Payload(Address.begin(), Address.size() < 32 ? Address.end() : Address.begin() + 32);
  Payload.resize(32, 0);
  Payload.push_back(IfType);
  return Node(MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, Payload);
}

Bytes VendorHwNode(const EFI_GUID &Guid) {
  Bytes Payload;
  PutGuid(Payload, Guid);
  return Node(HARDWARE_DEVICE_PATH, HW_VENDOR_DP, Payload);
}

// The payload order differs from the parameters: start and size come before the signature, and
// MbrType before SignatureType. With the signature cut or zero-padded to 16 bytes, the node is
// always 4 + 38 = 42 bytes.
Bytes HardDriveNode(uint32_t Partition, uint8_t SignatureType, const Bytes &Signature, uint64_t Start, uint64_t Size,
                    uint8_t MbrType) {
  Bytes Payload;
  Put32(Payload, Partition);
  Put64(Payload, Start);
  Put64(Payload, Size);
  Bytes Sig(Signature.begin(), Signature.size() < 16 ? Signature.end() : Signature.begin() + 16);
  Sig.resize(16, 0);
  Payload.insert(Payload.end(), Sig.begin(), Sig.end());
  Payload.push_back(MbrType);
  Payload.push_back(SignatureType);
  return Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, Payload);
}

Bytes CdromNode(uint32_t Entry) {
  Bytes Payload;
  Put32(Payload, Entry);
  Put64(Payload, 0);
  Put64(Payload, 0);
  return Node(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, Payload);
}

Bytes FileNode(const std::u16string &Name) {
  Bytes Payload;
  for (char16_t Char : Name) Put16(Payload, Char);
  // Unlike the serial in UsbWwidNode, the name carries its terminator within the node: "A" gives
  // 41 00 00 00 and a length of 8.
  Put16(Payload, 0);
  return Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, Payload);
}

Bytes FvFileNode(const EFI_GUID &File) {
  Bytes Payload;
  PutGuid(Payload, File);
  return Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, Payload);
}

// The description is stored in single bytes with a terminator, after two 16-bit fields, the second
// left at zero. "USB" gives 4 + 4 + 4 = 12 bytes.
Bytes BbsNode(uint16_t DeviceType, const std::string &Description) {
  Bytes Payload;
  Put16(Payload, DeviceType);
  Put16(Payload, 0);
  Payload.insert(Payload.end(), Description.begin(), Description.end());
  Payload.push_back(0);
  return Node(BBS_DEVICE_PATH, BBS_BBS_DP, Payload);
}

// The parameter Node hides the function Node in here, so it must be a finished node, header
// included.
Bytes PciDevicePath(uint8_t Device, const Bytes &Node) { return Path({PciRootNode(), PciNode(Device, 0), Node}); }

namespace {
// Tag is the only byte that differs between these partitions, so callers need distinct tags to get
// distinct signatures.
Bytes FirstPartition(uint8_t Tag) { return HardDriveNode(1, 1, {0x55, 0xAA, Tag, 0x19}); }
}  // namespace

Bytes UsbStickVolumePath(uint8_t Port) {
  return Path({PciRootNode(), PciNode(0x14, 0), UsbNode(Port), FirstPartition(Port)});
}

Bytes UsbOpticalVolumePath(uint8_t Port) {
  return Path({PciRootNode(), PciNode(0x14, 0), UsbNode(Port), CdromNode(0)});
}

// Adding 0x80 keeps the signatures apart from those of USB sticks, which use the bare port: SATA
// port 2 gets 0x82, USB port 2 gets 0x02. This holds while both port numbers are below 0x80, as
// the tag is cut to one byte.
Bytes SataDiskVolumePath(uint16_t Port) {
  return Path({PciRootNode(), PciNode(0x11, 0), SataNode(Port), FirstPartition((uint8_t)(0x80 + Port))});
}

}  // namespace host::paths
