// Deferred updates: update nodes are the observers of widgets
// (CWidget::AddObserver).  A change of an observed widget only marks its
// nodes pending; once per loop turn the update list runs each pending node's
// OnUpdate, however many changes marked it.
//
// Update nodes are reference counted (a count of 1 at creation); a widget
// holds a reference of each of its observers.  A node links itself at the
// head of the list when made and unlinks itself when destroyed, so the list
// never holds a dead node, also when an OnUpdate destroys nodes.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"

class CUpdateNode : public CRtlObject {
 public:
  VOID AddRef() { ReferenceCount_++; }
  // The last reference destroys the node.
  VOID Release();
  // Sets the node's pending flag and the list's pass flag.
  VOID MarkPending();
  BOOLEAN IsPending() const { return Pending_ != 0; }
  INT32 ReferenceCount() const { return ReferenceCount_; }

  // The deferred work.
  virtual VOID OnUpdate() {}

 protected:
  CUpdateNode();
  virtual ~CUpdateNode();

 private:
  friend class CUpdateList;
  UINT8 Pending_;
  CUpdateNode *Prev_;
  CUpdateNode *Next_;
  INT32 ReferenceCount_;
};

class CUpdateList : public CRtlObject {
 public:
  static CUpdateList *GetInstance();
  static CUpdateList *Existing();
  // Runs OnUpdate of every pending node (clearing its flag first), from the
  // head, and repeats while the pass marked nodes again.
  VOID RunPending();
  BOOLEAN PassWanted() const { return PassWanted_ != 0; }
  // Frees the list object; nodes still alive stay unlinked (tests).
  static VOID Destroy();

 private:
  friend class CUpdateNode;
  CUpdateList() = default;
  UINT8 PassWanted_;
  CUpdateNode *Head_;
};
