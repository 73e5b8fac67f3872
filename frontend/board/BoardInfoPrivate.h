// Helpers shared by the board information sources.
#pragma once

#include "Uefi.h"

// The interface of the first handle with Guid; NULL without one.
VOID *LocateBoardProtocol(const EFI_GUID *Guid);
// The engine's cached bytes of a variable (at least MinimumSize of them)
// through BoardVariableAccessProtocol, which is located and kept in
// BoardDataAccess when it was not yet.  The pointer is valid only until
// the cache is rebuilt.
EFI_STATUS BoardCachedVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT64 MinimumSize, UINT8 **Data);
// Frees *Text and puts a new zeroed BOARD_TEXT_BYTES buffer there (NULL
// when the pool is out).
CHAR16 *NewBoardText(CHAR16 **Text);
