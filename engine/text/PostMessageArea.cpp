// The POST message area: message lines written at its cursor, scrolling
// within it, its placement below the POST logo, and the re-layout of the
// screen for a narrower console.
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/SimpleTextOut.h"

// The area's columns and bottom row, cut to the screen: scrolling never
// writes on the console's last row.
static UINTN AreaRight(VOID) {
  return PostMessageArea.Right < TextScreenColumns ? PostMessageArea.Right : TextScreenColumns;
}
static UINTN AreaBottom(VOID) {
  UINTN Limit = TextScreenRows < 2 ? 0 : TextScreenRows - 2;
  return PostMessageArea.Bottom < Limit ? PostMessageArea.Bottom : Limit;
}

/**
  Scrolls the area by one row: the rows from top + 1 to bottom move up
  within the area's columns, characters and attributes, and the bottom
  row's characters become blanks.

  @return the area's bottom row (where writing goes on).
**/
UINTN ScrollPostMessageArea(VOID) {
  UINTN Bottom = AreaBottom();
  if (ActiveScreen == NULL || PostMessageArea.Top >= Bottom) {
    return Bottom;
  }
  UINTN Left = PostMessageArea.Left;
  UINTN Right = AreaRight();
  if (Left >= Right) {
    return Bottom;
  }
  UINTN Width = Right - Left;
  for (UINTN Row = PostMessageArea.Top; Row < Bottom; Row++) {
    UINTN To = Row * TextScreenColumns + Left;
    UINTN From = To + TextScreenColumns;
    CopyMem(&ActiveScreen->Characters[To], &ActiveScreen->Characters[From], Width * sizeof(CHAR16));
    CopyMem(&ActiveScreen->Attributes[To], &ActiveScreen->Attributes[From], Width);
  }
  UINTN Last = Bottom * TextScreenColumns + Left;
  for (UINTN Column = 0; Column < Width; Column++) {
    ActiveScreen->Characters[Last + Column] = u' ';
  }
  return Bottom;
}

/**
  Writes a POST message at the message cursor.

  @param Message  the text; LF and CR LF go to the next row, a lone CR back
                  to column 0 of the same row, NUL ends it.
  @param Scroll   TRUE: the area scrolls when writing passes its bottom row,
                  lines are limited by the area's right edge and the cursor
                  ends at the start of the row after the message; FALSE: the
                  lines are limited by the console's width and the cursor
                  ends after the last character.
  @return EFI_SUCCESS; EFI_INVALID_PARAMETER without a message;
          EFI_NOT_READY without screen buffers.
**/
EFI_STATUS DrawPostMessage(const CHAR16 *Message, BOOLEAN Scroll) {
  if (Message == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (ActiveScreen == NULL || TextScreenColumns == 0 || TextScreenRows == 0) {
    return EFI_NOT_READY;
  }
  UINTN Column = PostMessageArea.CursorColumn;
  UINTN Row = PostMessageArea.CursorRow;
  UINTN Bottom = AreaBottom();
  if (Scroll && Row > Bottom) {
    Row = ScrollPostMessageArea();
    Column = PostMessageArea.Left;
  }
  UINTN Limit = Scroll ? AreaRight() : TextScreenColumns;
  UINTN LastRow = Row;
  UINTN LastColumn = Column;
  CHAR16 Piece[SCREEN_BUFFER_CELLS / 31 + 1];
  const CHAR16 *Text = Message;
  for (;;) {
    if (Scroll && Row > Bottom) {
      Row = ScrollPostMessageArea();
    }
    // One row's worth of the line: up to the line end or the room left.
    UINTN Room = Column < Limit ? Limit - Column : 0;
    UINTN Count = 0;
    while (Text[Count] != 0 && Text[Count] != u'\n' && Text[Count] != u'\r' && Count < Room &&
           Count < ARRAY_SIZE(Piece) - 1) {
      Piece[Count] = Text[Count];
      Count++;
    }
    Piece[Count] = 0;
    if (Row < TextScreenRows) {
      DrawTextString(Column, Row, Piece, PostMessageAttribute);
    }
    Column += Count;
    Text += Count;
    LastRow = Row;
    LastColumn = Column;
    if (*Text == u'\r' && Text[1] != u'\n') {
      Column = 0;  // a lone CR rewrites the row
      Text++;
      if (*Text == 0) {
        LastColumn = 0;
        break;
      }
      continue;
    }
    if (*Text == u'\r') {
      Text++;
    }
    if (*Text == u'\n') {
      Text++;
    }
    if (*Text == 0) {
      break;  // a line end at the end starts no new line
    }
    // A line end, or a line too long for the room left, goes on in the next
    // row.
    Row++;
    Column = Scroll ? PostMessageArea.Left : 0;
  }
  if (PostMessageArea.Placed) {
    MarkTextRowsDirty(PostMessageArea.Top, LastRow);
    FlushScreenBuffer();
  }
  if (Scroll) {
    PostMessageArea.CursorColumn = PostMessageArea.Left;
    PostMessageArea.CursorRow = LastRow + 1 < TextScreenRows ? LastRow + 1 : TextScreenRows;
  } else {
    PostMessageArea.CursorColumn = LastColumn % TextScreenColumns;
    PostMessageArea.CursorRow = LastRow;
    if (LastRow > Bottom) {
      PostMessageArea.CursorRow = ScrollPostMessageArea();
    }
  }
  return EFI_SUCCESS;
}

// Moves Count rows of the active buffer from row From to row To (whole rows).
static VOID MoveRows(UINTN From, UINTN To, UINTN Count) {
  UINTN Cells = Count * TextScreenColumns;
  CopyMem(&ActiveScreen->Characters[To * TextScreenColumns], &ActiveScreen->Characters[From * TextScreenColumns],
          Cells * sizeof(CHAR16));
  CopyMem(&ActiveScreen->Attributes[To * TextScreenColumns], &ActiveScreen->Attributes[From * TextScreenColumns],
          Cells);
}

static VOID BlankRows(UINTN First, UINTN End) {
  for (UINTN Cell = First * TextScreenColumns; Cell < End * TextScreenColumns; Cell++) {
    ActiveScreen->Characters[Cell] = u' ';
    ActiveScreen->Attributes[Cell] = EFI_LIGHTGRAY;
  }
}

/**
  Moves the message area below the POST logo, the first time only.  The
  rows written so far (top up to the cursor row) move down to start at
  LogoRows; when they would not fit above the console's last row, the
  oldest are dropped.  The area's limits are cut to the console, and rows
  holding messages are flushed.

  @param LogoRows  the text rows the logo covers (cut to the rows - 1).
**/
VOID PlacePostMessageArea(UINTN LogoRows) {
  if (PostMessageArea.Placed || ActiveScreen == NULL || TextScreenRows == 0) {
    return;
  }
  PostMessageArea.Placed = 1;
  UINTN Rows = TextScreenRows;
  if (LogoRows > Rows - 1) {
    LogoRows = Rows - 1;
  }
  UINTN Top = PostMessageArea.Top;
  UINTN Cursor = PostMessageArea.CursorRow > Rows ? Rows : PostMessageArea.CursorRow;
  if (Cursor < Top) {
    Cursor = Top;
  }
  if (Cursor - Top >= Rows - LogoRows) {
    Top = Cursor - (Rows - LogoRows);  // the oldest rows are dropped
  }
  UINTN Count = Cursor - Top;
  if (Count != 0 && Top != LogoRows) {
    MoveRows(Top, LogoRows, Count);
  }
  if (LogoRows > PostMessageArea.Top) {
    BlankRows(PostMessageArea.Top, LogoRows);
  }
  if (Top + Count > LogoRows + Count) {
    BlankRows(LogoRows + Count, Top + Count);  // rows left below the moved ones
  }
  PostMessageArea.Top = LogoRows;
  PostMessageArea.CursorRow = LogoRows + Count;
  PostMessageArea.Bottom = PostMessageArea.Bottom < Rows ? PostMessageArea.Bottom : Rows;
  PostMessageArea.Right = PostMessageArea.Right < TextScreenColumns ? PostMessageArea.Right : TextScreenColumns;
  if (Count != 0) {
    MarkTextRowsDirty(LogoRows, LogoRows + Count - 1);
    FlushScreenBuffer();
  }
}

/**
  Re-lays the active buffer for a console with fewer columns: the rows above
  the POST message cursor keep their first NewColumns cells, the cells after
  them become blanks.  The previous buffer is cleared, so that the next
  flush rewrites the screen.  The caller takes the new column count.
**/
VOID ReflowTextScreen(UINTN NewColumns) {
  if (ActiveScreen == NULL || NewColumns == 0 || NewColumns >= TextScreenColumns) {
    return;
  }
  UINTN Rows = PostMessageArea.CursorRow < TextScreenRows ? PostMessageArea.CursorRow : TextScreenRows;
  for (UINTN Row = 0; Row < Rows; Row++) {
    CopyMem(&ActiveScreen->Characters[Row * NewColumns], &ActiveScreen->Characters[Row * TextScreenColumns],
            NewColumns * sizeof(CHAR16));
    CopyMem(&ActiveScreen->Attributes[Row * NewColumns], &ActiveScreen->Attributes[Row * TextScreenColumns],
            NewColumns);
  }
  for (UINTN Cell = Rows * NewColumns; Cell < SCREEN_BUFFER_CELLS; Cell++) {
    ActiveScreen->Characters[Cell] = u' ';
    ActiveScreen->Attributes[Cell] = EFI_LIGHTGRAY;
  }
  if (PreviousScreen != NULL) {
    ZeroMem(PreviousScreen, sizeof(SCREEN_BUFFER));
  }
}
