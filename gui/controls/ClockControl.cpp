// The clock: three labels refreshed from the real-time clock, its button and
// the activation.
#include "gui/controls/ClockControl.h"

#include "browser/controls/BootFlowPage.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostKeys.h"
#include "gui/controls/DateTimeControl.h"
#include "gui/controls/ValueText.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

const CHAR16 *const kWeekdays[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
                                    u"Saturday"};

const float kTimeSize = 32.0f;
const float kLineSize = 12.0f;  // the date and the weekday

// A label of the clock in the content widget: centred, white, one line (a
// wrapped readout would show only its last line).
CTextLabel *MakeLabel(CWidget *Parent, float Size) {
  CTextLabel *Label = CTextLabel::Create(Parent);
  if (Label != NULL) {
    // The widget tree owns the label.
    Label->Release();
    Label->FontSize = (INT32)(ScreenScaleY * Size);
    Label->HorizontalAlign = TEXT_ALIGN_CENTER;
    Label->MultiLine = 0;
    Label->WordWrap = 0;
    Label->GetWidget()->SetForegroundColor(0xFFFFFFFF);
  }
  return Label;
}

// The label's text at Size, or at the largest size below it at which the
// text fits the label's width: the labels' widths leave no room for a wider
// typeface, which would cut the readout at both ends.
VOID FitLabel(CTextLabel *Label, float Size) {
  if (Label == NULL) {
    return;
  }
  CWidget *Widget = Label->GetWidget();
  INT32 Fitted = (INT32)(ScreenScaleY * Size);
  if (Label->Text != NULL) {
    GFX_PAINT Paint = Label->Paint;
    Paint.Typeface = TextLabelTypefaceOf(Label->FontKey);
    for (; Fitted > 1; Fitted--) {
      Paint.TextSize = (float)Fitted;
      if (MeasureTextWidth(Label->Text, Label->Text + Label->TextLength, &Paint) <= Widget->GetWidth()) {
        break;
      }
    }
  }
  if (Label->FontSize != Fitted) {
    Label->FontSize = Fitted;
    Widget->Repaint();
  }
}

}  // namespace

CClockControl::CClockControl(CWidget *Parent)
    : CInteractiveControl(Parent),
      Button(NULL),
      DateLabel(NULL),
      TimeLabel(NULL),
      WeekdayLabel(NULL),
      DateText(NULL),
      TimeText(NULL),
      WeekdayText(NULL),
      TimerId(TIMER_ID_NONE),
      Weekday(0) {
  if (GetWidget() == NULL || ContentWidget == NULL) {
    return;
  }
  TimeLabel = MakeLabel(ContentWidget, kTimeSize);
  DateLabel = MakeLabel(ContentWidget, kLineSize);
  WeekdayLabel = MakeLabel(ContentWidget, kLineSize);
  GetWidget()->SetInteractive(TRUE);
  Button = CButton::Create(ContentWidget);
  if (Button != NULL) {
    // The widget tree holds the button.
    Button->Release();
    Button->SetEventContext((UINT64)(UINTN)this);
    Button->SetEventHandler(OnButtonEvent);
    CWidget *Widget = Button->GetWidget();
    Widget->SetWidth((INT32)(ScreenScaleX * 18.0f));
    Widget->SetHeight((INT32)(ScreenScaleY * 18.0f));
    Widget->SetX((INT32)(ScreenScaleX * 152.0f));
    Widget->SetY(0);
  }
  CTimerService *Timers = CTimerService::GetInstance();
  if (Timers != NULL) {
    TimerId = Timers->AddCallbackTimer(this, 1);
  }
}

CClockControl *CClockControl::Create(CWidget *Parent) {
  CClockControl *Clock = new (RtlNoThrow) CClockControl(Parent);
  if (Clock != NULL && Clock->GetWidget() == NULL) {
    delete Clock;
    return NULL;
  }
  return Clock;
}

CClockControl::~CClockControl() {
  CTimerService *Timers = CTimerService::Existing();
  if (Timers != NULL && TimerId != TIMER_ID_NONE) {
    Timers->StopTimer(TimerId);
  }
  FreeBuffer((VOID **)&DateText);
  FreeBuffer((VOID **)&TimeText);
  FreeBuffer((VOID **)&WeekdayText);
}

// ---- Reading and showing --------------------------------------------------------------------

BOOLEAN CClockControl::ReadClock(EFI_TIME *Time, UINT8 *Day) {
  EFI_TIME Now;
  ZeroMem(&Now, sizeof(Now));
  if (gRT == NULL || EFI_ERROR(gRT->GetTime(&Now, NULL))) {
    return FALSE;
  }
  if (Now.Month < 1 || Now.Month > 12 || Now.Day < 1 || Now.Day > DaysInMonth(Now.Year, Now.Month) ||
      Now.Hour > 23 || Now.Minute > 59 || Now.Second > 59) {
    return FALSE;
  }
  *Time = Now;
  *Day = (UINT8)(GetDayOfWeek(&Now) % 7);
  return TRUE;
}

VOID CClockControl::Show(CTextLabel *Label, CHAR16 **Held, CHAR16 *Text) {
  if (Text == NULL) {
    return;
  }
  FreeBuffer((VOID **)Held);
  *Held = Text;
  if (Label != NULL) {
    Label->SetText(Text);
  }
}

VOID CClockControl::OnTimerTick() {
  EFI_TIME Now;
  UINT8 Day;
  if (!ReadClock(&Now, &Day)) {
    return;
  }
  Weekday = Day;
  CHAR16 *Text = NULL;
  ValueToText(&Now, &Text, DISPLAY_FORMAT_DATE, 0);
  Show(DateLabel, &DateText, Text);
  Text = NULL;
  ValueToText(&Now, &Text, DISPLAY_FORMAT_HOUR_MINUTE, 0);
  Show(TimeLabel, &TimeText, Text);
  Show(WeekdayLabel, &WeekdayText, StrDuplicate(kWeekdays[Weekday]));
  FitLabels();
}

VOID CClockControl::FitLabels() {
  FitLabel(DateLabel, kLineSize);
  FitLabel(TimeLabel, kTimeSize);
  FitLabel(WeekdayLabel, kLineSize);
}

/**
  After the base attributes: the last complete icon pair of the normal,
  focused or grayed state gives the button its image, a font name goes to
  the labels, and the labels are laid out (Hc the control's height, h each
  label's height after its text; the divisions come before the scaling).
**/
VOID CClockControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  CWidget *Own = GetWidget();
  if (Own == NULL || Button == NULL || DateLabel == NULL || TimeLabel == NULL || WeekdayLabel == NULL) {
    return;
  }
  // The base keeps icon sources normal, focused, hover, hover+focused,
  // grayed; the clock uses the pairs 377/382, 378/383 and 381/386.
  static const UINT32 Pairs[] = {0, 1, 4};
  for (UINT32 Pair : Pairs) {
    if (TextRefs[Pair].Guid != NULL && TextRefs[Pair].Id != 0) {
      Button->GetWidget()->SetShowImage(TRUE);
      Button->GetWidget()->SetImageById(TextRefs[Pair].Guid, TextRefs[Pair].Id);
    }
  }
  CTextLabel *Labels[] = {DateLabel, TimeLabel, WeekdayLabel};
  for (CTextLabel *Label : Labels) {
    if (FontName != NULL) Label->FamilyName = FontName;
  }
  EFI_TIME Now;
  UINT8 Day;
  BOOLEAN Read = ReadClock(&Now, &Day);
  INT32 Hc = Own->GetHeight();
  float Sx = ScreenScaleX, Sy = ScreenScaleY;
  Show(DateLabel, &DateText, StrDuplicate(CLOCK_INITIAL_DATE));
  if (Read) {
    Weekday = Day;
    CHAR16 *Text = NULL;
    ValueToText(&Now, &Text, DISPLAY_FORMAT_HOUR_MINUTE, 0);
    Show(TimeLabel, &TimeText, Text);
    Show(WeekdayLabel, &WeekdayText, StrDuplicate(kWeekdays[Weekday]));
  }
  struct {
    CTextLabel *Label;
    float Width, Height, X;
    INT32 Top;  // before scaling, without the label's height
  } Places[] = {{DateLabel, 70.0f, 15.0f, 0.0f, Hc / 4 + 4},
                {TimeLabel, 82.0f, 36.0f, 70.0f, Hc / 2 - 2},
                {WeekdayLabel, 70.0f, 15.0f, 0.0f, Hc / 4 + Hc / 2}};
  for (auto &Place : Places) {
    CWidget *Widget = Place.Label->GetWidget();
    Widget->SetWidth((INT32)(Sx * Place.Width));
    Widget->SetHeight((INT32)(Sy * Place.Height));
    Widget->SetX((INT32)(Sx * Place.X));
    Widget->SetY((INT32)((float)(Place.Top - Widget->GetHeight() / 2) * Sy));
  }
  FitLabels();
}

// ---- Input and look -----------------------------------------------------------------------------

// Only a normal clock reports.
VOID CClockControl::Activate() {
  if (ControlState == CONTROL_STATE_NORMAL && EventHandler != NULL && IsValidEventContext(EventContext) &&
      GetWidget() != NULL && GetWidget()->IsInteractive()) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  }
}

// Every event of the button but the pointer's coming and going activates.
VOID CClockControl::OnButtonEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  CClockControl *Clock = (CClockControl *)(UINTN)Context;
  if (Clock != NULL && Event->Code != CONTROL_EVENT_POINTER_IN && Event->Code != CONTROL_EVENT_POINTER_OUT) {
    Clock->Activate();
  }
}

VOID CClockControl::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (!IsInactive()) {
    Activate();
  }
}

BOOLEAN CClockControl::OnKey(UINT32 Action) {
  if (Action == NavSelect) {
    Activate();
    return TRUE;
  }
  return CInteractiveControl::OnKey(Action);
}

// Passed on to the parent widget too.
VOID CClockControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ShowHover(X, Y, Flags, Hit)) {
    CControl::OnPointerHover(X, Y, Flags, Hit);
  }
}

VOID CClockControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (ShowLeave(X, Y, Flags, Hit)) {
    CControl::OnPointerLeave(X, Y, Flags, Hit);
  }
}

VOID CClockControl::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CClockControl::OnBlur() {
  CInteractiveControl::OnBlur();
  UpdateVisualState();
}

VOID CClockControl::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (Button != NULL) {
    Button->SetState(State);
  }
  if (State == CONTROL_STATE_SUPPRESSED && GetWidget() != NULL) {
    GetWidget()->SetVisible(FALSE);
  }
}

// Hover, else focus, else normal: there is no grayed colour.
VOID CClockControl::UpdateVisualState() {
  UINT32 Color = Hover != 0 ? TextColors[VisualHover] : Focus != 0 ? TextColors[VisualFocused] : TextColors[VisualNormal];
  CTextLabel *Labels[] = {DateLabel, TimeLabel, WeekdayLabel};
  for (CTextLabel *Label : Labels) {
    if (Label != NULL && Color != 0 && Label->GetWidget()->GetForegroundColor() != Color) {
      Label->GetWidget()->SetForegroundColor(Color);
    }
  }
  if (GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
}
