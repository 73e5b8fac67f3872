// The text label: sizing by the fit flags, alignment, shadow and drawing.
#include "gui/controls/TextLabel.h"

#include "engine/rtl/Rtl.h"
#include "gui/font/FontHost.h"
#include "gui/widget/Widget.h"

TEXT_LABEL_TYPEFACE TextLabelTypeface;

CGfxTypeface *TextLabelTypefaceOf(const EFI_GUID *FontKey) {
  if (TextLabelTypeface != NULL) {
    return TextLabelTypeface(FontKey);
  }
  return gDefaultTypeface != NULL ? TypefaceGetFace(gDefaultTypeface) : NULL;
}

CTextLabel::CTextLabel(CWidget *Parent)
    : CControl(Parent),
      FontSize(TEXT_LABEL_FONT_SIZE),
      InsetX(0),
      InsetY(0),
      BlurText(0),
      BlurRadius(0),
      VerticalAlign(1),
      HorizontalAlign(TEXT_ALIGN_LEFT),
      Text(NULL),
      TextLength(0),
      MultiLine(1),
      WordWrap(1),
      LineSpacingFactor(1.0f),
      LineSpacingExtra(4.0f),
      ShadowDistance(4),
      RightInset(0),
      LeftOffset(0),
      ShadowColor(0xFF000000),
      FamilyName("Helvetica"),
      FontKey(NULL),
      CaretShown(0),
      CaretIndex(0),
      Layout() {
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  if (GetWidget() != NULL) {
    GetWidget()->SetForegroundColor(0xFF000000);
  }
}

CTextLabel::~CTextLabel() {
  FreeTextLayout(&Layout);
  DxeFreePool(Text);
}

CTextLabel *CTextLabel::Create(CWidget *Parent) {
  CTextLabel *Label = new (RtlNoThrow) CTextLabel(Parent);
  if (Label != NULL && Label->GetWidget() == NULL) {
    delete Label;
    return NULL;
  }
  return Label;
}

UINT8 CTextLabel::LayoutMode() const {
  if (MultiLine != 0) {
    return WordWrap != 0 ? TEXT_LAYOUT_WORDS : TEXT_LAYOUT_CHARACTERS;
  }
  return WordWrap != 0 ? TEXT_LAYOUT_WORDS_ONE_LINE : TEXT_LAYOUT_CHARACTERS_ONE_LINE;
}

VOID CTextLabel::PreparePaint(GFX_PAINT *Out) {
  *Out = Paint;
  Out->AntiAlias = TRUE;
  if (FontSize > 0) {
    Out->TextSize = (float)FontSize;
  }
  Out->Typeface = TextLabelTypefaceOf(FontKey);
  Out->BlurRadius = 0;
  if (GetWidget() != NULL) {
    Out->Color = GetWidget()->GetForegroundColor();
  }
}

VOID CTextLabel::PrepareLayout(const GFX_RECT *Rect, const GFX_PAINT *Out, UINT8 Mode) {
  Layout.Rect = *Rect;
  Layout.LineSpacingFactor = LineSpacingFactor;
  Layout.LineSpacingExtra = LineSpacingExtra;
  Layout.Mode = Mode;
  Layout.Paint = Out;
}

/**
  Keeps a copy of the text and sizes the widget to it by its fit flags:
  fit-both measures the lines in the parent's width and sets the height
  (lines, twice the vertical inset and 4) and then the width (the text's
  advance, twice the horizontal inset, less the right inset); fit-height
  measures in the widget's own width and sets only the height; fit-width
  sets only the width.  A frame shadow adds twice the shadow distance to
  each.  Then the widget repaints.
**/
VOID CTextLabel::SetText(const CHAR16 *NewText) {
  UINT32 Length = NewText != NULL ? (UINT32)StrLen(NewText) : 0;
  if (Length == 0 && TextLength == 0) {
    return;
  }
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(((UINTN)Length + 1) * sizeof(CHAR16));
  if (Copy == NULL) {
    return;
  }
  CopyMem(Copy, Length != 0 ? NewText : u"", ((UINTN)Length + 1) * sizeof(CHAR16));
  DxeFreePool(Text);
  Text = Copy;
  TextLength = Length;

  CWidget *Widget = GetWidget();
  if (Widget == NULL) {
    return;
  }
  PreparePaint(&Paint);
  Layout.VerticalMode = TEXT_VERTICAL_BOTTOM;
  SetLayoutText(&Layout, Text, TextLength, &Paint);
  INT32 Shadow = Widget->GetFrameShadow() ? 2 * ShadowDistance : 0;
  BOOLEAN FitBoth = Widget->GetFitBoth();
  if (FitBoth || Widget->GetFitHeight()) {
    CWidget *Measure = FitBoth && Widget->GetParent() != NULL ? Widget->GetParent() : Widget;
    float Left = (float)(InsetX + LeftOffset);
    float Top = (float)InsetY;
    GFX_RECT Rect = {Left, Top, Left + (float)(Measure->GetWidth() - 2 * InsetX - RightInset),
                     Top + (float)(Widget->GetHeight() - 2 * InsetY)};
    PrepareLayout(&Rect, &Paint, LayoutMode());
    Widget->SetHeight((INT32)(MeasureTextLayoutHeight(&Layout) + (float)(2 * InsetY + 4 + Shadow)));
  }
  if (FitBoth || (!Widget->GetFitHeight() && Widget->GetFitWidth())) {
    const CHAR16 *Stripped = Layout.Stripped;
    INT32 TextWidth = Stripped != NULL ? MeasureTextWidth(Stripped, Stripped + Layout.StrippedLength, &Paint) : 0;
    Widget->SetWidth(TextWidth + 2 * InsetX - RightInset + Shadow);
  }
  Widget->Repaint();
}

/**
  Aligns Rect for the text and draws it: vertical alignment 1 moves the top
  down by half the free height, 2 to the bottom less the text's height (both
  place the block against the bottom), 0 starts at the top; horizontal
  alignment 1 centres the text's advance in the widget, 2 ends it at the
  widget's right edge.
**/
VOID CTextLabel::DrawPass(CGfxCanvas *Canvas, GFX_RECT Rect, GFX_PAINT *Out, BOOLEAN ApplyEscapes) {
  CWidget *Widget = GetWidget();
  PrepareLayout(&Rect, Out, LayoutMode());
  float Height = MeasureTextLayoutHeight(&Layout);
  if (VerticalAlign == 0) {
    Layout.VerticalMode = TEXT_VERTICAL_TOP;
  } else if (VerticalAlign == 1) {
    Layout.VerticalMode = TEXT_VERTICAL_BOTTOM;
    Layout.Rect.Top += (Layout.Rect.Bottom - Layout.Rect.Top - Height) * 0.5f;
  } else if (VerticalAlign == 2) {
    Layout.VerticalMode = TEXT_VERTICAL_BOTTOM;
    Layout.Rect.Top = Layout.Rect.Bottom - Height;
  }
  if (HorizontalAlign == TEXT_ALIGN_CENTER || HorizontalAlign == TEXT_ALIGN_RIGHT) {
    const CHAR16 *Stripped = Layout.Stripped;
    float TextWidth = (float)MeasureTextWidth(Stripped, Stripped + Layout.StrippedLength, Out);
    // The shadow pass keeps its offset from the text.
    float Shift = Rect.Left - (float)(InsetX + LeftOffset);
    Layout.Rect.Left = Shift + (HorizontalAlign == TEXT_ALIGN_CENTER ? (float)(Widget->GetWidth() / 2) - TextWidth * 0.5f
                                                                     : (float)Widget->GetWidth() - TextWidth);
  }
  Layout.CaretShown = CaretShown;
  Layout.CaretIndex = CaretIndex;
  DrawTextLayout(&Layout, Canvas, Out, ApplyEscapes);
}

/**
  The shadow first (with the widget's frame-shadow flag: the shadow colour,
  blurred by the shadow distance less 2 and moved as far right and down),
  then the text in the foreground colour through the widget's text blur;
  without text only the caret when it is shown.
**/
VOID CTextLabel::DrawContent(CGfxCanvas *Canvas) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL) {
    return;
  }
  GFX_PAINT Out;
  PreparePaint(&Out);
  float Left = (float)(InsetX + LeftOffset);
  float Top = (float)InsetY;
  GFX_RECT Rect = {Left, Top, Left + (float)(Widget->GetWidth() - 2 * InsetX - RightInset),
                   Top + (float)(Widget->GetHeight() - 2 * InsetY)};
  if (TextLength == 0 || Layout.Stripped == NULL) {
    if (CaretShown != 0) {
      GFX_FONT_METRICS Metrics;
      GfxGetFontMetrics(&Out, &Metrics);
      PrepareLayout(&Rect, &Out, LayoutMode());
      Layout.CaretShown = 1;
      DrawTextCaret(&Layout, Canvas, 0, Top - Metrics.Ascent, &Out);
      Layout.Paint = &Paint;
    }
    return;
  }
  if (Widget->GetFrameShadow()) {
    GFX_PAINT Shadow = Out;
    float Offset = (float)(ShadowDistance - 2);
    Shadow.Color = ShadowColor;
    Shadow.BlurRadius = Offset;
    Shadow.BlurStyle = GFX_BLUR_NORMAL;
    GFX_RECT Moved = {Rect.Left + Offset, Rect.Top + Offset, Rect.Right + Offset, Rect.Bottom + Offset};
    UINT8 Caret = CaretShown;
    CaretShown = 0;
    DrawPass(Canvas, Moved, &Shadow, FALSE);
    CaretShown = Caret;
  }
  if (BlurText != 0) {
    Out.BlurRadius = (float)BlurRadius;
    Out.BlurStyle = (UINT8)Widget->GetTextBlurStyle();
  }
  DrawPass(Canvas, Rect, &Out, TRUE);
  Layout.Paint = &Paint;
}

BOOLEAN CTextLabel::GetDrawnArea(GFX_IRECT *Area) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL || CaretShown != 0 || BlurText != 0 || Widget->GetFrameShadow()) {
    return FALSE;
  }
  *Area = {0, 0, 0, 0};
  if (TextLength == 0 || Layout.Stripped == NULL) {
    return TRUE;
  }
  GFX_PAINT Out;
  PreparePaint(&Out);
  const CHAR16 *Stripped = Layout.Stripped;
  const CHAR16 *End = Stripped + Layout.StrippedLength;
  // Where DrawPass starts each line.
  float Left = (float)(InsetX + LeftOffset);
  if (HorizontalAlign == TEXT_ALIGN_CENTER || HorizontalAlign == TEXT_ALIGN_RIGHT) {
    float TextWidth = (float)MeasureTextWidth(Stripped, End, &Out);
    Left = HorizontalAlign == TEXT_ALIGN_CENTER ? (float)(Widget->GetWidth() / 2) - TextWidth * 0.5f
                                                : (float)Widget->GetWidth() - TextWidth;
  }
  float Room = Out.TextSize + 2.0f;
  float Right = Left + (float)MeasureDrawnAdvance(Stripped, End, &Out) + Room;
  Left -= Room;
  Area->Left = (INT32)Left - 1;
  Area->Right = (INT32)Right + 1;
  Area->Bottom = Widget->GetHeight();
  return TRUE;
}
