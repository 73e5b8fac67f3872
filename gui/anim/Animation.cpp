// Animation slots, the client animation, the easing functions and the
// animation manager.
#include "gui/anim/Animation.h"

#include "engine/rtl/Rtl.h"
#include "gui/anim/Clock.h"
#include "gui/app/GuiStatus.h"

namespace {
CAnimationManager *gAnimationManager;
}

VOID InitAnimationSlot(ANIMATION_SLOT *Slot) {
  ZeroMem(Slot, sizeof(*Slot));
  for (UINT32 Index = 0; Index < ANIMATION_KEYFRAMES; Index++) {
    Slot->Keyframes[Index] = ANIMATION_NO_KEYFRAME;
  }
  Slot->ManagerIndex = -1;
}

/**
  Restarts Slot: start = now, not paused, running; the listener hears
  started; the slot keeps its manager entry or takes the first empty one;
  an idle manager is woken.
**/
VOID StartAnimation(ANIMATION_SLOT *Slot) {
  CAnimationManager *Manager = CAnimationManager::GetInstance();
  Slot->Start = GuiClockMs();
  Slot->PausedAt = 0;
  Slot->Running = 1;
  if (Slot->Listener != NULL) {
    Slot->Listener->OnStarted(Slot);
  }
  if (Manager == NULL) {
    Slot->ManagerIndex = -1;
    return;
  }
  INT32 Index = -1;
  for (INT32 Entry = 0; Entry < ANIMATION_MANAGER_ENTRIES; Entry++) {
    if (Manager->Slots[Entry] == Slot) {
      Index = Entry;
      break;
    }
    if (Index < 0 && Manager->Slots[Entry] == NULL) {
      Index = Entry;
    }
  }
  if (Index < 0) {
    ReportGuiStatus(GUI_STATUS_ANIMATION_TABLE_FULL);
  } else {
    Manager->Slots[Index] = Slot;
  }
  Slot->ManagerIndex = Index;
  if (Manager->FrameRequested == 0) {
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      App->AnimationRequest = 1;
    }
    Manager->FrameRequested = 1;
  }
}

VOID StopAnimation(ANIMATION_SLOT *Slot) {
  Slot->Running = 0;
  if (Slot->Listener != NULL) {
    Slot->Listener->OnStopped(Slot);
  }
}

VOID ReleaseAnimationSlot(ANIMATION_SLOT *Slot) {
  CAnimationManager *Manager = CAnimationManager::Existing();
  if (Manager != NULL && Slot->ManagerIndex >= 0 && Slot->ManagerIndex < ANIMATION_MANAGER_ENTRIES &&
      Manager->Slots[Slot->ManagerIndex] == Slot) {
    Manager->Slots[Slot->ManagerIndex] = NULL;
  }
  Slot->ManagerIndex = -1;
}

double EaseLinear(const ANIMATION_SLOT *Slot) { return Slot->Progress; }

double EaseOutQuad(const ANIMATION_SLOT *Slot) {
  double T = Slot->Progress;
  return (T - 2.0) * (T * -1.0);
}

double EaseInCubic(const ANIMATION_SLOT *Slot) {
  double T = Slot->Progress;
  return T * T * T;
}

// ---- Client animation ----------------------------------------------------------

CClientAnimation::CClientAnimation(CAnimationClient *Owner, UINT32 Id, UINT32 Duration)
    : Easing(EaseLinear), Client(Owner), ClientId(Id) {
  InitAnimationSlot(&Slot);
  Slot.Listener = this;
  Slot.Duration = Duration;
}

CClientAnimation *CClientAnimation::Create(CAnimationClient *Client, UINT32 Id, UINT32 Duration) {
  return new (RtlNoThrow) CClientAnimation(Client, Id, Duration);
}

VOID CClientAnimation::Destroy() {
  ReleaseAnimationSlot(&Slot);
  delete this;
}

VOID CClientAnimation::OnStarted(ANIMATION_SLOT *) {
  if (Client != NULL) {
    Client->OnAnimationStart(ClientId);
  }
}

VOID CClientAnimation::OnFinished(ANIMATION_SLOT *) {
  if (Client != NULL) {
    Client->OnAnimationEnd(ClientId);
  }
}

VOID CClientAnimation::OnProgress(ANIMATION_SLOT *) {
  if (Client != NULL) {
    Client->OnAnimationStep(ClientId, Easing(&Slot));
  }
}

// ---- Manager ----------------------------------------------------------------------

CAnimationManager *CAnimationManager::GetInstance() {
  if (gAnimationManager == NULL) {
    gAnimationManager = new (RtlNoThrow) CAnimationManager();
    if (gAnimationManager == NULL) {
      return NULL;
    }
    gAnimationManager->NotifyIndex = -1;
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      gAnimationManager->NotifyIndex = App->RegisterNotifyClient(gAnimationManager, GUI_NOTIFY_ANIMATE, 0);
    }
  }
  return gAnimationManager;
}

CAnimationManager *CAnimationManager::Existing() { return gAnimationManager; }

VOID CAnimationManager::Destroy() {
  if (gAnimationManager == NULL) {
    return;
  }
  for (INT32 Index = 0; Index < ANIMATION_MANAGER_ENTRIES; Index++) {
    if (gAnimationManager->Slots[Index] != NULL) {
      gAnimationManager->Slots[Index]->ManagerIndex = -1;
    }
  }
  delete gAnimationManager;
  gAnimationManager = NULL;
}

VOID CAnimationManager::OnNotify(UINT32 Kind, UINT32 Value) {
  if (Kind == GUI_NOTIFY_ANIMATE) {
    OnTick();
  }
}

/**
  One visit of the slot in entry Index.  Listener calls may stop, restart or
  free the slot; after each one the walk goes on only while the slot still
  holds its entry.
**/
VOID CAnimationManager::AdvanceSlot(INT32 Index, UINT64 Now) {
  ANIMATION_SLOT *Slot = Slots[Index];
  Slot->LastTick = Now;
  if (Slot->Running == 0) {
    if (Slot->PausedAt == 0) {
      Slot->PausedAt = Now;
    }
    return;
  }
  if (Slot->PausedAt != 0) {
    Slot->Start += Now - Slot->PausedAt;
    Slot->PausedAt = 0;
  }
  UINT32 Elapsed = (UINT32)(Now - Slot->Start);
  for (UINT32 Marker = 0; Marker < ANIMATION_KEYFRAMES; Marker++) {
    if (Slot->Keyframes[Marker] != ANIMATION_NO_KEYFRAME && Elapsed >= Slot->Keyframes[Marker]) {
      Slot->Keyframes[Marker] = ANIMATION_NO_KEYFRAME;
      if (Slot->Listener != NULL) {
        Slot->Listener->OnKeyframe(Slot, Marker);
        if (!StillAt(Index, Slot)) {
          return;
        }
      }
    }
  }
  UINT64 End = (UINT64)Slot->Delay + Slot->Duration;
  if ((UINT64)Elapsed < End) {
    double Progress = Elapsed < Slot->Delay ? 0.0 : (double)(Elapsed - Slot->Delay) / (double)Slot->Duration;
    Slot->Progress = Slot->Reversed != 0 ? 1.0 - Progress : Progress;
    if (Slot->Listener != NULL) {
      Slot->Listener->OnProgress(Slot);
    }
    return;
  }
  Slot->Progress = Slot->Reversed != 0 ? 0.0 : 1.0;
  if (Slot->Listener != NULL) {
    Slot->Listener->OnProgress(Slot);
    if (!StillAt(Index, Slot)) {
      return;
    }
    Slot->Listener->OnFinished(Slot);
    if (!StillAt(Index, Slot)) {
      return;
    }
  }
  if (Slot->PingPong != 0) {
    Slot->Reversed ^= 1;
    Slot->Start = Now;
    if (Slot->Listener != NULL) {
      Slot->Listener->OnRestarted(Slot);
    }
  } else if (Slot->Repeat != 0) {
    Slot->Start = Now;
  } else {
    Slot->Running = 0;
  }
}

/**
  Advances every registered slot once, then asks for another frame while
  any slot still runs.
**/
VOID CAnimationManager::OnTick() {
  UINT64 Now = GuiClockMs();
  for (INT32 Index = 0; Index < ANIMATION_MANAGER_ENTRIES; Index++) {
    if (Slots[Index] != NULL) {
      AdvanceSlot(Index, Now);
    }
  }
  BOOLEAN AnyRunning = FALSE;
  for (INT32 Index = 0; Index < ANIMATION_MANAGER_ENTRIES && !AnyRunning; Index++) {
    AnyRunning = Slots[Index] != NULL && Slots[Index]->Running != 0;
  }
  if (AnyRunning) {
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      App->AnimationRequest = 1;
    }
    FrameRequested = 1;
  } else {
    FrameRequested = 0;
  }
}
