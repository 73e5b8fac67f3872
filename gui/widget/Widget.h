// The toolkit's widget: the node of the visual tree.  A rectangle with a
// position, a size, colours, flags and an optional off-screen surface,
// linked to its parent, children and siblings, optionally owned by a control
// (gui/widget/Control.h) that draws its content and takes its events,
// optionally arranged by a layout (gui/widget/Layout.h) and observed by
// update nodes (gui/anim/UpdateList.h).
//
// Choices fixed here for the whole toolkit:
// - Ownership: widgets are reference counted (AddRef / Release, a count of 1
//   at creation).  A widget made with a parent is held only by that parent:
//   removing it from the parent destroys it.  Destroying a widget removes
//   and releases its children, detaches its control (which then dies unless
//   someone else holds it), releases its layout and its observers, and tells
//   the focus manager, the pointer dispatcher, the compositor and the timer
//   service to forget it, so that none of them keeps a dangling pointer.
// - Children are kept in drawing order: the last child is drawn on top and
//   is hit-tested first.
// - Geometry is in whole pixels: x and y are relative to the coordinate
//   parent (normally the tree parent), screenX and screenY are derived.
//   Setters never draw: they invalidate the old and new areas and request
//   repaints; the compositor paints and composes once per loop turn.
// - Images come from the image cache (gui/image/ImageCache.h); the widget
//   keeps a reference of the bitmap it shows.
// - Pointer events carry (x, y, flags, widget under the pointer) with x and y
//   relative to the widget that first received the event; a widget without a
//   control passes them to its parent unchanged.
//
// The design numbers the widget's operations 0 to 195; where other modules
// name a slot, it maps to these methods: 1-2 GetScreenX/Y, 3-4 OffsetXOf/
// OffsetYOf, 5 GetEffectiveAlpha, 6-7 Get/SetParent, 8-9 Get/SetControl, 10
// AddChild, 11 OnChildAdded, 12 RemoveChild, 13 MoveChildToTop, 14
// BringToFront, 15 MoveChildToBottom, 16 SendToBack, 17 Invalidate, 18
// Repaint, 19-20 PaintTree/ComposeTree, 21 OnRepaintRequested, 22
// ResetGroupCache, 23 IsDirty, 24-26 Add/Remove/NotifyObservers, 27
// ReleaseSurface, 28 IsOffScreen, 29 GetScreenRect, 30 GetSurface, 31
// GetPixels, 32 ContainsPoint, 33 IsOnScreen, 34-41 sibling and child links,
// 42 FindById, 43-46 GetControlValueA/SetControlValueA/GetControlValueB/
// SetControlValueB, 47-48 OnFocus/OnBlur, 49 KeepInsideClipAncestor, 50
// HitTest, 51 GetClipAncestor, 52-54 FitToChildren/Relayout/LayoutChildren,
// 55-56 Get/SetLayout, 57 BroadcastNotify, 58 OnNotify, 60 BubbleNotify,
// 61-62 FindFocusableForward/Backward, 63-64 Get/SetFocusLink, 65
// SetColorMatrix, 66 SetImageById, 67 SetImageFromPixels, 68 GetImage, 69
// OnKey, 72 OnCommand, 73-85 the pointer events, 90 OnTimer, 91 UpdateMark,
// 92-93 Get/SetId, 94-195 the field getters and setters below (161
// SetImageByPath).  Slots the design leaves empty have no method.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"

class CControl;
class CLayout;
class CUpdateNode;

// Observer codes of NotifyObservers.  An observer is told when its mask
// ANDed with the code is non-zero (a mask of 16 also hears 17 and 18).
#define WIDGET_CHANGED_X 1
#define WIDGET_CHANGED_Y 2
#define WIDGET_CHANGED_WIDTH 4
#define WIDGET_CHANGED_HEIGHT 8
#define WIDGET_REPAINT_REQUESTED 16
#define WIDGET_BROUGHT_TO_FRONT 17
#define WIDGET_LAID_OUT 18

// The observer table starts with and grows by this many entries.
#define WIDGET_OBSERVER_STEP 100

// Anchors: where ApplyAnchors puts the widget in its parent.
#define WIDGET_ANCHOR_NEAR 0      // margin from the near edge
#define WIDGET_ANCHOR_CENTER 1    // centred
#define WIDGET_ANCHOR_FAR 2       // margin from the far edge
#define WIDGET_ANCHOR_ABSOLUTE 3  // left where it is

// HitTest flags: only pointer targets count.
#define WIDGET_HIT_POINTER_TARGETS 0x01

// The off-screen surface of a painted widget, of the widget's size when it
// was made, or only of the part its control draws (at OriginX, OriginY in
// the widget; the rest is transparent).  Opaque: the last paint began with
// an opaque background colour over every pixel, so composing it upright
// copies.
struct WIDGET_SURFACE {
  CGfxCanvas *Canvas;
  CGfxBitmap *Bitmap;
  INT32 Width;
  INT32 Height;
  INT32 OriginX;
  INT32 OriginY;
  UINT8 Opaque;
  UINT8 Fresh;  // zero-filled and not painted yet
};

struct WIDGET_OBSERVER {
  CUpdateNode *Observer;  // NULL: an empty entry
  UINT64 Mask;
};

class CWidget : public CRtlObject {
 public:
  // A widget with the defaults (alpha 255, visible, absolute anchors, frame
  // border and fill flags on, scale 1.0, the parent's foreground colour).
  // With a parent it is appended to it and held by it alone; without one the
  // caller holds its one reference.  NULL when memory runs out.
  static CWidget *Create(CWidget *Parent);

  VOID AddRef() { ReferenceCount_++; }
  // Drops one reference; the last one destroys the widget.
  VOID Release();
  INT32 ReferenceCount() const { return ReferenceCount_; }

  // ---- Tree ----------------------------------------------------------------
  CWidget *GetParent() const { return Parent_; }
  // Sets the tree parent and the coordinate parent (the parent's childOrigin
  // instead, when it has one, this widget has no coordinate parent yet and
  // keepCoordinateParent is clear).  The child lists are not touched.
  VOID SetParent(CWidget *Parent);
  CControl *GetControl() const { return Control_; }
  // Stores the control and calls its SetWidget(this) (NULL detaches).
  VOID SetControl(CControl *Control);
  // Appends Child, takes a reference of it; the layout is not told.
  CWidget *AddChild(CWidget *Child);
  // Tells the layout that Child was added (its creator calls this).
  VOID OnChildAdded(CWidget *Child);
  // Unlinks Child, drops its reference (destroying it at 0), then tells the
  // layout.  Focus links and marks of this widget and its ancestors that
  // point into Child's subtree are cleared first.  Nothing for a widget that
  // is not a child.
  VOID RemoveChild(CWidget *Child);
  VOID MoveChildToTop(CWidget *Child);
  VOID MoveChildToBottom(CWidget *Child);
  VOID BringToFront();
  VOID SendToBack();
  CWidget *GetFirstChild() const { return FirstChild_; }
  CWidget *GetLastChild() const { return LastChild_; }
  CWidget *GetNextSibling() const { return NextSibling_; }
  CWidget *GetPrevSibling() const { return PrevSibling_; }
  VOID SetFirstChild(CWidget *Widget) { FirstChild_ = Widget; }
  VOID SetLastChild(CWidget *Widget) { LastChild_ = Widget; }
  VOID SetNextSibling(CWidget *Widget) { NextSibling_ = Widget; }
  VOID SetPrevSibling(CWidget *Widget) { PrevSibling_ = Widget; }
  // Depth first, this widget first.
  CWidget *FindById(UINT32 Id);
  // TRUE when Widget is this widget or one of its descendants.
  BOOLEAN Contains(const CWidget *Widget) const;

  // ---- Drawing (the compositor's passes are in gui/compose) -------------------
  VOID Invalidate();
  // Marks the widget dirty and asks the compositor for a paint pass.
  VOID Repaint();
  VOID OnRepaintRequested();
  VOID PaintTree();
  VOID ComposeTree(CGfxCanvas *Canvas, INT32 Count, GFX_RECT *Rects, const GFX_RECT *Clip, INT32 OffsetX,
                   INT32 OffsetY);
  VOID RenderGroupCache();
  // A new zero-filled surface of Width x Height replacing the old one (its
  // pixels left as allocated without Clear, for a paint that covers them
  // all); FALSE (and no surface) when memory runs out.
  BOOLEAN CreateSurface(INT32 Width, INT32 Height, BOOLEAN Clear = TRUE);
  VOID ResetGroupCache() { GroupValid_ = 0; }
  BOOLEAN IsDirty() const { return Dirty_ != 0; }
  VOID SetDirty(BOOLEAN Dirty) { Dirty_ = Dirty ? 1 : 0; }
  // Frees the surfaces of this widget and its subtree (each one freed marks
  // its widget dirty).
  VOID ReleaseSurface();
  // Invisible, or entirely left of or above the screen, or starting beyond
  // its right or bottom edge.  Releases the surfaces when it answers TRUE.
  BOOLEAN IsOffScreen();
  GFX_RECT GetScreenRect() const;
  WIDGET_SURFACE *GetSurface() const { return Surface_; }
  // The surface's pixels for direct writes (made when missing); the widget
  // then draws content.  NULL when no surface can be had.  Writers store
  // premultiplied pixels and call MarkDirty on the surface bitmap.
  UINT32 *GetPixels();
  BOOLEAN ContainsPoint(INT32 X, INT32 Y) const;
  BOOLEAN IsOnScreen() const;
  CGfxBitmap *GetGroupBitmap() const { return GroupBitmap_; }
  BOOLEAN IsGroupValid() const { return GroupValid_ != 0; }
  // The group caches of this widget and of each ancestor drawn as a group
  // become stale.
  VOID MarkGroupsStale();

  // ---- Observers ----------------------------------------------------------------
  // Enters Observer with Mask in the first empty entry (the table grows by
  // 100) and takes a reference of it.  Returns the observer.
  CUpdateNode *AddObserver(CUpdateNode *Observer, UINT64 Mask);
  // Empties the observer's entry and releases it; nothing when it is not
  // registered.
  VOID RemoveObserver(CUpdateNode *Observer);
  VOID NotifyObservers(UINT32 Code);
  INT32 GetObserverCount() const { return ObserverCount_; }

  // ---- Geometry -------------------------------------------------------------------
  INT32 GetScreenX() const { return ScreenX_; }
  INT32 GetScreenY() const { return ScreenY_; }
  INT32 OffsetXOf(const CWidget *Other) const { return Other->ScreenX_ - ScreenX_; }
  INT32 OffsetYOf(const CWidget *Other) const { return Other->ScreenY_ - ScreenY_; }
  // Own alpha times each ancestor's, divided by 255 at each step; inside a
  // group being rendered only up to the group (its alpha is applied when the
  // group bitmap is composed).
  UINT8 GetEffectiveAlpha() const;
  INT32 GetX() const { return X_; }
  INT32 GetY() const { return Y_; }
  INT32 GetWidth() const { return Width_; }
  INT32 GetHeight() const { return Height_; }
  VOID SetX(INT32 Value);
  VOID SetY(INT32 Value);
  VOID SetWidth(INT32 Value);
  VOID SetHeight(INT32 Value);
  // Places this widget by its anchors and margins, then its children.
  VOID ApplyAnchors();
  // Shifts the widget inside the screen rectangle of its clip ancestor.
  VOID KeepInsideClipAncestor();
  // The topmost widget under the screen point (X, Y); see the flags above.
  CWidget *HitTest(INT32 X, INT32 Y, UINT32 Flags);
  // The nearest ancestor with the clip flag, else the compositor's screen
  // root.
  CWidget *GetClipAncestor() const;
  VOID FitToChildren();
  VOID Relayout(BOOLEAN RelayoutParent);
  VOID LayoutChildren();
  CLayout *GetLayout() const { return Layout_; }
  // Takes a reference of Layout and arranges the children; NULL changes
  // nothing.
  CLayout *SetLayout(CLayout *Layout);

  // ---- Notifications and focus ------------------------------------------------
  VOID BroadcastNotify(UINT32 Code);
  VOID OnNotify(UINT32 Code);
  // The first ancestor with a control gets OnNotify(Code).
  VOID BubbleNotify(UINT32 Code);
  // The first focusable widget (a control, interactive, visible, enabled) at
  // or after Start along the siblings, searching each one's focus link and
  // then its children; NULL when there is none.
  static CWidget *FindFocusableForward(CWidget *Start);
  static CWidget *FindFocusableBackward(CWidget *Start);
  CWidget *GetFocusLink() const { return FocusLink_; }
  VOID SetFocusLink(CWidget *Widget) { FocusLink_ = Widget; }
  // A container that marks its current item moves the mark to the deepest
  // widget along its focus links.
  VOID UpdateMark();

  // ---- Events: forwarded to the control, some up to the parent -----------------
  VOID OnFocus();
  VOID OnBlur();
  BOOLEAN OnKey(UINT32 Action);
  VOID OnCommand(UINT64 Command);
  VOID OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnRightDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {}
  VOID OnRightUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {}
  VOID OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnButtonEvent(UINT32 Number, INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {}
  VOID OnDragMove(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  VOID OnTimer(UINT64 Argument);
  // The control's spare accessors (0 without a control).
  UINT64 GetControlValueA();
  VOID SetControlValueA(UINT64 Value);
  UINT64 GetControlValueB();
  VOID SetControlValueB(UINT64 Value);

  // ---- Images -------------------------------------------------------------------
  VOID SetColorMatrix(const float *Matrix);
  const float *GetColorMatrix() const { return ColorMatrix_; }
  // Image Id of the platform's image file Source (id 0: the firmware-volume
  // file Source taken whole).
  VOID SetImageById(const EFI_GUID *Source, UINT16 Id);
  // A copy of BLT pixels of the widget's current size, stored in the image
  // cache under the 16 bytes of Key (replacing that key's image).
  VOID SetImageFromPixels(const UINT8 *Key, UINT32 Flags, const VOID *Pixels);
  VOID SetImageByPath(const CHAR8 *Path);
  CGfxBitmap *GetImage() const { return Image_; }
  INT32 GetImageWidth() const { return ImageWidth_; }
  INT32 GetImageHeight() const { return ImageHeight_; }

  // ---- Fields -------------------------------------------------------------------
  UINT32 GetId() const { return Id_; }
  VOID SetId(UINT32 Id) { Id_ = Id; }
  INT32 GetRotation() const { return Rotation_; }
  VOID SetRotation(INT32 Degrees);
  INT32 GetPivotX() const { return PivotX_; }
  INT32 GetPivotY() const { return PivotY_; }
  VOID SetPivotX(INT32 Value);
  VOID SetPivotY(INT32 Value);
  UINT8 GetAlpha() const { return Alpha_; }
  VOID SetAlpha(UINT8 Value);
  UINT32 GetBackgroundColor() const { return BackgroundColor_; }
  VOID SetBackgroundColor(UINT32 Color);
  UINT32 GetForegroundColor() const { return ForegroundColor_; }
  VOID SetForegroundColor(UINT32 Color);
  BOOLEAN IsCachedGroup() const { return CachedGroup_ != 0; }
  VOID SetCachedGroup(BOOLEAN Value);
  BOOLEAN IsInteractive() const { return Interactive_ != 0; }
  VOID SetInteractive(BOOLEAN Value) { Interactive_ = Value ? 1 : 0; }
  BOOLEAN GetKeysToNext() const { return KeysToNext_ != 0; }
  VOID SetKeysToNext(BOOLEAN Value) { KeysToNext_ = Value ? 1 : 0; }
  BOOLEAN GetClip() const { return Clip_ != 0; }
  VOID SetClip(BOOLEAN Value);
  BOOLEAN GetSpareFlag() const { return SpareFlag_ != 0; }
  VOID SetSpareFlag(BOOLEAN Value) { SpareFlag_ = Value ? 1 : 0; }
  BOOLEAN IsEnabled() const { return Enabled_ != 0; }
  VOID SetEnabled(BOOLEAN Value) { Enabled_ = Value ? 1 : 0; }
  BOOLEAN GetFrameShadow() const { return FrameShadow_ != 0; }
  BOOLEAN GetFrameBorder() const { return FrameBorder_ != 0; }
  BOOLEAN GetFrameFill() const { return FrameFill_ != 0; }
  VOID SetFrameShadow(BOOLEAN Value);
  VOID SetFrameBorder(BOOLEAN Value);
  VOID SetFrameFill(BOOLEAN Value);
  INT32 GetHorizontalAnchor() const { return HorizontalAnchor_; }
  INT32 GetVerticalAnchor() const { return VerticalAnchor_; }
  VOID SetHorizontalAnchor(INT32 Anchor);
  VOID SetVerticalAnchor(INT32 Anchor);
  BOOLEAN IsVisible() const { return Visible_ != 0; }
  // Showing and hiding invalidate the widget's area, so that hidden pixels
  // leave the screen.
  VOID SetVisible(BOOLEAN Value);
  BOOLEAN GetKeepCoordinateParent() const { return KeepCoordinateParent_ != 0; }
  VOID SetKeepCoordinateParent(BOOLEAN Value) { KeepCoordinateParent_ = Value ? 1 : 0; }
  CWidget *GetChildOrigin() const { return ChildOrigin_; }
  VOID SetChildOrigin(CWidget *Widget) { ChildOrigin_ = Widget; }
  CWidget *GetCoordinateParent() const { return CoordinateParent_; }
  VOID SetCoordinateParent(CWidget *Widget);
  BOOLEAN GetShadow() const { return Shadow_ != 0; }
  VOID SetShadow(BOOLEAN Value);
  INT32 GetTextBlurStyle() const { return TextBlurStyle_; }
  VOID SetTextBlurStyle(INT32 Style) { TextBlurStyle_ = Style; }
  INT32 GetShadowSize() const { return ShadowSize_; }
  VOID SetShadowSize(INT32 Size);
  INT32 GetMarginX() const { return MarginX_; }
  INT32 GetMarginY() const { return MarginY_; }
  VOID SetMarginX(INT32 Value) { MarginX_ = Value; }
  VOID SetMarginY(INT32 Value) { MarginY_ = Value; }
  float GetSpareValue() const { return SpareValue_; }
  VOID SetSpareValue(float Value);
  BOOLEAN IsPointerTarget() const { return PointerTarget_ != 0; }
  VOID SetPointerTarget(BOOLEAN Value) { PointerTarget_ = Value ? 1 : 0; }
  BOOLEAN GetBackgroundBlur() const { return BackgroundBlur_ != 0; }
  VOID SetBackgroundBlur(BOOLEAN Value) { BackgroundBlur_ = Value ? 1 : 0; }
  VOID *GetSparePointer() const { return SparePointer_; }
  BOOLEAN GetShowImage() const { return ShowImage_ != 0; }
  VOID SetShowImage(BOOLEAN Value);
  BOOLEAN GetDrawsContent() const { return DrawsContent_ != 0; }
  VOID SetDrawsContent(BOOLEAN Value) { DrawsContent_ = Value ? 1 : 0; }
  BOOLEAN IsOpaque() const { return Opaque_ != 0; }
  VOID SetOpaque(BOOLEAN Value) { Opaque_ = Value ? 1 : 0; }
  BOOLEAN GetNoRelayout() const { return NoRelayout_ != 0; }
  VOID SetNoRelayout(BOOLEAN Value) { NoRelayout_ = Value ? 1 : 0; }
  BOOLEAN GetSpareFlag2() const { return SpareFlag2_ != 0; }
  VOID SetSpareFlag2(BOOLEAN Value) { SpareFlag2_ = Value ? 1 : 0; }
  INT32 GetFitPaddingA() const { return FitPaddingA_; }
  INT32 GetFitPaddingB() const { return FitPaddingB_; }
  VOID SetFitPaddingA(INT32 Value) { FitPaddingA_ = Value; }
  VOID SetFitPaddingB(INT32 Value) { FitPaddingB_ = Value; }
  BOOLEAN GetFitBoth() const { return FitBoth_ != 0; }
  BOOLEAN GetFitWidth() const { return FitWidth_ != 0; }
  BOOLEAN GetFitHeight() const { return FitHeight_ != 0; }
  VOID SetFitBoth(BOOLEAN Value) { FitBoth_ = Value ? 1 : 0; }
  VOID SetFitWidth(BOOLEAN Value) { FitWidth_ = Value ? 1 : 0; }
  VOID SetFitHeight(BOOLEAN Value) { FitHeight_ = Value ? 1 : 0; }
  BOOLEAN GetKeepInsideClip() const { return KeepInsideClip_ != 0; }
  VOID SetKeepInsideClip(BOOLEAN Value) { KeepInsideClip_ = Value ? 1 : 0; }
  BOOLEAN GetColorMatrixOn() const { return ColorMatrixOn_ != 0; }
  VOID SetColorMatrixOn(BOOLEAN Value) { ColorMatrixOn_ = Value ? 1 : 0; }
  float GetScale() const { return Scale_; }
  VOID SetScale(float Value);
  BOOLEAN GetKeepSurface() const { return KeepSurface_ != 0; }
  VOID SetKeepSurface(BOOLEAN Value) { KeepSurface_ = Value ? 1 : 0; }
  CWidget *GetMarkedWidget() const { return MarkedWidget_; }
  VOID SetMarkedWidget(CWidget *Widget) { MarkedWidget_ = Widget; }
  BOOLEAN GetMarksCurrent() const { return MarksCurrent_ != 0; }
  VOID SetMarksCurrent(BOOLEAN Value) { MarksCurrent_ = Value ? 1 : 0; }
  BOOLEAN IsMarked() const { return Marked_ != 0; }
  VOID SetMarked(BOOLEAN Value) { Marked_ = Value ? 1 : 0; }

 protected:
  explicit CWidget(CWidget *Parent);
  virtual ~CWidget();

 private:
  VOID UpdateScreen(BOOLEAN Vertical);
  VOID Move(BOOLEAN Vertical, INT32 Value);
  VOID Resize(BOOLEAN Vertical, INT32 Value);
  VOID ComposeSelf(CGfxCanvas *Canvas, INT32 Count, const GFX_RECT *Rects, const GFX_RECT *Own, INT32 OffsetX,
                   INT32 OffsetY, CGfxBitmap *Bitmap, BOOLEAN WithFilter);
  VOID FreeSurface();
  BOOLEAN IsTurned() const;
  BOOLEAN ReplacesWhatIsBelow() const;
  INT32 UncoveredParts(const GFX_RECT *Part, GFX_IRECT *Pieces, UINT32 Capacity) const;
  GFX_IRECT DrawnArea();
  VOID SetImageBitmap(CGfxBitmap *Bitmap);
  VOID ForgetLinksInto(CWidget *Removed);

  CWidget *Parent_ = NULL;
  CWidget *FirstChild_ = NULL;
  CWidget *LastChild_ = NULL;
  CWidget *NextSibling_ = NULL;
  CWidget *PrevSibling_ = NULL;
  UINT8 Dirty_ = 0;
  CControl *Control_ = NULL;
  WIDGET_SURFACE *Surface_ = NULL;
  UINT8 GroupValid_ = 0;
  CGfxBitmap *GroupBitmap_ = NULL;
  INT32 ScreenX_ = 0;
  INT32 ScreenY_ = 0;
  CLayout *Layout_ = NULL;
  CWidget *FocusLink_ = NULL;
  UINT32 Id_ = 0;
  INT32 X_ = 0;
  INT32 Y_ = 0;
  INT32 Width_ = 0;
  INT32 Height_ = 0;
  INT32 Rotation_ = 0;
  INT32 PivotX_ = 0;
  INT32 PivotY_ = 0;
  UINT8 Alpha_ = 255;
  UINT32 BackgroundColor_ = 0;
  UINT32 ForegroundColor_ = 0;
  UINT8 CachedGroup_ = 0;
  UINT8 Interactive_ = 0;
  UINT8 KeysToNext_ = 0;
  UINT8 Clip_ = 0;
  UINT8 SpareFlag_ = 0;
  UINT8 Enabled_ = 0;
  UINT8 FrameShadow_ = 0;
  UINT8 FrameBorder_ = 1;
  UINT8 FrameFill_ = 1;
  INT32 HorizontalAnchor_ = 3;
  INT32 VerticalAnchor_ = 3;
  UINT8 Visible_ = 1;
  UINT8 KeepCoordinateParent_ = 0;
  CWidget *ChildOrigin_ = NULL;
  CWidget *CoordinateParent_ = NULL;
  UINT8 Shadow_ = 0;
  INT32 TextBlurStyle_ = 0;
  INT32 ShadowSize_ = 0;
  INT32 MarginX_ = 0;
  INT32 MarginY_ = 0;
  float SpareValue_ = 0.0f;
  UINT8 PointerTarget_ = 0;
  UINT8 BackgroundBlur_ = 0;
  VOID *SparePointer_ = NULL;
  UINT8 ShowImage_ = 0;
  UINT8 DrawsContent_ = 0;
  UINT8 Opaque_ = 0;
  UINT8 NoRelayout_ = 0;
  UINT8 SpareFlag2_ = 0;
  INT32 FitPaddingA_ = 0;
  INT32 FitPaddingB_ = 0;
  UINT8 FitBoth_ = 0;
  UINT8 FitWidth_ = 0;
  UINT8 FitHeight_ = 0;
  UINT8 KeepInsideClip_ = 0;
  UINT8 ColorMatrixOn_ = 0;
  float Scale_ = 1.0f;
  UINT8 KeepSurface_ = 0;
  CWidget *MarkedWidget_ = NULL;
  UINT8 MarksCurrent_ = 0;
  UINT8 Marked_ = 0;
  INT32 ObserverCapacity_ = 0;
  INT32 ObserverCount_ = 0;
  WIDGET_OBSERVER *Observers_ = NULL;
  CGfxBitmap *Image_ = NULL;
  INT32 ImageWidth_ = 0;
  INT32 ImageHeight_ = 0;
  float ColorMatrix_[20] = {};
  UINT8 RenderingGroup_ = 0;
  INT32 ReferenceCount_ = 1;
};
