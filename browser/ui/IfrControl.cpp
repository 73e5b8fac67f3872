// What the text-mode IFR control classes share: their set-up, the row they
// draw on (prompt, value, colours by condition and focus), how an action
// becomes a navigation action, the refresh countdown and the reports of a
// change.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/ui/TextControls.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "uefi/HiiIfr.h"

/**
  Runs the control base's Initialize (EFI_UNSUPPORTED for a record without
  IFR opcode or valid flag) and takes the colours of HOOK_GET_CONTROL_COLORS,
  the engine's value column, the question's help token (unless the record
  has one) and the refresh countdown.
**/
EFI_STATUS IfrControlInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = gControlMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  UINT8 *Targets[HOOK_COLOR_TARGETS] = {};
  Targets[COLOR_TARGET_NORMAL_BACKGROUND] = &Control->NormalBackground;
  Targets[COLOR_TARGET_NORMAL_FOREGROUND] = &Control->NormalForeground;
  Targets[COLOR_TARGET_SELECTED_BACKGROUND] = &Control->SelectedBackground;
  Targets[COLOR_TARGET_SELECTED_FOREGROUND] = &Control->SelectedForeground;
  Targets[COLOR_TARGET_EDIT_BACKGROUND] = &Control->EditBackground;
  Targets[COLOR_TARGET_EDIT_FOREGROUND] = &Control->EditForeground;
  GetControlColors(Targets);
  Control->Foreground = Control->NormalForeground;
  Control->Background = Control->NormalBackground;
  Control->ValueColumn = TextLayout.ValueColumn;
  if (Control->ControlInfo.HelpToken == 0) {
    Control->ControlInfo.HelpToken = IfrGetHelpToken(Control->ControlInfo.QuestionOpcode);
  }
  Control->RefreshCountdown = ControlRefreshCount(&Control->ControlInfo);
  return EFI_SUCCESS;
}

static UINT8 Attribute(UINT8 Foreground, UINT8 Background) { return (UINT8)((Foreground & 0x0F) | (Background & 0x70)); }

BOOLEAN ControlDrawable(const IFR_CONTROL *Control, UINT8 *Condition) {
  *Condition = GetControlCondition(&Control->ControlInfo);
  return *Condition == CONDITION_NORMAL || *Condition == CONDITION_GRAYED;
}

EFI_STATUS ControlDrawResult(UINT8 Condition) { return Condition == CONDITION_GRAYED ? DRAWN_GRAYED : EFI_SUCCESS; }

EFI_STATUS DrawPromptRow(IFR_CONTROL *Control, UINTN Columns) {
  UINT8 Condition;
  if (!ControlDrawable(Control, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  CHAR16 *Prompt = ControlPromptText(Control);
  DrawControlPrompt(Control, Prompt, Columns, IfrControlAttribute(Control, Condition));
  DxeFreePool(Prompt);
  return ControlDrawResult(Condition);
}

UINT8 IfrControlAttribute(const IFR_CONTROL *Control, UINT8 Condition) {
  if (Condition == CONDITION_GRAYED) {
    return Attribute(GRAYED_FOREGROUND, Control->NormalBackground);
  }
  if (Control->Focus) {
    return Attribute(Control->SelectedForeground, Control->SelectedBackground);
  }
  return Attribute(Control->NormalForeground, Control->NormalBackground);
}

/**
  Blanks the control's row over its width in the normal colours, then draws
  Text from the control's column, cut at Columns display columns.  The row
  joins the dirty range.
**/
VOID DrawControlPrompt(const IFR_CONTROL *Control, const CHAR16 *Text, UINTN Columns, UINT8 Attribute) {
  FillTextRectangle(Control->Column, Control->Row, Control->Width, 1,
                    ::Attribute(Control->NormalForeground, Control->NormalBackground));
  if (Text != NULL) {
    CHAR16 *Cut = StrDuplicate(Text);
    if (Cut != NULL) {
      Cut[TextIndexAtColumns(Cut, Columns)] = 0;
      DrawTextString(Control->Column, Control->Row, Cut, Attribute);
      DxeFreePool(Cut);
    }
  }
  MarkTextRowsDirty(Control->Row, Control->Row);
}

/**
  Draws Text from the value column; a text wider than the columns left ends
  in "..." over its last three.
**/
VOID DrawControlValue(const IFR_CONTROL *Control, const CHAR16 *Text, UINT8 Attribute) {
  if (Text == NULL || Control->Width <= Control->ValueColumn) {
    return;
  }
  UINTN Room = (UINTN)Control->Width - Control->ValueColumn;
  CHAR16 *Shown = StrDuplicate(Text);
  if (Shown == NULL) {
    return;
  }
  if (TextColumns(Shown) > Room) {
    UINTN Keep = TextIndexAtColumns(Shown, Room > 3 ? Room - 3 : 0);
    Shown[Keep] = 0;
    CHAR16 *Cut = (CHAR16 *)DxeAllocateZeroPool((Keep + 4) * sizeof(CHAR16));
    if (Cut != NULL) {
      CopyMem(Cut, Shown, Keep * sizeof(CHAR16));
      StrCat(Cut, Room >= 3 ? u"..." : u"");
      DxeFreePool(Shown);
      Shown = Cut;
    }
  }
  DrawTextString(Control->Column + Control->ValueColumn, Control->Row, Shown, Attribute);
  DxeFreePool(Shown);
}

// Statements and questions alike keep their prompt at byte 2.
CHAR16 *ControlPromptText(const IFR_CONTROL *Control) {
  const UINT8 *Opcode = Control->ControlInfo.QuestionOpcode;
  UINT16 Token = Opcode != NULL ? IfrField16(Opcode, IFR_QUESTION_PROMPT) : 0;
  CHAR16 *Text = Token != 0 ? GetHiiString(Control->ControlInfo.HiiHandle, Token, NULL) : NULL;
  return Text != NULL ? Text : StrDuplicate(u"");
}

UINT32 ControlActionNavigation(const IFR_CONTROL *Control, ACTION_DATA *Action) {
  if (Action == NULL) {
    return NavNone;
  }
  if (Action->Kind == ACTION_KIND_KEY) {
    return ActionKeyNavigation(Action);
  }
  if (Action->Kind != ACTION_KIND_CLICK) {
    return NavNone;
  }
  UINT32 Navigation = ActionClickNavigation(Action);
  if (Navigation != NavSelect) {
    return Navigation;
  }
  UINT32 Row = Action->Payload.Click.Row;
  UINT32 Column = Action->Payload.Click.Column;
  BOOLEAN Inside = Row >= Control->Row && Row < (UINT32)Control->Row + (Control->Height != 0 ? Control->Height : 1) &&
                   Column >= Control->Column && Column < (UINT32)Control->Column + Control->Width;
  return Inside ? (UINT32)NavSelect : (UINT32)NavNone;
}

/**
  A tick counts the refresh countdown of a control with a refresh count;
  when it runs out it is reloaded and, unless a popup or an edit is open
  on the page, the value is read again.

  @return TRUE when the countdown ran out on this tick.
**/
BOOLEAN ControlTickRefresh(IFR_CONTROL *Control, const ACTION_DATA *Action) {
  UINT8 Reload = ControlRefreshCount(&Control->ControlInfo);
  if (Action == NULL || Action->Kind != ACTION_KIND_TICKS || Reload == 0) {
    return FALSE;
  }
  if (Control->RefreshCountdown > 1) {
    Control->RefreshCountdown--;
    return FALSE;
  }
  Control->RefreshCountdown = Reload;
  if (!PageHasActiveEdit(CurrentTextPage())) {
    RefreshControlValue(&Control->ControlInfo);
  }
  return TRUE;
}

VOID ReportValueChange(IFR_CONTROL *Control, UINT32 Offset, UINT32 Width, VOID *Value) {
  CONTROL_CALLBACK_DATA *Record = (CONTROL_CALLBACK_DATA *)Control->CallbackRecord;
  if (Record == NULL || Control->Callback == NULL) {
    return;
  }
  Record->Kind = CONTROL_CALLBACK_VALUE;
  Record->Length = CONTROL_CALLBACK_VALUE_LENGTH;
  Record->Change.VariableIndex = Control->ControlInfo.VariableIndex;
  Record->Change.Offset = Offset;
  Record->Change.Width = Width;
  Record->Change.Value = Value;
  ReportToOwner(Control, Record);
}

EFI_STATUS RunInteractiveCallback(const CONTROL_INFO *Info) {
  if ((Info->Flags & CONTROL_FLAG_INTERACTIVE) == 0) {
    return EFI_SUCCESS;
  }
  return RunControlCallback(Info, Info->QuestionId, ENGINE_ACTION_CHANGE);
}

// Outside a text-mode session nothing rebuilds the control.
BOOLEAN ControlStillOnPage(const UI_CONTROL *Control) {
  if (CurrentTextPage() == NULL) {
    return TRUE;
  }
  return FindPageControl(Control->ControlInfo.HiiHandle, Control->ControlInfo.ControlType,
                         Control->ControlInfo.QuestionId) == Control;
}
