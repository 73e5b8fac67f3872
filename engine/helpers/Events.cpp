// Named events and timer events.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

/**
  Signals a named event: a NULL interface of the GUID is installed on a new
  handle and uninstalled at once, so that every protocol-notify registration
  on that GUID fires.  Nobody needs to listen.

  @param Guid  the event's GUID.
  @return EFI_SUCCESS always.
**/
EFI_STATUS SignalNamedEvent(const EFI_GUID *Guid) {
  EFI_HANDLE Handle = NULL;
  if (Guid == NULL) {
    return EFI_SUCCESS;
  }
  if (!EFI_ERROR(gBS->InstallProtocolInterface(&Handle, Guid, EFI_NATIVE_INTERFACE, NULL))) {
    gBS->UninstallProtocolInterface(Handle, Guid, NULL);
  }
  return EFI_SUCCESS;
}

/**
  Creates a timer event and arms it.

  @param Event           receives the event; cleared when anything fails.
  @param NotifyFunction  notify function, or NULL for a plain timer event.
  @param Context         context of the notify function.
  @param Type            timer type for SetTimer.
  @param TriggerTime     trigger time in 100 ns units.
  @param NotifyTpl       task priority of the notification.
  @return the CreateEvent failure, else the SetTimer status (on a SetTimer
          failure the event is closed again).
**/
EFI_STATUS CreateTimerEvent(EFI_EVENT *Event, EFI_EVENT_NOTIFY NotifyFunction, VOID *Context, EFI_TIMER_DELAY Type,
                            UINT64 TriggerTime, EFI_TPL NotifyTpl) {
  if (Event == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UINT32 EventType = EVT_TIMER;
  if (NotifyFunction != NULL) {
    EventType |= EVT_NOTIFY_SIGNAL;
  }
  EFI_EVENT NewEvent = NULL;
  EFI_STATUS Status = gBS->CreateEvent(EventType, NotifyTpl, NotifyFunction, Context, &NewEvent);
  if (EFI_ERROR(Status)) {
    *Event = NULL;
    return Status;
  }
  Status = gBS->SetTimer(NewEvent, Type, TriggerTime);
  if (EFI_ERROR(Status)) {
    gBS->CloseEvent(NewEvent);
    *Event = NULL;
    return Status;
  }
  *Event = NewEvent;
  return Status;
}

/**
  Closes the event held in *Event, when there is one, and clears the holder.

  @return the CloseEvent status, EFI_SUCCESS when nothing was held.
**/
EFI_STATUS CloseEventAndNull(EFI_EVENT *Event) {
  if (Event == NULL || *Event == NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = gBS->CloseEvent(*Event);
  *Event = NULL;
  return Status;
}
