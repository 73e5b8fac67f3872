// The widget event handler (see WidgetEvents.h).
#include "frontend/events/WidgetEvents.h"

#include "frontend/dashboard/DashboardModel.h"
#include "frontend/frontpage/FrontPageModel.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "browser/ui/Popups.h"
#include "engine/boot/BootForms.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootMenu.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostScreen.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/bind/Binding.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/HotKeys.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/widget/Widget.h"
#include "protocol/GraphicsOutput.h"
#include "uefi/HiiIfr.h"
#include "update/online/OnlineUpdate.h"

EFI_TIME DateTimeRecord;
UINT8 ValueChangeActive;
UINT8 PageRefreshEnabled = 1;

#define EDITOR_OPENED 3001
#define EDITOR_CLOSED 3002
#define PASSWORD_REFUSED_CHAR 0x2000
#define KEY_BACKSPACE 12
#define DATE_TIME_FLAGS_OFFSET 13
#define DATE_TIME_STORAGE_MASK 0x30
#define FORM_FAVORITES 10002
#define DELETE_BOOT_VARIABLE 9
#define DELETE_DRIVER_VARIABLE 25
#define NO_DESTINATION 0xFFFF

// Layout item kinds the handler acts on.
#define KIND_HARDWARE_MONITOR 0x10019
#define KIND_DASHBOARD_PANEL 0x1001A
#define KIND_ZIVIRUVAZE_ROOT 0x1001C
#define KIND_FOCUS_BUTTON 0x10027
#define KIND_TOOLTIP_BUTTON 0x10028
#define KIND_ADDRESS_FIRST 0x1003B
#define KIND_ADDRESS_LAST 0x1004A
#define KIND_GROUP_LIST 0x41001
#define KIND_SELECTION 0x41002
#define KIND_BYTE_A 0x41003
#define KIND_BYTE_B 0x41004
#define KIND_KEY_A 0x41006
#define KIND_KEY_B 0x41007
#define KIND_KEY_C 0x41008

static LAYOUT_ITEM_DATA *LayoutData(GUI_NODE_ITEM *Item) {
  return Item->Source == ITEM_SOURCE_LAYOUT ? (LAYOUT_ITEM_DATA *)Item->Data : NULL;
}

static VOID CallbackA(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_ITEM_DATA *Data = LayoutData(Item);
  if (Data != NULL && Data->Callback != NULL) {
    Data->Callback(Item, Value);
  }
}

static VOID CallbackB(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_ITEM_DATA *Data = LayoutData(Item);
  if (Data != NULL && Data->CallbackB != NULL) {
    Data->CallbackB(Item, Value);
  }
}

static VOID CallbackC(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_ITEM_DATA *Data = LayoutData(Item);
  if (Data != NULL && Data->CallbackC != NULL) {
    Data->CallbackC(Item, Value);
  }
}

// The driver's answer: EFI_NOT_FOUND (a driver that does not handle the
// question) counts as accepted.
static BOOLEAN CallbackAccepted(EFI_STATUS Status) { return !EFI_ERROR(Status) || Status == EFI_NOT_FOUND; }

static BOOLEAN IsInteractive(const CONTROL_INFO *Control) { return (Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0; }

// The node of an item on the pages it can be on.
static GUI_NODE *NodeOf(GUI_NODE_ITEM *Item) {
  GUI_NODE *Roots[] = {CurrentFormPage, CurrentMainPage, ShownPage};
  for (GUI_NODE *Root : Roots) {
    GUI_NODE *Node = Root != NULL ? GuiNodeFindByRecord(Item, Root) : NULL;
    if (Node != NULL) {
      return Node;
    }
  }
  return NULL;
}

static VOID MarkAndApply(GUI_NODE *Page) {
  GuiNodeMarkDirty(Page);
  GuiNodeApplyDirty(Page);
}

static VOID ShowMainPage(VOID) { ShowGuiPage(CurrentMainPage, MainPageFocusItem); }

// The items of the container on the shown page that reported a drop (at
// most the ten it orders).
static UINTN DraggedItemCount(GUI_NODE_ITEM *Item) {
  GUI_NODE *Container = ShownPage != NULL ? GuiNodeFindByRecord(Item, ShownPage) : NULL;
  UINTN Count = 0;
  for (GUI_NODE *Child = Container != NULL ? Container->FirstChild : NULL;
       Child != NULL && Count < DASHBOARD_BOOT_ITEMS_MAX; Child = Child->NextSibling) {
    Count++;
  }
  return Count;
}

// ---- Date and time -------------------------------------------------------------------------------

VOID CorrectDateTimeField(EFI_TIME *Time, UINT32 Kind, UINT16 Value) {
  switch (Kind) {
    case KIND_DATE_FIRST:  // year
      Time->Year = Value < 1998 ? 1998 : Value > 2097 ? 2097 : Value;
      if (Time->Day > DaysInMonth(Time->Year, Time->Month)) {
        Time->Day = DaysInMonth(Time->Year, Time->Month);
      }
      break;
    case KIND_DATE_FIRST + 1:  // month
      Time->Month = (UINT8)(Value >= 13 ? 12 : Value == 0 ? 1 : Value);
      if (Time->Day > DaysInMonth(Time->Year, Time->Month)) {
        Time->Day = DaysInMonth(Time->Year, Time->Month);
      }
      break;
    case KIND_DATE_FIRST + 2: {  // day
      UINT8 Length = DaysInMonth(Time->Year, Time->Month);
      Time->Day = (UINT8)(Value > Length ? Length : Value == 0 ? 1 : Value);
      break;
    }
    case KIND_DATE_FIRST + 3: Time->Hour = (UINT8)(Value > 23 ? 0 : Value); break;
    case KIND_DATE_FIRST + 4: Time->Minute = (UINT8)(Value > 59 ? 0 : Value); break;
    case KIND_DATE_FIRST + 5: Time->Second = (UINT8)(Value > 59 ? 0 : Value); break;
    default: break;
  }
}

// ---- Engine questions ---------------------------------------------------------------------------------

// Opens the destination of a submenu, keeping the history.
static VOID GoToDestination(const CONTROL_INFO *Question) {
  UINT16 Destination = Question->DestinationPage;
  if (Question->PageId != Destination) {
    PushPageHistory(Question->PageId, Destination);
  }
  EnterFormPage(Destination);
}

static VOID ActivateSubmenu(CONTROL_INFO *Question, GUI_NODE_ITEM *Item) {
  BOOLEAN Handled = ActivateControl(Question, Item);
  if (Question->DestinationPage == NO_DESTINATION) {
    return;
  }
  SaveControlPreviousValue(NULL);
  if (!IsInteractive(Question)) {
    if (!Handled) {
      GoToDestination(Question);
    }
    return;
  }
  EFI_STATUS Status = RunControlCallback(Question, Question->QuestionId, ENGINE_ACTION_CHANGE);
  if (CallbackAccepted(Status) || Status == EFI_UNSUPPORTED) {
    GoToDestination(Question);
  } else {
    EnterFormPage(Question->PageId);
  }
}

// A date or time from a control: the clock's other fields stay.  Answers
// TRUE when the change went through.
static BOOLEAN ChangeDateTime(CONTROL_INFO *Question, GUI_NODE_ITEM *Item, const EFI_TIME *Value) {
  if (Value == NULL) {
    RefreshAfterChange();
    return FALSE;
  }
  EFI_TIME Time = {};
  EFI_STATUS Status = gRT->GetTime(&Time, NULL);
  if (!EFI_ERROR(Status)) {
    if (Question->ControlType == CONTROL_TYPE_DATE) {
      Time.Year = Value->Year;
      Time.Month = Value->Month;
      Time.Day = Value->Day;
    } else {
      Time.Hour = Value->Hour;
      Time.Minute = Value->Minute;
      Time.Second = Value->Second;
    }
    SaveControlPreviousValue(Question);
    Status = gRT->SetTime(&Time);
  }
  const UINT8 *Opcode = Question->QuestionOpcode;
  BOOLEAN StorageNormal = Opcode != NULL && IfrLength(Opcode) > DATE_TIME_FLAGS_OFFSET &&
                          (Opcode[DATE_TIME_FLAGS_OFFSET] & DATE_TIME_STORAGE_MASK) == 0;
  if (IsInteractive(Question) && StorageNormal) {
    Status = RunControlCallback(Question, Question->QuestionId, ENGINE_ACTION_CHANGE);
    if (!CallbackAccepted(Status)) {
      GuiNodeRaiseDirty(NodeOf(Item), GUI_DIRTY_TEXT);
    }
  }
  RefreshAfterChange();
  return CallbackAccepted(Status);
}

// Writes the question's value and runs its driver for an interactive
// question; a refusal gives the node dirty level 2.  TRUE when the change
// went through.
static BOOLEAN WriteValue(CONTROL_INFO *Question, GUI_NODE_ITEM *Item, const VOID *Bytes, UINT32 Width) {
  EFI_STATUS Status = SetVariableValue(Question->VariableIndex, ControlVarOffset(Question), Width, Bytes);
  if (IsInteractive(Question)) {
    Status = RunControlCallback(Question, Question->QuestionId, ENGINE_ACTION_CHANGE);
    if (!CallbackAccepted(Status)) {
      GuiNodeRaiseDirty(NodeOf(Item), GUI_DIRTY_TEXT);
    }
  }
  return CallbackAccepted(Status);
}

// The language variable changed: a language that differs from the display
// language becomes it.
static VOID FollowLanguage(VOID) {
  if (gVariableCache == NULL || gVariableCacheCount <= VARIABLE_INDEX_LANGUAGE) {
    return;
  }
  const VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[VARIABLE_INDEX_LANGUAGE];
  if (Entry->Buffer == NULL || Entry->Size == 0) {
    return;
  }
  CHAR8 Code[ENGINE_LANGUAGE_SIZE] = {};
  CopyMem(Code, Entry->Buffer, Entry->Size < sizeof(Code) - 1 ? (UINTN)Entry->Size : sizeof(Code) - 1);
  if (AsciiStrCmp(Code, EngineDisplayLanguage) != 0) {
    CopyMem(EngineDisplayLanguage, Code, sizeof(Code));
    LanguageChanged = 1;
  }
}

static BOOLEAN ChangeOneOf(CONTROL_INFO *Question, GUI_NODE_ITEM *Item, const VOID *Value) {
  const ONE_OF_OPTION_LIST *Options = (const ONE_OF_OPTION_LIST *)Item->OptionList;
  UINT32 Index = 0;
  if (Value == NULL || Options == NULL) {
    return FALSE;
  }
  CopyMem(&Index, Value, sizeof(Index));
  if (Index >= Options->Count) {
    return FALSE;
  }
  UINT64 Chosen = Options->Entries[Index].Value;
  UINT32 Width = ControlValueWidth(Question);
  if (Width > sizeof(Chosen)) {
    Width = sizeof(Chosen);
  }
  SaveControlPreviousValue(Question);
  BOOLEAN Done = WriteValue(Question, Item, &Chosen, Width);
  if (Question->VariableIndex == VARIABLE_INDEX_LANGUAGE) {
    FollowLanguage();
  }
  if ((Question->VariableIndex == DELETE_BOOT_VARIABLE || Question->VariableIndex == DELETE_DRIVER_VARIABLE) &&
      Index != 0) {
    if (Question->VariableIndex == DELETE_BOOT_VARIABLE) {
      DeleteBootOption((UINT16)Chosen);
    } else {
      DeleteDriverOption((UINT16)Chosen);
    }
    if (GuiNodeHasItem(CurrentMainPage)) {
      ReopenMainPage(CurrentMainPage, CurrentMainPage->Item->Data);
    }
  }
  if (LanguageChanged) {
    MarkMainPages();
    GuiNodeApplyDirty(CurrentMainPage);
  } else {
    MarkAndApply(CurrentFormPage);
  }
  return Done;
}

// Numeric, string, ordered list and the like: the value as the control
// gives it (a 64-bit number, a text, raw bytes).
static BOOLEAN ChangeOther(CONTROL_INFO *Question, GUI_NODE_ITEM *Item, const VOID *Value) {
  UINT32 Width = ControlValueWidth(Question);
  if (Value == NULL || Width == 0) {
    return FALSE;
  }
  UINT8 *Bytes = (UINT8 *)DxeAllocateZeroPool(Width);
  if (Bytes == NULL) {
    return FALSE;
  }
  if (Question->ControlType == CONTROL_TYPE_STRING) {
    GetVariableValue(Question->VariableIndex, ControlVarOffset(Question), Width, Bytes, FALSE);
    SaveControlPreviousString(Question, (const CHAR16 *)Bytes);
    ZeroMem(Bytes, Width);
    UINTN Characters = StrLen((const CHAR16 *)Value);
    if (Characters > Width / sizeof(CHAR16)) {
      Characters = Width / sizeof(CHAR16);
    }
    CopyMem(Bytes, Value, Characters * sizeof(CHAR16));
  } else {
    SaveControlPreviousValue(Question);
    CopyMem(Bytes, Value, Width > sizeof(UINT64) && Question->ControlType == CONTROL_TYPE_NUMERIC ? sizeof(UINT64) : Width);
  }
  BOOLEAN Done = WriteValue(Question, Item, Bytes, Width);
  DxeFreePool(Bytes);
  if (IsInteractive(Question)) {
    MarkChangedRows(NodeOf(Item));
  }
  ValueChangeActive = 1;
  RefreshAfterChange();
  ValueChangeActive = 0;
  return Done;
}

static VOID ActivateEngineItem(GUI_NODE_ITEM *Item, VOID *Value) {
  CONTROL_INFO *Question = (CONTROL_INFO *)Item->Data;
  if (Item->ItemKind == 0 || Question == NULL) {
    return;
  }
  BOOLEAN Done = FALSE;
  switch (Question->ControlType) {
    case CONTROL_TYPE_REF:
      ActivateSubmenu(Question, Item);
      return;
    case CONTROL_TYPE_DATE:
    case CONTROL_TYPE_TIME:
      Done = ChangeDateTime(Question, Item, (const EFI_TIME *)Value);
      break;
    case CONTROL_TYPE_ONE_OF:
      Done = ChangeOneOf(Question, Item, Value);
      break;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET: {
      UINT32 Width = ControlValueWidth(Question);
      UINT8 Bytes[sizeof(UINT64)] = {};
      if (Value == NULL || Width == 0 || Width > sizeof(Bytes)) {
        return;
      }
      CopyMem(Bytes, Value, 1);
      SaveControlPreviousValue(Question);
      Done = WriteValue(Question, Item, Bytes, Width);
      MarkAndApply(CurrentFormPage);
      break;
    }
    case CONTROL_TYPE_PASSWORD:
      OpenPasswordDialog(Item);
      return;
    case CONTROL_TYPE_ACTION:
      RunActionConfig(Question);
      if (IsInteractive(Question)) {
        SaveControlPreviousValue(NULL);
        RunControlCallback(Question, Question->QuestionId, ENGINE_ACTION_CHANGE);
      }
      return;
    default:
      Done = ChangeOther(Question, Item, Value);
      break;
  }
  if (!Done) {
    return;
  }
  switch (Question->ControlType) {
    case CONTROL_TYPE_STRING:
    case CONTROL_TYPE_ONE_OF:
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET:
    case CONTROL_TYPE_NUMERIC:
    case CONTROL_TYPE_ORDERED_LIST:
      if ((Question->Flags & CONTROL_FLAG_RESET_REQUIRED) != 0) {
        ResetRequiredFlag = 1;
      }
      break;
    default:
      break;
  }
}

// ---- Layout items ---------------------------------------------------------------------------------------

// Copies a text into a buffer of Capacity characters, always terminated.
static VOID CopyBoundedText(CHAR16 *Buffer, UINTN Capacity, const CHAR16 *Text) {
  if (Buffer == NULL || Capacity == 0) {
    return;
  }
  UINTN Length = 0;
  while (Text != NULL && Text[Length] != 0 && Length + 1 < Capacity) {
    Buffer[Length] = Text[Length];
    Length++;
  }
  Buffer[Length] = 0;
}

// The boot of a boot-manager entry from a page: the screen saved and put
// back at the resolution it had.
static VOID BootFromPage(GUI_NODE_ITEM *Item) {
  CGraphicsOutput *Output = CGraphicsOutput::Existing();
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = Output != NULL ? Output->Gop : NULL;
  UINT32 Width = Gop != NULL ? Gop->Mode->Info->HorizontalResolution : 0;
  UINT32 Height = Gop != NULL ? Gop->Mode->Info->VerticalResolution : 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved =
      Gop != NULL ? (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool((UINTN)Width * Height * 4) : NULL;
  if (Saved != NULL && EFI_ERROR(Gop->Blt(Gop, Saved, EfiBltVideoToBltBuffer, 0, 0, 0, 0, Width, Height, 0))) {
    FreePoolAndNull(&Saved);
  }
  LAYOUT_ITEM_DATA *Data = LayoutData(Item);
  BootMenuChoice = Data != NULL ? (UINT16)Data->ActionId : 0;
  BootBootManagerEntry(BootMenuChoice);
  if (Saved != NULL) {
    SetNearestGraphicsMode(Width, Height);
    Gop->Blt(Gop, Saved, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    DxeFreePool(Saved);
  }
  ShowMainPage();
  CallbackA(Item, NULL);
}

static VOID ActivateLayoutItem(GUI_NODE_ITEM *Item, VOID *Value) {
  UINT32 Kind = Item->ItemKind;
  if (Kind >= KIND_DATE_FIRST && Kind <= KIND_DATE_LAST) {
    UINT16 Field = 0;
    if (Value != NULL) {
      CopyMem(&Field, Value, sizeof(Field));
    }
    CorrectDateTimeField(&DateTimeRecord, Kind, Field);
    CallbackC(Item, NULL);
    return;
  }
  if (Kind >= KIND_ADDRESS_FIRST && Kind <= KIND_ADDRESS_LAST) {
    UINT16 Octet = 0;
    if (Value != NULL) {
      CopyMem(&Octet, Value, sizeof(Octet));
    }
    OnlineUpdate_StoreOctet(Kind, Octet);
    return;
  }
  switch (Kind) {
    case 0x10003: case 0x10004: case 0x1000A: case 0x1000B: case 0x1000C: case 0x1000D:
    case 0x10015: case 0x10018: case 0x10026: case 0x10038: case 0x10054:
      CallbackC(Item, NULL);
      break;
    case KIND_GROUP_LIST:
    case 0x1001E:
    case 0x10029:
    case 0x1002A:
      CallbackB(Item, Value);
      break;
    case KIND_SELECTION: {
      SELECTION_RECORD *Data = (SELECTION_RECORD *)Item->Data;
      if (Data != NULL && Value != NULL) {
        CopyMem(&Data->Selection, Value, sizeof(UINT16));
      }
      MarkAndApply(ShownPage);
      CallbackA(Item, NULL);
      break;
    }
    case KIND_BYTE_A:
    case KIND_BYTE_B:
      if (Item->Data != NULL && Value != NULL) {
        *(UINT8 *)Item->Data = *(const UINT8 *)Value;
      }
      MarkAndApply(ShownPage);
      CallbackA(Item, NULL);
      if (Kind == KIND_BYTE_B) {
        CallbackA(Item, NULL);
      }
      break;
    case 0x1001F:
      CopyBoundedText(EditBuffer, EditLength, (const CHAR16 *)Value);
      break;
    case 0x10039:
    case 0x1003A:
      OnlineUpdate_StoreText(Kind, (const CHAR16 *)Value);
      break;
    case 0x10053:
      // A drag of a boot priority (the dashboard's, or the boot-priority
      // bar's, which holds every entry): the container's new order of
      // option numbers, one per item it holds.
      if (Value != NULL) {
        KeepDashboardBootOrder((const UINT16 *)Value, DraggedItemCount(Item));
      }
      CallbackA(Item, NULL);
      break;
    case 0x10031:
      // A drag of the front page's panels: their new order of rows.
      if (Value != NULL) {
        KeepFrontPageOrder((const UINT16 *)Value, FRONT_PAGE_PANELS);
      }
      CallbackA(Item, NULL);
      break;
    case KIND_FOCUS_BUTTON:
    case KIND_TOOLTIP_BUTTON:
      CallbackC(Item, Value);
      break;
    case 0x10073:
      BootFromPage(Item);
      break;
    default:
      CallbackA(Item, NULL);
      break;
  }
}

// ---- Esc -------------------------------------------------------------------------------------------------

static VOID BackOrExit(VOID) {
  PAGE_INFO *Page = GuiNodeHasItem(CurrentFormPage) ? (PAGE_INFO *)CurrentFormPage->Item->Data : NULL;
  if (Page == NULL) {
    // No form page: Esc still leaves the setup.
    FillConfirmBox(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING], CONFIRM_DISCARD_AND_EXIT);
    ShowGuiPage(ConfirmBox, NULL);
    return;
  }
  UINT16 PageId = Page->PageId;
  UINT16 Parent = Page->ParentPageId;
  if (Parent == 0) {
    ClearSelectionListState();
    CGuiApplication::GetInstance()->LeaveModal = ModalDialogActive ? 1 : 0;
    ShowMainPage();
  }
  PageBackFlag = 1;
  if (FavoritesContext && FavoritesDepth == 1) {
    PAGE_INFO *Favorites = NULL;
    FindPageById(FORM_FAVORITES, &Favorites);
    if (Favorites != NULL) {
      EnterFormPage(Favorites->PageId);
    }
  } else if (Parent > 1) {
    UINT16 Back = PopPageHistory(PageId);
    EnterFormPage(Back != 0 ? Back : Parent);
  } else {
    FillConfirmBox(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING], CONFIRM_DISCARD_AND_EXIT);
    ShowGuiPage(ConfirmBox, NULL);
  }
}

static VOID Dismiss(GUI_NODE_ITEM *Item) {
  if (Item->Source == ITEM_SOURCE_ENGINE && ItemQuestion(Item) != NULL) {
    UINT16 Type = ItemQuestion(Item)->ControlType;
    if (Type == CONTROL_TYPE_DATE || Type == CONTROL_TYPE_TIME) {
      RefreshAfterChange();
    }
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  switch (Item->ItemKind) {
    case KIND_KEY_A: case KIND_KEY_B: case KIND_KEY_C: case 0x1004C: case 0x1004D: case KIND_ZIVIRUVAZE_ROOT:
      CallbackC(Item, NULL);
      break;
    case 0x10029: {
      INT32 Cancelled = -2;
      CallbackB(Item, &Cancelled);
      break;
    }
    case 0x10050:
      FillConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_WRITE_BOOT_ORDER);
      ShowGuiPage(ConfirmBox, NULL);
      break;
    case 0x10071:
      FillConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_LEAVE_WITHOUT_SAVING);
      ShowGuiPage(ConfirmBox, NULL);
      break;
    case ITEM_KIND_FORM_BODY:
      BackOrExit();
      break;
    case 0x10140:
      // Esc leaves the password dialog as Cancel does: the typed texts go.
      PasswordDialog_Cancel(Item, NULL);
      break;
    case 0x1001B: case ITEM_KIND_FRAME: case 0x1001E: case 0x1002A:
      if (ModalDialogActive) {
        App->LeaveModal = 1;
      } else {
        ShowMainPage();
      }
      break;
    default:
      if (ShownPage != NULL && ShownPage == SelectionListDialog) {
        ClearSelectionListState();
        App->LeaveModal = 1;
        ShowMainPage();
      }
      break;
  }
}

// ---- The key path ------------------------------------------------------------------------------------

static BOOLEAN IsF12(const EFI_KEY_DATA *Key) { return Key->Key.ScanCode == SCAN_F12; }

static VOID KeyPath(GUI_NODE_ITEM *Item, UINT32 Code, VOID *Value) {
  const CONTROL_INFO *Question = ItemQuestion(Item);
  if (Question != NULL && Question->ControlType == CONTROL_TYPE_PASSWORD && Value != NULL) {
    CHAR16 *Char = (CHAR16 *)Value;
    if ((*Char >= 0x20 && *Char <= 0x7E) || Code == KEY_BACKSPACE) {
      PasswordDialog_Key(Item, *Char, Code == KEY_BACKSPACE);
    } else {
      *Char = PASSWORD_REFUSED_CHAR;
    }
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  EFI_KEY_DATA Key = {};
  CopyMem(&Key, &App->KeyRecord, sizeof(Key));
  UINT32 Kind = Item != GUI_NODE_NO_ITEM ? Item->ItemKind : 0;
  if (Item != GUI_NODE_NO_ITEM && (Kind == KIND_ZIVIRUVAZE_ROOT || Kind == KIND_KEY_A || Kind == KIND_KEY_B)) {
    CallbackC(Item, NULL);
  } else if (!ModalDialogActive && !IsF12(&Key)) {
    GuiHotKeyDispatch(&Key);
  }
  if (IsF12(&Key)) {
    GuiHotKeyDispatch(&Key);
  }
}

// The codes that are no event of their own: the keys a control passed on.
static BOOLEAN IsKeyPathCode(UINT32 Code) {
  switch (Code) {
    case 1: case 2: case CONTROL_EVENT_GROUP_FOCUS: case CONTROL_EVENT_ACTIVATED: case CONTROL_EVENT_DISMISSED:
    case CONTROL_EVENT_REFRESH: case CONTROL_EVENT_FOCUS_IN: case CONTROL_EVENT_FOCUS_OUT:
    case CONTROL_EVENT_POINTER_IN: case CONTROL_EVENT_POINTER_OUT: case CONTROL_EVENT_PAGE_SHOWN:
    case CONTROL_EVENT_TEXT_COMMIT: case CONTROL_EVENT_TEXT_CLICKED:
      return FALSE;
    default:
      return TRUE;
  }
}

// ---- The handler ---------------------------------------------------------------------------------------

static VOID RefreshTick(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value != NULL) {
    UINT32 Editor = 0;
    CopyMem(&Editor, Value, sizeof(Editor));
    if (Editor == EDITOR_OPENED) {
      PageRefreshEnabled = 0;
    } else if (Editor == EDITOR_CLOSED) {
      PageRefreshEnabled = 1;
    }
  }
  if (ShownPage != NULL && ShownPage == AdvancedModeRoot) {
    if (Item->ItemKind == ITEM_KIND_FORM_BODY && CurrentMainPage != NULL && PageRefreshEnabled) {
      BOOLEAN Changed = FALSE;
      RefreshTickControls(CurrentFormPage, &Changed);
      if (Changed) {
        GuiNodeApplyDirty(CurrentMainPage);
      }
    } else if (Item->ItemKind == KIND_HARDWARE_MONITOR) {
      RefreshHardwareMonitor();
    }
  } else if (ShownPage != NULL && ShownPage == Dashboard) {
    if (Item->ItemKind == KIND_HARDWARE_MONITOR || Item->ItemKind == KIND_DASHBOARD_PANEL) {
      RefreshDashboard(Item);
    }
  } else if (ShownPage != NULL && ShownPage == DateTimeDialog) {
    CallbackC(Item, NULL);
  }
}

VOID OnWidgetEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  if (Event == NULL || Context == 0) {
    return;
  }
  GUI_NODE_ITEM *Item = (GUI_NODE_ITEM *)(UINTN)Context;
  UINT32 Code = Event->Code;
  if (Item == GUI_NODE_NO_ITEM) {
    // An item of none reaches only the hot keys.
    if (IsKeyPathCode(Code)) {
      KeyPath(Item, Code, Value);
    }
    return;
  }
  switch (Code) {
    case 1:
    case 2:
      break;
    case CONTROL_EVENT_GROUP_FOCUS:
      if (Item->Source == ITEM_SOURCE_ENGINE && Item->ItemKind == ITEM_KIND_CONTROL_ROW) {
        if (Item->GroupFocusCallback != NULL) {
          Item->GroupFocusCallback(Item, Value);
        }
      } else if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind == KIND_GROUP_LIST) {
        CallbackB(Item, Value);
      }
      break;
    case CONTROL_EVENT_ACTIVATED:
      if (Item->Source == ITEM_SOURCE_ENGINE) {
        ActivateEngineItem(Item, Value);
      } else if (Item->Source == ITEM_SOURCE_LAYOUT) {
        ActivateLayoutItem(Item, Value);
      }
      break;
    case CONTROL_EVENT_DISMISSED:
      Dismiss(Item);
      break;
    case CONTROL_EVENT_REFRESH:
      RefreshTick(Item, Value);
      break;
    case CONTROL_EVENT_FOCUS_IN:
    case CONTROL_EVENT_FOCUS_OUT:
      if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind == KIND_FOCUS_BUTTON) {
        CallbackC(Item, Value);
      }
      break;
    case CONTROL_EVENT_POINTER_IN:
    case CONTROL_EVENT_POINTER_OUT:
      if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind == KIND_TOOLTIP_BUTTON) {
        CallbackC(Item, Value);
      } else if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind == KIND_BYTE_B) {
        CallbackA(Item, Value);
      }
      break;
    case CONTROL_EVENT_PAGE_SHOWN:
      MainPageFocusItem = (GUI_NODE_ITEM *)Value;
      break;
    case CONTROL_EVENT_TEXT_COMMIT:
      if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind >= KIND_DATE_FIRST && Item->ItemKind <= KIND_DATE_LAST) {
        UINT32 Scratch = 0;
        CallbackC(Item, &Scratch);
      }
      break;
    case CONTROL_EVENT_TEXT_CLICKED:
      if (Item->Source == ITEM_SOURCE_ENGINE && CurrentMainPage != NULL) {
        GUI_NODE *Node = GuiNodeFindByRecord(Item, CurrentMainPage);
        GUI_NODE *Row = Node != NULL ? Node->Parent : NULL;
        CWidget *Widget = GuiNodeWidget(Node);
        if (GuiNodeHasItem(Row) && Row->Item->ItemKind == ITEM_KIND_CONTROL_ROW && Widget != NULL) {
          CWidget *First = CWidget::FindFocusableForward(Widget->GetFirstChild());
          if (First == NULL && Widget->IsInteractive()) {
            First = Widget;
          }
          if (First != NULL) {
            CGuiApplication::GetInstance()->SetKeyFocus(First);
          }
        }
      }
      break;
    default:
      KeyPath(Item, Code, Value);
      break;
  }
}

// ---- Main pages ----------------------------------------------------------------------------------------

#define NODE_ID_TAB_LIST 4099

VOID ReopenMainPage(GUI_NODE *Node, VOID *PageRecord) {
  if (Node == NULL) {
    return;
  }
  CurrentMainPage = Node;
  MainPageFocusItem = Node->Item;
  // Only an engine page's node carries a page record in its item.
  BOOLEAN EnginePage = GuiNodeHasItem(Node) && Node->Item->Source == ITEM_SOURCE_ENGINE &&
                       Node->Item->ItemKind == ITEM_KIND_PAGE && PageRecord != NULL && PageRecord == Node->Item->Data;
  PAGE_INFO *Page = EnginePage ? (PAGE_INFO *)PageRecord : NULL;
  if (Page != NULL) {
    GuiCurrentPageId = Page->PageId;
    CurrentPageIndex = Page->PageId;
  }
  RefreshPageRows(Node->FirstChild);
  if (Page != NULL) {
    RefreshListControls(Node, Page);
    GUI_NODE *Tabs = GuiNodeFindById(Node->FirstChild, NODE_ID_TAB_LIST);
    for (GUI_NODE *Child = Tabs != NULL ? Tabs->FirstChild : NULL; Child != NULL; Child = Child->NextSibling) {
      UINT64 FormId = 0;
      if (GuiNodeHasItem(Child) && Child->Item->Data != NULL) {
        CopyMem(&FormId, Child->Item->Data, sizeof(FormId));
      }
      if (FormId == Page->FormId) {
        MainPageFocusItem = Child->Item;
        break;
      }
    }
  }
  ShowGuiPage(Node, MainPageFocusItem);
}

VOID GoToPageById(UINT16 PageId) {}
