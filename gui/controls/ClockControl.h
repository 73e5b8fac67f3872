// The clock control (node type 1015): the firmware's date, time and day of
// the week in three labels that refresh every 100 ms from the runtime
// services' GetTime, with a small button beside them.  A click on the
// control or its button, or select, reports an activation (event 9 without
// a value) when the control is normal and has a handler, a valid event
// context and an interactive widget.
//
// Choices fixed here:
// - A reading that GetTime refuses, or whose date or time is out of range,
//   changes nothing: the labels keep their last texts.  The weekday index is
//   kept within the seven names.
// - The date label shows "20130101" until the first refresh.
// - Each label draws one line, at its size or smaller where its text would
//   not fit its width in the typeface at hand.
// - The refresh is a callback timer of the timer service, stopped when the
//   control goes.
#pragma once

#include "Uefi.h"
#include "gui/anim/TimerService.h"
#include "gui/controls/Button.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_CLOCK 1015
#define CLOCK_INITIAL_DATE u"20130101"

class CClockControl : public CInteractiveControl, public CTimerClient {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CClockControl *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  // The activation report.
  VOID Activate() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return DateLabel != NULL ? DateLabel->GetWidget() : NULL; }
  VOID UpdateVisualState() override;
  // The refresh.
  VOID OnTimerTick() override;

  // Reads the clock: FALSE (and nothing written) when GetTime fails or the
  // reading is no real date and time.
  static BOOLEAN ReadClock(EFI_TIME *Time, UINT8 *Weekday);

  CButton *Button;
  CTextLabel *DateLabel;
  CTextLabel *TimeLabel;
  CTextLabel *WeekdayLabel;
  CHAR16 *DateText;
  CHAR16 *TimeText;
  CHAR16 *WeekdayText;
  UINT32 TimerId;
  UINT8 Weekday;

 protected:
  explicit CClockControl(CWidget *Parent);
  ~CClockControl() override;

 private:
  static VOID OnButtonEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value);
  // Replaces a label's text with a new one (the old freed); NULL keeps it.
  static VOID Show(CTextLabel *Label, CHAR16 **Held, CHAR16 *Text);
  // Each label's size after its text and width are set.
  VOID FitLabels();
};
