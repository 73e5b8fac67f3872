// The engine's text-mode password prompt: its window, message line and
// masked input, and the prompt that checks an entry against the store.
// With an external setup UI each piece is the UI's.
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "protocol/ExternalSetupUi.h"
#include "protocol/KeyCodeInput.h"
#include "protocol/SimpleTextOut.h"
#include "protocol/StatusCode.h"
#include "resources/strings/SetupStrings.h"

#define WINDOW_ATTRIBUTE 0x1F  // white on blue
#define FIELD_ATTRIBUTE 0x71   // blue on light grey
#define WINDOW_ROWS 5
#define MIN_PROMPT_WIDTH 20
// Between two looks at the keyboard when the caller's task priority does
// not allow a wait.
#define KEY_POLL_MICROSECONDS 10000

// ---- Keys ---------------------------------------------------------------------------------------

/**
  Waits for one key of the console input (the key-code input, else the
  standard text inputs), skipping bare shift and toggle records.  Where the
  task priority does not allow WaitForEvent (a prompt run from a
  notification), the keyboard is polled.

  @return EFI_SUCCESS with the key; EFI_NOT_READY without a console input.
**/
static EFI_STATUS WaitForKey(EFI_INPUT_KEY *Key) {
  CONSOLE_KEY_SOURCE Source;
  if (!LocateConsoleKeySource(&Source)) {
    return EFI_NOT_READY;
  }
  for (;;) {
    KEY_CODE_RECORD Record;
    if (!EFI_ERROR(ReadConsoleKey(&Source, &Record))) {
      BOOLEAN Bare = IsBareToggleKey(&Record.Key);
      *Key = Record.Key.Key;
      WipeMemory(&Record, sizeof(Record));
      if (!Bare) {
        return EFI_SUCCESS;
      }
      continue;
    }
    UINTN Index = 0;
    if (EFI_ERROR(gBS->WaitForEvent(1, &Source.WaitForKey, &Index))) {
      gBS->Stall(KEY_POLL_MICROSECONDS);
    }
  }
}

static VOID ResetConsoleInput(VOID) {
  if (gST != NULL && gST->ConIn != NULL) {
    gST->ConIn->Reset(gST->ConIn, FALSE);
  }
}

VOID WaitForKeysForEver(VOID) {
  for (;;) {
    EFI_INPUT_KEY Key;
    if (EFI_ERROR(WaitForKey(&Key))) {
      gBS->Stall(KEY_POLL_MICROSECONDS);
    }
  }
}

// ---- The pieces ---------------------------------------------------------------------------------

UINTN PromptTextColumns(const CHAR16 *Text) { return GetStringDisplayWidth(Text) / EFI_GLYPH_HEIGHT; }

static VOID EngineDrawPasswordWindow(EFI_STRING_ID TitleToken, UINTN Width, UINTN *Column, UINTN *Row) {
  if (ConsoleControl != NULL) {
    ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenText);
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  UINTN ModeColumns = 0;
  UINTN ModeRows = 0;
  if (Out == NULL || Out->Mode == NULL ||
      EFI_ERROR(Out->QueryMode(Out, (UINTN)Out->Mode->Mode, &ModeColumns, &ModeRows))) {
    TextScreenColumns = 80;
    TextScreenRows = 24;
  } else if (ModeColumns != TextScreenColumns || ModeRows != TextScreenRows) {
    SetTextModeForScreenSize();
  }
  ClearGraphicsScreen();
  FlushScreenBuffer();

  UINTN Columns = TextScreenColumns;
  CHAR16 *Title = TitleToken == INVALID_STRING_TOKEN ? NULL : GetHiiString(EngineHiiHandle, TitleToken, NULL);
  UINTN Box = Width + 4;
  UINTN TitleColumns = PromptTextColumns(Title);
  if (Title != NULL && Box < TitleColumns + 6) {
    Box = TitleColumns + 6;
  }
  if (Box >= Columns - 2) {
    if (Title != NULL && StrLen(Title) > Columns - 9) {
      // Cut to the columns less 9 characters, then "...".
      Title[Columns - 9] = 0;
      CHAR16 *Cut = (CHAR16 *)DxeAllocatePool((Columns - 9 + 4) * sizeof(CHAR16));
      if (Cut != NULL) {
        UnicodeSPrint(Cut, Columns - 9 + 4, u"%s...", Title);
      }
      DxeFreePool(Title);
      Title = Cut;
    }
    Box = Columns - 2;
  }
  UINTN Top = (TextScreenRows - WINDOW_ROWS) / 2;
  UINTN Left = (Columns - Box - 2) / 2;
  DrawTextWindow(Left, Top, Box, WINDOW_ROWS, WINDOW_ATTRIBUTE, TRUE, FALSE);
  if (Title != NULL) {
    DrawAlignedText(Left, Left + Box, Top, 0, Title, WINDOW_ATTRIBUTE);
  }
  DxeFreePool(Title);
  *Column = (Columns - Box) / 2 + 1;
  *Row = Top + 2;
  MarkTextRowsDirty(Top, Top + WINDOW_ROWS - 1);
  FlushScreenBuffer();
}

VOID DrawPasswordWindow(EFI_STRING_ID TitleToken, UINTN Width, UINTN *Column, UINTN *Row) {
  EXTERNAL_SETUP_UI_PROTOCOL *Ui = AttachedExternalSetupUi();
  if (Ui != NULL) {
    Ui->PasswordWindow(TitleToken, Width, Column, Row);
    return;
  }
  EngineDrawPasswordWindow(TitleToken, Width, Column, Row);
}

// Width cells of Row from Column in the window's colours.
static VOID BlankMessageLine(UINTN Width, UINTN Column, UINTN Row) {
  FillTextRectangle(Column, Row, Width, 1, WINDOW_ATTRIBUTE);
  MarkTextRowsDirty(Row, Row);
  FlushScreenBuffer();
}

VOID ShowPasswordText(UINTN Width, const CHAR16 *Text, UINTN Column, UINTN Row, BOOLEAN WaitForEnter) {
  FillTextRectangle(Column, Row, Width, 1, WINDOW_ATTRIBUTE);
  if (Text != NULL) {
    DrawTextString(Column, Row, Text, WINDOW_ATTRIBUTE);
  }
  MarkTextRowsDirty(Row >= 2 ? Row - 2 : 0, Row + 2);
  FlushScreenBuffer();
  if (!WaitForEnter) {
    return;
  }
  EFI_INPUT_KEY Key;
  while (!EFI_ERROR(WaitForKey(&Key)) && Key.UnicodeChar != CHAR_CARRIAGE_RETURN) {
  }
  BlankMessageLine(Width, Column, Row);
}

VOID ShowPasswordMessage(UINTN Width, EFI_STRING_ID Token, UINTN Column, UINTN Row, BOOLEAN WaitForEnter) {
  EXTERNAL_SETUP_UI_PROTOCOL *Ui = AttachedExternalSetupUi();
  if (Ui != NULL) {
    Ui->PasswordMessageLine(Width, Token, Column, Row, WaitForEnter);
    return;
  }
  CHAR16 *Text = GetHiiString(EngineHiiHandle, Token, NULL);
  ShowPasswordText(Width, Text, Column, Row, WaitForEnter);
  DxeFreePool(Text);
}

// The field: one '*' per character typed, blanks for the rest, the cursor
// after the last character (on the last cell of a full field).
static VOID DrawPasswordField(UINTN Length, UINTN MaxCharacters, UINTN Column, UINTN Row) {
  FillTextRectangle(Column, Row, MaxCharacters, 1, FIELD_ATTRIBUTE);
  for (UINTN Index = 0; Index < Length; Index++) {
    DrawTextString(Column + Index, Row, u"*", FIELD_ATTRIBUTE);
  }
  MarkTextRowsDirty(Row, Row);
  FlushScreenBuffer();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  if (Out != NULL) {
    UINTN Cursor = Length < MaxCharacters ? Length : (MaxCharacters == 0 ? 0 : MaxCharacters - 1);
    Out->SetCursorPosition(Out, Column + Cursor, Row);
    Out->EnableCursor(Out, TRUE);
  }
}

static EFI_STATUS EngineReadPasswordText(CHAR16 *Buffer, UINTN MaxCharacters, UINTN Column, UINTN Row) {
  WipeMemory(Buffer, (MaxCharacters + 1) * sizeof(CHAR16));
  DrawPasswordField(0, MaxCharacters, Column, Row);
  UINTN Length = 0;
  for (;;) {
    EFI_INPUT_KEY Key;
    EFI_STATUS Status = WaitForKey(&Key);
    if (EFI_ERROR(Status)) {
      WipeMemory(Buffer, (MaxCharacters + 1) * sizeof(CHAR16));
      return Status;
    }
    if (Key.ScanCode == SCAN_ESC) {
      ResetConsoleInput();
      WipeMemory(Buffer, (MaxCharacters + 1) * sizeof(CHAR16));
      return EFI_ABORTED;
    }
    if (Key.ScanCode == SCAN_NULL && Key.UnicodeChar == CHAR_CARRIAGE_RETURN) {
      ResetConsoleInput();
      return EFI_SUCCESS;
    }
    if (Key.ScanCode == SCAN_NULL && Key.UnicodeChar == CHAR_BACKSPACE) {
      if (Length > 0) {
        Buffer[--Length] = 0;
      }
    } else if (Key.ScanCode == SCAN_NULL && Key.UnicodeChar >= 0x20 && Key.UnicodeChar <= 0x7E) {
      if (Length < MaxCharacters) {
        Buffer[Length++] = Key.UnicodeChar;
      }
    } else if (Key.ScanCode == SCAN_NULL && Key.UnicodeChar == CHAR_NULL) {
      UnhandledKeyHook();
    }
    Key.UnicodeChar = 0;
    DrawPasswordField(Length, MaxCharacters, Column, Row);
  }
}

EFI_STATUS ReadPasswordText(CHAR16 *Buffer, UINTN MaxCharacters, UINTN Column, UINTN Row) {
  EXTERNAL_SETUP_UI_PROTOCOL *Ui = AttachedExternalSetupUi();
  if (Ui != NULL) {
    return Ui->PasswordTextEntry(Buffer, MaxCharacters, Column, Row, 0);
  }
  return EngineReadPasswordText(Buffer, MaxCharacters, Column, Row);
}

// ---- The prompt ---------------------------------------------------------------------------------

/**
  Which stored password an entry gives: 2 for the second, else 1 for the
  first, else 0; only passwords that are set count.  The entry is compared
  only in its encoded form (a stored value typed in is no password), over
  the whole 40 bytes and in constant time.

  @param Entry  PASSWORD_CHARACTERS + 1 characters, zero-filled; upper-cased
                here.
**/
static UINT32 MatchStoredPassword(CHAR16 *Entry) {
  UINT32 Set = PasswordsSet();
  UINTN StoreSize = 0;
  UINT8 *Store = (UINT8 *)GetEngineStore(&StoreSize);
  UINT8 *Encoded = (UINT8 *)DxeAllocateZeroPool(PASSWORD_BYTES);
  UINT32 Match = 0;
  if (Store != NULL && StoreSize == ENGINE_STORE_SIZE && Encoded != NULL) {
    UpcasePasswordText(Entry, PASSWORD_CHARACTERS);
    CopyMem(Encoded, Entry, PASSWORD_BYTES);
    EncodePasswordHook(Encoded, PASSWORD_BYTES);
    BOOLEAN First = SecretsEqual(Encoded, Store, PASSWORD_BYTES);
    BOOLEAN Second = SecretsEqual(Encoded, Store + PASSWORD_BYTES, PASSWORD_BYTES);
    if (Second && (Set & PASSWORD_SECOND_SET) != 0) {
      Match = LOGIN_LEVEL_ADMIN;
    } else if (First && (Set & PASSWORD_FIRST_SET) != 0) {
      Match = LOGIN_LEVEL_USER;
    }
  }
  WipeAndFreePool(&Encoded, PASSWORD_BYTES);
  WipeAndFreePool(&Store, StoreSize);
  return Match;
}

/**
  The engine's password prompt: the window over a saved text screen, up to
  *Attempts entries (Esc starts an entry again without using one), then
  the login level set and its event signalled, or, after the last failure,
  the invalid-password event, the error code and the message.

  @param Attempts  in: entries allowed; out: entries left.
  @return the login level reached; 0 when every entry failed.
**/
UINT32 EntryPasswordPrompt(UINTN *Attempts) {
  SignalNamedEvent(&gPasswordPromptStartEventGuid);
  ReportStatusCode(EFI_PROGRESS_CODE, STATUS_CODE_PASSWORD_PROMPT);
  PollPostKeysHook(NULL, 0);
  ResetConsoleInput();
  SCREEN_BUFFER *Saved = SaveTextScreen();

  CHAR16 *Invalid = GetHiiString(EngineHiiHandle, STR_INVALID_PASSWORD, NULL);
  UINTN Width = PromptTextColumns(Invalid);
  DxeFreePool(Invalid);
  if (Width < MIN_PROMPT_WIDTH) {
    Width = MIN_PROMPT_WIDTH;
  }
  UINTN Column = 0;
  UINTN Row = 0;
  DrawPasswordWindow(STR_ENTER_PASSWORD, Width, &Column, &Row);

  CHAR16 *Entry = (CHAR16 *)DxeAllocateZeroPool((PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));
  UINT32 Match = 0;
  while (Entry != NULL && *Attempts != 0) {
    EFI_STATUS Status = ReadPasswordText(Entry, PASSWORD_CHARACTERS, Column, Row);
    if (Status == EFI_ABORTED) {
      continue;
    }
    Match = EFI_ERROR(Status) ? 0 : MatchStoredPassword(Entry);
    WipeMemory(Entry, (PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));
    if (Match != 0) {
      break;
    }
    ShowPasswordMessage(Width, STR_INVALID_PASSWORD, Column, Row, *Attempts > 1);
    (*Attempts)--;
  }
  WipeAndFreePool(&Entry, (PASSWORD_CHARACTERS + 1) * sizeof(CHAR16));

  UINT32 Level = 0;
  if (Match != 0) {
    ClearTextScreen(EFI_LIGHTGRAY);
    FlushScreenBuffer();
    Level = (PasswordsSet() & PASSWORD_SECOND_SET) != 0 ? Match : LOGIN_LEVEL_ADMIN;
    SetLoginLevel(Level);
    SignalNamedEvent(Level == LOGIN_LEVEL_ADMIN ? &gAdminPasswordEventGuid : &gUserPasswordEventGuid);
  } else {
    SignalNamedEvent(&gInvalidPasswordEventGuid);
    ReportStatusCode(EFI_ERROR_CODE | EFI_ERROR_MAJOR, STATUS_CODE_PASSWORD_INVALID);
    ShowPasswordMessage(Width, STR_INVALID_PASSWORD, Column, Row, FALSE);
  }
  SignalNamedEvent(&gPasswordPromptEndEventGuid);
  if (Saved != NULL) {
    RestoreTextScreen(Saved);
  }
  return Level;
}
