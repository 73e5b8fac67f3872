#include "host/statuscode/StatusCodes.h"

#include <cstdio>
#include <cstring>

#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// Longest debug text taken from one report; a string that runs on is cut
// here instead of being read without end.
constexpr size_t kMaxText = 64 * 1024;

EFI_STATUS EFIAPI ScReportStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                     const EFI_GUID *CallerId, const EFI_STATUS_CODE_DATA *Data) {
  EFI_STATUS Status;
  if (Firmware::Current().faults().Check("ReportStatusCode", &Status)) {
    return Status;
  }
  return Firmware::Current().statusCodes().Report(Type, Value, Instance, CallerId, Data);
}

// The text of string data: ASCII as it stands, UCS-2 with characters outside
// ASCII shown as '?'.  Empty when Data is not a string record whose header
// and size cover the string type and pointer.
std::string StringOf(const EFI_STATUS_CODE_DATA *Data) {
  std::string Text;
  if (Data->HeaderSize != sizeof(EFI_STATUS_CODE_DATA) ||
      (size_t)Data->HeaderSize + Data->Size < sizeof(EFI_STATUS_CODE_STRING_DATA) ||
      std::memcmp(&Data->Type, &gEfiStatusCodeDataTypeStringGuid, sizeof(EFI_GUID)) != 0) {
    return Text;
  }
  const EFI_STATUS_CODE_STRING_DATA *String = (const EFI_STATUS_CODE_STRING_DATA *)Data;
  if (String->StringType == EfiStringAscii && String->String.Ascii != nullptr) {
    for (size_t Index = 0; Index < kMaxText && String->String.Ascii[Index] != 0; Index++) {
      Text.push_back(String->String.Ascii[Index]);
    }
  } else if (String->StringType == EfiStringUnicode && String->String.Unicode != nullptr) {
    for (size_t Index = 0; Index < kMaxText && String->String.Unicode[Index] != 0; Index++) {
      CHAR16 Char = String->String.Unicode[Index];
      Text.push_back(Char < 0x80 ? (char)Char : '?');
    }
  }
  return Text;
}

}  // namespace

StatusCodes::StatusCodes(Firmware &Platform) : Platform_(Platform), Protocol_{ScReportStatusCode} {}

// Publishes the status-code protocol on a new handle of its own, through the
// protocol database so that notifications fire.  Installing twice does
// nothing.
void StatusCodes::Install() {
  if (Handle_ != nullptr) {
    return;
  }
  EFI_HANDLE Handle = nullptr;
  if (Platform_.protocols().Install(&Handle, &gEfiStatusCodeRuntimeProtocolGuid, &Protocol_) == EFI_SUCCESS) {
    Handle_ = Handle;
  }
}

void StatusCodes::Uninstall() {
  if (Handle_ == nullptr) {
    return;
  }
  Platform_.protocols().Uninstall(Handle_, &gEfiStatusCodeRuntimeProtocolGuid, &Protocol_);
  Handle_ = nullptr;
}

// ReportStatusCode: records the call with a copy of its data record (header
// and HeaderSize + Size bytes).  String data also goes to the debug log, a
// line each, and to stderr when echo is on.  Always EFI_SUCCESS.
EFI_STATUS StatusCodes::Report(UINT32 Type, UINT32 Value, UINT32 Instance, const EFI_GUID *CallerId,
                               const EFI_STATUS_CODE_DATA *Data) {
  StatusCodeRecord Record{};
  Record.Type = Type;
  Record.Value = Value;
  Record.Instance = Instance;
  Record.HasCallerId = CallerId != nullptr;
  if (CallerId != nullptr) {
    Record.CallerId = *CallerId;
  }
  if (Data != nullptr) {
    const uint8_t *Bytes = (const uint8_t *)Data;
    size_t Size = (size_t)Data->HeaderSize + Data->Size;
    if (Size < sizeof(EFI_STATUS_CODE_DATA)) {
      Size = sizeof(EFI_STATUS_CODE_DATA);
    }
    Record.Data.assign(Bytes, Bytes + Size);
    Record.Text = StringOf(Data);
  }
  if (!Record.Text.empty()) {
    Log_ += Record.Text;
    if (Log_.back() != '\n') {
      Log_ += '\n';
    }
    if (Echo_) {
      std::fprintf(stderr, "%s%s", Record.Text.c_str(), Record.Text.back() == '\n' ? "" : "\n");
    }
  }
  Records_.push_back(std::move(Record));
  return EFI_SUCCESS;
}

// A Type with no severity bits matches on the code type alone (the low
// byte), so that Reported(EFI_ERROR_CODE, ...) finds an error of any
// severity; with severity bits the whole type must match.
bool StatusCodes::Reported(UINT32 Type, UINT32 Value) const { return Count(Type, Value) > 0; }

int StatusCodes::Count(UINT32 Type, UINT32 Value) const {
  UINT32 Mask = (Type & EFI_STATUS_CODE_SEVERITY_MASK) != 0 ? 0xFFFFFFFFU : EFI_STATUS_CODE_TYPE_MASK;
  int Found = 0;
  for (const StatusCodeRecord &Record : Records_) {
    if ((Record.Type & Mask) == (Type & Mask) && Record.Value == Value) {
      Found++;
    }
  }
  return Found;
}

void StatusCodes::Clear() {
  Records_.clear();
  Log_.clear();
}

}  // namespace host
