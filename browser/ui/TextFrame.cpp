// UI_FRAME: one rectangle of a text-mode page.  The controls frame lays its
// controls out downwards (suppressed ones take no rows), scrolls them with a
// scroll bar when they need more rows than it has and moves the focus; the
// other frames show one text or the menu bar.
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "frontend/setup/HotKeys.h"
#include "uefi/HiiIfr.h"

// {kind, shown, -, width, height, top, left, foreground, background, -}
const FRAME_LAYOUT WideFrameLayout[PAGE_FRAME_COUNT] = {
    {FRAME_KIND_CONTROLS, 1, {}, 64, 26, 3, 1, 0x01, 0x70, {}},
    {FRAME_KIND_TITLE, 1, {}, 100, 1, 0, 0, 0x0F, 0x10, {}},
    {FRAME_KIND_HELP, 1, {}, 32, 11, 3, 67, 0x01, 0x70, {}},
    {FRAME_KIND_KEY_HELP, 1, {}, 32, 13, 16, 67, 0x01, 0x70, {}},
    {FRAME_KIND_MENU_BAR, 1, {}, 100, 1, 1, 0, 0x07, 0x10, {}},
    {FRAME_KIND_FOOTER, 1, {}, 100, 1, 30, 0, 0x07, 0x10, {}},
};
const FRAME_LAYOUT NarrowFrameLayout[PAGE_FRAME_COUNT] = {
    {FRAME_KIND_CONTROLS, 1, {}, 51, 20, 3, 1, 0x01, 0x70, {}},
    {FRAME_KIND_TITLE, 1, {}, 80, 1, 0, 0, 0x0F, 0x10, {}},
    {FRAME_KIND_HELP, 1, {}, 25, 9, 3, 54, 0x01, 0x70, {}},
    {FRAME_KIND_KEY_HELP, 1, {}, 25, 9, 13, 54, 0x01, 0x70, {}},
    {FRAME_KIND_MENU_BAR, 1, {}, 80, 1, 1, 0, 0x07, 0x10, {}},
    {FRAME_KIND_FOOTER, 1, {}, 80, 1, 23, 0, 0x07, 0x10, {}},
};

const FRAME_LAYOUT *CurrentFrameLayout(VOID) { return TextLayout.WideFrameLayout ? WideFrameLayout : NarrowFrameLayout; }

static UINT8 FrameAttribute(const UI_FRAME *Frame) {
  return (UINT8)((Frame->Layout.Foreground & 0x0F) | (Frame->Layout.Background & 0x70));
}

UINT16 FrameControlRows(UI_FRAME *Frame, UI_CONTROL *Control) {
  if (Control == NULL) {
    return 0;
  }
  UINT8 Condition = GetControlCondition(&Control->ControlInfo);
  if (Condition != CONDITION_NORMAL && Condition != CONDITION_GRAYED) {
    return 0;
  }
  UINT16 Rows = 1;
  CONTROL_METHODS *Methods = (CONTROL_METHODS *)Control->Methods;
  if (Methods->GetControlHeight == NULL || EFI_ERROR(Methods->GetControlHeight(Control, Frame, &Rows)) || Rows == 0) {
    Rows = 1;
  }
  return Rows;
}

// ---- Class slots ----------------------------------------------------------------------------

static EFI_STATUS FrameCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_FRAME), &gUiObjectMethods, &gFrameMethods);
}

static EFI_STATUS FrameDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gUiObjectMethods.Destroy(Object, FALSE);
  UI_FRAME *Frame = (UI_FRAME *)Object;
  for (UINT32 Index = 0; Index < Frame->ControlCount && Frame->Controls != NULL; Index++) {
    UI_CONTROL *Control = Frame->Controls[Index];
    if (Control != NULL) {
      Control->Methods->Destroy(Control, TRUE);
    }
  }
  FreePoolAndNull(&Frame->Controls);
  Frame->ControlCount = 0;
  Frame->Capacity = 0;
  FreePoolAndNull(&Frame->BlankLine);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

/**
  Takes the frame's layout row (Data), its blank line, no control yet.
**/
static EFI_STATUS FrameInitialize(UI_OBJECT *Object, VOID *Data) {
  UI_FRAME *Frame = (UI_FRAME *)Object;
  if (Frame == NULL || Data == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CopyMem(&Frame->Layout, Data, sizeof(FRAME_LAYOUT));
  Frame->CurrentControl = FRAME_NO_CONTROL;
  Frame->FirstVisible = 0;
  Frame->LastVisible = 0;
  FreePoolAndNull(&Frame->BlankLine);
  Frame->BlankLine = (CHAR16 *)DxeAllocateZeroPool(((UINTN)Frame->Layout.Width + 1) * sizeof(CHAR16));
  if (Frame->BlankLine == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Frame->Layout.Width; Index++) {
    Frame->BlankLine[Index] = u' ';
  }
  return EFI_SUCCESS;
}

// The visible window ends at the last control that still fits from the first.
static VOID FitForward(UI_FRAME *Frame) {
  UINT32 Last = Frame->FirstVisible;
  FitFrameControls(Frame, FALSE, &Last);
  Frame->LastVisible = Last;
  Frame->VisibleRows = 0;
  for (UINT32 Index = Frame->FirstVisible; Index <= Last && Index < Frame->ControlCount; Index++) {
    Frame->VisibleRows += FrameControlRows(Frame, Frame->Controls[Index]);
  }
}

/**
  Makes a control of the type table's class for the record: the row's
  callback with the frame as owner, the control initialised, sized (the
  menu bar over the frame's width, others the width less the margin and 2,
  one row), told the frame's kind and placed at the margin on the row of its
  index; the visible window takes it in when it still fits.  A control whose
  Initialize fails is counted but not shown.

  @return EFI_UNSUPPORTED for a type without a row; the Create's or the
          Initialize's failure; EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS FrameAddControl(UI_FRAME *Frame, const CONTROL_INFO *Info) {
  if (Frame == NULL || Info == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const CONTROL_TYPE_ROW *Row = FindControlTypeRow(Info->ControlType);
  if (Row == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Frame->ControlCount == Frame->Capacity) {
    UINT32 Capacity = Frame->Capacity == 0 ? 8 : Frame->Capacity * 2;
    UI_CONTROL **Grown = (UI_CONTROL **)ReallocateZeroPool(Frame->Controls, Frame->Capacity * sizeof(VOID *),
                                                            Capacity * sizeof(VOID *));
    if (Grown == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Frame->Controls = Grown;
    Frame->Capacity = Capacity;
  }
  UI_OBJECT *Object = NULL;
  EFI_STATUS Status = Row->Methods->Create(&Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT32 Index = Frame->ControlCount++;
  if (Row->HasCallback) {
    Object->Methods->SetCallback(Object, Frame, Row->Callback, Row->Record);
  }
  Status = Object->Methods->Initialize(Object, (VOID *)Info);
  if (EFI_ERROR(Status)) {
    Object->Methods->Destroy(Object, TRUE);
    if (Index != 0 && Index == Frame->LastVisible + 1) {
      Frame->LastVisible = Index;  // it takes no row
    }
    return Status;
  }
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  CONTROL_METHODS *Methods = (CONTROL_METHODS *)Control->Methods;
  UINTN Margin = TextLayout.LeftMargin;
  UINTN Width = Frame->Layout.Kind == FRAME_KIND_MENU_BAR ? Frame->Layout.Width
                : Frame->Layout.Width > Margin + 2 ? Frame->Layout.Width - Margin - 2
                                                   : 0;
  Methods->SetDimensions(Control, (UINT16)Width, 1);
  Control->Mode = (UINT8)Frame->Layout.Kind;
  Methods->SetPosition(Control, (UINT16)(Frame->Layout.Left + Margin), (UINT16)(Frame->Layout.Top + Index));
  Frame->Controls[Index] = Control;
  // Only a control right behind the visible window can join it.
  UINT16 Rows = FrameControlRows(Frame, Control);
  if (Index == 0) {
    Frame->FirstVisible = 0;
    Frame->LastVisible = 0;
    Frame->VisibleRows = Rows;
  } else if (Index == Frame->LastVisible + 1 && Frame->VisibleRows + Rows <= Frame->Layout.Height) {
    Frame->LastVisible = Index;
    Frame->VisibleRows += Rows;
  }
  return EFI_SUCCESS;
}

BOOLEAN FrameSelectControl(UI_FRAME *Frame, UINT32 Index) {
  UI_CONTROL *Control = FrameControl(Frame, Index);
  if (Control == NULL || EFI_ERROR(((CONTROL_METHODS *)Control->Methods)->SetFocus(Control, TRUE))) {
    return FALSE;
  }
  for (UINT32 Other = 0; Other < Frame->ControlCount; Other++) {
    UI_CONTROL *Peer = Frame->Controls[Other];
    if (Other != Index && Peer != NULL) {
      ((CONTROL_METHODS *)Peer->Methods)->SetFocus(Peer, FALSE);
    }
  }
  Frame->CurrentControl = Index;
  return TRUE;
}

EFI_STATUS FrameAddPageControls(UI_FRAME *Frame, const PAGE_INFO *Page) {
  if (Frame == NULL || Page == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Focused = FALSE;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    EFI_STATUS Status = ((UI_FRAME_METHODS *)Frame->Methods)->AddControl(Frame, TablePageControl(Page, Index));
    if (Status == EFI_OUT_OF_RESOURCES) {
      return Status;
    }
    if (!EFI_ERROR(Status) && !Focused) {
      Focused = FrameSelectControl(Frame, Frame->ControlCount - 1);
    }
  }
  return EFI_SUCCESS;
}

// The SUBTITLE statements the text frames show, one per kind; the page
// puts the token of the text into them before it draws.
static UINT8 mTextRecords[PAGE_FRAME_COUNT][8];

/**
  A memo over the whole frame, in its colours, from the kind's SUBTITLE
  record: the title and the footer centred on their row, the help (which
  scrolls) and the key help left-aligned and wrapped.
**/
EFI_STATUS FrameCreateTextControl(UI_FRAME *Frame, UINT32 Kind) {
  if (Frame == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Kind < FRAME_KIND_TITLE || Kind > FRAME_KIND_FOOTER) {
    return EFI_UNSUPPORTED;
  }
  UINT8 *Record = mTextRecords[Kind];
  Record[0] = EFI_IFR_SUBTITLE_OP;
  Record[1] = 7;
  CONTROL_INFO Info;
  ZeroMem(&Info, sizeof(Info));
  Info.HiiHandle = EngineHiiHandle;
  Info.ControlType = CONTROL_TYPE_SUBTITLE;
  Info.PageId = Frame->PageId;
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = Record;
  EFI_STATUS Status = ((UI_FRAME_METHODS *)Frame->Methods)->AddControl(Frame, &Info);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MEMO_CONTROL *Memo = FrameTextMemo(Frame);
  if (Memo == NULL) {
    return EFI_NOT_FOUND;
  }
  BOOLEAN Scrolls = Kind == FRAME_KIND_HELP;
  gMemoMethods.SetPosition(Memo, Frame->Layout.Left, Frame->Layout.Top);
  Status = gMemoMethods.SetDimensions(Memo, (UINT16)(Frame->Layout.Width - (Scrolls ? 1 : 0)), Frame->Layout.Height);
  gMemoMethods.SetAttributes(Memo, Frame->Layout.Foreground, Frame->Layout.Background);
  Memo->Foreground = Frame->Layout.Foreground;
  gMemoMethods.SetAlignment(Memo, Kind == FRAME_KIND_TITLE || Kind == FRAME_KIND_FOOTER ? MEMO_ALIGN_CENTRE
                                                                                         : MEMO_ALIGN_LEFT);
  return Status;
}

MEMO_CONTROL *FrameTextMemo(UI_FRAME *Frame) {
  UI_CONTROL *Control = FrameControl(Frame, 0);
  return (Control != NULL && Control->Methods == &gMemoMethods) ? (MEMO_CONTROL *)Control : NULL;
}

// ---- Drawing ---------------------------------------------------------------------------------

static IFR_CONTROL *CurrentIfrControl(UI_FRAME *Frame) {
  return Frame->CurrentControl == FRAME_NO_CONTROL ? NULL : (IFR_CONTROL *)FrameControl(Frame, Frame->CurrentControl);
}

// The scroll bar in the frame's right column: the thumb over the part of
// the rows shown.
static VOID DrawScrollBar(UI_FRAME *Frame, UINTN RowsBefore, UINTN RowsShown, UINTN RowsTotal) {
  UINTN Column = (UINTN)Frame->Layout.Left + Frame->Layout.Width - 1;
  UINTN Top = Frame->Layout.Top;
  UINTN Height = Frame->Layout.Height;
  UINT8 Attribute = FrameAttribute(Frame);
  if (Height < 3 || RowsTotal == 0) {
    return;
  }
  UINTN Track = Height - 2;
  UINTN First = Track * RowsBefore / RowsTotal;
  UINTN Last = Track * (RowsBefore + RowsShown) / RowsTotal;
  DrawTextString(Column, Top, u"\u25B2", Attribute);
  DrawTextString(Column, Top + Height - 1, u"\u25BC", Attribute);
  for (UINTN Cell = 0; Cell < Track; Cell++) {
    BOOLEAN Thumb = Cell >= First && (Cell < Last || Cell == First);
    DrawTextString(Column, Top + 1 + Cell, Thumb ? u"\u2588" : u"\u2591", Attribute);
  }
}

// The controls frame: its rows cleared, the visible controls laid out from
// the top, a scroll bar when they need more rows than the frame has.
static VOID DrawControlRows(UI_FRAME *Frame) {
  UINTN Top = Frame->Layout.Top;
  UINTN Height = Frame->Layout.Height;
  for (UINTN Row = 0; Row < Height && Frame->BlankLine != NULL; Row++) {
    DrawTextString(Frame->Layout.Left, Top + Row, Frame->BlankLine, FrameAttribute(Frame));
  }
  UINTN Row = Top;
  UINTN Total = 0;
  UINTN Before = 0;
  UINTN Shown = 0;
  for (UINT32 Index = 0; Index < Frame->ControlCount; Index++) {
    UI_CONTROL *Control = Frame->Controls[Index];
    UINT16 Rows = FrameControlRows(Frame, Control);
    Total += Rows;
    if (Index < Frame->FirstVisible) {
      Before += Rows;
      continue;
    }
    if (Rows == 0 || Index > Frame->LastVisible || Row + Rows > Top + Height) {
      continue;
    }
    ((CONTROL_METHODS *)Control->Methods)->SetPosition(Control, Control->Column, (UINT16)Row);
    Control->Methods->Draw(Control);
    Row += Rows;
    Shown += Rows;
  }
  Frame->ScrollBar = Total > Height ? 1 : 0;
  if (Frame->ScrollBar) {
    DrawScrollBar(Frame, Before, Shown, Total);
  }
}

/**
  Draws the frame: while its focused control has a popup or an edit open
  only that control; the controls frame with its layout; a text frame's
  memo or the menu bar as they stand.
**/
static EFI_STATUS FrameDraw(UI_OBJECT *Object) {
  UI_FRAME *Frame = (UI_FRAME *)Object;
  if (Frame == NULL || !Frame->Layout.Shown) {
    return EFI_SUCCESS;
  }
  IFR_CONTROL *Current = CurrentIfrControl(Frame);
  if (Current != NULL && Current->EditOpen) {
    Current->Methods->Draw(Current);
    return EFI_SUCCESS;
  }
  if (Frame->Layout.Kind == FRAME_KIND_CONTROLS) {
    DrawControlRows(Frame);
  } else {
    for (UINT32 Index = 0; Index < Frame->ControlCount; Index++) {
      UI_CONTROL *Control = Frame->Controls[Index];
      if (Control != NULL) {
        Control->Methods->Draw(Control);
      }
    }
  }
  MarkTextRowsDirty(Frame->Layout.Top, (UINTN)Frame->Layout.Top + Frame->Layout.Height - 1);
  return EFI_SUCCESS;
}

// ---- Focus and scrolling ------------------------------------------------------------------------

// Moves the visible window so that it holds Index.
static VOID ShowControl(UI_FRAME *Frame, UINT32 Index) {
  if (Index < Frame->FirstVisible) {
    Frame->FirstVisible = Index;
  } else if (Index > Frame->LastVisible) {
    UINT32 First = Index;
    Frame->LastVisible = Index;
    FitFrameControls(Frame, TRUE, &First);
    Frame->FirstVisible = First;
  }
  FitForward(Frame);
}

// The first control from Start on (or back from it) that takes the focus;
// FRAME_NO_CONTROL when none does.
static UINT32 FocusFrom(UI_FRAME *Frame, UINT32 Start, BOOLEAN Forward) {
  for (UINT32 Step = 0; Step < Frame->ControlCount; Step++) {
    UINT32 Index = Forward ? Start + Step : Start - Step;
    if (Index >= Frame->ControlCount) {
      break;
    }
    if (FrameSelectControl(Frame, Index)) {
      return Index;
    }
  }
  return FRAME_NO_CONTROL;
}

BOOLEAN FrameFocusControl(UI_FRAME *Frame, UINT32 Index) {
  if (!FrameSelectControl(Frame, Index)) {
    return FALSE;
  }
  ShowControl(Frame, Index);
  return TRUE;
}

VOID FrameFocusFirst(UI_FRAME *Frame) {
  if (Frame == NULL) {
    return;
  }
  Frame->FirstVisible = 0;
  FitForward(Frame);
  UINT32 Index = FocusFrom(Frame, 0, TRUE);
  if (Index != FRAME_NO_CONTROL) {
    ShowControl(Frame, Index);
  }
}

// Up and Down: the previous or next control that takes the focus, wrapping
// around the ends.
static BOOLEAN MoveFocus(UI_FRAME *Frame, BOOLEAN Forward) {
  UINT32 Count = Frame->ControlCount;
  if (Count == 0) {
    return FALSE;
  }
  UINT32 Start = Frame->CurrentControl == FRAME_NO_CONTROL ? (Forward ? Count - 1 : 0) : Frame->CurrentControl;
  for (UINT32 Step = 1; Step <= Count; Step++) {
    UINT32 Index = Forward ? (Start + Step) % Count : (Start + Count - Step % Count) % Count;
    if (FrameSelectControl(Frame, Index)) {
      ShowControl(Frame, Index);
      return TRUE;
    }
  }
  return FALSE;
}

// Page Down and Page Up move the window by its size; Home and End to the
// ends.  The focus goes to the first control of the new window that takes
// it.
static VOID MoveWindow(UI_FRAME *Frame, UINT32 Navigation) {
  UINT32 Count = Frame->ControlCount;
  if (Count == 0) {
    return;
  }
  UINT32 Focus = FRAME_NO_CONTROL;
  switch (Navigation) {
    case NavPageDown:
      if (Frame->LastVisible + 1 >= Count) {
        Focus = FocusFrom(Frame, Count - 1, FALSE);
        break;
      }
      Frame->FirstVisible = Frame->LastVisible + 1;
      FitForward(Frame);
      Focus = FocusFrom(Frame, Frame->FirstVisible, TRUE);
      break;
    case NavPageUp:
      if (Frame->FirstVisible == 0) {
        Focus = FocusFrom(Frame, 0, TRUE);
        break;
      }
      {
        UINT32 First = Frame->FirstVisible - 1;
        Frame->LastVisible = First;
        FitFrameControls(Frame, TRUE, &First);
        Frame->FirstVisible = First;
      }
      FitForward(Frame);
      Focus = FocusFrom(Frame, Frame->FirstVisible, TRUE);
      break;
    case NavHome:
      Frame->FirstVisible = 0;
      FitForward(Frame);
      Focus = FocusFrom(Frame, 0, TRUE);
      break;
    default:  // NavEnd
      {
        UINT32 First = Count - 1;
        Frame->LastVisible = First;
        FitFrameControls(Frame, TRUE, &First);
        Frame->FirstVisible = First;
      }
      FitForward(Frame);
      Focus = FocusFrom(Frame, Count - 1, FALSE);
      break;
  }
  if (Focus != FRAME_NO_CONTROL) {
    ShowControl(Frame, Focus);
  }
}

BOOLEAN IsFrameHotKey(const ACTION_DATA *Action) {
  if (Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return FALSE;
  }
  for (UINTN Index = 0; Index < GUI_HOT_KEY_ROWS; Index++) {
    if (GuiHotKeyTable[Index].ScanCode == Action->Payload.Key.Key.Key.ScanCode &&
        GuiHotKeyTable[Index].UnicodeChar == Action->Payload.Key.Key.Key.UnicodeChar) {
      return TRUE;
    }
  }
  return FALSE;
}

static BOOLEAN IsNavigationKey(UINT32 Navigation) {
  switch (Navigation) {
    case NavLeft:
    case NavRight:
    case NavUp:
    case NavDown:
    case NavPageUp:
    case NavPageDown:
    case NavHome:
    case NavEnd:
      return TRUE;
    default:
      return FALSE;
  }
}

// The visible control under a click, or FRAME_NO_CONTROL.
static UINT32 ControlUnderClick(UI_FRAME *Frame, const ACTION_DATA *Action) {
  UINT32 Row = Action->Payload.Click.Row;
  UINT32 Column = Action->Payload.Click.Column;
  for (UINT32 Index = Frame->FirstVisible; Index <= Frame->LastVisible && Index < Frame->ControlCount; Index++) {
    UI_CONTROL *Control = Frame->Controls[Index];
    if (FrameControlRows(Frame, Control) != 0 && Row == Control->Row && Column >= Control->Column &&
        Column < (UINT32)Control->Column + Control->Width) {
      return Index;
    }
  }
  return FRAME_NO_CONTROL;
}

/**
  Ticks go to every control.  Another action goes to the focused control
  (in a frame without focus, to its first); what it leaves the controls
  frame takes: before a navigation key or a hot key the page's
  inconsistency checks run (an error shown clears the key), then Up and
  Down move the focus, wrapping, Page Up, Page Down, Home and End move the
  window, and a click on another control focuses it and goes to it.

  @return EFI_SUCCESS when the frame used the action.
**/
static EFI_STATUS FrameHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  UI_FRAME *Frame = (UI_FRAME *)Object;
  if (Frame == NULL || Action == NULL || !Frame->Layout.Shown) {
    return EFI_UNSUPPORTED;
  }
  if (Action->Kind == ACTION_KIND_TICKS) {
    BOOLEAN Used = FALSE;
    for (UINT32 Index = 0; Index < Frame->ControlCount; Index++) {
      UI_CONTROL *Control = Frame->Controls[Index];
      if (Control != NULL && !EFI_ERROR(Control->Methods->HandleAction(Control, Action))) {
        Used = TRUE;
      }
    }
    return Used ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  UI_CONTROL *Target = Frame->CurrentControl != FRAME_NO_CONTROL ? FrameControl(Frame, Frame->CurrentControl)
                                                                  : FrameControl(Frame, 0);
  if (Target != NULL && !EFI_ERROR(Target->Methods->HandleAction(Target, Action))) {
    return EFI_SUCCESS;
  }
  if (Frame->Layout.Kind != FRAME_KIND_CONTROLS) {
    return EFI_UNSUPPORTED;
  }
  if (Action->Kind == ACTION_KIND_CLICK) {
    UINT32 Index = ControlUnderClick(Frame, Action);
    if (Index == FRAME_NO_CONTROL || Index == Frame->CurrentControl || !FrameSelectControl(Frame, Index)) {
      return EFI_UNSUPPORTED;
    }
    Frame->Controls[Index]->Methods->HandleAction(Frame->Controls[Index], Action);
    return EFI_SUCCESS;
  }
  if (Action->Kind != ACTION_KIND_KEY) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation = ActionKeyNavigation(Action);
  if (IsNavigationKey(Navigation) || IsFrameHotKey(Action)) {
    PAGE_INFO *Page = TablePage(Frame->PageId);
    if (Page != NULL && ReportInconsistentControl(Page)) {
      Action->Methods->ClearAction(Action);
      return EFI_SUCCESS;
    }
  }
  switch (Navigation) {
    case NavUp:
    case NavDown:
      MoveFocus(Frame, Navigation == NavDown);
      return EFI_SUCCESS;
    case NavPageUp:
    case NavPageDown:
    case NavHome:
    case NavEnd:
      MoveWindow(Frame, Navigation);
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

UI_FRAME_METHODS gFrameMethods = {
    {FrameCreate, FrameDestroy, FrameInitialize, FrameDraw, FrameHandleAction, ObjectInheritSetCallback},
    FrameAddControl,
};
