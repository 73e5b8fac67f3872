// BoardVariableAccessProtocol: board drivers' access to the engine's cached
// variables, its message and edit boxes, the user-profile page and the
// defaults.  Ten slots in this order.
//
// The data pointers that slots 0 and 4 hand out point into the engine's live
// variable cache: they are valid only until the call returns to the caller's
// caller (the cache is rebuilt at setup entry and when formsets change), and
// writes must stay within the entry's size.  Prefer slots 1 and 2.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/Hii.h"

// One entry of the engine's variable cache, shared with board drivers.
struct VARIABLE_CACHE_ENTRY {
  UINT8 *Buffer;
  UINT64 Size;
};
static_assert(sizeof(VARIABLE_CACHE_ENTRY) == 16, "cache entry layout");

// The message of slot 3, as other drivers build it: both strings are tokens
// of HiiHandle's package.
struct BOARD_MESSAGE_REQUEST {
  UINT16 Reserved0;
  UINT16 TitleId;
  UINT8 Reserved1[4];
  EFI_HII_HANDLE HiiHandle;
  UINT16 TextId;
};
static_assert(offsetof(BOARD_MESSAGE_REQUEST, TitleId) == 2, "message request layout");
static_assert(offsetof(BOARD_MESSAGE_REQUEST, HiiHandle) == 8, "message request layout");
static_assert(offsetof(BOARD_MESSAGE_REQUEST, TextId) == 16, "message request layout");

struct BOARD_VARIABLE_TABLES {
  VARIABLE_CACHE_ENTRY *VariableCache;
  VOID *VariableList;
};

struct BOARD_VARIABLE_ACCESS_PROTOCOL {
  EFI_STATUS(EFIAPI *GetVariableTables)(BOARD_VARIABLE_TABLES *Tables);
  EFI_STATUS(EFIAPI *WriteVariableByIndex)(UINT32 Index, const VOID *Data, UINT64 Size);
  VOID *(EFIAPI *ReadVariableByIndex)(UINT32 Index, UINT64 *Size);
  UINT8(EFIAPI *BoardMessageBox)(const VOID *Request, UINT8 Type);
  EFI_STATUS(EFIAPI *GetCachedVariable)(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Data, UINT64 *Size);
  UINT64(EFIAPI *GetEditStepKeyState)(VOID);
  EFI_STATUS(EFIAPI *NoOperation)(VOID);
  // BufferLength: the buffer's characters, its terminator included.
  EFI_STATUS(EFIAPI *BoardEditBox)(EFI_HII_HANDLE HiiHandle, UINT16 TitleId, UINT16 PromptId, CHAR16 *Buffer,
                                   UINT64 BufferLength);
  EFI_STATUS(EFIAPI *LaunchUserProfile)(VOID *UserProfileFile);
  EFI_STATUS(EFIAPI *LoadStandardDefaults)(VOID);
};
static_assert(sizeof(BOARD_VARIABLE_ACCESS_PROTOCOL) == 80, "ten slots");

inline constexpr EFI_GUID gBoardVariableAccessProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};
// Signalled (a named event) each time the interface is installed.
inline constexpr EFI_GUID gBoardVariableAccessReadyEventGuid = {
    0x56A12F31, 0x1AE8, 0x47E8, {0xAB, 0x28, 0x4A, 0xAF, 0x6B, 0xDA, 0xA8, 0x34}};
