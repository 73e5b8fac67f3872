// The selection list's rows and the progress text (see DialogData.h).
#include "frontend/dialogs/DialogData.h"

#include "engine/rtl/Rtl.h"

static BOOLEAN IsHiddenState(UINT8 State) {
  return State == SELECTION_STATE_HIDDEN || State == SELECTION_STATE_HIDDEN_TOO;
}

UINT32 OrderSelectionItems(POST_SELECTION_ITEM *Items, UINT32 Count, POST_SELECTION_ITEM *List) {
  if (Items == NULL || List == NULL) {
    return 0;
  }
  UINT32 Shown = 0;
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (IsHiddenState(Items[Index].Kind)) {
      continue;
    }
    if (Items[Index].Token == SELECTION_TOKEN_UNNAMED) {
      Items[Index].Kind = SELECTION_STATE_HIDDEN;
      continue;
    }
    List[Shown++] = Items[Index];
  }
  UINT32 Next = Shown;
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (IsHiddenState(Items[Index].Kind)) {
      List[Next++] = Items[Index];
    }
  }
  return Shown;
}

UINT16 MapSelectionRow(const POST_SELECTION_ITEM *Items, UINT32 Count, const POST_SELECTION_ITEM *List,
                       UINT32 Shown, UINT16 Row) {
  if (Items == NULL || List == NULL || Row >= Shown) {
    return Row;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (Items[Index].Token == List[Row].Token) {
      return (UINT16)Index;
    }
  }
  return Row;
}

UINTN FormatProgressText(UINT64 Percent, UINT8 *Dots, CHAR16 *Buffer, UINTN Size) {
  if (Buffer == NULL || Size == 0) {
    return 0;
  }
  INTN Printed = UnicodeSPrint(Buffer, Size, u"Progress: %d%%", (UINT32)(Percent < 99 ? Percent : 99));
  UINTN Written = Printed < 0 ? 0 : (UINTN)Printed;
  if (Percent > 99 && Dots != NULL) {
    for (UINT8 Dot = 0; Dot < *Dots && Written + 1 < Size; Dot++) {
      Buffer[Written++] = u'.';
    }
    Buffer[Written] = 0;
    *Dots = (UINT8)((*Dots + 1) % 4);
  }
  return Written;
}
