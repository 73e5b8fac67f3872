// The interactive control: the base of every control and container the
// widget factory makes.  It adds what the setup front end binds to: the
// attribute list that configures a control from the layout tables, the
// condition state of the bound question, hover and focus with per-state
// colours and images, the event handler through which the control reports,
// the bound data and value record with their display format, keyboard
// handling that turns unconsumed navigation keys into notices for the
// enclosing container, and a small animation that slides a widget into
// alignment with another.
//
// Choices fixed here for the whole toolkit:
// - States: 0 normal, 1 grayed (read-only), 2 suppressed (hidden).  Per-state
//   colours and images are chosen in one order everywhere: grayed, then
//   hover with focus, hover, focus, normal; a colour of 0 keeps the current
//   one.
// - Notices travel from a control to the first ancestor widget that has a
//   control (its OnNotify); event records go to the event handler as
//   (event context, record, value pointer), the record's first 32-bit field
//   being the event code.  An event context of 0 or all ones is none.
// - The bound data and the value record are the control's: setting another
//   frees the old one (the same pointer again changes nothing), and the
//   record is freed by the kind it was stored with.  Attribute texts are
//   copied and terminated; image GUID buffers take at most 16 bytes.
#pragma once

#include "Uefi.h"
#include "gui/anim/Animation.h"
#include "gui/controls/StyledControl.h"
#include "gui/props/PropertyTable.h"

// Navigation notices sent to the enclosing container.
#define NOTICE_LEFT 0x9006
#define NOTICE_RIGHT 0x9007
#define NOTICE_UP 0x9008
#define NOTICE_DOWN 0x9009
#define NOTICE_REVEAL 0x900C
#define NOTICE_TAB 0x900D
#define NOTICE_PAGE_UP 0x9010
#define NOTICE_PAGE_DOWN 0x9011
#define NOTICE_HOME 0x9012
#define NOTICE_END 0x9013
#define NOTICE_FOCUS_GAINED 0x10001
#define NOTICE_FOCUS_LOST 0x10002
#define NOTICE_POINTER_ENTERED 0x10003
#define NOTICE_POINTER_LEFT 0x10004
#define NOTICE_POPUP_CLOSED 0x10009

// Event codes given to the event handler.
#define CONTROL_EVENT_GROUP_FOCUS 3
#define CONTROL_EVENT_ACTIVATED 9
#define CONTROL_EVENT_DISMISSED 13
#define CONTROL_EVENT_REFRESH 23
#define CONTROL_EVENT_FOCUS_IN 26
#define CONTROL_EVENT_FOCUS_OUT 27
#define CONTROL_EVENT_POINTER_IN 28
#define CONTROL_EVENT_POINTER_OUT 29
#define CONTROL_EVENT_PAGE_SHOWN 30
#define CONTROL_EVENT_TEXT_COMMIT 31
#define CONTROL_EVENT_TEXT_CLICKED 32

#define CONTROL_STATE_NORMAL 0
#define CONTROL_STATE_GRAYED 1
#define CONTROL_STATE_SUPPRESSED 2

// Cursor images of the UI image file: the arrow, and the hand over a
// control that reports.
#define CURSOR_IMAGE_ARROW 2560
#define CURSOR_IMAGE_HAND 2561

// Per-state entries, in this order.
enum CONTROL_VISUAL_STATE {
  VisualNormal = 0,
  VisualFocused = 1,
  VisualGrayed = 2,
  VisualHover = 3,
  VisualHoverFocused = 4,
  VisualStates = 5,
};

// The record the handler receives.
struct CONTROL_EVENT {
  UINT32 Code;
  UINT32 Reserved;
  UINT32 Index;  // the row of a row activation
  UINT32 Reserved2;
};

typedef VOID (*CONTROL_EVENT_HANDLER)(UINT64 Context, CONTROL_EVENT *Event, VOID *Value);

// TRUE for an event context that names something (not 0, not all ones).
inline BOOLEAN IsValidEventContext(UINT64 Context) { return Context != 0 && Context != ~(UINT64)0; }

// A small reference-counted object through which a row or a button reports
// to its owner; Invoke is the owner's.
class CControlDelegate : public CRtlObject {
 public:
  VOID AddRef() { ReferenceCount++; }
  VOID Release() {
    if (ReferenceCount > 0 && --ReferenceCount == 0) {
      delete this;
    }
  }
  virtual VOID Invoke(INT32 Value) {}
  virtual ~CControlDelegate() = default;

  CControl *Control;
  INT32 ReferenceCount;

 protected:
  explicit CControlDelegate(CControl *Owner) : Control(Owner), ReferenceCount(1) {}
};

// An image by id: image Id of the file named by the GUID buffer.
struct CONTROL_IMAGE_REF {
  UINT16 Id;
  EFI_GUID *Guid;
};

class CInteractiveControl : public CStyledControl, public CAnimationClient {
 public:
  // The control's own overrides of the control slots.
  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnFocus() override;
  VOID OnBlur() override;
  // Passes 0x900C, 0x10001 and 0x10002 to the enclosing container; drops the
  // others.
  VOID OnNotify(UINT32 Code) override;
  VOID SyncWidgetState() override;

  // 40-61.
  virtual VOID Activate() {}
  virtual VOID ApplyAttributes(ATTRIBUTE_RECORD *List);
  virtual VOID SetEventContext(UINT64 Context) { EventContext = Context; }
  virtual UINT64 GetEventContext() { return EventContext; }
  virtual VOID SetDisplayFormat(UINT32 Format) { DisplayFormat = Format; }
  virtual VOID SetValueKind(UINT32 Kind) { ValueKind = Kind; }
  virtual VOID SetEventHandler(CONTROL_EVENT_HANDLER Handler) { EventHandler = Handler; }
  virtual VOID SetBoundData(VOID *Data);
  // Visible unless suppressed, enabled only when normal.
  virtual VOID SetState(UINT32 State);
  virtual UINT32 GetState() { return ControlState; }
  virtual VOID SetValueRecord(VOID *Record);
  // The own widget's focusable (interactive) flag.
  virtual VOID SetFocusable(BOOLEAN Focusable);
  // A focusable own widget joins the focus order, focusable there only when
  // normal.
  virtual VOID RegisterFocus();
  virtual CWidget *GetChildHost() { return NULL; }
  virtual CHAR16 GetKeyChar();
  virtual UINT16 GetKeyScanCode();
  // One widget of the focus order into *Out (the focus does not move): 1
  // next focusable, 2 previous focusable, 3 last, 4 first, 5 first focusable
  // from the head, 6 first focusable from the tail, 7 the focused one.
  virtual VOID QueryFocusOrder(UINT8 Code, CWidget **Out);
  virtual VOID MoveFocusGroup(CWidget **Widgets, UINT32 Count);
  virtual VOID InsertFocusWidgets(CWidget *After, CWidget **Widgets, UINT32 Count);
  virtual VOID RemoveFocusWidgets(CWidget *Anchor, CWidget **Widgets, UINT32 Count);
  // The application's last key record; NULL for Extended when there is no
  // key-code input.
  virtual VOID *GetKeyData(UINT8 Extended);
  // Border and fill colours by state.
  virtual VOID UpdateVisualState();

  // Slides Widget so that Anchor lines up with Reference (axis 0 vertical,
  // 1 horizontal; mode 1 near edges, 2 far edges; Offset pixels inside) over
  // the control's 100 ms animation.
  VOID AnimateAlign(CWidget *Widget, CWidget *Anchor, CWidget *Reference, INT32 Offset, INT32 Axis, INT32 Mode);
  // The same vertical alignment, at once.
  VOID PlaceAlign(CWidget *Widget, CWidget *Anchor, CWidget *Reference, INT32 Offset, INT32 Unused, INT32 Mode);
  VOID OnAnimationStep(UINT32 Id, double Progress) override;
  // The normal, hover and focused face images: with an id, Length bytes (at
  // most 16) of Source into that state's GUID buffer; with id 0, a copy of
  // Source as its whole-file image.
  VOID SetNormalImage(UINT32 Length, const VOID *Source, UINT16 Id);
  VOID SetHoverImageSource(UINT32 Length, const VOID *Source, UINT16 Id);
  VOID SetFocusedImageSource(UINT32 Length, const VOID *Source, UINT16 Id);
  VOID SetFontName(UINT32 Length, const VOID *Name);
  // Frees the buffer *Field points to and clears the field.
  static VOID FreeBuffer(VOID **Field);
  // Frees the texts and image paths of the attributes 308, 309, 313, 324,
  // 326 and 327.
  VOID FreeAttributeTexts();
  // The first ancestor widget with a control gets Code.
  VOID SendNotice(UINT32 Code);
  // handler(context, {Code, 0, Index}, Value) when there is a handler.
  VOID SendEvent(UINT32 Code, UINT32 Index, VOID *Value);
  // A handler, a valid event context and a focusable own widget.
  BOOLEAN CanReport();

  UINT32 ControlState;
  UINT32 Hover;
  UINT8 HasGrayedImage;
  UINT8 HasHoverImage;
  UINT8 Focus;
  UINT8 SyncedWidgetFlag;
  UINT8 GrayedLook;
  UINT64 EventContext;
  UINT32 DisplayFormat;
  UINT32 ValueKind;
  CONTROL_EVENT_HANDLER EventHandler;
  VOID *BoundData;
  VOID *ValueRecord;
  UINT32 RecordKind;  // the value kind the record was stored with
  ATTRIBUTE_RECORD *AttributeList;  // borrowed: the node owns it
  UINT32 TextColors[VisualStates];
  UINT32 BackgroundColors[VisualStates];
  UINT32 BorderColors[VisualStates];
  UINT32 FillColors[VisualStates];
  UINT32 ExtraColor;
  EFI_GUID *FileImages[VisualStates];
  CONTROL_IMAGE_REF IdImages[VisualStates];
  // Text references in the order normal, focused, hover, hover+focused,
  // grayed.
  CONTROL_IMAGE_REF TextRefs[VisualStates];
  CHAR16 *AttributeText;
  INT32 FontSize;
  CHAR8 *FontName;
  UINT32 Alignment;
  INT32 Metrics[8];
  CClientAnimation Animation;
  INT32 AnimationStartX, AnimationStartY;
  INT32 AnimationEndX, AnimationEndY;
  CWidget *AnimatedWidget;

 protected:
  explicit CInteractiveControl(CWidget *Parent);
  // Frees the bound data, the value record, the attribute texts, the GUID
  // buffers and the animation's manager entry.
  ~CInteractiveControl() override;
  // TRUE while grayed or suppressed: controls then ignore clicks, hover and
  // most keys.
  BOOLEAN IsInactive() const {
    return ControlState == CONTROL_STATE_GRAYED || ControlState == CONTROL_STATE_SUPPRESSED;
  }
  // The per-state entry that applies: grayed, hover with focus, hover,
  // focus, normal.
  CONTROL_VISUAL_STATE CurrentVisualState() const;
  // The hover and the leave of a control that shows them: nothing while
  // inactive (a hover neither while hovered); otherwise the base operation,
  // the hover flag and UpdateVisualState.  TRUE when they ran.
  BOOLEAN ShowHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  BOOLEAN ShowLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit);
  // The frame's border and fill colours of State (a colour of 0 keeps the
  // current one); a change repaints.
  VOID ApplyFrameColors(CONTROL_VISUAL_STATE State);
  // After the base SetState: the widget hidden when suppressed, else the
  // visuals refreshed.
  VOID HideOrRefresh(UINT32 State);
  VOID ShowCursorImage(UINT16 Id);
  VOID SetStateImage(CONTROL_VISUAL_STATE State, UINT32 Length, const VOID *Source, UINT16 Id);
};
