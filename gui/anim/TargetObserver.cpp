// Target observers and their sets.
#include "gui/anim/TargetObserver.h"

#include "gui/widget/Widget.h"

CTargetObserver *CTargetObserver::Create(VOID *Target, TARGET_OBSERVER_RUN Run) {
  return new (RtlNoThrow) CTargetObserver(Target, Run);
}

VOID CTargetObserver::OnUpdate() {
  if (Target_ != NULL && Run_ != NULL) {
    Run_(Target_);
  }
}

CTargetObserver *CObserverSet::Observe(CWidget *Widget, UINT64 Mask, VOID *Target, TARGET_OBSERVER_RUN Run) {
  if (Widget == NULL) {
    return NULL;
  }
  if (Count_ == Capacity_) {
    UINT32 Capacity = Capacity_ == 0 ? 8 : Capacity_ * 2;
    TARGET_OBSERVER_ENTRY *Grown =
        (TARGET_OBSERVER_ENTRY *)RtlRealloc(Entries_, (UINTN)Capacity * sizeof(TARGET_OBSERVER_ENTRY));
    if (Grown == NULL) {
      return NULL;
    }
    Entries_ = Grown;
    Capacity_ = Capacity;
  }
  CTargetObserver *Observer = CTargetObserver::Create(Target, Run);
  if (Observer == NULL) {
    return NULL;
  }
  Widget->AddObserver(Observer, Mask);
  Entries_[Count_].Observer = Observer;
  Entries_[Count_].Widget = Widget;
  Count_++;
  return Observer;
}

VOID CObserverSet::Forget(const CWidget *Widget) {
  UINT32 Kept = 0;
  for (UINT32 Index = 0; Index < Count_; Index++) {
    if (Entries_[Index].Widget == Widget) {
      Entries_[Index].Observer->Detach();
      Entries_[Index].Observer->Release();
    } else {
      Entries_[Kept++] = Entries_[Index];
    }
  }
  Count_ = Kept;
}

VOID CObserverSet::DetachAll() {
  for (UINT32 Index = 0; Index < Count_; Index++) {
    Entries_[Index].Observer->Detach();
    Entries_[Index].Observer->Release();
  }
  RtlFree(Entries_);
  Entries_ = NULL;
  Count_ = 0;
  Capacity_ = 0;
}
