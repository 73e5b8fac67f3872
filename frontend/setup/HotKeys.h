// The setup hot keys: F1 to F12 and Esc with their handlers.  The rows have
// no character and no shift state; a handler is called (0, 0, 0).  The
// text-mode browser binds the same rows as its hot keys.
#pragma once

#include "Uefi.h"
#include "browser/ui/UiObject.h"
#include "protocol/SimpleTextIn.h"

struct GUI_HOT_KEY_ROW {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;
  UI_OBJECT_CALLBACK Handler;
  UINT64 LastColumn;  // not used by the graphical dispatch
};

#define GUI_HOT_KEY_ROWS 11
extern const GUI_HOT_KEY_ROW GuiHotKeyTable[GUI_HOT_KEY_ROWS];

// The graphical dispatch: the handler of every row that matches the key
// (scan code and character equal, no shift or control held).  Answers FALSE.
BOOLEAN GuiHotKeyDispatch(const EFI_KEY_DATA *Key);
