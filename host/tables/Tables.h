// The system table, the boot- and runtime-services tables and the
// configuration table.  Table header CRCs are kept right after every change.
#pragma once

#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

class Tables {
 public:
  explicit Tables(Firmware &Platform);

  EFI_SYSTEM_TABLE *System() { return &System_; }
  EFI_BOOT_SERVICES *Boot() { return &Boot_; }
  EFI_RUNTIME_SERVICES *Runtime() { return &Runtime_; }

  // InstallConfigurationTable: add, replace, or (Table NULL) remove.
  EFI_STATUS InstallConfigurationTable(const EFI_GUID *Guid, void *Table);
  void *FindConfigurationTable(const EFI_GUID &Guid) const;

  // Console fields of the system table.
  void SetConsoleIn(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn);
  void SetConsoleOut(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConOut);
  void SetStandardError(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *StdErr);

  // Recomputes the header CRC of the three tables.
  void UpdateCrcs();
  bool CrcsValid() const;

 private:
  EFI_SYSTEM_TABLE System_{};
  EFI_BOOT_SERVICES Boot_{};
  EFI_RUNTIME_SERVICES Runtime_{};
  std::vector<EFI_CONFIGURATION_TABLE> Config_;
  Firmware &Platform_;
};

// Fills the service tables with the host's EFIAPI services.
void FillBootServices(EFI_BOOT_SERVICES *Table);
void FillRuntimeServices(EFI_RUNTIME_SERVICES *Table);

// IEEE 802.3 CRC-32, as CalculateCrc32 computes it.
UINT32 Crc32(const void *Data, size_t Size);

}  // namespace host
