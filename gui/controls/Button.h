// The button (node type 1002): a push button with a text label and an
// optional icon, per-state face images or background colours, per-state
// icons and text and label colours.  Other controls make buttons for
// themselves (the date and time editors, the clock, the combo box).  A
// click, Enter while focused, or (in activate-on-focus mode) gaining the
// focus activates it; the activation reaches the event handler as event 9
// through the button's delegate.  Focus, pointer-in and pointer-out changes
// are reported too (26, 27, 28, 29).
//
// Choices fixed here:
// - Events need a handler, a valid event context and an interactive own
//   widget; event 9 also goes out without the last when fire-when-not-
//   interactive is set.  Values point at 32-bit numbers: 26 and 29 at 1, 27
//   and 28 at 0.
// - A grayed or suppressed button never activates: not by a click, not by
//   the focus, and not by Enter (a button grayed while it holds the focus
//   does not run its action).
// - The button holds itself while its handler runs, so a handler that tears
//   its page down does not leave the refresh after it on freed memory.
// - Layout modes: 0 text only, 1 icon left of the text, 2 icon right of it,
//   3 icon above it.  Icons are the state icon images (attributes 377 to
//   386), shown only in modes 1 to 3.
// - Face images show on the label holder: a whole-file image (a 16-byte
//   GUID, or a path given through SetHoverImage / SetFocusedImage with
//   another length) or an image by id; without one a state's background
//   colour shows on the own widget.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_BUTTON 1002
#define BUTTON_FONT_SIZE 20
#define BUTTON_DEFAULT_WIDTH 200
#define BUTTON_LABEL_COLOR 0xFF404040
#define BUTTON_MARKED_ALPHA 0x14000000u

#define BUTTON_MODE_TEXT 0
#define BUTTON_MODE_ICON_LEFT 1
#define BUTTON_MODE_ICON_RIGHT 2
#define BUTTON_MODE_ICON_ABOVE 3

class CButton : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CButton *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  // Enter activates (unless grayed or suppressed); other keys are the base's.
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  // The widget's mark becomes the marked flag; the look follows.
  VOID SyncWidgetState() override;
  // Invokes the delegate, then refreshes the look.
  VOID Activate() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Formats the value and lays label, holder, icon and button out by mode.
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return LabelHolder; }
  VOID UpdateVisualState() override;

  // Shows Text instead of the bound value (NULL: nothing).
  VOID SetLabelText(const CHAR16 *Text);
  // The hover or focused face: a path when Id is 0 and Length is not 16,
  // else a whole-file GUID (Id 0) or an image-file GUID with Id.
  VOID SetHoverImage(const VOID *Source, UINT32 Length, UINT16 Id);
  // The normal face, with the same arguments in the base's order.
  VOID SetNormalImage(UINT32 Length, const VOID *Source, UINT16 Id);
  VOID SetFocusedImage(const VOID *Source, UINT32 Length, UINT16 Id);
  // The delegate's work: event 29 first when hover reporting is on, then 9.
  VOID Fire();

  CHAR16 *FormattedText;
  CTextLabel *Label;
  CWidget *LabelHolder;
  CWidget *Icon;
  UINT32 LayoutMode;
  INT32 ButtonWidth;
  UINT8 ActivateOnFocus;
  UINT32 FocusedLabelBackground;
  UINT32 LabelBackground;
  UINT8 HolderAlpha;
  UINT8 FireWhenNotInteractive;
  UINT8 HoverReporting;
  CControlDelegate *Delegate;
  INT32 IconSize;
  // Whole-file faces given as paths, per state.
  UINT8 FacePath[VisualStates];

 protected:
  explicit CButton(CWidget *Parent);
  ~CButton() override;

 private:
  // Event Code with a pointer to Number, when the button reports.
  VOID Report(UINT32 Code, UINT32 Number);
  // Lays Text out by the mode (the part SetBoundData and SetLabelText
  // share).
  VOID LayOut(const CHAR16 *Text);
  BOOLEAN AnyIcon() const;
  BOOLEAN HasFace(CONTROL_VISUAL_STATE State) const;
  VOID ShowFace(CONTROL_VISUAL_STATE State);
  VOID ShowIcon(UINT32 TextRefIndex);
  VOID ApplyLabelColor(UINT32 Color);
  VOID ApplyBackground(UINT32 Color, BOOLEAN EvenZero);
};
