#include "host/tables/Tables.h"

#include <cstring>

#include "host/bs/Events.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

constexpr UINT32 kFirmwareRevision = 0x00010000;

// Fills a table header the way the firmware publishes it; the CRC follows
// once the whole table is filled.
void InitHeader(EFI_TABLE_HEADER *Header, UINT64 Signature, UINT32 Size) {
  Header->Signature = Signature;
  Header->Revision = EFI_SPECIFICATION_REVISION;
  Header->HeaderSize = Size;
  Header->CRC32 = 0;
  Header->Reserved = 0;
}

// The CRC of a table as its header says: over HeaderSize bytes with the CRC
// field taken as zero.  A header that claims more than the table has is
// measured over the table only.
UINT32 TableCrc(const EFI_TABLE_HEADER *Header, size_t TableSize) {
  size_t Size = Header->HeaderSize < TableSize ? Header->HeaderSize : TableSize;
  std::vector<uint8_t> Copy((const uint8_t *)Header, (const uint8_t *)Header + Size);
  if (Size >= offsetof(EFI_TABLE_HEADER, CRC32) + sizeof(UINT32)) {
    std::memset(Copy.data() + offsetof(EFI_TABLE_HEADER, CRC32), 0, sizeof(UINT32));
  }
  return Crc32(Copy.data(), Copy.size());
}

bool SameGuid(const EFI_GUID &A, const EFI_GUID &B) { return std::memcmp(&A, &B, sizeof(EFI_GUID)) == 0; }

}  // namespace

// Builds the three tables: headers, the firmware vendor text kept here, the
// service pointers filled by the two service modules, an empty configuration
// table whose storage is reserved once so that its address never changes.
Tables::Tables(Firmware &Platform) : Platform_(Platform) {
  Config_.reserve(kMaxConfigurationTables);
  InitHeader(&System_.Hdr, EFI_SYSTEM_TABLE_SIGNATURE, sizeof(EFI_SYSTEM_TABLE));
  InitHeader(&Boot_.Hdr, EFI_BOOT_SERVICES_SIGNATURE, sizeof(EFI_BOOT_SERVICES));
  InitHeader(&Runtime_.Hdr, EFI_RUNTIME_SERVICES_SIGNATURE, sizeof(EFI_RUNTIME_SERVICES));
  System_.FirmwareVendor = Vendor_;
  System_.FirmwareRevision = kFirmwareRevision;
  System_.BootServices = &Boot_;
  System_.RuntimeServices = &Runtime_;
  System_.NumberOfTableEntries = 0;
  System_.ConfigurationTable = Config_.data();
  FillBootServices(&Boot_);
  FillRuntimeServices(&Runtime_);
  UpdateCrcs();
}

// InstallConfigurationTable: adds the entry for Guid, replaces its table when
// the GUID is present, or removes the entry when Table is NULL (the entries
// behind it move down).  Signals the event group named by the GUID, as the
// boot service does, so that drivers waiting for the table learn of it.
// EFI_INVALID_PARAMETER for a NULL GUID, EFI_NOT_FOUND removing a GUID that
// is absent, EFI_OUT_OF_RESOURCES when the table is full.
EFI_STATUS Tables::InstallConfigurationTable(const EFI_GUID *Guid, void *Table) {
  if (Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  size_t Index = 0;
  while (Index < Config_.size() && !SameGuid(Config_[Index].VendorGuid, *Guid)) {
    Index++;
  }
  bool Present = Index < Config_.size();
  if (Table == nullptr) {
    if (!Present) {
      return EFI_NOT_FOUND;
    }
    Config_.erase(Config_.begin() + (ptrdiff_t)Index);
  } else if (Present) {
    Config_[Index].VendorTable = Table;
  } else {
    if (Config_.size() >= kMaxConfigurationTables) {
      return EFI_OUT_OF_RESOURCES;
    }
    Config_.push_back(EFI_CONFIGURATION_TABLE{*Guid, Table});
  }
  System_.ConfigurationTable = Config_.data();
  System_.NumberOfTableEntries = Config_.size();
  UpdateCrcs();
  Platform_.events().SignalGroup(*Guid);
  return EFI_SUCCESS;
}

void *Tables::FindConfigurationTable(const EFI_GUID &Guid) const {
  for (const EFI_CONFIGURATION_TABLE &Entry : Config_) {
    if (SameGuid(Entry.VendorGuid, Guid)) {
      return Entry.VendorTable;
    }
  }
  return nullptr;
}

void Tables::SetConsoleIn(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn) {
  System_.ConsoleInHandle = Handle;
  System_.ConIn = ConIn;
  UpdateCrcs();
}

void Tables::SetConsoleOut(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConOut) {
  System_.ConsoleOutHandle = Handle;
  System_.ConOut = ConOut;
  UpdateCrcs();
}

void Tables::SetStandardError(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *StdErr) {
  System_.StandardErrorHandle = Handle;
  System_.StdErr = StdErr;
  UpdateCrcs();
}

void Tables::UpdateCrcs() {
  Boot_.Hdr.CRC32 = TableCrc(&Boot_.Hdr, sizeof(Boot_));
  Runtime_.Hdr.CRC32 = TableCrc(&Runtime_.Hdr, sizeof(Runtime_));
  System_.Hdr.CRC32 = TableCrc(&System_.Hdr, sizeof(System_));
}

bool Tables::CrcsValid() const {
  return Boot_.Hdr.CRC32 == TableCrc(&Boot_.Hdr, sizeof(Boot_)) &&
         Runtime_.Hdr.CRC32 == TableCrc(&Runtime_.Hdr, sizeof(Runtime_)) &&
         System_.Hdr.CRC32 == TableCrc(&System_.Hdr, sizeof(System_));
}

namespace {

// The reflected table of the IEEE polynomial, built once at compile time.
struct Crc32Table {
  UINT32 Entry[256];
  constexpr Crc32Table() : Entry() {
    for (UINT32 Byte = 0; Byte < 256; Byte++) {
      UINT32 Crc = Byte;
      for (int Bit = 0; Bit < 8; Bit++) {
        Crc = (Crc & 1) != 0 ? (Crc >> 1) ^ 0xEDB88320U : Crc >> 1;
      }
      Entry[Byte] = Crc;
    }
  }
};
constexpr Crc32Table kCrc32Table;

}  // namespace

UINT32 Crc32(const void *Data, size_t Size) {
  const uint8_t *Bytes = (const uint8_t *)Data;
  UINT32 Crc = 0xFFFFFFFFU;
  for (size_t Index = 0; Index < Size; Index++) {
    Crc = kCrc32Table.Entry[(Crc ^ Bytes[Index]) & 0xFF] ^ (Crc >> 8);
  }
  return Crc ^ 0xFFFFFFFFU;
}

}  // namespace host
