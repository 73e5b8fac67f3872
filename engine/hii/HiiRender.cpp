// Text rendered into an image through the HII font, for the POST string
// images, and the Unicode collation protocol.
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

static VOID FreeImageOutput(EFI_IMAGE_OUTPUT *Image) {
  if (Image != NULL) {
    DxeFreePool(Image->Image.Bitmap);
    DxeFreePool(Image);
  }
}

/**
  Renders the first row of a text.  A first StringToImage without an image
  learns the row's size; the text is then drawn into a bitmap of that size.

  @param Text        the text.
  @param Foreground  text colour, a 32-bit pixel (blue in the low byte).
  @param Background  background colour.
  @param Width       receives the row's width in pixels.
  @param Bitmap      receives the pixels (Width x EFI_GLYPH_HEIGHT at most;
                     pool memory the caller frees).
  @param Width2      receives the width too.
  @return the StringToImage status; EFI_INVALID_PARAMETER for missing
          arguments; EFI_NOT_FOUND without the HII font;
          EFI_OUT_OF_RESOURCES when the bitmap cannot be made.
**/
EFI_STATUS RenderStringImage(const CHAR16 *Text, UINT32 Foreground, UINT32 Background, UINTN *Width,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Bitmap, UINTN *Width2) {
  if (Text == NULL || Width == NULL || Bitmap == NULL || Width2 == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (gHiiFont == NULL) {
    LocateHiiProtocols();
    if (gHiiFont == NULL) {
      return EFI_NOT_FOUND;
    }
  }
  EFI_FONT_DISPLAY_INFO Info;
  ZeroMem(&Info, sizeof(Info));
  CopyMem(&Info.ForegroundColor, &Foreground, sizeof(Info.ForegroundColor));
  CopyMem(&Info.BackgroundColor, &Background, sizeof(Info.BackgroundColor));

  EFI_IMAGE_OUTPUT *Probe = NULL;
  EFI_HII_ROW_INFO *Rows = NULL;
  UINTN RowCount = 0;
  EFI_STATUS Status =
      gHiiFont->StringToImage(gHiiFont, EFI_HII_OUT_FLAG_WRAP, Text, &Info, &Probe, 0, 0, &Rows, &RowCount, NULL);
  if (EFI_ERROR(Status)) {
    FreeImageOutput(Probe);
    DxeFreePool(Rows);
    return Status;
  }
  UINTN RowWidth = 0;
  UINTN RowHeight = EFI_GLYPH_HEIGHT;
  if (Rows != NULL && RowCount > 0) {
    RowWidth = Rows[0].LineWidth;
    RowHeight = Rows[0].LineHeight;
  } else if (Probe != NULL) {
    RowWidth = Probe->Width;
  }
  FreeImageOutput(Probe);
  DxeFreePool(Rows);
  if (RowWidth == 0 || RowHeight == 0 || RowWidth > 0xFFFF || RowHeight > 0xFFFF) {
    return EFI_INVALID_PARAMETER;
  }

  EFI_IMAGE_OUTPUT Image;
  Image.Width = (UINT16)RowWidth;
  Image.Height = (UINT16)RowHeight;
  Image.Image.Bitmap =
      (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocateZeroPool(RowWidth * RowHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (Image.Image.Bitmap == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_IMAGE_OUTPUT *Target = &Image;
  Status = gHiiFont->StringToImage(gHiiFont, EFI_HII_OUT_FLAG_WRAP, Text, &Info, &Target, 0, 0, NULL, NULL, NULL);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Image.Image.Bitmap);
    return Status;
  }
  *Bitmap = Image.Image.Bitmap;
  *Width = RowWidth;
  *Width2 = RowWidth;
  return Status;
}

/**
  The Unicode collation protocol: the newer one, else the older one.
**/
EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation) {
  if (Collation == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = gBS->LocateProtocol(&gEfiUnicodeCollation2ProtocolGuid, NULL, (VOID **)Collation);
  if (EFI_ERROR(Status)) {
    Status = gBS->LocateProtocol(&gEfiUnicodeCollationProtocolGuid, NULL, (VOID **)Collation);
  }
  if (EFI_ERROR(Status)) {
    *Collation = NULL;
  }
  return Status;
}
