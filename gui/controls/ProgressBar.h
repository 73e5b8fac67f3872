// The progress bar (node type 1012): a white box in which an orange bar
// shows a value as a share of a maximum (0 is taken as 100).  The share is
// computed in 64 bits and held to 100 %, so a value above the maximum
// fills the bar and no more.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_PROGRESS 1012
#define PROGRESS_BAR_COLOR 0xFFF08040

// The bar's width for a box Width wide: (Width - 2) x percent / 100, with
// percent = Value x 100 / Maximum (Maximum 0 is 100) held to 100.
UINT32 ProgressBarWidth(INT32 Width, UINT32 Value, UINT32 Maximum);

class CProgressBar : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CProgressBar *Create(CWidget *Parent);

  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Data points at a 32-bit value (the control keeps it); the bar shows it
  // against Maximum.
  VOID SetBoundData(VOID *Data) override;
  VOID SetValue(VOID *Data, UINT32 Maximum);
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return GetWidget(); }

  CWidget *Bar;
  UINT32 Maximum;
  INT64 RangeMinimum, RangeMaximum;  // kept from a numeric record, not used

 protected:
  explicit CProgressBar(CWidget *Parent);
};
