// The keyboard: a scriptable key source behind the console-input handle,
// which carries the simple text input, its extended form and the platform's
// key-code input protocol, and is entered in the system table as ConIn.  A
// platform of the standard kind (real firmware of other boards) has only
// the two standard protocols.
//
// A test or the runner scripts keys with the platform time at which each is
// pressed.  A key pressed in the future arms an arrival timer, so that a
// WaitForEvent on a key event moves the clock to it as it would to any
// timer; keys that are due make the protocols' key events signalled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/KeyCodeInput.h"
#include "protocol/SimpleTextIn.h"

namespace host {

class Firmware;

struct KeyStroke {
  UINT16 ScanCode = SCAN_NULL;
  CHAR16 UnicodeChar = CHAR_NULL;
  UINT32 ShiftState = 0;   // EFI_SHIFT_STATE_VALID is added when reported
  UINT8 ToggleState = 0;   // EFI_TOGGLE_STATE_VALID is added when reported
  UINT32 EfiKey = 0;       // position code of the key-code record

  static KeyStroke Char(CHAR16 Char) { return KeyStroke{SCAN_NULL, Char}; }
  static KeyStroke Scan(UINT16 Scan) { return KeyStroke{Scan, CHAR_NULL}; }
  static KeyStroke Enter() { return Char(CHAR_CARRIAGE_RETURN); }
  static KeyStroke Esc() { return Scan(SCAN_ESC); }
  // A bare shift or toggle key: reported only by the key-code protocol (and
  // the extended input while its exposed state is set).
  static KeyStroke Bare(UINT32 Shift, UINT8 Toggle, UINT32 EfiKey = 0) {
    return KeyStroke{SCAN_NULL, CHAR_NULL, Shift, (UINT8)(Toggle | EFI_KEY_STATE_EXPOSED), EfiKey};
  }
};

class KeyInput {
 public:
  explicit KeyInput(Firmware &Platform);
  ~KeyInput();

  // Publishes the protocols on a new console-input handle (the key-code
  // input only WithKeyCode, the extended input only WithTextInEx) and
  // enters it in the system table.  Once only.
  void Install(bool WithKeyCode = true, bool WithTextInEx = true);
  void Uninstall();
  EFI_HANDLE Handle() const { return Handle_; }
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *TextIn() { return &TextIn_; }
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInEx() { return &TextInEx_; }
  KEY_CODE_INPUT_PROTOCOL *KeyCode() { return &KeyCode_; }

  // Script.  Delay and Interval are in 100 ns units from now.
  void Press(const KeyStroke &Key, uint64_t Delay = 0);
  void PressAt(uint64_t Time, const KeyStroke &Key);
  // One key per character, Interval apart, the first after Delay.
  void Type(const std::u16string &Text, uint64_t Delay = 0, uint64_t Interval = 0);
  void Clear();
  // Keys not read yet, pressed or still to come.
  size_t Pending() const;
  // Keys pressed by now and not read yet.
  size_t Waiting() const;
  // Keys handed out by any of the protocols.
  int Reads() const { return Reads_; }

  // Services, shared by the three protocols.
  EFI_STATUS ReadKeyCode(KEY_CODE_RECORD *Key);
  EFI_STATUS ReadKeyEx(EFI_KEY_DATA *Key);
  EFI_STATUS ReadKey(EFI_INPUT_KEY *Key);
  EFI_STATUS Reset();
  EFI_STATUS SetState(EFI_KEY_TOGGLE_STATE *State);
  EFI_STATUS RegisterNotify(const EFI_KEY_DATA *Key, EFI_KEY_NOTIFY_FUNCTION Notify, VOID **Handle);
  EFI_STATUS UnregisterNotify(VOID *Handle);
  // Notification of a key event: signals it when a key is waiting.
  void CheckKeyEvent(EFI_EVENT Event);

 private:
  struct Scheduled {
    uint64_t Time;
    KeyStroke Key;
    bool Announced;
  };
  enum class Reader { KeyCode, Extended, Simple };
  EFI_STATUS Take(Reader Who, KeyStroke *Key);
  void Announce();
  void ArmArrival();

  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL TextIn_{};
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL TextInEx_{};
  KEY_CODE_INPUT_PROTOCOL KeyCode_{};
  bool KeyCodeInstalled_ = false;
  bool TextInExInstalled_ = false;
  EFI_EVENT Arrival_ = nullptr;
  std::vector<Scheduled> Queue_;  // in time order
  UINT8 Toggle_ = 0;
  int Reads_ = 0;
  struct Registration {
    std::unique_ptr<char> Token;
    EFI_KEY_DATA Key;
    EFI_KEY_NOTIFY_FUNCTION Notify;
  };
  std::vector<Registration> Notifies_;
};

}  // namespace host
