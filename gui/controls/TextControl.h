// The text control (node type 1001): shows a bound value, a subtitle or a
// title as one text label, sized to the text when the label fits its
// height or width, with per-state text and background colours; a click
// reports event 32.  The list row is a text control of a fixed width that a
// list box stacks; it reports through a delegate with its row index.  The
// action row (node type 1013) is a row of its own that reports event 9.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_TEXT 1001
#define GUI_NODE_TYPE_ACTION_ROW 1013
// The text size of a text control's label, before the vertical scale.
#define TEXT_CONTROL_FONT_SIZE 20

class CTextControl : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when memory
  // runs out.
  static CTextControl *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Keeps the data, shows its text (always with base 0) and sizes the
  // control to it.
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override;
  // Text and background colours by state.
  VOID UpdateVisualState() override;

  CHAR16 *Text;
  UINT16 TextLength;
  CTextLabel *Label;
  UINT16 MinimumHeight;

 protected:
  explicit CTextControl(CWidget *Parent);
  ~CTextControl() override;
};

class CListRow : public CTextControl {
 public:
  // A row of Width on Parent; NULL when memory runs out.
  static CListRow *Create(CWidget *Parent, INT32 Width);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override { Activate(); }
  // Focus without a notice (the list box handles the focus).
  VOID OnFocus() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // The delegate's Invoke with the row index.
  VOID Activate() override;
  // 62: keeps the delegate (one reference) and the index.
  virtual VOID SetDelegate(CControlDelegate *Delegate, INT32 Index);

  CControlDelegate *Delegate;
  INT32 RowIndex;

 protected:
  CListRow(CWidget *Parent, INT32 Width);
  ~CListRow() override;
};

class CActionRow : public CListRow {
 public:
  // A row of the parent widget's width with its own delegate.
  static CActionRow *Create(CWidget *Parent);

  // Tab is not consumed; select activates.
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  // Event 9 when the row reports (handler, valid context, focusable).
  VOID Report();

 protected:
  explicit CActionRow(CWidget *Parent);
};
