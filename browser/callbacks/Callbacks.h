// Driver callbacks, action requests and refresh events.
//
// A question flagged CALLBACK belongs to a driver that sees and may veto its
// changes: the front end keeps the old value (SaveControlPreviousValue or
// SaveControlPreviousString), writes the new bytes into the variable cache
// and calls RunControlCallback with ENGINE_ACTION_CHANGE.  While the driver
// decides, the cache holds the old value again; the driver's answer is
// written back on EFI_SUCCESS or EFI_NOT_FOUND (a driver that does not
// handle the question) and CHANGED follows a successful CHANGING.  The
// action request the driver returns is carried out by ActionRequestDispatch.
//
// Questions with a REFRESH_ID subscribe to their event group: a driver that
// signals the group has the value re-read and sees CHANGING and CHANGED
// with it.  While a driver is inside its callback, BrowserCallback reads the
// callback context (the handle and variable of the question called back).
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/HiiConfigAccess.h"

// Engine actions of a control callback.
#define ENGINE_ACTION_CHANGE 1
#define ENGINE_ACTION_RETRIEVE 2
#define ENGINE_ACTION_FORM_OPEN 3
#define ENGINE_ACTION_FORM_CLOSE 4
#define ENGINE_ACTION_DEFAULT_STANDARD 0x1000
#define ENGINE_ACTION_DEFAULT_MANUFACTURING 0x1001

// The board's question that a session start does not ask to RETRIEVE.
#define RETRIEVE_SKIPPED_QUESTION_ID 0x3812

// 1 while a driver callback runs (and while SendActionToAllControls runs);
// 1 while the engine is inside a ConfigAccess or Config Routing call.
// BrowserCallback works only while one of them is set.
extern UINT8 InCallbackFlag;
extern UINT8 InConfigCallFlag;
// Set by FORM_DISCARD and FORM_DISCARD_EXIT: the value of the callback in
// progress is not written back.
extern UINT8 SuppressValueWriteBack;
// The last session-level request a driver made (RESET, SUBMIT or EXIT);
// NONE until one comes.  SendForm reports it to its caller.
extern EFI_BROWSER_ACTION_REQUEST SessionActionRequest;

// ---- Callbacks -----------------------------------------------------------------------------
// Runs the owning driver's callback for an interactive question (see
// above).  EFI_UNSUPPORTED for an unknown engine action; EFI_SUCCESS for a
// control without formset; the driver's or the look-up's status.
EFI_STATUS RunControlCallback(const CONTROL_INFO *Control, UINT16 QuestionId, UINTN Action);
// Finds the driver of a package list and calls its Callback; a formset it
// changed meanwhile is completed and its action request carried out.
EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE HiiHandle, UINT16 QuestionId, UINT8 Type,
                                    EFI_IFR_TYPE_VALUE *Value, EFI_BROWSER_ACTION BrowserAction);
// CHANGED with a UINT64 value for a question the engine changed itself; the
// driver's answer is not used.
EFI_STATUS CallDriverChangedCallback(EFI_HII_HANDLE HiiHandle, UINT16 QuestionId, UINT64 Value);
// CHANGING of an ACTION control being refreshed, with its prompt token.
EFI_STATUS RunActionRefreshCallback(const CONTROL_INFO *Control, UINT16 QuestionId);
// Routes the QuestionConfig string of an ACTION to its driver.
EFI_STATUS RunActionConfig(const CONTROL_INFO *Control);
// Keep the old value or text of an interactive question before it changes;
// NULL only frees what was kept.  The next RunControlCallback consumes it.
VOID SaveControlPreviousValue(const CONTROL_INFO *Control);
VOID SaveControlPreviousString(const CONTROL_INFO *Control, const CHAR16 *Text);
// Runs the action for every interactive control of every page (RETRIEVE
// leaves out RETRIEVE_SKIPPED_QUESTION_ID).
VOID SendActionToAllControls(UINTN Action);

// ---- Callback context ----------------------------------------------------------------------
// A stack of up to 10 {HII handle, variable index}; the top entry is
// current (NULL and 0 when the stack is empty).
#define CALLBACK_CONTEXT_DEPTH 10
extern EFI_HII_HANDLE CurrentCallbackHandle;
extern UINT32 CurrentCallbackVariable;
// EFI_OUT_OF_RESOURCES when the stack is full: the caller then skips its
// call (and its pop).  A NULL handle pops instead.
EFI_STATUS PushCallbackContext(EFI_HII_HANDLE HiiHandle, UINT32 VariableIndex);
VOID PopCallbackContext(VOID);

// ---- Action requests -------------------------------------------------------------------------
// Carries out a driver's action request: the session-level ones through the
// front end, the form-level ones on the page it shows (GuiCurrentPageId).
EFI_STATUS ActionRequestDispatch(EFI_BROWSER_ACTION_REQUEST Request);
// Writes the questions of a page, and of the pages it links to, to their
// stores; DiscardPage gives them their stored values back in the cache.
// Each page is visited once.  The first failure is returned.
EFI_STATUS SubmitPage(UINT32 PageId);
EFI_STATUS DiscardPage(UINT32 PageId);
EFI_STATUS GetPageControlCount(UINT32 PageId, UINT32 *Count);
EFI_STATUS GetPageControl(UINT32 PageId, UINT32 Index, CONTROL_INFO **Control);
BOOLEAN AddVisitedPage(UINT32 PageId);
BOOLEAN IsPageVisited(UINT32 PageId);

// ---- Refresh events ---------------------------------------------------------------------------
// One entry per control with a REFRESH_ID: its event and a copy of the
// control's 64-byte head.
struct REFRESH_EVENT_ENTRY {
  EFI_EVENT Event;
  VOID *Data;
};
extern REFRESH_EVENT_ENTRY *RefreshEventTable;
extern UINTN RefreshEventCount;
// The GUID of the REFRESH_ID being subscribed (the parser's last one).
extern EFI_GUID RefreshEventGroup;
// Subscribes a control to RefreshEventGroup.  EFI_UNSUPPORTED when no
// event could be made; EFI_OUT_OF_RESOURCES.
EFI_STATUS CreateRefreshEvent(const CONTROL_INFO *Control);
// Closes the refresh event of a control (the entry whose record has its
// handle, question opcode and condition opener) and frees its record.
VOID CloseRefreshEvent(const CONTROL_INFO *Control);
// Closes every refresh event and frees the table.
VOID CloseRefreshEvents(VOID);
