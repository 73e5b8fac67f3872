// Names of status values, by class and code.  The class is told by bits 63
// (error), 62 (OEM) and 61 (PI); the code is the value with those bits
// cleared.
#include "engine/rtl/Rtl.h"

namespace {

const CHAR8 *const WarningNames[] = {
    NULL,
    "EFI_WARN_UNKNOWN_GLYPH",
    "EFI_WARN_DELETE_FAILURE",
    "EFI_WARN_WRITE_FAILURE",
    "EFI_WARN_BUFFER_TOO_SMALL",
};

const CHAR8 *const PiWarningNames[] = {
    "EFI_WARN_INTERRUPT_SOURCE_PENDING",
    "EFI_WARN_INTERRUPT_SOURCE_QUIESCED",
};

const CHAR8 *const ErrorNames[] = {
    NULL,
    "EFI_LOAD_ERROR",
    "EFI_INVALID_PARAMETER",
    "EFI_UNSUPPORTED",
    "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL",
    "EFI_NOT_READY",
    "EFI_DEVICE_ERROR",
    "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES",
    "EFI_VOLUME_CORRUPTED",
    "EFI_VOLUME_FULL",
    "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED",
    "EFI_NOT_FOUND",
    "EFI_ACCESS_DENIED",
    "EFI_NO_RESPONSE",
    "EFI_NO_MAPPING",
    "EFI_TIMEOUT",
    "EFI_NOT_STARTED",
    "EFI_ALREADY_STARTED",
    "EFI_ABORTED",
    "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR",
    "EFI_PROTOCOL_ERROR",
    "EFI_INCOMPATIBLE_VERSION",
    "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR",
    "EFI_END_OF_MEDIA",
    "EFI_UNDEFINED_29",
    "EFI_UNDEFINED_30",
};

const CHAR8 *const PiErrorNames[] = {
    "EFI_INTERRUPT_PENDING",
    "EFI_REQUEST_UNLOAD_IMAGE",
    "EFI_NOT_AVAILABLE_YET",
};

const CHAR8 *const OemErrorNames[] = {
    "",
    "EFI_DBE_EOF",
    "EFI_DBE_BOF",
};

constexpr UINT64 kErrorBit = 1ULL << 63;
constexpr UINT64 kOemBit = 1ULL << 62;
constexpr UINT64 kPiBit = 1ULL << 61;

template <UINTN Count>
const CHAR8 *NameAt(const CHAR8 *const (&Names)[Count], UINT64 Code) {
  return Code < Count ? Names[Code] : NULL;
}

}  // namespace

// The name of Status, or NULL when its class has no name for its code.
const CHAR8 *GetStatusName(EFI_STATUS Status) {
  if (Status == EFI_SUCCESS) {
    return "EFI_SUCCESS";
  }
  UINT64 Code = Status & ~(kErrorBit | kOemBit | kPiBit);
  BOOLEAN Error = (Status & kErrorBit) != 0;
  BOOLEAN Oem = (Status & kOemBit) != 0;
  BOOLEAN Pi = (Status & kPiBit) != 0;
  if (!Error) {
    if (Pi) {
      return NameAt(PiWarningNames, Code);
    }
    return Oem ? NULL : NameAt(WarningNames, Code);
  }
  if (Pi) {
    return NameAt(PiErrorNames, Code);
  }
  if (Oem) {
    return NameAt(OemErrorNames, Code);
  }
  return NameAt(ErrorNames, Code);
}
