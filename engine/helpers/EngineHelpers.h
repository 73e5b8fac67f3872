// Small routines the engine uses everywhere: named events and timers,
// variable reads into pool buffers, pool and string helpers, colour escapes,
// device-path building, number parsing and the hex encodings of HII
// configuration strings.
//
// Every buffer these routines return is boot-services-data pool memory and
// belongs to the caller, who frees it with FreePoolAndNull.  The hex texts
// are exact: other drivers parse and produce the same configuration strings,
// so digit case and order must not change.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// ---- Events -------------------------------------------------------------------
EFI_STATUS SignalNamedEvent(const EFI_GUID *Guid);
EFI_STATUS CreateTimerEvent(EFI_EVENT *Event, EFI_EVENT_NOTIFY NotifyFunction, VOID *Context, EFI_TIMER_DELAY Type,
                            UINT64 TriggerTime, EFI_TPL NotifyTpl);
EFI_STATUS CloseEventAndNull(EFI_EVENT *Event);

// ---- Variables ------------------------------------------------------------------
// A new zeroed buffer of the variable's size + 1 bytes holding its value (so
// a text value is always terminated), or NULL when the variable is absent or
// cannot be read.  Attributes and Size are optional.
VOID *GetVariableAlloc(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size);

// ---- Pool -------------------------------------------------------------------------
EFI_STATUS FreePoolAndNull(VOID **Buffer);
// Typed holders (CHAR16 **, UINT8 **, ...) without a cast at every call.
template <typename T>
inline EFI_STATUS FreePoolAndNull(T **Buffer) {
  VOID *Holder = (VOID *)*Buffer;
  EFI_STATUS Status = FreePoolAndNull(&Holder);
  *Buffer = (T *)Holder;
  return Status;
}
VOID ZeroAndFreeString(CHAR16 **String);
VOID *ReallocateZeroPool(VOID *OldBuffer, UINTN OldSize, UINTN NewSize);

// ---- Strings --------------------------------------------------------------------
CHAR16 *StrDuplicate(const CHAR16 *String);
CHAR8 *AsciiStrDuplicate(const CHAR8 *String);
CHAR16 *AsciiToUnicodeAlloc(const CHAR8 *String);
CHAR8 *UnicodeToAsciiAlloc(const CHAR16 *String);

// Unbounded append: only for a destination sized in advance for both texts
// (a pool string allocated from the lengths it will hold).  A fixed buffer
// that receives outside text (descriptions, drive names) takes StrCatS.
CHAR16 *StrCat(CHAR16 *Destination, const CHAR16 *Source);
// Bounded append; DestinationMax counts characters, terminator included.
EFI_STATUS StrCatS(CHAR16 *Destination, UINTN DestinationMax, const CHAR16 *Source);
INTN StrnCmp(const CHAR16 *First, const CHAR16 *Second, UINTN Length);
CHAR16 *StrStr(const CHAR16 *String, const CHAR16 *SearchString);

INTN StrToNumber(const CHAR16 *Text, UINTN Base);
// Buffer holds at least 10 characters.
VOID FormatTwoDigits(UINT32 Number, CHAR16 *Buffer);

// ---- Display columns (glyph widths of the HII font) -------------------------------
UINTN GetCharIndexAtColumn(const CHAR16 *String, UINTN Columns);
BOOLEAN IsWideGlyph(CHAR16 Char);

// ---- HII strings --------------------------------------------------------------------
// The token of a new string holding Text in every language of the package;
// 0xFFFF when no token could be made.
EFI_STRING_ID AddStringAllLanguages(EFI_HII_HANDLE HiiHandle, const CHAR16 *Text);

// ---- Colour escapes ------------------------------------------------------------------
// An escape is ESC '[' ... 'm' or the same written as the characters "\x1b[" ... 'm'.
#define COLOR_ESCAPE_BUFFER_SIZE 24  // bytes
CHAR16 *StripEscapeSequences(const CHAR16 *Text);
// The characters of the escape that starts at Text ('m' included), 0 when
// none does; the characters StripEscapeSequences drops there.
UINTN ColorEscapeLength(const CHAR16 *Text);
UINTN SaveLastColorEscape(const CHAR16 *Text, CHAR16 *EscapeBuffer);

// ---- Device paths ----------------------------------------------------------------------
EFI_DEVICE_PATH_PROTOCOL *AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL *First,
                                           const EFI_DEVICE_PATH_PROTOCOL *Second);
EFI_DEVICE_PATH_PROTOCOL *FileDevicePath(EFI_HANDLE Device, const CHAR16 *FileName);

// ---- Hex encodings of configuration strings --------------------------------------------
EFI_STATUS HexStringToBuffer(UINT8 *Buffer, UINTN *BufferSize, const CHAR16 *Text, UINTN *Converted);
EFI_STATUS HexStringToUnicode(CHAR16 *Buffer, UINTN *Length, const CHAR16 *Text, UINTN *Converted);
EFI_STATUS BufferToHexString(CHAR16 *Text, UINTN *Length, const UINT8 *Bytes, UINTN ByteCount, UINTN EndIndex);
EFI_STATUS ValueToHexString(CHAR16 **Text, UINTN *Size, const UINT8 *Bytes, UINTN ByteCount);
EFI_STATUS UnicodeToHexString(CHAR16 *Text, UINTN *Size, const CHAR16 *String);
EFI_STATUS BytesToHexString(CHAR16 *Text, const UINT8 *Bytes, UINTN ByteCount);
