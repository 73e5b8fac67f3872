// The pointer dispatcher: the application's standing pointer listener.  It
// hit-tests the widget tree from a root widget (the topmost visible pointer
// target under the point), tracks the widget under the pointer (hover), the
// widget pressed (capture) and the press point, and delivers press, release,
// click, drag and hover events to widgets, with coordinates relative to the
// receiving widget.  A release within 20 pixels of the press point (in both
// axes) clicks, unless the pointer moved in between.  It makes the focus
// manager (gui/input/FocusManager.h) when it is made.
//
// Widgets are held while their handlers run, and a destroyed widget leaves
// the dispatcher (ForgetWidget), so captures and hover never dangle.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"

class CWidget;
class CFocusManager;
class CPointerDispatcher;

// The dispatcher's key-listener-shaped table: keys to the key target, clear
// empties the root, set stores the key target.  It is not registered with
// the application.
class CDispatcherKeys final : public CKeyListener {
 public:
  VOID DispatchKey(UINT32 Action) override;
  VOID Clear() override;
  VOID SetFocus(CWidget *Widget) override;
  CPointerDispatcher *Owner;
};

#define DISPATCHER_CLICK_DISTANCE 20

class CPointerDispatcher final : public CRtlObject, public CPointerListener {
 public:
  // Made on first use, with its focus manager; both enter the first free
  // slot of their listener tables.
  static CPointerDispatcher *GetInstance();
  static CPointerDispatcher *Existing();
  static VOID Destroy();

  VOID Move(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID LeftDown(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID LeftUp(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID RightDown(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID RightUp(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID ThirdButton(INT32 X, INT32 Y, UINT32 Flags) override;
  VOID ButtonEvent6(INT32 X, INT32 Y, UINT32 Flags) override { SpareButton(6, X, Y, Flags); }
  VOID ButtonEvent7(INT32 X, INT32 Y, UINT32 Flags) override { SpareButton(7, X, Y, Flags); }
  VOID ButtonEvent8(INT32 X, INT32 Y, UINT32 Flags) override { SpareButton(8, X, Y, Flags); }
  VOID ForgetHovered() override { Hovered = NULL; }

  // The front end keeps the previous root when it makes the desktop the
  // root.  The stack grows as needed.
  VOID PushRoot(CWidget *Widget);
  VOID SetRoot(CWidget *Widget) { Root = Widget; }
  // Clears the root and empties the root stack.
  VOID ClearRoot();
  // A widget being destroyed leaves the dispatcher.
  VOID ForgetWidget(CWidget *Widget);

  CDispatcherKeys KeyTable;
  CWidget *KeyTarget;
  CWidget **RootStack;
  UINT32 RootStackCount;
  UINT32 RootStackCapacity;
  CWidget *Root;
  CWidget *Captured;
  INT32 ListenerIndex;
  CWidget *Hovered;
  INT32 PressX;
  INT32 PressY;
  UINT8 PressValid;  // a press with no move since
  CFocusManager *FocusManager;

 private:
  CPointerDispatcher() = default;
  CWidget *Hit(INT32 X, INT32 Y);
  VOID SpareButton(UINT32 Number, INT32 X, INT32 Y, UINT32 Flags);
  VOID ClearPress();
};
