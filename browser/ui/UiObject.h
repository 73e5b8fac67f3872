// The engine's object model: plain records whose first field points to a
// writable method table shared by the class; slots may be replaced at run
// time.
#pragma once

#include "Uefi.h"

struct UI_OBJECT;

typedef VOID (*UI_OBJECT_CALLBACK)(VOID *Owner, UI_OBJECT *Object, VOID *Record);

// The six base slots, in this order.
struct UI_OBJECT_METHODS {
  EFI_STATUS (*Create)(UI_OBJECT **Object);
  EFI_STATUS (*Destroy)(UI_OBJECT *Object, BOOLEAN FreeRecord);
  EFI_STATUS (*Initialize)(UI_OBJECT *Object, VOID *Data);
  EFI_STATUS (*Draw)(UI_OBJECT *Object);
  EFI_STATUS (*HandleAction)(UI_OBJECT *Object, VOID *Action);
  EFI_STATUS (*SetCallback)(UI_OBJECT *Object, UI_OBJECT *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record);
};

struct UI_OBJECT {
  UI_OBJECT_METHODS *Methods;
  UI_OBJECT_CALLBACK Callback;
  VOID *CallbackOwner;
  VOID *CallbackRecord;
};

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
