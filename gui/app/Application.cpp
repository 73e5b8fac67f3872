// The GUI application: its tables, the two loops, key and pointer polling
// and the broadcasts to the listeners.
#include "gui/app/Application.h"

#include "browser/formset/Formset.h"
#include "engine/hooks/Hooks.h"
#include "gui/anim/Animation.h"
#include "gui/anim/Clock.h"
#include "gui/anim/TimerService.h"
#include "gui/anim/UpdateList.h"
#include "gui/app/GuiStatus.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/Compositor.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

UINT8 ModalLoopSinglePass;
UINT8 TransitionDoneFlag = 1;
UINT8 GuiInputIdle = 1;

namespace {

CGuiApplication *gApplication;

}  // namespace

CGuiApplication *CGuiApplication::GetInstance() {
  if (gApplication == NULL) {
    gApplication = new (RtlNoThrow) CGuiApplication();
    if (gApplication != NULL) {
      LocateConsoleKeySource(&gApplication->KeySource);
    }
  }
  return gApplication;
}

CGuiApplication *CGuiApplication::Existing() { return gApplication; }

// ---- Tables ------------------------------------------------------------------------

INT32 CGuiApplication::RegisterNotifyClient(CNotifyClient *Client, UINT32 Kind, UINT32 Value) {
  for (INT32 Index = 0; Index < GUI_NOTIFY_CLIENTS; Index++) {
    if (NotifyClientTable[Index].Client == NULL) {
      NotifyClientTable[Index] = {Client, Kind, Value};
      return Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_NOTIFY_TABLE_FULL);
  return -1;
}

INT32 CGuiApplication::RegisterPeriodicClient(CPeriodicClient *Client, INT32 IntervalMs) {
  if (IntervalMs < 1) {
    IntervalMs = 1;
  }
  for (INT32 Index = 0; Index < GUI_PERIODIC_CLIENTS; Index++) {
    if (PeriodicClients[Index].Client == NULL) {
      PeriodicClients[Index] = {Client, IntervalMs, GuiClockMs()};
      return Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_PERIODIC_TABLE_FULL);
  return -1;
}

INT32 CGuiApplication::AddKeyListener(CKeyListener *Listener) {
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] == NULL) {
      KeyListeners[Index] = Listener;
      return Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_KEY_LISTENERS_FULL);
  return -1;
}

INT32 CGuiApplication::AddPointerListener(CPointerListener *Listener) {
  for (INT32 Index = 0; Index < GUI_POINTER_LISTENERS; Index++) {
    if (PointerListeners[Index] == NULL) {
      PointerListeners[Index] = Listener;
      return Index;
    }
  }
  ReportGuiStatus(GUI_STATUS_POINTER_LISTENERS_FULL);
  return -1;
}

VOID CGuiApplication::RemovePointerListener(INT32 Index) {
  if (Index >= 0 && Index < GUI_POINTER_LISTENERS) {
    PointerListeners[Index] = NULL;
  }
}

VOID CGuiApplication::NotifyClients(UINT32 Kind) {
  for (INT32 Index = 0; Index < GUI_NOTIFY_CLIENTS; Index++) {
    GUI_NOTIFY_ENTRY *Entry = &NotifyClientTable[Index];
    if (Entry->Client != NULL && Entry->Kind == Kind) {
      Entry->Client->OnNotify(Kind, Entry->Value);
    }
  }
}

/**
  Each periodic client runs once per whole interval elapsed since its last
  run (on the low 32 bits of the clock, as a signed difference); its last
  run advances by those intervals, so a starved client catches up and keeps
  its phase.
**/
VOID CGuiApplication::RunPeriodicClients() {
  UINT64 Now = GuiClockMs();
  for (INT32 Index = 0; Index < GUI_PERIODIC_CLIENTS; Index++) {
    GUI_PERIODIC_ENTRY *Entry = &PeriodicClients[Index];
    if (Entry->Client == NULL || Entry->IntervalMs <= 0) {
      continue;
    }
    INT32 Elapsed = (INT32)((UINT32)Now - (UINT32)Entry->LastRunMs);
    if (Elapsed < Entry->IntervalMs) {
      continue;
    }
    INT32 Runs = Elapsed / Entry->IntervalMs;
    Entry->LastRunMs += (UINT64)Runs * (UINT64)Entry->IntervalMs;
    for (INT32 Run = 0; Run < Runs; Run++) {
      Entry->Client->Tick();
    }
  }
}

// ---- Keys ---------------------------------------------------------------------------

/**
  One key: with the key-code input the first key is taken and every key
  queued behind it is read and dropped; with the fallbacks the others stay
  queued.  0 when a key was dispatched, -1 when there was none.
**/
INT32 CGuiApplication::PollKeys() {
  if (EFI_ERROR(ReadConsoleKey(&KeySource, &KeyRecord)) ||
      (HasKeyCodeInput() && IsBareToggleKey(&KeyRecord.Key))) {
    return -1;
  }
  if (HasKeyCodeInput()) {
    KEY_CODE_RECORD Scratch;
    while (!EFI_ERROR(ReadConsoleKey(&KeySource, &Scratch)) && !IsBareToggleKey(&Scratch.Key)) {
    }
  }
  DispatchKey();
  return 0;
}

VOID CGuiApplication::DispatchKey() {
  HOOK_KEY_RECORD Key;
  static_assert(sizeof(Key) == sizeof(KeyRecord), "key record layout");
  CopyMem(&Key, &KeyRecord, sizeof(Key));
  UINT32 Action = GetNavigationAction(&Key);
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] != NULL) {
      KeyListeners[Index]->DispatchKey(Action);
    }
  }
}

// ---- Pointer --------------------------------------------------------------------------

namespace {

typedef VOID (CPointerListener::*POINTER_OPERATION)(INT32 X, INT32 Y, UINT32 Flags);

// Every listener in slot order; a listener may leave its slot meanwhile.
VOID SendPointer(CGuiApplication *App, POINTER_OPERATION Operation) {
  for (INT32 Index = 0; Index < GUI_POINTER_LISTENERS; Index++) {
    CPointerListener *Listener = App->PointerListeners[Index];
    if (Listener != NULL) {
      (Listener->*Operation)(App->PointerX, App->PointerY, 0);
    }
  }
}

}  // namespace

VOID CGuiApplication::OnLeftButtonHeld() {
  SendPointer(this, LeftHeld != 0 ? &CPointerListener::Move : &CPointerListener::LeftDown);
  if (RightHeld != 0) {
    SendPointer(this, &CPointerListener::RightUp);
  }
  LeftHeld = 1;
  RightHeld = 0;
  ThirdHeld = 0;
}

VOID CGuiApplication::OnRightButtonHeld() {
  SendPointer(this, RightHeld != 0 ? &CPointerListener::Move : &CPointerListener::RightDown);
  if (LeftHeld != 0) {
    SendPointer(this, &CPointerListener::LeftUp);
  }
  RightHeld = 1;
  LeftHeld = 0;
  ThirdHeld = 0;
}

// A held left button gets its release too, so that a capture or a drag that
// began with it ends.
VOID CGuiApplication::OnThirdButtonHeld() {
  SendPointer(this, &CPointerListener::ThirdButton);
  if (RightHeld != 0) {
    SendPointer(this, &CPointerListener::RightUp);
  }
  if (LeftHeld != 0) {
    SendPointer(this, &CPointerListener::LeftUp);
  }
  ThirdHeld = 1;
  LeftHeld = 0;
  RightHeld = 0;
}

VOID CGuiApplication::OnPointerMoved() {
  if (LeftHeld != 0) {
    SendPointer(this, &CPointerListener::LeftUp);
  }
  if (RightHeld != 0) {
    SendPointer(this, &CPointerListener::RightUp);
  }
  SendPointer(this, &CPointerListener::Move);
  LeftHeld = 0;
  RightHeld = 0;
  ThirdHeld = 0;
}

/**
  One pointer reading: a wheel notch becomes an up or down key; otherwise the
  position is taken and one button handler runs (left, else right, else
  third, else a move), and the cursor follows.
**/
INT32 CGuiApplication::PollPointer() {
  if (PointerDevice == NULL || EFI_ERROR(PointerDevice->GetState(&PointerState))) {
    return -1;
  }
  if (PointerState.WheelUp != 0 || PointerState.WheelDown != 0) {
    KeyRecord.Key.Key.ScanCode = PointerState.WheelUp != 0 ? SCAN_UP : SCAN_DOWN;
    KeyRecord.Key.Key.UnicodeChar = CHAR_NULL;
    DispatchKey();
    return 0;
  }
  PointerX = PointerState.X;
  PointerY = PointerState.Y;
  if (PointerState.Left != 0) {
    OnLeftButtonHeld();
  } else if (PointerState.Right != 0) {
    OnRightButtonHeld();
  } else if (PointerState.Third != 0) {
    OnThirdButtonHeld();
  } else {
    OnPointerMoved();
  }
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  if (Compositor != NULL && Compositor->Cursor != NULL) {
    Compositor->Cursor->SetX(PointerX);
    Compositor->Cursor->SetY(PointerY);
  }
  return 0;
}

// ---- Broadcasts -------------------------------------------------------------------------

VOID CGuiApplication::AddFocusWidget(CWidget *Widget, BOOLEAN Focusable) {
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] != NULL) {
      KeyListeners[Index]->AddWidget(Widget, Focusable);
    }
  }
}

VOID CGuiApplication::FocusFirstWidget() {
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] != NULL) {
      KeyListeners[Index]->FocusFirst();
    }
  }
}

VOID CGuiApplication::ClearFocusList() {
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] != NULL) {
      KeyListeners[Index]->Clear();
    }
  }
}

VOID CGuiApplication::SetKeyFocus(CWidget *Widget) {
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (KeyListeners[Index] != NULL) {
      KeyListeners[Index]->SetFocus(Widget);
    }
  }
}

VOID CGuiApplication::ForgetHoveredWidget() {
  for (INT32 Index = 0; Index < GUI_POINTER_LISTENERS; Index++) {
    if (PointerListeners[Index] != NULL) {
      PointerListeners[Index]->ForgetHovered();
    }
  }
}

/**
  The dispatcher (slot 1) and each drag listener of slots 2 to 5 get a
  release at (0, 0) while the press point is (100, 100), more than the click
  distance away: captures end without a click, and the drag listeners leave
  their slots.
**/
VOID CGuiApplication::ResetPointerListeners() {
  CPointerDispatcher *Dispatcher = CPointerDispatcher::Existing();
  INT32 SavedX = Dispatcher != NULL ? Dispatcher->PressX : -1;
  INT32 SavedY = Dispatcher != NULL ? Dispatcher->PressY : -1;
  UINT8 SavedValid = Dispatcher != NULL ? Dispatcher->PressValid : 0;
  for (INT32 Index = 0; Index < GUI_POINTER_LISTENERS; Index++) {
    CPointerListener *Listener = PointerListeners[Index];
    if (Listener == NULL) {
      continue;
    }
    if (Dispatcher != NULL) {
      Dispatcher->PressX = 100;
      Dispatcher->PressY = 100;
    }
    Listener->LeftUp(0, 0, 0);
    if (Index > 0) {
      PointerListeners[Index] = NULL;
    }
  }
  if (Dispatcher != NULL) {
    Dispatcher->PressX = SavedX;
    Dispatcher->PressY = SavedY;
    Dispatcher->PressValid = SavedValid;
  }
}

// ---- Loops ------------------------------------------------------------------------------

/**
  One turn: paint, compose and animate when requested, one key, the pointer,
  the periodic clients, then (main loop only) the package notifications,
  the deferred updates and (main loop only) the pointer device's call.
**/
VOID CGuiApplication::RunTurn(BOOLEAN Modal) {
  if (PaintRequest != 0) {
    PaintRequest = 0;
    NotifyClients(GUI_NOTIFY_PAINT);
  }
  if (ComposeRequest != 0) {
    ComposeRequest = 0;
    NotifyClients(GUI_NOTIFY_COMPOSE);
  }
  if (AnimationRequest != 0) {
    AnimationRequest = 0;
    NotifyClients(GUI_NOTIFY_ANIMATE);
  }
  PollKeys();
  PollPointer();
  RunPeriodicClients();
  if (!Modal) {
    ApplyPackageNotifications();
  }
  if (CUpdateList *Updates = CUpdateList::Existing()) {
    Updates->RunPending();
  }
  if (!Modal && PointerDevice != NULL && PointerDevice->Protocol != NULL &&
      PointerDevice->Protocol->Service != NULL) {
    PointerDevice->Protocol->Service(PointerDevice);
  }
}

VOID CGuiApplication::RunMainLoop() {
  LeaveMain = 0;
  do {
    RunTurn(FALSE);
  } while (LeaveMain == 0);
}

VOID CGuiApplication::RunModalLoop() {
  LeaveModal = 0;
  do {
    RunTurn(TRUE);
    if (ModalLoopSinglePass == 1) {
      LeaveModal = 1;
    }
  } while (LeaveModal == 0);
  // A nested loop's leave flag must not end the loop around it.
  LeaveModal = 0;
}

// ---- Widget destruction and the end of the toolkit -----------------------------------

VOID GuiForgetWidget(CWidget *Widget) {
  if (CPointerDispatcher *Dispatcher = CPointerDispatcher::Existing()) {
    Dispatcher->ForgetWidget(Widget);
    if (Dispatcher->FocusManager != NULL) {
      Dispatcher->FocusManager->ForgetWidget(Widget);
    }
  }
  if (CScreenCompositor *Compositor = CScreenCompositor::Existing()) {
    Compositor->ForgetWidget(Widget);
  }
  if (CTimerService *Timers = CTimerService::Existing()) {
    Timers->ForgetWidget(Widget);
  }
  if (LastFocusedWidget == Widget) {
    LastFocusedWidget = NULL;
  }
}

VOID FreeGuiToolkit(VOID) {
  CRootControl::Destroy();
  CPointerDispatcher::Destroy();
  CScreenCompositor::Destroy();
  CTimerService::Destroy();
  CAnimationManager::Destroy();
  CUpdateList::Destroy();
  CGraphicsOutput::Destroy();
  if (gApplication != NULL) {
    delete gApplication->PointerDevice;
    delete gApplication;
    gApplication = NULL;
  }
  LastFocusedWidget = NULL;
}
