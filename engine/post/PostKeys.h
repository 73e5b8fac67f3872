// POST key polling, the hot keys and the translation of keys and pointer
// events into navigation actions.
#pragma once

#include "Uefi.h"
#include "engine/hooks/Hooks.h"
#include "protocol/KeyCodeInput.h"
#include "protocol/PostBoardProtocols.h"

// Navigation actions made of a key or a pointer event.
enum NAVIGATION_ACTION : UINT32 {
  NavNone = 0,
  NavLeft = 1,
  NavRight = 2,
  NavUp = 3,
  NavDown = 4,
  NavPageUp = 5,
  NavPageDown = 6,
  NavNext = 7,
  NavPrevious = 8,
  NavSelect = 9,
  NavPlus = 10,
  NavMinus = 11,
  NavBackspace = 12,
  NavExit = 13,
  NavLetter = 14,
  NavDigit = 15,
  NavKeyK = 16,
  NavKeyM = 17,
  NavHome = 18,
  NavEnd = 19,
  NavPointer20 = 20,
  NavPointer21 = 21,
  NavPointer22 = 22,
  NavSpace = 24,
};

// The key timer's period: 0.5 s in 100 ns units.
#define POST_KEY_TIMER_PERIOD 5000000ULL

// Boot-flow values the keys choose.
#define BOOT_FLOW_BOOT_MENU 6    // F8
#define BOOT_FLOW_KEY_OPTION 10  // a Key#### hot key

// PostHotKeyStateProtocol: the POST keys for other drivers.
struct POST_HOT_KEY_STATE_PROTOCOL {
  EFI_STATUS(EFIAPI *QueryPostHotKeys)(UINT8 *SetupRequested, UINT32 *BootFlow);
  VOID(EFIAPI *StopPostKeyTimer)(VOID);
  EFI_STATUS(EFIAPI *FreezeHddSecurity)(VOID);
};

inline constexpr EFI_GUID gPostHotKeyStateProtocolGuid = {
    0x42544F90, 0xB0C2, 0x42F2, {0x88, 0x4D, 0x27, 0x69, 0xAE, 0x65, 0x99, 0xC5}};

// Outcome of the polls besides EnterSetupRequest and BootFlowValue: the
// Boot#### number a hot key chose (all ones: none).
extern UINT64 KeyOptionBootNumber;
extern BOOLEAN BootMenuMessageShown;
// The platform's password-check state, located at engine start-up.
extern VOID *PasswordCheckState;

// The key source of the console-input handle: the board's key-code input
// where the platform has it; elsewhere the standard extended text input on
// the same handle, then the simple text input, whose keys are read into the
// same records (no position code; no shift state from the simple input).
enum CONSOLE_KEY_SOURCE_KIND : UINT8 { ConsoleKeysNone, ConsoleKeysKeyCode, ConsoleKeysTextEx, ConsoleKeysText };
struct CONSOLE_KEY_SOURCE {
  CONSOLE_KEY_SOURCE_KIND Kind;
  VOID *Protocol;
  EFI_EVENT WaitForKey;  // signalled while a key is waiting
};
// FALSE (Kind ConsoleKeysNone) without console input.  The engine's key
// readers and the GUI toolkit's application all take their keys this way.
BOOLEAN LocateConsoleKeySource(CONSOLE_KEY_SOURCE *Source);
// One key record from the source; EFI_NOT_READY when no key is waiting.
EFI_STATUS ReadConsoleKey(const CONSOLE_KEY_SOURCE *Source, KEY_CODE_RECORD *Record);
// An exposed-state record with neither scan code nor character reports a
// bare shift or toggle key: no key to act on.
BOOLEAN IsBareToggleKey(const EFI_KEY_DATA *Key);

UINT32 PostKeyToAction(HOOK_KEY_RECORD KeyData);
BOOLEAN MatchKeyShiftState(UINT32 Actual, UINT32 Wanted);
UINT64 PointerEventToAction(VOID *Event);
// The POST key poll (HOOK_POLL_POST_KEYS): Delete, F2 or "." request setup,
// F8 the boot menu, a Key#### hot key its option; Tab leaves the logo.
VOID PollPostKeys(VOID *Object, UINTN Value);
// The hot keys, the security-check hook and the periodic key timer, once the
// consoles are ready.
VOID StartPostScreen(VOID);

EFI_STATUS EFIAPI QueryPostHotKeys(UINT8 *SetupRequested, UINT32 *BootFlow);
VOID EFIAPI StopPostKeyTimer(VOID);

// HOOK_ENGINE_READY: installs PostHotKeyStateProtocol.
VOID InstallPostHotKeyState(VOID);
// Takes it down again when the driver's start-up fails later on.
VOID UninstallPostHotKeyState(VOID);
