// The GUI application: the one object that drives the toolkit.  It owns the
// input sources (the console's key input and the board's pointer device),
// the tables of objects that want keys, pointer events, periodic ticks and
// paint, compose and animation notifications, and the two loops of a
// graphical session: the main loop (a whole setup session) and the modal
// loop (a dialog, run from inside a handler of the main loop).
//
// Choices fixed here for the whole toolkit:
// - The loops never wait.  Each turn polls every source once: a paint pass
//   (notification kind 1), a composition (kind 2), an animation step (kind
//   3), one key, the pointer state, the periodic clients (the 100 ms timer
//   service among them), the forms browser's queued package notifications
//   (main loop only), the deferred updates, and the pointer device's per-turn
//   call (main loop only).  Requests raised in a turn are served at the start
//   of the next one, so any number of changes cost one paint and one
//   composition.
// - Keys come from the engine's console key source (LocateConsoleKeySource:
//   the platform's key-code input first, the standard extended text input
//   as fallback, and the system table's simple text input where the console
//   has neither, so no firmware is left without a keyboard).  With the
//   key-code input one key reaches the GUI per turn and the keys queued
//   behind it are discarded; the fallbacks leave them queued for the next
//   turns.
// - Tables are fixed (5 key listeners, 5 pointer listeners, 20 periodic
//   clients, 10 notification clients) and never compacted; a full table is
//   reported with a status code and the entry refused.
// - The object is made on first use, zero-filled, and lives to the end of
//   the driver (FreeGuiToolkit ends it for the driver's unload and tests).
#pragma once

#include "Uefi.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "protocol/KeyCodeInput.h"

class CWidget;
class CPointerDevice;

#define GUI_KEY_LISTENERS 5
#define GUI_POINTER_LISTENERS 5
#define GUI_PERIODIC_CLIENTS 20
#define GUI_NOTIFY_CLIENTS 10

// Notification kinds.
#define GUI_NOTIFY_PAINT 1
#define GUI_NOTIFY_COMPOSE 2
#define GUI_NOTIFY_ANIMATE 3

// A key listener (the focus manager): operations in the design's slot
// order; slot 1 is empty.
class CKeyListener {
 public:
  virtual VOID DispatchKey(UINT32 Action) {}
  virtual VOID Reserved1() {}
  virtual VOID AddWidget(CWidget *Widget, BOOLEAN Focusable) {}
  virtual VOID FocusFirst() {}
  virtual VOID MoveGroup(CWidget **Widgets, UINT32 Count) {}
  virtual VOID InsertAfter(CWidget *Widget, CWidget **Widgets, UINT32 Count) {}
  virtual VOID RemoveWidgets(CWidget *Widget, CWidget **Widgets, UINT32 Count) {}
  virtual VOID Clear() {}
  // The focused widget after making sure something has the focus, or NULL.
  virtual CWidget *EnsureFocus() { return NULL; }
  virtual VOID SetFocus(CWidget *Widget) {}
  virtual VOID DropFocus(CWidget *Widget) {}
  virtual VOID Navigate(UINT32 Code, CWidget **Out) {}
};

// A pointer listener: coordinates in screen pixels, flags 0 from the
// application.  The three spare button events are never sent by it.
class CPointerListener {
 public:
  virtual VOID Move(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID LeftDown(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID LeftUp(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID RightDown(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID RightUp(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID ThirdButton(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID ButtonEvent6(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID ButtonEvent7(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID ButtonEvent8(INT32 X, INT32 Y, UINT32 Flags) {}
  virtual VOID ForgetHovered() {}
};

class CPeriodicClient {
 public:
  virtual VOID Tick() = 0;
};

class CNotifyClient {
 public:
  virtual VOID OnNotify(UINT32 Kind, UINT32 Value) = 0;
};

// The pointer state a pointer device reports.
struct GUI_POINTER_STATE {
  INT32 X;
  INT32 Y;
  UINT8 Left;
  UINT8 Right;
  UINT8 Third;
  UINT8 WheelUp;
  UINT8 WheelDown;
};

struct GUI_PERIODIC_ENTRY {
  CPeriodicClient *Client;
  INT32 IntervalMs;
  UINT64 LastRunMs;
};

struct GUI_NOTIFY_ENTRY {
  CNotifyClient *Client;
  UINT32 Kind;
  UINT32 Value;
};

class CGuiApplication : public CRtlObject {
 public:
  static CGuiApplication *GetInstance();
  static CGuiApplication *Existing();

  // Runs turns until a handler sets LeaveMain; it is cleared first.
  VOID RunMainLoop();
  // Runs turns (without the package notifications and the pointer device's
  // call) until LeaveModal is set, or one turn while ModalLoopSinglePass is
  // 1; LeaveModal is cleared first.
  VOID RunModalLoop();
  // One turn of the main loop (Modal: of the modal loop); the loops are
  // made of these.
  VOID RunTurn(BOOLEAN Modal);

  // 0 when a key was dispatched, -1 when none.
  INT32 PollKeys();
  // 0 when a pointer state was processed, -1 when the device reported
  // nothing new.
  INT32 PollPointer();
  VOID RunPeriodicClients();
  // Translates KeyRecord into a navigation action and sends it to every key
  // listener.
  VOID DispatchKey();
  // Every notification client of Kind gets OnNotify(Kind, its value), in
  // table order.
  VOID NotifyClients(UINT32 Kind);
  // The index of the client's entry, or -1 when the table is full.
  INT32 RegisterNotifyClient(CNotifyClient *Client, UINT32 Kind, UINT32 Value);
  // The index of the client's entry (interval and last run = now), or -1.
  INT32 RegisterPeriodicClient(CPeriodicClient *Client, INT32 IntervalMs);
  // The first free listener slot taken, or -1.
  INT32 AddKeyListener(CKeyListener *Listener);
  INT32 AddPointerListener(CPointerListener *Listener);
  // Empties a pointer-listener slot (0 to 4).
  VOID RemovePointerListener(INT32 Index);

  // Broadcasts to every key listener, in slot order.
  VOID AddFocusWidget(CWidget *Widget, BOOLEAN Focusable);
  VOID FocusFirstWidget();
  VOID ClearFocusList();
  VOID SetKeyFocus(CWidget *Widget);
  // To every pointer listener.
  VOID ForgetHoveredWidget();
  // Ends captures and drops the drag listeners of slots 2 to 5 with a
  // release that never clicks.
  VOID ResetPointerListeners();

  // Whether the keys come with the key-code input's whole records.
  BOOLEAN HasKeyCodeInput() const { return KeySource.Kind == ConsoleKeysKeyCode; }

  UINT8 LeaveMain;
  UINT8 LeaveModal;
  CONSOLE_KEY_SOURCE KeySource;  // located once, when the object is made
  KEY_CODE_RECORD KeyRecord;     // the current key
  UINT8 PaintRequest;
  UINT8 ComposeRequest;
  UINT8 AnimationRequest;
  INT32 PointerX;
  INT32 PointerY;
  UINT8 LeftHeld;
  UINT8 ThirdHeld;
  UINT8 RightHeld;
  CKeyListener *KeyListeners[GUI_KEY_LISTENERS];
  CPointerListener *PointerListeners[GUI_POINTER_LISTENERS];
  GUI_PERIODIC_ENTRY PeriodicClients[GUI_PERIODIC_CLIENTS];
  GUI_NOTIFY_ENTRY NotifyClientTable[GUI_NOTIFY_CLIENTS];
  GUI_POINTER_STATE PointerState;
  CPointerDevice *PointerDevice;  // set by the front end before the loops run

 private:
  CGuiApplication() = default;
  VOID OnLeftButtonHeld();
  VOID OnRightButtonHeld();
  VOID OnThirdButtonHeld();
  VOID OnPointerMoved();
};

// While 1 the modal loop leaves after one turn (the front end sets it
// around redraws of progress displays).
extern UINT8 ModalLoopSinglePass;
// 0 while a page transition runs, 1 once it has finished.
extern UINT8 TransitionDoneFlag;
// 0 while a popup list is open or a page transition runs; the front end's
// refresh tick does no driver refreshes then.
extern UINT8 GuiInputIdle;

// Tells every toolkit singleton that Widget is being destroyed: focus
// entries, captures, hover, key targets and widget timers naming it are
// cleared (called by the widget's destructor).
VOID GuiForgetWidget(CWidget *Widget);

// Ends the toolkit's singletons (the driver's unload and tests): the root
// control's tree, the dispatcher and focus manager, the compositor, the
// timer service, the animation manager, the update list, the graphics
// output and the application.
VOID FreeGuiToolkit(VOID);
