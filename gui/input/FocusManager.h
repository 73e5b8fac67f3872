// The focus manager: the application's standing key listener.  It keeps the
// keyboard focus order of the current page as a list of widgets, moves the
// focus, and delivers key actions to the focused widget; a key the focused
// widget does not consume climbs its ancestors.  Without a focus the
// compositor's default key target (the current page) gets the key.
//
// Entries are looked up by widget from the last entry backwards, the first
// match counting (InsertAfter may list a widget twice).  Operations on
// widgets that are not listed are ignored; the group operations act only on
// a run of entries that really is consecutive.  A destroyed widget leaves
// the list (ForgetWidget), and widgets are held while their handlers run, so
// a handler that closes a dialog never leaves the manager on freed memory.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"

class CWidget;

// At most this many widgets per InsertAfter or MoveGroup.
#define FOCUS_GROUP_MAX 20

// Navigate codes.
#define FOCUS_PREVIOUS 1            // the nearest focusable entry before the focus
#define FOCUS_NEXT 2                // the nearest focusable entry after it
#define FOCUS_LAST 3                // the last entry
#define FOCUS_FIRST 4               // the first entry
#define FOCUS_LAST_FOCUSABLE 5      // the last entry when focusable, else the one before it
#define FOCUS_FIRST_FOCUSABLE 6     // the first entry when focusable, else the one after it
#define FOCUS_CURRENT 7             // the focused entry

// The own widget of the control that last gained the focus (containers read
// it to remember their current item); cleared when that widget is destroyed.
extern CWidget *LastFocusedWidget;

struct FOCUS_ENTRY {
  UINT8 Focusable;
  CWidget *Widget;
  FOCUS_ENTRY *Next;
  FOCUS_ENTRY *Prev;
};

class CFocusManager final : public CRtlObject, public CKeyListener {
 public:
  // A manager entered in the first free key-listener slot.
  static CFocusManager *Create();
  // Frees the entries and the manager (the listener slot is emptied).
  VOID Destroy();

  VOID DispatchKey(UINT32 Action) override;
  VOID AddWidget(CWidget *Widget, BOOLEAN Focusable) override;
  VOID FocusFirst() override;
  VOID MoveGroup(CWidget **Widgets, UINT32 Count) override;
  VOID InsertAfter(CWidget *Widget, CWidget **Widgets, UINT32 Count) override;
  VOID RemoveWidgets(CWidget *Widget, CWidget **Widgets, UINT32 Count) override;
  VOID Clear() override;
  CWidget *EnsureFocus() override;
  VOID SetFocus(CWidget *Widget) override;
  VOID DropFocus(CWidget *Widget) override;
  VOID Navigate(UINT32 Code, CWidget **Out) override;

  // The focused widget, or NULL.
  CWidget *FocusedWidget() const { return Focused != NULL ? Focused->Widget : NULL; }
  // The entry of Widget, looked up from the last one; NULL when unlisted.
  FOCUS_ENTRY *FindEntry(const CWidget *Widget) const;
  // Removes every entry of a widget being destroyed (no blur is sent).
  VOID ForgetWidget(CWidget *Widget);

  FOCUS_ENTRY *Last;
  FOCUS_ENTRY *First;
  FOCUS_ENTRY *Focused;
  INT32 ListenerIndex;

 private:
  CFocusManager() = default;
  VOID Unlink(FOCUS_ENTRY *Entry);
  VOID FreeEntries();
};
