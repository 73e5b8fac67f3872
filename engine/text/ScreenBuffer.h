// The two text screen buffers through which everything the engine writes to
// the text console passes, and the POST message area.
#pragma once

#include "Uefi.h"

// The rectangle of the text screen that POST messages go to, with its cursor.
struct POST_MESSAGE_AREA {
  UINTN Top;
  UINTN Left;
  UINTN Bottom;
  UINTN Right;
  UINTN CursorColumn;
  UINTN CursorRow;
};
extern POST_MESSAGE_AREA PostMessageArea;

// The text console's size in the engine's units (cells).
extern UINTN TextScreenRows;
extern UINTN TextScreenColumns;

// Frees and allocates both buffers and clears the active one.
EFI_STATUS AllocateScreenBuffers(UINT8 Attribute);
VOID FreeScreenBuffers(VOID);
