// The hosted frame window: the window on the desktop in which the front end
// shows the screen of another driver that draws through BltHookProtocol
// (gui/controls/FrontEndHooks.h keeps the protocol and the window).  A
// coloured frame with a title band holds a pixel widget with a copy of the
// hosted screen; the window can be dragged by its frame, and after each drop
// it is kept on the screen and the hosted driver is told its new origin.
//
// Choices fixed here:
// - SyncWithHost fits the window around the hosted screen (its origin and
//   size from the driver) and shows its picture under the key of the
//   protocol's GUID, so that each picture replaces the last.  A size the
//   driver reports beyond the screen (or beyond any bitmap) is refused
//   before anything is allocated, the allocation is checked, and a picture
//   handed in is read only as far as its length goes.
// - Blts of the hosted driver go through DrawIntoPicture and ReadFromPicture:
//   their rectangles are cut to the hosted screen, so no Blt reaches outside
//   the window's picture or the caller's buffer.
// - A drop clamps the window into the screen on both axes (a window larger
//   than the screen sits at 0); the driver's new origin is the pixel
//   widget's screen position, top before left.
// - The pressed flag of HostedWindow is set while the pointer is pressed on
//   the window.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"

#define HOSTED_FRAME_COLOR 0xFFF08040
#define HOSTED_PIXEL_COLOR 0xFFEFEFEF
#define HOSTED_TITLE_HEIGHT 15

class CHostedFrameWindow : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent (the desktop).
  // NULL when no widget can be had.
  static CHostedFrameWindow *Create(CWidget *Parent);

  VOID OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnXChanged() override;
  VOID OnYChanged() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;

  // Fits the window around the hosted screen and shows its picture: copied
  // from the driver (CopyPixels), or Pixels of Size bytes.  EFI_NOT_READY
  // without the protocol, the driver's error, EFI_BAD_BUFFER_SIZE for a size
  // beyond the screen, EFI_OUT_OF_RESOURCES.
  EFI_STATUS SyncWithHost(BOOLEAN CopyPixels, const VOID *Pixels, UINTN Size);
  // A Blt of the hosted driver into its screen at (X, Y) in screen pixels:
  // Width x Height pixels of Buffer, rows Delta bytes apart (0: Width x 4),
  // cut to the hosted screen.  A Blt of the whole screen replaces the
  // picture.
  EFI_STATUS DrawIntoPicture(const VOID *Buffer, UINTN Delta, INT32 X, INT32 Y, INT32 Width, INT32 Height);
  // The reverse: the picture's pixels of the rectangle into Buffer (the
  // part outside the hosted screen left as it is).
  EFI_STATUS ReadFromPicture(VOID *Buffer, UINTN Delta, INT32 X, INT32 Y, INT32 Width, INT32 Height);

  CWidget *PixelWidget;
  INT32 TitleHeight;
  UINT8 Dragging;
  UINT8 OverFrame;
  // The picture last shown: the hosted screen's size and pixels (owned).
  UINT32 *Picture;
  INT32 PictureWidth;
  INT32 PictureHeight;
  // The hosted screen's origin as last read.
  INT32 HostLeft;
  INT32 HostTop;

 protected:
  explicit CHostedFrameWindow(CWidget *Parent);
  ~CHostedFrameWindow() override;

 private:
  EFI_STATUS FitToHost(UINT32 *Width, UINT32 *Height);
  VOID PlacePixels();
  VOID SetIfChanged(INT32 X, INT32 Y, INT32 Width, INT32 Height);
  // Keeps the picture of Width x Height and shows it.
  VOID ShowPicture(UINT32 *Pixels, INT32 Width, INT32 Height);
  // The largest hosted screen taken: the screen, else the largest bitmap.
  static VOID HostLimit(INT32 *Width, INT32 *Height);
};
