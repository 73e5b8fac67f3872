// Drawing into the active screen buffer: strings with colour escapes and
// wide glyphs, aligned text, single characters, filled rectangles, windows
// and boxes.
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/SimpleTextOut.h"

#define ESCAPE_CHAR 0x1B
#define WIDTH_MARKER_LOW 0xFFF0
#define WIDTH_MARKER_HIGH 0xFFF1
// A number the escape parser did not store.
#define SGR_NONE 0xFF

static UINTN CellCount(VOID) {
  UINTN Cells = TextScreenRows * TextScreenColumns;
  return Cells > SCREEN_BUFFER_CELLS ? SCREEN_BUFFER_CELLS : Cells;
}

// Columns one character takes: wide glyphs two, others one.
static UINTN CharColumns(CHAR16 Char) { return IsWideGlyph(Char) ? 2 : 1; }

// Characters at Text that draw nothing: a colour escape (its length) or a
// width marker (1); 0 for a drawn character.
static UINTN SkippedLength(const CHAR16 *Text) {
  if (Text[0] == WIDTH_MARKER_LOW || Text[0] == WIDTH_MARKER_HIGH) {
    return 1;
  }
  if (Text[0] == ESCAPE_CHAR) {
    UINTN End = ParseColorEscape(Text, NULL, NULL, NULL);
    if (End != 0) {
      return End + 1;
    }
  }
  return 0;
}

UINTN TextColumns(const CHAR16 *Text) {
  if (Text == NULL) {
    return 0;
  }
  UINTN Columns = 0;
  while (*Text != 0) {
    UINTN Skip = SkippedLength(Text);
    if (Skip != 0) {
      Text += Skip;
      continue;
    }
    Columns += CharColumns(*Text++);
  }
  return Columns;
}

UINTN TextIndexAtColumns(const CHAR16 *Text, UINTN Columns) {
  if (Text == NULL) {
    return 0;
  }
  UINTN Used = 0;
  UINTN Index = 0;
  while (Text[Index] != 0) {
    UINTN Skip = SkippedLength(&Text[Index]);
    if (Skip != 0) {
      Index += Skip;
      continue;
    }
    UINTN Width = CharColumns(Text[Index]);
    if (Used + Width > Columns) {
      break;
    }
    Used += Width;
    Index++;
  }
  return Index;
}

// The attribute after one SGR code: 30-37 the foreground colour and 40-47
// the background colour (in the console's colour order), 0 and 1 the bright
// bit; another code gives foreground 0.
static UINT8 ApplySgrCode(UINT8 Attribute, UINT8 Code) {
  static const UINT8 ConsoleColour[8] = {EFI_BLACK, EFI_RED,     EFI_GREEN, EFI_BROWN,
                                          EFI_BLUE,  EFI_MAGENTA, EFI_CYAN,  EFI_LIGHTGRAY};
  if (Code == 0) {
    return (UINT8)(Attribute & ~EFI_BRIGHT);
  }
  if (Code == 1) {
    return (UINT8)(Attribute | EFI_BRIGHT);
  }
  if (Code >= 40 && Code <= 47) {
    return (UINT8)((Attribute & 0x0F) | (ConsoleColour[Code - 40] << 4));
  }
  if (Code >= 30 && Code <= 37) {
    return (UINT8)((Attribute & 0xF8) | ConsoleColour[Code - 30]);
  }
  return (UINT8)(Attribute & 0xF8);
}

/**
  Draws a string into the active buffer from (Column, Row).

  @param Column     first column; a string reaching past the row goes on in
                    the next row of the buffer.
  @param Row        row; nothing is drawn at or below the row count.
  @param String     the text, with colour escapes and width markers.
  @param Attribute  the cells' attribute over the string's width; 0 keeps
                    the attributes in the cells (escapes still apply).
**/
VOID DrawTextString(UINTN Column, UINTN Row, const CHAR16 *String, UINT8 Attribute) {
  if (ActiveScreen == NULL || String == NULL || Row >= TextScreenRows) {
    return;
  }
  UINTN Width = TextColumns(String);
  if (Width == 0) {
    return;
  }
  UINTN Limit = CellCount();
  UINTN Cell = Row * TextScreenColumns + Column;
  if (Attribute != 0) {
    for (UINTN Index = 0; Index < Width && Cell + Index < Limit; Index++) {
      ActiveScreen->Attributes[Cell + Index] = Attribute;
    }
  }
  UINT8 Current = Attribute;
  for (const CHAR16 *Text = String; *Text != 0;) {
    if (Text[0] == WIDTH_MARKER_LOW || Text[0] == WIDTH_MARKER_HIGH) {
      Text++;
      continue;
    }
    UINT8 Codes[3] = {SGR_NONE, SGR_NONE, SGR_NONE};
    UINTN End = Text[0] == ESCAPE_CHAR ? ParseColorEscape(Text, &Codes[0], &Codes[1], &Codes[2]) : 0;
    if (End != 0) {
      for (UINTN Index = 0; Index < 3; Index++) {
        if (Codes[Index] != SGR_NONE) {
          Current = ApplySgrCode(Current, Codes[Index]);
        }
      }
      Text += End + 1;
      continue;
    }
    if (Cell >= Limit) {
      break;
    }
    UINTN Span = CharColumns(*Text);
    ActiveScreen->Characters[Cell] = *Text;
    if (Current != 0) {
      ActiveScreen->Attributes[Cell] = Current;
    }
    if (Span == 2 && Cell + 1 < Limit) {
      ActiveScreen->Characters[Cell + 1] = 0;
      if (Current != 0) {
        ActiveScreen->Attributes[Cell + 1] = Current;
      }
    }
    Cell += Span;
    Text++;
  }
}

/**
  Draws a copy of String within the columns [Start, End) of Row.

  @param Alignment  2: right-aligned when it fits; 0: centred when narrower
                    than the range, cut to the range when wider; any other
                    value: drawn from Start.
**/
VOID DrawAlignedText(UINTN Start, UINTN End, UINTN Row, UINTN Alignment, const CHAR16 *String, UINT8 Attribute) {
  if (String == NULL || End < Start) {
    return;
  }
  CHAR16 *Copy = StrDuplicate(String);
  if (Copy == NULL) {
    return;
  }
  UINTN Width = TextColumns(Copy);
  UINTN Range = End - Start;
  if (Alignment == 2) {
    if (Width <= Range) {
      Start = End - Width;
    }
  } else if (Alignment == 0) {
    if (Width < Range) {
      Start += (Range - Width) / 2;
    } else if (Width > Range) {
      Copy[TextIndexAtColumns(Copy, Range)] = 0;
    }
  }
  DrawTextString(Start, Row, Copy, Attribute);
  DxeFreePool(Copy);
}

VOID DrawTextCharacter(CHAR16 Character, UINTN CellIndex) {
  if (ActiveScreen == NULL || CellIndex >= CellCount()) {
    return;
  }
  ActiveScreen->Characters[CellIndex] = Character;
  ActiveScreen->Attributes[CellIndex] = EFI_WHITE;
}

/**
  Fills a rectangle of the active buffer with blanks in Attribute.  The
  console's last row and last column are never filled (the console would
  scroll), so the rectangle is cut one short of them; a rectangle starting
  there draws nothing.  Where the console shows a wide glyph just left of
  the rectangle, that glyph's cell becomes a blank, so that no half glyph
  stays on the screen.
**/
VOID FillTextRectangle(UINTN Left, UINTN Top, UINTN Width, UINTN Height, UINT8 Attribute) {
  if (ActiveScreen == NULL || TextScreenColumns < 2 || TextScreenRows < 2) {
    return;
  }
  if (Left >= TextScreenColumns - 1 || Top >= TextScreenRows - 1) {
    return;
  }
  UINTN Bottom = (Height > TextScreenRows - 1 - Top) ? TextScreenRows - 1 : Top + Height;
  if (Width > TextScreenColumns - 1 - Left) {
    Width = TextScreenColumns - 1 - Left;
  }
  for (UINTN Row = Top; Row < Bottom; Row++) {
    UINTN Base = Row * TextScreenColumns;
    if (Left != 0 && PreviousScreen != NULL && IsWideGlyph(PreviousScreen->Characters[Base + Left - 1])) {
      ActiveScreen->Characters[Base + Left - 1] = u' ';
    }
    for (UINTN Column = Left; Column < Left + Width; Column++) {
      ActiveScreen->Characters[Base + Column] = u' ';
      ActiveScreen->Attributes[Base + Column] = Attribute;
    }
  }
}

VOID DrawTextWindow(UINTN Left, UINTN Top, UINTN Width, UINTN Height, UINT8 Attribute, BOOLEAN Frame,
                    BOOLEAN Shadow) {
  if (Shadow) {
    FillTextRectangle(Left + 2, Top + 1, Width, Height, EFI_BLACK);
  }
  FillTextRectangle(Left, Top, Width, Height, Attribute);
  if (Frame && Width != 0) {
    DrawTextBox(Left, Top, Width, Height);
  }
}

// A character into a cell of the screen, keeping the cell's attribute;
// cells off the screen are left alone.
static VOID PutBoxCharacter(UINTN Column, UINTN Row, CHAR16 Character) {
  if (Column < TextScreenColumns && Row < TextScreenRows) {
    ActiveScreen->Characters[Row * TextScreenColumns + Column] = Character;
  }
}

/**
  Draws a single-line frame: corners and horizontal lines on the top and
  bottom rows, vertical lines at both ends of the rows between.
**/
VOID DrawTextBox(UINTN Left, UINTN Top, UINTN Width, UINTN Height) {
  if (ActiveScreen == NULL || Height == 0 || Width == 0) {
    return;
  }
  UINTN Right = Left + Width - 1;
  UINTN Bottom = Top + Height - 1;
  for (UINTN Column = Left + 1; Column < Right; Column++) {
    PutBoxCharacter(Column, Top, BOXDRAW_HORIZONTAL);
    PutBoxCharacter(Column, Bottom, BOXDRAW_HORIZONTAL);
  }
  for (UINTN Row = Top + 1; Row < Bottom; Row++) {
    PutBoxCharacter(Left, Row, BOXDRAW_VERTICAL);
    PutBoxCharacter(Right, Row, BOXDRAW_VERTICAL);
  }
  PutBoxCharacter(Left, Top, BOXDRAW_DOWN_RIGHT);
  PutBoxCharacter(Right, Top, BOXDRAW_DOWN_LEFT);
  PutBoxCharacter(Left, Bottom, BOXDRAW_UP_RIGHT);
  PutBoxCharacter(Right, Bottom, BOXDRAW_UP_LEFT);
}
