// Refresh events: a question with a REFRESH_ID joins its event group, and a
// driver that signals the group has the value re-read and called back.
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

REFRESH_EVENT_ENTRY *RefreshEventTable;
UINTN RefreshEventCount;
EFI_GUID RefreshEventGroup;

static UINTN mRefreshEventCapacity;

// At TPL_CALLBACK, when the question's group is signalled: the value is read
// again from its store, and the driver of an interactive question sees
// CHANGING and CHANGED with it.
static VOID EFIAPI OnRefreshEvent(EFI_EVENT Event, VOID *Context) {
  const CONTROL_INFO *Control = (const CONTROL_INFO *)Context;
  RefreshControlValue(Control);
  if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    SaveControlPreviousValue(Control);
    RunControlCallback(Control, Control->QuestionId, ENGINE_ACTION_CHANGE);
  }
}

/**
  Subscribes a control to the event group RefreshEventGroup: the event's
  context is a copy of the control's 64-byte head.

  @return EFI_SUCCESS; EFI_UNSUPPORTED when no event could be made;
          EFI_OUT_OF_RESOURCES (nothing subscribed).
**/
EFI_STATUS CreateRefreshEvent(const CONTROL_INFO *Control) {
  if (RefreshEventCount == mRefreshEventCapacity) {
    UINTN Capacity = mRefreshEventCapacity == 0 ? 8 : 2 * mRefreshEventCapacity;
    REFRESH_EVENT_ENTRY *Grown = (REFRESH_EVENT_ENTRY *)ReallocateZeroPool(
        RefreshEventTable, mRefreshEventCapacity * sizeof(REFRESH_EVENT_ENTRY), Capacity * sizeof(REFRESH_EVENT_ENTRY));
    if (Grown == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    RefreshEventTable = Grown;
    mRefreshEventCapacity = Capacity;
  }
  CONTROL_INFO *Copy = (CONTROL_INFO *)DxeAllocatePool(CONTROL_INFO_HEAD_SIZE);
  if (Copy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Copy, Control, CONTROL_INFO_HEAD_SIZE);
  EFI_EVENT Event = NULL;
  if (EFI_ERROR(gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnRefreshEvent, Copy, &RefreshEventGroup,
                                   &Event)) ||
      Event == NULL) {
    DxeFreePool(Copy);
    return EFI_UNSUPPORTED;
  }
  RefreshEventTable[RefreshEventCount++] = {Event, Copy};
  return EFI_SUCCESS;
}

// The entry is dropped once its event is closed; the last entry takes its
// place.
static VOID CloseRefreshEntry(UINTN Index) {
  REFRESH_EVENT_ENTRY *Entry = &RefreshEventTable[Index];
  if (Entry->Event != NULL && !EFI_ERROR(gBS->CloseEvent(Entry->Event))) {
    Entry->Event = NULL;
  }
  if (Entry->Event != NULL) {
    return;  // still subscribed: its record stays with it
  }
  DxeFreePool(Entry->Data);
  *Entry = RefreshEventTable[--RefreshEventCount];
  RefreshEventTable[RefreshEventCount] = {};
}

VOID CloseRefreshEvent(const CONTROL_INFO *Control) {
  for (UINTN Index = 0; Index < RefreshEventCount; Index++) {
    const CONTROL_INFO *Record = (const CONTROL_INFO *)RefreshEventTable[Index].Data;
    if (Record->HiiHandle == Control->HiiHandle && Record->QuestionOpcode == Control->QuestionOpcode &&
        Record->ConditionOpener == Control->ConditionOpener) {
      CloseRefreshEntry(Index);
      return;
    }
  }
}

VOID CloseRefreshEvents(VOID) {
  for (UINTN Index = RefreshEventCount; Index > 0; Index--) {
    CloseRefreshEntry(Index - 1);
  }
  if (RefreshEventCount == 0) {
    FreePoolAndNull(&RefreshEventTable);
    mRefreshEventCapacity = 0;
  }
}
