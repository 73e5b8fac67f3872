// Configuration strings in both directions.  The input's text stands as a
// driver's answer to the engine's ConfigRequest (results the engine
// validates and decodes, for a buffer and a name/value varstore) and as a
// ConfigResp or ConfigRequest given to the routing, and goes through the
// engine's own decoders of the header fields.
#include <cstring>

#include "FuzzPlatform.h"
#include "browser/access/ConfigAccess.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"
#include "protocol/DevicePath.h"
#include "protocol/HiiConfigAccess.h"

namespace {

const EFI_GUID kListGuid = {0x3D5F7A9B, 0x1C2E, 0x4F60, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
// The same GUID appears as raw bytes in kPath and as hex text in the seeds' Header, so all three
// change together. The first field is stored low byte first: 0x5F0E8B9A becomes 9A 8B 0E 5F.
const EFI_GUID kStoreGuid = {0x5F0E8B9A, 0x1C2D, 0x4E3F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};

// The driver under test answers every request with the input's text.
std::u16string gAnswer;

// Copies only the characters; the terminator is the extra CHAR16 that the zeroed allocation leaves
// at the end. The caller owns the result, which is null when the pool is exhausted.
CHAR16 *PoolCopy(const std::u16string &Text) {
  CHAR16 *Copy = (CHAR16 *)DxeAllocateZeroPool((Text.size() + 1) * sizeof(CHAR16));
  if (Copy != nullptr) {
    std::memcpy(Copy, Text.data(), Text.size() * sizeof(CHAR16));
  }
  return Copy;
}

// Ignores what was asked for, so the answer need not match the request's header, offsets or names.
// Each call hands out a new pool copy, because the receiver of Results frees it.
EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL *, const CHAR16 *Request, EFI_STRING *Progress,
                          EFI_STRING *Results) {
  *Progress = (EFI_STRING)Request;
  *Results = PoolCopy(gAnswer);
  return *Results == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

// Accepts any configuration and stores nothing, so a write never changes what the next Extract
// answers.
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL *, const CHAR16 *Configuration, EFI_STRING *Progress) {
  *Progress = (EFI_STRING)Configuration;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL *, EFI_BROWSER_ACTION, EFI_QUESTION_ID, UINT8,
                           EFI_IFR_TYPE_VALUE *, EFI_BROWSER_ACTION_REQUEST *) {
  return EFI_UNSUPPORTED;
}

EFI_HII_CONFIG_ACCESS_PROTOCOL gAccess = {Extract, Route, Callback};

// A hardware vendor node with the store's GUID, then the end node.
const uint8_t kPath[] = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0, 0x9A, 0x8B, 0x0E, 0x5F, 0x2D, 0x1C, 0x3F, 0x4E,
                         0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, END_DEVICE_PATH_TYPE,
                         END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};

// Name is copied without its terminator and relies on Info being zeroed. It must be shorter than
// Info.Name, as the length is not checked here.
VARIABLE_INFO Variable(EFI_HII_HANDLE Handle, const char16_t *Name, UINT32 Flags, UINT16 Size) {
  VARIABLE_INFO Info = {};
  Info.Guid = kStoreGuid;
  std::memcpy(Info.Name, Name, std::char_traits<char16_t>::length(Name) * sizeof(CHAR16));
  Info.Flags = Flags;
  Info.HiiHandle = Handle;
  Info.Size = Size;
  return Info;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  auto Text = [](const std::u16string &S) {
    std::vector<uint8_t> Bytes = {0, 0};  // offset and width
    std::vector<uint8_t> Chars = Utf16Bytes(S);
    Bytes.insert(Bytes.end(), Chars.begin(), Chars.end());
    return Bytes;
  };
  // NAME holds four hex digits per UTF-16 unit (0053 is S, giving Setup), and PATH is kPath byte
  // by byte: 01 04 14 00 up to 7f ff 04 00.
  const std::u16string Header =
      u"GUID=9a8b0e5f2d1c3f4e90a1b2c3d4e5f607&NAME=00530065007400750070&PATH=0104140"
      u"09a8b0e5f2d1c3f4e90a1b2c3d4e5f6077fff0400";
  return fuzz::Seeds{
      {"buffer-results", Text(Header + u"&OFFSET=0&WIDTH=4&VALUE=12345678")},
      {"name-value-results", Text(u"GUID=9a8b0e5f2d1c3f4e90a1b2c3d4e5f607&NAME=&PATH=0104140009a8b0e5f2d1c3f4e90a1b2c3"
                                  u"d4e5f6077fff0400&Speed=0041004200430044&Mode=3")},
      {"request", Text(Header + u"&OFFSET=2&WIDTH=2&OFFSET=0&WIDTH=1")},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 2) {
    return 0;
  }
  // Offset is 0 to 31 and Width 1 to 32, so a range can end beyond the 32-byte Setup store: bytes
  // 0x1F and 0x1F give offset 31, width 32.
  UINT32 Offset = Data[0] & 0x1F;
  UINT32 Width = 1 + (Data[1] & 0x1F);
  // The answer is global and outlives a run, so the previous input's text has to go first.
  gAnswer.clear();
  // Units are read low byte first: 47 00 is G. An odd last byte is dropped, and a zero unit ends
  // the text, so gAnswer never contains an embedded terminator.
  for (size_t Index = 2; Index + 1 < Size; Index += 2) {
    char16_t C = (char16_t)(Data[Index] | (Data[Index + 1] << 8));
    if (C == 0) {
      break;
    }
    gAnswer.push_back(C);
  }
  fuzz::Session Session;
  host::Firmware &Fw = Session.Fw();
  EFI_HANDLE Driver = nullptr;
  // Path and config access go on one new handle, which the package list is then registered with;
  // that ties Handle to this driver.
  if (Fw.protocols().InstallMultiple(&Driver, {{&gEfiDevicePathProtocolGuid, (void *)kPath},
                                               {&gEfiHiiConfigAccessProtocolGuid, &gAccess}}) != EFI_SUCCESS) {
    std::abort();
  }
  std::vector<uint8_t> List =
      host::IfrBuilder::PackageList(kListGuid, {host::IfrBuilder::StringPackage("en-US", {{1, u"Speed"}})});
  EFI_HII_HANDLE Handle = nullptr;
  Fw.hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), Driver, &Handle);

  // The driver's answers, as results of the engine's requests.
  VARIABLE_INFO Buffer = Variable(Handle, u"Setup", 0, 32);
  VARIABLE_INFO Named = Variable(Handle, u"Speed", VARIABLE_FLAG_NAME_VALUE, 16);
  UINT8 *Read = nullptr;
  if (!EFI_ERROR(ReadVarstoreByConfig(&Buffer, &Read, Offset, Width))) {
    // Writes back the bytes just read, which takes the decoded answer through the encoding
    // direction to Route.
    WriteVarstoreByConfig(&Buffer, Read, Width);
    DxeFreePool(Read);
  }
  Read = nullptr;
  if (!EFI_ERROR(ReadVarstoreByConfig(&Named, &Read, 0, Width))) {
    WriteVarstoreByConfig(&Named, Read, Width);
    DxeFreePool(Read);
  }

  // The text as a ConfigResp and as a ConfigRequest for the routing.
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing = Fw.hii().ConfigRouting();
  CHAR16 *Text = PoolCopy(gAnswer);
  UINT8 Block[64] = {};
  UINTN BlockSize = sizeof(Block);
  EFI_STRING Progress = nullptr;
  Routing->ConfigToBlock(Routing, Text, Block, &BlockSize, &Progress);
  EFI_STRING Config = nullptr;
  // Passes the full size again because ConfigToBlock may have changed BlockSize. Block starts
  // zeroed, so bytes the text did not set are still defined.
  if (Routing->BlockToConfig(Routing, Text, Block, sizeof(Block), &Config, &Progress) == EFI_SUCCESS) {
    DxeFreePool(Config);
  }
  Routing->RouteConfig(Routing, Text, &Progress);
  EFI_STRING Results = nullptr;
  if (Routing->ExtractConfig(Routing, Text, &Progress, &Results) == EFI_SUCCESS) {
    DxeFreePool(Results);
  }

  // The engine's decoders of the fields.
  ValidateConfigResults(Text, FALSE);
  EFI_HANDLE Found;
  DevicePathFromConfigPath(Text, &Found);
  CHAR16 Chars[16];
  // This size counts characters, whereas HexTextToBytes below takes bytes.
  HexTextToUnicode(Text, ARRAY_SIZE(Chars), Chars);
  UINT8 Bytes[16];
  HexTextToBytes(Text, sizeof(Bytes), Bytes);
  UINT8 *Parsed = nullptr;
  UINTN ParsedSize = 0;
  ParseHexValue(&Parsed, &ParsedSize, Text);
  // Continues with the pointer and size ParseHexValue left, so one free afterwards serves both
  // calls.
  ParseNameValue(&Parsed, &ParsedSize, Text, Width * 4);
  DxeFreePool(Parsed);
  DxeFreePool(Text);

  Fw.hii().RemovePackageList(Handle);
  // Uninstalling needs the same interface pointers that were installed.
  Fw.protocols().UninstallMultiple(Driver, {{&gEfiDevicePathProtocolGuid, (void *)kPath},
                                            {&gEfiHiiConfigAccessProtocolGuid, &gAccess}});
  return 0;
}
