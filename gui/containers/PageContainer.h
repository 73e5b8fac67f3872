// The page containers: the page container (node type 2001), root of a page
// or of a panel; the sliding window (2010), root of popups and dialogs; and
// the setup page container (2011), root of an Advanced Mode page.  They
// host their children on their own widget, move the keyboard focus among
// them by the arrow keys according to a navigation mode, can run a 400 ms
// transition (slide in from the right, or fade out) and send a periodic
// refresh event (23) to their handler.
//
// Choices fixed here:
// - Navigation modes (attribute 353): 0 and 3 to 5 wrap at the ends, 1 and
//   6 wrap only under the desktop; 3 passes down on and ignores up, 4 the
//   reverse, 5 passes both, 6 ignores both; 2 (and above 7) moves only left
//   and right without wrapping and Tab with it; 7 passes every notice on.
// - The first transition fixes the page's home position; later ones slide
//   back to it.  TransitionDoneFlag is 0 and GuiInputIdle 0 while one runs
//   (one flag for all pages: overlapping transitions report done at the
//   first end).
// - A refresh timer (attribute 354, in 100 ms ticks) is a callback timer of
//   the timer service; applying the attribute again replaces it, and the
//   destructor stops it, so no tick reaches a page that is gone.  The
//   sliding window registers a second one of the same period (two events
//   per period, as the layout tables expect).
#pragma once

#include "Uefi.h"
#include "gui/anim/TimerService.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_PAGE 2001
#define GUI_NODE_TYPE_SLIDING_WINDOW 2010
#define GUI_NODE_TYPE_SETUP_PAGE 2011

#define PAGE_TRANSITION_MS 400
#define PAGE_NAVIGATION_DEFAULT 1

extern const CONTROL_CLASS_TAG PageContainerTag;
extern const CONTROL_CLASS_TAG KovoSetupPageContainerTag;

class CPageContainer : public CInteractiveControl, public CTimerClient {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CPageContainer *Create(CWidget *Parent);

  // Slides the page in from its right (or, with FadeMode, fades it out and
  // hides it) over 400 ms.
  VOID StartTransition();
  // Ends a running transition at once, at its end.
  VOID OnTransitionEnd();

  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnTimer(UINT64 Argument) override;
  VOID OnTimerTick() override;
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  CWidget *GetChildHost() override { return GetWidget(); }
  VOID OnAnimationStep(UINT32 Id, double Progress) override;
  VOID OnAnimationEnd(UINT32 Id) override;

  INT32 TransitionStartX, TransitionStartY;
  INT32 TransitionEndX, TransitionEndY;
  INT32 HomeX, HomeY;
  INT32 SavedHomeX, SavedHomeY;  // -1: not captured yet
  CClientAnimation Transition;
  INT32 NavigationMode;
  UINT8 TransitionRunning;
  UINT32 RefreshTimerId;  // TIMER_ID_NONE (or 0): none
  UINT8 FadeMode;

 protected:
  explicit CPageContainer(CWidget *Parent);
  ~CPageContainer() override;
  // The page's navigation of a notice (step by mode).
  VOID Navigate(UINT32 Code);
  BOOLEAN IsRootless();
};

class CSlidingWindow : public CPageContainer {
 public:
  static CSlidingWindow *Create(CWidget *Parent);

  // Moves the window from the slide start to the slide end over 400 ms and
  // puts it at the final position at the end (the opener sets the three).
  VOID StartSlide();
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID OnAnimationStep(UINT32 Id, double Progress) override;
  VOID OnAnimationEnd(UINT32 Id) override;

  INT32 SlideStartX, SlideStartY;
  INT32 SlideEndX, SlideEndY;
  INT32 SlideFinalX, SlideFinalY;
  CClientAnimation Slide;
  UINT8 SlideRunning;
  UINT32 SecondTimerId;

 protected:
  explicit CSlidingWindow(CWidget *Parent);
  ~CSlidingWindow() override;
};

class CKovoSetupPageContainer : public CPageContainer {
 public:
  static CKovoSetupPageContainer *Create(CWidget *Parent);

  // Consumes no key.
  BOOLEAN OnKey(UINT32 Action) override { return FALSE; }
  // Left and right to the tab bar; the focus-in bookkeeping and event 30.
  VOID OnNotify(UINT32 Code) override;

 protected:
  explicit CKovoSetupPageContainer(CWidget *Parent);
};
