#include "engine/post/PostKeys.h"

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/HddSecurity.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "resources/strings/SetupStrings.h"

UINT64 KeyOptionBootNumber = ~0ULL;
BOOLEAN BootMenuMessageShown;
VOID *PasswordCheckState;

static EFI_HANDLE mPostHotKeyStateHandle;

// Key-to-action rows, tried in order.
struct POST_KEY_ACTION {
  UINT8 Action;
  CHAR16 UnicodeChar;
  UINT16 ScanCode;
  UINT32 ShiftState;
};

static const POST_KEY_ACTION PostKeyActionTable[] = {
    {NavSelect, CHAR_CARRIAGE_RETURN, SCAN_NULL, 0},
    {NavNext, CHAR_TAB, SCAN_NULL, 0},
    {NavPrevious, CHAR_TAB, SCAN_NULL, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED},
    {NavBackspace, CHAR_BACKSPACE, SCAN_NULL, 0},
    {NavMinus, u'-', SCAN_NULL, 0},
    {NavSpace, u' ', SCAN_NULL, 0},
    {NavPlus, u'+', SCAN_NULL, 0},
    {NavLeft, CHAR_NULL, SCAN_LEFT, 0},
    {NavRight, CHAR_NULL, SCAN_RIGHT, 0},
    {NavUp, CHAR_NULL, SCAN_UP, 0},
    {NavDown, CHAR_NULL, SCAN_DOWN, 0},
    {NavExit, CHAR_NULL, SCAN_ESC, 0},
    {NavPageUp, CHAR_NULL, SCAN_PAGE_UP, 0},
    {NavPageDown, CHAR_NULL, SCAN_PAGE_DOWN, 0},
    {NavKeyK, u'k', SCAN_NULL, 0},
    {NavKeyM, u'm', SCAN_NULL, 0},
    {NavHome, CHAR_NULL, SCAN_HOME, 0},
    {NavEnd, CHAR_NULL, SCAN_END, 0},
};

/**
  Compares a key's shift state with the state a table row or hot key wants.
  A wanted pair of left and right bits (both set) is met by either key of the
  pair; the logo pair is special: with both wanted, either logo key and an
  exact match of the rest.
**/
BOOLEAN MatchKeyShiftState(UINT32 Actual, UINT32 Wanted) {
  Actual &= ~EFI_SHIFT_STATE_VALID;
  Wanted &= ~EFI_SHIFT_STATE_VALID;
  if (Actual == Wanted) {
    return TRUE;
  }
  static const UINT32 Pairs[] = {
      EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED,
      EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED,
      EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED,
  };
  for (UINTN Index = 0; Index < ARRAY_SIZE(Pairs); Index++) {
    UINT32 Pair = Pairs[Index];
    if ((Wanted & Pair) == Pair) {
      if ((Actual & Pair) == 0) {
        return FALSE;
      }
      Actual &= ~Pair;
      Wanted &= ~Pair;
    }
  }
  const UINT32 Logo = EFI_RIGHT_LOGO_PRESSED | EFI_LEFT_LOGO_PRESSED;
  if ((Wanted & Logo) == Logo) {
    return (Actual & Logo) != 0 && (Actual & ~Logo) == (Wanted & ~Logo);
  }
  return Actual == Wanted;
}

UINT32 PostKeyToAction(HOOK_KEY_RECORD KeyData) {
  const EFI_INPUT_KEY &Key = KeyData.Key.Key;
  for (UINTN Index = 0; Index < ARRAY_SIZE(PostKeyActionTable); Index++) {
    const POST_KEY_ACTION &Row = PostKeyActionTable[Index];
    if (Row.UnicodeChar == Key.UnicodeChar && Row.ScanCode == Key.ScanCode &&
        MatchKeyShiftState(KeyData.Key.KeyState.KeyShiftState, Row.ShiftState)) {
      return Row.Action;
    }
  }
  CHAR16 Char = Key.UnicodeChar;
  if ((Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z')) {
    return NavLetter;
  }
  if (Char >= u'0' && Char <= u'9') {
    return NavDigit;
  }
  return NavNone;
}

// The record's third u32 is the event kind.
UINT64 PointerEventToAction(VOID *Event) {
  if (Event == NULL) {
    return NavNone;
  }
  switch (((const UINT32 *)Event)[2]) {
    case 1:
      return NavExit;
    case 2:
      return NavPointer20;
    case 4:
      return NavSelect;
    case 6:
      return NavPointer21;
    case 9:
      return NavPointer22;
    default:
      return NavNone;
  }
}

BOOLEAN LocateConsoleKeySource(CONSOLE_KEY_SOURCE *Source) {
  Source->Kind = ConsoleKeysNone;
  Source->Protocol = NULL;
  Source->WaitForKey = NULL;
  if (gST == NULL || gBS == NULL) {
    return FALSE;
  }
  KEY_CODE_INPUT_PROTOCOL *KeyCode = NULL;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInEx = NULL;
  EFI_HANDLE Handle = gST->ConsoleInHandle;
  if (Handle != NULL && !EFI_ERROR(gBS->HandleProtocol(Handle, &gKeyCodeInputProtocolGuid, (VOID **)&KeyCode)) &&
      KeyCode != NULL) {
    Source->Kind = ConsoleKeysKeyCode;
    Source->Protocol = KeyCode;
    Source->WaitForKey = KeyCode->WaitForKey;
  } else if (Handle != NULL &&
             !EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiSimpleTextInputExProtocolGuid, (VOID **)&TextInEx)) &&
             TextInEx != NULL) {
    Source->Kind = ConsoleKeysTextEx;
    Source->Protocol = TextInEx;
    Source->WaitForKey = TextInEx->WaitForKeyEx;
  } else if (gST->ConIn != NULL) {
    Source->Kind = ConsoleKeysText;
    Source->Protocol = gST->ConIn;
    Source->WaitForKey = gST->ConIn->WaitForKey;
  }
  return Source->Kind != ConsoleKeysNone;
}

EFI_STATUS ReadConsoleKey(const CONSOLE_KEY_SOURCE *Source, KEY_CODE_RECORD *Record) {
  switch (Source->Kind) {
    case ConsoleKeysKeyCode: {
      KEY_CODE_INPUT_PROTOCOL *KeyCode = (KEY_CODE_INPUT_PROTOCOL *)Source->Protocol;
      return KeyCode->ReadKey(KeyCode, Record);
    }
    case ConsoleKeysTextEx: {
      EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInEx = (EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *)Source->Protocol;
      EFI_KEY_DATA Key;
      EFI_STATUS Status = TextInEx->ReadKeyStrokeEx(TextInEx, &Key);
      if (!EFI_ERROR(Status)) {
        ZeroMem(Record, sizeof(*Record));
        Record->Key = Key;
      }
      return Status;
    }
    case ConsoleKeysText: {
      EFI_SIMPLE_TEXT_INPUT_PROTOCOL *TextIn = (EFI_SIMPLE_TEXT_INPUT_PROTOCOL *)Source->Protocol;
      EFI_INPUT_KEY Key;
      EFI_STATUS Status = TextIn->ReadKeyStroke(TextIn, &Key);
      if (!EFI_ERROR(Status)) {
        ZeroMem(Record, sizeof(*Record));
        Record->Key.Key = Key;
      }
      return Status;
    }
    default:
      return EFI_NOT_READY;
  }
}

BOOLEAN IsBareToggleKey(const EFI_KEY_DATA *Key) {
  return (Key->KeyState.KeyToggleState & EFI_KEY_STATE_EXPOSED) != 0 && Key->Key.ScanCode == SCAN_NULL &&
         Key->Key.UnicodeChar == CHAR_NULL;
}

// One record from the console's keys; FALSE on an error and for a bare
// shift or toggle key, which counts as no key.
static BOOLEAN ReadPostKey(const CONSOLE_KEY_SOURCE *Keys, KEY_CODE_RECORD *Record) {
  return !EFI_ERROR(ReadConsoleKey(Keys, Record)) && !IsBareToggleKey(&Record->Key);
}

// The first hot key whose key and shift state the key meets.
static const KEY_OPTION_RECORD *FindHotKey(const EFI_KEY_DATA *Key) {
  for (UINT64 Index = 0; gKeyOptions.Records != NULL && Index < gKeyOptions.Count; Index++) {
    const KEY_OPTION_RECORD *Record = &gKeyOptions.Records[Index];
    if (Record->UnicodeChar == Key->Key.UnicodeChar && Record->ScanCode == Key->Key.ScanCode &&
        MatchKeyShiftState(Key->KeyState.KeyShiftState, Record->ShiftState)) {
      return Record;
    }
  }
  return NULL;
}

/**
  Acts on one POST key: Delete, F2 or "." without a modifier request setup;
  F8 without a modifier selects the boot menu (its message shown once); a
  Key#### hot key selects its boot option; Tab (any modifier) leaves the
  quiet-boot logo for the text POST screen.
**/
static VOID DecidePostKey(const EFI_KEY_DATA *Key) {
  CHAR16 Char = Key->Key.UnicodeChar;
  UINT16 Scan = Key->Key.ScanCode;
  BOOLEAN Plain = MatchKeyShiftState(Key->KeyState.KeyShiftState, 0);
  if (Char == CHAR_NULL && (Scan == SCAN_DELETE || Scan == SCAN_F2) && Plain) {
    EnterSetupRequest = 1;
    return;
  }
  if (Char == u'.' && Scan == SCAN_NULL && Plain) {
    EnterSetupRequest = 1;
    return;
  }
  if (Char == CHAR_NULL && Scan == SCAN_F8 && Plain) {
    if (!BootMenuMessageShown) {
      CHAR16 *Message = GetHiiString(EngineHiiHandle, STR_ENTERING_BOOT_MENU, NULL);
      if (Message != NULL) {
        gPostMessageProtocol.DisplayMessage(Message);
        DxeFreePool(Message);
      }
      BootMenuMessageShown = TRUE;
    }
    BootFlowValue = BOOT_FLOW_BOOT_MENU;
    return;
  }
  const KEY_OPTION_RECORD *HotKey = FindHotKey(Key);
  if (HotKey != NULL) {
    BootFlowValue = BOOT_FLOW_KEY_OPTION;
    KeyOptionBootNumber = HotKey->BootOption;
    return;
  }
  if (Char == CHAR_TAB && Scan == SCAN_NULL && QuietBootActive) {
    QuietBootActive = 0;
    ClearGraphicsScreen();
    ClearBgrtDisplayedStatus();
    LeaveQuietBootHook();
    SetupTextPostScreen();
  }
}

/**
  The POST key poll: reads the first key from the console's key source
  (LocateConsoleKeySource), drops the keys typed behind it and acts on the
  first.  Nothing is read once setup was requested or a boot choice made,
  or without console input.  Both arguments are ignored.
**/
VOID PollPostKeys(VOID *Object, UINTN Value) {
  if (gST->ConIn == NULL || EnterSetupRequest != 0 || BootFlowValue != 0) {
    return;
  }
  CONSOLE_KEY_SOURCE Keys;
  if (!LocateConsoleKeySource(&Keys)) {
    return;
  }
  KEY_CODE_RECORD First;
  while (ReadPostKey(&Keys, &First)) {
    KEY_CODE_RECORD Dropped;
    while (ReadPostKey(&Keys, &Dropped)) {
    }
    DecidePostKey(&First.Key);
  }
}

// The key timer's notification: its event and context go to the hook.
static VOID EFIAPI OnPostKeyTimer(EFI_EVENT Event, VOID *Context) { PollPostKeysHook(Event, (UINTN)Context); }

/**
  Starts the POST key handling once the consoles are ready: the hot keys,
  the security-check hook with the logo screen saved around it (put back
  when a prompt was shown, else freed), and the periodic key timer, created
  once and signalled at once so that the first poll runs now.
**/
VOID StartPostScreen(VOID) {
  LoadKeyOptions();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved = NULL;
  UINTN Width = 0;
  UINTN Height = 0;
  if ((ConsoleReadyMask & CONSOLE_READY_GRAPHICS_OUTPUT) != 0) {
    Saved = SaveGraphicsScreen(&Width, &Height);
  }
  if (RunPostSecurityChecks()) {
    RestoreGraphicsScreen(Saved, Width, Height);
  } else {
    DxeFreePool(Saved);
  }
  if (PostKeyTimer == NULL &&
      !EFI_ERROR(CreateTimerEvent(&PostKeyTimer, OnPostKeyTimer, NULL, TimerPeriodic, POST_KEY_TIMER_PERIOD,
                                  TPL_CALLBACK))) {
    gBS->SignalEvent(PostKeyTimer);
  }
}

EFI_STATUS EFIAPI QueryPostHotKeys(UINT8 *SetupRequested, UINT32 *BootFlow) {
  PollPostKeysHook(NULL, 0);
  if (SetupRequested != NULL) {
    *SetupRequested = EnterSetupRequest;
  }
  if (BootFlow != NULL) {
    *BootFlow = BootFlowValue;
  }
  return (EnterSetupRequest != 0 || BootFlowValue != 0) ? EFI_SUCCESS : EFI_NOT_READY;
}

VOID EFIAPI StopPostKeyTimer(VOID) {
  if (PostKeyTimer != NULL) {
    gBS->CloseEvent(PostKeyTimer);
    PostKeyTimer = NULL;
  }
}

static POST_HOT_KEY_STATE_PROTOCOL mPostHotKeyState = {QueryPostHotKeys, StopPostKeyTimer, FreezeHddSecurity};

VOID InstallPostHotKeyState(VOID) {
  mPostHotKeyStateHandle = NULL;
  gBS->InstallProtocolInterface(&mPostHotKeyStateHandle, &gPostHotKeyStateProtocolGuid, EFI_NATIVE_INTERFACE,
                                &mPostHotKeyState);
  PasswordCheckState = NULL;
  gBS->LocateProtocol(&gPasswordCheckStateProtocolGuid, NULL, &PasswordCheckState);
}

VOID UninstallPostHotKeyState(VOID) {
  if (mPostHotKeyStateHandle != NULL) {
    if (!EFI_ERROR(gBS->UninstallProtocolInterface(mPostHotKeyStateHandle, &gPostHotKeyStateProtocolGuid,
                                                   &mPostHotKeyState))) {
      mPostHotKeyStateHandle = NULL;
    }
  }
}
