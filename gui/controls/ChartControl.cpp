// The dial: its images, needles, value text and scale.
#include "gui/controls/ChartControl.h"

#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "protocol/GuiPlatform.h"

CChartControl::CChartControl(CWidget *Parent)
    : CInteractiveControl(Parent),
      Needle(NULL),
      SecondNeedle(NULL),
      ValueLabel(NULL),
      DialImage(NULL),
      NeedleImage(NULL),
      SecondNeedleImage(NULL),
      IdEntries{},
      StartAngleValue(0),
      EndAngleValue(0),
      MajorTickWidth(3),
      MajorTickLength(8),
      MinorTickWidth(2),
      MinorTickLength(5),
      UnitTextLength(0),
      NumericBase(0),
      UnitTextSize(12),
      NumberTextSize(10),
      MajorTickColor(0xFFD06515),
      MinorTickColor(0xFF404040),
      NumberColor(0xFF404040),
      UnitTextColor(0xFF404040),
      StartAngle(0.0f),
      EndAngle(0.0f),
      MajorStep(30.0f),
      MinorStep(6.0f),
      TickRadius(0.8f),
      UnitText(NULL) {
  // The image-by-id entries get buffers, as the base's own do, so that
  // their attributes can show images.
  for (CONTROL_IMAGE_REF &Entry : IdEntries) {
    Entry.Guid = (EFI_GUID *)DxeAllocatePool(sizeof(EFI_GUID));
    if (Entry.Guid != NULL) *Entry.Guid = gGuiImageFileGuid;
  }
  if (ContentWidget == NULL) {
    return;
  }
  Needle = CWidget::Create(ContentWidget);
  SecondNeedle = CWidget::Create(ContentWidget);
  ValueLabel = CTextLabel::Create(ContentWidget);
  if (ValueLabel != NULL) {
    // The widget tree owns the label.
    ValueLabel->Release();
    ValueLabel->FontSize = 18;
    ValueLabel->HorizontalAlign = TEXT_ALIGN_CENTER;
    ValueLabel->GetWidget()->SetFitBoth(TRUE);
    ValueLabel->GetWidget()->SetForegroundColor(0xFF404040);
    ValueLabel->SetText(u"0");
  }
}

CChartControl *CChartControl::Create(CWidget *Parent) {
  CChartControl *Chart = new (RtlNoThrow) CChartControl(Parent);
  if (Chart != NULL && Chart->GetWidget() == NULL) {
    delete Chart;
    return NULL;
  }
  return Chart;
}

CChartControl::~CChartControl() {
  FreeBuffer((VOID **)&DialImage);
  FreeBuffer((VOID **)&NeedleImage);
  FreeBuffer((VOID **)&SecondNeedleImage);
  for (CONTROL_IMAGE_REF &Entry : IdEntries) {
    FreeBuffer((VOID **)&Entry.Guid);
  }
}

CWidget *CChartControl::EntryWidget(UINT32 Entry) {
  return Entry == 0 ? GetWidget() : Entry == 1 ? Needle : SecondNeedle;
}

VOID CChartControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (GetWidget() == NULL || Needle == NULL || SecondNeedle == NULL) {
    return;
  }
  EFI_GUID **Images[] = {&DialImage, &NeedleImage, &SecondNeedleImage};
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Id = Record->Id;
    UINT32 Length = Record->Length < sizeof(EFI_GUID) ? Record->Length : sizeof(EFI_GUID);
    if (Id >= 514 && Id <= 516) {
      EFI_GUID **Image = Images[Id - 514];
      FreeBuffer((VOID **)Image);
      *Image = (EFI_GUID *)DxeAllocateZeroPool(sizeof(EFI_GUID));
      if (*Image != NULL) {
        CopyMem(*Image, Record->Value, Length);
        EntryWidget(Id - 514)->SetShowImage(TRUE);
        EntryWidget(Id - 514)->SetImageById(*Image, 0);
      }
    } else if (Id == 517 || Id == 518) {
      UINT32 Angle = AttributeValue(Record, 4);
      (Id == 517 ? StartAngleValue : EndAngleValue) = (INT32)Angle;
      (Id == 517 ? StartAngle : EndAngle) = (float)Angle;
    } else if (Id >= 559 && Id <= 561) {
      if (IdEntries[Id - 559].Guid != NULL) CopyMem(IdEntries[Id - 559].Guid, Record->Value, Length);
    } else if (Id >= 562 && Id <= 564) {
      CONTROL_IMAGE_REF &Entry = IdEntries[Id - 562];
      Entry.Id = (UINT16)AttributeValue(Record, 2);
      if (Entry.Guid != NULL && Entry.Id != 0) {
        EntryWidget(Id - 562)->SetShowImage(TRUE);
        EntryWidget(Id - 562)->SetImageById(Entry.Guid, Entry.Id);
      }
    }
  }
}

VOID CChartControl::TakeBase() {
  NUMERIC_LIMITS Limits;
  if (IsSignedNumberFormat(DisplayFormat) && ReadNumericLimits(ValueRecord, DisplayFormat, &Limits)) {
    NumericBase = Limits.Base;
  }
}

VOID CChartControl::SetValueRecord(VOID *Record) {
  CInteractiveControl::SetValueRecord(Record);
  TakeBase();
}

INT32 CChartControl::NeedleAngle(UINT16 Value) const {
  return (INT32)(StartAngle + 90.0f + (EndAngle - StartAngle) * (float)Value / (float)DIAL_VALUE_RANGE);
}

VOID CChartControl::SetBoundData(VOID *Data) {
  CInteractiveControl::SetBoundData(Data);
  UINT16 Value = 0;
  if (Data != NULL) {
    CopyMem(&Value, Data, sizeof(Value));
  }
  INT32 Angle = NeedleAngle(Value);
  if (Needle != NULL) Needle->SetRotation(Angle);
  if (SecondNeedle != NULL) SecondNeedle->SetRotation(Angle);
  // The record may have come before its format.
  TakeBase();
  UINT64 Wide = Value;
  CHAR16 *Text = NULL;
  ValueToText(&Wide, &Text, DisplayFormat, NumericBase);
  if (ValueLabel != NULL && Text != NULL) {
    ValueLabel->SetText(Text);
  }
  if (Text != NULL) {
    DxeFreePool(Text);
  }
}

VOID CChartControl::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (ContentWidget == NULL || Needle == NULL || SecondNeedle == NULL) {
    return;
  }
  INT32 Width = ContentWidget->GetWidth();
  CWidget *Needles[] = {Needle, SecondNeedle};
  for (CWidget *Widget : Needles) {
    Widget->SetWidth(Width);
    Widget->SetPivotX(DIAL_NEEDLE_PIVOT);
  }
  if (ValueLabel != NULL) ValueLabel->GetWidget()->SetX((INT32)((float)Width * 0.57f));
}

VOID CChartControl::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (ContentWidget == NULL || Needle == NULL || SecondNeedle == NULL) {
    return;
  }
  INT32 Height = ContentWidget->GetHeight();
  CWidget *Needles[] = {Needle, SecondNeedle};
  for (CWidget *Widget : Needles) {
    Widget->SetHeight(Height);
    Widget->SetPivotY(DIAL_NEEDLE_PIVOT);
  }
  if (ValueLabel != NULL) ValueLabel->GetWidget()->SetY((INT32)((float)Height * 0.57f));
}

/**
  The scale from the start angle on, every minor step up to the end angle:
  a major tick where the distance from the start is a whole number of major
  steps, with the running value (0, then growing by 900 x major / (end -
  start)) truncated as its number, except on the last tick of a full circle.
**/
UINT32 CChartControl::DialScale(DIAL_MARK *Marks, UINT32 Capacity) const {
  if (!(EndAngle > StartAngle) || !(MinorStep > 0.0f) || !(MajorStep > 0.0f)) {
    return 0;
  }
  double ValueStep = (double)DIAL_VALUE_RANGE * MajorStep / (double)(EndAngle - StartAngle);
  double Running = 0.0;
  BOOLEAN FullCircle = EndAngle - StartAngle == 360.0f;
  UINT32 Count = 0;
  for (float A = StartAngle; A <= EndAngle && Count < Capacity; A += MinorStep) {
    float Offset = A - StartAngle;
    DIAL_MARK &Mark = Marks[Count++];
    Mark.Angle = Offset;
    Mark.Major = (float)(INT64)(Offset / MajorStep) * MajorStep == Offset ? 1 : 0;
    Mark.Number = -1;
    if (Mark.Major != 0 && !(FullCircle && A == EndAngle)) {
      Mark.Number = (INT32)Running;
      Running += ValueStep;
    }
  }
  return Count;
}

VOID CChartControl::DrawContent(CGfxCanvas *Canvas) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  INT32 W = Own->GetWidth(), H = Own->GetHeight();
  float Cx = (float)(W / 2), Cy = (float)(H / 2);
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  Paint.TextSize = 12.0f;
  Paint.Typeface = TextLabelTypefaceOf(NULL);
  DIAL_MARK Marks[DIAL_MAX_MARKS];
  UINT32 Count = DialScale(Marks, DIAL_MAX_MARKS);
  float Y0 = (float)H * (1.0f - TickRadius) * 0.5f;
  Canvas->Save();
  Canvas->Rotate(90.0f, Cx, Cy);
  Canvas->Rotate(StartAngle, Cx, Cy);
  for (UINT32 Index = 0; Index < Count; Index++) {
    const DIAL_MARK &Mark = Marks[Index];
    INT32 Width = Mark.Major != 0 ? MajorTickWidth : MinorTickWidth;
    INT32 Length = Mark.Major != 0 ? MajorTickLength : MinorTickLength;
    if (Width >= 0) Paint.StrokeWidth = (float)Width;
    Paint.Color = Mark.Major != 0 ? MajorTickColor : MinorTickColor;
    Canvas->DrawLine((float)(W / 2), Y0, (float)(W / 2), Y0 + (float)Length, &Paint);
    if (Mark.Number >= 0) {
      CHAR16 Digits[VALUE_NUMBER_TEXT_SIZE];
      FormatDecimal(Mark.Number, Digits);
      INT32 DigitCount = (INT32)StrLen(Digits);
      Paint.TextSize = (float)NumberTextSize;
      Paint.Color = NumberColor;
      Canvas->DrawText(Digits, (UINTN)DigitCount, (float)((W - NumberTextSize * DigitCount / 2) / 2),
                       Y0 + (float)Length + 20.0f, &Paint);
    }
    Canvas->Rotate(MinorStep, Cx, Cy);
  }
  Canvas->Restore();
  if (UnitTextLength != 0 && UnitText != NULL) {
    Paint.TextSize = (float)UnitTextSize;
    Paint.Color = UnitTextColor;
    Canvas->DrawText(UnitText, (UINTN)UnitTextLength, (float)((W - UnitTextSize * UnitTextLength / 2) / 2), 80.0f,
                     &Paint);
  }
}
