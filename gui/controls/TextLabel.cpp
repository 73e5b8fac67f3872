// The text label.
//
// Minimal body until the text label lands: the text is one line (no word
// wrap, colour escapes, text shadow, blur or caret); sizing and alignment
// follow the label's fields for that line.
#include "gui/controls/TextLabel.h"

#include "gui/font/FontHost.h"
#include "gui/widget/Widget.h"

TEXT_LABEL_TYPEFACE TextLabelTypeface;

namespace {

CGfxTypeface *TypefaceOf(const EFI_GUID *FontKey) {
  if (TextLabelTypeface != NULL) {
    return TextLabelTypeface(FontKey);
  }
  return gDefaultTypeface != NULL ? TypefaceGetFace(gDefaultTypeface) : NULL;
}

}  // namespace

INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint) {
  if (Start == NULL || End <= Start) {
    return 0;
  }
  return GfxMeasureText(Paint, Start, (UINTN)(End - Start)) / 65536;
}

CTextLabel::CTextLabel(CWidget *Parent)
    : CControl(Parent),
      FontSize(18),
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
      CaretIndex(0) {
  if (GetWidget() != NULL) {
    GetWidget()->SetForegroundColor(0xFF000000);
  }
}

CTextLabel *CTextLabel::Create(CWidget *Parent) {
  CTextLabel *Label = new (RtlNoThrow) CTextLabel(Parent);
  if (Label != NULL && Label->GetWidget() == NULL) {
    delete Label;
    return NULL;
  }
  return Label;
}

VOID CTextLabel::PreparePaint(GFX_PAINT *Paint) {
  GfxPaintInit(Paint);
  Paint->AntiAlias = TRUE;
  if (FontSize > 0) {
    Paint->TextSize = (float)FontSize;
  }
  Paint->Typeface = TypefaceOf(FontKey);
  if (GetWidget() != NULL) {
    Paint->Color = GetWidget()->GetForegroundColor();
  }
}

float CTextLabel::LineHeight(const GFX_PAINT *Paint) const {
  return Paint->TextSize * LineSpacingFactor + LineSpacingExtra;
}

/**
  Sizes the widget to the text by its fit flags: the height to the text's
  lines plus the insets and 4 pixels, the width to the text's advance plus
  the insets less the right inset (both wider by the shadow when the widget
  has a frame shadow); then the widget repaints.
**/
VOID CTextLabel::SetText(const CHAR16 *NewText) {
  UINT32 Length = NewText != NULL ? (UINT32)StrLen(NewText) : 0;
  if (Length == 0 && TextLength == 0) {
    Text = NewText;
    return;
  }
  Text = NewText;
  TextLength = Length;
  CWidget *Widget = GetWidget();
  if (Widget == NULL) {
    return;
  }
  GFX_PAINT Paint;
  PreparePaint(&Paint);
  INT32 Shadow = Widget->GetFrameShadow() ? 2 * ShadowDistance : 0;
  float Lines = Length != 0 ? 1.0f : 0.0f;
  INT32 Height = (INT32)(Lines * LineHeight(&Paint)) + 2 * InsetY + 4 + Shadow;
  INT32 Width = MeasureTextWidth(Text, Text + Length, &Paint) + 2 * InsetX - RightInset + Shadow;
  if (Widget->GetFitBoth()) {
    Widget->SetHeight(Height);
    Widget->SetWidth(Width);
  } else if (Widget->GetFitHeight()) {
    Widget->SetHeight(Height);
  } else if (Widget->GetFitWidth()) {
    Widget->SetWidth(Width);
  }
  Widget->Repaint();
}

/**
  Draws the text in its rectangle (the widget less the insets and the right
  inset): against the top for vertical alignment 0, against the bottom
  otherwise; left, centred or right.
**/
VOID CTextLabel::DrawContent(CGfxCanvas *Canvas) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL || Text == NULL || TextLength == 0) {
    return;
  }
  GFX_PAINT Paint;
  PreparePaint(&Paint);
  if (Paint.Typeface == NULL) {
    return;
  }
  float Left = (float)(InsetX + LeftOffset);
  float Top = (float)InsetY;
  float Bottom = (float)(InsetY + Widget->GetHeight() - 2 * InsetY);
  GFX_FONT_METRICS Metrics;
  GfxGetFontMetrics(&Paint, &Metrics);
  float Line = LineHeight(&Paint);
  float Baseline = (VerticalAlign == TEXT_ALIGN_TOP ? Top : Bottom - Line) - Metrics.Ascent;
  INT32 TextWidth = MeasureTextWidth(Text, Text + TextLength, &Paint);
  if (HorizontalAlign == TEXT_ALIGN_CENTER) {
    Left = (float)(Widget->GetWidth() / 2) - (float)TextWidth * 0.5f;
  } else if (HorizontalAlign == TEXT_ALIGN_RIGHT) {
    Left = (float)(Widget->GetWidth() - TextWidth);
  }
  Canvas->DrawText(Text, TextLength, Left, Baseline, &Paint);
}
