// Controls: the reference-counted behaviour objects that own and drive a
// widget (gui/widget/Widget.h), draw its content and take its events, and
// the root control of the desktop.
//
// Choices fixed here for the whole toolkit:
// - A control starts with a count of 2: its creator's reference and the
//   widget's link.  The creator drops its reference (Release) when it no
//   longer needs the pointer; the widget drops the other when it is
//   destroyed or given another control, so a control lives as long as its
//   widget.  The widget pointer is cleared before a control's destructor
//   runs: destructors free their own buffers and never touch the widget.
// - Events a control does not handle go up to the nearest ancestor widget
//   that has a control, with the arguments unchanged (coordinates stay
//   relative to the first receiver): unhandled events climb the tree.
// - Kinds are told apart without run-time type information: a control may
//   carry a class tag, the address of a static CONTROL_CLASS_TAG record.
//   IsKindOf compares addresses; a subclass that installs its own record is
//   not of its parent's kind.
//
// The design numbers the control's operations 0 to 38 in the order of the
// virtual methods below (8, 9, 11-13 and 17-20 are spare and have no method).
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"

class CWidget;

// A static record whose address identifies a control class.
struct CONTROL_CLASS_TAG {
  const CHAR8 *Name;
};

class CControl : public CRtlObject {
 public:
  VOID AddRef() { ReferenceCount_++; }
  // Drops one reference; the last one destroys the control (its widget
  // pointer cleared first).
  VOID Release();
  INT32 ReferenceCount() const { return ReferenceCount_; }

  // 0, 1
  virtual CWidget *GetWidget() { return Widget_; }
  // Stores Widget when the control has none or Widget is not NULL; NULL
  // while a widget is held drops the widget's reference.
  virtual VOID SetWidget(CWidget *Widget);
  // 2: draws on the canvas of the widget's surface (matrix and clip saved).
  virtual VOID DrawContent(CGfxCanvas *Canvas) {}
  // 3
  virtual VOID OnCommand(UINT64 Command) {}
  // 4-7, 10: passed to the nearest ancestor widget with a control.
  virtual VOID OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  virtual VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  virtual VOID OnReleaseElsewhere(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  virtual VOID OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  virtual VOID OnThirdButton(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  // 14: does not climb.
  virtual VOID OnDragMove(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {}
  // 15, 16: passed on likewise.
  virtual VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  virtual VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  // 21: TRUE when the key action is consumed.
  virtual BOOLEAN OnKey(UINT32 Action) { return FALSE; }
  // 22, 23
  virtual VOID OnFocus() {}
  virtual VOID OnBlur() {}
  // 24-27: after the widget's geometry changed.
  virtual VOID OnXChanged() {}
  virtual VOID OnYChanged() {}
  virtual VOID OnWidthChanged() {}
  virtual VOID OnHeightChanged() {}
  // 28
  virtual VOID OnTimer(UINT64 Argument) {}
  // 29-32: spare accessors reached through the widget.
  virtual UINT64 GetValueA() { return 0; }
  virtual VOID SetValueA(UINT64 Value) {}
  virtual UINT64 GetValueB() { return 0; }
  virtual VOID SetValueB(UINT64 Value) {}
  // 33
  virtual VOID OnNotify(UINT32 Code) {}
  // 34: the widget's mark changed.
  virtual VOID SyncWidgetState() {}
  // 35
  virtual BOOLEAN IsKindOf(const CONTROL_CLASS_TAG *Tag) const { return ClassTag_ != NULL && ClassTag_ == Tag; }
  // 36
  virtual ~CControl() = default;
  // Not a numbered operation: the paint pass's saving.  TRUE with the part
  // of the widget (its own coordinates, inside it) that DrawContent can
  // touch, when the rest stays transparent; FALSE: the whole widget.
  virtual BOOLEAN GetDrawnArea(GFX_IRECT *Area) { return FALSE; }
  // 37, 38
  VOID SetClassTag(const CONTROL_CLASS_TAG *Tag) { ClassTag_ = Tag; }
  const CONTROL_CLASS_TAG *GetClassTag() const { return ClassTag_; }

 protected:
  // The construction pattern: count 2, a new widget on Parent that knows
  // this control, and the parent's layout told of it.  Widget_ is NULL when
  // memory ran out.
  explicit CControl(CWidget *Parent);
  // A control without a widget of its own (the root control).
  CControl() : ClassTag_(NULL), Widget_(NULL), ReferenceCount_(2) {}
  CWidget *PassTarget() const;

 private:
  const CONTROL_CLASS_TAG *ClassTag_;
  CWidget *Widget_;
  INT32 ReferenceCount_;
};

// The desktop's control: the screen widget (the root of the visual tree,
// without parent or control), the desktop widget (its first child, this
// control's widget, under which every page and window is made), the
// tooltip and cursor controls (later children of the screen widget, drawn
// above the desktop) and the screen size.
class CRootControl : public CControl {
 public:
  // Made on first use; the singleton holds one reference.
  static CRootControl *GetInstance();
  // The instance when it exists, without making it.
  static CRootControl *Existing();
  // Unlinks the desktop widget and releases the screen widget, and with it
  // the whole tree (the driver's unload and tests).
  static VOID Destroy();

  CWidget *ScreenWidget;
  CControl *CursorControl;
  CControl *TooltipControl;
  UINT32 ScreenWidth;
  UINT32 ScreenHeight;

 private:
  CRootControl() : ScreenWidget(NULL), CursorControl(NULL), TooltipControl(NULL), ScreenWidth(0), ScreenHeight(0) {}
  ~CRootControl() override;
};
