// Property rows to attribute lists, and the freeing of lists and node trees.
#include "gui/props/PropertyTable.h"

float ScreenScaleX = 1.0f;
float ScreenScaleY = 1.0f;

namespace {

enum PROPERTY_HANDLING : UINT8 {
  PropertySignedX,    // 4 bytes, signed, x ScreenScaleX
  PropertySignedY,    // 4 bytes, signed, x ScreenScaleY
  PropertyUnsignedX,  // 4 bytes, unsigned, x ScreenScaleX
  PropertyUnsignedY,  // 4 bytes, unsigned, x ScreenScaleY
  PropertyCopy1,
  PropertyCopy2,
  PropertyCopy4,
  PropertyCopy8,
  PropertyCopy16,
};

struct PROPERTY_RANGE {
  UINT16 First;
  UINT16 Last;
  PROPERTY_HANDLING Handling;
};

// Every kept property id, by value width and scaling.
constexpr PROPERTY_RANGE kProperties[] = {
    {301, 301, PropertySignedX},   {322, 322, PropertySignedX},   {333, 334, PropertySignedX},
    {302, 302, PropertySignedY},   {323, 323, PropertySignedY},
    {303, 303, PropertyUnsignedX}, {350, 351, PropertyUnsignedX}, {362, 365, PropertyUnsignedX},
    {402, 404, PropertyUnsignedX}, {513, 513, PropertyUnsignedX}, {527, 527, PropertyUnsignedX},
    {537, 537, PropertyUnsignedX},
    {304, 304, PropertyUnsignedY}, {310, 310, PropertyUnsignedY}, {512, 512, PropertyUnsignedY},
    {528, 528, PropertyUnsignedY}, {538, 538, PropertyUnsignedY},
    {305, 306, PropertyCopy4},     {314, 317, PropertyCopy4},     {336, 347, PropertyCopy4},
    {389, 389, PropertyCopy4},     {397, 397, PropertyCopy4},     {407, 407, PropertyCopy4},
    {517, 518, PropertyCopy4},     {1000, 1024, PropertyCopy4},
    {312, 312, PropertyCopy1},     {328, 332, PropertyCopy1},     {335, 335, PropertyCopy1},
    {348, 349, PropertyCopy1},     {352, 355, PropertyCopy1},     {366, 366, PropertyCopy1},
    {388, 388, PropertyCopy1},     {390, 395, PropertyCopy1},     {398, 401, PropertyCopy1},
    {405, 406, PropertyCopy1},     {408, 409, PropertyCopy1},
    {372, 373, PropertyCopy2},     {375, 376, PropertyCopy2},     {382, 386, PropertyCopy2},
    {549, 558, PropertyCopy2},     {562, 564, PropertyCopy2},     {582, 597, PropertyCopy2},
    {599, 605, PropertyCopy2},
    {356, 361, PropertyCopy8},     {387, 387, PropertyCopy8},
    {309, 309, PropertyCopy16},    {313, 313, PropertyCopy16},    {324, 324, PropertyCopy16},
    {326, 327, PropertyCopy16},    {367, 368, PropertyCopy16},    {370, 371, PropertyCopy16},
    {377, 379, PropertyCopy16},    {381, 381, PropertyCopy16},    {501, 510, PropertyCopy16},
    {514, 516, PropertyCopy16},    {519, 526, PropertyCopy16},    {529, 536, PropertyCopy16},
    {539, 548, PropertyCopy16},    {559, 561, PropertyCopy16},    {565, 571, PropertyCopy16},
    {573, 581, PropertyCopy16},
};

const PROPERTY_RANGE *FindProperty(UINT32 Id) {
  for (const PROPERTY_RANGE &Range : kProperties) {
    if (Id >= Range.First && Id <= Range.Last) {
      return &Range;
    }
  }
  return NULL;
}

UINT8 WidthOf(PROPERTY_HANDLING Handling) {
  switch (Handling) {
    case PropertyCopy1: return 1;
    case PropertyCopy2: return 2;
    case PropertyCopy8: return 8;
    case PropertyCopy16: return 16;
    default: return 4;
  }
}

// A record for the chain, not yet linked.
ATTRIBUTE_RECORD *NewRecord(UINT32 Id, UINT16 Length, const VOID *Data) {
  ATTRIBUTE_RECORD *Record = (ATTRIBUTE_RECORD *)DxeAllocatePool(sizeof(ATTRIBUTE_RECORD) + Length);
  if (Record == NULL) {
    return NULL;
  }
  Record->Id = Id;
  Record->Length = Length;
  Record->Next = NULL;
  CopyMem(Record->Value, Data, Length);
  return Record;
}

// The row's value as the list keeps it: scaled ids become 4 scaled bytes.
VOID ConvertValue(const PROPERTY_RANGE *Range, const UINT8 *Value, UINT8 *Out) {
  INT32 Signed;
  UINT32 Unsigned;
  CopyMem(&Signed, Value, 4);
  CopyMem(&Unsigned, Value, 4);
  INT32 Scaled;
  switch (Range->Handling) {
    case PropertySignedX: Scaled = (INT32)((float)Signed * ScreenScaleX); break;
    case PropertySignedY: Scaled = (INT32)((float)Signed * ScreenScaleY); break;
    case PropertyUnsignedX: Scaled = (INT32)(UINT32)((float)Unsigned * ScreenScaleX); break;
    case PropertyUnsignedY: Scaled = (INT32)(UINT32)((float)Unsigned * ScreenScaleY); break;
    default:
      CopyMem(Out, Value, WidthOf(Range->Handling));
      return;
  }
  CopyMem(Out, &Scaled, 4);
}

}  // namespace

VOID SetScreenScaleFactors(UINT32 Width, UINT32 Height) {
  if (Width == 1024 && Height == 768) {
    ScreenScaleX = 1.0f;
    ScreenScaleY = 1.0f;
    return;
  }
  ScreenScaleX = (float)Width * (1.0f / 1024.0f);
  ScreenScaleY = (float)Height / 768.0f;
}

UINT8 PropertyValueWidth(UINT32 PropertyId) {
  const PROPERTY_RANGE *Range = FindProperty(PropertyId);
  return Range != NULL ? WidthOf(Range->Handling) : 0;
}

UINT32 AttributeValue(const ATTRIBUTE_RECORD *Record, UINT32 Width) {
  UINT32 Value = 0;
  if (Width > 4) {
    Width = 4;
  }
  CopyMem(&Value, Record->Value, Record->Length < Width ? Record->Length : Width);
  return Value;
}

VOID AttributeListAppend(ATTRIBUTE_RECORD **Head, UINT32 Id, UINT16 Length, const VOID *Data) {
  ATTRIBUTE_RECORD *Record = NewRecord(Id, Length, Data);
  if (Record == NULL) {
    return;
  }
  ATTRIBUTE_RECORD **Link = Head;
  while (*Link != NULL) {
    Link = &(*Link)->Next;
  }
  *Link = Record;
}

VOID FreeAttributeList(ATTRIBUTE_RECORD **Head) {
  ATTRIBUTE_RECORD *Record = *Head;
  *Head = NULL;
  while (Record != NULL) {
    ATTRIBUTE_RECORD *Next = Record->Next;
    DxeFreePool(Record);
    Record = Next;
  }
}

/**
  Converts one widget's run of rows into a chain, in row order, after
  freeing the old chain.  The run ends at a row with property id 0 or at the
  table's end.
**/
UINTN BuildAttributeList(ATTRIBUTE_RECORD **Head, const WIDGET_PROPERTY_ROW *Rows) {
  FreeAttributeList(Head);
  ATTRIBUTE_RECORD **Tail = Head;
  UINTN Count = 0;
  for (const WIDGET_PROPERTY_ROW *Row = Rows; Row->PropertyId != 0 && Row->WidgetId != 0; Row++, Count++) {
    const PROPERTY_RANGE *Range = FindProperty(Row->PropertyId);
    if (Range == NULL) {
      continue;
    }
    UINT8 Value[16];
    ConvertValue(Range, Row->Value, Value);
    ATTRIBUTE_RECORD *Record = NewRecord(Row->PropertyId, WidthOf(Range->Handling), Value);
    if (Record == NULL) {
      continue;
    }
    *Tail = Record;
    Tail = &Record->Next;
  }
  return Count * 3;
}

VOID ApplyWidgetProperties(GUI_NODE *Node, const WIDGET_PROPERTY_ROW *Table) {
  if (Node == NULL) {
    return;
  }
  Node->DirtyLevel = GUI_NODE_DIRTY_ALL;
  for (const WIDGET_PROPERTY_ROW *Row = Table; Row->WidgetId != 0; Row++) {
    if (Row->WidgetId == Node->Id) {
      BuildAttributeList(&Node->Attributes, Row);
      break;
    }
  }
  for (GUI_NODE *Child = Node->FirstChild; Child != NULL; Child = Child->NextSibling) {
    ApplyWidgetProperties(Child, Table);
  }
}

VOID FreeNodeTree(GUI_NODE *Node) {
  if (Node == NULL) {
    return;
  }
  for (GUI_NODE *Child = Node->FirstChild; Child != NULL;) {
    GUI_NODE *Next = Child->NextSibling;
    FreeNodeTree(Child);
    Child = Next;
  }
  FreeAttributeList(&Node->Attributes);
  GUI_NODE_ITEM *Item = Node->Item;
  if (Item != NULL && Item != GUI_NODE_NO_ITEM && Node->OwnId != GUI_NODE_SHARED_ITEM_ID &&
      Item->ItemKind != GUI_NODE_SHARED_ITEM_KIND) {
    DxeFreePool(Item->Data);
    DxeFreePool(Item);
    Node->Item = NULL;
  }
  Node->Control = NULL;
}
