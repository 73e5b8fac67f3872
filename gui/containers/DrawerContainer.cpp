// The drawer container.
#include "gui/containers/DrawerContainer.h"

#include "engine/post/PostKeys.h"
#include "gui/containers/ContainerFocus.h"
#include "gui/controls/StateImages.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

// The slide's client id beside the align animation (0) of the base.
const UINT32 kSlideId = 3;

}  // namespace

CDrawerContainer::CDrawerContainer(CWidget *Parent)
    : CInteractiveControl(Parent),
      ItemHost(NULL),
      Layout(NULL),
      Slide(this, kSlideId, DRAWER_SLIDE_MS),
      SlidingIn(0),
      Animating(0),
      StartX(0),
      StartY(0),
      EndX(0),
      EndY(0),
      HomeX(0),
      HomeY(0),
      Shown(0),
      HomeNotTaken(1) {
  Slide.Easing = EaseInCubic;
  if (ContentWidget == NULL) {
    return;
  }
  ItemHost = CWidget::Create(ContentWidget);
  if (ItemHost != NULL) {
    ItemHost->SetVisible(FALSE);
    Layout = CStackLayout::Create(STACK_VERTICAL, 0, 0);
    if (Layout != NULL) {
      ItemHost->SetLayout(Layout);
      Layout->Release();
    }
  }
  GetWidget()->SetPointerTarget(TRUE);
  GetWidget()->SetVisible(TRUE);
}

CDrawerContainer::~CDrawerContainer() { ReleaseAnimationSlot(&Slide.Slot); }

CDrawerContainer *CDrawerContainer::Create(CWidget *Parent) {
  CDrawerContainer *Drawer = new (RtlNoThrow) CDrawerContainer(Parent);
  if (Drawer != NULL && Drawer->GetWidget() == NULL) {
    delete Drawer;
    return NULL;
  }
  return Drawer;
}

VOID CDrawerContainer::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (ItemHost != NULL && ContentWidget != NULL) {
    ItemHost->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CDrawerContainer::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (ItemHost != NULL && ContentWidget != NULL) {
    ItemHost->SetHeight(ContentWidget->GetHeight());
  }
}

// Metric 340 orients the items (0 vertical, 1 horizontal; other values
// leave the layout as it is); the item host shows the normal image.
VOID CDrawerContainer::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (ItemHost == NULL || Layout == NULL) {
    return;
  }
  if (Metrics[0] == 0 || Metrics[0] == 1) {
    BOOLEAN Vertical = Metrics[0] == 0;
    float Scale = Vertical ? ScreenScaleY : ScreenScaleX;
    Layout->SetStartOffset((INT32)((float)Metrics[6] * Scale));
    Layout->SetSpacing((INT32)((float)Metrics[7] * Scale));
    Layout->SetDirection(Vertical ? STACK_VERTICAL : STACK_HORIZONTAL);
  }
  ShowStateImage(this, ItemHost, VisualNormal);
  Layout->Arrange(ItemHost);
}

VOID CDrawerContainer::SetItemsFocusable(BOOLEAN Focusable) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  for (CWidget *Child = ItemHost->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    App->AddFocusWidget(Child, Focusable);
  }
}

VOID CDrawerContainer::StartSlide(BOOLEAN In) {
  CWidget *Own = GetWidget();
  INT32 OutX = HomeX + Own->GetWidth();
  StartX = In ? OutX : HomeX;
  EndX = In ? HomeX : OutX;
  StartY = EndY = HomeY;
  SlidingIn = In ? 1 : 0;
  Animating = 1;
  StartAnimation(&Slide.Slot);
}

// The top-right corner opens the drawer; its first opening fixes its home.
VOID CDrawerContainer::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL || Animating != 0 || Shown != 0 || X < Own->GetWidth() - DRAWER_CORNER ||
      Y > DRAWER_CORNER) {
    return;
  }
  if (HomeNotTaken != 0) {
    HomeX = Own->GetX();
    HomeY = Own->GetY();
    HomeNotTaken = 0;
  }
  StartSlide(TRUE);
  Shown = 1;
  SetItemsFocusable(TRUE);
}

// Leaving to the left of the home position closes it.
VOID CDrawerContainer::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL || Animating != 0 || Shown == 0 || X + Own->GetScreenX() >= HomeX) {
    return;
  }
  StartSlide(FALSE);
  Shown = 0;
  SetItemsFocusable(FALSE);
}

VOID CDrawerContainer::OnAnimationStep(UINT32 Id, double Progress) {
  if (Id != kSlideId) {
    CInteractiveControl::OnAnimationStep(Id, Progress);
    return;
  }
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL) {
    return;
  }
  Own->SetX((INT32)(StartX + (EndX - StartX) * Progress));
  Own->SetY((INT32)(StartY + (EndY - StartY) * Progress));
  Own->SetVisible(TRUE);
  ItemHost->SetVisible(TRUE);
}

VOID CDrawerContainer::OnAnimationEnd(UINT32 Id) {
  if (Id != kSlideId) {
    CInteractiveControl::OnAnimationEnd(Id);
    return;
  }
  CWidget *Own = GetWidget();
  if (Own == NULL || ItemHost == NULL) {
    return;
  }
  Own->SetX(HomeX);
  Own->SetY(HomeY);
  Animating = 0;
  if (SlidingIn == 0) {
    Own->SetVisible(FALSE);
    ItemHost->SetVisible(FALSE);
    CGuiApplication *App = CGuiApplication::GetInstance();
    for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
      if (App->KeyListeners[Index] != NULL) {
        App->KeyListeners[Index]->Reserved1();
      }
    }
  }
}

BOOLEAN CDrawerContainer::OnKey(UINT32 Action) {
  if (GetWidget() == NULL || ItemHost == NULL || (Action != NavUp && Action != NavDown)) {
    return FALSE;
  }
  CWidget *Current = GetWidget()->GetFocusLink();
  if (Current == NULL) {
    return FALSE;
  }
  CWidget *Found = Action == NavDown ? CWidget::FindFocusableForward(Current->GetNextSibling())
                                     : CWidget::FindFocusableBackward(Current->GetPrevSibling());
  if (Found == NULL) {
    return FALSE;
  }
  GiveKeyFocus(Found);
  return TRUE;
}

VOID CDrawerContainer::OnNotify(UINT32 Code) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  if (Code == NOTICE_UP || Code == NOTICE_DOWN) {
    OnKey(Code == NOTICE_UP ? NavUp : NavDown);
  } else if (Code == NOTICE_FOCUS_GAINED) {
    NoteFocusInside(Own, FALSE);
  } else {
    Own->BubbleNotify(Code);
  }
}
