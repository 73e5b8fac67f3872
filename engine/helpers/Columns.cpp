// Display columns of text, measured with the HII font's glyph widths.
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"

// Columns one character takes: its display width (8-pixel cells x glyph
// height) divided by the glyph height.
static UINTN CharColumns(CHAR16 Char) {
  CHAR16 Text[2] = {Char, 0};
  return GetStringDisplayWidth(Text) / EFI_GLYPH_HEIGHT;
}

/**
  Finds where a string stops fitting into a number of display columns.

  @param String   the text.
  @param Columns  the columns available.
  @return the index of the first character whose display width no longer
          fits; the string's length when all of it fits (0 for NULL).
**/
UINTN GetCharIndexAtColumn(const CHAR16 *String, UINTN Columns) {
  if (String == NULL) {
    return 0;
  }
  UINTN Used = 0;
  UINTN Index = 0;
  for (; String[Index] != 0; Index++) {
    UINTN Width = CharColumns(String[Index]);
    if (Used + Width > Columns) {
      break;
    }
    Used += Width;
  }
  return Index;
}

/**
  TRUE when the character's display width is two columns.
**/
BOOLEAN IsWideGlyph(CHAR16 Char) { return CharColumns(Char) == 2 ? TRUE : FALSE; }
