// The deferred-update list and its nodes.
#include "gui/anim/UpdateList.h"

namespace {
CUpdateList *gUpdateList;
}

CUpdateList *CUpdateList::GetInstance() {
  if (gUpdateList == NULL) {
    gUpdateList = new (RtlNoThrow) CUpdateList();
  }
  return gUpdateList;
}

CUpdateList *CUpdateList::Existing() { return gUpdateList; }

VOID CUpdateList::Destroy() {
  if (gUpdateList == NULL) {
    return;
  }
  for (CUpdateNode *Node = gUpdateList->Head_; Node != NULL;) {
    CUpdateNode *Next = Node->Next_;
    Node->Prev_ = NULL;
    Node->Next_ = NULL;
    Node = Next;
  }
  delete gUpdateList;
  gUpdateList = NULL;
}

/**
  Runs the pending nodes.  Each node is held while its OnUpdate runs, so the
  walk goes on from a live node even when the update destroys others (they
  unlink themselves) or releases this one.
**/
VOID CUpdateList::RunPending() {
  while (PassWanted_ != 0) {
    PassWanted_ = 0;
    CUpdateNode *Node = Head_;
    while (Node != NULL) {
      if (Node->Pending_ == 0) {
        Node = Node->Next_;
        continue;
      }
      Node->Pending_ = 0;
      Node->AddRef();
      Node->OnUpdate();
      CUpdateNode *Next = Node->Next_;
      Node->Release();
      Node = Next;
    }
  }
}

CUpdateNode::CUpdateNode() : Pending_(0), Prev_(NULL), Next_(NULL), ReferenceCount_(1) {
  CUpdateList *List = CUpdateList::GetInstance();
  if (List == NULL) {
    return;
  }
  Next_ = List->Head_;
  if (Next_ != NULL) {
    Next_->Prev_ = this;
  }
  List->Head_ = this;
}

CUpdateNode::~CUpdateNode() {
  CUpdateList *List = CUpdateList::Existing();
  if (Prev_ != NULL) {
    Prev_->Next_ = Next_;
  } else if (List != NULL && List->Head_ == this) {
    List->Head_ = Next_;
  }
  if (Next_ != NULL) {
    Next_->Prev_ = Prev_;
  }
}

VOID CUpdateNode::Release() {
  if (ReferenceCount_ > 0 && --ReferenceCount_ == 0) {
    delete this;
  }
}

VOID CUpdateNode::MarkPending() {
  Pending_ = 1;
  if (CUpdateList *List = CUpdateList::GetInstance()) {
    List->PassWanted_ = 1;
  }
}
