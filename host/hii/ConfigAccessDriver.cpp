#include "host/hii/ConfigAccessDriver.h"

#include <algorithm>
#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hii/ConfigRouting.h"
#include "host/hii/HiiDatabase.h"
#include "uefi/HiiIfr.h"
#include "uefi/UefiSpec.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

ConfigAccessDriver *OwnerOf(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This) {
  return ((const ConfigAccessDriver::Interface *)This)->Owner;
}

EFI_STATUS EFIAPI DriverExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, const CHAR16 *Request,
                                EFI_STRING *Progress, EFI_STRING *Results) {
  return OwnerOf(This)->Extract(Request, Progress, Results);
}

EFI_STATUS EFIAPI DriverRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, const CHAR16 *Configuration,
                              EFI_STRING *Progress) {
  return OwnerOf(This)->Route(Configuration, Progress);
}

EFI_STATUS EFIAPI DriverCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, EFI_BROWSER_ACTION Action,
                                 EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                                 EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  return OwnerOf(This)->Callback(Action, QuestionId, Type, Value, ActionRequest);
}

// The header part of a request: everything before the first field after
// PATH=.
std::u16string HeaderOf(const std::u16string &Config) {
  size_t Path = Config.find(u"&PATH=");
  if (Path == std::u16string::npos) {
    return Config;
  }
  size_t End = Config.find(u'&', Path + 1);
  return Config.substr(0, End);
}

// Name/value values: a number of up to 8 bytes as hex (last byte first), a
// longer value as UCS-2 text, four digits per character.
std::u16string NameValueHex(const std::vector<uint8_t> &Value) {
  if (Value.size() <= 8) {
    return ValueHex(Value.data(), Value.size());
  }
  static const char16_t Digits[] = u"0123456789ABCDEF";
  std::u16string Text;
  for (size_t I = 0; I + 1 < Value.size(); I += 2) {
    char16_t Char = (char16_t)(Value[I] | (Value[I + 1] << 8));
    if (Char == 0) {
      break;
    }
    for (int Shift = 12; Shift >= 0; Shift -= 4) {
      Text += Digits[(Char >> Shift) & 15];
    }
  }
  return Text;
}

// The notify function of a driver's own member of an event group it signals.
VOID EFIAPI IgnoreSignal(EFI_EVENT Event, VOID *Context) {}

}  // namespace

ConfigAccessDriver::ConfigAccessDriver(Firmware &Platform, const EFI_GUID &PathGuid) : Platform_(Platform) {
  // Hardware vendor node: type 1, subtype 4, length 20, GUID; then the end.
  Path_ = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0};
  const uint8_t *Guid = (const uint8_t *)&PathGuid;
  Path_.insert(Path_.end(), Guid, Guid + sizeof(EFI_GUID));
  Path_.insert(Path_.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  Interface_.Protocol = {DriverExtract, DriverRoute, DriverCallback};
  Interface_.Owner = this;
  Platform_.protocols().InstallMultiple(
      &Handle_, {{&gEfiDevicePathProtocolGuid, Path_.data()}, {&gEfiHiiConfigAccessProtocolGuid, &Interface_}});
}

ConfigAccessDriver::~ConfigAccessDriver() {
  // A board may outlive its platform: then there is nothing left to undo.
  if (!Firmware::Exists() || &Firmware::Current() != &Platform_) {
    return;
  }
  for (EFI_HII_HANDLE Handle : Published_) {
    Platform_.hii().RemovePackageList(Handle);
  }
  Platform_.protocols().UninstallMultiple(
      Handle_, {{&gEfiDevicePathProtocolGuid, Path_.data()}, {&gEfiHiiConfigAccessProtocolGuid, &Interface_}});
}

EFI_HII_HANDLE ConfigAccessDriver::Publish(const std::vector<uint8_t> &PackageList) {
  EFI_HII_HANDLE Handle = nullptr;
  if (Platform_.hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)PackageList.data(), Handle_, &Handle) !=
      EFI_SUCCESS) {
    return nullptr;
  }
  Published_.push_back(Handle);
  return Handle;
}

std::vector<uint8_t> &ConfigAccessDriver::Buffer(const EFI_GUID &Guid, const std::u16string &Name) {
  for (Store &S : Buffers_) {
    if (std::memcmp(&S.Guid, &Guid, sizeof(Guid)) == 0 && S.Name == Name) {
      return S.Bytes;
    }
  }
  Buffers_.push_back({Guid, Name, {}});
  return Buffers_.back().Bytes;
}

/**
  Buffer requests ("...&OFFSET=o&WIDTH=w") answer the block with its VALUE;
  name/value requests ("header&NameA&NameB") answer "header&NameA=..".
**/
EFI_STATUS ConfigAccessDriver::Extract(const CHAR16 *Request, EFI_STRING *Progress, EFI_STRING *Results) {
  if (Request == nullptr || Progress == nullptr || Results == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::u16string Text = Request;
  Requests.push_back(Text);
  *Progress = (EFI_STRING)Request;
  if (ExtractStatus != EFI_SUCCESS) {
    return ExtractStatus;
  }
  std::u16string Header = HeaderOf(Text);
  std::u16string Rest = Text.substr(Header.size());
  std::u16string Answer = Header;
  if (Rest.find(u"&OFFSET=") != std::u16string::npos) {
    EFI_GUID Guid;
    std::vector<uint8_t> GuidBytes = DecodePathHex(ConfigField(Text, u"GUID"));
    if (GuidBytes.size() != sizeof(Guid)) {
      return EFI_NOT_FOUND;
    }
    std::memcpy(&Guid, GuidBytes.data(), sizeof(Guid));
    std::vector<uint8_t> &Bytes = Buffer(Guid, DecodeNameHex(ConfigField(Text, u"NAME")));
    std::u16string OffsetText = ConfigField(Text, u"OFFSET");
    size_t Offset = std::strtoul(std::string(OffsetText.begin(), OffsetText.end()).c_str(), nullptr, 16);
    std::u16string WidthText = ConfigField(Text, u"WIDTH");
    size_t Width = std::strtoul(std::string(WidthText.begin(), WidthText.end()).c_str(), nullptr, 16);
    if (Offset + Width > Bytes.size()) {
      return EFI_DEVICE_ERROR;
    }
    Answer += Rest.substr(0, Rest.find(u"&WIDTH=")) + u"&WIDTH=" + WidthText + u"&VALUE=" +
              ValueHex(Bytes.data() + Offset, Width);
  } else {
    size_t Cursor = 0;
    while (Cursor < Rest.size()) {
      size_t Next = Rest.find(u'&', Cursor + 1);
      std::u16string Name = Rest.substr(Cursor + 1, Next == std::u16string::npos ? std::u16string::npos
                                                                                 : Next - Cursor - 1);
      auto Found = Names_.find(Name);
      if (Found == Names_.end()) {
        return EFI_NOT_FOUND;
      }
      Answer += u"&" + Name + u"=" + NameValueHex(Found->second);
      if (Next == std::u16string::npos) {
        break;
      }
      Cursor = Next;
    }
  }
  *Results = PoolString(Answer);
  *Progress = (EFI_STRING)Request + Text.size();
  return *Results == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS ConfigAccessDriver::Route(const CHAR16 *Configuration, EFI_STRING *Progress) {
  if (Configuration == nullptr || Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::u16string Text = Configuration;
  Configurations.push_back(Text);
  *Progress = (EFI_STRING)Configuration;
  if (RouteStatus != EFI_SUCCESS) {
    return RouteStatus;
  }
  std::u16string Header = HeaderOf(Text);
  std::u16string Rest = Text.substr(Header.size());
  if (Rest.find(u"&OFFSET=") != std::u16string::npos) {
    EFI_GUID Guid;
    std::vector<uint8_t> GuidBytes = DecodePathHex(ConfigField(Text, u"GUID"));
    if (GuidBytes.size() != sizeof(Guid)) {
      return EFI_NOT_FOUND;
    }
    std::memcpy(&Guid, GuidBytes.data(), sizeof(Guid));
    std::vector<uint8_t> &Bytes = Buffer(Guid, DecodeNameHex(ConfigField(Text, u"NAME")));
    UINTN Size = Bytes.size();
    EFI_STRING Inner;
    std::vector<uint8_t> Block(Size);
    std::memcpy(Block.data(), Bytes.data(), Size);
    EFI_STATUS Status = HiiConfigToBlock(nullptr, Configuration, nullptr, &Size, &Inner);
    if (Status == EFI_BUFFER_TOO_SMALL) {
      if (Size > Block.size()) {
        Block.resize(Size);
      }
      Size = Block.size();
      Status = HiiConfigToBlock(nullptr, Configuration, Block.data(), &Size, &Inner);
    }
    if (Status != EFI_SUCCESS) {
      return Status;
    }
    Bytes = Block;
  } else {
    // "&Name=value" pairs; a trailing '&' ends the list.
    size_t Cursor = 0;
    while (Cursor < Rest.size()) {
      size_t Equal = Rest.find(u'=', Cursor);
      if (Equal == std::u16string::npos) {
        break;
      }
      size_t Next = Rest.find(u'&', Equal);
      std::u16string Name = Rest.substr(Cursor + 1, Equal - Cursor - 1);
      std::u16string Hex = Rest.substr(Equal + 1, Next == std::u16string::npos ? std::u16string::npos : Next - Equal - 1);
      std::vector<uint8_t> &Value = Names_[Name];
      if (Value.size() > 8) {
        std::u16string Decoded = DecodeNameHex(Hex);
        std::fill(Value.begin(), Value.end(), 0);
        std::memcpy(Value.data(), Decoded.data(), std::min(Value.size(), Decoded.size() * 2));
      } else {
        size_t Width = Value.empty() ? (Hex.size() + 1) / 2 : Value.size();
        Value = ValueBytes(Hex);
        Value.resize(Width);
      }
      if (Next == std::u16string::npos) {
        break;
      }
      Cursor = Next;
    }
  }
  *Progress = (EFI_STRING)Configuration + Text.size();
  return EFI_SUCCESS;
}

EFI_STATUS ConfigAccessDriver::Callback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type,
                                        EFI_IFR_TYPE_VALUE *Value, EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  ConfigCallbackRecord Record{Action, QuestionId, Type, {}, {}};
  if (Value != nullptr) {
    Record.Value = *Value;
    if (Type == EFI_IFR_TYPE_STRING) {
      Record.Text = Text(Value->string);
    }
  }
  Callbacks.push_back(Record);
  ConfigCallbackAnswer Answer{CallbackStatus, CallbackRequest};
  if (OnCallback) {
    OnCallback(Record, Value, Answer);
  }
  if (ActionRequest != nullptr) {
    *ActionRequest = Answer.Request;
  }
  return Answer.Status;
}

EFI_STATUS ConfigAccessDriver::Unpublish(EFI_HII_HANDLE Handle) {
  auto It = std::find(Published_.begin(), Published_.end(), Handle);
  if (It != Published_.end()) {
    Published_.erase(It);
  }
  return Platform_.hii().RemovePackageList(Handle);
}

EFI_STATUS ConfigAccessDriver::Update(EFI_HII_HANDLE Handle, const std::vector<uint8_t> &PackageList) {
  return Platform_.hii().UpdatePackageList(Handle, (const EFI_HII_PACKAGE_LIST_HEADER *)PackageList.data());
}

EFI_STATUS ConfigAccessDriver::SignalGroup(const EFI_GUID &Group) {
  EFI_BOOT_SERVICES *Bs = Platform_.BootServices();
  EFI_EVENT Event = nullptr;
  EFI_STATUS Status = Bs->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, IgnoreSignal, nullptr, &Group, &Event);
  if (Status != EFI_SUCCESS) {
    return Status;
  }
  Status = Bs->SignalEvent(Event);
  Bs->CloseEvent(Event);
  return Status;
}

std::u16string ConfigAccessDriver::Text(EFI_STRING_ID Token) const {
  EFI_HII_HANDLE Handle = TextHandle != nullptr ? TextHandle : (Published_.empty() ? nullptr : Published_.back());
  EFI_HII_STRING_PROTOCOL *Strings = Platform_.hii().String();
  CHAR16 Buffer[256] = {};
  UINTN Size = sizeof(Buffer);
  if (Handle == nullptr || Strings->GetString(Strings, "en-US", Handle, Token, Buffer, &Size, nullptr) != EFI_SUCCESS) {
    return u"";
  }
  return Buffer;
}

EFI_STATUS ConfigAccessDriver::SetText(EFI_STRING_ID Token, const std::u16string &Text) {
  EFI_HII_HANDLE Handle = TextHandle != nullptr ? TextHandle : (Published_.empty() ? nullptr : Published_.back());
  EFI_HII_STRING_PROTOCOL *Strings = Platform_.hii().String();
  CHAR8 Languages[256] = {};
  UINTN Size = sizeof(Languages);
  EFI_STATUS Status = Strings->GetLanguages(Strings, Handle, Languages, &Size);
  for (char *Language = Languages; Status == EFI_SUCCESS && *Language != 0;) {
    char *Next = Language;
    while (*Next != 0 && *Next != ';') {
      Next++;
    }
    char Separator = *Next;
    *Next = 0;
    Status = Strings->SetString(Strings, Handle, Token, Language, Text.c_str(), nullptr);
    Language = Separator != 0 ? Next + 1 : Next;
  }
  return Status;
}

}  // namespace host
