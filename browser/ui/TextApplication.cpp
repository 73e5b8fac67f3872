// UI_APPLICATION: the text-mode browser's application object: its action
// reader (the shared one while it lives), a page object per page of the
// page list, the setup hot keys and the screen areas that take clicks.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "frontend/setup/HotKeys.h"

// The hot keys and hot clicks own nothing: the object base's Destroy.
static EFI_STATUS BaseDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) { return gUiObjectMethods.Destroy(Object, FreeRecord); }

// ---- UI_HOTKEY ------------------------------------------------------------------------------------

static EFI_STATUS HotKeyCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_HOTKEY), &gUiObjectMethods, &gHotKeyMethods);
}

// A key with the hot key's scan code and character and a matching shift
// state runs its handler.
static EFI_STATUS HotKeyHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  UI_HOTKEY *HotKey = (UI_HOTKEY *)Object;
  if (HotKey == NULL || Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return EFI_UNSUPPORTED;
  }
  const EFI_KEY_DATA *Key = &Action->Payload.Key.Key;
  if (Key->Key.ScanCode != HotKey->ScanCode || Key->Key.UnicodeChar != HotKey->UnicodeChar ||
      !MatchKeyShiftState(Key->KeyState.KeyShiftState, HotKey->KeyShiftState)) {
    return EFI_UNSUPPORTED;
  }
  ReportToOwner(HotKey, Action);
  return EFI_SUCCESS;
}

UI_OBJECT_METHODS gHotKeyMethods = {
    HotKeyCreate, BaseDestroy, NoOpSuccess, NoOpSuccess, HotKeyHandleAction, ObjectInheritSetCallback,
};

// ---- UI_HOTCLICK ------------------------------------------------------------------------------------

static EFI_STATUS HotClickCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(UI_HOTCLICK), &gUiObjectMethods, &gHotClickMethods);
}

// A click inside the area runs its handler, which finds the click in the
// record's Action.
static EFI_STATUS HotClickHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  UI_HOTCLICK *HotClick = (UI_HOTCLICK *)Object;
  if (HotClick == NULL || Action == NULL || Action->Kind != ACTION_KIND_CLICK || HotClick->Callback == NULL) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Row = Action->Payload.Click.Row;
  UINT32 Column = Action->Payload.Click.Column;
  if (Column < HotClick->Left || Column > HotClick->Right || Row < HotClick->Top || Row > HotClick->Bottom) {
    return EFI_UNSUPPORTED;
  }
  HotClick->Action = Action;
  HotClick->Result = 0;
  ReportToOwner(HotClick, Action);
  HotClick->Action = NULL;
  return EFI_SUCCESS;
}

UI_OBJECT_METHODS gHotClickMethods = {
    HotClickCreate, BaseDestroy, NoOpSuccess, NoOpSuccess, HotClickHandleAction,
    ObjectInheritSetCallback,
};

// The handlers of the three areas.
static VOID OnControlsAreaClick(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  UI_HOTCLICK *HotClick = (UI_HOTCLICK *)Object;
  HotClick->Result = ControlsAreaClick(HotClick);
  if ((HotClick->Result & 1) != 0 && Owner != NULL) {
    ((UI_APPLICATION *)Owner)->Exit = 1;
  }
}
static VOID OnHelpAreaClick(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
static VOID OnKeyHelpAreaClick(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  UI_PAGE *Page = CurrentTextPage();
  UI_HOTCLICK *HotClick = (UI_HOTCLICK *)Object;
  HotClick->Result = Page != NULL ? KeyHelpClick(HotClick, Page->Frames[FRAME_KIND_KEY_HELP]) : 0;
}

struct HOT_CLICK_ROW {
  UINT32 Left;
  UINT32 Top;
  UINT32 Right;
  UINT32 Bottom;
  UI_OBJECT_CALLBACK Handler;
  UINT64 Flag;
};
// The areas of the 100 x 31 screen (1 to 3), of the 80 x 24 screen (4 to
// 6), and an empty seventh.
static const HOT_CLICK_ROW mHotClickRows[APPLICATION_HOT_CLICKS] = {
    {1, 3, 65, 29, OnControlsAreaClick, 1},  {67, 3, 99, 14, OnHelpAreaClick, 1},
    {67, 16, 99, 29, OnKeyHelpAreaClick, 1}, {1, 3, 52, 21, OnControlsAreaClick, 1},
    {54, 3, 78, 11, OnHelpAreaClick, 1},     {54, 13, 78, 21, OnKeyHelpAreaClick, 1},
    {0, 0, 0, 0, NULL, 0},
};

// ---- UI_APPLICATION -------------------------------------------------------------------------------------

static EFI_STATUS ApplicationCreate(UI_OBJECT **Object) {
  EFI_STATUS Status = CreateObjectOfClass(Object, sizeof(UI_APPLICATION), &gUiObjectMethods, &gApplicationMethods);
  if (!EFI_ERROR(Status)) {
    ((UI_APPLICATION *)*Object)->Redraw = 1;
  }
  return Status;
}

static VOID DestroyObjects(UI_OBJECT ***Objects, UINT32 *Count) {
  for (UINT32 Index = 0; *Objects != NULL && Index < *Count; Index++) {
    if ((*Objects)[Index] != NULL) {
      (*Objects)[Index]->Methods->Destroy((*Objects)[Index], TRUE);
    }
  }
  FreePoolAndNull(Objects);
  *Count = 0;
}

static EFI_STATUS ApplicationDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gUiObjectMethods.Destroy(Object, FALSE);
  UI_APPLICATION *Application = (UI_APPLICATION *)Object;
  ACTION_READER *Reader = (ACTION_READER *)Application->ActionReader;
  if (Reader != NULL) {
    Reader->Methods->Destroy(Reader, TRUE);
    Application->ActionReader = NULL;
  }
  SharedActionReader = NULL;
  DestroyObjects(&Application->Pages, &Application->PageCount);
  DestroyObjects(&Application->HotKeys, &Application->HotKeyCount);
  DestroyObjects(&Application->HotClicks, &Application->HotClickCount);
  PageHistoryClear();
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

static BOOLEAN PageHasHandle(const PAGE_INFO *Page) {
  return Page != NULL && Page->HiiHandle != PAGE_HANDLE_REMOVED && Page->HiiHandle != PAGE_HANDLE_KEPT_SLOT;
}

/**
  The page object of a page record; an entry without an HII handle has
  none.  The page tries the application's hot keys.
**/
static EFI_STATUS ApplicationAddPage(UI_APPLICATION *Application, const PAGE_INFO *Info) {
  if (Application == NULL || Info == NULL || Info->PageId >= Application->PageCount) {
    return EFI_INVALID_PARAMETER;
  }
  if (!PageHasHandle(Info)) {
    return EFI_SUCCESS;
  }
  UI_OBJECT *Object = NULL;
  EFI_STATUS Status = gPageMethods.Create(&Object);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UI_PAGE *Page = (UI_PAGE *)Object;
  Application->Pages[Info->PageId] = Page;
  Page->HotKeys = Application->HotKeys;
  Page->HotKeyCount = Application->HotKeyCount;
  return Page->Methods->Initialize(Page, (VOID *)Info);
}

// A page object for every entry of the current page list.
static EFI_STATUS AddPages(UI_APPLICATION *Application) {
  UINTN Count = TablePageCount();
  Application->Pages = (UI_OBJECT **)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(VOID *));
  if (Application->Pages == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Application->PageCount = (UINT32)Count;
  for (UINT32 PageId = 0; PageId < Count; PageId++) {
    Application->CurrentPage = PageId;
    EFI_STATUS Status = gApplicationMethods.AddPage(Application, TablePage(PageId));
    if (Status == EFI_OUT_OF_RESOURCES) {
      return Status;
    }
  }
  return EFI_SUCCESS;
}

static EFI_STATUS MakeObjects(UI_OBJECT ***Objects, UINT32 *Count, UINT32 Wanted, EFI_STATUS (*Create)(UI_OBJECT **)) {
  *Objects = (UI_OBJECT **)DxeAllocateZeroPool(Wanted * sizeof(VOID *));
  if (*Objects == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (*Count = 0; *Count < Wanted; (*Count)++) {
    EFI_STATUS Status = Create(&(*Objects)[*Count]);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  return EFI_SUCCESS;
}

/**
  Sets the application up over the current page list (Data is not read):
  its action reader, which becomes the shared one, the 11 hot keys of
  GuiHotKeyTable, the 7 hot clicks and a page object per page (the current
  page follows the page being added).

  @return EFI_OUT_OF_RESOURCES with the application partly built.
**/
static EFI_STATUS ApplicationInitialize(UI_OBJECT *Object, VOID *Data) {
  UI_APPLICATION *Application = (UI_APPLICATION *)Object;
  if (Application == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ACTION_READER *Reader = NULL;
  EFI_STATUS Status = gActionReaderMethods.Create(&Reader);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Application->ActionReader = Reader;
  SharedActionReader = Reader;

  Status = MakeObjects(&Application->HotKeys, &Application->HotKeyCount, APPLICATION_HOT_KEYS, gHotKeyMethods.Create);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  for (UINT32 Index = 0; Index < APPLICATION_HOT_KEYS; Index++) {
    UI_HOTKEY *HotKey = (UI_HOTKEY *)Application->HotKeys[Index];
    HotKey->ScanCode = GuiHotKeyTable[Index].ScanCode;
    HotKey->UnicodeChar = GuiHotKeyTable[Index].UnicodeChar;
    HotKey->KeyShiftState = GuiHotKeyTable[Index].ShiftState;
    HotKey->Flag = (UINT32)GuiHotKeyTable[Index].LastColumn;
    HotKey->Methods->SetCallback(HotKey, NULL, GuiHotKeyTable[Index].Handler, NULL);
  }
  Status = MakeObjects(&Application->HotClicks, &Application->HotClickCount, APPLICATION_HOT_CLICKS,
                       gHotClickMethods.Create);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  for (UINT32 Index = 0; Index < APPLICATION_HOT_CLICKS; Index++) {
    UI_HOTCLICK *HotClick = (UI_HOTCLICK *)Application->HotClicks[Index];
    const HOT_CLICK_ROW *Row = &mHotClickRows[Index];
    HotClick->Left = Row->Left;
    HotClick->Top = Row->Top;
    HotClick->Right = Row->Right;
    HotClick->Bottom = Row->Bottom;
    HotClick->Flag = (UINT32)Row->Flag;
    HotClick->Methods->SetCallback(HotClick, Application, Row->Handler, NULL);
  }
  return AddPages(Application);
}

static BOOLEAN IsIdleKey(const KEY_CODE_RECORD *Key) {
  if (Key->Key.Key.ScanCode == SCAN_NULL && Key->Key.Key.UnicodeChar == CHAR_NULL) {
    return TRUE;
  }
  return Key->EfiKey == KEY_CODE_CAPS_LOCK || Key->EfiKey == KEY_CODE_NUM_LOCK || Key->EfiKey == KEY_CODE_SCROLL_LOCK;
}

/**
  What the current page left: the hot keys in order, then the areas of the
  screen's geometry; a key with neither scan code nor character, or a lock
  key, counts as used.
**/
static EFI_STATUS ApplicationHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  UI_APPLICATION *Application = (UI_APPLICATION *)Object;
  if (Application == NULL || Action == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < Application->HotKeyCount; Index++) {
    UI_OBJECT *HotKey = Application->HotKeys[Index];
    if (!EFI_ERROR(HotKey->Methods->HandleAction(HotKey, Action))) {
      return EFI_SUCCESS;
    }
  }
  UINT32 First = TextLayout.WideFrameLayout ? 0 : 3;
  for (UINT32 Index = First; Index < First + 3 && Index < Application->HotClickCount; Index++) {
    UI_OBJECT *HotClick = Application->HotClicks[Index];
    if (!EFI_ERROR(HotClick->Methods->HandleAction(HotClick, Action))) {
      return EFI_SUCCESS;
    }
  }
  if (Action->Kind == ACTION_KIND_KEY && IsIdleKey(&Action->Payload.Key)) {
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

VOID ApplicationSelectPage(UI_APPLICATION *Application, UINT32 PageId, UINT32 Reason) {
  if (Application == NULL || PageId >= Application->PageCount || Application->Pages[PageId] == NULL) {
    return;
  }
  Application->CurrentPage = PageId;
  CurrentPageIndex = PageId;
  Application->Redraw = 1;
  Application->RedrawReason = Reason;
}

/**
  After the tables changed under the application: every page object made
  again over the new page list, the same page current when it still has
  one.
**/
EFI_STATUS ApplicationRebuildPages(UI_APPLICATION *Application) {
  UINT32 Current = Application->CurrentPage;
  UI_OBJECT **Old = Application->Pages;
  UINT32 OldCount = Application->PageCount;
  Application->Pages = NULL;
  Application->PageCount = 0;
  DestroyObjects(&Old, &OldCount);
  EFI_STATUS Status = AddPages(Application);
  Application->CurrentPage = Current;
  CurrentPageIndex = Current;
  Application->Redraw = 1;
  return Status;
}

UI_APPLICATION_METHODS gApplicationMethods = {
    {ApplicationCreate, ApplicationDestroy, ApplicationInitialize, NoOpSuccess, ApplicationHandleAction,
     ObjectInheritSetCallback},
    ApplicationAddPage,
};
