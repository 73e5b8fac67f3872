// The engine's glue of the text-mode pages: what each frame of a page is
// filled with, the label rows the engine adds to a frame, how many controls
// fit a frame, and the handlers of the clickable screen areas.
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

// The colour-set entries (from 0) that hold backgrounds.
static const UINT8 mBackgroundEntries[] = {1, 3, 5, 7, 8, 14};

// The statement a menu-bar control stands on.
static UINT8 mMenuBarStatement[8] = {EFI_IFR_SUBTITLE_OP, 7};

static EFI_STATUS AddMenuBar(UI_FRAME *Frame, const PAGE_INFO *Page) {
  EngineColorSet[2] = 0x01;
  EngineColorSet[3] = 0x70;
  EngineColorSet[13] = 0x07;
  EngineColorSet[14] = 0x10;
  CONTROL_INFO Info;
  ZeroMem(&Info, sizeof(Info));
  Info.HiiHandle = Page->HiiHandle;
  Info.ControlType = CONTROL_TYPE_MENU_BAR;
  Info.PageId = Page->PageId;
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = mMenuBarStatement;
  EFI_STATUS Status = ((UI_FRAME_METHODS *)Frame->Methods)->AddControl(Frame, &Info);
  if (!EFI_ERROR(Status)) {
    FrameSelectControl(Frame, Frame->ControlCount - 1);
  }
  return Status;
}

/**
  Fills a frame of a page by its kind, with the frame's background in the
  background entries of the colour set while the controls take their
  colours: the page's controls (0), a text (1, 2, 3, and 5 with the
  version line), the menu bar (4) or nothing (7).  The colour set is put
  back; the frame's own colour pairs become blue on grey.

  @return EFI_INVALID_PARAMETER for another kind; what filling it answered.
**/
EFI_STATUS FillFrameByKind(UI_FRAME *Frame, const PAGE_INFO *Page) {
  if (Frame == NULL || Page == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 Saved[sizeof(EngineColorSet)];
  CopyMem(Saved, EngineColorSet, sizeof(Saved));
  for (UINTN Index = 0; Index < ARRAY_SIZE(mBackgroundEntries); Index++) {
    EngineColorSet[mBackgroundEntries[Index]] = Frame->Layout.Background;
  }
  EFI_STATUS Status;
  UINT32 Kind = Frame->Layout.Kind;
  switch (Kind) {
    case FRAME_KIND_CONTROLS:
      Status = FrameAddPageControls(Frame, Page);
      break;
    case FRAME_KIND_TITLE:
    case FRAME_KIND_HELP:
    case FRAME_KIND_KEY_HELP:
    case FRAME_KIND_FOOTER:
      Status = FrameCreateTextControl(Frame, Kind);
      if (!EFI_ERROR(Status) && Kind == FRAME_KIND_FOOTER) {
        MEMO_CONTROL *Memo = FrameTextMemo(Frame);
        if (Memo != NULL) {
          Memo->ControlInfo.QuestionOpcode[2] = (UINT8)STR_SIGN_ON_VERSION;
          Memo->ControlInfo.QuestionOpcode[3] = (UINT8)(STR_SIGN_ON_VERSION >> 8);
        }
      }
      break;
    case FRAME_KIND_MENU_BAR:
      Status = AddMenuBar(Frame, Page);
      break;
    case FRAME_KIND_EMPTY:
      Status = EFI_SUCCESS;
      break;
    default:
      Status = EFI_INVALID_PARAMETER;
      break;
  }
  CopyMem(EngineColorSet, Saved, sizeof(Saved));
  static const UINT8 Colors[6] = {0x01, 0x70, 0x01, 0x70, 0x01, 0x70};
  CopyMem(Frame->Layout.Colors, Colors, sizeof(Colors));
  return Status;
}

/**
  Adds a label (type 2, no HII handle) for the statement Data to the
  frame; it becomes the frame's current control when none was focused yet
  (*Focused) and it takes the focus.  *Index moves on to the next row.
**/
EFI_STATUS AddControlToFrame(UI_FRAME *Frame, UINT8 *Data, UINT32 *Index, BOOLEAN *Focused) {
  if (Frame == NULL || Data == NULL || Index == NULL || Focused == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CONTROL_INFO Info;
  ZeroMem(&Info, sizeof(Info));
  Info.ControlType = CONTROL_TYPE_LABEL;
  Info.PageId = Frame->PageId;
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = Data;
  EFI_STATUS Status = ((UI_FRAME_METHODS *)Frame->Methods)->AddControl(Frame, &Info);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (!*Focused && FrameSelectControl(Frame, Frame->ControlCount - 1)) {
    *Focused = TRUE;
  }
  (*Index)++;
  return EFI_SUCCESS;
}

/**
  How far the frame's controls fit its height: walking forward from its
  first visible control, the last index that still fits; backward from its
  last visible one, the first.  Suppressed controls take no room; a
  control taller than the frame fits alone.
**/
VOID FitFrameControls(UI_FRAME *Frame, BOOLEAN Backward, UINT32 *Index) {
  if (Frame == NULL || Index == NULL || Frame->ControlCount == 0) {
    return;
  }
  UINT32 Count = Frame->ControlCount;
  UINT32 Start = Backward ? Frame->LastVisible : Frame->FirstVisible;
  Start = Start < Count ? Start : Count - 1;
  UINTN Used = 0;
  UINT32 Fits = Start;
  for (UINT32 Step = 0; Step < Count; Step++) {
    if ((Backward && Step > Start) || (!Backward && Start + Step >= Count)) {
      break;
    }
    UINT32 Current = Backward ? Start - Step : Start + Step;
    UINTN Rows = FrameControlRows(Frame, Frame->Controls[Current]);
    if (Step != 0 && Used + Rows > Frame->Layout.Height) {
      break;
    }
    Used += Rows;
    Fits = Current;
  }
  *Index = Fits;
}

// The kind of pointer event that stands for Esc.
#define POINTER_EVENT_CANCEL 1

/**
  The controls area's handler: a click of the pointer's cancel button
  leaves setup as DiscardAndExit decides; its answer is the result.
**/
UINTN ControlsAreaClick(UI_HOTCLICK *HotClick) {
  ACTION_DATA *Action = HotClick != NULL ? HotClick->Action : NULL;
  if (Action == NULL || Action->Kind != ACTION_KIND_CLICK || Action->Payload.Click.Event != POINTER_EVENT_CANCEL) {
    return 0;
  }
  return DiscardAndExit();
}

/**
  The key-help area's handler: a click (pointer actions 20 or 9) on the
  legend's rows 4 to 8 from the frame's top shows the general help,
  discards the changes, loads the standard defaults (the first three only
  while the area is enabled), saves and leaves, or goes back as Esc.

  @return 1 when the save succeeded (the application ends), else 0.
**/
UINTN KeyHelpClick(UI_HOTCLICK *HotClick, UI_FRAME *Frame) {
  ACTION_DATA *Action = HotClick != NULL ? HotClick->Action : NULL;
  if (Action == NULL || Frame == NULL || Action->Kind != ACTION_KIND_CLICK) {
    return 0;
  }
  UINT32 Navigation = ActionClickNavigation(Action);
  if (Navigation != NavPointer20 && Navigation != NavSelect) {
    return 0;
  }
  UINT32 Row = Action->Payload.Click.Row - Frame->Layout.Top;
  BOOLEAN Enabled = HotClick->Flag != 0;
  switch (Row) {
    case 4:
      if (Enabled) {
        ShowEngineMessageBox(&MessageTextTable[MESSAGE_GENERAL_HELP], 0x10 | MESSAGE_BOX_OK);
      }
      return 0;
    case 5:
      if (Enabled) {
        DiscardChanges(TRUE);
      }
      return 0;
    case 6:
      if (Enabled) {
        LoadDefaultsHook(gStdDefaultsCache, (UINTN)&MessageTextTable[MESSAGE_LOAD_OPTIMIZED]);
      }
      return 0;
    case 7:
      if (SaveChanges(&MessageTextTable[MESSAGE_SAVE_AND_EXIT])) {
        if (gApplication != NULL) {
          gApplication->Exit = 1;
        }
        return 1;
      }
      return 0;
    case 8:
      PageHandleEscape();
      return 0;
    default:
      return 0;
  }
}
