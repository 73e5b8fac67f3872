// POPUP_SELECT: the option list, in two modes: option mode shows the
// options of a ONE_OF, CHECKBOX or ORDERED_LIST question; item mode shows
// the POST selection list's items, with separators, disabled items, items
// that are only hot keys, a title bar and a help footer.
#include "browser/access/IfrAccess.h"
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextOut.h"

#define SELECTED_ATTRIBUTE 0x0F

static BOOLEAN ItemMode(const POPUP_SELECT *Select) { return Select->Style == POPUP_STYLE_FOOTED ? TRUE : FALSE; }

// Items shown: the trailing hidden ones are not.
static UINTN VisibleCount(const POPUP_SELECT *Select) {
  return Select->Count > Select->HiddenCount ? Select->Count - Select->HiddenCount : 0;
}

static EFI_STRING_ID TokenAt(const POPUP_SELECT *Select, UINTN Index) {
  if (ItemMode(Select)) {
    return Select->Items != NULL ? Select->Items[Index].Token : 0;
  }
  return Select->OptionTokens != NULL ? Select->OptionTokens[Index] : 0;
}

static UINT8 KindAt(const POPUP_SELECT *Select, UINTN Index) {
  return ItemMode(Select) && Select->Items != NULL ? Select->Items[Index].Kind : POST_SELECTION_NORMAL;
}

// An item the arrows pass over: a separator or one that is not normal.
static BOOLEAN Skipped(const POPUP_SELECT *Select, UINTN Index) {
  return ItemMode(Select) && (TokenAt(Select, Index) == POST_SELECTION_SEPARATOR_TOKEN ||
                              KindAt(Select, Index) != POST_SELECTION_NORMAL);
}

static EFI_STATUS SelectCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(POPUP_SELECT), &gPopupMethods, &gPopupSelectMethods);
}

static UINTN MaxWidth(VOID) { return TextScreenColumns > 6 ? TextScreenColumns - 6 : TextScreenColumns; }

// The widest of the texts of the first Count tokens that are shown.
static UINTN WidestEntry(POPUP_SELECT *Select, UINTN Count) {
  UINTN Widest = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT8 Kind = KindAt(Select, Index);
    EFI_STRING_ID Token = TokenAt(Select, Index);
    if (Token == POST_SELECTION_SEPARATOR_TOKEN || (Kind != POST_SELECTION_NORMAL && Kind != POST_SELECTION_DISABLED)) {
      continue;
    }
    CHAR16 *Text = GetHiiString(Select->HiiHandle, Token, NULL);
    UINTN Columns = TextColumns(Text);
    Widest = Columns > Widest ? Columns : Widest;
    DxeFreePool(Text);
  }
  return Widest > MaxWidth() ? MaxWidth() : Widest;
}

// The title: cut after the screen's columns - 9 characters when it and 3
// more would not fit there; the box at least as wide as the title + 7.
static VOID SetSelectTitle(POPUP_SELECT *Select, EFI_STRING_ID Token) {
  FreePoolAndNull(&Select->Title);
  if (Token == 0) {
    return;
  }
  Select->Title = GetHiiString(Select->HiiHandle, Token, NULL);
  if (Select->Title == NULL) {
    return;
  }
  UINTN Room = TextScreenColumns > 9 ? TextScreenColumns - 9 : 0;
  if (TextColumns(Select->Title) + 3 > Room) {
    Select->Title[TextIndexAtColumns(Select->Title, Room)] = 0;
  }
  UINTN Columns = TextColumns(Select->Title);
  if (Select->Width < Columns + 7) {
    Select->Width = (UINT16)(Columns + 7);
  }
}

// The common end of both set-ups: margins, the visible window, a list
// taller than the screen's rows - 10 shortened to it, colours, the screen
// saved.
static VOID FinishSelect(POPUP_SELECT *Select) {
  Select->Width = (UINT16)(Select->Width + 4);
  Select->Selection = 0;
  Select->FirstVisible = 0;
  UINTN Rows = TextScreenRows;
  if (Rows > 10 && Select->Height > Rows - 10) {
    Select->Height = (UINT16)(Rows - 10);
    Select->Width = (UINT16)(Select->Width + 1);
    Select->LastVisible = (UINT16)(Rows - 13);
  } else {
    Select->LastVisible = (UINT16)(Select->Height >= 3 ? Select->Height - 3 : 0);
  }
  GetPopupColors(&Select->Foreground, &Select->Background);
  Select->Shadow = 1;
  if (Select->SavedScreen == NULL) {
    Select->SavedScreen = SaveTextScreen();
  }
}

/**
  Option mode: the options of the question of the control record, the
  help token of the question, the prompt as the title.

  @return the control base's refusal; the option list's failure.
**/
static EFI_STATUS SelectInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = gPopupMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  POPUP_SELECT *Select = (POPUP_SELECT *)Object;
  const UINT8 *Opcode = Select->ControlInfo.QuestionOpcode;
  Select->ControlInfo.HelpToken = IfrGetHelpToken(Opcode);
  Select->HiiHandle = Select->ControlInfo.HiiHandle;
  FreePoolAndNull(&Select->OptionTokens);
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  Status = GetOptionList(&Select->ControlInfo, &Select->HiiHandle, &Select->OptionTokens, &Values, &Count,
                         &Interactive, &QuestionId);
  DxeFreePool(Values);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Select->Count = (UINT16)(Count > 0xFFFF ? 0xFFFF : Count);
  Select->HiddenCount = 0;
  Select->Width = (UINT16)WidestEntry(Select, Select->Count);
  Select->Height = (UINT16)(Select->Count + 2);
  SetSelectTitle(Select, IfrGetPromptToken(Opcode));
  FinishSelect(Select);
  return EFI_SUCCESS;
}

/**
  Item mode: a copy of the list's items, its title, and its help text as
  the footer (its widest line + 4 widens the box).

  @return EFI_INVALID_PARAMETER without a list or items;
          EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS SelectSetList(UI_OBJECT *Object, const POPUP_SELECT_LIST *List) {
  POPUP_SELECT *Select = (POPUP_SELECT *)Object;
  if (Select == NULL || List == NULL || (List->Count != 0 && List->Items == NULL)) {
    return EFI_INVALID_PARAMETER;
  }
  Select->Style = POPUP_STYLE_FOOTED;
  if (List->Control != NULL) {
    CopyMem(&Select->ControlInfo, List->Control, sizeof(CONTROL_INFO));
  }
  Select->HiiHandle = Select->ControlInfo.HiiHandle;
  FreePoolAndNull(&Select->Items);
  Select->Count = List->Count;
  Select->HiddenCount = List->HiddenCount > List->Count ? List->Count : List->HiddenCount;
  if (List->Count != 0) {
    Select->Items = (POST_SELECTION_ITEM *)DxeAllocatePool(List->Count * sizeof(POST_SELECTION_ITEM));
    if (Select->Items == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    CopyMem(Select->Items, List->Items, List->Count * sizeof(POST_SELECTION_ITEM));
  }
  Select->Width = (UINT16)WidestEntry(Select, Select->Count);
  SetSelectTitle(Select, List->TitleToken);
  FreePoolAndNull(&Select->HelpText);
  FreePoolAndNull(&Select->Footer);
  if (List->HelpToken != 0) {
    Select->HelpText = GetHiiString(Select->HiiHandle, List->HelpToken, NULL);
  }
  if (Select->HelpText != NULL) {
    UINTN Widest = WidestTextLine(Select->HelpText);
    if (Select->Width < Widest + 4) {
      Select->Width = (UINT16)(Widest + 4);
    }
    Select->Footer = StrDuplicate(Select->HelpText);
  }
  Select->Height = (UINT16)(VisibleCount(Select) + 2);
  FinishSelect(Select);
  return EFI_SUCCESS;
}

// Keeps the selection inside the visible window.
static VOID ScrollToSelection(POPUP_SELECT *Select, UINTN Rows) {
  UINTN Count = VisibleCount(Select);
  if (Rows == 0 || Count == 0) {
    return;
  }
  if (Select->Selection < Select->FirstVisible) {
    Select->FirstVisible = Select->Selection;
  }
  if (Select->Selection >= Select->FirstVisible + Rows) {
    Select->FirstVisible = (UINT16)(Select->Selection - Rows + 1);
  }
  if (Select->FirstVisible + Rows > Count) {
    Select->FirstVisible = (UINT16)(Count > Rows ? Count - Rows : 0);
  }
  UINTN Last = Select->FirstVisible + Rows - 1;
  Select->LastVisible = (UINT16)(Last >= Count ? Count - 1 : Last);
}

/**
  Draws the window and the visible items; a list longer than the screen's
  rows - 12 gets a scroll bar (arrows, track and thumb) and scrolls with the
  selection.  The selected item is white on black, disabled items grey.
**/
static EFI_STATUS SelectDraw(UI_OBJECT *Object) {
  POPUP_SELECT *Select = (POPUP_SELECT *)Object;
  EFI_STATUS Status = gPopupMethods.Draw(Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Count = VisibleCount(Select);
  UINTN Rows = Select->Height >= 2 ? Select->Height - 2 : 0;
  Select->ScrollBar = (TextScreenRows > 12 && Count > TextScreenRows - 12) ? 1 : 0;
  if (Select->ScrollBar) {
    ScrollToSelection(Select, Rows);
  } else {
    Select->FirstVisible = 0;
    Select->LastVisible = (UINT16)(Count == 0 ? 0 : (Count < Rows ? Count : Rows) - 1);
  }
  UINTN Column = Select->Column;
  UINTN Row = Select->Row;
  UINTN Width = Select->Width;
  UINT8 Normal = ControlAttribute(Select);
  UINT8 Grey = (UINT8)((Select->Background & 0x70) | EFI_LIGHTGRAY);
  if (Select->ScrollBar && Width >= 2 && Select->Height >= 4 && Count != 0) {
    UINTN BarColumn = Column + Width - 2;
    DrawTextString(BarColumn, Row + 1, u"\u25B2", Normal);
    DrawTextString(BarColumn, Row + Select->Height - 2, u"\u25BC", Normal);
    UINTN ThumbFirst = Row + 2 + (Select->Height - 2) * Select->FirstVisible / Count;
    UINTN ThumbLast = Row + 2 + (Select->Height - 2) * Select->LastVisible / Count;
    for (UINTN Track = Row + 2; Track + 2 < Row + Select->Height; Track++) {
      BOOLEAN Thumb = Track >= ThumbFirst && Track <= ThumbLast;
      DrawTextString(BarColumn, Track, Thumb ? u"\u2588" : u"\u2591", Normal);
    }
  }
  UINTN TextColumnsShown = Width > (Select->ScrollBar ? 5u : 4u) ? Width - (Select->ScrollBar ? 5 : 4) : 0;
  for (UINTN Index = Select->FirstVisible; Index <= Select->LastVisible && Index < Count; Index++) {
    UINTN ItemRow = Row + Index - Select->FirstVisible + 1;
    EFI_STRING_ID Token = TokenAt(Select, Index);
    if (ItemMode(Select) && Token == POST_SELECTION_SEPARATOR_TOKEN) {
      DrawTextString(Column, ItemRow, u"\u251C", 0);
      for (UINTN Cell = Column + 1; Cell + 1 < Column + Width; Cell++) {
        DrawTextString(Cell, ItemRow, u"\u2500", 0);
      }
      if (!Select->ScrollBar) {
        DrawTextString(Column + Width - 1, ItemRow, u"\u2524", 0);
      }
      continue;
    }
    BOOLEAN Disabled = KindAt(Select, Index) == POST_SELECTION_DISABLED;
    UINT8 Attribute = Disabled ? Grey : (Index == Select->Selection ? SELECTED_ATTRIBUTE : Normal);
    CHAR16 *Text = GetHiiString(Select->HiiHandle, Token, NULL);
    if (Text != NULL) {
      Text[TextIndexAtColumns(Text, TextColumnsShown)] = 0;
      DrawTextString(Column + 2, ItemRow, Text, Attribute);
      DxeFreePool(Text);
    }
  }
  return EFI_SUCCESS;
}

// The first item from Start on whose kind is normal (a separator is not),
// walking forwards or backwards over the whole list; Start when none.
static UINTN FindNormal(const POPUP_SELECT *Select, UINTN Start, BOOLEAN Forwards) {
  for (UINTN Step = 0; Step < Select->Count; Step++) {
    UINTN Index = Forwards ? Start + Step : Start - Step;
    if (Index >= Select->Count) {
      break;
    }
    if (TokenAt(Select, Index) != POST_SELECTION_SEPARATOR_TOKEN &&
        KindAt(Select, Index) == POST_SELECTION_NORMAL) {
      return Index;
    }
  }
  return Start;
}

// Up: one item back, over separators and disabled items; from the top to
// the last normal item.
static VOID MoveUp(POPUP_SELECT *Select) {
  UINTN Count = VisibleCount(Select);
  for (UINTN Tries = 0; Tries <= Select->Count && Count != 0; Tries++) {
    if (Select->Selection == 0) {
      Select->Selection = (UINT16)(ItemMode(Select) ? FindNormal(Select, Select->Count - 1, FALSE) : Count - 1);
      return;
    }
    Select->Selection--;
    if (!Skipped(Select, Select->Selection)) {
      return;
    }
  }
}

// Down: one item on, over separators and disabled items; from the last
// shown item to the first normal one.
static VOID MoveDown(POPUP_SELECT *Select) {
  UINTN Count = VisibleCount(Select);
  for (UINTN Tries = 0; Tries <= Select->Count && Count != 0; Tries++) {
    if (Select->Selection + 1u >= Count) {
      Select->Selection = (UINT16)(ItemMode(Select) ? FindNormal(Select, 0, TRUE) : 0);
      return;
    }
    Select->Selection++;
    if (!Skipped(Select, Select->Selection)) {
      return;
    }
  }
}

static VOID ReportIndex(POPUP_SELECT *Select, UINTN Index) {
  Select->Reported = (UINT16)Index;
  ReportToOwner(Select, &Select->Reported);
}

// A hot key of an item (not disabled, not skipped), searched from the
// selection on and once round: an item that is only a hot key is reported
// where the selection stays, another one becomes the selection.
static VOID MatchHotKey(POPUP_SELECT *Select, const KEY_CODE_RECORD *Key) {
  for (UINTN Step = 0; Step < Select->Count; Step++) {
    UINTN Index = (Select->Selection + Step) % Select->Count;
    const POST_SELECTION_ITEM *Item = &Select->Items[Index];
    if (Item->Kind == POST_SELECTION_DISABLED || Item->Kind == POST_SELECTION_CANCEL_KEY) {
      continue;
    }
    if (Item->ScanCode == 0 && Item->UnicodeChar == 0 && Item->ShiftState == 0) {
      continue;
    }
    if (Item->ScanCode == Key->Key.Key.ScanCode && Item->UnicodeChar == Key->Key.Key.UnicodeChar &&
        MatchKeyShiftState(Key->Key.KeyState.KeyShiftState, Item->ShiftState)) {
      if (Item->Kind != POST_SELECTION_HOT_KEY_ONLY) {
        Select->Selection = (UINT16)Index;
      }
      ReportIndex(Select, Index);
      return;
    }
  }
}

/**
  Keys move the selection (Up and Down wrap, Page Up and Page Down in
  option mode), Enter reports the selection, Esc reports no choice, and in
  item mode another key may be an item's hot key.

  @return EFI_SUCCESS for keys; EFI_UNSUPPORTED for ticks and clicks.
**/
static EFI_STATUS SelectHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  POPUP_SELECT *Select = (POPUP_SELECT *)Object;
  if (Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return EFI_UNSUPPORTED;
  }
  UINTN Count = VisibleCount(Select);
  UINTN Page = Select->Height > 3 ? Select->Height - 3 : 1;
  switch (ActionKeyNavigation(Action)) {
    case NavUp:
      MoveUp(Select);
      break;
    case NavDown:
      MoveDown(Select);
      break;
    case NavPageUp:
      if (!ItemMode(Select)) {
        Select->Selection = (UINT16)(Select->Selection > Page ? Select->Selection - Page : 0);
      }
      break;
    case NavPageDown:
      if (!ItemMode(Select) && Count != 0) {
        UINTN Next = Select->Selection + Page;
        Select->Selection = (UINT16)(Next >= Count ? Count - 1 : Next);
      }
      break;
    case NavSelect:
      ReportIndex(Select, Select->Selection);
      break;
    case NavExit:
      ReportToOwner(Select, NULL);
      break;
    default:
      if (ItemMode(Select) && Select->Items != NULL) {
        MatchHotKey(Select, &Action->Payload.Key);
      }
      break;
  }
  return EFI_SUCCESS;
}

static EFI_STATUS SelectDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  POPUP_SELECT *Select = (POPUP_SELECT *)Object;
  gPopupMethods.Destroy(Object, FALSE);
  FreePoolAndNull(&Select->OptionTokens);
  FreePoolAndNull(&Select->Items);
  FreePoolAndNull(&Select->HelpText);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

POPUP_SELECT_METHODS gPopupSelectMethods = {
    {{SelectCreate, SelectDestroy, SelectInitialize, SelectDraw, SelectHandleAction, ControlInheritSetCallback},
     PopupStoreFocus,
     ControlInheritSetPosition,
     ControlInheritSetDimensions,
     ControlInheritSetAttributes,
     NoOpUnsupported},
    SelectSetList,
};
