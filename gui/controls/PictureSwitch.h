// The picture switch (node type 1020): a picture that changes from one image
// of the UI image file to another with a 400 ms animation.  The front image
// shows the current picture, the back image the one being replaced; the
// caller sets the new image id, puts the old image on the back widget,
// chooses the mode and starts the switch.  A click is reported as event 9.
//
// Choices fixed here:
// - Mode 0 slides the new picture in from the right over the fading old
//   one; mode 1 wipes it in from the left while the old one is hidden.  The
//   front image sits inside a clipping window of its own, drawn above the
//   back image: the slide moves that window and the wipe narrows it, so the
//   picture is uncovered, never squeezed, and keeps its surface.
// - The switch has its own 400 ms linear animation with a client of its
//   own: the base's align animation never drives a switch.  A switch started
//   while one runs first lands the running one in its end state.
// - A click reports without the interactive flag being consulted, but
//   never while grayed or suppressed, and needs a valid event context.
#pragma once

#include "Uefi.h"
#include "gui/anim/Animation.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_PICTURE_SWITCH 1020
#define PICTURE_SWITCH_MS 400
#define PICTURE_SWITCH_SLIDE 0
#define PICTURE_SWITCH_WIPE 1

class CPictureSwitch;

// The switch animation's client: step and end of the switch.
class CSwitchClient final : public CAnimationClient {
 public:
  VOID OnAnimationEnd(UINT32 Id) override;
  VOID OnAnimationStep(UINT32 Id, double Progress) override;
  CPictureSwitch *Owner = NULL;
};

class CPictureSwitch : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CPictureSwitch *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return GetWidget(); }
  // The front image shows the normal image again unless grayed or hovered.
  VOID UpdateVisualState() override;

  // The normal image id; a non-zero one shows on the front widget.
  VOID SetImageId(UINT16 Id);
  VOID StartSwitch();
  // One step at the linear fraction T (0 to 1) and the end of a switch.
  VOID SwitchStep(double T);
  VOID SwitchFinished();

  CWidget *FrontWindow;  // clips the front image; moved and narrowed
  CWidget *Front;
  CWidget *Back;
  UINT8 FadeStart;
  UINT8 FadeEnd;
  UINT8 Running;
  INT32 SlideStartX, SlideStartY;
  INT32 SlideEndX, SlideEndY;
  INT32 SavedX, SavedY, SavedWidth, SavedHeight;
  UINT32 Mode;
  CSwitchClient SwitchClient;
  CClientAnimation Switch;

 protected:
  explicit CPictureSwitch(CWidget *Parent);
  ~CPictureSwitch() override;

 private:
  VOID ShowNormalImage();
};
