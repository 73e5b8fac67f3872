// ONE_OF_CONTROL (ONE_OF and CHECKBOX questions): the current option in
// brackets, an option list to choose from, plus and minus to step through
// the options or to move an entry of the boot, driver and legacy orders.
// ORDERED_LIST_CONTROL on it: the items in the variable's order, reordered
// in the list with plus and minus.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/TextControls.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "uefi/HiiIfr.h"

// The order variables whose entries plus and minus move.
static BOOLEAN IsOrderVariable(UINT32 Index) {
  return Index == VARIABLE_INDEX_BOOT_ORDER || Index == VARIABLE_INDEX_LEGACY_DEV_ORDER ||
         Index == VARIABLE_INDEX_DRIVER_ORDER;
}
static BOOLEAN IsOrderList(const ONE_OF_CONTROL *Control) {
  return Control->ControlInfo.ControlType == CONTROL_TYPE_ORDERED_LIST;
}

static UINT32 ValueWidth(const ONE_OF_CONTROL *Control) {
  UINT32 Width = IfrGetStorageWidth(Control->ControlInfo.QuestionOpcode);
  return Width == 0 || Width > 8 ? 1 : Width;
}

static VOID ClosePopup(ONE_OF_CONTROL *Control) {
  if (Control->Popup != NULL) {
    Control->Popup->Methods->Destroy(Control->Popup, TRUE);
    Control->Popup = NULL;
  }
  Control->EditOpen = 0;
}

static EFI_STATUS OneOfCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(ONE_OF_CONTROL), &gControlMethods, &gOneOfMethods);
}

static EFI_STATUS OneOfDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object != NULL) {
    ONE_OF_CONTROL *Control = (ONE_OF_CONTROL *)Object;
    ClosePopup(Control);
    FreePoolAndNull(&Control->Items);
    Control->Count = 0;
  }
  return PasswordDestroy(Object, FreeRecord);
}

/**
  The question's options, copied into 16-byte items; an interactive
  question remembers its id for the driver's callback.
**/
static EFI_STATUS OneOfInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  ONE_OF_CONTROL *Control = (ONE_OF_CONTROL *)Object;
  Control->PromptToken = IfrGetPromptToken(Control->ControlInfo.QuestionOpcode);
  Control->OptionHandle = Control->ControlInfo.HiiHandle;
  UINT16 *Tokens = NULL;
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  Status = GetOptionList(&Control->ControlInfo, &Control->OptionHandle, &Tokens, &Values, &Count, &Interactive,
                         &QuestionId);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  FreePoolAndNull(&Control->Items);
  Count = Count > 0xFFFF ? 0xFFFF : Count;
  Control->Items = (ONE_OF_ITEM *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(ONE_OF_ITEM));
  if (Control->Items == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
  } else {
    for (UINTN Index = 0; Index < Count; Index++) {
      Control->Items[Index].Token = Tokens[Index];
      Control->Items[Index].Value = Values[Index];
    }
    Control->Count = (UINT16)Count;
  }
  DxeFreePool(Tokens);
  DxeFreePool(Values);
  Control->Selected = 0;
  Control->InteractiveQuestionId = Interactive ? QuestionId : 0;
  return Status;
}

static BOOLEAN FindItem(const ONE_OF_CONTROL *Control, UINT64 Value, UINT16 *Index) {
  for (UINT16 Item = 0; Item < Control->Count; Item++) {
    if (Control->Items[Item].Value == Value) {
      *Index = Item;
      return TRUE;
    }
  }
  return FALSE;
}

// Writes the selected option's value into the cache, as the draw does
// when the stored value matches no option.
static VOID StoreSelected(ONE_OF_CONTROL *Control) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  SetVariableValue(Info->VariableIndex, ControlVarOffset(Info), ValueWidth(Control), &Control->Items[Control->Selected].Value);
}

/**
  The current option: the one whose value the variable holds; failing
  that the first (boot and driver order), else the standard default's, else
  the smallest value, written into the cache.
**/
static VOID SelectStoredOption(ONE_OF_CONTROL *Control) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  if (Control->Count == 0) {
    return;
  }
  UINT32 Offset = ControlVarOffset(Info);
  UINT32 Width = ValueWidth(Control);
  UINT64 Value = 0;
  GetVariableValue(Info->VariableIndex, Offset, Width, &Value, FALSE);
  if (FindItem(Control, Value, &Control->Selected)) {
    return;
  }
  if (Info->VariableIndex == VARIABLE_INDEX_BOOT_ORDER || Info->VariableIndex == VARIABLE_INDEX_DRIVER_ORDER) {
    Control->Selected = 0;
    return;
  }
  Value = 0;
  if (EFI_ERROR(GetVariableValue(Info->VariableIndex, Offset, Width, &Value, TRUE)) ||
      !FindItem(Control, Value, &Control->Selected)) {
    Control->Selected = 0;
    for (UINT16 Item = 1; Item < Control->Count; Item++) {
      if (Control->Items[Item].Value < Control->Items[Control->Selected].Value) {
        Control->Selected = Item;
      }
    }
  }
  StoreSelected(Control);
}

// ---- The ordered list's order -----------------------------------------------------------------------

// The width of one entry: 16 bits in the boot and legacy orders, else the
// first option's.
static UINT32 EntryWidth(const ONE_OF_CONTROL *Control) {
  UINT32 Index = Control->ControlInfo.VariableIndex;
  if (Index == VARIABLE_INDEX_BOOT_ORDER || Index == VARIABLE_INDEX_LEGACY_DEV_ORDER) {
    return 2;
  }
  UINT8 Type = 0;
  UINT8 Width = 1;
  GetOptionValueType(&Control->ControlInfo, &Type, &Width);
  return Width == 0 || Width > 8 ? 1 : Width;
}

// The bytes the list's value takes: its entries (the order variables), or
// its maximum number of entries, bounded by the variable's size.
static UINT32 ListBytes(const ONE_OF_CONTROL *Control, UINT32 Offset) {
  const UINT8 *Opcode = Control->ControlInfo.QuestionOpcode;
  UINT32 Entries = IsOrderVariable(Control->ControlInfo.VariableIndex) || IfrLength(Opcode) <= 13 ? Control->Count
                                                                                                  : Opcode[13];
  UINT32 Bytes = Entries * EntryWidth(Control);
  VARIABLE_INFO *Variable = TableVariable(Control->ControlInfo.VariableIndex);
  if (Variable != NULL && Variable->Size != 0 && !IsOrderVariable(Control->ControlInfo.VariableIndex)) {
    UINT32 Room = Variable->Size > Offset ? Variable->Size - Offset : 0;
    Bytes = Bytes < Room ? Bytes : Room;
  }
  return Bytes;
}

static UINT64 ReadEntry(const UINT8 *Bytes, UINT32 Width) {
  UINT64 Value = 0;
  CopyMem(&Value, Bytes, Width);
  return Value;
}

// The items sorted into the order the variable holds; items it does not
// name keep their place behind.
static VOID SortIntoStoredOrder(ONE_OF_CONTROL *Control) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  UINT32 Offset = ControlVarOffset(Info);
  UINT32 Width = EntryWidth(Control);
  UINT32 Bytes = ListBytes(Control, Offset);
  UINT8 *Stored = Bytes != 0 ? (UINT8 *)DxeAllocateZeroPool(Bytes) : NULL;
  if (Stored == NULL || EFI_ERROR(GetVariableValue(Info->VariableIndex, Offset, Bytes, Stored, FALSE))) {
    DxeFreePool(Stored);
    return;
  }
  UINT16 Placed = 0;
  for (UINT32 Entry = 0; Entry + Width <= Bytes && Placed < Control->Count; Entry += Width) {
    UINT64 Value = ReadEntry(Stored + Entry, Width);
    for (UINT16 Item = Placed; Item < Control->Count; Item++) {
      if (Control->Items[Item].Value == Value) {
        ONE_OF_ITEM Moved = Control->Items[Item];
        CopyMem(&Control->Items[Placed + 1], &Control->Items[Placed], (Item - Placed) * sizeof(ONE_OF_ITEM));
        Control->Items[Placed++] = Moved;
        break;
      }
    }
  }
  DxeFreePool(Stored);
}

/**
  Writes the list's order.  The boot, driver and legacy orders take it as
  one moved entry at a time (each report puts an entry at its place, the
  owner moving the one there); other lists in one report of the entries,
  padded with zeros to the list's size.
**/
static VOID WriteOrder(ONE_OF_CONTROL *Control) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  UINT32 Offset = ControlVarOffset(Info);
  UINT32 Width = EntryWidth(Control);
  UINT32 Bytes = ListBytes(Control, Offset);
  SaveControlPreviousValue(Info);
  if (IsOrderVariable(Info->VariableIndex)) {
    for (UINT16 Item = 0; Item < Control->Count && (Item + 1u) * Width <= Bytes; Item++) {
      UINT64 Stored = 0;
      GetVariableValue(Info->VariableIndex, Offset + Item * Width, Width, &Stored, FALSE);
      if (Stored != Control->Items[Item].Value) {
        ReportValueChange(Control, Offset + Item * Width, Width, &Control->Items[Item].Value);
      }
    }
  } else {
    UINT8 *Buffer = Bytes != 0 ? (UINT8 *)DxeAllocateZeroPool(Bytes) : NULL;
    if (Buffer == NULL) {
      return;
    }
    for (UINT16 Item = 0; Item < Control->Count && (Item + 1u) * Width <= Bytes; Item++) {
      CopyMem(Buffer + Item * Width, &Control->Items[Item].Value, Width);
    }
    ReportValueChange(Control, Offset, Bytes, Buffer);
    DxeFreePool(Buffer);
  }
  RunInteractiveCallback(Info);
}

// ---- Draw ------------------------------------------------------------------------------------------

/**
  While the option list is open only the list; otherwise the prompt and the
  current option (an ordered list's first item) as "[text]".
**/
static EFI_STATUS OneOfDraw(UI_OBJECT *Object) {
  ONE_OF_CONTROL *Control = (ONE_OF_CONTROL *)Object;
  if (Control->Popup != NULL) {
    return Control->Popup->Methods->Draw(Control->Popup);
  }
  UINT8 Condition;
  if (!ControlDrawable(Control, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  if (IsOrderList(Control)) {
    SortIntoStoredOrder(Control);
    Control->Selected = 0;
  } else {
    SelectStoredOption(Control);
  }
  UINT8 Attribute = IfrControlAttribute(Control, Condition);
  CHAR16 *Prompt = ControlPromptText(Control);
  DrawControlPrompt(Control, Prompt, Control->ValueColumn, Attribute);
  DxeFreePool(Prompt);
  CHAR16 *Text = Control->Count != 0 ? GetHiiString(Control->OptionHandle, Control->Items[Control->Selected].Token, NULL)
                                     : NULL;
  UINTN Length = Text != NULL ? StrLen(Text) : 0;
  CHAR16 *Value = (CHAR16 *)DxeAllocateZeroPool((Length + 3) * sizeof(CHAR16));
  if (Value != NULL) {
    UnicodeSPrint(Value, Length + 3, u"[%s]", Text != NULL ? Text : u"");
    DrawControlValue(Control, Value, Attribute);
    DxeFreePool(Value);
  }
  DxeFreePool(Text);
  return ControlDrawResult(Condition);
}

// ---- Actions --------------------------------------------------------------------------------------------

// The option list's report: the chosen index, or NULL for Esc.
static VOID OnListChoice(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  ONE_OF_CONTROL *Control = (ONE_OF_CONTROL *)Owner;
  Control->PopupDone = Record != NULL ? 2 : 1;
  Control->Chosen = Record != NULL ? *(UINT16 *)Record : 0;
}

// Opens the option list on the current option; an ordered list shows its
// items in the current order.
static EFI_STATUS OpenList(ONE_OF_CONTROL *Control) {
  UI_OBJECT *Object = NULL;
  EFI_STATUS Status = gPopupSelectMethods.Create(&Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  POPUP_SELECT *Popup = (POPUP_SELECT *)Object;
  Status = Popup->Methods->Initialize(Popup, &Control->ControlInfo);
  if (EFI_ERROR(Status) || Popup->Count != Control->Count || Popup->OptionTokens == NULL) {
    Popup->Methods->Destroy(Popup, TRUE);
    return EFI_ERROR(Status) ? Status : EFI_NOT_READY;
  }
  for (UINT16 Item = 0; Item < Control->Count; Item++) {
    Popup->OptionTokens[Item] = Control->Items[Item].Token;
  }
  UINTN Widest = TextScreenColumns > 5 ? TextScreenColumns - 5 : TextScreenColumns;
  if (Popup->Width > Widest) {
    Popup->Width = (UINT16)Widest;
  }
  Popup->Selection = Control->Selected;
  Popup->Methods->SetCallback(Popup, Control, OnListChoice, NULL);
  Control->Popup = Popup;
  Control->PopupDone = 0;
  Control->EditOpen = 1;
  return EFI_SUCCESS;
}

// A choice of the list becomes current and is written; an interactive
// question runs its driver's callback.
static VOID TakeChoice(ONE_OF_CONTROL *Control, UINT16 Index) {
  if (Index >= Control->Count) {
    return;
  }
  Control->Selected = Index;
  CONTROL_INFO *Info = &Control->ControlInfo;
  SaveControlPreviousValue(Info);
  ReportValueChange(Control, ControlVarOffset(Info), ValueWidth(Control), &Control->Items[Index].Value);
  RunInteractiveCallback(Info);
}

// Plus and minus on an entry of an order: the neighbour before (plus) or
// after (minus) is reported at the entry's place, and the owner moves the
// two.
static VOID MoveOrderEntry(ONE_OF_CONTROL *Control, BOOLEAN Up) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  UINT32 Offset = ControlVarOffset(Info);
  UINT64 Neighbour = 0;
  if (Info->VariableIndex == VARIABLE_INDEX_LEGACY_DEV_ORDER) {
    UINT16 Device = 0;
    if (EFI_ERROR(GetAdjacentLegacyDevice(Info, Up, &Device))) {
      return;
    }
    Neighbour = Device;
  } else {
    if ((Up && Offset < 2) || gVariableCache == NULL) {
      return;
    }
    UINT32 Place = Up ? Offset - 2 : Offset + 2;
    if ((UINT64)Place + 2 > gVariableCache[Info->VariableIndex].Size) {
      return;
    }
    GetVariableValue(Info->VariableIndex, Place, 2, &Neighbour, FALSE);
  }
  SaveControlPreviousValue(Info);
  ReportValueChange(Control, Offset, 2, &Neighbour);
  RunInteractiveCallback(Info);
}

/**
  An open option list takes every action; when it closes with a choice the
  choice is written (an ordered list writes its new order).  Enter or a
  click opens it.  Plus and minus step to the next or previous option
  (wrapping) and write it, or move an entry of the boot, driver or legacy
  order; in an open ordered list they move the highlighted item.

  @return EFI_SUCCESS for the actions used; EFI_UNSUPPORTED for the others.
**/
static EFI_STATUS OneOfHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  ONE_OF_CONTROL *Control = (ONE_OF_CONTROL *)Object;
  if (Action == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Control->Popup != NULL) {
    POPUP_SELECT *Popup = Control->Popup;
    UINT32 Navigation = Action->Kind == ACTION_KIND_KEY ? ActionKeyNavigation(Action) : NavNone;
    if (IsOrderList(Control) && (Navigation == NavPlus || Navigation == NavMinus)) {
      UINT16 From = Popup->Selection;
      UINT16 To = Navigation == NavPlus ? (UINT16)(From - 1) : (UINT16)(From + 1);
      if (From < Control->Count && To < Control->Count) {
        ONE_OF_ITEM Item = Control->Items[From];
        Control->Items[From] = Control->Items[To];
        Control->Items[To] = Item;
        Popup->OptionTokens[From] = Control->Items[From].Token;
        Popup->OptionTokens[To] = Control->Items[To].Token;
        Popup->Selection = To;
      }
      return EFI_SUCCESS;
    }
    Popup->Methods->HandleAction(Popup, Action);
    if (Control->PopupDone == 0) {
      return EFI_SUCCESS;
    }
    BOOLEAN Chosen = Control->PopupDone == 2;
    ClosePopup(Control);
    if (IsOrderList(Control)) {
      if (Chosen) {
        WriteOrder(Control);
      }
    } else if (Chosen) {
      TakeChoice(Control, Control->Chosen);
    }
    return EFI_SUCCESS;
  }
  if (Action->Kind == ACTION_KIND_TICKS) {
    return ControlTickRefresh(Control, Action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if ((Control->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0 || Control->Count == 0) {
    return EFI_UNSUPPORTED;
  }
  switch (ControlActionNavigation(Control, Action)) {
    case NavSelect:
      if (IsOrderList(Control)) {
        SortIntoStoredOrder(Control);
      }
      OpenList(Control);
      return EFI_SUCCESS;
    case NavPlus:
    case NavMinus: {
      BOOLEAN Up = ActionKeyNavigation(Action) == NavPlus;
      if (IsOrderVariable(Control->ControlInfo.VariableIndex)) {
        MoveOrderEntry(Control, Up);
      } else if (!IsOrderList(Control)) {
        UINT16 Next = Up ? (UINT16)((Control->Selected + 1) % Control->Count)
                         : (UINT16)((Control->Selected + Control->Count - 1) % Control->Count);
        TakeChoice(Control, Next);
      }
      return EFI_SUCCESS;
    }
    default:
      return EFI_UNSUPPORTED;
  }
}

CONTROL_METHODS gOneOfMethods = {
    {OneOfCreate, OneOfDestroy, OneOfInitialize, OneOfDraw, OneOfHandleAction, ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

// ---- ORDERED_LIST_CONTROL ------------------------------------------------------------------------------
// Its slots run the option control's: the order-specific steps ask the
// control type.

static EFI_STATUS OrderedListCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(ONE_OF_CONTROL), &gOneOfMethods, &gOrderedListMethods);
}
static EFI_STATUS OrderedListDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  return gOneOfMethods.Destroy(Object, FreeRecord);
}
static EFI_STATUS OrderedListInitialize(UI_OBJECT *Object, VOID *Data) { return gOneOfMethods.Initialize(Object, Data); }
static EFI_STATUS OrderedListDraw(UI_OBJECT *Object) { return gOneOfMethods.Draw(Object); }
static EFI_STATUS OrderedListHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  return gOneOfMethods.HandleAction(Object, Action);
}
static EFI_STATUS OrderedListSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  return gOneOfMethods.SetCallback(Object, Owner, Callback, Record);
}
static EFI_STATUS OrderedListSetFocus(UI_OBJECT *Object, BOOLEAN Focus) { return gOneOfMethods.SetFocus(Object, Focus); }
static EFI_STATUS OrderedListSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  return gOneOfMethods.SetPosition(Object, Column, Row);
}
static EFI_STATUS OrderedListSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  return gOneOfMethods.SetDimensions(Object, Width, Height);
}
static EFI_STATUS OrderedListSetAttributes(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background) {
  return gOneOfMethods.SetAttributes(Object, Foreground, Background);
}

CONTROL_METHODS gOrderedListMethods = {
    {OrderedListCreate, OrderedListDestroy, OrderedListInitialize, OrderedListDraw, OrderedListHandleAction,
     OrderedListSetCallback},
    OrderedListSetFocus,
    OrderedListSetPosition,
    OrderedListSetDimensions,
    OrderedListSetAttributes,
    ControlGetHeightOne,
};
