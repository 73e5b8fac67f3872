#include "host/hii/HiiDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hii/HiiFont.h"
#include "host/hii/ConfigRouting.h"
#include "host/hii/HiiString.h"

namespace host {

namespace {

constexpr size_t kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
// A GUID package: the package header, then the GUID that names its kind.
constexpr size_t kGuidPackageHeaderSize = kPackageHeaderSize + sizeof(EFI_GUID);

constexpr EFI_HII_DATABASE_NOTIFY_TYPE kNotifyTypes = EFI_HII_DATABASE_NOTIFY_NEW_PACK |
                                                      EFI_HII_DATABASE_NOTIFY_REMOVE_PACK |
                                                      EFI_HII_DATABASE_NOTIFY_EXPORT_PACK |
                                                      EFI_HII_DATABASE_NOTIFY_ADD_PACK;

uint32_t ReadLe32(const uint8_t *Bytes) {
  uint32_t Value;
  std::memcpy(&Value, Bytes, sizeof(Value));
  return Value;
}

// One package inside a stored list.
struct PackageRef {
  size_t Offset;
  size_t Length;
  UINT8 Type;
};

UINT8 PackageType(const uint8_t *Package) { return Package[3]; }
size_t PackageLength(const uint8_t *Package) { return ReadLe32(Package) & 0xFFFFFF; }

// The packages of a validated list, the END package left out.
std::vector<PackageRef> PackagesOf(const std::vector<uint8_t> &List) {
  std::vector<PackageRef> Packages;
  size_t Offset = kListHeaderSize;
  while (Offset + kPackageHeaderSize <= List.size()) {
    const uint8_t *Package = List.data() + Offset;
    if (PackageType(Package) == EFI_HII_PACKAGE_END) {
      break;
    }
    Packages.push_back({Offset, PackageLength(Package), PackageType(Package)});
    Offset += PackageLength(Package);
  }
  return Packages;
}

// The GUID of a GUID package, or NULL for other packages and for a GUID
// package too short to carry one.
const EFI_GUID *GuidOfPackage(const uint8_t *Package) {
  if (PackageType(Package) != EFI_HII_PACKAGE_TYPE_GUID || PackageLength(Package) < kGuidPackageHeaderSize) {
    return nullptr;
  }
  return (const EFI_GUID *)(Package + kPackageHeaderSize);
}

// Checks a package list before anything reads it: the header fits, every
// package lies inside the list with a length that covers its own header,
// a GUID package holds its GUID, and an END package closes the list
// exactly.
bool ValidList(const EFI_HII_PACKAGE_LIST_HEADER *List) {
  UINT32 Length = List->PackageLength;
  if (Length < kListHeaderSize + kPackageHeaderSize) {
    return false;
  }
  const uint8_t *Bytes = (const uint8_t *)List;
  size_t Offset = kListHeaderSize;
  while (Length - Offset >= kPackageHeaderSize) {
    const uint8_t *Package = Bytes + Offset;
    size_t PackageSize = PackageLength(Package);
    if (PackageSize < kPackageHeaderSize || PackageSize > Length - Offset) {
      return false;
    }
    if (PackageType(Package) == EFI_HII_PACKAGE_TYPE_GUID && PackageSize < kGuidPackageHeaderSize) {
      return false;  // a GUID package carries its GUID
    }
    Offset += PackageSize;
    if (PackageType(Package) == EFI_HII_PACKAGE_END) {
      return Offset == Length;
    }
  }
  return false;
}

struct StoredList {
  std::unique_ptr<char> Token;  // its address is the HII handle
  EFI_HANDLE Driver;
  std::shared_ptr<std::vector<uint8_t>> Bytes;
  EFI_HII_HANDLE Handle() const { return (EFI_HII_HANDLE)Token.get(); }
};

struct Registration {
  std::unique_ptr<char> Token;  // its address is the notify handle
  UINT8 Type;
  bool HasGuid;
  EFI_GUID Guid;
  EFI_HII_DATABASE_NOTIFY Notify;
  EFI_HII_DATABASE_NOTIFY_TYPE NotifyType;
};

HiiDatabase *DatabaseOf(const EFI_HII_DATABASE_PROTOCOL *This) {
  if (This == nullptr || !Firmware::Exists()) {
    return nullptr;
  }
  HiiDatabase &Hii = Firmware::Current().hii();
  return This == Hii.Database() ? &Hii : nullptr;
}

// ---- Database protocol entry points ----------------------------------------

EFI_STATUS EFIAPI DbNewPackageList(const EFI_HII_DATABASE_PROTOCOL *This, const EFI_HII_PACKAGE_LIST_HEADER *List,
                                   EFI_HANDLE Driver, EFI_HII_HANDLE *Handle) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->NewPackageList(List, Driver, Handle);
}

EFI_STATUS EFIAPI DbRemovePackageList(const EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->RemovePackageList(Handle);
}

EFI_STATUS EFIAPI DbUpdatePackageList(const EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                      const EFI_HII_PACKAGE_LIST_HEADER *List) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->UpdatePackageList(Handle, List);
}

EFI_STATUS EFIAPI DbListPackageLists(const EFI_HII_DATABASE_PROTOCOL *This, UINT8 Type, const EFI_GUID *Guid,
                                     UINTN *Length, EFI_HII_HANDLE *Handles) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->ListPackageLists(Type, Guid, Length, Handles);
}

EFI_STATUS EFIAPI DbExportPackageLists(const EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle, UINTN *Size,
                                       EFI_HII_PACKAGE_LIST_HEADER *Buffer) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->ExportPackageLists(Handle, Size, Buffer);
}

EFI_STATUS EFIAPI DbRegisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL *This, UINT8 Type, const EFI_GUID *Guid,
                                          EFI_HII_DATABASE_NOTIFY Notify, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType,
                                          EFI_HANDLE *NotifyHandle) {
  EFI_STATUS Injected;
  if (Firmware::Exists() && Firmware::Current().faults().Check("RegisterPackageNotify", &Injected)) {
    return Injected;
  }
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->RegisterPackageNotify(Type, Guid, Notify, NotifyType, NotifyHandle);
}

EFI_STATUS EFIAPI DbUnregisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL *This, EFI_HANDLE NotifyHandle) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->UnregisterPackageNotify(NotifyHandle);
}

// The platform carries no keyboard layouts.
EFI_STATUS EFIAPI DbFindKeyboardLayouts(const EFI_HII_DATABASE_PROTOCOL *This, UINT16 *Length, EFI_GUID *Guids) {
  return Length == nullptr ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI DbGetKeyboardLayout(const EFI_HII_DATABASE_PROTOCOL *This, const EFI_GUID *Guid, UINT16 *Length,
                                      EFI_HII_KEYBOARD_LAYOUT *Layout) {
  return Length == nullptr ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI DbSetKeyboardLayout(const EFI_HII_DATABASE_PROTOCOL *This, const EFI_GUID *Guid) {
  return Guid == nullptr ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI DbGetPackageListHandle(const EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                         EFI_HANDLE *Driver) {
  HiiDatabase *Db = DatabaseOf(This);
  return Db == nullptr ? EFI_INVALID_PARAMETER : Db->GetPackageListHandle(Handle, Driver);
}

// ---- Image and configuration routing -----------------------------------------
// Published so that drivers find them; their services answer EFI_UNSUPPORTED
// until they are built over the database.  The string and font protocols are
// in HiiString.cpp and HiiFont.cpp.

EFI_STATUS EFIAPI ImgNewImage(const EFI_HII_IMAGE_PROTOCOL *, EFI_HII_HANDLE, EFI_IMAGE_ID *,
                              const EFI_IMAGE_INPUT *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ImgGetImage(const EFI_HII_IMAGE_PROTOCOL *, EFI_HII_HANDLE, EFI_IMAGE_ID, EFI_IMAGE_INPUT *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ImgSetImage(const EFI_HII_IMAGE_PROTOCOL *, EFI_HII_HANDLE, EFI_IMAGE_ID,
                              const EFI_IMAGE_INPUT *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ImgDrawImage(const EFI_HII_IMAGE_PROTOCOL *, EFI_HII_DRAW_FLAGS, const EFI_IMAGE_INPUT *,
                               EFI_IMAGE_OUTPUT **, UINTN, UINTN) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ImgDrawImageId(const EFI_HII_IMAGE_PROTOCOL *, EFI_HII_DRAW_FLAGS, EFI_HII_HANDLE, EFI_IMAGE_ID,
                                 EFI_IMAGE_OUTPUT **, UINTN, UINTN) {
  return EFI_UNSUPPORTED;
}


}  // namespace

struct HiiDatabase::Impl {
  std::vector<StoredList> Lists;
  std::vector<Registration> Registrations;
  // Handles of removed lists and notifications stay reserved, so that a
  // stale handle never names a newer list.
  std::vector<std::unique_ptr<char>> Retired;

  StoredList *Find(EFI_HII_HANDLE Handle) {
    for (StoredList &List : Lists) {
      if (List.Handle() == Handle) {
        return &List;
      }
    }
    return nullptr;
  }
};

HiiDatabase::HiiDatabase(Firmware &Platform)
    : P_(new Impl), Platform_(Platform), Database_{}, String_{}, Font_{}, Image_{}, Routing_{} {
  Database_.NewPackageList = DbNewPackageList;
  Database_.RemovePackageList = DbRemovePackageList;
  Database_.UpdatePackageList = DbUpdatePackageList;
  Database_.ListPackageLists = DbListPackageLists;
  Database_.ExportPackageLists = DbExportPackageLists;
  Database_.RegisterPackageNotify = DbRegisterPackageNotify;
  Database_.UnregisterPackageNotify = DbUnregisterPackageNotify;
  Database_.FindKeyboardLayouts = DbFindKeyboardLayouts;
  Database_.GetKeyboardLayout = DbGetKeyboardLayout;
  Database_.SetKeyboardLayout = DbSetKeyboardLayout;
  Database_.GetPackageListHandle = DbGetPackageListHandle;

  String_.NewString = HiiNewString;
  String_.GetString = HiiGetString;
  String_.SetString = HiiSetString;
  String_.GetLanguages = HiiGetLanguages;
  String_.GetSecondaryLanguages = HiiGetSecondaryLanguages;

  Font_.StringToImage = HiiStringToImage;
  Font_.StringIdToImage = HiiStringIdToImage;
  Font_.GetGlyph = HiiGetGlyph;
  Font_.GetFontInfo = HiiGetFontInfo;

  Image_.NewImage = ImgNewImage;
  Image_.GetImage = ImgGetImage;
  Image_.SetImage = ImgSetImage;
  Image_.DrawImage = ImgDrawImage;
  Image_.DrawImageId = ImgDrawImageId;

  Routing_.ExtractConfig = HiiExtractConfig;
  Routing_.ExportConfig = HiiExportConfig;
  Routing_.RouteConfig = HiiRouteConfig;
  Routing_.BlockToConfig = HiiBlockToConfig;
  Routing_.ConfigToBlock = HiiConfigToBlock;
  Routing_.GetAltConfig = HiiGetAltConfig;
}

HiiDatabase::~HiiDatabase() {
  if (Handle_ != nullptr) {
    Platform_.protocols().UninstallMultiple(Handle_, Installed());
  }
  delete P_;
}

// The protocol and interface pairs selected by Which_.
std::vector<std::pair<const EFI_GUID *, void *>> HiiDatabase::Installed() {
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs;
  if (Which_ & kDatabase) {
    Pairs.push_back({&gEfiHiiDatabaseProtocolGuid, &Database_});
  }
  if (Which_ & kString) {
    Pairs.push_back({&gEfiHiiStringProtocolGuid, &String_});
  }
  if (Which_ & kFont) {
    Pairs.push_back({&gEfiHiiFontProtocolGuid, &Font_});
  }
  if (Which_ & kImage) {
    Pairs.push_back({&gEfiHiiImageProtocolGuid, &Image_});
  }
  if (Which_ & kConfigRouting) {
    Pairs.push_back({&gEfiHiiConfigRoutingProtocolGuid, &Routing_});
  }
  return Pairs;
}

// Publishes the protocols Which selects on one new handle.  Once only.
void HiiDatabase::Install(unsigned Which) {
  if (Handle_ != nullptr || (Which & kAll) == 0) {
    return;
  }
  Which_ = Which & kAll;
  EFI_STATUS Status = Platform_.protocols().InstallMultiple(&Handle_, Installed());
  if (EFI_ERROR(Status)) {
    std::fprintf(stderr, "host: the HII protocols could not be installed (%llx)\n", (unsigned long long)Status);
    std::abort();
  }
}

// Calls the notifications registered for NotifyType whose package type (and,
// for GUID packages, GUID) matches each package of Packages in List.  The
// registrations are taken as they stand before the first call (one made
// meanwhile waits for the next change); one unregistered meanwhile is not
// called any more.
void HiiDatabase::NotifyPackages(EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HII_HANDLE Handle,
                                 const std::shared_ptr<std::vector<uint8_t>> &List,
                                 const std::vector<size_t> &Packages) {
  struct Call {
    const char *Token;
    EFI_HII_DATABASE_NOTIFY Notify;
    UINT8 Type;
    bool HasGuid;
    EFI_GUID Guid;
  };
  std::vector<Call> Calls;
  for (const Registration &R : P_->Registrations) {
    if ((R.NotifyType & NotifyType) != 0) {
      Calls.push_back({R.Token.get(), R.Notify, R.Type, R.HasGuid, R.Guid});
    }
  }
  auto StillRegistered = [this](const char *Token) {
    for (const Registration &R : P_->Registrations) {
      if (R.Token.get() == Token) {
        return true;
      }
    }
    return false;
  };
  for (size_t Offset : Packages) {
    const uint8_t *Package = List->data() + Offset;
    UINT8 Type = PackageType(Package);
    const EFI_GUID *Guid = GuidOfPackage(Package);
    for (const Call &C : Calls) {
      if (C.Type != EFI_HII_PACKAGE_TYPE_ALL && C.Type != Type) {
        continue;
      }
      if (C.HasGuid && (Guid == nullptr || !CompareGuid(Guid, &C.Guid))) {
        continue;
      }
      if (!StillRegistered(C.Token)) {
        continue;  // unregistered by an earlier notification
      }
      C.Notify(Type, Guid, (const EFI_HII_PACKAGE_HEADER *)Package, Handle, NotifyType);
    }
  }
}

namespace {

std::vector<size_t> OffsetsOf(const std::vector<PackageRef> &Packages) {
  std::vector<size_t> Offsets;
  for (const PackageRef &Package : Packages) {
    Offsets.push_back(Package.Offset);
  }
  return Offsets;
}

}  // namespace

// Adds a copy of List to the database under a new handle, kept with Driver
// (which may be NULL), and runs the NEW_PACK notifications for its packages.
// EFI_INVALID_PARAMETER for a missing argument, a malformed list, or a list
// whose GUID the database already holds.
EFI_STATUS HiiDatabase::NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER *List, EFI_HANDLE Driver,
                                       EFI_HII_HANDLE *Handle) {
  if (List == nullptr || Handle == nullptr || !ValidList(List)) {
    return EFI_INVALID_PARAMETER;
  }
  for (const StoredList &Stored : P_->Lists) {
    if (CompareGuid((const EFI_GUID *)Stored.Bytes->data(), &List->PackageListGuid)) {
      return EFI_INVALID_PARAMETER;
    }
  }
  const uint8_t *Bytes = (const uint8_t *)List;
  StoredList Stored;
  Stored.Token = std::make_unique<char>();
  Stored.Driver = Driver;
  Stored.Bytes = std::make_shared<std::vector<uint8_t>>(Bytes, Bytes + List->PackageLength);
  EFI_HII_HANDLE NewHandle = Stored.Handle();
  std::shared_ptr<std::vector<uint8_t>> Copy = Stored.Bytes;
  P_->Lists.push_back(std::move(Stored));
  *Handle = NewHandle;
  NotifyPackages(EFI_HII_DATABASE_NOTIFY_NEW_PACK, NewHandle, Copy, OffsetsOf(PackagesOf(*Copy)));
  return EFI_SUCCESS;
}

// Runs the REMOVE_PACK notifications for the list's packages, then removes
// it.  EFI_NOT_FOUND for a handle the database does not hold.
EFI_STATUS HiiDatabase::RemovePackageList(EFI_HII_HANDLE Handle) {
  StoredList *Stored = P_->Find(Handle);
  if (Stored == nullptr) {
    return EFI_NOT_FOUND;
  }
  std::shared_ptr<std::vector<uint8_t>> Bytes = Stored->Bytes;
  NotifyPackages(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, Handle, Bytes, OffsetsOf(PackagesOf(*Bytes)));
  for (auto It = P_->Lists.begin(); It != P_->Lists.end(); ++It) {
    if (It->Handle() == Handle) {
      P_->Retired.push_back(std::move(It->Token));
      P_->Lists.erase(It);
      break;
    }
  }
  return EFI_SUCCESS;
}

// Replaces, in the list of Handle, every package whose kind (type, and GUID
// for GUID packages) occurs in List by the packages of List: REMOVE_PACK
// notifications for the packages taken out, ADD_PACK for those added.  The
// stored list keeps its own GUID.  EFI_INVALID_PARAMETER for a missing or
// malformed list, EFI_NOT_FOUND for an unknown handle.
EFI_STATUS HiiDatabase::UpdatePackageList(EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER *List) {
  if (List == nullptr || !ValidList(List)) {
    return EFI_INVALID_PARAMETER;
  }
  StoredList *Stored = P_->Find(Handle);
  if (Stored == nullptr) {
    return EFI_NOT_FOUND;
  }
  std::vector<uint8_t> New((const uint8_t *)List, (const uint8_t *)List + List->PackageLength);
  std::vector<PackageRef> NewPackages = PackagesOf(New);
  auto Replaced = [&](const uint8_t *Package) {
    for (const PackageRef &Ref : NewPackages) {
      const uint8_t *Other = New.data() + Ref.Offset;
      if (PackageType(Other) != PackageType(Package)) {
        continue;
      }
      const EFI_GUID *A = GuidOfPackage(Other);
      const EFI_GUID *B = GuidOfPackage(Package);
      if (PackageType(Package) != EFI_HII_PACKAGE_TYPE_GUID || (A != nullptr && B != nullptr && CompareGuid(A, B))) {
        return true;
      }
    }
    return false;
  };

  std::shared_ptr<std::vector<uint8_t>> Old = Stored->Bytes;
  std::vector<size_t> Removed;
  auto Result = std::make_shared<std::vector<uint8_t>>(Old->begin(), Old->begin() + kListHeaderSize);
  for (const PackageRef &Ref : PackagesOf(*Old)) {
    const uint8_t *Package = Old->data() + Ref.Offset;
    if (Replaced(Package)) {
      Removed.push_back(Ref.Offset);
    } else {
      Result->insert(Result->end(), Package, Package + Ref.Length);
    }
  }
  std::vector<size_t> Added;
  for (const PackageRef &Ref : NewPackages) {
    Added.push_back(Result->size());
    Result->insert(Result->end(), New.begin() + Ref.Offset, New.begin() + Ref.Offset + Ref.Length);
  }
  const uint8_t End[kPackageHeaderSize] = {kPackageHeaderSize, 0, 0, EFI_HII_PACKAGE_END};
  Result->insert(Result->end(), End, End + sizeof(End));
  UINT32 Length = (UINT32)Result->size();
  std::memcpy(Result->data() + offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength), &Length, sizeof(Length));

  NotifyPackages(EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, Handle, Old, Removed);
  Stored = P_->Find(Handle);
  if (Stored == nullptr) {
    return EFI_NOT_FOUND;  // a notification removed the list
  }
  Stored->Bytes = Result;
  NotifyPackages(EFI_HII_DATABASE_NOTIFY_ADD_PACK, Handle, Result, Added);
  return EFI_SUCCESS;
}

// The handles of the lists that hold a package of Type (for GUID packages,
// with GUID Guid; EFI_HII_PACKAGE_TYPE_ALL: every list), under the size
// protocol: *Length in bytes, EFI_BUFFER_TOO_SMALL with the size needed.
// EFI_NOT_FOUND when no list matches.
EFI_STATUS HiiDatabase::ListPackageLists(UINT8 Type, const EFI_GUID *Guid, UINTN *Length, EFI_HII_HANDLE *Handles) {
  if (Length == nullptr || (*Length > 0 && Handles == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Type == EFI_HII_PACKAGE_TYPE_GUID) != (Guid != nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HII_HANDLE> Found;
  for (const StoredList &Stored : P_->Lists) {
    bool Match = Type == EFI_HII_PACKAGE_TYPE_ALL;
    for (const PackageRef &Ref : PackagesOf(*Stored.Bytes)) {
      if (Match) {
        break;
      }
      if (Ref.Type != Type) {
        continue;
      }
      const EFI_GUID *PackageGuid = GuidOfPackage(Stored.Bytes->data() + Ref.Offset);
      Match = Guid == nullptr || (PackageGuid != nullptr && CompareGuid(PackageGuid, Guid));
    }
    if (Match) {
      Found.push_back(Stored.Handle());
    }
  }
  if (Found.empty()) {
    return EFI_NOT_FOUND;
  }
  UINTN Needed = Found.size() * sizeof(EFI_HII_HANDLE);
  if (*Length < Needed) {
    *Length = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Handles, Found.data(), Needed);
  *Length = Needed;
  return EFI_SUCCESS;
}

// Copies the list of Handle (NULL: every list, one after the other) into
// Buffer under the size protocol, after the EXPORT_PACK notifications of
// the packages exported.  EFI_NOT_FOUND for an unknown handle.
EFI_STATUS HiiDatabase::ExportPackageLists(EFI_HII_HANDLE Handle, UINTN *Size, EFI_HII_PACKAGE_LIST_HEADER *Buffer) {
  if (Size == nullptr || (*Size > 0 && Buffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<std::pair<EFI_HII_HANDLE, std::shared_ptr<std::vector<uint8_t>>>> Exported;
  if (Handle != nullptr) {
    StoredList *Stored = P_->Find(Handle);
    if (Stored == nullptr) {
      return EFI_NOT_FOUND;
    }
    Exported.push_back({Handle, Stored->Bytes});
  } else {
    for (const StoredList &Stored : P_->Lists) {
      Exported.push_back({Stored.Handle(), Stored.Bytes});
    }
  }
  UINTN Needed = 0;
  for (const auto &Entry : Exported) {
    Needed += Entry.second->size();
  }
  if (*Size < Needed) {
    *Size = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  uint8_t *Out = (uint8_t *)Buffer;
  for (const auto &Entry : Exported) {
    NotifyPackages(EFI_HII_DATABASE_NOTIFY_EXPORT_PACK, Entry.first, Entry.second, OffsetsOf(PackagesOf(*Entry.second)));
    std::memcpy(Out, Entry.second->data(), Entry.second->size());
    Out += Entry.second->size();
  }
  *Size = Needed;
  return EFI_SUCCESS;
}

// Registers Notify for the packages of Type (with GUID Guid when Type is
// EFI_HII_PACKAGE_TYPE_GUID) and the notification kinds in NotifyType.
EFI_STATUS HiiDatabase::RegisterPackageNotify(UINT8 Type, const EFI_GUID *Guid, EFI_HII_DATABASE_NOTIFY Notify,
                                              EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HANDLE *NotifyHandle) {
  if (Notify == nullptr || NotifyHandle == nullptr || NotifyType == 0 || (NotifyType & ~kNotifyTypes) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Type == EFI_HII_PACKAGE_TYPE_GUID) != (Guid != nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  Registration R;
  R.Token = std::make_unique<char>();
  R.Type = Type;
  R.HasGuid = Guid != nullptr;
  R.Guid = Guid != nullptr ? *Guid : EFI_GUID{};
  R.Notify = Notify;
  R.NotifyType = NotifyType;
  *NotifyHandle = (EFI_HANDLE)R.Token.get();
  P_->Registrations.push_back(std::move(R));
  return EFI_SUCCESS;
}

// EFI_NOT_FOUND for a handle that names no registration.
EFI_STATUS HiiDatabase::UnregisterPackageNotify(EFI_HANDLE NotifyHandle) {
  for (auto It = P_->Registrations.begin(); It != P_->Registrations.end(); ++It) {
    if ((EFI_HANDLE)It->Token.get() == NotifyHandle) {
      P_->Retired.push_back(std::move(It->Token));
      P_->Registrations.erase(It);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// The driver handle the list was registered with (NULL when none).
EFI_STATUS HiiDatabase::GetPackageListHandle(EFI_HII_HANDLE Handle, EFI_HANDLE *Driver) {
  if (Driver == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  StoredList *Stored = P_->Find(Handle);
  if (Stored == nullptr) {
    return EFI_NOT_FOUND;
  }
  *Driver = Stored->Driver;
  return EFI_SUCCESS;
}

std::vector<EFI_HII_HANDLE> HiiDatabase::Handles() const {
  std::vector<EFI_HII_HANDLE> List;
  for (const StoredList &Stored : P_->Lists) {
    List.push_back(Stored.Handle());
  }
  return List;
}

// The string protocol writes its changes back through here; no
// notification runs (string changes are not package changes).
bool HiiDatabase::ReplacePackageListBytes(EFI_HII_HANDLE Handle, std::vector<uint8_t> Bytes) {
  StoredList *Stored = P_->Find(Handle);
  if (Stored == nullptr) {
    return false;
  }
  Stored->Bytes = std::make_shared<std::vector<uint8_t>>(std::move(Bytes));
  return true;
}

const std::vector<uint8_t> *HiiDatabase::PackageList(EFI_HII_HANDLE Handle) const {
  StoredList *Stored = P_->Find(Handle);
  return Stored == nullptr ? nullptr : Stored->Bytes.get();
}

std::vector<EFI_HII_DATABASE_NOTIFY> HiiDatabase::NotifyFunctions() const {
  std::vector<EFI_HII_DATABASE_NOTIFY> List;
  for (const Registration &R : P_->Registrations) {
    List.push_back(R.Notify);
  }
  return List;
}

}  // namespace host
