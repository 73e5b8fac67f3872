// The HII font protocol of the platform: one fixed system font with 8 x 19
// narrow glyphs and 16 x 19 wide glyphs (CJK, Hangul and the full-width
// forms), some code points without a glyph, and strings rendered as boxes of
// the glyph sizes.  The text console asks the same table how many cells a
// character takes.
#pragma once

#include "Uefi.h"
#include "protocol/HiiFont.h"

namespace host {

// Width in pixels of the glyph of Char: 8, 16, or 0 when the font has no
// glyph for it.
UINTN GlyphWidth(CHAR16 Char);

EFI_STATUS EFIAPI HiiStringToImage(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags, const CHAR16 *String,
                                   const EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN BltX,
                                   UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                   UINTN *ColumnInfoArray);
EFI_STATUS EFIAPI HiiStringIdToImage(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                     EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, const CHAR8 *Language,
                                     const EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN BltX,
                                     UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                     UINTN *ColumnInfoArray);
EFI_STATUS EFIAPI HiiGetGlyph(const EFI_HII_FONT_PROTOCOL *This, CHAR16 Char, const EFI_FONT_DISPLAY_INFO *StringInfo,
                              EFI_IMAGE_OUTPUT **Blt, UINTN *Baseline);
EFI_STATUS EFIAPI HiiGetFontInfo(const EFI_HII_FONT_PROTOCOL *This, EFI_FONT_HANDLE *FontHandle,
                                 const EFI_FONT_DISPLAY_INFO *StringInfoIn, EFI_FONT_DISPLAY_INFO **StringInfoOut,
                                 const CHAR16 *String);

}  // namespace host
