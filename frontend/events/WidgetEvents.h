// The widget event handler: the one function every active control reports
// to.  A value chosen in a control reaches the variable cache at the
// question's variable, offset and width, the owning driver sees it
// (CHANGING, then CHANGED) for an interactive question, the reset-required
// flag follows, and the affected nodes are re-evaluated and repainted.  The
// same handler turns Esc into the setup's back and exit, runs the callbacks
// of layout items, drives the one-second refresh of the shown page, and
// gives the keys nothing else took to the hot-key table.
//
// Choices fixed here for the whole front end:
// - The event context is the node's item; an item of all ones (none) only
//   reaches the hot keys.
// - A driver callback's status stands in for the write's: a failed
//   callback (EFI_NOT_FOUND is none) gives the node dirty level 2 and ends
//   the handling before the reset-required flag is raised.
// - A one-of's option index is checked against its option list; a value
//   is written at the question's full storage width.
// - A year change re-checks the day (29 February of 2024 to 2023 becomes
//   the 28th), so that the clock is never given a date that does not exist.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/props/PropertyTable.h"
#include "uefi/UefiSpec.h"

// The record of the date and time dialog's fields.
extern EFI_TIME DateTimeRecord;
// Set while a numeric or string change is refreshed (the refresh tick
// leaves board subtitles alone then).
extern UINT8 ValueChangeActive;
// 0 while a date or time editor is open: the page refresh waits.
extern UINT8 PageRefreshEnabled;

// CONTROL_EVENT_HANDLER of every active node.
VOID OnWidgetEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value);

// A special control of the boot manager's pages (boot an entry, an
// exit-menu action, driver health ...): TRUE when it was one and is handled.
BOOLEAN ActivateControl(CONTROL_INFO *Question, GUI_NODE_ITEM *Item);


// Makes Node the main page again with its rows and lists refreshed.
VOID ReopenMainPage(GUI_NODE *Node, VOID *PageRecord);
// The page node of a page id from the front end's page-node list, reopened;
// that list is never filled, so nothing happens.
VOID GoToPageById(UINT16 PageId);

// The date and time fields' correction: year 1998 to 2097, month 1 to 12,
// day 1 to the month's length, hour, minute and second wrapping to 0.
VOID CorrectDateTimeField(EFI_TIME *Time, UINT32 Kind, UINT16 Value);
