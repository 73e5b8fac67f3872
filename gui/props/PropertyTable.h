// Widget property tables and attribute lists: the data path from the front
// end's static tables of properties to the per-node attribute lists that
// controls apply to themselves (CInteractiveControl::ApplyAttributes), and
// the GUI node records those lists hang on.
//
// Choices fixed here for the whole toolkit:
// - A property table row is 24 bytes: widget id (a node's id; 0 ends the
//   table), property id (0 ends one widget's run) and 16 value bytes of which
//   the first 1, 2, 4, 8 or 16 are used, by property id.  Ids not in the
//   width table are dropped.
// - Positions and sizes are designed for 1024 x 768: the position and size
//   ids are read as 32-bit integers (signed or unsigned by id), converted to
//   float, multiplied by ScreenScaleX or ScreenScaleY and cut toward zero.
// - An attribute list is a chain of pool records {id, length, next, value}
//   owned by its node: FreeAttributeList frees the chain and clears the
//   head, and nothing else frees it (a control keeps only a borrowed head).
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"

class CControl;

// The layout scale factors: screen width / 1024 and height / 768, 1.0 until
// the GUI start sets them.
extern float ScreenScaleX;
extern float ScreenScaleY;
// ScreenScaleX = Width x (1/1024) and ScreenScaleY = Height / 768 (both 1.0
// for exactly 1024 x 768), in single precision.
VOID SetScreenScaleFactors(UINT32 Width, UINT32 Height);

#pragma pack(push, 1)
struct WIDGET_PROPERTY_ROW {
  UINT32 WidgetId;
  UINT32 PropertyId;
  UINT8 Value[16];
};
#pragma pack(pop)
static_assert(sizeof(WIDGET_PROPERTY_ROW) == 24, "property row layout");

// One attribute: the value bytes follow the 16-byte header.
struct ATTRIBUTE_RECORD {
  UINT32 Id;
  UINT16 Length;
  ATTRIBUTE_RECORD *Next;
  UINT8 Value[];
};
static_assert(offsetof(ATTRIBUTE_RECORD, Value) == 16, "attribute record layout");

// What a node shows (made zero-filled by the front end).
struct GUI_NODE_ITEM;
// The callbacks of an item: (the item, a value pointer or none).
typedef VOID (*GUI_ITEM_CALLBACK)(GUI_NODE_ITEM *Item, VOID *Value);
struct GUI_NODE_ITEM {
  UINT32 Source;      // 0x1000 engine record, 0x1001 layout item, 0x1002 own string tokens
  UINT32 ItemKind;
  VOID *OptionList;
  VOID *Data;         // freed with the item
  UINT8 State;        // the last condition state shown
  VOID *Text;         // the last text or value bytes fetched (owned)
  UINT32 TextLength;  // bytes
  UINT8 RefreshCountdown;
  UINT8 RefreshReload;
  GUI_ITEM_CALLBACK GroupFocusCallback;
  UINT16 PageId;
  UINT16 FormId;
  // A page's widget id on the desktop (0 until its widgets are first made).
  UINT32 PageKey;
  // The value record given to the control when it is of a kind the control
  // does not free (kept here until the next one or the item's end).
  VOID *ValueRecord;
};

// A static node that has no item yet holds this value.
#define GUI_NODE_NO_ITEM ((GUI_NODE_ITEM *)~(UINTN)0)
// Items FreeNodeTree keeps: the node id and the item kind whose items are
// shared.
#define GUI_NODE_SHARED_ITEM_ID 21
#define GUI_NODE_SHARED_ITEM_KIND 0x10141

// A node binding one widget to what it shows.
struct GUI_NODE {
  GUI_NODE_ITEM *Item;
  UINT32 Style;      // display format
  UINT32 ValueKind;
  UINT32 NodeType;
  CControl *Control;  // the control made for the node (type 1007: the bare widget)
  ATTRIBUTE_RECORD *Attributes;
  UINT8 DirtyLevel;
  UINT8 Active;
  UINT32 Id;         // the key of the node's property run
  UINT32 OwnId;
  GUI_NODE *Parent;
  GUI_NODE *FirstChild;
  GUI_NODE *NextSibling;
  GUI_NODE *PrevSibling;
};

// The dirty level ApplyWidgetProperties gives a node: everything.
#define GUI_NODE_DIRTY_ALL 4

// The first Width bytes (at most 4) of the record's value, zero-extended; a
// record shorter than that is read only as far as it goes.
UINT32 AttributeValue(const ATTRIBUTE_RECORD *Record, UINT32 Width);

// Appends a record holding a copy of Length bytes of Data at the end of the
// chain.  Nothing when memory runs out.
VOID AttributeListAppend(ATTRIBUTE_RECORD **Head, UINT32 Id, UINT16 Length, const VOID *Data);
// Frees the chain and clears the head.
VOID FreeAttributeList(ATTRIBUTE_RECORD **Head);
// Frees *Head's chain, then converts the rows from Rows on up to the row
// with property id 0 (or the table's end) into a new chain in row order.
// Returns the rows read times 3.
UINTN BuildAttributeList(ATTRIBUTE_RECORD **Head, const WIDGET_PROPERTY_ROW *Rows);
// Gives Node and every node below it dirty level 4 and, to each whose id has
// a run in Table, the attribute list of that run (the first run from the
// table's start).
VOID ApplyWidgetProperties(GUI_NODE *Node, const WIDGET_PROPERTY_ROW *Table);
// For a node tree whose widgets are gone: children first, each node's
// attribute list and item (with its data) are freed and its control pointer
// cleared; the node records stay.  Shared items are kept.
VOID FreeNodeTree(GUI_NODE *Node);

// The value width of a property id (1, 2, 4, 8 or 16), 0 for ids that are
// dropped.
UINT8 PropertyValueWidth(UINT32 PropertyId);
