// NVRAM: variables by name and vendor GUID with their attributes.
// Non-volatile variables can be kept in a file, so that a run can "reboot"
// with the NVRAM it wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

struct VariableKey {
  std::u16string Name;
  EFI_GUID Guid;
  bool operator<(const VariableKey &Other) const;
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

  // Host side: direct access for boards and tests.
  void Put(const std::u16string &Name, const EFI_GUID &Guid, UINT32 Attributes, const std::vector<uint8_t> &Data);
  bool Read(const std::u16string &Name, const EFI_GUID &Guid, std::vector<uint8_t> *Data,
            UINT32 *Attributes = nullptr) const;
  bool Has(const std::u16string &Name, const EFI_GUID &Guid) const;
  void Remove(const std::u16string &Name, const EFI_GUID &Guid);
  const std::map<VariableKey, VariableValue> &All() const { return Store_; }
  // SetVariable calls that changed something, for "wrote exactly these".
  const std::vector<VariableKey> &Writes() const { return Writes_; }
  void ClearWrites() { Writes_.clear(); }

  // Persistence: the file holds the non-volatile variables only.
  bool Load();
  bool Save() const;
  // Drops volatile variables, as a reboot does.
  void Reboot();

 private:
  std::map<VariableKey, VariableValue> Store_;
  std::vector<VariableKey> Writes_;
  std::string PersistFile_;
  UINT64 Capacity_ = 256 * 1024;
};

}  // namespace host
