// The engine's text-mode forms browser: an application object that holds a
// page object per form page, pages divided into six frames by a fixed screen
// layout, frames that hold, lay out, scroll and focus the control objects,
// the table that maps a control type to its class and to the callback that
// writes a changed value back, key and screen-area bindings, the page
// history that Esc follows, and the string and password controls with their
// edit dialogs.
//
// Only the application's Initialize makes pages, only a page's Initialize
// makes frames and only a frame's AddControl makes controls; the
// application lives in gApplication while it runs.  Page ids are positions
// in the PageList and index the application's pages.  Everything is drawn
// into the active screen buffer; the caller flushes.
#pragma once

#include "browser/ui/Popups.h"

// ---- Frame layout ------------------------------------------------------------------------
#define FRAME_KIND_CONTROLS 0
#define FRAME_KIND_TITLE 1
#define FRAME_KIND_HELP 2
#define FRAME_KIND_KEY_HELP 3
#define FRAME_KIND_MENU_BAR 4
#define FRAME_KIND_FOOTER 5
#define FRAME_KIND_EMPTY 7
#define PAGE_FRAME_COUNT 6

#pragma pack(push, 1)
struct FRAME_LAYOUT {
  UINT32 Kind;
  UINT8 Shown;
  UINT8 Reserved0[3];
  UINT8 Width;
  UINT8 Height;
  UINT8 Top;
  UINT8 Left;
  UINT8 Foreground;
  UINT8 Background;
  UINT8 Colors[6];  // three foreground/background pairs of the frame's controls
};
#pragma pack(pop)
static_assert(sizeof(FRAME_LAYOUT) == 20, "frame layout row");
static_assert(offsetof(FRAME_LAYOUT, Width) == 8, "frame layout row");
static_assert(offsetof(FRAME_LAYOUT, Colors) == 14, "frame layout row");

// The rows of the two screen layouts, one per frame kind in kind order:
// 100 x 31 and 80 x 24.
extern const FRAME_LAYOUT WideFrameLayout[PAGE_FRAME_COUNT];
extern const FRAME_LAYOUT NarrowFrameLayout[PAGE_FRAME_COUNT];
// The layout the start-up chose for the console (TextLayout).
const FRAME_LAYOUT *CurrentFrameLayout(VOID);

// ---- UI_FRAME ------------------------------------------------------------------------------
#define FRAME_NO_CONTROL 0xFFFFFFFFU

struct UI_FRAME;
struct UI_FRAME_METHODS : UI_OBJECT_METHODS {
  EFI_STATUS (*AddControl)(UI_FRAME *Frame, const CONTROL_INFO *Control);
};

struct UI_FRAME : UI_OBJECT {
  FRAME_LAYOUT Layout;
  UINT16 PageId;  // the page's id (Esc picks the parent by it)
  UINT32 ControlCount;
  UINT32 Capacity;
  UI_CONTROL **Controls;    // owned; a control whose Initialize failed stays NULL
  UINT32 CurrentControl;    // FRAME_NO_CONTROL: none
  UINT32 FirstVisible;
  UINT32 LastVisible;
  UINT32 VisibleRows;  // the rows the controls from first to last visible take
  UINT8 ScrollBar;
  CHAR16 *BlankLine;  // owned: Width blanks
};
extern UI_FRAME_METHODS gFrameMethods;

// The control at Index, or NULL.
inline UI_CONTROL *FrameControl(const UI_FRAME *Frame, UINT32 Index) {
  return (Frame == NULL || Frame->Controls == NULL || Index >= Frame->ControlCount) ? NULL : Frame->Controls[Index];
}
// SetFocus(TRUE) on that control and FALSE on every other; FALSE (nothing
// changed) when the control refuses.
BOOLEAN FrameSelectControl(UI_FRAME *Frame, UINT32 Index);
// FrameSelectControl, and the window moved to show the control.
BOOLEAN FrameFocusControl(UI_FRAME *Frame, UINT32 Index);
// The window back at the top, the focus on the first control that takes it.
VOID FrameFocusFirst(UI_FRAME *Frame);
// AddControl for every control of the page; the first that takes the focus
// becomes current.
EFI_STATUS FrameAddPageControls(UI_FRAME *Frame, const PAGE_INFO *Page);
// A single memo for the text frames (kinds 1 to 5).
EFI_STATUS FrameCreateTextControl(UI_FRAME *Frame, UINT32 Kind);
// The text memo of a text frame, or NULL.
MEMO_CONTROL *FrameTextMemo(UI_FRAME *Frame);
// The rows a control takes in a frame: none when suppressed, else its
// height (1 when it names none).
UINT16 FrameControlRows(UI_FRAME *Frame, UI_CONTROL *Control);
// TRUE for a key of a GuiHotKeyTable row.
BOOLEAN IsFrameHotKey(const ACTION_DATA *Action);

// ---- UI_PAGE ----------------------------------------------------------------------------------
struct UI_PAGE : UI_OBJECT {
  PAGE_INFO Info;  // the 40-byte head of the page's record
  UI_FRAME *Frames[PAGE_FRAME_COUNT];  // owned, by frame kind
  UI_OBJECT **HotKeys;  // the application's, tried on pages that are not restricted
  UINT32 HotKeyCount;
};
extern UI_OBJECT_METHODS gPageMethods;

// The page object on screen, or NULL outside a text-mode session.
UI_PAGE *CurrentTextPage(VOID);
// TRUE while the focused control of a frame of the page has a popup or an
// edit open.
BOOLEAN PageHasActiveEdit(UI_PAGE *Page);
// Esc on the current page: leaving setup on a page without parent, else
// back to the page it was entered from.
VOID PageHandleEscape(VOID);
// The control of the current page's control frame with those values, or NULL.
UI_CONTROL *FindPageControl(EFI_HII_HANDLE HiiHandle, UINT16 ControlType, UINT16 QuestionId);

// The page history: {page, the page it was entered from}, grown 20 entries
// at a time; the menu bar clears it.
struct PAGE_HISTORY_ENTRY {
  EFI_HII_HANDLE HiiHandle;
  UINT16 PageId;
  UINT8 Reserved0[6];
  EFI_HII_HANDLE FromHiiHandle;
  UINT16 FromPageId;
  UINT8 Reserved1[6];
};
static_assert(sizeof(PAGE_HISTORY_ENTRY) == 32, "history entry");
#define PAGE_HISTORY_GROWTH 20
extern PAGE_HISTORY_ENTRY *PageHistory;
extern UINTN PageHistoryCount;
VOID PageHistoryPush(UINT16 PageId, UINT16 FromPageId);
VOID PageHistoryClear(VOID);

// ---- Hot keys and hot clicks ------------------------------------------------------------------------
struct UI_HOTKEY : UI_OBJECT {
  UINT16 ScanCode;  // with the character, compared as 4 bytes
  CHAR16 UnicodeChar;
  UINT32 KeyShiftState;
  UINT32 Flag;
};
extern UI_OBJECT_METHODS gHotKeyMethods;

struct UI_HOTCLICK : UI_OBJECT {
  UINT32 Left;  // the cells of the area, inclusive
  UINT32 Top;
  UINT32 Right;
  UINT32 Bottom;
  UINT32 Flag;  // enabled
  ACTION_DATA *Action;  // the click being handled, while its handler runs
  UINTN Result;         // the handler's answer
};
extern UI_OBJECT_METHODS gHotClickMethods;

// ---- UI_APPLICATION ------------------------------------------------------------------------------
#define APPLICATION_HOT_KEYS 11
#define APPLICATION_HOT_CLICKS 7
#define REDRAW_MENU_BAR 1
#define REDRAW_MOVED 2

struct UI_APPLICATION_METHODS : UI_OBJECT_METHODS {
  EFI_STATUS (*AddPage)(UI_APPLICATION *Application, const PAGE_INFO *Page);
};
extern UI_APPLICATION_METHODS gApplicationMethods;

// Makes another page current: the engine's current page follows, the
// screen is redrawn.
VOID ApplicationSelectPage(UI_APPLICATION *Application, UINT32 PageId, UINT32 Reason);
// Every page object made again after the tables changed; the current page
// stays.
EFI_STATUS ApplicationRebuildPages(UI_APPLICATION *Application);

// ---- CONTROL_TYPE_TABLE -----------------------------------------------------------------------------
struct CONTROL_TYPE_ROW {
  UINT64 ControlType;  // 0 ends the table
  const UI_OBJECT_METHODS *Methods;
  UINT64 HasCallback;
  UI_OBJECT_CALLBACK Callback;
  CONTROL_CALLBACK_DATA *Record;  // static
};
extern const CONTROL_TYPE_ROW ControlTypeTable[];
const CONTROL_TYPE_ROW *FindControlTypeRow(UINT16 ControlType);

VOID SubmenuCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record);
VOID MenuBarCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record);
VOID ValueChangeCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record);
VOID PasswordChangeCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record);
// The type table's callback that does nothing.
VOID EmptyControlCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record);
