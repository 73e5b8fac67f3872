/*
 * Delivers configuration strings to the driver that owns the storage and converts between such
 * strings and flat buffers. HiiExtractConfig and HiiRouteConfig check for an injected fault, find
 * the driver through RouteTarget by comparing the PATH= bytes with device paths, then hand over
 * the call. HiiBlockToConfig and HiiConfigToBlock need no driver: both parse the text with Blocks
 * and translate values with ValueHex and ValueBytes. Nothing is kept between calls; the handles,
 * pool and faults come from the current Firmware.
 */
#include "host/hii/ConfigRouting.h"

#include <algorithm>
#include <cstring>

#include "host/bs/Faults.h"
#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/DevicePath.h"
#include "protocol/HiiConfigAccess.h"

namespace host {

namespace {

const char16_t kUpper[] = u"0123456789ABCDEF";
const char16_t kLower[] = u"0123456789abcdef";

// Returns -1 for a character that is no hex digit; ValueBytes and DecodePathHex stop decoding on
// that sign.
int HexValue(char16_t Char) {
  if (Char >= u'0' && Char <= u'9') return Char - u'0';
  if (Char >= u'a' && Char <= u'f') return Char - u'a' + 10;
  if (Char >= u'A' && Char <= u'F') return Char - u'A' + 10;
  return -1;
}

// Adds up the node lengths, the closing end node included. The result is 0 for a path with a node
// shorter than its 4-byte header or with no end node among its first 4096 nodes.
size_t DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const uint8_t *Node = (const uint8_t *)Path;
  size_t Size = 0;
  for (int Guard = 0; Guard < 4096; Guard++) {
    // The length is a 16-bit little-endian number in bytes 2 and 3 of the node, and it covers the
    // header itself.
    size_t Length = Node[Size + 2] | (Node[Size + 3] << 8);
    if (Length < 4) {
      return 0;
    }
    Size += Length;
    // Size has already moved past this node, so its type and subtype are read Length bytes back.
    // An end node of another subtype only separates path instances and does not stop the walk.
    if (Node[Size - Length] == END_DEVICE_PATH_TYPE && Node[Size - Length + 1] == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
      return Size;
    }
  }
  return 0;
}

// The ConfigAccess of the handle whose device path is the header's PATH.
EFI_HII_CONFIG_ACCESS_PROTOCOL *RouteTarget(const std::u16string &Config) {
  std::vector<uint8_t> Path = DecodePathHex(ConfigField(Config, u"PATH"));
  // Past this point Path is not empty, so a size of 0 from DevicePathSize can never match below.
  if (Path.empty()) {
    return nullptr;
  }
  ProtocolDatabase &Protocols = Firmware::Current().protocols();
  for (EFI_HANDLE Handle : Protocols.HandlesWith(gEfiHiiConfigAccessProtocolGuid)) {
    auto *DevicePath = (const EFI_DEVICE_PATH_PROTOCOL *)Protocols.Find(Handle, gEfiDevicePathProtocolGuid);
    if (DevicePath == nullptr) {
      continue;
    }
    size_t Size = DevicePathSize(DevicePath);
    // Comparing the sizes first keeps memcmp inside both paths and rules out a match on a mere
    // prefix.
    if (Size == Path.size() && std::memcmp(DevicePath, Path.data(), Size) == 0) {
      return (EFI_HII_CONFIG_ACCESS_PROTOCOL *)Protocols.Find(Handle, gEfiHiiConfigAccessProtocolGuid);
    }
  }
  return nullptr;
}

bool Injected(const char *Service, EFI_STATUS *Status) { return Firmware::Current().faults().Check(Service, Status); }

// The blocks of a request or response: each "&OFFSET=" starts one.
struct ConfigBlock {
  size_t Offset;
  size_t Width;
  size_t End;  // index after the WIDTH value
};

// Offsets and widths are hex. For "&OFFSET=10&WIDTH=0002" the result is one block with Offset 16,
// Width 2 and End 21, the length of the text. An OFFSET with no WIDTH after it ends the scan, and
// the blocks found before it are still returned.
std::vector<ConfigBlock> Blocks(const std::u16string &Config) {
  std::vector<ConfigBlock> Found;
  size_t Cursor = 0;
  while ((Cursor = Config.find(u"&OFFSET=", Cursor)) != std::u16string::npos) {
    ConfigBlock B{};
    size_t Value = Cursor + 8;
    size_t End = Config.find(u'&', Value);
    B.Offset = std::strtoul(
        std::string(Config.begin() + Value, End == std::u16string::npos ? Config.end() : Config.begin() + End).c_str(),
        nullptr, 16);
    size_t Width = Config.find(u"&WIDTH=", Value);
    if (Width == std::u16string::npos) {
      break;
    }
    size_t WidthEnd = Config.find(u'&', Width + 7);
    B.End = WidthEnd == std::u16string::npos ? Config.size() : WidthEnd;
    B.Width = std::strtoul(std::string(Config.begin() + Width + 7, Config.begin() + B.End).c_str(), nullptr, 16);
    Found.push_back(B);
    // End is the index of the next '&' or the end of the text, so an "&OFFSET=" that follows
    // directly is still found.
    Cursor = B.End;
  }
  return Found;
}

}  // namespace

// ---- Text pieces ------------------------------------------------------------------------

std::u16string ConfigHeader(const EFI_GUID &Guid, const std::u16string &Name, const std::vector<uint8_t> &Path) {
  std::u16string Text = u"GUID=";
  // The GUID is written in memory order, so on a little-endian machine its first field appears low
  // byte first.
  const uint8_t *Bytes = (const uint8_t *)&Guid;
  for (size_t I = 0; I < sizeof(Guid); I++) {
    Text += kLower[Bytes[I] >> 4];
    Text += kLower[Bytes[I] & 15];
  }
  Text += u"&NAME=";
  for (char16_t Char : Name) {
    // Each character becomes four digits, high nibble first: 'A' gives 0041, which DecodeNameHex
    // reads back.
    for (int Shift = 12; Shift >= 0; Shift -= 4) {
      Text += kLower[(Char >> Shift) & 15];
    }
  }
  Text += u"&PATH=";
  for (uint8_t Byte : Path) {
    Text += kLower[Byte >> 4];
    Text += kLower[Byte & 15];
  }
  return Text;
}

std::u16string ValueHex(const uint8_t *Bytes, size_t Size) {
  std::u16string Text;
  // Walking from the last byte down makes a little-endian number readable: the bytes 34 12 become
  // "1234".
  for (size_t I = Size; I > 0; I--) {
    Text += kUpper[Bytes[I - 1] >> 4];
    Text += kUpper[Bytes[I - 1] & 15];
  }
  return Text;
}

std::vector<uint8_t> ValueBytes(const std::u16string &Hex) {
  // Only the leading run of hex digits counts, so text without one gives an empty vector.
  size_t Digits = 0;
  while (Digits < Hex.size() && HexValue(Hex[Digits]) >= 0) {
    Digits++;
  }
  std::vector<uint8_t> Bytes((Digits + 1) / 2);
  // K counts digits from the right, so an odd number of them works: "123" gives the bytes 23 01.
  for (size_t K = 0; K < Digits; K++) {
    uint8_t Nibble = (uint8_t)HexValue(Hex[Digits - 1 - K]);
    Bytes[K / 2] |= (uint8_t)((K & 1) ? Nibble << 4 : Nibble);
  }
  return Bytes;
}

std::u16string ConfigField(const std::u16string &Config, const std::u16string &Field, size_t Start) {
  std::u16string Key = Field + u"=";
  size_t At = Start;
  while ((At = Config.find(Key, At)) != std::u16string::npos) {
    // The key must start a field; a match inside a longer field name is skipped and the search
    // goes on behind it.
    if (At == 0 || Config[At - 1] == u'&') {
      size_t Value = At + Key.size();
      size_t End = Config.find(u'&', Value);
      return Config.substr(Value, End == std::u16string::npos ? std::u16string::npos : End - Value);
    }
    At += Key.size();
  }
  return u"";
}

std::u16string DecodeNameHex(const std::u16string &Hex) {
  std::u16string Text;
  // Fewer than four digits left at the end are dropped.
  for (size_t I = 0; I + 4 <= Hex.size(); I += 4) {
    char16_t Char = 0;
    for (size_t K = 0; K < 4; K++) {
      Char = (char16_t)((Char << 4) | HexValue(Hex[I + K]));
    }
    Text += Char;
  }
  return Text;
}

// Unlike ValueBytes, this keeps the order of the text: "0102" gives 01 02. It stops at the first
// pair that is not hex and ignores a single digit left over.
std::vector<uint8_t> DecodePathHex(const std::u16string &Hex) {
  std::vector<uint8_t> Bytes;
  for (size_t I = 0; I + 2 <= Hex.size(); I += 2) {
    int High = HexValue(Hex[I]);
    int Low = HexValue(Hex[I + 1]);
    if (High < 0 || Low < 0) {
      break;
    }
    Bytes.push_back((uint8_t)(High << 4 | Low));
  }
  return Bytes;
}

CHAR16 *PoolString(const std::u16string &Text) {
  void *Buffer = nullptr;
  // The extra character is the terminator, which c_str() supplies to the copy below.
  if (Firmware::Current().pool().Allocate(EfiBootServicesData, (Text.size() + 1) * sizeof(CHAR16), &Buffer) !=
      EFI_SUCCESS) {
    return nullptr;
  }
  std::memcpy(Buffer, Text.c_str(), (Text.size() + 1) * sizeof(CHAR16));
  return (CHAR16 *)Buffer;
}

// ---- Protocol entry points ------------------------------------------------------------------

EFI_STATUS EFIAPI HiiExtractConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *Request,
                                   EFI_STRING *Progress, EFI_STRING *Results) {
  EFI_STATUS Status;
  // The fault check comes before the argument checks, so an injected status is returned even for
  // null arguments.
  if (Injected("ExtractConfig", &Status)) {
    return Status;
  }
  if (Request == nullptr || Progress == nullptr || Results == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = (EFI_STRING)Request;
  EFI_HII_CONFIG_ACCESS_PROTOCOL *Access = RouteTarget(Request);
  // Progress already points at the start of the request, which is what the caller sees when no
  // driver matches.
  if (Access == nullptr) {
    return EFI_NOT_FOUND;
  }
  return Access->ExtractConfig(Access, Request, Progress, Results);
}

EFI_STATUS EFIAPI HiiExportConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, EFI_STRING *Results) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI HiiRouteConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *Configuration,
                                 EFI_STRING *Progress) {
  EFI_STATUS Status;
  if (Injected("RouteConfig", &Status)) {
    return Status;
  }
  if (Configuration == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = (EFI_STRING)Configuration;
  EFI_HII_CONFIG_ACCESS_PROTOCOL *Access = RouteTarget(Configuration);
  if (Access == nullptr) {
    return EFI_NOT_FOUND;
  }
  // From here the driver's own status and its use of Progress are the result.
  return Access->RouteConfig(Access, Configuration, Progress);
}

// Each "&OFFSET=o&WIDTH=w" of the request gets "&VALUE=" with the block's
// bytes.  EFI_DEVICE_ERROR for a block past the buffer.
EFI_STATUS EFIAPI HiiBlockToConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigRequest,
                                   const UINT8 *Block, UINTN BlockSize, EFI_STRING *Config, EFI_STRING *Progress) {
  if (ConfigRequest == nullptr || Block == nullptr || Config == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::u16string Request = ConfigRequest;
  *Progress = (EFI_STRING)ConfigRequest;
  std::u16string Out;
  size_t Copied = 0;
  for (const auto &B : Blocks(Request)) {
    // The width is compared with the room left after the offset, because Offset + Width could
    // wrap. With 16 bytes, offset 14 and width 4 fail, as 4 is more than 2.
    if (B.Offset > BlockSize || B.Width > BlockSize - B.Offset) {
      *Progress = (EFI_STRING)ConfigRequest + B.End;
      return EFI_DEVICE_ERROR;
    }
    // Copies the text from the previous block's end through this WIDTH value, so the new VALUE
    // lands right behind it.
    Out += Request.substr(Copied, B.End - Copied);
    Out += u"&VALUE=" + ValueHex(Block + B.Offset, B.Width);
    Copied = B.End;
  }
  // Whatever follows the last block is kept; a request without blocks comes back unchanged.
  Out += Request.substr(Copied);
  *Config = PoolString(Out);
  *Progress = (EFI_STRING)ConfigRequest + Request.size();
  return *Config == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

// Writes every {OFFSET, WIDTH, VALUE} of a response into the buffer.
// EFI_BUFFER_TOO_SMALL (with the size needed) for a buffer too short.
EFI_STATUS EFIAPI HiiConfigToBlock(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigResp,
                                   UINT8 *Block, UINTN *BlockSize, EFI_STRING *Progress) {
  if (ConfigResp == nullptr || BlockSize == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::u16string Response = ConfigResp;
  *Progress = (EFI_STRING)ConfigResp;
  // The first pass only measures, so the buffer stays untouched unless it can hold the furthest
  // block end.
  size_t Needed = 0;
  std::vector<ConfigBlock> Found = Blocks(Response);
  for (const auto &B : Found) {
    if (B.Width > SIZE_MAX - B.Offset) {
      return EFI_INVALID_PARAMETER;  // an extent no buffer has
    }
    Needed = std::max(Needed, B.Offset + B.Width);
  }
  // A null Block also ends here, which lets a caller ask for the size first.
  if (Needed > *BlockSize || Block == nullptr) {
    *BlockSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  for (const auto &B : Found) {
    if (B.Width == 0) {
      continue;
    }
    // The search starts at this block's end so that the VALUE of an earlier block is not picked
    // up.
    std::vector<uint8_t> Value = ValueBytes(ConfigField(Response, u"VALUE", B.End));
    // Fits the value to the width: short values get zero high bytes, long ones lose their high
    // bytes. With width 2, "5" is stored as 05 00.
    Value.resize(B.Width);
    std::memcpy(Block + B.Offset, Value.data(), B.Width);
  }
  *BlockSize = Needed;
  *Progress = (EFI_STRING)ConfigResp + Response.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiGetAltConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL *This, const CHAR16 *ConfigResp,
                                  const EFI_GUID *Guid, const CHAR16 *Name, const EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                  const UINT16 *AltCfgId, EFI_STRING *AltCfgResp) {
  return EFI_NOT_FOUND;
}

}  // namespace host
