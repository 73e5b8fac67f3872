// An NVMe controller as the platform's NVMe driver publishes it: a PCI
// function (mass storage, NVM Express) in the board's register model with
// its PCI I/O, and on the same handle NvmeControllerProtocol and
// EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL over its namespaces.
//
// The admin commands the driver uses are answered: Identify Controller (the
// model, OACS, FNA), Identify Namespace (NCAP, NLBAF, FLBAS and the LBA
// format table) and Format NVM, which blocks for the controller's format
// time on the platform clock (timers fire meanwhile; a time-out shorter
// than that answers EFI_TIMEOUT) and applies the chosen LBA format to the
// namespace, or to every namespace when FNA bit 0 says so.  Every command
// is logged; switches make identify or format fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"
#include "host/pci/PciDevice.h"
#include "protocol/NvmExpressPassThru.h"

namespace host {

class Firmware;

struct NvmeNamespaceConfig {
  uint32_t Id = 1;
  uint64_t Capacity = 0x3A386030;        // NCAP, in blocks
  std::vector<uint8_t> LbaDataSizes = {9, 12};  // LBADS of each format (NLBAF + 1 of them)
  uint8_t FormattedLba = 0;              // FLBAS bits 0..3
  bool IdentifyFails = false;
};

struct NvmeControllerConfig {
  std::string Model = "SIM NVME SSD";
  uint16_t Oacs = 0x0002;  // Format NVM supported
  uint8_t Fna = 0x00;
  uint16_t Vendor = 0x144D;
  uint16_t DeviceId = 0xA808;
  uint16_t SubsystemVendor = 0x144D;
  uint16_t Subsystem = 0xA801;
  uint8_t Bus = 0x05;
  uint8_t Device = 0;
  uint8_t Function = 0;
  std::vector<NvmeNamespaceConfig> Namespaces = {NvmeNamespaceConfig{}};
  // Identify Controller answers only with namespace id 0.
  bool ControllerIdentifyNeedsNsidZero = false;
  EFI_STATUS FormatStatus = EFI_SUCCESS;
  uint64_t FormatSeconds = 20;
  // The namespace walk: the same id again after the first (a broken driver),
  // or this error instead of EFI_NOT_FOUND at its end.
  bool WalkRepeats = false;
  EFI_STATUS WalkEnd = EFI_NOT_FOUND;
};

struct NvmeCommandRecord {
  uint8_t Opcode;
  uint32_t Nsid;
  uint8_t Flags;
  uint32_t Cdw10;
  uint64_t Timeout;
  uint8_t Queue;
  uint32_t TransferLength;
  EFI_STATUS Status;
};

class NvmeController {
 public:
  NvmeController(Firmware &Platform, const NvmeControllerConfig &Config);
  ~NvmeController();
  NvmeController(const NvmeController &) = delete;
  NvmeController &operator=(const NvmeController &) = delete;

  EFI_HANDLE Handle() const { return Pci_.Handle(); }
  const std::vector<NvmeCommandRecord> &Commands() const { return Commands_; }
  // Formats done on a namespace, and its LBA format now.
  int Formats(uint32_t Nsid) const;
  uint8_t FormattedLba(uint32_t Nsid) const;

  struct Interface {
    EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL Protocol;  // first
    NvmeController *Owner;
  };
  EFI_STATUS PassThru(UINT32 Nsid, EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET *Packet);
  EFI_STATUS NextNamespace(UINT32 *Nsid);

 private:
  NvmeNamespaceConfig *Find(uint32_t Nsid);
  EFI_STATUS Identify(UINT32 Nsid, UINT32 Cns, UINT8 *Data);
  EFI_STATUS Format(UINT32 Nsid, UINT32 Cdw10, UINT64 Timeout);

  Firmware &Platform_;
  NvmeControllerConfig Config_;
  PciDevice Pci_;
  Interface Interface_{};
  EFI_NVM_EXPRESS_PASS_THRU_MODE Mode_{};
  uint8_t Marker_ = 0;  // NvmeControllerProtocol's interface
  std::map<uint32_t, int> Formats_;
  std::vector<NvmeCommandRecord> Commands_;
};

}  // namespace host
