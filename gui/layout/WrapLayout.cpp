// The wrap layout.
#include "gui/layout/WrapLayout.h"

#include "gui/widget/Widget.h"

CWrapLayout *CWrapLayout::Create() { return new (RtlNoThrow) CWrapLayout(); }

VOID CWrapLayout::Place(CWidget *NewHost) {
  INT32 X = LeftMargin, Y = TopMargin, RowHeight = 0;
  for (CWidget *Child = NewHost->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (!Child->IsVisible()) {
      continue;
    }
    if (X + Child->GetWidth() + HorizontalSpacing > NewHost->GetWidth()) {
      X = LeftMargin;
      Y += RowHeight + VerticalSpacing;
      RowHeight = 0;
    }
    Child->SetX(X);
    Child->SetY(Y);
    if (Child->GetHeight() > RowHeight) {
      RowHeight = Child->GetHeight();
    }
    X += Child->GetWidth() + HorizontalSpacing;
  }
}

VOID CWrapLayout::OnChildAdded(CWidget *Child) { Child->SetId(0); }

VOID CWrapLayout::HorizontalRule() {
  if (Host == NULL || Dragged == NULL) {
    return;
  }
  INT32 Low = Host->GetX() + LeftMargin;
  INT32 Right = Host->GetX() + Host->GetWidth() - LeftMargin;
  BOOLEAN Past = Right < Dragged->GetX() + Dragged->GetWidth();
  if (ClampAlong(FALSE, Low, Past, Right - Dragged->GetWidth())) {
    TryTrade(FALSE);
  }
}

VOID CWrapLayout::VerticalRule() {
  if (Host == NULL || Dragged == NULL) {
    return;
  }
  INT32 Low = Host->GetY() + TopMargin;
  INT32 Bottom = Host->GetY() + Host->GetHeight() - TopMargin;
  ClampAlong(TRUE, Low, Bottom < Dragged->GetY() + Dragged->GetHeight(), Bottom - Dragged->GetHeight());
}
