// The engine's object model: plain records whose first field points to a
// writable method table shared by every object of the class.
//
// A class extends its parent by calling the parent's method through the
// parent's table at the moment of the call, and a class that keeps a
// parent's method unchanged fills its slot with a forwarder; so replacing a
// slot of CONTROL_METHODS (gControlMethods) changes every control class that
// forwards to it, while replacing a slot of a leaf table changes only that
// class.  Other code replaces single slots at run time and may call an
// object either through its own table or through its class's table.
//
// Create(&Object) allocates a zeroed record when *Object is NULL, runs the
// parent's Create on the same pointer and then installs the class's table;
// Destroy(Object, Free) runs the parent's Destroy with Free FALSE, undoes
// what the class made and, with Free TRUE, frees the class's buffers and the
// record.  Destroy(NULL) succeeds.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/KeyCodeInput.h"

struct UI_OBJECT;
struct ACTION_DATA;

// An object reports to its owner through this: (owner, object, record).
typedef VOID (*UI_OBJECT_CALLBACK)(VOID *Owner, UI_OBJECT *Object, VOID *Record);

// ---- The base slots -------------------------------------------------------------------
// Draw may answer the plain value DRAWN_GRAYED for a control drawn grayed.
#define DRAWN_GRAYED ((EFI_STATUS)3)

struct UI_OBJECT_METHODS {
  EFI_STATUS (*Create)(UI_OBJECT **Object);
  EFI_STATUS (*Destroy)(UI_OBJECT *Object, BOOLEAN FreeRecord);
  EFI_STATUS (*Initialize)(UI_OBJECT *Object, VOID *Data);
  EFI_STATUS (*Draw)(UI_OBJECT *Object);
  EFI_STATUS (*HandleAction)(UI_OBJECT *Object, ACTION_DATA *Action);
  EFI_STATUS (*SetCallback)(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record);
};

struct UI_OBJECT {
  UI_OBJECT_METHODS *Methods;
  UI_OBJECT_CALLBACK Callback;
  VOID *CallbackOwner;
  VOID *CallbackRecord;
};

// The slots of every control and popup, after the six base slots; a class's
// own operations follow them.
struct CONTROL_METHODS : UI_OBJECT_METHODS {
  EFI_STATUS (*SetFocus)(UI_OBJECT *Object, BOOLEAN Focus);
  EFI_STATUS (*SetPosition)(UI_OBJECT *Object, UINT16 Column, UINT16 Row);
  EFI_STATUS (*SetDimensions)(UI_OBJECT *Object, UINT16 Width, UINT16 Height);
  // A colour of 0 keeps the current one.
  EFI_STATUS (*SetAttributes)(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background);
  // The rows the control needs in a frame (NULL: on its own).
  EFI_STATUS (*GetControlHeight)(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows);
};
static_assert(offsetof(CONTROL_METHODS, SetFocus) == 6 * sizeof(VOID *), "slot order");
static_assert(offsetof(CONTROL_METHODS, GetControlHeight) == 10 * sizeof(VOID *), "slot order");

// The record every control and popup starts with.
struct UI_CONTROL : UI_OBJECT {
  CONTROL_INFO ControlInfo;  // copy of the record the control was initialised from
  UINT16 Column;             // top-left screen cell
  UINT16 Row;
  UINT16 Width;              // in cells
  UINT16 Height;
  UINT8 Foreground;  // attribute bits 0-3
  UINT8 Background;  // attribute bits 4-6, kept in place (0x10 is blue)
  UINT8 Focus;
  UINT8 Mode;  // the kind of the frame the control sits in
};

// The text attribute of a control's colours.
inline UINT8 ControlAttribute(const UI_CONTROL *Control) {
  return (UINT8)((Control->Foreground & 0x0F) | (Control->Background & 0x70));
}

// ---- Actions ----------------------------------------------------------------------------
#define ACTION_KIND_NONE 0
#define ACTION_KIND_KEY 1
#define ACTION_KIND_TICKS 2
#define ACTION_KIND_CLICK 3

struct ACTION_READER_METHODS {
  EFI_STATUS (*Create)(ACTION_DATA **Reader);
  EFI_STATUS (*Destroy)(ACTION_DATA *Reader, BOOLEAN FreeRecord);
  // The next action into the record: a pending one, the ticks counted, or
  // one key read within 50 ms; EFI_UNSUPPORTED when none came.
  EFI_STATUS (*GetAction)(ACTION_DATA *Reader);
  // Forgets the action (the ticks still counting stay).
  EFI_STATUS (*ClearAction)(ACTION_DATA *Reader);
};

// The action record every HandleAction receives; it is the body of the
// action reader.
struct ACTION_DATA {
  ACTION_READER_METHODS *Methods;
  UINT16 Kind;
  union {
    KEY_CODE_RECORD Key;  // kind 1
    UINT32 Ticks;         // kind 2: 100 ms ticks
    struct {              // kind 3
      UINT32 Row;
      UINT32 Column;
      UINT32 Event;       // the pointer event's kind, for the mouse hook
    } Click;
  } Payload;
  volatile UINT32 PendingTicks;  // counted up by the reader's timer
  EFI_EVENT Timer;
};
typedef ACTION_DATA ACTION_READER;

// ---- Class tables -------------------------------------------------------------------------
extern UI_OBJECT_METHODS gUiObjectMethods;
extern CONTROL_METHODS gControlMethods;

// ---- Shared methods -------------------------------------------------------------------------
// Placeholders of the slots they fill: they do nothing.
EFI_STATUS NoOpSuccess(UI_OBJECT *Object);
EFI_STATUS NoOpSuccess(UI_OBJECT *Object, VOID *Data);
EFI_STATUS NoOpSuccess(UI_OBJECT *Object, BOOLEAN Focus);
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object);
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, ACTION_DATA *Action);
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, BOOLEAN Focus);
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record);
EFI_STATUS NoOpUnsupported(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows);

// Forwarders to the parent's slot of the same name, loaded at call time.
EFI_STATUS ObjectInheritSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record);
EFI_STATUS ControlInheritSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record);
EFI_STATUS ControlInheritSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row);
EFI_STATUS ControlInheritSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height);
EFI_STATUS ControlInheritSetAttributes(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background);
// One screen row.
EFI_STATUS ControlGetHeightOne(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows);
// Takes the focus only while the control's condition is normal; a focused
// control asked again keeps its focus value.
EFI_STATUS ControlSetFocus(UI_OBJECT *Object, BOOLEAN Focus);

// The controls whose Destroy is PasswordDestroy keep their one owned text
// right after the control record.
struct TEXT_OWNING_CONTROL : UI_CONTROL {
  CHAR16 *OwnedText;
};
// Wipes and frees the owned text and, when asked, the record.
EFI_STATUS PasswordDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord);

// Reports to the owner: calls the stored callback with (owner, object,
// Record); nothing without a callback.
VOID ReportToOwner(UI_OBJECT *Object, VOID *Record);

// Create helper of every class: a zeroed record of Size bytes when *Object
// is NULL, the parent's Create (through its table, at the call), the class's
// table installed.  A record made here is freed again when the parent fails.
EFI_STATUS CreateObjectOfClass(UI_OBJECT **Object, UINTN Size, const UI_OBJECT_METHODS *Parent,
                               UI_OBJECT_METHODS *Table);

// The text-mode application of a browser session.
struct UI_APPLICATION {
  UI_OBJECT Object;
  VOID *ActionReader;
  UINT32 PageCount;
  UINT32 CurrentPage;
  UI_OBJECT **Pages;
  UI_OBJECT **HotKeys;
  UINT32 HotKeyCount;
  UI_OBJECT **HotClicks;
  UINT32 HotClickCount;
  UINT8 Redraw;
  UINT8 Redraw2;
  UINT8 Exit;
  UINT32 RedrawReason;
};
