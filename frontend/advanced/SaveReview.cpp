// The save review and the "Last Modified" list (see SaveReview.h).
#include "frontend/advanced/SaveReview.h"

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/advanced/ScreenRows.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/ScreenPalette.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/controls/ValueText.h"
#include "resources/strings/SetupStrings.h"

// Builds the two save dialogs from constant row tables, shows them, fills their list boxes and
// frees them again. Opening a dialog frees its previous tree, builds the rows, applies the
// properties and shows the block with a button focused. The list boxes start empty and get their
// texts when their fill handler is called with -1. A dialog's public root pointer and private
// block pointer hold the same address and are set and cleared together.
GUI_NODE *SaveReviewDialog;
GUI_NODE *LastModifiedDialog;

#define KIND_LIST 0x1001E
#define KIND_DIALOG_BUTTON 0x10030
#define KIND_OWN_TEXT 0x10013
#define OWN_REVIEW 40960

static VOID ReturnToMainPage(GUI_NODE_ITEM *Item, VOID *Value) { ShowGuiPage(CurrentMainPage, MainPageFocusItem); }


// BuildScreenRows looks for a parent among the earlier rows, so a parent must stand before its
// children. The node ids 40970 to 40979 are the ones mReviewProperties uses, so both tables change
// together.
static const SCREEN_ROW kReviewRows[] = {
    {OWN_REVIEW, 0, NODE_TYPE_SLIDING_WINDOW, 40970, 0, ITEM_KIND_FRAME, NULL, 0},
    {40961, OWN_REVIEW, NODE_TYPE_IMAGE, 40971, 0, 0, NULL, 0},
    {40962, OWN_REVIEW, NODE_TYPE_IMAGE, 40972, 0, 0, NULL, 0},
    {40963, OWN_REVIEW, NODE_TYPE_GROUP, 40973, 0, 0, NULL, 0},
    {40964, 40963, NODE_TYPE_TEXT, 40974, STR_SAVE_RESET_TITLE, KIND_OWN_TEXT, NULL, DISPLAY_FORMAT_STRING},
    {40965, 40963, NODE_TYPE_TEXT, 40975, STR_SAVE_RESET_TEXT, KIND_OWN_TEXT, NULL, DISPLAY_FORMAT_STRING},
    {40966, 40963, NODE_TYPE_SEPARATOR, 40976, 0, 0, NULL, 0},
    {40967, 40963, NODE_TYPE_LIST_BOX, 40977, 0, KIND_LIST, FillChangeList, 106},
    {40968, OWN_REVIEW, NODE_TYPE_BUTTON, 40978, STR_OK, KIND_DIALOG_BUTTON, ConfirmSaveWithLog, DISPLAY_FORMAT_STRING},
    {40969, OWN_REVIEW, NODE_TYPE_BUTTON, 40979, STR_CANCEL, KIND_DIALOG_BUTTON, ReturnToMainPage, DISPLAY_FORMAT_STRING},
};

// The own ids match the review's, but the node ids start one lower, at 40969. So 40977 is the
// Cancel button here and the list box in the review.
static const SCREEN_ROW kLastModifiedRows[] = {
    {OWN_REVIEW, 0, NODE_TYPE_SLIDING_WINDOW, 40969, 0, ITEM_KIND_FRAME, NULL, 0},
    {40961, OWN_REVIEW, NODE_TYPE_IMAGE, 40970, 0, 0, NULL, 0},
    {40962, OWN_REVIEW, NODE_TYPE_IMAGE, 40971, 0, 0, NULL, 0},
    {40963, OWN_REVIEW, NODE_TYPE_GROUP, 40972, 0, 0, NULL, 0},
    {40964, 40963, NODE_TYPE_TEXT, 40973, STR_LAST_MODIFIED_TITLE, KIND_OWN_TEXT, NULL, DISPLAY_FORMAT_STRING},
    {40965, 40963, NODE_TYPE_TEXT, 40974, STR_LAST_MODIFIED_TEXT, KIND_OWN_TEXT, NULL, DISPLAY_FORMAT_STRING},
    {40966, 40963, NODE_TYPE_SEPARATOR, 40975, 0, 0, NULL, 0},
    {40967, 40963, NODE_TYPE_LIST_BOX, 40976, 0, KIND_LIST, FillLastModifiedList, 106},
    {40968, OWN_REVIEW, NODE_TYPE_BUTTON, 40977, STR_CANCEL, KIND_DIALOG_BUTTON, ReturnToMainPage, DISPLAY_FORMAT_STRING},
};

#define P(Id, Property, Value) WIDGET_PROPERTY(Id, Property, Value)
#define END(Id) P(Id, 0, 0)
// Turns a place and size into properties 301 to 304. The window's 232 and 184 come from (1024 -
// 560) / 2 and (768 - 400) / 2.
#define RECT(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)

// A window of 560 x 400 in the middle of the 1024 x 768 screen; both
// dialogs share the look, their ids one apart.
#define DIALOG_PROPERTIES(First, List, Ok, Cancel)                                                                  \
  RECT(First, 232, 184, 560, 400), P(First, 306, WINDOW_BG), END(First),                                            \
      RECT(First + 1, 0, 0, 560, 4), P(First + 1, 306, ACCENT), END(First + 1),                                     \
      RECT(First + 2, 0, 396, 560, 4), P(First + 2, 306, 0xFF2A3442), END(First + 2),                                \
      RECT(First + 3, 20, 16, 520, 300), P(First + 3, 306, WINDOW_BG), END(First + 3),                              \
      RECT(First + 4, 0, 0, 520, 30), P(First + 4, 305, ACCENT), P(First + 4, 306, WINDOW_BG), P(First + 4, 310, 20),  \
      END(First + 4), RECT(First + 5, 0, 32, 520, 24), P(First + 5, 305, TEXT_DIM), P(First + 5, 306, WINDOW_BG),   \
      P(First + 5, 310, 14), END(First + 5), RECT(First + 6, 0, 62, 520, 1), P(First + 6, 305, 0xFF2A3442),         \
      END(First + 6), RECT(List, 0, 70, 520, 230), P(List, 305, TEXT_WHITE), P(List, 306, LIST_BG),                  \
      P(List, 314, ACCENT), P(List, 336, WINDOW_BUTTON_BG), P(List, 310, 14), END(List)

// ApplyWidgetProperties is given no count, so the zero row must stay last. The first button spans
// 300 to 410, which leaves a gap of 14 before the second at 424.
static WIDGET_PROPERTY_ROW mReviewProperties[] = {
    DIALOG_PROPERTIES(40970, 40977, 40978, 40979),
    RECT(40978, 300, 340, 110, 36), P(40978, 305, TEXT_WHITE), P(40978, 314, 0xFF11161E), P(40978, 306, WINDOW_BUTTON_BG),
    P(40978, 336, ACCENT), P(40978, 310, 15), END(40978),
    RECT(40979, 424, 340, 110, 36), P(40979, 305, TEXT_WHITE), P(40979, 314, 0xFF11161E), P(40979, 306, WINDOW_BUTTON_BG),
    P(40979, 336, ACCENT), P(40979, 310, 15), END(40979),
    {0, 0, {0}},
};
// The one button keeps the place that Cancel has in the review, x 424, under its own id 40977.
static WIDGET_PROPERTY_ROW mLastModifiedProperties[] = {
    DIALOG_PROPERTIES(40969, 40976, 0, 40977),
    RECT(40977, 424, 340, 110, 36), P(40977, 305, TEXT_WHITE), P(40977, 314, 0xFF11161E), P(40977, 306, WINDOW_BUTTON_BG),
    P(40977, 336, ACCENT), P(40977, 310, 15), END(40977),
    {0, 0, {0}},
};

// Owns the nodes; row 0 of the block is the dialog's root, which is why the public pointer can be
// the same address.
static GUI_NODE *mReviewBlock;
static GUI_NODE *mLastModifiedBlock;

// Returns NULL when the rows could not be built; the properties are then not applied and the
// caller shows nothing.
static GUI_NODE *BuildDialog(const SCREEN_ROW *Rows, UINTN Count, const WIDGET_PROPERTY_ROW *Properties) {
  GUI_NODE *Block = BuildScreenRows(Rows, Count);
  if (Block != NULL) {
    ApplyWidgetProperties(Block, Properties);
  }
  return Block;
}

// A list's texts are its own: freed before a new fill and with the tree.
static VOID FreeListTexts(GUI_NODE *Block, UINTN Count) {
  for (UINTN Index = 0; Block != NULL && Index < Count; Index++) {
    // The kind is tested before the cast because BuildScreenRows gives a LAYOUT_LIST_DATA to list
    // rows and a LAYOUT_ITEM_DATA to the others.
    if (GuiNodeHasItem(&Block[Index]) && Block[Index].Item->ItemKind == KIND_LIST) {
      LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Block[Index].Item->Data;
      FreeTextArray(List->Texts, List->Count);
      // Clearing both fields leaves no pointer to the freed texts in the record.
      List->Texts = NULL;
      List->Count = 0;
    }
  }
}

// Takes a dialog down from the outside in: widgets while their nodes exist, list texts while their
// records exist, then the block. Count must be the row count the block was built with. A dialog
// that is not built is left as it is.
static VOID FreeDialog(GUI_NODE **Block, UINTN Count, GUI_NODE **Root) {
  if (*Block == NULL) {
    return;
  }
  // Without this, ShownPage would go on pointing into the freed block.
  if (ShownPage == *Block) {
    ShownPage = NULL;
  }
  GuiNodeDestroyWidgets(*Block);
  FreeListTexts(*Block, Count);
  GuiNodeFreeBlock(*Block, Count);
  *Block = NULL;
  *Root = NULL;
}

VOID FreeSaveReviewDialogs(VOID) {
  FreeDialog(&mReviewBlock, ARRAY_SIZE(kReviewRows), &SaveReviewDialog);
  FreeDialog(&mLastModifiedBlock, ARRAY_SIZE(kLastModifiedRows), &LastModifiedDialog);
}

// The request in *Value: -1 asks for the texts.
static BOOLEAN IsFillRequest(VOID *Value) {
  INT32 Request = 0;
  if (Value != NULL) {
    // The bytes are copied out, so Value needs no particular type or alignment; a NULL Value is no
    // request.
    CopyMem(&Request, Value, sizeof(Request));
  }
  return Value != NULL && Request == -1;
}

// Gives the list copies of Count texts, the first selected.
static VOID TakeTexts(GUI_NODE_ITEM *Item, CHAR16 **Texts, UINTN Count) {
  LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Item->Data;
  // The list takes over the Texts array itself, so the caller must not free it afterwards. The
  // previous array is released first, or a second fill would leak it.
  FreeTextArray(List->Texts, List->Count);
  List->Texts = Texts;
  List->Count = (UINT16)Count;
  List->Selected = 0;
}

// Makes an array the list can own, with a separate allocation for each text. A count of 0 still
// allocates one slot. As the array starts zeroed, a text whose copy fails leaves a NULL slot and
// the rest are still copied.
static CHAR16 **CopyTexts(CHAR16 *const *Texts, UINTN Count) {
  CHAR16 **Copies = (CHAR16 **)DxeAllocateZeroPool((Count == 0 ? 1 : Count) * sizeof(CHAR16 *));
  for (UINTN Index = 0; Copies != NULL && Index < Count; Index++) {
    // StrSize counts bytes with the terminator: a text of two characters takes 6.
    UINTN Size = StrSize(Texts[Index]);
    Copies[Index] = (CHAR16 *)DxeAllocatePool(Size);
    if (Copies[Index] != NULL) {
      CopyMem(Copies[Index], Texts[Index], Size);
    }
  }
  return Copies;
}

// Rebuilds the change lines against EntryVariableCopy at each request, so the list shows the
// changes as they stand at that moment. Calls with another event do nothing.
VOID FillChangeList(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item == NULL || !IsFillRequest(Value)) {
    return;
  }
  BuildChangeLogFrom(EntryVariableCopy, EntryVariableCopyCount);
  // With no change the list still gets one row, the NO_CHANGES_TEXT line.
  if (ChangeLineCount == 0) {
    CHAR16 *NoChanges = (CHAR16 *)NO_CHANGES_TEXT;
    TakeTexts(Item, CopyTexts(&NoChanges, 1), 1);
  } else {
    // The lines are copied because FreeChangeLines below releases the shared ones while the list
    // goes on showing its own.
    TakeTexts(Item, CopyTexts(ChangeLines, ChangeLineCount), ChangeLineCount);
  }
  FreeChangeLines();
}

VOID FillLastModifiedList(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item == NULL || !IsFillRequest(Value)) {
    return;
  }
  UINTN Count = 0;
  CHAR16 **Lines = ReadLastModifiedLines(&Count);
  // No copy is made here: the array that was read goes straight to the list, which later frees it
  // with FreeTextArray.
  TakeTexts(Item, Lines, Count);
}

VOID ConfirmSaveWithLog(GUI_NODE_ITEM *Item, VOID *Value) {
  // The same save as the confirm box's: the main pages' own changes first,
  // then the engine's save, which the log and the favourites follow.
  KeepMainPageChanges();
  // A failed save ends here, with the main page shown again and neither of the two fields below
  // touched.
  if (EFI_ERROR(SaveSettingsWithLog())) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
    return;
  }
  ResetRequiredFlag = 1;
  CGuiApplication::GetInstance()->LeaveMain = 1;
}

// The Ok or Cancel button's item of a dialog block.
static GUI_NODE_ITEM *ButtonItem(GUI_NODE *Block, UINTN Count, UINT32 Id) {
  for (UINTN Index = 0; Index < Count; Index++) {
    // Id is compared with the node id, not the own id: 40978 finds the review's row with own id
    // 40968.
    if (Block[Index].Id == Id) {
      return Block[Index].Item;
    }
  }
  return NULL;
}

VOID OpenSaveReview(VOID) {
  // The old tree must go before the build, since the next two assignments overwrite the pointers
  // to it.
  FreeDialog(&mReviewBlock, ARRAY_SIZE(kReviewRows), &SaveReviewDialog);
  mReviewBlock = BuildDialog(kReviewRows, ARRAY_SIZE(kReviewRows), mReviewProperties);
  SaveReviewDialog = mReviewBlock;
  if (SaveReviewDialog != NULL) {
    ShowGuiPage(SaveReviewDialog, ButtonItem(mReviewBlock, ARRAY_SIZE(kReviewRows), 40978));
  }
}

VOID OpenLastModified(VOID) {
  FreeDialog(&mLastModifiedBlock, ARRAY_SIZE(kLastModifiedRows), &LastModifiedDialog);
  mLastModifiedBlock = BuildDialog(kLastModifiedRows, ARRAY_SIZE(kLastModifiedRows), mLastModifiedProperties);
  LastModifiedDialog = mLastModifiedBlock;
  if (LastModifiedDialog != NULL) {
    // The focus starts on the dialog's only button, Cancel, whose node id is 40977 in this table.
    ShowGuiPage(LastModifiedDialog, ButtonItem(mLastModifiedBlock, ARRAY_SIZE(kLastModifiedRows), 40977));
  }
}
