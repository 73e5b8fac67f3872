// The boot-flow table: what each BootFlow value asks of the handshake
// before the wait (a setup page, a handler, waiting or not) and after a
// failed boot list (retry, fallback boots).
#pragma once

#include "Uefi.h"

struct BOOT_FLOW_ROW;
// Runs before the wait with its row; its status may be the row's answer.
typedef EFI_STATUS (*BOOT_FLOW_HANDLER)(const BOOT_FLOW_ROW *Row);

struct BOOT_FLOW_ROW {
  UINT32 Id;             // the BootFlow value
  UINT16 PageClass;      // formset class of the page to open (0: none)
  UINT16 PageSubclass;
  UINT16 FormId;
  UINT8 SelectPage;         // before the wait, open setup at the row's page
  UINT8 UseHandlerResult;   // the answer is the handler's (else EFI_UNSUPPORTED)
  UINT8 RetryAfterFailure;  // after a failed list: EFI_NOT_STARTED (else EFI_UNSUPPORTED)
  UINT8 FallbackBoot;       // after a failed list: removable media, then the shell
  UINT8 NoWait;             // before the wait: no setup request, EFI_NOT_STARTED
  BOOT_FLOW_HANDLER Handler;
};
#define BOOT_FLOW_TABLE_END 0xFFFFFFFFU

// Boot-flow values the engine itself uses.
#define BOOT_FLOW_NORMAL 0
#define BOOT_FLOW_STOP 7  // stop the boot loop after the first attempt

extern const BOOT_FLOW_ROW BootFlowTable[];

// The row of a BootFlow value, or NULL.
const BOOT_FLOW_ROW *FindBootFlowRow(UINT32 Id);
// The value the table is consulted with: TPMBootFlow when it is there and
// not 0, else BootFlow (0 when absent).
UINT32 ReadBootFlowSelector(VOID);
// The look-up before the wait: EFI_UNSUPPORTED waits for ever and forces
// setup, EFI_NOT_STARTED does not wait.
EFI_STATUS ApplyBootFlow(VOID);
// The look-up after the boot list failed: EFI_NOT_STARTED retries.
EFI_STATUS BootFlowAfterFailure(VOID);
// BootFlowValue and the BootFlow variable back to 0, and the handshake's
// depth lowered: only on the handshake's return paths.
EFI_STATUS WriteBootFlowZero(VOID);
VOID EFIAPI OnBootTimeout(EFI_EVENT Event, VOID *Context);

// The row handlers.
EFI_STATUS RequestSetupFromVariable(const BOOT_FLOW_ROW *Row);
EFI_STATUS BootKeyOptionFlow(const BOOT_FLOW_ROW *Row);
EFI_STATUS ShowBootLogoFlow(const BOOT_FLOW_ROW *Row);
EFI_STATUS StopBootFlow(const BOOT_FLOW_ROW *Row);
