// BoardVariableAccessProtocol, installed at setup entry: other drivers'
// (and the board tools') way to the engine's cached variables, the message
// and edit boxes, the user-profile page and the standard defaults.  The
// interface is announced by the named event
// gBoardVariableAccessReadyEventGuid each time it is installed.
//
// By design the interface reaches every cached variable, password and
// security stores included: it is firmware-internal.
#pragma once

#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

// The interface as installed.
extern BOARD_VARIABLE_ACCESS_PROTOCOL gBoardVariableAccess;

// The variable-list index of the variable Name/Guid (exact name, then GUID,
// in list order) among those with a cache entry; EFI_NOT_FOUND otherwise.
EFI_STATUS FindCachedVariableIndex(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Index);

// Slot 3's box: Title and Text through PostMessageProtocol's message box
// (the GUI's while a graphical session runs).  The button chosen, or 255
// when the box could not be shown.
UINT8 ShowBoardMessage(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type);
