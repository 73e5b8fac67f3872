// The combo box (node type 1008): the option field of a one-of question.
// It shows the current option's text in a label with a drop button and
// opens a list box (gui/controls/ListBox.h) below itself, or above itself
// near the bottom of its page, to choose another; the choice closes it and
// goes to the combo box's handler.  GuiInputIdle is 0 while it is open.
//
// Choices fixed here:
// - The option list and the bound data are shared with the popup list,
//   which owns them; the combo box never frees them.
// - Three options whose third is a status tag of mode 2 make a read-only
//   coloured status display: the tag's text in its colour, without button,
//   shadow or border, and a list of two rows.  An option with a colour tag
//   shows its characters in its colours.
// - The list opens above the combo box only when the page around it (the
//   second ancestor with a control) would cut it below; without such a page
//   it opens below.
#pragma once

#include "Uefi.h"
#include "gui/controls/Button.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_COMBO_BOX 1008

class CComboBox : public CInteractiveControl {
 public:
  static CComboBox *Create(CWidget *Parent);

  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID OnNotify(UINT32 Code) override {}
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetDisplayFormat(UINT32 Format) override;
  VOID SetValueKind(UINT32 Kind) override;
  // The popup list takes the data and the record (and owns them).
  VOID SetBoundData(VOID *Data) override;
  VOID SetValueRecord(VOID *Record) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return Label != NULL ? Label->GetWidget() : NULL; }
  VOID UpdateVisualState() override;

  VOID OpenPopup();
  VOID ClosePopup();
  static VOID OnComboButtonEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value);
  static VOID OnComboListEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value);

  CTextLabel *Label;
  CButton *Button;
  CListBox *Popup;
  CHAR16 *ShownText;
  UINT8 Open;
  UINT8 Status;
  UINT32 SavedTextColors[4];  // normal, focused, grayed, hover
  UINT8 FlipUp;

 protected:
  explicit CComboBox(CWidget *Parent);
  ~CComboBox() override;

 private:
  VOID SetFrame(BOOLEAN On);
  VOID Layout();
  // The widget OpenPopup brought to the front.
  CWidget *Raised_;
};
