// The toggle switch: position images, labels, clicks and their events.
#include "gui/controls/ToggleSwitch.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostKeys.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"
#include "protocol/GuiPlatform.h"

namespace {

class CToggleDelegate final : public CControlDelegate {
 public:
  explicit CToggleDelegate(CToggleSwitch *Switch) : CControlDelegate(Switch) {}
  VOID Invoke(INT32 Value) override { ((CToggleSwitch *)Control)->Report((UINT32)Value); }
};

// The states of the image-file GUID attributes 539 to 548 and of the image
// id attributes 549 to 558, pair by pair (their orders differ).
constexpr TOGGLE_STATE kFileAttributeStates[] = {ToggleNormal, ToggleGrayed, ToggleHover, ToggleHoverFocused,
                                                 ToggleFocused};
constexpr TOGGLE_STATE kIdAttributeStates[] = {ToggleNormal, ToggleGrayed, ToggleHoverFocused, ToggleHover,
                                               ToggleFocused};


}  // namespace

CToggleSwitch::CToggleSwitch(CWidget *Parent)
    : CInteractiveControl(Parent),
      Mode(1),
      FirstLabel(NULL),
      SecondLabel(NULL),
      FirstText(NULL),
      SecondText(NULL),
      Knob(NULL),
      WholeFile{},
      ImageIds{},
      ImageFiles{},
      On(0),
      Delegate(NULL) {
  for (EFI_GUID *&File : ImageFiles) {
    File = (EFI_GUID *)DxeAllocatePool(sizeof(EFI_GUID));
    if (File != NULL) *File = gGuiImageFileGuid;
  }
  Delegate = new (RtlNoThrow) CToggleDelegate(this);
  if (ContentWidget == NULL) {
    return;
  }
  Knob = CWidget::Create(ContentWidget);
  if (Knob == NULL) {
    return;
  }
  CTextLabel *Labels[2];
  for (CTextLabel *&Label : Labels) {
    Label = CTextLabel::Create(Knob);
    if (Label == NULL) {
      continue;
    }
    // The widget tree owns the labels.
    Label->Release();
    Label->FontSize = (INT32)((float)TOGGLE_FONT_SIZE * ScreenScaleY);
    Label->GetWidget()->SetForegroundColor(TOGGLE_LABEL_COLOR);
    Label->GetWidget()->SetFitBoth(TRUE);
    Label->GetWidget()->SetFitHeight(TRUE);
  }
  FirstLabel = Labels[0];
  SecondLabel = Labels[1];
}

CToggleSwitch *CToggleSwitch::Create(CWidget *Parent) {
  CToggleSwitch *Switch = new (RtlNoThrow) CToggleSwitch(Parent);
  if (Switch != NULL && Switch->GetWidget() == NULL) {
    delete Switch;
    return NULL;
  }
  return Switch;
}

CToggleSwitch::~CToggleSwitch() {
  if (Delegate != NULL) {
    Delegate->Release();
  }
  FreeBuffer((VOID **)&FirstText);
  FreeBuffer((VOID **)&SecondText);
  for (UINT32 Entry = 0; Entry < TOGGLE_ENTRIES; Entry++) {
    FreeBuffer((VOID **)&WholeFile[Entry]);
    FreeBuffer((VOID **)&ImageFiles[Entry]);
  }
}

// ---- Events ----------------------------------------------------------------------------------

VOID CToggleSwitch::Report(UINT32 Value) {
  if (CanReport()) {
    UINT32 Wished = Value;
    SendEvent(CONTROL_EVENT_ACTIVATED, Wished, &Wished);
  }
}

VOID CToggleSwitch::Activate() {
  if (Delegate != NULL) {
    Delegate->Invoke(On != 0 ? 0 : 1);
  }
}

// Only the half that is not selected asks for a change.
VOID CToggleSwitch::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive() || GetWidget() == NULL) {
    return;
  }
  INT32 Half = GetWidget()->GetWidth() / 2;
  if ((On != 0 && X > Half) || (On == 0 && X < Half)) {
    Activate();
  }
}

BOOLEAN CToggleSwitch::OnKey(UINT32 Action) {
  if (Action == NavSelect) {
    Activate();
    return TRUE;
  }
  return CInteractiveControl::OnKey(Action);
}

VOID CToggleSwitch::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ShowHover(X, Y, Flags, Hit) && CanReport()) {
    UINT32 Value = 0;
    SendEvent(CONTROL_EVENT_POINTER_IN, 0, &Value);
  }
}

VOID CToggleSwitch::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ShowLeave(X, Y, Flags, Hit) && CanReport()) {
    UINT32 Value = 1;
    SendEvent(CONTROL_EVENT_POINTER_OUT, 0, &Value);
  }
}

VOID CToggleSwitch::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CToggleSwitch::OnBlur() {
  CInteractiveControl::OnBlur();
  UpdateVisualState();
}

VOID CToggleSwitch::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (Knob == NULL) {
    return;
  }
  if (State == CONTROL_STATE_SUPPRESSED) {
    Knob->SetVisible(FALSE);
  } else {
    Knob->SetVisible(TRUE);
    UpdateVisualState();
  }
}

// ---- Attributes, value and layout -----------------------------------------------------------

VOID CToggleSwitch::UpdateImageFlags() {
  HasHoverImage = HasImage(TOGGLE_ENTRY(ToggleHover, 1)) && HasImage(TOGGLE_ENTRY(ToggleHover, 0)) ? 1 : 0;
  HasGrayedImage = HasImage(TOGGLE_ENTRY(ToggleGrayed, 1)) && HasImage(TOGGLE_ENTRY(ToggleGrayed, 0)) ? 1 : 0;
}

VOID CToggleSwitch::MakeTexts(const CHAR16 *OnText, const CHAR16 *OffText) {
  if (Mode != 1) {
    OnText = u"PWM";
    OffText = u"DC";
  }
  if (FirstText == NULL) FirstText = StrDuplicate(OnText);
  if (SecondText == NULL) SecondText = StrDuplicate(OffText);
  if (FirstLabel != NULL) FirstLabel->SetText(FirstText);
  if (SecondLabel != NULL) SecondLabel->SetText(SecondText);
}

VOID CToggleSwitch::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (Knob == NULL) {
    return;
  }
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Id = Record->Id;
    if (Id == 398) {
      Mode = (INT32)AttributeValue(Record, 1);
    } else if (Id >= 501 && Id <= 510) {
      UINT32 Entry = Id - 501;
      FreeBuffer((VOID **)&WholeFile[Entry]);
      WholeFile[Entry] = (EFI_GUID *)DxeAllocateZeroPool(sizeof(EFI_GUID));
      if (WholeFile[Entry] != NULL) {
        CopyMem(WholeFile[Entry], Record->Value, Record->Length < sizeof(EFI_GUID) ? Record->Length : sizeof(EFI_GUID));
      }
    } else if (Id >= 539 && Id <= 548) {
      UINT32 Entry = TOGGLE_ENTRY(kFileAttributeStates[(Id - 539) / 2], (Id - 539) % 2 == 0);
      if (ImageFiles[Entry] != NULL) {
        CopyMem(ImageFiles[Entry], Record->Value, Record->Length < sizeof(EFI_GUID) ? Record->Length : sizeof(EFI_GUID));
      }
    } else if (Id >= 549 && Id <= 558) {
      UINT32 Entry = TOGGLE_ENTRY(kIdAttributeStates[(Id - 549) / 2], (Id - 549) % 2 == 0);
      ImageIds[Entry] = (UINT16)AttributeValue(Record, 2);
    }
    UpdateImageFlags();
  }
  if (Mode == 0) {
    if (FirstLabel != NULL) FirstLabel->GetWidget()->SetVisible(FALSE);
    if (SecondLabel != NULL) SecondLabel->GetWidget()->SetVisible(FALSE);
    return;
  }
  MakeTexts(u"On", u"Off");
  UpdateVisualState();
  OnWidthChanged();
  OnHeightChanged();
  OnXChanged();
  OnYChanged();
}

/**
  The position from the value's first byte; the labels get their texts when
  they have none yet, and the knob shows the new position.
**/
VOID CToggleSwitch::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  if (Data != NULL) {
    On = *(const UINT8 *)Data != 0 ? 1 : 0;
  }
  if (Mode != 0) {
    MakeTexts(u"ON", u"OFF");
  }
  UpdateVisualState();
}

VOID CToggleSwitch::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (Knob == NULL || ContentWidget == NULL) {
    return;
  }
  Knob->SetWidth(ContentWidget->GetWidth());
  if (Mode != 0) {
    if (FirstLabel != NULL) FirstLabel->GetWidget()->SetWidth(Knob->GetWidth() / 2);
    if (SecondLabel != NULL) SecondLabel->GetWidget()->SetWidth(Knob->GetWidth() / 2);
  }
}

VOID CToggleSwitch::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (Knob != NULL && ContentWidget != NULL) {
    Knob->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CToggleSwitch::OnXChanged() {
  if (Knob == NULL) {
    return;
  }
  Knob->SetX(0);
  if (Mode != 0 && FirstLabel != NULL && SecondLabel != NULL) {
    INT32 Width = Knob->GetWidth();
    FirstLabel->GetWidget()->SetX(Width / 4 - FirstLabel->GetWidget()->GetWidth() / 2);
    SecondLabel->GetWidget()->SetX(3 * Width / 4 - SecondLabel->GetWidget()->GetWidth() / 2);
  }
}

VOID CToggleSwitch::OnYChanged() {
  if (Knob == NULL) {
    return;
  }
  Knob->SetY(0);
  INT32 Height = Knob->GetHeight();
  CTextLabel *Labels[] = {FirstLabel, SecondLabel};
  for (CTextLabel *Label : Labels) {
    if (Label != NULL) Label->GetWidget()->SetY(Height / 2 - Label->GetWidget()->GetHeight() / 2);
  }
}

// ---- Look ------------------------------------------------------------------------------------

BOOLEAN CToggleSwitch::ShowEntry(UINT32 Entry) {
  if (WholeFile[Entry] != NULL) {
    Knob->SetShowImage(TRUE);
    Knob->SetImageById(WholeFile[Entry], 0);
    return TRUE;
  }
  if (ImageIds[Entry] != 0 && ImageFiles[Entry] != NULL) {
    Knob->SetShowImage(TRUE);
    Knob->SetImageById(ImageFiles[Entry], ImageIds[Entry]);
    return TRUE;
  }
  return FALSE;
}

VOID CToggleSwitch::ApplyTextColor(UINT32 Color) {
  CTextLabel *Labels[] = {FirstLabel, SecondLabel};
  for (CTextLabel *Label : Labels) {
    if (Label != NULL && Color != 0 && Color != Label->GetWidget()->GetForegroundColor()) {
      Label->GetWidget()->SetForegroundColor(Color);
    }
  }
}

/**
  The knob image and the label colour of the first rule that holds: grayed
  (or the grayed look), hover with focus, hover, focus, normal.  Each state
  shows its image of the switch's own position; hover and grayed only when
  the state has images of both positions, hover with focus only when it has
  a complete pair of one kind.  A state without an image keeps the knob's.
**/
VOID CToggleSwitch::UpdateVisualState() {
  if (Knob == NULL) {
    return;
  }
  BOOLEAN Position = On != 0;
  if (ControlState == CONTROL_STATE_GRAYED || GrayedLook != 0) {
    if (HasGrayedImage != 0) ShowEntry(TOGGLE_ENTRY(ToggleGrayed, Position));
    ApplyTextColor(TextColors[VisualGrayed]);
  } else if (Hover != 0 && Focus != 0) {
    UINT32 OnEntry = TOGGLE_ENTRY(ToggleHoverFocused, 1), OffEntry = TOGGLE_ENTRY(ToggleHoverFocused, 0);
    BOOLEAN Pair = (WholeFile[OnEntry] != NULL && WholeFile[OffEntry] != NULL) ||
                   (ImageIds[OnEntry] != 0 && ImageIds[OffEntry] != 0);
    if (Pair) ShowEntry(TOGGLE_ENTRY(ToggleHoverFocused, Position));
    ApplyTextColor(TextColors[VisualHoverFocused]);
  } else if (Hover != 0) {
    if (HasHoverImage != 0) ShowEntry(TOGGLE_ENTRY(ToggleHover, Position));
    ApplyTextColor(TextColors[VisualHover]);
  } else if (Focus != 0) {
    ShowEntry(TOGGLE_ENTRY(ToggleFocused, Position));
    ApplyTextColor(TextColors[VisualFocused]);
  } else {
    ShowEntry(TOGGLE_ENTRY(ToggleNormal, Position));
    ApplyTextColor(TextColors[VisualNormal]);
  }
}
