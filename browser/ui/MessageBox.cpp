// MESSAGE_BOX: a popup with a text memo and a row of buttons (Ok, Ok and
// Cancel, Yes and No, custom buttons) or a progress bar; the engine's
// built-in message records; the modal run of a box.
#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

// {0, title token, 0, own package, text token}
#define MESSAGE(Title, Text) {0, Title, 0, MESSAGE_OWN_HANDLE, Text, {0}}
MESSAGE_TEXT_RECORD MessageTextTable[MESSAGE_TEXT_TABLE_ROWS] = {
    MESSAGE(STR_LOAD_PREVIOUS_TITLE, STR_LOAD_PREVIOUS_TEXT),
    MESSAGE(STR_LOAD_FAILSAFE_TITLE, STR_LOAD_FAILSAFE_TEXT),
    MESSAGE(STR_LOAD_OPTIMIZED_TITLE, STR_LOAD_OPTIMIZED_TEXT),
    MESSAGE(STR_SAVE_VALUES_TITLE, STR_SAVE_VALUES_TEXT),
    MESSAGE(STR_SAVE_EXIT_TITLE, STR_SAVE_EXIT_TEXT),
    MESSAGE(STR_EXIT_NO_SAVE_TITLE, STR_EXIT_NO_SAVE_TEXT),
    MESSAGE(STR_SAVE_RESET_TITLE, STR_SAVE_RESET_TEXT),
    MESSAGE(STR_RESET_NO_SAVE_TITLE, STR_RESET_NO_SAVE_TEXT),
    MESSAGE(STR_GENERAL_HELP, STR_GENERAL_HELP_TEXT),
    MESSAGE(STR_SAVE_USER_DEFAULTS_TITLE, STR_SAVE_VALUES_TEXT),
    MESSAGE(STR_RESTORE_USER_DEFAULTS_TITLE, STR_RESTORE_USER_DEFAULTS_TEXT),
    MESSAGE(STR_ERROR, STR_INVALID_PASSWORD),
    MESSAGE(STR_WARNING, STR_CLEAR_OLD_PASSWORD),
    MESSAGE(STR_WARNING, STR_CLEAR_OLD),
    MESSAGE(STR_WARNING, STR_SECURE_BOOT_SHELL),
    MESSAGE(STR_ERROR, STR_INVALID_INPUT_RANGE),
    MESSAGE(STR_WARNING, STR_BOOT_OPTION_RESERVED),
    MESSAGE(STR_WARNING, STR_BOOT_NAME_RESERVED),
    MESSAGE(STR_WARNING, STR_SET_BOOT_NAME_PATH),
    MESSAGE(STR_WARNING, STR_SET_DRIVER_NAME_PATH),
};
#undef MESSAGE

// Button labels: cut to this many columns in the two-button sets.
#define BUTTON_LABEL_COLUMNS 10
#define PROGRESS_BLOCK_FOREGROUND EFI_CYAN
#define SUBTITLE_OPCODE_LENGTH 7

// The box's colours by its style.
static UINT8 StyleAttribute(UINT32 Style) {
  switch (Style) {
    case 1: return 0x71;
    case 3: return 0x2F;
    case 4:
    case 5: return 0x4F;
    case 6:
    case 7: return 0x7F;
    default: return 0x1F;
  }
}

static MESSAGE_BOX_METHODS *BoxMethods(MESSAGE_BOX *Box) { return (MESSAGE_BOX_METHODS *)Box->Methods; }

static MEMO_METHODS *MemoMethods(MEMO_CONTROL *Memo) { return (MEMO_METHODS *)Memo->Methods; }

static EFI_STATUS MessageBoxCreate(UI_OBJECT **Object) {
  EFI_STATUS Status = CreateObjectOfClass(Object, sizeof(MESSAGE_BOX), &gPopupMethods, &gMessageBoxMethods);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MESSAGE_BOX *Box = (MESSAGE_BOX *)*Object;
  UI_OBJECT *Memo = NULL;
  Status = gMemoMethods.Create(&Memo);
  if (EFI_ERROR(Status)) {
    (*Object)->Methods->Destroy(*Object, TRUE);
    *Object = NULL;
    return Status;
  }
  Box->Memo = (MEMO_CONTROL *)Memo;
  return EFI_SUCCESS;
}

/**
  Sets the box up from a control record whose IFR opcode is a message record
  (title token at 2, text handle at 8, text token at 16) and whose HII
  handle is the title's.

  Colours come from the style; the title token 0 gives no title, a title
  without a string " ".  The width is that of the widest text line or of the
  title, plus 4; a legend set before widens it to the legend's columns + 8;
  the width is then capped at 45 columns.  The height is the memo's wrapped
  rows + 4.  In the setup-screen state the text screen is saved (and put back
  by Destroy); in the booting state the screens are cleared first.
**/
static EFI_STATUS MessageBoxInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = gPopupMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  const CONTROL_INFO *Info = (const CONTROL_INFO *)Data;
  const MESSAGE_TEXT_RECORD *Record = (const MESSAGE_TEXT_RECORD *)Info->QuestionOpcode;
  UINT8 Attribute = StyleAttribute(Box->Style);
  Box->Foreground = Attribute & 0x0F;
  Box->Background = Attribute & 0xF0;
  Box->CallbackOwner = NULL;
  Box->Shadow = 1;

  FreePoolAndNull(&Box->Title);
  if (Record->TitleToken != 0) {
    Box->Title = GetHiiString(Info->HiiHandle, Record->TitleToken, NULL);
    if (Box->Title == NULL) {
      Box->Title = StrDuplicate(u" ");
    }
  }
  EFI_HII_HANDLE TextHandle = (EFI_HII_HANDLE)(UINTN)Record->TextHandle;
  CHAR16 *Text = GetHiiString(TextHandle, Record->TextToken, NULL);
  UINTN Width = WidestTextLine(Text);
  DxeFreePool(Text);
  UINTN TitleColumns = TextColumns(Box->Title);
  Width = (TitleColumns > Width ? TitleColumns : Width) + 4;
  if (Box->Legend != NULL && TextColumns(Box->Legend) + 8 > Width) {
    Width = TextColumns(Box->Legend) + 8;
  }
  if (Width > MESSAGE_BOX_MAX_WIDTH) {
    Width = MESSAGE_BOX_MAX_WIDTH;
  }
  Box->Width = (UINT16)Width;

  if (PostState == POST_STATE_SETUP_SCREEN && Box->SavedScreen == NULL) {
    Box->SavedScreen = SaveTextScreen();
  } else if (PostState == POST_STATE_BOOTING) {
    ClearGraphicsScreen();
    ClearTextScreen(EFI_LIGHTGRAY);
  }

  // The memo shows the text through a SUBTITLE opcode made for it.
  FreePoolAndNull(&Box->MemoOpcode);
  Box->MemoOpcode = (UINT8 *)DxeAllocateZeroPool(SUBTITLE_OPCODE_LENGTH);
  if (Box->MemoOpcode == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Box->MemoOpcode[0] = EFI_IFR_SUBTITLE_OP;
  Box->MemoOpcode[1] = SUBTITLE_OPCODE_LENGTH;
  CopyMem(&Box->MemoOpcode[2], &Record->TextToken, sizeof(UINT16));
  MEMO_CONTROL *Memo = Box->Memo;
  Status = InitializeWithOpcode(Memo, TextHandle, Box->MemoOpcode);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MemoMethods(Memo)->SetDimensions(Memo, (UINT16)(Width - 2), 0);
  UINT16 TextRows = 0;
  MemoMethods(Memo)->GetControlHeight(Memo, NULL, &TextRows);
  Box->Height = (UINT16)(TextRows + 4);
  Memo->Foreground = Box->Foreground;
  Memo->Background = Box->Background;
  MemoMethods(Memo)->SetDimensions(Memo, (UINT16)(Width - 2), (UINT16)(Box->Height - 3));
  MemoMethods(Memo)->SetAlignment(Memo, MEMO_ALIGN_CENTRE);
  return EFI_SUCCESS;
}

// The type's buttons take two more rows: the separator and the buttons.
static EFI_STATUS MessageBoxSetType(UI_OBJECT *Object, UINT8 Type) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  Box->Type = Type;
  if ((Type & 0x0F) != 0) {
    Box->Height = (UINT16)(Box->Height + 2);
  }
  return EFI_SUCCESS;
}

// A label of the own package cut to Columns.
static CHAR16 *ButtonLabel(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, UINTN Columns) {
  CHAR16 *Label = GetHiiString(HiiHandle, Token, NULL);
  if (Label != NULL) {
    Label[TextIndexAtColumns(Label, Columns)] = 0;
  }
  return Label;
}

static VOID DrawLabel(UINTN Column, UINTN Row, CHAR16 *Label, UINT8 Attribute) {
  if (Label != NULL) {
    DrawTextString(Column, Row, Label, Attribute);
    DxeFreePool(Label);
  }
}

/**
  The progress bar on the button row: o = width - 2, lowered until 100, 99
  or 98 is a multiple of it; one block for every 100 / o per cent, and the
  whole bar at 100 per cent.  The per cent figure stands on the separator.
**/
static VOID DrawProgressBar(MESSAGE_BOX *Box, UINTN SeparatorRow, UINTN BarRow) {
  UINTN Percent = Box->Progress > 100 ? 100 : (UINTN)Box->Progress;
  CHAR16 Figure[8];
  UnicodeSPrint(Figure, ARRAY_SIZE(Figure), u"%d%%", (UINT32)Percent);
  DrawAlignedText(Box->Column, Box->Column + Box->Width, SeparatorRow, 0, Figure, 0);
  UINTN Room = Box->Width > 2 ? Box->Width - 2 : 0;
  UINTN Cells = Room == 0 ? 1 : Room;
  while (Cells > 1 && 100 % Cells != 0 && 99 % Cells != 0 && 98 % Cells != 0) {
    Cells--;
  }
  UINTN Step = 100 / Cells;
  UINT8 Block = (UINT8)((Box->Background & 0x70) | PROGRESS_BLOCK_FOREGROUND);
  UINTN Column = Box->Column + 1;
  for (UINTN K = 0; K < Percent && Room > 0; K++) {
    if (K % Step == 0) {
      DrawTextString(Column++, BarRow, u"\u2588", Block);
      Room--;
    }
  }
  while (Percent == 100 && Room > 0) {
    DrawTextString(Column++, BarRow, u"\u2588", Block);
    Room--;
  }
  if (Box->Legend != NULL) {
    DrawPopupCaption(Box->Legend, Box->Width - 2, Box->Row + Box->Height - 1);
  }
}

// The separator and the buttons of a box with buttons.
static VOID DrawButtons(MESSAGE_BOX *Box) {
  UINTN Column = Box->Column;
  UINTN Width = Box->Width;
  UINTN SeparatorRow = Box->Row + Box->Height - 3;
  UINTN ButtonRow = Box->Row + Box->Height - 2;
  if (Width >= 2) {
    DrawTextString(Column, SeparatorRow, u"\u251C", 0);
    for (UINTN Index = 1; Index + 1 < Width; Index++) {
      DrawTextString(Column + Index, SeparatorRow, u"\u2500", 0);
    }
    DrawTextString(Column + Width - 1, SeparatorRow, u"\u2524", 0);
  }
  UINT8 Normal = ControlAttribute(Box);
  switch (Box->Type & 0x0F) {
    case MESSAGE_BOX_OK_CANCEL:
    case MESSAGE_BOX_YES_NO: {
      BOOLEAN YesNo = (Box->Type & 0x0F) == MESSAGE_BOX_YES_NO;
      EFI_STRING_ID First = YesNo ? STR_YES : STR_OK;
      EFI_STRING_ID Second = YesNo ? STR_NO : STR_CANCEL;
      DrawLabel(Column + Width / 3 - 2, ButtonRow, ButtonLabel(OWN_HII_HANDLE, First, BUTTON_LABEL_COLUMNS),
                Box->Selection == 0 ? MESSAGE_BOX_SELECTED_ATTRIBUTE : Normal);
      DrawLabel(Column + 2 * (Width / 3) - 2, ButtonRow, ButtonLabel(OWN_HII_HANDLE, Second, BUTTON_LABEL_COLUMNS),
                Box->Selection == 1 ? MESSAGE_BOX_SELECTED_ATTRIBUTE : Normal);
      break;
    }
    case MESSAGE_BOX_CUSTOM: {
      if (Box->CustomCount == 0 || Box->CustomTokens == NULL) {
        break;
      }
      UINTN Slot = Width / Box->CustomCount;
      for (UINTN Index = 0; Index < Box->CustomCount; Index++) {
        CHAR16 *Label = GetHiiString(Box->ControlInfo.HiiHandle, Box->CustomTokens[Index], NULL);
        if (Label != NULL) {
          DrawAlignedText(Column + Index * Slot, Column + (Index + 1) * Slot, ButtonRow, 0, Label,
                          Box->Selection == Index ? MESSAGE_BOX_SELECTED_ATTRIBUTE : Normal);
          DxeFreePool(Label);
        }
      }
      break;
    }
    case MESSAGE_BOX_PROGRESS:
      DrawProgressBar(Box, SeparatorRow, ButtonRow);
      break;
    default:
      DrawLabel(Column + Width / 2, ButtonRow, ButtonLabel(OWN_HII_HANDLE, STR_OK, BUTTON_LABEL_COLUMNS),
                MESSAGE_BOX_SELECTED_ATTRIBUTE);
      break;
  }
}

/**
  Draws the window, the buttons, the text (aligned by the type's high
  nibble) and, for a box without buttons, the legend on its bottom border;
  then flushes the screen.
**/
static EFI_STATUS MessageBoxDraw(UI_OBJECT *Object) {
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  EFI_STATUS Status = gPopupMethods.Draw(Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if ((Box->Type & 0x0F) != 0) {
    DrawButtons(Box);
  }
  MEMO_CONTROL *Memo = Box->Memo;
  if (Memo != NULL) {
    MemoMethods(Memo)->SetPosition(Memo, (UINT16)(Box->Column + 1), (UINT16)(Box->Row + 2));
    MemoMethods(Memo)->SetAlignment(Memo, (UINT8)(Box->Type >> 4));
    Memo->Methods->Draw(Memo);
  }
  if ((Box->Type & 0x0F) == 0 && Box->Legend != NULL) {
    DrawPopupCaption(Box->Legend, Box->Width - 2, Box->Row + Box->Height - 1);
  }
  MarkTextRowsDirty(Box->Row, Box->Row + Box->Height);
  FlushScreenBuffer();
  return EFI_SUCCESS;
}

// Tells the owner the button: the record's u64 at offset 8.
static VOID ReportButton(MESSAGE_BOX *Box, UINT8 Button) {
  if (Box->CallbackRecord != NULL) {
    UINT64 Value = Button;
    CopyMem((UINT8 *)Box->CallbackRecord + OFFSET_OF(MESSAGE_BOX_CHOICE, Button), &Value, sizeof(Value));
  }
  ReportToOwner(Box, Box->CallbackRecord);
}

/**
  Keys move the highlight between the buttons (not in a box with one Ok),
  Enter reports the highlighted button (not in a box without buttons) and
  Esc reports 1.  Ticks and clicks are not used.
**/
static EFI_STATUS MessageBoxHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  if (Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Buttons = Box->Type & 0x0F;
  switch (ActionKeyNavigation(Action)) {
    case NavLeft:
      if (Buttons == MESSAGE_BOX_CUSTOM) {
        Box->Selection = Box->Selection > 0 ? (UINT8)(Box->Selection - 1) : 0;
      } else if (Buttons != MESSAGE_BOX_OK && Box->Selection == 1) {
        Box->Selection = 0;
      }
      Box->Methods->Draw(Box);
      break;
    case NavRight:
      if (Buttons == MESSAGE_BOX_CUSTOM) {
        if (Box->Selection + 1 < Box->CustomCount) {
          Box->Selection++;
        }
      } else if (Buttons != MESSAGE_BOX_OK && Box->Selection == 0) {
        Box->Selection = 1;
      }
      Box->Methods->Draw(Box);
      break;
    case NavSelect:
      if (Buttons != MESSAGE_BOX_NO_BUTTONS) {
        ReportButton(Box, Box->Selection);
      }
      break;
    case NavExit:
      Box->Selection = 1;
      ReportButton(Box, 1);
      Action->Methods->ClearAction(Action);
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

static EFI_STATUS MessageBoxDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  gPopupMethods.Destroy(Object, FALSE);
  FreePoolAndNull(&Box->MemoOpcode);
  if (Box->Memo != NULL) {
    Box->Memo->Methods->Destroy(Box->Memo, TRUE);
    Box->Memo = NULL;
  }
  FreePoolAndNull(&Box->Legend);
  FreePoolAndNull(&Box->CustomTokens);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

MESSAGE_BOX_METHODS gMessageBoxMethods = {
    {{MessageBoxCreate, MessageBoxDestroy, MessageBoxInitialize, MessageBoxDraw, MessageBoxHandleAction,
      ControlInheritSetCallback},
     PopupStoreFocus,
     ControlInheritSetPosition,
     ControlInheritSetDimensions,
     ControlInheritSetAttributes,
     NoOpUnsupported},
    MessageBoxSetType,
};

// The modal loop's callback: the button of a choice record into the owner's
// byte (each modal run has its own, so nested runs do not clobber each other).
static VOID ModalChoice(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  MESSAGE_BOX_CHOICE *Choice = (MESSAGE_BOX_CHOICE *)Record;
  if (Owner != NULL && Choice != NULL && Choice->Kind == MESSAGE_BOX_CHOICE_KIND) {
    *(UINT8 *)Owner = (UINT8)Choice->Button;
  }
}

/**
  Runs a message box until a button is chosen: each turn clears the
  reader's action, draws the box, reads an action, hands it to the box and
  flushes the screen.

  @return the button (0xFF when no action reader exists).
**/
UINT8 RunMessageBoxModal(MESSAGE_BOX *Box) {
  ACTION_READER *Reader = SharedActionReader;
  if (Box == NULL || Reader == NULL) {
    return MESSAGE_BOX_FAILED;
  }
  UINT8 Choice = MESSAGE_BOX_FAILED;
  MESSAGE_BOX_CHOICE Record = {MESSAGE_BOX_CHOICE_KIND, sizeof(MESSAGE_BOX_CHOICE), 0};
  Box->Methods->SetCallback(Box, &Choice, ModalChoice, &Record);
  while (Choice == MESSAGE_BOX_FAILED) {
    Reader->Methods->ClearAction(Reader);
    Box->Methods->Draw(Box);
    if (EFI_ERROR(Reader->Methods->GetAction(Reader))) {
      continue;
    }
    if (EFI_ERROR(Box->Methods->HandleAction(Box, Reader))) {
      Choice = MESSAGE_BOX_FAILED;
    }
    FlushScreenBuffer();
  }
  Box->Methods->SetCallback(Box, NULL, NULL, NULL);
  return Choice;
}

/**
  Makes a message box for a message record of the own package: style,
  legend and custom button tokens are set (copies) before it is initialised.

  @return the box, or NULL with the failure in *Status (EFI_OUT_OF_RESOURCES
          for the copies).
**/
MESSAGE_BOX *CreateMessageBox(const MESSAGE_TEXT_RECORD *Record, UINT32 Style, const CHAR16 *Legend,
                              const UINT16 *CustomTokens, UINT16 CustomCount, EFI_STATUS *Status) {
  UI_OBJECT *Object = NULL;
  *Status = gMessageBoxMethods.Create(&Object);
  if (EFI_ERROR(*Status)) {
    return NULL;
  }
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Object;
  Box->Style = Style;
  if (Legend != NULL) {
    Box->Legend = StrDuplicate(Legend);
  }
  if (CustomCount != 0) {
    Box->CustomTokens = (UINT16 *)DxeAllocatePool(CustomCount * sizeof(UINT16));
    if (Box->CustomTokens != NULL) {
      CopyMem(Box->CustomTokens, CustomTokens, CustomCount * sizeof(UINT16));
      Box->CustomCount = CustomCount;
    }
  }
  if ((Legend != NULL && Box->Legend == NULL) || (CustomCount != 0 && Box->CustomTokens == NULL)) {
    Object->Methods->Destroy(Object, TRUE);
    *Status = EFI_OUT_OF_RESOURCES;
    return NULL;
  }
  *Status = InitializeWithOpcode(Object, OWN_HII_HANDLE, (UINT8 *)Record);
  if (EFI_ERROR(*Status)) {
    Object->Methods->Destroy(Object, TRUE);
    return NULL;
  }
  return Box;
}

/**
  Shows a message box for a message record and waits for its answer.  The
  box runs on the shared action reader, made for the call when none exists.

  @param Record  a message record (title and text tokens).
  @param Type    the box's type: buttons in the low nibble, the text's
                 alignment in the high nibble.
  @return 0 for the first button, 1 for the second or Esc, a custom
          button's index, 0xFF when the box could not be made or set up.
**/
UINT8 ShowEngineMessageBox(const MESSAGE_TEXT_RECORD *Record, UINT8 Type) {
  if (Record == NULL) {
    return MESSAGE_BOX_FAILED;
  }
  BOOLEAN MadeReader = FALSE;
  if (SharedActionReader == NULL) {
    if (EFI_ERROR(gActionReaderMethods.Create(&SharedActionReader))) {
      return MESSAGE_BOX_FAILED;
    }
    MadeReader = TRUE;
  }
  UINT8 Choice = MESSAGE_BOX_FAILED;
  EFI_STATUS Status;
  MESSAGE_BOX *Box = CreateMessageBox(Record, 0, NULL, NULL, 0, &Status);
  if (Box != NULL) {
    BoxMethods(Box)->SetType(Box, Type);
    Choice = RunMessageBoxModal(Box);
    Box->Methods->Destroy(Box, TRUE);
  }
  if (MadeReader) {
    SharedActionReader->Methods->Destroy(SharedActionReader, TRUE);
    SharedActionReader = NULL;
  }
  return Choice;
}
