// The IFR expression evaluator: the expressions under SUPPRESS_IF,
// GRAY_OUT_IF, DISABLE_IF, INCONSISTENT_IF, NO_SUBMIT_IF and VALUE, the
// value and scope stacks it shares with the parser, question values read
// from and written to the variable cache, and the string operations.
#pragma once

#include "EngineRecords.h"
#include "uefi/HiiIfr.h"

#pragma pack(push, 1)
// One value: the IFR value type (EFI_IFR_TYPE_OTHER = undefined) and the
// 22 bytes of the IFR value union.  Numbers, TIME and DATE use the first 8
// bytes as one zero-extended 64-bit number; BOOLEAN the first byte; STRING a
// u16 token (0xFFFF never names a string).
struct VALUE_CELL {
  UINT8 Type;
  UINT8 Value[22];
};
#pragma pack(pop)
static_assert(sizeof(VALUE_CELL) == 23, "value cell layout");

#define VALUE_TYPE_UNDEFINED EFI_IFR_TYPE_OTHER

inline UINT64 CellNumber(const VALUE_CELL *Cell) {
  UINT64 Value = 0;
  for (UINTN Index = 0; Index < 8; Index++) {
    Value |= (UINT64)Cell->Value[Index] << (8 * Index);
  }
  return Value;
}
inline VOID SetCellNumber(VALUE_CELL *Cell, UINT8 Type, UINT64 Value) {
  Cell->Type = Type;
  for (UINTN Index = 0; Index < sizeof(Cell->Value); Index++) {
    Cell->Value[Index] = Index < 8 ? (UINT8)(Value >> (8 * Index)) : 0;
  }
}

// A growable stack of cells: {base, end, top} pointers into one pool block.
// Stacks grow by 100 cells, never shrink and live as long as the driver.
struct EXPRESSION_STACK {
  VALUE_CELL *Base;
  VALUE_CELL *End;
  VALUE_CELL *Top;
};
#define EXPRESSION_STACK_GROWTH 100

// Scope opcodes of the parser's walks and of the evaluator.
extern EXPRESSION_STACK ExpressionScopeStack;
// Operands and results.
extern EXPRESSION_STACK ExpressionValueStack;
// The INCONSISTENT_IF or NO_SUBMIT_IF being evaluated; NULL otherwise.
extern UINT8 *CurrentCheckOpener;
// Set whenever a TRUE opcode runs; the evaluator never clears it.
extern UINT8 ConstantTrueSeen;

EFI_STATUS GrowExpressionStack(EXPRESSION_STACK *Stack);
EFI_STATUS PushScopeOpcode(UINT8 Opcode);
EFI_STATUS PopScopeOpcode(UINT8 *Opcode);
EFI_STATUS PushValue(const VALUE_CELL *Value);
EFI_STATUS PopValue(VALUE_CELL *Value);
// The number of cells a stack holds now.
inline UINTN ExpressionStackDepth(const EXPRESSION_STACK *Stack) {
  return Stack->Base == NULL ? 0 : (UINTN)(Stack->Top - Stack->Base);
}
// Pops a stack back to Depth cells (the unwinding of an interrupted walk).
VOID UnwindExpressionStack(EXPRESSION_STACK *Stack, UINTN Depth);
// Frees both stacks (the driver's end, and a test's tear-down).
VOID ReleaseExpressionStacks(VOID);

// Evaluates the expression that the record's condition opener owns.  The
// record is a CONTROL_INFO or a copy of its head: its HII handle, question
// id, page id and condition opener are read.  Result receives the value
// (type undefined at entry); Consumed the bytes from the opener to the end
// of the expression (its END included when it ends with one), the offset of
// the failing opcode after an error, 0 for an opener that owns no
// expression (then the status is EFI_SUCCESS with the result undefined).
EFI_STATUS EvaluateExpression(const CONTROL_INFO *Control, VALUE_CELL *Result, UINT64 *Consumed);
// The same; *ClosedScope tells whether the consumed bytes include the END
// that closes the opener's scope (an opener whose scope holds only its
// expression).
EFI_STATUS EvaluateExpressionEx(const CONTROL_INFO *Control, VALUE_CELL *Result, UINT64 *Consumed,
                                BOOLEAN *ClosedScope);

// Compares two values; *Order receives -1, 0 or 1 (numbers by the wrapped
// 64-bit difference read as signed; strings by their texts).
// EFI_INVALID_PARAMETER for undefined values, a number against a string, a
// string token 0 or a string missing from the package.
EFI_STATUS CompareValues(const VALUE_CELL *A, const VALUE_CELL *B, EFI_HII_HANDLE HiiHandle, INTN *Order);

// The value of a question on a page (or on another page of the same formset).
// Writes the value bytes into *Cell, whose type the caller presets; leaves
// the cell as it is when no control carries the question.
EFI_STATUS GetQuestionValue(UINT16 QuestionId, UINT16 PageIndex, VALUE_CELL *Cell);
// Writes a value into the question's place in the variable cache.
EFI_STATUS SetQuestionValue(UINT16 QuestionId, UINT16 PageIndex, const VALUE_CELL *Cell);

// The first page whose formset identity has that GUID.
EFI_STATUS FindPageByFormsetGuid(const EFI_GUID *Guid, UINT16 *PageId);

// The bytes GetControlCondition skips when an evaluation fails: the opener
// and its first operand with that operand's scope.  0 for an opcode that is
// not a condition opener.
UINT64 GetConditionScopeLength(const UINT8 *Opener);

// ---- String operations (operands on the value stack) --------------------------------
EFI_STATUS ExprToString(EFI_HII_HANDLE HiiHandle, UINT8 Format, VALUE_CELL *Result);
EFI_STATUS ExprToUint(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprCatenate(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprMatch(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprFind(EFI_HII_HANDLE HiiHandle, UINT8 Format, VALUE_CELL *Result);
EFI_STATUS ExprMid(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprToken(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprSpan(EFI_HII_HANDLE HiiHandle, UINT8 Flags, VALUE_CELL *Result);
// TO_LOWER and TO_UPPER through Unicode collation.
EFI_STATUS ExprChangeCase(EFI_HII_HANDLE HiiHandle, BOOLEAN Upper, VALUE_CELL *Result);
EFI_STATUS ExprToBoolean(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);
EFI_STATUS ExprLength(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result);

// ---- Strings made by evaluations ----------------------------------------------------------
// The text of a string token of a package, a new pool string, or NULL.
CHAR16 *ExprGetString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token);
// A token holding Text in every language of the package.  Tokens made during
// an evaluation are reused by later evaluations, so that a package does not
// grow each time a page is drawn.  0xFFFF when no token could be made.
EFI_STRING_ID ExprNewString(EFI_HII_HANDLE HiiHandle, const CHAR16 *Text);
// Marks the tokens of ended evaluations as free for reuse.
VOID ExprReleaseStrings(VOID);
// Forgets every scratch token (the tables were rebuilt).
VOID ExprForgetStrings(VOID);
