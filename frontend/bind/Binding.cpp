// The binding of nodes to their controls and the re-evaluation routines
// (see Binding.h).
#include "frontend/bind/Binding.h"

#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "update/online/OnlineUpdate.h"

// Builds the value records that controls edit against, pushes an item's text, state and
// focusability into its control, and works out what must be refreshed after a change. The refresh
// routines act on the control at once, while the marking routines only raise a node's dirty level
// and leave the work to GuiNodeApplyDirty. Both sides share the item's cached State and Text,
// which RefreshRow compares with fresh values to skip rows that did not change. RefreshAfterChange
// ties this together: a set LanguageChanged marks whole pages once, otherwise only the rows of the
// current page are compared.
UINT8 LanguageChanged;

#define NO_STRING 0xFFFF
// The flags byte of an EFI_IFR_NUMERIC opcode follows the 2-byte opcode header and the 11-byte
// question header, so 2 + 11 = 13.
#define NUMERIC_FLAGS_OFFSET 13
#define NUMERIC_DISPLAY_MASK 0x30
#define NUMERIC_DISPLAY_HEX 0x20
#define SELECTION_LIST_OWN_ID 21
#define KIND_SELECTION_ITEM 0x41002
#define KIND_EDIT_BOX_FIELD 0x1001F
// Layout items of these two kinds never take the focus, even when their node type is one that
// otherwise would.
#define KIND_EXCLUDED_A 0x10017
#define KIND_EXCLUDED_B 0x10026

static BOOLEAN IsReadOnly(const CONTROL_INFO *Control) { return (Control->Flags & CONTROL_FLAG_READ_ONLY) != 0; }

// ---- Value records ---------------------------------------------------------------------------
// The layouts the controls read (gui/controls/ValueRecord.h): one per
// numeric width, the text limits, and an option list whose items and texts
// share one block.

namespace {

// The bounds are cut to VALUE, which keeps negative limits intact in two's complement: -5 as
// 0xFFFFFFFFFFFFFFFB becomes 0xFB in an 8-bit record. Step is cast to the type of the record's own
// field, which need not be VALUE. Returns NULL when the allocation fails.
template <typename RECORD, typename VALUE>
VOID *NumericRecord(UINT32 Kind, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Base) {
  RECORD *Record = (RECORD *)DxeAllocateZeroPool(sizeof(RECORD));
  if (Record != NULL) {
    Record->Kind = Kind;
    Record->Minimum = (VALUE)Minimum;
    Record->Maximum = (VALUE)Maximum;
    Record->Step = (decltype(Record->Step))Step;
    Record->Base = Base;
  }
  return Record;
}

// Used for the 2, 4 and 8-byte records, which also carry the step at the full width of the value.
// The 1-byte record is built by NumericRecord alone.
template <typename RECORD, typename VALUE>
VOID *NumericRecordWithStep(UINT32 Kind, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Base) {
  RECORD *Record = (RECORD *)NumericRecord<RECORD, VALUE>(Kind, Minimum, Maximum, Step, Base);
  if (Record != NULL) {
    Record->FullStep = (VALUE)Step;
  }
  return Record;
}

VOID *TextLimitsRecord(UINT16 Minimum, UINT16 Maximum) {
  STRING_VALUE_RECORD *Record = (STRING_VALUE_RECORD *)DxeAllocateZeroPool(sizeof(STRING_VALUE_RECORD));
  if (Record != NULL) {
    *Record = {VALUE_KIND_STRING, Minimum, Maximum};
  }
  return Record;
}

}  // namespace

// The item block holds Count items followed by the texts packed one after another. For "On" and
// "Off" that is two items plus (3 + 4) * 2 = 14 bytes. The texts are copied, so the caller keeps
// its own and may free them afterwards. A NULL text takes no space and leaves the item's Text
// NULL. A Count of 0 still gives a valid list with Items NULL; a NULL result means that an
// allocation failed.
VOID *OptionListRecord(UINTN Count, CHAR16 *const *Texts) {
  // The list stores its count in 16 bits, so the clip must come before the sizes are summed;
  // otherwise the stored count and the block would disagree.
  if (Count > 0xFFFF) {
    Count = 0xFFFF;
  }
  UINTN Bytes = Count * sizeof(VALUE_OPTION_ITEM);
  for (UINTN Index = 0; Index < Count; Index++) {
    Bytes += Texts[Index] != NULL ? (StrLen(Texts[Index]) + 1) * sizeof(CHAR16) : 0;
  }
  VALUE_OPTION_LIST *List = (VALUE_OPTION_LIST *)DxeAllocateZeroPool(sizeof(VALUE_OPTION_LIST));
  VALUE_OPTION_ITEM *Items = Count != 0 ? (VALUE_OPTION_ITEM *)DxeAllocateZeroPool(Bytes) : NULL;
  if (List == NULL || (Count != 0 && Items == NULL)) {
    DxeFreePool(List);
    DxeFreePool(Items);
    return NULL;
  }
  List->Kind = VALUE_KIND_OPTION_LIST;
  List->Count = (UINT16)Count;
  List->Items = Items;
  // The texts begin right behind the last item, and Next then moves past each terminator. This
  // loop must count the same texts as the sizing loop above, or it would write past the block.
  CHAR16 *Next = (CHAR16 *)(Items + Count);
  for (UINTN Index = 0; Index < Count; Index++) {
    Items[Index] = {VALUE_KIND_OPTION_ITEM, 0, DISPLAY_FORMAT_STRING, NULL};
    if (Texts[Index] != NULL) {
      UINTN Length = StrLen(Texts[Index]) + 1;
      CopyMem(Next, Texts[Index], Length * sizeof(CHAR16));
      Items[Index].Text = Next;
      Next += Length;
    }
  }
  return List;
}

// TRUE for a signed decimal question: a NUMERIC opcode with display flags 0.
static BOOLEAN IsSignedNumeric(const CONTROL_INFO *Control) {
  // The length test makes sure that the flags byte lies inside the opcode before it is read. Flags
  // 0x02 give 0x02 & 0x30 = 0, so signed; flags 0x12 give 0x10, so not signed.
  const UINT8 *Opcode = Control->QuestionOpcode;
  return Opcode != NULL && Opcode[0] == EFI_IFR_NUMERIC_OP && IfrLength(Opcode) > NUMERIC_FLAGS_OFFSET &&
         (Opcode[NUMERIC_FLAGS_OFFSET] & NUMERIC_DISPLAY_MASK) == 0;
}

// The record's base byte: 0 signed, 0x10 unsigned decimal, 0x20 hexadecimal.
static UINT8 NumericBase(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  if (IsSignedNumeric(Control)) {
    return NUMERIC_BASE_SIGNED;
  }
  if (Opcode != NULL && Opcode[0] == EFI_IFR_NUMERIC_OP && IfrLength(Opcode) > NUMERIC_FLAGS_OFFSET &&
      (Opcode[NUMERIC_FLAGS_OFFSET] & NUMERIC_DISPLAY_MASK) == NUMERIC_DISPLAY_HEX) {
    return NUMERIC_BASE_HEX;
  }
  // Also the result for a question without an opcode, with an opcode other than NUMERIC, or with
  // one too short to hold the flags byte.
  return NUMERIC_BASE_UNSIGNED;
}

static VOID *NumericQuestionRecord(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  UINT64 Minimum = IfrGetMinimum(Opcode);
  UINT64 Maximum = IfrGetMaximum(Opcode);
  UINT64 Step = IfrGetStep(Opcode);
  UINT8 Base = NumericBase(Control);
  // The kinds for 8, 16, 32 and 64 bits must stay consecutive, because the width is added to the
  // first one: a signed 4-byte question gets VALUE_KIND_SIGNED_8 + 2. Any other width gives no
  // record.
  UINT32 First = IsSignedNumeric(Control) ? VALUE_KIND_SIGNED_8 : VALUE_KIND_UNSIGNED_8;
  switch (ControlValueWidth(Control)) {
    case 1: return NumericRecord<NUMERIC_VALUE_RECORD8, UINT8>(First, Minimum, Maximum, Step, Base);
    case 2: return NumericRecordWithStep<NUMERIC_VALUE_RECORD16, UINT16>(First + 1, Minimum, Maximum, Step, Base);
    case 4: return NumericRecordWithStep<NUMERIC_VALUE_RECORD32, UINT32>(First + 2, Minimum, Maximum, Step, Base);
    case 8: return NumericRecordWithStep<NUMERIC_VALUE_RECORD64, UINT64>(First + 3, Minimum, Maximum, Step, Base);
    default: return NULL;
  }
}

// The options of a bound one-of as a value record (texts of the question's
// package; a token 0xFFFF has none).
static VOID *OneOfRecord(GUI_NODE_ITEM *Item) {
  // Must run first, since the item's OptionList is read right after it.
  BuildOptionList(Item);
  const ONE_OF_OPTION_LIST *Options = (const ONE_OF_OPTION_LIST *)Item->OptionList;
  UINTN Count = Options != NULL ? Options->Count : 0;
  CHAR16 **Texts = Count != 0 ? (CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *)) : NULL;
  if (Count != 0 && Texts == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT16 Token = Options->Entries[Index].Token;
    Texts[Index] = Token != NO_STRING ? GetHiiString(Options->HiiHandle, Token, NULL) : NULL;
  }
  // OptionListRecord copies the texts, so the fetched strings and their array are freed here
  // whether or not it succeeded.
  VOID *Record = OptionListRecord(Count, Texts);
  for (UINTN Index = 0; Index < Count; Index++) {
    DxeFreePool(Texts[Index]);
  }
  DxeFreePool(Texts);
  return Record;
}

// Century years count only when divisible by 400: 2000 and 2024 are leap years, 2100 is not.
static BOOLEAN IsLeapYear(UINT32 Year) { return Year % 4 == 0 && (Year % 400 == 0 || Year % 100 != 0); }

// Month is 1-based. A month outside 1 to 12 gives 31, which also keeps the table index in range.
UINT8 DaysInMonth(UINT32 Year, UINT32 Month) {
  static const UINT8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) {
    return 31;
  }
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

// The 2-byte range of a date, time or address field.
static VOID *FieldRecord(UINT32 Kind) {
  // A kind that matches no case below keeps the range 0 to 0.
  UINT16 Minimum = 0, Maximum = 0;
  switch (Kind) {
    case 0x10020: Minimum = 1970; Maximum = 2999; break;
    case 0x10021: Minimum = 1; Maximum = 12; break;
    // The upper limit depends on the year and month in DateTimeRecord at this moment, so the
    // record goes stale when either changes: February 2024 gives 29, February 2023 gives 28.
    case 0x10022: Minimum = 1; Maximum = DaysInMonth(DateTimeRecord.Year, DateTimeRecord.Month); break;
    case 0x10023: Maximum = 23; break;
    case 0x10024:
    case 0x10025: Maximum = 59; break;
    default:
      if (Kind >= 0x1003B && Kind <= 0x1004A) {
        Maximum = (Kind == 0x1003B || Kind == 0x10043 || Kind == 0x10047) ? 223 : 255;
      }
      break;
  }
  // Every range above fits a signed 16-bit value, the largest limit being 2999.
  return NumericRecordWithStep<NUMERIC_VALUE_RECORD16, UINT16>(VALUE_KIND_SIGNED_8 + 1, Minimum, Maximum, 1,
                                                         NUMERIC_BASE_SIGNED);
}

// A selection item's options: its tokens' texts in the own package, or its
// texts as they stand.
static VOID *SelectionOptionRecord(const SELECTION_RECORD *Selection) {
  // The texts are used directly only when there is neither a title token nor a token array. A
  // title token without a token array ends in an empty list, even if Texts is set.
  if (Selection->TitleToken == 0 && Selection->Tokens == NULL) {
    return Selection->Texts != NULL ? OptionListRecord(Selection->Count, Selection->Texts) : OptionListRecord(0, NULL);
  }
  UINTN Count = Selection->Tokens != NULL ? Selection->Count : 0;
  CHAR16 **Texts = Count != 0 ? (CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *)) : NULL;
  if (Count != 0 && Texts == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    Texts[Index] = GetHiiString(EngineHiiHandle, Selection->Tokens[Index], NULL);
  }
  VOID *Record = OptionListRecord(Count, Texts);
  for (UINTN Index = 0; Index < Count; Index++) {
    DxeFreePool(Texts[Index]);
  }
  DxeFreePool(Texts);
  return Record;
}

// Picks the record by the node's value kind, the item's source and the item's kind, in that order.
// Each call allocates a new record, which the caller must hand on or free. NULL means either that
// the node needs no record or that memory ran out; the two are not told apart.
VOID *BuildValueRecord(GUI_NODE *Node) {
  if (!GuiNodeHasItem(Node)) {
    return NULL;
  }
  GUI_NODE_ITEM *Item = Node->Item;
  // Tested before the source, because a field's range follows from the item kind alone and needs
  // no Data.
  if (Node->ValueKind == VALUE_KIND_FIELD) {
    return FieldRecord(Item->ItemKind);
  }
  if (Item->Source == ITEM_SOURCE_ENGINE && Item->Data != NULL) {
    const CONTROL_INFO *Control = (const CONTROL_INFO *)Item->Data;
    if (Item->ItemKind == ITEM_KIND_VALUE) {
      switch (Control->ControlType) {
        case CONTROL_TYPE_ONE_OF: return OneOfRecord(Item);
        case CONTROL_TYPE_NUMERIC: return NumericQuestionRecord(Control);
        case CONTROL_TYPE_PASSWORD:
        case CONTROL_TYPE_STRING:
          return TextLimitsRecord((UINT16)IfrGetMinimum(Control->QuestionOpcode),
                                  (UINT16)IfrGetMaximum(Control->QuestionOpcode));
        default: return NULL;
      }
    }
    // A password question's label can take the focus as well, and it gets the same length limits
    // as the value.
    if (Item->ItemKind == ITEM_KIND_LABEL && Control->ControlType == CONTROL_TYPE_PASSWORD) {
      return TextLimitsRecord((UINT16)IfrGetMinimum(Control->QuestionOpcode),
                              (UINT16)IfrGetMaximum(Control->QuestionOpcode));
    }
    return NULL;
  }
  if (Item->Source == ITEM_SOURCE_LAYOUT && Item->ItemKind == KIND_EDIT_BOX_FIELD) {
    // The edit box's field takes what its caller's buffer holds.
    return TextLimitsRecord(0, (UINT16)(EditLength > 1 ? EditLength - 1 : 0));
  }
  if (Item->Source == ITEM_SOURCE_LAYOUT &&
      (Item->ItemKind == ONLINE_ITEM_ACCOUNT || Item->ItemKind == ONLINE_ITEM_PASSWORD)) {
    // The online update's PPPoE account and password: as long as its buffers.
    return TextLimitsRecord(0, ONLINE_CREDENTIAL_CHARS - 1);
  }
  // From here on only layout items with an option list remain, and the cases below cast Data
  // without testing it again.
  if (Item->Source != ITEM_SOURCE_LAYOUT || Item->Data == NULL || Node->ValueKind != VALUE_KIND_OPTION_LIST) {
    return NULL;
  }
  switch (Item->ItemKind) {
    case KIND_SELECTION_ITEM:
      return SelectionOptionRecord((const SELECTION_RECORD *)Item->Data);
    case 0x1001E:
    case 0x10029:
    case 0x1002A: {
      // This list is recognised by the node's own id and gets its options elsewhere, so Data is
      // not read as LAYOUT_LIST_DATA for it.
      if (Node->OwnId == SELECTION_LIST_OWN_ID) {
        return SelectionListOptionRecord();
      }
      LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Item->Data;
      // The callback runs before Texts and Count are read, so whatever it changes in the list is
      // already in the record.
      if (List->CallbackB != NULL) {
        INT32 Request = -1;
        List->CallbackB(Item, &Request);
      }
      // Without texts the count is forced to 0, which keeps OptionListRecord from indexing a NULL
      // array.
      return OptionListRecord(List->Texts != NULL ? List->Count : 0, List->Texts);
    }
    default:
      return NULL;
  }
}

// ---- States and focus ------------------------------------------------------------------------

const CONTROL_INFO *ItemQuestion(const GUI_NODE_ITEM *Item) {
  // An item pointer can be NULL or the marker GUI_NODE_NO_ITEM, and neither may be dereferenced.
  if (Item == NULL || Item == GUI_NODE_NO_ITEM || Item->Source != ITEM_SOURCE_ENGINE) {
    return NULL;
  }
  switch (Item->ItemKind) {
    case ITEM_KIND_LABEL:
    case ITEM_KIND_HELP:
    case ITEM_KIND_VALUE:
    case ITEM_KIND_CONTROL_ROW:
    case ITEM_KIND_PROMPT:
      return (const CONTROL_INFO *)Item->Data;
    case ITEM_KIND_BOARD_SUBTITLE:
      // Here Data is a record that holds the control, not the control itself, so the plain cast
      // used above would be wrong.
      return Item->Data != NULL ? ((const BOARD_SUBTITLE_RECORD *)Item->Data)->Control : NULL;
    default:
      return NULL;
  }
}

// Turns the control's condition into the state that is shown. An item without a question is
// normal.
UINT8 GetItemControlState(const GUI_NODE_ITEM *Item) {
  const CONTROL_INFO *Control = ItemQuestion(Item);
  if (Control == NULL) {
    return CONTROL_STATE_NORMAL;
  }
  switch (GetControlCondition(Control)) {
    case CONDITION_SUPPRESSED:
    case 2:
      return CONTROL_STATE_SUPPRESSED;
    case CONDITION_GRAYED:
      return CONTROL_STATE_GRAYED;
    case CONDITION_NORMAL:
      // A read-only question is shown grayed even when no condition grays it. Suppression is
      // decided above and takes precedence.
      return IsReadOnly(Control) ? CONTROL_STATE_GRAYED : CONTROL_STATE_NORMAL;
    default:
      return CONTROL_STATE_NORMAL;
  }
}

// Layout items are judged by node type, engine items by item kind and control type. Suppressed and
// grayed conditions are not considered here; they reach the control through GuiNodeRefreshState.
// Of the question's properties only the read-only flag counts.
BOOLEAN GuiNodeIsFocusable(const GUI_NODE *Node) {
  if (!GuiNodeHasItem(Node)) {
    return FALSE;
  }
  const GUI_NODE_ITEM *Item = Node->Item;
  if (Item->Source == ITEM_SOURCE_LAYOUT) {
    if (Item->ItemKind == KIND_EXCLUDED_A || Item->ItemKind == KIND_EXCLUDED_B) {
      return FALSE;
    }
    switch (Node->NodeType) {
      case NODE_TYPE_BUTTON:
      case NODE_TYPE_TOGGLE:
      case NODE_TYPE_LIST_BOX:
      case NODE_TYPE_EDIT:
      case NODE_TYPE_COMBO_BOX:
      case NODE_TYPE_ACTION_ROW:
      case NODE_TYPE_CLOCK:
      case NODE_TYPE_IMAGE_BUTTON:
      case NODE_TYPE_VALUE_FIELD:
      case NODE_TYPE_TREE:
        return TRUE;
      default:
        return FALSE;
    }
  }
  if (Item->Source != ITEM_SOURCE_ENGINE || Item->Data == NULL) {
    return FALSE;
  }
  const CONTROL_INFO *Control = (const CONTROL_INFO *)Item->Data;
  switch (Item->ItemKind) {
    case ITEM_KIND_LABEL:
      // An action takes the focus on its label, while its value is refused below, so the two do
      // not both become stops.
      return !IsReadOnly(Control) && (Control->ControlType == CONTROL_TYPE_REF ||
                                      Control->ControlType == CONTROL_TYPE_PASSWORD ||
                                      Control->ControlType == CONTROL_TYPE_ACTION);
    case ITEM_KIND_VALUE:
      switch (Control->ControlType) {
        case CONTROL_TYPE_TEXT:
        case CONTROL_TYPE_DATE:
        case CONTROL_TYPE_TIME:
        case CONTROL_TYPE_SUBTITLE:
        case CONTROL_TYPE_ACTION:
          return FALSE;
        default:
          return !IsReadOnly(Control);
      }
    // A prompt stays focusable even when its question is read-only.
    case ITEM_KIND_PROMPT:
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- Pushing into the control ----------------------------------------------------------------

VOID GuiNodeBind(GUI_NODE *Node) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL) {
    return;
  }
  // The item's address travels as the event context, so the item has to live as long as the
  // control can raise events.
  Control->SetEventContext((UINT64)(UINTN)Node->Item);
  if (Node->Attributes != NULL) {
    Control->ApplyAttributes(Node->Attributes);
  }
  // Text nodes of engine items get the event handler even when the node is not marked active.
  BOOLEAN EngineText = GuiNodeHasItem(Node) && Node->Item->Source == ITEM_SOURCE_ENGINE && Node->NodeType == NODE_TYPE_TEXT;
  if (Node->Active || EngineText) {
    Control->SetEventHandler(OnWidgetEvent);
  }
}

// TRUE for the value kinds whose record the control frees itself.
static BOOLEAN ControlFreesRecord(UINT32 Kind) {
  // This list decides who owns a record in GuiNodeRefreshAll and must match what the controls do:
  // a kind missing here would be freed twice, a kind wrongly added would leak.
  return Kind == VALUE_KIND_STRING || Kind == VALUE_KIND_OPTION_LIST || Kind == VALUE_KIND_NUMERIC;
}

// Rebuilds everything the control shows, starting with the value record, since the value is
// displayed against it. Nodes without a value kind skip that part.
VOID GuiNodeRefreshAll(GUI_NODE *Node) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL) {
    return;
  }
  if (Node->ValueKind != 0) {
    VOID *Record = BuildValueRecord(Node);
    Control->SetValueKind(Node->ValueKind);
    // The new record is installed before the item's previous one is freed, so the control is not
    // left pointing at released memory.
    Control->SetValueRecord(Record);
    // A node without an item got NULL from BuildValueRecord, so there is no record to keep track
    // of.
    if (GuiNodeHasItem(Node)) {
      // A record the control does not free stays with the item.
      FreePoolAndNull(&Node->Item->ValueRecord);
      if (!ControlFreesRecord(Node->ValueKind)) {
        Node->Item->ValueRecord = Record;
      }
    }
  }
  // The state goes last, so that the RegisterFocus call at its end runs with the focusable flag
  // already updated.
  GuiNodeRefreshText(Node);
  GuiNodeRefreshFocusable(Node);
  GuiNodeRefreshState(Node);
}

// Style 0 means that the node shows no bound data, and the control is left alone. A node with a
// style but no item has its data set to NULL.
VOID GuiNodeRefreshText(GUI_NODE *Node) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL || Node->Style == 0) {
    return;
  }
  VOID *Data = NULL;
  UINT32 Size = 0;
  if (GuiNodeHasItem(Node)) {
    FetchBoundData(Node->Item, &Data, &Size);
  }
  Control->SetDisplayFormat(Node->Style);
  Control->SetBoundData(Data);
}

// The state is also stored in the item, where RefreshRow later compares it to detect a change.
VOID GuiNodeRefreshState(GUI_NODE *Node) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL) {
    return;
  }
  UINT8 State = CONTROL_STATE_NORMAL;
  if (GuiNodeHasItem(Node)) {
    State = GetItemControlState(Node->Item);
    Node->Item->State = State;
  }
  Control->SetState(State);
  Control->RegisterFocus();
}

VOID GuiNodeRefreshFocusable(GUI_NODE *Node) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control != NULL) {
    Control->SetFocusable(GuiNodeIsFocusable(Node));
  }
}

// ---- Re-evaluation ------------------------------------------------------------------------------

// The node's cached text becomes Data (taken over).
static VOID ReplaceCachedText(GUI_NODE_ITEM *Item, VOID *Data, UINT32 Size) {
  // The item owns its cached text: the old one is released here, and the caller must not free Data
  // afterwards.
  DxeFreePool(Item->Text);
  Item->Text = Data;
  Item->TextLength = Size;
}

// Marks without comparing, unlike RefreshRow, so it suits changes that can touch any text. The
// three tests are independent, and one node may meet several of them. The nodes are only marked;
// their controls are not updated here.
VOID GuiNodeMarkDirty(GUI_NODE *Subtree) {
  for (GUI_NODE *Node = Subtree; Node != NULL; Node = GuiNodeNext(Node, Subtree, FALSE)) {
    if (Node->ValueKind != 0 || Node->NodeType == NODE_TYPE_GROUP) {
      GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
    }
    // Raised only from clean, so a higher level that is already pending is not lowered.
    if (Node->NodeType == NODE_TYPE_SETUP_PAGE && Node->DirtyLevel == GUI_DIRTY_CLEAN) {
      Node->DirtyLevel = GUI_DIRTY_STATE;
    }
    if (Node->Style != 0 && GuiNodeHasItem(Node)) {
      VOID *Data = NULL;
      UINT32 Size = 0;
      FetchBoundData(Node->Item, &Data, &Size);
      // An empty result leaves the old cached text in place and raises no text mark.
      if (Data != NULL && Size != 0) {
        ReplaceCachedText(Node->Item, Data, Size);
        GuiNodeRaiseDirty(Node, GUI_DIRTY_TEXT);
      } else {
        // Data that was not taken over by the cache still belongs to this routine, for instance a
        // buffer returned with size 0.
        DxeFreePool(Data);
      }
    }
  }
}

// Marks one-of values at the full level because their options are part of the value record, not of
// the bound text.
VOID MarkOneOfValues(GUI_NODE *Subtree) {
  for (GUI_NODE *Node = Subtree; Node != NULL; Node = GuiNodeNext(Node, Subtree, FALSE)) {
    if (Node->ValueKind != 0 && Node->Id == NODE_ID_ONE_OF) {
      GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
    }
  }
}

// Nothing is compared here: every edit value in the subtree is marked in full, and its parent gets
// a text mark.
VOID MarkChangedRows(GUI_NODE *Subtree) {
  for (GUI_NODE *Node = Subtree; Node != NULL; Node = GuiNodeNext(Node, Subtree, FALSE)) {
    if (Node->ValueKind != 0 && Node->Id == NODE_ID_EDIT) {
      GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
      GuiNodeRaiseDirty(Node->Parent, GUI_DIRTY_TEXT);
    }
  }
}

// The first three pages are marked only when they already have a control, while MarkBoardPages
// asks only that the page node exists.
VOID MarkMainPages(VOID) {
  GUI_NODE *Pages[] = {FrontPage, BootPriorityBar, BootMenuList};
  for (GUI_NODE *Page : Pages) {
    if (Page != NULL && Page->Control != NULL) {
      GuiNodeMarkDirty(Page);
    }
  }
  MarkBoardPages();
}

VOID MarkBoardPages(VOID) {
  GUI_NODE *Pages[] = {AdvancedModeRoot, Dashboard, ZiViruvazePage, TreeMapPage};
  for (GUI_NODE *Page : Pages) {
    if (Page != NULL) {
      GuiNodeMarkDirty(Page);
    }
  }
}

// Finds the first visible row list in the subtree, Node itself included. A list without a widget
// counts as visible, so a page can be searched before its widgets exist. NULL means that no list
// matched.
GUI_NODE *GetPageListNode(GUI_NODE *Node) {
  for (GUI_NODE *Current = Node; Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    if (!GuiNodeHasItem(Current) || Current->Item->ItemKind != ITEM_KIND_ROW_LIST) {
      continue;
    }
    CWidget *Widget = GuiNodeWidget(Current);
    if (Widget == NULL || Widget->IsVisible()) {
      return Current;
    }
  }
  return NULL;
}

// TRUE when fresh data differs from the item's cached text (in size or bytes).
static BOOLEAN DiffersFromCache(const GUI_NODE_ITEM *Item, const VOID *Data, UINT32 Size) {
  // The sizes are compared before the bytes, so the comparison never reads past the shorter
  // buffer. An item without cached text counts as changed.
  return Item->Text == NULL || Item->TextLength != Size || DxeCompareMem(Item->Text, Data, Size) != 0;
}

// Brings one control row and its direct children up to date, marking only what differs from the
// cache. With All set, labels are fetched again as well as values; without it only values are.
VOID RefreshRow(GUI_NODE *Row, BOOLEAN All) {
  if (!GuiNodeHasItem(Row) || Row->Item->ItemKind != ITEM_KIND_CONTROL_ROW) {
    return;
  }
  UINT8 State = GetItemControlState(Row->Item);
  if (State != Row->Item->State) {
    Row->Item->State = State;
    GuiNodeRaiseDirty(Row, GUI_DIRTY_STATE);
  }
  for (GUI_NODE *Child = Row->FirstChild; Child != NULL; Child = Child->NextSibling) {
    if (!GuiNodeHasItem(Child)) {
      continue;
    }
    GUI_NODE_ITEM *Item = Child->Item;
    // Children take over the row's state instead of evaluating their own conditions, so a row is
    // always grayed or suppressed as a whole.
    if (Item->State != State) {
      Item->State = State;
      GuiNodeRaiseDirty(Child, GUI_DIRTY_STATE);
    }
    if (Item->ItemKind != ITEM_KIND_VALUE && !(All && Item->ItemKind == ITEM_KIND_LABEL)) {
      continue;
    }
    VOID *Data = NULL;
    UINT32 Size = 0;
    FetchBoundData(Item, &Data, &Size);
    // On a change the cache takes over Data, and the continue skips the free below, which would
    // otherwise release text now in use.
    if (Data != NULL && Size != 0 && DiffersFromCache(Item, Data, Size)) {
      ReplaceCachedText(Item, Data, Size);
      GuiNodeRaiseDirty(Child, GUI_DIRTY_TEXT);
      continue;
    }
    // Reached when the fetch gave nothing or the same bytes as the cache, so the fresh copy is
    // dropped.
    DxeFreePool(Data);
    if (Child->Id == NODE_ID_ONE_OF) {
      // The options may have changed with the same index.
      GuiNodeRaiseDirty(Child, GUI_DIRTY_ALL);
    }
  }
}

// Does nothing unless the node is a page whose visible row list comes from the engine. Only the
// list's direct children are treated as rows, and their labels are checked too.
VOID RefreshPageRows(GUI_NODE *Node) {
  if (!GuiNodeHasItem(Node) || Node->Item->ItemKind != ITEM_KIND_PAGE) {
    return;
  }
  GUI_NODE *List = GetPageListNode(Node);
  if (!GuiNodeHasItem(List) || List->Item->Source != ITEM_SOURCE_ENGINE) {
    return;
  }
  for (GUI_NODE *Child = List->FirstChild; Child != NULL; Child = Child->NextSibling) {
    RefreshRow(Child, TRUE);
  }
}

// Called after a setting changed. With a new language every text may differ, so the pages are
// marked without comparing, and the flag is cleared so that the next call goes back to comparing
// rows.
VOID RefreshAfterChange(VOID) {
  if (LanguageChanged) {
    MarkMainPages();
    LanguageChanged = 0;
  } else if (CurrentMainPage != NULL) {
    // In Advanced Mode the rows belong to the current form page; on other main pages the first
    // child is the page that holds them.
    RefreshPageRows(CurrentMainPage == AdvancedModeRoot ? CurrentFormPage : CurrentMainPage->FirstChild);
  }
  // Applies only what lies under the current main page. Marks that MarkMainPages raised on other
  // pages are not handled by this call.
  GuiNodeApplyDirty(CurrentMainPage);
}
