// A UEFI driver of the simulated platform as other code sees it: an image
// handle that names itself and the controllers it manages through Component
// Name 2 (RFC 4646 languages) and, when asked, the older Component Name
// (ISO 639-2 "eng"), and that may publish Driver Health.
//
// A driver manages a controller by opening one of its protocols BY_DRIVER
// (a child: BY_CHILD_CONTROLLER with the child as controller), as a bus or
// partition driver does, so open-protocol walks find it.  Its health is a
// status per controller and child, with messages (HII strings), a
// configuration form and what a Repair turns the status into.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Uefi.h"
#include "protocol/DriverHealth.h"

namespace host {

class Firmware;

class HostDriver {
 public:
  struct Options {
    std::u16string Name;  // the driver's name; empty: GetDriverName fails
    // Component Name 2 and its languages ("en-US;fr-FR"); Component Name
    // with "eng".
    bool ComponentName2 = true;
    std::string Languages = "en-US";
    bool ComponentName = false;
    bool DriverHealth = false;
    std::vector<uint8_t> DevicePath;  // on the image handle; empty: none
    // Driver Health goes on this handle (a controller's) instead of the
    // driver's own.
    EFI_HANDLE HealthOn = nullptr;
  };
  struct Health {
    EFI_DRIVER_HEALTH_STATUS Status = EfiDriverHealthStatusHealthy;
    std::vector<std::pair<EFI_HII_HANDLE, EFI_STRING_ID>> Messages;
    EFI_HII_HANDLE Form = nullptr;
    EFI_STATUS Answer = EFI_SUCCESS;  // what GetHealthStatus returns
    EFI_DRIVER_HEALTH_STATUS AfterRepair = EfiDriverHealthStatusHealthy;
    EFI_STATUS RepairStatus = EFI_SUCCESS;
  };

  HostDriver(Firmware &Platform, Options Settings);
  ~HostDriver();
  HostDriver(const HostDriver &) = delete;
  HostDriver &operator=(const HostDriver &) = delete;

  EFI_HANDLE Handle() const;
  // Opens Protocol on Controller BY_DRIVER; Name is what GetControllerName
  // answers for it (empty: no name).
  void Manage(EFI_HANDLE Controller, const EFI_GUID &Protocol, const std::u16string &Name = u"");
  // Opens Protocol on Controller BY_CHILD_CONTROLLER for Child.
  void ManageChild(EFI_HANDLE Controller, EFI_HANDLE Child, const EFI_GUID &Protocol, const std::u16string &Name = u"");
  // The health of the driver (no controller), a controller or a child.
  void SetHealth(EFI_HANDLE Controller, EFI_HANDLE Child, const Health &State);
  const Health *HealthOf(EFI_HANDLE Controller, EFI_HANDLE Child) const;
  // Repair calls as (controller, child).
  const std::vector<std::pair<EFI_HANDLE, EFI_HANDLE>> &Repairs() const;
  // Language arguments of GetControllerName, in order.
  const std::vector<std::string> &NameQueries() const;

  struct Impl;

 private:
  Firmware &Platform_;
  std::unique_ptr<Impl> P_;
};

}  // namespace host
