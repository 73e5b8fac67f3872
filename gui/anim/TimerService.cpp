// The 100 ms timer service.
#include "gui/anim/TimerService.h"

#include "gui/app/GuiStatus.h"
#include "gui/widget/Widget.h"

namespace {

CTimerService *gTimerService;

// Counts one tick down; TRUE when the timer fires (its countdown was 1).
BOOLEAN CountDown(INT32 Period, INT32 *Countdown) {
  if (Period <= 0) {
    return FALSE;
  }
  (*Countdown)--;
  if (*Countdown != 0) {
    return FALSE;
  }
  *Countdown = Period;
  return TRUE;
}

}  // namespace

CTimerService *CTimerService::GetInstance() {
  if (gTimerService == NULL) {
    gTimerService = new (RtlNoThrow) CTimerService();
    if (gTimerService == NULL) {
      return NULL;
    }
    gTimerService->PeriodicIndex = -1;
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      gTimerService->PeriodicIndex = App->RegisterPeriodicClient(gTimerService, TIMER_SERVICE_TICK_MS);
    }
  }
  return gTimerService;
}

CTimerService *CTimerService::Existing() { return gTimerService; }

VOID CTimerService::Destroy() {
  delete gTimerService;
  gTimerService = NULL;
}

UINT32 CTimerService::AddCallbackTimer(CTimerClient *Client, INT32 Period) {
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    CALLBACK_TIMER *Timer = &CallbackTimers[Index];
    if (Timer->Active == 0) {
      Timer->Active = 1;
      Timer->Client = Client;
      Timer->Period = Period;
      Timer->Countdown = Period;
      return TIMER_ID_CALLBACK + Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_TIMER_TABLE_FULL);
  return TIMER_ID_NONE;
}

UINT32 CTimerService::AddWidgetTimer(CWidget *Widget, INT32 Period, UINT64 Argument) {
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    WIDGET_TIMER *Timer = &WidgetTimers[Index];
    if (Timer->Active == 0) {
      Timer->Active = 1;
      Timer->Widget = Widget;
      Timer->Period = Period;
      Timer->Countdown = Period;
      Timer->Argument = Argument;
      return Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_TIMER_TABLE_FULL);
  return TIMER_ID_NONE;
}

VOID CTimerService::StopTimer(UINT32 Id) {
  if (Id == TIMER_ID_NONE) {
    return;
  }
  UINT32 Index = Id & ~TIMER_ID_CALLBACK;
  if (Index >= TIMER_SERVICE_ENTRIES) {
    return;
  }
  if ((Id & TIMER_ID_CALLBACK) != 0) {
    CallbackTimers[Index].Active = 0;
  } else {
    WidgetTimers[Index].Active = 0;
  }
}

VOID CTimerService::ForgetWidget(CWidget *Widget) {
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    if (WidgetTimers[Index].Widget == Widget) {
      WidgetTimers[Index].Active = 0;
      WidgetTimers[Index].Widget = NULL;
    }
  }
}

/**
  One 100 ms tick: widget entries, then callback entries, in index order.  A
  handler may stop or take timers or destroy widgets; each entry is read
  again when its turn comes.
**/
VOID CTimerService::OnTick() {
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    WIDGET_TIMER *Timer = &WidgetTimers[Index];
    if (Timer->Active != 0 && CountDown(Timer->Period, &Timer->Countdown) && Timer->Widget != NULL) {
      Timer->Widget->OnTimer(Timer->Argument);
    }
  }
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    CALLBACK_TIMER *Timer = &CallbackTimers[Index];
    if (Timer->Active != 0 && CountDown(Timer->Period, &Timer->Countdown) && Timer->Client != NULL) {
      Timer->Client->OnTimerTick();
    }
  }
}
