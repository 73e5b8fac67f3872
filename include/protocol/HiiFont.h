// EFI_HII_FONT_PROTOCOL: glyphs and rendered strings.
#pragma once

#include "uefi/Hii.h"

struct EFI_HII_FONT_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_HII_STRING_TO_IMAGE)(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                                     const CHAR16 *String, const EFI_FONT_DISPLAY_INFO *StringInfo,
                                                     EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY,
                                                     EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                                     UINTN *ColumnInfoArray);
typedef EFI_STATUS(EFIAPI *EFI_HII_STRING_ID_TO_IMAGE)(const EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                                        EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                                                        const CHAR8 *Language,
                                                        const EFI_FONT_DISPLAY_INFO *StringInfo,
                                                        EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY,
                                                        EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                                        UINTN *ColumnInfoArray);
typedef EFI_STATUS(EFIAPI *EFI_HII_GET_GLYPH)(const EFI_HII_FONT_PROTOCOL *This, CHAR16 Char,
                                               const EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt,
                                               UINTN *Baseline);
typedef EFI_STATUS(EFIAPI *EFI_HII_GET_FONT_INFO)(const EFI_HII_FONT_PROTOCOL *This, EFI_FONT_HANDLE *FontHandle,
                                                   const EFI_FONT_DISPLAY_INFO *StringInfoIn,
                                                   EFI_FONT_DISPLAY_INFO **StringInfoOut, const CHAR16 *String);

struct EFI_HII_FONT_PROTOCOL {
  EFI_HII_STRING_TO_IMAGE StringToImage;
  EFI_HII_STRING_ID_TO_IMAGE StringIdToImage;
  EFI_HII_GET_GLYPH GetGlyph;
  EFI_HII_GET_FONT_INFO GetFontInfo;
};

inline constexpr EFI_GUID gEfiHiiFontProtocolGuid = {
    0xE9CA4775, 0x8657, 0x47FC, {0x97, 0xE7, 0x7E, 0xD6, 0x5A, 0x08, 0x43, 0x24}};
