// The platform's ACPI table service: EFI_ACPI_TABLE_PROTOCOL on a handle of
// its own, keeping a copy of every table installed under a new key, and a
// record of the calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/AcpiTable.h"

namespace host {

class Firmware;

class AcpiTableDevice {
 public:
  explicit AcpiTableDevice(Firmware &Platform);
  ~AcpiTableDevice();
  AcpiTableDevice(const AcpiTableDevice &) = delete;
  AcpiTableDevice &operator=(const AcpiTableDevice &) = delete;

  void Install();
  void Uninstall();
  EFI_ACPI_TABLE_PROTOCOL *Protocol() { return &Interface_.Protocol; }

  // The protocol's services.  Install keeps a copy of the table as given
  // (its length field must match the size); keys start at 1.
  EFI_STATUS InstallTable(const VOID *Buffer, UINTN Size, UINTN *Key);
  EFI_STATUS UninstallTable(UINTN Key);

  // Inspection: the tables installed now, by key; those with a signature.
  const std::map<UINTN, std::vector<uint8_t>> &Tables() const { return Tables_; }
  std::vector<std::vector<uint8_t>> WithSignature(const std::string &Signature) const;
  int InstallCalls() const { return InstallCalls_; }
  int UninstallCalls() const { return UninstallCalls_; }
  // The sum of a table's bytes is 0 (mod 256).
  static bool ChecksumValid(const std::vector<uint8_t> &Table);

  struct Interface {
    EFI_ACPI_TABLE_PROTOCOL Protocol;
    AcpiTableDevice *Owner;
  };

 private:
  Firmware &Platform_;
  Interface Interface_{};
  EFI_HANDLE Handle_ = nullptr;
  std::map<UINTN, std::vector<uint8_t>> Tables_;
  UINTN NextKey_ = 1;
  int InstallCalls_ = 0;
  int UninstallCalls_ = 0;
};

}  // namespace host
