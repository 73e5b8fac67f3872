#include "frontend/setup/HotKeys.h"

#include "protocol/SimpleTextIn.h"

// Minimal body until the setup hot keys land: a hot key does nothing.
static VOID HotKeyNotYetBound(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}

// F3 ZiViruvaze, F7 screen mode, F8 boot menu, F12 screen capture, F6 fan
// tuning, F10 save, F2 previous values, F5 optimized defaults, F1 general
// help, Esc, F11 tuning wizard.
const GUI_HOT_KEY_ROW GuiHotKeyTable[GUI_HOT_KEY_ROWS] = {
    {SCAN_F3, CHAR_NULL, 0, HotKeyNotYetBound, 0},  {SCAN_F7, CHAR_NULL, 0, HotKeyNotYetBound, 0},
    {SCAN_F8, CHAR_NULL, 0, HotKeyNotYetBound, 0},  {SCAN_F12, CHAR_NULL, 0, HotKeyNotYetBound, 0},
    {SCAN_F6, CHAR_NULL, 0, HotKeyNotYetBound, 0},  {SCAN_F10, CHAR_NULL, 0, HotKeyNotYetBound, 0},
    {SCAN_F2, CHAR_NULL, 0, HotKeyNotYetBound, 1},  {SCAN_F5, CHAR_NULL, 0, HotKeyNotYetBound, 1},
    {SCAN_F1, CHAR_NULL, 0, HotKeyNotYetBound, 1},  {SCAN_ESC, CHAR_NULL, 0, HotKeyNotYetBound, 0},
    {SCAN_F11, CHAR_NULL, 0, HotKeyNotYetBound, 0},
};
