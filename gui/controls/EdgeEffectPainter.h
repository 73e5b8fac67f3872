// The edge painter: a bare control that paints a line into its own widget
// in the widget's foreground colour (the separator line owns one).  Mode 1
// draws the line through the middle of the widget along its length,
// horizontal unless the vertical flag is set, as thick as the widget's
// other dimension; other modes draw nothing.
#pragma once

#include "Uefi.h"
#include "gui/widget/Control.h"

#define EDGE_EFFECT_CENTER_LINE 1

class CEdgeEffectPainter : public CControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when memory
  // runs out.
  static CEdgeEffectPainter *Create(CWidget *Parent, INT32 Mode, INT32 Vertical);
  VOID DrawContent(CGfxCanvas *Canvas) override;

  INT32 Mode;
  INT32 Vertical;

 protected:
  explicit CEdgeEffectPainter(CWidget *Parent) : CControl(Parent), Mode(0), Vertical(0) {}
};
