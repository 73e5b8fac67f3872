// Device-path builders for the simulated platform's devices and for tests:
// nodes as bytes, joined into paths that end in the end node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host::paths {

using Bytes = std::vector<uint8_t>;

// A node of Type/SubType with Payload behind its header.
Bytes Node(uint8_t Type, uint8_t SubType, const Bytes &Payload);
Bytes EndNode();
Bytes EndInstanceNode();
// Nodes joined, then the end node.
Bytes Path(const std::vector<Bytes> &Nodes);
// A path's nodes followed by more nodes (Base's end node dropped).
Bytes Append(const Bytes &Base, const std::vector<Bytes> &Nodes);

Bytes PciRootNode();
Bytes PciNode(uint8_t Device, uint8_t Function);
Bytes AtapiNode(uint8_t PrimarySecondary, uint8_t SlaveMaster, uint16_t Lun = 0);
Bytes ScsiNode(uint16_t Pun, uint16_t Lun);
Bytes UsbNode(uint8_t ParentPort, uint8_t Interface = 0);
Bytes SataNode(uint16_t Port, uint16_t Multiplier = 0xFFFF, uint16_t Lun = 0);
Bytes UsbClassNode(uint16_t Vendor, uint16_t Product, uint8_t Class, uint8_t SubClass, uint8_t Protocol);
Bytes UsbWwidNode(uint16_t Interface, uint16_t Vendor, uint16_t Product, const std::u16string &Serial);
Bytes MacNode(const Bytes &Address, uint8_t IfType = 1);
Bytes VendorHwNode(const EFI_GUID &Guid);
Bytes HardDriveNode(uint32_t Partition, uint8_t SignatureType, const Bytes &Signature, uint64_t Start = 2048,
                    uint64_t Size = 0x100000, uint8_t MbrType = 2);
Bytes CdromNode(uint32_t Entry);
Bytes FileNode(const std::u16string &Name);
Bytes FvFileNode(const EFI_GUID &File);
Bytes BbsNode(uint16_t DeviceType, const std::string &Description = "");

// PciRoot/Pci(Device, 0)/Node.
Bytes PciDevicePath(uint8_t Device, const Bytes &Node);

// Volumes as the board's controllers publish them: a partition of a USB
// stick on the USB controller (PciRoot/Pci(0x14,0)/USB(Port,0)/HD(1,...)), a
// USB optical drive's disc (.../USB(Port,0)/CDROM(0)) and a partition of a
// SATA disk (PciRoot/Pci(0x11,0)/Sata(Port,0xFFFF,0)/HD(1,...)).
Bytes UsbStickVolumePath(uint8_t Port);
Bytes UsbOpticalVolumePath(uint8_t Port);
Bytes SataDiskVolumePath(uint16_t Port);

}  // namespace host::paths
