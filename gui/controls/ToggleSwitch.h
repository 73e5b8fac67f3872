// The toggle switch (node type 1003): a two-position switch for a checkbox
// question (display format 107), or in its second mode a choice between PWM
// and DC.  A knob shows a per-state image of the current position, with a
// label on each half ("On" and "Off", or "PWM" and "DC"; mode 0 has none).
// A click on the half that is not selected, or select, asks the handler for
// the other value (event 9 with !on); the switch itself moves only when it
// is given the new value (SetBoundData).
//
// Choices fixed here:
// - Images per state (normal, grayed, hover, focused, hover+focused) and
//   position (on, off): a whole-file image (a 16-byte GUID) first, else an
//   image of the image file with an id.  A state shows the image of the
//   switch's own position, never the other one's.
// - Events need a handler, a valid event context and an interactive own
//   widget: 9 carries a pointer to the wished value (also in the record's
//   index), 28 a pointer to 0 and 29 a pointer to 1.
// - Label texts are made once, by whichever of ApplyAttributes ("On" /
//   "Off") and SetBoundData ("ON" / "OFF") first finds them missing.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_TOGGLE 1003
#define TOGGLE_FONT_SIZE 14
#define TOGGLE_LABEL_COLOR 0xFFF2B700

// The switch's states, in the order of its whole-file image attributes.
enum TOGGLE_STATE {
  ToggleNormal = 0,
  ToggleGrayed = 1,
  ToggleHover = 2,
  ToggleFocused = 3,
  ToggleHoverFocused = 4,
  ToggleStates = 5,
};
// Entry of a state and position: 2 x state, + 1 for off.
#define TOGGLE_ENTRY(State, On) ((State) * 2 + ((On) ? 0 : 1))
#define TOGGLE_ENTRIES 10

class CToggleSwitch : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CToggleSwitch *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnXChanged() override;
  VOID OnYChanged() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  // Asks for the other position.
  VOID Activate() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // The position from the value's first byte.
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return Knob; }
  VOID UpdateVisualState() override;

  // The delegate's work: event 9 with Value.
  VOID Report(UINT32 Value);

  INT32 Mode;
  CTextLabel *FirstLabel;
  CTextLabel *SecondLabel;
  CHAR16 *FirstText;
  CHAR16 *SecondText;
  CWidget *Knob;
  EFI_GUID *WholeFile[TOGGLE_ENTRIES];
  UINT16 ImageIds[TOGGLE_ENTRIES];
  EFI_GUID *ImageFiles[TOGGLE_ENTRIES];
  UINT8 On;
  CControlDelegate *Delegate;

 protected:
  explicit CToggleSwitch(CWidget *Parent);
  ~CToggleSwitch() override;

 private:
  BOOLEAN HasImage(UINT32 Entry) const { return WholeFile[Entry] != NULL || ImageIds[Entry] != 0; }
  VOID UpdateImageFlags();
  VOID MakeTexts(const CHAR16 *OnText, const CHAR16 *OffText);
  // The whole-file image of Entry, else its image by id; FALSE when it has
  // neither.
  BOOLEAN ShowEntry(UINT32 Entry);
  VOID ApplyTextColor(UINT32 Color);
};
