// The timer service: the application's one periodic client, ticking every
// 100 ms.  It drives 64 widget timers, which call their widget's OnTimer
// (and so its control's), and 64 callback timers, which call a client's
// OnTimerTick.  A timer fires every period ticks, the first time on the
// period-th tick after it was taken; a period of 0 never fires.  A late tick
// is repeated by the application's catch-up, so timers keep their rate.
//
// Ids: a widget timer is its entry index (0 to 63); a callback timer is
// 0x80000000 + its index; 0xFFFFFFFF is no timer.  A destroyed widget's
// timers are stopped (GuiForgetWidget), so none fires on freed memory.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"

class CWidget;

#define TIMER_SERVICE_ENTRIES 64
#define TIMER_SERVICE_TICK_MS 100
#define TIMER_ID_CALLBACK 0x80000000u
#define TIMER_ID_NONE 0xFFFFFFFFu

class CTimerClient {
 public:
  virtual VOID OnTimerTick() = 0;
};

struct WIDGET_TIMER {
  UINT8 Active;
  CWidget *Widget;
  INT32 Period;  // ticks
  INT32 Countdown;
  UINT64 Argument;
};

struct CALLBACK_TIMER {
  UINT8 Active;
  CTimerClient *Client;
  INT32 Period;
  INT32 Countdown;
};

class CTimerService final : public CRtlObject, public CPeriodicClient {
 public:
  // Made on first use; enters itself as a 100 ms periodic client.
  static CTimerService *GetInstance();
  static CTimerService *Existing();
  static VOID Destroy();

  // The first inactive callback entry: its id, or TIMER_ID_NONE when all 64
  // are active.
  UINT32 AddCallbackTimer(CTimerClient *Client, INT32 Period);
  // The first inactive widget entry: its id, or TIMER_ID_NONE.
  UINT32 AddWidgetTimer(CWidget *Widget, INT32 Period, UINT64 Argument);
  // Clears the active flag of the entry the id names.
  VOID StopTimer(UINT32 Id);
  // Stops every widget timer of Widget.
  VOID ForgetWidget(CWidget *Widget);

  VOID Tick() override { OnTick(); }
  VOID OnTick();

  WIDGET_TIMER WidgetTimers[TIMER_SERVICE_ENTRIES];
  CALLBACK_TIMER CallbackTimers[TIMER_SERVICE_ENTRIES];
  INT32 PeriodicIndex;

 private:
  CTimerService() = default;
};
