// Setup and boot passwords and the entry login.
//
// The engine store (BRXWIQSetup) keeps two passwords of 20 characters in
// an encoded form (HOOK_ENCODE_PASSWORD over the whole zero-filled 40
// bytes): the first is asked for at boot, the second at setup entry.  The
// first prompt that succeeds sets LoginLevel for the rest of the boot.
//
// Passwords are secrets: a typed text is compared only in its encoded form,
// in constant time, and every buffer that held a text, its encoding or the
// store is wiped before it is freed.  Nothing here writes a password to the
// screen (the field shows '*'), the debug output or a variable.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"

// Which of the two stored passwords are set.
#define PASSWORD_FIRST_SET 0x1   // asked for at boot
#define PASSWORD_SECOND_SET 0x2  // asked for at setup entry
// One stored password: 20 UCS-2 characters, no terminator when full.
#define PASSWORD_CHARACTERS 20
#define PASSWORD_BYTES (PASSWORD_CHARACTERS * 2)
#define PASSWORD_ATTEMPTS 3

// The prompt's status codes: progress when it starts, a major error when
// the attempts are used up.
#define STATUS_CODE_PASSWORD_PROMPT 0x03051006U
#define STATUS_CODE_PASSWORD_INVALID 0x03051001U

// Named events of the prompt.
inline constexpr EFI_GUID gPasswordPromptStartEventGuid = {
    0x073E7E01, 0x2611, 0x4E85, {0xB8, 0x96, 0xA3, 0xB6, 0x76, 0x7C, 0xBA, 0x00}};
inline constexpr EFI_GUID gPasswordPromptEndEventGuid = {
    0xB9B038B0, 0xE2B6, 0x4AAB, {0x94, 0x35, 0x41, 0x65, 0xEC, 0xFE, 0xD0, 0x32}};
inline constexpr EFI_GUID gInvalidPasswordEventGuid = {
    0xD69240C0, 0xDD40, 0x4F2D, {0x98, 0x63, 0x48, 0x48, 0xDA, 0x6E, 0x61, 0x5F}};
inline constexpr EFI_GUID gUserPasswordEventGuid = {
    0xAB1404CA, 0x4801, 0x4208, {0x98, 0xBF, 0x30, 0xD5, 0x21, 0xDA, 0xD4, 0xD3}};
inline constexpr EFI_GUID gAdminPasswordEventGuid = {
    0x541D5A75, 0x95EE, 0x43C7, {0x9E, 0x5D, 0x23, 0x94, 0xDC, 0x48, 0x62, 0x49}};

// ---- The store ----------------------------------------------------------------------------
// A pool copy of the engine's own store (BRXWIQSetup): the cached one when
// the variable list holds it and it is 81 bytes long, else the one in
// NVRAM.  NULL when there is none; the caller wipes and frees it.
VOID *GetEngineStore(UINTN *Size);
// Bit 0 for a first password that is not all zero, bit 1 for the second; 0
// when the store is not 81 bytes long.
UINT32 PasswordsSet(VOID);

// ---- Encoding -----------------------------------------------------------------------------
// The multiplier of the encoding (a build setting, shared by every reader
// and writer of the store).
extern const UINT16 PasswordEncodingMultiplier;
// HOOK_ENCODE_PASSWORD's default: over Size bytes of UCS-2 characters,
// a to z upper-cased, then character j (from 1) XORed with the low 16 bits
// of j x the multiplier.  In place.
VOID EncodePassword(VOID *Buffer, UINTN Size);
// a to z turned into A to Z over Count characters.
VOID UpcasePasswordText(CHAR16 *Text, UINTN Count);
// A new pool copy of ByteSize bytes of Password, encoded through
// HOOK_ENCODE_PASSWORD unless the password is empty (which stays all
// zeros: not set).  NULL when no memory is left; the caller wipes and frees
// it.
VOID *CopyAndEncodePassword(const CHAR16 *Password, UINTN ByteSize);
// TRUE when the cached value of a string or password control begins with a
// non-zero character.
BOOLEAN IsStringControlNonEmpty(const CONTROL_INFO *Control);

// ---- Checks and the login level ------------------------------------------------------------
// LoginLevel = Level; a non-zero level is also written to SystemAccess (1
// for level 1, 0 for level 2).  The SetVariable status, EFI_SUCCESS for 0.
EFI_STATUS SetLoginLevel(UINT32 Level);
// HOOK_POST_SECURITY_CHECK's default: the first password at boot.  TRUE
// when a prompt was passed; three failures stop the machine.
BOOLEAN CheckBootPassword(VOID);
// The hook's implementation: FALSE when PasswordCheckStateProtocol reports
// that the check ran already, else CheckBootPassword.
BOOLEAN CheckBootPasswordIfPending(VOID);
// HOOK_SETUP_ENTRY_CHECK's default: the second password at setup entry,
// unless a login level is set already.
VOID CheckSetupPassword(VOID);

// ---- The text prompt -------------------------------------------------------------------------
// The display columns of a prompt's text: its pixel width / 19.
UINTN PromptTextColumns(const CHAR16 *Text);
// The whole prompt: up to *Attempts entries (counted down).  Answers the
// login level reached, 0 on failure.
UINT32 EntryPasswordPrompt(UINTN *Attempts);
// The prompt's window in text mode, titled by own string TitleToken (0xFFFF:
// none), at least Width + 4 columns wide; *Column and *Row receive the
// input cell.
VOID DrawPasswordWindow(EFI_STRING_ID TitleToken, UINTN Width, UINTN *Column, UINTN *Row);
// Own string Token over Width cells of the input line; with WaitForEnter,
// until Enter is pressed, then blanked.
VOID ShowPasswordMessage(UINTN Width, EFI_STRING_ID Token, UINTN Column, UINTN Row, BOOLEAN WaitForEnter);
// The same for a text of the engine's own (not a string token).
VOID ShowPasswordText(UINTN Width, const CHAR16 *Text, UINTN Column, UINTN Row, BOOLEAN WaitForEnter);
// Reads a password into Buffer (MaxCharacters + 1 characters, zero-filled):
// printable ASCII, '*' echo, Backspace.  EFI_SUCCESS on Enter; EFI_ABORTED
// on Esc (the buffer cleared).
EFI_STATUS ReadPasswordText(CHAR16 *Buffer, UINTN MaxCharacters, UINTN Column, UINTN Row);
// Reads keys and drops them for ever: the machine stops after a failed
// prompt.
VOID WaitForKeysForEver(VOID);
