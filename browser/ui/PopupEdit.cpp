// POPUP_EDIT: the text input box of STRING and PASSWORD questions, plain or
// masked, with an undo text that Esc puts back.  Password texts never stay
// behind in freed pool: the text and undo buffers are wiped over their whole
// capacity whenever the box goes.
#include "browser/access/IfrAccess.h"
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"

#define MASK_CHARACTER u'*'

static POPUP_EDIT_METHODS *EditMethods(POPUP_EDIT *Edit) { return (POPUP_EDIT_METHODS *)Edit->Methods; }

// Overwrites a buffer of Characters characters with zeros and frees it.
static VOID WipeAndFree(CHAR16 **Buffer, UINTN Characters) {
  if (*Buffer != NULL) {
    ZeroMem(*Buffer, Characters * sizeof(CHAR16));
    FreePoolAndNull(Buffer);
  }
}

static EFI_STATUS EditCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(POPUP_EDIT), &gPopupMethods, &gPopupEditMethods);
}

/**
  Copies Text (NULL: an empty text) into the edit's buffer; before
  Initialize the buffer takes the text's size, afterwards the text is cut to
  the maximum length.
**/
static EFI_STATUS EditSetText(UI_OBJECT *Object, const CHAR16 *Text) {
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  if (Edit == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Text == NULL) {
    Text = u"";
  }
  UINTN Length = StrLen(Text);
  if (Edit->Text == NULL || Edit->TextCapacity <= Length) {
    UINTN Capacity = Edit->MaxLength != 0 ? (UINTN)Edit->MaxLength + 1 : Length + 1;
    CHAR16 *Buffer = (CHAR16 *)DxeAllocateZeroPool(Capacity * sizeof(CHAR16));
    if (Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    WipeAndFree(&Edit->Text, Edit->TextCapacity);
    Edit->Text = Buffer;
    Edit->TextCapacity = Capacity;
  }
  if (Length >= Edit->TextCapacity) {
    Length = Edit->TextCapacity - 1;
  }
  ZeroMem(Edit->Text, Edit->TextCapacity * sizeof(CHAR16));
  CopyMem(Edit->Text, Text, Length * sizeof(CHAR16));
  return EFI_SUCCESS;
}

static EFI_STATUS EditSetMasked(UI_OBJECT *Object, BOOLEAN Masked) {
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  if (Edit == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Edit->Masked = Masked ? 1 : 0;
  Edit->MaskChar = Masked ? MASK_CHARACTER : 0;
  return EFI_SUCCESS;
}

// The input rows, relative to the popup's row: between its borders.
static UINTN InputRows(const POPUP_EDIT *Edit) { return Edit->Width == 0 ? 1 : Edit->MaxLength / Edit->Width + 1; }
static UINTN FirstInputRow(const POPUP_EDIT *Edit) {
  UINTN Rows = InputRows(Edit);
  return Edit->Height > Rows + 1 ? Edit->Height - Rows - 1 : 1;
}

// Also makes the blank line that clears the input rows (Width - 2 blanks).
static EFI_STATUS EditSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  EFI_STATUS Status = gPopupMethods.SetDimensions(Object, Width, Height);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  UINTN Blanks = Width > 2 ? Width - 2 : 0;
  FreePoolAndNull(&Edit->BlankLine);
  Edit->BlankLine = (CHAR16 *)DxeAllocateZeroPool((Blanks + 1) * sizeof(CHAR16));
  if (Edit->BlankLine == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Blanks; Index++) {
    Edit->BlankLine[Index] = u' ';
  }
  return EFI_SUCCESS;
}

/**
  Sets the box up for a STRING or PASSWORD question: popup colours, a
  shadow, the prompt as title, the maximum length of the question, a width
  of the title or the maximum (whichever is larger) + 4 (at most the
  screen's columns - 10), the text set before cut to the maximum, the undo
  buffer, and the height for the input rows.  The text screen is saved.
**/
static EFI_STATUS EditInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = gPopupMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  GetPopupColors(&Edit->Foreground, &Edit->Background);
  Edit->CallbackOwner = NULL;
  Edit->Shadow = 1;
  const UINT8 *Opcode = Edit->ControlInfo.QuestionOpcode;
  FreePoolAndNull(&Edit->Title);
  UINT16 Prompt = IfrGetPromptToken(Opcode);
  if (Prompt != 0) {
    Edit->Title = GetHiiString(Edit->ControlInfo.HiiHandle, Prompt, NULL);
  }
  UINT64 Maximum = IfrGetMaximum(Opcode);
  Edit->MaxLength = (UINT16)(Maximum > 0xFFFE ? 0xFFFE : Maximum);
  UINTN TitleColumns = TextColumns(Edit->Title);
  UINTN Width = (TitleColumns > Edit->MaxLength ? TitleColumns : Edit->MaxLength) + 4;
  UINTN Widest = TextScreenColumns > 10 ? TextScreenColumns - 10 : TextScreenColumns;
  if (Width > Widest) {
    Width = Widest;
  }

  // The text set before moves into a buffer of the maximum + 1 characters.
  CHAR16 *Before = Edit->Text;
  UINTN BeforeCapacity = Edit->TextCapacity;
  Edit->Text = NULL;
  Edit->TextCapacity = 0;
  Status = EditMethods(Edit)->SetText(Edit, Before);
  WipeAndFree(&Before, BeforeCapacity);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Edit->SavedScreen == NULL) {
    Edit->SavedScreen = SaveTextScreen();
  }
  WipeAndFree(&Edit->UndoText, (UINTN)Edit->MaxLength + 1);
  Edit->UndoText = (CHAR16 *)DxeAllocateZeroPool(((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  if (Edit->UndoText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Height = Edit->Height + Edit->MaxLength / Width + 3;
  return EditMethods(Edit)->SetDimensions(Edit, (UINT16)Width, (UINT16)Height);
}

/**
  Draws the box with its text: a plain text word-wrapped to the inside, a
  masked one as one run of mask characters.  The cursor cell goes on the
  last character of the last line drawn, or to the first input column of the
  row after it when nothing was drawn or that line fills the inside.
**/
static EFI_STATUS EditDraw(UI_OBJECT *Object) {
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  EFI_STATUS Status = gPopupMethods.Draw(Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 Attribute = ControlAttribute(Edit);
  UINTN Inner = Edit->Width > 2 ? Edit->Width - 2 : 0;
  UINTN First = Edit->Row + FirstInputRow(Edit);
  UINTN Rows = InputRows(Edit);
  for (UINTN Row = 0; Row < Rows && Edit->BlankLine != NULL; Row++) {
    DrawTextString(Edit->Column + 1, First + Row, Edit->BlankLine, Attribute);
  }
  const CHAR16 *Text = Edit->Text != NULL ? Edit->Text : u"";
  UINTN Lines = 0;
  CHAR16 *Shown = Edit->Masked ? StrDuplicate(Text) : WrapStringToLines(Text, Inner, &Lines);
  if (Shown == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Edit->Masked) {
    for (CHAR16 *Char = Shown; *Char != 0; Char++) {
      *Char = Edit->MaskChar;
    }
    Shown[TextIndexAtColumns(Shown, Inner)] = 0;
    Lines = Shown[0] != 0 ? 1 : 0;
  }
  UINTN LastRow = First;
  UINTN LastLength = 0;
  UINTN Drawn = 0;
  CHAR16 *Cursor = Shown;
  for (UINTN Index = 0; Index < Lines && Index < Rows; Index++) {
    CHAR16 *Line = NextTextLine(&Cursor);
    DrawTextString(Edit->Column + 1, First + Index, Line, Attribute);
    LastRow = First + Index;
    LastLength = TextColumns(Line);
    Drawn++;
  }
  DxeFreePool(Shown);
  if (Drawn == 0 || LastLength >= Inner) {
    Edit->CursorRow = (UINT16)(Drawn == 0 ? First : LastRow + 1);
    Edit->CursorColumn = (UINT16)(Edit->Column + 1);
  } else {
    Edit->CursorRow = (UINT16)LastRow;
    Edit->CursorColumn = (UINT16)(Edit->Column + LastLength);
  }
  return EFI_SUCCESS;
}

// The record of a reported text: the question's variable, offset, width
// and the text.
static VOID FillChangeRecord(POPUP_EDIT *Edit, CONTROL_CALLBACK_DATA *Record) {
  Record->Kind = CONTROL_CALLBACK_VALUE;
  Record->Length = CONTROL_CALLBACK_VALUE_LENGTH;
  Record->Change.VariableIndex = Edit->ControlInfo.VariableIndex;
  Record->Change.Offset = IfrGetVarOffset(Edit->ControlInfo.QuestionOpcode);
  Record->Change.Width = IfrGetStorageWidth(Edit->ControlInfo.QuestionOpcode);
  Record->Change.Value = Edit->Text;
}

// The first change of an edit keeps the text as it was for Esc.
static VOID SaveUndo(POPUP_EDIT *Edit) {
  if (!Edit->Edited && Edit->UndoText != NULL && Edit->Text != NULL) {
    ZeroMem(Edit->UndoText, ((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
    CopyMem(Edit->UndoText, Edit->Text, StrLen(Edit->Text) * sizeof(CHAR16));
    Edit->Edited = 1;
  }
}

static BOOLEAN IsLockKey(const KEY_CODE_RECORD *Key) {
  return Key->EfiKey == KEY_CODE_CAPS_LOCK || Key->EfiKey == KEY_CODE_NUM_LOCK || Key->EfiKey == KEY_CODE_SCROLL_LOCK;
}

/**
  Edits the text: characters are appended up to the maximum (a masked edit
  takes printable ASCII only), Backspace removes the last one, Enter reports
  the text, Esc puts the text back as it was before the first change and
  reports no record.  Keys the box cannot take go to HOOK_UNHANDLED_KEY.

  @return EFI_SUCCESS for keys and clicks; EFI_UNSUPPORTED for ticks and
          empty actions.
**/
static EFI_STATUS EditHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  if (Action == NULL || (Action->Kind != ACTION_KIND_KEY && Action->Kind != ACTION_KIND_CLICK)) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation;
  if (Action->Kind == ACTION_KIND_CLICK) {
    Navigation = ActionClickNavigation(Action);
    BOOLEAN Inside = Action->Payload.Click.Row >= Edit->Row && Action->Payload.Click.Row < Edit->Row + Edit->Height &&
                     Action->Payload.Click.Column >= Edit->Column &&
                     Action->Payload.Click.Column < Edit->Column + Edit->Width;
    if (!Inside && (Navigation == NavPointer20 || Navigation == NavSelect)) {
      Navigation = NavExit;
    }
  } else {
    Navigation = ActionKeyNavigation(Action);
  }
  CONTROL_CALLBACK_DATA *Record = (CONTROL_CALLBACK_DATA *)Edit->CallbackRecord;
  switch (Navigation) {
    case NavLeft:
    case NavRight:
    case NavUp:
    case NavDown:
    case NavNext:
      Edit->Methods->Draw(Edit);
      return EFI_SUCCESS;
    case NavSelect:
      if (Edit->Callback != NULL && Record != NULL) {
        FillChangeRecord(Edit, Record);
        ReportToOwner(Edit, Record);
      }
      Edit->Edited = 0;
      Edit->Methods->Draw(Edit);
      return EFI_SUCCESS;
    case NavExit:
      if (Edit->Edited && Edit->Text != NULL && Edit->UndoText != NULL) {
        ZeroMem(Edit->Text, Edit->TextCapacity * sizeof(CHAR16));
        CopyMem(Edit->Text, Edit->UndoText, (UINTN)Edit->MaxLength * sizeof(CHAR16));
      }
      if (Edit->Callback != NULL && Record != NULL) {
        FillChangeRecord(Edit, Record);
        ReportToOwner(Edit, NULL);
      }
      Edit->Edited = 0;
      Edit->Methods->Draw(Edit);
      return EFI_SUCCESS;
    case NavBackspace:
      if (Edit->Text != NULL && Edit->Text[0] != 0) {
        SaveUndo(Edit);
        Edit->Text[StrLen(Edit->Text) - 1] = 0;
      }
      Edit->Methods->Draw(Edit);
      return EFI_SUCCESS;
    default:
      break;
  }
  if (Action->Kind == ACTION_KIND_CLICK) {
    return EFI_SUCCESS;
  }
  const KEY_CODE_RECORD *Key = &Action->Payload.Key;
  CHAR16 Char = Key->Key.Key.UnicodeChar;
  if (Char == CHAR_NULL || Char == CHAR_CARRIAGE_RETURN) {
    BOOLEAN Bare = Key->Key.Key.ScanCode == SCAN_NULL && Char == CHAR_NULL;
    if (!IsLockKey(Key) && !Bare) {
      UnhandledKeyHook();
    }
    return EFI_SUCCESS;
  }
  BOOLEAN Printable = Char >= 0x20 && Char <= 0x7E;
  UINTN Length = Edit->Text != NULL ? StrLen(Edit->Text) : 0;
  if ((Printable || !Edit->Masked) && Edit->Text != NULL && Length < Edit->MaxLength && Length + 1 < Edit->TextCapacity) {
    SaveUndo(Edit);
    Edit->Text[Length] = Char;
    Edit->Text[Length + 1] = 0;
    Edit->Methods->Draw(Edit);
  } else {
    UnhandledKeyHook();
  }
  return EFI_SUCCESS;
}

/**
  Puts the saved screen back and frees the title; the text and undo
  buffers are wiped over their whole capacity, masked or not, and freed
  with the blank line (and the record when asked).
**/
static EFI_STATUS EditDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  gPopupMethods.Destroy(Object, FALSE);
  WipeAndFree(&Edit->Text, Edit->TextCapacity);
  Edit->TextCapacity = 0;
  WipeAndFree(&Edit->UndoText, (UINTN)Edit->MaxLength + 1);
  FreePoolAndNull(&Edit->BlankLine);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

// The edit's position slot forwards to the popup's.
static EFI_STATUS EditSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  return gPopupMethods.SetPosition(Object, Column, Row);
}

POPUP_EDIT_METHODS gPopupEditMethods = {
    {{EditCreate, EditDestroy, EditInitialize, EditDraw, EditHandleAction, ControlInheritSetCallback},
     PopupStoreFocus,
     EditSetPosition,
     EditSetDimensions,
     ControlInheritSetAttributes,
     NoOpUnsupported},
    EditSetMasked,
    EditSetText,
};
