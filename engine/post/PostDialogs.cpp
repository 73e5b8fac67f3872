// The text-mode back ends of the POST dialog slots: message boxes, the timed
// information box, the progress box, the selection list and the popup menu
// of input fields, each built from the engine's popups and run on the shared
// action reader; and the key source of the action reader.
//
// Texts handed in are shown through string tokens of the own package: each
// back end makes its tokens on first use and rewrites them on every later
// call.  A dialog cancelled or failed answers a failure status, never
// success.
#include "engine/post/PostDialogs.h"

#include "browser/controls/ControlData.h"
#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

// 50 ms and 1 s in 100 ns units.
#define KEY_WAIT_TIMEOUT 500000
#define ONE_SECOND 10000000ULL
#define CLEAR_SCREEN_STYLE 0x1000
#define MAX_CUSTOM_BUTTONS 4
#define NO_ANSWER 0xFF

// ---- Keys ----------------------------------------------------------------------------------

/**
  Reads one key from the console's key source (the key-code input of the
  console-input handle, or the standard input where the platform has none):
  waits for its key event or a 50 ms timer, whichever comes first.  A record
  of a bare shift or toggle key (the exposed-state bit without scan code or
  character) counts as no key; every key queued behind the first is read and
  dropped.  The timer is closed again.

  @return the read's status; EFI_NOT_READY when no key came within 50 ms,
          without console input, or when the wait is not possible.
**/
EFI_STATUS ReadKeyWithTimeout(KEY_CODE_RECORD *Key) {
  if (Key == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CONSOLE_KEY_SOURCE Input;
  if (!LocateConsoleKeySource(&Input)) {
    return EFI_NOT_READY;
  }
  EFI_EVENT Timer = NULL;
  if (EFI_ERROR(gBS->CreateEvent(EVT_TIMER, 0, NULL, NULL, &Timer))) {
    return EFI_NOT_READY;
  }
  gBS->SetTimer(Timer, TimerRelative, KEY_WAIT_TIMEOUT);
  EFI_EVENT Events[2] = {Input.WaitForKey, Timer};
  UINTN Index = 1;
  EFI_STATUS Status = gBS->WaitForEvent(2, Events, &Index);
  gBS->CloseEvent(Timer);
  if (EFI_ERROR(Status) || Index != 0) {
    return EFI_NOT_READY;
  }
  Status = ReadConsoleKey(&Input, Key);
  if (!EFI_ERROR(Status) && IsBareToggleKey(&Key->Key)) {
    Status = EFI_NOT_READY;
  }
  KEY_CODE_RECORD Dropped;
  while (!EFI_ERROR(ReadConsoleKey(&Input, &Dropped))) {
  }
  return Status;
}

// ---- Shared parts ----------------------------------------------------------------------------

// Stores a text under one of a back end's own tokens: made on first use,
// rewritten in every language later.
static VOID StoreOwnText(EFI_STRING_ID *Token, const CHAR16 *Text) {
  if (Text == NULL) {
    Text = u"";
  }
  *Token = SetStringAllLanguages(EngineHiiHandle, *Token, Text);
}

// The shared action reader for the time of a dialog, when no text-mode
// application provides it.
static EFI_STATUS AcquireReader(BOOLEAN *Made) {
  *Made = FALSE;
  if (gApplication != NULL || SharedActionReader != NULL) {
    return SharedActionReader != NULL ? EFI_SUCCESS : EFI_NOT_READY;
  }
  EFI_STATUS Status = gActionReaderMethods.Create(&SharedActionReader);
  if (!EFI_ERROR(Status)) {
    *Made = TRUE;
  }
  return Status;
}

static VOID ReleaseReader(BOOLEAN Made) {
  if (Made && SharedActionReader != NULL) {
    SharedActionReader->Methods->Destroy(SharedActionReader, TRUE);
    SharedActionReader = NULL;
  }
}

static MESSAGE_BOX_METHODS *BoxMethods(UI_OBJECT *Box) { return (MESSAGE_BOX_METHODS *)Box->Methods; }

static VOID CopyKey(POST_KEY_RECORD *Out, const KEY_CODE_RECORD *Key) {
  if (Out != NULL) {
    Out->ScanCode = Key->Key.Key.ScanCode;
    Out->UnicodeChar = Key->Key.Key.UnicodeChar;
    Out->ShiftState = Key->Key.KeyState.KeyShiftState;
  }
}

// ---- Message box (slot 4) -----------------------------------------------------------------------

static MESSAGE_TEXT_RECORD mMessageBoxRecord = {0, 0, 0, MESSAGE_OWN_HANDLE, 0, {0}};

/**
  The message box of slot 4.

  @param Result  optional; the button: 0 the first, 1 the second or Esc.
  @return EFI_SUCCESS with an answer; the reader's failure;
          EFI_OUT_OF_RESOURCES when the box could not be shown.
**/
EFI_STATUS TextMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  StoreOwnText(&mMessageBoxRecord.TitleToken, Title);
  StoreOwnText(&mMessageBoxRecord.TextToken, Message);
  BOOLEAN MadeReader;
  EFI_STATUS Status = AcquireReader(&MadeReader);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 Button = ShowEngineMessageBox(&mMessageBoxRecord, Type);
  ReleaseReader(MadeReader);
  if (Button == MESSAGE_BOX_FAILED) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Result != NULL) {
    *Result = Button;
  }
  return EFI_SUCCESS;
}

// ---- Message box with options (slot 14) -----------------------------------------------------------

static MESSAGE_TEXT_RECORD mMessageBoxExRecord = {0, 0, 0, MESSAGE_OWN_HANDLE, 0, {0}};

// The callback of the box: the chosen button into the caller's answer byte.
static VOID StoreAnswer(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  MESSAGE_BOX_CHOICE *Choice = (MESSAGE_BOX_CHOICE *)Record;
  if (Owner != NULL && Choice != NULL) {
    *(UINT8 *)Owner = (UINT8)Choice->Button;
  }
}

// The key-list record a key matches, or NULL.
static const POST_KEY_RECORD *MatchKeyList(const POST_KEY_RECORD *KeyList, UINT16 KeyCount,
                                           const KEY_CODE_RECORD *Key) {
  for (UINT16 Index = 0; Index < KeyCount; Index++) {
    if (KeyList[Index].ScanCode == Key->Key.Key.ScanCode && KeyList[Index].UnicodeChar == Key->Key.Key.UnicodeChar &&
        MatchKeyShiftState(Key->Key.KeyState.KeyShiftState, KeyList[Index].ShiftState)) {
      return &KeyList[Index];
    }
  }
  return NULL;
}

/**
  The message box of slot 14: a style, a legend, up to four custom buttons
  and a list of keys that end the box.  A key of the list is looked at
  before the box handles it (so a listed Enter is reported as a key, not as
  a button); a box without buttons ends at any key.

  @param Style       colours; bit 0x1000 clears the text screen first.
  @param Type        buttons in the low nibble (4: custom), alignment in the
                     high nibble.
  @param Result      receives the chosen button; left alone when a key
                     ended the box.
  @param KeyPressed  receives the key of the list (or, for a box without
                     buttons, any key) that ended the box.
  @return the set-up's status; EFI_NOT_READY without console input;
          EFI_INVALID_PARAMETER for missing texts or lists;
          EFI_UNSUPPORTED for more than four custom buttons;
          EFI_OUT_OF_RESOURCES when the box cannot be made.
**/
EFI_STATUS TextMessageBoxEx(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend, UINT32 Style, UINT8 Type,
                            const UINT16 *CustomTokens, UINT16 CustomCount, const POST_KEY_RECORD *KeyList,
                            UINT16 KeyCount, UINT8 *Result, POST_KEY_RECORD *KeyPressed) {
  if (gST == NULL || gST->ConIn == NULL) {
    return EFI_NOT_READY;
  }
  BOOLEAN Custom = (Type & 0x0F) == MESSAGE_BOX_CUSTOM;
  if (Title == NULL || Message == NULL || (Custom && CustomTokens == NULL) ||
      (CustomCount != 0 && CustomTokens == NULL) || (KeyCount != 0 && KeyList == NULL)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Custom && CustomCount > MAX_CUSTOM_BUTTONS) {
    return EFI_UNSUPPORTED;
  }
  StoreOwnText(&mMessageBoxExRecord.TitleToken, Title);
  StoreOwnText(&mMessageBoxExRecord.TextToken, Message);
  BOOLEAN MadeReader;
  EFI_STATUS Status = AcquireReader(&MadeReader);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MESSAGE_BOX *Box = CreateMessageBox(&mMessageBoxExRecord, Style & ~(UINT32)CLEAR_SCREEN_STYLE, Legend, CustomTokens,
                                      CustomCount, &Status);
  if (Box == NULL) {
    ReleaseReader(MadeReader);
    return Status;
  }
  BoxMethods(Box)->SetType(Box, Type);
  UINT8 Answer = NO_ANSWER;
  MESSAGE_BOX_CHOICE Choice = {MESSAGE_BOX_CHOICE_KIND, sizeof(MESSAGE_BOX_CHOICE), 0};
  Box->Methods->SetCallback(Box, &Answer, StoreAnswer, &Choice);
  if ((Style & CLEAR_SCREEN_STYLE) != 0) {
    ClearTextScreen(EFI_LIGHTGRAY);
  }
  ACTION_READER *Reader = SharedActionReader;
  BOOLEAN Ended = FALSE;
  while (Answer == NO_ANSWER && !Ended) {
    Reader->Methods->ClearAction(Reader);
    Box->Methods->Draw(Box);
    if (EFI_ERROR(Reader->Methods->GetAction(Reader))) {
      continue;
    }
    if (Reader->Kind == ACTION_KIND_KEY) {
      const POST_KEY_RECORD *Listed = MatchKeyList(KeyList, KeyCount, &Reader->Payload.Key);
      if (Listed != NULL || (Type & 0x0F) == MESSAGE_BOX_NO_BUTTONS) {
        CopyKey(KeyPressed, &Reader->Payload.Key);
        Ended = TRUE;
        continue;
      }
    }
    Box->Methods->HandleAction(Box, Reader);
    FlushScreenBuffer();
  }
  if (Answer != NO_ANSWER && Result != NULL) {
    *Result = Answer;
  }
  Box->Methods->Destroy(Box, TRUE);
  ReleaseReader(MadeReader);
  return Status;
}

// ---- Information box (slot 11) ---------------------------------------------------------------------

static MESSAGE_TEXT_RECORD mInfoBoxRecord = {0, 0, 0, MESSAGE_OWN_HANDLE, 0, {0}};

// The box an information box leaves on the screen, and its timer.
struct INFO_BOX {
  MESSAGE_BOX *Box;
  EFI_EVENT Timer;
};
static INFO_BOX *InfoBoxInstance;

static VOID DestroyInfoBox(INFO_BOX *Info) {
  if (InfoBoxInstance == Info) {
    InfoBoxInstance = NULL;
  }
  Info->Box->Methods->Destroy(Info->Box, TRUE);
  CloseEventAndNull(&Info->Timer);
  DxeFreePool(Info);
}

// The timer of an information box ran out: that box goes (the notify's
// context is the box it belongs to, whatever box came after it).
static VOID EFIAPI InfoBoxExpired(EFI_EVENT Event, VOID *Context) { DestroyInfoBox((INFO_BOX *)Context); }

/**
  Draws a message box without buttons and returns at once; with Seconds, a
  timer takes the box away again after that many seconds.  A box left by an
  earlier call without a timer is taken away first.

  @param Event  optional; receives NULL: the timer belongs to the engine,
                which closes it when it has run out.
  @return EFI_SUCCESS; the set-up's or the timer's failure;
          EFI_OUT_OF_RESOURCES when the box cannot be made.
**/
EFI_STATUS TextInfoBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event) {
  if (Event != NULL) {
    *Event = NULL;
  }
  if (InfoBoxInstance != NULL && InfoBoxInstance->Timer == NULL) {
    DestroyInfoBox(InfoBoxInstance);
  }
  StoreOwnText(&mInfoBoxRecord.TitleToken, Title);
  StoreOwnText(&mInfoBoxRecord.TextToken, Message);
  INFO_BOX *Info = (INFO_BOX *)DxeAllocateZeroPool(sizeof(INFO_BOX));
  if (Info == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status;
  Info->Box = CreateMessageBox(&mInfoBoxRecord, 0, NULL, NULL, 0, &Status);
  if (Info->Box == NULL) {
    DxeFreePool(Info);
    return EFI_ERROR(Status) ? Status : EFI_OUT_OF_RESOURCES;
  }
  BoxMethods(Info->Box)->SetType(Info->Box, MESSAGE_BOX_NO_BUTTONS);
  Info->Box->Methods->Draw(Info->Box);
  InfoBoxInstance = Info;
  if (Seconds == 0) {
    return EFI_SUCCESS;
  }
  Status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, InfoBoxExpired, Info, &Info->Timer);
  if (EFI_ERROR(Status)) {
    Info->Timer = NULL;
    return Status;
  }
  Status = gBS->SetTimer(Info->Timer, TimerRelative, (UINT64)Seconds * ONE_SECOND);
  if (EFI_ERROR(Status)) {
    CloseEventAndNull(&Info->Timer);
  }
  return Status;
}

// ---- Progress box (slot 15) ------------------------------------------------------------------------

#define PROGRESS_OPEN 1
#define PROGRESS_UPDATE 2
#define PROGRESS_CLOSE 3

static const MESSAGE_TEXT_RECORD mProgressRecord = {0, STR_PROGRESS_BOX_TITLE, 0, MESSAGE_OWN_HANDLE,
                                                    STR_PROGRESS_BOX_TEXT, {0}};

/**
  The progress box: open (1) shows a box with a progress bar under own
  tokens 125 (title) and 126 (text) and hands it out in *Handle; update (2)
  sets the per cent (and the text), draws, and reads one action, reporting a
  key in KeyPressed; close (3) takes the box away.  Other actions do nothing.

  @return the set-up's status (open); EFI_UNSUPPORTED when the box cannot be
          made or an update has no box; EFI_INVALID_PARAMETER for an open
          without a handle.
**/
EFI_STATUS TextProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                           UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed) {
  switch (Action) {
    case PROGRESS_OPEN: {
      if (Handle == NULL) {
        return EFI_INVALID_PARAMETER;
      }
      if (Title != NULL) {
        HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROGRESS_BOX_TITLE, Title);
      }
      if (Message != NULL) {
        HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROGRESS_BOX_TEXT, Message);
      }
      EFI_STATUS Status;
      MESSAGE_BOX *Box = CreateMessageBox(&mProgressRecord, 0, Legend, NULL, 0, &Status);
      if (Box == NULL) {
        return EFI_ERROR(Status) ? Status : EFI_UNSUPPORTED;
      }
      Box->Progress = 0;
      BoxMethods(Box)->SetType(Box, MESSAGE_BOX_PROGRESS);
      Box->Methods->Draw(Box);
      FlushScreenBuffer();
      *Handle = Box;
      return Status;
    }
    case PROGRESS_UPDATE: {
      if (Handle == NULL || *Handle == NULL) {
        return EFI_UNSUPPORTED;
      }
      MESSAGE_BOX *Box = (MESSAGE_BOX *)*Handle;
      Box->Progress = Percent;
      if (Message != NULL) {
        HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROGRESS_BOX_TEXT, Message);
      }
      Box->Methods->Draw(Box);
      FlushScreenBuffer();
      ACTION_READER *Reader = NULL;
      if (!EFI_ERROR(gActionReaderMethods.Create(&Reader))) {
        if (!EFI_ERROR(Reader->Methods->GetAction(Reader)) && Reader->Kind == ACTION_KIND_KEY) {
          CopyKey(KeyPressed, &Reader->Payload.Key);
        }
        Reader->Methods->Destroy(Reader, TRUE);
      }
      return EFI_SUCCESS;
    }
    case PROGRESS_CLOSE:
      if (Handle != NULL && *Handle != NULL) {
        UI_OBJECT *Box = (UI_OBJECT *)*Handle;
        Box->Methods->Destroy(Box, TRUE);
        *Handle = NULL;
      }
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

// ---- Selection list (slot 13) ------------------------------------------------------------------------

UINT16 SelectionListDepth;

// One run of the selection list: the caller's items and the list made from
// them (visible items first), with the caller's index of each row.
struct SELECTION_RUN {
  EFI_HII_HANDLE HiiHandle;
  UINT16 TitleToken;
  UINT16 HelpToken;
  POST_SELECTION_ITEM *Items;  // the caller's
  UINT32 Count;
  POST_SELECTION_ITEM *Copy;
  UINT16 *CallerIndex;  // row of the copy -> index of the caller's item
  UINT16 Hidden;
  BOOLEAN HasCancelKeys;
  CONTROL_INFO Control;
  POPUP_SELECT *List;
  BOOLEAN Done;
  EFI_STATUS Status;
  UINT16 *Selection;
};

static BOOLEAN IsHiddenKind(UINT8 Kind) {
  return Kind == POST_SELECTION_HOT_KEY_ONLY || Kind == POST_SELECTION_CANCEL_KEY ? TRUE : FALSE;
}

static VOID FreeCopy(SELECTION_RUN *Run) {
  FreePoolAndNull(&Run->Copy);
  FreePoolAndNull(&Run->CallerIndex);
}

// The copy of the caller's items: the visible ones in order, then the items
// that are only hot keys or cancel keys (a token of 1 makes an item one that
// is only a hot key, in the caller's array too).
static EFI_STATUS CopyItems(SELECTION_RUN *Run) {
  FreeCopy(Run);
  Run->Copy = (POST_SELECTION_ITEM *)DxeAllocateZeroPool(Run->Count * sizeof(POST_SELECTION_ITEM) + 1);
  Run->CallerIndex = (UINT16 *)DxeAllocateZeroPool(Run->Count * sizeof(UINT16) + 1);
  if (Run->Copy == NULL || Run->CallerIndex == NULL) {
    FreeCopy(Run);
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Row = 0;
  Run->HasCancelKeys = FALSE;
  for (UINTN Pass = 0; Pass < 2; Pass++) {
    for (UINT32 Index = 0; Index < Run->Count; Index++) {
      POST_SELECTION_ITEM *Item = &Run->Items[Index];
      if (Item->Token == POST_SELECTION_HOT_KEY_TOKEN) {
        Item->Kind = POST_SELECTION_HOT_KEY_ONLY;
      }
      if (IsHiddenKind(Item->Kind) != (Pass == 1)) {
        continue;
      }
      Run->HasCancelKeys = Run->HasCancelKeys || Item->Kind == POST_SELECTION_CANCEL_KEY;
      Run->Copy[Row] = *Item;
      Run->CallerIndex[Row] = (UINT16)Index;
      Row++;
    }
    if (Pass == 0) {
      Run->Hidden = (UINT16)(Run->Count - Row);
    }
  }
  return EFI_SUCCESS;
}

static VOID OnSelectionListChoice(VOID *Owner, UI_OBJECT *Object, VOID *Record);

// The row of the copy that shows the caller's item Index, or the first
// normal row when that item is not a normal one.
static UINTN RowOfCallerItem(const SELECTION_RUN *Run, UINTN Index) {
  for (UINTN Row = 0; Row < Run->Count; Row++) {
    if (Run->CallerIndex[Row] == Index && Run->Copy[Row].Kind == POST_SELECTION_NORMAL &&
        Run->Copy[Row].Token != POST_SELECTION_SEPARATOR_TOKEN) {
      return Row;
    }
  }
  for (UINTN Row = 0; Row + Run->Hidden < Run->Count; Row++) {
    if (Run->Copy[Row].Kind == POST_SELECTION_NORMAL && Run->Copy[Row].Token != POST_SELECTION_SEPARATOR_TOKEN) {
      return Row;
    }
  }
  return Run->Count;
}

// Makes the list from the copy, on the caller's current selection.
static EFI_STATUS BuildList(SELECTION_RUN *Run) {
  EFI_STATUS Status = CopyItems(Run);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UI_OBJECT *Object = NULL;
  Status = gPopupSelectMethods.Create(&Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Run->List = (POPUP_SELECT *)Object;
  POPUP_SELECT_LIST Record;
  ZeroMem(&Record, sizeof(Record));
  Record.TitleToken = Run->TitleToken;
  Record.Count = (UINT16)Run->Count;
  Record.Items = Run->Copy;
  Record.HelpToken = Run->HelpToken;
  Record.Control = &Run->Control;
  Record.HiddenCount = Run->Hidden;
  Status = gPopupSelectMethods.SetList(Object, &Record);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Row = RowOfCallerItem(Run, *Run->Selection < Run->Count ? *Run->Selection : Run->Count);
  if (Row >= Run->Count) {
    return EFI_UNSUPPORTED;  // no item to show
  }
  POPUP_SELECT *List = Run->List;
  List->Selection = (UINT16)Row;
  UINT8 Merged = (UINT8)(List->Foreground | List->Background);
  List->Foreground = Merged & 0x0F;
  List->Background = Merged & 0xF0;
  Object->Methods->SetCallback(Object, Run, OnSelectionListChoice, NULL);
  return EFI_SUCCESS;
}

static VOID DestroyList(SELECTION_RUN *Run) {
  if (Run->List != NULL) {
    Run->List->Methods->Destroy(Run->List, TRUE);
    Run->List = NULL;
  }
}

// The caller's items compared with the copy, by what the list shows and does.
static BOOLEAN ItemsChanged(const SELECTION_RUN *Run) {
  for (UINTN Row = 0; Row < Run->Count; Row++) {
    const POST_SELECTION_ITEM *Shown = &Run->Copy[Row];
    const POST_SELECTION_ITEM *Item = &Run->Items[Run->CallerIndex[Row]];
    if (Shown->Token != Item->Token || Shown->Kind != Item->Kind || Shown->Callback != Item->Callback ||
        Shown->ScanCode != Item->ScanCode || Shown->UnicodeChar != Item->UnicodeChar ||
        Shown->ShiftState != Item->ShiftState) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Rebuilds the list when the caller's items changed (an item callback may
  change them): the screen the old list saved comes back first.  A
  highlighted item that became disabled moves on with a Down; one that is
  only a hot key or a cancel key without a callback ends the list.
**/
static VOID RefreshList(SELECTION_RUN *Run) {
  if (!ItemsChanged(Run)) {
    return;
  }
  UINT16 Highlighted = Run->CallerIndex[Run->List->Selection];
  *Run->Selection = Highlighted;
  DestroyList(Run);
  Run->Status = BuildList(Run);
  if (EFI_ERROR(Run->Status)) {
    Run->Done = TRUE;
    return;
  }
  POST_SELECTION_ITEM *Item = &Run->Items[Highlighted];
  if (Item->Kind == POST_SELECTION_DISABLED) {
    ACTION_DATA Down;
    ZeroMem(&Down, sizeof(Down));
    Down.Methods = &gActionReaderMethods;
    Down.Kind = ACTION_KIND_KEY;
    Down.Payload.Key.Key.Key.ScanCode = SCAN_DOWN;
    Run->List->Methods->HandleAction(Run->List, &Down);
  } else if (IsHiddenKind(Item->Kind) && Item->Callback == NULL) {
    Run->Done = TRUE;
  }
}

/**
  The list reported a choice: an item with a callback runs it and the list
  is refreshed; an item without one ends the list with the selection there.
  No choice (Esc) ends it as cancelled.
**/
static VOID OnSelectionListChoice(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  SELECTION_RUN *Run = (SELECTION_RUN *)Owner;
  if (Record == NULL) {
    Run->Status = EFI_ABORTED;
    Run->Done = TRUE;
    return;
  }
  UINT16 Row = *(UINT16 *)Record;
  if (Row >= Run->Count) {
    return;
  }
  UINT16 Index = Run->CallerIndex[Row];
  POST_SELECTION_ITEM *Item = &Run->Items[Index];
  if (Item->Callback != NULL) {
    Item->Callback(Item->Context, Run->List, &Index, Run->Items);
    RefreshList(Run);
    return;
  }
  *Run->Selection = Index;
  Run->Status = EFI_SUCCESS;
  Run->Done = TRUE;
}

// A key of a cancel-key item ends the list as cancelled.
static BOOLEAN IsCancelKey(const SELECTION_RUN *Run, const KEY_CODE_RECORD *Key) {
  for (UINT32 Index = 0; Index < Run->Count; Index++) {
    const POST_SELECTION_ITEM *Item = &Run->Items[Index];
    if (Item->Kind == POST_SELECTION_CANCEL_KEY && Item->ScanCode == Key->Key.Key.ScanCode &&
        Item->UnicodeChar == Key->Key.Key.UnicodeChar &&
        MatchKeyShiftState(Key->Key.KeyState.KeyShiftState, Item->ShiftState)) {
      return TRUE;
    }
  }
  return FALSE;
}

// A click on the setup screen outside the list that the pointer hook makes
// an exit counts as Esc.
static BOOLEAN ClickIsEsc(const SELECTION_RUN *Run, ACTION_DATA *Action) {
  if (Action->Kind != ACTION_KIND_CLICK || PostState != POST_STATE_SETUP_SCREEN) {
    return FALSE;
  }
  const POPUP_SELECT *List = Run->List;
  UINT32 Row = Action->Payload.Click.Row;
  UINT32 Column = Action->Payload.Click.Column;
  BOOLEAN Inside = Row >= List->Row && Row < (UINT32)(List->Row + List->Height) && Column >= List->Column &&
                   Column < (UINT32)(List->Column + List->Width);
  UINT32 Navigation = ActionClickNavigation(Action);
  return !Inside && (Navigation == NavExit || Navigation == NavPointer20);
}

/**
  The selection list of slot 13: the items that are not only hot keys or
  cancel keys are shown (in the caller's order), the others take part in
  the hot keys.  Enter or an item's hot key chooses an item; its callback
  runs when it has one, otherwise the list ends with the item's index.

  @param HiiHandle  the package of the tokens (NULL: the own package).
  @param Selection  in: the item to start on (one that is not normal, or an
                    index past the items, starts on the first normal item);
                    out: the chosen item.
  @return EFI_SUCCESS with a choice; EFI_ABORTED for Esc (in a list without
          cancel keys) or a cancel key; EFI_UNSUPPORTED when no item can be
          shown; EFI_INVALID_PARAMETER; the reader's or the list's failure.
**/
EFI_STATUS TextSelectionList(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 HelpToken, POST_SELECTION_ITEM *Items,
                             UINT32 Count, UINT16 *Selection) {
  if (Items == NULL || Selection == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Count == 0 || Count > 0xFFFF) {
    return EFI_UNSUPPORTED;
  }
  SELECTION_RUN Run;
  ZeroMem(&Run, sizeof(Run));
  Run.HiiHandle = HiiHandle != NULL ? HiiHandle : OWN_HII_HANDLE;
  Run.TitleToken = TitleToken;
  Run.HelpToken = HelpToken;
  Run.Items = Items;
  Run.Count = Count;
  Run.Selection = Selection;
  Run.Control.HiiHandle = Run.HiiHandle;
  Run.Control.Flags = CONTROL_FLAG_LIVE;
  BOOLEAN MadeReader;
  EFI_STATUS Status = AcquireReader(&MadeReader);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = BuildList(&Run);
  if (EFI_ERROR(Status)) {
    DestroyList(&Run);
    FreeCopy(&Run);
    ReleaseReader(MadeReader);
    return Status;
  }
  SelectionListDepth++;
  ACTION_READER *Reader = SharedActionReader;
  Run.List->Methods->Draw(Run.List);
  FlushScreenBuffer();
  while (!Run.Done) {
    Reader->Methods->ClearAction(Reader);
    Run.List->Methods->Draw(Run.List);
    FlushScreenBuffer();
    if (EFI_ERROR(Reader->Methods->GetAction(Reader))) {
      continue;
    }
    *Selection = Run.CallerIndex[Run.List->Selection];
    if (Reader->Kind == ACTION_KIND_KEY) {
      if (IsCancelKey(&Run, &Reader->Payload.Key)) {
        Run.Status = EFI_ABORTED;
        Run.Done = TRUE;
        continue;
      }
      UINT32 Navigation = ActionKeyNavigation(Reader);
      if (Navigation == NavExit && Run.HasCancelKeys) {
        continue;  // the cancel keys take the place of Esc
      }
      if (Navigation == NavSelect) {
        CHAR16 *Title = TitleToken == 0xFFFF ? NULL : GetHiiString(Run.HiiHandle, TitleToken, NULL);
        FreePoolAndNull(&Run.List->Title);
        Run.List->Title = Title;
        RefreshList(&Run);
        if (Run.Done) {
          continue;
        }
      }
    } else if (ClickIsEsc(&Run, Reader)) {
      if (!Run.HasCancelKeys) {
        Run.Status = EFI_ABORTED;
        Run.Done = TRUE;
      }
      continue;
    }
    Run.List->Methods->HandleAction(Run.List, Reader);
  }
  SelectionListDepth--;
  DestroyList(&Run);
  FreeCopy(&Run);
  ReleaseReader(MadeReader);
  MarkTextRowsDirty(0, TextScreenRows == 0 ? 0 : TextScreenRows - 1);
  FlushScreenBuffer();
  return Run.Status;
}

// ---- Popup menu (slot 17) -----------------------------------------------------------------------------

#define MENU_ANSWER_DONE 0
#define MENU_ANSWER_CANCELLED 1
#define STRING_OPCODE_LENGTH 16
#define STRING_OPCODE_MAX_SIZE 14
#define FIELD_PROMPT_GAP 2

// The window and field column of the menu whose fields are drawing now.
static POPUP *mMenuWindow;
static UINTN mMenuFieldColumn;

static POPUP_EDIT_METHODS *FieldMethods(POPUP_EDIT *Field) { return (POPUP_EDIT_METHODS *)Field->Methods; }

/**
  Draws a field of the popup menu in place of the edit's own Draw: the
  prompt right-aligned two columns before the field column, the field in
  brackets (filled in its colours while focused) with its text, masked when
  asked.
**/
static EFI_STATUS DrawPopupMenuField(UI_OBJECT *Object) {
  POPUP_EDIT *Field = (POPUP_EDIT *)Object;
  if (mMenuWindow == NULL) {
    return EFI_UNSUPPORTED;
  }
  UINTN Left = mMenuWindow->Column + mMenuFieldColumn;
  UINTN Row = Field->Row;
  UINT8 Window = ControlAttribute(mMenuWindow);
  if (Field->Title != NULL && Left >= mMenuWindow->Column + 1 + FIELD_PROMPT_GAP) {
    DrawAlignedText(mMenuWindow->Column + 1, Left - FIELD_PROMPT_GAP, Row, 2, Field->Title, Window);
  }
  DrawTextString(Left, Row, u"[", Window);
  DrawTextString(Left + Field->MaxLength + 1, Row, u"]", Window);
  UINT8 Attribute = Field->Focus ? (UINT8)((Field->Background & 0x70) | (Field->Foreground & 0x0F) | 0x08) : Window;
  if (Field->Focus) {
    FillTextRectangle(Left + 1, Row, Field->MaxLength, 1, Attribute);
  }
  if (Field->Text != NULL) {
    CHAR16 *Shown = StrDuplicate(Field->Text);
    if (Shown != NULL) {
      if (Field->Masked) {
        for (CHAR16 *Char = Shown; *Char != 0; Char++) {
          *Char = Field->MaskChar;
        }
      }
      Shown[TextIndexAtColumns(Shown, Field->MaxLength)] = 0;
      DrawTextString(Left + 1, Row, Shown, Attribute);
      DxeFreePool(Shown);
    }
  }
  return EFI_SUCCESS;
}

// Whether a character may go into field Index: 1 digits, 2 letters, 3 both,
// 4 what the caller's filter accepts (everything without a filter).
static BOOLEAN FieldAccepts(const POST_POPUP_MENU_ITEM *Item, UINTN Index, CHAR16 Char, const CHAR16 *Text,
                            POST_POPUP_FILTER Filter) {
  BOOLEAN Digit = Char >= u'0' && Char <= u'9';
  BOOLEAN Letter = (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z');
  switch (Item->Filter) {
    case POST_FIELD_DIGITS: return Digit;
    case POST_FIELD_LETTERS: return Letter;
    case POST_FIELD_ALPHANUMERIC: return Digit || Letter;
    case POST_FIELD_CALLER_FILTER: return Filter == NULL || Filter(Index, Char, Text);
    default: return TRUE;
  }
}

static VOID DestroyFields(POPUP_EDIT **Fields, UINTN Count) {
  for (UINTN Index = Count; Index > 0; Index--) {
    if (Fields[Index - 1] != NULL) {
      Fields[Index - 1]->Methods->Destroy(Fields[Index - 1], TRUE);
    }
  }
}

/**
  The popup menu of slot 17: a window of labelled input fields.  Up and Down
  (or Tab) move between the fields, Home and End to the first and last;
  Enter moves on and, on the last field, ends the menu; Esc cancels.  A
  character typed must pass its field's filter.  The console cursor shows
  for the duration, and the task priority is lowered to TPL_APPLICATION so
  that keys can be waited for (the caller's level comes back at the end).

  @return EFI_SUCCESS with every field's text copied back into its item's
          buffer; EFI_ABORTED for Esc (the buffers unchanged);
          EFI_UNSUPPORTED without a package, without a title, or for a
          window larger than the screen; EFI_INVALID_PARAMETER for an item
          without a buffer or a maximum length; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS TextPopupMenu(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, POST_POPUP_MENU_ITEM *Items, UINT16 Count,
                         POST_POPUP_FILTER Filter) {
  if (HiiHandle == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Items == NULL || Count == 0) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT16 Index = 0; Index < Count; Index++) {
    if (Items[Index].Buffer == NULL || Items[Index].MaxLength == 0) {
      return EFI_INVALID_PARAMETER;
    }
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  BOOLEAN CursorWasVisible = (Out != NULL && Out->Mode != NULL) ? Out->Mode->CursorVisible : FALSE;
  EFI_TPL Caller = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);

  EFI_STATUS Status = EFI_SUCCESS;
  UINT8 Answer = MENU_ANSWER_CANCELLED;
  UINT8 TitleOpcode[7] = {EFI_IFR_SUBTITLE_OP, 7, (UINT8)TitleToken, (UINT8)(TitleToken >> 8), 0, 0, 0};
  UINT8 (*FieldOpcodes)[STRING_OPCODE_LENGTH] =
      (UINT8(*)[STRING_OPCODE_LENGTH])DxeAllocateZeroPool((UINTN)Count * STRING_OPCODE_LENGTH);
  POPUP_EDIT **Fields = (POPUP_EDIT **)DxeAllocateZeroPool((UINTN)Count * sizeof(POPUP_EDIT *));
  UI_OBJECT *Window = NULL;
  BOOLEAN MadeReader = FALSE;
  EFI_STATUS (*EditDraw)(UI_OBJECT *) = gPopupEditMethods.Draw;
  if (FieldOpcodes == NULL || Fields == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    goto Done;
  }

  Status = gPopupMethods.Create(&Window);
  if (!EFI_ERROR(Status)) {
    Status = InitializeWithOpcode(Window, HiiHandle, TitleOpcode);
  }
  if (EFI_ERROR(Status)) {
    goto Done;
  }
  {
    POPUP *Menu = (POPUP *)Window;
    Menu->Style = POPUP_STYLE_FOOTED;
    GetPopupColors(&Menu->Foreground, &Menu->Background);
    Menu->Title = TitleToken == 0xFFFF ? NULL : GetHiiString(HiiHandle, TitleToken, NULL);
    if (Menu->Title == NULL) {
      Status = EFI_UNSUPPORTED;
      goto Done;
    }
    UINTN WidestPrompt = 0;
    UINTN LargestMaximum = 0;
    for (UINT16 Index = 0; Index < Count; Index++) {
      UINT8 *Opcode = FieldOpcodes[Index];
      Opcode[0] = EFI_IFR_STRING_OP;
      Opcode[1] = STRING_OPCODE_LENGTH;
      CopyMem(&Opcode[2], &Items[Index].PromptToken, sizeof(UINT16));
      Opcode[STRING_OPCODE_MAX_SIZE] = Items[Index].MaxLength;
      UI_OBJECT *Object = NULL;
      Status = gPopupEditMethods.Create(&Object);
      if (EFI_ERROR(Status)) {
        goto Done;
      }
      Fields[Index] = (POPUP_EDIT *)Object;
      FieldMethods(Fields[Index])->SetText(Object, Items[Index].Buffer);
      FieldMethods(Fields[Index])->SetMasked(Object, Items[Index].Masked != 0);
      Status = InitializeWithOpcode(Object, HiiHandle, Opcode);
      if (EFI_ERROR(Status)) {
        goto Done;
      }
      UINTN Prompt = TextColumns(Fields[Index]->Title);
      WidestPrompt = Prompt > WidestPrompt ? Prompt : WidestPrompt;
      LargestMaximum = Items[Index].MaxLength > LargestMaximum ? Items[Index].MaxLength : LargestMaximum;
    }

    UINTN Width = WidestPrompt + LargestMaximum + 12;
    UINTN TitleColumns = TextColumns(Menu->Title);
    if (TitleColumns > Width) {
      Width = TitleColumns + 8;
      mMenuFieldColumn = WidestPrompt + (Width - LargestMaximum - WidestPrompt - 2) / 2;
    } else {
      mMenuFieldColumn = WidestPrompt + 6;
    }
    UINTN Height = (UINTN)Count + 2;
    if (Width > TextScreenColumns - 2 || Height > TextScreenRows - 2) {
      Status = EFI_UNSUPPORTED;
      goto Done;
    }
    Menu->Width = (UINT16)Width;
    Menu->Height = (UINT16)Height;

    Status = AcquireReader(&MadeReader);
    if (EFI_ERROR(Status)) {
      goto Done;
    }
    ACTION_READER *Reader = SharedActionReader;
    mMenuWindow = Menu;
    gPopupEditMethods.Draw = DrawPopupMenuField;
    if (Out != NULL) {
      Out->EnableCursor(Out, TRUE);
    }
    UINTN Focused = 0;
    BOOLEAN Running = TRUE;
    while (Running) {
      Window->Methods->Draw(Window);
      for (UINT16 Index = 0; Index < Count; Index++) {
        Fields[Index]->Focus = Index == Focused ? 1 : 0;
        Fields[Index]->Row = (UINT16)(Menu->Row + Index + 1);
        Fields[Index]->Methods->Draw(Fields[Index]);
      }
      MarkTextRowsDirty(Menu->Row, Menu->Row + Menu->Height);
      FlushScreenBuffer();
      Reader->Methods->ClearAction(Reader);
      if (EFI_ERROR(Reader->Methods->GetAction(Reader)) || Reader->Kind != ACTION_KIND_KEY) {
        continue;
      }
      UINT32 Navigation = ActionKeyNavigation(Reader);
      switch (Navigation) {
        case NavUp:
          Focused = Focused > 0 ? Focused - 1 : 0;
          continue;
        case NavDown:
        case NavNext:
          Focused = Focused + 1 < Count ? Focused + 1 : Focused;
          continue;
        case NavHome:
          Focused = 0;
          continue;
        case NavEnd:
          Focused = Count - 1;
          continue;
        case NavExit:
          Answer = MENU_ANSWER_CANCELLED;
          Running = FALSE;
          continue;
        case NavSelect:
          if (Focused + 1 >= Count) {
            Answer = MENU_ANSWER_DONE;
            Running = FALSE;
          } else {
            Focused++;
          }
          continue;
        default:
          break;
      }
      POPUP_EDIT *Field = Fields[Focused];
      CHAR16 Char = Reader->Payload.Key.Key.Key.UnicodeChar;
      if (Char != CHAR_NULL && Navigation != NavBackspace &&
          !FieldAccepts(&Items[Focused], Focused, Char, Field->Text, Filter)) {
        continue;  // the field's filter drops it
      }
      Field->Methods->HandleAction(Field, Reader);
      if (Out != NULL && Field->Text != NULL) {
        UINTN Length = StrLen(Field->Text);
        UINTN Column = Menu->Column + mMenuFieldColumn + 1 + Length;
        if (Column < TextScreenColumns) {
          Out->SetCursorPosition(Out, Column, Field->Row);
        }
        Out->EnableCursor(Out, Length <= Field->MaxLength);
      }
    }
    gPopupEditMethods.Draw = EditDraw;
    mMenuWindow = NULL;
    if (Answer == MENU_ANSWER_DONE) {
      for (UINT16 Index = 0; Index < Count; Index++) {
        const CHAR16 *Text = Fields[Index]->Text != NULL ? Fields[Index]->Text : u"";
        UINTN Length = StrLen(Text);
        Length = Length > Items[Index].MaxLength ? Items[Index].MaxLength : Length;
        CopyMem(Items[Index].Buffer, Text, Length * sizeof(CHAR16));
        Items[Index].Buffer[Length] = 0;
      }
    }
  }

Done:
  gPopupEditMethods.Draw = EditDraw;
  mMenuWindow = NULL;
  if (Fields != NULL) {
    DestroyFields(Fields, Count);
  }
  if (Window != NULL) {
    Window->Methods->Destroy(Window, TRUE);
  }
  ReleaseReader(MadeReader);
  DxeFreePool(Fields);
  DxeFreePool(FieldOpcodes);
  if (Out != NULL) {
    Out->EnableCursor(Out, CursorWasVisible);
  }
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(Caller);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return Answer == MENU_ANSWER_CANCELLED ? EFI_ABORTED : EFI_SUCCESS;
}
