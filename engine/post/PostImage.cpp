// Images on the POST screen: decoding, fitting, placement with clipping, and
// bilinear scaling.
#include "engine/post/PostScreen.h"

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"

UINT8 LogoTrackingState;
LOGO_BOUNDS LogoBounds;
UINT8 KeepPostImages;
UINT8 PostImageScaling = 1;
UINTN LastImageScreenWidth;
UINTN LastImageScreenHeight;

/**
  Decodes Image by its first bytes: "BM" as a BMP, FF D8 as a JPEG; a
  picture with no pixels is refused.  *Blt receives a pool buffer of
  *Width x *Height pixels (rows of *Width).
**/
static EFI_STATUS DecodePostImage(const VOID *Image, UINTN ImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Blt,
                                  UINTN *Width, UINTN *Height) {
  const UINT8 *Bytes = (const UINT8 *)Image;
  VOID *Buffer = NULL;
  EFI_STATUS Status;
  if (Image == NULL || ImageSize < 2) {
    return EFI_UNSUPPORTED;
  }
  if (Bytes[0] == 'B' && Bytes[1] == 'M') {
    UINTN Size = 0;
    Status = ConvertBmpToGopBlt(Image, ImageSize, &Buffer, &Size, Height, Width);
  } else if (Bytes[0] == 0xFF && Bytes[1] == 0xD8) {
    UINT32 Size = 0;
    UINT32 W = 0;
    UINT32 H = 0;
    UINT32 RowWidth = 0;
    Status = ConvertJpegToGopBlt(Image, ImageSize, &Buffer, &Size, &H, &W, &RowWidth);
    *Width = W;
    *Height = H;
  } else {
    return EFI_UNSUPPORTED;
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (*Width == 0 || *Height == 0) {
    DxeFreePool(Buffer);
    return EFI_UNSUPPORTED;
  }
  *Blt = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Buffer;
  return EFI_SUCCESS;
}

/**
  Draws an image on the POST screen.

  1. Decodes it (BMP or JPEG; anything else EFI_UNSUPPORTED).
  2. With AllowModeChange, scaling off and an image larger than the screen,
     the nearest larger mode is set first.
  3. While logo tracking is on and scaling is set, the image is fitted into
     40 % of the screen keeping its aspect ratio (also when smaller), in
     integer arithmetic: box W x 4 / 10 by H x 4 / 10; a relatively wider
     image takes the box width, a taller one the box height; placement 1 is
     then centred at 38.2 % of the height.  Without tracking an image larger
     than the screen is not drawn.
  4. BlitPostImage by the placement.

  @param AllowModeChange  the first image of the screen may change the mode.
  @param DrawnWidth, DrawnHeight  the size drawn (0 when nothing was).
  @return EFI_SUCCESS when drawn; EFI_UNSUPPORTED without graphics output,
          for data that does not decode, an empty picture or one too large
          to draw; a decoder's EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS DrawPostImage(const VOID *Image, UINTN ImageSize, UINT32 Placement, UINTN X, UINTN Y,
                         BOOLEAN AllowModeChange, UINTN *DrawnWidth, UINTN *DrawnHeight) {
  *DrawnWidth = 0;
  *DrawnHeight = 0;
  RelocateGraphicsOutput();
  UINTN ScreenWidth;
  UINTN ScreenHeight;
  if (GraphicsOutput == NULL || EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight))) {
    return EFI_UNSUPPORTED;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Blt = NULL;
  UINTN Width = 0;
  UINTN Height = 0;
  EFI_STATUS Status = DecodePostImage(Image, ImageSize, &Blt, &Width, &Height);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  BOOLEAN Larger = Width > ScreenWidth || Height > ScreenHeight;
  if (AllowModeChange && Larger && PostImageScaling == 0) {
    SetNearestGraphicsMode(Width, Height);
    GetGraphicsResolution(&ScreenWidth, &ScreenHeight);
    Larger = Width > ScreenWidth || Height > ScreenHeight;
  }
  LastImageScreenWidth = ScreenWidth;
  LastImageScreenHeight = ScreenHeight;

  if (LogoTrackingState != 0 && PostImageScaling != 0) {
    UINT64 W = ScreenWidth;
    UINT64 H = ScreenHeight;
    UINT64 BoxWidth = W * 4 / 10;
    UINT64 BoxHeight = H * 4 / 10;
    UINT64 FitWidth;
    UINT64 FitHeight;
    if ((UINT64)Width * BoxHeight < (UINT64)Height * BoxWidth) {
      FitWidth = H * Width * 4 / 10 / Height;
      FitHeight = BoxHeight;
    } else {
      FitWidth = BoxWidth;
      FitHeight = W * Height * 4 / 10 / Width;
    }
    FitWidth = FitWidth == 0 ? 1 : FitWidth;
    FitHeight = FitHeight == 0 ? 1 : FitHeight;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Scaled =
        (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocateZeroPool((UINTN)(FitWidth * FitHeight) * sizeof(*Scaled));
    if (Scaled != NULL) {
      ScaleBltBilinear(Blt, Width, Height, Scaled, (UINTN)FitWidth, (UINTN)FitHeight);
      DxeFreePool(Blt);
      Blt = Scaled;
      Width = (UINTN)FitWidth;
      Height = (UINTN)FitHeight;
    }
    if (Placement == 1) {
      Y = (UINTN)((INT64)(H * 382 / 1000) - (INT64)(Height / 2));
    }
  } else if (Larger) {
    DxeFreePool(Blt);
    return EFI_UNSUPPORTED;
  }
  BlitPostImage(Blt, Placement, Width, Height, X, Y, Width);
  DxeFreePool(Blt);
  *DrawnWidth = Width;
  *DrawnHeight = Height;
  return EFI_SUCCESS;
}

/**
  Places an image on the screen by its placement code and blits it.  Halves
  are signed; a negative origin moves the source origin instead, and the
  size is cut at the screen's right and bottom edges; nothing is blitted
  when no part is left.  While logo tracking is on, the drawn rectangle
  joins the logo bounds.
**/
VOID BlitPostImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Blt, UINT32 Placement, UINTN Width, UINTN Height, UINTN X, UINTN Y,
                   UINTN SourceWidth) {
  UINTN ScreenWidth;
  UINTN ScreenHeight;
  if (Blt == NULL || EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight))) {
    return;
  }
  INT64 W = (INT64)ScreenWidth;
  INT64 H = (INT64)ScreenHeight;
  INT64 ImageWidth = (INT64)Width;
  INT64 ImageHeight = (INT64)Height;
  INT64 Left = (INT64)X;
  INT64 Top = (INT64)Y;
  switch (Placement) {
    case 1: Left = (W - ImageWidth) / 2; break;
    case 2: Left = W - ImageWidth - (INT64)X; break;
    case 3: Left = W - ImageWidth - (INT64)X; Top = (H - ImageHeight) / 2; break;
    case 4: Left = W - ImageWidth - (INT64)X; Top = H - ImageHeight - (INT64)Y; break;
    case 5: Left = (W - ImageWidth) / 2; Top = H - ImageHeight - (INT64)Y; break;
    case 6: Top = H - ImageHeight - (INT64)Y; break;
    case 7: Top = (H - ImageHeight) / 2; break;
    case 8:
      Left = (W - ImageWidth) / 2;
      if (ImageWidth * 10 > W * 4 || ImageHeight * 10 > H * 4) {
        Top = (H - ImageHeight) / 2;
      } else {
        Top = H * 382 / 1000 - ImageHeight / 2;
      }
      break;
    default: break;
  }
  INT64 SourceX = Left < 0 ? -Left : 0;
  INT64 SourceY = Top < 0 ? -Top : 0;
  Left = Left < 0 ? 0 : Left;
  Top = Top < 0 ? 0 : Top;
  INT64 DrawWidth = ImageWidth - SourceX;
  INT64 DrawHeight = ImageHeight - SourceY;
  if (Left + DrawWidth > W) {
    DrawWidth = W - Left;
  }
  if (Top + DrawHeight > H) {
    DrawHeight = H - Top;
  }
  if (DrawWidth <= 0 || DrawHeight <= 0) {
    return;
  }
  GraphicsOutput->Blt(GraphicsOutput, Blt, EfiBltBufferToVideo, (UINTN)SourceX, (UINTN)SourceY, (UINTN)Left,
                      (UINTN)Top, (UINTN)DrawWidth, (UINTN)DrawHeight,
                      SourceWidth * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (LogoTrackingState != 0) {
    UINTN TrackX = (UINTN)Left;
    UINTN TrackY = (UINTN)Top;
    UINTN TrackWidth = (UINTN)DrawWidth;
    UINTN TrackHeight = (UINTN)DrawHeight;
    TrackLogoBounds(&TrackX, &TrackY, &TrackWidth, &TrackHeight, TRUE);
  }
}

/**
  Bilinear scaling in 8.8 fixed point: the steps are SourceWidth x 256 /
  Width and SourceHeight x 256 / Height; each destination pixel's source
  point picks its top-left neighbour by the integer part and weighs the
  four neighbours by the low 8 bits (the right and lower neighbours are the
  pixel itself in the last column and row).  Blue, green and red only; the
  fourth byte stays as allocated.  Nothing happens for an empty size.
**/
VOID ScaleBltBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Source, UINTN SourceWidth, UINTN SourceHeight,
                      EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Destination, UINTN Width, UINTN Height) {
  if (Source == NULL || Destination == NULL || SourceWidth == 0 || SourceHeight == 0 || Width == 0 || Height == 0) {
    return;
  }
  UINT64 StepX = (UINT64)SourceWidth * 256 / Width;
  UINT64 StepY = (UINT64)SourceHeight * 256 / Height;
  for (UINTN Row = 0; Row < Height; Row++) {
    UINT64 PointY = Row * StepY;
    UINTN Y0 = (UINTN)(PointY >> 8);
    UINT32 Fy = (UINT32)(PointY & 0xFF);
    Y0 = Y0 < SourceHeight ? Y0 : SourceHeight - 1;
    UINTN Y1 = Y0 + 1 < SourceHeight ? Y0 + 1 : Y0;
    for (UINTN Column = 0; Column < Width; Column++) {
      UINT64 PointX = Column * StepX;
      UINTN X0 = (UINTN)(PointX >> 8);
      UINT32 Fx = (UINT32)(PointX & 0xFF);
      X0 = X0 < SourceWidth ? X0 : SourceWidth - 1;
      UINTN X1 = X0 + 1 < SourceWidth ? X0 + 1 : X0;
      const UINT8 *P00 = (const UINT8 *)&Source[Y0 * SourceWidth + X0];
      const UINT8 *P10 = (const UINT8 *)&Source[Y0 * SourceWidth + X1];
      const UINT8 *P01 = (const UINT8 *)&Source[Y1 * SourceWidth + X0];
      const UINT8 *P11 = (const UINT8 *)&Source[Y1 * SourceWidth + X1];
      UINT8 *Out = (UINT8 *)&Destination[Row * Width + Column];
      for (UINTN Channel = 0; Channel < 3; Channel++) {
        UINT32 Top = P00[Channel] * (256 - Fx) + P10[Channel] * Fx;
        UINT32 Bottom = P01[Channel] * (256 - Fx) + P11[Channel] * Fx;
        Out[Channel] = (UINT8)((Top * (256 - Fy) + Bottom * Fy) >> 16);
      }
    }
  }
}
