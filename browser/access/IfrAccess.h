// Reading a control's IFR opcode: prompt, help and title tokens, numeric
// limits, storage width and offset, and the options of a list.
#pragma once

#include "EngineRecords.h"

// The page an engine routine is working on (read by IfrGetVarOffset).
extern UINT32 CurrentPageIndex;

// Each accessor takes a question or statement opcode; NULL, another opcode or
// an opcode too short for the field gives 0.
UINT16 IfrGetHelpToken(const UINT8 *Opcode);
// 0 when the opcode has no prompt.
UINT16 IfrGetPromptToken(const UINT8 *Opcode);
UINT16 IfrGetTitleToken(const UINT8 *Opcode);
UINT64 IfrGetMinimum(const UINT8 *Opcode);
UINT64 IfrGetMaximum(const UINT8 *Opcode);
UINT64 IfrGetStep(const UINT8 *Opcode);
// Bytes the question's value takes in its varstore (0 for an ORDERED_LIST:
// its callers compute it).
UINT32 IfrGetStorageWidth(const UINT8 *Opcode);
// The question's offset in its varstore (0 for a name/value varstore).
UINT16 IfrGetVarOffset(const UINT8 *Opcode);
// Around a run of IfrGetVarOffset over many controls: Begin indexes the
// name/value varstores of the current variable list, so that no look-up
// scans the list; End drops the index.  Runs may nest.  A list that changed
// meanwhile (another list, another count) is scanned as without an index.
VOID IfrBeginVarOffsetRun(VOID);
VOID IfrEndVarOffsetRun(VOID);

// The options of a ONE_OF, ORDERED_LIST or CHECKBOX as parallel arrays of
// string tokens and values.  A CHECKBOX has the engine's own "Disabled" (13,
// value 0) and "Enabled" (12, value 1) and sets *HiiHandle to the engine's
// package; other questions list their visible options (tokens of the
// formset's package; *HiiHandle is left alone).  The old arrays are freed;
// the caller frees the new ones.  A question flagged CALLBACK sets
// *Interactive to 1 and *QuestionId to its id.
EFI_STATUS GetOptionList(const CONTROL_INFO *Control, EFI_HII_HANDLE *HiiHandle, UINT16 **Tokens, UINT64 **Values,
                         UINTN *Count, UINT8 *Interactive, UINT16 *QuestionId);
// Appends the options of the question's scope that no SUPPRESS_IF inside the
// scope hides; the arrays grow by 10.
EFI_STATUS CollectVisibleOptions(const CONTROL_INFO *Control, UINT16 **Tokens, UINT64 **Values, UINTN *Count,
                                 UINTN *Capacity);
// The IFR value type and width of the first visible option; the outputs are
// left alone when there is none.
VOID GetOptionValueType(const CONTROL_INFO *Control, UINT8 *Type, UINT8 *Width);

// The engine's own tokens of the checkbox options.
#define CHECKBOX_TOKEN_DISABLED 13
#define CHECKBOX_TOKEN_ENABLED 12
#define OPTION_ARRAY_GROWTH 10
