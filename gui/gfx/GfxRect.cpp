// Float rectangle algebra of the compositor and the text layout.
#include <pixman.h>

#include "gui/gfx/Gfx.h"

namespace {

// The cast truncates toward zero, so only negative fractions need the step down: -1.5 casts to -1,
// which is greater than -1.5, and gives -2. Value must fit an INT32, as the cast is undefined
// beyond it.
INT32 FloorToInt(float Value) {
  INT32 Whole = (INT32)Value;
  return (float)Whole > Value ? Whole - 1 : Whole;
}

INT32 CeilToInt(float Value) {
  INT32 Whole = (INT32)Value;
  return (float)Whole < Value ? Whole + 1 : Whole;
}

}  // namespace

// Negating the whole test makes a NaN edge count as empty, as do zero and inverted extents.
BOOLEAN GfxRectIsEmpty(const GFX_RECT *Rect) { return !(Rect->Left < Rect->Right && Rect->Top < Rect->Bottom); }

VOID GfxRectJoin(GFX_RECT *Rect, const GFX_RECT *Other) {
  if (GfxRectIsEmpty(Other)) {
    return;
  }
  // An empty Rect is replaced rather than merged, so a zeroed accumulator does not pull the union
  // to the origin.
  if (GfxRectIsEmpty(Rect)) {
    *Rect = *Other;
    return;
  }
  if (Other->Left < Rect->Left) Rect->Left = Other->Left;
  if (Other->Top < Rect->Top) Rect->Top = Other->Top;
  if (Other->Right > Rect->Right) Rect->Right = Other->Right;
  if (Other->Bottom > Rect->Bottom) Rect->Bottom = Other->Bottom;
}

// The strict comparison means rectangles that only share an edge do not intersect.
BOOLEAN GfxRectIntersects(const GFX_RECT *A, const GFX_RECT *B) {
  float Left = A->Left > B->Left ? A->Left : B->Left;
  float Top = A->Top > B->Top ? A->Top : B->Top;
  float Right = A->Right < B->Right ? A->Right : B->Right;
  float Bottom = A->Bottom < B->Bottom ? A->Bottom : B->Bottom;
  return Left < Right && Top < Bottom;
}

// On FALSE, Rect keeps its old value rather than becoming empty.
BOOLEAN GfxRectIntersect(GFX_RECT *Rect, const GFX_RECT *Other) {
  if (!GfxRectIntersects(Rect, Other)) {
    return FALSE;
  }
  if (Other->Left > Rect->Left) Rect->Left = Other->Left;
  if (Other->Top > Rect->Top) Rect->Top = Other->Top;
  if (Other->Right < Rect->Right) Rect->Right = Other->Right;
  if (Other->Bottom < Rect->Bottom) Rect->Bottom = Other->Bottom;
  return TRUE;
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2. Equal edges round alike, so
// adjoining rectangles still meet.
VOID GfxRectRound(const GFX_RECT *Rect, GFX_IRECT *Out) {
  Out->Left = FloorToInt(Rect->Left + 0.5f);
  Out->Top = FloorToInt(Rect->Top + 0.5f);
  Out->Right = FloorToInt(Rect->Right + 0.5f);
  Out->Bottom = FloorToInt(Rect->Bottom + 0.5f);
}

// Gives the smallest whole-pixel rectangle covering Rect: edges 1.2 to 3.1 become 1 to 4.
VOID GfxRectRoundOut(const GFX_RECT *Rect, GFX_IRECT *Out) {
  Out->Left = FloorToInt(Rect->Left);
  Out->Top = FloorToInt(Rect->Top);
  Out->Right = CeilToInt(Rect->Right);
  Out->Bottom = CeilToInt(Rect->Bottom);
}

// Returns the number of disjoint boxes left, 0 when nothing remains, or -1 with Out untouched when
// they exceed Capacity. A 10x10 rectangle with a hole strictly inside leaves four: above, left,
// right and below.
INT32 GfxRectSubtract(const GFX_IRECT *Rect, const GFX_IRECT *Holes, UINT32 Count, GFX_IRECT *Out, UINT32 Capacity) {
  if (Rect->Right <= Rect->Left || Rect->Bottom <= Rect->Top) {
    return 0;
  }
  pixman_region32_t Left;
  pixman_region32_init_rect(&Left, Rect->Left, Rect->Top, (UINT32)(Rect->Right - Rect->Left),
                            (UINT32)(Rect->Bottom - Rect->Top));
  for (UINT32 Index = 0; Index < Count && pixman_region32_not_empty(&Left); Index++) {
    const GFX_IRECT *Hole = &Holes[Index];
    if (Hole->Right <= Hole->Left || Hole->Bottom <= Hole->Top) {
      continue;
    }
    pixman_region32_t Cut;
    pixman_region32_init_rect(&Cut, Hole->Left, Hole->Top, (UINT32)(Hole->Right - Hole->Left),
                              (UINT32)(Hole->Bottom - Hole->Top));
    pixman_region32_subtract(&Left, &Left, &Cut);
    pixman_region32_fini(&Cut);
  }
  int Boxes = 0;
  // Box points into storage owned by the region, so the boxes are copied out before the fini
  // below.
  const pixman_box32_t *Box = pixman_region32_rectangles(&Left, &Boxes);
  INT32 Result = -1;
  if ((UINT32)Boxes <= Capacity) {
    for (int Index = 0; Index < Boxes; Index++) {
      Out[Index] = {Box[Index].x1, Box[Index].y1, Box[Index].x2, Box[Index].y2};
    }
    Result = Boxes;
  }
  pixman_region32_fini(&Left);
  return Result;
}
