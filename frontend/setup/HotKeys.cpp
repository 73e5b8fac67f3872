#include "frontend/setup/HotKeys.h"

#include "engine/post/PostKeys.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "protocol/SimpleTextIn.h"

// F3 ZiViruvaze, F7 screen mode, F8 boot menu, F12 screen capture, F6 fan
// tuning, F10 save, F2 previous values, F5 optimized defaults, F1 general
// help, Esc, F11 tuning wizard.
const GUI_HOT_KEY_ROW GuiHotKeyTable[GUI_HOT_KEY_ROWS] = {
    {SCAN_F3, CHAR_NULL, 0, OpenZiViruvaze, 0},       {SCAN_F7, CHAR_NULL, 0, ToggleScreenMode, 0},
    {SCAN_F8, CHAR_NULL, 0, DashboardBootMenu, 0},    {SCAN_F12, CHAR_NULL, 0, ScreenCaptureHotKey, 0},
    {SCAN_F6, CHAR_NULL, 0, KFanHotKey, 0},           {SCAN_F10, CHAR_NULL, 0, SaveHotKey, 0},
    {SCAN_F2, CHAR_NULL, 0, PreviousValuesHotKey, 1}, {SCAN_F5, CHAR_NULL, 0, OptimizedDefaultsHotKey, 1},
    {SCAN_F1, CHAR_NULL, 0, GeneralHelpHotKey, 1},    {SCAN_ESC, CHAR_NULL, 0, EscapeHotKey, 0},
    {SCAN_F11, CHAR_NULL, 0, TuningWizardHotKey, 0},
};

BOOLEAN GuiHotKeyDispatch(const EFI_KEY_DATA *Key) {
  if (Key == NULL) {
    return FALSE;
  }
  for (const GUI_HOT_KEY_ROW &Row : GuiHotKeyTable) {
    if (Key->Key.ScanCode == Row.ScanCode && Key->Key.UnicodeChar == Row.UnicodeChar &&
        MatchKeyShiftState(Key->KeyState.KeyShiftState, Row.ShiftState) && Row.Handler != NULL) {
      Row.Handler(NULL, NULL, NULL);
    }
  }
  return FALSE;
}
