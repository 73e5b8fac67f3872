// Focus helpers shared by the containers: the focus manager's navigate
// codes (gui/input/FocusManager.h) as a query, the keyboard focus given to
// a found widget, and the bookkeeping a container does when an item inside
// it gains the focus (notice 0x10001): its widget's focus link remembers
// the item, it becomes the last focused widget itself, passes the notice on
// and, when asked, moves its mark.
#pragma once

#include "Uefi.h"

class CWidget;

// The widget the key listeners' Navigate writes for Code (FOCUS_*), or
// NULL.  The focus does not move.
CWidget *NavigateFocus(UINT32 Code);
// The application's keyboard focus goes to Widget; nothing for NULL.
VOID GiveKeyFocus(CWidget *Widget);
// The notice 0x10001 reached the container of Own.
VOID NoteFocusInside(CWidget *Own, BOOLEAN UpdateMark);
// Code to Start's control, or, when it has none, to the first ancestor
// with one.
VOID NotifyFrom(CWidget *Start, UINT32 Code);
// The first focusable widget in Own's children after (Forward) or before
// From, searching each child's subtree; past the end, with Wrap, the search
// starts again at the other end (and so ends, at the latest, back at From).
// Without From (or a From that is no child of Own) it starts at the first
// (last) child and does not wrap.
CWidget *FindFocusableChild(CWidget *Own, CWidget *From, BOOLEAN Forward, BOOLEAN Wrap);
