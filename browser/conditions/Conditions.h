// The condition state of a control: what its IFR condition scopes
// (SUPPRESS_IF, DISABLE_IF, GRAY_OUT_IF, INCONSISTENT_IF, NO_SUBMIT_IF) and
// its access level for a restricted login make of it now; the checks that
// refuse a value or a save with a message; the evaluator of the READ and
// WRITE expressions of standard form-map pages; and the helpers that tell
// which question and value a control's condition tests.
#pragma once

#include "EngineRecords.h"
#include "browser/expr/Expression.h"

#define CONDITION_NORMAL 0
#define CONDITION_SUPPRESSED 1
#define CONDITION_GRAYED 3
#define CONDITION_INCONSISTENT 4
#define CONDITION_NO_SUBMIT 5

// Scopes the condition walk follows; deeper nesting is not evaluated.
#define CONDITION_MAX_DEPTH 50

// The engine's own tokens of the check messages' titles.
#define INCONSISTENT_TITLE_TOKEN 83
#define NO_SUBMIT_TITLE_TOKEN 84

UINT8 GetControlCondition(const CONTROL_INFO *Control);
// The state of a temporary record {the control's HII handle, page id and
// question id; Opener as condition opener; Stop as question opcode}.
UINT8 EvaluateConditionAt(const CONTROL_INFO *Control, UINT8 *Opener, UINT8 *Stop);
BOOLEAN ReportInconsistentControl(const PAGE_INFO *Page);
BOOLEAN ReportNoSubmitControl(VOID);
// Evaluates the postfix expression scope that starts at First (a READ,
// WRITE or VALUE opcode) for a standard form-map page.
EFI_STATUS EvaluateQuestionExpression(const UINT8 *First, const CONTROL_INFO *Control, VALUE_CELL *Result);
EFI_STATUS FindVariableByHandleAndId(UINT16 VarStoreId, const CONTROL_INFO *Control, UINT32 *VariableIndex);
// The value the innermost SUPPRESS_IF around Question compares with in its
// first EQ_ID_VAL; 0xFFFF when there is none.
UINT16 GetSuppressIfTestValue(const UINT8 *Opener, const UINT8 *Question);
UINT32 GetConditionTestVariable(const CONTROL_INFO *Control);
const UINT8 *FindSpecialConditionTest(const CONTROL_INFO *Control, UINT32 *VariableIndex, UINT8 **SpecialRecord);
// 0xFFFE when the condition tests no special variable.
UINT16 GetConditionTestValue(const CONTROL_INFO *Control, UINT8 **SpecialRecord);
