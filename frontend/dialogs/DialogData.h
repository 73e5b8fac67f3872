// What the selection list and the progress box show and answer, apart from
// their widgets: the rows of a selection list in the order they are shown
// and the caller's item a chosen row stands for, and the progress box's
// percentage text.
#pragma once

#include "Uefi.h"
#include "protocol/PostMessage.h"

// Item states that are not shown.
#define SELECTION_STATE_HIDDEN 2
#define SELECTION_STATE_HIDDEN_TOO 3
// The token of a boot entry without a name: never shown.
#define SELECTION_TOKEN_UNNAMED 1

// Copies Items into List (room for Count): first every item that is shown,
// in their order, then every hidden one.  An item of the unnamed token is
// given the hidden state in the caller's array (it stays hidden for the
// caller too) and not shown.  Answers the number shown.
UINT32 OrderSelectionItems(POST_SELECTION_ITEM *Items, UINT32 Count, POST_SELECTION_ITEM *List);
// The caller's index of shown row Row: the first of Items whose token is the
// row's (two items of one token both answer the first); Row itself when
// none is or Row lies past List's Shown rows.
UINT16 MapSelectionRow(const POST_SELECTION_ITEM *Items, UINT32 Count, const POST_SELECTION_ITEM *List,
                       UINT32 Shown, UINT16 Row);

// "Progress: N%" with N the percentage below 99, else 99; above 99 a run
// of *Dots dots follows and *Dots goes on 0, 1, 2, 3, 0 ...  Writes at most
// Size characters with the terminator; answers the characters written.
UINTN FormatProgressText(UINT64 Percent, UINT8 *Dots, CHAR16 *Buffer, UINTN Size);
// The longest text FormatProgressText writes, its terminator included.
#define PROGRESS_TEXT_SIZE 20
