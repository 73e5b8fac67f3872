// Drivers' varstores through HII configuration strings: a buffer varstore by
// offset and width through Config Routing, a name/value varstore by name
// through the owning driver's ConfigAccess.
//
// Header: "GUID=" + the GUID's 16 bytes in memory order, "&NAME=" + four
// digits per name character, "&PATH=" + the driver's device-path bytes, all
// lower-case hex.  A buffer value is "&VALUE=" + upper-case hex, the last
// byte first.
#pragma once

#include "EngineRecords.h"

// The varstore that is never written back.
inline constexpr EFI_GUID gUndiNvDataGuid = {
    0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};
#define UNDI_NV_DATA_NAME u"UndiNVData"

struct EFI_HII_CONFIG_ACCESS_PROTOCOL;
// The ConfigAccess of the driver that registered a package list: the look-up
// status of the database or of the driver's handle.
EFI_STATUS GetDriverConfigAccess(EFI_HII_HANDLE HiiHandle, EFI_HII_CONFIG_ACCESS_PROTOCOL **Access);

// A new header for the variable in *Header (an old one there is freed);
// Length receives its size in bytes, terminator included.
EFI_STATUS BuildConfigHeader(const VARIABLE_INFO *Variable, CHAR16 **Header, UINTN *Length);
// Writes the header into Buffer (Size bytes); EFI_BUFFER_TOO_SMALL with the
// size needed in *Size.
EFI_STATUS FormatConfigHeader(CHAR16 *Buffer, UINTN *Size, const VARIABLE_INFO *Variable, const CHAR16 *Name,
                              EFI_HANDLE DriverHandle);
// Appends "&OFFSET=%x&WIDTH=%x" to a pool string (replaced by a longer one).
EFI_STATUS AppendOffsetWidth(CHAR16 **String, UINTN *Size, UINT32 Offset, UINT32 Width);
// Reads Width bytes at Offset of the varstore (a name/value varstore: its
// value) into a new pool buffer of Width bytes in *Data.
EFI_STATUS ReadVarstoreByConfig(const VARIABLE_INFO *Variable, UINT8 **Data, UINT32 Offset, UINT32 Width);
// Writes the whole varstore (or a name/value varstore's value).
EFI_STATUS WriteVarstoreByConfig(const VARIABLE_INFO *Variable, const UINT8 *Data, UINTN Size);
// Config Routing RouteConfig with InConfigCallFlag set around it;
// EFI_NOT_FOUND without the protocol.
EFI_STATUS RouteConfiguration(const CHAR16 *Configuration);
// EFI_SUCCESS when the results hold the fields of a header (and, for a
// buffer varstore, OFFSET, WIDTH and VALUE) in order; else EFI_NOT_FOUND.
EFI_STATUS ValidateConfigResults(const CHAR16 *Results, BOOLEAN NameValue);
// Decodes hex text into a pool buffer (*Buffer replaced when too small);
// *Size receives the decoded size.
EFI_STATUS ParseHexValue(UINT8 **Buffer, UINTN *Size, const CHAR16 *Text);
// A name/value value: a number up to 8 bytes, or a string of Width bytes.
EFI_STATUS ParseNameValue(UINT8 **Buffer, UINTN *Size, const CHAR16 *Text, UINTN Width);
