// The text label: the toolkit's text renderer, a control that draws UTF-16
// text in its widget (in the widget's foreground colour) and can size the
// widget to the text by the widget's fit flags.  The text is the caller's:
// the label keeps the pointer, not a copy.
//
// The typeface comes from the font key through the front end's font table
// (TextLabelTypeface); without one the font host's default typeface draws.
#pragma once

#include "Uefi.h"
#include "gui/gfx/Gfx.h"
#include "gui/widget/Control.h"

#define TEXT_ALIGN_LEFT 0
#define TEXT_ALIGN_CENTER 1
#define TEXT_ALIGN_RIGHT 2
#define TEXT_ALIGN_TOP 0
#define TEXT_ALIGN_BOTTOM 2

// The typeface of a font key (a 16-byte font-file GUID, or NULL); the front
// end installs it with its font table.
typedef CGfxTypeface *(*TEXT_LABEL_TYPEFACE)(const EFI_GUID *FontKey);
extern TEXT_LABEL_TYPEFACE TextLabelTypeface;

// The summed advances of the text from Start to End, whole pixels cut toward
// zero.
INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const GFX_PAINT *Paint);

class CTextLabel : public CControl {
 public:
  // The control pattern: count 2, its widget on Parent.  NULL when memory
  // runs out.
  static CTextLabel *Create(CWidget *Parent);

  // Keeps Text (which must outlive the label or the next SetText), sizes the
  // widget by its fit flags and repaints it.
  VOID SetText(const CHAR16 *Text);
  VOID DrawContent(CGfxCanvas *Canvas) override;

  INT32 FontSize;  // 0 or less: the paint's size
  INT32 InsetX;
  INT32 InsetY;
  UINT8 BlurText;
  INT32 BlurRadius;
  INT32 VerticalAlign;
  INT32 HorizontalAlign;
  const CHAR16 *Text;
  UINT32 TextLength;
  UINT8 MultiLine;
  UINT8 WordWrap;
  float LineSpacingFactor;
  float LineSpacingExtra;
  INT32 ShadowDistance;
  INT32 RightInset;
  INT32 LeftOffset;
  UINT32 ShadowColor;
  const CHAR8 *FamilyName;
  const EFI_GUID *FontKey;
  UINT8 CaretShown;
  UINT16 CaretIndex;

 protected:
  explicit CTextLabel(CWidget *Parent);
  // The paint of the label's text: its size, antialiased, its typeface, the
  // widget's foreground colour.
  VOID PreparePaint(GFX_PAINT *Paint);
  float LineHeight(const GFX_PAINT *Paint) const;
};
