/*
 * Serves the ACPI table protocol to firmware callers and keeps the installed tables in a map by
 * key. A call through the protocol enters a static function, which finds the device behind the
 * protocol pointer, gives the fault injector its chance to fail the call, and then runs the
 * device's method. Install publishes the protocol on a new handle; Uninstall, which the destructor
 * runs too, withdraws it.
 */
#include "host/acpi/AcpiTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

AcpiTableDevice *DeviceOf(EFI_ACPI_TABLE_PROTOCOL *This) {
  // The cast works only while Protocol stays the first member of Interface, so that both share one
  // address.
  return This == nullptr ? nullptr : ((AcpiTableDevice::Interface *)This)->Owner;
}

EFI_STATUS EFIAPI AcpiInstall(EFI_ACPI_TABLE_PROTOCOL *This, VOID *Buffer, UINTN Size, UINTN *Key) {
  AcpiTableDevice *Device = DeviceOf(This);
  EFI_STATUS Status;
  // An injected fault returns before the device is reached, so it is missing from InstallCalls.
  if (Firmware::Current().faults().Check("InstallAcpiTable", &Status)) {
    return Status;
  }
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->InstallTable(Buffer, Size, Key);
}

EFI_STATUS EFIAPI AcpiUninstall(EFI_ACPI_TABLE_PROTOCOL *This, UINTN Key) {
  AcpiTableDevice *Device = DeviceOf(This);
  EFI_STATUS Status;
  if (Firmware::Current().faults().Check("UninstallAcpiTable", &Status)) {
    return Status;
  }
  return Device == nullptr ? EFI_INVALID_PARAMETER : Device->UninstallTable(Key);
}

}  // namespace

AcpiTableDevice::AcpiTableDevice(Firmware &Platform) : Platform_(Platform) {
  Interface_.Owner = this;
  Interface_.Protocol.InstallAcpiTable = AcpiInstall;
  Interface_.Protocol.UninstallAcpiTable = AcpiUninstall;
}

AcpiTableDevice::~AcpiTableDevice() { Uninstall(); }

void AcpiTableDevice::Install() {
  if (Handle_ != nullptr) {
    return;
  }
  EFI_STATUS Status = Platform_.protocols().Install(&Handle_, &gEfiAcpiTableProtocolGuid, &Interface_.Protocol);
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the ACPI table protocol could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

void AcpiTableDevice::Uninstall() {
  // With the firmware object already gone there is no protocol database to call, and only the
  // handle is cleared.
  if (Handle_ != nullptr && Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gEfiAcpiTableProtocolGuid, &Interface_.Protocol);
  }
  Handle_ = nullptr;
}

// EFI_INVALID_PARAMETER for a missing buffer or key, a table shorter than
// its header or one whose length field differs from the size.
EFI_STATUS AcpiTableDevice::InstallTable(const VOID *Buffer, UINTN Size, UINTN *Key) {
  // Counted before the checks, so rejected calls are included.
  InstallCalls_++;
  if (Buffer == nullptr || Key == nullptr || Size < 36) {
    return EFI_INVALID_PARAMETER;
  }
  uint32_t Length;
  // The length field is the 32-bit value at byte 4 of the table header; memcpy reads it from a
  // buffer of any alignment.
  std::memcpy(&Length, (const uint8_t *)Buffer + 4, sizeof(Length));
  if (Length != Size) {
    return EFI_INVALID_PARAMETER;
  }
  *Key = NextKey_++;
  Tables_[*Key].assign((const uint8_t *)Buffer, (const uint8_t *)Buffer + Size);
  return EFI_SUCCESS;
}

EFI_STATUS AcpiTableDevice::UninstallTable(UINTN Key) {
  UninstallCalls_++;
  return Tables_.erase(Key) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

std::vector<std::vector<uint8_t>> AcpiTableDevice::WithSignature(const std::string &Signature) const {
  std::vector<std::vector<uint8_t>> Found;
  for (const auto &Entry : Tables_) {
    // Four bytes are always there to compare, as InstallTable refuses tables under 36.
    if (Signature.size() == 4 && std::memcmp(Entry.second.data(), Signature.data(), 4) == 0) {
      Found.push_back(Entry.second);
    }
  }
  return Found;
}

bool AcpiTableDevice::ChecksumValid(const std::vector<uint8_t> &Table) {
  // For example, bytes 200 and 56 add up to 256 and pass; an empty table passes too.
  unsigned Sum = 0;
  for (uint8_t Byte : Table) {
    Sum += Byte;
  }
  return Sum % 256 == 0;
}

}  // namespace host
