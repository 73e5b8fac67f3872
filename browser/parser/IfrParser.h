// The IFR parser: one formset's form package into the engine's page,
// control, variable and formset-identity records (see EngineRecords.h),
// appended to the working lists of browser/parser/ParserLists.h.
//
// The form package comes from another driver, so all of it is outside input:
// every opcode's length is checked against the package before it is read; a
// length below 2, a length past the package's end or scopes that do not
// balance end the parse with EFI_VOLUME_CORRUPTED, and the shared scope
// stack is left as the parse found it.
#pragma once

#include "EngineRecords.h"

// Parser state that spans the walk of one package.
extern UINT8 *FormsetConditionOpener;
extern UINT8 FormsetConditionActive;
extern UINT8 FormsetConditionArmed;
extern UINT32 QuestionVariableIndex;
extern UINT8 DefaultCount;
extern UINT8 InconsistentSeen;
extern UINT8 NoSubmitSeen;
extern UINT8 InCheckReparse;
// The page under which the first forms of formsets outside the setup data
// hang; set by the front end.
extern UINT16 ExtraFormsetParentPage;

// Parses the formset's form package into the working lists.
//   EFI_SUCCESS; EFI_UNSUPPORTED when it is not a form package;
//   EFI_ABORTED when the formset's class is refused (the rest is skipped) or
//   it is the driver-health formset outside SendForm (its pages are added);
//   EFI_INVALID_PARAMETER for a FORM_MAP shorter than 22 bytes;
//   EFI_VOLUME_CORRUPTED for a malformed stream; EFI_OUT_OF_RESOURCES.
// A stream whose opcodes leave the package or whose scopes do not balance
// is refused before any record is made; records made before a later
// failure stay.  Sets the formset's parsed byte when the walk completes.
EFI_STATUS ParseFormPackage(FORMSET_INFO *Formset);

// Parses one form from its FORM or FORM_MAP opcode (or, for the nested
// checks of a question, a question's scope contents) into the page being
// built.  Returns the bytes consumed; *Status receives EFI_SUCCESS,
// EFI_VOLUME_CORRUPTED or EFI_OUT_OF_RESOURCES (the form ends there).
UINTN ParseFormBody(EFI_HII_HANDLE HiiHandle, UINT8 *Opcode, UINTN Length, EFI_STATUS *Status);

// Copies a typed IFR value (at most Available bytes at Value) into Out and
// sets *Width to its width: UINT8 1, UINT16 2, UINT32 4, UINT64 8, BOOLEAN 1,
// TIME 3, DATE 4, STRING 2 (a token), OTHER the constant inside the owning
// opcode's nested VALUE (0 when that holds an expression), BUFFER and REF
// the width given, other types 0 (a zero byte).  Out holds at least
// max(8, *Width) bytes.
VOID ReadIfrValue(UINT8 Type, const UINT8 *Value, UINTN Available, UINT16 *Width, UINT8 *Out, const UINT8 *Owner);

// Type 31 for a CHECKBOX whose scope holds the control-extension GUID
// opcode, else 10.  Outside a parse PackageEnd bounds the walk (the end of
// the package the control points into); NULL during a parse.
UINT16 GetCheckboxControlType(const CONTROL_INFO *Control, const UINT8 *PackageEnd = NULL);
