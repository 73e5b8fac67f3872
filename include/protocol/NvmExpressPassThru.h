// EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL: NVM Express commands sent to a
// controller's namespaces, and NvmeControllerProtocol, which the platform's
// NVMe driver puts on each controller handle beside it.
#pragma once

#include "uefi/UefiBaseType.h"
#include "protocol/DevicePath.h"

struct EFI_NVM_EXPRESS_PASS_THRU_MODE {
  UINT32 Attributes;
  UINT32 IoAlign;
  UINT32 NvmeVersion;
};

// Command.Flags: which of the command dwords are valid.
#define CDW2_VALID 0x01
#define CDW3_VALID 0x02
#define CDW10_VALID 0x04
#define CDW11_VALID 0x08
#define CDW12_VALID 0x10
#define CDW13_VALID 0x20
#define CDW14_VALID 0x40
#define CDW15_VALID 0x80

// Dword 0 of a command: the opcode in bits 0..7, the fused operation in
// bits 8..9.
struct EFI_NVM_EXPRESS_COMMAND {
  UINT32 Cdw0;
  UINT8 Flags;
  UINT32 Nsid;
  UINT32 Cdw2;
  UINT32 Cdw3;
  UINT32 Cdw10;
  UINT32 Cdw11;
  UINT32 Cdw12;
  UINT32 Cdw13;
  UINT32 Cdw14;
  UINT32 Cdw15;
};
static_assert(offsetof(EFI_NVM_EXPRESS_COMMAND, Nsid) == 8, "command layout");
static_assert(offsetof(EFI_NVM_EXPRESS_COMMAND, Cdw10) == 20, "command layout");

struct EFI_NVM_EXPRESS_COMPLETION {
  UINT32 DW0;
  UINT32 DW1;
  UINT32 DW2;
  UINT32 DW3;
};

#define NVME_ADMIN_QUEUE 0x00
#define NVME_IO_QUEUE 0x01

// CommandTimeout is in 100 ns units (0: wait for ever).
struct EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET {
  UINT64 CommandTimeout;
  VOID *TransferBuffer;
  UINT32 TransferLength;
  VOID *MetadataBuffer;
  UINT32 MetadataLength;
  UINT8 QueueType;
  EFI_NVM_EXPRESS_COMMAND *NvmeCmd;
  EFI_NVM_EXPRESS_COMPLETION *NvmeCompletion;
};
static_assert(offsetof(EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET, QueueType) == 36, "packet layout");
static_assert(offsetof(EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET, NvmeCmd) == 40, "packet layout");

struct EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_NVM_EXPRESS_PASS_THRU_PASSTHRU)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This,
                                                              UINT32 NamespaceId,
                                                              EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET *Packet,
                                                              EFI_EVENT Event);
// From 0xFFFFFFFF: the first namespace; EFI_NOT_FOUND after the last.
typedef EFI_STATUS(EFIAPI *EFI_NVM_EXPRESS_PASS_THRU_GET_NEXT_NAMESPACE)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This,
                                                                        UINT32 *NamespaceId);
typedef EFI_STATUS(EFIAPI *EFI_NVM_EXPRESS_PASS_THRU_BUILD_DEVICE_PATH)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This,
                                                                       UINT32 NamespaceId,
                                                                       EFI_DEVICE_PATH_PROTOCOL **DevicePath);
typedef EFI_STATUS(EFIAPI *EFI_NVM_EXPRESS_PASS_THRU_GET_NAMESPACE)(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *This,
                                                                   EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                                                   UINT32 *NamespaceId);

struct EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL {
  EFI_NVM_EXPRESS_PASS_THRU_MODE *Mode;
  EFI_NVM_EXPRESS_PASS_THRU_PASSTHRU PassThru;
  EFI_NVM_EXPRESS_PASS_THRU_GET_NEXT_NAMESPACE GetNextNamespace;
  EFI_NVM_EXPRESS_PASS_THRU_BUILD_DEVICE_PATH BuildDevicePath;
  EFI_NVM_EXPRESS_PASS_THRU_GET_NAMESPACE GetNamespace;
};

inline constexpr EFI_GUID gEfiNvmExpressPassThruProtocolGuid = {
    0x52C78312, 0x8EDC, 0x4233, {0x98, 0xF2, 0x1A, 0x1A, 0xA5, 0xE3, 0x88, 0xA5}};
// Marks the handles of NVMe controllers (no interface the driver reads).
inline constexpr EFI_GUID gNvmeControllerProtocolGuid = {
    0xAFA4CF3F, 0xAF71, 0x4C30, {0xA4, 0xFB, 0x29, 0x10, 0xE7, 0x71, 0xF9, 0xB0}};

// Admin opcodes and their identify and namespace data offsets.
#define NVME_ADMIN_FORMAT_NVM 0x80
#define NVME_ADMIN_IDENTIFY 0x06
#define NVME_IDENTIFY_NAMESPACE 0
#define NVME_IDENTIFY_CONTROLLER 1
#define NVME_IDENTIFY_BYTES 4096
