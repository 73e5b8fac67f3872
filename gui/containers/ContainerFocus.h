// Focus helpers shared by the containers: the focus manager's navigate
// codes (gui/input/FocusManager.h) as a query, the keyboard focus given to
// a found widget, the bookkeeping a container does when an item inside it
// gains the focus (notice 0x10001): its widget's focus link remembers the
// item, it becomes the last focused widget itself, passes the notice on
// and, when asked, moves its mark; and the reorder notice (3) that makes a
// container's parent apply its layout's item order.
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
// The reorder notice reached Own: its parent's layout relinks the parent's
// children in its item order, and the notice goes on to the ancestors.
// With OnlyWithLayout the notice goes on only when the parent has a layout.
VOID ReorderParent(CWidget *Own, UINT32 Code, BOOLEAN OnlyWithLayout);
// The first focusable widget in Own's children after (Forward) or before
// From, searching each child's subtree; past the end, with Wrap, the search
// starts again at the other end (and so ends, at the latest, back at From).
// Without From (or a From that is no child of Own) it starts at the first
// (last) child and does not wrap.
CWidget *FindFocusableChild(CWidget *Own, CWidget *From, BOOLEAN Forward, BOOLEAN Wrap);
