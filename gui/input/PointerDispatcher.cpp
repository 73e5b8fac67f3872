// Pointer events from the application to the widgets.
#include "gui/input/PointerDispatcher.h"

#include "gui/input/FocusManager.h"
#include "gui/widget/Widget.h"

namespace {

// Turns the application's pointer events into calls on the widget found by a hit test from Root,
// with coordinates made relative to that widget. Three pieces of state link one event to the next:
// Captured receives drag moves and the release, Hovered is told when the pointer leaves, and the
// press point decides whether a release is also a click. A single dispatcher, kept here, is
// created on first use together with the focus manager, which LeftUp uses to move the focus on a
// click. These widget pointers carry no reference, so ForgetWidget must clear them when a widget
// goes.
CPointerDispatcher *gDispatcher;

INT32 Distance(INT32 A, INT32 B) { return A > B ? A - B : B - A; }

}  // namespace

// Sends the key to KeyTarget alone, without climbing its ancestors; with no target the key is
// dropped.
VOID CDispatcherKeys::DispatchKey(UINT32 Action) {
  if (Owner->KeyTarget != NULL) {
    Owner->KeyTarget->OnKey(Action);
  }
}

VOID CDispatcherKeys::Clear() { Owner->ClearRoot(); }

// Just records the target: no blur or focus handler runs, and NULL leaves keys without a receiver.
VOID CDispatcherKeys::SetFocus(CWidget *Widget) { Owner->KeyTarget = Widget; }

CPointerDispatcher *CPointerDispatcher::GetInstance() {
  if (gDispatcher != NULL) {
    return gDispatcher;
  }
  CPointerDispatcher *Dispatcher = new (RtlNoThrow) CPointerDispatcher();
  if (Dispatcher == NULL) {
    return NULL;
  }
  Dispatcher->KeyTable.Owner = Dispatcher;
  Dispatcher->PressX = -1;
  Dispatcher->PressY = -1;
  // Marks that no listener slot is held, which Destroy tests before it removes one.
  Dispatcher->ListenerIndex = -1;
  if (CGuiApplication *App = CGuiApplication::GetInstance()) {
    Dispatcher->ListenerIndex = App->AddPointerListener(Dispatcher);
  }
  // May be NULL when memory runs out, which is why LeftUp and Destroy test the pointer.
  Dispatcher->FocusManager = CFocusManager::Create();
  gDispatcher = Dispatcher;
  return Dispatcher;
}

CPointerDispatcher *CPointerDispatcher::Existing() { return gDispatcher; }

// The focus manager goes first and empties its own key slot. The pointer slot is emptied before
// the delete, so the application is not left calling a freed listener.
VOID CPointerDispatcher::Destroy() {
  if (gDispatcher == NULL) {
    return;
  }
  if (gDispatcher->FocusManager != NULL) {
    gDispatcher->FocusManager->Destroy();
  }
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && gDispatcher->ListenerIndex >= 0) {
    App->RemovePointerListener(gDispatcher->ListenerIndex);
  }
  RtlFree(gDispatcher->RootStack);
  delete gDispatcher;
  gDispatcher = NULL;
}

// The capacity grows from 0 to 4, then 8, 16 and so on. If growing fails the push is dropped and
// the existing array stays in use.
VOID CPointerDispatcher::PushRoot(CWidget *Widget) {
  if (RootStackCount == RootStackCapacity) {
    UINT32 Capacity = RootStackCapacity == 0 ? 4 : RootStackCapacity * 2;
    CWidget **Grown = (CWidget **)RtlRealloc(RootStack, Capacity * sizeof(CWidget *));
    if (Grown == NULL) {
      return;
    }
    RootStack = Grown;
    RootStackCapacity = Capacity;
  }
  RootStack[RootStackCount++] = Widget;
}

// The array and its capacity are kept for later pushes; only the count returns to zero.
VOID CPointerDispatcher::ClearRoot() {
  Root = NULL;
  RootStackCount = 0;
}

VOID CPointerDispatcher::ForgetWidget(CWidget *Widget) {
  if (KeyTarget == Widget) KeyTarget = NULL;
  if (Root == Widget) Root = NULL;
  if (Captured == Widget) Captured = NULL;
  if (Hovered == Widget) Hovered = NULL;
  for (UINT32 Index = 0; Index < RootStackCount; Index++) {
    if (RootStack[Index] == Widget) {
      // The slot is blanked, not closed up, so the other entries keep their positions and readers
      // of the stack must expect NULL.
      RootStack[Index] = NULL;
    }
  }
}

CWidget *CPointerDispatcher::Hit(INT32 X, INT32 Y) {
  return Root != NULL ? Root->HitTest(X, Y, WIDGET_HIT_POINTER_TARGETS) : NULL;
}

VOID CPointerDispatcher::ClearPress() {
  PressX = -1;
  PressY = -1;
  PressValid = 0;
}

/**
  The hovered widget hears that the pointer left it when the pointer is over
  another one; then the captured widget gets a drag move or, with nothing
  captured, the widget under the pointer a hover.  A move cancels the click
  of a press.
**/
VOID CPointerDispatcher::Move(INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  if (Widget != NULL) {
    // Held to the end of the move because the leave and drag handlers below run first and could
    // destroy it.
    Widget->AddRef();
  }
  if (Hovered != NULL && Hovered != Widget) {
    CWidget *Left = Hovered;
    Hovered = NULL;
    Left->AddRef();
    // The coordinates can be negative or beyond the widget's size: a pointer at x 100 leaving a
    // widget at x 120 gives -20.
    Left->OnPointerLeave(X - Left->GetScreenX(), Y - Left->GetScreenY(), Flags, Left);
    Left->Release();
  }
  if (Captured != NULL) {
    CWidget *Target = Captured;
    Target->AddRef();
    // The last argument is the widget under the pointer, which may differ from the drag's target
    // or be NULL.
    Target->OnDragMove(X - Target->GetScreenX(), Y - Target->GetScreenY(), Flags, Widget);
    Target->Release();
  } else if (Widget != NULL) {
    Widget->OnPointerHover(X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
    Hovered = Widget;
  }
  ClearPress();
  if (Widget != NULL) {
    Widget->Release();
  }
}

VOID CPointerDispatcher::LeftDown(INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  if (Widget == NULL) {
    return;
  }
  // Captured before the handler runs, so if the handler destroys the widget, ForgetWidget can
  // clear it again.
  Captured = Widget;
  Widget->AddRef();
  Widget->OnPointerDown(X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
  Widget->Release();
  PressX = X;
  PressY = Y;
  PressValid = 1;
}

/**
  The release of the captured widget: the focused widget, when another one,
  hears a release elsewhere; the captured widget gets the release and, near
  the press point with no move in between, the focus (when something else
  had it) and a click.
**/
VOID CPointerDispatcher::LeftUp(INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  CWidget *Released = Captured;
  if (Released != NULL) {
    CWidget *Focused = FocusManager != NULL ? FocusManager->FocusedWidget() : NULL;
    Captured = NULL;
    // Decided before any handler runs, since a handler may change the press state. The limit
    // applies to each axis separately, so the accepted area is a square around the press point.
    BOOLEAN Click = PressValid != 0 && Distance(X, PressX) <= DISPATCHER_CLICK_DISTANCE &&
                    Distance(Y, PressY) <= DISPATCHER_CLICK_DISTANCE;
    Released->AddRef();
    if (Widget != NULL) {
      Widget->AddRef();
    }
    if (Focused != NULL && Focused != Released) {
      Focused->AddRef();
      Focused->OnReleaseElsewhere(X - Focused->GetScreenX(), Y - Focused->GetScreenY(), Flags, Widget);
      Focused->Release();
    }
    Released->OnPointerUp(X - Released->GetScreenX(), Y - Released->GetScreenY(), Flags, Widget);
    if (Click) {
      // The focus moves before the click, so the click handler already sees the new focus.
      // SetFocus ignores a widget that is not listed or not focusable, but the click is delivered
      // all the same.
      if (Focused != NULL && Focused != Released && FocusManager != NULL) {
        FocusManager->SetFocus(Released);
      }
      Released->OnClick(X - Released->GetScreenX(), Y - Released->GetScreenY(), Flags, Widget);
    }
    if (Widget != NULL) {
      Widget->Release();
    }
    Released->Release();
  }
  // Also runs when nothing was captured, so an old press point cannot turn a later release into a
  // click.
  ClearPress();
}

// The one operation that hit-tests root-relative (the same while the root
// sits at (0, 0)).
VOID CPointerDispatcher::RightDown(INT32 X, INT32 Y, UINT32 Flags) {
  if (Root == NULL) {
    return;
  }
  CWidget *Widget = Root->HitTest(X - Root->GetScreenX(), Y - Root->GetScreenY(), WIDGET_HIT_POINTER_TARGETS);
  if (Widget != NULL) {
    Captured = Widget;
    Widget->OnRightDown(X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
  }
}

VOID CPointerDispatcher::RightUp(INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  if (Widget != NULL) {
    Captured = Widget;
    Widget->OnRightUp(X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
  }
}

// Leaves Captured alone, so this button neither starts a drag nor redirects one in progress.
VOID CPointerDispatcher::ThirdButton(INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  if (Widget != NULL) {
    Widget->AddRef();
    Widget->OnThirdButton(X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
    Widget->Release();
  }
}

// Number is passed on unchanged, so the widget has to tell the buttons apart itself. Later moves
// go to this widget as drag moves.
VOID CPointerDispatcher::SpareButton(UINT32 Number, INT32 X, INT32 Y, UINT32 Flags) {
  CWidget *Widget = Hit(X, Y);
  if (Widget != NULL) {
    Captured = Widget;
    Widget->OnButtonEvent(Number, X - Widget->GetScreenX(), Y - Widget->GetScreenY(), Flags, Widget);
  }
}
