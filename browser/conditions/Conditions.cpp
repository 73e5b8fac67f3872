// Control conditions.
#include "browser/conditions/Conditions.h"

#include "browser/access/IfrAccess.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "protocol/PostMessage.h"

#define NO_TEST_VALUE 0xFFFF
#define NO_SPECIAL_TEST_VALUE 0xFFFE
#define NO_ERROR_TEXT 0xFFFF
#define MESSAGE_BOX_OK 1

static bool IsConditionOpcode(UINT8 Opcode) {
  return Opcode == EFI_IFR_SUPPRESS_IF_OP || Opcode == EFI_IFR_GRAY_OUT_IF_OP || Opcode == EFI_IFR_DISABLE_IF_OP ||
         Opcode == EFI_IFR_INCONSISTENT_IF_OP || Opcode == EFI_IFR_NO_SUBMIT_IF_OP;
}

// The bytes of an opcode with its whole scope (the opcode alone without a
// scope); 0 for a malformed stream.
static UINT64 OpcodeWithScope(const UINT8 *Opcode) {
  if (IfrLength(Opcode) < IFR_HEADER_SIZE) {
    return 0;
  }
  UINT64 Length = IfrLength(Opcode);
  if (!IfrHasScope(Opcode)) {
    return Length;
  }
  UINTN Depth = 1;
  while (Depth > 0) {
    const UINT8 *Next = Opcode + Length;
    if (IfrLength(Next) < IFR_HEADER_SIZE) {
      return 0;
    }
    if (Next[0] == EFI_IFR_END_OP) {
      Depth--;
    } else if (IfrHasScope(Next)) {
      Depth++;
    }
    Length += IfrLength(Next);
  }
  return Length;
}

// The access rule: a nonzero access level replaces the state.  For the
// restricted login level 2 grays and level 3 hides; otherwise the control is
// shown normally.
static UINT8 ApplyAccessLevel(UINT8 Access, UINT8 State) {
  if (Access == 0) {
    return State;
  }
  if (LoginLevel == LOGIN_LEVEL_USER) {
    return Access == 2 ? CONDITION_GRAYED : (Access == 3 ? CONDITION_SUPPRESSED : CONDITION_NORMAL);
  }
  return CONDITION_NORMAL;
}

// Runs the READ, WRITE and DEFAULT-VALUE expressions of a question on a
// standard form-map page.  The result of a READ (opcode 0x2D, the value the
// question takes from the form's storage) becomes the question's value; the
// others are evaluated for their side effects only.
static VOID RunFormMapExpressions(const CONTROL_INFO *Control) {
  const UINT8 *Question = Control->QuestionOpcode;
  if (Question == NULL || !IfrHasScope(Question)) {
    return;
  }
  UINTN Depth = 1;
  const UINT8 *Opcode = Question + IfrLength(Question);
  while (Depth > 0 && IfrLength(Opcode) >= IFR_HEADER_SIZE) {
    VALUE_CELL Value;
    if (Opcode[0] == EFI_IFR_READ_OP) {
      if (!EFI_ERROR(EvaluateQuestionExpression(Opcode, Control, &Value)) && Value.Type != VALUE_TYPE_UNDEFINED) {
        SetQuestionValue(Control->QuestionId, Control->PageId, &Value);
      }
    } else if (Opcode[0] == EFI_IFR_WRITE_OP) {
      EvaluateQuestionExpression(Opcode, Control, &Value);
    } else if (Opcode[0] == EFI_IFR_DEFAULT_OP) {
      const UINT8 *Next = Opcode + IfrLength(Opcode);
      if (IfrHasScope(Opcode) && Next[0] == EFI_IFR_VALUE_OP) {
        EvaluateQuestionExpression(Next, Control, &Value);
      }
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
    Opcode += IfrLength(Opcode);
  }
}

// Evaluates the condition at Cursor as a boolean; *Length receives the
// bytes to move past (the opener and its first operand when the evaluation
// failed), *Closed whether they include the opener's END.
static bool EvaluateCondition(CONTROL_INFO *Work, UINT8 *Cursor, UINT64 *Length, BOOLEAN *Closed) {
  Work->ConditionOpener = Cursor;
  VALUE_CELL Result;
  EFI_STATUS Status = EvaluateExpressionEx(Work, &Result, Length, Closed);
  if (EFI_ERROR(Status) || *Length == 0) {
    *Length = GetConditionScopeLength(Cursor);
    *Closed = FALSE;
    return false;
  }
  return Result.Type == EFI_IFR_TYPE_BOOLEAN && Result.Value[0] != 0;
}

/**
  The condition state of a control (see Conditions.h).  The opener's
  expression is evaluated first: a true SUPPRESS_IF or DISABLE_IF hides at
  once, a true INCONSISTENT_IF or NO_SUBMIT_IF fires at once.  Otherwise the
  walk goes forward from the opener to the control's own opcode, noting for
  every open scope the kind it contributes (0 when its condition is false),
  and the scopes are combined from the innermost outwards: a suppression is
  kept, a grey gives way to anything set inside it, a check takes what
  encloses it.  A nonzero access level then replaces the state.  Nesting
  deeper than 50 scopes ends the walk there.

  @return CONDITION_NORMAL, _SUPPRESSED, _GRAYED, _INCONSISTENT or _NO_SUBMIT.
**/
UINT8 GetControlCondition(const CONTROL_INFO *Control) {
  UINT8 Access = ControlAccessLevel(Control);
  if ((Control->Flags & CONTROL_FLAG_FORM_MAP_EXPRESSION) != 0) {
    RunFormMapExpressions(Control);
  }
  if (Control->ConditionOpener == NULL) {
    return ApplyAccessLevel(Access, CONDITION_NORMAL);
  }
  CONTROL_INFO Work;
  CopyMem(&Work, Control, sizeof(Work));
  UINT8 *Cursor = Control->ConditionOpener;
  UINT64 Length;
  BOOLEAN Closed;
  bool Value = EvaluateCondition(&Work, Cursor, &Length, &Closed);
  if (Value) {
    switch (Cursor[0]) {
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        return ApplyAccessLevel(Access, CONDITION_SUPPRESSED);
      case EFI_IFR_INCONSISTENT_IF_OP:
        return ApplyAccessLevel(Access, CONDITION_INCONSISTENT);
      case EFI_IFR_NO_SUBMIT_IF_OP:
        return ApplyAccessLevel(Access, CONDITION_NO_SUBMIT);
      default:
        break;
    }
  }

  UINT8 Scopes[CONDITION_MAX_DEPTH];
  UINTN Depth = 0;
  UINT8 Kind = CONDITION_NORMAL;
  bool First = true;
  // A malformed stream cannot hold more opcodes than bytes; the bound only
  // stops a walk that lost its way.
  for (UINTN Step = 0; Step < 0x100000; Step++) {
    UINT8 Opcode = Cursor[0];
    if (!First) {
      if (IsConditionOpcode(Opcode)) {
        Value = EvaluateCondition(&Work, Cursor, &Length, &Closed);
      } else {
        Value = false;
        Closed = FALSE;
        Length = 0;
      }
    }
    First = false;
    if (IfrLength(Cursor) < IFR_HEADER_SIZE) {
      break;
    }
    bool Ends = false;
    bool Opens = IfrHasScope(Cursor) != 0;
    UINT64 Advance = IfrLength(Cursor);
    switch (Opcode) {
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        Kind = CONDITION_SUPPRESSED;
        break;
      case EFI_IFR_GRAY_OUT_IF_OP:
        Kind = CONDITION_GRAYED;
        break;
      case EFI_IFR_INCONSISTENT_IF_OP:
        Kind = CONDITION_INCONSISTENT;
        Ends = true;
        break;
      case EFI_IFR_NO_SUBMIT_IF_OP:
        Kind = CONDITION_NO_SUBMIT;
        Ends = true;
        break;
      case EFI_IFR_END_OP:
        if (Depth == 0) {
          Ends = true;  // the walk left the scope it started in
        } else {
          Depth--;
        }
        Opens = false;
        break;
      default:
        if (Cursor == Control->QuestionOpcode) {
          Ends = true;
          Opens = false;
        } else if (Opens) {
          // Passed over with its whole scope, unless the control stands in
          // that scope (a FORM, a SUBTITLE with statements): then stepped
          // into.
          UINT64 Whole = OpcodeWithScope(Cursor);
          bool Holds = Control->QuestionOpcode != NULL && Control->QuestionOpcode > Cursor &&
                       Control->QuestionOpcode < Cursor + Whole;
          if (!Holds) {
            Opens = false;
            Advance = Whole;
          }
        }
        break;
    }
    if (IsConditionOpcode(Opcode)) {
      Advance = Length;
      if (Closed) {
        Opens = false;  // the opener's scope held only its expression
      }
    }
    if (Opens) {
      if (Depth == CONDITION_MAX_DEPTH) {
        break;  // deeper scopes are not evaluated
      }
      Scopes[Depth++] = Value ? Kind : CONDITION_NORMAL;
    }
    if (Ends || Advance == 0) {
      break;
    }
    Cursor += Advance;
  }

  UINT8 State = CONDITION_NORMAL;
  for (UINTN Index = Depth; Index > 0; Index--) {
    UINT8 Scope = Scopes[Index - 1];
    switch (State) {
      case CONDITION_NORMAL: State = Scope; break;
      case CONDITION_SUPPRESSED: break;
      case CONDITION_GRAYED: State = Scope != CONDITION_NORMAL ? Scope : CONDITION_GRAYED; break;
      default: State = Scope; break;
    }
  }
  return ApplyAccessLevel(Access, State);
}

UINT8 EvaluateConditionAt(const CONTROL_INFO *Control, UINT8 *Opener, UINT8 *Stop) {
  CONTROL_INFO Work = {};
  Work.HiiHandle = Control->HiiHandle;
  Work.PageId = Control->PageId;
  Work.QuestionId = Control->QuestionId;
  Work.ConditionOpener = Opener;
  Work.QuestionOpcode = Stop;
  return GetControlCondition(&Work);
}

// ---- Check messages ------------------------------------------------------------------------------

// The Error token of a check record: that of its opener when the opener is
// the check itself; for a check nested at page level in another condition
// (whose record carries the outer opener), that of the first check of the
// same kind after the opener.
static EFI_STRING_ID CheckErrorToken(const CONTROL_INFO *Check, UINT8 CheckOpcode) {
  const UINT8 *Opcode = Check->ConditionOpener;
  for (UINTN Step = 0; Opcode != NULL && Step < 0x10000 && IfrLength(Opcode) >= IFR_HEADER_SIZE; Step++) {
    if (Opcode[0] == CheckOpcode) {
      return IfrLength(Opcode) >= 4 ? IfrRead16(Opcode + 2) : NO_ERROR_TEXT;
    }
    Opcode += IfrLength(Opcode);
  }
  return NO_ERROR_TEXT;
}

// Shows the message of a fired check; FALSE when the POST message protocol
// is not there.
static BOOLEAN ShowCheckMessage(const CONTROL_INFO *Check, UINT8 CheckOpcode, EFI_STRING_ID TitleToken) {
  POST_MESSAGE_PROTOCOL *Post;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&Post))) {
    return FALSE;
  }
  CHAR16 *Title = GetHiiString(EngineHiiHandle, TitleToken, NULL);
  EFI_STRING_ID ErrorToken = CheckErrorToken(Check, CheckOpcode);
  CHAR16 *Text = ErrorToken == NO_ERROR_TEXT ? NULL : GetHiiString(Check->HiiHandle, ErrorToken, NULL);
  UINT8 Result = 0;
  Post->MessageBox(Title != NULL ? Title : u"", Text != NULL ? Text : u"", MESSAGE_BOX_OK, &Result);
  DxeFreePool(Title);
  DxeFreePool(Text);
  return TRUE;
}

// The first check of a page of that type in that state, or NULL.
static const CONTROL_INFO *FiringCheck(const PAGE_INFO *Page, UINT16 Type, UINT8 State) {
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    const CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control->ControlType == Type && GetControlCondition(Control) == State) {
      return Control;
    }
  }
  return NULL;
}

/**
  Reports the first INCONSISTENT_IF of a page that fires, in a message box
  titled "Inconsistency error" with the check's Error text.

  @return TRUE when a check fired and its message was shown.
**/
BOOLEAN ReportInconsistentControl(const PAGE_INFO *Page) {
  const CONTROL_INFO *Check = FiringCheck(Page, CONTROL_TYPE_INCONSISTENT, CONDITION_INCONSISTENT);
  return Check != NULL && ShowCheckMessage(Check, EFI_IFR_INCONSISTENT_IF_OP, INCONSISTENT_TITLE_TOKEN);
}

/**
  Reports the first NO_SUBMIT_IF of any page with a formset that fires, in a
  message box titled "Submit error".

  @return TRUE when a check fired and its message was shown.
**/
BOOLEAN ReportNoSubmitControl(VOID) {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    const PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle == NULL) {
      continue;
    }
    const CONTROL_INFO *Check = FiringCheck(Page, CONTROL_TYPE_NO_SUBMIT, CONDITION_NO_SUBMIT);
    if (Check != NULL) {
      return ShowCheckMessage(Check, EFI_IFR_NO_SUBMIT_IF_OP, NO_SUBMIT_TITLE_TOKEN);
    }
  }
  return FALSE;
}

// ---- READ and WRITE expressions ---------------------------------------------------------------------

EFI_STATUS FindVariableByHandleAndId(UINT16 VarStoreId, const CONTROL_INFO *Control, UINT32 *VariableIndex) {
  for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
    const VARIABLE_INFO *Variable = TableVariable(Index);
    if (Variable->HiiHandle == Control->HiiHandle && Variable->VarStoreId == VarStoreId) {
      *VariableIndex = (UINT32)Index;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

static UINT8 ValueTypeWidth(UINT8 Type) {
  static const UINT8 Widths[] = {1, 2, 4, 8, 1, 3, 4, 2};
  return Type < ARRAY_SIZE(Widths) ? Widths[Type] : 0;
}

// Pushes the constant at Opcode; FALSE when it is not a constant.
static bool PushConstant(const UINT8 *Opcode) {
  VALUE_CELL Cell = {};
  UINT8 Length = IfrLength(Opcode);
  switch (Opcode[0]) {
    case EFI_IFR_UINT8_OP:
      if (Length < 3) return false;
      SetCellNumber(&Cell, EFI_IFR_TYPE_NUM_SIZE_8, Opcode[2]);
      break;
    case EFI_IFR_UINT16_OP:
      if (Length < 4) return false;
      SetCellNumber(&Cell, EFI_IFR_TYPE_NUM_SIZE_16, IfrRead16(Opcode + 2));
      break;
    case EFI_IFR_UINT32_OP:
      if (Length < 6) return false;
      SetCellNumber(&Cell, EFI_IFR_TYPE_NUM_SIZE_32, IfrRead32(Opcode + 2));
      break;
    case EFI_IFR_UINT64_OP:
      if (Length < 10) return false;
      SetCellNumber(&Cell, EFI_IFR_TYPE_NUM_SIZE_64, IfrRead64(Opcode + 2));
      break;
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_FALSE_OP:
      SetCellNumber(&Cell, EFI_IFR_TYPE_BOOLEAN, Opcode[0] == EFI_IFR_TRUE_OP);
      break;
    default:
      return false;
  }
  PushValue(&Cell);
  return true;
}

/**
  The small postfix evaluator of form-map pages: constants, logic,
  comparisons, arithmetic, MAP, GET, SET, CONDITIONAL, UNDEFINED and THIS,
  over the scope that starts at First.  An operand of the wrong type pushes
  nothing; a zero divisor gives undefined; MODULO gives 0.

  @return EFI_SUCCESS with *Result the top of the stack when the scope
          closes (undefined when it is empty).
**/
EFI_STATUS EvaluateQuestionExpression(const UINT8 *First, const CONTROL_INFO *Control, VALUE_CELL *Result) {
  SetCellNumber(Result, VALUE_TYPE_UNDEFINED, 0);
  UINTN Base = ExpressionStackDepth(&ExpressionValueStack);
  UINTN Depth = 0;
  const UINT8 *Opcode = First;
  bool Undefined = false;
  for (UINTN Step = 0; Step < 0x10000 && IfrLength(Opcode) >= IFR_HEADER_SIZE; Step++) {
    VALUE_CELL Left = {};
    VALUE_CELL Right = {};
    VALUE_CELL Cell = {};
    UINT8 Op = Opcode[0];
    UINTN Available = ExpressionStackDepth(&ExpressionValueStack) - Base;
    if (Op == EFI_IFR_END_OP) {
      if (Depth <= 1) {
        if (Available > 0 && !Undefined) {
          PopValue(Result);
        }
        break;
      }
      Depth--;
    } else if (IfrHasScope(Opcode)) {
      Depth++;
    }
    switch (Op) {
      case EFI_IFR_AND_OP:
      case EFI_IFR_OR_OP:
        if (Available >= 2) {
          PopValue(&Right);
          PopValue(&Left);
          if (Left.Type == EFI_IFR_TYPE_BOOLEAN && Right.Type == EFI_IFR_TYPE_BOOLEAN) {
            bool Value = Op == EFI_IFR_AND_OP ? (Left.Value[0] && Right.Value[0]) : (Left.Value[0] || Right.Value[0]);
            SetCellNumber(&Cell, EFI_IFR_TYPE_BOOLEAN, Value);
            PushValue(&Cell);
          }
        }
        break;
      case EFI_IFR_NOT_OP:
        if (Available >= 1) {
          PopValue(&Left);
          if (Left.Type == EFI_IFR_TYPE_BOOLEAN) {
            SetCellNumber(&Cell, EFI_IFR_TYPE_BOOLEAN, Left.Value[0] == 0);
            PushValue(&Cell);
          }
        }
        break;
      case EFI_IFR_EQUAL_OP:
      case EFI_IFR_NOT_EQUAL_OP:
      case EFI_IFR_GREATER_THAN_OP:
      case EFI_IFR_GREATER_EQUAL_OP:
      case EFI_IFR_LESS_THAN_OP:
      case EFI_IFR_LESS_EQUAL_OP:
        if (Available >= 2) {
          PopValue(&Right);
          PopValue(&Left);
          INTN Order;
          if (!EFI_ERROR(CompareValues(&Left, &Right, Control->HiiHandle, &Order))) {
            bool Holds = Op == EFI_IFR_EQUAL_OP          ? Order == 0
                         : Op == EFI_IFR_NOT_EQUAL_OP    ? Order != 0
                         : Op == EFI_IFR_GREATER_THAN_OP ? Order > 0
                         : Op == EFI_IFR_GREATER_EQUAL_OP ? Order >= 0
                         : Op == EFI_IFR_LESS_THAN_OP    ? Order < 0
                                                         : Order <= 0;
            SetCellNumber(&Cell, EFI_IFR_TYPE_BOOLEAN, Holds);
            PushValue(&Cell);
          }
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
      case EFI_IFR_MODULO_OP:
        if (Available >= 2) {
          PopValue(&Right);
          PopValue(&Left);
          if (Left.Type > EFI_IFR_TYPE_DATE || Right.Type > EFI_IFR_TYPE_DATE) {
            break;
          }
          UINT64 L = CellNumber(&Left);
          UINT64 R = CellNumber(&Right);
          UINT64 Low = R & 0xFFFFFFFFULL;
          UINT64 Value = 0;
          bool Defined = true;
          switch (Op) {
            case EFI_IFR_BITWISE_AND_OP: Value = L & R; break;
            case EFI_IFR_BITWISE_OR_OP: Value = L | R; break;
            case EFI_IFR_SHIFT_LEFT_OP: Value = L << (R & 63); break;
            case EFI_IFR_SHIFT_RIGHT_OP: Value = L >> (R & 63); break;
            case EFI_IFR_ADD_OP: Value = L + R; break;
            case EFI_IFR_SUBTRACT_OP: Value = L - R; break;
            case EFI_IFR_MULTIPLY_OP: Value = L * Low; break;
            case EFI_IFR_DIVIDE_OP:
              Defined = Low != 0;
              Value = Defined ? L / Low : 0;
              break;
            default: Value = 0; break;  // MODULO is not computed here
          }
          SetCellNumber(&Cell, Defined ? EFI_IFR_TYPE_NUM_SIZE_64 : VALUE_TYPE_UNDEFINED, Value);
          PushValue(&Cell);
        }
        break;
      case EFI_IFR_MAP_OP: {
        if (Available < 1) {
          break;
        }
        PopValue(&Left);
        // Pairs {key, result} up to the MAP's END; the first equal key's
        // result is pushed.
        const UINT8 *Pair = Opcode + IfrLength(Opcode);
        bool Mapped = false;
        while (IfrLength(Pair) >= IFR_HEADER_SIZE && Pair[0] != EFI_IFR_END_OP) {
          const UINT8 *ResultOpcode = Pair + IfrLength(Pair);
          if (IfrLength(ResultOpcode) < IFR_HEADER_SIZE || ResultOpcode[0] == EFI_IFR_END_OP) {
            break;
          }
          if (!Mapped && PushConstant(Pair)) {
            PopValue(&Right);
            INTN Order;
            if (!EFI_ERROR(CompareValues(&Left, &Right, Control->HiiHandle, &Order)) && Order == 0) {
              Mapped = PushConstant(ResultOpcode);
            }
          }
          Pair = ResultOpcode + IfrLength(ResultOpcode);
        }
        // The MAP's scope is passed over as a whole; its END closes it.
        Opcode = Pair;
        continue;
      }
      case EFI_IFR_GET_OP:
      case EFI_IFR_SET_OP: {
        UINT32 Index;
        if (IfrLength(Opcode) < 7 || EFI_ERROR(FindVariableByHandleAndId(IfrRead16(Opcode + 2), Control, &Index))) {
          break;
        }
        UINT8 Width = ValueTypeWidth(Opcode[6]);
        if (Width == 0) {
          break;
        }
        if (Op == EFI_IFR_GET_OP) {
          UINT8 Bytes[8] = {};
          if (!EFI_ERROR(GetVariableValue(Index, IfrRead16(Opcode + 4), Width, Bytes, FALSE))) {
            Cell.Type = Opcode[6];
            CopyMem(Cell.Value, Bytes, sizeof(Bytes));
            PushValue(&Cell);
          }
        } else if (Available >= 1) {
          PopValue(&Left);
          if (Left.Type != VALUE_TYPE_UNDEFINED) {
            SetVariableValue(Index, IfrRead16(Opcode + 4), Width, Left.Value);
          }
          PushValue(&Left);
        }
        break;
      }
      case EFI_IFR_CONDITIONAL_OP: {
        if (Available < 3) {
          break;
        }
        VALUE_CELL Condition;
        PopValue(&Right);      // first popped
        PopValue(&Left);       // second popped
        PopValue(&Condition);  // third popped
        if (Condition.Type == EFI_IFR_TYPE_BOOLEAN) {
          PushValue(Condition.Value[0] ? &Left : &Right);
        }
        break;
      }
      case EFI_IFR_UNDEFINED_OP:
        Undefined = true;
        break;
      case EFI_IFR_THIS_OP:
        SetCellNumber(&Cell, EFI_IFR_TYPE_NUM_SIZE_64, 0);
        GetQuestionValue(Control->QuestionId, Control->PageId, &Cell);
        PushValue(&Cell);
        break;
      default:
        PushConstant(Opcode);
        break;
    }
    if (Undefined) {
      break;
    }
    Opcode += IfrLength(Opcode);
  }
  UnwindExpressionStack(&ExpressionValueStack, Base);
  return EFI_SUCCESS;
}

// ---- Condition tests ---------------------------------------------------------------------------------

/**
  The value the innermost SUPPRESS_IF still open at Question compares with:
  the Value of the first EQ_ID_VAL of that SUPPRESS_IF's expression.

  @return the value; 0xFFFF when Opener is not a SUPPRESS_IF, its scope
          closes before Question, or no EQ_ID_VAL comes before a scope ends.
**/
UINT16 GetSuppressIfTestValue(const UINT8 *Opener, const UINT8 *Question) {
  if (Opener == NULL || Question == NULL || Opener[0] != EFI_IFR_SUPPRESS_IF_OP || Question <= Opener) {
    return NO_TEST_VALUE;
  }
  const UINT8 *Open[CONDITION_MAX_DEPTH];
  UINTN Depth = 0;
  const UINT8 *Opcode = Opener;
  while (Opcode < Question) {
    if (IfrLength(Opcode) < IFR_HEADER_SIZE) {
      return NO_TEST_VALUE;
    }
    if (Opcode[0] == EFI_IFR_END_OP) {
      if (Depth == 0 || --Depth == 0) {
        return NO_TEST_VALUE;  // the opener's scope closed before the question
      }
    } else if (IfrHasScope(Opcode)) {
      if (Depth == CONDITION_MAX_DEPTH) {
        return NO_TEST_VALUE;
      }
      Open[Depth++] = Opcode[0] == EFI_IFR_SUPPRESS_IF_OP ? Opcode : NULL;
    }
    Opcode += IfrLength(Opcode);
  }
  const UINT8 *Innermost = NULL;
  for (UINTN Index = Depth; Index > 0 && Innermost == NULL; Index--) {
    Innermost = Open[Index - 1];
  }
  if (Innermost == NULL) {
    return NO_TEST_VALUE;
  }
  for (Opcode = Innermost + IfrLength(Innermost); IfrLength(Opcode) >= IFR_HEADER_SIZE;
       Opcode += IfrLength(Opcode)) {
    if (Opcode[0] == EFI_IFR_EQ_ID_VAL_OP) {
      return IfrLength(Opcode) >= 6 ? IfrRead16(Opcode + 4) : NO_TEST_VALUE;
    }
    if (Opcode[0] == EFI_IFR_END_OP || IfrHasScope(Opcode) || Opcode == Question) {
      return NO_TEST_VALUE;
    }
  }
  return NO_TEST_VALUE;
}

// The variable of the control that carries a question: on the page first,
// then on the other pages of the same formset; 0 when none.
static UINT32 VariableOfQuestion(const CONTROL_INFO *Control, UINT16 QuestionId) {
  PAGE_INFO *Page = TablePage(Control->PageId);
  if (Page != NULL) {
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      const CONTROL_INFO *Other = TablePageControl(Page, Index);
      if (Other->QuestionId == QuestionId) {
        return Other->VariableIndex;
      }
    }
  }
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Other = TablePage(PageId);
    if (Other == NULL || Other == Page || Other->HiiHandle != Control->HiiHandle) {
      continue;
    }
    for (UINT32 Index = 0; Index < Other->ControlCount; Index++) {
      const CONTROL_INFO *Candidate = TablePageControl(Other, Index);
      if (Candidate->QuestionId == QuestionId) {
        return Candidate->VariableIndex;
      }
    }
  }
  return 0;
}

// The EQ_ID_VAL or EQ_ID_VAL_LIST right after a SUPPRESS_IF or GRAY_OUT_IF
// (after a NOT), or NULL.
static const UINT8 *DirectTest(const UINT8 *Opener) {
  if (Opener == NULL || (Opener[0] != EFI_IFR_SUPPRESS_IF_OP && Opener[0] != EFI_IFR_GRAY_OUT_IF_OP)) {
    return NULL;
  }
  const UINT8 *Next = Opener + IfrLength(Opener);
  if (Next[0] == EFI_IFR_NOT_OP) {
    Next += IfrLength(Next);
  }
  if ((Next[0] == EFI_IFR_EQ_ID_VAL_OP || Next[0] == EFI_IFR_EQ_ID_VAL_LIST_OP) && IfrLength(Next) >= 6) {
    return Next;
  }
  return NULL;
}

UINT32 GetConditionTestVariable(const CONTROL_INFO *Control) {
  const UINT8 *Test = DirectTest(Control->ConditionOpener);
  return Test == NULL ? 0 : VariableOfQuestion(Control, IfrRead16(Test + 2));
}

// The record of SpecialGuidList whose GUID is the variable's, or NULL.
static UINT8 *SpecialRecordOf(UINT32 VariableIndex) {
  const VARIABLE_INFO *Variable = TableVariable(VariableIndex);
  if (Variable == NULL || SpecialGuidList == NULL) {
    return NULL;
  }
  for (UINT32 Index = 0; Index < SpecialGuidList->Count; Index++) {
    UINT8 *Record = (UINT8 *)SpecialGuidList + SpecialGuidList->Offset[Index];
    if (CompareGuid((const EFI_GUID *)Record, &Variable->Guid)) {
      return Record;
    }
  }
  return NULL;
}

/**
  Finds, among the nested conditions before the control's opcode, the first
  EQ_ID_VAL or EQ_ID_VAL_LIST whose tested variable is a special variable
  (its GUID in SpecialGuidList).

  @param VariableIndex  in: the variable the first condition tests; out: the
                        variable of the test found.
  @return the test opcode with *SpecialRecord set, or NULL.
**/
const UINT8 *FindSpecialConditionTest(const CONTROL_INFO *Control, UINT32 *VariableIndex, UINT8 **SpecialRecord) {
  const UINT8 *Opener = Control->ConditionOpener;
  const UINT8 *Question = Control->QuestionOpcode;
  CONTROL_INFO Work;
  CopyMem(&Work, Control, sizeof(Work));
  for (UINTN Step = 0; Step < CONDITION_MAX_DEPTH && Opener != NULL && Question != NULL && Opener < Question; Step++) {
    if (Opener[0] != EFI_IFR_SUPPRESS_IF_OP && Opener[0] != EFI_IFR_GRAY_OUT_IF_OP) {
      return NULL;
    }
    const UINT8 *Test = NULL;
    for (const UINT8 *Opcode = Opener + IfrLength(Opener); IfrLength(Opcode) >= IFR_HEADER_SIZE && Opcode < Question;
         Opcode += IfrLength(Opcode)) {
      if (Opcode[0] == EFI_IFR_END_OP) {
        break;
      }
      if (Opcode[0] == EFI_IFR_EQ_ID_VAL_OP || Opcode[0] == EFI_IFR_EQ_ID_VAL_LIST_OP) {
        Test = Opcode;
        break;
      }
    }
    if (Test == NULL) {
      return NULL;
    }
    UINT8 *Record = SpecialRecordOf(*VariableIndex);
    if (Record != NULL) {
      *SpecialRecord = Record;
      return Test;
    }
    UINT64 Length = GetConditionScopeLength(Opener);
    if (Length == 0 || Opener + Length >= Question) {
      return NULL;
    }
    Opener += Length;
    Work.ConditionOpener = (UINT8 *)Opener;
    *VariableIndex = GetConditionTestVariable(&Work);
  }
  return NULL;
}

UINT16 GetConditionTestValue(const CONTROL_INFO *Control, UINT8 **SpecialRecord) {
  UINT32 VariableIndex = GetConditionTestVariable(Control);
  const UINT8 *Test = FindSpecialConditionTest(Control, &VariableIndex, SpecialRecord);
  if (Test == NULL) {
    return NO_SPECIAL_TEST_VALUE;
  }
  if (Test[0] == EFI_IFR_EQ_ID_VAL_OP) {
    return IfrRead16(Test + 4);
  }
  return IfrLength(Test) >= 8 ? IfrRead16(Test + 6) : NO_SPECIAL_TEST_VALUE;
}
