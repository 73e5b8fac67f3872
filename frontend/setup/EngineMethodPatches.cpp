// The board's overrides of the engine's text-mode date, time and numeric
// controls, written into their method tables at setup entry.  The graphical
// front end edits those questions itself; the overrides keep a control's
// periodic refresh and a field editor for a date or time in edit mode.
#include "frontend/setup/EngineMethodPatches.h"

#include "browser/ui/TextControls.h"
#include "engine/post/PostKeys.h"

#define DATE_FIELDS 3

// A tick while the control is not being edited counts its refresh
// countdown (the value is read again when it runs out).
static BOOLEAN RefreshOnTick(IFR_CONTROL *Control, ACTION_DATA *Action) {
  return Action->Kind == ACTION_KIND_TICKS && !Control->EditOpen && ControlTickRefresh(Control, Action);
}

/**
  The field editor of a date or time in edit mode: Tab and Shift+Tab move
  between the fields (wrapping), plus and minus step the field, a digit
  types its number, Esc leaves edit mode, Enter confirms.
**/
static EFI_STATUS EditField(DATE_CONTROL *Control, ACTION_DATA *Action, BOOLEAN IsTime) {
  UINT32 Navigation = ControlActionNavigation(Control, Action);
  switch (Navigation) {
    case NavNext:
    case NavPrevious:
      TimeCommitField(Control);
      Control->EditOpen = 1;
      Control->Field = (UINT8)((Control->Field + (Navigation == NavNext ? 1 : DATE_FIELDS - 1)) % DATE_FIELDS);
      return EFI_SUCCESS;
    case NavPlus:
    case NavMinus:
      TimeCommitField(Control);
      Control->EditOpen = 1;
      if (IsTime) {
        return Navigation == NavPlus ? TimeFieldIncrement((TIME_CONTROL *)Control)
                                     : TimeFieldDecrement((TIME_CONTROL *)Control);
      }
      return Navigation == NavPlus ? DateFieldIncrement(Control) : DateFieldDecrement(Control);
    case NavDigit:
      if (!Control->Typing) {
        Control->Typing = 1;
        Control->Typed = 0;
      }
      Control->Typed = (Control->Typed * 10 + (UINT32)(Action->Payload.Key.Key.Key.UnicodeChar - u'0')) %
                       (!IsTime && Control->Field == DATE_FIELD_YEAR ? 10000 : 100);
      return EFI_SUCCESS;
    case NavExit:
      Control->Typing = 0;
      Control->EditOpen = 0;
      return EFI_SUCCESS;
    case NavSelect:
      TimeCommitField(Control);
      Control->EditOpen = 0;
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

static EFI_STATUS BoardDateTimeAction(UI_OBJECT *Object, ACTION_DATA *Action, BOOLEAN IsTime) {
  DATE_CONTROL *Control = (DATE_CONTROL *)Object;
  if (Control == NULL || Action == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (RefreshOnTick(Control, Action)) {
    return EFI_SUCCESS;
  }
  if ((Action->Kind == ACTION_KIND_KEY || Action->Kind == ACTION_KIND_CLICK) && Control->EditOpen) {
    return EditField(Control, Action, IsTime);
  }
  return EFI_UNSUPPORTED;
}

static EFI_STATUS BoardDateHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  return BoardDateTimeAction(Object, Action, FALSE);
}
static EFI_STATUS BoardTimeHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  return BoardDateTimeAction(Object, Action, TRUE);
}

// Only the refresh of a tick.
static EFI_STATUS BoardNumericHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  return Control != NULL && Action != NULL && RefreshOnTick(Control, Action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

VOID PatchEngineControlMethods(VOID) {
  gDateMethods.Draw = NoOpUnsupported;
  gDateMethods.HandleAction = BoardDateHandleAction;
  gTimeMethods.HandleAction = BoardTimeHandleAction;
  gNumericMethods.HandleAction = BoardNumericHandleAction;
  gNumericMethods.Draw = NoOpUnsupported;
}
