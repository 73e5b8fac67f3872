// The slot layout.
#include "gui/layout/SlotLayout.h"

#include "gui/widget/Widget.h"

namespace {

INT32 Magnitude(INT32 Value) { return Value < 0 ? -Value : Value; }

}  // namespace

CSlotLayout *CSlotLayout::Create() { return new (RtlNoThrow) CSlotLayout(); }

VOID CSlotLayout::Place(CWidget *NewHost) {
  BOOLEAN Column = IsColumn();
  INT32 At = StartOffset;
  for (CWidget *Child = NewHost->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (!Child->IsVisible()) {
      continue;
    }
    if (Column) {
      Child->SetY(At);
      At += Child->GetHeight() + Spacing;
    } else {
      Child->SetX(At);
      At += Child->GetWidth() + Spacing;
    }
  }
  CWidget *First = NewHost->GetFirstChild();
  CWidget *Last = NewHost->GetLastChild();
  INT32 Low = First != NULL && First->IsVisible() ? (Column ? First->GetY() : First->GetX()) : 0;
  INT32 High = 0;
  if (Last != NULL && Last->IsVisible()) {
    High = Column ? Last->GetY() + Last->GetHeight() : Last->GetX() + Last->GetWidth();
  }
  INT32 Extent = Low == High ? 0 : High + 2 * StartOffset - Low;
  if (Column) {
    HeightExtent = Extent;
  } else {
    WidthExtent = Extent;
  }
}

VOID CSlotLayout::OnChildAdded(CWidget *Child) {
  OriginX = Child->GetX();
  OriginY = Child->GetY();
}

/**
  Along the layout's axis the dragged child stays between the host's start
  plus the offset and its end less the offset (the end measured with the
  host's distance from its parent's origin, as the tables expect), else it
  trades; across the axis it is held at its origin.
**/
VOID CSlotLayout::AxisRule(BOOLEAN Vertical) {
  if (Host == NULL || Dragged == NULL) {
    return;
  }
  if (Vertical != IsColumn()) {
    if (Vertical && Dragged->GetY() != OriginY) {
      Dragged->SetY(OriginY);
    } else if (!Vertical && Dragged->GetX() != OriginX) {
      Dragged->SetX(OriginX);
    }
    return;
  }
  INT32 HostStart = Vertical ? Host->GetY() : Host->GetX();
  INT32 HostSize = Vertical ? Host->GetHeight() : Host->GetWidth();
  INT32 Size = Vertical ? Dragged->GetHeight() : Dragged->GetWidth();
  INT32 At = Vertical ? Dragged->GetY() : Dragged->GetX();
  BOOLEAN Past = HostStart + HostSize - StartOffset < At + Size - Magnitude(HostStart);
  INT32 High = Magnitude(HostStart) + HostStart + HostSize - StartOffset - Size;
  if (ClampAlong(Vertical, HostStart + StartOffset, Past, High)) {
    TryTrade(Vertical);
  }
}

VOID CSlotLayout::HorizontalRule() { AxisRule(FALSE); }

VOID CSlotLayout::VerticalRule() { AxisRule(TRUE); }
