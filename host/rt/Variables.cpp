#include "host/rt/Variables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/tables/Tables.h"

namespace host {

namespace {

constexpr UINT32 kKnownAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                    EFI_VARIABLE_RUNTIME_ACCESS | EFI_VARIABLE_HARDWARE_ERROR_RECORD |
                                    EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS |
                                    EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS | EFI_VARIABLE_APPEND_WRITE;
constexpr UINT32 kAuthenticatedAttributes =
    EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS;

// The NVRAM file: "HNVS", version, variable count, the variables, and a
// CRC-32 of everything before it.  Each variable: attributes, vendor GUID,
// name length in characters (no terminator), data size, the name in UCS-2,
// the data.  All numbers little-endian.
constexpr char kFileMagic[4] = {'H', 'N', 'V', 'S'};
constexpr UINT32 kFileVersion = 1;
constexpr size_t kFileHeaderSize = 12;

bool SameGuid(const EFI_GUID &A, const EFI_GUID &B) { return std::memcmp(&A, &B, sizeof(EFI_GUID)) == 0; }

// Bytes a variable takes in its store: the name with its terminator and the
// data.
UINT64 Footprint(const std::u16string &Name, UINT64 DataSize) { return (Name.size() + 1) * 2 + DataSize; }

// Attribute rules shared by SetVariable and the file loader: only known bits,
// and runtime access only together with boot-service access.
bool AttributesValid(UINT32 Attributes) {
  if ((Attributes & ~kKnownAttributes) != 0) {
    return false;
  }
  return (Attributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0 || (Attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS) != 0;
}

void PutU32(std::vector<uint8_t> &Out, UINT32 Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Out.push_back((uint8_t)(Value >> Shift));
  }
}

// Reads the file image front to back; every read is checked against the
// bytes that remain.
struct FileReader {
  const uint8_t *Data;
  size_t Size;
  size_t Offset = 0;

  bool Take(size_t Count, const uint8_t **Bytes) {
    if (Count > Size - Offset) {
      return false;
    }
    *Bytes = Data + Offset;
    Offset += Count;
    return true;
  }
  bool U32(UINT32 *Value) {
    const uint8_t *Bytes;
    if (!Take(4, &Bytes)) {
      return false;
    }
    *Value = (UINT32)Bytes[0] | (UINT32)Bytes[1] << 8 | (UINT32)Bytes[2] << 16 | (UINT32)Bytes[3] << 24;
    return true;
  }
};

bool ReadWholeFile(const std::string &Path, std::vector<uint8_t> *Bytes, bool *Missing) {
  *Missing = false;
  std::FILE *File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) {
    *Missing = true;
    return false;
  }
  uint8_t Chunk[4096];
  size_t Count;
  while ((Count = std::fread(Chunk, 1, sizeof(Chunk), File)) > 0) {
    Bytes->insert(Bytes->end(), Chunk, Chunk + Count);
  }
  bool Ok = std::ferror(File) == 0;
  std::fclose(File);
  return Ok;
}

// Parses a file image into Store; answers the reason when it is refused.
const char *ParseFile(const std::vector<uint8_t> &Bytes, std::map<VariableKey, VariableValue> *Store) {
  if (Bytes.size() < kFileHeaderSize + 4) {
    return "truncated";
  }
  if (std::memcmp(Bytes.data(), kFileMagic, sizeof(kFileMagic)) != 0) {
    return "not an NVRAM file";
  }
  size_t Body = Bytes.size() - 4;
  FileReader Crc{Bytes.data() + Body, 4};
  UINT32 StoredCrc;
  Crc.U32(&StoredCrc);
  if (StoredCrc != Crc32(Bytes.data(), Body)) {
    return "checksum mismatch (corrupt or truncated)";
  }
  FileReader In{Bytes.data(), Body, sizeof(kFileMagic)};
  UINT32 Version, Count;
  In.U32(&Version);
  In.U32(&Count);
  if (Version != kFileVersion) {
    return "unknown version";
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    UINT32 Attributes, NameChars, DataSize;
    const uint8_t *Guid, *Name, *Data;
    if (!In.U32(&Attributes) || !In.Take(sizeof(EFI_GUID), &Guid) || !In.U32(&NameChars) || !In.U32(&DataSize)) {
      return "truncated variable header";
    }
    if (!AttributesValid(Attributes) || (Attributes & EFI_VARIABLE_NON_VOLATILE) == 0 ||
        (Attributes & EFI_VARIABLE_APPEND_WRITE) != 0) {
      return "invalid attributes";
    }
    if (NameChars == 0 || DataSize == 0) {
      return "empty name or data";
    }
    if (!In.Take((size_t)NameChars * 2, &Name) || !In.Take(DataSize, &Data)) {
      return "truncated variable";
    }
    VariableKey Key;
    std::memcpy(&Key.Guid, Guid, sizeof(EFI_GUID));
    for (UINT32 Char = 0; Char < NameChars; Char++) {
      char16_t Value = (char16_t)(Name[Char * 2] | Name[Char * 2 + 1] << 8);
      if (Value == 0) {
        return "terminator inside a name";
      }
      Key.Name.push_back(Value);
    }
    if (Store->count(Key) != 0) {
      return "duplicate variable";
    }
    (*Store)[Key] = VariableValue{Attributes, std::vector<uint8_t>(Data, Data + DataSize)};
  }
  if (In.Offset != Body) {
    return "bytes after the last variable";
  }
  return nullptr;
}

}  // namespace

bool VariableKey::operator<(const VariableKey &Other) const {
  if (Name != Other.Name) {
    return Name < Other.Name;
  }
  return std::memcmp(&Guid, &Other.Guid, sizeof(EFI_GUID)) < 0;
}

bool VariableKey::operator==(const VariableKey &Other) const {
  return Name == Other.Name && SameGuid(Guid, Other.Guid);
}

size_t VariableKeyHash::operator()(const VariableKey &Key) const {
  uint64_t Hash = 14695981039346656037ull;
  auto Mix = [&Hash](const void *Bytes, size_t Size) {
    for (size_t Index = 0; Index < Size; Index++) {
      Hash = (Hash ^ ((const uint8_t *)Bytes)[Index]) * 1099511628211ull;
    }
  };
  Mix(Key.Name.data(), Key.Name.size() * sizeof(char16_t));
  Mix(&Key.Guid, sizeof(EFI_GUID));
  return (size_t)Hash;
}

Variables::Entry Variables::Find(const VariableKey &Key) {
  auto It = Index_.find(Key);
  return It == Index_.end() ? Store_.end() : It->second;
}

Variables::Variables(const std::string &PersistFile) : PersistFile_(PersistFile) {}

// GetVariable: copies the data of the variable Name/Guid to Data.
// Attributes (optional) receives its attributes, also with
// EFI_BUFFER_TOO_SMALL.  *DataSize is the buffer's size in and the data's
// size out.  EFI_INVALID_PARAMETER for a NULL name, GUID or size, or a NULL
// buffer whose size would have been enough; EFI_NOT_FOUND; EFI_BUFFER_TOO_SMALL
// with the needed size in *DataSize.
EFI_STATUS Variables::Get(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, void *Data) {
  if (Name == nullptr || Guid == nullptr || DataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto It = Find(VariableKey{Name, *Guid});
  if (It == Store_.end()) {
    return EFI_NOT_FOUND;
  }
  const VariableValue &Value = It->second;
  if (*DataSize < Value.Data.size()) {
    *DataSize = Value.Data.size();
    if (Attributes != nullptr) {
      *Attributes = Value.Attributes;
    }
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Data == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::memcpy(Data, Value.Data.data(), Value.Data.size());
  *DataSize = Value.Data.size();
  if (Attributes != nullptr) {
    *Attributes = Value.Attributes;
  }
  return EFI_SUCCESS;
}

// GetNextVariableName: with an empty Name the first variable, otherwise the
// one after Name/Guid, in the store's order.  *NameSize is the buffer's size
// in bytes in and the name's size (terminator included) out.
// EFI_INVALID_PARAMETER for NULL arguments, a Name not terminated within
// *NameSize bytes, or a Name/Guid that is not a variable; EFI_NOT_FOUND after
// the last; EFI_BUFFER_TOO_SMALL with the needed size (Name and Guid kept).
EFI_STATUS Variables::GetNextName(UINTN *NameSize, CHAR16 *Name, EFI_GUID *Guid) {
  if (NameSize == nullptr || Name == nullptr || Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Chars = *NameSize / sizeof(CHAR16);
  UINTN Length = 0;
  while (Length < Chars && Name[Length] != 0) {
    Length++;
  }
  if (Length == Chars) {
    return EFI_INVALID_PARAMETER;
  }
  auto It = Store_.begin();
  if (Length != 0) {
    It = Find(VariableKey{std::u16string(Name, Length), *Guid});
    if (It == Store_.end()) {
      return EFI_INVALID_PARAMETER;
    }
    ++It;
  }
  if (It == Store_.end()) {
    return EFI_NOT_FOUND;
  }
  const std::u16string &Next = It->first.Name;
  UINTN Needed = (Next.size() + 1) * sizeof(CHAR16);
  if (*NameSize < Needed) {
    *NameSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Name, Next.c_str(), Needed);
  *Guid = It->first.Guid;
  *NameSize = Needed;
  return EFI_SUCCESS;
}

// SetVariable: creates, replaces, appends to (EFI_VARIABLE_APPEND_WRITE) or
// deletes (DataSize 0 without append, or Attributes 0) the variable.
// EFI_INVALID_PARAMETER for a NULL or empty name, a NULL GUID, NULL data with
// a size, unknown attribute bits, runtime access without boot-service access,
// or attributes that differ from the existing variable's; EFI_NOT_FOUND
// deleting a missing variable; EFI_SECURITY_VIOLATION for an authenticated
// write (see AllowUnauthenticated); EFI_OUT_OF_RESOURCES when the store is
// full.  The data the variable already holds, written again, changes nothing
// and succeeds even in a full store.  Calls that change the store are
// recorded in Writes.
EFI_STATUS Variables::Set(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 Attributes, UINTN DataSize,
                          const void *Data) {
  if (Name == nullptr || Guid == nullptr || Name[0] == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (DataSize != 0 && Data == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!AttributesValid(Attributes)) {
    return EFI_INVALID_PARAMETER;
  }
  bool Append = (Attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
  UINT32 Kind = Attributes & ~EFI_VARIABLE_APPEND_WRITE;
  VariableKey Key{Name, *Guid};
  auto It = Find(Key);
  bool Exists = It != Store_.end();

  UINT32 Existing = Exists ? It->second.Attributes : 0;
  if (((Kind | Existing) & kAuthenticatedAttributes) != 0 &&
      std::find_if(Unauthenticated_.begin(), Unauthenticated_.end(), [&](const VariableKey &Marked) {
        return Marked.Name == Key.Name && SameGuid(Marked.Guid, Key.Guid);
      }) == Unauthenticated_.end()) {
    return EFI_SECURITY_VIOLATION;
  }

  if (Attributes == 0 || (DataSize == 0 && !Append)) {
    if (!Exists) {
      return EFI_NOT_FOUND;
    }
    if (Kind != 0 && Kind != Existing) {
      return EFI_INVALID_PARAMETER;
    }
    Erase(It);
    Writes_.push_back(Key);
    return EFI_SUCCESS;
  }
  if (Kind == 0 || (Exists && Kind != Existing)) {
    return EFI_INVALID_PARAMETER;
  }
  if (DataSize == 0) {
    return EFI_SUCCESS;  // appending nothing changes nothing
  }
  const uint8_t *Bytes = (const uint8_t *)Data;
  if (Exists && !Append && It->second.Data.size() == DataSize && std::memcmp(It->second.Data.data(), Bytes, DataSize) == 0) {
    return EFI_SUCCESS;  // the same data again: nothing is written
  }

  bool NonVolatile = (Kind & EFI_VARIABLE_NON_VOLATILE) != 0;
  UINT64 Kept = Exists && Append ? It->second.Data.size() : 0;
  UINT64 Released = Exists ? Footprint(Key.Name, It->second.Data.size()) : 0;
  UINT64 Others = Used(NonVolatile) - Released;
  if (DataSize > Capacity_ || Others + Footprint(Key.Name, Kept + DataSize) > Capacity_) {
    return EFI_OUT_OF_RESOURCES;
  }

  std::vector<uint8_t> NewData;
  if (Kept != 0) {
    NewData = It->second.Data;
  }
  NewData.insert(NewData.end(), Bytes, Bytes + DataSize);
  Store(Key, VariableValue{Kind, std::move(NewData)});
  Writes_.push_back(Key);
  return EFI_SUCCESS;
}

// QueryVariableInfo for the store that Attributes selects (non-volatile or
// volatile): its capacity, what remains, and the largest variable it takes.
// EFI_INVALID_PARAMETER for NULL outputs, no attributes, or attributes that
// SetVariable would refuse.
EFI_STATUS Variables::QueryInfo(UINT32 Attributes, UINT64 *MaxStorage, UINT64 *Remaining, UINT64 *MaxSize) {
  if (MaxStorage == nullptr || Remaining == nullptr || MaxSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Attributes & ~EFI_VARIABLE_APPEND_WRITE) == 0 || !AttributesValid(Attributes)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 Used = this->Used((Attributes & EFI_VARIABLE_NON_VOLATILE) != 0);
  *MaxStorage = Capacity_;
  *Remaining = Used < Capacity_ ? Capacity_ - Used : 0;
  *MaxSize = Capacity_;
  return EFI_SUCCESS;
}

UINT64 Variables::Used(bool NonVolatile) const { return Used_[NonVolatile ? 1 : 0]; }

// The running totals of Used follow every change of the store, so that a
// write never walks the store.
void Variables::Account(const VariableKey &Key, const VariableValue &Value, bool Add) {
  UINT64 &Total = Used_[(Value.Attributes & EFI_VARIABLE_NON_VOLATILE) != 0 ? 1 : 0];
  UINT64 Bytes = Footprint(Key.Name, Value.Data.size());
  Total = Add ? Total + Bytes : Total - Bytes;
}

void Variables::Store(const VariableKey &Key, VariableValue &&Value) {
  Entry It = Find(Key);
  if (It != Store_.end()) {
    Account(It->first, It->second, false);
    It->second = std::move(Value);
  } else {
    It = Store_.emplace(Key, std::move(Value)).first;
    Index_.emplace(Key, It);
  }
  Account(It->first, It->second, true);
}

void Variables::Erase(Entry It) {
  Account(It->first, It->second, false);
  Index_.erase(It->first);
  Store_.erase(It);
}

// After the store changed as a whole (loaded, rebooted).
void Variables::Reindex() {
  Used_[0] = Used_[1] = 0;
  Index_.clear();
  for (Entry It = Store_.begin(); It != Store_.end(); ++It) {
    Index_.emplace(It->first, It);
    Account(It->first, It->second, true);
  }
}

void Variables::Put(const std::u16string &Name, const EFI_GUID &Guid, UINT32 Attributes,
                    const std::vector<uint8_t> &Data) {
  Store(VariableKey{Name, Guid}, VariableValue{Attributes, Data});
}

bool Variables::Read(const std::u16string &Name, const EFI_GUID &Guid, std::vector<uint8_t> *Data,
                     UINT32 *Attributes) const {
  auto It = Index_.find(VariableKey{Name, Guid});
  if (It == Index_.end()) {
    return false;
  }
  const VariableValue &Value = It->second->second;
  if (Data != nullptr) {
    *Data = Value.Data;
  }
  if (Attributes != nullptr) {
    *Attributes = Value.Attributes;
  }
  return true;
}

bool Variables::Has(const std::u16string &Name, const EFI_GUID &Guid) const {
  return Index_.count(VariableKey{Name, Guid}) != 0;
}

void Variables::Remove(const std::u16string &Name, const EFI_GUID &Guid) {
  auto It = Find(VariableKey{Name, Guid});
  if (It != Store_.end()) {
    Erase(It);
  }
}

void Variables::AllowUnauthenticated(const std::u16string &Name, const EFI_GUID &Guid) {
  Unauthenticated_.push_back(VariableKey{Name, Guid});
}

bool Variables::Load() {
  Store_.clear();
  Reindex();
  if (PersistFile_.empty()) {
    return false;
  }
  std::vector<uint8_t> Bytes;
  bool Missing;
  if (!ReadWholeFile(PersistFile_, &Bytes, &Missing)) {
    if (!Missing) {
      std::fprintf(stderr, "host: NVRAM file %s cannot be read\n", PersistFile_.c_str());
    }
    return false;
  }
  std::map<VariableKey, VariableValue> Loaded;
  const char *Refusal = ParseFile(Bytes, &Loaded);
  if (Refusal != nullptr) {
    std::fprintf(stderr, "host: NVRAM file %s refused: %s; starting with empty NVRAM\n", PersistFile_.c_str(), Refusal);
    return false;
  }
  Store_ = std::move(Loaded);
  Reindex();
  return true;
}

bool Variables::Save() const {
  if (PersistFile_.empty()) {
    return false;
  }
  std::vector<uint8_t> Out(kFileMagic, kFileMagic + sizeof(kFileMagic));
  PutU32(Out, kFileVersion);
  size_t CountOffset = Out.size();
  PutU32(Out, 0);
  UINT32 Count = 0;
  for (const auto &Entry : Store_) {
    const VariableValue &Value = Entry.second;
    if ((Value.Attributes & EFI_VARIABLE_NON_VOLATILE) == 0 || Value.Data.empty() || Entry.first.Name.empty()) {
      continue;
    }
    PutU32(Out, Value.Attributes);
    const uint8_t *Guid = (const uint8_t *)&Entry.first.Guid;
    Out.insert(Out.end(), Guid, Guid + sizeof(EFI_GUID));
    PutU32(Out, (UINT32)Entry.first.Name.size());
    PutU32(Out, (UINT32)Value.Data.size());
    for (char16_t Char : Entry.first.Name) {
      Out.push_back((uint8_t)Char);
      Out.push_back((uint8_t)(Char >> 8));
    }
    Out.insert(Out.end(), Value.Data.begin(), Value.Data.end());
    Count++;
  }
  for (int Byte = 0; Byte < 4; Byte++) {
    Out[CountOffset + Byte] = (uint8_t)(Count >> (8 * Byte));
  }
  PutU32(Out, Crc32(Out.data(), Out.size()));

  std::string Temporary = PersistFile_ + ".tmp";
  std::FILE *File = std::fopen(Temporary.c_str(), "wb");
  bool Ok = File != nullptr;
  if (Ok) {
    Ok = std::fwrite(Out.data(), 1, Out.size(), File) == Out.size();
    Ok = std::fclose(File) == 0 && Ok;
  }
  if (Ok) {
    Ok = std::rename(Temporary.c_str(), PersistFile_.c_str()) == 0;
  }
  if (!Ok) {
    std::fprintf(stderr, "host: NVRAM file %s cannot be written\n", PersistFile_.c_str());
    std::remove(Temporary.c_str());
  }
  return Ok;
}

void Variables::Reboot() {
  for (auto It = Store_.begin(); It != Store_.end();) {
    if ((It->second.Attributes & EFI_VARIABLE_NON_VOLATILE) == 0) {
      It = Store_.erase(It);
    } else {
      ++It;
    }
  }
  Reindex();
}

}  // namespace host
