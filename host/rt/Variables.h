// NVRAM: variables by name and vendor GUID with their attributes.
// Non-volatile variables can be kept in a file, so that a run can "reboot"
// with the NVRAM it wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Uefi.h"

namespace host {

struct VariableKey {
  std::u16string Name;
  EFI_GUID Guid;
  bool operator<(const VariableKey &Other) const;
  bool operator==(const VariableKey &Other) const;
};

struct VariableKeyHash {
  size_t operator()(const VariableKey &Key) const;
};

struct VariableValue {
  UINT32 Attributes;
  std::vector<uint8_t> Data;
};

class Variables {
 public:
  explicit Variables(const std::string &PersistFile);

  // Runtime services.
  EFI_STATUS Get(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, void *Data);
  EFI_STATUS GetNextName(UINTN *NameSize, CHAR16 *Name, EFI_GUID *Guid);
  EFI_STATUS Set(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 Attributes, UINTN DataSize, const void *Data);
  EFI_STATUS QueryInfo(UINT32 Attributes, UINT64 *MaxStorage, UINT64 *Remaining, UINT64 *MaxSize);

  // Host side: direct access for boards and tests.  Put stores without the
  // service's checks and is not counted among the writes.
  void Put(const std::u16string &Name, const EFI_GUID &Guid, UINT32 Attributes, const std::vector<uint8_t> &Data);
  bool Read(const std::u16string &Name, const EFI_GUID &Guid, std::vector<uint8_t> *Data,
            UINT32 *Attributes = nullptr) const;
  bool Has(const std::u16string &Name, const EFI_GUID &Guid) const;
  void Remove(const std::u16string &Name, const EFI_GUID &Guid);
  const std::map<VariableKey, VariableValue> &All() const { return Store_; }
  // SetVariable calls that changed something, for "wrote exactly these".
  const std::vector<VariableKey> &Writes() const { return Writes_; }
  void ClearWrites() { Writes_.clear(); }

  // Authenticated writes (the two authenticated-write attributes) are refused
  // with EFI_SECURITY_VIOLATION: the host checks no signatures.  A variable
  // marked here is written (and deleted) without a check, its data kept as
  // given.
  void AllowUnauthenticated(const std::u16string &Name, const EFI_GUID &Guid);

  // Bytes each store (non-volatile, volatile) can hold: names with their
  // terminator plus data.
  void SetCapacity(UINT64 Bytes) { Capacity_ = Bytes; }
  UINT64 Capacity() const { return Capacity_; }
  UINT64 Used(bool NonVolatile) const;

  // Persistence: the file holds the non-volatile variables only.  Load
  // replaces the store with the file's contents; a file that is missing
  // answers false quietly, one that is corrupt or truncated is refused whole
  // (a message on stderr) and leaves the store empty.  Save writes a new file
  // beside the old one and renames it over, so that a crash keeps either.
  bool Load();
  bool Save() const;
  // Drops volatile variables, as a reboot does.
  void Reboot();

 private:
  using Entry = std::map<VariableKey, VariableValue>::iterator;
  Entry Find(const VariableKey &Key);
  void Account(const VariableKey &Key, const VariableValue &Value, bool Add);
  void Store(const VariableKey &Key, VariableValue &&Value);
  void Erase(Entry It);
  void Reindex();

  // The store in the order GetNextName walks, and an index into it, so that
  // no look-up or write walks the store (as a real variable service).
  std::map<VariableKey, VariableValue> Store_;
  std::unordered_map<VariableKey, Entry, VariableKeyHash> Index_;
  UINT64 Used_[2] = {0, 0};  // volatile, non-volatile
  std::vector<VariableKey> Writes_;
  std::vector<VariableKey> Unauthenticated_;
  std::string PersistFile_;
  UINT64 Capacity_ = 256 * 1024;
};

}  // namespace host
