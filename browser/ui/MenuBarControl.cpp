// MENU_BAR_CONTROL: the row of top-level pages over the text-mode page,
// the one that holds the page on screen highlighted; Left and Right switch
// to the neighbouring page.
#include "browser/records/Tables.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/TextControls.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"

static EFI_STATUS MenuBarCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(MENU_BAR_CONTROL), &gControlMethods, &gMenuBarMethods);
}

static EFI_STATUS MenuBarDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object != NULL) {
    FreePoolAndNull(&((MENU_BAR_CONTROL *)Object)->Items);
  }
  return PasswordDestroy(Object, FreeRecord);
}

// The menu's pages: without parent and carrying flag 0x01, which the parser
// gives a formset's first form and the setup entry's fix-ups give the
// board's menu pages (the records' header names it for the graphical
// front end, where such a page gets no tab of its own).
#define PAGE_FLAG_TOP_MENU PAGE_FLAG_NOT_TOP_LEVEL
static BOOLEAN IsTopLevelPage(const PAGE_INFO *Page) {
  return Page != NULL && Page->HiiHandle != PAGE_HANDLE_REMOVED && Page->HiiHandle != PAGE_HANDLE_KEPT_SLOT &&
         Page->ParentPageId == 0 && (Page->Flags & PAGE_FLAG_TOP_MENU) != 0;
}

// The page with no parent above PageId (the walk stops on a loop).
static UINT16 TopLevelAncestor(UINT16 PageId) {
  UINTN Steps = TablePageCount();
  PAGE_INFO *Page = TablePage(PageId);
  while (Page != NULL && Page->ParentPageId != 0 && Steps-- > 0) {
    PageId = Page->ParentPageId;
    Page = TablePage(PageId);
  }
  return PageId;
}

/**
  The items: the pages without parent that the menu offers, in page-list
  order; the current one the top-level page above the control's own.  The
  bar is drawn in the menu colours, its current item like a focused control.
**/
static EFI_STATUS MenuBarInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  MENU_BAR_CONTROL *Bar = (MENU_BAR_CONTROL *)Object;
  UINT8 *Targets[HOOK_COLOR_TARGETS] = {};
  Targets[COLOR_TARGET_NORMAL_BACKGROUND] = &Bar->SelectedBackground;
  Targets[COLOR_TARGET_NORMAL_FOREGROUND] = &Bar->SelectedForeground;
  Targets[COLOR_TARGET_POPUP_FOREGROUND] = &Bar->NormalForeground;
  Targets[COLOR_TARGET_POPUP_BACKGROUND] = &Bar->NormalBackground;
  GetControlColors(Targets);
  FreePoolAndNull(&Bar->Items);
  Bar->Count = 0;
  UINTN Pages = TablePageCount();
  Bar->Items = (MENU_BAR_ITEM *)DxeAllocateZeroPool((Pages != 0 ? Pages : 1) * sizeof(MENU_BAR_ITEM));
  if (Bar->Items == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT16 Top = TopLevelAncestor(Bar->ControlInfo.PageId);
  Bar->Current = 0;
  for (UINTN PageId = 0; PageId < Pages; PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsTopLevelPage(Page)) {
      continue;
    }
    if (PageId == Top) {
      Bar->Current = Bar->Count;
    }
    Bar->Items[Bar->Count].Page = Page;
    Bar->Items[Bar->Count].PageId = (UINT16)PageId;
    Bar->Count++;
  }
  Bar->FirstShown = 0;
  return EFI_SUCCESS;
}

// " title " of an item (a pool string).
static CHAR16 *ItemText(const MENU_BAR_ITEM *Item) {
  CHAR16 *Title = GetHiiString(Item->Page->HiiHandle, Item->Page->TitleToken, NULL);
  UINTN Length = Title != NULL ? StrLen(Title) : 0;
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool((Length + 3) * sizeof(CHAR16));
  if (Text != NULL) {
    UnicodeSPrint(Text, Length + 3, u" %s ", Title != NULL ? Title : u"");
  }
  DxeFreePool(Title);
  return Text;
}

// TRUE when the items from First up to Last (Columns each) fit the bar with
// the marks.
static BOOLEAN ItemsFit(const MENU_BAR_CONTROL *Bar, const UINTN *Columns, UINT32 First, UINT32 Last) {
  UINTN Used = First > 0 ? 2 : 0;
  for (UINT32 Index = First; Index <= Last; Index++) {
    Used += Columns[Index];
  }
  return Used + (Last + 1 < Bar->Count ? 1 : 0) <= Bar->BarWidth;
}

/**
  One row: each title as " %s ", the current one in the selected colours,
  a left mark when items are scrolled off to the left and a right mark at
  the bar's end when more follow; a title wider than the bar is cut with
  "...".
**/
static EFI_STATUS MenuBarDraw(UI_OBJECT *Object) {
  MENU_BAR_CONTROL *Bar = (MENU_BAR_CONTROL *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Bar, &Condition) || Bar->Items == NULL) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Normal = (UINT8)((Bar->NormalForeground & 0x0F) | (Bar->NormalBackground & 0x70));
  UINT8 Selected = (UINT8)((Bar->SelectedForeground & 0x0F) | (Bar->SelectedBackground & 0x70));
  FillTextRectangle(Bar->Column, Bar->Row, Bar->BarWidth, 1, Normal);
  UINTN *Columns = (UINTN *)DxeAllocateZeroPool((Bar->Count != 0 ? Bar->Count : 1) * sizeof(UINTN));
  if (Columns == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT32 Index = 0; Index < Bar->Count; Index++) {
    CHAR16 *Text = ItemText(&Bar->Items[Index]);
    Columns[Index] = TextColumns(Text);
    DxeFreePool(Text);
  }
  if (Bar->FirstShown > Bar->Current) {
    Bar->FirstShown = Bar->Current;
  }
  while (Bar->FirstShown < Bar->Current && !ItemsFit(Bar, Columns, Bar->FirstShown, Bar->Current)) {
    Bar->FirstShown++;
  }
  DxeFreePool(Columns);
  UINTN Column = Bar->Column;
  UINTN End = (UINTN)Bar->Column + Bar->BarWidth;
  if (Bar->FirstShown > 0) {
    CHAR16 Mark[3] = {(CHAR16)SUBMENU_MARK_LEFT, u' ', 0};
    DrawTextString(Column, Bar->Row, Mark, Normal);
    Column += 2;
  }
  for (UINT32 Index = Bar->FirstShown; Index < Bar->Count; Index++) {
    CHAR16 *Text = ItemText(&Bar->Items[Index]);
    if (Text == NULL) {
      break;
    }
    UINTN Columns = TextColumns(Text);
    UINTN Room = End - Column - (Index + 1 < Bar->Count ? 1 : 0);
    if (Columns > Room) {
      if (Index == Bar->FirstShown && Room > 3) {
        Text[TextIndexAtColumns(Text, Room - 3)] = 0;
        StrCat(Text, u"...");
        DrawTextString(Column, Bar->Row, Text, Index == Bar->Current ? Selected : Normal);
      }
      DxeFreePool(Text);
      CHAR16 Mark[2] = {(CHAR16)SUBMENU_MARK, 0};
      DrawTextString(End - 1, Bar->Row, Mark, Normal);
      break;
    }
    DrawTextString(Column, Bar->Row, Text, Index == Bar->Current ? Selected : Normal);
    DxeFreePool(Text);
    Column += Columns;
  }
  MarkTextRowsDirty(Bar->Row, Bar->Row);
  return ControlDrawResult(Condition);
}

// Left and Right: the previous or next page, wrapping, told to the owner.
static EFI_STATUS MenuBarHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  MENU_BAR_CONTROL *Bar = (MENU_BAR_CONTROL *)Object;
  if (Action == NULL || Action->Kind != ACTION_KIND_KEY || Bar->Count == 0) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation = ActionKeyNavigation(Action);
  if (Navigation != NavLeft && Navigation != NavRight) {
    return EFI_UNSUPPORTED;
  }
  Bar->Current = Navigation == NavRight ? (Bar->Current + 1) % Bar->Count : (Bar->Current + Bar->Count - 1) % Bar->Count;
  CONTROL_CALLBACK_DATA *Record = (CONTROL_CALLBACK_DATA *)Bar->CallbackRecord;
  if (Record != NULL) {
    Record->Kind = CONTROL_CALLBACK_MENU_BAR;
    Record->Length = CONTROL_CALLBACK_PAGE_LENGTH;
    Record->PageId = Bar->Items[Bar->Current].PageId;
    ReportToOwner(Bar, Record);
  }
  return EFI_SUCCESS;
}

// The focus byte changes only when it was clear or is being cleared.
static EFI_STATUS MenuBarSetFocus(UI_OBJECT *Object, BOOLEAN Focus) {
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  if (Control == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Control->Focus == 0 || !Focus) {
    Control->Focus = Focus;
  }
  return EFI_SUCCESS;
}

static EFI_STATUS MenuBarSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  UINT16 Bar = (UINT16)(Width > 2 ? Width - 2 : 0);
  ((MENU_BAR_CONTROL *)Object)->BarWidth = Bar;
  return gControlMethods.SetDimensions(Object, Bar, Height);
}

static EFI_STATUS MenuBarSetBarWidth(UI_OBJECT *Object, UINT16 Width) {
  if (Object == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ((MENU_BAR_CONTROL *)Object)->BarWidth = (UINT16)(Width > 2 ? Width - 2 : 0);
  return EFI_SUCCESS;
}

MENU_BAR_METHODS gMenuBarMethods = {
    {{MenuBarCreate, MenuBarDestroy, MenuBarInitialize, MenuBarDraw, MenuBarHandleAction, ControlInheritSetCallback},
     MenuBarSetFocus,
     ControlInheritSetPosition,
     MenuBarSetDimensions,
     ControlInheritSetAttributes,
     NoOpUnsupported},
    MenuBarSetBarWidth,
};
