// The list box (node type 1004): it shows the options of an option list (value kind 202) as a
// scrolling column of list rows, at most 10 visible, moves among them by
// keys with the chosen row scrolled into view, and reports the chosen one
// (event 9 with its index), or, while a modal dialog runs, leaves the modal
// loop with the index in SelectionIndex.  Esc, or a click outside when
// asked, dismisses it (event 13).  It is also the combo box's popup
// (gui/controls/ComboBox.h) and the body of the selection-list dialog.
//
// Choices fixed here:
// - All of an option list's 16-bit count is used (256 options show 256
//   rows).  A new option list reuses the existing rows, makes the ones
//   missing and removes the surplus, so no row is left to show or report an
//   index past the new list; the row array is replaced, never leaked.
// - A third of exactly three options that is a status tag is not a row
//   (gui/controls/OptionTags.h): the rows and every key stay within the rows
//   that exist, End included.
// - Rows are made in the list content (the child host) with a class tag of
//   their own; other children there are left alone.
#pragma once

#include "Uefi.h"
#include "gui/containers/ScrollView.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/TextLabel.h"
#include "gui/layout/StackLayout.h"

#define GUI_NODE_TYPE_LIST_BOX 1004
#define LIST_BOX_VISIBLE_ROWS 10
#define LIST_BOX_ROW_INDENT 10

// While 1 (a modal dialog such as the selection list runs) a chosen row is
// not reported: its index goes to SelectionIndex, SelectionMade is set and
// the modal loop is told to leave.
extern UINT8 ModalDialogActive;
extern INT32 SelectionIndex;
extern UINT8 SelectionMade;

// The row colours (attributes 1016 to 1023): text and background of the
// states normal, focused, hover, hover+focused.
#define LIST_ROW_COLORS 8

class CListBox : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CListBox *Create(CWidget *Parent);

  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  // Rows take the clicks.
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override {}
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnXChanged() override { Arrange(); }
  VOID OnYChanged() override { Arrange(); }
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // The selection from the 16-bit index.
  VOID SetBoundData(VOID *Data) override;
  // Builds the rows of an option list.
  VOID SetValueRecord(VOID *Record) override;
  CWidget *GetChildHost() override { return ListContent; }

  // A list colour attribute (1010 to 1023); FALSE for other ids.
  BOOLEAN ApplyColorAttribute(const ATTRIBUTE_RECORD *Record);
  // A row's delegate reports the chosen index here.
  VOID RowActivated(INT32 Index);
  // 1 when the third of exactly three options is a status tag.
  UINT32 HiddenRows() const;
  VOID FocusRow(INT32 Row);

  INT16 Selected;
  INT16 FocusedRow;
  INT16 VisibleRows;
  UINT32 RowCount;
  CWidget *ListContent;
  CScrollView *View;
  CStackLayout *Layout;
  CListRow **Rows;
  UINT32 RowColors[LIST_ROW_COLORS];
  UINT8 CloseOnOutsideClick;

 protected:
  explicit CListBox(CWidget *Parent);
  ~CListBox() override;

 private:
  VOID Arrange();
  VOID StyleRow(CListRow *Row);
  VOID ShowOption(CListRow *Row, const struct VALUE_OPTION_ITEM *Item);
  // Scrolls Row into view by its near (1) or far (2) edge when it is out.
  VOID Reveal(INT32 Row, INT32 Mode);
  BOOLEAN RowAboveView(INT32 Row) const;
  BOOLEAN RowBelowView(INT32 Row) const;
  VOID MoveTo(INT32 Row, INT32 Mode);
  VOID StepSelection(BOOLEAN Forward);
};
