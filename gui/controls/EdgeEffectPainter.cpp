// The edge painter's line.
#include "gui/controls/EdgeEffectPainter.h"

#include "gui/widget/Widget.h"

CEdgeEffectPainter *CEdgeEffectPainter::Create(CWidget *Parent, INT32 Mode, INT32 Vertical) {
  CEdgeEffectPainter *Painter = new (RtlNoThrow) CEdgeEffectPainter(Parent);
  if (Painter == NULL) {
    return NULL;
  }
  if (Painter->GetWidget() == NULL) {
    delete Painter;
    return NULL;
  }
  Painter->Mode = Mode;
  Painter->Vertical = Vertical;
  return Painter;
}

// Halves are integer divisions; the line has the default paint with the
// widget's foreground colour.
VOID CEdgeEffectPainter::DrawContent(CGfxCanvas *Canvas) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL || Mode != EDGE_EFFECT_CENTER_LINE) {
    return;
  }
  INT32 Width = Widget->GetWidth();
  INT32 Height = Widget->GetHeight();
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.Color = Widget->GetForegroundColor();
  if (Vertical == 0) {
    if (Height >= 0) Paint.StrokeWidth = (float)Height;
    Canvas->DrawLine(0, (float)(Height / 2), (float)Width, (float)(Height / 2), &Paint);
  } else {
    if (Width >= 0) Paint.StrokeWidth = (float)Width;
    Canvas->DrawLine((float)(Width / 2), 0, (float)(Width / 2), (float)Height, &Paint);
  }
}
