// The progress bar.
#include "gui/controls/ProgressBar.h"

#include "gui/widget/Widget.h"

UINT32 ProgressBarWidth(INT32 Width, UINT32 Value, UINT32 Maximum) {
  UINT64 Percent = (UINT64)Value * 100 / (Maximum != 0 ? Maximum : 100);
  if (Percent > 100) {
    Percent = 100;
  }
  UINT64 Track = Width > 2 ? (UINT64)(Width - 2) : 0;
  return (UINT32)(Track * Percent / 100);
}

CProgressBar::CProgressBar(CWidget *Parent)
    : CInteractiveControl(Parent), Bar(NULL), Maximum(0), RangeMinimum(0), RangeMaximum(0) {
  if (ContentWidget == NULL) {
    return;
  }
  Bar = CWidget::Create(ContentWidget);
  if (Bar != NULL) {
    Bar->SetX(1);
    Bar->SetY(1);
    Bar->SetWidth(2);
    Bar->SetVisible(TRUE);
  }
  GetWidget()->SetBackgroundColor(0xFFFFFFFF);
}

CProgressBar *CProgressBar::Create(CWidget *Parent) {
  CProgressBar *Progress = new (RtlNoThrow) CProgressBar(Parent);
  if (Progress != NULL && Progress->GetWidget() == NULL) {
    delete Progress;
    return NULL;
  }
  return Progress;
}

VOID CProgressBar::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (Bar != NULL && ContentWidget != NULL) {
    Bar->SetWidth(ContentWidget->GetWidth() - 1);
  }
}

VOID CProgressBar::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (Bar != NULL && ContentWidget != NULL) {
    Bar->SetHeight(ContentWidget->GetHeight() - 2);
  }
}

VOID CProgressBar::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (Bar != NULL && BackgroundColors[VisualNormal] != 0) {
    Bar->SetBackgroundColor(BackgroundColors[VisualNormal]);
  }
}

VOID CProgressBar::SetBoundData(VOID *Data) { SetValue(Data, Maximum); }

// Every new value paints the bar orange again.
VOID CProgressBar::SetValue(VOID *Data, UINT32 NewMaximum) {
  CInteractiveControl::SetBoundData(Data);
  Maximum = NewMaximum;
  if (BoundData == NULL || Bar == NULL) {
    return;
  }
  Bar->SetVisible(TRUE);
  Bar->SetWidth((INT32)ProgressBarWidth(GetWidget()->GetWidth(), *(const UINT32 *)BoundData, Maximum));
  Bar->SetBackgroundColor(PROGRESS_BAR_COLOR);
}

VOID CProgressBar::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (State == CONTROL_STATE_SUPPRESSED) {
    GetWidget()->SetVisible(FALSE);
  } else if (State == CONTROL_STATE_GRAYED && Bar != NULL && BackgroundColors[VisualGrayed] != 0) {
    Bar->SetBackgroundColor(BackgroundColors[VisualGrayed]);
  }
}
