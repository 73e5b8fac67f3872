// The Advanced Mode form pages (see FormPages.h).
#include "frontend/pages/FormPages.h"

#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/AdvancedScreen.h"
#include "frontend/advanced/FormHistory.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/anim/UpdateList.h"
#include "gui/app/Application.h"
#include "gui/containers/PageContainer.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "tools/pcie/PcieSlots.h"
#include "uefi/HiiIfr.h"

// Builds the Advanced Mode form pages and switches between them. BuildFormPages turns engine pages
// into node trees under the form container, a row per control. EnterFormPage and OpenTabPage pick
// a page's node and hand it to ShowFormPageNode, which makes missing widgets, raises the page and
// sets the focus. Rows get their looks by node id from one property table, applied once the rows
// stand. Going back runs through LeavePageBackwards and the history into EnterFormPage.
// CurrentFormPage and PreviousFormPage point straight at nodes, so DropPageNode clears them before
// it frees one.
REMOVED_PAGE_MEMO RemovedPageMemo;
UINT32 GuiCurrentPageId;
// The page shown before CurrentFormPage, kept for the fade out in RunPageTransition. It changes
// only when a different node is opened, so opening the same page twice does not make both pointers
// equal.
GUI_NODE *PreviousFormPage;
// Tells EnterFormPage the direction of a move within the favorites: 1 when LeavePageBackwards
// asked for the page, 0 for a step forward.
UINT8 PageBackFlag;
// Page id of the menu form, which gets no node of its own. Pages whose parent it is count as top
// pages: they have no back row, and RememberTabPage stops its climb at them.
UINT16 MenuPageId;
// Form id of the page shown last. OpenTabPage must save it before ShowFormPageNode overwrites it,
// as the tab transition compares the two.
UINT16 LastFormIdShown;
GUI_NODE_ITEM *LastTabItem;
// Set while SelectTabByForm moves the focus to a tab, so that a page opened through that focus
// change comes up without a transition.
UINT8 TabSelecting;

#define NODE_ID_FORM_CONTAINER 30748
#define NODE_ID_PAGE 30749
#define NODE_ID_PAGE_BACKGROUND 30750
#define NODE_ID_PAGE_LIST 30751
#define NODE_ID_HELP 30754
#define NODE_ID_TAB_BAR 30745
#define NODE_ID_BACK_BUTTON 30747
#define NODE_ID_BACK_ICON 30792
#define NODE_ID_ARROW 30791
#define NODE_ID_SEPARATOR 30790
#define NODE_ID_ROW_STATEMENT 0x10020
#define NODE_ID_ROW_DATE_TIME 0x10021
#define NODE_ID_ROW_SUBMENU 0x10022
#define NODE_ID_SUBTITLE_LABEL 0x1000D
#define NODE_ID_BOARD_SUBTITLE_LABEL 0x1001D
#define NODE_ID_BOARD_TEXT_LABEL 0x1001E
#define NODE_ID_BOARD_TEXT_VALUE 0x1001F
#define FORM_BOARD_TEXTS 10096
// First of four consecutive ids, 30784 to 30787, one for each picture column 0 to 3. The wide
// picture's id follows directly, so a fifth column would run into it.
#define NODE_ID_PICTURE_FIRST 30784
#define NODE_ID_PICTURE_WIDE 30788
#define NODE_ID_PICTURE_LIVE 30789
#define PICTURE_STYLE 117
// The highest column number and not the number of columns: a board answer of 3 gives the four
// columns 0 to 3.
#define PICTURE_COLUMNS_MAX 3
#define PICTURE_COUNT_LIVE 255
#define PICTURE_COUNTDOWN 3
// The labels that narrow as a row gets pictures: n = 0 to 3, then above.
#define NODE_ID_PICTURE_ONE_OF_LABEL 0x10018
// Five ids in a row, 0x10013 to 0x10017, which end right before the one-of labels at 0x10018.
// Those in turn end at 0x1001C, right before the board subtitle label at 0x1001D, so neither run
// can grow without moving its neighbour.
#define NODE_ID_PICTURE_LABEL 0x10013
#define FORM_HOLD_QUERY 10012
#define PAGE_LIST_OWN_ID 28701
#define OWN_STRING_PCIE_ADVICE 737
#define OWN_STRING_ROW_HELP 738
#define SEPARATOR_TEXT u":--:"
#define NOTIFY_ANIMATION 3

// ---- The property table -------------------------------------------------------------------------


// Designed for the form-page container of the Advanced Mode screen (736 x
// 480 at 1024 x 768): rows of 34 pixels, the prompt on the left, the value
// in a box on the right, the focused row lit in the screen's amber.
#define ROW_COLOR 0xFF1A212C
#define ROW_FOCUS 0xFF2A3546
#define TEXT_COLOR 0xFFE6EAF0
#define DIM_COLOR 0xFF8A95A5
#define ACCENT_COLOR 0xFFF2B134
#define VALUE_COLOR 0xFFA8D4FF
// Properties are grouped by node id. A row with property 0 closes each group and a row with id 0
// closes the table, so a new group needs its closing row and has to stand above the last line.
static WIDGET_PROPERTY_ROW mPageProperties[] = {
    WIDGET_PROPERTY(NODE_ID_PAGE, 301, 0),           WIDGET_PROPERTY(NODE_ID_PAGE, 302, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE, 303, 736),         WIDGET_PROPERTY(NODE_ID_PAGE, 304, 480),
    WIDGET_PROPERTY(NODE_ID_PAGE, 306, 0xFF141A23),  WIDGET_PROPERTY(NODE_ID_PAGE, 0, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 301, 0), WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 302, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 303, 736), WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 304, 2),
    WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 306, ACCENT_COLOR), WIDGET_PROPERTY(NODE_ID_PAGE_BACKGROUND, 0, 0),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 301, 8),      WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 302, 8),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 303, 720),    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 304, 464),
    WIDGET_PROPERTY(NODE_ID_PAGE_LIST, 0, 0),
#define ROW_ROWS(Id)                                                                                       \
  WIDGET_PROPERTY(Id, 303, 712), WIDGET_PROPERTY(Id, 304, 34), WIDGET_PROPERTY(Id, 306, ROW_COLOR),                 \
      WIDGET_PROPERTY(Id, 336, ROW_FOCUS), WIDGET_PROPERTY(Id, 0, 0)
    ROW_ROWS(NODE_ID_CONTROL_ROW),      ROW_ROWS(NODE_ID_ROW_STATEMENT), ROW_ROWS(NODE_ID_ROW_DATE_TIME),
    ROW_ROWS(NODE_ID_ROW_SUBMENU),      ROW_ROWS(NODE_ID_BACK_ROW),
#define LABEL_ROWS(Id, Color) LABEL_ROWS_OF_WIDTH(Id, Color, 380)
#define LABEL_ROWS_OF_WIDTH(Id, Color, Width)                                                                   \
  WIDGET_PROPERTY(Id, 301, 12), WIDGET_PROPERTY(Id, 302, 1), WIDGET_PROPERTY(Id, 303, Width), WIDGET_PROPERTY(Id, 304, 32), \
      WIDGET_PROPERTY(Id, 305, Color), WIDGET_PROPERTY(Id, 314, ACCENT_COLOR), WIDGET_PROPERTY(Id, 315, DIM_COLOR),    \
      WIDGET_PROPERTY(Id, 306, ROW_COLOR), WIDGET_PROPERTY(Id, 336, ROW_FOCUS), WIDGET_PROPERTY(Id, 310, 15),          \
      WIDGET_PROPERTY(Id, 0, 0)
    LABEL_ROWS(NODE_ID_LABEL, TEXT_COLOR),          LABEL_ROWS(NODE_ID_SUBMENU, TEXT_COLOR),
    LABEL_ROWS(NODE_ID_SUBTITLE, ACCENT_COLOR),     LABEL_ROWS(NODE_ID_SUBTITLE_LABEL, ACCENT_COLOR),
    LABEL_ROWS(NODE_ID_TEXT, DIM_COLOR),            LABEL_ROWS(NODE_ID_CHECKBOX_LABEL, TEXT_COLOR),
    LABEL_ROWS(NODE_ID_ONE_OF_LABEL, TEXT_COLOR),   LABEL_ROWS(NODE_ID_BOARD_SUBTITLE_LABEL, ACCENT_COLOR),
    LABEL_ROWS(NODE_ID_BOARD_TEXT_LABEL, DIM_COLOR),
    // A row with board readouts: the label gives up a column's width per
    // picture (56, a single wide one 92), so that the value box stays where
    // it is; the columns alternate in shade.
#define PICTURE_LABEL_ROWS(Id)                                                                                  \
  LABEL_ROWS_OF_WIDTH(Id, TEXT_COLOR, 324), LABEL_ROWS_OF_WIDTH(Id + 1, TEXT_COLOR, 268),                        \
      LABEL_ROWS_OF_WIDTH(Id + 2, TEXT_COLOR, 212), LABEL_ROWS_OF_WIDTH(Id + 3, TEXT_COLOR, 156),                \
      LABEL_ROWS_OF_WIDTH(Id + 4, TEXT_COLOR, 288)
    PICTURE_LABEL_ROWS(NODE_ID_PICTURE_ONE_OF_LABEL), PICTURE_LABEL_ROWS(NODE_ID_PICTURE_LABEL),
#define PICTURE_ROWS(Id, Width, Color)                                                                           \
  WIDGET_PROPERTY(Id, 302, 4), WIDGET_PROPERTY(Id, 303, Width), WIDGET_PROPERTY(Id, 304, 26),                    \
      WIDGET_PROPERTY(Id, 306, Color), WIDGET_PROPERTY(Id, 310, 13), WIDGET_PROPERTY(Id, 0, 0)
#define PICTURE_SHADE_A 0xFF2A3546
#define PICTURE_SHADE_B 0xFF222B38
    PICTURE_ROWS(NODE_ID_PICTURE_FIRST, 56, PICTURE_SHADE_A),     PICTURE_ROWS(NODE_ID_PICTURE_FIRST + 1, 56, PICTURE_SHADE_B),
    PICTURE_ROWS(NODE_ID_PICTURE_FIRST + 2, 56, PICTURE_SHADE_A), PICTURE_ROWS(NODE_ID_PICTURE_FIRST + 3, 56, PICTURE_SHADE_B),
    PICTURE_ROWS(NODE_ID_PICTURE_WIDE, 92, PICTURE_SHADE_A),      PICTURE_ROWS(NODE_ID_PICTURE_LIVE, 92, PICTURE_SHADE_A),
#define VALUE_ROWS(Id)                                                                                        \
  WIDGET_PROPERTY(Id, 301, 404), WIDGET_PROPERTY(Id, 302, 3), WIDGET_PROPERTY(Id, 303, 296), WIDGET_PROPERTY(Id, 304, 28), \
      WIDGET_PROPERTY(Id, 305, VALUE_COLOR), WIDGET_PROPERTY(Id, 314, 0xFF141A23), WIDGET_PROPERTY(Id, 315, DIM_COLOR), \
      WIDGET_PROPERTY(Id, 306, 0xFF232C3A), WIDGET_PROPERTY(Id, 336, ACCENT_COLOR), WIDGET_PROPERTY(Id, 310, 15),       \
      WIDGET_PROPERTY(Id, 0, 0)
    VALUE_ROWS(NODE_ID_TEXT_VALUE),     VALUE_ROWS(NODE_ID_CHECKBOX),
    // A combo box puts a background colour on its label, which would cover
    // its own frame but for a strip below the text: its field is the frame's
    // fill, the focus its amber border and fill.
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 301, 404), WIDGET_PROPERTY(NODE_ID_ONE_OF, 302, 3),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 303, 296), WIDGET_PROPERTY(NODE_ID_ONE_OF, 304, 28),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 305, VALUE_COLOR), WIDGET_PROPERTY(NODE_ID_ONE_OF, 314, TEXT_COLOR),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 315, DIM_COLOR), WIDGET_PROPERTY(NODE_ID_ONE_OF, 1000, 0xFF3A4658),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 1001, ACCENT_COLOR), WIDGET_PROPERTY(NODE_ID_ONE_OF, 1005, 0xFF232C3A),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 1006, ROW_FOCUS), WIDGET_PROPERTY(NODE_ID_ONE_OF, 310, 15),
    WIDGET_PROPERTY(NODE_ID_ONE_OF, 0, 0),
    VALUE_ROWS(NODE_ID_PASSWORD),       VALUE_ROWS(NODE_ID_DATE),       VALUE_ROWS(NODE_ID_TIME),
    VALUE_ROWS(NODE_ID_EDIT),           VALUE_ROWS(NODE_ID_BOARD_TEXT_VALUE),
    // The submenu arrow, the separator line, the back row's icon and button.
    WIDGET_PROPERTY(NODE_ID_ARROW, 301, 684),        WIDGET_PROPERTY(NODE_ID_ARROW, 302, 9),
    WIDGET_PROPERTY(NODE_ID_ARROW, 303, 16),         WIDGET_PROPERTY(NODE_ID_ARROW, 304, 16),
    WIDGET_PROPERTY(NODE_ID_ARROW, 306, ACCENT_COLOR), WIDGET_PROPERTY(NODE_ID_ARROW, 0, 0),
    WIDGET_PROPERTY(NODE_ID_SEPARATOR, 301, 12),     WIDGET_PROPERTY(NODE_ID_SEPARATOR, 302, 16),
    WIDGET_PROPERTY(NODE_ID_SEPARATOR, 303, 688),    WIDGET_PROPERTY(NODE_ID_SEPARATOR, 304, 2),
    WIDGET_PROPERTY(NODE_ID_SEPARATOR, 305, 0xFF3A4658), WIDGET_PROPERTY(NODE_ID_SEPARATOR, 0, 0),
    WIDGET_PROPERTY(NODE_ID_BACK_ICON, 301, 12),     WIDGET_PROPERTY(NODE_ID_BACK_ICON, 302, 9),
    WIDGET_PROPERTY(NODE_ID_BACK_ICON, 303, 16),     WIDGET_PROPERTY(NODE_ID_BACK_ICON, 304, 16),
    WIDGET_PROPERTY(NODE_ID_BACK_ICON, 306, ACCENT_COLOR), WIDGET_PROPERTY(NODE_ID_BACK_ICON, 0, 0),
    WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 301, 36),   WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 302, 1),
    WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 303, 660),  WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 304, 32),
    WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 305, ACCENT_COLOR), WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 314, TEXT_COLOR),
    WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 306, ROW_COLOR), WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 336, ROW_FOCUS),
    WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 310, 15),   WIDGET_PROPERTY(NODE_ID_BACK_BUTTON, 0, 0),
    // The card-slot lines' status pictures, one node id per slot state.
#define SLOT_IMAGE_ROWS(Id, Image) \
  WIDGET_PROPERTY(Id, 303, 120), WIDGET_PROPERTY(Id, 304, 48), WIDGET_PROPERTY(Id, 372, Image), WIDGET_PROPERTY(Id, 0, 0)
    SLOT_IMAGE_ROWS(0x20005, 0x813), SLOT_IMAGE_ROWS(0x20001, 0x814), SLOT_IMAGE_ROWS(0x20011, 0x811),
    SLOT_IMAGE_ROWS(0x20009, 0x816), SLOT_IMAGE_ROWS(0x20008, 0x815),
    {0, 0, {0}},
};

// Hands out the table itself and not a copy, so a change made through the pointer shows in pages
// whose properties are applied later.
WIDGET_PROPERTY_ROW *AdvancedPageProperties(VOID) { return mPageProperties; }

// ---- Look-ups ---------------------------------------------------------------------------------------

// Page nodes that were replaced by a retired formset and are never found
// again by page id.
static GUI_NODE **mExcluded;
static UINTN mExcludedCount;
static UINTN mExcludedCapacity;

// The row remembered per page: {page id, ordinal, extension key}.
struct REMEMBERED_ROW {
  // Ordinal and extension key together name the control of a row, which lets the row be found
  // again after its nodes were freed and rebuilt.
  UINT16 PageId;
  UINT16 Ordinal;
  UINT16 ExtensionKey;
};
static REMEMBERED_ROW *mRemembered;
static UINTN mRememberedCount;
static UINTN mRememberedCapacity;

// Grows an array of Size-byte entries to hold one more (capacity doubled).
static BOOLEAN Reserve(VOID **Array, UINTN Count, UINTN *Capacity, UINTN Size) {
  if (Count < *Capacity) {
    return TRUE;
  }
  // Starts at 8 entries and then doubles to 16, 32 and so on. The ninth entry is thus the first
  // one that makes the array move.
  UINTN Grown = *Capacity == 0 ? 8 : 2 * *Capacity;
  VOID *New = DxeAllocateZeroPool(Grown * Size);
  // On failure neither the array nor its capacity has been touched, so the entries already stored
  // remain usable.
  if (New == NULL) {
    return FALSE;
  }
  CopyMem(New, *Array, Count * Size);
  // The entries now live at a new address; a pointer into the old array must not be used after
  // this call.
  DxeFreePool(*Array);
  *Array = New;
  *Capacity = Grown;
  return TRUE;
}

static BOOLEAN IsExcluded(const GUI_NODE *Node) {
  for (UINTN Index = 0; Index < mExcludedCount; Index++) {
    if (mExcluded[Index] == Node) {
      return TRUE;
    }
  }
  return FALSE;
}

static GUI_NODE *FormContainer(VOID) {
  return AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_FORM_CONTAINER) : NULL;
}

// Skips excluded nodes, so a page id taken over by a new formset finds nothing at first and
// BuildFormPages makes a fresh node beside the retired one.
GUI_NODE *FindFormPageNode(UINT16 PageId) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (Node->Id == NODE_ID_PAGE && GuiNodeHasItem(Node) && Node->Item->PageId == PageId && !IsExcluded(Node)) {
      return Node;
    }
  }
  return NULL;
}

// Unlike the search by page id this one does not leave out excluded nodes; it returns the first
// node of the form in sibling order.
GUI_NODE *FindFormPageNodeByForm(UINT16 FormId) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (Node->Id == NODE_ID_PAGE && GuiNodeHasItem(Node) && Node->Item->FormId == FormId) {
      return Node;
    }
  }
  return NULL;
}

// The cast holds for page nodes, whose item data BuildPage sets to the PAGE_INFO; the function
// does not check the node's type.
static PAGE_INFO *PageOfNode(const GUI_NODE *Node) {
  return GuiNodeHasItem(Node) ? (PAGE_INFO *)Node->Item->Data : NULL;
}

// Goes by the form a tab stands for, not by the page it has open at the moment, which
// RememberTabPage keeps changing.
TAB_RECORD *FindTabRecordByForm(UINT16 FormId) {
  GUI_NODE *Bar = AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_TAB_BAR) : NULL;
  for (GUI_NODE *Tab = Bar != NULL ? Bar->FirstChild : NULL; Tab != NULL; Tab = Tab->NextSibling) {
    TAB_RECORD *Record = GuiNodeHasItem(Tab) ? (TAB_RECORD *)Tab->Item->Data : NULL;
    if (Record != NULL && Record->OwnFormId == FormId) {
      return Record;
    }
  }
  return NULL;
}

// Compares the address of the record, so it needs the very record that FindTabRecordByForm
// returned and not a copy with equal contents.
static GUI_NODE *TabNodeOf(const TAB_RECORD *Record) {
  GUI_NODE *Bar = AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_TAB_BAR) : NULL;
  for (GUI_NODE *Tab = Bar != NULL ? Bar->FirstChild : NULL; Tab != NULL; Tab = Tab->NextSibling) {
    if (GuiNodeHasItem(Tab) && Tab->Item->Data == Record) {
      return Tab;
    }
  }
  return NULL;
}

// ---- Rows ------------------------------------------------------------------------------------------

// The keyboard focus on a page shown: its remembered row when Remember and
// the row is there, else its first focusable widget.
static VOID FocusPageRow(GUI_NODE *Node, BOOLEAN Remember);

// Records that show nothing of their own on a page.
static BOOLEAN ShowsNothing(const CONTROL_INFO *Control) {
  // Controls of these types still get a row, which BuildPageRows then switches to a node type
  // without widget.
  switch (Control->ControlType) {
    case CONTROL_TYPE_PLACEHOLDER:
    case CONTROL_TYPE_INCONSISTENT:
    case CONTROL_TYPE_NO_SUBMIT:
    case CONTROL_TYPE_RULE:
    case CONTROL_TYPE_MENU_BAR:
      return TRUE;
    default:
      return FALSE;
  }
}

static BOOLEAN HasSubtitleOpcode(const CONTROL_INFO *Control) {
  return Control->QuestionOpcode != NULL && Control->QuestionOpcode[0] == EFI_IFR_SUBTITLE_OP;
}

// TRUE for a text statement whose text is exactly ":--:".
static BOOLEAN IsSeparatorText(const CONTROL_INFO *Control) {
  if (Control->ControlType != CONTROL_TYPE_TEXT) {
    return FALSE;
  }
  // The string is a pool copy that belongs to this function, so it is freed after the comparison
  // whatever the result.
  CHAR16 *Text = GetHiiString(Control->HiiHandle, IfrGetPromptToken(Control->QuestionOpcode), NULL);
  BOOLEAN Separator = Text != NULL && StrCmp(Text, SEPARATOR_TEXT) == 0;
  DxeFreePool(Text);
  return Separator;
}

// Folds the engine's condition into the three row states used here: conditions 1 and 2 give state
// 2, a grayed control gives 1 and the rest give 0. BuildFormRow puts the same state on the row,
// its label and its value so that the three agree.
static UINT8 ConditionStateOf(const CONTROL_INFO *Control) {
  UINT8 Condition = GetControlCondition(Control);
  if (Condition == 1 || Condition == 2) {
    return 2;
  }
  return Condition == CONDITION_GRAYED ? 1 : 0;
}

// The row id picks the property group. The opcode is looked at in the default case because a
// control of another type can still have been made from a subtitle statement.
static UINT32 RowIdOf(const CONTROL_INFO *Control) {
  switch (Control->ControlType) {
    case CONTROL_TYPE_SUBTITLE:
    case CONTROL_TYPE_TEXT: return NODE_ID_ROW_STATEMENT;
    case CONTROL_TYPE_DATE:
    case CONTROL_TYPE_TIME: return NODE_ID_ROW_DATE_TIME;
    case CONTROL_TYPE_REF: return NODE_ID_ROW_SUBMENU;
    default: return HasSubtitleOpcode(Control) ? NODE_ID_ROW_STATEMENT : NODE_ID_CONTROL_ROW;
  }
}

// Follows the same cases as RowIdOf, but the board text form takes label ids of its own for
// subtitles and texts. AppendPictureOptions may replace a one-of or plain label id afterwards.
static UINT32 LabelIdOf(const CONTROL_INFO *Control, UINT16 FormId) {
  BOOLEAN BoardTexts = FormId == FORM_BOARD_TEXTS;
  switch (Control->ControlType) {
    case CONTROL_TYPE_REF:
    case CONTROL_TYPE_PASSWORD:
    case CONTROL_TYPE_ACTION: return NODE_ID_SUBMENU;
    case CONTROL_TYPE_SUBTITLE: return BoardTexts ? NODE_ID_BOARD_SUBTITLE_LABEL : NODE_ID_SUBTITLE_LABEL;
    case CONTROL_TYPE_TEXT: return BoardTexts ? NODE_ID_BOARD_TEXT_LABEL : NODE_ID_TEXT;
    case CONTROL_TYPE_CHECKBOX: return NODE_ID_CHECKBOX_LABEL;
    case CONTROL_TYPE_ONE_OF: return NODE_ID_ONE_OF_LABEL;
    default:
      if (HasSubtitleOpcode(Control)) {
        return BoardTexts ? NODE_ID_BOARD_SUBTITLE_LABEL : NODE_ID_SUBTITLE;
      }
      return NODE_ID_LABEL;
  }
}

// The countdown a value node starts with: the engine's refresh count by its
// control type, never 0 for a question that refreshes (a 1-second interval
// would otherwise never count down); 3 for an interactive one-of of form
// 10012 without a count.
static UINT8 RefreshCountdownOf(const CONTROL_INFO *Control, UINT16 FormId) {
  // An interactive one-of of form 10012 that has no refresh count would otherwise take the
  // ordinary path below; here it starts at 3.
  if (ControlRefreshCount(Control) == 0 && (Control->Flags & CONTROL_FLAG_INTERACTIVE) != 0 &&
      FormId == FORM_HOLD_QUERY && Control->ControlType == CONTROL_TYPE_ONE_OF) {
    return 3;
  }
  return RefreshReloadOf(Control, 0);
}

// Picture options.  The board pages whose one-of and string questions the board may show
// readouts beside.
static BOOLEAN IsPictureForm(UINT16 FormId) { return FormId == 10008 || FormId == 10546 || FormId == 10605; }

// The label of a row with Count + 1 pictures (one for a count above 3)
// takes the narrower label of its kind; other labels keep theirs.
static VOID SetPictureLabelId(GUI_NODE *Label, UINT8 Count) {
  // Counts 0 to 3 keep their value and anything above becomes 4. A count of 3 stands for four
  // pictures, so the label shrinks from 380 by 4 * 56 to 156; a count of 255 becomes step 4, where
  // one picture of 92 leaves 288.
  UINT32 Step = Count > PICTURE_COLUMNS_MAX ? PICTURE_COLUMNS_MAX + 1 : Count;
  // Changing the id is enough, because the widths are applied by id only after the rows are built.
  if (Label->Id == NODE_ID_ONE_OF_LABEL) {
    Label->Id = NODE_ID_PICTURE_ONE_OF_LABEL + Step;
  } else if (Label->Id == NODE_ID_LABEL) {
    Label->Id = NODE_ID_PICTURE_LABEL + Step;
  }
}

static GUI_NODE *NewPictureNode(UINT32 Id, CONTROL_INFO *Control, UINT16 Prompt, UINT16 FormId, UINT8 Column) {
  // The record becomes the node's item data. It is filled in only once the node exists, and freed
  // here when the node could not be made.
  BOARD_SUBTITLE_RECORD *Data = (BOARD_SUBTITLE_RECORD *)DxeAllocateZeroPool(sizeof(BOARD_SUBTITLE_RECORD));
  GUI_NODE *Node = Data != NULL ? GuiNodeNew(NODE_TYPE_LABELED_IMAGE, Id, ITEM_SOURCE_ENGINE, ITEM_KIND_BOARD_SUBTITLE, Data)
                                : NULL;
  if (Node == NULL) {
    DxeFreePool(Data);
    return NULL;
  }
  Data->Prompt = Prompt;
  Data->FormId = FormId;
  Data->Column = Column;
  Data->Control = Control;
  Node->Style = PICTURE_STYLE;
  // Countdown and reload start equal, so the first refresh comes after the same wait as the later
  // ones.
  Node->Item->RefreshCountdown = Node->Item->RefreshReload = PICTURE_COUNTDOWN;
  return Node;
}

// The board's readouts beside a question of a board page: asked by the
// question's prompt, the board answers how many (3: the four memory
// channels, 255: a live reading); the row gets a picture per column, or one
// for a count above 3.  Memory running out ends the pictures where they
// stand.
static VOID AppendPictureOptions(GUI_NODE *Row, GUI_NODE *Label, CONTROL_INFO *Control, UINT16 FormId) {
  UINT16 Type = Control->ControlType;
  // All three conditions come before the board is asked: the form, a one-of or string question,
  // and a callback that the board has actually set.
  if (!IsPictureForm(FormId) || (Type != CONTROL_TYPE_ONE_OF && Type != CONTROL_TYPE_STRING) ||
      BoardItemReadoutCallback == NULL) {
    return;
  }
  UINT16 Prompt = IfrGetPromptToken(Control->QuestionOpcode);
  UINT8 Count = 0;
  // A return of 0 means the board has nothing for this prompt; the label then keeps its full width
  // and Count is not looked at.
  if (BoardItemReadoutCallback(Prompt, &Count) == 0) {
    return;
  }
  SetPictureLabelId(Label, Count);
  if (Count > PICTURE_COLUMNS_MAX) {
    // The count itself is stored as the column of a single picture, so 255 ends up in the live
    // picture's record and, say, 7 in the wide one's.
    GUI_NODE *Picture = NewPictureNode(Count == PICTURE_COUNT_LIVE ? NODE_ID_PICTURE_LIVE : NODE_ID_PICTURE_WIDE,
                                       Control, Prompt, FormId, Count);
    if (Picture != NULL) {
      GuiNodeAppendChild(Row, Picture);
    }
    return;
  }
  // The bound is inclusive: a count of 0 gives one picture and a count of 3 gives four, with the
  // ids 30784 to 30787.
  for (UINT8 Column = 0; Column <= Count; Column++) {
    GUI_NODE *Picture = NewPictureNode(NODE_ID_PICTURE_FIRST + Column, Control, Prompt, FormId, Column);
    if (Picture == NULL) {
      return;
    }
    GuiNodeAppendChild(Row, Picture);
  }
}

// Builds a group of arrow, label, pictures and value, in that order and as far as the control has
// them, and appends it to List. State, ids and refresh counts are set here, while the looks come
// later from the property table. Returns NULL with nothing appended when a needed node cannot be
// made, which BuildPageRows takes as the end of the page.
GUI_NODE *BuildFormRow(GUI_NODE *List, CONTROL_INFO *Control, UINT16 FormId) {
  if (List == NULL || Control == NULL) {
    return NULL;
  }
  UINT8 State = ConditionStateOf(Control);
  BOOLEAN Separator = IsSeparatorText(Control);
  UINT16 Type = Control->ControlType;
  BOOLEAN Submenu = Type == CONTROL_TYPE_REF;
  // Button and HasValue are independent of each other. A reference gets an arrow and a button
  // label without a value, an action a button label with a value, a checkbox a plain text label
  // with a value, and a separator text just a line.
  BOOLEAN Button = Submenu || Type == CONTROL_TYPE_PASSWORD || Type == CONTROL_TYPE_ACTION;
  BOOLEAN HasValue = !Submenu && Type != CONTROL_TYPE_PASSWORD && !HasSubtitleOpcode(Control) &&
                     Type != CONTROL_TYPE_SUBTITLE && !Separator;

  GUI_NODE *Row = GuiNodeNew(NODE_TYPE_GROUP, RowIdOf(Control), ITEM_SOURCE_ENGINE, ITEM_KIND_CONTROL_ROW, Control);
  GUI_NODE *Arrow = Submenu ? GuiNodeNew(NODE_TYPE_IMAGE, NODE_ID_ARROW, ITEM_SOURCE_ENGINE, 0, NULL) : NULL;
  GUI_NODE *Label = GuiNodeNew(Separator ? NODE_TYPE_SEPARATOR : Button ? NODE_TYPE_BUTTON : NODE_TYPE_TEXT,
                            Separator ? NODE_ID_SEPARATOR : LabelIdOf(Control, FormId), ITEM_SOURCE_ENGINE,
                            ITEM_KIND_LABEL, Control);
  GUI_NODE *Value = HasValue ? GuiNodeNew(NODE_TYPE_TEXT, 0, ITEM_SOURCE_ENGINE, ITEM_KIND_VALUE, Control) : NULL;
  // The nodes are not linked to each other yet, so each one has to be freed by itself; the arrow
  // and the value count as missing only where the control needs them.
  if (Row == NULL || Label == NULL || (Submenu && Arrow == NULL) || (HasValue && Value == NULL)) {
    FreePageNodeTree(Row);
    FreePageNodeTree(Arrow);
    FreePageNodeTree(Label);
    FreePageNodeTree(Value);
    return NULL;
  }
  Row->Active = 1;
  Row->Item->State = State;
  // Connects the row's group focus to the help field and to the remembered row, both of which
  // ShowRowHelp updates.
  Row->Item->GroupFocusCallback = ShowRowHelp;
  if (Arrow != NULL) {
    GuiNodeAppendChild(Row, Arrow);
  }
  Label->Style = DISPLAY_FORMAT_STRING;
  Label->ValueKind = VALUE_KIND_STRING;
  // Only button labels are active; on other rows the label is plain text and the value is what can
  // be operated.
  Label->Active = Button ? 1 : 0;
  Label->Item->State = State;
  GuiNodeAppendChild(Row, Label);
  // Must run after the label has its id, which it may swap for a narrower one, and before the
  // value is appended, so that the pictures stand between label and value.
  AppendPictureOptions(Row, Label, Control, FormId);
  if (Value != NULL) {
    Value->Item->State = State;
    // The value node was created as text with id 0; this call fits it to the control. The board
    // text id below is set afterwards so that the mapping cannot replace it.
    MapControlToWidget(Value, Control);
    if (FormId == FORM_BOARD_TEXTS && Type == CONTROL_TYPE_TEXT) {
      Value->Id = NODE_ID_BOARD_TEXT_VALUE;
    }
    // A new value has never been bound, so it is marked fully dirty.
    Value->DirtyLevel = GUI_DIRTY_ALL;
    Value->Item->RefreshCountdown = Value->Item->RefreshReload = RefreshCountdownOf(Control, FormId);
    GuiNodeAppendChild(Row, Value);
  }
  GuiNodeAppendChild(List, Row);
  return Row;
}

// The back row of a page below another: the path text on a button that
// leaves the page backwards.
static VOID BuildBackRow(GUI_NODE *List, PAGE_INFO *Page) {
  GUI_NODE *Row = GuiNodeNew(NODE_TYPE_GROUP, NODE_ID_BACK_ROW, ITEM_SOURCE_LAYOUT, ITEM_KIND_CONTROL_ROW, NULL);
  GUI_NODE *Icon = GuiNodeNew(NODE_TYPE_IMAGE, NODE_ID_BACK_ICON, ITEM_SOURCE_ENGINE, 0, NULL);
  BACK_BUTTON_DATA *Data = (BACK_BUTTON_DATA *)DxeAllocateZeroPool(sizeof(BACK_BUTTON_DATA));
  GUI_NODE *Button = Data != NULL ? GuiNodeNew(NODE_TYPE_BUTTON, NODE_ID_BACK_BUTTON, ITEM_SOURCE_LAYOUT,
                                            ITEM_KIND_BACK_BUTTON, Data)
                                  : NULL;
  if (Row == NULL || Icon == NULL || Button == NULL) {
    FreePageNodeTree(Row);
    FreePageNodeTree(Icon);
    // Without a button the data belongs to no node and is freed directly; once a button holds it,
    // it is left to the freeing of the button's tree.
    if (Button == NULL) {
      DxeFreePool(Data);
    }
    FreePageNodeTree(Button);
    return;
  }
  Data->CallbackC = GoBackFromPage;
  Data->Page = Page;
  // The ids are copied beside the page pointer, and GoBackFromPage uses the copied page id, so
  // leaving the page does not read through the pointer.
  Data->PageId = Page->PageId;
  Data->FormId = Page->FormId;
  Data->ParentPageId = Page->ParentPageId;
  Button->Style = DISPLAY_FORMAT_STRING;
  Button->ValueKind = VALUE_KIND_STRING;
  Button->Active = 1;
  GuiNodeAppendChild(Row, Icon);
  GuiNodeAppendChild(Row, Button);
  GuiNodeAppendChild(List, Row);
}

// The rows of the page's controls under List; list templates are
// replicated.
static VOID BuildPageRows(GUI_NODE *List, UINT16 PageId, PAGE_INFO *Page) {
  UINT32 Saved = CurrentPageIndex;
  // The engine's page index is switched to the page being built, which need not be the one on
  // screen, and put back at the end. A way out of the loop therefore has to be a break and not a
  // return.
  CurrentPageIndex = PageId;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    UINT8 *Record = NULL;
    if (GetConditionTestValue(Control, &Record) == LIST_TEMPLATE_TEST_VALUE) {
      // The last row is looked up afresh for each template, as ordinary rows may have been
      // appended since the one before; it is NULL while the list is still empty.
      GUI_NODE *Last = List->FirstChild;
      while (Last != NULL && Last->NextSibling != NULL) {
        Last = Last->NextSibling;
      }
      ExpandListControl(List, &Last, Control, Record, LIST_EXPAND_APPEND);
      continue;
    }
    GUI_NODE *Row = BuildFormRow(List, Control, Page->FormId);
    if (Row == NULL) {
      break;  // memory ran out: the page ends where it stands
    }
    if (ShowsNothing(Control)) {
      // Rows and controls stay in step; a check or a rule shows nothing.
      for (GUI_NODE *Node = Row; Node != NULL; Node = GuiNodeNext(Node, Row, FALSE)) {
        // The widget factory makes nothing for this type, so the nodes take up a place in the list
        // without getting widgets.
        Node->NodeType = NODE_TYPE_NONE;
      }
    }
  }
  CurrentPageIndex = Saved;
}

// The slot lines are the page's once appended; the array goes back.
static VOID AppendPcieLines(GUI_NODE *List) {
  GUI_NODE **Lines = PcieSlotInfoBuild(mPageProperties);
  for (UINTN Slot = 0; Lines != NULL && Slot < PCIE_SLOT_COUNT; Slot++) {
    GuiNodeAppendChild(List, Lines[Slot]);
    // The list owns the line now. Clearing the slot keeps PcieSlotFreeLines from freeing a node
    // that is part of the page.
    Lines[Slot] = NULL;
  }
  PcieSlotFreeLines(Lines);
}

// Makes the three frame nodes first, so that a shortage of memory leaves the container untouched.
// After that the page is linked in even if some of its rows cannot be built.
static VOID BuildPage(GUI_NODE *Container, UINT16 PageId, PAGE_INFO *Page) {
  GUI_NODE *Node = GuiNodeNew(NODE_TYPE_PAGE, NODE_ID_PAGE, ITEM_SOURCE_ENGINE, ITEM_KIND_PAGE, Page);
  GUI_NODE *Background = GuiNodeNew(NODE_TYPE_IMAGE, NODE_ID_PAGE_BACKGROUND, ITEM_SOURCE_LAYOUT, 0, NULL);
  GUI_NODE *List = GuiNodeNew(NODE_TYPE_VERTICAL_LIST, NODE_ID_PAGE_LIST, ITEM_SOURCE_ENGINE, ITEM_KIND_ROW_LIST, Page);
  if (Node == NULL || Background == NULL || List == NULL) {
    FreePageNodeTree(Node);
    FreePageNodeTree(Background);
    FreePageNodeTree(List);
    return;
  }
  // FindFormPageNode compares this id; a node without it would not be found and the page would be
  // built a second time.
  Node->Item->PageId = PageId;
  Node->Item->FormId = Page->FormId;
  List->OwnId = PAGE_LIST_OWN_ID;
  List->Item->PageId = PageId;
  List->Item->FormId = Page->FormId;
  GuiNodeAppendChild(Container, Node);
  GuiNodeAppendChild(Node, Background);
  GuiNodeAppendChild(Node, List);
  // A page gets a back row only when it lies below another form page: a parent of 0 or the menu
  // page makes it a top page. The row comes first in the list, ahead of the controls.
  if (Page->ParentPageId != 0 && Page->ParentPageId != MenuPageId) {
    BuildBackRow(List, Page);
  }
  BuildPageRows(List, PageId, Page);
  if (Page->FormId == FORM_PCIE_SLOTS) {
    AppendPcieLines(List);
  }
  // Stands at the end because the table is applied to the nodes that exist by then, and the
  // picture labels have their final ids only now.
  ApplyWidgetProperties(Node, mPageProperties);
}

// Replaces the rows of an existing page while keeping its page, background and list nodes.
// Pointers to the old row nodes are stale afterwards; pointers to the page node stay good.
VOID RebuildFormPageRows(GUI_NODE *PageNode) {
  GUI_NODE *List = GetPageListNode(PageNode);
  PAGE_INFO *Page = PageOfNode(PageNode);
  if (List == NULL || Page == NULL) {
    return;
  }
  // The widgets go first, while the nodes they were made for still exist; the rows are freed after
  // that.
  GuiNodeDestroyWidgets(PageNode);
  // Takes the first child each time instead of following NextSibling, which could not be read any
  // more once the row is freed.
  while (List->FirstChild != NULL) {
    GUI_NODE *Row = List->FirstChild;
    GuiNodeRemoveChild(List, Row);
    FreePageNodeTree(Row);
  }
  if (Page->ParentPageId != 0 && Page->ParentPageId != MenuPageId) {
    BuildBackRow(List, Page);
  }
  BuildPageRows(List, PageNode->Item->PageId, Page);
  if (Page->FormId == FORM_PCIE_SLOTS) {
    AppendPcieLines(List);
  }
  ApplyWidgetProperties(PageNode, mPageProperties);
  if (PageNode == CurrentFormPage) {
    // The page on screen is made again at once (another one when entered),
    // with the focus back on the row that had it when it is still there.
    PageNode->DirtyLevel = GUI_DIRTY_REBUILD;
    GuiNodeApplyDirty(PageNode);
    FocusPageRow(PageNode, TRUE);
  }
}

VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId) {
  GUI_NODE *Container = FormContainer();
  if (Container == NULL) {
    return;
  }
  // EndPageId itself is not built: PageNodeForVisit passes PageId and PageId + 1 to get a single
  // page.
  for (UINT32 PageId = FirstPageId; PageId < EndPageId; PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsLivePage(Page) || IsHiddenBootFlowPage(Page) || Page->FormId == FORM_NEVER_SHOWN) {
      continue;
    }
    // The menu page is only noted. Pages built before this happens still compare with the old
    // MenuPageId, so within a range the menu should come ahead of its children if they are to have
    // no back row.
    if (Page->FormId == FORM_MENU) {
      MenuPageId = (UINT16)PageId;
      continue;
    }
    // Keeps the function repeatable: pages that already have a node are left alone, so ranges may
    // overlap.
    if (FindFormPageNode((UINT16)PageId) != NULL) {
      continue;
    }
    BuildPage(Container, (UINT16)PageId, Page);
  }
}

// Unlinks a page node and frees it with its widgets; the pages shown are
// told when it was one of them.
static VOID DropPageNode(GUI_NODE *Node) {
  GUI_NODE *Container = FormContainer();
  // These pointers and the focus item are compared and replaced while the node is still whole; the
  // transitions and the help field would otherwise reach freed memory through them.
  if (Node == CurrentFormPage) {
    CurrentFormPage = NULL;
  }
  if (Node == PreviousFormPage) {
    PreviousFormPage = NULL;
  }
  if (MainPageFocusItem == Node->Item) {
    MainPageFocusItem = AdvancedModeRoot != NULL ? AdvancedModeRoot->Item : NULL;
  }
  GuiNodeDestroyWidgets(Node);
  GuiNodeRemoveChild(Container, Node);
  FreePageNodeTree(Node);
}

// The node of the page, built when missing; the slot page is built anew at
// every visit so that its lines are current (the old node is freed, not
// kept hidden).
static GUI_NODE *PageNodeForVisit(UINT16 PageId) {
  GUI_NODE *Node = FindFormPageNode(PageId);
  // The search skips excluded nodes, so the node dropped here is not one that mExcluded still
  // points at.
  if (Node != NULL && Node->Item->FormId == FORM_PCIE_SLOTS) {
    DropPageNode(Node);
    Node = NULL;
  }
  if (Node == NULL) {
    BuildFormPages(PageId, (UINT16)(PageId + 1));
    Node = FindFormPageNode(PageId);
  }
  return Node;
}

// Hides the widgets of all children of the container, retired pages included, and leaves the nodes
// in place. ShowFormPageNode makes the chosen page visible again.
VOID HideAllFormPages(VOID) {
  GUI_NODE *Container = FormContainer();
  for (GUI_NODE *Node = Container != NULL ? Container->FirstChild : NULL; Node != NULL; Node = Node->NextSibling) {
    if (GuiNodeWidget(Node) != NULL) {
      GuiNodeWidget(Node)->SetVisible(FALSE);
    }
  }
}

static CPageContainer *PageContainerOf(GUI_NODE *Node) {
  // The type check makes the cast valid, since the widget factory creates a CPageContainer for
  // exactly this type. The result is also NULL for a page that has no control yet.
  return Node != NULL && Node->NodeType == NODE_TYPE_PAGE ? (CPageContainer *)GuiNodeControl(Node) : NULL;
}

// Ends a running transition on both pages before another page is chosen; EnterFormPage calls it
// first because the visit may free one of the two nodes.
VOID FinishPageTransitions(VOID) {
  GUI_NODE *Pages[] = {PreviousFormPage, CurrentFormPage};
  for (GUI_NODE *Node : Pages) {
    CPageContainer *Container = PageContainerOf(Node);
    if (Container != NULL) {
      Container->OnTransitionEnd();
    }
  }
}

VOID RunPageTransition(VOID) {
  CPageContainer *Leaving = PageContainerOf(PreviousFormPage);
  if (Leaving != NULL) {
    // A transition still running on this page is ended before the fade mode is set and a new one
    // started.
    Leaving->OnTransitionEnd();
    Leaving->FadeMode = 1;
    Leaving->StartTransition();
  }
  CPageContainer *Coming = PageContainerOf(CurrentFormPage);
  if (Coming != NULL) {
    Coming->StartTransition();
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (App->AnimationRequest) {
    // Cleared before the clients are told, so that a request raised during the notification is not
    // wiped out.
    App->AnimationRequest = 0;
    App->NotifyClients(NOTIFY_ANIMATION);
  }
}

// The board's animation switch: page transitions run while Setup byte 647
// is 0 (off without the board's variable access).
static BOOLEAN PageTransitionsOn(VOID) { return IsSetupByte647Clear(); }

// Focus after a page opened: the remembered row when the page's lists were
// rebuilt, else the first focusable widget.
static VOID FocusOpenedPage(GUI_NODE *Node) {
  // The flag is read and cleared in one place, so a rebuild affects the focus of the next page
  // opened and no later one.
  BOOLEAN Rebuilt = ListsChangedFlag != 0;
  ListsChangedFlag = 0;
  FocusPageRow(Node, Rebuilt);
}

static VOID FocusPageRow(GUI_NODE *Node, BOOLEAN Remember) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  CWidget *Widget = GuiNodeWidget(Node);
  if (Remember) {
    // A row that is gone or has nothing to focus gives NULL here, and the code falls through to
    // the first focusable widget.
    CWidget *Remembered = FindRememberedRow(Node);
    if (Remembered != NULL) {
      // The focused row is the one the list scrolls into view.
      App->SetKeyFocus(Remembered);
      // The updates caused by the focus change run before the reveal notice is sent, so the list
      // scrolls with the new layout.
      CUpdateList::GetInstance()->RunPending();
      Remembered->BubbleNotify(NOTICE_REVEAL);
      return;
    }
  }
  CWidget *First = Widget != NULL ? CWidget::FindFocusableForward(Widget->GetFirstChild()) : NULL;
  if (First != NULL) {
    App->SetKeyFocus(First);
  }
}

// Steps 5 to 7 of opening a page: the engine's page, the widgets, the page
// in front, the focus.
static VOID ShowFormPageNode(GUI_NODE *Node, UINT16 PageId) {
  // Shared last part of EnterFormPage and OpenTabPage. Both have hidden the other pages and ended
  // their transitions by now, and the node passed in must not be NULL.
  MainPageFocusItem = Node->Item;
  GuiCurrentPageId = PageId;
  // Set before the list controls are refreshed, so that the engine works on the page being opened
  // and not on the one being left.
  CurrentPageIndex = PageId;
  GuiNodeMarkDirty(Node);
  RefreshListControls(Node, TablePage(PageId));
  // A page without widgets, on its first visit for instance, is created and then refreshed twice,
  // first to bind it and then in full; a page shown before goes straight to the dirty pass below.
  if (Node->Control == NULL) {
    GuiNodeCreateWidgets(Node);
    GuiNodeRefreshTree(Node, GUI_REFRESH_BIND);
    GuiNodeRefreshTree(Node, GUI_REFRESH_ALL);
  }
  // Starts at the Advanced Mode root and not at the page, so pending changes elsewhere on the
  // screen appear together with it.
  GuiNodeApplyDirty(AdvancedModeRoot);
  if (Node != CurrentFormPage) {
    PreviousFormPage = CurrentFormPage;
  }
  CurrentFormPage = Node;
  CWidget *Widget = GuiNodeWidget(Node);
  if (Widget != NULL) {
    Widget->SetVisible(TRUE);
    Widget->BringToFront();
  }
  LastFormIdShown = Node->Item->FormId;
  StartHardwareMonitorTimer();
  // Comes last: the focus needs the page's widgets to exist and to be visible.
  FocusOpenedPage(Node);
}

VOID EnterFormPage(UINT16 PageId) {
  FinishPageTransitions();
  GUI_NODE *Node = PageNodeForVisit(PageId);
  // A page that cannot be had is given up before the other pages are hidden and before the
  // favorites depth or the tab's page change.
  if (Node == NULL) {
    return;
  }
  if (FavoritesContext) {
    // Depth counts the steps below the favorites page. Opening a page from there makes it 1 and a
    // submenu in that page 2; each step back takes one off, but never below 0.
    if (PageBackFlag == 0) {
      FavoritesDepth++;
    } else if (PageBackFlag == 1 && FavoritesDepth > 0) {
      FavoritesDepth--;
    }
    PageBackFlag = 0;
  }
  HideAllFormPages();
  // In EnterFormPage alone: a page reached through a submenu becomes the one its tab opens next
  // time, while OpenTabPage starts from that memory.
  RememberTabPage(PageId);
  ShowFormPageNode(Node, PageId);
}

VOID RunTabTransition(UINT16 LastForm) {
  // No transition runs when the tab leads to the form already shown or when the tab was picked by
  // SelectTabByForm.
  if (PageTransitionsOn() && !TabSelecting && LastFormIdShown != LastForm) {
    RunPageTransition();
  }
}

VOID OpenTabPage(GUI_NODE_ITEM *Item, VOID *Value) {
  TAB_RECORD *Tab = Item != NULL ? (TAB_RECORD *)Item->Data : NULL;
  if (Tab == NULL) {
    return;
  }
  // Choosing a tab leaves the favorites, so the back key and the tab memory follow the page's own
  // parents again.
  FavoritesContext = 0;
  HideAllFormPages();
  FinishPageTransitions();
  UINT16 LastForm = LastFormIdShown;
  GUI_NODE *Node = PageNodeForVisit(Tab->OpenPageId);
  // The second try is made only when the tab remembered some page other than its own; otherwise it
  // would repeat the same failure.
  if (Node == NULL && Tab->OpenPageId != Tab->PageId) {
    Tab->OpenPageId = Tab->PageId;  // the remembered page is gone
    Node = PageNodeForVisit(Tab->PageId);
  }
  if (Node != NULL) {
    // The id is read from the node, as the fallback above may have changed which page is opened.
    ShowFormPageNode(Node, Node->Item->PageId);
    // Needs LastFormIdShown to be the new form already, so it follows ShowFormPageNode.
    ShowPcieHelpText();
    RunTabTransition(LastForm);
  }
  LastTabItem = Item;
}

// ---- Tabs --------------------------------------------------------------------------------------------

VOID RememberTabPage(UINT16 PageId) {
  // Finds the tab a page belongs to. Within the favorites that is the favorites tab; elsewhere it
  // climbs the parents to the top page. If page 12 has parent 7 and 7 lies under the menu, the
  // form of page 7 names the tab and that tab then opens page 12.
  UINT16 Key = FORM_FAVORITES;
  if (!FavoritesContext) {
    PAGE_INFO *Page = TablePage(PageId);
    // The step limit ends the climb even if parent ids form a circle, because a proper chain
    // cannot be longer than the table.
    for (UINTN Steps = 0; Page != NULL && Steps < TablePageCount(); Steps++) {
      if (Page->ParentPageId == MenuPageId || Page->ParentPageId == 0) {
        break;
      }
      PAGE_INFO *Parent = TablePage(Page->ParentPageId);
      if (Parent == NULL) {
        break;
      }
      Page = Parent;
    }
    if (Page == NULL) {
      return;
    }
    Key = Page->FormId;
  }
  TAB_RECORD *Tab = FindTabRecordByForm(Key);
  if (Tab != NULL) {
    Tab->OpenPageId = PageId;
  }
}

VOID SelectTabByForm(UINT16 FormId) {
  TabSelecting = 1;
  TAB_RECORD *Tab = FindTabRecordByForm(FormId);
  CWidget *Widget = Tab != NULL ? GuiNodeWidget(TabNodeOf(Tab)) : NULL;
  if (Widget != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(Widget);
    // Pending updates run while TabSelecting is still set; cleared any earlier, a page opened by
    // them would get a transition.
    CUpdateList::GetInstance()->RunPending();
  }
  TabSelecting = 0;
}

// ---- History ---------------------------------------------------------------------------------------

static BOOLEAN PageNodeExists(UINT16 PageId) { return FindFormPageNode(PageId) != NULL; }

VOID PushPageHistory(UINT16 PageId, UINT16 Destination) { FormHistoryPush(PageId, Destination); }

// PageNodeExists gives the history a way to ask whether a page still has a node that is not
// excluded.
UINT16 PopPageHistory(UINT16 PageId) { return FormHistoryPop(PageId, PageNodeExists); }

VOID LeavePageBackwards(UINT16 PageId, BOOLEAN FromKey) {
  PAGE_INFO *Page = TablePage(PageId);
  if (Page == NULL) {
    return;
  }
  // Has to be set before EnterFormPage, which reads it to count the favorites depth down instead
  // of up.
  PageBackFlag = 1;
  // At depth 1 the page was opened straight from the favorites, so going back leads there and not
  // to its parent; the flag then brings the depth to 0.
  if (FavoritesContext && FavoritesDepth == 1) {
    PAGE_INFO *Favorites = FindMainPageOfForm(FORM_FAVORITES);
    if (Favorites != NULL) {
      EnterFormPage(Favorites->PageId);
    }
    return;
  }
  // The key does nothing on pages whose parent id is 0 or 1, while the back button always leaves.
  // With an empty history, which pops 0, the parent page is opened.
  if (!FromKey || Page->ParentPageId > 1) {
    UINT16 Back = PopPageHistory(PageId);
    EnterFormPage(Back != 0 ? Back : Page->ParentPageId);
  }
}

VOID GoBackFromPage(GUI_NODE_ITEM *Item, VOID *Value) {
  BACK_BUTTON_DATA *Data = Item != NULL ? (BACK_BUTTON_DATA *)Item->Data : NULL;
  if (Data != NULL) {
    LeavePageBackwards(Data->PageId, FALSE);
  }
}

// ---- Help and the remembered row ------------------------------------------------------------------

static GUI_NODE *HelpField(VOID) {
  return AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_HELP) : NULL;
}

// The help field shows Text (a pool text it takes; NULL for an empty one)
// through its own string, which the binding reads again.
static VOID ShowHelpText(CHAR16 *Text) {
  // The text is passed as an argument to "%s" and not as the format, so a percent sign in a help
  // text is shown as it is.
  SetHiiStringFormatted(EngineHiiHandle, OWN_STRING_ROW_HELP, u"%s", Text != NULL ? Text : u"");
  DxeFreePool(Text);
  GUI_NODE *Field = HelpField();
  if (Field != NULL) {
    Field->Style = DISPLAY_FORMAT_STRING;
    // The field keeps its string token while the contents behind it change, so it has to be marked
    // by hand for the new text to be read.
    GuiNodeRaiseDirty(Field, GUI_DIRTY_TEXT);
    GuiNodeApplyDirty(Field);
  }
}

BOOLEAN ShowPcieHelpText(VOID) {
  // Tells its callers whether it has filled the help field. It does so only while the slot form is
  // the one shown last and a node of that form exists.
  if (LastFormIdShown != FORM_PCIE_SLOTS || FindFormPageNodeByForm(FORM_PCIE_SLOTS) == NULL) {
    return FALSE;
  }
  ShowHelpText(GetHiiString(EngineHiiHandle, OWN_STRING_PCIE_ADVICE, NULL));
  return TRUE;
}

// With Make a missing entry is added with ordinal and key 0 for the caller to fill. The pointer is
// good until the next entry is added, since Reserve may move the array.
static REMEMBERED_ROW *RememberedOf(UINT16 PageId, BOOLEAN Make) {
  for (UINTN Index = 0; Index < mRememberedCount; Index++) {
    if (mRemembered[Index].PageId == PageId) {
      return &mRemembered[Index];
    }
  }
  if (!Make || !Reserve((VOID **)&mRemembered, mRememberedCount, &mRememberedCapacity, sizeof(REMEMBERED_ROW))) {
    return NULL;
  }
  mRemembered[mRememberedCount] = {PageId, 0, 0};
  return &mRemembered[mRememberedCount++];
}

VOID ShowRowHelp(GUI_NODE_ITEM *Item, VOID *Leaving) {
  // An item without a control behind it brings up at most the slot advice; on other pages the help
  // field stays as it was.
  if (Item == NULL || Item->Source == ITEM_SOURCE_LAYOUT) {
    ShowPcieHelpText();
    return;
  }
  UINT32 Flag = 0;
  // The argument is read as a 32-bit flag, and no argument counts as 0, which means the row is
  // being entered.
  if (Leaving != NULL) {
    CopyMem(&Flag, Leaving, sizeof(Flag));
  }
  // On leaving a row the field goes back to the slot advice on the slot page and is emptied
  // elsewhere. The remembered row is kept.
  if (Flag != 0) {
    if (!ShowPcieHelpText()) {
      ShowHelpText(NULL);
    }
    return;
  }
  CONTROL_INFO *Control = (CONTROL_INFO *)Item->Data;
  if (Control == NULL) {
    return;
  }
  if (GuiNodeHasItem(CurrentFormPage)) {
    REMEMBERED_ROW *Row = RememberedOf(CurrentFormPage->Item->PageId, TRUE);
    if (Row != NULL) {
      // Kept for each page, so that RebuildFormPageRows and FocusOpenedPage can put the focus back
      // on the same control.
      Row->Ordinal = Control->Ordinal;
      Row->ExtensionKey = Control->ExtensionKey;
    }
  }
  // Token 0xFFFF stands for a control without help; it gives NULL and thereby an empty field.
  CHAR16 *Help = Control->HelpToken == 0xFFFF ? NULL : GetHiiString(Control->HiiHandle, Control->HelpToken, NULL);
  ShowHelpText(Help);
}

CWidget *FindRememberedRow(GUI_NODE *PageNode) {
  GUI_NODE *List = GetPageListNode(PageNode);
  REMEMBERED_ROW *Remembered = GuiNodeHasItem(PageNode) ? RememberedOf(PageNode->Item->PageId, FALSE) : NULL;
  if (List == NULL || Remembered == NULL) {
    return NULL;
  }
  for (GUI_NODE *Row = List->FirstChild; Row != NULL; Row = Row->NextSibling) {
    // The back row and the other layout rows are passed over, since their item data is no
    // CONTROL_INFO and must not be read as one.
    if (Row->Id == NODE_ID_BACK_ROW || !GuiNodeHasItem(Row) || Row->Item->Source != ITEM_SOURCE_ENGINE) {
      continue;
    }
    CONTROL_INFO *Control = (CONTROL_INFO *)Row->Item->Data;
    // Both parts must agree: rows that share an ordinal are told apart by their extension key.
    if (Control != NULL && Control->Ordinal == Remembered->Ordinal &&
        Control->ExtensionKey == Remembered->ExtensionKey) {
      CWidget *Widget = GuiNodeWidget(Row);
      // The search ends at the matching row even if that has no widget or nothing to focus; NULL
      // sends FocusPageRow to the page's first focusable widget.
      return Widget != NULL ? CWidget::FindFocusableForward(Widget->GetFirstChild()) : NULL;
    }
  }
  return NULL;
}

// ---- Retired pages ----------------------------------------------------------------------------------

VOID ExcludeFormPageNode(UINT16 PageId, UINT16 FormId, EFI_HII_HANDLE HiiHandle) {
  GUI_NODE *Node = FindFormPageNode(PageId);
  // The form id is checked as well, so that a page id already taken over by another form does not
  // retire the wrong node. Without memory for the entry the node stays in use and visible.
  if (Node == NULL || Node->Item->FormId != FormId ||
      !Reserve((VOID **)&mExcluded, mExcludedCount, &mExcludedCapacity, sizeof(GUI_NODE *))) {
    return;
  }
  mExcluded[mExcludedCount++] = Node;
  if (GuiNodeWidget(Node) != NULL) {
    GuiNodeWidget(Node)->SetVisible(FALSE);
  }
}

VOID FreeFormPagesState(VOID) {
  // Frees the arrays but not the page nodes that mExcluded points at.
  FreePoolAndNull(&mExcluded);
  // Count and capacity go back to 0 together with the array; with an old capacity Reserve would
  // report room in an array that is gone.
  mExcludedCount = mExcludedCapacity = 0;
  FreePoolAndNull(&mRemembered);
  mRememberedCount = mRememberedCapacity = 0;
  MenuPageId = 0;
  LastFormIdShown = 0;
  LastTabItem = NULL;
  TabSelecting = 0;
  FormHistoryClear();
}
