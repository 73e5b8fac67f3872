// HII string helpers of the engine: the HII protocol pointers, the display
// width of text measured through the HII font, and the colour escape parser
// of the text drawing.
#pragma once

#include "Uefi.h"
#include "protocol/HiiConfigRouting.h"
#include "protocol/HiiDatabase.h"
#include "protocol/HiiFont.h"
#include "protocol/HiiString.h"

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
