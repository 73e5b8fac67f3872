// The C runtime's way out: text to the platform's status-code protocol,
// abort, exit and failed assertions.  The image cannot end itself from
// inside a call, so abort reports the stop and waits for the platform's
// watchdog or a reset.
#include "include/assert.h"
#include "include/stdlib.h"

#include "LibcPrivate.h"
#include "engine/rtl/Rtl.h"
#include "protocol/StatusCode.h"

namespace {

// Software class, boot-service driver subclass.
constexpr UINT32 kStatusCodeValue = 0x03050000U;

}  // namespace

namespace rtl_libc {

void ReportText(unsigned int Kind, const char *Text, size_t Length) {
  if (gBS == NULL || Length == 0) {
    return;
  }
  EFI_STATUS_CODE_PROTOCOL *StatusCode = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, NULL, (VOID **)&StatusCode)) ||
      StatusCode == NULL || StatusCode->ReportStatusCode == NULL) {
    return;
  }
  // One record per line of at most 255 characters.
  CHAR8 Line[256];
  size_t Count = Length < sizeof Line - 1 ? Length : sizeof Line - 1;
  for (size_t Index = 0; Index < Count; Index++) {
    Line[Index] = (CHAR8)Text[Index];
  }
  Line[Count] = '\0';
  EFI_STATUS_CODE_STRING_DATA Data;
  Data.DataHeader.HeaderSize = (UINT16)sizeof(EFI_STATUS_CODE_DATA);
  Data.DataHeader.Size = (UINT16)(sizeof(EFI_STATUS_CODE_STRING_DATA) - sizeof(EFI_STATUS_CODE_DATA));
  Data.DataHeader.Type = gEfiStatusCodeDataTypeStringGuid;
  Data.StringType = EfiStringAscii;
  Data.String.Ascii = Line;
  StatusCode->ReportStatusCode(Kind, kStatusCodeValue, 0, NULL, &Data.DataHeader);
}

}  // namespace rtl_libc

namespace {

__attribute__((noreturn)) void Stop(const char *Message, size_t Length) {
  rtl_libc::ReportText(EFI_ERROR_CODE | EFI_ERROR_UNRECOVERED, Message, Length);
  for (;;) {
    __asm__ volatile("pause");
  }
}

}  // namespace

extern "C" void abort(void) {
  static const char Message[] = "C runtime: abort";
  Stop(Message, sizeof Message - 1);
}

extern "C" void exit(int Status) {
  static const char Message[] = "C runtime: exit";
  Stop(Message, sizeof Message - 1);
}

// "assertion failed: <expression> (<file>:<line>)"
extern "C" void __rtl_assert_failed(const char *Expression, const char *File, int Line) {
  char Message[256];
  size_t Length = 0;
  auto Append = [&](const char *Text) {
    for (size_t Index = 0; Text[Index] != '\0' && Length < sizeof Message - 1; Index++) {
      Message[Length++] = Text[Index];
    }
  };
  Append("assertion failed: ");
  Append(Expression);
  Append(" (");
  Append(File);
  Append(":");
  char Number[12];
  int Digits = 0;
  unsigned int Value = Line < 0 ? 0U : (unsigned int)Line;
  do {
    Number[Digits++] = (char)('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  while (Digits > 0 && Length < sizeof Message - 1) {
    Message[Length++] = Number[--Digits];
  }
  Append(")");
  Stop(Message, Length);
}
