// The PCI Express slot lines of the Advanced Mode page of form 10747: one
// line node a slot with its label, status image, card and link texts and,
// for a card in a slot that is not recommended, the help button whose
// tooltip names the recommended slots.
//
// The texts' string tokens are made once per driver run and only their
// texts set at later builds, so the string package does not grow each
// time the page is built.
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/node/GuiNode.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/TooltipBox.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "tools/pcie/PcieSlots.h"

#define KIND_SLOT_LINE 0x10013
#define KIND_OWN_TEXT 0x10030
#define KIND_TOOLTIP_BUTTON 0x10028
#define STYLE_SLOT_TEXT 105

#define OWN_ID_CARD_GROUP 0x10006
#define OWN_ID_LABEL 0x10005
#define OWN_ID_SPACER 0x10010
#define OWN_ID_HELP 0x10002
#define OWN_ID_IMAGE 0x10001
#define OWN_ID_CARD_TEXT 0x10004

#define NODE_ID_LINE 0x11100
#define NODE_ID_HELP 0x20016

#define TOOLTIP_BELOW 25
#define TOOLTIP_WIDTH 115
#define TOOLTIP_HEIGHT 25
#define LABEL_CHARACTERS 50
#define LINK_CHARACTERS 100

// One line's tokens: label, card text, link text.
static EFI_STRING_ID mTokens[PCIE_SLOT_COUNT][3];

// The token Slot's text Which is kept under, made on first use and its
// text set each time; 0 when no token could be had.
static EFI_STRING_ID SlotText(UINTN Slot, UINTN Which, const CHAR16 *Text) {
  EFI_STRING_ID *Token = &mTokens[Slot][Which];
  if (*Token == 0 || *Token == 0xFFFF) {
    *Token = AddStringAllLanguages(EngineHiiHandle, Text);
    return *Token == 0xFFFF ? 0 : *Token;
  }
  HiiSetStringAllLanguages(EngineHiiHandle, *Token, Text);
  return *Token;
}

// A node of the line with a layout item of Kind showing own string Token
// (0: none); its dirty level 8, groups 4.
static GUI_NODE *LineNode(UINT32 Type, UINT32 Style, UINT32 OwnId, UINT32 Id, UINT32 Kind, EFI_STRING_ID Token,
                          GUI_ITEM_CALLBACK Callback) {
  LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_ITEM_DATA));
  GUI_NODE *Node = Data != NULL ? GuiNodeNew(Type, Id, ITEM_SOURCE_LAYOUT, Kind, Data) : NULL;
  if (Node == NULL) {
    DxeFreePool(Data);
    return NULL;
  }
  Data->StringId = Token;
  Data->CallbackC = Callback;
  Node->Style = Style;
  Node->OwnId = OwnId;
  Node->Active = Callback != NULL ? 1 : 0;
  Node->DirtyLevel = Type == NODE_TYPE_GROUP ? GUI_DIRTY_ALL : GUI_DIRTY_REBUILD;
  return Node;
}

// Frees a line built here: children first, each node's item with its data.
static VOID FreeLine(GUI_NODE *Node) {
  if (Node == NULL) {
    return;
  }
  for (GUI_NODE *Child = Node->FirstChild; Child != NULL;) {
    GUI_NODE *Next = Child->NextSibling;
    FreeLine(Child);
    Child = Next;
  }
  if (GuiNodeHasItem(Node)) {
    GuiNodeFreeItemCaches(Node->Item);
    DxeFreePool(Node->Item->Data);
    DxeFreePool(Node->Item);
  }
  FreeAttributeList(&Node->Attributes);
  DxeFreePool(Node);
}

static BOOLEAN Append(GUI_NODE *Parent, GUI_NODE *Child) {
  if (Child == NULL) {
    return FALSE;
  }
  GuiNodeAppendChild(Parent, Child);
  return TRUE;
}

VOID PcieSlotLabel(UINTN Slot, CHAR16 *Buffer, UINTN Size) {
  UINT8 Width = PcieSlotWidths[Slot];
  if (PcieSlotSecondNumbers[Slot] != 0) {
    UnicodeSPrint(Buffer, Size, u"Slot: PCIEX%d_%d", Width, PcieSlotSecondNumbers[Slot]);
  } else if (Width == 8) {
    UnicodeSPrint(Buffer, Size, u"Slot: PCIE_X%d/X4_4", Width);
  } else {
    UnicodeSPrint(Buffer, Size, u"Slot: PCIEX%d", Width);
  }
}

const CHAR16 *PcieSlotCardText(const PCIE_SLOT_ENTRY *Entry) {
  UINT8 State = PcieSlotState(Entry);
  if (State != PCIE_SLOT_CARD && State != PCIE_SLOT_NOT_RECOMMENDED) {
    return u"NO VGA Card";
  }
  switch (Entry->Link & PCIE_SLOT_LINK_VENDOR_MASK) {
    case PCIE_SLOT_VENDOR_1002:
      return u"Card: AMD GPU";
    case PCIE_SLOT_VENDOR_10DE:
      return u"Card: NVIDIA GPU";
    default:
      return u"Card: Other GPU";
  }
}

/**
  The line of one slot; NULL when memory runs out (nothing is left
  allocated then).
**/
static GUI_NODE *SlotLine(UINTN Slot, const PCIE_SLOT_ENTRY *Entry) {
  UINT8 State = PcieSlotState(Entry);
  // A narrow slot without a counted card shows as an empty one.
  BOOLEAN Card = State == PCIE_SLOT_CARD || State == PCIE_SLOT_NOT_RECOMMENDED;
  static const UINT32 LabelIds[] = {0x20027, 0x20007, 0x20017, 0x20027, 0x20027};
  // The page's property table gives each status node its picture and size.
  static const UINT32 ImageIds[] = {0x20005, 0x20001, 0x20011, 0x20009, 0x20008};
  UINTN Look = State <= PCIE_SLOT_NARROW ? State : PCIE_SLOT_NONE;

  GUI_NODE *Line = LineNode(NODE_TYPE_GROUP, 0, 0, NODE_ID_LINE, KIND_SLOT_LINE, 0, NULL);
  if (Line == NULL) {
    return NULL;
  }
  CHAR16 Text[LINK_CHARACTERS];
  PcieSlotLabel(Slot, Text, LABEL_CHARACTERS);
  BOOLEAN Made = Append(Line, LineNode(NODE_TYPE_TEXT, STYLE_SLOT_TEXT, OWN_ID_LABEL, LabelIds[Look], KIND_OWN_TEXT,
                                       SlotText(Slot, 0, Text), NULL)) &&
                 Append(Line, LineNode(NODE_TYPE_TEXT, STYLE_SLOT_TEXT, OWN_ID_SPACER,
                                       State == PCIE_SLOT_NOT_RECOMMENDED ? 0x20026 : 0x20036, 0, 0, NULL));
  if (Made && State == PCIE_SLOT_NOT_RECOMMENDED) {
    Made = Append(Line, LineNode(NODE_TYPE_BUTTON, 0, OWN_ID_HELP, NODE_ID_HELP, KIND_TOOLTIP_BUTTON, 0,
                                 PcieSlotHelpButton));
  }
  if (Made) {
    Made = Append(Line, LineNode(NODE_TYPE_IMAGE, 0, OWN_ID_IMAGE, ImageIds[Look], 0, 0, NULL));
  }
  if (Made && State != PCIE_SLOT_X1) {
    GUI_NODE *Group = LineNode(NODE_TYPE_GROUP, 0, 0, OWN_ID_CARD_GROUP, KIND_SLOT_LINE, 0, NULL);
    Made = Append(Line, Group);
    UINT32 CardId = !Card ? 0x20024 : State == PCIE_SLOT_CARD ? 0x20004 : 0x20014;
    Made = Made && Append(Group, LineNode(NODE_TYPE_TEXT, STYLE_SLOT_TEXT, OWN_ID_CARD_TEXT, CardId, KIND_OWN_TEXT,
                                          SlotText(Slot, 1, PcieSlotCardText(Entry)), NULL));
    if (Made && Card) {
      UnicodeSPrint(Text, LINK_CHARACTERS, u"Type: running at x%d Native",
                    (Entry->Link & PCIE_SLOT_LINK_WIDTH_MASK) >> PCIE_SLOT_LINK_WIDTH_SHIFT);
      Made = Append(Group, LineNode(NODE_TYPE_TEXT, STYLE_SLOT_TEXT, OWN_ID_CARD_TEXT,
                                    State == PCIE_SLOT_CARD ? 0x2000B : 0x2001B, KIND_OWN_TEXT,
                                    SlotText(Slot, 2, Text), NULL));
    }
  }
  if (!Made) {
    FreeLine(Line);
    return NULL;
  }
  return Line;
}

GUI_NODE **PcieSlotInfoBuild(const WIDGET_PROPERTY_ROW *Properties) {
  PCIE_SLOT_INFO *Info = PcieSlotProbe();
  GUI_NODE **Lines = Info != NULL ? (GUI_NODE **)DxeAllocateZeroPool(PCIE_SLOT_COUNT * sizeof(GUI_NODE *)) : NULL;
  if (Lines == NULL) {
    return NULL;
  }
  for (UINTN Slot = 0; Slot < PCIE_SLOT_COUNT; Slot++) {
    Lines[Slot] = SlotLine(Slot, &Info->Entries[Slot]);
    if (Lines[Slot] == NULL) {
      PcieSlotFreeLines(Lines);
      return NULL;
    }
    if (Properties != NULL) {
      ApplyWidgetProperties(Lines[Slot], Properties);
    }
  }
  return Lines;
}

VOID PcieSlotFreeLines(GUI_NODE **Lines) {
  for (UINTN Slot = 0; Lines != NULL && Slot < PCIE_SLOT_COUNT; Slot++) {
    FreeLine(Lines[Slot]);
  }
  DxeFreePool(Lines);
}

VOID PcieSlotHelpButton(GUI_NODE_ITEM *Item, VOID *Value) {
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  if (Value == NULL || Compositor == NULL || Compositor->Tooltip == NULL) {
    return;
  }
  CWidget *Popup = Compositor->Tooltip;
  UINT32 Event = *(const UINT32 *)Value;
  if (Event == 0) {
    INT32 X = Compositor->Cursor != NULL ? Compositor->Cursor->GetScreenX() : 0;
    INT32 Y = Compositor->Cursor != NULL ? Compositor->Cursor->GetScreenY() : 0;
    Popup->SetX(X);
    Popup->SetY(Y + TOOLTIP_BELOW);
    Popup->SetWidth(TOOLTIP_WIDTH);
    Popup->SetHeight(TOOLTIP_HEIGHT);
    Popup->SetVisible(TRUE);
    PCIE_SLOT_INFO *Info = PcieSlotProbe();
    CHAR16 *Text = GetHiiString(OWN_HII_HANDLE,
                                Info != NULL && Info->CountedCards == 1 ? STR_PCIE_ONE_CARD_HINT : STR_PCIE_TWO_CARDS_HINT,
                                NULL);
    if (Popup->GetControl() != NULL && Text != NULL) {
      // The compositor's popup is the tooltip box's widget.
      static_cast<CTooltipBox *>(Popup->GetControl())->SetText(Text);
    }
    DxeFreePool(Text);
    Popup->BringToFront();
  } else if (Event == 1) {
    Popup->SendToBack();
    Popup->Repaint();
  }
}
