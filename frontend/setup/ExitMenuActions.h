// The exit menu's actions by id, for the engine's special controls of the
// exit-menu kind.
#pragma once

#include "Uefi.h"

// 16 bytes a row; a row with id 0xFF ends the table.
struct EXIT_MENU_ACTION_ROW {
  UINT8 Id;
  UINT8 Unused[7];
  VOID (*Handler)(VOID);
};
static_assert(sizeof(EXIT_MENU_ACTION_ROW) == 16, "exit-menu row layout");
#define EXIT_MENU_ACTION_END 0xFF
#define EXIT_MENU_ACTION_MAX_ROWS 255

extern const EXIT_MENU_ACTION_ROW *ExitMenuActionTable;
