// The graphics output of the GUI: the Graphics Output protocol and the
// screen size the front end fills in at GUI start, the copy of composed
// rectangles to the screen, and a saved copy of the whole screen.
//
// Frame pixels are the compositor's (premultiplied ARGB, which in memory is
// the BLT pixel order B, G, R, A), handed to Blt as they are.  Rectangles
// are cut to whole pixels toward zero; empty ones are not sent (a Blt of
// width or height 0 is an invalid parameter on real firmware).  A saved
// screen keeps the size it was saved at and is restored at that size, cut
// to the current mode.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"
#include "protocol/GraphicsOutput.h"

class CGraphicsOutput : public CRtlObject {
 public:
  static CGraphicsOutput *GetInstance();
  static CGraphicsOutput *Existing();
  static VOID Destroy();

  // Blt(BufferToVideo) of each rectangle of Pixels (a screen-sized buffer of
  // ScreenWidth pixels per row) to the same place on the screen.
  VOID BltRectsToScreen(INT32 Count, const GFX_RECT *Rects, const VOID *Pixels);
  // Copies the current mode's whole screen; a failed allocation leaves no
  // copy.
  VOID SaveScreen();
  // Puts the saved copy back at (0, 0); nothing without one.
  VOID RestoreScreen();

  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop;
  UINT32 ScreenWidth;
  UINT32 ScreenHeight;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SavedScreen;
  UINT32 SavedWidth;
  UINT32 SavedHeight;

 private:
  CGraphicsOutput() = default;
};
