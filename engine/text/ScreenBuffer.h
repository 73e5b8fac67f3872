// The text screen: two screen buffers through which everything the engine
// writes to the text console passes, the drawing primitives that fill the
// active buffer, the flush that sends the console only what changed, and
// the POST message area with its cursor and scrolling.
//
// Drawing changes the active buffer only; callers mark the rows they drew
// dirty (MarkTextRowsDirty) and nothing reaches the console before
// FlushScreenBuffer.  Every primitive clips its writes to the buffer.
#pragma once

#include "Uefi.h"

// A screen's cells, row by row with the current column count as the row
// length: at most 100 columns x 31 rows.
#define SCREEN_BUFFER_CELLS 3100
#define SCREEN_SIGNATURE_ACTIVE SIGNATURE_32('S', 'A', 'C', 'T')
#define SCREEN_SIGNATURE_SAVED SIGNATURE_32('S', 'S', 'A', 'V')

struct SCREEN_BUFFER {
  UINT32 Signature;
  UINT8 Attributes[SCREEN_BUFFER_CELLS];
  // A wide glyph is stored in its first cell; its second cell holds 0.
  CHAR16 Characters[SCREEN_BUFFER_CELLS];
};
static_assert(offsetof(SCREEN_BUFFER, Attributes) == 4, "screen buffer layout");
static_assert(offsetof(SCREEN_BUFFER, Characters) == 3104, "screen buffer layout");

// What the console should show, and what it shows.
extern SCREEN_BUFFER *ActiveScreen;
extern SCREEN_BUFFER *PreviousScreen;

// The text console's size in cells (31 x 100 until the POST screen sizes it).
extern UINTN TextScreenRows;
extern UINTN TextScreenColumns;

// The rows changed since the last flush; NO_DIRTY_ROW in both: none.
#define NO_DIRTY_ROW 0xFFFF
extern UINTN DirtyRowFirst;
extern UINTN DirtyRowLast;
// Widens the dirty range to take in First..Last.
VOID MarkTextRowsDirty(UINTN First, UINTN Last);
// Every row of the screen dirty (first 0; last the last row, or the current
// last dirty row when that is larger).
VOID MarkAllTextRowsDirty(VOID);

// The rectangle of the text screen that POST messages go to, with its cursor.
struct POST_MESSAGE_AREA {
  UINTN Top;
  UINTN Left;
  UINTN Bottom;
  UINTN Right;
  UINTN CursorColumn;
  UINTN CursorRow;
  UINT8 Placed;  // moved below the POST logo (PlacePostMessageArea ran)
};
extern POST_MESSAGE_AREA PostMessageArea;

// ---- Buffers ------------------------------------------------------------------------
// Frees and allocates both buffers (the previous one zero-filled, so that
// the first flush writes every cell) and resets the active one.  The
// attribute is not used: buffers start in attribute 7.
EFI_STATUS AllocateScreenBuffers(UINT8 Attribute);
VOID FreeScreenBuffers(VOID);
// The active buffer: signature "SACT", every cell a blank in attribute 7.
VOID ResetScreenBuffer(VOID);
// Resets the active buffer, clears the console (cursor off, attribute 7)
// and marks every row dirty.  The attribute is not used.
VOID ClearTextScreen(UINT8 Attribute);
// A pool copy of the active buffer with the signature "SSAV", or NULL.
SCREEN_BUFFER *SaveTextScreen(VOID);
// Puts a saved copy back: both buffers cleared, the copy made active, every
// row flushed, the copy freed.  Anything but a saved copy is ignored.
VOID RestoreTextScreen(SCREEN_BUFFER *Copy);
// Writes the dirty rows' changes to the console: runs of one attribute,
// unchanged stretches of more than 10 cells skipped, attribute and cursor
// set only when they change, the bottom-right cell never written.
VOID FlushScreenBuffer(VOID);

// ---- Drawing ------------------------------------------------------------------------
// Display columns of a text as drawn: colour escapes and width markers take
// none, wide glyphs two.
UINTN TextColumns(const CHAR16 *Text);
// The index of the first character of Text that no longer fits into Columns
// display columns (escapes and markers take none); the length when all fits.
UINTN TextIndexAtColumns(const CHAR16 *Text, UINTN Columns);
// Draws a string from (Column, Row): colour escapes change the attribute
// (SGR 30-37 foreground, 40-47 background, 0 and 1 the bright bit), the
// width markers 0xFFF0 and 0xFFF1 are skipped, wide glyphs take two cells.
// Attribute 0 keeps the cells' attributes.  Cut at the end of the buffer.
VOID DrawTextString(UINTN Column, UINTN Row, const CHAR16 *String, UINT8 Attribute);
// Draws String within the columns [Start, End) of a row: Alignment 2
// right-aligned when it fits, 0 centred when narrower (cut to the range when
// wider), any other value from Start.
VOID DrawAlignedText(UINTN Start, UINTN End, UINTN Row, UINTN Alignment, const CHAR16 *String, UINT8 Attribute);
// One character in white (15) into a cell.
VOID DrawTextCharacter(CHAR16 Character, UINTN CellIndex);
// Blanks in Attribute over a rectangle; the last row and the last column of
// the console are never filled.  Half a wide glyph left of the rectangle is
// blanked.
VOID FillTextRectangle(UINTN Left, UINTN Top, UINTN Width, UINTN Height, UINT8 Attribute);
// A window: with Shadow, a black copy 2 columns right and 1 row down first;
// the rectangle in Attribute; with Frame, a box around it.
VOID DrawTextWindow(UINTN Left, UINTN Top, UINTN Width, UINTN Height, UINT8 Attribute, BOOLEAN Frame,
                    BOOLEAN Shadow);
// A single-line frame of box-drawing characters; the cells keep their
// attributes.  Nothing for a height of 0.
VOID DrawTextBox(UINTN Left, UINTN Top, UINTN Width, UINTN Height);
// Word-wraps a text to MaxColumns: lines end at LF, CR LF or a lone CR; a
// line too long breaks at its last blank that fits (the blank dropped), or
// after the characters that fit, at least one; a wrapped line starts with
// the colour escape in force unless it has its own.  The lines are joined
// with LF; *LineCount receives their number.  A new pool string, or NULL.
CHAR16 *WrapStringToLines(const CHAR16 *String, UINTN MaxColumns, UINTN *LineCount);
// The line at *Cursor of a text of LF-separated lines (as WrapStringToLines
// makes them): its LF becomes the terminator and *Cursor moves to the next
// line.
CHAR16 *NextTextLine(CHAR16 **Cursor);
// The display columns of a text's widest line (CR, LF and CR LF end lines).
UINTN WidestTextLine(const CHAR16 *Text);

// ---- POST message area ------------------------------------------------------------
// Writes a message from the POST message cursor: scrolling within the area
// (Scroll TRUE) or at the cursor without scrolling.  Lines end at LF, CR LF
// (next row) and a lone CR (column 0 of the same row); a line longer than
// the room left continues on the next row.
EFI_STATUS DrawPostMessage(const CHAR16 *Message, BOOLEAN Scroll);
// Moves the area's rows up by one within its columns and blanks its bottom
// row.  Answers the area's bottom row, where writing goes on.
UINTN ScrollPostMessageArea(VOID);
// Moves the area below the POST logo's LogoRows rows, once: the oldest rows
// are dropped when the messages no longer fit.
VOID PlacePostMessageArea(UINTN LogoRows);
// Re-lays the rows above the POST message cursor for a narrower console.
VOID ReflowTextScreen(UINTN NewColumns);
