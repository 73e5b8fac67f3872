// The value field.
#include "gui/controls/ValueField.h"

#include "engine/post/PostKeys.h"
#include "gui/controls/StateImages.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

// Shows a bound value as one row of text, with an optional state icon and a marker at the right
// end that appears while hovered. Attributes fill in ids, colours and layout first; SetBoundData
// then turns the value into text and sizes the row from the measured label. Input handlers change
// the hover, focus and marker flags and end in UpdateVisualState, which works out the whole look
// anew from those flags. What the user asks for leaves through Report as a clear or edit request;
// the field never changes the value itself.
const INT32 kLabelFontSize = 20;
const INT32 kMarkerZone = 23;      // the click area at the right end
const INT32 kMarkerMargin = 5;
const INT32 kMarkerHoverLeft = 15;
const INT32 kIconGap = 5;
const INT32 kIconEdge = 2;
const INT32 kIconSpacing = 9;      // icon gap and both edges
const UINT16 kScanF4 = 0x0E;
const UINT16 kScanDelete = 0x08;

// The order matters: UpdateVisualState uses these values as indexes into its States and Icons
// tables, so a new look needs an entry at the same place in both.
enum FIELD_LOOK { LookGrayed, LookHoverFocused, LookHover, LookFocused, LookMarked, LookNormal };

}  // namespace

CValueFieldDelegate::CValueFieldDelegate(CValueField *Field) : CControlDelegate(Field) {}

// Value is ignored, so whatever the caller passes, the field asks for an edit. The cast holds
// because the constructor accepts only a CValueField.
VOID CValueFieldDelegate::Invoke(INT32 Value) { ((CValueField *)Control)->Report(VALUE_FIELD_EDIT); }

CValueField::CValueField(CWidget *Parent)
    : CInteractiveControl(Parent),
      Text(NULL),
      Label(NULL),
      Holder(NULL),
      Icon(NULL),
      Marker(NULL),
      LayoutMode(VALUE_FIELD_MODE_TEXT),
      LabelWidth(VALUE_FIELD_LABEL_WIDTH),
      KeptByte(0),
      FocusedLabelBackground(0),
      OtherLabelBackground(0),
      HolderAlpha(255),
      MarkerId(0),
      MarkerHoverId(0),
      MarkerPresent(0),
      MarkerHovered(0),
      Delegate(NULL) {
  // Leaves Label, Holder and Delegate NULL. Create discards the object when the widget is missing;
  // when only the content widget is missing the object lives on, which is why later methods test
  // these pointers.
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  Holder = CWidget::Create(ContentWidget);
  Icon = CWidget::Create(ContentWidget);
  Marker = CWidget::Create(ContentWidget);
  if (Holder != NULL) {
    Label = CTextLabel::Create(Holder);
    // Remembered so that UpdateVisualState can restore it after the marked look has dimmed the
    // holder.
    HolderAlpha = Holder->GetAlpha();
  }
  if (Label != NULL) {
    // Drops the creator's reference. The widget tree under Holder keeps the label, so the
    // destructor does not release it.
    Label->Release();
    // Scaled to the screen height and cut to a whole number: a scale of 1.5 gives 30.
    Label->FontSize = (INT32)((float)kLabelFontSize * ScreenScaleY);
    Label->HorizontalAlign = TEXT_ALIGN_CENTER;
    CWidget *LabelWidget = Label->GetWidget();
    LabelWidget->SetForegroundColor(0xFF404040);
    LabelWidget->SetFitBoth(TRUE);
    LabelWidget->SetFitHeight(TRUE);
  }
  GetWidget()->SetInteractive(TRUE);
  Delegate = new (RtlNoThrow) CValueFieldDelegate(this);
}

CValueField::~CValueField() {
  // The field owns this text: SetBoundData takes over the buffer that ValueToText hands out.
  FreeBuffer((VOID **)&Text);
  if (Delegate != NULL) {
    Delegate->Release();
  }
}

CValueField *CValueField::Create(CWidget *Parent) {
  CValueField *Field = new (RtlNoThrow) CValueField(Parent);
  if (Field != NULL && Field->GetWidget() == NULL) {
    delete Field;
    return NULL;
  }
  return Field;
}

BOOLEAN CValueField::Inactive() const {
  return ControlState == CONTROL_STATE_GRAYED || ControlState == CONTROL_STATE_SUPPRESSED;
}

// The event carries the address of the parameter, which is gone once this method returns, so a
// handler that needs the number later must copy it.
VOID CValueField::Report(UINT32 Value) {
  if (CanReport()) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, &Value);
  }
}

// The strip that takes clicks is wider than the marker: in a content widget 200 wide it covers X
// 178 to 200, over the full height.
BOOLEAN CValueField::InMarkerArea(INT32 X, INT32 Y) {
  INT32 Width = ContentWidget->GetWidth();
  return Width - kMarkerZone < X && X <= Width && 0 < Y && Y <= ContentWidget->GetHeight();
}

// Tighter than the click strip, since it only chooses the marker's image: at width 200 it covers X
// 186 to 195, where SetBoundData places a marker 10 wide at 185.
BOOLEAN CValueField::OverMarker(INT32 X, INT32 Y) {
  INT32 Width = ContentWidget->GetWidth();
  INT32 Middle = ContentWidget->GetHeight() / 2;
  return Width - kMarkerHoverLeft < X && X <= Width - kMarkerMargin && Middle - 5 < Y && Y <= Middle + 10;
}

// The icon references are in the order normal, focused, hover,
// hover+focused, grayed; the hover one alone does not count.
BOOLEAN CValueField::HasStateIcon() const {
  return TextRefs[0].Id != 0 || TextRefs[1].Id != 0 || TextRefs[3].Id != 0 || TextRefs[4].Id != 0;
}

// ---- Pointer and keys --------------------------------------------------------------------------

VOID CValueField::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (!Inactive() && ContentWidget != NULL && InMarkerArea(X, Y)) {
    Report(VALUE_FIELD_CLEAR);
  }
}

VOID CValueField::OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive() || ContentWidget == NULL) {
    return;
  }
  // The marker strip belongs to the clear request, so this button asks for nothing there.
  if (!InMarkerArea(X, Y)) {
    Report(VALUE_FIELD_EDIT);
  }
  UpdateVisualState();
}

VOID CValueField::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive() || ContentWidget == NULL) {
    return;
  }
  UINT8 Over = OverMarker(X, Y) ? 1 : 0;
  // Moves that stay on the same side of the marker's edge change nothing visible, so they skip the
  // redraw and are not passed to the parent. The first move after entering still goes through
  // because Hover is not yet set.
  if (Over == MarkerHovered && Hover != 0) {
    return;
  }
  MarkerHovered = Over;
  CInteractiveControl::OnPointerHover(X, Y, Flags, Hit);
  UpdateVisualState();
  if (GetWidget()->GetParent() != NULL) {
    GetWidget()->GetParent()->OnPointerHover(X, Y, Flags, Hit);
  }
}

VOID CValueField::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive()) {
    return;
  }
  // The base handler runs first because UpdateVisualState chooses the look, and hides the marker,
  // from the state left after it.
  CInteractiveControl::OnPointerLeave(X, Y, Flags, Hit);
  MarkerHovered = 0;
  UpdateVisualState();
  if (GetWidget()->GetParent() != NULL) {
    GetWidget()->GetParent()->OnPointerLeave(X, Y, Flags, Hit);
  }
}

VOID CValueField::OnBlur() {
  CInteractiveControl::OnBlur();
  // If the pointer still rests on the marker, the next move finds the flag different and brings
  // the hover image back.
  MarkerHovered = 0;
  UpdateVisualState();
}

// Enter is taken without an event; F4 and Delete by the key's scan code,
// also when no event can go out.
BOOLEAN CValueField::OnKey(UINT32 Action) {
  if (Action == NavSelect) {
    return TRUE;
  }
  UINT16 Scan = GetKeyScanCode();
  if (Scan == kScanF4) {
    Report(VALUE_FIELD_EDIT);
    return TRUE;
  }
  if (Scan == kScanDelete) {
    Report(VALUE_FIELD_CLEAR);
    return TRUE;
  }
  return CInteractiveControl::OnKey(Action);
}

VOID CValueField::Activate() {
  // Without a delegate, as when its allocation failed, no request goes out but the look is still
  // refreshed.
  if (Delegate != NULL) {
    Delegate->Invoke(VALUE_FIELD_EDIT);
  }
  UpdateVisualState();
}

VOID CValueField::SyncWidgetState() {
  // The marked look depends on SyncedWidgetFlag, so the redraw has to follow the base call.
  CInteractiveControl::SyncWidgetState();
  UpdateVisualState();
}

// ---- Geometry and binding -------------------------------------------------------------------------

VOID CValueField::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (Holder != NULL && ContentWidget != NULL) {
    Holder->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CValueField::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (Holder != NULL && ContentWidget != NULL) {
    Holder->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CValueField::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  // The base goes first: the code after the loop uses its font, colour and image fields.
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || Holder == NULL) {
    return;
  }
  CWidget *LabelWidget = Label->GetWidget();
  BOOLEAN HaveFontKey = FALSE, HaveFontSize = FALSE;
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Byte = AttributeValue(Record, 1);
    INT32 Value = (INT32)AttributeValue(Record, 4);
    switch (Record->Id) {
      case 312: LabelWidget->SetHorizontalAnchor((INT32)Byte); break;
      case 328: LabelWidget->SetVerticalAnchor((INT32)Byte); break;
      case 330: LabelWidget->SetFitHeight(Byte != 0); break;
      case 332: LabelWidget->SetFitBoth(Byte != 0); break;
      case 333: LabelWidget->SetX(Value); break;
      case 349: Holder->SetFitBoth(Byte != 0); break;
      case 350: Icon->SetWidth(Value); Icon->SetHeight(Value); break;
      case 351: Own->SetWidth(Value); LabelWidth = Value; break;
      case 352: LayoutMode = Value; break;
      case 392: KeptByte = (UINT8)Byte; break;
      case 397: FocusedLabelBackground = (UINT32)Value; break;
      case 604: MarkerId = (UINT16)AttributeValue(Record, 2); break;
      case 605:
        // The marker gets its size only with this record; the plain marker id alone leaves the
        // size as it was.
        MarkerHoverId = (UINT16)AttributeValue(Record, 2);
        Marker->SetWidth(VALUE_FIELD_MARKER_SIZE);
        Marker->SetHeight(VALUE_FIELD_MARKER_SIZE);
        break;
      // Font records are only noted here. The values come from the base's fields after the loop,
      // and without a record the label keeps its scaled default size.
      case 309: HaveFontKey = TRUE; break;
      case 310: HaveFontSize = TRUE; break;
      default: break;
    }
  }
  MarkerPresent = MarkerId != 0 && MarkerHoverId != 0;
  HasGrayedImage = HasStateImage(this, VisualGrayed);
  HasHoverImage = HasStateImage(this, VisualHover);
  if (HaveFontKey && FontName != NULL) {
    Label->FontKey = (const EFI_GUID *)FontName;
  }
  if (HaveFontSize) {
    Label->FontSize = FontSize;
  }
  // A colour of 0 counts as unset. Taking the widget's present colour gives the normal look
  // something to go back to after a hover or focus colour.
  if (BackgroundColors[VisualNormal] == 0) {
    BackgroundColors[VisualNormal] = Own->GetBackgroundColor();
  }
  if (OtherLabelBackground == 0) {
    OtherLabelBackground = LabelWidget->GetBackgroundColor();
  }
  HolderAlpha = Holder->GetAlpha();
  LabelWidget->SetHeight(Own->GetHeight());
  LabelWidget->SetWidth(Own->GetWidth());
}

/**
  Shows the bound value's text and lays the row out: with an icon mode and
  a holder that fits both ways, the label in its width, the icon on its
  side and the row as wide as both; with the text mode the row as wide as
  the label; the marker at the right end, centred.
**/
VOID CValueField::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || Holder == NULL || ContentWidget == NULL) {
    return;
  }
  if (BoundData != NULL) {
    CHAR16 *NewText = NULL;
    // NewText stays NULL when no text can be made; the old text is then kept and laid out again.
    // The old buffer is freed only once its replacement exists.
    ValueToText(BoundData, &NewText, DisplayFormat, NUMERIC_BASE_SIGNED);
    if (NewText != NULL) {
      FreeBuffer((VOID **)&Text);
      Text = NewText;
    }
  }
  CWidget *LabelWidget = Label->GetWidget();
  BOOLEAN Fits = Holder->GetFitBoth();
  if ((LayoutMode == VALUE_FIELD_MODE_ICON_TEXT || LayoutMode == VALUE_FIELD_MODE_TEXT_ICON) && Fits) {
    // Goes back to the full label width before measuring, since the label fits itself to its text
    // and would otherwise start from the width of the previous one.
    LabelWidget->SetWidth(LabelWidth);
    Label->SetText(Text);
    INT32 Width = LabelWidget->GetWidth();
    if (HasStateIcon()) {
      // With text 80 wide and an icon of 16 the row is 80 + 16 + 9 = 105. Icon first puts the icon
      // at 2 and the holder at 21; text first puts the holder at 2 and the icon at 85. The
      // holder's width is set after the row's because OnWidthChanged stretches the holder to the
      // content widget.
      Own->SetWidth(Width + Icon->GetWidth() + kIconSpacing);
      Holder->SetWidth(Width);
      if (LayoutMode == VALUE_FIELD_MODE_ICON_TEXT) {
        Icon->SetX(kIconEdge);
        Holder->SetX(Icon->GetWidth() + kIconGap);
      } else {
        Holder->SetX(kIconEdge);
        Icon->SetX(Holder->GetWidth() + kIconGap);
      }
      LabelWidget->SetY((Own->GetHeight() - LabelWidget->GetHeight()) / 2);
      if (Icon->GetHeight() < Own->GetHeight()) {
        Icon->SetY((Own->GetHeight() - Icon->GetHeight()) / 2);
      }
    } else {
      Own->SetWidth(Width);
    }
  } else if (LayoutMode == VALUE_FIELD_MODE_TEXT && Fits) {
    LabelWidget->SetWidth(LabelWidth);
    Label->SetText(Text);
    Holder->SetWidth(LabelWidget->GetWidth());
    Own->SetWidth(Holder->GetWidth());
  } else {
    // Without a holder that fits both ways, the text changes but the widths stay as the attributes
    // set them.
    Label->SetText(Text);
  }
  // Placed last, after the row has its final width. For a content widget of 200 by 30 and a marker
  // of 10 this gives X 185 and Y 10.
  Marker->SetX(ContentWidget->GetWidth() - Marker->GetWidth() - kMarkerMargin);
  Marker->SetY(ContentWidget->GetHeight() / 2 - Marker->GetHeight() / 2);
}

VOID CValueField::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (State != CONTROL_STATE_SUPPRESSED) {
    UpdateVisualState();
  } else if (GetWidget() != NULL) {
    // No look exists for a suppressed field, so it is hidden instead of redrawn.
    GetWidget()->SetVisible(FALSE);
  }
}

/**
  The row's look by state (see the module header).  Label backgrounds are
  written even when 0; other colours of 0 leave the current one; images
  only where the state has one.
**/
VOID CValueField::UpdateVisualState() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Label == NULL || Holder == NULL) {
    return;
  }
  // The first match wins: grayed beats everything, and a marked field that is also hovered shows
  // the hover look.
  FIELD_LOOK Look = ControlState == CONTROL_STATE_GRAYED || GrayedLook != 0 ? LookGrayed
                    : Hover != 0 && Focus != 0                            ? LookHoverFocused
                    : Hover != 0                                          ? LookHover
                    : Focus != 0                                          ? LookFocused
                    : SyncedWidgetFlag != 0                               ? LookMarked
                                                                          : LookNormal;
  // The state arrays (images, colours) and the icon references by look.
  static const CONTROL_VISUAL_STATE States[] = {VisualGrayed, VisualHoverFocused, VisualHover,
                                                VisualFocused, VisualFocused, VisualNormal};
  // A second table is needed because the icon references have their own order. The marked look
  // borrows the focused entry in both tables.
  static const UINT32 Icons[] = {4, 3, 2, 1, 1, 0};  // normal, focused, hover, hover+focused, grayed
  CONTROL_VISUAL_STATE State = States[Look];
  CWidget *LabelWidget = Label->GetWidget();

  if (!ShowStateImage(this, Own, State)) {
    UINT32 Color = BackgroundColors[State];
    if (Look == LookMarked && Color != 0) {
      // Swaps only the top byte, the alpha, for a faint tint: 0xFF336699 becomes 0x14336699.
      Color = (Color & 0x00FFFFFF) | ((UINT32)VALUE_FIELD_MARK_ALPHA << 24);
    }
    if (Look == LookNormal) {
      // Turns off an image left by an earlier state, which would otherwise stay in place of the
      // plain background.
      Own->SetShowImage(FALSE);
    }
    if (Color != 0) {
      Own->SetBackgroundColor(Color);
    }
  }
  if (TextColors[State] != 0) {
    LabelWidget->SetForegroundColor(TextColors[State]);
  }
  if (Look != LookGrayed) {
    BOOLEAN FocusedBackground = Look == LookHoverFocused || Look == LookFocused || Look == LookMarked;
    LabelWidget->SetBackgroundColor(FocusedBackground ? FocusedLabelBackground : OtherLabelBackground);
  }
  Holder->SetAlpha((UINT8)(Look == LookMarked ? VALUE_FIELD_MARK_HOLDER_ALPHA : HolderAlpha));
  const CONTROL_IMAGE_REF &IconRef = TextRefs[Icons[Look]];
  if ((LayoutMode == VALUE_FIELD_MODE_ICON_TEXT || LayoutMode == VALUE_FIELD_MODE_TEXT_ICON) && IconRef.Id != 0 &&
      IconRef.Guid != NULL) {
    Icon->SetShowImage(TRUE);
    Icon->SetImageById(IconRef.Guid, IconRef.Id);
  }
  if (Look == LookHoverFocused || Look == LookHover) {
    // Marker images are looked up in the image file of the normal state's image, so without that
    // reference the marker is not shown.
    if (MarkerPresent != 0 && IdImages[VisualNormal].Guid != NULL) {
      Marker->SetShowImage(TRUE);
      Marker->SetImageById(IdImages[VisualNormal].Guid, MarkerHovered != 0 ? MarkerHoverId : MarkerId);
      Marker->SetVisible(TRUE);
    }
  } else if (Look != LookGrayed) {
    Marker->SetVisible(FALSE);
  }
  Own->Repaint();
}
