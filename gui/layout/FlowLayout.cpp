// The flow layout.
#include "gui/layout/FlowLayout.h"

#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"
#include "gui/widget/Widget.h"

namespace {

GFX_RECT RectAt(float X, float Y, const CWidget *Child) {
  return {X, Y, X + (float)Child->GetWidth(), Y + (float)Child->GetHeight()};
}

GFX_RECT RectOf(const CWidget *Child) { return RectAt((float)Child->GetX(), (float)Child->GetY(), Child); }

// The first placed rectangle the candidate overlaps, or NULL.
const GFX_RECT *FirstHit(const GFX_RECT *Candidate, const GFX_RECT *Placed, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    if (GfxRectIntersects(Candidate, &Placed[Index])) {
      return &Placed[Index];
    }
  }
  return NULL;
}

}  // namespace

CFlowLayout *CFlowLayout::Create() { return new (RtlNoThrow) CFlowLayout(); }

VOID CFlowLayout::ItemAdded(CWidget *Host, CWidget *Item) {
  AppendItem(Item);
  Arrange(Host);
}

/**
  Places the children that take part (every child not marked to keep its
  place) one by one: from the top-left margins, each overlap moves the child
  past the child it hit (plus the horizontal spacing), and a child that
  would then stick out on the right starts again at the left margin below
  the child it hit (plus the vertical spacing).  Mode 3 starts each child at
  the bottom right and moves it left, then up.  Then the content height.
**/
VOID CFlowLayout::Place(CWidget *Host) {
  UINTN Children = 0;
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    Children++;
  }
  GFX_RECT *Placed = (GFX_RECT *)RtlMalloc((Children + 1) * sizeof(GFX_RECT));
  if (Placed == NULL) {
    return;
  }
  UINTN Count = 0;
  BOOLEAN FromEnd = Mode == FLOW_MODE_BOTTOM_RIGHT;
  CWidget *Start = FromEnd ? Host->GetLastChild() : Host->GetFirstChild();
  auto Next = [FromEnd](CWidget *Child) { return FromEnd ? Child->GetPrevSibling() : Child->GetNextSibling(); };
  for (CWidget *Child = Start; Child != NULL; Child = Next(Child)) {
    if (Child->GetNoRelayout()) {
      Placed[Count++] = RectOf(Child);
    }
  }
  float HostWidth = (float)Host->GetWidth();
  for (CWidget *Child = Start; Child != NULL; Child = Next(Child)) {
    if (Child->GetNoRelayout()) {
      continue;
    }
    float Width = (float)Child->GetWidth();
    float X, Y;
    if (FromEnd) {
      X = HostWidth - (float)FLOW_BOTTOM_RIGHT_MARGIN - Width;
      Y = (float)(Host->GetHeight() - Child->GetHeight());
    } else {
      X = (float)LeftMargin;
      Y = (float)TopMargin;
    }
    // Each step moves past a placed child; a place is found long before
    // each one was passed four times, unless negative spacings make the
    // search go round.
    for (UINTN Step = 0; Step <= 4 * Count + 4; Step++) {
      GFX_RECT Candidate = RectAt(X, Y, Child);
      const GFX_RECT *Hit = FirstHit(&Candidate, Placed, Count);
      if (Hit == NULL) {
        break;
      }
      if (FromEnd) {
        X = (float)(INT32)(Hit->Left - Width - FLOW_BOTTOM_RIGHT_GAP);
        if (X < 0.0f) {
          X = (float)LeftMargin;
          Y = (float)(INT32)((float)VerticalSpacing + Hit->Bottom);
        }
      } else {
        X = (float)(INT32)((float)HorizontalSpacing + Hit->Right);
        if (X + Width > HostWidth) {
          X = (float)LeftMargin;
          Y = (float)(INT32)((float)VerticalSpacing + Hit->Bottom);
        }
      }
    }
    Child->SetX((INT32)X);
    Child->SetY((INT32)Y);
    Placed[Count++] = RectOf(Child);
  }
  RtlFree(Placed);
  MeasureContent(Host);
}

// The walk stops at the first hidden child; no extent is no height.
VOID CFlowLayout::MeasureContent(CWidget *Host) {
  CWidget *First = Host->GetFirstChild();
  INT32 Top = First != NULL && First->IsVisible() ? First->GetY() : 0;
  INT32 Bottom = 0;
  for (CWidget *Child = First; Child != NULL && Child->IsVisible(); Child = Child->GetNextSibling()) {
    if (Child->GetY() < Top) Top = Child->GetY();
    if (Child->GetY() + Child->GetHeight() > Bottom) Bottom = Child->GetY() + Child->GetHeight();
  }
  ContentHeight = Bottom - Top == 0 ? 0 : Bottom - Top + 2 * TopMargin;
}
