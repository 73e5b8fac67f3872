#include "host/fv/FirmwareVolumes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolume2.h"

namespace host {

namespace {

// A GUID-defined section whose data must be decoded first.
constexpr uint16_t kGuidedProcessingRequired = 0x0001;
// Encapsulation deeper than this is taken for a corrupt stream.
constexpr int kMaxNesting = 32;
// Reading can be enabled and is enabled; nothing else.
constexpr EFI_FV_ATTRIBUTES kVolumeAttributes = 0x0000000000000002ULL | 0x0000000000000004ULL;

size_t Align4(size_t Value) { return (Value + 3) & ~(size_t)3; }

// One section of an encoded stream, as the reader sees it.
struct SectionView {
  EFI_SECTION_TYPE Type;
  size_t HeaderSize;       // common header: 4, or 8 when extended
  const uint8_t *Content;  // after the common header
  size_t ContentSize;
  size_t Next;  // offset of the following section
};

// Reads the section at Offset of Stream; false at the end of the stream or
// when the header does not fit or lies about the size.
bool ReadSectionAt(const uint8_t *Stream, size_t Size, size_t Offset, SectionView *View) {
  if (Offset >= Size || Size - Offset < sizeof(EFI_COMMON_SECTION_HEADER)) {
    return false;
  }
  const EFI_COMMON_SECTION_HEADER *Header = (const EFI_COMMON_SECTION_HEADER *)(Stream + Offset);
  size_t HeaderSize = sizeof(EFI_COMMON_SECTION_HEADER);
  size_t Total = SectionSize(Header);
  if (Total == 0xFFFFFF) {
    if (Size - Offset < sizeof(EFI_COMMON_SECTION_HEADER2)) {
      return false;
    }
    uint32_t Extended;
    std::memcpy(&Extended, Stream + Offset + 4, sizeof(Extended));
    HeaderSize = sizeof(EFI_COMMON_SECTION_HEADER2);
    Total = Extended;
  }
  if (Total < HeaderSize || Total > Size - Offset) {
    return false;
  }
  View->Type = Header->Type;
  View->HeaderSize = HeaderSize;
  View->Content = Stream + Offset + HeaderSize;
  View->ContentSize = Total - HeaderSize;
  View->Next = Align4(Offset + Total);
  return true;
}

// The children's stream of an encapsulation section; false for a section
// that holds none, that needs processing this volume cannot do (real
// compression, a GUID-defined encoding that must be decoded), or whose
// header is cut short.
bool ChildStream(const SectionView &View, const uint8_t **Stream, size_t *Size) {
  if (View.Type == EFI_SECTION_COMPRESSION) {
    constexpr size_t Fields = sizeof(EFI_COMPRESSION_SECTION) - sizeof(EFI_COMMON_SECTION_HEADER);
    if (View.ContentSize < Fields || View.Content[4] != 0) {
      return false;
    }
    *Stream = View.Content + Fields;
    *Size = View.ContentSize - Fields;
    return true;
  }
  if (View.Type == EFI_SECTION_GUID_DEFINED) {
    constexpr size_t Fields = sizeof(EFI_GUID_DEFINED_SECTION) - sizeof(EFI_COMMON_SECTION_HEADER);
    if (View.ContentSize < Fields) {
      return false;
    }
    uint16_t DataOffset;
    uint16_t Attributes;
    std::memcpy(&DataOffset, View.Content + 16, sizeof(DataOffset));
    std::memcpy(&Attributes, View.Content + 18, sizeof(Attributes));
    // DataOffset counts from the section's first byte.
    if ((Attributes & kGuidedProcessingRequired) != 0 || DataOffset < View.HeaderSize + Fields ||
        DataOffset - View.HeaderSize > View.ContentSize) {
      return false;
    }
    *Stream = View.Content + (DataOffset - View.HeaderSize);
    *Size = View.ContentSize - (DataOffset - View.HeaderSize);
    return true;
  }
  return false;
}

// Depth-first search of Stream for instance *Instance of Type: each section
// is looked at before the sections it encapsulates.  *Instance counts down
// the matches passed on the way.
bool FindSection(const uint8_t *Stream, size_t Size, EFI_SECTION_TYPE Type, UINTN *Instance, int Depth,
                 SectionView *Found) {
  if (Depth > kMaxNesting) {
    return false;
  }
  SectionView View;
  for (size_t Offset = 0; ReadSectionAt(Stream, Size, Offset, &View); Offset = View.Next) {
    if (View.Type == Type) {
      if (*Instance == 0) {
        *Found = View;
        return true;
      }
      (*Instance)--;
    }
    const uint8_t *Children;
    size_t ChildrenSize;
    if (ChildStream(View, &Children, &ChildrenSize) &&
        FindSection(Children, ChildrenSize, Type, Instance, Depth + 1, Found)) {
      return true;
    }
  }
  return false;
}

// Hands Data to a caller under the volume's buffer rules: *Buffer NULL gets
// a new pool block (the caller frees it with FreePool); a caller's buffer
// smaller than the data gets as much as fits and EFI_WARN_BUFFER_TOO_SMALL.
// *Size receives the data's full size.
EFI_STATUS ReturnData(Firmware &Platform, const uint8_t *Data, size_t DataSize, void **Buffer, UINTN *Size) {
  if (*Buffer == nullptr) {
    void *Block = nullptr;
    EFI_STATUS Status = Platform.pool().Allocate(EfiBootServicesData, DataSize, &Block);
    if (EFI_ERROR(Status)) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (DataSize != 0) {
      std::memcpy(Block, Data, DataSize);
    }
    *Buffer = Block;
    *Size = DataSize;
    return EFI_SUCCESS;
  }
  size_t Copied = *Size < DataSize ? *Size : DataSize;
  if (Copied != 0) {
    std::memcpy(*Buffer, Data, Copied);
  }
  *Size = DataSize;
  return Copied < DataSize ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

#pragma pack(push, 1)
struct VolumeDevicePath {
  MEDIA_FW_VOL_DEVICE_PATH Volume;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)


EFI_STATUS EFIAPI FvGetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, EFI_FV_ATTRIBUTES *Attributes) {
  if (This == nullptr || Attributes == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Attributes = kVolumeAttributes;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FvSetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, EFI_FV_ATTRIBUTES *Attributes) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FvReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *Name, VOID **Buffer,
                             UINTN *Size, EFI_FV_FILETYPE *Type, EFI_FV_FILE_ATTRIBUTES *Attributes,
                             UINT32 *AuthStatus) {
  FirmwareVolume *Volume = FirmwareVolume::FromProtocol(This);
  return Volume == nullptr ? EFI_INVALID_PARAMETER : Volume->ReadFile(Name, Buffer, Size, Type, Attributes, AuthStatus);
}

EFI_STATUS EFIAPI FvReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *Name,
                                EFI_SECTION_TYPE Type, UINTN Instance, VOID **Buffer, UINTN *Size,
                                UINT32 *AuthStatus) {
  FirmwareVolume *Volume = FirmwareVolume::FromProtocol(This);
  return Volume == nullptr ? EFI_INVALID_PARAMETER : Volume->ReadSection(Name, Type, Instance, Buffer, Size, AuthStatus);
}

EFI_STATUS EFIAPI FvWriteFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, UINT32 Count, EFI_FV_WRITE_POLICY Policy,
                              EFI_FV_WRITE_FILE_DATA *Files) {
  return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI FvGetNextFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, VOID *Key, EFI_FV_FILETYPE *Type,
                                EFI_GUID *Name, EFI_FV_FILE_ATTRIBUTES *Attributes, UINTN *Size) {
  FirmwareVolume *Volume = FirmwareVolume::FromProtocol(This);
  return Volume == nullptr ? EFI_INVALID_PARAMETER : Volume->GetNextFile(Key, Type, Name, Attributes, Size);
}

EFI_STATUS EFIAPI FvGetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *InformationType,
                            UINTN *BufferSize, VOID *Buffer) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FvSetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This, const EFI_GUID *InformationType,
                            UINTN BufferSize, const VOID *Buffer) {
  return EFI_UNSUPPORTED;
}

}  // namespace

struct FirmwareVolume::Impl {
  EFI_FIRMWARE_VOLUME2_PROTOCOL Protocol;
  VolumeDevicePath Path;
  std::vector<FvFile> Files;
};

// ---- FirmwareVolumes --------------------------------------------------------

FirmwareVolumes::FirmwareVolumes(Firmware &Platform) : Platform_(Platform) {}

FirmwareVolumes::~FirmwareVolumes() {
  // Newest first, as they would be taken down.
  while (!Volumes_.empty()) {
    Volumes_.pop_back();
  }
}

FirmwareVolume &FirmwareVolumes::Add(const EFI_GUID &Name) {
  Volumes_.push_back(std::make_unique<FirmwareVolume>(Platform_, Name));
  return *Volumes_.back();
}

std::vector<FirmwareVolume *> FirmwareVolumes::All() {
  std::vector<FirmwareVolume *> List;
  for (auto &Volume : Volumes_) {
    List.push_back(Volume.get());
  }
  return List;
}

// ---- FirmwareVolume ---------------------------------------------------------

// A volume named Name, published at once on a new handle with the Firmware
// Volume2 protocol and its device path.
FirmwareVolume::FirmwareVolume(Firmware &Platform, const EFI_GUID &Name)
    : P_(new Impl{}), Platform_(Platform), Name_(Name) {
  EFI_FIRMWARE_VOLUME2_PROTOCOL &Protocol = P_->Protocol;
  Protocol.GetVolumeAttributes = FvGetVolumeAttributes;
  Protocol.SetVolumeAttributes = FvSetVolumeAttributes;
  Protocol.ReadFile = FvReadFile;
  Protocol.ReadSection = FvReadSection;
  Protocol.WriteFile = FvWriteFile;
  Protocol.GetNextFile = FvGetNextFile;
  Protocol.KeySize = sizeof(UINT64);
  Protocol.ParentHandle = nullptr;
  Protocol.GetInfo = FvGetInfo;
  Protocol.SetInfo = FvSetInfo;

  P_->Path.Volume.Header.Type = MEDIA_DEVICE_PATH;
  P_->Path.Volume.Header.SubType = MEDIA_PIWG_FW_VOL_DP;
  SetDevicePathNodeLength(&P_->Path.Volume.Header, sizeof(MEDIA_FW_VOL_DEVICE_PATH));
  P_->Path.Volume.FvName = Name;
  P_->Path.End.Type = END_DEVICE_PATH_TYPE;
  P_->Path.End.SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(&P_->Path.End, sizeof(EFI_DEVICE_PATH_PROTOCOL));

  EFI_STATUS Status = Platform_.protocols().InstallMultiple(
      &Handle_, {{&gEfiFirmwareVolume2ProtocolGuid, &P_->Protocol}, {&gEfiDevicePathProtocolGuid, &P_->Path}});
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: firmware volume %s could not be published (%llx)\n", GuidToString(Name).c_str(),
                 (unsigned long long)Status);
    std::abort();
  }
}

FirmwareVolume::~FirmwareVolume() {
  Platform_.protocols().UninstallMultiple(
      Handle_, {{&gEfiFirmwareVolume2ProtocolGuid, &P_->Protocol}, {&gEfiDevicePathProtocolGuid, &P_->Path}});
  delete P_;
}

// The volume whose interface This is; NULL for anything else.
FirmwareVolume *FirmwareVolume::FromProtocol(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This) {
  if (This == nullptr || !Firmware::Exists()) {
    return nullptr;
  }
  for (FirmwareVolume *Volume : Firmware::Current().volumes().All()) {
    if (&Volume->P_->Protocol == This) {
      return Volume;
    }
  }
  return nullptr;
}

EFI_FIRMWARE_VOLUME2_PROTOCOL *FirmwareVolume::Protocol() { return &P_->Protocol; }

EFI_DEVICE_PATH_PROTOCOL *FirmwareVolume::DevicePath() { return &P_->Path.Volume.Header; }

std::vector<uint8_t> FirmwareVolume::DevicePathBytes() const {
  const uint8_t *Bytes = (const uint8_t *)&P_->Path;
  return std::vector<uint8_t>(Bytes, Bytes + sizeof(P_->Path));
}

// Adds File, replacing a file of the same name.
void FirmwareVolume::AddFile(const FvFile &File) {
  for (FvFile &Existing : P_->Files) {
    if (CompareGuid(&Existing.Name, &File.Name)) {
      Existing = File;
      return;
    }
  }
  P_->Files.push_back(File);
}

bool FirmwareVolume::RemoveFile(const EFI_GUID &Name) {
  for (auto It = P_->Files.begin(); It != P_->Files.end(); ++It) {
    if (CompareGuid(&It->Name, &Name)) {
      P_->Files.erase(It);
      return true;
    }
  }
  return false;
}

const FvFile *FirmwareVolume::FindFile(const EFI_GUID &Name) const {
  for (const FvFile &File : P_->Files) {
    if (CompareGuid(&File.Name, &Name)) {
      return &File;
    }
  }
  return nullptr;
}

// The section stream of a file: each section's header, its body, and zero
// bytes up to the next 4-byte boundary before the next section.
// Reads a whole file: its section stream under the buffer rules of
// ReturnData; with Buffer NULL only the size, type and attributes.  The file
// type comes back in *Type, attributes and authentication status are 0.
// EFI_NOT_FOUND for a file the volume does not hold.
EFI_STATUS FirmwareVolume::ReadFile(const EFI_GUID *Name, void **Buffer, UINTN *Size, EFI_FV_FILETYPE *Type,
                                    EFI_FV_FILE_ATTRIBUTES *Attributes, UINT32 *AuthStatus) {
  if (Name == nullptr || Size == nullptr || Type == nullptr || Attributes == nullptr || AuthStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const FvFile *File = FindFile(*Name);
  if (File == nullptr) {
    return EFI_NOT_FOUND;
  }
  std::vector<uint8_t> Stream = EncodeSections(File->Sections);
  EFI_STATUS Status = EFI_SUCCESS;
  if (Buffer == nullptr) {
    *Size = Stream.size();
  } else {
    Status = ReturnData(Platform_, Stream.data(), Stream.size(), Buffer, Size);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  *Type = File->Type;
  *Attributes = 0;
  *AuthStatus = 0;
  return Status;
}

// Reads instance Instance (from 0) of the sections of type Type in a file,
// searching depth-first into encapsulation sections; the data is what
// follows the common section header.  EFI_SECTION_ALL reads the whole
// stream.  EFI_NOT_FOUND for an unknown file or a missing instance.
EFI_STATUS FirmwareVolume::ReadSection(const EFI_GUID *Name, EFI_SECTION_TYPE Type, UINTN Instance, void **Buffer,
                                       UINTN *Size, UINT32 *AuthStatus) {
  if (Name == nullptr || Buffer == nullptr || Size == nullptr || AuthStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const FvFile *File = FindFile(*Name);
  if (File == nullptr) {
    return EFI_NOT_FOUND;
  }
  std::vector<uint8_t> Stream = EncodeSections(File->Sections);
  const uint8_t *Data = Stream.data();
  size_t DataSize = Stream.size();
  if (Type != EFI_SECTION_ALL) {
    SectionView Found;
    if (!FindSection(Stream.data(), Stream.size(), Type, &Instance, 0, &Found)) {
      return EFI_NOT_FOUND;
    }
    Data = Found.Content;
    DataSize = Found.ContentSize;
  }
  EFI_STATUS Status = ReturnData(Platform_, Data, DataSize, Buffer, Size);
  if (!EFI_ERROR(Status)) {
    *AuthStatus = 0;
  }
  return Status;
}

// The next file after the one Key designates whose type matches *Type
// (EFI_FV_FILETYPE_ALL matches every file).  Key holds KeySize bytes; all
// zero starts the walk.  EFI_NOT_FOUND when no further file matches.
EFI_STATUS FirmwareVolume::GetNextFile(void *Key, EFI_FV_FILETYPE *Type, EFI_GUID *Name,
                                       EFI_FV_FILE_ATTRIBUTES *Attributes, UINTN *Size) {
  if (Key == nullptr || Type == nullptr || Name == nullptr || Attributes == nullptr || Size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 Position;
  std::memcpy(&Position, Key, sizeof(Position));
  for (UINT64 Index = Position; Index < P_->Files.size(); Index++) {
    const FvFile &File = P_->Files[Index];
    if (*Type != EFI_FV_FILETYPE_ALL && File.Type != *Type) {
      continue;
    }
    UINT64 Next = Index + 1;
    std::memcpy(Key, &Next, sizeof(Next));
    *Type = File.Type;
    *Name = File.Name;
    *Attributes = 0;
    *Size = EncodeSections(File.Sections).size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace host
