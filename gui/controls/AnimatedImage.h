// The animated image (node type 1019): a sequence of frames of the UI image
// file by consecutive image ids, one frame per animation pass, or one fixed
// image that turns by 24 degrees per pass (a spinner).  The front end starts
// and stops it, chooses its speed and may count its passes.
//
// Choices fixed here:
// - Frames count down from image 1844 (six frames, to 1839) or 1854 (ten
//   frames, to 1845); a fixed image id, else an alternate id, replaces them.
// - The pass is a ping-pong animation of its own (50 ms until a speed mode
//   says otherwise) with a client of its own, so the base's align animation
//   never advances the frames.  Each pass end counts, turns and advances.
// - The image is drawn scaled into the widget with an anti-aliased paint
//   (the drawing layer samples scaled bitmaps bilinear).
#pragma once

#include "Uefi.h"
#include "gui/anim/Animation.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_ANIMATED_IMAGE 1019
#define ANIMATED_FIRST_SIX 1844
#define ANIMATED_FIRST_TEN 1854
#define ANIMATED_PASS_MS 50
#define ANIMATED_TURN_STEP 24

typedef VOID (*ANIMATED_CYCLE_CALLBACK)(UINT64 Count);

class CAnimatedImage;

class CAnimatedPassClient final : public CAnimationClient {
 public:
  VOID OnAnimationEnd(UINT32 Id) override;
  CAnimatedImage *Owner = NULL;
};

class CAnimatedImage : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had (without an animation it shows its first frame).
  static CAnimatedImage *Create(CWidget *Parent);

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return GetWidget(); }

  // Mode (a byte): 0 and 1 a 33 ms pass in six- or ten-frame mode, 2 and 3
  // 33 ms, 4 500 ms, 5 62 ms; other modes change nothing.
  VOID SetSpeedMode(UINT32 Mode);
  // Starts the passes (counting from 0) or stops them (upright again; the
  // frame stays).
  VOID SetRunning(BOOLEAN Run);
  // The end of a pass: count, turn, next frame.
  VOID PassEnded();
  // The image id the next paint draws.
  UINT16 CurrentImageId() const;

  CClientAnimation *Animation;
  UINT16 Angle;
  UINT16 FixedImageId;
  UINT16 AlternateImageId;
  UINT8 Running;
  ANIMATED_CYCLE_CALLBACK CycleCallback;
  UINT64 CycleCount;
  INT32 FrameIndex;
  UINT32 TenFrameMode;
  UINT8 Rotate;
  CAnimatedPassClient PassClient;

 protected:
  explicit CAnimatedImage(CWidget *Parent);
  ~CAnimatedImage() override;
};
