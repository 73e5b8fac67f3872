// Bound data and one-of options: what a node's control shows (see
// Binding.h).
#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/ui/Popups.h"
#include "engine/boot/BootOptions.h"
#include "engine/hii/HiiStrings.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/advanced/ZiViruvaze.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/dialogs/Dialogs.h"
#include "gui/controls/ValueText.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "update/online/OnlineUpdate.h"

// Layout item kinds with data of their own.
#define KIND_PAGE_TITLE 0x10004
#define KIND_PAGE_PATH 0x10018
#define KIND_SELECTION_LIST 0x1001E
#define KIND_EDIT_TEXT 0x1001F
#define KIND_LIST_BOX 0x10029
#define KIND_CHOICE_LIST 0x1002A
#define KIND_PANEL_ORDER 0x10031
#define KIND_PROGRESS_VALUE 0x10121
#define KIND_BOOT_ORDER 0x10053
#define KIND_BOOT_OPTION_ICON 0x10054
#define KIND_TEXT_SETUP 0x10080
#define KIND_TEXT_BOOT 0x10081
#define KIND_TEXT_BOOT_ORDER 0x10082
#define KIND_TEXT_BBS 0x10083
#define KIND_SELECTION 0x41002
#define KIND_BYTE_A 0x41003
#define KIND_BYTE_B 0x41004

// OwnString treats this token, like token 0, as no text and leaves the item without data.
#define NO_STRING 0xFFFF
// Indexes as CONTROL_INFO.VariableIndex holds them. The one-of code treats these four apart: a
// question on one of the two orders is never given a substitute value, and one on the two delete
// variables shows option 0 whatever it stores.
#define BOOT_ORDER_VARIABLE 7
#define DRIVER_ORDER_VARIABLE 23
#define BOOT_DELETE_VARIABLE 9
#define DRIVER_DELETE_VARIABLE 25
// Byte offset of the second text token in a text opcode: the two-byte opcode header, then the
// prompt and help tokens of two bytes each, 2 + 2 + 2 = 6.
#define TEXT_TWO_OFFSET 6

// A new pool copy of Size bytes (Size + 2 zero bytes after them, so that a
// text that fills its storage still ends).
static VOID *CopyWithEnd(const VOID *Bytes, UINT32 Size) {
  // With Bytes NULL the buffer stays all zero, which the password value relies on. The result can
  // be NULL, so callers set the size only after testing it.
  UINT8 *Copy = (UINT8 *)DxeAllocateZeroPool((UINTN)Size + sizeof(CHAR16));
  if (Copy != NULL && Bytes != NULL) {
    CopyMem(Copy, Bytes, Size);
  }
  return Copy;
}

// A text as bound data: the buffer itself (taken over), its size with the
// terminator.
static VOID TakeText(CHAR16 *Text, VOID **Data, UINT32 *Size) {
  *Data = Text;
  *Size = Text != NULL ? (UINT32)((StrLen(Text) + 1) * sizeof(CHAR16)) : 0;
}

// Looks up a token of the front end's own string package. Only the low 16 bits count, and a token
// that names no text leaves *Data and *Size as FetchBoundData cleared them.
static VOID OwnString(UINT32 Token, VOID **Data, UINT32 *Size) {
  if ((Token & 0xFFFF) == NO_STRING || (Token & 0xFFFF) == 0) {
    return;
  }
  TakeText(GetHiiString(OWN_HII_HANDLE, (EFI_STRING_ID)Token, NULL), Data, Size);
}

// The text is duplicated because the control frees its bound data: a literal or a buffer that
// lives on elsewhere must not be handed out itself.
static VOID LiteralText(const CHAR16 *Text, VOID **Data, UINT32 *Size) {
  TakeText(StrDuplicate(Text), Data, Size);
}

// Copies the low Width bytes of Value, lowest byte first: 0x1234 with Width 2 becomes the bytes 34
// 12. Width must not exceed 8, the size of the local the bytes are read from.
static VOID NumberData(UINT64 Value, UINT32 Width, VOID **Data, UINT32 *Size) {
  *Data = CopyWithEnd(&Value, Width);
  *Size = *Data != NULL ? Width : 0;
}

// ---- Prompts and questions -----------------------------------------------------------------------

// The prompt token of a control: its opcode's (which a list copy patches),
// else the record's.
static UINT16 ControlPrompt(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  // Only these opcodes are known to carry a prompt at the common offset; reading it from another
  // opcode would take unrelated bytes for a token.
  if (Opcode != NULL && (IfrIsQuestionOpcode(Opcode[0]) || Opcode[0] == EFI_IFR_TEXT_OP || Opcode[0] == EFI_IFR_SUBTITLE_OP)) {
    return IfrField16(Opcode, IFR_QUESTION_PROMPT);
  }
  return Control->PromptToken;
}

// ---- One-of options ----------------------------------------------------------------------------

VOID FreeOptionList(GUI_NODE_ITEM *Item) {
  // GUI_NODE_NO_ITEM is a marker, not a record, and has to be ruled out before any member is read.
  // Since the item's pointer is cleared below, a second call does nothing.
  if (Item == NULL || Item == GUI_NODE_NO_ITEM || Item->OptionList == NULL) {
    return;
  }
  ONE_OF_OPTION_LIST *List = (ONE_OF_OPTION_LIST *)Item->OptionList;
  DxeFreePool(List->Entries);
  FreePoolAndNull(&Item->OptionList);
}

EFI_STATUS BuildOptionList(GUI_NODE_ITEM *Item) {
  if (Item == NULL || Item == GUI_NODE_NO_ITEM || Item->Source != ITEM_SOURCE_ENGINE || Item->Data == NULL) {
    return EFI_NOT_FOUND;
  }
  // The old list goes first, so an ONE_OF_OPTION_LIST pointer taken from this item earlier is dead
  // from here on, even when building the new list fails.
  FreeOptionList(Item);
  const CONTROL_INFO *Control = (const CONTROL_INFO *)Item->Data;
  EFI_HII_HANDLE Handle = Control->HiiHandle;
  UINT16 *Tokens = NULL;
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  EFI_STATUS Status = GetOptionList(Control, &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId);
  ONE_OF_OPTION_LIST *List = NULL;
  if (!EFI_ERROR(Status)) {
    // The list's Count has 16 bits. Limiting the number before the allocation keeps the array and
    // the field in step; a bare cast would turn 0x10001 options into 1.
    if (Count > 0xFFFF) {
      Count = 0xFFFF;
    }
    List = (ONE_OF_OPTION_LIST *)DxeAllocateZeroPool(sizeof(ONE_OF_OPTION_LIST));
    ONE_OF_OPTION *Entries = Count != 0 ? (ONE_OF_OPTION *)DxeAllocateZeroPool(Count * sizeof(ONE_OF_OPTION)) : NULL;
    // No options at all is not a failure: the item then gets a list with Count 0 and Entries NULL.
    // Only an allocation that was really asked for and failed ends in EFI_OUT_OF_RESOURCES.
    if (List == NULL || (Count != 0 && Entries == NULL)) {
      DxeFreePool(List);
      DxeFreePool(Entries);
      List = NULL;
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      List->HiiHandle = Handle;
      List->Count = (UINT16)Count;
      List->Entries = Entries;
      for (UINTN Index = 0; Index < Count; Index++) {
        Entries[Index] = {Tokens[Index], Values[Index]};
      }
    }
  }
  // Tokens and values were copied pairwise into Entries, so the two arrays are released on success
  // and failure alike.
  DxeFreePool(Tokens);
  DxeFreePool(Values);
  // After a failure this stores NULL, so the item never keeps a half-built list.
  Item->OptionList = List;
  return Status;
}

// The storage width of a one-of's value, at most the 8 bytes an option holds.
static UINT32 OneOfWidth(const CONTROL_INFO *Control) {
  // Callers read the stored value into a UINT64 local; a wider width would write past it.
  UINT32 Width = ControlValueWidth(Control);
  return Width > sizeof(UINT64) ? sizeof(UINT64) : Width;
}

// Returns the first entry with this value, so of duplicates the earlier one is shown; -1 for a
// missing list or no match.
static INTN FindOption(const ONE_OF_OPTION_LIST *List, UINT64 Value) {
  for (UINTN Index = 0; List != NULL && Index < List->Count; Index++) {
    if (List->Entries[Index].Value == Value) {
      return (INTN)Index;
    }
  }
  return -1;
}

/**
  The index of the one-of's current option.  A stored value that is none of
  the options is replaced in the cache by the standard default when that is
  an option, else by the option of the smallest value (the first of equal
  ones); the orders' lists take option 0 without a write.  The value is
  written at the question's full storage width.

  @return the index, or -1 when there is no option at all.
**/
static INTN CurrentOneOfIndex(GUI_NODE_ITEM *Item, const CONTROL_INFO *Control) {
  UINT32 Width = OneOfWidth(Control);
  UINT32 Offset = ControlVarOffset(Control);
  // Cleared beforehand because a narrow read fills only the low bytes: with a width of 1 a stored
  // 5 must compare equal to the 64-bit option value 5.
  UINT64 Value = 0;
  GetVariableValue(Control->VariableIndex, Offset, Width, &Value, FALSE);
  // The list is rebuilt on each call, so it has to be fetched from the item after this line, not
  // before.
  BuildOptionList(Item);
  const ONE_OF_OPTION_LIST *List = (const ONE_OF_OPTION_LIST *)Item->OptionList;
  INTN Index = FindOption(List, Value);
  if (Index >= 0 || List == NULL || List->Count == 0) {
    return Index;
  }
  if (Control->VariableIndex == BOOT_ORDER_VARIABLE || Control->VariableIndex == DRIVER_ORDER_VARIABLE) {
    return 0;
  }
  EFI_STATUS Status = EFI_NOT_FOUND;
  // A DefaultWidth of 0 skips the default. The last argument TRUE below reads the default's bytes
  // instead of the current value that the FALSE above asked for.
  if (Control->DefaultWidth != 0) {
    UINT64 Default = 0;
    if (!EFI_ERROR(GetVariableValue(Control->VariableIndex, Offset, Width, &Default, TRUE))) {
      Index = FindOption(List, Default);
      if (Index >= 0) {
        Status = SetVariableValue(Control->VariableIndex, Offset, Width, &List->Entries[Index].Value);
      }
    }
  }
  // Reached when there is no default, when it is no option, and also when writing it failed. The
  // search therefore starts over at index 0. The strict comparison keeps the first of equal
  // values: for 3, 1, 1 the result is index 1.
  if (Index < 0 || EFI_ERROR(Status)) {
    Index = 0;
    for (UINTN Candidate = 1; Candidate < List->Count; Candidate++) {
      if (List->Entries[Candidate].Value < List->Entries[Index].Value) {
        Index = (INTN)Candidate;
      }
    }
    SetVariableValue(Control->VariableIndex, Offset, Width, &List->Entries[Index].Value);
  }
  DebugPrint(DEBUG_INFO, "setup: question 0x%x holds no option value; option %d stored\n", (UINTN)Control->QuestionId,
             (UINTN)Index);
  return Index;
}

// ---- Engine-bound items ----------------------------------------------------------------------------

static VOID FetchEngineValue(GUI_NODE_ITEM *Item, CONTROL_INFO *Control, VOID **Data, UINT32 *Size) {
  // A case that finds nothing to show simply leaves *Data NULL and *Size 0, and so does a control
  // type not listed here.
  switch (Control->ControlType) {
    case CONTROL_TYPE_TEXT:
      if (Control->QuestionOpcode != NULL) {
        TakeText(GetHiiString(Control->HiiHandle, IfrField16(Control->QuestionOpcode, TEXT_TWO_OFFSET), NULL), Data,
                 Size);
      }
      break;
    case CONTROL_TYPE_DATE:
    case CONTROL_TYPE_TIME: {
      EFI_TIME Time = {};
      // Date and time questions both get the whole EFI_TIME from the clock, not bytes of the
      // variable cache.
      if (!EFI_ERROR(gRT->GetTime(&Time, NULL))) {
        *Data = CopyWithEnd(&Time, sizeof(Time));
        *Size = *Data != NULL ? sizeof(Time) : 0;
      }
      break;
    }
    case CONTROL_TYPE_ONE_OF: {
      UINT8 Condition = GetControlCondition(Control);
      // A one-of in any other condition gets no data. Leaving before CurrentOneOfIndex also means
      // that its stored value is not replaced while it is hidden.
      if (Condition != CONDITION_NORMAL && Condition != CONDITION_GRAYED) {
        break;
      }
      INTN Index = CurrentOneOfIndex(Item, Control);
      if (Index < 0) {
        break;
      }
      // The index is overridden only now because the call above is still needed: it builds the
      // option list kept on the item.
      if (Control->VariableIndex == BOOT_DELETE_VARIABLE || Control->VariableIndex == DRIVER_DELETE_VARIABLE) {
        Index = 0;
      }
      // What is bound is the position in the option list, not the option's value: with values 10,
      // 20, 30 and 20 stored, the control gets 1.
      NumberData((UINT64)Index, sizeof(UINT64), Data, Size);
      break;
    }
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET:
    case CONTROL_TYPE_NUMERIC:
    case CONTROL_TYPE_STRING: {
      UINT32 Width = ControlValueWidth(Control);
      // Two zero bytes beyond the storage end a string that fills it. Only a string counts them in
      // its size: 20 bytes of storage give size 22, a 2-byte numeric gives size 2.
      UINT8 *Bytes = Width != 0 ? (UINT8 *)DxeAllocateZeroPool((UINTN)Width + sizeof(CHAR16)) : NULL;
      if (Bytes == NULL) {
        break;
      }
      GetVariableValue(Control->VariableIndex, ControlVarOffset(Control), Width, Bytes, FALSE);
      *Data = Bytes;
      *Size = Control->ControlType == CONTROL_TYPE_STRING ? Width + (UINT32)sizeof(CHAR16) : Width;
      break;
    }
    case CONTROL_TYPE_PASSWORD: {
      // The stored password is not read; the control gets a zeroed buffer as wide as the
      // question's storage.
      UINT32 Width = ControlValueWidth(Control);
      *Data = CopyWithEnd(NULL, Width);
      *Size = *Data != NULL ? Width + (UINT32)sizeof(CHAR16) : 0;
      break;
    }
    default:
      break;
  }
}

static VOID FetchEngineData(GUI_NODE_ITEM *Item, VOID **Data, UINT32 *Size) {
  // For a board subtitle Item->Data is a BOARD_SUBTITLE_RECORD, so Control must not be used in
  // that case.
  CONTROL_INFO *Control = (CONTROL_INFO *)Item->Data;
  switch (Item->ItemKind) {
    case ITEM_KIND_LABEL:
    case ITEM_KIND_PROMPT:
      TakeText(GetHiiString(Control->HiiHandle, ControlPrompt(Control), NULL), Data, Size);
      break;
    case ITEM_KIND_HELP:
      TakeText(GetHiiString(Control->HiiHandle, Control->HelpToken, NULL), Data, Size);
      break;
    case ITEM_KIND_VALUE:
      FetchEngineValue(Item, Control, Data, Size);
      break;
    case ITEM_KIND_BOARD_SUBTITLE: {
      // The board's readout, only while the form it belongs to is shown.
      const BOARD_SUBTITLE_RECORD *Record = (const BOARD_SUBTITLE_RECORD *)Item->Data;
      if (Record->FormId == LastFormIdShown && BoardItemTextCallback != NULL) {
        // Whatever text the callback leaves here is taken over without a copy and belongs to the
        // control; if it stays NULL, the item has no data.
        CHAR16 *Text = NULL;
        BoardItemTextCallback(Record->Prompt, Record->Column, &Text);
        TakeText(Text, Data, Size);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Layout items ---------------------------------------------------------------------------------

static VOID FetchLayoutData(GUI_NODE_ITEM *Item, VOID **Data, UINT32 *Size) {
  // Unlike for engine items, FetchBoundData does not test Item->Data here, so each case that uses
  // Record checks it for NULL itself.
  LAYOUT_ITEM_DATA *Record = (LAYOUT_ITEM_DATA *)Item->Data;
  UINT32 Kind = Item->ItemKind;
  if (Kind >= KIND_DATE_FIRST && Kind <= KIND_DATE_LAST) {
    // The order of this array is the order of the date kinds: KIND_DATE_FIRST + 3 picks the hour.
    // A change to either needs the same change to the other.
    const UINT16 Fields[] = {DateTimeRecord.Year,   DateTimeRecord.Month,  DateTimeRecord.Day,
                             DateTimeRecord.Hour,   DateTimeRecord.Minute, DateTimeRecord.Second};
    NumberData(Fields[Kind - KIND_DATE_FIRST], sizeof(UINT16), Data, Size);
    return;
  }
  switch (Kind) {
    case KIND_PAGE_TITLE: {
      PAGE_KEY *Key = (PAGE_KEY *)Record;
      // The lookup is judged by this pointer alone; it stays NULL without a key, and the title
      // then stays empty.
      PAGE_INFO *Page = NULL;
      if (Key != NULL) {
        FindPageByFormAndGuid(Key, &Page);
      }
      if (Page != NULL) {
        EFI_HII_HANDLE Handle = Page->HiiHandle;
        TakeText(GetHiiString(Handle, Page->TitleToken, NULL), Data, Size);
      }
      break;
    }
    case 0x10013:
    case 0x10015:
    case 0x10027:
    case 0x10028:
    case 0x10030:
    case 0x10032:  // the front page's panels
    case 0x10033:
    case 0x10034:
    case 0x10035:
    case 0x10036:
    case 0x10073:
      if (Record != NULL) {
        OwnString(Record->StringId, Data, Size);
      }
      break;
    // These kinds have no data. Without their own cases the default would take their low 16 bits,
    // 0x17 and 0x84, for string tokens.
    case 0x10017:
    case 0x10084:
      break;
    case KIND_PAGE_PATH:
      if (Record != NULL) {
        PathDepthCounter = 0;
        PAGE_INFO *Page = ((BACK_BUTTON_DATA *)Record)->Page;
        if (Page != NULL) {
          UINT16 PageId = Page->PageId;
          TakeText(BuildPagePathText(PageId), Data, Size);
        }
      }
      break;
    case KIND_SELECTION_LIST:
    case KIND_LIST_BOX:
      NumberData(0, sizeof(UINT16), Data, Size);
      break;
    case KIND_CHOICE_LIST: {
      LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Record;
      if (List != NULL && List->CallbackB != NULL) {
        // The value -1 asks the callback to fill the list instead of reporting a choice, so it has
        // to run before Selected is read.
        INT32 Request = -1;
        List->CallbackB(Item, &Request);
        NumberData(List->Selected, sizeof(UINT16), Data, Size);
      }
      break;
    }
    case KIND_EDIT_TEXT:
      if (EditBuffer != NULL) {
        LiteralText(EditBuffer, Data, Size);
      }
      break;
    case KIND_PROGRESS_VALUE:
      // Read as a 64-bit number by the bar's display format.
      NumberData(ProgressValue, sizeof(UINT64), Data, Size);
      break;
    case KIND_PANEL_ORDER: {
      // The panels' rows in the order the front page keeps (one block: the
      // record, then its copy of the order).
      struct PANEL_ORDER_RECORD {
        UINT32 Kind;
        UINT8 Count;
        UINT16 *Order;
      };
      UINTN Bytes = FrontPagePanelCount * sizeof(UINT16);
      PANEL_ORDER_RECORD *Copy = FrontPageLayoutOrder != NULL
                                     ? (PANEL_ORDER_RECORD *)DxeAllocateZeroPool(sizeof(PANEL_ORDER_RECORD) + Bytes)
                                     : NULL;
      if (Copy != NULL) {
        Copy->Kind = VALUE_KIND_OPTION_LIST;
        Copy->Count = (UINT8)FrontPagePanelCount;
        // The order starts right behind the record in the same allocation, so freeing the record
        // frees both. The size reported below covers the order alone, 2 bytes per panel.
        Copy->Order = (UINT16 *)(Copy + 1);
        CopyMem(Copy->Order, FrontPageLayoutOrder, Bytes);
        *Data = Copy;
        *Size = (UINT32)Bytes;
      }
      break;
    }
    case KIND_BOOT_ORDER: {
      UINT64 Bytes = 0;
      UINT8 *Order = (UINT8 *)GetCachedVariableCopy(BOOT_ORDER_VARIABLE, &Bytes);
      // One block: the record, then its copy of the order.
      struct ORDER_RECORD {
        UINT32 Kind;
        UINT8 Count;
        UINT16 *Order;
      };
      ORDER_RECORD *Copy = Order != NULL ? (ORDER_RECORD *)DxeAllocateZeroPool(sizeof(ORDER_RECORD) + (UINTN)Bytes)
                                         : NULL;
      if (Copy != NULL) {
        Copy->Kind = VALUE_KIND_OPTION_LIST;
        // Count has 8 bits, so longer orders are limited to 255 instead of wrapping round. The
        // copy and the reported size still cover everything: 600 bytes give Count 255 and size
        // 600.
        Copy->Count = (UINT8)(Bytes / 2 > 0xFF ? 0xFF : Bytes / 2);
        Copy->Order = (UINT16 *)(Copy + 1);
        CopyMem(Copy->Order, Order, (UINTN)Bytes);
        *Data = Copy;
        *Size = (UINT32)Bytes;
      }
      // The cache handed out a copy, which is no longer needed once its bytes are in the block.
      DxeFreePool(Order);
      break;
    }
    case KIND_BOOT_OPTION_ICON:
      // An option icon carries its boot option's number, which is no
      // boot-manager entry index: the name is that option's own.
      if (Record != NULL) {
        BOOT_OPTION_RECORD *Option = FindBootOption(Record->StringId);
        // An unknown or hidden option gives no name, and the icon then has no data.
        const CHAR16 *Name = Option != NULL && !IsHiddenOption(Option) ? GetBootOptionName(Option) : NULL;
        if (Name != NULL) {
          LiteralText(Name, Data, Size);
        }
      }
      break;
    case KIND_TEXT_SETUP: LiteralText(u"Setup", Data, Size); break;
    case KIND_TEXT_BOOT: LiteralText(u"Boot ", Data, Size); break;
    case KIND_TEXT_BOOT_ORDER: LiteralText(u"Boot Order", Data, Size); break;
    case KIND_TEXT_BBS: LiteralText(u"BBS Priorities", Data, Size); break;
    case KIND_BYTE_A:
    case KIND_BYTE_B:
      if (Record != NULL) {
        *Data = CopyWithEnd(Record, 1);
        *Size = *Data != NULL ? 1 : 0;
      }
      break;
    case KIND_SELECTION:
      if (Record != NULL) {
        // The 16-bit index is widened to 8 bytes, the same form in which an engine one-of binds
        // its index.
        NumberData(((const SELECTION_RECORD *)Record)->Selection, sizeof(UINT64), Data, Size);
      }
      break;
    case KIND_TREE_ITEM: {
      // A tree item or favourite: its text token in its control's package.
      const TREE_ITEM_RECORD *Tree = (const TREE_ITEM_RECORD *)Record;
      if (Tree != NULL && Tree->Control != NULL) {
        EFI_HII_HANDLE Handle = Tree->Control->HiiHandle;
        TakeText(GetHiiString(Handle, Tree->TextToken, NULL), Data, Size);
      }
      break;
    }
    case 0x10039:
    case 0x1003A: {
      const CHAR16 *Text = Kind == 0x10039 ? gOnlineUpdate.Account : gOnlineUpdate.Password;
      LiteralText(Text != NULL ? Text : u"", Data, Size);
      break;
    }
    default:
      // Sixteen consecutive kinds map onto the octets in order: 0x1003B is Octets[0], 0x1003F is
      // Octets[4] and 0x1004A is Octets[15].
      if (Kind >= 0x1003B && Kind <= 0x1004A) {
        NumberData(gOnlineUpdate.Octets[Kind - 0x1003B], sizeof(UINT16), Data, Size);
        break;
      }
      // For all remaining kinds the low 16 bits are the string token itself: kind 0x10123 shows
      // string 0x0123. A new kind without such a text needs a case of its own above.
      OwnString(Kind & 0xFFFF, Data, Size);
      break;
  }
}

// Both outputs are cleared first because the fetch routines write them only when they have
// something to show. A buffer returned in *Data passes to the caller.
VOID FetchBoundData(GUI_NODE_ITEM *Item, VOID **Data, UINT32 *Size) {
  *Data = NULL;
  *Size = 0;
  if (Item == NULL || Item == GUI_NODE_NO_ITEM) {
    return;
  }
  switch (Item->Source) {
    case ITEM_SOURCE_ENGINE:
      if (Item->Data != NULL) {
        FetchEngineData(Item, Data, Size);
      }
      break;
    case ITEM_SOURCE_LAYOUT:
      FetchLayoutData(Item, Data, Size);
      break;
    case ITEM_SOURCE_MESSAGE: {
      const MESSAGE_TEXT_RECORD *Entry = (const MESSAGE_TEXT_RECORD *)Item->Data;
      if (Entry != NULL) {
        EFI_HII_HANDLE Handle = (EFI_HII_HANDLE)(UINTN)Entry->TextHandle;
        // A text token of 0 means the entry has no text of its own, and its title is shown
        // instead.
        TakeText(Entry->TextToken != 0 ? GetHiiString(Handle, Entry->TextToken, NULL)
                                       : GetHiiString(Handle, Entry->TitleToken, NULL),
                 Data, Size);
      }
      break;
    }
    default:
      break;
  }
}
