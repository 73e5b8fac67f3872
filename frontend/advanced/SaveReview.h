// The save review (the list of changed settings before a save and reset)
// and the "Last Modified" list (the changes of the last confirmed save),
// both sliding windows over the Advanced Mode screen or the dashboard.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"

// The review of F10 and the exit menu's save action: built anew and shown
// with the focus on "Ok".
VOID OpenSaveReview(VOID);
// The "Last Modified" list, built anew and shown.
VOID OpenLastModified(VOID);
// The review's and the list's trees, if built (NULL otherwise).
extern GUI_NODE *SaveReviewDialog;
extern GUI_NODE *LastModifiedDialog;
// Their list boxes' fill (event -1 in *Value): the change lines, or the
// stored log's.
VOID FillChangeList(GUI_NODE_ITEM *Item, VOID *Value);
VOID FillLastModifiedList(GUI_NODE_ITEM *Item, VOID *Value);
// "Ok" of the review: the main pages' own changes as the confirm box's save
// takes them, then the save; only when it went through, the log, the
// favourites and the reset.  A refused save (its message shown by the
// engine) returns to the page.
VOID ConfirmSaveWithLog(GUI_NODE_ITEM *Item, VOID *Value);
// Frees both dialogs' trees (the session's end).
VOID FreeSaveReviewDialogs(VOID);
