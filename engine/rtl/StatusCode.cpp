// Progress and error codes to the platform's status-code protocol.
#include "engine/rtl/Rtl.h"
#include "protocol/StatusCode.h"

namespace {

// Located on the first report that finds it, then kept.
EFI_STATUS_CODE_PROTOCOL *mStatusCode = NULL;

}  // namespace

// Reports Type and Value with instance 0, no caller id and no data.  The
// protocol is located on first use; a failed locate is returned and tried
// again on the next call.  Returns the protocol's status otherwise.
EFI_STATUS ReportStatusCode(UINT32 Type, UINT32 Value) {
  if (mStatusCode == NULL) {
    if (gBS == NULL) {
      return EFI_NOT_READY;
    }
    EFI_STATUS_CODE_PROTOCOL *Protocol = NULL;
    EFI_STATUS Status = gBS->LocateProtocol(&gEfiStatusCodeRuntimeProtocolGuid, NULL, (VOID **)&Protocol);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    if (Protocol == NULL || Protocol->ReportStatusCode == NULL) {
      return EFI_NOT_FOUND;
    }
    mStatusCode = Protocol;
  }
  return mStatusCode->ReportStatusCode(Type, Value, 0, NULL, NULL);
}
