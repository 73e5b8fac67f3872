/*
 * Publishes host data as UEFI devices: a host directory as a file system, and byte vectors as a
 * block device, a load-file device or a firmware volume block. Each class keeps an Impl with the
 * protocol tables, and the callbacks get from the interface pointer back to that Impl.
 * Constructors fill the tables before publishing them; destructors withdraw them if the platform
 * is still there and then free the Impl. Files are read whole into memory when opened, and changed
 * bytes return to the host on flush, on close or when the volume is destroyed.
 */
#include "host/storage/Storage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskIo.h"
#include "protocol/FirmwareVolumeBlock.h"
#include "protocol/LoadFile.h"
#include "protocol/SimpleFileSystem.h"
#include "uefi/DevicePath.h"

namespace host {

namespace {
// A device may outlive its platform (a board kept past the platform's end):
// then there is nothing left to take it off.
bool PlatformAlive(Firmware &Platform) { return Firmware::Exists() && &Firmware::Current() == &Platform; }
}  // namespace

namespace {

// The vendor node that tells the host's storage devices apart.
constexpr EFI_GUID kStorageVendorGuid = {0x6F1C2D3E, 0x4A5B, 0x4C6D, {0x8E, 0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65}};

#pragma pack(push, 1)
// Packed because it is read as raw bytes: one vendor node (header, GUID, serial) followed directly
// by the end node.
struct StoragePath {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID Guid;
  uint32_t Serial;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

// Shared by all devices made here, so that no two generated paths are alike although they carry
// the same GUID.
uint32_t mNextSerial = 1;

void InitPath(StoragePath &Path) {
  std::memset(&Path, 0, sizeof(Path));
  Path.Header.Type = HARDWARE_DEVICE_PATH;
  Path.Header.SubType = HW_VENDOR_DP;
  // A node's length leaves out the end node: 28 - 4 = 24 bytes, stored low byte first as 0x18,
  // 0x00.
  uint16_t Length = (uint16_t)(sizeof(Path) - sizeof(EFI_DEVICE_PATH_PROTOCOL));
  Path.Header.Length[0] = (uint8_t)Length;
  Path.Header.Length[1] = (uint8_t)(Length >> 8);
  Path.Guid = kStorageVendorGuid;
  Path.Serial = mNextSerial++;
  Path.End.Type = END_DEVICE_PATH_TYPE;
  Path.End.SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  // The high length byte is already 0 from the memset above.
  Path.End.Length[0] = sizeof(EFI_DEVICE_PATH_PROTOCOL);
}

// Does not return on failure, so constructors need no error path after it.
void Publish(Firmware &Platform, EFI_HANDLE *Handle, const std::vector<std::pair<const EFI_GUID *, void *>> &Pairs) {
  if (EFI_ERROR(Platform.protocols().InstallMultiple(Handle, Pairs))) {
    std::fprintf(stderr, "host: a storage device could not be published\n");
    std::abort();
  }
}

// A null A compares as different instead of being read.
bool SameGuid(const EFI_GUID *A, const EFI_GUID &B) { return A != nullptr && std::memcmp(A, &B, sizeof(B)) == 0; }

}  // namespace

// ---- Directory volumes ----------------------------------------------------------

struct FileHandle {
  EFI_FILE_PROTOCOL Protocol;  // first: the interface is the handle
  // Not owned: the volume owns its handles, through the Open set.
  DirectoryVolume::Impl *Volume;
  std::filesystem::path HostPath;
  std::u16string Name;
  bool IsDirectory = false;
  bool IsRoot = false;
  // Set by FileOpen for files opened with write mode. Directories and the root from FsOpenVolume
  // keep it false.
  bool CanWrite = false;
  // Data has changes that the host file does not have yet; WriteBack clears it.
  bool Dirty = false;
  uint64_t Position = 0;
  // A file's whole content, private to this handle: two handles on one file do not see each
  // other's changes until these are written back and the file is opened again.
  std::vector<uint8_t> Data;
  // A directory's entries as EFI_FILE_INFO records, taken when its first
  // entry is read; Position counts the entries read.
  std::vector<std::vector<uint8_t>> Entries;
  bool Listed = false;
};

// Lets the plain-function callbacks reach the volume's open counter and label.
struct DirectoryVolumeAccess {
  static void CountOpen(DirectoryVolume *Volume) { Volume->FileOpens_++; }
  static const std::u16string &Label(DirectoryVolume *Volume) { return Volume->Label_; }
};

// Fs must stay the first member, because FsOpenVolume casts the interface pointer straight to this
// type.
struct DirectoryVolume::Impl {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL Fs;  // first
  DirectoryVolume *Owner;
  StoragePath Path;
  EFI_BLOCK_IO_PROTOCOL BlockIo{};
  EFI_BLOCK_IO_MEDIA Media{};
  // Remembers whether Block I/O was installed, so the destructor withdraws it only then.
  bool WithBlockIo = false;
  bool Writable = false;
  uint64_t VolumeSize = 0;
  bool FileSystemInfo = true;
  std::vector<uint8_t> CustomPath;
  // Handles not closed yet. NewHandle adds to it and FileClose removes; what is left is written
  // back and freed by the destructor.
  std::set<FileHandle *> Open;

  // Chooses between the caller's path and the generated one. Install and uninstall both ask here
  // and must get the same pointer, so CustomPath may not change once the device is published.
  void *PathInterface() { return CustomPath.empty() ? (void *)&Path : (void *)CustomPath.data(); }

  static FileHandle *HandleOf(EFI_FILE_PROTOCOL *This);
  FileHandle *NewHandle(const std::filesystem::path &Path, const std::u16string &Name, bool Root);
};

namespace {

// The host file's modification time (UTC).
EFI_TIME ModificationTime(const std::filesystem::path &Path) {
  // Stays all zero when the host file cannot be examined.
  EFI_TIME Time{};
  struct stat Status;
  struct tm Parts;
  if (::stat(Path.c_str(), &Status) == 0 && gmtime_r(&Status.st_mtime, &Parts) != nullptr) {
    // struct tm counts years from 1900 and months from 0, EFI_TIME does neither: tm_year 124 and
    // tm_mon 0 become January 2024.
    Time.Year = (UINT16)(Parts.tm_year + 1900);
    Time.Month = (UINT8)(Parts.tm_mon + 1);
    Time.Day = (UINT8)Parts.tm_mday;
    Time.Hour = (UINT8)Parts.tm_hour;
    Time.Minute = (UINT8)Parts.tm_min;
    Time.Second = (UINT8)Parts.tm_sec;
  }
  return Time;
}

// An EFI_FILE_INFO record with the name behind it.
std::vector<uint8_t> FileInfoRecord(const std::u16string &Name, uint64_t Size, bool IsDirectory, bool Writable,
                                    const std::filesystem::path &HostPath) {
  // The name follows the fixed part with its terminator: "a.txt" adds (5 + 1) * 2 = 12 bytes.
  // Info->Size covers both parts, so the record can be copied out as it is.
  std::vector<uint8_t> Record(SIZE_OF_EFI_FILE_INFO + (Name.size() + 1) * sizeof(CHAR16), 0);
  auto *Info = reinterpret_cast<EFI_FILE_INFO *>(Record.data());
  Info->Size = Record.size();
  Info->FileSize = Size;
  // Rounded up to whole 512-byte units: 0 stays 0, 1 gives 512, 513 gives 1024.
  Info->PhysicalSize = (Size + 511) & ~(uint64_t)511;
  Info->ModificationTime = ModificationTime(HostPath);
  Info->CreateTime = Info->LastAccessTime = Info->ModificationTime;
  Info->Attribute = (Writable ? 0 : EFI_FILE_READ_ONLY) | (IsDirectory ? EFI_FILE_DIRECTORY : 0);
  std::memcpy(Record.data() + SIZE_OF_EFI_FILE_INFO, Name.c_str(), (Name.size() + 1) * sizeof(CHAR16));
  return Record;
}

// Takes the directory's entries: "." and ".." below the root, then every
// entry whose name the volume can show, in name order.
void ListDirectory(FileHandle *Handle) {
  // Works on the host directory as it is at this moment. Later changes there are not seen until
  // the listing is taken again.
  bool Writable = Handle->Volume->Writable;
  Handle->Entries.clear();
  if (!Handle->IsRoot) {
    Handle->Entries.push_back(FileInfoRecord(u".", 0, true, Writable, Handle->HostPath));
    Handle->Entries.push_back(FileInfoRecord(u"..", 0, true, Writable, Handle->HostPath.parent_path()));
  }
  std::vector<std::filesystem::directory_entry> Found;
  std::error_code Error;
  // With the error code, a directory that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto &Entry : std::filesystem::directory_iterator(Handle->HostPath, Error)) {
    Found.push_back(Entry);
  }
  // The host gives entries in no particular order; sorting keeps the listing the same from run to
  // run.
  std::sort(Found.begin(), Found.end(),
            [](const auto &A, const auto &B) { return A.path().filename() < B.path().filename(); });
  for (const auto &Entry : Found) {
    std::string Name = Entry.path().filename().string();
    // FileOpen refuses characters outside this range, so such an entry would be listed but could
    // not be opened.
    bool Printable = std::all_of(Name.begin(), Name.end(), [](char C) { return C >= 0x20 && C <= 0x7E; });
    if (!Printable) {
      continue;
    }
    bool IsDirectory = Entry.is_directory(Error);
    uint64_t Size = IsDirectory ? 0 : (uint64_t)Entry.file_size(Error);
    Handle->Entries.push_back(FileInfoRecord(ToU16(Name), Size, IsDirectory, Writable, Entry.path()));
  }
  // FileRead takes no new listing while this is set; FileSetPosition(0) clears it.
  Handle->Listed = true;
  Handle->Position = 0;
}

EFI_STATUS EFIAPI FileOpen(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle, const CHAR16 *FileName,
                           UINT64 OpenMode, UINT64 Attributes);
EFI_STATUS EFIAPI FileClose(EFI_FILE_PROTOCOL *This);
EFI_STATUS EFIAPI FileDelete(EFI_FILE_PROTOCOL *This);
EFI_STATUS EFIAPI FileRead(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer);
EFI_STATUS EFIAPI FileWrite(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, const VOID *Buffer);
EFI_STATUS EFIAPI FileGetPosition(EFI_FILE_PROTOCOL *This, UINT64 *Position);
EFI_STATUS EFIAPI FileSetPosition(EFI_FILE_PROTOCOL *This, UINT64 Position);
EFI_STATUS EFIAPI FileGetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN *BufferSize, VOID *Buffer);
EFI_STATUS EFIAPI FileSetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN BufferSize, const VOID *Buffer);
EFI_STATUS EFIAPI FileFlush(EFI_FILE_PROTOCOL *This);

// Every call makes a fresh root handle with an empty name, which the caller has to close.
EFI_STATUS EFIAPI FsOpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root) {
  if (This == nullptr || Root == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto *Volume = reinterpret_cast<DirectoryVolume::Impl *>(This);
  FileHandle *Handle = Volume->NewHandle(Volume->Owner->Directory(), u"", true);
  *Root = &Handle->Protocol;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI VolumeReset(EFI_BLOCK_IO_PROTOCOL *This, BOOLEAN Extended) { return EFI_SUCCESS; }
// The directory has no blocks behind it, so Block I/O on such a volume describes a medium but
// yields no data.
EFI_STATUS EFIAPI VolumeReadBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN Size,
                                   VOID *Buffer) {
  return EFI_DEVICE_ERROR;
}
EFI_STATUS EFIAPI VolumeWriteBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN Size,
                                    const VOID *Buffer) {
  return EFI_WRITE_PROTECTED;
}
EFI_STATUS EFIAPI VolumeFlush(EFI_BLOCK_IO_PROTOCOL *This) { return EFI_SUCCESS; }

}  // namespace

// Returns null for a null interface or when no platform exists; the file callbacks answer that
// with EFI_INVALID_PARAMETER.
FileHandle *DirectoryVolume::Impl::HandleOf(EFI_FILE_PROTOCOL *This) {
  if (This == nullptr || !Firmware::Exists()) {
    return nullptr;
  }
  return reinterpret_cast<FileHandle *>(This);
}

// Builds the handle and enters it in Open. Access rights and file content are not its business:
// FileOpen adds them afterwards.
FileHandle *DirectoryVolume::Impl::NewHandle(const std::filesystem::path &Path, const std::u16string &Name, bool Root) {
  auto *Handle = new FileHandle{};
  Handle->Protocol.Revision = EFI_FILE_PROTOCOL_REVISION;
  Handle->Protocol.Open = FileOpen;
  Handle->Protocol.Close = FileClose;
  Handle->Protocol.Delete = FileDelete;
  Handle->Protocol.Read = FileRead;
  Handle->Protocol.Write = FileWrite;
  Handle->Protocol.GetPosition = FileGetPosition;
  Handle->Protocol.SetPosition = FileSetPosition;
  Handle->Protocol.GetInfo = FileGetInfo;
  Handle->Protocol.SetInfo = FileSetInfo;
  Handle->Protocol.Flush = FileFlush;
  Handle->Volume = this;
  Handle->HostPath = Path;
  Handle->Name = Name;
  Handle->IsRoot = Root;
  Handle->IsDirectory = std::filesystem::is_directory(Path);
  Open.insert(Handle);
  return Handle;
}

namespace {

// Opens FileName relative to This (from the root when it starts with '\');
// "." and ".." are followed, never above the root.  On a read-only volume
// write and create modes answer EFI_WRITE_PROTECTED; on a writable one
// create makes a missing file (its folder must exist).
EFI_STATUS EFIAPI FileOpen(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle, const CHAR16 *FileName,
                           UINT64 OpenMode, UINT64 Attributes) {
  FileHandle *From = DirectoryVolume::Impl::HandleOf(This);
  if (From == nullptr || NewHandle == nullptr || FileName == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  DirectoryVolume::Impl *Volume = From->Volume;
  bool Write = (OpenMode & EFI_FILE_MODE_WRITE) != 0;
  bool Create = (OpenMode & EFI_FILE_MODE_CREATE) != 0;
  if ((Write || Create) && !Volume->Writable) {
    return EFI_WRITE_PROTECTED;
  }
  // Leaves three modes: read, read with write, and read with write and create.
  if ((OpenMode & EFI_FILE_MODE_READ) == 0 || (Create && !Write)) {
    return EFI_INVALID_PARAMETER;
  }
  std::filesystem::path Root = Volume->Owner->Directory();
  std::vector<std::string> Parts;
  std::u16string Name(FileName);
  if (!Name.empty() && Name[0] == u'\\') {
    Name.erase(0, 1);
  } else {
    // A relative name starts from the folder of This, expressed as parts below the root. At the
    // root itself the result is ".", which is skipped so that Parts stays empty.
    std::filesystem::path Relative = std::filesystem::relative(From->HostPath, Root);
    for (const auto &Part : Relative) {
      if (Part != ".") Parts.push_back(Part.string());
    }
  }
  std::string Piece;
  std::u16string Last;
  // Ends one piece of the name and applies it to Parts. "\EFI\..\A" pushes EFI, pops it and pushes
  // A, leaving A. Empty pieces, from a doubled or trailing backslash, change nothing. A ".." with
  // nothing left to pop returns false, which ends the open with EFI_NOT_FOUND.
  auto Flush = [&]() -> bool {
    if (Piece == "..") {
      if (Parts.empty()) return false;
      Parts.pop_back();
    } else if (!Piece.empty() && Piece != ".") {
      Parts.push_back(Piece);
    }
    Piece.clear();
    return true;
  };
  for (char16_t C : Name) {
    if (C == u'\\') {
      if (!Flush()) return EFI_NOT_FOUND;
      continue;
    }
    // A '/' must be refused here: the host would take it as a separator, and a piece such as
    // "a/.." would get past the handling of "..". The upper bound also makes the cast to char
    // below exact.
    if (C == 0 || C > 0x7E || C < 0x20 || C == u'/') {
      return EFI_NOT_FOUND;
    }
    Piece.push_back((char)C);
  }
  // The last piece has no backslash after it, so it is applied here.
  if (!Flush()) return EFI_NOT_FOUND;
  std::filesystem::path Target = Root;
  // Last ends up as the final part after "." and ".." are resolved, so the handle's name is the
  // real one. It stays empty for the root.
  for (const auto &Part : Parts) {
    Target /= Part;
    Last = ToU16(Part);
  }
  std::error_code Error;
  if (!std::filesystem::exists(Target, Error)) {
    // Only the last part may be missing. Folders on the way are not created.
    if (!Create || Parts.empty() || !std::filesystem::is_directory(Target.parent_path(), Error)) {
      return EFI_NOT_FOUND;
    }
    // Creates the empty file at once, so that the handle below finds it on the host as an ordinary
    // file.
    std::ofstream(Target, std::ios::binary).flush();
  }
  // No parts left means the name led back to the root, which then gets a root handle, without "."
  // and ".." in its listing.
  FileHandle *Handle = Volume->NewHandle(Target, Last, Parts.empty());
  Handle->CanWrite = Write && !Handle->IsDirectory;
  // Directories have no data to load and are not counted as file opens.
  if (!Handle->IsDirectory) {
    std::ifstream In(Target, std::ios::binary);
    Handle->Data.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    DirectoryVolumeAccess::CountOpen(Volume->Owner);
  }
  *NewHandle = &Handle->Protocol;
  return EFI_SUCCESS;
}

// Writes the handle's bytes to its host file when they changed.
void WriteBack(FileHandle *Handle) {
  // An unchanged file is not rewritten, so its host modification time stays as it was.
  if (Handle->Dirty) {
    // Truncating matters when the data became shorter; otherwise the old tail would remain.
    std::ofstream Out(Handle->HostPath, std::ios::binary | std::ios::trunc);
    Out.write((const char *)Handle->Data.data(), (std::streamsize)Handle->Data.size());
    Handle->Dirty = false;
  }
}

EFI_STATUS EFIAPI FileClose(EFI_FILE_PROTOCOL *This) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  // Leaving the set before the delete keeps the volume's destructor from freeing the handle a
  // second time.
  if (Handle == nullptr || Handle->Volume->Open.erase(Handle) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  WriteBack(Handle);
  delete Handle;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileFlush(EFI_FILE_PROTOCOL *This) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || Handle->Volume->Open.count(Handle) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // The handle stays open, with its data and position unchanged.
  WriteBack(Handle);
  return EFI_SUCCESS;
}

// Delete: removes the file (or an empty folder) of a writable volume and
// closes the handle; otherwise EFI_WARN_DELETE_FAILURE (closed as well).
EFI_STATUS EFIAPI FileDelete(EFI_FILE_PROTOCOL *This) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || Handle->Volume->Open.count(Handle) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // Whatever is needed later is copied out now, because FileClose frees the handle before the file
  // is removed.
  bool Removable = Handle->Volume->Writable && !Handle->IsRoot;
  std::filesystem::path Path = Handle->HostPath;
  // Drops unwritten changes; otherwise FileClose would write them out to a file that is about to
  // go.
  Handle->Dirty = false;
  FileClose(This);
  std::error_code Error;
  // With the error code, a folder that still has entries makes remove return false instead of
  // throwing, and the caller gets the warning.
  if (!Removable || !std::filesystem::remove(Path, Error)) {
    return EFI_WARN_DELETE_FAILURE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileWrite(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, const VOID *Buffer) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || BufferSize == nullptr || (Buffer == nullptr && *BufferSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Handle->IsDirectory) {
    return EFI_UNSUPPORTED;
  }
  if (!Handle->Volume->Writable) {
    return EFI_WRITE_PROTECTED;
  }
  if (!Handle->CanWrite) {
    return EFI_ACCESS_DENIED;
  }
  // Checked before anything changes, so a refused write leaves data and position alone. With a
  // volume size of 1000 and the position at 900, writing 200 bytes is refused and 100 fits.
  if (Handle->Position + *BufferSize > Handle->Volume->VolumeSize) {
    return EFI_VOLUME_FULL;  // no file grows past the volume
  }
  // The position may lie past the end, and the gap is filled with zeros: 10 bytes of data,
  // position 20 and a write of 5 give 25 bytes, of which 10 to 19 are zero.
  if (Handle->Position + *BufferSize > Handle->Data.size()) {
    Handle->Data.resize(Handle->Position + *BufferSize);
  }
  if (*BufferSize != 0) {
    std::memcpy(Handle->Data.data() + Handle->Position, Buffer, *BufferSize);
  }
  Handle->Position += *BufferSize;
  // The new bytes are only in memory until WriteBack runs.
  Handle->Dirty = true;
  return EFI_SUCCESS;
}

// SetInfo: on a writable volume an EFI_FILE_INFO changes the file's size
// (truncating or zero-filling); nothing else is kept.
EFI_STATUS EFIAPI FileSetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN BufferSize, const VOID *Buffer) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || Type == nullptr || Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Handle->Volume->Writable) {
    return EFI_WRITE_PROTECTED;
  }
  if (!SameGuid(Type, gEfiFileInfoGuid)) {
    return EFI_UNSUPPORTED;
  }
  // Only the fixed part is required, since the name behind it is not looked at.
  if (BufferSize < SIZE_OF_EFI_FILE_INFO) {
    return EFI_BAD_BUFFER_SIZE;
  }
  const auto *Info = static_cast<const EFI_FILE_INFO *>(Buffer);
  if (Handle->IsDirectory) {
    // A directory's size is reported as 0, so setting 0 changes nothing and is accepted.
    return Info->FileSize == 0 ? EFI_SUCCESS : EFI_ACCESS_DENIED;
  }
  if (!Handle->CanWrite) {
    return EFI_ACCESS_DENIED;
  }
  // Setting the present size does not mark the file as changed. The position is not moved either,
  // so after a cut it can lie past the end; FileRead then returns 0 bytes.
  if (Info->FileSize != Handle->Data.size()) {
    Handle->Data.resize(Info->FileSize);
    Handle->Dirty = true;
  }
  return EFI_SUCCESS;
}

// A directory hands out one EFI_FILE_INFO per read ("." and ".." first
// below the root, then the names in order); a short buffer gets
// EFI_BUFFER_TOO_SMALL with the size, and the end a size of 0.
EFI_STATUS EFIAPI FileRead(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || BufferSize == nullptr || (Buffer == nullptr && *BufferSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Handle->IsDirectory) {
    // Listed on the first read rather than at open, so opening a folder just to reach its files
    // costs no listing.
    if (!Handle->Listed) {
      ListDirectory(Handle);
    }
    if (Handle->Position >= Handle->Entries.size()) {
      *BufferSize = 0;
      return EFI_SUCCESS;
    }
    const std::vector<uint8_t> &Entry = Handle->Entries[Handle->Position];
    // The position does not move here, so the caller can retry with a larger buffer and get the
    // same entry.
    if (*BufferSize < Entry.size() || Buffer == nullptr) {
      *BufferSize = Entry.size();
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Buffer, Entry.data(), Entry.size());
    *BufferSize = Entry.size();
    Handle->Position++;
    return EFI_SUCCESS;
  }
  // The position may be past the end, where the subtraction would wrap. With 100 bytes of data,
  // position 90 and a request of 20 give 10 bytes; position 150 gives 0.
  uint64_t Remaining = Handle->Position < Handle->Data.size() ? Handle->Data.size() - Handle->Position : 0;
  UINTN Count = *BufferSize < Remaining ? *BufferSize : (UINTN)Remaining;
  if (Count != 0) {
    std::memcpy(Buffer, Handle->Data.data() + Handle->Position, Count);
  }
  Handle->Position += Count;
  *BufferSize = Count;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileGetPosition(EFI_FILE_PROTOCOL *This, UINT64 *Position) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || Position == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // For a directory Position is an entry index, not a byte offset, so it is not handed out.
  if (Handle->IsDirectory) {
    return EFI_UNSUPPORTED;
  }
  *Position = Handle->Position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSetPosition(EFI_FILE_PROTOCOL *This, UINT64 Position) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // A directory can only be rewound.
  if (Handle->IsDirectory) {
    if (Position != 0) {
      return EFI_UNSUPPORTED;
    }
    Handle->Position = 0;  // the listing starts again, taken afresh
    Handle->Listed = false;
    return EFI_SUCCESS;
  }
  // All ones means the end of the file. Other values are taken as they are, even past the end,
  // where a read gives nothing and a write fills the gap.
  Handle->Position = Position == ~0ULL ? Handle->Data.size() : Position;
  return EFI_SUCCESS;
}

// EFI_FILE_INFO of the file or EFI_FILE_SYSTEM_INFO of its volume, with the
// size query: EFI_BUFFER_TOO_SMALL and the size when the buffer is short.
EFI_STATUS EFIAPI FileGetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN *BufferSize, VOID *Buffer) {
  FileHandle *Handle = DirectoryVolume::Impl::HandleOf(This);
  if (Handle == nullptr || Type == nullptr || BufferSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<uint8_t> Record;
  if (SameGuid(Type, gEfiFileInfoGuid)) {
    // The size comes from the handle's own data, so changes not yet written back are included,
    // while the times come from the host file.
    Record = FileInfoRecord(Handle->Name, Handle->Data.size(), Handle->IsDirectory, Handle->Volume->Writable,
                            Handle->HostPath);
  } else if (SameGuid(Type, gEfiFileSystemInfoGuid)) {
    if (!Handle->Volume->FileSystemInfo) {
      return EFI_UNSUPPORTED;
    }
    const std::u16string &Label = DirectoryVolumeAccess::Label(Handle->Volume->Owner);
    // The label and its terminator follow the fixed part, as the name does in a file record:
    // "DISK" adds (4 + 1) * 2 = 10 bytes.
    Record.resize(SIZE_OF_EFI_FILE_SYSTEM_INFO + (Label.size() + 1) * sizeof(CHAR16));
    auto *Info = reinterpret_cast<EFI_FILE_SYSTEM_INFO *>(Record.data());
    Info->Size = Record.size();
    Info->ReadOnly = Handle->Volume->Writable ? FALSE : TRUE;
    Info->VolumeSize = Handle->Volume->VolumeSize;
    Info->FreeSpace = 0;
    Info->BlockSize = 512;
    std::memcpy(Record.data() + SIZE_OF_EFI_FILE_SYSTEM_INFO, Label.c_str(), (Label.size() + 1) * 2);
  } else {
    return EFI_UNSUPPORTED;
  }
  // A null buffer counts as a size query, however large *BufferSize is.
  if (*BufferSize < Record.size() || Buffer == nullptr) {
    *BufferSize = Record.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Buffer, Record.data(), Record.size());
  *BufferSize = Record.size();
  return EFI_SUCCESS;
}

}  // namespace

// Shorthand for the constructor below, which does the whole setup.
DirectoryVolume::DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label,
                                 bool WithBlockIo)
    : DirectoryVolume(Platform, Directory, Label, DirectoryVolumeOptions{WithBlockIo, false, {}}) {}

DirectoryVolume::DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label,
                                 const DirectoryVolumeOptions &Options)
    : Platform_(Platform), Directory_(Directory), Label_(Label), P_(new Impl{}) {
  P_->Fs.Revision = 0x00010000;
  P_->Fs.OpenVolume = FsOpenVolume;
  P_->Owner = this;
  P_->Writable = Options.Writable;
  P_->VolumeSize = Options.VolumeSize;
  P_->FileSystemInfo = Options.FileSystemInfo;
  // Has to be stored before PathInterface is asked below: an empty vector would select the
  // generated path, and otherwise the pointer goes into this copy, not into the caller's options.
  P_->CustomPath = Options.DevicePath;
  InitPath(P_->Path);
  bool WithBlockIo = Options.WithBlockIo;
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gEfiSimpleFileSystemProtocolGuid, &P_->Fs},
                                                             {&gEfiDevicePathProtocolGuid, P_->PathInterface()}};
  if (WithBlockIo) {
    P_->WithBlockIo = true;
    P_->Media.MediaId = 1;
    P_->Media.MediaPresent = TRUE;
    P_->Media.RemovableMedia = Options.Removable ? TRUE : FALSE;
    P_->Media.ReadOnly = TRUE;
    P_->Media.BlockSize = 512;
    // Index of the last block, not the count: a volume of 1 MiB has 2048 blocks, so 2047.
    P_->Media.LastBlock = Options.VolumeSize / 512 - 1;
    P_->BlockIo.Media = &P_->Media;
    P_->BlockIo.Reset = VolumeReset;
    P_->BlockIo.ReadBlocks = VolumeReadBlocks;
    P_->BlockIo.WriteBlocks = VolumeWriteBlocks;
    P_->BlockIo.FlushBlocks = VolumeFlush;
    Pairs.push_back({&gEfiBlockIoProtocolGuid, &P_->BlockIo});
  }
  Publish(Platform_, &Handle_, Pairs);
}

// Puts only the file system on a handle that already belongs to a device. OnDevice_ makes the
// destructor leave that device's path in place, and the volume stays read-only without Block I/O.
DirectoryVolume::DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label,
                                 EFI_HANDLE Device)
    : Platform_(Platform), Directory_(Directory), Label_(Label), Handle_(Device), OnDevice_(true), P_(new Impl{}) {
  P_->Fs.Revision = 0x00010000;
  P_->Fs.OpenVolume = FsOpenVolume;
  P_->Owner = this;
  P_->VolumeSize = DirectoryVolumeOptions{}.VolumeSize;
  Publish(Platform_, &Handle_, {{&gEfiSimpleFileSystemProtocolGuid, &P_->Fs}});
}

DirectoryVolume::~DirectoryVolume() {
  // The list must match what the constructor used installed: the path only on a handle of its own,
  // Block I/O only if it was asked for.
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gEfiSimpleFileSystemProtocolGuid, &P_->Fs}};
  if (!OnDevice_) {
    Pairs.push_back({&gEfiDevicePathProtocolGuid, P_->PathInterface()});
  }
  if (P_->WithBlockIo) {
    Pairs.push_back({&gEfiBlockIoProtocolGuid, &P_->BlockIo});
  }
  if (PlatformAlive(Platform_)) Platform_.protocols().UninstallMultiple(Handle_, Pairs);
  // Open handles are saved and freed even if the platform is gone, since that needs only the host.
  // FileClose is not used because it would erase from the set being walked.
  for (FileHandle *Handle : P_->Open) {
    WriteBack(Handle);
    delete Handle;
  }
  delete P_;
}

unsigned DirectoryVolume::OpenHandles() const { return (unsigned)P_->Open.size(); }

// ---- Block devices ----------------------------------------------------------------

struct BlockDevice::Impl {
  // A Block I/O pointer converts directly to the Impl because it comes first; a Disk I/O pointer
  // has to go through FromDiskIo.
  EFI_BLOCK_IO_PROTOCOL BlockIo;  // first
  EFI_DISK_IO_PROTOCOL DiskIo;
  EFI_BLOCK_IO_MEDIA Media;
  StoragePath Path;
  BlockDevice *Owner;
};

namespace {

BlockDevice::Impl *FromDiskIo(EFI_DISK_IO_PROTOCOL *This) {
  return reinterpret_cast<BlockDevice::Impl *>(reinterpret_cast<uint8_t *>(This) -
                                                offsetof(BlockDevice::Impl, DiskIo));
}

EFI_STATUS EFIAPI DiskReadBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN Size, VOID *Buffer) {
  auto *Device = reinterpret_cast<BlockDevice::Impl *>(This);
  // Block reads become byte reads: with 512-byte blocks, Lba 3 and Size 1024 ask for 1024 bytes at
  // offset 1536.
  uint64_t Offset = Lba * Device->Media.BlockSize;
  if (MediaId != Device->Media.MediaId) return EFI_MEDIA_CHANGED;
  if (Size % Device->Media.BlockSize != 0) return EFI_BAD_BUFFER_SIZE;
  uint64_t Total = (Device->Media.LastBlock + 1) * Device->Media.BlockSize;
  if (Offset > Total || Size > Total - Offset) return EFI_INVALID_PARAMETER;
  // Goes through the table's ReadDisk, so block and byte reads share one path and each ends up in
  // the read log once.
  return FromDiskIo(&Device->DiskIo)->DiskIo.ReadDisk(&Device->DiskIo, MediaId, Offset, Size, Buffer);
}

EFI_STATUS EFIAPI DiskWriteBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN Size,
                                  const VOID *Buffer) {
  return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI DiskReadDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN Size, VOID *Buffer);

EFI_STATUS EFIAPI DiskWriteDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN Size,
                                const VOID *Buffer) {
  return EFI_WRITE_PROTECTED;
}

}  // namespace

// The one place where the device's bytes are copied out and the log is written.
struct BlockDeviceAccess {
  static EFI_STATUS Read(BlockDevice::Impl *Device, UINT32 MediaId, UINT64 Offset, UINTN Size, VOID *Buffer) {
    BlockDevice *Owner = Device->Owner;
    if (MediaId != Device->Media.MediaId) return EFI_MEDIA_CHANGED;
    // Comparing with what is left after Offset avoids adding the two, which could wrap.
    if (Offset > Owner->Bytes_.size() || Size > Owner->Bytes_.size() - Offset) return EFI_INVALID_PARAMETER;
    if (Size != 0 && Buffer == nullptr) return EFI_INVALID_PARAMETER;
    // Only accepted reads are logged, in order, with byte offset and size; a read of 0 bytes is
    // logged as well.
    Owner->Reads_.push_back({Offset, Size});
    if (Size != 0) std::memcpy(Buffer, Owner->Bytes_.data() + Offset, Size);
    return EFI_SUCCESS;
  }
};

namespace {

EFI_STATUS EFIAPI DiskReadDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN Size, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  return BlockDeviceAccess::Read(FromDiskIo(This), MediaId, Offset, Size, Buffer);
}

}  // namespace

BlockDevice::BlockDevice(Firmware &Platform, std::vector<uint8_t> Bytes, uint32_t BlockSize)
    : Platform_(Platform), Bytes_(std::move(Bytes)), P_(new Impl{}) {
  // Must come before the rounding below, which divides by it.
  if (BlockSize == 0) BlockSize = 512;
  // Rounds up to whole blocks and fills with zeros: 1000 bytes at 512 become (1000 + 511) / 512 =
  // 2 blocks, 1024 bytes.
  Bytes_.resize((Bytes_.size() + BlockSize - 1) / BlockSize * BlockSize);
  // Without at least one block, LastBlock would wrap below zero.
  if (Bytes_.empty()) Bytes_.resize(BlockSize);
  P_->Owner = this;
  // Reads must carry this id, otherwise they get EFI_MEDIA_CHANGED.
  P_->Media.MediaId = 7;
  P_->Media.MediaPresent = TRUE;
  P_->Media.ReadOnly = TRUE;
  P_->Media.BlockSize = BlockSize;
  P_->Media.LastBlock = Bytes_.size() / BlockSize - 1;
  P_->BlockIo.Revision = 0x00010000;
  P_->BlockIo.Media = &P_->Media;
  P_->BlockIo.Reset = VolumeReset;
  P_->BlockIo.ReadBlocks = DiskReadBlocks;
  P_->BlockIo.WriteBlocks = DiskWriteBlocks;
  P_->BlockIo.FlushBlocks = VolumeFlush;
  P_->DiskIo.Revision = EFI_DISK_IO_PROTOCOL_REVISION;
  P_->DiskIo.ReadDisk = DiskReadDisk;
  P_->DiskIo.WriteDisk = DiskWriteDisk;
  InitPath(P_->Path);
  Publish(Platform_, &Handle_,
          {{&gEfiBlockIoProtocolGuid, &P_->BlockIo}, {&gEfiDiskIoProtocolGuid, &P_->DiskIo},
           {&gEfiDevicePathProtocolGuid, &P_->Path}});
}

BlockDevice::~BlockDevice() {
  // The pointers given here must be the ones installed, so the Impl is deleted only afterwards.
  if (PlatformAlive(Platform_)) Platform_.protocols().UninstallMultiple(Handle_, {{&gEfiBlockIoProtocolGuid, &P_->BlockIo},
                                                    {&gEfiDiskIoProtocolGuid, &P_->DiskIo},
                                                    {&gEfiDevicePathProtocolGuid, &P_->Path}});
  delete P_;
}

// ---- Load-file devices --------------------------------------------------------------

struct LoadFileDevice::Impl {
  EFI_LOAD_FILE_PROTOCOL LoadFile;  // first
  StoragePath Path;
  LoadFileDevice *Owner;
};

struct LoadFileAccess {
  static EFI_STATUS Load(LoadFileDevice::Impl *Device, UINTN *BufferSize, VOID *Buffer) {
    LoadFileDevice *Owner = Device->Owner;
    if (BufferSize == nullptr) return EFI_INVALID_PARAMETER;
    // Serves the usual two calls: the first, with a null or short buffer, learns the size, the
    // second gets the bytes. Only the second adds to Loads_.
    if (Buffer == nullptr || *BufferSize < Owner->Bytes_.size()) {
      *BufferSize = Owner->Bytes_.size();
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Buffer, Owner->Bytes_.data(), Owner->Bytes_.size());
    *BufferSize = Owner->Bytes_.size();
    Owner->Loads_++;
    return EFI_SUCCESS;
  }
};

namespace {

// FilePath and BootPolicy play no part: every request gets the same bytes.
EFI_STATUS EFIAPI DeviceLoadFile(EFI_LOAD_FILE_PROTOCOL *This, EFI_DEVICE_PATH_PROTOCOL *FilePath, BOOLEAN BootPolicy,
                                 UINTN *BufferSize, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  return LoadFileAccess::Load(reinterpret_cast<LoadFileDevice::Impl *>(This), BufferSize, Buffer);
}

}  // namespace

LoadFileDevice::LoadFileDevice(Firmware &Platform, std::vector<uint8_t> Bytes)
    : Platform_(Platform), Bytes_(std::move(Bytes)), P_(new Impl{}) {
  P_->LoadFile.LoadFile = DeviceLoadFile;
  P_->Owner = this;
  InitPath(P_->Path);
  Publish(Platform_, &Handle_, {{&gEfiLoadFileProtocolGuid, &P_->LoadFile}, {&gEfiDevicePathProtocolGuid, &P_->Path}});
}

LoadFileDevice::~LoadFileDevice() {
  if (PlatformAlive(Platform_)) Platform_.protocols().UninstallMultiple(
      Handle_, {{&gEfiLoadFileProtocolGuid, &P_->LoadFile}, {&gEfiDevicePathProtocolGuid, &P_->Path}});
  delete P_;
}

// ---- Firmware volume blocks -----------------------------------------------------------

struct VolumeBlocks::Impl {
  EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL Fvb;  // first
  VolumeBlocks *Owner;
  // Kept here because the protocol table has no field for it; FvbGetBlockSize and FvbRead
  // calculate with it.
  uint32_t BlockSize;
};

// Gives the callbacks read access to the volume's bytes without copying them.
struct VolumeBlocksAccess {
  static const std::vector<uint8_t> &Bytes(const VolumeBlocks::Impl *Blocks) { return Blocks->Owner->Bytes_; }
};

namespace {

const VolumeBlocks::Impl *FromFvb(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This) {
  return reinterpret_cast<const VolumeBlocks::Impl *>(This);
}

EFI_STATUS EFIAPI FvbGetAttributes(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, UINT32 *Attributes) {
  if (This == nullptr || Attributes == nullptr) return EFI_INVALID_PARAMETER;
  *Attributes = 0x2;  // read enabled
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvbSetAttributes(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, UINT32 *Attributes) {
  return EFI_UNSUPPORTED;
}

// The address is that of the vector's own buffer in host memory. It holds as long as the object
// lives and the bytes are not resized, which happens only in the constructor, before publishing.
EFI_STATUS EFIAPI FvbGetPhysicalAddress(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_PHYSICAL_ADDRESS *Address) {
  if (This == nullptr || Address == nullptr) return EFI_INVALID_PARAMETER;
  *Address = (EFI_PHYSICAL_ADDRESS)(uintptr_t)VolumeBlocksAccess::Bytes(FromFvb(This)).data();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvbGetBlockSize(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba, UINTN *BlockSize,
                                  UINTN *NumberOfBlocks) {
  if (This == nullptr || BlockSize == nullptr || NumberOfBlocks == nullptr) return EFI_INVALID_PARAMETER;
  const VolumeBlocks::Impl *Blocks = FromFvb(This);
  // The constructor pads to whole blocks, so this divides evenly. The answer counts from Lba to
  // the end: with 16 blocks, Lba 4 gives 12.
  uint64_t Count = VolumeBlocksAccess::Bytes(Blocks).size() / Blocks->BlockSize;
  if (Lba >= Count) return EFI_INVALID_PARAMETER;
  *BlockSize = Blocks->BlockSize;
  *NumberOfBlocks = Count - Lba;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvbRead(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba, UINTN Offset, UINTN *NumBytes,
                          UINT8 *Buffer) {
  if (This == nullptr || NumBytes == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  const VolumeBlocks::Impl *Blocks = FromFvb(This);
  const std::vector<uint8_t> &Bytes = VolumeBlocksAccess::Bytes(Blocks);
  // The offset is counted from the start of block Lba: with 4096-byte blocks, Lba 2 and Offset 16
  // start at 8208. A read may run on into the following blocks, but one reaching past the end
  // copies nothing.
  uint64_t Start = Lba * Blocks->BlockSize + Offset;
  if (Start > Bytes.size() || *NumBytes > Bytes.size() - Start) return EFI_BAD_BUFFER_SIZE;
  std::memcpy(Buffer, Bytes.data() + Start, *NumBytes);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvbWrite(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba, UINTN Offset, UINTN *NumBytes,
                           UINT8 *Buffer) {
  return EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI FvbEraseBlocks(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, ...) { return EFI_ACCESS_DENIED; }

}  // namespace

VolumeBlocks::VolumeBlocks(Firmware &Platform, EFI_HANDLE Volume, std::vector<uint8_t> Bytes, uint32_t BlockSize)
    : Platform_(Platform), Volume_(Volume), Bytes_(std::move(Bytes)), P_(new Impl{}) {
  if (BlockSize == 0) BlockSize = 4096;
  // Padding is 0xFF here, not zero: 5000 bytes at 4096 become 8192, the last 3192 of them 0xFF.
  Bytes_.resize((Bytes_.size() + BlockSize - 1) / BlockSize * BlockSize, 0xFF);
  P_->Owner = this;
  P_->BlockSize = BlockSize;
  P_->Fvb.GetAttributes = FvbGetAttributes;
  P_->Fvb.SetAttributes = FvbSetAttributes;
  P_->Fvb.GetPhysicalAddress = FvbGetPhysicalAddress;
  P_->Fvb.GetBlockSize = FvbGetBlockSize;
  P_->Fvb.Read = FvbRead;
  P_->Fvb.Write = FvbWrite;
  P_->Fvb.EraseBlocks = FvbEraseBlocks;
  // Publish takes the handle by address, so it gets a copy, and Volume_ keeps the handle the
  // destructor needs.
  EFI_HANDLE Handle = Volume_;
  Publish(Platform_, &Handle, {{&gEfiFirmwareVolumeBlockProtocolGuid, &P_->Fvb}});
}

VolumeBlocks::~VolumeBlocks() {
  // Withdraws only this one protocol; the handle and whatever else is on it belong to others.
  if (PlatformAlive(Platform_)) Platform_.protocols().Uninstall(Volume_, &gEfiFirmwareVolumeBlockProtocolGuid, &P_->Fvb);
  delete P_;
}

}  // namespace host
