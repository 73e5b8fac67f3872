// The password dialog's state and its check, apart from its widgets: the
// three typed texts (current, new, confirmation) of one engine password
// control, the keys that reach them, the check of the Ok button with the
// store of the new password, and the clearing of a password.
//
// Choices fixed here:
// - A typed text lives in a zero-filled pool buffer of the control's
//   storage width + 2 bytes, made on the first key; it holds at most
//   storage width / 2 characters, so it always ends in a terminator.  A key
//   into a full field and Backspace in an empty one change nothing.
// - Every buffer that held a typed text or a copy of one (its upper-cased
//   and encoded forms and the stored value read for the comparison) is
//   wiped over its whole size before it is freed: the check wipes its
//   copies whatever it answers, PasswordStateWipe the fields.
// - The current password is compared with the stored one over the whole
//   storage width in time that does not depend on where they differ.
// - The stored format is the engine's: encoded through HOOK_ENCODE_PASSWORD
//   where the engine keeps the control's password encoded (its own store
//   and the disk entry), the control's owner's plain text elsewhere (as the
//   text-mode browser writes it); a disk password goes to the drive.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"

#define PASSWORD_FIELD_CURRENT 0
#define PASSWORD_FIELD_NEW 1
#define PASSWORD_FIELD_CONFIRM 2
#define PASSWORD_FIELDS 3

// The check's answers.
#define PASSWORD_RESULT_NONE 0
#define PASSWORD_RESULT_DONE 1             // stored
#define PASSWORD_RESULT_ASK_CLEAR 2        // right current password, both new ones empty
#define PASSWORD_RESULT_INVALID 3          // lengths, mismatch, or no current password given
#define PASSWORD_RESULT_INVALID_CURRENT 4  // the current password is wrong

// The key action that removes the last character.
#define PASSWORD_KEY_BACKSPACE 12

struct PASSWORD_DIALOG_STATE {
  const CONTROL_INFO *Control;  // the bound password control (NULL: closed)
  CHAR16 *Fields[PASSWORD_FIELDS];
  UINTN FieldBytes;             // storage width + 2
  BOOLEAN PasswordExists;
};

// TRUE when the control's stored value (its maximum length x 2 bytes at
// its offset in the cache) begins with a non-zero character.
BOOLEAN StoredPasswordIsSet(const CONTROL_INFO *Control);
// TRUE for a control of the disk-security entry (cache index 6).
BOOLEAN IsDiskPasswordControl(const CONTROL_INFO *Control);

// Binds State to Control, wiping whatever it held: PasswordExists from the
// drive for a disk password (ValidateHddPassword without a text answers 0)
// and from the stored value otherwise.
VOID PasswordStateOpen(PASSWORD_DIALOG_STATE *State, const CONTROL_INFO *Control);
// A printable character (0x20 to 0x7E) or PASSWORD_KEY_BACKSPACE (Char 0,
// Action 12) for one field.  TRUE when the field changed; FALSE for other
// keys, a full or empty field, a closed state, or no memory.
BOOLEAN PasswordStateKey(PASSWORD_DIALOG_STATE *State, UINTN Field, CHAR16 Char, UINT32 Action);
// The characters typed into a field.
UINTN PasswordStateLength(const PASSWORD_DIALOG_STATE *State, UINTN Field);

// The Ok button's check over the typed texts; stores the new password on
// PASSWORD_RESULT_DONE.  The copies are wiped and PasswordExists cleared
// whatever the answer; the fields stay (PasswordStateWipe).
//   EFI_SUCCESS with *Result; EFI_INVALID_PARAMETER for a closed state or
//   no Result; EFI_OUT_OF_RESOURCES (nothing stored, *Result 0).  A store
//   that the variable cache refuses answers PASSWORD_RESULT_INVALID.
EFI_STATUS PasswordStateCheck(PASSWORD_DIALOG_STATE *State, UINT8 *Result);
// The empty password written as a new one is (the confirmation box's
// "Clear Old Password" Yes).  EFI_INVALID_PARAMETER for a closed state;
// the store's status.
EFI_STATUS PasswordStateClear(PASSWORD_DIALOG_STATE *State);
// Wipes and frees the three field texts; the control stays bound.
VOID PasswordStateWipe(PASSWORD_DIALOG_STATE *State);
// Wipes the fields and unbinds the control.
VOID PasswordStateClose(PASSWORD_DIALOG_STATE *State);
