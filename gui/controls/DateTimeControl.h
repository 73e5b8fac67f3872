// The date control (node type 1010) and the time control (node type 1011):
// an EFI_TIME shown as one line of text (display format 108 or 109) that,
// on select, opens an editor in place: three fields with an up and a down
// spin button each, and the buttons "Set" and "Cancel".  "Set" writes the
// fields into the bound record and reports it (event 9 with the record);
// "Cancel" reports event 9 without a value.  Events 23 with 3001 and 3002
// mark the editor opening and closing.
//
// Choices fixed here:
// - Date fields are day, month, year (the text shows month/day/year); time
//   fields hour, minute, second.  Months wrap 12 <-> 1, years 2100 -> 1990
//   upwards and 1990 -> 2100 downwards (only at those values); hours wrap at
//   23, minutes and seconds at 59.
// - The editor always holds a real date and time: the fields taken from the
//   record are brought into range, the day wraps at its month's last day and
//   follows a change of the month or the year down to that day, and
//   February has 29 days only in Gregorian leap years (not in 2100).  Set
//   never hands an invalid date on.
// - While open, the three field labels stand in the focus order after the
//   control; keys move among them (wrapping) and step them.  A release
//   outside the control closes the editor without writing.
// - The control forgets its value record without freeing it.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/controls/Button.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"
#include "gui/layout/FlowLayout.h"

#define GUI_NODE_TYPE_DATE 1010
#define GUI_NODE_TYPE_TIME 1011
#define DATE_TIME_EDITOR_OPENED 3001
#define DATE_TIME_EDITOR_CLOSED 3002
#define DATE_YEAR_FIRST 1990
#define DATE_YEAR_LAST 2100
// Up, down, Set and Cancel, each normal, hover and focused.
#define DATE_TIME_IMAGES 12

enum DATE_TIME_KIND { DateTimeDate = 0, DateTimeTime = 1 };

// The days of a month of a year (Gregorian); 0 for a month outside 1-12.
UINT8 DaysInMonth(UINT16 Year, UINT8 Month);

class CDateTimeControl : public CInteractiveControl {
 public:
  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override {}
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override {}
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override {}
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Shows the record (an EFI_TIME) as text.
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;
  // Forgets the previous record (it is not the control's), keeps the new.
  VOID SetValueRecord(VOID *Record) override;
  CWidget *GetChildHost() override { return ValueText != NULL ? ValueText->GetWidget() : NULL; }
  VOID UpdateVisualState() override;

  VOID OpenEditor();
  VOID CloseEditor();
  // Field 0 to 2 one step up or down, in range.
  VOID StepField(UINT32 Field, BOOLEAN Up);
  // The fields into the record, reported, and the editor closed.
  VOID SetChosen();
  VOID CancelChosen();

  DATE_TIME_KIND Kind;
  CTextLabel *ValueText;
  CHAR16 *ValueTextBuffer;
  UINT8 EditorOpen;
  CWidget *Editor;
  CFlowLayout *EditorLayout;
  INT32 LastEditorHeight;
  CButton *UpButtons[3];
  CButton *DownButtons[3];
  CButton *SetButton;
  CButton *CancelButton;
  CTextLabel *FieldLabels[3];
  CHAR16 *FieldTexts[3];
  INT32 Edited[3];
  CWidget *FocusList[3];
  CHAR16 *SetText;
  CHAR16 *CancelText;
  EFI_GUID *ImageSources[DATE_TIME_IMAGES];
  UINT16 ImageIds[DATE_TIME_IMAGES];
  INT32 ValueTextWidthAdjust;

 protected:
  CDateTimeControl(CWidget *Parent, DATE_TIME_KIND Kind);
  ~CDateTimeControl() override;

 private:
  CButton *MakeButton(CWidget *Parent, CONTROL_EVENT_HANDLER Handler);
  CButton *ImageButton(UINT32 Image) const;
  VOID ApplyImage(UINT32 Image);
  VOID ShowField(UINT32 Field);
  // Field's label marked (the focused colour) or not (the normal colour).
  VOID MarkField(UINT32 Field, BOOLEAN Marked);
  INT32 FieldOf(const CWidget *Widget) const;
  // Keeps the date real: the day within its month.
  VOID ClampDay();
  static VOID RunHeightChanged(VOID *Self);
  CObserverSet Observers_;
};

class CDateControl : public CDateTimeControl {
 public:
  static CDateControl *Create(CWidget *Parent);

 protected:
  explicit CDateControl(CWidget *Parent) : CDateTimeControl(Parent, DateTimeDate) {}
};

class CTimeControl : public CDateTimeControl {
 public:
  static CTimeControl *Create(CWidget *Parent);

 protected:
  explicit CTimeControl(CWidget *Parent) : CDateTimeControl(Parent, DateTimeTime) {}
};
