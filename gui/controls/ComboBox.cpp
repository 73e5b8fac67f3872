// The combo box: its label, drop button and popup list, opening and closing,
// the tags of the shown option and the look.
#include "gui/controls/ComboBox.h"

#include "engine/post/PostKeys.h"
#include "gui/app/Application.h"
#include "gui/controls/OptionTags.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Layout.h"
#include "gui/widget/Widget.h"

namespace {

// The first ancestor of Widget that has a control, or NULL.
CWidget *ControlAncestor(CWidget *Widget) {
  for (CWidget *Node = Widget != NULL ? Widget->GetParent() : NULL; Node != NULL; Node = Node->GetParent()) {
    if (Node->GetControl() != NULL) {
      return Node;
    }
  }
  return NULL;
}

CComboBox *ComboOf(UINT64 Context) { return (CComboBox *)(UINTN)Context; }

}  // namespace

CComboBox::CComboBox(CWidget *Parent)
    : CInteractiveControl(Parent),
      Label(NULL),
      Button(NULL),
      Popup(NULL),
      ShownText(NULL),
      Open(0),
      Status(0),
      SavedTextColors{},
      FlipUp(1),
      Raised_(NULL) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  ContentWidget->SetClip(FALSE);
  BorderColor = 0xFFFFFFFF;
  Own->SetFrameShadow(TRUE);
  Own->SetFrameBorder(TRUE);
  Own->SetFrameFill(TRUE);
  Label = CTextLabel::Create(ContentWidget);
  if (Label != NULL) {
    // The widget tree owns the label.
    Label->Release();
    Label->FontSize = (INT32)(20.0f * ScreenScaleY);
    Label->HorizontalAlign = TEXT_ALIGN_CENTER;
    Label->MultiLine = 0;
    Label->WordWrap = 0;
    Label->GetWidget()->SetFitHeight(TRUE);
    Label->GetWidget()->SetWidth(300);
    Label->GetWidget()->SetForegroundColor(0xFF404040);
  }
  // The combo box keeps one reference of its button and its list.
  Button = CButton::Create(ContentWidget);
  if (Button != NULL) {
    Button->SetEventContext((UINT64)(UINTN)this);
    Button->SetEventHandler(OnComboButtonEvent);
  }
  Popup = CListBox::Create(Own);
  if (Popup != NULL) {
    Popup->SetEventContext((UINT64)(UINTN)this);
    Popup->SetEventHandler(OnComboListEvent);
    CWidget *List = Popup->GetWidget();
    List->SendToBack();
    List->SetVisible(FALSE);
    List->SetInteractive(FALSE);
    List->SetPointerTarget(FALSE);
    List->SetHeight(0);
  }
}

CComboBox *CComboBox::Create(CWidget *Parent) {
  CComboBox *Combo = new (RtlNoThrow) CComboBox(Parent);
  if (Combo != NULL && Combo->GetWidget() == NULL) {
    delete Combo;
    return NULL;
  }
  return Combo;
}

// The widget tree holds the button's and the list's widgets; the combo box
// gives up its own references.  A popup still open gives the input back.
CComboBox::~CComboBox() {
  if (Open != 0) {
    GuiInputIdle = 1;
  }
  FreeBuffer((VOID **)&ShownText);
  if (Button != NULL) Button->Release();
  if (Popup != NULL) Popup->Release();
}

// ---- Shared data --------------------------------------------------------------------------------

VOID CComboBox::SetDisplayFormat(UINT32 Format) {
  DisplayFormat = Format;
  if (Popup != NULL) Popup->SetDisplayFormat(Format);
}

VOID CComboBox::SetValueKind(UINT32 Kind) {
  ValueKind = Kind;
  if (Popup != NULL) Popup->SetValueKind(Kind);
}

VOID CComboBox::SetValueRecord(VOID *Record) {
  if (Popup != NULL) Popup->SetValueRecord(Record);
}

/**
  Gives the value to the popup list and shows the chosen option: its text
  (or the list's current text), a status tag's text in its colour without
  button and frame, or a colour tag's characters in its colours.
**/
VOID CComboBox::SetBoundData(VOID *Data) {
  if (Popup == NULL || Label == NULL) {
    return;
  }
  Popup->SetBoundData(Data);
  UINT16 Index = 0;
  if (Data != NULL && DisplayFormat == DISPLAY_FORMAT_TEXT) {
    CopyMem(&Index, Data, sizeof(Index));
  }
  const VALUE_OPTION_LIST *List = (const VALUE_OPTION_LIST *)Popup->ValueRecord;
  if (List == NULL || List->Kind != VALUE_KIND_OPTION_LIST || List->Items == NULL || Index >= List->Count) {
    return;
  }
  const VALUE_OPTION_ITEM *Items = (const VALUE_OPTION_ITEM *)List->Items;
  if (Items[Index].Text == NULL) {
    return;
  }
  CHAR16 *Text = NULL;
  ValueToText(List->CurrentText != NULL ? List->CurrentText : Items[Index].Text, &Text, DisplayFormat, 0);
  OPTION_STATUS_TAG StatusTag;
  OPTION_COLOR_TAG ColorTag;
  if (DisplayFormat == DISPLAY_FORMAT_TEXT && List->Count == 3) {
    if (ParseStatusTag(Items[2].Text, &StatusTag) && StatusTag.Mode == 2) {
      Status = 1;
      if (Text != NULL) DxeFreePool(Text);
      Text = CopyTagText(StatusTag.Text, StatusTag.Length);
      TextColors[VisualNormal] = TextColors[VisualFocused] = TextColors[VisualHover] = StatusTag.Color;
      SetFrame(FALSE);
      if (Button != NULL) Button->GetWidget()->SetVisible(FALSE);
    } else {
      Status = 0;
      TextColors[VisualNormal] = SavedTextColors[0];
      TextColors[VisualFocused] = SavedTextColors[1];
      TextColors[VisualGrayed] = SavedTextColors[2];
      TextColors[VisualHover] = SavedTextColors[3];
      SetFrame(TRUE);
      if (Button != NULL) Button->GetWidget()->SetVisible(TRUE);
    }
  } else if (ParseColorTag(Items[Index].Text, &ColorTag)) {
    if (Text != NULL) DxeFreePool(Text);
    Text = CopyTagText(ColorTag.Text, ColorTag.Length);
    TextColors[VisualNormal] = TextColors[VisualFocused] = TextColors[VisualHover] =
        TextColors[VisualHoverFocused] = ColorTag.TextColor;
    FillColors[VisualNormal] = FillColors[VisualFocused] = FillColors[VisualHoverFocused] = ColorTag.Background;
  }
  FreeBuffer((VOID **)&ShownText);
  ShownText = Text;
  if (ShownText != NULL && ShownText[0] != 0) {
    Label->SetText(ShownText);
  }
  UpdateVisualState();
}

VOID CComboBox::SetFrame(BOOLEAN On) {
  CWidget *Own = GetWidget();
  Own->SetFrameShadow(On);
  Own->SetFrameBorder(On);
  Own->Repaint();
}

// ---- Attributes and layout ----------------------------------------------------------------------

VOID CComboBox::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (GetWidget() == NULL || Label == NULL || Button == NULL || Popup == NULL) {
    return;
  }
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Value = AttributeValue(Record, 4);
    if (Popup->ApplyColorAttribute(Record)) {
      continue;
    }
    switch (Record->Id) {
      case 309: Popup->SetFontName(Record->Length, Record->Value); break;
      case 310: Popup->FontSize = (INT32)Value; break;
      case 312: Label->HorizontalAlign = (INT32)AttributeValue(Record, 1); break;
      case 313: Button->SetNormalImage(Record->Length, Record->Value, 0); break;
      case 315: Popup->TextColors[VisualGrayed] = Value; break;
      case 324: Button->SetFocusedImage(Record->Value, Record->Length, 0); break;
      case 326: Button->SetHoverImage(Record->Value, Record->Length, 0); break;
      case 333: Label->GetWidget()->SetX((INT32)Value); break;
      case 334: Label->RightInset = (INT32)Value; break;
      case 335:
        if (AttributeValue(Record, 1) != 0) {
          Button->GetWidget()->SetInteractive(TRUE);
          Popup->GetWidget()->SetInteractive(TRUE);
        }
        break;
      case 391: FlipUp = (UINT8)AttributeValue(Record, 1); break;
      case 512: Button->GetWidget()->SetHeight((INT32)Value); break;
      case 513: Button->GetWidget()->SetWidth((INT32)Value); break;
      default: break;
    }
  }
  if (FontName != NULL) {
    Label->FamilyName = FontName;
  }
  if (FontSize != 0) {
    Label->FontSize = FontSize;
  }
  if (BackgroundColors[VisualNormal] != 0) {
    Label->GetWidget()->SetBackgroundColor(BackgroundColors[VisualNormal]);
  }
  Label->GetWidget()->Repaint();
  Layout();
  SavedTextColors[0] = TextColors[VisualNormal];
  SavedTextColors[1] = TextColors[VisualFocused];
  SavedTextColors[2] = TextColors[VisualGrayed];
  SavedTextColors[3] = TextColors[VisualHover];
}

/**
  The label left of the button, the button at the right end, centred, and
  the popup list below the combo box as wide as it, as high as ten of its
  options at most (label heights).
**/
VOID CComboBox::Layout() {
  CWidget *Own = GetWidget();
  INT32 W = Own->GetWidth(), H = Own->GetHeight(), M = Own->GetMarginX();
  CWidget *ButtonWidget = Button->GetWidget();
  Label->GetWidget()->SetWidth(W - 6 * M - ButtonWidget->GetWidth());
  ButtonWidget->SetX(W - 3 * M - ButtonWidget->GetWidth());
  ButtonWidget->SetY((H - ButtonWidget->GetHeight()) / 2 - Own->GetMarginY());
  CWidget *List = Popup->GetWidget();
  List->SetX(0);
  List->SetY(H + (INT32)(2.0f * ScreenScaleY));
  List->SetWidth(W);
  const VALUE_OPTION_LIST *Options = (const VALUE_OPTION_LIST *)Popup->ValueRecord;
  UINT32 Count = Options != NULL && Options->Kind == VALUE_KIND_OPTION_LIST ? Options->Count : 0;
  List->SetHeight((INT32)(Count < LIST_BOX_VISIBLE_ROWS ? Count : LIST_BOX_VISIBLE_ROWS) *
                  Label->GetWidget()->GetHeight());
}

VOID CComboBox::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitWidth()) {
    Label->GetWidget()->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CComboBox::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitHeight()) {
    Label->GetWidget()->SetHeight(ContentWidget->GetHeight());
  }
}

// ---- Open and close -----------------------------------------------------------------------------

/**
  Opens the popup list below the combo box (above it when the page around
  would cut it), focusable and drawn over the neighbours; the refresh tick
  rests while it is open.
**/
VOID CComboBox::OpenPopup() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Popup == NULL || Popup->GetWidget() == NULL) {
    return;
  }
  CWidget *List = Popup->GetWidget();
  INT32 Gap = (INT32)(2.0f * ScreenScaleY);
  List->SetX(0);
  List->SetY(Own->GetHeight() + Gap);
  List->SetVisible(TRUE);
  List->BringToFront();
  if (Popup->TextColors[VisualFocused] != 0) {
    Popup->FocusRow(Popup->Selected);
  }
  List->SetInteractive(TRUE);
  List->SetPointerTarget(TRUE);
  Raised_ = ControlAncestor(Own);
  if (Raised_ != NULL) {
    Raised_->BringToFront();
  }
  CWidget *Page = ControlAncestor(Raised_);
  if (FlipUp != 0 && Page != NULL &&
      Own->GetHeight() + Own->GetScreenY() + Gap + List->GetHeight() > Page->GetHeight() + Page->GetScreenY()) {
    List->SetY(-List->GetHeight() - (INT32)(6.0f * ScreenScaleY));
  }
  Open = 1;
  GuiInputIdle = 0;
}

/**
  Closes the popup list (hidden, behind, out of reach), puts the widget
  raised for it back in its layout's order and tells the container: notice
  3, then 0x10009.
**/
VOID CComboBox::ClosePopup() {
  Open = 0;
  if (Popup != NULL && Popup->GetWidget() != NULL) {
    CWidget *List = Popup->GetWidget();
    List->SetVisible(FALSE);
    List->SendToBack();
    List->SetInteractive(FALSE);
    List->SetPointerTarget(FALSE);
  }
  CWidget *Host = Raised_ != NULL ? Raised_->GetParent() : NULL;
  if (Host != NULL && Host->GetLayout() != NULL) {
    Host->GetLayout()->ApplyItemOrder(Host);
  }
  Raised_ = NULL;
  SendNotice(CONTROL_EVENT_GROUP_FOCUS);
  SendNotice(NOTICE_POPUP_CLOSED);
  GuiInputIdle = 1;
}

VOID CComboBox::OnComboButtonEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  CComboBox *Combo = ComboOf(Context);
  if (Combo == NULL || Event->Code != CONTROL_EVENT_ACTIVATED) {
    return;
  }
  if (Combo->Open != 0) {
    Combo->ClosePopup();
    return;
  }
  CGuiApplication::GetInstance()->SetKeyFocus(Combo->GetWidget());
  Combo->OpenPopup();
}

VOID CComboBox::OnComboListEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  CComboBox *Combo = ComboOf(Context);
  if (Combo == NULL) {
    return;
  }
  if (Event->Code == CONTROL_EVENT_ACTIVATED) {
    if (Combo->Open != 0) {
      Combo->ClosePopup();
    }
    if (Combo->EventHandler != NULL) {
      Combo->EventHandler(Combo->EventContext, Event, Value);
    }
  } else if (Event->Code == CONTROL_EVENT_DISMISSED && Combo->Open != 0) {
    Combo->ClosePopup();
  }
}

// ---- Input ---------------------------------------------------------------------------------------

BOOLEAN CComboBox::OnKey(UINT32 Action) {
  if (Popup == NULL) {
    return CInteractiveControl::OnKey(Action);
  }
  if (Open == 0) {
    if (Action == NavSelect) {
      OpenPopup();
      return TRUE;
    }
    if (Action == NavPlus || Action == NavMinus) {
      return Popup->OnKey(Action);
    }
    return CInteractiveControl::OnKey(Action);
  }
  if (Action == NavLeft || Action == NavRight) {
    ClosePopup();
    return TRUE;
  }
  return Popup->OnKey(Action);
}

VOID CComboBox::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ControlState != CONTROL_STATE_NORMAL) {
    return;
  }
  UpdateVisualState();
  if (Open != 0) {
    ClosePopup();
  } else {
    OpenPopup();
  }
}

// A release on the drop button or on a row of the list keeps it open.
VOID CComboBox::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ControlState != CONTROL_STATE_NORMAL || Open == 0) {
    return;
  }
  BOOLEAN OnButton = Button != NULL && Hit == Button->GetWidget();
  BOOLEAN OnRow = Hit != NULL && Popup != NULL && Hit->GetParent() == Popup->ListContent;
  if (!OnButton && !OnRow) {
    ClosePopup();
  }
}

VOID CComboBox::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CComboBox::OnBlur() {
  CInteractiveControl::OnBlur();
  if (Open != 0) {
    ClosePopup();
  }
  UpdateVisualState();
}

VOID CComboBox::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowHover(X, Y, Flags, Hit); }

VOID CComboBox::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowLeave(X, Y, Flags, Hit); }

/**
  Suppressed hides every part; otherwise the parts show again (the list
  still hidden until opened) and a status display keeps its button
  suppressed and its frame off.
**/
VOID CComboBox::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || Button == NULL || Popup == NULL) {
    return;
  }
  CWidget *List = Popup->GetWidget();
  if (State == CONTROL_STATE_SUPPRESSED) {
    Own->SetVisible(FALSE);
    Label->GetWidget()->SetVisible(FALSE);
    Button->GetWidget()->SetVisible(FALSE);
    List->SetVisible(FALSE);
    List->SendToBack();
    List->SetInteractive(FALSE);
    return;
  }
  Own->SetVisible(TRUE);
  Label->GetWidget()->SetVisible(TRUE);
  Button->GetWidget()->SetVisible(TRUE);
  List->BringToFront();
  List->SetInteractive(TRUE);
  UpdateVisualState();
  if (Status != 0) {
    SetFrame(FALSE);
    Button->SetState(CONTROL_STATE_SUPPRESSED);
  } else {
    Button->SetState(State);
    SetFrame(TRUE);
  }
}

/**
  Label text, border and fill by the first rule that holds: grayed (when a
  grayed text colour is set), hover (when a hover text colour is set; with
  focus the hover+focused colours), focus (when a focused text colour is
  set), normal.  Border and fill change only to non-zero colours.
**/
VOID CComboBox::UpdateVisualState() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  CONTROL_VISUAL_STATE State = VisualNormal;
  if (ControlState == CONTROL_STATE_GRAYED && TextColors[VisualGrayed] != 0) {
    State = VisualGrayed;
  } else if (Hover != 0 && TextColors[VisualHover] != 0) {
    State = Focus != 0 ? VisualHoverFocused : VisualHover;
  } else if (Focus != 0 && TextColors[VisualFocused] != 0) {
    State = VisualFocused;
  }
  UINT32 Text = TextColors[State];
  if (State == VisualHoverFocused && Text == 0) {
    Text = TextColors[VisualHover];
  }
  CWidget *LabelWidget = Label->GetWidget();
  if (Text != 0 && Text != LabelWidget->GetForegroundColor()) {
    LabelWidget->SetForegroundColor(Text);
  }
  ApplyFrameColors(State);
}
