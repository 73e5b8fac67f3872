// The widget: tree, geometry, observers, focus search, events and field
// setters.  Its paint and composition passes are in gui/compose.
#include "gui/widget/Widget.h"

#include "gui/anim/UpdateList.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/image/ImageCache.h"
#include "gui/widget/Control.h"
#include "gui/widget/Layout.h"

namespace {

// Focus-link chains are followed at most this far (a cycle must not hang).
constexpr UINT32 kMaxFocusDepth = 1024;

// Before the compositor exists nothing is shown, so nothing is invalidated.
CScreenCompositor *Compositor() { return CScreenCompositor::Existing(); }

VOID RequestRepaintOf(CWidget *Widget) {
  if (CScreenCompositor *Screen = Compositor()) {
    Screen->RequestRepaint(Widget);
  }
}

}  // namespace

// ---- Life ----------------------------------------------------------------------

CWidget *CWidget::Create(CWidget *Parent) { return new (RtlNoThrow) CWidget(Parent); }

CWidget::CWidget(CWidget *Parent) {
  if (Parent != NULL) {
    ForegroundColor_ = Parent->ForegroundColor_;
    Parent->AddChild(this);
    // The parent holds the only reference.
    ReferenceCount_--;
  }
}

VOID CWidget::Release() {
  if (ReferenceCount_ > 0 && --ReferenceCount_ == 0) {
    delete this;
  }
}

/**
  Releases the layout, removes and releases the children, frees the
  surfaces, leaves a parent still held (without dropping a reference again),
  detaches the control and releases the observers and the image.
**/
CWidget::~CWidget() {
  GuiForgetWidget(this);
  if (Layout_ != NULL) {
    CLayout *Layout = Layout_;
    Layout_ = NULL;
    Layout->Release();
  }
  while (FirstChild_ != NULL) {
    RemoveChild(FirstChild_);
  }
  FreeSurface();
  if (GroupBitmap_ != NULL) {
    GroupBitmap_->Release();
    GroupBitmap_ = NULL;
  }
  if (Parent_ != NULL) {
    CWidget *Parent = Parent_;
    Parent->ForgetLinksInto(this);
    if (PrevSibling_ != NULL) PrevSibling_->NextSibling_ = NextSibling_; else Parent->FirstChild_ = NextSibling_;
    if (NextSibling_ != NULL) NextSibling_->PrevSibling_ = PrevSibling_; else Parent->LastChild_ = PrevSibling_;
    Parent_ = NULL;
  }
  if (Control_ != NULL) {
    CControl *Control = Control_;
    Control_ = NULL;
    Control->SetWidget(NULL);
  }
  if (Observers_ != NULL) {
    for (INT32 Index = 0; Index < ObserverCapacity_; Index++) {
      if (Observers_[Index].Observer != NULL) {
        Observers_[Index].Observer->Release();
      }
    }
    RtlFree(Observers_);
    Observers_ = NULL;
  }
  SetImageBitmap(NULL);
}

// ---- Tree ------------------------------------------------------------------------

VOID CWidget::SetParent(CWidget *Parent) {
  Parent_ = Parent;
  if (Parent != NULL && Parent->ChildOrigin_ != NULL && CoordinateParent_ == NULL && KeepCoordinateParent_ == 0) {
    SetCoordinateParent(Parent->ChildOrigin_);
  } else {
    SetCoordinateParent(Parent);
  }
}

VOID CWidget::SetControl(CControl *Control) {
  Control_ = Control;
  if (Control != NULL) {
    Control->SetWidget(this);
  }
}

CWidget *CWidget::AddChild(CWidget *Child) {
  Child->PrevSibling_ = LastChild_;
  Child->NextSibling_ = NULL;
  if (LastChild_ != NULL) {
    LastChild_->NextSibling_ = Child;
  } else {
    FirstChild_ = Child;
  }
  LastChild_ = Child;
  Child->SetParent(this);
  Child->AddRef();
  return Child;
}

VOID CWidget::OnChildAdded(CWidget *Child) {
  if (Layout_ != NULL) {
    Layout_->ItemAdded(this, Child);
  }
}

BOOLEAN CWidget::Contains(const CWidget *Widget) const {
  for (const CWidget *Node = Widget; Node != NULL; Node = Node->Parent_) {
    if (Node == this) {
      return TRUE;
    }
  }
  return FALSE;
}

// Focus links and marks of this widget and its ancestors that point into
// Removed's subtree would dangle once it is gone.
VOID CWidget::ForgetLinksInto(CWidget *Removed) {
  for (CWidget *Node = this; Node != NULL; Node = Node->Parent_) {
    if (Node->FocusLink_ != NULL && Removed->Contains(Node->FocusLink_)) {
      Node->FocusLink_ = NULL;
    }
    if (Node->MarkedWidget_ != NULL && Removed->Contains(Node->MarkedWidget_)) {
      Node->MarkedWidget_ = NULL;
    }
  }
}

VOID CWidget::RemoveChild(CWidget *Child) {
  if (Child == NULL || Child->Parent_ != this) {
    return;
  }
  ForgetLinksInto(Child);
  if (Child->PrevSibling_ != NULL) {
    Child->PrevSibling_->NextSibling_ = Child->NextSibling_;
  } else {
    FirstChild_ = Child->NextSibling_;
  }
  if (Child->NextSibling_ != NULL) {
    Child->NextSibling_->PrevSibling_ = Child->PrevSibling_;
  } else {
    LastChild_ = Child->PrevSibling_;
  }
  Child->PrevSibling_ = NULL;
  Child->NextSibling_ = NULL;
  // Held until the layout has heard of it, so that the layout never sees a
  // freed widget.
  Child->AddRef();
  Child->SetParent(NULL);
  Child->Release();
  if (Layout_ != NULL) {
    Layout_->ItemRemoved(this, Child);
  }
  Child->Release();
}

// A moved child is recomposed: its place in the drawing order changed.
VOID CWidget::MoveChildToTop(CWidget *Child) {
  if (Child == NULL || Child->Parent_ != this || Child == LastChild_) {
    return;
  }
  if (Child->PrevSibling_ != NULL) Child->PrevSibling_->NextSibling_ = Child->NextSibling_; else FirstChild_ = Child->NextSibling_;
  Child->NextSibling_->PrevSibling_ = Child->PrevSibling_;
  Child->PrevSibling_ = LastChild_;
  Child->NextSibling_ = NULL;
  LastChild_->NextSibling_ = Child;
  LastChild_ = Child;
  Child->Invalidate();
}

VOID CWidget::MoveChildToBottom(CWidget *Child) {
  if (Child == NULL || Child->Parent_ != this || Child == FirstChild_) {
    return;
  }
  if (Child->NextSibling_ != NULL) Child->NextSibling_->PrevSibling_ = Child->PrevSibling_; else LastChild_ = Child->PrevSibling_;
  Child->PrevSibling_->NextSibling_ = Child->NextSibling_;
  Child->NextSibling_ = FirstChild_;
  Child->PrevSibling_ = NULL;
  FirstChild_->PrevSibling_ = Child;
  FirstChild_ = Child;
  Child->Invalidate();
}

VOID CWidget::BringToFront() {
  if (Parent_ != NULL) {
    Parent_->MoveChildToTop(this);
  }
  NotifyObservers(WIDGET_BROUGHT_TO_FRONT);
}

VOID CWidget::SendToBack() {
  if (Parent_ != NULL) {
    Parent_->MoveChildToBottom(this);
  }
}

CWidget *CWidget::FindById(UINT32 Id) {
  if (Id_ == Id) {
    return this;
  }
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    if (CWidget *Found = Child->FindById(Id)) {
      return Found;
    }
  }
  return NULL;
}

// ---- Drawing state -----------------------------------------------------------------

VOID CWidget::Invalidate() {
  if (CScreenCompositor *Screen = Compositor()) {
    Screen->InvalidateWidgetRect(this);
  }
}

VOID CWidget::Repaint() {
  Dirty_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::OnRepaintRequested() {
  NotifyObservers(WIDGET_REPAINT_REQUESTED);
  Dirty_ = 1;
}

VOID CWidget::MarkGroupsStale() {
  for (CWidget *Node = this; Node != NULL; Node = Node->Parent_) {
    if (Node->CachedGroup_ != 0) {
      Node->GroupValid_ = 0;
    }
  }
}

BOOLEAN CWidget::CreateSurface(INT32 Width, INT32 Height, BOOLEAN Clear) {
  FreeSurface();
  WIDGET_SURFACE *Surface = (WIDGET_SURFACE *)RtlZeroAlloc(sizeof(WIDGET_SURFACE));
  if (Surface == NULL) {
    return FALSE;
  }
  Surface->Bitmap = Clear ? CGfxBitmap::Create(Width, Height) : CGfxBitmap::CreateUncleared(Width, Height);
  Surface->Canvas = Surface->Bitmap != NULL ? CGfxCanvas::Create(Surface->Bitmap) : NULL;
  if (Surface->Canvas == NULL) {
    if (Surface->Bitmap != NULL) {
      Surface->Bitmap->Release();
    }
    RtlFree(Surface);
    return FALSE;
  }
  Surface->Width = Width;
  Surface->Height = Height;
  Surface->Fresh = Clear;
  Surface_ = Surface;
  return TRUE;
}

VOID CWidget::FreeSurface() {
  if (Surface_ == NULL) {
    return;
  }
  Surface_->Canvas->Destroy();
  Surface_->Bitmap->Release();
  RtlFree(Surface_);
  Surface_ = NULL;
}

VOID CWidget::ReleaseSurface() {
  if (Surface_ != NULL) {
    Dirty_ = 1;
    FreeSurface();
  }
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    Child->ReleaseSurface();
  }
}

BOOLEAN CWidget::IsOffScreen() {
  CScreenCompositor *Screen = CScreenCompositor::Existing();
  CWidget *Root = Screen != NULL ? Screen->ScreenRoot : NULL;
  if (Root == NULL) {
    return FALSE;
  }
  if (Visible_ == 0 || (ScreenX_ < 0 && ScreenX_ + Width_ < 0) || ScreenX_ > Root->Width_ ||
      (ScreenY_ < 0 && ScreenY_ + Height_ < 0) || ScreenY_ > Root->Height_) {
    ReleaseSurface();
    return TRUE;
  }
  return FALSE;
}

GFX_RECT CWidget::GetScreenRect() const {
  return {(float)ScreenX_, (float)ScreenY_, (float)ScreenX_ + (float)Width_, (float)ScreenY_ + (float)Height_};
}

UINT32 *CWidget::GetPixels() {
  DrawsContent_ = 1;
  BOOLEAN Partial = Surface_ != NULL && (Surface_->OriginX != 0 || Surface_->OriginY != 0 ||
                                         Surface_->Width != Width_ || Surface_->Height != Height_);
  if ((Surface_ == NULL || Partial) && !CreateSurface(Width_, Height_)) {
    return NULL;
  }
  return Surface_->Bitmap->Pixels();
}

BOOLEAN CWidget::ContainsPoint(INT32 X, INT32 Y) const {
  return ScreenX_ <= X && X < ScreenX_ + Width_ && ScreenY_ <= Y && Y < ScreenY_ + Height_;
}

BOOLEAN CWidget::IsOnScreen() const {
  CScreenCompositor *Screen = CScreenCompositor::Existing();
  if (Screen == NULL || Screen->ScreenRoot == NULL) {
    return FALSE;
  }
  GFX_RECT Own = GetScreenRect();
  GFX_RECT Root = Screen->ScreenRoot->GetScreenRect();
  return GfxRectIntersects(&Own, &Root);
}

// ---- Observers ---------------------------------------------------------------------

CUpdateNode *CWidget::AddObserver(CUpdateNode *Observer, UINT64 Mask) {
  if (Observer == NULL) {
    return NULL;
  }
  INT32 Free = -1;
  for (INT32 Index = 0; Index < ObserverCapacity_ && Free < 0; Index++) {
    if (Observers_[Index].Observer == NULL) {
      Free = Index;
    }
  }
  if (Free < 0) {
    INT32 Capacity = ObserverCapacity_ + WIDGET_OBSERVER_STEP;
    WIDGET_OBSERVER *Grown = (WIDGET_OBSERVER *)RtlZeroAlloc((UINTN)Capacity * sizeof(WIDGET_OBSERVER));
    if (Grown == NULL) {
      return Observer;
    }
    if (Observers_ != NULL) {
      CopyMem(Grown, Observers_, (UINTN)ObserverCapacity_ * sizeof(WIDGET_OBSERVER));
      RtlFree(Observers_);
    }
    Free = ObserverCapacity_;
    Observers_ = Grown;
    ObserverCapacity_ = Capacity;
  }
  Observers_[Free].Observer = Observer;
  Observers_[Free].Mask = Mask;
  ObserverCount_++;
  Observer->AddRef();
  return Observer;
}

VOID CWidget::RemoveObserver(CUpdateNode *Observer) {
  for (INT32 Index = 0; Index < ObserverCapacity_; Index++) {
    if (Observer != NULL && Observers_[Index].Observer == Observer) {
      Observers_[Index].Observer = NULL;
      Observers_[Index].Mask = 0;
      ObserverCount_--;
      Observer->Release();
      return;
    }
  }
}

VOID CWidget::NotifyObservers(UINT32 Code) {
  INT32 Seen = 0;
  for (INT32 Index = 0; Index < ObserverCapacity_ && Seen < ObserverCount_; Index++) {
    WIDGET_OBSERVER *Entry = &Observers_[Index];
    if (Entry->Observer == NULL) {
      continue;
    }
    Seen++;
    if ((Entry->Mask & Code) != 0) {
      Entry->Observer->MarkPending();
    }
  }
}

// ---- Geometry ----------------------------------------------------------------------

UINT8 CWidget::GetEffectiveAlpha() const {
  UINT32 Alpha = Alpha_;
  for (const CWidget *Node = Parent_; Node != NULL && Node->RenderingGroup_ == 0; Node = Node->Parent_) {
    Alpha = Alpha * Node->Alpha_ / 255;
  }
  return (UINT8)Alpha;
}

// Each descendant recomputes its screen position on one axis from its own
// coordinate parent, then asks for a repaint when it is dirty and on screen.
VOID CWidget::UpdateScreen(BOOLEAN Vertical) {
  INT32 Base = CoordinateParent_ == NULL ? 0 : Vertical ? CoordinateParent_->ScreenY_ : CoordinateParent_->ScreenX_;
  (Vertical ? ScreenY_ : ScreenX_) = Base + (Vertical ? Y_ : X_);
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    Child->UpdateScreen(Vertical);
  }
  if (Dirty_ != 0 && !IsOffScreen()) {
    RequestRepaintOf(this);
  }
}

/**
  Moves the widget on one axis: the old and the new area are invalidated,
  the subtree's screen positions follow, group caches above go stale,
  observers and the control hear of it, and a real change re-runs the
  parent's layout.
**/
VOID CWidget::Move(BOOLEAN Vertical, INT32 Value) {
  INT32 &Position = Vertical ? Y_ : X_;
  INT32 Old = Position;
  Invalidate();
  Position = Value;
  INT32 Base = CoordinateParent_ == NULL ? 0 : Vertical ? CoordinateParent_->ScreenY_ : CoordinateParent_->ScreenX_;
  (Vertical ? ScreenY_ : ScreenX_) = Base + Value;
  Invalidate();
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    Child->UpdateScreen(Vertical);
  }
  if (Parent_ != NULL) {
    Parent_->MarkGroupsStale();
  }
  NotifyObservers(Vertical ? WIDGET_CHANGED_Y : WIDGET_CHANGED_X);
  if (Control_ != NULL) {
    if (Vertical) Control_->OnYChanged(); else Control_->OnXChanged();
  }
  if (Value != Old && Parent_ != NULL) {
    Parent_->Relayout(NoRelayout_ == 0);
  }
}

/**
  Resizes the widget on one axis: the own layout arranges the children, the
  parent lays out its children (also for an unchanged value), the surfaces go
  (a new one is made at the next repaint), the anchors are applied, the
  widget repaints, observers and the control hear of it, a real change
  re-runs the parent's layout, and the widget may shift inside its clip
  ancestor.
**/
VOID CWidget::Resize(BOOLEAN Vertical, INT32 Value) {
  INT32 &Size = Vertical ? Height_ : Width_;
  INT32 Old = Size;
  Invalidate();
  Size = Value;
  if (Layout_ != NULL) {
    Layout_->Arrange(this);
  }
  if (Parent_ != NULL) {
    Parent_->LayoutChildren();
  }
  ReleaseSurface();
  ApplyAnchors();
  RequestRepaintOf(this);
  NotifyObservers(Vertical ? WIDGET_CHANGED_HEIGHT : WIDGET_CHANGED_WIDTH);
  if (Control_ != NULL) {
    if (Vertical) Control_->OnHeightChanged(); else Control_->OnWidthChanged();
  }
  if (Value != Old && Parent_ != NULL) {
    Parent_->Relayout(NoRelayout_ == 0);
  }
  if (KeepInsideClip_ != 0) {
    KeepInsideClipAncestor();
  }
}

VOID CWidget::SetX(INT32 Value) { Move(FALSE, Value); }
VOID CWidget::SetY(INT32 Value) { Move(TRUE, Value); }
VOID CWidget::SetWidth(INT32 Value) { Resize(FALSE, Value); }
VOID CWidget::SetHeight(INT32 Value) { Resize(TRUE, Value); }

VOID CWidget::ApplyAnchors() {
  switch (HorizontalAnchor_) {
    case WIDGET_ANCHOR_NEAR:
      SetX(MarginX_);
      break;
    case WIDGET_ANCHOR_CENTER:
      if (Parent_ != NULL) SetX((Parent_->Width_ - Width_) / 2);
      break;
    case WIDGET_ANCHOR_FAR:
      if (Parent_ != NULL) SetX(Parent_->Width_ - MarginX_ - Width_);
      break;
    default:
      break;
  }
  switch (VerticalAnchor_) {
    case WIDGET_ANCHOR_NEAR:
      SetY(MarginY_);
      break;
    case WIDGET_ANCHOR_CENTER:
      if (Parent_ != NULL) SetY((Parent_->Height_ - Height_) / 2);
      break;
    case WIDGET_ANCHOR_FAR:
      if (Parent_ != NULL) SetY(Parent_->Height_ - MarginY_ - Height_);
      break;
    default:
      break;
  }
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    Child->ApplyAnchors();
  }
}

VOID CWidget::KeepInsideClipAncestor() {
  CWidget *Ancestor = GetClipAncestor();
  if (Ancestor == NULL) {
    return;
  }
  GFX_RECT A = Ancestor->GetScreenRect();
  GFX_RECT R = GetScreenRect();
  if (R.Left >= A.Left && R.Right <= A.Right && R.Top >= A.Top && R.Bottom <= A.Bottom) {
    return;
  }
  INT32 Dx = R.Left < A.Left ? (INT32)(A.Left - R.Left) : R.Right > A.Right ? (INT32)(A.Right - R.Right) : 0;
  INT32 Dy = R.Top < A.Top ? (INT32)(A.Top - R.Top) : R.Bottom > A.Bottom ? (INT32)(A.Bottom - R.Bottom) : 0;
  SetX(X_ + Dx);
  SetY(Y_ + Dy);
}

CWidget *CWidget::HitTest(INT32 X, INT32 Y, UINT32 Flags) {
  if (Visible_ == 0) {
    return NULL;
  }
  if (Clip_ == 0 || ContainsPoint(X, Y)) {
    for (CWidget *Child = LastChild_; Child != NULL; Child = Child->PrevSibling_) {
      CWidget *Found = Child->HitTest(X, Y, Flags);
      if (Found != NULL && ((Flags & WIDGET_HIT_POINTER_TARGETS) == 0 || Found->PointerTarget_ != 0)) {
        return Found;
      }
    }
  }
  return ContainsPoint(X, Y) ? this : NULL;
}

CWidget *CWidget::GetClipAncestor() const {
  for (CWidget *Node = Parent_; Node != NULL; Node = Node->Parent_) {
    if (Node->Clip_ != 0) {
      return Node;
    }
  }
  CScreenCompositor *Screen = CScreenCompositor::Existing();
  return Screen != NULL ? Screen->ScreenRoot : NULL;
}

/**
  Sizes the widget to its visible children when a fit flag asks for it: the
  width to the largest right edge plus both paddings, the height to the
  largest bottom edge.  An unchanged size is not set again.
**/
VOID CWidget::FitToChildren() {
  if (FitBoth_ == 0 && FitWidth_ == 0 && FitHeight_ == 0) {
    return;
  }
  INT32 ExtentWidth = 0;
  INT32 ExtentHeight = 0;
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    if (Child->Visible_ == 0) {
      continue;
    }
    if (Child->X_ + Child->Width_ > ExtentWidth) ExtentWidth = Child->X_ + Child->Width_;
    if (Child->Y_ + Child->Height_ > ExtentHeight) ExtentHeight = Child->Y_ + Child->Height_;
  }
  INT32 FittedWidth = ExtentWidth + FitPaddingA_ + FitPaddingB_;
  if ((FitBoth_ != 0 || FitWidth_ != 0) && FittedWidth != Width_) {
    SetWidth(FittedWidth);
  }
  if ((FitBoth_ != 0 || FitHeight_ != 0) && ExtentHeight != Height_) {
    SetHeight(ExtentHeight);
  }
}

VOID CWidget::Relayout(BOOLEAN RelayoutParent) {
  FitToChildren();
  if (RelayoutParent) {
    LayoutChildren();
  }
}

VOID CWidget::LayoutChildren() {
  if (Layout_ != NULL) {
    Layout_->Arrange(this);
  }
  NotifyObservers(WIDGET_LAID_OUT);
}

// A layout replaced by another is released.
CLayout *CWidget::SetLayout(CLayout *Layout) {
  if (Layout == NULL) {
    return NULL;
  }
  Layout->AddRef();
  if (Layout_ != NULL) {
    Layout_->Release();
  }
  Layout_ = Layout;
  Layout->Arrange(this);
  return Layout;
}

// ---- Notifications and focus ---------------------------------------------------------

VOID CWidget::OnNotify(UINT32 Code) {
  if (Control_ != NULL) {
    Control_->OnNotify(Code);
  }
}

VOID CWidget::BroadcastNotify(UINT32 Code) {
  AddRef();
  OnNotify(Code);
  for (CWidget *Child = FirstChild_; Child != NULL;) {
    Child->AddRef();
    Child->BroadcastNotify(Code);
    CWidget *Next = Child->NextSibling_;
    Child->Release();
    Child = Next;
  }
  Release();
}

VOID CWidget::BubbleNotify(UINT32 Code) {
  for (CWidget *Node = Parent_; Node != NULL; Node = Node->Parent_) {
    if (Node->Control_ != NULL) {
      Node->OnNotify(Code);
      return;
    }
  }
}

CWidget *CWidget::FindFocusableForward(CWidget *Start) {
  for (CWidget *Node = Start; Node != NULL; Node = Node->NextSibling_) {
    if (Node->Visible_ == 0) {
      continue;
    }
    if (Node->Control_ != NULL && Node->Interactive_ != 0 && Node->Enabled_ != 0) {
      return Node;
    }
    if (CWidget *Found = FindFocusableForward(Node->FocusLink_)) {
      return Found;
    }
    if (CWidget *Found = FindFocusableForward(Node->FirstChild_)) {
      return Found;
    }
  }
  return NULL;
}

CWidget *CWidget::FindFocusableBackward(CWidget *Start) {
  for (CWidget *Node = Start; Node != NULL; Node = Node->PrevSibling_) {
    if (Node->Visible_ == 0) {
      continue;
    }
    if (Node->Control_ != NULL && Node->Interactive_ != 0 && Node->Enabled_ != 0) {
      return Node;
    }
    if (CWidget *Found = FindFocusableBackward(Node->FocusLink_)) {
      return Found;
    }
    if (CWidget *Found = FindFocusableBackward(Node->LastChild_)) {
      return Found;
    }
  }
  return NULL;
}

/**
  Moves this container's mark to the deepest widget along its focus links:
  the old marked widget and the new one are unmarked and marked, and each
  one's control refreshes.  Nothing without a focus link.
**/
VOID CWidget::UpdateMark() {
  if (MarksCurrent_ == 0) {
    return;
  }
  if (MarkedWidget_ != NULL) {
    CWidget *Old = MarkedWidget_;
    MarkedWidget_ = NULL;
    Old->Marked_ = 0;
    if (Old->Control_ != NULL) {
      Old->Control_->SyncWidgetState();
    }
  }
  CWidget *Deepest = FocusLink_;
  for (UINT32 Depth = 0; Deepest != NULL && Deepest->FocusLink_ != NULL && Depth < kMaxFocusDepth; Depth++) {
    Deepest = Deepest->FocusLink_;
  }
  if (Deepest == NULL) {
    return;
  }
  MarkedWidget_ = Deepest;
  Deepest->Marked_ = 1;
  if (Deepest->Control_ != NULL) {
    Deepest->Control_->SyncWidgetState();
  }
}

// ---- Events ------------------------------------------------------------------------

VOID CWidget::OnFocus() {
  if (Control_ != NULL) Control_->OnFocus();
}

VOID CWidget::OnBlur() {
  if (Control_ != NULL) Control_->OnBlur();
}

BOOLEAN CWidget::OnKey(UINT32 Action) { return Control_ != NULL ? Control_->OnKey(Action) : FALSE; }

VOID CWidget::OnCommand(UINT64 Command) {
  if (Control_ != NULL) Control_->OnCommand(Command);
}

VOID CWidget::OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnPointerDown(X, Y, Flags, Hit);
  else if (Parent_ != NULL) Parent_->OnPointerDown(X, Y, Flags, Hit);
}

VOID CWidget::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnPointerUp(X, Y, Flags, Hit);
  else if (Parent_ != NULL) Parent_->OnPointerUp(X, Y, Flags, Hit);
}

VOID CWidget::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnClick(X, Y, Flags, Hit);
}

VOID CWidget::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnReleaseElsewhere(X, Y, Flags, Hit);
  else if (Parent_ != NULL) Parent_->OnReleaseElsewhere(X, Y, Flags, Hit);
}

VOID CWidget::OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnThirdButton(X, Y, Flags, Hit);
}

VOID CWidget::OnDragMove(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnDragMove(X, Y, Flags, Hit);
}

VOID CWidget::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnPointerHover(X, Y, Flags, Hit);
  else if (Parent_ != NULL) Parent_->OnPointerHover(X, Y, Flags, Hit);
}

VOID CWidget::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Control_ != NULL) Control_->OnPointerLeave(X, Y, Flags, Hit);
  else if (Parent_ != NULL) Parent_->OnPointerLeave(X, Y, Flags, Hit);
}

VOID CWidget::OnTimer(UINT64 Argument) {
  if (Control_ != NULL) Control_->OnTimer(Argument);
}

UINT64 CWidget::GetControlValueA() { return Control_ != NULL ? Control_->GetValueA() : 0; }
VOID CWidget::SetControlValueA(UINT64 Value) {
  if (Control_ != NULL) Control_->SetValueA(Value);
}
UINT64 CWidget::GetControlValueB() { return Control_ != NULL ? Control_->GetValueB() : 0; }
VOID CWidget::SetControlValueB(UINT64 Value) {
  if (Control_ != NULL) Control_->SetValueB(Value);
}

// ---- Images --------------------------------------------------------------------------

VOID CWidget::SetColorMatrix(const float *Matrix) { CopyMem(ColorMatrix_, Matrix, sizeof(ColorMatrix_)); }

// The widget keeps a reference of the cache's bitmap, so a replaced cache
// entry never leaves it pointing at freed pixels.
VOID CWidget::SetImageBitmap(CGfxBitmap *Bitmap) {
  if (Bitmap != NULL) {
    Bitmap->AddRef();
  }
  if (Image_ != NULL) {
    Image_->Release();
  }
  Image_ = Bitmap;
  ImageWidth_ = Bitmap != NULL ? Bitmap->Width() : 0;
  ImageHeight_ = Bitmap != NULL ? Bitmap->Height() : 0;
}

VOID CWidget::SetImageById(const EFI_GUID *Source, UINT16 Id) {
  SetImageBitmap(LoadImageById(GetPlaceholderImage(), Source, Id));
  Repaint();
}

VOID CWidget::SetImageFromPixels(const UINT8 *Key, UINT32 Flags, const VOID *Pixels) {
  UINTN Length = (UINTN)(Width_ > 0 ? Width_ : 0) * (UINTN)(Height_ > 0 ? Height_ : 0) * 4;
  SetImageBitmap(LoadImageFromPixels(GetPlaceholderImage(), Pixels, Length, Width_, Height_, Key));
  Repaint();
}

VOID CWidget::SetImageByPath(const CHAR8 *Path) {
  SetImageBitmap(LoadImageByPath(GetPlaceholderImage(), Path));
  Repaint();
}

// ---- Field setters ---------------------------------------------------------------------

VOID CWidget::SetRotation(INT32 Degrees) {
  Invalidate();
  Rotation_ = Degrees;
  Invalidate();
  MarkGroupsStale();
}

VOID CWidget::SetPivotX(INT32 Value) {
  Invalidate();
  PivotX_ = Value;
  Invalidate();
}

VOID CWidget::SetPivotY(INT32 Value) {
  Invalidate();
  PivotY_ = Value;
  Invalidate();
}

VOID CWidget::SetAlpha(UINT8 Value) {
  Alpha_ = Value;
  Invalidate();
}

VOID CWidget::SetBackgroundColor(UINT32 Color) {
  BackgroundColor_ = Color;
  DrawsContent_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::SetForegroundColor(UINT32 Color) {
  ForegroundColor_ = Color;
  DrawsContent_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::SetCachedGroup(BOOLEAN Value) {
  CachedGroup_ = Value ? 1 : 0;
  GroupValid_ = 0;
  Invalidate();
}

VOID CWidget::SetClip(BOOLEAN Value) {
  Clip_ = Value ? 1 : 0;
  RequestRepaintOf(this);
}

VOID CWidget::SetFrameShadow(BOOLEAN Value) {
  FrameShadow_ = Value ? 1 : 0;
  if (Value) DrawsContent_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::SetFrameBorder(BOOLEAN Value) {
  FrameBorder_ = Value ? 1 : 0;
  if (Value) DrawsContent_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::SetFrameFill(BOOLEAN Value) {
  FrameFill_ = Value ? 1 : 0;
  if (Value) DrawsContent_ = 1;
  RequestRepaintOf(this);
}

VOID CWidget::SetHorizontalAnchor(INT32 Anchor) {
  HorizontalAnchor_ = Anchor;
  ApplyAnchors();
  RequestRepaintOf(this);
}

VOID CWidget::SetVerticalAnchor(INT32 Anchor) {
  VerticalAnchor_ = Anchor;
  ApplyAnchors();
  RequestRepaintOf(this);
}

/**
  Hiding invalidates the area while the widget still shows, showing after it
  does, so the screen follows in both directions; then the widget repaints
  and the layouts run.
**/
VOID CWidget::SetVisible(BOOLEAN Value) {
  BOOLEAN Changed = (Visible_ != 0) != (Value != 0);
  if (Changed && !Value) {
    Invalidate();
  }
  Visible_ = Value ? 1 : 0;
  if (Changed && Value) {
    Invalidate();
  }
  RequestRepaintOf(this);
  if (Layout_ != NULL) {
    Layout_->Arrange(this);
  }
  if (Parent_ != NULL) {
    Parent_->LayoutChildren();
  }
}

VOID CWidget::SetCoordinateParent(CWidget *Widget) {
  CoordinateParent_ = Widget;
  RequestRepaintOf(this);
  SetX(X_);
  SetY(Y_);
}

VOID CWidget::SetShadow(BOOLEAN Value) {
  Invalidate();
  Shadow_ = Value ? 1 : 0;
  Invalidate();
  if (Parent_ != NULL) Parent_->MarkGroupsStale();
}

VOID CWidget::SetShadowSize(INT32 Size) {
  Invalidate();
  ShadowSize_ = Size;
  Invalidate();
  if (Parent_ != NULL) Parent_->MarkGroupsStale();
}

VOID CWidget::SetSpareValue(float Value) {
  SpareValue_ = Value;
  RequestRepaintOf(this);
}

VOID CWidget::SetShowImage(BOOLEAN Value) {
  ShowImage_ = Value ? 1 : 0;
  if (Value) DrawsContent_ = 1;
  Repaint();
}

VOID CWidget::SetScale(float Value) {
  Scale_ = Value;
  RequestRepaintOf(this);
}
