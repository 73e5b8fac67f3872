// The HII protocols of the platform: the database of package lists with its
// package notifications, and the string, font, image and configuration
// routing protocols over it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Uefi.h"
#include "protocol/HiiConfigRouting.h"
#include "protocol/HiiDatabase.h"
#include "protocol/HiiFont.h"
#include "protocol/HiiImage.h"
#include "protocol/HiiString.h"

namespace host {

class Firmware;

class HiiDatabase {
 public:
  // Which protocols Install publishes.
  enum : unsigned {
    kDatabase = 1,
    kString = 2,
    kFont = 4,
    kImage = 8,
    kConfigRouting = 16,
    kAll = 31,
  };

  explicit HiiDatabase(Firmware &Platform);
  ~HiiDatabase();

  void Install(unsigned Which = kAll);

  // Database services.
  EFI_STATUS NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER *List, EFI_HANDLE Driver, EFI_HII_HANDLE *Handle);
  EFI_STATUS RemovePackageList(EFI_HII_HANDLE Handle);
  EFI_STATUS UpdatePackageList(EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER *List);
  EFI_STATUS ListPackageLists(UINT8 Type, const EFI_GUID *Guid, UINTN *Length, EFI_HII_HANDLE *Handles);
  EFI_STATUS ExportPackageLists(EFI_HII_HANDLE Handle, UINTN *Size, EFI_HII_PACKAGE_LIST_HEADER *Buffer);
  EFI_STATUS RegisterPackageNotify(UINT8 Type, const EFI_GUID *Guid, EFI_HII_DATABASE_NOTIFY Notify,
                                   EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HANDLE *NotifyHandle);
  EFI_STATUS UnregisterPackageNotify(EFI_HANDLE NotifyHandle);
  EFI_STATUS GetPackageListHandle(EFI_HII_HANDLE Handle, EFI_HANDLE *Driver);

  // Host side.
  EFI_HANDLE Handle() const { return Handle_; }
  std::vector<EFI_HII_HANDLE> Handles() const;
  const std::vector<uint8_t> *PackageList(EFI_HII_HANDLE Handle) const;
  // Replaces the stored bytes of a list (the string protocol's writes).
  bool ReplacePackageListBytes(EFI_HII_HANDLE Handle, std::vector<uint8_t> Bytes);
  // Behaviour of the string protocol: RefuseNullBuffer makes GetString and
  // GetLanguages answer a size query without a buffer with
  // EFI_INVALID_PARAMETER, as older implementations do.
  struct StringBehaviour {
    bool RefuseNullBuffer = false;
  };
  StringBehaviour &StringOptions() { return StringOptions_; }
  // Notification functions registered now (for the unload check).
  std::vector<EFI_HII_DATABASE_NOTIFY> NotifyFunctions() const;

  EFI_HII_DATABASE_PROTOCOL *Database() { return &Database_; }
  EFI_HII_STRING_PROTOCOL *String() { return &String_; }
  EFI_HII_FONT_PROTOCOL *Font() { return &Font_; }
  EFI_HII_IMAGE_PROTOCOL *Image() { return &Image_; }
  EFI_HII_CONFIG_ROUTING_PROTOCOL *ConfigRouting() { return &Routing_; }

 private:
  std::vector<std::pair<const EFI_GUID *, void *>> Installed();
  void NotifyPackages(EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HII_HANDLE Handle,
                      const std::shared_ptr<std::vector<uint8_t>> &List, const std::vector<size_t> &Packages);

  struct Impl;
  Impl *P_;
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  unsigned Which_ = 0;
  StringBehaviour StringOptions_;
  EFI_HII_DATABASE_PROTOCOL Database_;
  EFI_HII_STRING_PROTOCOL String_;
  EFI_HII_FONT_PROTOCOL Font_;
  EFI_HII_IMAGE_PROTOCOL Image_;
  EFI_HII_CONFIG_ROUTING_PROTOCOL Routing_;
};

}  // namespace host
