// HII string helpers of the engine: the HII protocol pointers, the choice of
// language for a look-up, reading and writing strings, the display width of
// text measured through the HII font, rendering text into an image, the
// colour escape parser of the text drawing, and the configuration-string
// routines with which the engine writes into the forms browser's copy of a
// varstore.
//
// Failures never stop a caller: a string that cannot be found is NULL, a
// token that cannot be made is 0xFFFF.  Strings and language lists returned
// are pool memory that the caller frees.
#pragma once

#include "Uefi.h"
#include "protocol/HiiConfigRouting.h"
#include "protocol/HiiDatabase.h"
#include "protocol/HiiFont.h"
#include "protocol/HiiString.h"
#include "protocol/UnicodeCollation.h"

// An HII handle of all ones names the engine's own string package.
#define OWN_HII_HANDLE ((EFI_HII_HANDLE)(UINTN)~(UINTN)0)
// The handle a look-up uses: the own package's for OWN_HII_HANDLE.
EFI_HII_HANDLE ResolveHiiHandle(EFI_HII_HANDLE HiiHandle);

// The token answered when no string token could be made.
#define INVALID_STRING_TOKEN ((EFI_STRING_ID)0xFFFF)

// ---- HII protocols (located by LocateHiiProtocols) ---------------------------
extern EFI_HII_FONT_PROTOCOL *gHiiFont;
extern EFI_HII_DATABASE_PROTOCOL *gHiiDatabase;
extern EFI_HII_STRING_PROTOCOL *gHiiString;
// Located once per driver life: kept after the first success.
extern EFI_HII_CONFIG_ROUTING_PROTOCOL *gHiiConfigRouting;

EFI_STATUS LocateHiiProtocols(VOID);

// ---- Display width ---------------------------------------------------------------
// One byte per UCS-2 code: 0 not measured yet, else the glyph's width in
// pixels.  Allocated zero-filled on the first measure and kept.
#define GLYPH_WIDTH_TABLE_SIZE 65536
extern UINT8 *GlyphWidthTable;

// Width in the engine's text units: 8-pixel cells x the glyph height of 19,
// so columns = width / 19.
UINTN GetStringDisplayWidth(const CHAR16 *Text);
// Releases the glyph width table (driver unload); the next measure starts a
// new one.
VOID FreeGlyphWidthTable(VOID);

// ---- Colour escapes ------------------------------------------------------------------
// ESC '[' n ';' n ';' n 'm': the index of the 'm', or 0 when the text does not
// begin with such an escape.
UINTN ParseColorEscape(const CHAR16 *Text, UINT8 *First, UINT8 *Second, UINT8 *Third);

// ---- Language choice -------------------------------------------------------------
// The first candidate (ASCII codes, the list ended by NULL) that a language
// of SupportedLanguages (';'-separated) matches: a language that begins with
// the whole candidate is taken at once; one that agrees with the candidate up
// to the candidate's first '-' or beyond is kept, the last such one of the
// list winning.  Answers a new copy of that language, or NULL.
CHAR8 *EFIAPI PickSupportedLanguage(const CHAR8 *SupportedLanguages, ...);
// The language of a package list that best matches Language in the RFC 4646
// manner: the whole code, then the code cut at its last '-', and so on, each
// compared with whole languages of the list without regard to case.  A new
// copy, or NULL.
CHAR8 *GetBestLanguage(const CHAR8 *SupportedLanguages, const CHAR8 *Language);
// The ';'-separated language list of a package list (HII String
// GetLanguages), or NULL.
CHAR8 *GetPackageLanguages(EFI_HII_HANDLE HiiHandle);
// The library's copy of PlatformLang ("en-US" when the variable is absent),
// read on first use and again when Refresh is set; at most
// ENGINE_LANGUAGE_SIZE - 1 characters.  Owned by the library.
const CHAR8 *GetPlatformLangCache(BOOLEAN Refresh);

// The engine's display language: the language of GetHiiString when none is
// asked for.  Read from PlatformLang on first use ("en-US" when the variable
// is absent), always terminated; whoever changes PlatformLang calls
// RefreshEngineDisplayLanguage, and the front end may copy a new code in.
#define ENGINE_LANGUAGE_SIZE 40
extern CHAR8 EngineDisplayLanguage[ENGINE_LANGUAGE_SIZE];
VOID RefreshEngineDisplayLanguage(VOID);

// ---- Reading strings ----------------------------------------------------------------
// A string into the caller's buffer under the size protocol (*Size in bytes),
// in the best language of the package for Language, PlatformLang, "en-US" and
// the package's own first language, in that order.
EFI_STATUS HiiGetStringInLanguage(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR8 *Language, UINTN *Size,
                                  CHAR16 *Buffer);
// The same in the best language for PlatformLang (read again), "en-US" and
// the package's first language.
EFI_STATUS HiiGetStringToBuffer(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, UINTN *Size, CHAR16 *Buffer);
// The engine's look-up: a new copy of the string in Language (UCS-2), or in
// the engine's display language when Language is NULL, falling back to
// "en-US"; NULL when the string is missing.
CHAR16 *GetHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Language);
// HiiGetStringToBuffer into the caller's pool buffer *Buffer of *Size bytes,
// which is replaced by one of the reported size when it is too small.
EFI_STATUS GetHiiStringBuffer(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, UINTN *Size, CHAR16 **Buffer);

// ---- Writing strings ----------------------------------------------------------------
// SetString of Text under Token in every language of the package, in list
// order; stops at the first failure.  EFI_NOT_FOUND without the protocol or
// without languages.
EFI_STATUS HiiSetStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Text);
// Text in the package's best language for Language: SetString under Token,
// or NewString when Token is 0.  The token, or 0xFFFF.
EFI_STRING_ID SetHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Language,
                           const CHAR16 *Text);
// A new token of the own package holding Text in every language; the first
// argument is not used.  0xFFFF when no token could be made.
EFI_STRING_ID AddOwnStringAllLanguages(EFI_HII_HANDLE Ignored, const CHAR16 *Text);

// Releases what the string routines keep between calls (the own package's
// language list, the glyph width table); the next call starts afresh.
VOID ReleaseHiiStringCaches(VOID);

// ---- Rendering ------------------------------------------------------------------------
// Renders the first row of Text (HII Font StringToImage, wrapping) in the
// two colours (32-bit pixels, blue in the low byte).  *Bitmap receives the
// pixels (pool memory, the caller frees them), *Width and *Width2 the row's
// width; the rows are EFI_GLYPH_HEIGHT high.
EFI_STATUS RenderStringImage(const CHAR16 *Text, UINT32 Foreground, UINT32 Background, UINTN *Width,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Bitmap, UINTN *Width2);

// ---- Unicode collation -------------------------------------------------------------
EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation);

// ---- The forms browser's copy of a varstore -------------------------------------
// Writes Size bytes of Buffer into the forms browser's current configuration
// of the varstore Guid/Name.  EFI_NOT_FOUND without the Form Browser2 or the
// Config Routing protocol; other failures of the browser and the routing are
// returned.  Callers set InCallbackFlag around it.
EFI_STATUS SetBrowserData(UINTN Size, const UINT8 *Buffer, const EFI_GUID *Guid, const CHAR16 *Name);

// ---- Configuration-string decoding ------------------------------------------------
// Up to Count characters from the 4-digit groups of a NAME= value; stops at
// the first character that is not a hex digit.  Answers the characters
// written (no terminator).
UINTN HexTextToUnicode(const CHAR16 *Text, UINTN Count, CHAR16 *Buffer);
// Pairs of hex digits into bytes, high nibble first; a final single digit is
// a byte of its own value.  At most Count bytes; answers the bytes written.
UINTN HexTextToBytes(const CHAR16 *Text, UINTN Count, UINT8 *Buffer);
// The handle of the device path in the "&PATH=" field of a configuration
// string.  The path must be well formed up to its end node inside the
// decoded bytes.  EFI_NOT_FOUND otherwise, or when no handle carries it.
EFI_STATUS DevicePathFromConfigPath(const CHAR16 *Configuration, EFI_HANDLE *Handle);
