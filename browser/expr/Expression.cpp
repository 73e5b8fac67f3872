// The IFR expression evaluator: its stacks, the opcode loop and the
// question values it reads and writes.
#include "browser/expr/Expression.h"

#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"

EXPRESSION_STACK ExpressionScopeStack;
EXPRESSION_STACK ExpressionValueStack;
UINT8 *CurrentCheckOpener;
UINT8 ConstantTrueSeen;

// The cells below these depths belong to the evaluations that enclose the
// running one (a rule reference evaluates its rule inside another
// expression); a pop never goes below them.
static UINTN mValueFloor;
static UINTN mScopeFloor;
// Nested evaluations running now; a rule that refers to itself ends here.
static UINTN mEvaluationNesting;
#define MAX_EVALUATION_NESTING 8

// ---- Stacks ---------------------------------------------------------------------------

/**
  Makes room for 100 more cells: a new block with the old cells copied; the
  old block is freed.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES with the stack unchanged.
**/
EFI_STATUS GrowExpressionStack(EXPRESSION_STACK *Stack) {
  UINTN Capacity = Stack->Base == NULL ? 0 : (UINTN)(Stack->End - Stack->Base);
  UINTN Depth = ExpressionStackDepth(Stack);
  VALUE_CELL *Cells = (VALUE_CELL *)DxeAllocateZeroPool((Capacity + EXPRESSION_STACK_GROWTH) * sizeof(VALUE_CELL));
  if (Cells == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Stack->Base != NULL) {
    CopyMem(Cells, Stack->Base, Depth * sizeof(VALUE_CELL));
    DxeFreePool(Stack->Base);
  }
  Stack->Base = Cells;
  Stack->Top = Cells + Depth;
  Stack->End = Cells + Capacity + EXPRESSION_STACK_GROWTH;
  return EFI_SUCCESS;
}

static EFI_STATUS PushCell(EXPRESSION_STACK *Stack, const VALUE_CELL *Cell) {
  if (Stack->Top == Stack->End) {
    EFI_STATUS Status = GrowExpressionStack(Stack);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  *Stack->Top++ = *Cell;
  return EFI_SUCCESS;
}

static EFI_STATUS PopCell(EXPRESSION_STACK *Stack, UINTN Floor, VALUE_CELL *Cell) {
  if (ExpressionStackDepth(Stack) <= Floor) {
    return EFI_ACCESS_DENIED;
  }
  *Cell = *--Stack->Top;
  return EFI_SUCCESS;
}

EFI_STATUS PushScopeOpcode(UINT8 Opcode) {
  VALUE_CELL Cell = {};
  Cell.Value[0] = Opcode;
  return PushCell(&ExpressionScopeStack, &Cell);
}

EFI_STATUS PopScopeOpcode(UINT8 *Opcode) {
  VALUE_CELL Cell;
  EFI_STATUS Status = PopCell(&ExpressionScopeStack, mScopeFloor, &Cell);
  if (!EFI_ERROR(Status)) {
    *Opcode = Cell.Value[0];
  }
  return Status;
}

EFI_STATUS PushValue(const VALUE_CELL *Value) { return PushCell(&ExpressionValueStack, Value); }

EFI_STATUS PopValue(VALUE_CELL *Value) { return PopCell(&ExpressionValueStack, mValueFloor, Value); }

VOID UnwindExpressionStack(EXPRESSION_STACK *Stack, UINTN Depth) {
  if (ExpressionStackDepth(Stack) > Depth) {
    Stack->Top = Stack->Base + Depth;
  }
}

VOID ReleaseExpressionStacks(VOID) {
  DxeFreePool(ExpressionScopeStack.Base);
  DxeFreePool(ExpressionValueStack.Base);
  ExpressionScopeStack = {};
  ExpressionValueStack = {};
  mValueFloor = mScopeFloor = 0;
  ExprForgetStrings();
}

// ---- Values ------------------------------------------------------------------------------

static bool IsNumber(const VALUE_CELL *Cell) { return Cell->Type <= EFI_IFR_TYPE_NUM_SIZE_64; }
// Numbers, BOOLEAN, TIME and DATE: the operands of the bitwise and arithmetic
// opcodes.
static bool IsScalar(const VALUE_CELL *Cell) { return Cell->Type <= EFI_IFR_TYPE_DATE; }
static EFI_STRING_ID CellToken(const VALUE_CELL *Cell) { return (EFI_STRING_ID)(Cell->Value[0] | (Cell->Value[1] << 8)); }

static VOID SetUndefined(VALUE_CELL *Cell) { SetCellNumber(Cell, VALUE_TYPE_UNDEFINED, 0); }
static VOID SetBoolean(VALUE_CELL *Cell, bool Value) { SetCellNumber(Cell, EFI_IFR_TYPE_BOOLEAN, Value ? 1 : 0); }

/**
  Compares two values.  Numbers, BOOLEAN, TIME and DATE compare by their
  64-bit values: the wrapped difference read as a signed number.  Strings
  compare equal by token, else character by character as unsigned codes.

  @return EFI_SUCCESS with *Order -1, 0 or 1 (for strings the difference of
          the first differing characters); EFI_INVALID_PARAMETER for an
          undefined value, a string against a number, a token 0, or a
          string that the package does not hold.
**/
EFI_STATUS CompareValues(const VALUE_CELL *A, const VALUE_CELL *B, EFI_HII_HANDLE HiiHandle, INTN *Order) {
  if (A->Type >= VALUE_TYPE_UNDEFINED || B->Type >= VALUE_TYPE_UNDEFINED) {
    return EFI_INVALID_PARAMETER;
  }
  if (A->Type != EFI_IFR_TYPE_STRING && B->Type != EFI_IFR_TYPE_STRING) {
    INT64 Difference = (INT64)(CellNumber(A) - CellNumber(B));
    *Order = Difference > 0 ? 1 : (Difference == 0 ? 0 : -1);
    return EFI_SUCCESS;
  }
  if (A->Type != EFI_IFR_TYPE_STRING || B->Type != EFI_IFR_TYPE_STRING || CellToken(A) == 0 || CellToken(B) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (CellToken(A) == CellToken(B)) {
    *Order = 0;
    return EFI_SUCCESS;
  }
  CHAR16 *First = ExprGetString(HiiHandle, CellToken(A));
  CHAR16 *Second = ExprGetString(HiiHandle, CellToken(B));
  EFI_STATUS Status = EFI_INVALID_PARAMETER;
  if (First != NULL && Second != NULL) {
    UINTN Index = 0;
    while (First[Index] != 0 && First[Index] == Second[Index]) {
      Index++;
    }
    *Order = (INTN)(UINT16)First[Index] - (INTN)(UINT16)Second[Index];
    Status = EFI_SUCCESS;
  }
  DxeFreePool(First);
  DxeFreePool(Second);
  return Status;
}

// ---- Question values ---------------------------------------------------------------------------

static bool IsCheckRecord(const CONTROL_INFO *Control) {
  return Control->ControlType == CONTROL_TYPE_INCONSISTENT || Control->ControlType == CONTROL_TYPE_NO_SUBMIT;
}

/**
  The control that carries a question: the first of the page, in page order,
  with that question id (with CheckRule, a check record, and any control
  while a check is evaluated, must also have the running check as its
  opener); else the first with that question id on any page of the same
  formset.

  @return the control, or NULL; *Page receives the page it was found on.
**/
static CONTROL_INFO *FindQuestionControl(UINT16 QuestionId, PAGE_INFO *Page, bool CheckRule, PAGE_INFO **Found) {
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control->QuestionId != QuestionId) {
      continue;
    }
    if (CheckRule && (IsCheckRecord(Control) || CurrentCheckOpener != NULL) &&
        Control->ConditionOpener != CurrentCheckOpener) {
      continue;
    }
    *Found = Page;
    return Control;
  }
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Other = TablePage(PageId);
    if (Other == NULL || Other->HiiHandle != Page->HiiHandle) {
      continue;
    }
    for (UINT32 Index = 0; Index < Other->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Other, Index);
      if (Control->QuestionId == QuestionId) {
        *Found = Other;
        return Control;
      }
    }
  }
  return NULL;
}

// TRUE when the scope of a check's opener holds a THIS opcode.
static bool CheckUsesThis(const UINT8 *Opener) {
  if (Opener == NULL || !IfrHasScope(Opener)) {
    return false;
  }
  UINTN Depth = 1;
  const UINT8 *Opcode = Opener + IfrLength(Opener);
  while (Depth > 0 && IfrLength(Opcode) >= IFR_HEADER_SIZE) {
    if (Opcode[0] == EFI_IFR_THIS_OP) {
      return true;
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
    Opcode += IfrLength(Opcode);
  }
  return false;
}

// Up to 8 bytes of a question control's value at its varstore offset into
// the first value bytes of *Cell.
static EFI_STATUS ReadQuestionBytes(const CONTROL_INFO *Control, VALUE_CELL *Cell) {
  UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
  if (Width > 8) {
    Width = 8;
  }
  if (Width == 0) {
    return EFI_SUCCESS;
  }
  UINT8 Bytes[8] = {};
  EFI_STATUS Status = GetVariableValue(Control->VariableIndex,
                                       IfrRead16(Control->QuestionOpcode + IFR_QUESTION_VARSTORE_INFO), Width, Bytes,
                                       FALSE);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CopyMem(Cell->Value, Bytes, 8);
  return EFI_SUCCESS;
}

/**
  Reads the value a check record's THIS stands for: the question the check
  belongs to, the nearest control before the record on its page that is not
  itself a check.  A STRING question yields its text as a new string of the
  formset; any other question its own value.
**/
static EFI_STATUS GetCheckQuestionValue(PAGE_INFO *Page, CONTROL_INFO *Check, VALUE_CELL *Cell) {
  CONTROL_INFO *Question = NULL;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control == Check) {
      break;
    }
    if (!IsCheckRecord(Control)) {
      Question = Control;
    }
  }
  if (Question == NULL || Question->QuestionOpcode == NULL) {
    return EFI_SUCCESS;
  }
  if (Question->QuestionOpcode[0] != EFI_IFR_STRING_OP) {
    // That control itself: a look-up by its id could find the check again.
    return ReadQuestionBytes(Question, Cell);
  }
  UINT32 Width = IfrGetStorageWidth(Question->QuestionOpcode);
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(Width + sizeof(CHAR16));
  if (Text == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  if (Width != 0) {
    Status = GetVariableValue(Question->VariableIndex, IfrRead16(Question->QuestionOpcode + IFR_QUESTION_VARSTORE_INFO),
                              Width, Text, FALSE);
  }
  if (!EFI_ERROR(Status)) {
    if (Text[0] == 0) {
      Status = EFI_NOT_STARTED;
    } else {
      EFI_STRING_ID Token = ExprNewString(Page->HiiHandle, Text);
      SetCellNumber(Cell, EFI_IFR_TYPE_STRING, Token);
    }
  }
  DxeFreePool(Text);
  return Status;
}

/**
  The value of a question as the variable cache holds it: up to 8 bytes at
  the question's varstore offset, written into the first value bytes of
  *Cell (its type stays as the caller preset it).

  @param QuestionId  the question.
  @param PageIndex   the page of the expression; other pages of the same
                     formset are searched when it has no such question.
  @param Cell        receives the value; unchanged when no control carries
                     the question.
  @return EFI_SUCCESS; EFI_NOT_FOUND for a page without a formset;
          EFI_NOT_STARTED for an empty text under a check's THIS; the
          cache's status.
**/
EFI_STATUS GetQuestionValue(UINT16 QuestionId, UINT16 PageIndex, VALUE_CELL *Cell) {
  PAGE_INFO *Page = TablePage(PageIndex);
  if (Page == NULL || Page->HiiHandle == NULL) {
    return EFI_NOT_FOUND;
  }
  PAGE_INFO *Found = NULL;
  CONTROL_INFO *Control = FindQuestionControl(QuestionId, Page, true, &Found);
  if (Control == NULL) {
    return EFI_SUCCESS;
  }
  if (Control->QuestionOpcode != NULL) {
    return ReadQuestionBytes(Control, Cell);
  }
  if (IsCheckRecord(Control) && CheckUsesThis(Control->ConditionOpener)) {
    return GetCheckQuestionValue(Found, Control, Cell);
  }
  return EFI_SUCCESS;
}

/**
  Writes up to 8 bytes of a value at the question's varstore offset.  The
  question is found as GetQuestionValue finds it, without the check rule.

  @return EFI_SUCCESS (also when no control carries the question);
          EFI_NOT_FOUND for a page without a formset; the cache's status.
**/
EFI_STATUS SetQuestionValue(UINT16 QuestionId, UINT16 PageIndex, const VALUE_CELL *Cell) {
  PAGE_INFO *Page = TablePage(PageIndex);
  if (Page == NULL || Page->HiiHandle == NULL) {
    return EFI_NOT_FOUND;
  }
  PAGE_INFO *Found = NULL;
  CONTROL_INFO *Control = FindQuestionControl(QuestionId, Page, false, &Found);
  if (Control == NULL || Control->QuestionOpcode == NULL) {
    return EFI_SUCCESS;
  }
  UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
  if (Width > 8) {
    Width = 8;
  }
  if (Width == 0) {
    return EFI_SUCCESS;
  }
  return SetVariableValue(Control->VariableIndex, IfrRead16(Control->QuestionOpcode + IFR_QUESTION_VARSTORE_INFO),
                          Width, Cell->Value);
}

EFI_STATUS FindPageByFormsetGuid(const EFI_GUID *Guid, UINT16 *PageId) {
  for (UINTN Index = 0; Index < TablePageCount(); Index++) {
    PAGE_INFO *Page = TablePage(Index);
    PAGE_ID_INFO *Identity = Page == NULL ? NULL : TablePageIdInfo(Page->PageIdIndex);
    if (Identity != NULL && CompareGuid(&Identity->FormsetGuid, Guid)) {
      *PageId = (UINT16)Index;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

/**
  The page a QUESTION_REF3 reads its question on: the first page of the
  formset it names by GUID; else the one formset whose driver's device path
  reads as the text its device-path token names; else the current page.

  @return EFI_SUCCESS with *PageId; EFI_NOT_FOUND when the device-path token
          has no text or names more than one formset (the result stays
          undefined).
**/
static EFI_STATUS QuestionRef3Page(const CONTROL_INFO *Control, const UINT8 *Opcode, UINT16 *PageId) {
  *PageId = Control->PageId;
  UINT8 Length = IfrLength(Opcode);
  static const EFI_GUID Zero = {};
  if (Length >= 20 && !CompareGuid((const EFI_GUID *)(Opcode + 4), &Zero)) {
    UINT16 Found;
    if (!EFI_ERROR(FindPageByFormsetGuid((const EFI_GUID *)(Opcode + 4), &Found))) {
      *PageId = Found;
      return EFI_SUCCESS;
    }
  }
  EFI_STRING_ID Token = Length >= 4 ? IfrRead16(Opcode + 2) : 0;
  if (Token == 0) {
    return EFI_SUCCESS;
  }
  CHAR16 *Wanted = ExprGetString(Control->HiiHandle, Token);
  if (Wanted == NULL) {
    return EFI_NOT_FOUND;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  EFI_HII_HANDLE Match = NULL;
  for (UINTN Index = 0; Index < TablePageCount() && !EFI_ERROR(Status); Index++) {
    PAGE_INFO *Page = TablePage(Index);
    if (Page == NULL || Page->HiiHandle == NULL || Page->HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    if (Match == Page->HiiHandle) {
      continue;  // a formset counts once, whatever its number of forms
    }
    EFI_DEVICE_PATH_PROTOCOL *Path;
    CHAR16 *Text = NULL;
    if (EFI_ERROR(GetDriverDevicePath(Page->HiiHandle, &Path)) || EFI_ERROR(DevicePathToText(Path, &Text))) {
      continue;
    }
    if (StrCmp(Text, Wanted) == 0) {
      if (Match != NULL) {
        Status = EFI_NOT_FOUND;
      } else {
        Match = Page->HiiHandle;
        *PageId = (UINT16)Index;
      }
    }
    DxeFreePool(Text);
  }
  DxeFreePool(Wanted);
  if (EFI_ERROR(Status)) {
    *PageId = Control->PageId;
  }
  return Status;
}

// ---- Scope lengths ----------------------------------------------------------------------------------

static bool IsConditionOpener(UINT8 Opcode) {
  return Opcode == EFI_IFR_SUPPRESS_IF_OP || Opcode == EFI_IFR_NO_SUBMIT_IF_OP ||
         Opcode == EFI_IFR_INCONSISTENT_IF_OP || Opcode == EFI_IFR_GRAY_OUT_IF_OP || Opcode == EFI_IFR_DISABLE_IF_OP;
}

UINT64 GetConditionScopeLength(const UINT8 *Opener) {
  if (Opener == NULL || !IsConditionOpener(Opener[0]) || IfrLength(Opener) < IFR_HEADER_SIZE) {
    return 0;
  }
  UINT64 Length = IfrLength(Opener);
  INTN Depth = 0;
  do {
    const UINT8 *Opcode = Opener + Length;
    if (IfrLength(Opcode) < IFR_HEADER_SIZE) {
      break;  // a malformed stream ends the count
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      if (Depth == 0) {
        break;  // the opener's own END: its scope holds no operand
      }
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
    Length += IfrLength(Opcode);
  } while (Depth > 0);
  return Length;
}

// ---- The opcode loop --------------------------------------------------------------------------------

// The payload an opcode needs, in bytes from its start.
static UINTN MinimumLength(const UINT8 *Opcode) {
  switch (Opcode[0]) {
    case EFI_IFR_EQ_ID_VAL_OP:
    case EFI_IFR_EQ_ID_ID_OP:
    case EFI_IFR_EQ_ID_VAL_LIST_OP:
      return 6;
    case EFI_IFR_UINT8_OP:
    case EFI_IFR_RULE_REF_OP:
    case EFI_IFR_TO_STRING_OP:
    case EFI_IFR_FIND_OP:
    case EFI_IFR_SPAN_OP:
      return 3;
    case EFI_IFR_UINT16_OP:
    case EFI_IFR_QUESTION_REF1_OP:
    case EFI_IFR_STRING_REF1_OP:
      return 4;
    case EFI_IFR_UINT32_OP:
      return 6;
    case EFI_IFR_UINT64_OP:
      return 10;
    default:
      return IFR_HEADER_SIZE;
  }
}

static EFI_STATUS PopTwo(VALUE_CELL *Right, VALUE_CELL *Left) {
  EFI_STATUS Status = PopValue(Right);
  return EFI_ERROR(Status) ? Status : PopValue(Left);
}

static EFI_STATUS EvaluateAt(const CONTROL_INFO *Control, const UINT8 *Opener, bool RuleOpener, VALUE_CELL *Result,
                             UINT64 *Consumed, BOOLEAN *ClosedScope = NULL);

// RULE_REF: the rule record of the control's page with that rule id,
// evaluated inside this evaluation; a page without the rule gives undefined.
static EFI_STATUS EvaluateRuleRef(const CONTROL_INFO *Control, UINT8 RuleId, VALUE_CELL *Result) {
  SetUndefined(Result);
  PAGE_INFO *Page = TablePage(Control->PageId);
  if (Page == NULL) {
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Rule = TablePageControl(Page, Index);
    if (Rule->ControlType == CONTROL_TYPE_RULE && Rule->QuestionId == RuleId && Rule->QuestionOpcode != NULL) {
      UINT64 Length;
      return EvaluateAt(Rule, Rule->QuestionOpcode, true, Result, &Length);
    }
  }
  return EFI_SUCCESS;
}

static EFI_STATUS ReadQuestionOperand(const CONTROL_INFO *Control, UINT16 PageId, VALUE_CELL *Result) {
  VALUE_CELL Index;
  EFI_STATUS Status = PopValue(&Index);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (!IsNumber(&Index) || CellNumber(&Index) > 0xFFFF) {
    return EFI_NOT_FOUND;
  }
  SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, 0);
  return GetQuestionValue((UINT16)CellNumber(&Index), PageId, Result);
}

/**
  Runs one opcode of an expression.  *Executed is cleared for an opcode that
  is not an expression opcode (the caller then closes a scope).  The value
  an opcode produces is pushed.
**/
static EFI_STATUS ExecuteOpcode(const CONTROL_INFO *Control, const UINT8 *Opcode, bool *Executed) {
  *Executed = true;
  VALUE_CELL R = {};
  VALUE_CELL A = {};
  VALUE_CELL B = {};
  R.Type = EFI_IFR_TYPE_BOOLEAN;
  A.Type = EFI_IFR_TYPE_NUM_SIZE_64;
  EFI_HII_HANDLE Handle = Control->HiiHandle;
  EFI_STATUS Status = EFI_SUCCESS;
  INTN Order = 0;
  UINT8 Length = IfrLength(Opcode);
  if (Length < MinimumLength(Opcode)) {
    return EFI_VOLUME_CORRUPTED;
  }
  switch (Opcode[0]) {
    case EFI_IFR_EQ_ID_VAL_OP:
      Status = GetQuestionValue(IfrRead16(Opcode + 2), Control->PageId, &A);
      if (!EFI_ERROR(Status) && A.Type == EFI_IFR_TYPE_STRING) {
        Status = EFI_INVALID_PARAMETER;
      }
      if (!EFI_ERROR(Status)) {
        SetCellNumber(&B, EFI_IFR_TYPE_NUM_SIZE_64, IfrRead16(Opcode + 4));
        Status = CompareValues(&A, &B, NULL, &Order);
        SetBoolean(&R, Order == 0);
      }
      break;
    case EFI_IFR_EQ_ID_ID_OP:
      Status = GetQuestionValue(IfrRead16(Opcode + 2), Control->PageId, &A);
      if (!EFI_ERROR(Status)) {
        Status = GetQuestionValue(IfrRead16(Opcode + 4), Control->PageId, &B);
      }
      if (!EFI_ERROR(Status)) {
        Status = CompareValues(&A, &B, Handle, &Order);
        SetBoolean(&R, Order == 0);
      }
      break;
    case EFI_IFR_EQ_ID_VAL_LIST_OP: {
      UINT16 Count = IfrRead16(Opcode + 4);
      if (Length < 6 + 2 * (UINTN)Count) {
        return EFI_VOLUME_CORRUPTED;
      }
      Status = GetQuestionValue(IfrRead16(Opcode + 2), Control->PageId, &A);
      bool Listed = false;
      for (UINT16 Index = 0; Index < Count && !Listed; Index++) {
        Listed = (UINT16)CellNumber(&A) == IfrRead16(Opcode + 6 + 2 * Index);
      }
      SetBoolean(&R, Listed);
      break;
    }
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
      Status = PopTwo(&A, &B);
      if (!EFI_ERROR(Status)) {
        if (A.Type != EFI_IFR_TYPE_BOOLEAN || B.Type != EFI_IFR_TYPE_BOOLEAN) {
          return EFI_INVALID_PARAMETER;
        }
        SetBoolean(&R, Opcode[0] == EFI_IFR_AND_OP ? (A.Value[0] && B.Value[0]) : (A.Value[0] || B.Value[0]));
      }
      break;
    case EFI_IFR_NOT_OP:
      Status = PopValue(&A);
      if (!EFI_ERROR(Status)) {
        if (A.Type != EFI_IFR_TYPE_BOOLEAN) {
          return EFI_INVALID_PARAMETER;
        }
        SetBoolean(&R, A.Value[0] == 0);
      }
      break;
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
      Status = ExprChangeCase(Handle, Opcode[0] == EFI_IFR_TO_UPPER_OP, &R);
      break;
    case EFI_IFR_VERSION_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_16, 0x0231);
      break;
    case EFI_IFR_MATCH_OP:
      Status = ExprMatch(Handle, &R);
      break;
    case EFI_IFR_EQUAL_OP:
    case EFI_IFR_NOT_EQUAL_OP:
    case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP:
    case EFI_IFR_LESS_THAN_OP:
    case EFI_IFR_LESS_EQUAL_OP:
      Status = PopValue(&B);
      if (!EFI_ERROR(Status) && B.Type > EFI_IFR_TYPE_BOOLEAN && B.Type != EFI_IFR_TYPE_STRING) {
        return EFI_INVALID_PARAMETER;
      }
      if (!EFI_ERROR(Status)) {
        Status = PopValue(&A);
      }
      if (!EFI_ERROR(Status)) {
        Status = CompareValues(&A, &B, Handle, &Order);
      }
      if (!EFI_ERROR(Status)) {
        bool Holds = false;
        switch (Opcode[0]) {
          case EFI_IFR_EQUAL_OP: Holds = Order == 0; break;
          case EFI_IFR_NOT_EQUAL_OP: Holds = Order != 0; break;
          case EFI_IFR_GREATER_THAN_OP: Holds = Order > 0; break;
          case EFI_IFR_GREATER_EQUAL_OP: Holds = Order >= 0; break;
          case EFI_IFR_LESS_THAN_OP: Holds = Order < 0; break;
          default: Holds = Order <= 0; break;
        }
        SetBoolean(&R, Holds);
      }
      break;
    case EFI_IFR_BITWISE_NOT_OP:
      Status = PopValue(&A);
      if (!EFI_ERROR(Status)) {
        if (!IsScalar(&A)) {
          return EFI_INVALID_PARAMETER;
        }
        SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_64, ~CellNumber(&A));
      }
      break;
    case EFI_IFR_BITWISE_AND_OP:
    case EFI_IFR_BITWISE_OR_OP:
    case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP:
    case EFI_IFR_ADD_OP:
    case EFI_IFR_SUBTRACT_OP:
    case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP: {
      Status = PopTwo(&B, &A);  // right operand first
      if (EFI_ERROR(Status)) {
        break;
      }
      if (!IsScalar(&A) || !IsScalar(&B)) {
        return EFI_INVALID_PARAMETER;
      }
      UINT64 Left = CellNumber(&A);
      UINT64 Right = CellNumber(&B);
      UINT64 Low = Right & 0xFFFFFFFFULL;
      UINT64 Value = 0;
      switch (Opcode[0]) {
        case EFI_IFR_BITWISE_AND_OP: Value = Left & Right; break;
        case EFI_IFR_BITWISE_OR_OP: Value = Left | Right; break;
        case EFI_IFR_SHIFT_LEFT_OP: Value = Left << (Right % 64); break;
        case EFI_IFR_SHIFT_RIGHT_OP: Value = Left >> (Right % 64); break;
        case EFI_IFR_ADD_OP: Value = Left + Right; break;
        case EFI_IFR_SUBTRACT_OP: Value = Left - Right; break;
        case EFI_IFR_MULTIPLY_OP: Value = Left * Low; break;
        default:
          if (Low == 0) {
            // Division by zero has no value.
            SetUndefined(&R);
            return PushValue(&R);
          }
          Value = Opcode[0] == EFI_IFR_DIVIDE_OP ? Left / Low : Left % Low;
          break;
      }
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_64, Value);
      break;
    }
    case EFI_IFR_RULE_REF_OP:
      Status = EvaluateRuleRef(Control, Opcode[2], &R);
      break;
    case EFI_IFR_QUESTION_REF1_OP:
      Status = GetQuestionValue(IfrRead16(Opcode + 2), Control->PageId, &A);
      R = A;
      break;
    case EFI_IFR_QUESTION_REF2_OP:
      Status = ReadQuestionOperand(Control, Control->PageId, &R);
      break;
    case EFI_IFR_QUESTION_REF3_OP: {
      UINT16 PageId;
      Status = QuestionRef3Page(Control, Opcode, &PageId);
      if (!EFI_ERROR(Status)) {
        Status = ReadQuestionOperand(Control, PageId, &R);
      }
      break;
    }
    case EFI_IFR_UINT8_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_8, Opcode[2]);
      break;
    case EFI_IFR_UINT16_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_16, IfrRead16(Opcode + 2));
      break;
    case EFI_IFR_UINT32_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_32, IfrRead32(Opcode + 2));
      break;
    case EFI_IFR_UINT64_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_64, IfrRead64(Opcode + 2));
      break;
    case EFI_IFR_TRUE_OP:
      ConstantTrueSeen = 1;
      SetBoolean(&R, true);
      break;
    case EFI_IFR_FALSE_OP:
      SetBoolean(&R, false);
      break;
    case EFI_IFR_TO_UINT_OP:
      Status = ExprToUint(Handle, &R);
      break;
    case EFI_IFR_TO_STRING_OP:
      Status = ExprToString(Handle, Opcode[2], &R);
      break;
    case EFI_IFR_TO_BOOLEAN_OP:
      Status = ExprToBoolean(Handle, &R);
      break;
    case EFI_IFR_MID_OP:
      Status = ExprMid(Handle, &R);
      break;
    case EFI_IFR_FIND_OP:
      Status = ExprFind(Handle, Opcode[2], &R);
      break;
    case EFI_IFR_TOKEN_OP:
      Status = ExprToken(Handle, &R);
      break;
    case EFI_IFR_STRING_REF1_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_STRING, IfrRead16(Opcode + 2));
      break;
    case EFI_IFR_STRING_REF2_OP: {
      Status = PopValue(&A);
      if (EFI_ERROR(Status)) {
        break;
      }
      if (!IsNumber(&A) || CellNumber(&A) > 0xFFFF) {
        return EFI_NOT_FOUND;
      }
      EFI_STRING_ID Token = (EFI_STRING_ID)CellNumber(&A);
      CHAR16 *Text = ExprGetString(Handle, Token);
      if (Text == NULL) {
        Token = ExprNewString(Handle, u"");
      }
      DxeFreePool(Text);
      SetCellNumber(&R, EFI_IFR_TYPE_STRING, Token);
      break;
    }
    case EFI_IFR_CONDITIONAL_OP: {
      VALUE_CELL Condition;
      Status = PopTwo(&A, &B);  // A first popped, B second
      if (!EFI_ERROR(Status)) {
        Status = PopValue(&Condition);
      }
      if (!EFI_ERROR(Status)) {
        if (Condition.Type != EFI_IFR_TYPE_BOOLEAN) {
          return EFI_INVALID_PARAMETER;
        }
        R = Condition.Value[0] ? A : B;
      }
      break;
    }
    case EFI_IFR_ZERO_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_8, 0);
      break;
    case EFI_IFR_ONE_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_8, 1);
      break;
    case EFI_IFR_ONES_OP:
      SetCellNumber(&R, EFI_IFR_TYPE_NUM_SIZE_64, ~0ULL);
      break;
    case EFI_IFR_UNDEFINED_OP:
      SetUndefined(&R);
      break;
    case EFI_IFR_LENGTH_OP:
      Status = ExprLength(Handle, &R);
      break;
    case EFI_IFR_DUP_OP:
      Status = PopValue(&A);
      if (!EFI_ERROR(Status)) {
        Status = PushValue(&A);
      }
      R = A;
      break;
    case EFI_IFR_THIS_OP:
      Status = GetQuestionValue(Control->QuestionId, Control->PageId, &A);
      R = A;
      break;
    case EFI_IFR_SPAN_OP:
      Status = ExprSpan(Handle, Opcode[2], &R);
      break;
    case EFI_IFR_CATENATE_OP:
      Status = ExprCatenate(Handle, &R);
      break;
    default:
      *Executed = false;
      return EFI_SUCCESS;
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return PushValue(&R);
}

static bool IsAcceptedOpener(UINT8 Opcode, bool RuleOpener) {
  return IsConditionOpener(Opcode) || Opcode == EFI_IFR_VALUE_OP || (RuleOpener && Opcode == EFI_IFR_RULE_OP);
}

/**
  The evaluation proper.  Each evaluation keeps its own floors on both
  stacks, so that a rule evaluated inside another expression leaves the
  enclosing operands alone, and leaves both stacks as it found them.
**/
static EFI_STATUS EvaluateAt(const CONTROL_INFO *Control, const UINT8 *Opener, bool RuleOpener, VALUE_CELL *Result,
                             UINT64 *Consumed, BOOLEAN *ClosedScope) {
  SetUndefined(Result);
  *Consumed = 0;
  if (ClosedScope != NULL) {
    *ClosedScope = FALSE;
  }
  if (Opener == NULL || !IsAcceptedOpener(Opener[0], RuleOpener)) {
    CurrentCheckOpener = NULL;
    return EFI_SUCCESS;
  }
  if (mEvaluationNesting >= MAX_EVALUATION_NESTING) {
    CurrentCheckOpener = NULL;
    return EFI_ABORTED;
  }
  UINTN SavedValueFloor = mValueFloor;
  UINTN SavedScopeFloor = mScopeFloor;
  mValueFloor = ExpressionStackDepth(&ExpressionValueStack);
  mScopeFloor = ExpressionStackDepth(&ExpressionScopeStack);
  mEvaluationNesting++;

  UINT64 Position = IfrLength(Opener);
  EFI_STATUS Status = PushScopeOpcode(Opener[0]);
  if (!EFI_ERROR(Status) && (Opener[0] == EFI_IFR_INCONSISTENT_IF_OP || Opener[0] == EFI_IFR_NO_SUBMIT_IF_OP)) {
    CurrentCheckOpener = (UINT8 *)Opener;
  }
  if (!EFI_ERROR(Status) && Position < (UINT64)(Opener[0] == EFI_IFR_RULE_OP ? 3 : IFR_HEADER_SIZE)) {
    Status = EFI_VOLUME_CORRUPTED;
  }
  while (!EFI_ERROR(Status)) {
    if (ExpressionStackDepth(&ExpressionScopeStack) <= mScopeFloor) {
      // The opener's scope is closed: the expression is over.  Only an opener
      // that opened a scope owns the END that follows; that of an opener
      // without one closes an enclosing scope.
      if (Opener[Position] == EFI_IFR_END_OP && IfrHasScope(Opener)) {
        Position += IfrLength(Opener + Position);
        if (ClosedScope != NULL) {
          *ClosedScope = TRUE;
        }
      }
      VALUE_CELL Value;
      VALUE_CELL Extra;
      Status = PopValue(&Value);
      if (!EFI_ERROR(Status)) {
        if (!EFI_ERROR(PopValue(&Extra))) {
          Status = EFI_INVALID_PARAMETER;
        } else {
          *Result = Value;
        }
      }
      break;
    }
    const UINT8 *Opcode = Opener + Position;
    if (IfrLength(Opcode) < IFR_HEADER_SIZE) {
      Status = EFI_VOLUME_CORRUPTED;
      break;
    }
    bool Executed;
    Status = ExecuteOpcode(Control, Opcode, &Executed);
    if (EFI_ERROR(Status)) {
      break;
    }
    if (!Executed) {
      UINT8 Closed;
      PopScopeOpcode(&Closed);
      continue;
    }
    Position += IfrLength(Opcode);
  }

  UnwindExpressionStack(&ExpressionValueStack, mValueFloor);
  UnwindExpressionStack(&ExpressionScopeStack, mScopeFloor);
  mValueFloor = SavedValueFloor;
  mScopeFloor = SavedScopeFloor;
  mEvaluationNesting--;
  if (mEvaluationNesting == 0) {
    ExprReleaseStrings();
  }
  *Consumed = Position;
  CurrentCheckOpener = NULL;
  return Status;
}

/**
  Evaluates the expression owned by the record's condition opener
  (SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF, INCONSISTENT_IF, NO_SUBMIT_IF or
  VALUE).

  @param Control   the record (HII handle, question id, page id, opener).
  @param Result    receives the value; undefined unless the evaluation
                   succeeds.
  @param Consumed  receives the bytes from the opener to the end of the
                   expression, the closing END included when there is one;
                   the failing opcode's offset after an error; 0 for an
                   opener that owns no expression.
  @return EFI_SUCCESS; EFI_ACCESS_DENIED for a missing operand;
          EFI_INVALID_PARAMETER for more than one value left or a type
          error of a logical, comparison or arithmetic opcode;
          EFI_UNSUPPORTED for a type error of a string opcode;
          EFI_NOT_FOUND for a missing string or question number;
          EFI_VOLUME_CORRUPTED for an opcode shorter than its payload;
          EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS EvaluateExpression(const CONTROL_INFO *Control, VALUE_CELL *Result, UINT64 *Consumed) {
  return EvaluateAt(Control, Control->ConditionOpener, false, Result, Consumed);
}

EFI_STATUS EvaluateExpressionEx(const CONTROL_INFO *Control, VALUE_CELL *Result, UINT64 *Consumed,
                                BOOLEAN *ClosedScope) {
  return EvaluateAt(Control, Control->ConditionOpener, false, Result, Consumed, ClosedScope);
}
