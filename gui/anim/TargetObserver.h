// Target observers: the update nodes (gui/anim/UpdateList.h) through which
// layouts and containers follow the geometry of the widgets they arrange.
// An observer calls one function of its target (a layout or a control) in
// the deferred update pass after the observed widget changed in a way its
// mask names.
//
// Choices fixed here for the whole toolkit:
// - The observed widget holds the observer (CWidget::AddObserver), and so
//   does the target's observer set below: the set detaches its observers
//   (their target cleared, their reference dropped) when the target goes, so
//   an observer that outlives its target, on a widget something else still
//   holds, runs nothing instead of reaching freed memory.
// - A set entry remembers the widget it observes only to compare pointers
//   (Forget), never to reach it.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/anim/UpdateList.h"

class CWidget;

typedef VOID (*TARGET_OBSERVER_RUN)(VOID *Target);

class CTargetObserver final : public CUpdateNode {
 public:
  // A node with one reference that calls Run(Target) when it runs.  NULL
  // when memory runs out.
  static CTargetObserver *Create(VOID *Target, TARGET_OBSERVER_RUN Run);
  VOID OnUpdate() override;
  // The target is gone: the node runs nothing from now on.
  VOID Detach() { Target_ = NULL; }
  VOID *Target() const { return Target_; }

 private:
  CTargetObserver(VOID *Target, TARGET_OBSERVER_RUN Run) : Target_(Target), Run_(Run) {}
  VOID *Target_;
  TARGET_OBSERVER_RUN Run_;
};

struct TARGET_OBSERVER_ENTRY {
  CTargetObserver *Observer;
  const CWidget *Widget;
};

class CObserverSet {
 public:
  CObserverSet() : Entries_(NULL), Count_(0), Capacity_(0) {}
  ~CObserverSet() { DetachAll(); }
  CObserverSet(const CObserverSet &) = delete;
  CObserverSet &operator=(const CObserverSet &) = delete;

  // Registers a new observer of Widget with Mask that calls Run(Target); the
  // widget and the set each hold it.  The observer, or NULL when memory
  // runs out.
  CTargetObserver *Observe(CWidget *Widget, UINT64 Mask, VOID *Target, TARGET_OBSERVER_RUN Run);
  // Detaches and drops the observers of Widget (a removed child).
  VOID Forget(const CWidget *Widget);
  // Detaches and drops every observer.
  VOID DetachAll();
  UINT32 Count() const { return Count_; }

 private:
  TARGET_OBSERVER_ENTRY *Entries_;
  UINT32 Count_;
  UINT32 Capacity_;
};
