// The text control, the list row and the action row.
#include "gui/controls/TextControl.h"

#include "engine/post/PostKeys.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"

namespace {

// The action row's delegate: its Invoke reports the row.
class CActionRowDelegate final : public CControlDelegate {
 public:
  explicit CActionRowDelegate(CActionRow *Row) : CControlDelegate(Row) {}
  VOID Invoke(INT32 Value) override { ((CActionRow *)Control)->Report(); }
};

}  // namespace

// ---- Text control --------------------------------------------------------------

CTextControl::CTextControl(CWidget *Parent)
    : CInteractiveControl(Parent), Text(NULL), TextLength(0), Label(NULL), MinimumHeight(0) {
  if (ContentWidget == NULL) {
    return;
  }
  Label = CTextLabel::Create(ContentWidget);
  if (Label == NULL) {
    return;
  }
  // The widget tree owns the label.
  Label->Release();
  Label->FontSize = (INT32)((float)TEXT_CONTROL_FONT_SIZE * ScreenScaleY);
  Label->HorizontalAlign = TEXT_ALIGN_LEFT;
  CWidget *LabelWidget = Label->GetWidget();
  LabelWidget->SetFitHeight(TRUE);
  LabelWidget->SetWidth(300);
  LabelWidget->SetForegroundColor(0xFF404040);
}

CTextControl *CTextControl::Create(CWidget *Parent) {
  CTextControl *Control = new (RtlNoThrow) CTextControl(Parent);
  // Without a widget nothing holds the control; without a label it shows no
  // text but stays a control of the tree.
  if (Control != NULL && Control->GetWidget() == NULL) {
    delete Control;
    return NULL;
  }
  return Control;
}

CTextControl::~CTextControl() { FreeBuffer((VOID **)&Text); }

CWidget *CTextControl::GetChildHost() { return Label != NULL ? Label->GetWidget() : NULL; }

VOID CTextControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    switch (Record->Id) {
      case 312:
        Label->VerticalAlign = (INT32)AttributeValue(Record, 1);
        LabelWidget->Repaint();
        break;
      case 328:
        Label->HorizontalAlign = (INT32)AttributeValue(Record, 1);
        LabelWidget->Repaint();
        break;
      case 402:
        MinimumHeight = (UINT16)AttributeValue(Record, 2);
        break;
      default:
        break;
    }
  }
  if (FontSize != 0) {
    Label->FontSize = FontSize;
  }
  if (FontName != NULL) {
    Label->FamilyName = FontName;
  }
  if (BackgroundColors[VisualNormal] != 0) {
    LabelWidget->SetBackgroundColor(BackgroundColors[VisualNormal]);
  } else {
    BackgroundColors[VisualNormal] = Own->GetBackgroundColor();
  }
  LabelWidget->SetFitHeight(Own->GetFitHeight());
  LabelWidget->SetFitWidth(Own->GetFitWidth());
  if (!LabelWidget->GetFitHeight()) {
    MinimumHeight = (UINT16)Own->GetHeight();
  }
}

/**
  Shows the bound value's text on the label (a failed format keeps the old
  text) and, while the label fits its height or width, sizes the control to
  it: an empty text takes no room, otherwise the label plus twice the inset
  and at least the minimum height.
**/
VOID CTextControl::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  if (Data != NULL) {
    CHAR16 *NewText = NULL;
    ValueToText(Data, &NewText, DisplayFormat, NUMERIC_BASE_SIGNED);
    if (NewText != NULL) {
      CHAR16 *Old = Text;
      Text = NewText;
      TextLength = (UINT16)StrLen(NewText);
      if (TextLength != 0 && MinimumHeight != 0) {
        if (!LabelWidget->GetFitHeight()) {
          LabelWidget->SetHeight(MinimumHeight);
        }
        Own->SetHeight(MinimumHeight);
      }
      Label->SetText(Text);
      if (Old != NULL) {
        DxeFreePool(Old);
      }
    }
  }
  if (LabelWidget->GetFitHeight()) {
    INT32 Height = LabelWidget->GetHeight() + 2 * ContentInsetY;
    Own->SetHeight(TextLength == 0 ? 0 : Height > MinimumHeight ? Height : MinimumHeight);
  }
  if (LabelWidget->GetFitWidth()) {
    Own->SetWidth(TextLength == 0 ? 0 : LabelWidget->GetWidth() + 2 * ContentInsetX);
  }
}

VOID CTextControl::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitWidth()) {
    Label->GetWidget()->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CTextControl::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitHeight()) {
    Label->GetWidget()->SetHeight(ContentWidget->GetHeight());
  }
}

/**
  The text colour (the label's foreground) and the own widget's background of
  the first rule that holds: grayed, hover with focus, hover, focus, normal.
  A colour of 0 keeps the current one, except the normal background, which is
  applied even when it is 0.
**/
VOID CTextControl::UpdateVisualState() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  CONTROL_VISUAL_STATE State = CurrentVisualState();
  CWidget *LabelWidget = Label->GetWidget();
  UINT32 TextColor = TextColors[State];
  if (TextColor != 0 && TextColor != LabelWidget->GetForegroundColor()) {
    LabelWidget->SetForegroundColor(TextColor);
  }
  UINT32 Background = BackgroundColors[State];
  if ((Background != 0 || State == VisualNormal) && Background != Own->GetBackgroundColor()) {
    Own->SetBackgroundColor(Background);
  }
}

VOID CTextControl::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive()) {
    return;
  }
  UpdateVisualState();
  SendEvent(CONTROL_EVENT_TEXT_CLICKED, 0, NULL);
}

VOID CTextControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowHover(X, Y, Flags, Hit); }

VOID CTextControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowLeave(X, Y, Flags, Hit); }

VOID CTextControl::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CTextControl::OnBlur() {
  CInteractiveControl::OnBlur();
  UpdateVisualState();
}

VOID CTextControl::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (State != CONTROL_STATE_SUPPRESSED) {
    if (GetWidget() != NULL) {
      GetWidget()->SetVisible(TRUE);
    }
    UpdateVisualState();
  }
}

// ---- List row ------------------------------------------------------------------------

CListRow::CListRow(CWidget *Parent, INT32 Width) : CTextControl(Parent), Delegate(NULL), RowIndex(0) {
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  Own->SetX(0);
  Own->SetY(0);
  Own->SetWidth(Width);
  Own->SetHeight(0);
  ContentWidget->SetMarginX(0);
  ContentWidget->SetMarginY(0);
  Label->RightInset = 10;
  Label->WordWrap = 0;
  Label->GetWidget()->SetForegroundColor(0xFFFFFFFF);
  Own->SetDrawsContent(FALSE);
  Own->SetPointerTarget(TRUE);
  Own->SetInteractive(TRUE);
}

CListRow *CListRow::Create(CWidget *Parent, INT32 Width) {
  CListRow *Row = new (RtlNoThrow) CListRow(Parent, Width);
  if (Row != NULL && Row->GetWidget() == NULL) {
    delete Row;
    return NULL;
  }
  return Row;
}

CListRow::~CListRow() {
  if (Delegate != NULL) {
    Delegate->Release();
  }
}

VOID CListRow::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CTextControl::ApplyAttributes(List);
  if (Label == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  LabelWidget->SetFitHeight(TRUE);
  CWidget *Parent = GetWidget() != NULL ? GetWidget()->GetParent() : NULL;
  if (Parent != NULL) {
    LabelWidget->SetWidth(Parent->GetWidth());
  }
}

VOID CListRow::OnFocus() {
  Focus = 1;
  UpdateVisualState();
}

VOID CListRow::Activate() {
  if (Delegate != NULL) {
    Delegate->Invoke(RowIndex);
  }
}

VOID CListRow::SetDelegate(CControlDelegate *NewDelegate, INT32 Index) {
  if (NewDelegate != NULL) {
    NewDelegate->AddRef();
  }
  if (Delegate != NULL) {
    Delegate->Release();
  }
  Delegate = NewDelegate;
  RowIndex = Index;
}

// ---- Action row -----------------------------------------------------------------------

CActionRow::CActionRow(CWidget *Parent) : CListRow(Parent, Parent != NULL ? Parent->GetWidth() : 0) {
  CActionRowDelegate *Own = new (RtlNoThrow) CActionRowDelegate(this);
  // The row keeps the delegate's first reference.
  Delegate = Own;
  RowIndex = 0;
}

CActionRow *CActionRow::Create(CWidget *Parent) {
  CActionRow *Row = new (RtlNoThrow) CActionRow(Parent);
  if (Row != NULL && Row->GetWidget() == NULL) {
    delete Row;
    return NULL;
  }
  return Row;
}

VOID CActionRow::Report() {
  if (CanReport()) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  }
}

BOOLEAN CActionRow::OnKey(UINT32 Action) {
  if (Action == NavNext) {
    return FALSE;
  }
  if (Action == NavSelect) {
    Activate();
    return TRUE;
  }
  return CTextControl::OnKey(Action);
}

VOID CActionRow::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}
