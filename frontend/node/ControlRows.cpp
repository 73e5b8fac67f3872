// Engine controls as rows of nodes (see ControlRows.h).
#include "frontend/node/ControlRows.h"

#include "browser/controls/ControlData.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "uefi/HiiIfr.h"

#define NUMERIC_FLAGS_OFFSET 13
#define NUMERIC_DISPLAY_MASK 0x30

static BOOLEAN IsSubtitle(const CONTROL_INFO *Control) {
  return Control->ControlType == CONTROL_TYPE_SUBTITLE ||
         (Control->QuestionOpcode != NULL && Control->QuestionOpcode[0] == EFI_IFR_SUBTITLE_OP);
}

VOID MapControlToWidget(GUI_NODE *Node, const CONTROL_INFO *Control) {
  if (Node == NULL || Control == NULL) {
    return;
  }
  struct MAPPING {
    UINT32 Format, Kind, Type, Id;
    BOOLEAN Active, Dirty;
  };
  MAPPING Map;
  switch (Control->ControlType) {
    case CONTROL_TYPE_REF:
    case CONTROL_TYPE_ACTION: Map = {DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_TEXT, NODE_ID_SUBMENU, TRUE, FALSE}; break;
    case CONTROL_TYPE_LABEL: Map = {DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_TEXT, NODE_ID_LABEL, FALSE, FALSE}; break;
    case CONTROL_TYPE_TEXT: Map = {DISPLAY_FORMAT_STRING, 0, NODE_TYPE_TEXT, NODE_ID_TEXT_VALUE, FALSE, FALSE}; break;
    case CONTROL_TYPE_DATE: Map = {DISPLAY_FORMAT_DATE, VALUE_KIND_STRING, NODE_TYPE_DATE, NODE_ID_DATE, FALSE, FALSE}; break;
    case CONTROL_TYPE_TIME: Map = {DISPLAY_FORMAT_TIME, VALUE_KIND_STRING, NODE_TYPE_TIME, NODE_ID_TIME, FALSE, FALSE}; break;
    case CONTROL_TYPE_ONE_OF: Map = {DISPLAY_FORMAT_TEXT, VALUE_KIND_OPTION_LIST, NODE_TYPE_COMBO_BOX, NODE_ID_ONE_OF, TRUE, TRUE}; break;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET: Map = {DISPLAY_FORMAT_BOOLEAN, 0, NODE_TYPE_TOGGLE, NODE_ID_CHECKBOX, TRUE, TRUE}; break;
    case CONTROL_TYPE_NUMERIC: {
      const UINT8 *Opcode = Control->QuestionOpcode;
      BOOLEAN Signed = Opcode != NULL && Opcode[0] == EFI_IFR_NUMERIC_OP && IfrLength(Opcode) > NUMERIC_FLAGS_OFFSET &&
                       (Opcode[NUMERIC_FLAGS_OFFSET] & NUMERIC_DISPLAY_MASK) == 0;
      UINT32 Step;
      switch (ControlValueWidth(Control)) {
        case 1: Step = 0; break;
        case 2: Step = 1; break;
        case 4: Step = 2; break;
        case 8: Step = 3; break;
        default: Step = 0xFF; break;
      }
      Map = {0, 0, NODE_TYPE_EDIT, NODE_ID_EDIT, TRUE, FALSE};
      if (Step != 0xFF) {
        Map.Format = (Signed ? DISPLAY_FORMAT_I8 : DISPLAY_FORMAT_U8) + Step;
        Map.Kind = (Signed ? VALUE_KIND_SIGNED_8 : VALUE_KIND_UNSIGNED_8) + Step;
      }
      break;
    }
    case CONTROL_TYPE_PASSWORD: Map = {DISPLAY_FORMAT_PASSWORD, VALUE_KIND_STRING, NODE_TYPE_EDIT, NODE_ID_PASSWORD, TRUE, FALSE}; break;
    case CONTROL_TYPE_STRING: Map = {DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_EDIT, NODE_ID_EDIT, TRUE, FALSE}; break;
    default: return;
  }
  Node->Style = Map.Format;
  Node->ValueKind = Map.Kind;
  Node->NodeType = Map.Type;
  Node->Id = Map.Id;
  if (Map.Active) {
    Node->Active = 1;
  }
  if (Map.Dirty) {
    Node->DirtyLevel = GUI_DIRTY_ALL;
  }
  if (Control->ControlType == CONTROL_TYPE_ONE_OF && GuiNodeHasItem(Node)) {
    BuildOptionList(Node->Item);
  }
}

// A node with an engine-bound item of Kind for Control; NULL when memory
// runs out.
static GUI_NODE *NewEngineNode(UINT32 Kind, CONTROL_INFO *Control) {
  GUI_NODE *Node = GuiNodeNew(0, 0, ITEM_SOURCE_ENGINE, Kind, Control);
  if (Node != NULL) {
    Node->Item->State = GetItemControlState(Node->Item);
  }
  return Node;
}

static UINT32 LabelId(const CONTROL_INFO *Control) {
  if (Control->ControlType == CONTROL_TYPE_REF) return NODE_ID_SUBMENU;
  if (Control->QuestionOpcode != NULL && Control->QuestionOpcode[0] == EFI_IFR_SUBTITLE_OP) return NODE_ID_SUBTITLE;
  switch (Control->ControlType) {
    case CONTROL_TYPE_TEXT: return NODE_ID_TEXT;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_CHECKBOX_WIDGET: return NODE_ID_CHECKBOX_LABEL;
    case CONTROL_TYPE_ONE_OF: return NODE_ID_ONE_OF_LABEL;
    default: return NODE_ID_LABEL;
  }
}

GUI_NODE *BuildControlRow(GUI_NODE *List, CONTROL_INFO *Control) {
  if (List == NULL || Control == NULL) {
    return NULL;
  }
  GUI_NODE *Row = NewEngineNode(ITEM_KIND_CONTROL_ROW, Control);
  GUI_NODE *Label = NewEngineNode(ITEM_KIND_LABEL, Control);
  BOOLEAN Submenu = Control->ControlType == CONTROL_TYPE_REF;
  GUI_NODE *Value = Submenu || IsSubtitle(Control) ? NULL : NewEngineNode(ITEM_KIND_VALUE, Control);
  if (Row == NULL || Label == NULL || (Value == NULL && !Submenu && !IsSubtitle(Control))) {
    GUI_NODE *Made[] = {Row, Label, Value};
    for (GUI_NODE *Node : Made) {
      if (Node != NULL) {
        DxeFreePool(Node->Item);
        DxeFreePool(Node);
      }
    }
    return NULL;
  }
  Row->NodeType = NODE_TYPE_GROUP;
  Row->Id = NODE_ID_CONTROL_ROW;
  Row->Active = 1;
  Row->Item->GroupFocusCallback = ShowRowHelp;

  Label->NodeType = Submenu ? NODE_TYPE_BUTTON : NODE_TYPE_TEXT;
  Label->Id = LabelId(Control);
  Label->Style = DISPLAY_FORMAT_STRING;
  Label->ValueKind = VALUE_KIND_STRING;
  Label->Active = Submenu ? 1 : 0;
  GuiNodeAppendChild(Row, Label);
  if (Value != NULL) {
    MapControlToWidget(Value, Control);
    GuiNodeAppendChild(Row, Value);
  }
  GuiNodeAppendChild(List, Row);
  return Row;
}
