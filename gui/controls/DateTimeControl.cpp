// The date and time controls: the value text, the editor with its fields
// and buttons, keys, stepping and the events.
#include "gui/controls/DateTimeControl.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostKeys.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"
#include "protocol/GuiPlatform.h"

namespace {

// Shows a date or time as text and edits it in place through three fields with up and down
// buttons, Set and Cancel. OpenEditor copies the bound EFI_TIME into Edited; keys and buttons step
// that copy through StepField, and SetChosen writes it back before it sends its event, while the
// other ways of closing leave the record alone. The constructor builds the widgets once and hides
// the editor, and opening and closing then switch visibility, button states and focus order.
// EditorOpen tells the key, pointer, colour and height code which of the two modes applies.
CDateTimeControl *ControlOf(UINT64 Context) { return (CDateTimeControl *)(UINTN)Context; }

// Field and direction are template arguments because the handler's context is already taken by the
// control's address. Each instance is then a plain function that fits the handler tables below.
template <UINT32 Field, BOOLEAN Up>
VOID StepHandler(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  if (Event->Code == CONTROL_EVENT_ACTIVATED) {
    ControlOf(Context)->StepField(Field, Up);
  }
}

// Activation writes the fields to the record and closes; dismissal only closes, so the edits are
// dropped.
VOID SetHandler(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  if (Event->Code == CONTROL_EVENT_ACTIVATED) {
    ControlOf(Context)->SetChosen();
  } else if (Event->Code == CONTROL_EVENT_DISMISSED) {
    ControlOf(Context)->CloseEditor();
  }
}

VOID CancelHandler(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  if (Event->Code == CONTROL_EVENT_ACTIVATED) {
    ControlOf(Context)->CancelChosen();
  } else if (Event->Code == CONTROL_EVENT_DISMISSED) {
    ControlOf(Context)->CloseEditor();
  }
}

// Indexed by field number, so entry 1 steps the month of a date or the minute of a time.
constexpr CONTROL_EVENT_HANDLER kUpHandlers[3] = {StepHandler<0, TRUE>, StepHandler<1, TRUE>, StepHandler<2, TRUE>};
constexpr CONTROL_EVENT_HANDLER kDownHandlers[3] = {StepHandler<0, FALSE>, StepHandler<1, FALSE>,
                                                    StepHandler<2, FALSE>};

// The texts of the fields by kind.
constexpr const CHAR16 *kFieldFormats[2][3] = {{u" %02d ", u" %02d ", u"%04d"}, {u" %02d ", u" %02d ", u"%02d"}};
// The largest value of each time field.
constexpr INT32 kTimeMaximum[3] = {23, 59, 59};

// 2000 is a leap year because 400 divides it, while 2100 is not, so February 2100 has 28 days.
BOOLEAN IsLeapYear(UINT32 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

// Attributes 565... and 582...: the twelve image sources and ids.
constexpr UINT16 kImageSourceIds[DATE_TIME_IMAGES] = {565, 567, 568, 569, 571, 573, 574, 576, 577, 578, 580, 581};
// Runs parallel to the table of source attributes: the same position in both means the same image.
// Attributes 574 and 590 are both at position 6, the normal image of Set.
constexpr UINT16 kImageIdIds[DATE_TIME_IMAGES] = {582, 584, 585, 586, 588, 589, 590, 592, 593, 594, 596, 597};
// Attributes 519...: image paths of the buttons, normal, hover, focused.
constexpr UINT16 kImagePathIds[DATE_TIME_IMAGES] = {519, 521, 522, 523, 525, 526, 529, 531, 532, 533, 535, 536};

// Gives the image number, or -1 for an id that is not in the table, so ApplyAttributes can try the
// three tables in turn. Ids must hold DATE_TIME_IMAGES entries.
INT32 IndexOf(const UINT16 *Ids, UINT32 Id) {
  for (INT32 Index = 0; Index < DATE_TIME_IMAGES; Index++) {
    if (Ids[Index] == Id) return Index;
  }
  return -1;
}


}  // namespace

// A month outside 1 to 12 gives 0, which would pull the day down to 0 in ClampDay. OpenEditor and
// StepField therefore keep the month in range.
UINT8 DaysInMonth(UINT16 Year, UINT8 Month) {
  static const UINT8 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) {
    return 0;
  }
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

// All pointers start as NULL and the body may return early or fail to make single widgets, which
// is why the other methods test the pointers before they use them.
CDateTimeControl::CDateTimeControl(CWidget *Parent, DATE_TIME_KIND ControlKind)
    : CInteractiveControl(Parent),
      Kind(ControlKind),
      ValueText(NULL),
      ValueTextBuffer(NULL),
      EditorOpen(0),
      Editor(NULL),
      EditorLayout(NULL),
      LastEditorHeight(-1),
      UpButtons{},
      DownButtons{},
      SetButton(NULL),
      CancelButton(NULL),
      FieldLabels{},
      FieldTexts{},
      Edited{},
      FocusList{},
      SetText(NULL),
      CancelText(NULL),
      ImageSources{},
      ImageIds{},
      ValueTextWidthAdjust(0) {
  // Each image gets its own copy of the default GUID, because an attribute may overwrite one
  // image's source without touching the others. The destructor frees the copies.
  for (EFI_GUID *&Source : ImageSources) {
    Source = (EFI_GUID *)DxeAllocatePool(sizeof(EFI_GUID));
    if (Source != NULL) *Source = gGuiImageFileGuid;
  }
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  INT32 FontSize = (INT32)(20.0f * ScreenScaleY);
  ValueText = CTextLabel::Create(ContentWidget);
  if (ValueText != NULL) {
    // The widget tree owns the labels.
    ValueText->Release();
    ValueText->FontSize = FontSize;
    ValueText->HorizontalAlign = TEXT_ALIGN_CENTER;
    ValueText->GetWidget()->SetFitHeight(TRUE);
    ValueText->GetWidget()->SetWidth(300);
    ValueText->GetWidget()->SetForegroundColor(0xFFFFFFFF);
  }
  Editor = CWidget::Create(ContentWidget);
  if (Editor == NULL) {
    return;
  }
  // The creating reference is given up once the editor has the layout. EditorLayout stays as a
  // plain pointer that this object does not release again.
  EditorLayout = CFlowLayout::Create();
  if (EditorLayout != NULL) {
    Editor->SetLayout(EditorLayout);
    EditorLayout->Release();
  }
  Editor->SetVisible(FALSE);
  // In this order, so that the flow layout puts them in rows.
  for (UINT32 Field = 0; Field < 3; Field++) {
    UpButtons[Field] = MakeButton(Editor, kUpHandlers[Field]);
  }
  for (UINT32 Field = 0; Field < 3; Field++) {
    FieldLabels[Field] = CTextLabel::Create(Editor);
    if (FieldLabels[Field] == NULL) {
      continue;
    }
    FieldLabels[Field]->Release();
    FieldLabels[Field]->FontSize = FontSize;
    FieldLabels[Field]->HorizontalAlign = TEXT_ALIGN_CENTER;
    FieldLabels[Field]->GetWidget()->SetForegroundColor(0xFF404040);
    // The focus order takes the label widgets themselves, and FieldOf later finds the field by
    // comparing against this list. A label that could not be made leaves NULL in its place.
    FocusList[Field] = FieldLabels[Field]->GetWidget();
  }
  for (UINT32 Field = 0; Field < 3; Field++) {
    DownButtons[Field] = MakeButton(Editor, kDownHandlers[Field]);
  }
  SetButton = MakeButton(Editor, SetHandler);
  CancelButton = MakeButton(Editor, CancelHandler);
}

// A button of the editor: the widget tree holds it.
CButton *CDateTimeControl::MakeButton(CWidget *Parent, CONTROL_EVENT_HANDLER Handler) {
  CButton *Button = CButton::Create(Parent);
  if (Button == NULL) {
    return NULL;
  }
  Button->Release();
  // The context is the control's address as a number, which ControlOf turns back into a pointer,
  // so it must be this control and not the button.
  Button->SetEventContext((UINT64)(UINTN)this);
  Button->SetEventHandler(Handler);
  Button->GetWidget()->SetPointerTarget(TRUE);
  return Button;
}

// Gives NULL both when the allocation fails and when the object ended up without a widget; in the
// second case the object is deleted here.
CDateControl *CDateControl::Create(CWidget *Parent) {
  CDateControl *Control = new (RtlNoThrow) CDateControl(Parent);
  if (Control != NULL && Control->GetWidget() == NULL) {
    delete Control;
    return NULL;
  }
  return Control;
}

CTimeControl *CTimeControl::Create(CWidget *Parent) {
  CTimeControl *Control = new (RtlNoThrow) CTimeControl(Parent);
  if (Control != NULL && Control->GetWidget() == NULL) {
    delete Control;
    return NULL;
  }
  return Control;
}

// Only the pool buffers are freed. The labels, buttons and layout gave up their references during
// construction and are not released again.
CDateTimeControl::~CDateTimeControl() {
  FreeBuffer((VOID **)&ValueTextBuffer);
  for (CHAR16 *&Text : FieldTexts) {
    FreeBuffer((VOID **)&Text);
  }
  FreeBuffer((VOID **)&SetText);
  FreeBuffer((VOID **)&CancelText);
  for (EFI_GUID *&Source : ImageSources) {
    FreeBuffer((VOID **)&Source);
  }
  // The record is the binding's.
  ValueRecord = NULL;
}

// The old pointer is dropped before the base call, so the base setter does not see a record that
// belongs to the binding.
VOID CDateTimeControl::SetValueRecord(VOID *Record) {
  ValueRecord = NULL;
  CInteractiveControl::SetValueRecord(Record);
}

// ---- Attributes and value ------------------------------------------------------------------

// Images 0-2 are the up buttons', 3-5 the down buttons', 6-8 Set's and 9-11
// Cancel's; of each, normal, hover, focused.
CButton *CDateTimeControl::ImageButton(UINT32 Image) const {
  // NULL for images 0 to 5, because those belong to three buttons at once; the callers take the
  // button arrays for them.
  return Image < 6 ? NULL : Image < 9 ? SetButton : CancelButton;
}

// An id of 0 means that none was given yet. Since the source starts as the default GUID, an id
// alone is enough; a source that comes first waits for its id, and one that comes later applies
// the pair again.
VOID CDateTimeControl::ApplyImage(UINT32 Image) {
  if (ImageSources[Image] == NULL || ImageIds[Image] == 0) {
    return;
  }
  CButton *One = ImageButton(Image);
  // One serves as an array of a single button, so both cases share the loop. Image 4 selects the
  // three down buttons and 4 % 3 = 1 their hover image; image 11 selects Cancel and 11 % 3 = 2 its
  // focused image.
  CButton *const *Group = Image < 3 ? UpButtons : Image < 6 ? DownButtons : &One;
  UINT32 Count = Image < 6 ? 3 : 1;
  for (UINT32 Index = 0; Index < Count; Index++) {
    CButton *Button = Group[Index];
    if (Button == NULL) continue;
    switch (Image % 3) {
      case 0: Button->SetNormalImage(sizeof(EFI_GUID), ImageSources[Image], ImageIds[Image]); break;
      case 1: Button->SetHoverImage(ImageSources[Image], sizeof(EFI_GUID), ImageIds[Image]); break;
      default: Button->SetFocusedImage(ImageSources[Image], sizeof(EFI_GUID), ImageIds[Image]); break;
    }
    Button->UpdateVisualState();
  }
}

VOID CDateTimeControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  // The base goes first, because the steps after the loop hand members such as FontName, Metrics
  // and the colours on to the child widgets.
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || ValueText == NULL || Editor == NULL || SetButton == NULL || CancelButton == NULL) {
    return;
  }
  CButton *Choices[] = {SetButton, CancelButton};
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Id = Record->Id;
    UINT32 Value = AttributeValue(Record, 4);
    INT32 Image;
    if ((Image = IndexOf(kImageSourceIds, Id)) >= 0) {
      CopyMem(ImageSources[Image], Record->Value, Record->Length < sizeof(EFI_GUID) ? Record->Length : sizeof(EFI_GUID));
      ApplyImage((UINT32)Image);
      continue;
    }
    if ((Image = IndexOf(kImageIdIds, Id)) >= 0) {
      ImageIds[Image] = (UINT16)AttributeValue(Record, 2);
      ApplyImage((UINT32)Image);
      continue;
    }
    // A path bypasses the stored sources and ids: the record's bytes go straight to the buttons
    // with id 0. A later source or id attribute for the same image calls the same setter again.
    if ((Image = IndexOf(kImagePathIds, Id)) >= 0) {
      CButton *One = ImageButton((UINT32)Image);
      CButton *const *Group = Image < 3 ? UpButtons : Image < 6 ? DownButtons : &One;
      for (UINT32 Index = 0; Index < (Image < 6 ? 3u : 1u); Index++) {
        if (Group[Index] == NULL) continue;
        switch (Image % 3) {
          case 0: Group[Index]->SetNormalImage(Record->Length, Record->Value, 0); break;
          case 1: Group[Index]->SetHoverImage(Record->Value, Record->Length, 0); break;
          default: Group[Index]->SetFocusedImage(Record->Value, Record->Length, 0); break;
        }
      }
      continue;
    }
    switch (Id) {
      case 305: case 306: case 314: case 315: case 316:
        for (CButton *Button : Choices) {
          if (Id == 305) {
            Button->TextColors[VisualNormal] = Value;
          } else if (Id == 306) {
            Button->BackgroundColors[VisualNormal] = Value;
            Button->GetWidget()->SetBackgroundColor(Value);
          } else {
            // 305 and 306 are handled above, so what is left after 314 and 315 is 316, the hover
            // colour.
            Button->TextColors[Id == 314 ? VisualFocused : Id == 315 ? VisualGrayed : VisualHover] = Value;
          }
        }
        break;
      case 309:
        for (CButton *Button : Choices) Button->SetFontName(Record->Length, Record->Value);
        break;
      case 310:
        for (CButton *Button : Choices) {
          Button->FontSize = (INT32)Value;
          if (Button->Label != NULL) Button->Label->FontSize = (INT32)Value;
        }
        break;
      case 312: ValueText->HorizontalAlign = (INT32)AttributeValue(Record, 1); break;
      case 333: ValueText->GetWidget()->SetX((INT32)Value); break;
      case 334: ValueTextWidthAdjust = (INT32)Value; break;
      case 527:
        for (CTextLabel *Label : FieldLabels) if (Label != NULL) Label->GetWidget()->SetWidth((INT32)Value);
        break;
      case 528:
        for (CTextLabel *Label : FieldLabels) if (Label != NULL) Label->GetWidget()->SetHeight((INT32)Value);
        break;
      default: break;
    }
  }
  // Done after the loop so that the result does not depend on the order in which fonts and colours
  // stand in the list.
  for (CButton *Button : Choices) {
    if (Button->Label != NULL && Button->FontName != NULL) Button->Label->FamilyName = Button->FontName;
    Button->UpdateVisualState();
  }
  if (FontName != NULL) ValueText->FamilyName = FontName;
  if (FontSize != 0) ValueText->FontSize = FontSize;
  // A colour of 0 counts as not set and leaves the labels as they are.
  if (BackgroundColors[VisualNormal] != 0) {
    ValueText->GetWidget()->SetBackgroundColor(BackgroundColors[VisualNormal]);
    for (CTextLabel *Label : FieldLabels) {
      if (Label != NULL) Label->GetWidget()->SetBackgroundColor(BackgroundColors[VisualNormal]);
    }
  }
  ValueText->GetWidget()->SetWidth(Own->GetWidth());
  if (EditorLayout != NULL) {
    // The metrics are unscaled: with a horizontal scale of 1.5 a Metrics[2] of 10 gives a left
    // margin of 15, and fractions are cut off. Arrange comes last so that it works with the new
    // margins and spacing.
    EditorLayout->SetLeftMargin((INT32)((float)Metrics[2] * ScreenScaleX));
    EditorLayout->SetTopMargin((INT32)((float)Metrics[3] * ScreenScaleY));
    EditorLayout->SetHorizontalSpacing((INT32)((float)Metrics[4] * ScreenScaleX));
    EditorLayout->SetVerticalSpacing((INT32)((float)Metrics[5] * ScreenScaleY));
    EditorLayout->Arrange(Editor);
  }
  if (Own->GetFitHeight()) {
    Editor->SetFitHeight(TRUE);
    // Attributes can be applied more than once. Detaching first keeps the observers from piling
    // up, so one layout of the editor does not run OnHeightChanged several times.
    Observers_.DetachAll();
    Observers_.Observe(Editor, WIDGET_LAID_OUT, this, RunHeightChanged);
    OnHeightChanged();
  } else if (ContentWidget != NULL) {
    ContentWidget->SetHeight(Own->GetHeight());
    Editor->SetHeight(Own->GetHeight());
  }
}

// Observe takes a plain function and a pointer; Self is the control passed there.
VOID CDateTimeControl::RunHeightChanged(VOID *Self) { ((CDateTimeControl *)Self)->OnHeightChanged(); }

VOID CDateTimeControl::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  CWidget *Own = GetWidget();
  if (Own == NULL || ValueText == NULL) {
    return;
  }
  // NULL data keeps the previous text, and the size below is then worked out from that text.
  if (Data != NULL) {
    FreeBuffer((VOID **)&ValueTextBuffer);
    ValueToText(Data, &ValueTextBuffer, DisplayFormat, NUMERIC_BASE_SIGNED);
    ValueText->SetText(ValueTextBuffer);
  }
  // An empty value collapses the control in each direction in which the text sizes itself.
  // Otherwise a text 24 high with an inset of 4 gives 24 + 2 * 4 = 32, and one 200 wide with an
  // inset of 10 and an adjustment of 30 gives 190.
  BOOLEAN Empty = ValueTextBuffer == NULL || ValueTextBuffer[0] == 0;
  CWidget *TextWidget = ValueText->GetWidget();
  if (TextWidget->GetFitHeight()) {
    Own->SetHeight(Empty ? 0 : TextWidget->GetHeight() + 2 * ContentInsetY);
  }
  if (TextWidget->GetFitWidth()) {
    Own->SetWidth(Empty ? 0 : TextWidget->GetWidth() + 2 * ContentInsetX - ValueTextWidthAdjust);
  }
}

VOID CDateTimeControl::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  // Suppression is left to the base; for other states the widget is made visible again and its
  // colour chosen anew.
  if (State == CONTROL_STATE_SUPPRESSED || GetWidget() == NULL) {
    return;
  }
  GetWidget()->SetVisible(TRUE);
  UpdateVisualState();
}

// ---- Geometry ----------------------------------------------------------------------------------

VOID CDateTimeControl::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (ContentWidget == NULL || ValueText == NULL || Editor == NULL) {
    return;
  }
  // A value text that fits its own width is left alone, and the editor then keeps its width too.
  if (!ValueText->GetWidget()->GetFitWidth()) {
    ValueText->GetWidget()->SetWidth(ContentWidget->GetWidth());
    Editor->SetWidth(ContentWidget->GetWidth());
  }
}

/**
  Open with an editor that fits its height: the content and the editor take
  the height the flow layout needs, once per change.  Otherwise the content
  keeps the control's height less the insets, and the value text (and while
  open the editor) takes it.
**/
VOID CDateTimeControl::OnHeightChanged() {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL || ValueText == NULL || Editor == NULL) {
    return;
  }
  if (EditorOpen != 0 && Editor->GetFitHeight()) {
    INT32 Height = EditorLayout != NULL && EditorLayout->ContentHeight > 0 ? EditorLayout->ContentHeight : 0;
    // Setting the heights can lay the editor out again, which comes back here through the
    // observer. The height is stored before it is applied, so the nested call finds no change and
    // stops. The start value of -1 lets even a height of 0 be applied once.
    if (Height != LastEditorHeight) {
      LastEditorHeight = Height;
      ContentWidget->SetHeight(Height);
      Editor->SetHeight(Height);
    }
    return;
  }
  // A control 40 high with an inset of 4 leaves 40 - 8 = 32 for the content. A closed value text
  // that fits its own height keeps it.
  INT32 Content = Own->GetHeight() - 2 * ContentInsetY;
  ContentWidget->SetHeight(Content);
  if (EditorOpen != 0) {
    ValueText->GetWidget()->SetHeight(Content);
    Editor->SetHeight(Content);
  } else if (!ValueText->GetWidget()->GetFitHeight()) {
    ValueText->GetWidget()->SetHeight(Content);
  }
}

// ---- Look ----------------------------------------------------------------------------------------

VOID CDateTimeControl::UpdateVisualState() {
  // While the editor is open, MarkField colours the fields, and one colour for all would wipe out
  // the mark of the focused field.
  if (EditorOpen != 0 || ValueText == NULL) {
    return;
  }
  UINT32 Color = 0;
  // The first state that holds and has a colour wins. An unset colour falls through to the next
  // state: a control both hovered and focused without a hover colour takes the focused one.
  if (ControlState == CONTROL_STATE_GRAYED && TextColors[VisualGrayed] != 0) {
    Color = TextColors[VisualGrayed];
  } else if (Hover != 0 && TextColors[VisualHover] != 0) {
    Color = TextColors[VisualHover];
  } else if (Focus != 0 && TextColors[VisualFocused] != 0) {
    Color = TextColors[VisualFocused];
  } else if (TextColors[VisualNormal] != 0) {
    Color = TextColors[VisualNormal];
  }
  if (Color == 0) {
    return;
  }
  // The field labels get the colour too, so they already match the value text when the editor
  // opens.
  CTextLabel *Labels[] = {ValueText, FieldLabels[0], FieldLabels[1], FieldLabels[2]};
  for (CTextLabel *Label : Labels) {
    if (Label != NULL && Label->GetWidget()->GetForegroundColor() != Color) {
      Label->GetWidget()->SetForegroundColor(Color);
    }
  }
}

VOID CDateTimeControl::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CDateTimeControl::OnBlur() {
  CInteractiveControl::OnBlur();
  UpdateVisualState();
}

// ---- Fields ----------------------------------------------------------------------------------------

VOID CDateTimeControl::ShowField(UINT32 Field) {
  // The earlier text is freed only once a new buffer exists, so a failed allocation leaves the
  // label with the text it had.
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(8 * sizeof(CHAR16));
  if (Text == NULL) {
    return;
  }
  UnicodeSPrint(Text, 8, kFieldFormats[Kind][Field], Edited[Field]);
  FreeBuffer((VOID **)&FieldTexts[Field]);
  FieldTexts[Field] = Text;
  if (FieldLabels[Field] != NULL) {
    FieldLabels[Field]->SetText(Text);
  }
}

// Changes just the one label, so a caller that moves the mark must clear the old field itself. The
// shadow shows the mark even when no colour is set.
VOID CDateTimeControl::MarkField(UINT32 Field, BOOLEAN Marked) {
  if (FieldLabels[Field] == NULL) {
    return;
  }
  CWidget *Widget = FieldLabels[Field]->GetWidget();
  Widget->SetFrameShadow(Marked);
  UINT32 Color = TextColors[Marked ? VisualFocused : VisualNormal];
  if (Color != 0) {
    Widget->SetForegroundColor(Color);
  }
  Widget->Repaint();
}

INT32 CDateTimeControl::FieldOf(const CWidget *Widget) const {
  for (INT32 Field = 0; Field < 3; Field++) {
    // NULL is ruled out first, because FocusList holds NULL for a label that could not be made and
    // would otherwise match. Set and Cancel give -1, which is how OnKey tells them from fields.
    if (Widget != NULL && FocusList[Field] == Widget) return Field;
  }
  return -1;
}

// Day 0 of the date fields, month 1, year 2.
VOID CDateTimeControl::ClampDay() {
  // Stepping from 31 March to April makes the day 30. Going back to March keeps 30, because the
  // earlier day is not remembered.
  UINT8 Last = DaysInMonth((UINT16)Edited[2], (UINT8)Edited[1]);
  if (Edited[0] > Last) {
    Edited[0] = Last;
    ShowField(0);
  }
}

/**
  One step of a field.  The day wraps at its month's last day (and a day
  past it steps to it); the month wraps 12 <-> 1 and the year 2100 -> 1990
  upwards and 1990 -> 2100 downwards, and either keeps the day within its
  month.  Hours, minutes and seconds wrap at 23 and 59.
**/
VOID CDateTimeControl::StepField(UINT32 Field, BOOLEAN Up) {
  if (Field > 2) {
    return;
  }
  // A reference, so the branches below change Edited directly; the range test above must come
  // first.
  INT32 &Value = Edited[Field];
  if (Kind == DateTimeTime) {
    INT32 Maximum = kTimeMaximum[Field];
    Value = Up ? (Value >= Maximum ? 0 : Value + 1) : (Value <= 0 ? Maximum : Value - 1);
  } else if (Field == 0) {
    INT32 Last = DaysInMonth((UINT16)Edited[2], (UINT8)Edited[1]);
    Value = Up ? (Value >= Last ? 1 : Value + 1) : (Value <= 1 ? Last : (Value > Last ? Last : Value - 1));
  } else if (Field == 1) {
    Value = Up ? (Value >= 12 ? 1 : Value + 1) : (Value <= 1 ? 12 : Value - 1);
  } else if (Up) {
    // The year wraps only at the exact limit, so a record's year outside the range still steps by
    // one: 1985 goes to 1986. Upwards it stops at 0xFFFF, the most the record's 16-bit year can
    // hold, and downwards at 1.
    Value = Value == DATE_YEAR_LAST ? DATE_YEAR_FIRST : (Value < 0xFFFF ? Value + 1 : Value);
  } else {
    Value = Value == DATE_YEAR_FIRST ? DATE_YEAR_LAST : (Value > 1 ? Value - 1 : Value);
  }
  ShowField(Field);
  // The day's own branch keeps it in range, but a new month or year can shorten the month: 29
  // February 2024 becomes 28 when the year steps to 2025.
  if (Kind == DateTimeDate && Field != 0) {
    ClampDay();
  }
}

// ---- Editor ----------------------------------------------------------------------------------------

/**
  Opens the editor: the value text gives way to the fields (taken from the
  record and brought into range) with their buttons, the control grows to
  the editor, and the fields join the focus order after the control with
  the first one focused.
**/
VOID CDateTimeControl::OpenEditor() {
  CWidget *Own = GetWidget();
  if (Own == NULL || Editor == NULL || ValueText == NULL) {
    return;
  }
  // Must run before EditorOpen is set, since it does nothing while the editor is open.
  UpdateVisualState();
  EditorOpen = 1;
  UINT32 Opened = DATE_TIME_EDITOR_OPENED;
  // Opened is a local variable, so a handler has to read it during the call.
  SendEvent(CONTROL_EVENT_REFRESH, 0, &Opened);
  ValueText->GetWidget()->SetVisible(FALSE);
  // Needs EditorOpen already set to choose the editor's branch, and must come before the next
  // line, which passes the editor's height on to the control.
  OnHeightChanged();
  Own->SetHeight(Editor->GetHeight());
  CButton *Buttons[] = {UpButtons[0],   UpButtons[1],   UpButtons[2], DownButtons[0],
                        DownButtons[1], DownButtons[2], SetButton,    CancelButton};
  for (CButton *Button : Buttons) {
    if (Button != NULL) Button->SetState(CONTROL_STATE_NORMAL);
  }
  for (CTextLabel *Label : FieldLabels) {
    if (Label != NULL) Label->GetWidget()->SetVisible(TRUE);
  }
  Editor->SetVisible(TRUE);
  // The fields are a working copy from here on. Without bound data a date starts at 1 January of
  // DATE_YEAR_FIRST and a time at 00:00:00.
  const EFI_TIME *Time = (const EFI_TIME *)BoundData;
  if (Kind == DateTimeDate) {
    Edited[2] = Time != NULL ? Time->Year : DATE_YEAR_FIRST;
    Edited[1] = Time != NULL && Time->Month >= 1 && Time->Month <= 12 ? Time->Month : 1;
    Edited[0] = Time != NULL && Time->Day >= 1 ? Time->Day : 1;
    // The day is limited last because its bound depends on the year and month just settled: 31
    // with February 2023 becomes 28.
    INT32 Last = DaysInMonth((UINT16)Edited[2], (UINT8)Edited[1]);
    if (Edited[0] > Last) Edited[0] = Last;
  } else {
    INT32 Read[3] = {Time != NULL ? Time->Hour : 0, Time != NULL ? Time->Minute : 0, Time != NULL ? Time->Second : 0};
    for (UINT32 Field = 0; Field < 3; Field++) {
      // An upper bound is enough, because the time members of EFI_TIME are unsigned.
      Edited[Field] = Read[Field] > kTimeMaximum[Field] ? kTimeMaximum[Field] : Read[Field];
    }
  }
  for (UINT32 Field = 0; Field < 3; Field++) {
    ShowField(Field);
  }
  struct {
    CButton *Button;
    CHAR16 **Text;
    const CHAR16 *Words;
    INT32 X;
  } Choices[] = {{SetButton, &SetText, u"Set", 30}, {CancelButton, &CancelText, u"Cancel", 15}};
  for (auto &Choice : Choices) {
    if (Choice.Button == NULL || Choice.Button->Label == NULL) continue;
    // The words are copied on the first opening and reused on later ones; the destructor frees
    // them.
    if (*Choice.Text == NULL) *Choice.Text = StrDuplicate(Choice.Words);
    CWidget *LabelWidget = Choice.Button->Label->GetWidget();
    LabelWidget->SetFitBoth(TRUE);
    Choice.Button->Label->SetText(*Choice.Text);
    LabelWidget->SetX(Choice.X);
    // Centres the label: a button 40 high and a label 16 high give 20 - 8 = 12. The text and fit
    // are set before, because the label's height depends on them.
    LabelWidget->SetY(Choice.Button->GetWidget()->GetHeight() / 2 - LabelWidget->GetHeight() / 2);
  }
  // The fields join the focus order before the first of them gets the focus below.
  InsertFocusWidgets(Own, FocusList, 3);
  MarkField(0, TRUE);
  MarkField(1, FALSE);
  MarkField(2, FALSE);
  CGuiApplication::GetInstance()->SetKeyFocus(FocusList[0]);
}

VOID CDateTimeControl::CloseEditor() {
  CWidget *Own = GetWidget();
  // Makes a second call do nothing, so SetChosen and CancelChosen can close after their event even
  // if its handler has already closed the editor.
  if (EditorOpen == 0 || Own == NULL) {
    return;
  }
  EditorOpen = 0;
  CButton *Buttons[] = {UpButtons[0],   UpButtons[1],   UpButtons[2], DownButtons[0],
                        DownButtons[1], DownButtons[2], SetButton,    CancelButton};
  for (CButton *Button : Buttons) {
    if (Button != NULL) Button->SetState(CONTROL_STATE_SUPPRESSED);
  }
  for (CTextLabel *Label : FieldLabels) {
    if (Label != NULL) Label->GetWidget()->SetVisible(FALSE);
  }
  if (Editor != NULL) Editor->SetVisible(FALSE);
  // The focus goes back to the control before the fields leave the focus order, so that the
  // focused widget is not one being removed.
  CGuiApplication::GetInstance()->SetKeyFocus(Own);
  RemoveFocusWidgets(Own, FocusList, 3);
  if (ValueText != NULL) ValueText->GetWidget()->SetVisible(TRUE);
  UINT32 Closed = DATE_TIME_EDITOR_CLOSED;
  SendEvent(CONTROL_EVENT_REFRESH, 0, &Closed);
}

VOID CDateTimeControl::SetChosen() {
  EFI_TIME *Time = (EFI_TIME *)BoundData;
  if (Time != NULL) {
    // Only the three members of this kind are written: a date control leaves the record's time as
    // it was, and a time control its date.
    if (Kind == DateTimeDate) {
      Time->Day = (UINT8)Edited[0];
      Time->Month = (UINT8)Edited[1];
      Time->Year = (UINT16)Edited[2];
    } else {
      Time->Hour = (UINT8)Edited[0];
      Time->Minute = (UINT8)Edited[1];
      Time->Second = (UINT8)Edited[2];
    }
  }
  // The record is filled before the event, so the handler reads the new value through the pointer;
  // it is NULL when no data is bound.
  SendEvent(CONTROL_EVENT_ACTIVATED, 0, Time);
  CloseEditor();
}

VOID CDateTimeControl::CancelChosen() {
  // The handler gets the same code as for Set, here with a NULL value. The fields are not written,
  // and the next opening fills them from the record again.
  SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  CloseEditor();
}

// ---- Keys and pointer ------------------------------------------------------------------------------

/**
  Closed: select opens the editor (not while grayed or suppressed), Esc is
  not consumed, other keys are the base's.  Open: left and right move among
  the fields (wrapping) and between Set and Cancel, up and down step the
  focused field, select sets, Esc closes without writing.
**/
BOOLEAN CDateTimeControl::OnKey(UINT32 Action) {
  if (EditorOpen == 0) {
    if (Action == NavSelect) {
      if (IsInactive()) {
        return FALSE;
      }
      OpenEditor();
      return TRUE;
    }
    if (Action == NavExit) {
      return FALSE;
    }
    return CInteractiveControl::OnKey(Action);
  }
  CWidget *Focused = NULL;
  QueryFocusOrder(7, &Focused);
  // Without a focused widget no key is consumed, not even Esc.
  if (Focused == NULL) {
    return FALSE;
  }
  INT32 Field = FieldOf(Focused);
  BOOLEAN OnChoice = (SetButton != NULL && Focused == SetButton->GetWidget()) ||
                     (CancelButton != NULL && Focused == CancelButton->GetWidget());
  // The counterpart of the focused button. With a field focused this gives Set, but the value is
  // used only when OnChoice holds.
  CWidget *Other = SetButton != NULL && Focused == SetButton->GetWidget()
                       ? (CancelButton != NULL ? CancelButton->GetWidget() : NULL)
                       : (SetButton != NULL ? SetButton->GetWidget() : NULL);
  switch (Action) {
    case NavLeft:
    case NavRight:
      if (Field >= 0) {
        // Adding 2 moves one back without a negative remainder: from field 0 to (0 + 2) % 3 = 2.
        INT32 Next = Action == NavLeft ? (Field + 2) % 3 : (Field + 1) % 3;
        MarkField((UINT32)Field, FALSE);
        MarkField((UINT32)Next, TRUE);
        CGuiApplication::GetInstance()->SetKeyFocus(FocusList[Next]);
      } else if (OnChoice) {
        CGuiApplication::GetInstance()->SetKeyFocus(Other);
      }
      return TRUE;
    case NavUp:
    case NavDown:
      if (Field >= 0) {
        StepField((UINT32)Field, Action == NavUp);
      } else if (OnChoice) {
        CGuiApplication::GetInstance()->SetKeyFocus(Other);
      }
      return TRUE;
    case NavSelect:
      SetChosen();
      return TRUE;
    case NavExit:
      CloseEditor();
      return TRUE;
    default:
      return FALSE;
  }
}

// A release outside the control (its editor and buttons included) closes
// the editor without writing.
VOID CDateTimeControl::OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive() || EditorOpen == 0 || GetWidget() == NULL) {
    return;
  }
  // A release that hit no widget counts as outside and closes the editor.
  if (Hit != NULL && GetWidget()->Contains(Hit)) {
    return;
  }
  CloseEditor();
}
