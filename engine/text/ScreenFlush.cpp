// The flush: the dirty rows of the active buffer compared with what the
// console shows, and only the changed runs written.  Every console call is
// slow on the platform's consoles, so the attribute and the cursor are set
// only when they change.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/SimpleTextOut.h"

// Runs longer than this are compared with the previous buffer, and
// unchanged stretches longer than this at their ends are left out.
#define RUN_THRESHOLD 10

struct FLUSH_STATE {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out;
  UINTN Attribute;  // last attribute set
  BOOLEAN AttributeKnown;
  UINTN Column;  // where the console cursor stands
  UINTN Row;
  CHAR16 *Line;
};

// Cells a character takes in a row that ends at RowEnd: a wide glyph two,
// unless its second cell lies beyond the row's end.
static UINTN CellSpan(UINTN Index, UINTN RowStart, UINTN RowEnd) {
  CHAR16 Char = ActiveScreen->Characters[Index];
  if (Char != 0 && Char != u' ' && Index + 1 < RowStart + RowEnd && IsWideGlyph(Char)) {
    return 2;
  }
  return 1;
}

static BOOLEAN CellChanged(UINTN Index) {
  return ActiveScreen->Attributes[Index] != PreviousScreen->Attributes[Index] ||
         ActiveScreen->Characters[Index] != PreviousScreen->Characters[Index];
}

static VOID SetAttributeOnce(FLUSH_STATE *State, UINTN Attribute) {
  if (!State->AttributeKnown || State->Attribute != Attribute) {
    State->Out->SetAttribute(State->Out, Attribute);
    State->Attribute = Attribute;
    State->AttributeKnown = TRUE;
  }
}

static VOID MoveCursorOnce(FLUSH_STATE *State, UINTN Column, UINTN Row) {
  if (State->Column != Column || State->Row != Row) {
    State->Out->SetCursorPosition(State->Out, Column, Row);
    State->Column = Column;
    State->Row = Row;
  }
}

// The console cursor after writing Cells cells from (Column, Row): it wraps
// to the next row at the last column.
static VOID Advance(FLUSH_STATE *State, UINTN Cells) {
  State->Column += Cells;
  if (State->Column >= TextScreenColumns) {
    State->Column = 0;
    State->Row++;
  }
}

/**
  Writes the cells [Start, End) of a row (offsets in the row) as one
  OutputString, in the attribute of the first cell.
**/
static VOID WriteRun(FLUSH_STATE *State, UINTN Row, UINTN Start, UINTN End, UINTN RowEnd) {
  UINTN Base = Row * TextScreenColumns;
  UINTN Count = 0;
  for (UINTN Cell = Start; Cell < End;) {
    CHAR16 Char = ActiveScreen->Characters[Base + Cell];
    State->Line[Count++] = (Char == 0) ? u' ' : Char;  // a lone second half shows as a blank
    Cell += CellSpan(Base + Cell, Base, RowEnd);
  }
  State->Line[Count] = 0;
  SetAttributeOnce(State, ActiveScreen->Attributes[Base + Start]);
  MoveCursorOnce(State, Start, Row);
  State->Out->OutputString(State->Out, State->Line);
  Advance(State, End - Start);
}

/**
  Splits a dirty row into runs of one attribute and writes the changed
  ones.  A run longer than RUN_THRESHOLD cells is compared cell by cell: it
  is skipped when nothing in it changed, it starts at its first change when
  that lies more than RUN_THRESHOLD cells in, and it ends after its last
  change when more than RUN_THRESHOLD unchanged cells follow.  A wide glyph
  is never split.
**/
static VOID FlushRow(FLUSH_STATE *State, UINTN Row) {
  UINTN Base = Row * TextScreenColumns;
  // The console's very last cell is never written: it would scroll.
  UINTN RowEnd = (Row + 1 == TextScreenRows) ? TextScreenColumns - 1 : TextScreenColumns;
  UINTN Start = 0;
  while (Start < RowEnd) {
    UINT8 Attribute = ActiveScreen->Attributes[Base + Start];
    UINTN End = Start;
    UINTN FirstChange = RowEnd;
    UINTN FirstChangeCell = Start;
    UINTN LastChangeEnd = Start;
    while (End < RowEnd && ActiveScreen->Attributes[Base + End] == Attribute) {
      UINTN Span = CellSpan(Base + End, Base, RowEnd);
      BOOLEAN Changed = CellChanged(Base + End) || (Span == 2 && CellChanged(Base + End + 1));
      if (Changed) {
        if (FirstChange == RowEnd) {
          FirstChange = End;
          FirstChangeCell = End;
        }
        LastChangeEnd = End + Span;
      }
      End += Span;
    }
    UINTN RunStart = Start;
    UINTN RunEnd = End;
    if (End - Start > RUN_THRESHOLD) {
      if (FirstChange == RowEnd) {
        Start = End;
        continue;  // nothing in it changed
      }
      if (FirstChangeCell - Start > RUN_THRESHOLD) {
        RunStart = FirstChangeCell;
      }
      if (End - LastChangeEnd > RUN_THRESHOLD) {
        RunEnd = LastChangeEnd;
      }
    }
    WriteRun(State, Row, RunStart, RunEnd, RowEnd);
    Start = End;
  }
}

static BOOLEAN RowChanged(UINTN Row) {
  UINTN Base = Row * TextScreenColumns;
  return DxeCompareMem(&ActiveScreen->Attributes[Base], &PreviousScreen->Attributes[Base], TextScreenColumns) != 0 ||
         DxeCompareMem(&ActiveScreen->Characters[Base], &PreviousScreen->Characters[Base],
                       TextScreenColumns * sizeof(CHAR16)) != 0;
}

/**
  Without a line buffer: every cell of the dirty rows written one by one
  from column 0 of the first row (the console wraps from row to row), the
  attribute set whenever it changes.  The dirty range and the previous
  buffer stay as they are.
**/
static VOID FlushCellByCell(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out, UINTN First, UINTN Last) {
  Out->SetCursorPosition(Out, 0, First);
  FLUSH_STATE State = {Out, 0, FALSE, 0, First, NULL};
  CHAR16 One[2] = {0, 0};
  for (UINTN Row = First; Row <= Last; Row++) {
    UINTN Base = Row * TextScreenColumns;
    UINTN RowEnd = (Row + 1 == TextScreenRows) ? TextScreenColumns - 1 : TextScreenColumns;
    for (UINTN Cell = 0; Cell < RowEnd;) {
      SetAttributeOnce(&State, ActiveScreen->Attributes[Base + Cell]);
      CHAR16 Char = ActiveScreen->Characters[Base + Cell];
      One[0] = (Char == 0) ? u' ' : Char;
      Out->OutputString(Out, One);
      Cell += CellSpan(Base + Cell, Base, RowEnd);
    }
  }
}

/**
  Sends the dirty rows' changes to the console, then copies those rows into
  the previous buffer and clears the dirty range.  Does nothing without
  dirty rows, without a console, or when the first dirty row is off the
  screen.
**/
VOID FlushScreenBuffer(VOID) {
  if (DirtyRowFirst == NO_DIRTY_ROW || ActiveScreen == NULL || PreviousScreen == NULL || gST == NULL ||
      gST->ConOut == NULL || TextScreenRows == 0 || TextScreenColumns == 0 ||
      TextScreenRows * TextScreenColumns > SCREEN_BUFFER_CELLS) {
    return;
  }
  UINTN First = DirtyRowFirst;
  UINTN Last = DirtyRowLast == NO_DIRTY_ROW ? First : DirtyRowLast;
  if (First > Last) {
    UINTN Swap = First;
    First = Last;
    Last = Swap;
  }
  if (First >= TextScreenRows) {
    return;
  }
  if (Last >= TextScreenRows) {
    Last = TextScreenRows - 1;
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  CHAR16 *Line = (CHAR16 *)DxeAllocatePool((TextScreenColumns + 1) * sizeof(CHAR16));
  if (Line == NULL) {
    FlushCellByCell(Out, First, Last);
    return;
  }
  FLUSH_STATE State;
  State.Out = Out;
  State.Attribute = Out->Mode != NULL ? (UINTN)Out->Mode->Attribute : 0;
  State.AttributeKnown = Out->Mode != NULL ? TRUE : FALSE;
  State.Line = Line;
  for (UINTN Row = First; Row <= Last; Row++) {
    if (!RowChanged(Row)) {
      continue;
    }
    Out->EnableCursor(Out, FALSE);
    Out->SetCursorPosition(Out, 0, Row);
    State.Column = 0;
    State.Row = Row;
    FlushRow(&State, Row);
  }
  for (UINTN Row = First; Row <= Last; Row++) {
    UINTN Base = Row * TextScreenColumns;
    CopyMem(&PreviousScreen->Attributes[Base], &ActiveScreen->Attributes[Base], TextScreenColumns);
    CopyMem(&PreviousScreen->Characters[Base], &ActiveScreen->Characters[Base], TextScreenColumns * sizeof(CHAR16));
  }
  DxeFreePool(Line);
  DirtyRowFirst = NO_DIRTY_ROW;
  DirtyRowLast = NO_DIRTY_ROW;
}
