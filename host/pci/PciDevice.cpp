/*
 * Puts a PCI I/O protocol and a device path on a new handle for as long as a PciDevice lives.
 * Calls arrive with only the protocol pointer, which PciDeviceAccess casts back to the enclosing
 * Interface to reach the owning object. Configuration reads look the function up in the hardware
 * model on each call, so later changes to the model are seen. The installed pointers lead into the
 * object itself.
 */
#include "host/pci/PciDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"
#include "protocol/DevicePath.h"

namespace host {

struct PciDeviceAccess {
  static EFI_STATUS EFIAPI GetLocation(EFI_PCI_IO_PROTOCOL *This, UINTN *Segment, UINTN *Bus, UINTN *Device,
                                       UINTN *Function) {
    if (This == nullptr || Segment == nullptr || Bus == nullptr || Device == nullptr || Function == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    // The cast holds only while Protocol is the first member of Interface.
    PciDevice *Owner = reinterpret_cast<PciDevice::Interface *>(This)->Owner;
    *Segment = 0;
    *Bus = Owner->Bus_;
    *Device = Owner->Device_;
    *Function = Owner->Function_;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI ReadConfig(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset,
                                      UINTN Count, VOID *Buffer) {
    if (This == nullptr || Buffer == nullptr || Width > EfiPciIoWidthUint64) {
      return EFI_INVALID_PARAMETER;
    }
    PciDevice *Owner = reinterpret_cast<PciDevice::Interface *>(This)->Owner;
    // Widths 0 to 3 mean 1, 2, 4 and 8 bytes.
    size_t Bytes = ((size_t)1 << Width) * Count;
    // Testing Offset first keeps the subtraction from wrapping. Four 32-bit reads (16 bytes) fit
    // at 0xFF0 but not at 0xFF4, where 12 bytes remain.
    if (Offset > 0x1000 || Bytes > 0x1000 - Offset) {
      return EFI_UNSUPPORTED;
    }
    Owner->ConfigReads_++;
    const uint8_t *Space = Owner->Platform_.hardware().PciConfig(Owner->Bus_, Owner->Device_, Owner->Function_);
    if (Space == nullptr) {
      std::memset(Buffer, 0xFF, Bytes);
    } else {
      std::memcpy(Buffer, Space + Offset, Bytes);
    }
    return EFI_SUCCESS;
  }
};

PciDevice::PciDevice(Firmware &Platform, std::vector<uint8_t> Path, uint8_t Bus, uint8_t Device, uint8_t Function)
    : Platform_(Platform), Path_(std::move(Path)), Bus_(Bus), Device_(Device), Function_(Function) {
  Interface_.Protocol.GetLocation = PciDeviceAccess::GetLocation;
  Interface_.Protocol.Pci.Read = PciDeviceAccess::ReadConfig;
  Interface_.Owner = this;
  if (EFI_ERROR(Platform_.protocols().InstallMultiple(
          &Handle_, {{&gEfiPciIoProtocolGuid, &Interface_.Protocol}, {&gEfiDevicePathProtocolGuid, Path_.data()}}))) {
    std::fprintf(stderr, "host: a PCI device could not be published\n");
    std::abort();
  }
}

PciDevice::~PciDevice() {
  // The firmware may be gone before the device is, and its protocol database with it.
  if (Firmware::Exists() && &Firmware::Current() == &Platform_) {
    Platform_.protocols().UninstallMultiple(
        Handle_, {{&gEfiPciIoProtocolGuid, &Interface_.Protocol}, {&gEfiDevicePathProtocolGuid, Path_.data()}});
  }
}

}  // namespace host
