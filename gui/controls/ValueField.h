// The value field (node type 1022): a prompt-and-value row that shows its
// bound value as text in a label, optionally beside a state icon, with a
// small marker image at its right end while hovered.  Keys and clicks send
// event 9 with a value that tells what was asked for: 0 (the marker
// clicked, or Delete) or 3 (activation, the third button, or F4).
//
// Choices fixed here:
// - Event values are pointers to a 32-bit number; events go out only when
//   the field reports (a handler, a valid context, a focusable widget), and
//   nothing reacts while it is grayed or suppressed.
// - Looks by state in the toolkit's order (grayed, hover with focus, hover,
//   focus or the widget's mark, normal): the widget's face image or
//   background, the label's text and background colours, the holder's alpha
//   and the icon; the marker shows only while hovered, and only with both
//   marker ids.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_VALUE_FIELD 1022
#define VALUE_FIELD_MODE_TEXT 0
#define VALUE_FIELD_MODE_ICON_TEXT 1
#define VALUE_FIELD_MODE_TEXT_ICON 2
#define VALUE_FIELD_LABEL_WIDTH 200
#define VALUE_FIELD_MARKER_SIZE 10
#define VALUE_FIELD_MARK_ALPHA 0x14
#define VALUE_FIELD_MARK_HOLDER_ALPHA 100
// Event values.
#define VALUE_FIELD_CLEAR 0
#define VALUE_FIELD_EDIT 3

class CValueField;

// The field's activation delegate: Invoke sends event 9 with value 3.
class CValueFieldDelegate final : public CControlDelegate {
 public:
  explicit CValueFieldDelegate(CValueField *Field);
  VOID Invoke(INT32 Value) override;
};

class CValueField : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CValueField *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID SyncWidgetState() override;
  VOID Activate() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return Holder; }
  VOID UpdateVisualState() override;
  // Event 9 with Value when the field reports.
  VOID Report(UINT32 Value);

  CHAR16 *Text;
  CTextLabel *Label;
  CWidget *Holder;
  CWidget *Icon;
  CWidget *Marker;
  INT32 LayoutMode;
  INT32 LabelWidth;
  UINT8 KeptByte;
  UINT32 FocusedLabelBackground;
  UINT32 OtherLabelBackground;
  UINT16 HolderAlpha;
  UINT16 MarkerId;
  UINT16 MarkerHoverId;
  UINT8 MarkerPresent;
  UINT8 MarkerHovered;
  CValueFieldDelegate *Delegate;

 protected:
  explicit CValueField(CWidget *Parent);
  ~CValueField() override;

 private:
  BOOLEAN Inactive() const;
  BOOLEAN InMarkerArea(INT32 X, INT32 Y);
  BOOLEAN OverMarker(INT32 X, INT32 Y);
  BOOLEAN HasStateIcon() const;
};
