// The tooltip box: a white box holding a text label, which the front end
// and the fan-curve chart show near the pointer (the compositor's popup
// widget).  It keeps its own copy of the text and is always 6 pixels wider
// and higher than its label, which sits at (3, 3).
#pragma once

#include "Uefi.h"
#include "gui/controls/TextLabel.h"
#include "gui/widget/Control.h"

#define TOOLTIP_MARGIN 3
#define TOOLTIP_LABEL_WIDTH 300
// The label's text size before the vertical screen scale.
#define TOOLTIP_FONT_SIZE 12

class CTooltipBox : public CControl {
 public:
  // The control pattern on Parent: a hidden 100 x 100 white box that fits
  // its height, with its label.  NULL when no widget can be had.
  static CTooltipBox *Create(CWidget *Parent);

  // Copies Text, shows it in the label and sizes the box around the label.
  VOID SetText(const CHAR16 *Text);
  VOID OnXChanged() override;
  VOID OnYChanged() override;
  VOID OnWidthChanged() override;

  CTextLabel *Label;
  CHAR16 *Text;

 protected:
  explicit CTooltipBox(CWidget *Parent);
  ~CTooltipBox() override;
};
