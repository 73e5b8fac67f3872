// UI_PAGE: one form page in text mode, six frames from the screen layout,
// the page history that Esc follows back, and the look-ups of the page on
// screen.
#include "browser/conditions/Conditions.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "resources/strings/SetupStrings.h"

PAGE_HISTORY_ENTRY *PageHistory;
UINTN PageHistoryCount;
static UINTN mPageHistoryCapacity;

static EFI_HII_HANDLE PageHandle(UINT16 PageId) {
  PAGE_INFO *Page = TablePage(PageId);
  return Page != NULL ? Page->HiiHandle : NULL;
}

VOID PageHistoryPush(UINT16 PageId, UINT16 FromPageId) {
  if (PageHistoryCount == mPageHistoryCapacity) {
    UINTN Capacity = mPageHistoryCapacity + PAGE_HISTORY_GROWTH;
    PAGE_HISTORY_ENTRY *Grown = (PAGE_HISTORY_ENTRY *)ReallocateZeroPool(
        PageHistory, mPageHistoryCapacity * sizeof(PAGE_HISTORY_ENTRY), Capacity * sizeof(PAGE_HISTORY_ENTRY));
    if (Grown == NULL) {
      return;
    }
    PageHistory = Grown;
    mPageHistoryCapacity = Capacity;
  }
  PAGE_HISTORY_ENTRY *Entry = &PageHistory[PageHistoryCount++];
  ZeroMem(Entry, sizeof(*Entry));
  Entry->HiiHandle = PageHandle(PageId);
  Entry->PageId = PageId;
  Entry->FromHiiHandle = PageHandle(FromPageId);
  Entry->FromPageId = FromPageId;
}

VOID PageHistoryClear(VOID) {
  FreePoolAndNull(&PageHistory);
  PageHistoryCount = 0;
  mPageHistoryCapacity = 0;
}

UI_PAGE *CurrentTextPage(VOID) {
  if (gApplication == NULL || gApplication->Pages == NULL || gApplication->CurrentPage >= gApplication->PageCount) {
    return NULL;
  }
  return (UI_PAGE *)gApplication->Pages[gApplication->CurrentPage];
}

BOOLEAN PageHasActiveEdit(UI_PAGE *Page) {
  if (Page == NULL) {
    return FALSE;
  }
  for (UINTN Kind = 0; Kind < PAGE_FRAME_COUNT; Kind++) {
    UI_FRAME *Frame = Page->Frames[Kind];
    if (Frame != NULL && Frame->CurrentControl != FRAME_NO_CONTROL) {
      IFR_CONTROL *Control = (IFR_CONTROL *)FrameControl(Frame, Frame->CurrentControl);
      if (Control != NULL && Control->EditOpen) {
        return TRUE;
      }
    }
  }
  return FALSE;
}

UI_CONTROL *FindPageControl(EFI_HII_HANDLE HiiHandle, UINT16 ControlType, UINT16 QuestionId) {
  UI_PAGE *Page = CurrentTextPage();
  UI_FRAME *Frame = Page != NULL ? Page->Frames[FRAME_KIND_CONTROLS] : NULL;
  for (UINT32 Index = 0; Frame != NULL && Index < Frame->ControlCount; Index++) {
    UI_CONTROL *Control = Frame->Controls[Index];
    if (Control != NULL && Control->ControlInfo.HiiHandle == HiiHandle &&
        Control->ControlInfo.ControlType == ControlType && Control->ControlInfo.QuestionId == QuestionId) {
      return Control;
    }
  }
  return NULL;
}

/**
  Esc: on a page without parent, DiscardAndExit decides whether the
  application ends; otherwise, unless an inconsistency check of the page
  shows an error, the page's focus goes back to its first control and the
  page it was entered from (by the history, else its parent) becomes
  current.
**/
VOID PageHandleEscape(VOID) {
  UI_APPLICATION *Application = gApplication;
  if (Application == NULL) {
    return;
  }
  UINT16 PageId = (UINT16)Application->CurrentPage;
  PAGE_INFO *Info = TablePage(PageId);
  if (Info == NULL || Info->ParentPageId == 0) {
    Application->Exit = (UINT8)(DiscardAndExit() & 1);
    return;
  }
  if (ReportInconsistentControl(Info)) {
    return;
  }
  UI_PAGE *Page = CurrentTextPage();
  if (Page != NULL) {
    FrameFocusFirst(Page->Frames[FRAME_KIND_CONTROLS]);
  }
  UINT16 Target = Info->ParentPageId;
  for (UINTN Index = PageHistoryCount; Index > 0; Index--) {
    PAGE_HISTORY_ENTRY *Entry = &PageHistory[Index - 1];
    if (Entry->PageId == PageId && Entry->HiiHandle == Info->HiiHandle) {
      Target = Entry->FromPageId;
      PageHistoryCount = Index - 1;
      break;
    }
  }
  ApplicationSelectPage(Application, Target, REDRAW_MOVED);
}

// ---- Class slots --------------------------------------------------------------------------------

static EFI_STATUS PageCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_PAGE), &gUiObjectMethods, &gPageMethods);
}

static EFI_STATUS PageDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gUiObjectMethods.Destroy(Object, FALSE);
  UI_PAGE *Page = (UI_PAGE *)Object;
  for (UINTN Kind = 0; Kind < PAGE_FRAME_COUNT; Kind++) {
    if (Page->Frames[Kind] != NULL) {
      Page->Frames[Kind]->Methods->Destroy(Page->Frames[Kind], TRUE);
      Page->Frames[Kind] = NULL;
    }
  }
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

/**
  Takes the page's record (Data, a live PAGE_INFO): its head is kept, and
  the six frames of the current screen layout are made and filled by kind.

  @return EFI_OUT_OF_RESOURCES with the page partly built.
**/
static EFI_STATUS PageInitialize(UI_OBJECT *Object, VOID *Data) {
  UI_PAGE *Page = (UI_PAGE *)Object;
  const PAGE_INFO *Info = (const PAGE_INFO *)Data;
  if (Page == NULL || Info == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CopyMem(&Page->Info, Info, sizeof(PAGE_INFO));
  const FRAME_LAYOUT *Layout = CurrentFrameLayout();
  EFI_STATUS Result = EFI_SUCCESS;
  for (UINTN Kind = 0; Kind < PAGE_FRAME_COUNT; Kind++) {
    UI_OBJECT *Frame = NULL;
    EFI_STATUS Status = gFrameMethods.Create(&Frame);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    Page->Frames[Kind] = (UI_FRAME *)Frame;
    Status = Frame->Methods->Initialize(Frame, (VOID *)&Layout[Kind]);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    Page->Frames[Kind]->PageId = Info->PageId;
    Status = FillFrameByKind(Page->Frames[Kind], Info);
    if (Status == EFI_OUT_OF_RESOURCES) {
      return Status;
    }
    if (EFI_ERROR(Status) && !EFI_ERROR(Result)) {
      Result = Status;
    }
  }
  return Result;
}

// The text a memo frame shows: a token of a package.
static VOID SetFrameText(UI_FRAME *Frame, EFI_HII_HANDLE HiiHandle, UINT16 Token) {
  MEMO_CONTROL *Memo = FrameTextMemo(Frame);
  if (Memo == NULL) {
    return;
  }
  Memo->ControlInfo.HiiHandle = HiiHandle;
  UINT8 *Record = Memo->ControlInfo.QuestionOpcode;
  Record[2] = (UINT8)Token;
  Record[3] = (UINT8)(Token >> 8);
  FillTextRectangle(Memo->Column, Memo->Row, Frame->Layout.Width, Frame->Layout.Height, ControlAttribute(Memo));
}

/**
  Puts the texts into the frames (the page's title, or the setup data's
  default title; the key legend; the focused control's help) and draws
  every frame, or, while a control has a popup or an edit open, only its
  frame.
**/
static EFI_STATUS PageDraw(UI_OBJECT *Object) {
  UI_PAGE *Page = (UI_PAGE *)Object;
  if (Page == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Page->Info.TitleToken != 0) {
    SetFrameText(Page->Frames[FRAME_KIND_TITLE], Page->Info.HiiHandle, Page->Info.TitleToken);
  } else {
    SetFrameText(Page->Frames[FRAME_KIND_TITLE], EngineHiiHandle,
                 SignOnTokenRecord != NULL ? SignOnTokenRecord->TitleToken : (UINT16)STR_SIGN_ON_TITLE);
  }
  SetFrameText(Page->Frames[FRAME_KIND_KEY_HELP], EngineHiiHandle, STR_KEY_LEGEND);
  UI_FRAME *Controls = Page->Frames[FRAME_KIND_CONTROLS];
  UI_CONTROL *Focused = Controls != NULL ? FrameControl(Controls, Controls->CurrentControl) : NULL;
  if (Focused != NULL) {
    SetFrameText(Page->Frames[FRAME_KIND_HELP], Focused->ControlInfo.HiiHandle, Focused->ControlInfo.HelpToken);
  } else {
    SetFrameText(Page->Frames[FRAME_KIND_HELP], NULL, 0);
  }
  BOOLEAN EditOpen = PageHasActiveEdit(Page);
  for (UINTN Kind = 0; Kind < PAGE_FRAME_COUNT; Kind++) {
    UI_FRAME *Frame = Page->Frames[Kind];
    if (Frame == NULL) {
      continue;
    }
    IFR_CONTROL *Current = (IFR_CONTROL *)FrameControl(Frame, Frame->CurrentControl);
    if (!EditOpen || (Current != NULL && Current->EditOpen)) {
      Frame->Methods->Draw(Frame);
    }
  }
  return EFI_SUCCESS;
}

static BOOLEAN IsEscape(ACTION_DATA *Action) {
  if (Action->Kind == ACTION_KIND_KEY) {
    return ActionKeyNavigation(Action) == NavExit;
  }
  return Action->Kind == ACTION_KIND_CLICK && ActionClickNavigation(Action) == NavExit;
}

/**
  The frames take the action in kind order; what none takes goes, on a
  page that is not restricted, to the hot keys; an Esc the frames left
  leaves the page.  Afterwards, while no popup or edit is open, the queued
  package notifications are applied and the pages rebuilt over the new
  tables (this page object is gone then).
**/
static EFI_STATUS PageHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  UI_PAGE *Page = (UI_PAGE *)Object;
  if (Page == NULL || Action == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Used = FALSE;
  for (UINTN Kind = 0; Kind < PAGE_FRAME_COUNT && !Used; Kind++) {
    UI_FRAME *Frame = Page->Frames[Kind];
    Used = Frame != NULL && !EFI_ERROR(Frame->Methods->HandleAction(Frame, Action));
  }
  BOOLEAN Restricted = IsPageRestricted(Page->Info.PageId);
  if (!Used && Action->Kind != ACTION_KIND_TICKS) {
    BOOLEAN Escape = IsEscape(Action);
    for (UINT32 Index = 0; !Restricted && Index < Page->HotKeyCount; Index++) {
      if (!EFI_ERROR(Page->HotKeys[Index]->Methods->HandleAction(Page->HotKeys[Index], Action))) {
        Used = TRUE;
        break;
      }
    }
    if (Escape) {
      PageHandleEscape();
      Used = TRUE;
    }
  }
  if (NotificationsPending && !PageHasActiveEdit(Page)) {
    ApplyPackageNotifications();
    if (gApplication != NULL) {
      ApplicationRebuildPages(gApplication);
    }
  }
  return Used ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

UI_OBJECT_METHODS gPageMethods = {
    PageCreate, PageDestroy, PageInitialize, PageDraw, PageHandleAction, ObjectInheritSetCallback,
};
