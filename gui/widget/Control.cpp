// The control base and the root control.
#include "gui/widget/Control.h"

#include "gui/widget/Widget.h"

namespace {
CRootControl *gRootControl;
}

CControl::CControl(CWidget *Parent) : ClassTag_(NULL), Widget_(NULL), ReferenceCount_(2) {
  CWidget *Widget = CWidget::Create(Parent);
  if (Widget == NULL) {
    return;
  }
  Widget->SetControl(this);
  if (Parent != NULL) {
    Parent->OnChildAdded(Widget);
  }
}

VOID CControl::Release() {
  if (ReferenceCount_ <= 0 || --ReferenceCount_ != 0) {
    return;
  }
  // The widget is gone or going: a destructor must not reach it.
  Widget_ = NULL;
  delete this;
}

/**
  Keeps Widget when there is none yet or Widget is not NULL.  NULL while a
  widget is held is the widget's detach: it drops the widget's reference.
**/
VOID CControl::SetWidget(CWidget *Widget) {
  if (Widget_ == NULL || Widget != NULL) {
    Widget_ = Widget;
    return;
  }
  Release();
}

// The widget that gets an event this control passes on: the nearest
// ancestor of its widget with a control (a bare widget in between would
// only pass it further up), else the parent.
CWidget *CControl::PassTarget() const {
  if (Widget_ == NULL) {
    return NULL;
  }
  for (CWidget *Node = Widget_->GetParent(); Node != NULL; Node = Node->GetParent()) {
    if (Node->GetControl() != NULL) {
      return Node;
    }
  }
  return Widget_->GetParent();
}

VOID CControl::OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnPointerDown(X, Y, Flags, Hit);
}

VOID CControl::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnPointerUp(X, Y, Flags, Hit);
}

VOID CControl::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnReleaseElsewhere(X, Y, Flags, Hit);
}

VOID CControl::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnClick(X, Y, Flags, Hit);
}

VOID CControl::OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnThirdButton(X, Y, Flags, Hit);
}

VOID CControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnPointerHover(X, Y, Flags, Hit);
}

VOID CControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (CWidget *Target = PassTarget()) Target->OnPointerLeave(X, Y, Flags, Hit);
}

// ---- Root control --------------------------------------------------------------------

CRootControl *CRootControl::GetInstance() {
  if (gRootControl == NULL) {
    gRootControl = new (RtlNoThrow) CRootControl();
    if (gRootControl != NULL) {
      // The singleton keeps one of the two references.
      gRootControl->Release();
    }
  }
  return gRootControl;
}

CRootControl *CRootControl::Existing() { return gRootControl; }

VOID CRootControl::Destroy() {
  if (gRootControl != NULL) {
    CRootControl *Root = gRootControl;
    gRootControl = NULL;
    Root->Release();
  }
}

CRootControl::~CRootControl() {
  if (gRootControl == this) {
    gRootControl = NULL;
  }
  // The desktop widget no longer calls back into this dying control.
  CWidget *Screen = ScreenWidget;
  if (Screen != NULL && Screen->GetFirstChild() != NULL && Screen->GetFirstChild()->GetControl() == this) {
    Screen->GetFirstChild()->SetControl(NULL);
  }
  ScreenWidget = NULL;
  if (Screen != NULL) {
    Screen->Release();
  }
}
