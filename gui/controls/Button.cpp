// The button: activation and its events, attributes, layout by mode and the
// look of each state.
#include "gui/controls/Button.h"

#include "engine/post/PostKeys.h"
#include "gui/controls/StateImages.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

class CButtonDelegate final : public CControlDelegate {
 public:
  explicit CButtonDelegate(CButton *Button) : CControlDelegate(Button) {}
  VOID Invoke(INT32 Value) override { ((CButton *)Control)->Fire(); }
};

// The icon images of the state entries, in the order the icon attributes
// 377 to 381 keep them.
enum ICON_INDEX { IconNormal = 0, IconFocused = 1, IconHover = 2, IconHoverFocused = 3, IconGrayed = 4 };

}  // namespace

CButton::CButton(CWidget *Parent)
    : CInteractiveControl(Parent),
      FormattedText(NULL),
      Label(NULL),
      LabelHolder(NULL),
      Icon(NULL),
      LayoutMode(BUTTON_MODE_TEXT),
      ButtonWidth(BUTTON_DEFAULT_WIDTH),
      ActivateOnFocus(0),
      FocusedLabelBackground(0),
      LabelBackground(0),
      HolderAlpha(255),
      FireWhenNotInteractive(0),
      HoverReporting(0),
      Delegate(NULL),
      IconSize(0),
      FacePath{} {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  Icon = CWidget::Create(ContentWidget);
  LabelHolder = CWidget::Create(ContentWidget);
  if (LabelHolder != NULL) {
    Label = CTextLabel::Create(LabelHolder);
    HolderAlpha = LabelHolder->GetAlpha();
  }
  if (Label != NULL) {
    // The widget tree owns the label.
    Label->Release();
    Label->FontSize = (INT32)((float)BUTTON_FONT_SIZE * ScreenScaleY);
    Label->HorizontalAlign = TEXT_ALIGN_CENTER;
    CWidget *LabelWidget = Label->GetWidget();
    LabelWidget->SetForegroundColor(BUTTON_LABEL_COLOR);
    LabelWidget->SetFitBoth(TRUE);
    LabelWidget->SetFitHeight(TRUE);
  }
  Own->SetInteractive(TRUE);
  Delegate = new (RtlNoThrow) CButtonDelegate(this);
}

CButton *CButton::Create(CWidget *Parent) {
  CButton *Button = new (RtlNoThrow) CButton(Parent);
  if (Button != NULL && Button->GetWidget() == NULL) {
    delete Button;
    return NULL;
  }
  return Button;
}

CButton::~CButton() {
  FreeBuffer((VOID **)&FormattedText);
  if (Delegate != NULL) {
    Delegate->Release();
  }
}

// ---- Events ----------------------------------------------------------------------------------

VOID CButton::Report(UINT32 Code, UINT32 Number) {
  if (CanReport()) {
    UINT32 Value = Number;
    SendEvent(Code, 0, &Value);
  }
}

VOID CButton::Fire() {
  if (HoverReporting != 0) {
    Report(CONTROL_EVENT_POINTER_OUT, 1);
  }
  BOOLEAN Quiet = GetWidget() == NULL || !GetWidget()->IsInteractive();
  if (CanReport() || (Quiet && FireWhenNotInteractive != 0 && EventHandler != NULL &&
                      IsValidEventContext(EventContext))) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  }
}

VOID CButton::Activate() {
  AddRef();
  if (Delegate != NULL) {
    Delegate->Invoke(0);
  }
  UpdateVisualState();
  Release();
}

VOID CButton::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive() || ActivateOnFocus != 0) {
    return;
  }
  Activate();
}

BOOLEAN CButton::OnKey(UINT32 Action) {
  if (Action != NavSelect) {
    return CInteractiveControl::OnKey(Action);
  }
  if (IsInactive()) {
    return FALSE;
  }
  Activate();
  return TRUE;
}

VOID CButton::OnFocus() {
  CInteractiveControl::OnFocus();
  if (ActivateOnFocus != 0) {
    if (!IsInactive()) {
      Activate();
    }
  } else {
    Report(CONTROL_EVENT_FOCUS_IN, 1);
  }
  UpdateVisualState();
}

VOID CButton::OnBlur() {
  CInteractiveControl::OnBlur();
  Hover = 0;
  if (HoverReporting != 0) {
    Report(CONTROL_EVENT_POINTER_OUT, 1);
  }
  Report(CONTROL_EVENT_FOCUS_OUT, 0);
  UpdateVisualState();
}

// Passed on to the parent widget, then reported when asked.
VOID CButton::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (!ShowHover(X, Y, Flags, Hit)) {
    return;
  }
  CControl::OnPointerHover(X, Y, Flags, Hit);
  if (HoverReporting != 0) {
    Report(CONTROL_EVENT_POINTER_IN, 0);
  }
}

VOID CButton::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (!ShowLeave(X, Y, Flags, Hit)) {
    return;
  }
  CControl::OnPointerLeave(X, Y, Flags, Hit);
  if (HoverReporting != 0) {
    Report(CONTROL_EVENT_POINTER_OUT, 1);
  }
}

VOID CButton::SyncWidgetState() {
  CInteractiveControl::SyncWidgetState();
  UpdateVisualState();
}

VOID CButton::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  HideOrRefresh(State);
}

VOID CButton::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (LabelHolder != NULL && ContentWidget != NULL) {
    LabelHolder->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CButton::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (LabelHolder != NULL && ContentWidget != NULL) {
    LabelHolder->SetHeight(ContentWidget->GetHeight());
  }
}

// ---- Attributes ------------------------------------------------------------------------------

VOID CButton::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || LabelHolder == NULL || Icon == NULL) {
    return;
  }
  // The base freed the faces of the last list.
  for (UINT8 &Path : FacePath) {
    Path = 0;
  }
  CWidget *LabelWidget = Label->GetWidget();
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Value = AttributeValue(Record, 4);
    UINT8 Byte = (UINT8)AttributeValue(Record, 1);
    switch (Record->Id) {
      case 312: LabelWidget->SetHorizontalAnchor(Byte); break;
      case 328: LabelWidget->SetVerticalAnchor(Byte); break;
      case 330:
        LabelWidget->SetFitBoth(FALSE);
        LabelHolder->SetFitHeight(TRUE);
        break;
      case 332: LabelWidget->SetFitBoth(Byte != 0); break;
      case 333: LabelWidget->SetX((INT32)Value); break;
      case 349: LabelHolder->SetFitBoth(Byte != 0); break;
      case 350:
        IconSize = (INT32)Value;
        Icon->SetWidth(IconSize);
        Icon->SetHeight(IconSize);
        break;
      case 351:
        ButtonWidth = (INT32)Value;
        Own->SetWidth(ButtonWidth);
        break;
      case 352: LayoutMode = Byte; break;
      case 392: ActivateOnFocus = Byte; break;
      case 396: LabelBackground = Value; break;
      case 397: FocusedLabelBackground = Value; break;
      case 399: FireWhenNotInteractive = Byte; break;
      case 401: HoverReporting = Byte; break;
      case 406:
        LabelWidget->SetFitBoth(FALSE);
        LabelWidget->SetFitHeight(TRUE);
        break;
      default: break;
    }
  }
  HasGrayedImage = HasFace(VisualGrayed) ? 1 : 0;
  HasHoverImage = HasFace(VisualHover) ? 1 : 0;
  if (FontName != NULL) {
    Label->FamilyName = FontName;
  }
  if (FontSize != 0) {
    Label->FontSize = FontSize;
  }
  if (BackgroundColors[VisualNormal] == 0) {
    BackgroundColors[VisualNormal] = Own->GetBackgroundColor();
  }
  if (LabelBackground == 0) {
    LabelBackground = LabelWidget->GetBackgroundColor();
  }
  HolderAlpha = LabelHolder->GetAlpha();
  LabelWidget->SetHeight(Own->GetHeight());
  LabelWidget->SetWidth(ButtonWidth - LabelWidget->GetX());
}

// ---- Text and layout -------------------------------------------------------------------------

BOOLEAN CButton::AnyIcon() const {
  for (const CONTROL_IMAGE_REF &Ref : TextRefs) {
    if (Ref.Id != 0) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Lays Text out by the layout mode.  Mode 0: a holder that fits its text
  takes the label's width and so does the button; a button that fits its
  height grows to the label's height + 4.  Modes 1 and 2 put the icon left
  or right of the holder (2 pixels from the edge, 5 between them) and centre
  both vertically; mode 3 puts the icon above the holder, centred.
**/
VOID CButton::LayOut(const CHAR16 *Text) {
  CWidget *Own = GetWidget();
  CWidget *LabelWidget = Label->GetWidget();
  BOOLEAN HolderFits = LabelHolder->GetFitBoth();
  BOOLEAN Icons = AnyIcon();
  switch (LayoutMode) {
    case BUTTON_MODE_TEXT:
      if (!HolderFits) {
        Label->SetText(Text);
        if (Own->GetFitHeight() && Own->GetHeight() < LabelWidget->GetHeight()) {
          LabelHolder->SetHeight(LabelWidget->GetHeight() + 4);
          Own->SetHeight(LabelWidget->GetHeight() + 4);
        }
      } else {
        LabelWidget->SetWidth(ButtonWidth);
        Label->SetText(Text);
        LabelHolder->SetWidth(LabelWidget->GetWidth());
        Own->SetWidth(LabelWidget->GetWidth());
      }
      break;
    case BUTTON_MODE_ICON_LEFT:
    case BUTTON_MODE_ICON_RIGHT: {
      INT32 IconWidth = Icon->GetWidth();
      if (HolderFits) {
        LabelWidget->SetWidth(ButtonWidth);
        Label->SetText(Text);
        if (Icons) {
          Own->SetWidth(IconWidth + LabelWidget->GetWidth() + 9);
        }
      } else {
        LabelHolder->SetWidth(ButtonWidth - IconWidth - 5);
        LabelWidget->SetWidth(ButtonWidth - IconWidth - 5);
        Label->SetText(Text);
      }
      if (!Icons) {
        Own->SetWidth(LabelWidget->GetWidth());
        break;
      }
      LabelHolder->SetWidth(LabelWidget->GetWidth());
      if (LayoutMode == BUTTON_MODE_ICON_LEFT) {
        Icon->SetX(2);
        LabelHolder->SetX(IconWidth + 5);
      } else {
        LabelHolder->SetX(2);
        Icon->SetX(LabelHolder->GetWidth() + 5);
      }
      // Two integer halves, as the layout tables were made.
      LabelWidget->SetY(Own->GetHeight() / 2 - LabelWidget->GetHeight() / 2);
      if (Icon->GetHeight() < Own->GetHeight()) {
        Icon->SetY(Own->GetHeight() / 2 - Icon->GetHeight() / 2);
      }
      break;
    }
    case BUTTON_MODE_ICON_ABOVE:
      LabelWidget->SetWidth(ButtonWidth);
      Label->SetText(Text);
      if (Icons) {
        Own->SetWidth(ButtonWidth);
        Own->SetHeight(Icon->GetHeight() + LabelWidget->GetHeight());
        Icon->SetX(ButtonWidth / 2 - Icon->GetWidth() / 2);
        Icon->SetY(0);
        LabelHolder->SetX(0);
        LabelHolder->SetY(Icon->GetHeight());
        LabelHolder->SetWidth(ButtonWidth);
        LabelHolder->SetHeight(LabelWidget->GetHeight());
        LabelWidget->SetX(ButtonWidth / 2 - LabelWidget->GetWidth() / 2);
        LabelWidget->SetY(0);
      }
      break;
    default:
      Label->SetText(Text);
      break;
  }
}

VOID CButton::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  if (Data == NULL || Label == NULL || LabelHolder == NULL || Icon == NULL || GetWidget() == NULL) {
    return;
  }
  CHAR16 *Text = NULL;
  ValueToText(Data, &Text, DisplayFormat, NUMERIC_BASE_SIGNED);
  FreeBuffer((VOID **)&FormattedText);
  FormattedText = Text;
  LayOut(FormattedText);
}

VOID CButton::SetLabelText(const CHAR16 *Text) {
  if (Text == NULL || Label == NULL || LabelHolder == NULL || Icon == NULL || GetWidget() == NULL) {
    return;
  }
  if ((LayoutMode == BUTTON_MODE_ICON_LEFT || LayoutMode == BUTTON_MODE_ICON_RIGHT) && !LabelHolder->GetFitBoth()) {
    return;
  }
  if (LayoutMode == BUTTON_MODE_ICON_LEFT || LayoutMode == BUTTON_MODE_ICON_RIGHT) {
    LayOut(Text);
    return;
  }
  if (!LabelHolder->GetFitBoth()) {
    Label->SetText(Text);
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  LabelWidget->SetWidth(ButtonWidth);
  Label->SetText(Text);
  LabelHolder->SetWidth(LabelWidget->GetWidth());
  GetWidget()->SetWidth(LabelWidget->GetWidth());
}

VOID CButton::SetNormalImage(UINT32 Length, const VOID *Source, UINT16 Id) {
  CInteractiveControl::SetNormalImage(Length, Source, Id);
  FacePath[VisualNormal] = Id == 0 && Length != sizeof(EFI_GUID) ? 1 : 0;
}

VOID CButton::SetHoverImage(const VOID *Source, UINT32 Length, UINT16 Id) {
  SetHoverImageSource(Length, Source, Id);
  FacePath[VisualHover] = Id == 0 && Length != sizeof(EFI_GUID) ? 1 : 0;
}

VOID CButton::SetFocusedImage(const VOID *Source, UINT32 Length, UINT16 Id) {
  SetFocusedImageSource(Length, Source, Id);
  FacePath[VisualFocused] = Id == 0 && Length != sizeof(EFI_GUID) ? 1 : 0;
}

// ---- Look ------------------------------------------------------------------------------------

BOOLEAN CButton::HasFace(CONTROL_VISUAL_STATE State) const { return HasStateImage(this, State); }

// The state's face on the label holder: a whole-file image (by path or by
// GUID) first, else the image by id.
VOID CButton::ShowFace(CONTROL_VISUAL_STATE State) {
  if (FileImages[State] != NULL && FacePath[State] != 0) {
    LabelHolder->SetShowImage(TRUE);
    LabelHolder->SetImageByPath((const CHAR8 *)FileImages[State]);
  } else {
    ShowStateImage(this, LabelHolder, State);
  }
}

VOID CButton::ShowIcon(UINT32 Index) {
  if (LayoutMode == BUTTON_MODE_TEXT || LayoutMode > BUTTON_MODE_ICON_ABOVE || TextRefs[Index].Id == 0 ||
      TextRefs[Index].Guid == NULL) {
    return;
  }
  Icon->SetShowImage(TRUE);
  Icon->SetImageById(TextRefs[Index].Guid, TextRefs[Index].Id);
}

VOID CButton::ApplyLabelColor(UINT32 Color) {
  CWidget *LabelWidget = Label->GetWidget();
  if (Color != 0 && Color != LabelWidget->GetForegroundColor()) {
    LabelWidget->SetForegroundColor(Color);
  }
}

VOID CButton::ApplyBackground(UINT32 Color, BOOLEAN EvenZero) {
  CWidget *Own = GetWidget();
  if ((Color != 0 || EvenZero) && Color != Own->GetBackgroundColor()) {
    Own->SetBackgroundColor(Color);
  }
}

/**
  The frame colours of the base, then the first state that holds: grayed
  (or dimmed), hovered, hovered and focused, focused (or marked), normal.
  Each chooses the face image on the label holder or a background colour,
  the label colour, the label background and the icon.  A marked button that
  is not focused takes the focused background at alpha 0x14; every other
  state restores the holder's saved alpha.
**/
VOID CButton::UpdateVisualState() {
  CInteractiveControl::UpdateVisualState();
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || LabelHolder == NULL || Icon == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  BOOLEAN Marked = SyncedWidgetFlag != 0;
  if (ControlState == CONTROL_STATE_GRAYED || GrayedLook != 0) {
    if (HasFace(VisualGrayed)) {
      ShowFace(VisualGrayed);
    } else {
      ApplyBackground(BackgroundColors[VisualGrayed], FALSE);
    }
    ApplyLabelColor(TextColors[VisualGrayed]);
    ShowIcon(IconGrayed);
  } else if (Hover != 0 && Focus == 0) {
    if (HasFace(VisualHover)) {
      ShowFace(VisualHover);
    } else {
      ApplyBackground(BackgroundColors[VisualHover], FALSE);
    }
    ApplyLabelColor(TextColors[VisualHover]);
    if (LabelBackground != LabelWidget->GetBackgroundColor()) {
      LabelWidget->SetBackgroundColor(LabelBackground);
    }
    ShowIcon(IconHover);
  } else if (Hover != 0) {
    if (HasFace(VisualHoverFocused)) {
      ShowFace(VisualHoverFocused);
    } else {
      ApplyBackground(BackgroundColors[VisualHoverFocused], FALSE);
    }
    ApplyLabelColor(TextColors[VisualHoverFocused]);
    if (FocusedLabelBackground != 0 && FocusedLabelBackground != LabelWidget->GetBackgroundColor()) {
      LabelWidget->SetBackgroundColor(FocusedLabelBackground);
    }
    ShowIcon(IconHoverFocused);
  } else if (Focus != 0 || Marked) {
    if (HasFace(VisualFocused)) {
      ShowFace(VisualFocused);
    } else if (Focus != 0) {
      ApplyBackground(BackgroundColors[VisualFocused], FALSE);
    } else if (BackgroundColors[VisualFocused] != 0) {
      ApplyBackground((BackgroundColors[VisualFocused] & 0x00FFFFFF) | BUTTON_MARKED_ALPHA, FALSE);
    }
    ApplyLabelColor(Focus != 0 ? TextColors[VisualFocused] : ExtraColor);
    if (FocusedLabelBackground != 0 && FocusedLabelBackground != LabelWidget->GetBackgroundColor()) {
      LabelWidget->SetBackgroundColor(FocusedLabelBackground);
    }
    ShowIcon(IconFocused);
  } else {
    if (HasFace(VisualNormal)) {
      ShowFace(VisualNormal);
    } else {
      LabelHolder->SetShowImage(FALSE);
      ApplyBackground(BackgroundColors[VisualNormal], TRUE);
    }
    ApplyLabelColor(TextColors[VisualNormal]);
    if (LabelBackground != LabelWidget->GetBackgroundColor()) {
      LabelWidget->SetBackgroundColor(LabelBackground);
    }
    ShowIcon(IconNormal);
  }
  if (!(Marked && Focus == 0 && Hover == 0 && ControlState != CONTROL_STATE_GRAYED && GrayedLook == 0)) {
    if (LabelHolder->GetAlpha() != HolderAlpha) {
      LabelHolder->SetAlpha(HolderAlpha);
    }
  }
}
