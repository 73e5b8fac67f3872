// Small routines on control records and their values: engine-kept
// variables, value widths, dates and times in the clock or a varstore, value
// refresh, defaults, REF targets, and strings put into every language.
#pragma once

#include "EngineRecords.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/DevicePath.h"
#include "uefi/UefiSpec.h"

// TRUE for a variable the engine reads and writes itself: an EFI varstore,
// or one of the fixed indexes 1-15, 22-25 and 47-54.
BOOLEAN IsSpecialVariable(UINT32 Index, const VARIABLE_INFO *Variable);
UINT16 ControlValueWidth(const CONTROL_INFO *Control);
// The question's offset in its varstore, read on the control's own page.
UINT16 ControlVarOffset(const CONTROL_INFO *Control);
// The bytes an ORDERED_LIST's value takes: its options' width times their
// count, or times MaxContainers when that is asked for.
UINT32 OrderedListWidth(const CONTROL_INFO *Control, BOOLEAN MaxContainers);
BOOLEAN IsPasswordEncoded(const CONTROL_INFO *Control);

// The one configurable exception of the password encoding: all zero here.
struct PASSWORD_ENCODING_EXCEPTION {
  EFI_GUID FormsetGuid;
  UINT16 QuestionId;
  UINT8 Answer;
};
extern PASSWORD_ENCODING_EXCEPTION PasswordEncodingException;

EFI_STATUS ReadDateTimeValue(const CONTROL_INFO *Control, EFI_TIME *Time);
EFI_STATUS WriteDateTimeValue(const CONTROL_INFO *Control, const EFI_TIME *Time);
EFI_STATUS FindControlIndexByQuestion(UINT16 PageId, UINT16 QuestionId, UINT32 *Index);
EFI_STATUS RefreshControlValue(const CONTROL_INFO *Control);
// Copies the control's IFR (from its condition opener to its question
// opcode) into a new buffer with room for Count more 28-byte options and 40
// bytes; the control then points into the copy.  NULL on failure.
UINT8 *CloneControlIfr(UINTN Count, CONTROL_INFO *Control);
// Writes the IFR defaults of every control into a fresh copy of the NVRAM
// values: the manufacturing defaults when Which has 0x20, else the standard.
EFI_STATUS LoadControlDefaults(VARIABLE_CACHE_ENTRY **Cache, UINT32 Which);
UINTN GetStringColumns(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token);
UINTN GetStringMaxLineColumns(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token);
// The text in every language of the package; token 0 makes a new string.
// Returns the token (0 when none could be made).
EFI_STRING_ID SetStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Text);
VOID ClearStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token);
EFI_STATUS ResolveRefTarget(PAGE_INFO *Page, CONTROL_INFO *Control);
EFI_STATUS FindPageByFormsetAndForm(const EFI_GUID *FormsetGuid, UINT16 FormId, UINT16 *PageId);
EFI_STATUS GetDriverDevicePath(EFI_HII_HANDLE HiiHandle, EFI_DEVICE_PATH_PROTOCOL **DevicePath);
// A new pool text of a device path (the caller frees it).
EFI_STATUS DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL *DevicePath, CHAR16 **Text);
EFI_STATUS ApplyDefaultsForDefaultId(const CONTROL_INFO *ResetButton, UINT16 DefaultId);
// The value of a default computed by an expression; returns its width.
UINT16 EvaluateDefaultExpression(const CONTROL_INFO *Control, UINT8 *Out);
