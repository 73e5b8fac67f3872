// The interactive control: attributes, states, hover and focus, notices,
// bound data and the align animation.
#include "gui/controls/InteractiveControl.h"

#include "engine/post/PostKeys.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/ValueText.h"
#include "gui/input/FocusManager.h"
#include "gui/widget/Widget.h"
#include "protocol/GuiPlatform.h"

namespace {

UINT32 ReadUnsigned(const ATTRIBUTE_RECORD *Record, UINT32 Width) { return AttributeValue(Record, Width); }
INT32 ReadSigned(const ATTRIBUTE_RECORD *Record) { return (INT32)ReadUnsigned(Record, 4); }
UINT32 ReadColor(const ATTRIBUTE_RECORD *Record) { return ReadUnsigned(Record, 4); }
BOOLEAN ReadFlag(const ATTRIBUTE_RECORD *Record) { return ReadUnsigned(Record, 1) != 0; }

// A terminated copy of Length bytes (two zero bytes after them).
VOID *CopyTerminated(const VOID *Source, UINT32 Length) {
  UINT8 *Copy = (UINT8 *)DxeAllocateZeroPool((UINTN)Length + 2);
  if (Copy != NULL) {
    CopyMem(Copy, Source, Length);
  }
  return Copy;
}

// Copies at most 16 bytes into a GUID buffer.
VOID CopyIntoGuid(EFI_GUID *Guid, const VOID *Source, UINT32 Length) {
  if (Guid != NULL) {
    CopyMem(Guid, Source, Length < sizeof(EFI_GUID) ? Length : sizeof(EFI_GUID));
  }
}

// The navigation notices of the key actions a control passes on.
struct KEY_NOTICE {
  UINT32 Action;
  UINT32 Notice;
};
constexpr KEY_NOTICE kKeyNotices[] = {
    {NavLeft, NOTICE_LEFT},         {NavRight, NOTICE_RIGHT},         {NavUp, NOTICE_UP},
    {NavDown, NOTICE_DOWN},         {NavPageUp, NOTICE_PAGE_UP},      {NavPageDown, NOTICE_PAGE_DOWN},
    {NavNext, NOTICE_TAB},          {NavHome, NOTICE_HOME},           {NavEnd, NOTICE_END},
};

// QueryFocusOrder's codes as the focus manager's Navigate codes.
constexpr UINT32 kFocusOrderCodes[] = {0,           FOCUS_NEXT, FOCUS_PREVIOUS, FOCUS_LAST, FOCUS_FIRST,
                                       FOCUS_FIRST_FOCUSABLE, FOCUS_LAST_FOCUSABLE, FOCUS_CURRENT};

}  // namespace

CInteractiveControl::CInteractiveControl(CWidget *Parent)
    : CStyledControl(Parent),
      ControlState(CONTROL_STATE_NORMAL),
      Hover(0),
      HasGrayedImage(0),
      HasHoverImage(0),
      Focus(0),
      SyncedWidgetFlag(0),
      GrayedLook(0),
      EventContext(0),
      DisplayFormat(0),
      ValueKind(0),
      EventHandler(NULL),
      BoundData(NULL),
      ValueRecord(NULL),
      RecordKind(0),
      AttributeList(NULL),
      TextColors{0xFF404040, 0, 0, 0, 0},
      BackgroundColors{},
      BorderColors{0xFFFFFFFF, 0xFFF2B700, 0, 0xFFF2B700, 0},
      FillColors{0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF, 0x33FFFFFF, 0},
      ExtraColor(0),
      FileImages{},
      IdImages{},
      TextRefs{},
      AttributeText(NULL),
      FontSize(0),
      FontName(NULL),
      Alignment(0),
      Metrics{-1, 0, 0, 0, 0, 0, 0, 0},
      Animation(this, 0, 100),
      AnimationStartX(0),
      AnimationStartY(0),
      AnimationEndX(0),
      AnimationEndY(0),
      AnimatedWidget(NULL) {
  ContentInsetX = 0;
  ContentInsetY = 0;
  FillColor = 0;
  BorderColor = 0;
  CornerRadius = 0;
  Padding = 3;
  Animation.Easing = EaseInCubic;
  for (UINT32 State = 0; State < VisualStates; State++) {
    IdImages[State].Guid = (EFI_GUID *)DxeAllocatePool(sizeof(EFI_GUID));
    TextRefs[State].Guid = (EFI_GUID *)DxeAllocatePool(sizeof(EFI_GUID));
    if (IdImages[State].Guid != NULL) *IdImages[State].Guid = gGuiImageFileGuid;
    if (TextRefs[State].Guid != NULL) *TextRefs[State].Guid = gGuiImageFileGuid;
  }
  CWidget *Own = GetWidget();
  if (Own != NULL) {
    Own->SetFrameShadow(FALSE);
    Own->SetFrameBorder(FALSE);
    Own->SetFrameFill(FALSE);
    Own->SetPointerTarget(TRUE);
  }
  if (ContentWidget != NULL) {
    ContentWidget->SetMarginX(0);
    ContentWidget->SetMarginY(0);
    ContentWidget->SetX(0);
    ContentWidget->SetY(0);
  }
}

CInteractiveControl::~CInteractiveControl() {
  FreeBuffer(&BoundData);
  FreeValueRecord(ValueRecord, RecordKind);
  ValueRecord = NULL;
  FreeAttributeTexts();
  for (UINT32 State = 0; State < VisualStates; State++) {
    FreeBuffer((VOID **)&IdImages[State].Guid);
    FreeBuffer((VOID **)&TextRefs[State].Guid);
  }
  ReleaseAnimationSlot(&Animation.Slot);
}

VOID CInteractiveControl::FreeBuffer(VOID **Field) {
  if (*Field != NULL) {
    DxeFreePool(*Field);
    *Field = NULL;
  }
}

VOID CInteractiveControl::FreeAttributeTexts() {
  FreeBuffer((VOID **)&AttributeText);
  FreeBuffer((VOID **)&FontName);
  FreeBuffer((VOID **)&FileImages[VisualNormal]);
  FreeBuffer((VOID **)&FileImages[VisualFocused]);
  FreeBuffer((VOID **)&FileImages[VisualHover]);
  FreeBuffer((VOID **)&FileImages[VisualHoverFocused]);
}

// ---- Notices and events ------------------------------------------------------------

VOID CInteractiveControl::SendNotice(UINT32 Code) {
  if (GetWidget() != NULL) {
    GetWidget()->BubbleNotify(Code);
  }
}

VOID CInteractiveControl::SendEvent(UINT32 Code, UINT32 Index, VOID *Value) {
  if (EventHandler != NULL) {
    CONTROL_EVENT Event = {Code, 0, Index, 0};
    EventHandler(EventContext, &Event, Value);
  }
}

BOOLEAN CInteractiveControl::CanReport() {
  return EventHandler != NULL && IsValidEventContext(EventContext) && GetWidget() != NULL &&
         GetWidget()->IsInteractive();
}

VOID CInteractiveControl::OnNotify(UINT32 Code) {
  if (Code == NOTICE_REVEAL || Code == NOTICE_FOCUS_GAINED || Code == NOTICE_FOCUS_LOST) {
    SendNotice(Code);
  }
}

BOOLEAN CInteractiveControl::OnKey(UINT32 Action) {
  for (const KEY_NOTICE &Row : kKeyNotices) {
    if (Row.Action == Action) {
      SendNotice(Row.Notice);
      return TRUE;
    }
  }
  return FALSE;
}

VOID CInteractiveControl::OnFocus() {
  Focus = 1;
  LastFocusedWidget = GetWidget();
  SendNotice(NOTICE_FOCUS_GAINED);
}

VOID CInteractiveControl::OnBlur() {
  Focus = 0;
  SendNotice(NOTICE_FOCUS_LOST);
}

VOID CInteractiveControl::ShowCursorImage(UINT16 Id) {
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  if (Compositor != NULL && Compositor->Cursor != NULL) {
    Compositor->Cursor->SetImageById(&gGuiImageFileGuid, Id);
  }
}

// The hand pointer shows over a control that reports.
VOID CInteractiveControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Hover != 0) {
    return;
  }
  Hover = 1;
  SendNotice(NOTICE_POINTER_ENTERED);
  if (CanReport()) {
    ShowCursorImage(CURSOR_IMAGE_HAND);
  }
}

VOID CInteractiveControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  Hover = 0;
  SendNotice(NOTICE_POINTER_LEFT);
  if (CanReport()) {
    ShowCursorImage(CURSOR_IMAGE_ARROW);
  }
}

VOID CInteractiveControl::SyncWidgetState() {
  SyncedWidgetFlag = GetWidget() != NULL && GetWidget()->IsMarked() ? 1 : 0;
}

// ---- Data ---------------------------------------------------------------------------

// The same pointer again is the data already kept: it is not freed.
VOID CInteractiveControl::SetBoundData(VOID *Data) {
  if (Data == BoundData) {
    return;
  }
  FreeBuffer(&BoundData);
  BoundData = Data;
}

// The old record is freed by the kind it was stored with, which a change of
// the value kind in between does not alter.
VOID CInteractiveControl::SetValueRecord(VOID *Record) {
  if (Record == ValueRecord) {
    RecordKind = ValueKind;
    return;
  }
  FreeValueRecord(ValueRecord, RecordKind);
  ValueRecord = Record;
  RecordKind = ValueKind;
}

VOID CInteractiveControl::SetState(UINT32 State) {
  ControlState = State;
  CWidget *Own = GetWidget();
  if (Own != NULL) {
    Own->SetVisible(State != CONTROL_STATE_SUPPRESSED);
    Own->SetEnabled(State == CONTROL_STATE_NORMAL);
  }
}

VOID CInteractiveControl::SetFocusable(BOOLEAN Focusable) {
  if (GetWidget() != NULL) {
    GetWidget()->SetInteractive(Focusable);
  }
}

VOID CInteractiveControl::RegisterFocus() {
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (App != NULL && GetWidget() != NULL && GetWidget()->IsInteractive()) {
    App->AddFocusWidget(GetWidget(), ControlState == CONTROL_STATE_NORMAL);
  }
}

CHAR16 CInteractiveControl::GetKeyChar() {
  CGuiApplication *App = CGuiApplication::GetInstance();
  return App != NULL ? App->KeyRecord.Key.Key.UnicodeChar : CHAR_NULL;
}

UINT16 CInteractiveControl::GetKeyScanCode() {
  CGuiApplication *App = CGuiApplication::GetInstance();
  return App != NULL ? App->KeyRecord.Key.Key.ScanCode : SCAN_NULL;
}

VOID *CInteractiveControl::GetKeyData(UINT8 Extended) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (App == NULL || (Extended == 1 && !App->HasKeyCodeInput())) {
    return NULL;
  }
  return &App->KeyRecord;
}

VOID CInteractiveControl::QueryFocusOrder(UINT8 Code, CWidget **Out) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (App == NULL || Code == 0 || Code >= sizeof(kFocusOrderCodes) / sizeof(kFocusOrderCodes[0])) {
    return;
  }
  for (INT32 Index = 0; Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) {
      App->KeyListeners[Index]->Navigate(kFocusOrderCodes[Code], Out);
    }
  }
}

VOID CInteractiveControl::MoveFocusGroup(CWidget **Widgets, UINT32 Count) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  for (INT32 Index = 0; App != NULL && Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) App->KeyListeners[Index]->MoveGroup(Widgets, Count);
  }
}

VOID CInteractiveControl::InsertFocusWidgets(CWidget *After, CWidget **Widgets, UINT32 Count) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  for (INT32 Index = 0; App != NULL && Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) App->KeyListeners[Index]->InsertAfter(After, Widgets, Count);
  }
}

VOID CInteractiveControl::RemoveFocusWidgets(CWidget *Anchor, CWidget **Widgets, UINT32 Count) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  for (INT32 Index = 0; App != NULL && Index < GUI_KEY_LISTENERS; Index++) {
    if (App->KeyListeners[Index] != NULL) App->KeyListeners[Index]->RemoveWidgets(Anchor, Widgets, Count);
  }
}

// ---- Look -----------------------------------------------------------------------------

/**
  The frame's border and fill colours of the first rule that holds: grayed,
  hover with focus, hover, focus, normal.  A colour of 0 keeps the current
  one; a change repaints.
**/
VOID CInteractiveControl::UpdateVisualState() { ApplyFrameColors(CurrentVisualState()); }

VOID CInteractiveControl::ApplyFrameColors(CONTROL_VISUAL_STATE State) {
  BOOLEAN Changed = FALSE;
  if (BorderColors[State] != 0 && BorderColors[State] != BorderColor) {
    BorderColor = BorderColors[State];
    Changed = TRUE;
  }
  if (FillColors[State] != 0 && FillColors[State] != FillColor) {
    FillColor = FillColors[State];
    Changed = TRUE;
  }
  if (Changed && GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
}

CONTROL_VISUAL_STATE CInteractiveControl::CurrentVisualState() const {
  return ControlState == CONTROL_STATE_GRAYED ? VisualGrayed
         : Hover != 0 && Focus != 0           ? VisualHoverFocused
         : Hover != 0                         ? VisualHover
         : Focus != 0                         ? VisualFocused
                                              : VisualNormal;
}

VOID CInteractiveControl::HideOrRefresh(UINT32 State) {
  if (State != CONTROL_STATE_SUPPRESSED) {
    UpdateVisualState();
  } else if (GetWidget() != NULL) {
    GetWidget()->SetVisible(FALSE);
  }
}

BOOLEAN CInteractiveControl::ShowHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive() || Hover != 0) {
    return FALSE;
  }
  CInteractiveControl::OnPointerHover(X, Y, Flags, Hit);
  UpdateVisualState();
  return TRUE;
}

BOOLEAN CInteractiveControl::ShowLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive()) {
    return FALSE;
  }
  CInteractiveControl::OnPointerLeave(X, Y, Flags, Hit);
  UpdateVisualState();
  return TRUE;
}

VOID CInteractiveControl::SetStateImage(CONTROL_VISUAL_STATE State, UINT32 Length, const VOID *Source, UINT16 Id) {
  if (Id != 0) {
    CopyIntoGuid(IdImages[State].Guid, Source, Length);
    IdImages[State].Id = Id;
    return;
  }
  FreeBuffer((VOID **)&FileImages[State]);
  FileImages[State] = (EFI_GUID *)CopyTerminated(Source, Length);
}

VOID CInteractiveControl::SetNormalImage(UINT32 Length, const VOID *Source, UINT16 Id) {
  SetStateImage(VisualNormal, Length, Source, Id);
}

VOID CInteractiveControl::SetHoverImageSource(UINT32 Length, const VOID *Source, UINT16 Id) {
  SetStateImage(VisualHover, Length, Source, Id);
  HasHoverImage = 1;
}

VOID CInteractiveControl::SetFocusedImageSource(UINT32 Length, const VOID *Source, UINT16 Id) {
  SetStateImage(VisualFocused, Length, Source, Id);
}

VOID CInteractiveControl::SetFontName(UINT32 Length, const VOID *Name) {
  FreeBuffer((VOID **)&FontName);
  FontName = (CHAR8 *)CopyTerminated(Name, Length);
}

// ---- Attributes ---------------------------------------------------------------------

/**
  Applies the attribute list (after freeing the texts of the last one) to
  the control's fields and its own widget.  Images given by attributes are
  shown at once, so the last one in list order is on the widget after the
  walk.  Ids not handled here are the subclass's.
**/
VOID CInteractiveControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  FreeAttributeTexts();
  AttributeList = List;
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  // State arrays by the attribute ids' own orders.
  static const CONTROL_VISUAL_STATE TextIds[] = {VisualFocused, VisualGrayed, VisualHover, VisualHoverFocused};
  static const CONTROL_VISUAL_STATE BackgroundIds[] = {VisualFocused, VisualHover, VisualHoverFocused, VisualGrayed};
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    UINT32 Id = Record->Id;
    switch (Id) {
      case 301: Own->SetX(ReadSigned(Record)); break;
      case 302: Own->SetY(ReadSigned(Record)); break;
      case 303: Own->SetWidth(ReadSigned(Record)); break;
      case 304: Own->SetHeight(ReadSigned(Record)); break;
      case 305:
        TextColors[VisualNormal] = ReadColor(Record);
        Own->SetForegroundColor(TextColors[VisualNormal]);
        break;
      case 306:
        BackgroundColors[VisualNormal] = ReadColor(Record);
        Own->SetBackgroundColor(BackgroundColors[VisualNormal]);
        break;
      case 308:
        FreeBuffer((VOID **)&AttributeText);
        AttributeText = (CHAR16 *)CopyTerminated(Record->Value, Record->Length);
        break;
      case 309: SetFontName(Record->Length, Record->Value); break;
      case 310: FontSize = ReadSigned(Record); break;
      case 312: Alignment = ReadUnsigned(Record, 1); break;
      case 314: case 315: case 316: case 317: TextColors[TextIds[Id - 314]] = ReadColor(Record); break;
      case 322:
      case 323: {
        INT32 Value = ReadSigned(Record);
        if (Id == 322) {
          Own->SetMarginX(Value);
          if (ContentWidget != NULL) {
            ContentWidget->SetMarginX(Value);
            ContentWidget->SetX(Value);
          }
        } else {
          Own->SetMarginY(Value);
          if (ContentWidget != NULL) {
            ContentWidget->SetMarginY(Value);
            ContentWidget->SetY(Value);
          }
        }
        break;
      }
      case 313: case 324: case 326: case 327: {
        CONTROL_VISUAL_STATE State = Id == 313   ? VisualNormal
                                     : Id == 324 ? VisualFocused
                                     : Id == 326 ? VisualHover
                                                 : VisualHoverFocused;
        FreeBuffer((VOID **)&FileImages[State]);
        FileImages[State] = (EFI_GUID *)CopyTerminated(Record->Value, Record->Length);
        if (FileImages[State] != NULL && Record->Length >= sizeof(EFI_GUID)) {
          Own->SetImageById(FileImages[State], 0);
        }
        break;
      }
      case 329: Own->SetAlpha((UINT8)ReadUnsigned(Record, 1)); break;
      case 330: Own->SetFitHeight(ReadFlag(Record)); break;
      case 331: Own->SetFitWidth(ReadFlag(Record)); break;
      case 332: Own->SetFitBoth(ReadFlag(Record)); break;
      case 335: Own->SetInteractive(ReadFlag(Record)); break;
      case 336: case 337: case 338: case 339:
        BackgroundColors[BackgroundIds[Id - 336]] = ReadColor(Record);
        break;
      case 340: case 341: case 342: case 343: case 344: case 345: case 346: case 347:
        Metrics[Id - 340] = ReadSigned(Record);
        break;
      case 366: Own->SetMarked(ReadFlag(Record)); break;
      case 367: case 368: case 370: case 371: {
        CONTROL_VISUAL_STATE State = Id == 367 ? VisualNormal : Id == 368 ? VisualFocused : Id == 370 ? VisualHover
                                                                                                   : VisualHoverFocused;
        CopyIntoGuid(IdImages[State].Guid, Record->Value, Record->Length);
        if (IdImages[State].Guid != NULL && IdImages[State].Id != 0) {
          Own->SetImageById(IdImages[State].Guid, IdImages[State].Id);
        }
        break;
      }
      case 372: case 373: case 375: case 376: {
        CONTROL_VISUAL_STATE State = Id == 372 ? VisualNormal : Id == 373 ? VisualFocused : Id == 375 ? VisualHover
                                                                                                   : VisualHoverFocused;
        IdImages[State].Id = (UINT16)ReadUnsigned(Record, 2);
        if (IdImages[State].Guid != NULL && IdImages[State].Id != 0) {
          Own->SetImageById(IdImages[State].Guid, IdImages[State].Id);
        }
        break;
      }
      case 377: case 378: case 379: case 380: case 381:
        CopyIntoGuid(TextRefs[Id - 377].Guid, Record->Value, Record->Length);
        break;
      case 382: case 383: case 384: case 385: case 386:
        TextRefs[Id - 382].Id = (UINT16)ReadUnsigned(Record, 2);
        break;
      case 393: Own->SetFrameFill(ReadFlag(Record)); break;
      case 394: Own->SetFrameBorder(ReadFlag(Record)); break;
      case 395: Own->SetFrameShadow(ReadFlag(Record)); break;
      case 409: Own->SetKeysToNext(ReadFlag(Record)); break;
      case 1024: ExtraColor = ReadColor(Record); break;
      default:
        // Border and fill colours come in the arrays' own order.
        if (Id >= 1000 && Id <= 1004) {
          BorderColors[Id - 1000] = ReadColor(Record);
        } else if (Id >= 1005 && Id <= 1009) {
          FillColors[Id - 1005] = ReadColor(Record);
        }
        break;
    }
  }
}

// ---- Align animation ------------------------------------------------------------------

/**
  The end position moves the chosen axis so that Anchor's near edge (mode 1)
  lies Offset pixels inside Reference's near edge, or its far edge (mode 2)
  Offset pixels inside Reference's far edge; the other axis stays.
**/
VOID CInteractiveControl::AnimateAlign(CWidget *Widget, CWidget *Anchor, CWidget *Reference, INT32 Offset, INT32 Axis,
                                       INT32 Mode) {
  if (Widget == NULL || Anchor == NULL || Reference == NULL) {
    return;
  }
  AnimatedWidget = Widget;
  AnimationStartX = AnimationEndX = Widget->GetX();
  AnimationStartY = AnimationEndY = Widget->GetY();
  if (Axis == 0) {
    if (Mode == 1) {
      AnimationEndY = Widget->GetY() + (Reference->GetScreenY() + Offset - Anchor->GetScreenY());
    } else if (Mode == 2) {
      AnimationEndY = Widget->GetY() + (Reference->GetScreenY() + Reference->GetHeight() - Offset -
                                        Anchor->GetScreenY() - Anchor->GetHeight());
    }
  } else {
    if (Mode == 1) {
      AnimationEndX = Widget->GetX() + (Reference->GetScreenX() + Offset - Anchor->GetScreenX());
    } else if (Mode == 2) {
      AnimationEndX = Widget->GetX() + (Reference->GetScreenX() + Reference->GetWidth() - Offset -
                                        Anchor->GetScreenX() - Anchor->GetWidth());
    }
  }
  StartAnimation(&Animation.Slot);
}

VOID CInteractiveControl::PlaceAlign(CWidget *Widget, CWidget *Anchor, CWidget *Reference, INT32 Offset,
                                     INT32 Unused, INT32 Mode) {
  if (Widget == NULL || Anchor == NULL || Reference == NULL || (Mode != 1 && Mode != 2)) {
    return;
  }
  if (Mode == 1) {
    AnimationEndY = Widget->GetY() + (Reference->GetScreenY() + Offset - Anchor->GetScreenY());
  } else {
    AnimationEndY = Widget->GetY() +
                    (Reference->GetScreenY() + Reference->GetHeight() - Offset - Anchor->GetScreenY() -
                     Anchor->GetHeight());
  }
  Widget->SetY(AnimationEndY);
}

VOID CInteractiveControl::OnAnimationStep(UINT32 Id, double Progress) {
  if (AnimatedWidget == NULL) {
    return;
  }
  INT32 X = (INT32)(AnimationStartX + (double)(AnimationEndX - AnimationStartX) * Progress);
  INT32 Y = (INT32)(AnimationStartY + (double)(AnimationEndY - AnimationStartY) * Progress);
  AnimatedWidget->SetX(X);
  AnimatedWidget->SetY(Y);
}
