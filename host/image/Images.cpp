#include "host/image/Images.h"

#include <dlfcn.h>
#include <link.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/bs/Events.h"
#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/hii/HiiDatabase.h"
#include "protocol/DevicePath.h"
#include "protocol/HiiPackageList.h"
#include "protocol/LoadedImage.h"

namespace host {

namespace {

// A device path longer than this is taken for one without an end node.
constexpr size_t kMaxDevicePathSize = 64 * 1024;

// Thrown by Exit and caught by the StartImage that runs the exiting image;
// the image's frames in between hold nothing that needs releasing.
struct ExitUnwind {
  EFI_HANDLE Image;
  EFI_STATUS Status;
  UINTN DataSize;
  CHAR16 *Data;
};

struct ProtocolPair {
  const EFI_GUID *Guid;
  void *Interface;
};

struct Loadable {
  bool ByPath;
  std::vector<uint8_t> Key;  // device path (end node included) or the image's bytes
  ImageMain Main;
  bool Accepted;
  EFI_STATUS Denied = EFI_SUCCESS;  // LoadImage's answer, without a handle
};

// The address range of the loaded object that contains Address: the span of
// its PT_LOAD segments.
struct RangeSearch {
  uintptr_t Address;
  uintptr_t Low;
  uintptr_t High;
  bool Found;
};

int FindRangeOfObject(struct dl_phdr_info *Info, size_t, void *Data) {
  RangeSearch *Search = (RangeSearch *)Data;
  uintptr_t Low = UINTPTR_MAX;
  uintptr_t High = 0;
  bool Contains = false;
  for (int Index = 0; Index < Info->dlpi_phnum; Index++) {
    const ElfW(Phdr) &Segment = Info->dlpi_phdr[Index];
    if (Segment.p_type != PT_LOAD) {
      continue;
    }
    uintptr_t Start = Info->dlpi_addr + Segment.p_vaddr;
    uintptr_t Stop = Start + Segment.p_memsz;
    Low = Start < Low ? Start : Low;
    High = Stop > High ? Stop : High;
    Contains = Contains || (Search->Address >= Start && Search->Address < Stop);
  }
  if (!Contains) {
    return 0;
  }
  Search->Low = Low;
  Search->High = High;
  Search->Found = true;
  return 1;
}

// The bytes of a device path up to and including its end node; false for a
// path with a node shorter than its header or without an end.
bool DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL *Path, std::vector<uint8_t> *Bytes) {
  const uint8_t *Start = (const uint8_t *)Path;
  size_t Size = 0;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL *Node = (const EFI_DEVICE_PATH_PROTOCOL *)(Start + Size);
    size_t Length = DevicePathNodeLength(Node);
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || Size + Length > kMaxDevicePathSize) {
      return false;
    }
    Size += Length;
    if (IsDevicePathEnd(Node)) {
      break;
    }
  }
  Bytes->assign(Start, Start + Size);
  return true;
}

std::vector<uint8_t> EndNode() {
  return {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof(EFI_DEVICE_PATH_PROTOCOL), 0};
}

std::vector<uint8_t> FirmwareFileNode(const EFI_GUID &File) {
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Node{};
  Node.Header.Type = MEDIA_DEVICE_PATH;
  Node.Header.SubType = MEDIA_PIWG_FW_FILE_DP;
  SetDevicePathNodeLength(&Node.Header, sizeof(Node));
  Node.FvFileName = File;
  const uint8_t *Bytes = (const uint8_t *)&Node;
  return std::vector<uint8_t>(Bytes, Bytes + sizeof(Node));
}

std::string Hex(uintptr_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%" PRIxPTR, Value);
  return Text;
}

std::string Hex(const void *Pointer) { return Hex((uintptr_t)Pointer); }

}  // namespace

struct Images::Record {
  EFI_HANDLE Handle = nullptr;
  ImageMain Main;
  uintptr_t Base = 0;  // the image's address range [Base, End)
  uintptr_t End = 0;
  EFI_LOADED_IMAGE_PROTOCOL Loaded{};
  std::vector<uint8_t> FilePath;   // Loaded.FilePath
  std::vector<uint8_t> ImagePath;  // the loaded-image device path
  std::vector<uint8_t> Packages;   // the package-list protocol's list
  std::vector<uint8_t> Bytes;      // an image loaded from a buffer
  std::vector<ProtocolPair> Protocols;
  bool Refused = false;  // the image verification refused it
  bool Started = false;
  bool Running = false;
  bool Unloaded = false;

  bool InRange(uintptr_t Address) const { return Address >= Base && Address < End; }
};

struct Images::Impl {
  std::vector<std::unique_ptr<Record>> Records;
  std::vector<Loadable> Loadables;
  std::vector<std::vector<uint8_t>> Requests;
  std::vector<EFI_HANDLE> Running;  // images in StartImage, innermost last

  // The newest image with this handle that is still loaded, else the newest
  // unloaded one (a handle value may come back for a later image).
  Record *Find(EFI_HANDLE Handle, bool LoadedOnly) const {
    Record *Unloaded = nullptr;
    for (auto It = Records.rbegin(); It != Records.rend(); ++It) {
      if ((*It)->Handle != Handle) {
        continue;
      }
      if (!(*It)->Unloaded) {
        return It->get();
      }
      if (Unloaded == nullptr) {
        Unloaded = It->get();
      }
    }
    return LoadedOnly ? nullptr : Unloaded;
  }
};

Images::Images(Firmware &Platform) : P_(new Impl), Platform_(Platform) {}

Images::~Images() {
  for (auto &Record : P_->Records) {
    if (!Record->Unloaded) {
      Uninstall(*Record);
    }
  }
  delete P_;
}

// Installs the record's protocols on a new image handle.  A failure here is
// a fault of the platform set-up and ends the process.
void Images::Publish(Record &Image) {
  Image.Protocols.push_back({&gEfiLoadedImageProtocolGuid, &Image.Loaded});
  if (!Image.ImagePath.empty()) {
    Image.Protocols.push_back({&gEfiLoadedImageDevicePathProtocolGuid, Image.ImagePath.data()});
  }
  if (!Image.Packages.empty()) {
    Image.Protocols.push_back({&gEfiHiiPackageListProtocolGuid, Image.Packages.data()});
  }
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs;
  for (const ProtocolPair &Pair : Image.Protocols) {
    Pairs.push_back({Pair.Guid, Pair.Interface});
  }
  EFI_HANDLE Handle = nullptr;
  EFI_STATUS Status = Platform_.protocols().InstallMultiple(&Handle, Pairs);
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: an image handle could not be created (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
  Image.Handle = Handle;
}

// Takes the protocols Publish installed off the image handle, one by one so
// that one held open does not keep the others.
void Images::Uninstall(Record &Image) {
  for (const ProtocolPair &Pair : Image.Protocols) {
    Platform_.protocols().Uninstall(Image.Handle, Pair.Guid, Pair.Interface);
  }
  Image.Unloaded = true;
}

// Creates the driver image's handle: the loaded-image protocol (its range
// the object file that contains Entry, its file path the firmware file
// File of Volume), the loaded-image device path and, with a package list,
// the package-list protocol.  The image is not started.
EFI_HANDLE Images::LoadDriver(EFI_IMAGE_ENTRY_POINT Entry, FirmwareVolume *Volume, const EFI_GUID &File,
                              const std::vector<uint8_t> &PackageList) {
  Dl_info Info{};
  RangeSearch Search{(uintptr_t)Entry, 0, 0, false};
  if (Entry == nullptr || dladdr((void *)Entry, &Info) == 0 || dl_iterate_phdr(FindRangeOfObject, &Search) == 0 ||
      !Search.Found) {
    std::fprintf(stderr, "host: the driver entry %p lies in no loaded object\n", (void *)Entry);
    std::abort();
  }
  auto Image = std::make_unique<Record>();
  Image->Main = [Entry](EFI_HANDLE Handle, EFI_SYSTEM_TABLE *Table) { return Entry(Handle, Table); };
  Image->Base = Search.Low;
  Image->End = Search.High;
  if (Volume != nullptr) {
    Image->FilePath = FirmwareFileNode(File);
    std::vector<uint8_t> End = EndNode();
    Image->FilePath.insert(Image->FilePath.end(), End.begin(), End.end());
    std::vector<uint8_t> VolumePath = Volume->DevicePathBytes();
    Image->ImagePath.assign(VolumePath.begin(), VolumePath.end() - sizeof(EFI_DEVICE_PATH_PROTOCOL));
    Image->ImagePath.insert(Image->ImagePath.end(), Image->FilePath.begin(), Image->FilePath.end());
  }
  Image->Packages = PackageList;

  EFI_LOADED_IMAGE_PROTOCOL &Loaded = Image->Loaded;
  Loaded.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  Loaded.SystemTable = Platform_.SystemTable();
  Loaded.DeviceHandle = Volume != nullptr ? Volume->Handle() : nullptr;
  Loaded.FilePath = Image->FilePath.empty() ? nullptr : (EFI_DEVICE_PATH_PROTOCOL *)Image->FilePath.data();
  Loaded.ImageBase = (void *)Image->Base;
  Loaded.ImageSize = Image->End - Image->Base;
  Loaded.ImageCodeType = EfiBootServicesCode;
  Loaded.ImageDataType = EfiBootServicesData;

  Publish(*Image);
  EFI_HANDLE Handle = Image->Handle;
  P_->Records.push_back(std::move(Image));
  return Handle;
}

// Runs the driver's entry; an entry that fails is unloaded, as the
// platform's dispatcher does.  Answers the entry's status.
EFI_STATUS Images::StartDriver(EFI_HANDLE Image) {
  EFI_STATUS Status = StartImage(Image, nullptr, nullptr);
  if (EFI_ERROR(Status) && P_->Find(Image, true) != nullptr) {
    Unload(Image);
  }
  return Status;
}

void Images::Unload(EFI_HANDLE Image) {
  Record *Found = P_->Find(Image, true);
  if (Found != nullptr) {
    Uninstall(*Found);
  }
}

bool Images::IsUnloaded(EFI_HANDLE Image) const {
  Record *Found = P_->Find(Image, false);
  return Found == nullptr || Found->Unloaded;
}

bool Images::Contains(EFI_HANDLE Image, const void *Address) const {
  Record *Found = P_->Find(Image, false);
  return Found != nullptr && Found->InRange((uintptr_t)Address);
}

EFI_LOADED_IMAGE_PROTOCOL *Images::LoadedImage(EFI_HANDLE Image) {
  Record *Found = P_->Find(Image, true);
  return Found == nullptr ? nullptr : &Found->Loaded;
}

// Everything the platform still holds that points into the image's address
// range, one readable line each: protocol interfaces (and pointer-sized
// words inside an interface that is a pool block), open events by notify
// function or context, HII package notifications, configuration tables.
std::vector<std::string> Images::DanglingReferences(EFI_HANDLE Image) const {
  std::vector<std::string> Lines;
  Record *Found = P_->Find(Image, false);
  if (Found == nullptr || Found->Base == Found->End) {
    return Lines;
  }
  const Record &R = *Found;

  for (const InterfaceInfo &Info : Platform_.protocols().Interfaces()) {
    std::string Where = "protocol " + GuidToString(Info.Protocol) + " on handle " + Hex(Info.Handle);
    if (R.InRange((uintptr_t)Info.Interface)) {
      Lines.push_back(Where + ": interface " + Hex(Info.Interface) + " lies in the image");
      continue;
    }
    const PoolBlock *Block = Info.Interface != nullptr ? Platform_.pool().Find(Info.Interface) : nullptr;
    if (Block == nullptr) {
      continue;
    }
    const uint8_t *First = (const uint8_t *)Info.Interface;
    const uint8_t *Last = (const uint8_t *)Block->Address + Block->Size;
    for (const uint8_t *Word = First; Word + sizeof(uintptr_t) <= Last; Word += sizeof(uintptr_t)) {
      uintptr_t Value;
      std::memcpy(&Value, Word, sizeof(Value));
      if (R.InRange(Value)) {
        Lines.push_back(Where + ": interface " + Hex(Info.Interface) + " holds " + Hex(Value) + " at offset " +
                        std::to_string(Word - First));
      }
    }
  }

  for (const EventInfo &Event : Platform_.events().List()) {
    if (R.InRange((uintptr_t)Event.Notify)) {
      Lines.push_back("event " + Hex(Event.Event) + ": notify function " + Hex((uintptr_t)Event.Notify) +
                      " lies in the image");
    }
    if (R.InRange((uintptr_t)Event.Context)) {
      Lines.push_back("event " + Hex(Event.Event) + ": context " + Hex(Event.Context) + " lies in the image");
    }
  }

  for (EFI_HII_DATABASE_NOTIFY Notify : Platform_.hii().NotifyFunctions()) {
    if (R.InRange((uintptr_t)Notify)) {
      Lines.push_back("HII package notification " + Hex((uintptr_t)Notify) + " lies in the image");
    }
  }

  const EFI_SYSTEM_TABLE *System = Platform_.SystemTable();
  for (UINTN Index = 0; System->ConfigurationTable != nullptr && Index < System->NumberOfTableEntries; Index++) {
    const EFI_CONFIGURATION_TABLE &Entry = System->ConfigurationTable[Index];
    if (R.InRange((uintptr_t)Entry.VendorTable)) {
      Lines.push_back("configuration table " + GuidToString(Entry.VendorGuid) + ": table " +
                      Hex(Entry.VendorTable) + " lies in the image");
    }
  }
  return Lines;
}

// A loadable found by its device path (the bytes up to and including the
// end node).  Accepted says whether the image verification lets it start.
void Images::RegisterLoadable(const std::vector<uint8_t> &DevicePath, ImageMain Main, bool Accepted) {
  for (Loadable &Existing : P_->Loadables) {
    if (Existing.ByPath && Existing.Key == DevicePath) {
      Existing = Loadable{true, DevicePath, std::move(Main), Accepted};
      return;
    }
  }
  P_->Loadables.push_back(Loadable{true, DevicePath, std::move(Main), Accepted});
}

void Images::DenyLoadable(const std::vector<uint8_t> &DevicePath, EFI_STATUS Status) {
  RegisterLoadable(DevicePath, [](EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; });
  for (Loadable &Existing : P_->Loadables) {
    if (Existing.ByPath && Existing.Key == DevicePath) {
      Existing.Denied = Status;
    }
  }
}

size_t Images::LoadedBootImages() const {
  size_t Count = 0;
  for (const auto &Image : P_->Records) {
    Count += (Image->Base == 0 && !Image->Unloaded) ? 1 : 0;
  }
  return Count;
}

// A loadable found by its exact bytes in LoadImage's source buffer.
void Images::RegisterLoadableBuffer(const std::vector<uint8_t> &Bytes, ImageMain Main, bool Accepted) {
  for (Loadable &Existing : P_->Loadables) {
    if (!Existing.ByPath && Existing.Key == Bytes) {
      Existing = Loadable{false, Bytes, std::move(Main), Accepted};
      return;
    }
  }
  P_->Loadables.push_back(Loadable{false, Bytes, std::move(Main), Accepted});
}

void Images::DenyLoadableBuffer(const std::vector<uint8_t> &Bytes, EFI_STATUS Status) {
  RegisterLoadableBuffer(Bytes, [](EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; });
  for (Loadable &Existing : P_->Loadables) {
    if (!Existing.ByPath && Existing.Key == Bytes) {
      Existing.Denied = Status;
    }
  }
}

const std::vector<std::vector<uint8_t>> &Images::LoadRequests() const { return P_->Requests; }

// Loads a registered image, from SourceBuffer when given (DevicePath then
// only names it), else by DevicePath.  The new handle carries the
// loaded-image protocol and, with a path, the loaded-image device path.
// EFI_INVALID_PARAMETER without a handle pointer, without a path or buffer,
// or for a path without an end; EFI_NOT_FOUND for an image not registered;
// EFI_SECURITY_VIOLATION for an image the verification refuses, whose
// handle is returned all the same and is to be unloaded by the caller.
EFI_STATUS Images::LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                             void *SourceBuffer, UINTN SourceSize, EFI_HANDLE *ImageHandle) {
  if (ImageHandle == nullptr || (DevicePath == nullptr && SourceBuffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<uint8_t> PathBytes;
  if (DevicePath != nullptr && !DevicePathBytes(DevicePath, &PathBytes)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<uint8_t> Bytes;
  if (SourceBuffer != nullptr) {
    Bytes.assign((const uint8_t *)SourceBuffer, (const uint8_t *)SourceBuffer + SourceSize);
  }
  P_->Requests.push_back(SourceBuffer != nullptr ? std::vector<uint8_t>() : PathBytes);

  const Loadable *Match = nullptr;
  for (const Loadable &Candidate : P_->Loadables) {
    if (Candidate.ByPath == (SourceBuffer == nullptr) && Candidate.Key == (SourceBuffer != nullptr ? Bytes : PathBytes)) {
      Match = &Candidate;
      break;
    }
  }
  if (Match == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (EFI_ERROR(Match->Denied)) {
    return Match->Denied;
  }

  auto Image = std::make_unique<Record>();
  Image->Main = Match->Main;
  Image->Refused = !Match->Accepted;
  Image->Bytes = std::move(Bytes);
  Image->ImagePath = PathBytes;
  EFI_LOADED_IMAGE_PROTOCOL &Loaded = Image->Loaded;
  Loaded.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  Loaded.ParentHandle = Parent;
  Loaded.SystemTable = Platform_.SystemTable();
  if (!PathBytes.empty()) {
    // The device is the handle whose path leads furthest along the image's
    // path; the file path is what remains after it.
    EFI_DEVICE_PATH_PROTOCOL *Remaining = (EFI_DEVICE_PATH_PROTOCOL *)PathBytes.data();
    EFI_HANDLE Device = nullptr;
    if (!EFI_ERROR(Platform_.protocols().LocateDevicePath(&gEfiDevicePathProtocolGuid, &Remaining, &Device))) {
      Loaded.DeviceHandle = Device;
      const uint8_t *Rest = (const uint8_t *)Remaining;
      const uint8_t *PathEnd = PathBytes.data() + PathBytes.size();
      Image->FilePath.assign(Rest >= PathBytes.data() && Rest < PathEnd ? Rest : PathBytes.data(), PathEnd);
    } else {
      Image->FilePath = PathBytes;
    }
    Loaded.FilePath = (EFI_DEVICE_PATH_PROTOCOL *)Image->FilePath.data();
  }
  if (!Image->Bytes.empty()) {
    Loaded.ImageBase = Image->Bytes.data();
    Loaded.ImageSize = Image->Bytes.size();
  }
  Loaded.ImageCodeType = EfiBootServicesCode;
  Loaded.ImageDataType = EfiBootServicesData;

  Publish(*Image);
  *ImageHandle = Image->Handle;
  bool Refused = Image->Refused;
  P_->Records.push_back(std::move(Image));
  return Refused ? EFI_SECURITY_VIOLATION : EFI_SUCCESS;
}

// Runs the image's main (the entry for the driver image).  Exit called from
// inside it ends the run here with Exit's status and data; otherwise the
// main's status is the answer.  The exit data goes to the caller, who frees
// it with FreePool; without ExitData the platform frees it.
// EFI_INVALID_PARAMETER for a handle that is no loaded image or an image
// started before; EFI_SECURITY_VIOLATION for a refused image.
EFI_STATUS Images::StartImage(EFI_HANDLE ImageHandle, UINTN *ExitDataSize, CHAR16 **ExitData) {
  Record *Image = P_->Find(ImageHandle, true);
  if (Image == nullptr || Image->Started) {
    return EFI_INVALID_PARAMETER;
  }
  if (Image->Refused) {
    return EFI_SECURITY_VIOLATION;
  }
  Image->Started = true;
  Image->Running = true;
  P_->Running.push_back(ImageHandle);
  // Also on the way out of a platform reset that unwinds through the image.
  struct RunningGuard {
    Impl *P;
    Record *Image;
    ~RunningGuard() {
      P->Running.pop_back();
      Image->Running = false;
    }
  } Guard{P_, Image};

  EFI_STATUS Status;
  UINTN DataSize = 0;
  CHAR16 *Data = nullptr;
  try {
    Status = Image->Main(ImageHandle, Platform_.SystemTable());
  } catch (const ExitUnwind &Exit) {
    if (Exit.Image != ImageHandle) {
      throw;
    }
    Status = Exit.Status;
    DataSize = Exit.DataSize;
    Data = Exit.Data;
  }
  if (ExitDataSize != nullptr && ExitData != nullptr) {
    *ExitDataSize = Data != nullptr ? DataSize : 0;
    *ExitData = Data;
  } else if (Data != nullptr && Platform_.pool().IsLive(Data)) {
    Platform_.pool().Free(Data);
  }
  return Status;
}

// Ends the running image ImageHandle: control returns to its StartImage.
// An image loaded but not started is unloaded instead (EFI_SUCCESS).
// EFI_INVALID_PARAMETER for any other image: not loaded, or started but
// not the one running now.
EFI_STATUS Images::Exit(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16 *ExitData) {
  Record *Image = P_->Find(ImageHandle, true);
  if (Image == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Image->Started) {
    Uninstall(*Image);
    return EFI_SUCCESS;
  }
  if (P_->Running.empty() || P_->Running.back() != ImageHandle) {
    return EFI_INVALID_PARAMETER;
  }
  throw ExitUnwind{ImageHandle, ExitStatus, ExitDataSize, ExitData};
}

// Removes a loaded image.  A started image with an unload function in its
// loaded-image protocol runs it first and stays when it fails.
// EFI_INVALID_PARAMETER for a handle that is no loaded image;
// EFI_ACCESS_DENIED for an image still running.
EFI_STATUS Images::UnloadImage(EFI_HANDLE ImageHandle) {
  Record *Image = P_->Find(ImageHandle, true);
  if (Image == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Image->Running) {
    return EFI_ACCESS_DENIED;
  }
  if (Image->Started && Image->Loaded.Unload != nullptr) {
    EFI_STATUS Status = Image->Loaded.Unload(ImageHandle);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  Uninstall(*Image);
  return EFI_SUCCESS;
}

}  // namespace host
