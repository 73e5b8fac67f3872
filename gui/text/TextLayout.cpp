// The text layout: measuring, line breaking, colour escapes, drawing and the
// caret.
#include "gui/text/TextLayout.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

const TEXT_COLOR_ENTRY TextColorTable[TEXT_COLOR_ROWS] = {
    {30, 0xFF000000}, {31, 0xFFFF0037}, {32, 0xFF178918}, {33, 0xFFFFF100}, {34, 0xFF5BEBE5}, {35, 0xFFF421CC},
    {36, 0xFF08E0E0}, {37, 0xFF9E9E9E}, {38, 0xFF101010}, {39, 0xFF1010FF}, {40, 0xFF10FF10}, {41, 0xFF10FFFF},
    {42, 0xFFFF1010}, {43, 0xFFFF10F0}, {44, 0xFFFFFF10}, {45, 0xFFFFFFFF},
};

namespace {

// An escape's parameters must close with 'm' within this many characters.
const UINTN kEscapeParameterSpan = 8;

BOOLEAN IsBreakSpace(CHAR16 Char) { return Char >= 1 && Char <= 32; }

// Walks the glyphs of a range, summing advances with automatic kerning in
// 16.16 pixels.
struct GLYPH_WALK {
  const CHAR16 *Text;
  UINTN Length;
  UINTN Index;      // the next glyph's first code unit
  UINTN GlyphStart;  // the current glyph's first code unit
  INT64 Sum;
  const GFX_PAINT *Paint;
  GFX_GLYPH_METRICS Previous;
  BOOLEAN HavePrevious;

  GLYPH_WALK(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *P)
      : Text(Start), Length(End > Start ? (UINTN)(End - Start) : 0), Index(0), GlyphStart(0), Sum(0), Paint(P),
        Previous(), HavePrevious(FALSE) {}

  // Adds the next glyph; FALSE at the end.
  BOOLEAN Next() {
    if (Index >= Length) {
      return FALSE;
    }
    GlyphStart = Index;
    UINT32 CodePoint = GfxNextCodePoint(Text, Length, &Index);
    GFX_GLYPH_METRICS Metrics = {};
    if (Paint->Typeface != NULL) {
      GfxGlyphOf(Paint->Typeface, Paint->TextSize, CodePoint, &Metrics);
    }
    if (HavePrevious) {
      Sum += GfxAutoKern(&Previous, &Metrics);
    }
    Sum += Metrics.Advance;
    Previous = Metrics;
    HavePrevious = TRUE;
    return TRUE;
  }
};

INT64 WidthFixed(float Width) { return (INT64)((double)Width * 65536.0); }

float LineHeightOf(const TEXT_LAYOUT *Layout) {
  float Size = Layout->Paint != NULL ? Layout->Paint->TextSize : 12.0f;
  return Size * Layout->LineSpacingFactor + Layout->LineSpacingExtra;
}

BOOLEAN BreaksAtWords(UINT8 Mode) { return Mode == TEXT_LAYOUT_WORDS_ONE_LINE || Mode == TEXT_LAYOUT_WORDS; }

UINTN LineLengthOf(const TEXT_LAYOUT *Layout, UINT64 Start, float Width, BOOLEAN AtWords) {
  const CHAR16 *Text = Layout->Stripped;
  const CHAR16 *End = Text + Layout->StrippedLength;
  return AtWords ? NextLineLength(Text + Start, End, Layout->Paint, Width)
                 : FitTextLength(Text + Start, End, Layout->Paint, Width);
}

UINTN CountLines(const TEXT_LAYOUT *Layout, BOOLEAN AtWords) {
  float Width = Layout->Rect.Right - Layout->Rect.Left;
  UINTN Lines = 0;
  UINT64 Start = 0;
  while (Start < Layout->StrippedLength) {
    Start += LineLengthOf(Layout, Start, Width, AtWords);
    Lines++;
  }
  return Lines;
}

BOOLEAN DrawnAsSpace(UINT32 CodePoint) { return CodePoint == u'\t' || CodePoint == u'\r' || CodePoint == u'\n'; }

// The glyph a character is drawn with (a tab or line end as a space) and
// its own advance in whole pixels (what measuring it alone gives).
UINT32 DrawnGlyph(UINT32 CodePoint, const GFX_PAINT *Paint, INT32 *Advance) {
  GFX_GLYPH_METRICS Metrics = {};
  UINT32 Glyph = 0;
  if (Paint->Typeface != NULL) {
    Glyph = GfxGlyphOf(Paint->Typeface, Paint->TextSize, DrawnAsSpace(CodePoint) ? u' ' : CodePoint, &Metrics);
  }
  INT64 Sum = Metrics.Advance;
  *Advance = Sum > 0 ? (INT32)(Sum >> 16) : -(INT32)((-Sum) >> 16);
  return Glyph;
}

}  // namespace

INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint) {
  if (Start == NULL || End <= Start || Paint == NULL) {
    return 0;
  }
  GLYPH_WALK Walk(Start, End, Paint);
  while (Walk.Next()) {
  }
  return Walk.Sum > 0 ? (INT32)(Walk.Sum >> 16) : -(INT32)((-Walk.Sum) >> 16);
}

UINTN FitTextLength(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint, float Width) {
  if (Start == NULL || End <= Start || Paint == NULL) {
    return 0;
  }
  INT64 Limit = WidthFixed(Width);
  GLYPH_WALK Walk(Start, End, Paint);
  while (Walk.Next()) {
    if (Walk.Sum >= Limit) {
      return Walk.Index;
    }
  }
  return Walk.Length;
}

/**
  The first line of [Start, End) broken at words within Width.  The line
  ends after the first line feed or NUL at the latest; an overflowing space
  takes the spaces after it onto the line, an overflowing word moves to the
  next line whole unless it started the line, in which case it is cut before
  the overflowing glyph (one glyph at least).
**/
UINTN NextLineLength(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint, float Width) {
  if (Start == NULL || End <= Start || Paint == NULL) {
    return 0;
  }
  UINTN Length = (UINTN)(End - Start);
  UINTN Limit = Length;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (Start[Index] == 0 || Start[Index] == u'\n') {
      Limit = Index + 1;
      break;
    }
  }
  INT64 WidthLimit = WidthFixed(Width);
  GLYPH_WALK Walk(Start, Start + Limit, Paint);
  UINTN WordStart = 0;
  BOOLEAN AfterSpace = TRUE;
  while (Walk.Next()) {
    UINTN At = Walk.GlyphStart;
    BOOLEAN Space = IsBreakSpace(Start[At]);
    if (!Space && AfterSpace) {
      WordStart = At;
    }
    AfterSpace = Space;
    if (Walk.Sum <= WidthLimit) {
      continue;
    }
    UINTN Line;
    if (Space) {
      Line = At + 1;
      while (Line < Length && IsBreakSpace(Start[Line])) {
        Line++;
      }
    } else if (WordStart > 0) {
      Line = WordStart;
    } else {
      Line = At > 0 ? At : Walk.Index;
    }
    return Line < Limit ? Line : Limit;
  }
  return Limit;
}

/**
  The colour of an escape whose parameters (digits and ';') close with 'm'
  within eight characters of its '[': the number between its first and
  second ';', looked up in TextColorTable (the first row for an unknown
  number).  Fewer than two ';', other characters or a late 'm' set nothing.
**/
BOOLEAN TextEscapeColor(const CHAR16 *Escape, UINT32 *Color) {
  UINTN Length = ColorEscapeLength(Escape);
  if (Length == 0) {
    return FALSE;
  }
  const CHAR16 *Parameters = Escape[0] == 0x1B ? Escape + 2 : Escape + 5;
  UINTN Count = (UINTN)(Escape + Length - 1 - Parameters);  // up to the 'm'
  if (Count > kEscapeParameterSpan) {
    return FALSE;
  }
  UINTN Separators = 0;
  UINT32 Number = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    CHAR16 Char = Parameters[Index];
    if (Char == u';') {
      Separators++;
    } else if (Char >= u'0' && Char <= u'9') {
      if (Separators == 1) {
        Number = Number * 10 + (UINT32)(Char - u'0');
      }
    } else {
      return FALSE;
    }
  }
  if (Separators < 2) {
    return FALSE;
  }
  *Color = TextColorTable[0].Color;
  for (UINTN Row = 0; Row < TEXT_COLOR_ROWS; Row++) {
    if (TextColorTable[Row].Code == Number) {
      *Color = TextColorTable[Row].Color;
    }
  }
  return TRUE;
}

BOOLEAN SetLayoutText(TEXT_LAYOUT *Layout, const CHAR16 *Text, UINTN Length, const GFX_PAINT *Paint) {
  FreeTextLayout(Layout);
  Layout->Source = Text;
  Layout->SourceLength = Text != NULL ? Length : 0;
  Layout->Paint = Paint;
  if (Text == NULL || Length == 0) {
    return TRUE;
  }
  CHAR16 *Stripped = StripEscapeSequences(Text);
  TEXT_LINE *Lines = NULL;
  if (Stripped != NULL) {
    Lines = (TEXT_LINE *)DxeAllocateZeroPool((StrLen(Stripped) + 2) * sizeof(TEXT_LINE));
  }
  if (Stripped == NULL || Lines == NULL) {
    DxeFreePool(Stripped);
    Layout->Source = NULL;
    Layout->SourceLength = 0;
    return FALSE;
  }
  Layout->Stripped = Stripped;
  Layout->StrippedLength = StrLen(Stripped);
  Layout->Lines = Lines;
  return TRUE;
}

float MeasureTextLayoutHeight(const TEXT_LAYOUT *Layout) {
  if (Layout->Rect.Right - Layout->Rect.Left <= 0.0f || Layout->Stripped == NULL || Layout->Paint == NULL) {
    return 0.0f;
  }
  UINTN Lines = CountLines(Layout, Layout->Mode != TEXT_LAYOUT_CHARACTERS);
  return (float)Lines * LineHeightOf(Layout);
}

/**
  Draws the stripped text line by line from the rectangle's top-left.  The
  block is placed by the vertical mode (a multi-line block by all its
  lines), each character advances by its own width, the source text's
  escapes set the colour on the way (when ApplyEscapes is set), and the
  modes that break at words record their lines for the caret.
**/
namespace {

// The glyphs of one line in one colour, drawn together when the line ends,
// the colour changes or the run is full.
struct GLYPH_RUN {
  UINT32 Glyphs[64];
  float Xs[64];
  UINT32 Count = 0;

  VOID Add(CGfxCanvas *Canvas, UINT32 Glyph, float X, float Baseline, const GFX_PAINT *Paint) {
    if (Count == 64) {
      Flush(Canvas, Baseline, Paint);
    }
    Glyphs[Count] = Glyph;
    Xs[Count] = X;
    Count++;
  }
  VOID Flush(CGfxCanvas *Canvas, float Baseline, const GFX_PAINT *Paint) {
    if (Count != 0) {
      Canvas->DrawGlyphRun(Glyphs, Xs, Count, Baseline, Paint);
      Count = 0;
    }
  }
};

}  // namespace

INT32 MeasureDrawnAdvance(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint) {
  INT32 Sum = 0;
  UINTN Length = (UINTN)(End - Start);
  for (UINTN Index = 0; Index < Length;) {
    UINTN Next = Index;
    INT32 Advance;
    DrawnGlyph(GfxNextCodePoint(Start, Length, &Next), Paint, &Advance);
    Sum += Advance;
    Index = Next;
  }
  return Sum;
}

VOID DrawTextLayout(TEXT_LAYOUT *Layout, CGfxCanvas *Canvas, GFX_PAINT *Paint, BOOLEAN ApplyEscapes) {
  float Width = Layout->Rect.Right - Layout->Rect.Left;
  Layout->LineCount = 0;
  if (Width <= 0.0f || Layout->Stripped == NULL || Layout->StrippedLength == 0 || Paint == NULL) {
    return;
  }
  const GFX_PAINT *Kept = Layout->Paint;
  Layout->Paint = Paint;
  GFX_FONT_METRICS Metrics;
  GfxGetFontMetrics(Paint, &Metrics);
  float LineHeight = LineHeightOf(Layout);
  float Height = Layout->Rect.Bottom - Layout->Rect.Top;
  BOOLEAN MultiLine = Layout->Mode == TEXT_LAYOUT_WORDS || Layout->Mode == TEXT_LAYOUT_CHARACTERS;
  BOOLEAN AtWords = BreaksAtWords(Layout->Mode);
  float Block = LineHeight;
  if (MultiLine && Layout->VerticalMode != TEXT_VERTICAL_TOP) {
    Block = (float)CountLines(Layout, AtWords) * LineHeight;
  }
  float Offset = 0.0f;
  if (Layout->VerticalMode == TEXT_VERTICAL_CENTER) {
    Offset = (Height - Block) * 0.5f;
  } else if (Layout->VerticalMode != TEXT_VERTICAL_TOP) {
    Offset = Height - Block;
  }
  float Y = Layout->Rect.Top + Offset - Metrics.Ascent;

  const CHAR16 *Text = Layout->Stripped;
  const CHAR16 *Source = Layout->Source;
  UINT64 Length = Layout->StrippedLength;
  UINT64 SourceIndex = 0;
  UINT64 Start = 0;
  BOOLEAN CaretDone = Layout->CaretShown == 0;
  UINT64 CaretAt = Layout->CaretIndex < Length ? Layout->CaretIndex : Length;
  Layout->LineIndex = 0;
  GLYPH_RUN Run;
  while (Start < Length) {
    UINTN Count = LineLengthOf(Layout, Start, Width, AtWords);
    if (AtWords) {
      UINT64 End = Start + Count;
      CHAR16 Last = Text[End - 1];
      if (Last == u'\n' || (Last == u' ' && End < Length)) {
        End--;
      }
      TEXT_LINE *Line = &Layout->Lines[Layout->LineCount++];
      Line->Start = Start;
      Line->End = End;
      Line->Baseline = (float)(INT32)Y;
    }
    BOOLEAN Visible = Metrics.Descent + Y + Metrics.Leading > 0.0f;
    float X = Layout->Rect.Left;
    UINT64 Index = Start;
    while (Index < Start + Count) {
      while (Source != NULL && SourceIndex < Layout->SourceLength) {
        UINTN Escape = ColorEscapeLength(Source + SourceIndex);
        if (Escape == 0) {
          break;
        }
        UINT32 Color;
        if (ApplyEscapes && TextEscapeColor(Source + SourceIndex, &Color)) {
          Run.Flush(Canvas, Y, Paint);
          Paint->Color = Color;
        }
        SourceIndex += Escape;
      }
      UINTN Next = (UINTN)Index;
      INT32 Advance;
      UINT32 Glyph = DrawnGlyph(GfxNextCodePoint(Text, (UINTN)Length, &Next), Paint, &Advance);
      if (Visible && Paint->Typeface != NULL) {
        Run.Add(Canvas, Glyph, X, Y, Paint);
      }
      X += (float)Advance;
      SourceIndex += Next - Index;
      Index = Next;
    }
    Run.Flush(Canvas, Y, Paint);
    if (!CaretDone && Start + Count >= CaretAt) {
      CaretDone = TRUE;
      DrawTextCaret(Layout, Canvas, Start, Y, Paint);
    }
    Start += Count;
    if (!MultiLine) {
      break;
    }
    Y += LineHeight;
    if (Start >= Length || Y + Metrics.Ascent >= Layout->Rect.Bottom) {
      break;
    }
    Layout->LineIndex++;
  }
  if (AtWords && Start >= Length && Text[Length - 1] == u'\n' && MultiLine) {
    TEXT_LINE *Line = &Layout->Lines[Layout->LineCount++];
    Line->Start = Length;
    Line->End = Length;
    Line->Baseline = (float)(INT32)Y;
  }
  Layout->Paint = Kept;
}

VOID DrawTextCaret(TEXT_LAYOUT *Layout, CGfxCanvas *Canvas, UINT64 LineStart, float Baseline, const GFX_PAINT *Paint) {
  if (Layout->CaretShown == 0) {
    return;
  }
  UINT64 Caret = Layout->CaretIndex;
  if (Caret > Layout->StrippedLength) {
    Caret = Layout->StrippedLength;
  }
  float X = Layout->Rect.Left;
  float Y = Baseline;
  const TEXT_LINE *Line = NULL;
  for (UINT32 Index = 0; Index < Layout->LineCount; Index++) {
    if (Layout->Lines[Index].Start == LineStart) {
      Line = &Layout->Lines[Index];
    }
  }
  CHAR16 Before = Caret > 0 ? Layout->Stripped[Caret - 1] : (CHAR16)0;
  if (Line != NULL && Caret == Line->End + 1 && (Before == u'\n' || Before == u' ')) {
    Y += LineHeightOf(Layout);
  } else if (Caret > LineStart) {
    X += (float)MeasureTextWidth(Layout->Stripped + LineStart, Layout->Stripped + Caret, Paint);
  }
  // A one-pixel column of whole pixels from the baseline up.
  GFX_PAINT Fill = *Paint;
  Fill.Style = GFX_STYLE_FILL;
  Fill.BlurRadius = 0;
  Fill.AntiAlias = FALSE;
  GFX_RECT Column = {X, Y - (float)TEXT_CARET_HEIGHT, X + 1.0f, Y};
  Canvas->DrawRect(&Column, &Fill);
}

VOID FreeTextLayout(TEXT_LAYOUT *Layout) {
  DxeFreePool(Layout->Stripped);
  DxeFreePool(Layout->Lines);
  Layout->Stripped = NULL;
  Layout->StrippedLength = 0;
  Layout->Lines = NULL;
  Layout->LineCount = 0;
  Layout->Source = NULL;
  Layout->SourceLength = 0;
}
