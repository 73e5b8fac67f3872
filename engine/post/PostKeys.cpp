#include "engine/post/PostKeys.h"

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"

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

// Minimal body until the key poll lands: reads no key.
VOID PollPostKeys(VOID *Object, UINTN Value) {}

// Minimal body until the POST screen start lands: starts no polling.
VOID StartPostScreen(VOID) {}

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

// Minimal body until the disk-security freeze lands.
static EFI_STATUS EFIAPI FreezeHddSecurity(VOID) { return EFI_UNSUPPORTED; }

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
