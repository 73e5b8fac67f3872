// The session's GUI: its root objects, shared trees, fonts and dialog
// slots, the first page and the main loop (see SetupEntry.h).
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/hosted/HostedWindow.h"
#include "gui/controls/FrontEndHooks.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/AdvancedScreen.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/SaveReview.h"
#include "frontend/advanced/ZiViruvaze.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupEntry.h"
#include "frontend/setup/SetupSession.h"
#include "guid/BoardVariables.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/CursorImage.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/TooltipBox.h"
#include "tools/erase/SecureErase.h"
#include "tools/kfan/KFanPage.h"
#include "tools/bootmenu/BootMenuPopup.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/profile/UserProfile.h"
#include "gui/font/FontHost.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/FirmwareVolume2.h"
#include "uefi/PiHob.h"
#include "update/flash/JxFlashPage.h"
#include "update/online/OnlineUpdate.h"
#include "engine/glue/EngineGlue.h"
#include "engine/core/Entry.h"

VARIABLE_CACHE_ENTRY *EntryVariableCopy;
UINTN EntryVariableCopyCount;
GUI_NODE *CurrentMainPage;
GUI_NODE_ITEM *MainPageFocusItem;
GUI_NODE *CurrentFormPage;
CHAR8 SavedDisplayLanguage[ENGINE_LANGUAGE_SIZE];

#define NODE_ID_BLANK_PAGE 4352
GUI_NODE BlankPage = {GUI_NODE_NO_ITEM, 0, 0, NODE_TYPE_PAGE, NULL, NULL, GUI_DIRTY_ALL, 0, NODE_ID_BLANK_PAGE, 0,
                      NULL, NULL, NULL, NULL};

// 786 high, as the page was designed.
static WIDGET_PROPERTY_ROW mBlankPageProperties[] = {
    WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 301, 0),    WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 302, 0),
    WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 303, 1024), WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 304, 786),
    WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 306, 0xFF000000), WIDGET_PROPERTY(NODE_ID_BLANK_PAGE, 0, 0),
    {0, 0, {0}},
};

#define FORM_START 10003
#define SETUP_LAYOUT_VARIANT 672
#define SETUP_JX_MODE 645
#define FONT_FILES 3

// The layout variant of the "Setup" store (byte 672), read at front-end
// entry.
UINT8 SetupLayoutVariant;

// Set once the session has touched the forms: the engine's session state is
// taken down at the end even when the front end did not get as far as its
// pages.
static UINT8 mSessionFormsTaken;
// Set while VA Duder 3 runs: a second entry does nothing.
static UINT8 mFlashEntered;

// ---- Fonts -------------------------------------------------------------------------------------

struct FONT_TABLE_ENTRY {
  EFI_GUID File;
  VOID *Data;
  TYPEFACE *Typeface;
  PORT_STREAM *Stream;
};
static FONT_TABLE_ENTRY *mFontTable;
static UINTN mFontCount;

static const EFI_GUID kFontFiles[FONT_FILES] = {
    {0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}},
    {0x5C617E2E, 0xB148, 0x41C2, {0xA6, 0xBA, 0x88, 0x6B, 0xC6, 0xA0, 0x94, 0x20}},
    {0xF1D5B606, 0xABF8, 0x4DD1, {0x93, 0xF3, 0x16, 0x5E, 0xFB, 0x07, 0xC8, 0xA1}},
};

// The typeface of a label's font key: the table entry of that file, else
// entry 0; the font host's default without a table.
static CGfxTypeface *FontTableTypeface(const EFI_GUID *FontKey) {
  if (mFontCount == 0) {
    return NULL;
  }
  FONT_TABLE_ENTRY *Entry = &mFontTable[0];
  for (UINTN Index = 0; FontKey != NULL && Index < mFontCount; Index++) {
    if (CompareGuid(&mFontTable[Index].File, FontKey)) {
      Entry = &mFontTable[Index];
      break;
    }
  }
  return TypefaceGetFace(Entry->Typeface);
}

EFI_STATUS LoadFontTable(VOID) {
  mFontTable = (FONT_TABLE_ENTRY *)DxeAllocateZeroPool(FONT_FILES * sizeof(FONT_TABLE_ENTRY));
  mFontCount = 0;
  for (UINTN Index = 0; mFontTable != NULL && Index < FONT_FILES; Index++) {
    UINTN HandleCount = 0;
    EFI_HANDLE *Handles = NULL;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &HandleCount, &Handles))) {
      continue;
    }
    VOID *Data = NULL;
    UINTN Size = 0;
    if (EFI_ERROR(ReadFvRawSection(&kFontFiles[Index], &Data, &Size, HandleCount, Handles)) || Data == NULL ||
        Size == 0 || Size > 0xFFFFFFFF) {
      DxeFreePool(Data);
      continue;
    }
    PORT_STREAM *Stream = PortOpenMemory(Data, (UINT32)Size, FALSE);
    TYPEFACE *Typeface = Stream != NULL ? CreateTypefaceFromStream(Stream) : NULL;
    if (Typeface == NULL) {
      if (Stream != NULL) {
        PortStreamClose(Stream);
      }
      DxeFreePool(Data);
      continue;
    }
    mFontTable[mFontCount++] = {kFontFiles[Index], Data, Typeface, Stream};
  }
  if (mFontCount != 0) {
    TextLabelTypeface = FontTableTypeface;
  } else {
    // A platform without the board's font files: the program's own font.
    RegisterEmbeddedFonts();
  }
  return EFI_SUCCESS;
}

static VOID FreeFontTable(VOID) {
  TextLabelTypeface = NULL;
  for (UINTN Index = 0; Index < mFontCount; Index++) {
    ReleaseTypeface(mFontTable[Index].Typeface);
    PortStreamClose(mFontTable[Index].Stream);
    DxeFreePool(mFontTable[Index].Data);
  }
  FreePoolAndNull(&mFontTable);
  mFontCount = 0;
}

// ---- The root objects ----------------------------------------------------------------------------

static CWidget *NewScreenSizedWidget(CWidget *Parent) {
  CWidget *Widget = CWidget::Create(Parent);
  if (Widget != NULL) {
    Widget->SetWidth((INT32)ScreenWidth);
    Widget->SetHeight((INT32)ScreenHeight);
  }
  return Widget;
}

// The root control's screen and desktop widgets, the tooltip and the
// cursor; the compositor and the pointer dispatcher on them.  FALSE when
// memory runs out.
static BOOLEAN BuildRootObjects(VOID) {
  CRootControl *Root = CRootControl::GetInstance();
  CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
  CPointerDispatcher *Dispatcher = CPointerDispatcher::GetInstance();
  if (Root == NULL || Compositor == NULL || Dispatcher == NULL) {
    return FALSE;
  }
  CWidget *Screen = NewScreenSizedWidget(NULL);
  if (Screen == NULL) {
    return FALSE;
  }
  Screen->SetDirty(FALSE);
  Root->ScreenWidget = Screen;
  Root->ScreenWidth = ScreenWidth;
  Root->ScreenHeight = ScreenHeight;
  CWidget *Desktop = NewScreenSizedWidget(Screen);
  if (Desktop == NULL) {
    return FALSE;
  }
  Desktop->SetControl(Root);
  CTooltipBox *Tooltip = CTooltipBox::Create(Screen);
  CCursorImage *Cursor = CCursorImage::Create(Screen);
  Root->TooltipControl = Tooltip;
  Root->CursorControl = Cursor;
  if (Tooltip != NULL) {
    Tooltip->Release();
  }
  if (Cursor != NULL) {
    Cursor->Release();
  }
  if (EFI_ERROR(Compositor->Attach(Screen))) {
    return FALSE;
  }
  Compositor->Tooltip = Tooltip != NULL ? Tooltip->GetWidget() : NULL;
  Compositor->Cursor = Cursor != NULL ? Cursor->GetWidget() : NULL;
  if (Compositor->Cursor != NULL) {
    Compositor->Cursor->SetX((INT32)(ScreenWidth / 2));
    Compositor->Cursor->SetY((INT32)(ScreenHeight / 2));
  }
  Dispatcher->PushRoot(Dispatcher->Root);
  Dispatcher->SetRoot(Desktop);
  return TRUE;
}

// A shared tree made and bound once it is built.
static VOID MakeSharedTree(VOID (*Build)(VOID), GUI_NODE **Root) {
  Build();
  if (*Root != NULL) {
    GuiNodeCreateWidgets(*Root);
    GuiNodeRefreshTree(*Root, GUI_REFRESH_BIND);
  }
}

// ---- The dialog slots ----------------------------------------------------------------------------------

// Slots 8 and 9: the POST progress bar has no place on a setup screen.
static EFI_STATUS EFIAPI NoProgressBarInit(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINTN Steps) {
  return EFI_SUCCESS;
}
static EFI_STATUS EFIAPI NoProgressBarStep(VOID) { return EFI_SUCCESS; }

static POST_MESSAGE_PROTOCOL *ReplaceDialogSlots(VOID) {
  POST_MESSAGE_PROTOCOL *Post = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&Post)) || Post == NULL) {
    return NULL;
  }
  EngineDialogSlots = *Post;
  Post->MessageBox = ShowGuiMessageBoxStrings;
  Post->InitProgressBar = NoProgressBarInit;
  Post->DrawProgressBar = NoProgressBarStep;
  Post->SelectionList = PopupSelectDialog;
  Post->ProgressBox = GuiProgressBoxHook;
  return Post;
}

static VOID RestoreDialogSlots(POST_MESSAGE_PROTOCOL *Post) {
  Post->MessageBox = EngineDialogSlots.MessageBox;
  Post->InitProgressBar = EngineDialogSlots.InitProgressBar;
  Post->DrawProgressBar = EngineDialogSlots.DrawProgressBar;
  Post->SelectionList = EngineDialogSlots.SelectionList;
  Post->ProgressBox = EngineDialogSlots.ProgressBox;
  ZeroMem(&EngineDialogSlots, sizeof(EngineDialogSlots));
}

// ---- The session --------------------------------------------------------------------------------------

static VOID EnterFlash(VOID) {
  if (!mFlashEntered) {
    mFlashEntered = 1;
    JxFlash_Enter();
  }
}

VOID BuildBoardGui(VOID) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (!BuildRootObjects()) {
    return;
  }
  MakeSharedTree(BuildFrontPageLayout, &FrontPage);
  MakeSharedTree(BuildConfirmBox, &ConfirmBox);
  MakeSharedTree(BuildBootPriorityBar, &BootPriorityBar);
  MakeSharedTree(PasswordDialog_Build, &PasswordDialog);
  MakeSharedTree(BuildBootMenuList, &BootMenuList);
  MakeSharedTree(BuildSelectionListDialog, &SelectionListDialog);
  MakeSharedTree(BuildProgressBox, &ProgressBox);

  BlankPage.Item = GuiNodeNewItem(ITEM_SOURCE_LAYOUT, 0, NULL);
  BlankPage.Control = NULL;
  BlankPage.Attributes = NULL;
  ApplyWidgetProperties(&BlankPage, mBlankPageProperties);

  LoadFontTable();
  POST_MESSAGE_PROTOCOL *Post = ReplaceDialogSlots();

  if (PostState == POST_STATE_BOOT_MENU) {
    EnterSetupRequest = 0;
    GuiBootMenu();
    EnterSetupRequest = 1;
  }
  PostState = POST_STATE_SETUP_SCREEN;
  mFlashEntered = 0;
  UINT32 BootMode = HobBootMode();
  if (BootMode == BOOT_ON_FLASH_UPDATE || BootMode == BOOT_IN_RECOVERY_MODE) {
    EnterFlash();
  } else {
    EnterFrontEnd();
  }
  UINT8 Update = 0;
  UINTN Size = sizeof(Update);
  if (!EFI_ERROR(gRT->GetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, NULL, &Size, &Update)) && Update == 1) {
    EnterFlash();
  }
  // A session that could open no page has nothing to leave it by.
  if (CurrentMainPage != NULL || mFlashEntered) {
    App->RunMainLoop();
  }
  if (Post != NULL) {
    RestoreDialogSlots(Post);
  }
}

// ---- The front end -----------------------------------------------------------------------------------

// A copy of every cached variable, once per driver life.
static VOID KeepEntryVariables(VOID) {
  if (EntryVariableCopy != NULL || gVariableCache == NULL || gVariableCacheCount == 0) {
    return;
  }
  EntryVariableCopy = (VARIABLE_CACHE_ENTRY *)DxeAllocateZeroPool(gVariableCacheCount * sizeof(VARIABLE_CACHE_ENTRY));
  if (EntryVariableCopy == NULL) {
    return;
  }
  EntryVariableCopyCount = gVariableCacheCount;
  for (UINTN Index = 0; Index < gVariableCacheCount; Index++) {
    const VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[Index];
    if (Entry->Buffer != NULL && Entry->Size != 0) {
      EntryVariableCopy[Index].Buffer = (UINT8 *)DxeAllocatePool((UINTN)Entry->Size);
      if (EntryVariableCopy[Index].Buffer != NULL) {
        CopyMem(EntryVariableCopy[Index].Buffer, Entry->Buffer, (UINTN)Entry->Size);
        EntryVariableCopy[Index].Size = Entry->Size;
      }
    }
  }
}

VOID ReleaseEntryVariableCopy(VOID) {
  if (EntryVariableCopy != NULL) {
    FreeVariableCacheArray(&EntryVariableCopy, EntryVariableCopyCount);
  }
  EntryVariableCopyCount = 0;
}

// The session's forms: parsed, opened and read; the pages built.  FALSE
// when the forms or the caches could not be had.
static BOOLEAN PrepareFrontEnd(VOID) {
  EnterSetupRequest = 0;
  NotifySetupEntry();
  mSessionFormsTaken = 1;
  if (EFI_ERROR(BuildFormsetTable())) {
    return FALSE;
  }
  SendActionToAllControls(ENGINE_ACTION_FORM_OPEN);
  if (EFI_ERROR(LoadDefaultCaches()) || EFI_ERROR(BuildVariableCache(gStdDefaultsCache))) {
    FreeNvramCopy();
    return FALSE;
  }
  SendActionToAllControls(ENGINE_ACTION_RETRIEVE);
  if (SavedDisplayLanguage[0] == 0) {
    CopyMem(SavedDisplayLanguage, EngineDisplayLanguage, sizeof(SavedDisplayLanguage));
  }
  FreeNvramCopy();
  PageFixupsHook();
  SetupEnterHook();
  UINT32 Index = 0;
  if (FindVariableF017(&Index) != NULL) {
    UINT16 Clear = 0;
    SetVariableValue(Index, 0, sizeof(Clear), &Clear);
  }
  KeepEntryVariables();
  PrepareBoardData();
  SecureEraseOpen();
  WizardWindowBuild();
  BuildDashboard();
  BuildAdvancedModeScreen();
  if (FavoriteDefaultsWanted()) {
    BuildDefaultFavorites();
  }
  BuildZiViruvazePage();
  return TRUE;
}

// The Advanced Mode form page to start with: form 10003's, else the first
// tab's (a main formset without form 10003 still opens).
static VOID OpenStartFormPage(VOID) {
  GUI_NODE *Page = FindFormPageNodeByForm(FORM_START);
  if (Page == NULL) {
    Page = FirstTabFormPage();
  }
  CurrentFormPage = Page;
  if (GuiNodeHasItem(Page)) {
    GuiCurrentPageId = Page->Item->PageId;
    CurrentPageIndex = Page->Item->PageId;
  }
  ShowGuiPage(AdvancedModeRoot, NULL);
  if (Page != NULL) {
    EnterFormPage(Page->Item->PageId);
  }
}

// A byte flag of the board's: cleared with the attributes it had (or those
// given) when it reads non-zero; TRUE then.
static BOOLEAN TakeRequestFlag(const CHAR16 *Name, const EFI_GUID *Guid, BOOLEAN KeepAttributes) {
  UINT8 Flag = 0;
  UINT32 Attributes = 0;
  UINTN Size = sizeof(Flag);
  if (EFI_ERROR(gRT->GetVariable((CHAR16 *)Name, Guid, &Attributes, &Size, &Flag)) || Flag == 0) {
    return FALSE;
  }
  Flag = 0;
  gRT->SetVariable((CHAR16 *)Name, Guid, KeepAttributes ? Attributes : VARIABLE_DEFAULT_ATTRIBUTES, sizeof(Flag),
                   &Flag);
  return TRUE;
}

VOID EnterFrontEnd(VOID) {
  UINTN Size = 0;
  UINT8 *Setup = (UINT8 *)GetVariableAlloc(u"Setup", &gSetupVariableGuid, NULL, &Size);
  SetupLayoutVariant = Setup != NULL && Size > SETUP_LAYOUT_VARIANT ? Setup[SETUP_LAYOUT_VARIANT] : 0;
  DxeFreePool(Setup);
  ShowGuiPage(&BlankPage, NULL);
  if (!FrontEndInitialised && !PrepareFrontEnd()) {
    return;
  }
  FrontEndInitialised = 1;
  if (AdvancedModeRoot == NULL) {
    return;
  }
  CurrentMainPage = AdvancedModeRoot;
  MainPageFocusItem = AdvancedModeRoot->Item;
  OpenStartFormPage();
  SavedModeItem = MainPageFocusItem;
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Access)) && Access != NULL) {
    UINT8 *Cached = NULL;
    UINT64 CachedSize = 0;
    if (!EFI_ERROR(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Cached, &CachedSize)) && Cached != NULL &&
        CachedSize > SETUP_JX_MODE && Cached[SETUP_JX_MODE] != 0) {
      EnterDashboard();
    }
  }
  if (TakeRequestFlag(u"WizardRaidFlag", &gBoardFlagsVariableGuid, TRUE)) {
    OpenWizardRaidTab();
  }
  if (TakeRequestFlag(u"SecureErase", &gSecureEraseGuid, FALSE)) {
    SecureEraseShowPage();
  }
}

// ---- Teardown --------------------------------------------------------------------------------------------

// The session's trees: widgets first (with the root control's tree), then
// the nodes, and the page layer's state.
static VOID FreeSessionTrees(VOID) {
  OnlineUpdateFreeDialog();
  JxFlashFreePage();
  KFanFreePage();
  ScreenCaptureFreeDialog();
  BootMenuFreePopup();
  UserProfileFreePage();
  SecureEraseFreePage();
  // The trees rebuilt at every opening take their widgets with them first.
  FreeAdvancedPopups();
  FreeSaveReviewDialogs();
  FreeZiViruvazePage();
  CRootControl::Destroy();
  FreeDialogTrees();
  FreeAdvancedModeScreen();
  FreeMainScreenTrees();
  FreeAdvancedModeData();
  FreeWizardWindow();
  if (GuiNodeHasItem(&BlankPage)) {
    GuiNodeFreeItemCaches(BlankPage.Item);
    DxeFreePool(BlankPage.Item);
  }
  BlankPage.Item = GUI_NODE_NO_ITEM;
  BlankPage.Control = NULL;
  FreeAttributeList(&BlankPage.Attributes);
  FreeListCopies();
  ShownPage = NULL;
  ShownPageItem = NULL;
  CurrentMainPage = NULL;
  MainPageFocusItem = NULL;
  CurrentFormPage = NULL;
  PreviousFormPage = NULL;
  // The page tick's slot went with its widget: the next session takes one
  // afresh.
  PageTimerTaken = 0;
  PageTimerSlot = -1;
}

VOID TearDownGraphicalSetup(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && App->PointerDevice != NULL) {
    POINTER_DEVICE_PROTOCOL *Pointer = App->PointerDevice->Protocol;
    if (Pointer != NULL) {
      Pointer->Stop(Pointer);
    }
    delete App->PointerDevice;
    App->PointerDevice = NULL;
  }
  // A hosted driver is stopped and forgotten with the session.
  if (HostedWindow.Protocol != NULL) {
    HostedWindow.Protocol->Stop(HostedWindow.Protocol);
    HostedWindow.Protocol = NULL;
  }
  FreeSessionTrees();
  FreeFontTable();
  if (mSessionFormsTaken && !FrontEndInitialised) {
    // The forms were taken but the pages never built: the engine's state
    // still goes.
    CleanupSetupSession(EFI_SUCCESS);
  }
  mSessionFormsTaken = 0;
}
