/*
 * Serialises the setup data into one binary blob: a fixed header followed by aligned sections that
 * the header points to. WriteSetupDataBlob appends each section, remembers where it landed and
 * fills in the header's offsets at the end. The other functions prepare its input, such as the
 * engine's variable records, or supply the finished sample blob. SampleSetupDataBlob prefers a
 * file on the host and builds a small blob only when that gives no bytes.
 */
#include "host/board/SetupDataBlobWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "guid/EngineVariables.h"
#include "uefi/UefiSpec.h"

#ifndef SETUP_SAMPLE_BLOB_FILE
#define SETUP_SAMPLE_BLOB_FILE ""
#endif

namespace host {

const EFI_GUID kSetupDataBlobGuid = {0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};
const EFI_GUID kSampleMenuFormsetGuid = {
    0x2D6B3E41, 0x8C07, 0x4A9F, {0xB1, 0x52, 0x6E, 0x0D, 0x93, 0x47, 0xC8, 0x1A}};
const EFI_GUID kVariableSnapshotGuid = {
    0x6A3F12C8, 0x4B7D, 0x4E21, {0x9C, 0x05, 0xD8, 0x3A, 0x71, 0xB4, 0x2E, 0x96}};

namespace {

// Covers the last header field, the 32-bit offset at 0x40, which ends at 0x44.
constexpr size_t kHeaderSize = 0x44;
constexpr size_t kSignOnSize = 12;
constexpr size_t kSpecialSize = 104;
constexpr uint8_t kFiller = 0xCC;

// Overwrites in place and grows the blob only if the field would pass its end. The copy goes
// through memcpy because Offset need not be aligned for a uint32_t.
void PutU32(std::vector<uint8_t> &Blob, size_t Offset, uint32_t Value) {
  if (Blob.size() < Offset + 4) {
    Blob.resize(Offset + 4);
  }
  std::memcpy(&Blob[Offset], &Value, 4);
}

void PutU16(std::vector<uint8_t> &Blob, size_t Offset, uint16_t Value) {
  if (Blob.size() < Offset + 2) {
    Blob.resize(Offset + 2);
  }
  std::memcpy(&Blob[Offset], &Value, 2);
}

// Appends Bytes at the next 8-byte boundary; returns their offset.
size_t Append(std::vector<uint8_t> &Blob, const void *Bytes, size_t Size) {
  // The padding comes before the bytes, so a section's end may be unaligned. After the 68-byte
  // header with no gap, four zeros are added and the next section starts at 72.
  while (Blob.size() % 8 != 0) {
    Blob.push_back(0);
  }
  size_t Offset = Blob.size();
  const uint8_t *From = (const uint8_t *)Bytes;
  Blob.insert(Blob.end(), From, From + Size);
  return Offset;
}

void AppendGap(std::vector<uint8_t> &Blob, size_t Gap) { Blob.insert(Blob.end(), Gap, kFiller); }

// A list {count, offsets} followed by its records; the offsets are relative
// to Base (the blob's start or the list's own start).  With Contiguous the
// records follow each other without filler (the page-id records are also
// addressed as an array).
size_t AppendList(std::vector<uint8_t> &Blob, const std::vector<std::vector<uint8_t>> &Records, bool RelativeToList,
                  size_t Gap, bool Contiguous) {
  // The head is reserved with zeros first, because each record's offset is known only once it is
  // appended. Three records need 4 + 12 = 16 bytes.
  std::vector<uint8_t> Head(4 + 4 * Records.size(), 0);
  size_t List = Append(Blob, Head.data(), Head.size());
  PutU32(Blob, List, (uint32_t)Records.size());
  AppendGap(Blob, Gap);
  for (size_t Index = 0; Index < Records.size(); Index++) {
    size_t Offset;
    // The first record is still aligned; the later ones follow at once, so they form an array only
    // if all have the same size, as those from AsRecords do.
    if (Contiguous && Index != 0) {
      Offset = Blob.size();
      Blob.insert(Blob.end(), Records[Index].begin(), Records[Index].end());
    } else {
      Offset = Append(Blob, Records[Index].data(), Records[Index].size());
    }
    // With the list at 200 and a record at 216, a list-relative entry is 16 and a blob-relative
    // one is 216.
    PutU32(Blob, List + 4 + 4 * Index, (uint32_t)(RelativeToList ? Offset - List : Offset));
  }
  AppendGap(Blob, Gap);
  return List;
}

// Copies the objects' memory as it is, so T must be trivially copyable and its layout in memory is
// the format in the blob.
template <typename T>
std::vector<std::vector<uint8_t>> AsRecords(const std::vector<T> &Items) {
  std::vector<std::vector<uint8_t>> Records;
  for (const T &Item : Items) {
    const uint8_t *Bytes = (const uint8_t *)&Item;
    Records.emplace_back(Bytes, Bytes + sizeof(T));
  }
  return Records;
}

}  // namespace

std::vector<uint8_t> WriteSetupDataBlob(const SetupDataBlobParts &Parts) {
  std::vector<uint8_t> Blob(kHeaderSize, 0);
  // The GUID takes 0x14 to 0x23, below the offsets that start at 0x28.
  std::memcpy(&Blob[0x14], &Parts.MenuFormsetGuid, sizeof(EFI_GUID));
  AppendGap(Blob, Parts.Gap);

  std::vector<uint8_t> SignOn(kSignOnSize, 0);
  size_t SignOnOffset = Append(Blob, SignOn.data(), SignOn.size());
  PutU16(Blob, SignOnOffset + 8, Parts.TitleToken);
  PutU16(Blob, SignOnOffset + 10, Parts.VersionToken);
  AppendGap(Blob, Parts.Gap);

  // Page offsets count from the blob's start, while the variable, special and page-id lists below
  // count from their own start.
  size_t Pages = AppendList(Blob, Parts.Pages, false, Parts.Gap, false);
  // An empty control area still has one record's room.
  std::vector<uint8_t> Controls = Parts.ControlArea;
  if (Controls.empty()) {
    Controls.assign(CONTROL_INFO_HEAD_SIZE, 0);
  }
  size_t ControlArea = Append(Blob, Controls.data(), Controls.size());
  AppendGap(Blob, Parts.Gap);
  size_t Variables = AppendList(Blob, AsRecords(Parts.Variables), true, Parts.Gap, false);

  // The table ends where the special list begins, so no filler follows it.
  std::vector<uint8_t> Lengths;
  for (uint32_t Length : Parts.FormPackageLengths) {
    uint32_t Row[2] = {Length, 0};
    Lengths.insert(Lengths.end(), (uint8_t *)Row, (uint8_t *)Row + sizeof(Row));
  }
  // The row count follows from the two offsets: three lengths take 24 bytes, so the special list
  // starts 24 bytes after the table. With no lengths both offsets are equal. A gap added here
  // would be counted as rows.
  size_t LengthTable = Append(Blob, Lengths.data(), Lengths.size());
  std::vector<std::vector<uint8_t>> Specials = Parts.Specials;
  for (std::vector<uint8_t> &Special : Specials) {
    // Brings every record to the same size, padding short ones with zeros and cutting long ones;
    // Specials is a copy, so the caller's parts stay unchanged.
    Special.resize(kSpecialSize, 0);
  }
  // Rows are 8 bytes, so the list starts right at the table's end.
  size_t SpecialList = AppendList(Blob, Specials, true, Parts.Gap, false);
  size_t PageIds = AppendList(Blob, AsRecords(Parts.PageIds), true, Parts.Gap, true);

  // The header was reserved at the start, so these writes fill it in place and move no section.
  PutU32(Blob, 0x28, (uint32_t)SignOnOffset);
  PutU32(Blob, 0x2C, (uint32_t)Pages);
  PutU32(Blob, 0x30, (uint32_t)ControlArea);
  PutU32(Blob, 0x34, (uint32_t)Variables);
  PutU32(Blob, 0x38, (uint32_t)LengthTable);
  PutU32(Blob, 0x3C, (uint32_t)SpecialList);
  PutU32(Blob, 0x40, (uint32_t)PageIds);
  while (Blob.size() % 8 != 0) {
    Blob.push_back(0);
  }
  return Blob;
}

std::vector<uint8_t> BuildEmptySetupDataBlob() {
  SetupDataBlobParts Parts;
  Parts.PageIds.push_back(PAGE_ID_INFO{});
  return WriteSetupDataBlob(Parts);
}

VARIABLE_INFO MakeVariableRecord(const EFI_GUID &Guid, const std::u16string &Name, uint32_t Attributes,
                                 uint32_t Flags, uint16_t Size) {
  VARIABLE_INFO Record{};
  Record.Guid = Guid;
  // Stops one short of the array's size, so a long name is cut and the zeroed record still ends it
  // with a null character.
  for (size_t Index = 0; Index < Name.size() && Index < VARIABLE_NAME_CHARS - 1; Index++) {
    Record.Name[Index] = Name[Index];
  }
  Record.Attributes = Attributes;
  Record.Flags = Flags;
  Record.Size = Size;
  return Record;
}

std::vector<VARIABLE_INFO> EngineVariableRecords() {
  constexpr uint32_t NvBsRt =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  constexpr uint32_t NvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  constexpr uint32_t Bs = EFI_VARIABLE_BOOTSERVICE_ACCESS;
  // A position without a variable of its own: served from the cache, never
  // written.
  const VARIABLE_INFO Placeholder =
      MakeVariableRecord(EFI_GUID{}, u"", 0, VARIABLE_FLAG_NEVER_WRITTEN | VARIABLE_FLAG_CACHE_ONLY);
  // A record's position matters, so every slot starts as a placeholder and the known ones are
  // replaced by index. Slots such as 0, 4 and 24 to 54 stay placeholders; inserting or removing an
  // element would shift all those after it.
  std::vector<VARIABLE_INFO> Records(55, Placeholder);
  // All are UEFI variables (also DynamicPageCount, outside the fixed ranges
  // the engine keeps by index).
  const uint32_t Efi = VARIABLE_FLAG_EFI;
  Records[1] = MakeVariableRecord(gEfiGlobalVariableGuid, u"PlatformLang", NvBsRt, Efi);
  Records[2] = MakeVariableRecord(gEfiGlobalVariableGuid, u"Timeout", NvBsRt, Efi);
  // The user's defaults; it holds no secrets, and the OS does not see it.
  Records[3] = MakeVariableRecord(kVariableSnapshotGuid, u"VariableSnapshot", NvBs, Efi);
  Records[5] = MakeVariableRecord(gEngineStoreVariableGuid, u"BRXWIQSetup", NvBs, Efi);
  Records[6] = MakeVariableRecord(gIdeSecDevVariableGuid, u"HddSecurity", Bs, Efi);
  Records[7] = MakeVariableRecord(gEfiGlobalVariableGuid, u"BootOrder", NvBsRt, Efi);
  Records[8] = MakeVariableRecord(gLegacyDevOrderGuid, u"LegacyDevOrder", NvBsRt, Efi);
  Records[11] = MakeVariableRecord(gBootManagerVariableGuid, u"BootManager", Bs, Efi);
  Records[12] = MakeVariableRecord(gBootNowCountVariableGuid, u"BootNowCount", Bs, Efi);
  Records[18] = MakeVariableRecord(gDynamicPageCountVariableGuid, u"DynamicPageCount", Bs, Efi);
  Records[22] = MakeVariableRecord(gDriverManagerVariableGuid, u"DriverManager", Bs, Efi);
  Records[23] = MakeVariableRecord(gEfiGlobalVariableGuid, u"DriverOrder", NvBsRt, Efi);
  return Records;
}

// The smallest set that describes a menu: one zeroed page and one page-id record, both at index 0.
// The record carries the same formset GUID as the header, so the two must change together.
SetupDataBlobParts EngineVariablesBlobParts() {
  SetupDataBlobParts Parts;
  Parts.MenuFormsetGuid = kSampleMenuFormsetGuid;
  Parts.Variables = EngineVariableRecords();
  PAGE_INFO Menu{};
  const uint8_t *Bytes = (const uint8_t *)&Menu;
  Parts.Pages.emplace_back(Bytes, Bytes + sizeof(Menu));
  PAGE_ID_INFO MenuIdentity{};
  MenuIdentity.FormsetGuid = kSampleMenuFormsetGuid;
  Parts.PageIds.push_back(MenuIdentity);
  return Parts;
}

const std::vector<uint8_t> &SampleSetupDataBlob() {
  // The lambda runs once, at the first call; later calls return the same vector, so the reference
  // stays valid and a file changed afterwards is not read again.
  static const std::vector<uint8_t> Blob = [] {
    std::ifstream File(SETUP_SAMPLE_BLOB_FILE, std::ios::binary);
    std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    // A file that is missing, unreadable or empty ends up here; other contents are returned as
    // they are, without a look at their layout.
    if (Bytes.empty()) {
      std::fprintf(stderr, "host: the sample board's setup data (%s) is missing; using the engine's variables only\n",
                   SETUP_SAMPLE_BLOB_FILE);
      Bytes = WriteSetupDataBlob(EngineVariablesBlobParts());
    }
    return Bytes;
  }();
  return Blob;
}

size_t SampleBlobVariableCount() {
  const std::vector<uint8_t> &Blob = SampleSetupDataBlob();
  uint32_t List;
  uint32_t Count;
  // Follows the header field at 0x34 to the variable list, whose first word is its count. For the
  // blob built from EngineVariablesBlobParts that is 55, placeholders included. The blob must have
  // the layout WriteSetupDataBlob produces.
  std::memcpy(&List, &Blob[0x34], 4);
  std::memcpy(&Count, &Blob[List], 4);
  return Count;
}

}  // namespace host
