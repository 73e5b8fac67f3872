// The HII configuration routing protocol: configuration strings are routed
// to the driver that owns the storage, found by the PATH= field of their
// header (the driver handle's device path), and the conversions between
// configuration strings and buffers.
//
// VALUE= fields are upper-case hex with the last byte first (a little-endian
// number), as the engine writes and reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/HiiConfigRouting.h"

namespace host {

EFI_STATUS EFIAPI HiiExtractConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *Request,
                                   EFI_STRING *Progress, EFI_STRING *Results);
EFI_STATUS EFIAPI HiiExportConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, EFI_STRING *Results);
EFI_STATUS EFIAPI HiiRouteConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *Configuration,
                                 EFI_STRING *Progress);
EFI_STATUS EFIAPI HiiBlockToConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigRequest,
                                   const UINT8 *Block, UINTN BlockSize, EFI_STRING *Config, EFI_STRING *Progress);
EFI_STATUS EFIAPI HiiConfigToBlock(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigResp,
                                   UINT8 *Block, UINTN *BlockSize, EFI_STRING *Progress);
EFI_STATUS EFIAPI HiiGetAltConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigResp,
                                  const EFI_GUID *Guid, const CHAR16 *Name, const EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                  const UINT16 *AltCfgId, EFI_STRING *AltCfgResp);

// ---- Configuration-string pieces for host drivers and tests --------------------------------
// "GUID=..&NAME=..&PATH=.." in lower-case hex.
std::u16string ConfigHeader(const EFI_GUID &Guid, const std::u16string &Name, const std::vector<uint8_t> &Path);
// Upper-case hex of a value, the last byte first.
std::u16string ValueHex(const uint8_t *Bytes, size_t Size);
// The bytes of such hex text (the inverse of ValueHex).
std::vector<uint8_t> ValueBytes(const std::u16string &Hex);
// The value of Field (e.g. u"OFFSET") after a '&' or at the start; empty
// when absent.  Fields are searched from Start on.
std::u16string ConfigField(const std::u16string &Config, const std::u16string &Field, size_t Start = 0);
// Decodes the hex of NAME= into text, of PATH= into bytes.
std::u16string DecodeNameHex(const std::u16string &Hex);
std::vector<uint8_t> DecodePathHex(const std::u16string &Hex);
// A copy of a text in platform pool memory (the caller's FreePool frees it).
CHAR16 *PoolString(const std::u16string &Text);

}  // namespace host
