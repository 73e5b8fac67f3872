// MEMO_CONTROL: a multi-line text (the title token of its IFR opcode),
// word-wrapped to its width and aligned; the help memo of the text-mode page
// scrolls with the K and M keys.
#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/Popups.h"
#include "browser/ui/TextBrowser.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"

#define GRAYED_FOREGROUND 0x08


// The memo's text, or NULL when its token has no string or an empty one.
static CHAR16 *MemoText(MEMO_CONTROL *Memo) {
  UINT16 Token = IfrGetTitleToken(Memo->ControlInfo.QuestionOpcode);
  CHAR16 *Text = GetHiiString(Memo->ControlInfo.HiiHandle, Token, NULL);
  if (Text != NULL && Text[0] == 0) {
    FreePoolAndNull(&Text);
  }
  return Text;
}

static EFI_STATUS MemoCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(MEMO_CONTROL), &gControlMethods, &gMemoMethods);
}

static EFI_STATUS MemoDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gControlMethods.Destroy(Object, FALSE);
  FreePoolAndNull(&((MEMO_CONTROL *)Object)->BlankLine);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

/**
  Takes the control record; the background from the control colour set's
  first entry, foreground 0, left-aligned, the refresh countdown from the
  record.
**/
static EFI_STATUS MemoInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = gControlMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MEMO_CONTROL *Memo = (MEMO_CONTROL *)Object;
  UINT8 *Targets[HOOK_COLOR_TARGETS] = {};
  Targets[COLOR_TARGET_FIRST] = &Memo->Background;
  GetControlColors(Targets);
  Memo->Foreground = 0;
  Memo->Alignment = MEMO_ALIGN_LEFT;
  Memo->ScrollOffset = 0;
  Memo->RefreshCountdown = ControlRefreshCount(&Memo->ControlInfo);
  return EFI_SUCCESS;
}

// Also makes the blank line of Width blanks that clears the rows.
static EFI_STATUS MemoSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  EFI_STATUS Status = gControlMethods.SetDimensions(Object, Width, Height);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MEMO_CONTROL *Memo = (MEMO_CONTROL *)Object;
  FreePoolAndNull(&Memo->BlankLine);
  Memo->BlankLine = (CHAR16 *)DxeAllocateZeroPool(((UINTN)Width + 1) * sizeof(CHAR16));
  if (Memo->BlankLine == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Width; Index++) {
    Memo->BlankLine[Index] = u' ';
  }
  return EFI_SUCCESS;
}

static BOOLEAN MemoScrolls(const MEMO_CONTROL *Memo, UINTN Lines) {
  return Memo->Mode == MEMO_MODE_SCROLL && Lines > Memo->Height;
}

/**
  Draws the wrapped text into the memo's rectangle, which is cleared first.

  @return EFI_SUCCESS; DRAWN_GRAYED for a grayed control; EFI_UNSUPPORTED
          for another condition than normal or grayed; EFI_OUT_OF_RESOURCES
          when the text is missing or empty.
**/
static EFI_STATUS MemoDraw(UI_OBJECT *Object) {
  MEMO_CONTROL *Memo = (MEMO_CONTROL *)Object;
  UINT8 Condition = GetControlCondition(&Memo->ControlInfo);
  if (Condition != CONDITION_NORMAL && Condition != CONDITION_GRAYED) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Foreground = Condition == CONDITION_GRAYED ? GRAYED_FOREGROUND : Memo->Foreground;
  UINT8 Attribute = (UINT8)((Foreground & 0x0F) | (Memo->Background & 0x70));
  CHAR16 *Text = MemoText(Memo);
  if (Text == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Lines = 0;
  CHAR16 *Wrapped = WrapStringToLines(Text, Memo->Width, &Lines);
  DxeFreePool(Text);
  if (Wrapped == NULL || Lines == 0) {
    DxeFreePool(Wrapped);
    return EFI_OUT_OF_RESOURCES;
  }
  if (Memo->BlankLine != NULL) {
    for (UINTN Row = 0; Row < Memo->Height; Row++) {
      DrawTextString(Memo->Column, Memo->Row + Row, Memo->BlankLine, Attribute);
    }
  }
  BOOLEAN Scrolls = MemoScrolls(Memo, Lines);
  UINTN First = 0;
  if (Scrolls) {
    if (Memo->ScrollOffset > Lines - Memo->Height) {
      Memo->ScrollOffset = (UINT16)(Lines - Memo->Height);
    }
    First = Memo->ScrollOffset;
  }
  UINTN Shown = 0;
  CHAR16 *Cursor = Wrapped;
  for (UINTN Index = 0; Index < Lines; Index++) {
    CHAR16 *Line = NextTextLine(&Cursor);
    if (Index >= First && (Memo->Height == 0 || Shown < Memo->Height)) {
      DrawAlignedText(Memo->Column, Memo->Column + Memo->Width, Memo->Row + Shown, Memo->Alignment, Line, Attribute);
      Shown++;
    }
  }
  DxeFreePool(Wrapped);
  Memo->LinesDrawn = (UINT16)Shown;
  if (Memo->Mode == MEMO_MODE_SCROLL && !Scrolls) {
    for (UINTN Row = 0; Row < Memo->Height; Row++) {
      DrawTextString(Memo->Column + Memo->Width, Memo->Row + Row, u" ", Attribute);
    }
  }
  MarkTextRowsDirty(Memo->Row, Memo->Row + (Memo->Height == 0 ? Shown : Memo->Height));
  if (Scrolls) {
    FlushScreenBuffer();
  }
  return Condition == CONDITION_GRAYED ? DRAWN_GRAYED : EFI_SUCCESS;
}

/**
  Ticks count the refresh countdown down (success when it runs out and is
  reloaded); in scroll mode K and M move the text up or down by a line.
  Everything else is EFI_UNSUPPORTED.
**/
static EFI_STATUS MemoHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  MEMO_CONTROL *Memo = (MEMO_CONTROL *)Object;
  if (Action == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Action->Kind == ACTION_KIND_TICKS) {
    UINT8 Reload = ControlRefreshCount(&Memo->ControlInfo);
    if (Reload == 0 || Memo->RefreshCountdown == 0) {
      return EFI_UNSUPPORTED;
    }
    if (--Memo->RefreshCountdown != 0) {
      return EFI_UNSUPPORTED;
    }
    Memo->RefreshCountdown = Reload;
    return EFI_SUCCESS;
  }
  if (Action->Kind != ACTION_KIND_KEY || Memo->Mode != MEMO_MODE_SCROLL) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation = ActionKeyNavigation(Action);
  if (Navigation == NavKeyK) {
    if (Memo->ScrollOffset > 0) {
      Memo->ScrollOffset--;
    }
  } else if (Navigation == NavKeyM) {
    Memo->ScrollOffset++;  // Draw clamps it to the text
  } else {
    return EFI_UNSUPPORTED;
  }
  Memo->Methods->Draw(Memo);
  return EFI_SUCCESS;
}

/**
  The rows the memo needs: the lines of its text wrapped to its width, or,
  in a frame, to the frame's width less the text margin and 2.
**/
static EFI_STATUS MemoGetControlHeight(UI_OBJECT *Object, UI_OBJECT *Frame, UINT16 *Rows) {
  if (Rows == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  MEMO_CONTROL *Memo = (MEMO_CONTROL *)Object;
  UINTN Width = Memo->Width;
  if (Frame != NULL) {
    UINTN FrameWidth = ((UI_FRAME *)Frame)->Layout.Width;
    UINTN Margin = (UINTN)TextLayout.LeftMargin + 2;
    Width = FrameWidth > Margin ? FrameWidth - Margin : 0;
  }
  *Rows = 0;
  CHAR16 *Text = MemoText(Memo);
  if (Text == NULL) {
    return EFI_SUCCESS;
  }
  UINTN Lines = 0;
  DxeFreePool(WrapStringToLines(Text, Width, &Lines));
  DxeFreePool(Text);
  *Rows = (UINT16)Lines;
  return EFI_SUCCESS;
}

static EFI_STATUS MemoSetAlignment(UI_OBJECT *Object, UINT8 Alignment) {
  if (Object == NULL || Alignment > MEMO_ALIGN_RIGHT) {
    return EFI_INVALID_PARAMETER;
  }
  ((MEMO_CONTROL *)Object)->Alignment = Alignment;
  return EFI_SUCCESS;
}

MEMO_METHODS gMemoMethods = {
    {{MemoCreate, MemoDestroy, MemoInitialize, MemoDraw, MemoHandleAction, ControlInheritSetCallback},
     NoOpUnsupported,
     ControlInheritSetPosition,
     MemoSetDimensions,
     ControlInheritSetAttributes,
     MemoGetControlHeight},
    MemoSetAlignment,
};
