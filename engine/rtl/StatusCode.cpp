// Progress and error codes to the platform's status-code protocol.
#include "engine/rtl/Rtl.h"
#include "protocol/StatusCode.h"

// Reports Type and Value with instance 0, no caller id and no data.  The
// protocol is located on every report (a pointer kept across reports would
// outlive a protocol that its driver uninstalls); a failed locate is
// returned.  Returns the protocol's status otherwise.
EFI_STATUS ReportStatusCode(UINT32 Type, UINT32 Value) {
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
  return Protocol->ReportStatusCode(Type, Value, 0, NULL, NULL);
}
