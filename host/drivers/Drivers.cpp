#include "host/drivers/Drivers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/ComponentName.h"
#include "protocol/DevicePath.h"

namespace host {

struct HostDriver::Impl {
  Firmware &Platform;
  Options Settings;
  EFI_HANDLE Handle = nullptr;
  struct Names {
    EFI_COMPONENT_NAME2_PROTOCOL Protocol;  // first: the interface finds its driver
    Impl *Owner;
  } Name2{}, Name1{};
  struct HealthInterface {
    EFI_DRIVER_HEALTH_PROTOCOL Protocol;  // first
    Impl *Owner;
  } HealthProtocol{};
  std::string Languages2;
  std::string Languages1 = "eng";
  std::map<std::pair<EFI_HANDLE, EFI_HANDLE>, std::u16string> ControllerNames;
  std::map<std::pair<EFI_HANDLE, EFI_HANDLE>, Health> States;
  std::vector<std::pair<EFI_HANDLE, EFI_HANDLE>> Repairs;
  std::vector<std::string> Queries;
  struct OpenRecord {
    EFI_HANDLE Handle;
    EFI_GUID Protocol;
    EFI_HANDLE Controller;
  };
  std::vector<OpenRecord> Opened;  // closed again when the driver goes
  std::vector<std::pair<const EFI_GUID *, void *>> Installed;
  explicit Impl(Firmware &P) : Platform(P) {}

  // A language of the list (';'-separated, or 3-letter codes run together).
  static bool Supports(const std::string &List, const char *Language, bool ThreeLetter) {
    std::string Wanted = Language != nullptr ? Language : "";
    if (ThreeLetter) {
      for (size_t At = 0; At + 3 <= List.size(); At += 3) {
        if (List.compare(At, 3, Wanted) == 0 && Wanted.size() == 3) return true;
      }
      return false;
    }
    size_t Start = 0;
    while (Start <= List.size()) {
      size_t End = List.find(';', Start);
      if (End == std::string::npos) End = List.size();
      if (List.compare(Start, End - Start, Wanted) == 0 && End - Start == Wanted.size()) return true;
      Start = End + 1;
    }
    return false;
  }
};

namespace {

// Marks the image handle of a driver that publishes nothing else.
constexpr EFI_GUID kDriverImageGuid = {0x7D2E5C41, 0x3A6B, 0x4F1E, {0x9C, 0x55, 0x1B, 0x6D, 0x2E, 0x8F, 0x40, 0xA3}};

HostDriver::Impl *OwnerOfNames(EFI_COMPONENT_NAME2_PROTOCOL *This, bool *ThreeLetter) {
  auto *Names = reinterpret_cast<HostDriver::Impl::Names *>(This);
  *ThreeLetter = Names == &Names->Owner->Name1;
  return Names->Owner;
}

EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL *This, CHAR8 *Language, CHAR16 **Name) {
  if (This == nullptr || Language == nullptr || Name == nullptr) return EFI_INVALID_PARAMETER;
  bool ThreeLetter = false;
  HostDriver::Impl *Owner = OwnerOfNames(This, &ThreeLetter);
  if (!HostDriver::Impl::Supports(ThreeLetter ? Owner->Languages1 : Owner->Languages2, (const char *)Language,
                                  ThreeLetter)) {
    return EFI_UNSUPPORTED;
  }
  if (Owner->Settings.Name.empty()) return EFI_UNSUPPORTED;
  *Name = (CHAR16 *)Owner->Settings.Name.c_str();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL *This, EFI_HANDLE Controller, EFI_HANDLE Child,
                                    CHAR8 *Language, CHAR16 **Name) {
  if (This == nullptr || Language == nullptr || Name == nullptr) return EFI_INVALID_PARAMETER;
  bool ThreeLetter = false;
  HostDriver::Impl *Owner = OwnerOfNames(This, &ThreeLetter);
  Owner->Queries.push_back((const char *)Language);
  if (!HostDriver::Impl::Supports(ThreeLetter ? Owner->Languages1 : Owner->Languages2, (const char *)Language,
                                  ThreeLetter)) {
    return EFI_UNSUPPORTED;
  }
  auto It = Owner->ControllerNames.find({Controller, Child});
  if (It == Owner->ControllerNames.end() || It->second.empty()) return EFI_UNSUPPORTED;
  *Name = (CHAR16 *)It->second.c_str();
  return EFI_SUCCESS;
}

HostDriver::Impl *OwnerOfHealth(EFI_DRIVER_HEALTH_PROTOCOL *This) {
  return reinterpret_cast<HostDriver::Impl::HealthInterface *>(This)->Owner;
}

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL *This, EFI_HANDLE Controller, EFI_HANDLE Child,
                                  EFI_DRIVER_HEALTH_STATUS *Status, EFI_DRIVER_HEALTH_HII_MESSAGE **Messages,
                                  EFI_HII_HANDLE *Form) {
  if (This == nullptr || Status == nullptr) return EFI_INVALID_PARAMETER;
  HostDriver::Impl *Owner = OwnerOfHealth(This);
  auto It = Owner->States.find({Controller, Child});
  if (It == Owner->States.end()) return EFI_UNSUPPORTED;
  const HostDriver::Health &State = It->second;
  if (EFI_ERROR(State.Answer)) return State.Answer;
  *Status = State.Status;
  if (Messages != nullptr) {
    *Messages = nullptr;
    if (!State.Messages.empty()) {
      size_t Size = (State.Messages.size() + 1) * sizeof(EFI_DRIVER_HEALTH_HII_MESSAGE);
      EFI_DRIVER_HEALTH_HII_MESSAGE *List = nullptr;
      if (EFI_ERROR(Owner->Platform.pool().Allocate(EfiBootServicesData, Size, (void **)&List))) {
        return EFI_OUT_OF_RESOURCES;
      }
      std::memset(List, 0, Size);
      for (size_t Index = 0; Index < State.Messages.size(); Index++) {
        List[Index].HiiHandle = State.Messages[Index].first;
        List[Index].StringId = State.Messages[Index].second;
        List[Index].MessageCode = Index + 1;
      }
      *Messages = List;
    }
  }
  if (Form != nullptr) *Form = State.Form;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL *This, EFI_HANDLE Controller, EFI_HANDLE Child,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  HostDriver::Impl *Owner = OwnerOfHealth(This);
  Owner->Repairs.push_back({Controller, Child});
  auto It = Owner->States.find({Controller, Child});
  if (It == Owner->States.end()) return EFI_UNSUPPORTED;
  if (EFI_ERROR(It->second.RepairStatus)) return It->second.RepairStatus;
  It->second.Status = It->second.AfterRepair;
  return EFI_SUCCESS;
}

}  // namespace

HostDriver::HostDriver(Firmware &Platform, Options Settings) : Platform_(Platform), P_(std::make_unique<Impl>(Platform)) {
  P_->Settings = std::move(Settings);
  P_->Languages2 = P_->Settings.Languages;
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs;
  for (Impl::Names *Names : {&P_->Name2, &P_->Name1}) {
    Names->Owner = P_.get();
    Names->Protocol.GetDriverName = GetDriverName;
    Names->Protocol.GetControllerName = GetControllerName;
  }
  P_->Name2.Protocol.SupportedLanguages = (CHAR8 *)P_->Languages2.c_str();
  P_->Name1.Protocol.SupportedLanguages = (CHAR8 *)P_->Languages1.c_str();
  if (P_->Settings.ComponentName2) Pairs.push_back({&gEfiComponentName2ProtocolGuid, &P_->Name2.Protocol});
  if (P_->Settings.ComponentName) Pairs.push_back({&gEfiComponentNameProtocolGuid, &P_->Name1.Protocol});
  if (P_->Settings.DriverHealth) {
    P_->HealthProtocol.Owner = P_.get();
    P_->HealthProtocol.Protocol.GetHealthStatus = GetHealthStatus;
    P_->HealthProtocol.Protocol.Repair = Repair;
    if (P_->Settings.HealthOn == nullptr) {
      Pairs.push_back({&gEfiDriverHealthProtocolGuid, &P_->HealthProtocol.Protocol});
    } else if (EFI_ERROR(Platform_.protocols().Install(&P_->Settings.HealthOn, &gEfiDriverHealthProtocolGuid,
                                                        &P_->HealthProtocol.Protocol))) {
      std::fprintf(stderr, "host: a driver's health could not be published\n");
      std::abort();
    }
  }
  if (!P_->Settings.DevicePath.empty()) Pairs.push_back({&gEfiDevicePathProtocolGuid, P_->Settings.DevicePath.data()});
  if (Pairs.empty()) {
    // A handle needs a protocol: an image handle of its own kind.
    Pairs.push_back({&kDriverImageGuid, P_.get()});
  }
  if (EFI_ERROR(Platform_.protocols().InstallMultiple(&P_->Handle, Pairs))) {
    std::fprintf(stderr, "host: a driver could not be published\n");
    std::abort();
  }
  P_->Installed = Pairs;
}

HostDriver::~HostDriver() {
  if (!Firmware::Exists() || &Firmware::Current() != &Platform_) return;
  for (const auto &Open : P_->Opened) {
    Platform_.protocols().CloseProtocol(Open.Handle, &Open.Protocol, P_->Handle, Open.Controller);
  }
  Platform_.protocols().UninstallMultiple(P_->Handle, P_->Installed);
  if (P_->Settings.DriverHealth && P_->Settings.HealthOn != nullptr) {
    Platform_.protocols().Uninstall(P_->Settings.HealthOn, &gEfiDriverHealthProtocolGuid, &P_->HealthProtocol.Protocol);
  }
}

EFI_HANDLE HostDriver::Handle() const { return P_->Handle; }

void HostDriver::Manage(EFI_HANDLE Controller, const EFI_GUID &Protocol, const std::u16string &Name) {
  void *Interface = nullptr;
  Platform_.protocols().OpenProtocol(Controller, &Protocol, &Interface, P_->Handle, Controller,
                                     EFI_OPEN_PROTOCOL_BY_DRIVER);
  P_->Opened.push_back({Controller, Protocol, Controller});
  P_->ControllerNames[{Controller, nullptr}] = Name;
}

void HostDriver::ManageChild(EFI_HANDLE Controller, EFI_HANDLE Child, const EFI_GUID &Protocol,
                             const std::u16string &Name) {
  void *Interface = nullptr;
  Platform_.protocols().OpenProtocol(Controller, &Protocol, &Interface, P_->Handle, Child,
                                     EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  P_->Opened.push_back({Controller, Protocol, Child});
  P_->ControllerNames[{Controller, Child}] = Name;
}

void HostDriver::SetHealth(EFI_HANDLE Controller, EFI_HANDLE Child, const Health &State) {
  P_->States[{Controller, Child}] = State;
}

const HostDriver::Health *HostDriver::HealthOf(EFI_HANDLE Controller, EFI_HANDLE Child) const {
  auto It = P_->States.find({Controller, Child});
  return It == P_->States.end() ? nullptr : &It->second;
}

const std::vector<std::pair<EFI_HANDLE, EFI_HANDLE>> &HostDriver::Repairs() const { return P_->Repairs; }
const std::vector<std::string> &HostDriver::NameQueries() const { return P_->Queries; }

}  // namespace host
