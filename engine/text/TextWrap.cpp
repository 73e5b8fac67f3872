// Word wrap of texts for the popups and the memo.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"

#define ESCAPE_CHAR 0x1B
#define CARRY_CHARS (COLOR_ESCAPE_BUFFER_SIZE / sizeof(CHAR16))

// Output under construction, sized in advance for the worst case.
struct WRAP_OUTPUT {
  CHAR16 *Text;
  UINTN Length;
};

static VOID Append(WRAP_OUTPUT *Out, const CHAR16 *Text, UINTN Length) {
  CopyMem(&Out->Text[Out->Length], Text, Length * sizeof(CHAR16));
  Out->Length += Length;
  Out->Text[Out->Length] = 0;
}

// The length of one output line cut from Rest (a terminated input line that
// does not fit), and where the next output line starts.  The break comes at
// the last blank that still fits (the blank is dropped); without one, after
// the characters that fit, and always after at least one drawn character.
static UINTN BreakLine(const CHAR16 *Rest, UINTN MaxColumns, UINTN *Next) {
  UINTN Fit = TextIndexAtColumns(Rest, MaxColumns);
  for (UINTN Index = Fit; Index > 0; Index--) {
    if (Rest[Index] == u' ') {
      *Next = Index + 1;
      return Index;
    }
  }
  if (Fit == 0 || TextColumns(Rest) == TextColumns(&Rest[Fit])) {
    // Nothing drawn fits: take the first drawn character with what precedes it.
    Fit = TextIndexAtColumns(Rest, 0);
    if (Rest[Fit] != 0) {
      Fit++;
    }
  }
  *Next = Fit;
  return Fit;
}

/**
  Word-wraps one input line (terminated, without its line end) into Out.

  @return the number of output lines written.
**/
static UINTN WrapLine(WRAP_OUTPUT *Out, const CHAR16 *Line, UINTN MaxColumns, BOOLEAN FirstOfText) {
  CHAR16 Carry[CARRY_CHARS];
  ZeroMem(Carry, sizeof(Carry));
  UINTN Lines = 0;
  const CHAR16 *Rest = Line;
  do {
    UINTN Take = StrLen(Rest);
    UINTN Next = Take;
    if (TextColumns(Rest) > MaxColumns) {
      Take = BreakLine(Rest, MaxColumns, &Next);
    }
    if (!FirstOfText || Lines > 0) {
      Append(Out, u"\n", 1);
    }
    UINTN Start = Out->Length;
    if (Lines > 0 && Carry[0] != 0 && Rest[0] != ESCAPE_CHAR) {
      Append(Out, Carry, StrLen(Carry));
    }
    Append(Out, Rest, Take);
    // The escape in force at the end of this output line.
    CHAR16 Last[CARRY_CHARS];
    if (SaveLastColorEscape(&Out->Text[Start], Last) != 0) {
      CopyMem(Carry, Last, sizeof(Carry));
    }
    Lines++;
    Rest += Next;
  } while (*Rest != 0);
  return Lines;
}

/**
  Word-wraps a text.

  @param String      the text; lines end at LF, CR LF or a lone CR (a line
                     end at the very end starts no further line).
  @param MaxColumns  the display columns of an output line.
  @param LineCount   optional; receives the number of output lines.
  @return a new pool string of the output lines joined with LF, or NULL for
          a NULL text or an exhausted pool.
**/
CHAR16 *WrapStringToLines(const CHAR16 *String, UINTN MaxColumns, UINTN *LineCount) {
  if (LineCount != NULL) {
    *LineCount = 0;
  }
  if (String == NULL) {
    return NULL;
  }
  UINTN Length = StrLen(String);
  CHAR16 *Work = StrDuplicate(String);
  // Every output line holds at least one input character, a carried escape
  // and a line feed.
  WRAP_OUTPUT Out = {(CHAR16 *)DxeAllocateZeroPool((Length * (CARRY_CHARS + 2) + 2) * sizeof(CHAR16)), 0};
  if (Work == NULL || Out.Text == NULL) {
    DxeFreePool(Work);
    DxeFreePool(Out.Text);
    return NULL;
  }
  UINTN Lines = 0;
  CHAR16 *Line = Work;
  while (*Line != 0) {
    CHAR16 *End = Line;
    while (*End != 0 && *End != u'\n' && *End != u'\r') {
      End++;
    }
    CHAR16 *Next = End;
    if (*End == u'\r') {
      Next = End[1] == u'\n' ? End + 2 : End + 1;
    } else if (*End == u'\n') {
      Next = End + 1;
    }
    *End = 0;
    Lines += WrapLine(&Out, Line, MaxColumns, Lines == 0 ? TRUE : FALSE);
    Line = Next;
  }
  DxeFreePool(Work);
  if (LineCount != NULL) {
    *LineCount = Lines;
  }
  return Out.Text;
}

CHAR16 *NextTextLine(CHAR16 **Cursor) {
  CHAR16 *Line = *Cursor;
  CHAR16 *End = Line;
  while (*End != 0 && *End != u'\n') {
    End++;
  }
  if (*End == u'\n') {
    *End++ = 0;
  }
  *Cursor = End;
  return Line;
}

UINTN WidestTextLine(const CHAR16 *Text) {
  UINTN Lines = 0;
  CHAR16 *Split = WrapStringToLines(Text, (UINTN)-1, &Lines);
  UINTN Widest = 0;
  for (CHAR16 *Cursor = Split; Split != NULL && Lines > 0; Lines--) {
    UINTN Columns = TextColumns(NextTextLine(&Cursor));
    Widest = Columns > Widest ? Columns : Widest;
  }
  DxeFreePool(Split);
  return Widest;
}
