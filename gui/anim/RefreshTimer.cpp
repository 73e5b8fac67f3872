// Refresh timers.
#include "gui/anim/RefreshTimer.h"

VOID CancelRefreshTimer(UINT32 *Id) {
  if (*Id != TIMER_ID_NONE && *Id != 0) {
    CTimerService *Service = CTimerService::Existing();
    if (Service != NULL) {
      Service->StopTimer(*Id);
    }
  }
  *Id = TIMER_ID_NONE;
}

VOID ReplaceRefreshTimer(CTimerClient *Client, UINT32 *Id, UINT32 Period) {
  CancelRefreshTimer(Id);
  CTimerService *Service = CTimerService::GetInstance();
  if (Service != NULL) {
    *Id = Service->AddCallbackTimer(Client, (INT32)Period);
  }
}
