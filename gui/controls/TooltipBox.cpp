// The tooltip box.
#include "gui/controls/TooltipBox.h"

#include "engine/rtl/Rtl.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

CTooltipBox::CTooltipBox(CWidget *Parent) : CControl(Parent), Label(NULL), Text(NULL) {
  CWidget *Box = GetWidget();
  if (Box == NULL) {
    return;
  }
  Box->SetFitHeight(TRUE);
  // Sized before the label exists: the label keeps its own width of 300
  // until a text sizes the box around it.
  Box->SetWidth(100);
  Box->SetHeight(100);
  Label = CTextLabel::Create(Box);
  if (Label != NULL) {
    // The widget tree holds the label.
    Label->Release();
    Label->FontSize = (INT32)(ScreenScaleY * (float)TOOLTIP_FONT_SIZE);
    Label->VerticalAlign = 1;
    CWidget *LabelWidget = Label->GetWidget();
    LabelWidget->SetForegroundColor(0xFF000000);
    LabelWidget->SetFitHeight(TRUE);
    LabelWidget->SetWidth(TOOLTIP_LABEL_WIDTH);
    LabelWidget->SetX(TOOLTIP_MARGIN);
    LabelWidget->SetY(TOOLTIP_MARGIN);
  }
  Box->SetBackgroundColor(0xFFFFFFFF);
  Box->SetVisible(FALSE);
}

CTooltipBox::~CTooltipBox() { DxeFreePool(Text); }

CTooltipBox *CTooltipBox::Create(CWidget *Parent) {
  CTooltipBox *Box = new (RtlNoThrow) CTooltipBox(Parent);
  // Without a label the box shows nothing but stays a control of the tree.
  if (Box != NULL && Box->GetWidget() == NULL) {
    delete Box;
    return NULL;
  }
  return Box;
}

VOID CTooltipBox::SetText(const CHAR16 *NewText) {
  if (Label == NULL) {
    return;
  }
  UINTN Size = NewText != NULL ? StrSize(NewText) : sizeof(CHAR16);
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(Size);
  if (Copy == NULL) {
    return;
  }
  CopyMem(Copy, NewText != NULL ? NewText : u"", Size);
  DxeFreePool(Text);
  Text = Copy;
  Label->SetText(Text);
  CWidget *LabelWidget = Label->GetWidget();
  GetWidget()->SetWidth(LabelWidget->GetWidth() + 2 * TOOLTIP_MARGIN);
  GetWidget()->SetHeight(LabelWidget->GetHeight() + 2 * TOOLTIP_MARGIN);
  LabelWidget->Repaint();
}

VOID CTooltipBox::OnXChanged() {
  if (Label != NULL) {
    Label->GetWidget()->SetX(TOOLTIP_MARGIN);
  }
}

VOID CTooltipBox::OnYChanged() {
  if (Label != NULL) {
    Label->GetWidget()->SetY(TOOLTIP_MARGIN);
  }
}

VOID CTooltipBox::OnWidthChanged() {
  if (Label != NULL && GetWidget() != NULL) {
    Label->GetWidget()->SetWidth(GetWidget()->GetWidth() - 2 * TOOLTIP_MARGIN);
  }
}
