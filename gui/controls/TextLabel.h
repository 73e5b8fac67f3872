// The text label: the toolkit's one text renderer, a control that lays out
// and draws UTF-16 text in its widget through the text layout
// (gui/text/TextLayout.h) and can size the widget to the text by the
// widget's fit flags.  Every control that shows text holds one.
//
// Choices fixed here for the whole toolkit:
// - The label keeps its own copy of the text: a caller may free or reuse
//   its buffer at once.
// - The text colour is the widget's foreground colour, changed inside the
//   text by its colour escapes; a text shadow (the widget's frame-shadow
//   flag) is drawn first, blurred, in the shadow colour alone.
// - Layout modes come from the flags: multiLine and wordWrap 1 (lines at
//   words), multiLine only 3 (lines at any character), wordWrap only 0 (one
//   line at words), neither 2 (one line at any character).  Vertical
//   alignments 1 and 2 both end the block at the rectangle's bottom; 0
//   starts it at the top.
// - The typeface comes from the font key through the front end's font table
//   (TextLabelTypeface); without one the font host's default typeface draws.
#pragma once

#include "Uefi.h"
#include "gui/gfx/Gfx.h"
#include "gui/text/TextLayout.h"
#include "gui/widget/Control.h"

#define TEXT_ALIGN_LEFT 0
#define TEXT_ALIGN_CENTER 1
#define TEXT_ALIGN_RIGHT 2
#define TEXT_ALIGN_TOP 0
#define TEXT_ALIGN_BOTTOM 2

#define TEXT_LABEL_FONT_SIZE 18

// The typeface of a font key (a 16-byte font-file GUID, or NULL); the front
// end installs it with its font table.
typedef CGfxTypeface *(*TEXT_LABEL_TYPEFACE)(const EFI_GUID *FontKey);
extern TEXT_LABEL_TYPEFACE TextLabelTypeface;
// The typeface text of a font key draws with: the front end's, else the
// font host's default (NULL when there is none).
CGfxTypeface *TextLabelTypefaceOf(const EFI_GUID *FontKey);

class CTextLabel : public CControl {
 public:
  // The control pattern: count 2, its widget on Parent.  NULL when memory
  // runs out.
  static CTextLabel *Create(CWidget *Parent);

  // Copies Text (NULL is the empty text), sizes the widget by its fit flags
  // and repaints it.  Nothing when the old and the new text are both empty.
  VOID SetText(const CHAR16 *Text);
  VOID DrawContent(CGfxCanvas *Canvas) override;
  // The text's extent across the widget (with an em of room each side for
  // glyphs reaching past their advance), the widget's height; FALSE (the
  // whole widget) with a caret, a shadow or a text blur.
  BOOLEAN GetDrawnArea(GFX_IRECT *Area) override;
  // The layout mode of the multiLine and wordWrap flags.
  UINT8 LayoutMode() const;

  INT32 FontSize;  // 0 or less: the paint's size
  INT32 InsetX;
  INT32 InsetY;
  UINT8 BlurText;
  INT32 BlurRadius;
  INT32 VerticalAlign;
  INT32 HorizontalAlign;
  CHAR16 *Text;  // the label's copy
  UINT32 TextLength;
  UINT8 MultiLine;
  UINT8 WordWrap;
  float LineSpacingFactor;
  float LineSpacingExtra;
  INT32 ShadowDistance;
  INT32 RightInset;
  INT32 LeftOffset;
  UINT32 ShadowColor;
  const CHAR8 *FamilyName;  // informational
  const EFI_GUID *FontKey;
  UINT8 CaretShown;
  UINT16 CaretIndex;
  GFX_PAINT Paint;
  TEXT_LAYOUT Layout;

 protected:
  explicit CTextLabel(CWidget *Parent);
  ~CTextLabel() override;
  // The label's paint: its size, antialiased, its typeface, the widget's
  // foreground colour.
  VOID PreparePaint(GFX_PAINT *Out);
  // Lays the text out in Rect with Out's size and typeface, in Mode.
  VOID PrepareLayout(const GFX_RECT *Rect, const GFX_PAINT *Out, UINT8 Mode);
  // One pass of the text in Rect: aligned, then drawn with Out.
  VOID DrawPass(CGfxCanvas *Canvas, GFX_RECT Rect, GFX_PAINT *Out, BOOLEAN ApplyEscapes);
};
