// Status codes the toolkit reports when a fixed table refuses an entry: the
// entry's owner then gets no notifications, ticks or frames, which would
// otherwise pass without trace.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"

// Error code, minor severity.
#define GUI_STATUS_TYPE 0x40000002U
#define GUI_STATUS_NOTIFY_TABLE_FULL 0x03051001U
#define GUI_STATUS_PERIODIC_TABLE_FULL 0x03051002U
#define GUI_STATUS_KEY_LISTENERS_FULL 0x03051003U
#define GUI_STATUS_POINTER_LISTENERS_FULL 0x03051004U
#define GUI_STATUS_ANIMATION_TABLE_FULL 0x03051005U
#define GUI_STATUS_TIMER_TABLE_FULL 0x03051006U

inline VOID ReportGuiStatus(UINT32 Value) { ReportStatusCode(GUI_STATUS_TYPE, Value); }
