// The separator line (node type 1018): a horizontal rule, a 2-pixel line
// painted by an edge painter across the content, centred in it whatever
// the control's height, in the text colour (attribute 305, white when 0).
// A suppressed separator is hidden.
#pragma once

#include "Uefi.h"
#include "gui/controls/EdgeEffectPainter.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_SEPARATOR 1018
#define SEPARATOR_THICKNESS 2

class CSeparatorLine : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CSeparatorLine *Create(CWidget *Parent);

  VOID OnXChanged() override;
  VOID OnYChanged() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  CWidget *GetChildHost() override { return Painter != NULL ? Painter->GetWidget() : NULL; }

  CEdgeEffectPainter *Painter;

 protected:
  explicit CSeparatorLine(CWidget *Parent);

 private:
  VOID Centre();
};
