// Debug output: one formatted ASCII line per call, reported to the
// platform's status-code protocol as a debug code with string data.
#include "engine/rtl/Rtl.h"
#include "protocol/StatusCode.h"

namespace {

// Software class, boot-service driver subclass.
constexpr UINT32 kDebugCodeValue = 0x03050000U;
constexpr UINTN kDebugBufferSize = 2008;

}  // namespace

// Formats Format (ASCII, the engine's print rules: %a ASCII, %s UCS-2, %r a
// status) into the 2008-byte debug buffer and reports it.  ErrorLevel is not
// examined.  A text longer than the buffer is cut; characters outside ASCII
// come out as '?'.  Nothing is reported without the boot services.
VOID EFIAPI DebugPrint(UINTN ErrorLevel, const CHAR8 *Format, ...) {
  if (Format == NULL || gBS == NULL) {
    return;
  }
  CHAR16 WideFormat[kDebugBufferSize];
  UINTN Length = 0;
  while (Format[Length] != 0 && Length < kDebugBufferSize - 1) {
    WideFormat[Length] = (UINT8)Format[Length];
    Length++;
  }
  WideFormat[Length] = 0;
  CHAR16 Wide[kDebugBufferSize];
  VA_LIST Args;
  VA_START(Args, Format);
  INTN Count = DxeVSPrint(Wide, kDebugBufferSize, WideFormat, Args);
  VA_END(Args);
  if (Count <= 0) {
    return;
  }
  CHAR8 Line[kDebugBufferSize];
  for (INTN Index = 0; Index <= Count; Index++) {
    Line[Index] = Wide[Index] < 0x80 ? (CHAR8)Wide[Index] : '?';
  }
  EFI_STATUS_CODE_STRING_DATA Data;
  Data.DataHeader.HeaderSize = (UINT16)sizeof(EFI_STATUS_CODE_DATA);
  Data.DataHeader.Size = (UINT16)(sizeof(EFI_STATUS_CODE_STRING_DATA) - sizeof(EFI_STATUS_CODE_DATA));
  Data.DataHeader.Type = gEfiStatusCodeDataTypeStringGuid;
  Data.StringType = EfiStringAscii;
  Data.String.Ascii = Line;
  EFI_STATUS_CODE_PROTOCOL *StatusCode = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, NULL, (VOID **)&StatusCode)) ||
      StatusCode == NULL || StatusCode->ReportStatusCode == NULL) {
    return;
  }
  StatusCode->ReportStatusCode(EFI_DEBUG_CODE, kDebugCodeValue, 0, NULL, &Data.DataHeader);
}
