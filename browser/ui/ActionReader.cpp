// The action reader: pending actions, 100 ms timer ticks and keys, in that
// order, for the popups' HandleAction.
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostDialogs.h"
#include "engine/rtl/Rtl.h"

// 100 ms in 100 ns units.
#define READER_TICK_PERIOD 1000000

ACTION_READER *SharedActionReader;

// The only asynchronous writer of the reader: counts a tick.
static VOID EFIAPI ReaderTick(EFI_EVENT Event, VOID *Context) { ((ACTION_DATA *)Context)->PendingTicks++; }

/**
  Makes a reader with its periodic tick timer (at TPL_CALLBACK).  A timer
  that cannot be made leaves a reader without ticks; its status is not
  returned.

  @return EFI_OUT_OF_RESOURCES when the record cannot be made.
**/
static EFI_STATUS ReaderCreate(ACTION_DATA **Reader) {
  if (Reader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Reader == NULL) {
    *Reader = (ACTION_DATA *)DxeAllocateZeroPool(sizeof(ACTION_DATA));
    if (*Reader == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  (*Reader)->Methods = &gActionReaderMethods;
  CreateTimerEvent(&(*Reader)->Timer, ReaderTick, *Reader, TimerPeriodic, READER_TICK_PERIOD, TPL_CALLBACK);
  return EFI_SUCCESS;
}

static EFI_STATUS ReaderDestroy(ACTION_DATA *Reader, BOOLEAN FreeRecord) {
  if (Reader == NULL) {
    return EFI_SUCCESS;
  }
  CloseEventAndNull(&Reader->Timer);
  if (FreeRecord) {
    DxeFreePool(Reader);
  }
  return EFI_SUCCESS;
}

/**
  Fills the record with the next action: an action still pending is kept;
  ticks counted since the last call come next (kind 2, the count in the
  payload); otherwise one key is read (kind 1).

  @return EFI_SUCCESS with an action; EFI_UNSUPPORTED when no key came.
**/
static EFI_STATUS ReaderGetAction(ACTION_DATA *Reader) {
  if (Reader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Reader->Kind != ACTION_KIND_NONE) {
    return EFI_SUCCESS;
  }
  UINT32 Ticks = Reader->PendingTicks;
  if (Ticks != 0) {
    Reader->Kind = ACTION_KIND_TICKS;
    Reader->Payload.Ticks = Ticks;
    Reader->PendingTicks = 0;
    return EFI_SUCCESS;
  }
  KEY_CODE_RECORD Key;
  if (EFI_ERROR(ReadKeyWithTimeout(&Key))) {
    return EFI_UNSUPPORTED;
  }
  Reader->Kind = ACTION_KIND_KEY;
  Reader->Payload.Key = Key;
  return EFI_SUCCESS;
}

static EFI_STATUS ReaderClearAction(ACTION_DATA *Reader) {
  if (Reader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Reader->Kind = ACTION_KIND_NONE;
  ZeroMem(&Reader->Payload, sizeof(Reader->Payload));
  return EFI_SUCCESS;
}

ACTION_READER_METHODS gActionReaderMethods = {ReaderCreate, ReaderDestroy, ReaderGetAction, ReaderClearAction};
