// The chart control (node type 1009): a round dial.  It paints a scale of
// tick marks and numbers (the values 0 to 900) on an arc between a start and
// an end angle into its own widget, turns two needle images to the angle of
// the bound 16-bit value, and shows the value as text near the centre.  It
// sends no events.
//
// Choices fixed here:
// - Angles are degrees, clockwise from the top of the dial, as the canvas
//   turns; a value v points the needles at start + 90 + (end - start) x v /
//   900, truncated.  The needles turn about (100, 100).
// - The scale is a plan of marks (DialScale: a major tick every 30 degrees
//   with its number, a minor tick every 6) that DrawContent then draws; a
//   full circle has no number on its last tick.  A dial whose end does not
//   lie after its start has no scale (its value step would be infinite), and
//   a plan never holds more marks than one turn.
// - The value text uses the value record's display base for the signed
//   formats; the value is widened to 64 bits before it is formatted, so no
//   format reads past the 16-bit value.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_CHART 1009
#define DIAL_VALUE_RANGE 900
#define DIAL_NEEDLE_PIVOT 100
// One turn of minor steps of 6 degrees, and the closing tick.
#define DIAL_MAX_MARKS 61

struct DIAL_MARK {
  float Angle;     // degrees from the start angle
  UINT8 Major;
  INT32 Number;    // the number drawn at a major tick; -1: none
};

class CChartControl : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CChartControl *Create(CWidget *Parent);

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Turns the needles to the 16-bit value and shows it.
  VOID SetBoundData(VOID *Data) override;
  VOID SetValueRecord(VOID *Record) override;
  CWidget *GetChildHost() override { return GetWidget(); }

  // The needles' rotation for a value.
  INT32 NeedleAngle(UINT16 Value) const;
  // The scale's marks in drawing order; the count written (0 without a
  // scale).
  UINT32 DialScale(DIAL_MARK *Marks, UINT32 Capacity) const;

  CWidget *Needle;
  CWidget *SecondNeedle;
  CTextLabel *ValueLabel;
  EFI_GUID *DialImage;
  EFI_GUID *NeedleImage;
  EFI_GUID *SecondNeedleImage;
  CONTROL_IMAGE_REF IdEntries[3];  // dial, needle, second needle
  INT32 StartAngleValue;
  INT32 EndAngleValue;
  INT32 MajorTickWidth, MajorTickLength;
  INT32 MinorTickWidth, MinorTickLength;
  INT32 UnitTextLength;
  UINT8 NumericBase;
  INT32 UnitTextSize, NumberTextSize;
  UINT32 MajorTickColor, MinorTickColor, NumberColor, UnitTextColor;
  float StartAngle, EndAngle;
  float MajorStep, MinorStep;
  float TickRadius;
  const CHAR16 *UnitText;

 protected:
  explicit CChartControl(CWidget *Parent);
  ~CChartControl() override;

 private:
  CWidget *EntryWidget(UINT32 Entry);
  VOID TakeBase();
};
