// The separator line.
#include "gui/controls/SeparatorLine.h"

#include "gui/widget/Widget.h"

CSeparatorLine::CSeparatorLine(CWidget *Parent) : CInteractiveControl(Parent), Painter(NULL) {
  if (ContentWidget == NULL) {
    return;
  }
  Painter = CEdgeEffectPainter::Create(ContentWidget, EDGE_EFFECT_CENTER_LINE, 0);
  if (Painter != NULL) {
    Painter->Release();
  }
}

CSeparatorLine *CSeparatorLine::Create(CWidget *Parent) {
  CSeparatorLine *Line = new (RtlNoThrow) CSeparatorLine(Parent);
  if (Line != NULL && Line->GetWidget() == NULL) {
    delete Line;
    return NULL;
  }
  return Line;
}

// The line sits at half the content's height, also after the height
// changed, so that it stays centred.
VOID CSeparatorLine::Centre() {
  if (Painter != NULL && ContentWidget != NULL) {
    Painter->GetWidget()->SetY(ContentWidget->GetHeight() / 2);
  }
}

VOID CSeparatorLine::OnXChanged() {
  if (Painter != NULL) {
    Painter->GetWidget()->SetX(0);
  }
}

VOID CSeparatorLine::OnYChanged() { Centre(); }

VOID CSeparatorLine::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (Painter != NULL && ContentWidget != NULL) {
    Painter->GetWidget()->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CSeparatorLine::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (Painter != NULL) {
    Painter->GetWidget()->SetHeight(SEPARATOR_THICKNESS);
  }
  Centre();
}

VOID CSeparatorLine::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (Painter != NULL) {
    UINT32 Color = TextColors[VisualNormal];
    Painter->GetWidget()->SetForegroundColor(Color != 0 ? Color : 0xFFFFFFFF);
  }
}
