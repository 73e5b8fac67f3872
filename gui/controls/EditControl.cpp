// The edit control: texts and buffers, keys, stepping and validation, the
// on-screen keyboard and the look.
#include "gui/controls/EditControl.h"

#include "engine/password/Secrets.h"
#include "engine/post/PostKeys.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

// Wipes a text (its characters and terminator) and frees it.
VOID WipeText(CHAR16 **Text) {
  if (*Text != NULL) {
    WipeAndFreePool(Text, StrSize(*Text));
  }
}

BOOLEAN InRange(UINT64 Value, const NUMERIC_LIMITS &Limits) {
  if (Limits.Signed) {
    return (INT64)Value >= (INT64)Limits.Minimum && (INT64)Value <= (INT64)Limits.Maximum;
  }
  return Value >= Limits.Minimum && Value <= Limits.Maximum;
}

// Plus: the value grows by the step when that stays at or below the
// maximum; minus: it shrinks when that stays at or above the minimum.  The
// distances are taken in unsigned 64 bits, so nothing wraps.
UINT64 StepValue(UINT64 Value, const NUMERIC_LIMITS &Limits, BOOLEAN Plus) {
  BOOLEAN AtOrBelowMax = Limits.Signed ? (INT64)Value <= (INT64)Limits.Maximum : Value <= Limits.Maximum;
  BOOLEAN AtOrAboveMin = Limits.Signed ? (INT64)Value >= (INT64)Limits.Minimum : Value >= Limits.Minimum;
  if (Plus) {
    return AtOrBelowMax && Limits.Maximum - Value >= Limits.Step ? Value + Limits.Step : Value;
  }
  return AtOrAboveMin && Value - Limits.Minimum >= Limits.Step ? Value - Limits.Step : Value;
}

// The nearest value minimum + k x step at or below Value (in range).
UINT64 AlignValue(UINT64 Value, const NUMERIC_LIMITS &Limits) {
  if (Limits.Step == 0) {
    return Value;
  }
  return Value - (Value - Limits.Minimum) % Limits.Step;
}

UINT16 Larger(UINT32 A, UINT32 B) { return (UINT16)(A > B ? A : B); }

}  // namespace

CEditControl::CEditControl(CWidget *Parent)
    : CInteractiveControl(Parent),
      CommittedText(NULL),
      MaskChar(EDIT_MASK_CHAR),
      EditBuffer(NULL),
      MaskBuffer(NULL),
      Length(0),
      MinimumLength(0),
      MaximumLength(0),
      DisplayBase(0),
      Label(NULL),
      AutoCommit(0),
      Modified(0) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  Label = CTextLabel::Create(ContentWidget);
  if (Label != NULL) {
    // The widget tree owns the label.
    Label->Release();
    Label->HorizontalAlign = TEXT_ALIGN_LEFT;
    Label->FontSize = (INT32)((float)EDIT_CONTROL_FONT_SIZE * ScreenScaleY);
  }
  BorderColor = BorderColors[VisualNormal];
  FillColor = 0x33FFFFFF;
  Own->SetFrameShadow(TRUE);
  Own->SetFrameBorder(TRUE);
  Own->SetFrameFill(TRUE);
}

CEditControl *CEditControl::Create(CWidget *Parent) {
  CEditControl *Control = new (RtlNoThrow) CEditControl(Parent);
  if (Control != NULL && Control->GetWidget() == NULL) {
    delete Control;
    return NULL;
  }
  return Control;
}

// Everything that may have held a password is wiped, whatever the format.
CEditControl::~CEditControl() {
  WipeText(&CommittedText);
  FreeEditBuffers();
  if (IsPassword()) {
    WipeText((CHAR16 **)&BoundData);
  }
}

BOOLEAN CEditControl::IsNumber() const { return NumberFormatWidth(DisplayFormat) != 0; }
BOOLEAN CEditControl::IsPassword() const { return DisplayFormat == DISPLAY_FORMAT_PASSWORD; }

VOID CEditControl::FreeEditBuffers() {
  UINTN Size = ((UINTN)MaximumLength + 1) * sizeof(CHAR16);
  if (EditBuffer != NULL) {
    WipeAndFreePool(&EditBuffer, Size);
  }
  if (MaskBuffer != NULL) {
    WipeAndFreePool(&MaskBuffer, Size);
  }
  Length = 0;
}

VOID CEditControl::ReplaceCommitted(CHAR16 *Text) {
  WipeText(&CommittedText);
  CommittedText = Text;
}

VOID CEditControl::ShowOnLabel(const CHAR16 *Text) {
  if (Label != NULL) {
    Label->SetText(Text);
  }
}

VOID CEditControl::ShowEditText() {
  if (EditBuffer == NULL) {
    return;
  }
  EditBuffer[Length] = 0;
  if (!IsPassword()) {
    ShowOnLabel(EditBuffer);
    return;
  }
  if (MaskBuffer != NULL) {
    for (UINT16 Index = 0; Index < Length; Index++) {
      MaskBuffer[Index] = MaskChar;
    }
    MaskBuffer[Length] = 0;
    ShowOnLabel(MaskBuffer);
  }
}

VOID CEditControl::RestoreCommitted() {
  if (EditBuffer == NULL) {
    return;
  }
  ZeroMem(EditBuffer, ((UINTN)MaximumLength + 1) * sizeof(CHAR16));
  Length = 0;
  if (CommittedText != NULL) {
    UINTN Count = StrLen(CommittedText);
    Length = (UINT16)(Count < MaximumLength ? Count : MaximumLength);
    CopyMem(EditBuffer, CommittedText, (UINTN)Length * sizeof(CHAR16));
  }
}

// ---- Attributes and data -------------------------------------------------------------

VOID CEditControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    switch (Record->Id) {
      case 312: Label->HorizontalAlign = (INT32)AttributeValue(Record, 1); break;
      case 333: Label->GetWidget()->SetX((INT32)AttributeValue(Record, 4)); break;
      case 355: AutoCommit = 1; break;
      default: break;
    }
  }
  if (FontName != NULL) {
    Label->FamilyName = FontName;
  }
  if (FontSize != 0) {
    Label->FontSize = FontSize;
  }
  if (TextColors[VisualNormal] != 0) {
    Label->GetWidget()->SetForegroundColor(TextColors[VisualNormal]);
  }
  if (BackgroundColors[VisualNormal] == 0) {
    BackgroundColors[VisualNormal] = Own->GetBackgroundColor();
  }
}

/**
  The display base and the length limits of the format from the value
  record: for numbers the longer digit count of the minimum and the maximum
  is the field's length (the minimum's count is kept as the minimum length,
  which Enter does not test: the range decides), for strings and passwords
  the record's lengths.  Other formats have no length.
**/
VOID CEditControl::SetDisplayFormat(UINT32 Format) {
  DisplayFormat = Format;
  if (ValueRecord == NULL) {
    return;
  }
  MinimumLength = 0;
  MaximumLength = 0;
  NUMERIC_LIMITS Limits;
  if (IsNumber()) {
    if (ReadNumericLimits(ValueRecord, Format, &Limits)) {
      DisplayBase = Limits.Base;
      UINT32 MinDigits = CountDigits(&Limits.Minimum, DisplayBase, Format);
      UINT32 MaxDigits = CountDigits(&Limits.Maximum, DisplayBase, Format);
      MinimumLength = (UINT16)MinDigits;
      MaximumLength = Larger(MinDigits, MaxDigits);
    }
  } else if (Format == DISPLAY_FORMAT_STRING || Format == DISPLAY_FORMAT_PASSWORD) {
    const STRING_VALUE_RECORD *Record = (const STRING_VALUE_RECORD *)ValueRecord;
    if (Record->Kind == VALUE_KIND_STRING) {
      MinimumLength = Record->MinimumLength;
      MaximumLength = Record->MaximumLength;
    }
  }
}

/**
  Keeps the data and rebuilds both texts: the committed text is the value's
  text in the format and base; the edit buffer (and for a password the mask
  buffer) of maximum length + 1 characters holds it, cut to the maximum
  length.  The label shows it (masked), and the control takes the label's
  size where the label fits its text.
**/
VOID CEditControl::SetBoundData(VOID *Data) {
  if (IsPassword() && Data != BoundData) {
    WipeText((CHAR16 **)&BoundData);
  }
  CInteractiveControl::SetBoundData(Data);
  FreeEditBuffers();
  if (Data != NULL) {
    CHAR16 *Text = NULL;
    ValueToText(Data, &Text, DisplayFormat, DisplayBase);
    ReplaceCommitted(Text);
    // A new value: the next change is the first one again.
    Modified = 0;
    if (MaximumLength != 0) {
      UINTN Size = ((UINTN)MaximumLength + 1) * sizeof(CHAR16);
      EditBuffer = (CHAR16 *)DxeAllocateZeroPool(Size);
      if (IsPassword()) {
        MaskBuffer = (CHAR16 *)DxeAllocateZeroPool(Size);
      }
      RestoreCommitted();
    }
  }
  if (EditBuffer != NULL) {
    ShowEditText();
  } else {
    ShowOnLabel(IsPassword() ? NULL : CommittedText);
  }
  SizeToLabel();
}

VOID CEditControl::SizeToLabel() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  if (LabelWidget->GetFitHeight()) {
    Own->SetHeight(LabelWidget->GetHeight() + 2 * ContentInsetY);
  }
  if (LabelWidget->GetFitWidth()) {
    Own->SetWidth(LabelWidget->GetWidth() + 2 * ContentInsetX);
  }
}

// ---- Keys -----------------------------------------------------------------------------------

/**
  One navigation action.  Arrows and Tab move the focus (the base), Enter
  validates, plus and minus step a number or commit a string, Backspace
  erases the last character, Space types a blank into a string, and every
  other action is the character path.  After a consumed action the label
  shows the edit buffer.
**/
BOOLEAN CEditControl::OnKey(UINT32 Action) {
  BOOLEAN Consumed = FALSE;
  switch (Action) {
    case NavLeft:
    case NavRight:
    case NavUp:
    case NavDown:
    case NavNext:
      return CInteractiveControl::OnKey(Action);
    case NavSelect:
      Consumed = RunEnter(FALSE);
      break;
    case NavPlus:
    case NavMinus:
      if (IsPassword()) {
        if (GetKeyScanCode() != SCAN_NULL) {
          return FALSE;
        }
        Consumed = TypeCharacter(Action);
        break;
      }
      if (IsNumber()) {
        StepNumber(Action == NavPlus);
      } else {
        StepString(Action == NavPlus);
      }
      // Reported as not consumed, whatever they did.
      return FALSE;
    case NavBackspace:
      Consumed = Backspace();
      break;
    case NavSpace:
      if (DisplayFormat == DISPLAY_FORMAT_STRING && EditBuffer != NULL && Length < MaximumLength) {
        EditBuffer[Length++] = u' ';
        Modified = 1;
        Consumed = TRUE;
      }
      break;
    default:
      Consumed = TypeCharacter(Action);
      break;
  }
  if (Consumed) {
    ShowEditText();
  }
  return Consumed;
}

/**
  The character path.  A key with a scan code is the base's; a zero
  character is not consumed.  A number takes the digits (and A to F in
  hexadecimal, stored upper-case) and swallows other characters; the filter
  runs before anything changes.  With auto-commit, the first character after
  a value was set replaces the whole text; otherwise a full field passes the
  key to the base.  Event 31 precedes each character, and a password's
  handler sees (and may change or refuse) the character.
**/
BOOLEAN CEditControl::TypeCharacter(UINT32 Action) {
  if (GetKeyScanCode() != SCAN_NULL) {
    return CInteractiveControl::OnKey(Action);
  }
  CHAR16 Char = GetKeyChar();
  if (Char == CHAR_NULL || EditBuffer == NULL) {
    return FALSE;
  }
  BOOLEAN Replace = AutoCommit != 0 && Modified == 0;
  if (!Replace && Length >= MaximumLength) {
    return CInteractiveControl::OnKey(Action);
  }
  if (IsNumber()) {
    BOOLEAN Digit = Char >= u'0' && Char <= u'9';
    BOOLEAN Hex = DisplayBase == NUMERIC_BASE_HEX &&
                  ((Char >= u'A' && Char <= u'F') || (Char >= u'a' && Char <= u'f'));
    if (!Digit && !Hex) {
      return TRUE;
    }
    if (Char >= u'a' && Char <= u'f') {
      Char = (CHAR16)(Char - u'a' + u'A');
    }
  }
  if (Replace) {
    ZeroMem(EditBuffer, ((UINTN)MaximumLength + 1) * sizeof(CHAR16));
    Length = 0;
  }
  SendEvent(CONTROL_EVENT_TEXT_COMMIT, 0, NULL);
  Modified = 1;
  if (IsPassword()) {
    SendEvent(Action, 0, &Char);
    if (Char == CHAR_NULL || Char == EDIT_REFUSED_CHAR) {
      return FALSE;
    }
  }
  // A handler that gave the field a new value meanwhile may have left it
  // full or without a buffer.
  if (EditBuffer == NULL || Length >= MaximumLength) {
    return FALSE;
  }
  EditBuffer[Length++] = Char;
  return TRUE;
}

BOOLEAN CEditControl::Backspace() {
  if (EditBuffer == NULL || Length == 0) {
    return FALSE;
  }
  if (Modified == 0) {
    SendEvent(CONTROL_EVENT_TEXT_COMMIT, 0, NULL);
  }
  if (IsPassword()) {
    CHAR16 Erased = EditBuffer[Length - 1];
    SendEvent(NavBackspace, 0, &Erased);
    WipeMemory(&Erased, sizeof(Erased));
  }
  if (EditBuffer == NULL || Length == 0) {
    return FALSE;
  }
  Length--;
  EditBuffer[Length] = 0;
  Modified = 1;
  return TRUE;
}

/**
  Plus or minus on a number: the committed text (not the edit text) is
  stepped within the record's limits and, when its text fits the field,
  becomes the committed and the edit text; with auto-commit Enter follows.
**/
VOID CEditControl::StepNumber(BOOLEAN Plus) {
  NUMERIC_LIMITS Limits;
  if (CommittedText == NULL || EditBuffer == NULL || !ReadNumericLimits(ValueRecord, DisplayFormat, &Limits)) {
    return;
  }
  SendEvent(CONTROL_EVENT_TEXT_COMMIT, 0, NULL);
  VOID *Parsed = NULL;
  TextToValue(CommittedText, &Parsed, DisplayFormat, DisplayBase);
  if (Parsed == NULL) {
    return;
  }
  UINT64 Value = StepValue(*(UINT64 *)Parsed, Limits, Plus);
  DxeFreePool(Parsed);
  CHAR16 *Text = NULL;
  NumberToText(&Value, &Text, DisplayFormat, DisplayBase);
  if (Text == NULL) {
    return;
  }
  if (StrLen(Text) > MaximumLength) {
    DxeFreePool(Text);
    return;
  }
  ReplaceCommitted(Text);
  RestoreCommitted();
  Modified = 1;
  ShowEditText();
  if (AutoCommit != 0) {
    RunEnter(FALSE);
  }
}

// Plus or minus on a string: with auto-commit an Enter during which
// EditStepKeyFlags tells which key it was; without, the key is typed.
VOID CEditControl::StepString(BOOLEAN Plus) {
  if (AutoCommit == 0) {
    if (TypeCharacter(NavLetter)) {
      ShowEditText();
    }
    return;
  }
  EditStepKeyFlags |= Plus ? EDIT_STEP_PLUS : EDIT_STEP_MINUS;
  RunEnter(FALSE);
  EditStepKeyFlags &= ~(UINT64)(Plus ? EDIT_STEP_PLUS : EDIT_STEP_MINUS);
}

/**
  Enter.  A password offers key 4 (down) to the ancestors and reports its
  text only to the network-settings password item; a string reports its
  text when its length lies within the limits and otherwise returns to the
  committed text; a number is validated (EnterNumber).  In every case the
  keyboard is hidden and the field is no longer modified.
**/
BOOLEAN CEditControl::RunEnter(BOOLEAN Leaving) {
  if (EditBuffer == NULL) {
    return FALSE;
  }
  EditBuffer[Length] = 0;
  if (IsPassword()) {
    for (CWidget *Node = GetWidget() != NULL ? GetWidget()->GetParent() : NULL; Node != NULL;
         Node = Node->GetParent()) {
      if (Node->GetControl() != NULL && Node->GetControl()->OnKey(NavDown)) {
        break;
      }
    }
    if (IsValidEventContext(EventContext) &&
        ((const GUI_NODE_ITEM *)(UINTN)EventContext)->ItemKind == EDIT_NETWORK_PASSWORD_ITEM) {
      SendEvent(CONTROL_EVENT_ACTIVATED, 0, EditBuffer);
    }
  } else if (!IsNumber()) {
    if (Length >= MinimumLength && Length <= MaximumLength) {
      SendEvent(CONTROL_EVENT_ACTIVATED, 0, EditBuffer);
    } else {
      RestoreCommitted();
    }
  } else {
    EnterNumber(Leaving);
  }
  GuiFrontEndHooks.HostedWindowHide();
  Modified = 0;
  ShowEditText();
  return TRUE;
}

/**
  A number's Enter: the edit text in range (parsed in 64 bits; one that
  does not fit is out of range) is aligned down to the step, shown, and
  reported as event 9 with a pointer to the 64-bit value, after which it is
  the committed text.  Otherwise the error box, and the committed text
  returns.
**/
VOID CEditControl::EnterNumber(BOOLEAN Leaving) {
  NUMERIC_LIMITS Limits;
  VOID *Parsed = NULL;
  TextToValue(EditBuffer, &Parsed, DisplayFormat, DisplayBase);
  BOOLEAN Valid = Parsed != NULL && ReadNumericLimits(ValueRecord, DisplayFormat, &Limits) &&
                  InRange(*(UINT64 *)Parsed, Limits);
  UINT64 Value = Valid ? AlignValue(*(UINT64 *)Parsed, Limits) : 0;
  if (Parsed != NULL) {
    DxeFreePool(Parsed);
  }
  CHAR16 *Text = NULL;
  if (Valid) {
    NumberToText(&Value, &Text, DisplayFormat, DisplayBase);
  }
  if (Text == NULL || StrLen(Text) > MaximumLength) {
    if (Text != NULL) {
      DxeFreePool(Text);
    }
    RejectNumber(Leaving);
    return;
  }
  if (StrCmp(Text, EditBuffer) != 0) {
    ReplaceCommitted(Text);
    RestoreCommitted();
    ShowEditText();
  } else {
    DxeFreePool(Text);
  }
  if (EventHandler != NULL && GetWidget() != NULL && GetWidget()->IsInteractive()) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, &Value);
    CHAR16 *Accepted = NULL;
    ValueToText(&Value, &Accepted, DisplayFormat, DisplayBase);
    if (Accepted != NULL) {
      ReplaceCommitted(Accepted);
    }
  }
}

// "ERROR" / "Invalid Input Range"; the page again with the focus here
// (unless the focus is leaving), and the committed text back.
VOID CEditControl::RejectNumber(BOOLEAN Leaving) {
  Modified = 0;
  GuiFrontEndHooks.ShowMessageBox(MESSAGE_TOKEN_ERROR_TITLE, MESSAGE_TOKEN_INVALID_RANGE, MESSAGE_BOX_OK_ONLY);
  if (!Leaving) {
    GuiFrontEndHooks.ShowPageFocused(GetWidget(), EventContext);
  }
  RestoreCommitted();
}

// ---- Focus and pointer ---------------------------------------------------------------------

VOID CEditControl::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

/**
  Leaving the field: an emptied field shows its committed text again (masked
  for a password); with auto-commit a modified field runs Enter; the
  keyboard is hidden.
**/
VOID CEditControl::OnBlur() {
  CInteractiveControl::OnBlur();
  if (Length == 0 && CommittedText != NULL && EditBuffer != NULL) {
    RestoreCommitted();
    ShowEditText();
  }
  if (AutoCommit != 0 && Modified != 0) {
    RunEnter(TRUE);
    Modified = 0;
  }
  UpdateVisualState();
  GuiFrontEndHooks.HostedWindowHide();
}

// The pointer was released over another widget while this field kept the
// focus.
VOID CEditControl::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive()) {
    return;
  }
  if (HostedWindow.Pressed == 0) {
    GuiFrontEndHooks.HostedWindowHide();
  }
  if (AutoCommit != 0 && Modified != 0) {
    RunEnter(FALSE);
    Modified = 0;
  }
  UpdateVisualState();
}

/**
  A click opens the on-screen keyboard: the full layout for strings,
  passwords and hexadecimal numbers, the numeric pad for decimal ones.  A
  window the page bar's keyboard button showed is only raised (and no longer
  counts as the field's); otherwise the field shows it.
**/
VOID CEditControl::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive()) {
    return;
  }
  UINTN Layout = !IsNumber() || DisplayBase == NUMERIC_BASE_HEX ? BLT_HOOK_MODE_FULL : BLT_HOOK_MODE_NUMERIC;
  if (EFI_ERROR(GuiFrontEndHooks.HostedWindowOpen())) {
    UpdateVisualState();
    return;
  }
  if (HostedWindow.Protocol != NULL) {
    HostedWindow.Protocol->SetMode(HostedWindow.Protocol, Layout);
  }
  if (HostedWindow.KeyboardButton != 0) {
    BringHostedWindowToFront();
    HostedWindow.OpenedByEdit = 0;
  } else {
    HostedWindow.OpenedByEdit = 1;
    if (!HostedDriverActive()) {
      GuiFrontEndHooks.HostedWindowShow();
    }
    BringHostedWindowToFront();
  }
  UpdateVisualState();
}

VOID CEditControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowHover(X, Y, Flags, Hit); }

VOID CEditControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowLeave(X, Y, Flags, Hit); }

VOID CEditControl::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  HideOrRefresh(State);
}

// ---- Look and size ---------------------------------------------------------------------------

VOID CEditControl::UpdateVisualState() {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  CONTROL_VISUAL_STATE State = CurrentVisualState();
  UINT32 Background = BackgroundColors[State];
  if ((Background != 0 || State == VisualNormal) && Background != Own->GetBackgroundColor()) {
    Own->SetBackgroundColor(Background);
  }
  if (Label != NULL) {
    UINT32 Text = TextColors[State];
    if (Text != 0 && Text != Label->GetWidget()->GetForegroundColor()) {
      Label->GetWidget()->SetForegroundColor(Text);
    }
  }
  if (BorderColors[State] != BorderColor || FillColors[State] != FillColor) {
    BorderColor = BorderColors[State];
    FillColor = FillColors[State];
    Own->Repaint();
  }
}

VOID CEditControl::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitWidth()) {
    Label->GetWidget()->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CEditControl::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (Label != NULL && ContentWidget != NULL && !Label->GetWidget()->GetFitHeight()) {
    Label->GetWidget()->SetHeight(ContentWidget->GetHeight());
  }
}
