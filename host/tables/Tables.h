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

  // The runtime services' high monotonic count: each call answers the next.
  UINT32 NextHighMonotonicCount() { return ++HighMonotonicCount_; }

  // The configuration table never moves: it holds at most this many entries.
  static constexpr size_t kMaxConfigurationTables = 64;

 private:
  EFI_SYSTEM_TABLE System_{};
  EFI_BOOT_SERVICES Boot_{};
  EFI_RUNTIME_SERVICES Runtime_{};
  std::vector<EFI_CONFIGURATION_TABLE> Config_;
  Firmware &Platform_;
  CHAR16 Vendor_[16] = u"Host Platform";
  UINT32 HighMonotonicCount_ = 0;
};

// Fills the service tables with the host's EFIAPI services.
void FillBootServices(EFI_BOOT_SERVICES *Table);
void FillRuntimeServices(EFI_RUNTIME_SERVICES *Table);

// IEEE 802.3 CRC-32, as CalculateCrc32 computes it.
UINT32 Crc32(const void *Data, size_t Size);

}  // namespace host
