// The image controls: the image control (node type 1005), a picture of the
// front end's image resources with a hover overlay and a grayed variant;
// the image button (1021), an image that activates (event 9, no value) and
// shows per-state images of its normal image file, in a layered variant
// that stacks the hover and focused images; and the labelled image (1017),
// an image control with a text label on it.
//
// Choices fixed here:
// - An image control's picture is the normal one unless it is grayed (with
//   a grayed image) or hovered (its hover image on the overlay, or, without
//   one, an overlay kept transparent); leaving it takes the hover picture
//   away again.
// - A grayed or suppressed image button ignores clicks and the select key.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/TextLabel.h"

#define GUI_NODE_TYPE_IMAGE 1005
#define GUI_NODE_TYPE_IMAGE_BUTTON 1021
#define GUI_NODE_TYPE_LABELED_IMAGE 1017
#define LABELED_IMAGE_LABEL_WIDTH 50
#define LABELED_IMAGE_FONT_SIZE 9

class CImageControl : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CImageControl *Create(CWidget *Parent);

  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return ImageWidget; }
  VOID UpdateVisualState() override;

  CWidget *ImageWidget;
  CWidget *Overlay;

 protected:
  explicit CImageControl(CWidget *Parent);
  BOOLEAN Inactive() const;
  // Shows the state's whole-file image, else its image id, on Widget.
  BOOLEAN ShowImage(CWidget *Widget, CONTROL_VISUAL_STATE State);
};

class CImageButton;

class CImageButtonDelegate final : public CControlDelegate {
 public:
  explicit CImageButtonDelegate(CImageButton *Button);
  // Event 9 without a value when the button reports.
  VOID Invoke(INT32 Value) override;
};

class CImageButton : public CImageControl {
 public:
  static CImageButton *Create(CWidget *Parent);

  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  VOID Activate() override;
  VOID UpdateVisualState() override;

  CImageButtonDelegate *Delegate;
  UINT8 Layered;

 protected:
  explicit CImageButton(CWidget *Parent);
  ~CImageButton() override;

 private:
  VOID ShowId(CWidget *Widget, UINT16 Id);
};

class CLabeledImage : public CImageControl {
 public:
  // The image control with its label (centred white text, 50 wide, fit to
  // the text) in the image widget.
  static CLabeledImage *Create(CWidget *Parent);

  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  // Data is the label's text: shown when not empty, centred in the content
  // unless attributes 403 and 404 place it.
  VOID SetBoundData(VOID *Data) override;
  VOID SetState(UINT32 State) override;

  CTextLabel *Label;
  INT32 LabelX, LabelY;  // -1, -1: centred

 protected:
  explicit CLabeledImage(CWidget *Parent);
};
