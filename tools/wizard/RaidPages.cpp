// The RAID tab of the wizard window: its pages and its three dialogs
// (confirmation, result, volume information), rebuilt each time they open,
// over the commands of RaidCommands.cpp.
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ListBox.h"
#include "guid/BoardVariables.h"
#include "resources/strings/SetupStrings.h"
#include "tools/wizard/RaidWizard.h"
#include "tools/wizard/WizardWindow.h"

// Shows the steps of the RAID wizard and its dialogs, and turns their buttons into driver
// commands. RaidWizardButton stores choices in RaidWizard or moves on with RaidWizardShowPage,
// which hides the other pages and grays what the usable disks do not allow. The last Next leads
// through two confirmations to RaidCreateVolume and then to a result and a restart. Dialogs are
// built from row tables, get lists of disks or volumes attached, and run a modal loop that
// DialogEnd stops. The storage page must list its disks before disks are counted, since the
// listing records their interfaces.
static VOID RaidConfirmYes(GUI_NODE_ITEM *Item, VOID *Value);
static VOID RaidConfirmCancel(GUI_NODE_ITEM *Item, VOID *Value);
static VOID RaidResultOk(GUI_NODE_ITEM *Item, VOID *Value);
static VOID RaidVolumeButton(GUI_NODE_ITEM *Item, VOID *Value);
static VOID RaidVolumeInfoOk(GUI_NODE_ITEM *Item, VOID *Value);

#define ITEM_KIND_RAID_TEXT 0x10030  // a button or text showing its own string

// ---- Lists of rows under a node ------------------------------------------------------------------

// A list container made under a parent, with rows from a template; each
// template instance is a block of its own.
#define RAID_LIST_ROWS RAID_DISK_COUNT
struct RAID_LIST {
  GUI_NODE *Parent;
  GUI_NODE *List;  // the list container's block (one node)
  // Blocks owned by the list and freed by ListFree; only the first RowCount entries are valid.
  GUI_NODE *Rows[RAID_LIST_ROWS];
  UINTN RowCount;
  // Kept once for the whole list, so the rows of one list must come from the same template.
  UINTN RowSize;  // nodes per row block
};

#define RAID_LIST_OWN 0xDA00
#define RAID_ROW_OWN 0xDA10
#define RAID_LIST_ID 0xDA00
// Rows built from the same template carry the same ids, so one run of properties styles them
// alike, and an id does not tell one row from another.
#define RAID_ROW_ID 0xDA01
#define RAID_ROW_ICON_ID 0xDA02
#define RAID_ROW_TEXT_ID 0xDA03
#define RAID_VOLUME_BUTTON_ID 0xDA04

// The rows of the tables below (GuiNode.h's, under a shorter name).
#define PROPERTY(Id, Property, Value) WIDGET_PROPERTY(Id, Property, Value)

// A disk row: the row, its icon and its text (string 496 + i or 508 + i).
static const LAYOUT_TABLE_ROW kDiskRowRows[] = {
    {NULL, 0, 0, NODE_TYPE_HORIZONTAL_LIST, 0, RAID_ROW_OWN, RAID_ROW_ID},
    {NULL, 0, 0, NODE_TYPE_IMAGE, RAID_ROW_OWN, RAID_ROW_OWN + 1, RAID_ROW_ICON_ID},
    {NULL, 0, 105, NODE_TYPE_TEXT, RAID_ROW_OWN, RAID_ROW_OWN + 2, RAID_ROW_TEXT_ID},
};
// A volume button of the volume information (string 502 + v).
static const LAYOUT_TABLE_ROW kVolumeButtonRows[] = {
    {RaidVolumeButton, 0, 105, NODE_TYPE_BUTTON, 0, RAID_ROW_OWN, RAID_VOLUME_BUTTON_ID},
};
static const LAYOUT_TABLE_ROW kListRows[] = {
    {NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, 0, RAID_LIST_OWN, RAID_LIST_ID},
};
// Each id has a run of rows closed by property 0, and a zeroed row ends the table. It is not
// const: ListNew puts the container's place and size into 301 to 304 before each build.
static WIDGET_PROPERTY_ROW mListProperties[] = {
    PROPERTY(RAID_LIST_ID, 301, 40), PROPERTY(RAID_LIST_ID, 302, 150), PROPERTY(RAID_LIST_ID, 303, 720),
    PROPERTY(RAID_LIST_ID, 304, 300), PROPERTY(RAID_LIST_ID, 0, 0),
    PROPERTY(RAID_ROW_ID, 303, 700), PROPERTY(RAID_ROW_ID, 304, 48), PROPERTY(RAID_ROW_ID, 0, 0),
    PROPERTY(RAID_ROW_ICON_ID, 303, 36), PROPERTY(RAID_ROW_ICON_ID, 304, 36),
    PROPERTY(RAID_ROW_ICON_ID, 306, 0xFFF2B700), PROPERTY(RAID_ROW_ICON_ID, 0, 0),
    PROPERTY(RAID_ROW_TEXT_ID, 303, 640), PROPERTY(RAID_ROW_TEXT_ID, 304, 44),
    PROPERTY(RAID_ROW_TEXT_ID, 305, 0xFFD0D4DA), PROPERTY(RAID_ROW_TEXT_ID, 310, 13), PROPERTY(RAID_ROW_TEXT_ID, 0, 0),
    PROPERTY(RAID_VOLUME_BUTTON_ID, 303, 160), PROPERTY(RAID_VOLUME_BUTTON_ID, 304, 32),
    PROPERTY(RAID_VOLUME_BUTTON_ID, 305, 0xFFFFFFFF), PROPERTY(RAID_VOLUME_BUTTON_ID, 306, 0xFF3A4049),
    PROPERTY(RAID_VOLUME_BUTTON_ID, 336, 0xFFB07E00), PROPERTY(RAID_VOLUME_BUTTON_ID, 337, 0xFFB07E00),
    PROPERTY(RAID_VOLUME_BUTTON_ID, 310, 14), PROPERTY(RAID_VOLUME_BUTTON_ID, 0, 0),
    {0, 0, {0}},
};

// Frees the list's nodes; its widgets first while they exist (not after
// the session's root control took them).
static VOID ListFree(RAID_LIST *List, BOOLEAN WidgetsAlive) {
  // Does nothing harmful on a zeroed list: there is no container to take down and RowCount is 0.
  if (List->List != NULL) {
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(List->List);
    }
    // The container leaves its parent before it is freed, or the parent would keep a link to a
    // freed node. The parent must therefore still exist here.
    if (List->Parent != NULL) {
      GuiNodeRemoveChild(List->Parent, List->List);
    }
  }
  for (UINTN Index = 0; Index < List->RowCount; Index++) {
    GuiNodeFreeBlock(List->Rows[Index], List->RowSize);
  }
  if (List->List != NULL) {
    GuiNodeFreeBlock(List->List, 1);
  }
  *List = {};
}

static VOID SetListProperty(UINT32 Property, INT32 Value) {
  // The value goes into a zeroed buffer of 16 bytes, so the bytes after the INT32 are 0.
  UINT8 Bytes[16] = {};
  CopyMem(Bytes, &Value, sizeof(Value));
  SetWidgetPropertyValue(mListProperties, RAID_LIST_ID, Property, Bytes);
}

// A new, empty list container under Parent, at (X, Y) with that size.
static BOOLEAN ListNew(RAID_LIST *List, GUI_NODE *Parent, INT32 X, INT32 Y, INT32 Width, INT32 Height) {
  // The old list goes first, so calling this again on the same list replaces its contents.
  ListFree(List, TRUE);
  // Place and size must be in the table before the build, which is given that table.
  SetListProperty(301, X);
  SetListProperty(302, Y);
  SetListProperty(303, Width);
  SetListProperty(304, Height);
  GUI_NODE *Block = NULL;
  // On failure the list stays zeroed, and ListAdd then refuses rows for it.
  if (Parent == NULL || GuiNodeBuildTree(kListRows, ARRAY_SIZE(kListRows), mListProperties, &Block) == NULL) {
    return FALSE;
  }
  List->Parent = Parent;
  List->List = Block;
  GuiNodeAppendChild(Parent, Block);
  return TRUE;
}

// Appends a row of a template; its text node (or the button) shows
// StringId.  The row's node, or NULL.
static GUI_NODE *ListAdd(RAID_LIST *List, const LAYOUT_TABLE_ROW *Rows, UINTN Count, EFI_STRING_ID StringId) {
  GUI_NODE *Block = NULL;
  // A list holds at most RAID_LIST_ROWS rows; a further one is refused before its nodes are built.
  if (List->List == NULL || List->RowCount >= RAID_LIST_ROWS ||
      GuiNodeBuildTree(Rows, Count, mListProperties, &Block) == NULL) {
    return NULL;
  }
  // The node that shows the string must be the last row of its template: Block[2] for a disk row,
  // Block[0] for a volume button.
  GUI_NODE *Shows = &Block[Count - 1];
  if (GuiNodeHasItem(Shows)) {
    Shows->Item->ItemKind = ITEM_KIND_RAID_TEXT;
    ((LAYOUT_ITEM_DATA *)Shows->Item->Data)->StringId = StringId;
  }
  List->Rows[List->RowCount++] = Block;
  List->RowSize = Count;
  GuiNodeAppendChild(List->List, Block);
  return Block;
}

// Own string Target set to Text (none: empty), which is freed.
static VOID SetOwnText(EFI_STRING_ID Target, CHAR16 *Text) {
  // The text is passed as an argument of %s, so a percent sign in a driver's string is not read as
  // a format.
  SetHiiStringFormatted(EngineHiiHandle, Target, u"%s", Text != NULL ? Text : u"");
  DxeFreePool(Text);
}

// A command's text (none when it makes none).
static CHAR16 *CommandText(UINT8 Command, UINT8 Index) {
  CHAR16 *Text = NULL;
  // Text is NULL when the driver cannot be reached as well as when no text was made; SetOwnText
  // shows both as empty.
  RaidDriverCommand(Command, NULL, Index, &Text);
  return Text;
}

// A disk row showing the disk's text in own string StringId.
static VOID ListAddDisk(RAID_LIST *List, EFI_STRING_ID StringId, const CHAR16 *Text) {
  // Unlike SetOwnText, this leaves Text to the caller to free.
  SetHiiStringFormatted(EngineHiiHandle, StringId, u"%s", Text);
  ListAdd(List, kDiskRowRows, ARRAY_SIZE(kDiskRowRows), StringId);
}

// A row for each disk of Mask that Command (a disk-text command) gives a
// text for, in own string StringBase + disk, until Limit rows (0: all).
static VOID ListAddDisks(RAID_LIST *List, UINT8 Mask, UINT8 Command, EFI_STRING_ID StringBase, UINTN Limit) {
  // Limit counts rows made, not disks tried: with mask 0x0F, no text for disk 1 and Limit 2, the
  // rows are for disks 0 and 2.
  for (UINT8 Disk = 0; Disk < RAID_DISK_COUNT && (Limit == 0 || List->RowCount < Limit); Disk++) {
    CHAR16 *Text = NULL;
    // TRUE with a NULL text is usual here: it is a disk whose interface does not fit the port
    // mode. Asking for the text also records the interface of the disk.
    if (((Mask >> Disk) & 1) != 0 && RaidDriverCommand(Command, NULL, Disk, &Text) && Text != NULL) {
      ListAddDisk(List, (EFI_STRING_ID)(StringBase + Disk), Text);
    }
    DxeFreePool(Text);
  }
}

// The list's widgets made afresh where its parent has them.
static VOID ListShow(RAID_LIST *List) {
  // A parent without a widget is not on the screen, so there is nothing to refresh yet.
  if (List->List != NULL && GuiNodeWidget(List->Parent) != NULL) {
    List->List->DirtyLevel = GUI_DIRTY_REBUILD;
    GuiNodeApplyDirty(List->List);
  }
}

// ---- Dialogs ------------------------------------------------------------------------------------------

struct RAID_DIALOG {
  GUI_NODE *Root;
  GUI_NODE *Block;
  UINTN Count;
  // The lists hang under Root but own their nodes apart from Block, so DialogFree takes them down
  // before the tree.
  RAID_LIST Disks;
  RAID_LIST Volumes;
};
static RAID_DIALOG mConfirmDialog;
static RAID_DIALOG mResultDialog;
static RAID_DIALOG mVolumeDialog;

#define DIALOG_OWN 0xDB00
#define DIALOG_ID 0xDB00
// The values count up from 0xDB00 to 0xDB0D. The three dialogs share these ids and one property
// table, so moving a node moves it in each dialog that uses it.
enum : UINT32 {
  DIALOG_ROOT = DIALOG_ID, DIALOG_BACKDROP, DIALOG_BAND, DIALOG_TITLE, DIALOG_TEXT, DIALOG_SEPARATOR,
  DIALOG_DISKS_LABEL, DIALOG_CONGRATULATIONS, DIALOG_VOLUME_TEXT, DIALOG_YES, DIALOG_CANCEL, DIALOG_MARK,
  DIALOG_VOLUME_LIST, DIALOG_HINT,
};
// The root gets parent 0, and the other nodes hang directly under it. Only a row with a string
// gets the text style 105.
#define DIALOG_ROW(Callback, String, Type, Id) \
  {Callback, String, (UINT32)((String) != 0 ? 105 : 0), Type, (Id) == DIALOG_ROOT ? 0u : DIALOG_OWN, Id, Id}

// STR_RAID_CONFIRM_TEXT is overwritten by RaidConfirm before the dialog runs, so this one table
// serves both questions.
static const LAYOUT_TABLE_ROW kConfirmRows[] = {
    DIALOG_ROW(NULL, 0, NODE_TYPE_SLIDING_WINDOW, DIALOG_ROOT),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BACKDROP),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BAND),
    DIALOG_ROW(NULL, STR_RAID_TITLE, NODE_TYPE_TEXT, DIALOG_TITLE),
    DIALOG_ROW(NULL, STR_RAID_CONFIRM_TEXT, NODE_TYPE_TEXT, DIALOG_TEXT),
    DIALOG_ROW(NULL, 0, NODE_TYPE_SEPARATOR, DIALOG_SEPARATOR),
    DIALOG_ROW(NULL, STR_RAID_USED_DISKS, NODE_TYPE_TEXT, DIALOG_DISKS_LABEL),
    DIALOG_ROW(RaidConfirmYes, STR_YES, NODE_TYPE_BUTTON, DIALOG_YES),
    DIALOG_ROW(RaidConfirmCancel, STR_CANCEL, NODE_TYPE_BUTTON, DIALOG_CANCEL),
};
static const LAYOUT_TABLE_ROW kResultRows[] = {
    DIALOG_ROW(NULL, 0, NODE_TYPE_SLIDING_WINDOW, DIALOG_ROOT),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BACKDROP),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BAND),
    DIALOG_ROW(NULL, STR_RAID_TITLE, NODE_TYPE_TEXT, DIALOG_TITLE),
    DIALOG_ROW(NULL, STR_RAID_CONGRATULATIONS, NODE_TYPE_TEXT, DIALOG_CONGRATULATIONS),
    DIALOG_ROW(NULL, STR_RAID_VOLUME_TEXT, NODE_TYPE_TEXT, DIALOG_VOLUME_TEXT),
    DIALOG_ROW(NULL, 0, NODE_TYPE_SEPARATOR, DIALOG_SEPARATOR),
    DIALOG_ROW(NULL, STR_RAID_USED_DISKS, NODE_TYPE_TEXT, DIALOG_DISKS_LABEL),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_MARK),
    DIALOG_ROW(RaidResultOk, STR_YES, NODE_TYPE_BUTTON, DIALOG_YES),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_HINT),
};
// The volume buttons are not in the table: RaidVolumeInfoOpen adds a list of them at 140, 230, the
// same corner as the DIALOG_VOLUME_LIST image.
static const LAYOUT_TABLE_ROW kVolumeRows[] = {
    DIALOG_ROW(NULL, 0, NODE_TYPE_SLIDING_WINDOW, DIALOG_ROOT),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BACKDROP),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_BAND),
    DIALOG_ROW(NULL, STR_RAID_VOLUME_INFO_TITLE, NODE_TYPE_TEXT, DIALOG_TITLE),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_VOLUME_LIST),
    DIALOG_ROW(NULL, STR_RAID_VOLUME_INFO_HINT, NODE_TYPE_TEXT, DIALOG_TEXT),
    DIALOG_ROW(NULL, STR_RAID_VOLUME_TEXT, NODE_TYPE_TEXT, DIALOG_VOLUME_TEXT),
    DIALOG_ROW(NULL, STR_RAID_USED_DISKS, NODE_TYPE_TEXT, DIALOG_DISKS_LABEL),
    DIALOG_ROW(NULL, 0, NODE_TYPE_SEPARATOR, DIALOG_SEPARATOR),
    DIALOG_ROW(RaidVolumeInfoOk, STR_OK, NODE_TYPE_BUTTON, DIALOG_YES),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_MARK),
    DIALOG_ROW(NULL, 0, NODE_TYPE_IMAGE, DIALOG_HINT),
};

// Place within the parent and size, as the four properties 301 to 304.
#define BOX(Id, X, Y, W, H) PROPERTY(Id, 301, X), PROPERTY(Id, 302, Y), PROPERTY(Id, 303, W), PROPERTY(Id, 304, H)
static WIDGET_PROPERTY_ROW mDialogProperties[] = {
    BOX(DIALOG_ROOT, 0, 0, 1024, 768), PROPERTY(DIALOG_ROOT, 0, 0),
    BOX(DIALOG_BACKDROP, 0, 0, 1024, 768), PROPERTY(DIALOG_BACKDROP, 306, 0xB4000000), PROPERTY(DIALOG_BACKDROP, 0, 0),
    BOX(DIALOG_BAND, 112, 120, 800, 528), PROPERTY(DIALOG_BAND, 306, 0xFF2B2C2D), PROPERTY(DIALOG_BAND, 0, 0),
    BOX(DIALOG_TITLE, 140, 132, 600, 30), PROPERTY(DIALOG_TITLE, 305, 0xFFF2B700), PROPERTY(DIALOG_TITLE, 310, 18),
    PROPERTY(DIALOG_TITLE, 0, 0),
    BOX(DIALOG_TEXT, 140, 170, 744, 110), PROPERTY(DIALOG_TEXT, 305, 0xFFFFFFFF), PROPERTY(DIALOG_TEXT, 310, 13),
    PROPERTY(DIALOG_TEXT, 0, 0),
    BOX(DIALOG_CONGRATULATIONS, 140, 170, 744, 50), PROPERTY(DIALOG_CONGRATULATIONS, 305, 0xFFFFFFFF),
    PROPERTY(DIALOG_CONGRATULATIONS, 310, 16), PROPERTY(DIALOG_CONGRATULATIONS, 0, 0),
    BOX(DIALOG_VOLUME_TEXT, 340, 230, 544, 70), PROPERTY(DIALOG_VOLUME_TEXT, 305, 0xFFD0D4DA),
    PROPERTY(DIALOG_VOLUME_TEXT, 310, 13), PROPERTY(DIALOG_VOLUME_TEXT, 0, 0),
    BOX(DIALOG_SEPARATOR, 140, 300, 744, 1), PROPERTY(DIALOG_SEPARATOR, 306, 0xFF60646A),
    PROPERTY(DIALOG_SEPARATOR, 0, 0),
    BOX(DIALOG_DISKS_LABEL, 140, 308, 600, 24), PROPERTY(DIALOG_DISKS_LABEL, 305, 0xFF8A9099),
    PROPERTY(DIALOG_DISKS_LABEL, 310, 12), PROPERTY(DIALOG_DISKS_LABEL, 0, 0),
    BOX(DIALOG_YES, 620, 596, 120, 36), PROPERTY(DIALOG_YES, 305, 0xFFFFFFFF), PROPERTY(DIALOG_YES, 306, 0xFF3A4049),
    PROPERTY(DIALOG_YES, 336, 0xFFB07E00), PROPERTY(DIALOG_YES, 337, 0xFFB07E00), PROPERTY(DIALOG_YES, 310, 14),
    PROPERTY(DIALOG_YES, 0, 0),
    BOX(DIALOG_CANCEL, 760, 596, 120, 36), PROPERTY(DIALOG_CANCEL, 305, 0xFFFFFFFF),
    PROPERTY(DIALOG_CANCEL, 306, 0xFF3A4049), PROPERTY(DIALOG_CANCEL, 336, 0xFFB07E00),
    PROPERTY(DIALOG_CANCEL, 337, 0xFFB07E00), PROPERTY(DIALOG_CANCEL, 310, 14), PROPERTY(DIALOG_CANCEL, 0, 0),
    BOX(DIALOG_MARK, 140, 226, 180, 4), PROPERTY(DIALOG_MARK, 306, 0xFF5A8F3C), PROPERTY(DIALOG_MARK, 0, 0),
    BOX(DIALOG_VOLUME_LIST, 140, 230, 180, 66), PROPERTY(DIALOG_VOLUME_LIST, 306, 0xFF1B2330),
    PROPERTY(DIALOG_VOLUME_LIST, 0, 0),
    BOX(DIALOG_HINT, 112, 644, 800, 4), PROPERTY(DIALOG_HINT, 306, 0xFFF2B700), PROPERTY(DIALOG_HINT, 0, 0),
    {0, 0, {0}},
};

static VOID DialogFree(RAID_DIALOG *Dialog, BOOLEAN WidgetsAlive) {
  // Lists come first: ListFree detaches them from Root, which must not have been freed yet.
  ListFree(&Dialog->Disks, WidgetsAlive);
  ListFree(&Dialog->Volumes, WidgetsAlive);
  if (Dialog->Root != NULL) {
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(Dialog->Root);
    }
    GuiNodeFreeBlock(Dialog->Block, Dialog->Count);
  }
  *Dialog = {};
}

// The dialog freed and built again from its rows.
static BOOLEAN DialogBuild(RAID_DIALOG *Dialog, const LAYOUT_TABLE_ROW *Rows, UINTN Count) {
  // Frees whatever the last opening left, so a dialog's nodes may stay in memory after it closes
  // until this call or FreeRaidDialogs.
  DialogFree(Dialog, TRUE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(Rows, Count, mDialogProperties, &Block);
  if (Root == NULL) {
    return FALSE;
  }
  // Block[Index] is taken as the node of Rows[Index], so the kinds are set by walking both side by
  // side.
  for (UINTN Index = 0; Index < Count; Index++) {
    if (!GuiNodeHasItem(&Block[Index])) {
      continue;
    }
    // Row 0 must be the root: it becomes the frame and is marked active.
    if (Index == 0) {
      Block[Index].Item->ItemKind = ITEM_KIND_FRAME;
      Block[Index].Active = 1;
    } else if (Rows[Index].StringId != 0 || Rows[Index].NodeType == NODE_TYPE_BUTTON) {
      Block[Index].Item->ItemKind = ITEM_KIND_RAID_TEXT;
    }
  }
  Dialog->Root = Root;
  Dialog->Block = Block;
  Dialog->Count = Count;
  return TRUE;
}

static GUI_NODE *DialogNode(RAID_DIALOG *Dialog, UINT32 Id) {
  // Searches the dialog's own block only, so rows added through a RAID_LIST are not found here.
  for (UINTN Index = 0; Index < Dialog->Count; Index++) {
    if (Dialog->Block[Index].Id == Id) {
      return &Dialog->Block[Index];
    }
  }
  return NULL;
}

// Shows the dialog and runs the modal loop until one of its buttons ends it.
static VOID DialogRun(RAID_DIALOG *Dialog) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  // Without a tree or an application it returns at once, and the caller goes on with the answer it
  // had set beforehand.
  if (Dialog->Root == NULL || App == NULL) {
    return;
  }
  ShowGuiPage(Dialog->Root, NULL);
  ModalDialogActive = 1;
  // Comes back once a button's handler has set LeaveModal through DialogEnd.
  App->RunModalLoop();
}

static VOID DialogEnd(VOID) {
  // Undoes the flag that DialogRun set; LeaveModal then lets the loop return to DialogRun's
  // caller.
  ModalDialogActive = 0;
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL) {
    App->LeaveModal = 1;
  }
}

// Kept apart from the dialogs because its parent is the wizard's storage page.
static RAID_LIST mStorageDisks;

VOID FreeRaidDialogs(VOID) {
  // FALSE leaves the widgets alone and frees nodes only. The wizard's own nodes must still exist,
  // since the storage list is detached from its page.
  DialogFree(&mConfirmDialog, FALSE);
  DialogFree(&mResultDialog, FALSE);
  DialogFree(&mVolumeDialog, FALSE);
  ListFree(&mStorageDisks, FALSE);
}

// ---- Pages -------------------------------------------------------------------------------------------

static const UINT32 kRaidPages[] = {WIZARD_ID_RAID_ENABLE, WIZARD_ID_RAID_PORT,      WIZARD_ID_RAID_STORAGE,
                                    WIZARD_ID_RAID_FUNCTION, WIZARD_ID_RAID_EASY_TYPE, WIZARD_ID_RAID_SPEED_TYPE};

// The control state of a node: 0 normal, 1 grayed, 2 suppressed.
static VOID SetNodeState(UINT32 Id, UINT32 State) {
  // The state goes to the node's item and also to the live control, if there is one, so the two do
  // not differ.
  GUI_NODE *Node = WizardNode(Id);
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (GuiNodeHasItem(Node)) {
    Node->Item->State = (UINT8)State;
  }
  if (Control != NULL) {
    Control->SetState(State);
  }
}

// The storage page's disk list: a row for every present disk that has a
// text in the port mode; the welcome text says what there is.
static VOID RaidStorageDiskList(UINT8 Volumes) {
  // Besides showing the rows, this refreshes RaidWizard.DiskInterface for each disk present, which
  // RaidUsableDiskCount needs.
  GUI_NODE *Page = WizardNode(WIZARD_ID_RAID_STORAGE);
  ListNew(&mStorageDisks, Page, 40, 150, 720, 300);
  UINT8 Present = 0;
  RaidDriverCommand(RAID_COMMAND_DISKS_PRESENT, &Present, 0, NULL);
  ListAddDisks(&mStorageDisks, Present, RAID_COMMAND_DISK_TEXT, STR_RAID_DISK_ROW_0, 0);
  ListShow(&mStorageDisks);
  // Listed disks come first, then existing volumes: with no row and Volumes 0x01 the volumes' text
  // is shown, and with no row and no volume the text without disks.
  EFI_STRING_ID Welcome = mStorageDisks.RowCount != 0 ? STR_RAID_WELCOME_DISKS
                          : (Volumes & RAID_VOLUME_MASK) != 0 ? STR_RAID_WELCOME_VOLUMES
                                                              : STR_RAID_WELCOME_NO_DISKS;
  // The chosen string is copied into STR_RAID_WELCOME_TEXT, and the text node is marked to show
  // its new contents.
  SetOwnText(STR_RAID_WELCOME_TEXT, GetHiiString(EngineHiiHandle, Welcome, NULL));
  GuiNodeRaiseDirty(WizardNode(WIZARD_ID_RAID_WELCOME), GUI_DIRTY_TEXT);
  GuiNodeApplyDirty(Page);
}

UINT8 RaidFirstStep(VOID) {
  // The driver answers only while the controller runs in RAID mode.
  return RaidDriverCommand(RAID_COMMAND_DISKS_PRESENT, NULL, 0, NULL) ? RAID_STEP_PORT : RAID_STEP_ENABLE;
}

VOID RaidWizardShowPage(UINT8 Step) {
  // A step without an entry in kRaidPages changes nothing, not even RaidWizard.Step.
  if (Step >= ARRAY_SIZE(kRaidPages)) {
    return;
  }
  // The pages lie in one window, so they are hidden before the chosen one is shown.
  for (UINT32 Page : kRaidPages) {
    WizardShowNode(WizardNode(Page), FALSE);
  }
  WizardShowNode(WizardNode(kRaidPages[Step]), TRUE);
  RaidWizard.Step = Step;
  switch (Step) {
    case RAID_STEP_STORAGE: {
      UINT8 Volumes = 0;
      RaidDriverCommand(RAID_COMMAND_VOLUMES, &Volumes, 0, NULL);
      // Must come before the count below: the count reads the interfaces that the listing records,
      // and after a change of port mode the rows have to be chosen again.
      RaidStorageDiskList(Volumes);
      // Even the smallest array needs two disks, so Next is grayed with 0 or 1 usable disks.
      SetNodeState(WIZARD_ID_RAID_STORAGE_NEXT, RaidUsableDiskCount() > 1 ? CONTROL_STATE_NORMAL
                                                                          : CONTROL_STATE_GRAYED);
      // With no volume the button is suppressed rather than grayed.
      SetNodeState(WIZARD_ID_RAID_VOLUME_INFO, (Volumes & RAID_VOLUME_MASK) != 0 ? CONTROL_STATE_NORMAL
                                                                               : CONTROL_STATE_SUPPRESSED);
      break;
    }
    case RAID_STEP_EASY_BACKUP:
      // The limit matches the four disks that level 10 takes in kRaidLevels.
      SetNodeState(WIZARD_ID_RAID_LEVEL_10, RaidUsableDiskCount() < 4 ? CONTROL_STATE_GRAYED : CONTROL_STATE_NORMAL);
      break;
    case RAID_STEP_SUPER_SPEED:
      // The limit matches the three disks that level 5 takes in kRaidLevels.
      SetNodeState(WIZARD_ID_RAID_LEVEL_5, RaidUsableDiskCount() < 3 ? CONTROL_STATE_GRAYED : CONTROL_STATE_NORMAL);
      break;
    default:
      break;
  }
  WizardFocusFirst(WizardNode(kRaidPages[Step]));
}

// ---- Confirm and create ---------------------------------------------------------------------------------

static UINT8 mConfirmResult;

static VOID RaidConfirmYes(GUI_NODE_ITEM *Item, VOID *Value) {
  // 0 is the one value that RaidConfirm takes as Yes.
  mConfirmResult = 0;
  DialogEnd();
}

static VOID RaidConfirmCancel(GUI_NODE_ITEM *Item, VOID *Value) {
  mConfirmResult = 1;
  DialogEnd();
}

// The disks the volume will use, as many as the level takes (all for
// level 0).
static VOID RaidConfirmDiskList(RAID_LIST *List) {
  UINT8 Present = 0;
  RaidDriverCommand(RAID_COMMAND_DISKS_PRESENT, &Present, 0, NULL);
  // A limit of 2 for level 1 lists the first two fitting disks, in the same rising order in which
  // RaidPickDisks chooses them.
  ListAddDisks(List, Present, RAID_COMMAND_DISK_TEXT, STR_RAID_DISK_ROW_0, RaidLevelDiskCount(RaidWizard.LevelChoice));
}

// One of the two questions before a creation: TRUE for Yes.
static BOOLEAN RaidConfirm(EFI_STRING_ID Question) {
  // Cancel is set beforehand, so a dialog that ends without a press of Yes, or does not run at
  // all, creates nothing.
  mConfirmResult = 1;
  if (!DialogBuild(&mConfirmDialog, kConfirmRows, ARRAY_SIZE(kConfirmRows))) {
    return FALSE;
  }
  SetOwnText(STR_RAID_CONFIRM_TEXT, GetHiiString(EngineHiiHandle, Question, NULL));
  // If the list cannot be made, the question is still asked, without the disks.
  if (ListNew(&mConfirmDialog.Disks, mConfirmDialog.Root, 140, 336, 744, 250)) {
    RaidConfirmDiskList(&mConfirmDialog.Disks);
  }
  DialogRun(&mConfirmDialog);
  return mConfirmResult == 0;
}

static VOID RaidResultOk(GUI_NODE_ITEM *Item, VOID *Value) {
  DialogEnd();
  UINT8 Answer = 0;
  ShowGuiMessageBoxText(STR_RAID_TITLE, u"This setup is completed\nsystem will be reset", MESSAGE_BOX_OK, &Answer);
}

// The result: the disks the new volume uses and its description.
static VOID RaidResultDialogBuild(UINT8 Volume) {
  // On failure the dialog stays empty and DialogRun returns at once; the restart that follows a
  // creation does not depend on it.
  if (!DialogBuild(&mResultDialog, kResultRows, ARRAY_SIZE(kResultRows))) {
    return;
  }
  UINT8 Disks = 0;
  // The bits come from the new volume itself, not from the choice made before, so the rows show
  // what the driver put into it.
  RaidDriverCommand(RAID_COMMAND_VOLUME_DISKS, &Disks, Volume, NULL);
  if (ListNew(&mResultDialog.Disks, mResultDialog.Root, 140, 336, 744, 250)) {
    ListAddDisks(&mResultDialog.Disks, Disks, RAID_COMMAND_DISK_VIEW_TEXT, STR_RAID_DISK_ROW_0, 0);
  }
  SetOwnText(STR_RAID_VOLUME_TEXT, CommandText(RAID_COMMAND_VOLUME_TEXT, Volume));
}

// The type pages' Next: two questions, the creation, and the result with a
// restart only when a volume appeared; a creation that made none is shown
// as a failure and the wizard stays.
static VOID RaidConfirmAndCreate(GUI_NODE_ITEM *Item) {
  // The second question is asked only after a Yes to the first; each one builds the dialog afresh.
  if (!RaidConfirm(STR_RAID_CONFIRM_FIRST) || !RaidConfirm(STR_RAID_CONFIRM_SECOND)) {
    ShowGuiPage(WizardWindow, Item);
    return;
  }
  UINT8 Volume = 0;
  if (!RaidCreateVolume(&Volume)) {
    UINT8 Answer = 0;
    ShowGuiMessageBoxIds(STR_RAID_TITLE, STR_RAID_CREATE_FAILED, MESSAGE_BOX_OK, &Answer);
    ShowGuiPage(WizardWindow, Item);
    // Shows the same step again, so the states of its buttons are worked out anew after the
    // attempt.
    RaidWizardShowPage(RaidWizard.Step);
    return;
  }
  RaidResultDialogBuild(Volume);
  DialogRun(&mResultDialog);
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL) {
    // Leaves the main loop; the flag below records that a reset is due. Both happen only after a
    // volume has appeared.
    App->LeaveMain = 1;
  }
  ResetRequiredFlag = 1;
}

VOID RaidWizardButton(GUI_NODE_ITEM *Item, VOID *Value) {
  // One handler serves the buttons of these pages: the item is traced back to its node, and the
  // node's id selects the action.
  GUI_NODE *Node = GuiNodeFindByRecord(Item, WizardWindow);
  if (Node == NULL) {
    return;
  }
  switch (Node->Id) {
    // A mode button only stores the choice. It takes effect when the storage page is shown and its
    // disks are listed again.
    case WIZARD_ID_RAID_PCIE_MODE: RaidWizard.PortMode = RAID_PORT_PCIE; break;
    case WIZARD_ID_RAID_SATA_MODE: RaidWizard.PortMode = RAID_PORT_SATA; break;
    case WIZARD_ID_RAID_PORT_NEXT: RaidWizardShowPage(RAID_STEP_STORAGE); break;
    case WIZARD_ID_RAID_STORAGE_BACK: RaidWizardShowPage(RAID_STEP_PORT); break;
    case WIZARD_ID_RAID_STORAGE_NEXT: RaidWizardShowPage(RAID_STEP_FUNCTION); break;
    case WIZARD_ID_RAID_EASY_BACKUP: RaidWizard.StorageFunction = RAID_FUNCTION_EASY_BACKUP; break;
    case WIZARD_ID_RAID_SUPER_SPEED: RaidWizard.StorageFunction = RAID_FUNCTION_SUPER_SPEED; break;
    case WIZARD_ID_RAID_FUNCTION_BACK: RaidWizardShowPage(RAID_STEP_STORAGE); break;
    case WIZARD_ID_RAID_FUNCTION_NEXT:
      // The function chosen decides which of the two level pages follows.
      RaidWizardShowPage(RaidWizard.StorageFunction == RAID_FUNCTION_SUPER_SPEED ? RAID_STEP_SUPER_SPEED
                                                                                 : RAID_STEP_EASY_BACKUP);
      break;
    case WIZARD_ID_RAID_LEVEL_1: RaidWizard.LevelChoice = RAID_CHOICE_LEVEL_1; break;
    case WIZARD_ID_RAID_LEVEL_10: RaidWizard.LevelChoice = RAID_CHOICE_LEVEL_10; break;
    case WIZARD_ID_RAID_LEVEL_0: RaidWizard.LevelChoice = RAID_CHOICE_LEVEL_0; break;
    case WIZARD_ID_RAID_LEVEL_5: RaidWizard.LevelChoice = RAID_CHOICE_LEVEL_5; break;
    case WIZARD_ID_RAID_EASY_BACK:
    case WIZARD_ID_RAID_SPEED_BACK:
      RaidWizardShowPage(RAID_STEP_FUNCTION);
      break;
    case WIZARD_ID_RAID_EASY_NEXT:
    case WIZARD_ID_RAID_SPEED_NEXT:
      RaidConfirmAndCreate(Item);
      break;
    default:
      break;
  }
}

// ---- Volume information -----------------------------------------------------------------------------

static UINT8 mVolumeReturnStep;
// The item that opened the dialog; it gets the focus back when the dialog closes.
static GUI_NODE_ITEM *mVolumeReturnItem;

// Volume v's disks and description in the dialog.
static VOID RaidVolumeInfoShow(UINT8 Volume) {
  // ListNew drops the rows of the volume shown before, so this serves both the first showing and
  // each later volume button.
  if (!ListNew(&mVolumeDialog.Disks, mVolumeDialog.Root, 340, 336, 544, 250)) {
    return;
  }
  UINT8 Disks = 0;
  RaidDriverCommand(RAID_COMMAND_VOLUME_DISKS, &Disks, Volume, NULL);
  // These rows use their own strings from STR_RAID_VOLUME_DISK_ROW_0 on, so the storage page's
  // disk texts are not overwritten.
  ListAddDisks(&mVolumeDialog.Disks, Disks, RAID_COMMAND_DISK_VIEW_TEXT, STR_RAID_VOLUME_DISK_ROW_0, 0);
  SetOwnText(STR_RAID_VOLUME_TEXT, CommandText(RAID_COMMAND_VOLUME_DETAILS, Volume));
  GUI_NODE *Description = DialogNode(&mVolumeDialog, DIALOG_VOLUME_TEXT);
  GuiNodeRaiseDirty(Description, GUI_DIRTY_TEXT);
}

VOID RaidVolumeInfoOpen(GUI_NODE_ITEM *Item, VOID *Value) {
  // Kept before Step is changed, since RaidVolumeInfoOk needs the old step to return to the page.
  mVolumeReturnStep = RaidWizard.Step;
  mVolumeReturnItem = Item;
  // Must be set before the disks are listed: RaidDriverCommand looks at this step to give view
  // texts for both interfaces.
  RaidWizard.Step = RAID_STEP_VOLUME_INFO;
  if (!DialogBuild(&mVolumeDialog, kVolumeRows, ARRAY_SIZE(kVolumeRows))) {
    return;
  }
  UINT8 Volumes = 0;
  RaidDriverCommand(RAID_COMMAND_VOLUMES, &Volumes, 0, NULL);
  // RAID_VOLUME_COUNT lies just past the last volume and so stands for none found yet.
  UINT8 First = RAID_VOLUME_COUNT;
  if (ListNew(&mVolumeDialog.Volumes, mVolumeDialog.Root, 140, 230, 180, 66 + 40 * RAID_VOLUME_COUNT)) {
    for (UINT8 Volume = 0; Volume < RAID_VOLUME_COUNT; Volume++) {
      if (((Volumes >> Volume) & 1) == 0) {
        continue;
      }
      // Keeps the lowest volume present: with Volumes 0x06 this is 1, and volume 2 does not
      // replace it.
      First = First == RAID_VOLUME_COUNT ? Volume : First;
      SetOwnText((EFI_STRING_ID)(STR_RAID_VOLUME_1 + Volume), CommandText(RAID_COMMAND_VOLUME_NAME, Volume));
      ListAdd(&mVolumeDialog.Volumes, kVolumeButtonRows, ARRAY_SIZE(kVolumeButtonRows),
              (EFI_STRING_ID)(STR_RAID_VOLUME_1 + Volume));
    }
  }
  // Without a volume, number 0 is asked for, which keeps the index in range.
  RaidVolumeInfoShow(First == RAID_VOLUME_COUNT ? 0 : First);
  DialogRun(&mVolumeDialog);
}

// A volume button: its string 502 + v names volume v.
static VOID RaidVolumeButton(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_ITEM_DATA *Data = Item != NULL ? (LAYOUT_ITEM_DATA *)Item->Data : NULL;
  // The volume is worked out from the string id, so an id outside the volume strings is refused
  // before the subtraction. STR_RAID_VOLUME_1 + 1 gives volume 1.
  if (Data == NULL || Data->StringId < STR_RAID_VOLUME_1 || Data->StringId >= STR_RAID_VOLUME_1 + RAID_VOLUME_COUNT) {
    return;
  }
  RaidVolumeInfoShow((UINT8)(Data->StringId - STR_RAID_VOLUME_1));
  // The dialog is already on the screen, so the new disk rows need their widgets made now; at the
  // first opening this is left to DialogRun.
  ListShow(&mVolumeDialog.Disks);
  ShowGuiPage(mVolumeDialog.Root, Item);
}

static VOID RaidVolumeInfoOk(GUI_NODE_ITEM *Item, VOID *Value) {
  DialogEnd();
  ShowGuiPage(WizardWindow, mVolumeReturnItem);
  // Also puts RaidWizard.Step back from RAID_STEP_VOLUME_INFO, so disk texts follow the port mode
  // again.
  RaidWizardShowPage(mVolumeReturnStep);
}

// ---- Enabling RAID ----------------------------------------------------------------------------------------

VOID RaidEnableConfirm(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *KeptPage = CurrentMainPage;
  GUI_NODE_ITEM *KeptItem = MainPageFocusItem;
  // Starts as No; only an answer of 0 goes on to save and restart.
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(STR_RAID_TITLE, STR_RAID_ENABLE_CONFIRM, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer == 0) {
    // The settings are saved before the main loop is told to end and the reset is asked for.
    SaveAllVariables();
    CGuiApplication *App = CGuiApplication::Existing();
    if (App != NULL) {
      App->LeaveMain = 1;
    }
    ResetRequiredFlag = 1;
    UINT8 Flag = 1;
    // Non-volatile, so the flag outlives the reset; without runtime access it can be read only
    // until the operating system takes over.
    gRT->SetVariable((CHAR16 *)u"WizardRaidFlag", (EFI_GUID *)&gBoardFlagsVariableGuid,
                     EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Flag), &Flag);
  }
  // Page and focus are put back after either answer, whatever the message box left in them.
  CurrentMainPage = KeptPage;
  MainPageFocusItem = KeptItem;
}
