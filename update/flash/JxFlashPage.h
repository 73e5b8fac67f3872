// The update tool's own state and its page as the tool's files and the
// Internet path reach them: the node ids, the trees, the current path and
// what the lists and the flash sequence show.  Every page operation does
// nothing while the page is not built or no GUI runs.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"
#include "uefi/Hii.h"

// Node ids of the page (702464 to 702500) and of the method dialog.
#define JX_NODE_PATH 702474
#define JX_NODE_INTERNET_BUTTON 702478
#define JX_NODE_DRIVE_LIST 702485
#define JX_NODE_FILE_LIST 702486
#define JX_NODE_FILE_INFO 702487
#define JX_NODE_HELP 702493
#define JX_NODE_STATUS 702497
#define JX_NODE_PROGRESS 702498

struct GUI_NODE;
// The page's and the method dialog's roots (NULL until built); both are
// built on every entry and freed with the session's trees.
extern GUI_NODE *JxFlashPage;
extern GUI_NODE *JxFlashMethodDialog;
// 1 when the volume list held a volume on entry.
extern UINT8 JxFlashVolumesPresent;
// The Setup store's byte 672 on entry: 0 the page's first property table,
// else the second.
extern UINT8 JxFlashPropertyVariant;
// The method dialog's pending choice: 0 none, 1 storage, 2 Internet.
extern UINT64 JxFlashMethodChoice;

// The current path: "fs", the volume index, ":\" and directory names each
// followed by a backslash; 349 characters and the terminator.
#define JX_FLASH_PATH_CHARS 350
extern CHAR16 *JxFlashPath;

// ---- Paths and rows (JxFlashFiles.cpp) ----------------------------------------------------------
// Path becomes "fs<Index>:\".
VOID JxFlashPathSetVolume(CHAR16 *Path, UINT64 Index);
// "..": cut behind the backslash before the last one (fs0:\a\b\ becomes
// fs0:\a\); a volume's root stays as it is.
VOID JxFlashPathUp(CHAR16 *Path);
// Appends Name and a backslash; FALSE, the path unchanged, when the result
// would not fit in JX_FLASH_PATH_CHARS.
BOOLEAN JxFlashPathEnter(CHAR16 *Path, const CHAR16 *Name);
// A listing entry's row: the modification time as month/day/year
// hour:minute, then "<DIR>" or the size right-aligned in ten columns, then
// the name.  A pool string; NULL without memory.
struct DIRECTORY_LISTING;
CHAR16 *JxFlashRowText(const DIRECTORY_LISTING *Listing, UINT64 Index);
// Lists the current path and gives the rows to the file list; nothing
// when the path cannot be listed.
VOID JxFlashFillFileList(VOID);
// The path line (string 645): "File Path: " and the current path.
VOID JxFlashShowPathLine(VOID);

// ---- The page (JxFlashPage.cpp) -----------------------------------------------------------------
// Shows the page with the keyboard focus on node FocusNodeId (0: no focus
// request) and the progress bar hidden.
VOID JxFlashShowPage(UINT32 FocusNodeId);
// The drive list's or the file list's rows (taken over) and count; the
// list shows them when its node is rebuilt.
VOID JxFlashSetListRows(UINT32 ListNodeId, CHAR16 **Rows, UINT16 Count);
// The node's widgets are made again.
VOID JxFlashRebuildNode(UINT32 NodeId);
// Whether the node's widgets are made (its page is on screen).
BOOLEAN JxFlashNodeShown(UINT32 NodeId);
// Token Target takes the text of the own token Source, and node NodeId of
// Page is rebuilt (dirty level 8).
VOID SetNodeTextFromString(EFI_STRING_ID Target, GUI_NODE *Page, UINT32 NodeId, EFI_STRING_ID Source);
// The session's end: both trees and the path freed.
VOID JxFlashFreePage(VOID);

// The status line shows the text of Source.
VOID JxFlashShowStatus(EFI_STRING_ID Source);
// The help container's widgets removed (its nodes stay).
VOID JxFlashHideHelp(VOID);
// Shows the progress bar in front, or hides it behind the page.
VOID SetProgressBarVisible(BOOLEAN Visible);
// The progress bar shows Value of Maximum.
VOID JxFlashShowProgress(UINT32 Value, UINT32 Maximum);
// One turn of the modal loop in single-pass mode: the screen repainted.
VOID JxFlashRepaint(VOID);

// ---- The tool's tree builder (the page, the method dialog, the Internet dialog) ----------------
// A node's place within its parent; a filled node takes the background
// colour, the others the text colour.
struct TOOL_PLACE {
  UINT32 Node;
  UINT16 X, Y, Width, Height;
  BOOLEAN Filled = FALSE;
};
// The rows one place takes in a property table: four places, a colour and
// the run's end.
#define TOOL_PLACE_ROWS 6
// Writes Place's run at Table[*At] and moves *At past it.
VOID AddToolPlaceRun(WIDGET_PROPERTY_ROW *Table, UINTN *At, const TOOL_PLACE &Place, UINT32 Background,
                     UINT32 Text);
// A tree from a layout table (GuiNodeBuildTree) with the tools' kinds:
// buttons report through their record's third callback (0x10015), list
// boxes get a list record whose handler is the row's callback (0x10029:
// asked with -1 to fill, -2 when the list is left, else the chosen row),
// text rows without a callback show their token (0x10013); every node
// takes the option-list value kind.  NULL when memory runs out.
struct LAYOUT_TABLE_ROW;
GUI_NODE *BuildToolTree(const LAYOUT_TABLE_ROW *Rows, UINTN Count, const WIDGET_PROPERTY_ROW *Properties,
                        GUI_NODE **Block);
// A tool list's rows become copies of Count texts (those before a NULL),
// the first selected; the rows before are freed.
VOID SetToolListTexts(GUI_NODE_ITEM *Item, CHAR16 *const *Texts, UINT16 Count);
// The node's widget shown and brought to the front, or hidden and sent to
// the back; nothing without a widget.
VOID ShowNodeWidget(GUI_NODE *Node, BOOLEAN Visible);
// Frees a tree built from a layout table (*Root, its block of Count
// nodes): the page layer forgets it, its widgets go, and the list boxes'
// rows with the nodes.  Nothing when *Root is NULL; both are cleared.
VOID FreeToolTree(GUI_NODE **Root, GUI_NODE **Block, UINTN Count);
