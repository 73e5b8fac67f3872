// The text layout: how the toolkit measures, breaks and draws UTF-16 text.
// The text label (gui/controls/TextLabel.h) is its one user; it lays its
// text out here at every size change and paint.
//
// Choices fixed here for the whole toolkit:
// - Widths come from the drawing layer's glyph cache (gui/gfx/Gfx.h): a
//   text's width sums the advances with automatic kerning and is cut toward
//   zero to whole pixels; a drawn line advances each character by its own
//   whole-pixel width, without kerning.  Lengths and indices count UTF-16
//   code units; a surrogate pair is measured and drawn as one glyph.
// - Characters 1 to 32 are spaces for line breaking.  Tab, carriage return
//   and line feed are drawn as spaces; a line feed belongs to the line it
//   ends.
// - Colour escapes (ESC '[' ... 'm', or the same written "\x1b["; see
//   engine/helpers/EngineHelpers.h) are laid out as absent: the layout keeps
//   a copy of the text without them and finds each one again in the source
//   as it draws.  An escape of digits and ';' that closes within eight
//   characters takes its colour from the number between its first and
//   second ';' (TextColorTable; an unknown number is the table's first row);
//   any other escape leaves the colour.
// - Modes: 0 one line broken at words, 1 lines broken at words, 2 one line
//   cut at any character, 3 lines cut at any character.  Vertical modes: 0
//   the block against the rectangle's top, 1 centred, others against its
//   bottom.  Lines are drawn while they start above the rectangle's bottom.
// - Font metrics follow the drawing layer: the ascent is negative.
#pragma once

#include "Uefi.h"
#include "gui/gfx/Gfx.h"

#define TEXT_LAYOUT_WORDS_ONE_LINE 0
#define TEXT_LAYOUT_WORDS 1
#define TEXT_LAYOUT_CHARACTERS_ONE_LINE 2
#define TEXT_LAYOUT_CHARACTERS 3

#define TEXT_VERTICAL_TOP 0
#define TEXT_VERTICAL_CENTER 1
#define TEXT_VERTICAL_BOTTOM 2

// The caret's height in pixels, upwards from the baseline.
#define TEXT_CARET_HEIGHT 16

struct TEXT_COLOR_ENTRY {
  UINT32 Code;
  UINT32 Color;  // ARGB
};
#define TEXT_COLOR_ROWS 16
extern const TEXT_COLOR_ENTRY TextColorTable[TEXT_COLOR_ROWS];

// One laid-out line of the modes that break at words: its first character,
// its end (one less when the line ends in a line feed, or in a space that is
// not the text's last character) and its baseline in whole pixels.
struct TEXT_LINE {
  UINT64 End;
  UINT64 Start;
  float Baseline;
};

struct TEXT_LAYOUT {
  GFX_RECT Rect;
  float LineSpacingFactor;
  float LineSpacingExtra;
  UINT8 Mode;
  UINT8 VerticalMode;
  CHAR16 *Stripped;  // owned, terminated
  UINT64 StrippedLength;
  const CHAR16 *Source;  // the caller's, terminated at SourceLength
  UINT64 SourceLength;
  const GFX_PAINT *Paint;
  UINT8 CaretShown;
  UINT16 CaretIndex;
  UINT16 LineIndex;  // the last line drawn
  // Filled while drawing: LineCount entries of room for StrippedLength + 2.
  TEXT_LINE *Lines;
  UINT32 LineCount;
};

// The summed advances of [Start, End) with automatic kerning, in whole
// pixels cut toward zero; 0 for an empty range.
INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint);
// The advances DrawTextLayout steps through [Start, End), character by
// character: a bound of every line's width.
INT32 MeasureDrawnAdvance(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint);
// The characters up to and including the first glyph at which the summed
// advance reaches Width; the whole range when it never does.
UINTN FitTextLength(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint, float Width);
// The characters of the first line of [Start, End) broken at words in
// Width: it ends after the first line feed or NUL; when the text overflows
// at a space, after that space and the spaces that follow; else before the
// last word that started after the line's start; else (one long word)
// before the overflowing glyph, with at least one glyph.
UINTN NextLineLength(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint, float Width);

// The colour an escape sets: TRUE and *Color when the escape at Escape
// (which ColorEscapeLength recognises) names one, FALSE when it leaves the
// colour as it is.
BOOLEAN TextEscapeColor(const CHAR16 *Escape, UINT32 *Color);

// Keeps Text (terminated at Length; the caller's, it must outlive the
// layout's use of it) and Paint, and replaces the stripped copy.  FALSE (and
// no text) when memory runs out.
BOOLEAN SetLayoutText(TEXT_LAYOUT *Layout, const CHAR16 *Text, UINTN Length, const GFX_PAINT *Paint);
// The lines of the stripped text in the rectangle's width (broken at words,
// or at any character in mode 3) times the line height; 0 when the
// rectangle has no width.
float MeasureTextLayoutHeight(const TEXT_LAYOUT *Layout);
// Draws the stripped text into the rectangle with Paint (whose colour the
// escapes change when ApplyEscapes is set), filling the line tables and
// drawing the caret when it is shown.  Nothing without width or text.
VOID DrawTextLayout(TEXT_LAYOUT *Layout, CGfxCanvas *Canvas, GFX_PAINT *Paint, BOOLEAN ApplyEscapes);
// The caret of the line that starts at LineStart with baseline Baseline: a
// column one pixel wide and TEXT_CARET_HEIGHT pixels high standing on the
// baseline at the caret's x (whole pixels), or at the next line's start when
// the caret follows the line's ending line feed or space.  Without text the
// caret stands at the rectangle's left.
VOID DrawTextCaret(TEXT_LAYOUT *Layout, CGfxCanvas *Canvas, UINT64 LineStart, float Baseline, const GFX_PAINT *Paint);
// Frees the stripped copy and the line tables.
VOID FreeTextLayout(TEXT_LAYOUT *Layout);
