// KeyCodeInputProtocol: the platform's key input on the console-input
// handle.  Its key record carries the standard key data, the shift and
// toggle state and the key's position code; a record with the exposed-state
// bit and neither scan code nor character reports a bare shift or toggle
// key.
#pragma once

#include "protocol/SimpleTextIn.h"

#pragma pack(push, 1)
struct KEY_CODE_RECORD {
  EFI_KEY_DATA Key;  // scan code at 0, character at 2, shift state at 4, toggle state at 8
  UINT32 EfiKey;     // the key's position code
  UINT8 Reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(KEY_CODE_RECORD) == 20, "key record layout");
static_assert(offsetof(KEY_CODE_RECORD, EfiKey) == 12, "key record layout");

// Position codes of the lock keys.
#define KEY_CODE_CAPS_LOCK 31
#define KEY_CODE_NUM_LOCK 85
#define KEY_CODE_SCROLL_LOCK 103

struct KEY_CODE_INPUT_PROTOCOL;

typedef EFI_STATUS(EFIAPI *KEY_CODE_RESET)(KEY_CODE_INPUT_PROTOCOL *This, BOOLEAN ExtendedVerification);
typedef EFI_STATUS(EFIAPI *KEY_CODE_READ_KEY)(KEY_CODE_INPUT_PROTOCOL *This, KEY_CODE_RECORD *Key);
typedef EFI_STATUS(EFIAPI *KEY_CODE_SET_STATE)(KEY_CODE_INPUT_PROTOCOL *This, EFI_KEY_TOGGLE_STATE *KeyToggleState);
typedef EFI_STATUS(EFIAPI *KEY_CODE_REGISTER_NOTIFY)(KEY_CODE_INPUT_PROTOCOL *This, EFI_KEY_DATA *KeyData,
                                                      EFI_KEY_NOTIFY_FUNCTION Notify, VOID **NotifyHandle);
typedef EFI_STATUS(EFIAPI *KEY_CODE_UNREGISTER_NOTIFY)(KEY_CODE_INPUT_PROTOCOL *This, VOID *NotifyHandle);

struct KEY_CODE_INPUT_PROTOCOL {
  KEY_CODE_RESET Reset;
  KEY_CODE_READ_KEY ReadKey;  // EFI_NOT_READY when no key is waiting
  EFI_EVENT WaitForKey;       // signalled while a key is waiting
  KEY_CODE_SET_STATE SetState;
  KEY_CODE_REGISTER_NOTIFY RegisterKeyNotify;
  KEY_CODE_UNREGISTER_NOTIFY UnregisterKeyNotify;
};
static_assert(offsetof(KEY_CODE_INPUT_PROTOCOL, ReadKey) == 8, "key input layout");

inline constexpr EFI_GUID gKeyCodeInputProtocolGuid = {
    0x0ADFB62D, 0xFF74, 0x484C, {0x89, 0x44, 0xF8, 0x5C, 0x4B, 0xEA, 0x87, 0xA8}};
