// Copies of composed rectangles to the screen, and the saved screen.
#include "gui/compose/GraphicsOutput.h"

namespace {
CGraphicsOutput *gGraphicsOutput;
}

CGraphicsOutput *CGraphicsOutput::GetInstance() {
  if (gGraphicsOutput == NULL) {
    gGraphicsOutput = new (RtlNoThrow) CGraphicsOutput();
  }
  return gGraphicsOutput;
}

CGraphicsOutput *CGraphicsOutput::Existing() { return gGraphicsOutput; }

VOID CGraphicsOutput::Destroy() {
  if (gGraphicsOutput != NULL) {
    RtlFree(gGraphicsOutput->SavedScreen);
    delete gGraphicsOutput;
    gGraphicsOutput = NULL;
  }
}

/**
  Each rectangle: x and y its left and top cut toward zero, width and height
  its right - left and bottom - top computed in floats and cut.  Rectangles
  without area are skipped; the Blt status is not looked at.
**/
VOID CGraphicsOutput::BltRectsToScreen(INT32 Count, const GFX_RECT *Rects, const VOID *Pixels) {
  if (Gop == NULL || Pixels == NULL) {
    return;
  }
  for (INT32 Index = 0; Index < Count; Index++) {
    const GFX_RECT *Rect = &Rects[Index];
    INT32 X = (INT32)Rect->Left;
    INT32 Y = (INT32)Rect->Top;
    INT32 Width = (INT32)(Rect->Right - Rect->Left);
    INT32 Height = (INT32)(Rect->Bottom - Rect->Top);
    if (Width <= 0 || Height <= 0 || X < 0 || Y < 0) {
      continue;
    }
    Gop->Blt(Gop, (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Pixels, EfiBltBufferToVideo, (UINTN)X, (UINTN)Y, (UINTN)X,
             (UINTN)Y, (UINTN)Width, (UINTN)Height, (UINTN)ScreenWidth * 4);
  }
}

VOID CGraphicsOutput::SaveScreen() {
  if (Gop == NULL || Gop->Mode == NULL || Gop->Mode->Info == NULL) {
    return;
  }
  UINT32 Width = Gop->Mode->Info->HorizontalResolution;
  UINT32 Height = Gop->Mode->Info->VerticalResolution;
  RtlFree(SavedScreen);
  SavedScreen = NULL;
  SavedWidth = 0;
  SavedHeight = 0;
  if (Width == 0 || Height == 0) {
    return;
  }
  SavedScreen = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)RtlMalloc((UINTN)Width * Height * 4);
  if (SavedScreen == NULL) {
    return;
  }
  SavedWidth = Width;
  SavedHeight = Height;
  Gop->Blt(Gop, SavedScreen, EfiBltVideoToBltBuffer, 0, 0, 0, 0, Width, Height, (UINTN)Width * 4);
}

/**
  The copy goes back at the size it was saved at, cut to the current mode, so
  a mode that grew in between never reads past the copy.
**/
VOID CGraphicsOutput::RestoreScreen() {
  if (SavedScreen == NULL || Gop == NULL || Gop->Mode == NULL || Gop->Mode->Info == NULL) {
    return;
  }
  UINT32 Width = Gop->Mode->Info->HorizontalResolution;
  UINT32 Height = Gop->Mode->Info->VerticalResolution;
  Width = Width < SavedWidth ? Width : SavedWidth;
  Height = Height < SavedHeight ? Height : SavedHeight;
  if (Width == 0 || Height == 0) {
    return;
  }
  Gop->Blt(Gop, SavedScreen, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, (UINTN)SavedWidth * 4);
}
