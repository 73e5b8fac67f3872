// Display width of text, measured glyph by glyph through the HII font and
// cached per character code.
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

UINT8 *GlyphWidthTable = NULL;

#define BLANK_CHAR u' '

// Frees an image GetGlyph handed out: its bitmap, then the image record.
static VOID FreeGlyphImage(EFI_IMAGE_OUTPUT *Image) {
  if (Image != NULL) {
    DxeFreePool(Image->Image.Bitmap);
    DxeFreePool(Image);
  }
}

/**
  Asks the font for one glyph and keeps only its width.

  @param Char   the character.
  @param Width  receives the glyph's width in pixels.
  @return EFI_SUCCESS; EFI_WARN_UNKNOWN_GLYPH when the font gave no image of
          the character; the GetGlyph failure otherwise.
**/
static EFI_STATUS MeasureGlyph(CHAR16 Char, UINTN *Width) {
  EFI_IMAGE_OUTPUT *Image = NULL;
  UINTN Baseline = 0;
  EFI_STATUS Status = gHiiFont->GetGlyph(gHiiFont, Char, NULL, &Image, &Baseline);
  if (EFI_ERROR(Status)) {
    FreeGlyphImage(Image);
    return Status;
  }
  if (Status == EFI_WARN_UNKNOWN_GLYPH || Image == NULL) {
    FreeGlyphImage(Image);
    return EFI_WARN_UNKNOWN_GLYPH;
  }
  *Width = Image->Width;
  FreeGlyphImage(Image);
  return EFI_SUCCESS;
}

// The width of a character from the table, measured and stored when the
// table has none yet.
static EFI_STATUS CachedGlyphWidth(CHAR16 Char, UINTN *Width) {
  if (GlyphWidthTable != NULL && GlyphWidthTable[Char] != 0) {
    *Width = GlyphWidthTable[Char];
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = MeasureGlyph(Char, Width);
  if (Status == EFI_SUCCESS && GlyphWidthTable != NULL) {
    GlyphWidthTable[Char] = (UINT8)(*Width > 0xFF ? 0xFF : *Width);
  }
  return Status;
}

/**
  Measures a text with the glyph widths of the HII font.  A character the
  font does not know counts as wide as the blank.

  @param Text  the text; NULL gives 0.
  @return (sum of the glyph widths in pixels / 8, rounded down) x 19: the
          number of narrow cells times the glyph height; callers divide by 19
          for columns.  A GetGlyph failure (or no font) ends the measuring
          with the width counted so far.
**/
UINTN GetStringDisplayWidth(const CHAR16 *Text) {
  if (Text == NULL) {
    return 0;
  }
  if (gHiiFont == NULL) {
    LocateHiiProtocols();
    if (gHiiFont == NULL) {
      return 0;
    }
  }
  if (GlyphWidthTable == NULL) {
    // Without the table every glyph is measured each time.
    GlyphWidthTable = (UINT8 *)DxeAllocateZeroPool(GLYPH_WIDTH_TABLE_SIZE);
  }
  UINTN Pixels = 0;
  for (; *Text != 0; Text++) {
    UINTN Width = 0;
    EFI_STATUS Status = CachedGlyphWidth(*Text, &Width);
    if (Status == EFI_WARN_UNKNOWN_GLYPH) {
      Status = CachedGlyphWidth(BLANK_CHAR, &Width);
    }
    if (Status != EFI_SUCCESS) {
      break;
    }
    Pixels += Width;
  }
  return (Pixels / EFI_GLYPH_WIDTH) * EFI_GLYPH_HEIGHT;
}

VOID FreeGlyphWidthTable(VOID) {
  DxeFreePool(GlyphWidthTable);
  GlyphWidthTable = NULL;
}
