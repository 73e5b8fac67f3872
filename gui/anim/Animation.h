// Animations: the slot record that the animation manager advances once per
// requested frame, StartAnimation, the client animation that eases its
// progress for an owner, and the manager itself.
//
// Choices fixed here for the whole toolkit:
// - Times are milliseconds of the toolkit clock (gui/anim/Clock.h).  A slot's
//   progress runs from 0 to 1 over its duration after its delay (from 1 to 0
//   when reversed); while still inside the delay it stays at its start
//   value, and a duration of 0 ends the pass at once.
// - At the end of a pass the progress is the end value of the direction it
//   ran (1.0 forward, 0.0 reversed), reported once more before finished.
//   Ping-pong then flips the direction and restarts; repeat restarts.
// - Keyframes fire once, at the first tick at or after their time.
// - The manager has 400 entries.  A slot takes one entry (its existing one
//   on a restart) and keeps its index; its owner empties the entry
//   (ReleaseAnimationSlot) before freeing the slot.  A full table leaves the
//   slot unregistered (index -1, reported with a status code): it never
//   advances.
// - The manager asks for frames only while some slot runs.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"

#define ANIMATION_MANAGER_ENTRIES 400
#define ANIMATION_KEYFRAMES 5
#define ANIMATION_NO_KEYFRAME 0xFFFFFFFFu

class CAnimationListener;

struct ANIMATION_SLOT {
  UINT64 Start;     // clock value at which the current pass began
  UINT64 LastTick;  // clock value of the manager's last visit
  UINT64 PausedAt;  // 0: not paused
  UINT32 Duration;
  UINT8 Repeat;
  UINT32 Delay;
  UINT32 Reversed;
  UINT8 PingPong;
  UINT8 Running;
  double Progress;
  CAnimationListener *Listener;
  UINT32 Keyframes[ANIMATION_KEYFRAMES];
  INT32 ManagerIndex;  // -1: not registered
};

// The operations told of a slot's events, in the design's slot order (1 to
// 3 are never called).
class CAnimationListener {
 public:
  virtual VOID OnStarted(ANIMATION_SLOT *Slot) {}
  virtual VOID Reserved1(ANIMATION_SLOT *Slot) {}
  virtual VOID Reserved2(ANIMATION_SLOT *Slot) {}
  virtual VOID Reserved3(ANIMATION_SLOT *Slot) {}
  virtual VOID OnStopped(ANIMATION_SLOT *Slot) {}
  virtual VOID OnFinished(ANIMATION_SLOT *Slot) {}
  virtual VOID OnRestarted(ANIMATION_SLOT *Slot) {}
  virtual VOID OnProgress(ANIMATION_SLOT *Slot) {}
  virtual VOID OnKeyframe(ANIMATION_SLOT *Slot, UINT32 Index) {}
};

// An idle slot: everything 0, no keyframes, not registered.
VOID InitAnimationSlot(ANIMATION_SLOT *Slot);
// Restarts the slot at progress 0 (start = now, not paused, running), tells
// its listener, enters it in the manager and wakes the manager.
VOID StartAnimation(ANIMATION_SLOT *Slot);
// Ends a pass early: running cleared, the listener told (stopped).
VOID StopAnimation(ANIMATION_SLOT *Slot);
// Empties the slot's manager entry (owners call it before freeing a slot).
VOID ReleaseAnimationSlot(ANIMATION_SLOT *Slot);

// Easing of a slot's progress.
typedef double (*ANIMATION_EASING)(const ANIMATION_SLOT *Slot);
double EaseLinear(const ANIMATION_SLOT *Slot);
double EaseOutQuad(const ANIMATION_SLOT *Slot);  // t (2 - t)
double EaseInCubic(const ANIMATION_SLOT *Slot);  // t^3

// The owner side of a client animation.
class CAnimationClient {
 public:
  virtual VOID OnAnimationStart(UINT32 Id) {}
  virtual VOID OnAnimationEnd(UINT32 Id) {}
  virtual VOID OnAnimationStep(UINT32 Id, double Progress) {}
};

// A slot that is its own listener and forwards started, finished and the
// eased progress to a client.  Owners embed one (and release its manager
// entry when they go) or make one on the heap.
class CClientAnimation final : public CRtlObject, public CAnimationListener {
 public:
  // An idle animation of Duration ms with linear easing.
  CClientAnimation(CAnimationClient *Client, UINT32 Id, UINT32 Duration);
  // The same on the heap; NULL when memory runs out.
  static CClientAnimation *Create(CAnimationClient *Client, UINT32 Id, UINT32 Duration);
  // Empties the manager entry and frees a heap animation.
  VOID Destroy();

  VOID OnStarted(ANIMATION_SLOT *Slot) override;
  VOID OnFinished(ANIMATION_SLOT *Slot) override;
  VOID OnProgress(ANIMATION_SLOT *Slot) override;

  ANIMATION_SLOT Slot;
  ANIMATION_EASING Easing;
  CAnimationClient *Client;
  UINT32 ClientId;
};

class CAnimationManager final : public CRtlObject, public CNotifyClient {
 public:
  // Made on first use; registers for the animation notification.
  static CAnimationManager *GetInstance();
  static CAnimationManager *Existing();
  static VOID Destroy();

  // One frame: advances every registered slot.
  VOID OnTick();
  VOID OnNotify(UINT32 Kind, UINT32 Value) override;

  UINT8 FrameRequested;
  INT32 NotifyIndex;
  ANIMATION_SLOT *Slots[ANIMATION_MANAGER_ENTRIES];
  VOID *Reserved;

 private:
  CAnimationManager() = default;
  // FALSE when the slot left its entry during a listener call.
  BOOLEAN StillAt(INT32 Index, const ANIMATION_SLOT *Slot) const { return Slots[Index] == Slot; }
  VOID AdvanceSlot(INT32 Index, UINT64 Now);
};
