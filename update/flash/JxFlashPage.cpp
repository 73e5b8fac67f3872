// The update tool's page (JxFlashPage) and its method dialog
// (JxFlashMethodDialog): two layout tables built on every entry, the tool's
// entry and leaving, the method choice, and the page operations the file
// choice and the flash sequence use.
#include "update/flash/JxFlashPage.h"

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/StringFormat.h"
#include "guid/BoardVariables.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ProgressBar.h"
#include "gui/widget/Widget.h"
#include "hw/HardwareAccess.h"
#include "protocol/ImageFlash.h"
#include "resources/strings/SetupStrings.h"
#include "tools/files/FileHelpers.h"
#include "update/flash/JxFlash.h"
#include "update/online/OnlineUpdate.h"

CHAR16 *JxFlashPath;
GUI_NODE *JxFlashPage;
GUI_NODE *JxFlashMethodDialog;
UINT8 JxFlashVolumesPresent;
UINT8 JxFlashPropertyVariant;
UINT64 JxFlashMethodChoice;

namespace {

// Own ids run 2048 below the node ids.
#define OWN(Node) ((Node) - 2048)
#define ROW(Callback, Text, Style, Type, Parent, Node) \
  {Callback, Text, Style, Type, (Parent) == 0 ? 0 : OWN(Parent), OWN(Node), Node}

#define ITEM_KIND_PAGE_KEYS 0x41006
#define ITEM_KIND_STATUS_BUTTON 0x10028
#define ITEM_KIND_LIST 0x10029
#define ITEM_KIND_BUTTON 0x10015
#define ITEM_KIND_TEXT 0x10013
#define ITEM_KIND_PROGRESS 0x10121
#define VALUE_KIND_LAYOUT 202
#define VALUE_KIND_PROGRESS 212
#define STYLE_TEXT 105
#define STYLE_LIST 106
#define STYLE_PROGRESS 113
#define SCAN_ESC_CODE 0x17
#define SETUP_PROPERTY_VARIANT 672
#define METHOD_NONE 0
#define METHOD_STORAGE 1
#define METHOD_INTERNET 2
#define JX_NODE_PAGE 702464
#define JX_NODE_METHOD_ROOT 702501
#define JX_NODE_STORAGE_BUTTON 702509

// The rows' handlers as layout callbacks.
VOID OnPageKey(GUI_NODE_ITEM *, VOID *) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && App->KeyRecord.Key.Key.ScanCode == SCAN_ESC_CODE) {
    JxFlash_Leave();
  }
}
// Entering and leaving the button (a value) do nothing.
VOID OnInternetStatus(GUI_NODE_ITEM *, VOID *Value) {
  if (Value == NULL) {
    OnlineUpdate_Enter();
  }
}
VOID OnDriveList(GUI_NODE_ITEM *Item, VOID *Value) { JxFlash_DriveSelected(Item, (INT32 *)Value); }
VOID OnFileList(GUI_NODE_ITEM *Item, VOID *Value) { JxFlash_FileSelected(Item, (INT32 *)Value); }
VOID OnExit(GUI_NODE_ITEM *, VOID *) { JxFlash_Leave(); }
VOID OnStorage(GUI_NODE_ITEM *, VOID *) { JxFlash_ChooseStorage(); }
VOID OnInternet(GUI_NODE_ITEM *, VOID *) { JxFlash_ChooseInternet(); }
VOID OnNext(GUI_NODE_ITEM *, VOID *) { JxFlash_MethodNext(); }

const LAYOUT_TABLE_ROW kPageRows[] = {
    ROW(OnPageKey, 0, 0, NODE_TYPE_PAGE, 0, JX_NODE_PAGE),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_PAGE, 702465),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_PAGE, 702466),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_PAGE, 702467),
    ROW(NULL, 642, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702468),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_PAGE, 702469),
    ROW(NULL, 643, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702470),
    ROW(NULL, 650, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702471),
    ROW(NULL, 652, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702472),
    ROW(NULL, 654, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702473),
    ROW(NULL, 645, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, JX_NODE_PATH),
    ROW(NULL, 646, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702475),
    ROW(NULL, 647, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, 702476),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, 702477),
    ROW(OnInternetStatus, 670, STYLE_TEXT, NODE_TYPE_BUTTON, 702477, JX_NODE_INTERNET_BUTTON),
    ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, JX_NODE_PAGE, 702479),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, 702480),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, 702480, 702481),
    ROW(NULL, 708, STYLE_TEXT, NODE_TYPE_TEXT, 702480, 702482),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, 702483),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, 702484),
    ROW(OnDriveList, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, 702483, JX_NODE_DRIVE_LIST),
    ROW(OnFileList, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, 702484, JX_NODE_FILE_LIST),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, JX_NODE_FILE_INFO),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_FILE_INFO, 702488),
    ROW(NULL, 648, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_FILE_INFO, 702489),
    ROW(NULL, 656, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_FILE_INFO, 702490),
    ROW(NULL, 658, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_FILE_INFO, 702491),
    ROW(NULL, 659, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_FILE_INFO, 702492),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, JX_NODE_HELP),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_HELP, 702494),
    ROW(NULL, 660, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_HELP, 702495),
    ROW(NULL, 662, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_HELP, 702496),
    ROW(NULL, 638, STYLE_TEXT, NODE_TYPE_TEXT, JX_NODE_PAGE, JX_NODE_STATUS),
    ROW(NULL, 0, STYLE_PROGRESS, NODE_TYPE_PROGRESS, JX_NODE_PAGE, JX_NODE_PROGRESS),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_PAGE, 702499),
    ROW(OnExit, 641, STYLE_TEXT, NODE_TYPE_BUTTON, 702499, 702500),
};
constexpr UINTN kPageRowCount = sizeof kPageRows / sizeof kPageRows[0];
static_assert(kPageRowCount == 37, "the tool page's layout table");

const LAYOUT_TABLE_ROW kMethodRows[] = {
    ROW(NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, JX_NODE_METHOD_ROOT),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, JX_NODE_METHOD_ROOT, 702503),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, JX_NODE_METHOD_ROOT, 702504),
    ROW(NULL, 666, STYLE_TEXT, NODE_TYPE_TEXT, 702504, 702505),
    ROW(NULL, 667, STYLE_TEXT, NODE_TYPE_TEXT, 702504, 702506),
    ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, 702504, 702507),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, 702504, 702508),
    ROW(OnStorage, 668, STYLE_TEXT, NODE_TYPE_BUTTON, 702508, JX_NODE_STORAGE_BUTTON),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, 702508, 702510),
    ROW(OnInternet, 669, STYLE_TEXT, NODE_TYPE_BUTTON, 702508, 702511),
    ROW(OnNext, 704, STYLE_TEXT, NODE_TYPE_BUTTON, 702504, 702512),
};
constexpr UINTN kMethodRowCount = sizeof kMethodRows / sizeof kMethodRows[0];
static_assert(kMethodRowCount == 11, "the method dialog's layout table");

// Places and sizes within the parent.
const TOOL_PLACE kPagePlaces[] = {
    {JX_NODE_PAGE, 0, 0, 1024, 768, TRUE},      {702465, 0, 0, 1024, 4},
    {702466, 0, 764, 1024, 4},                  {702467, 0, 4, 4, 760},
    {702468, 40, 20, 640, 36},                  {702469, 944, 20, 40, 36},
    {702470, 40, 64, 200, 28},                  {702471, 40, 96, 440, 24},
    {702472, 40, 120, 440, 24},                 {702473, 40, 144, 440, 24},
    {JX_NODE_PATH, 40, 186, 944, 24},           {702475, 40, 216, 220, 24},
    {702476, 280, 216, 300, 24},                {702477, 744, 64, 240, 40},
    {JX_NODE_INTERNET_BUTTON, 0, 0, 240, 40},   {702479, 40, 176, 944, 2},
    {702480, 500, 96, 300, 28},                 {702481, 0, 2, 24, 24},
    {702482, 30, 0, 270, 28},                   {702483, 40, 244, 220, 300, TRUE},
    {702484, 280, 244, 704, 300, TRUE},         {JX_NODE_DRIVE_LIST, 0, 0, 220, 300},
    {JX_NODE_FILE_LIST, 0, 0, 704, 300},        {JX_NODE_FILE_INFO, 40, 556, 944, 28},
    {702488, 0, 2, 24, 24},                     {702489, 30, 0, 90, 28},
    {702490, 130, 0, 330, 28},                  {702491, 470, 0, 200, 28},
    {702492, 680, 0, 264, 28},                  {JX_NODE_HELP, 40, 596, 944, 60},
    {702494, 0, 2, 24, 24},                     {702495, 30, 0, 200, 28},
    {702496, 0, 30, 944, 28},                   {JX_NODE_STATUS, 40, 596, 600, 28},
    {JX_NODE_PROGRESS, 40, 632, 944, 24},       {702499, 864, 700, 120, 44},
    {702500, 0, 0, 120, 44},
};
const TOOL_PLACE kMethodPlaces[] = {
    {JX_NODE_METHOD_ROOT, 262, 234, 500, 300, TRUE}, {702503, 0, 0, 500, 4},
    {702504, 0, 4, 500, 296, TRUE},                  {702505, 24, 16, 452, 32},
    {702506, 24, 56, 452, 24},                       {702507, 24, 88, 452, 2},
    {702508, 12, 112, 476, 52},                      {JX_NODE_STORAGE_BUTTON, 0, 0, 244, 48},
    {702510, 244, 12, 4, 24},                        {702511, 248, 0, 228, 48},
    {702512, 372, 240, 104, 40},
};
constexpr UINTN kPagePlaceCount = sizeof kPagePlaces / sizeof kPagePlaces[0];
constexpr UINTN kMethodPlaceCount = sizeof kMethodPlaces / sizeof kMethodPlaces[0];

// The colours of the page's two property tables and of the dialog's.
struct COLOURS {
  UINT32 Background;
  UINT32 Text;
};
const COLOURS kPageColours[2] = {{0xFF101820, 0xFFF2F2F2}, {0xFF1B1B1B, 0xFFF2B700}};
const COLOURS kMethodColours = {0xFF1B2330, 0xFFF2F2F2};

// The runs and the table's end.
WIDGET_PROPERTY_ROW mPageProperties[kPagePlaceCount * TOOL_PLACE_ROWS + 1];
WIDGET_PROPERTY_ROW mMethodProperties[kMethodPlaceCount * TOOL_PLACE_ROWS + 1];

const WIDGET_PROPERTY_ROW *MakeProperties(WIDGET_PROPERTY_ROW *Table, const TOOL_PLACE *Places, UINTN Count,
                                          const COLOURS &Colours) {
  UINTN At = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    AddToolPlaceRun(Table, &At, Places[Index], Colours.Background, Colours.Text);
  }
  ZeroMem(&Table[At], sizeof Table[At]);
  return Table;
}

GUI_NODE *mPageBlock;
GUI_NODE *mMethodBlock;
// The page and focus current when the tool was entered.
GUI_NODE *mSavedPage;
GUI_NODE_ITEM *mSavedFocus;
// The running firmware's lines are set once per driver life.
UINT8 mRunningInfoShown;

BOOLEAN GuiRuns() { return CGuiApplication::Existing() != NULL; }

GUI_NODE *PageNode(UINT32 Id) {
  if (JxFlashPage == NULL) {
    return NULL;
  }
  return Id == JX_NODE_PAGE ? JxFlashPage : GuiNodeFindById(JxFlashPage, Id);
}

LAYOUT_LIST_DATA *ListData(UINT32 ListNodeId) {
  GUI_NODE *Node = PageNode(ListNodeId);
  return Node != NULL && GuiNodeHasItem(Node) ? (LAYOUT_LIST_DATA *)Node->Item->Data : NULL;
}

VOID FreeRows(CHAR16 **Rows, UINT16 Count) {
  for (UINT16 Index = 0; Rows != NULL && Index < Count; Index++) {
    DxeFreePool(Rows[Index]);
  }
  DxeFreePool(Rows);
}

VOID BuildPage() {
  FreeToolTree(&JxFlashPage, &mPageBlock, kPageRowCount);
  const COLOURS &Colours = kPageColours[JxFlashPropertyVariant == 0 ? 0 : 1];
  JxFlashPage = BuildToolTree(kPageRows, kPageRowCount,
                              MakeProperties(mPageProperties, kPagePlaces, kPagePlaceCount, Colours), &mPageBlock);
  if (JxFlashPage != NULL) {
    GUI_NODE *Status = GuiNodeFindById(JxFlashPage, JX_NODE_INTERNET_BUTTON);
    if (Status != NULL) {
      Status->Item->ItemKind = ITEM_KIND_STATUS_BUTTON;
    }
    JxFlashPage->Item->ItemKind = ITEM_KIND_PAGE_KEYS;
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)JxFlashPage->Item->Data;
    Data->CallbackC = Data->Callback;
  }
}

VOID BuildMethodDialog() {
  FreeToolTree(&JxFlashMethodDialog, &mMethodBlock, kMethodRowCount);
  JxFlashMethodDialog =
      BuildToolTree(kMethodRows, kMethodRowCount,
                MakeProperties(mMethodProperties, kMethodPlaces, kMethodPlaceCount, kMethodColours), &mMethodBlock);
  if (JxFlashMethodDialog != NULL) {
    JxFlashMethodDialog->Item->ItemKind = ITEM_KIND_FRAME;
    JxFlashMethodDialog->Active = 1;
  }
}

VOID HideMethodDialog() {
  CWidget *Window = JxFlashMethodDialog != NULL ? GuiNodeWidget(JxFlashMethodDialog) : NULL;
  if (Window != NULL) {
    Window->SetVisible(FALSE);
  }
}

// Token Target = the text of Source (an own string), "%s".
VOID CopyOwnString(EFI_STRING_ID Target, EFI_STRING_ID Source) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, Source, NULL);
  SetHiiStringFormatted(EngineHiiHandle, Target, u"%s", Text != NULL ? Text : u"");
  DxeFreePool(Text);
}

// The running firmware's lines: its model from its own flash driver, the
// version and date of the build.
VOID ShowRunningInfo() {
  IMAGE_FLASH_PROTOCOL *Flash = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gImageFlashProtocolGuid, NULL, (VOID **)&Flash)) || Flash == NULL ||
      Flash->Info == NULL) {
    return;
  }
  const EFI_STRING_ID Labels[3] = {STR_JX_MODEL, STR_JX_VERSION, STR_JX_DATE};
  CHAR16 *Texts[3];
  for (UINTN Index = 0; Index < 3; Index++) {
    Texts[Index] = GetHiiString(EngineHiiHandle, Labels[Index], NULL);
  }
  const CHAR16 *Model = Texts[0] != NULL ? Texts[0] : u"";
  const CHAR16 *Version = Texts[1] != NULL ? Texts[1] : u"";
  const CHAR16 *Date = Texts[2] != NULL ? Texts[2] : u"";
  SetHiiStringFormatted(EngineHiiHandle, STR_JX_RUNNING_MODEL, u"%s %a", Model, Flash->Info->ModelName);
  SetHiiStringFormatted(EngineHiiHandle, STR_JX_RUNNING_VERSION, u"%s %a%a", Version, RUNNING_FIRMWARE_VERSION_1,
                        RUNNING_FIRMWARE_VERSION_2);
  SetHiiStringFormatted(EngineHiiHandle, STR_JX_RUNNING_DATE, u"%s%s", Date, RUNNING_FIRMWARE_DATE);
  for (CHAR16 *Text : Texts) {
    DxeFreePool(Text);
  }
  mRunningInfoShown = 1;
}

// The second press of the storage choice.
VOID CarryOutStorage() {
  JxFlashMethodChoice = METHOD_NONE;
  if (!JxFlashVolumesPresent) {
    JxFlashShowPage(0);
    return;
  }
  GUI_NODE *Drives = PageNode(JX_NODE_DRIVE_LIST);
  if (Drives == NULL || GuiNodeWidget(Drives) == NULL) {
    return;  // no drive list on screen
  }
  JxFlashShowPage(JX_NODE_DRIVE_LIST);
}

// The second press of the Internet choice.
VOID CarryOutInternet() {
  if (!EnsureNetworkStack()) {
    return;  // the choice stays
  }
  JxFlashMethodChoice = METHOD_NONE;
  // The Internet dialog opens over the tool's page.
  JxFlashShowPage(0);
  OnlineUpdate_Enter();
}

}  // namespace

// ---- Entry and leaving ----------------------------------------------------------------------------

EFI_STATUS JxFlash_Enter(VOID) {
  JxFlashVolumesPresent = 1;
  if (EFI_ERROR(VolumeListBuild()) || gVolumeList.VolumeCount == 0) {
    VolumeListFree();
    JxFlashVolumesPresent = 0;
  }
  JxFlashPropertyVariant = 0;
  UINTN SetupSize = 0;
  UINT8 *Setup = (UINT8 *)GetVariableAlloc(u"Setup", &gSetupVariableGuid, NULL, &SetupSize);
  if (Setup != NULL && SetupSize > SETUP_PROPERTY_VARIANT) {
    JxFlashPropertyVariant = Setup[SETUP_PROPERTY_VARIANT];
  }
  DxeFreePool(Setup);

  DxeFreePool(JxFlashPath);
  JxFlashPath = (CHAR16 *)DxeAllocateZeroPool(JX_FLASH_PATH_CHARS * sizeof(CHAR16));
  if (JxFlashPath != NULL) {
    JxFlashPathSetVolume(JxFlashPath, 0);
    JxFlashShowPathLine();
  }

  BuildPage();
  SetNodeTextFromString(STR_JX_INTERNET_STATUS, JxFlashPage, JX_NODE_INTERNET_BUTTON, STR_JX_INTERNET_OFFLINE);
  if (!mRunningInfoShown) {
    ShowRunningInfo();
  }
  if (JxFlashVolumesPresent && JxFlashPath != NULL) {
    JxFlashFillFileList();
  }

  mSavedPage = ShownPage;
  mSavedFocus = ShownPageItem;
  JxFlashShowPage(0);

  JxFlash_CapsuleUpdate();
  UINT32 BootMode = HobBootMode();
  if (BootMode != BOOT_ON_FLASH_UPDATE && BootMode != BOOT_IN_RECOVERY_MODE) {
    BuildMethodDialog();
    if (JxFlashMethodDialog != NULL && GuiRuns()) {
      GUI_NODE *Storage = GuiNodeFindById(JxFlashMethodDialog, JX_NODE_STORAGE_BUTTON);
      ShowGuiPage(JxFlashMethodDialog, Storage != NULL ? Storage->Item : NULL);
    }
  }

  UINT8 Update = 0;
  UINTN Size = sizeof Update;
  gRT->GetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, NULL, &Size, &Update);
  Update = 0;
  return gRT->SetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, EFI_VARIABLE_NON_VOLATILE |
                          EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof Update, &Update);
}

UINTN JxFlash_Leave(VOID) {
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(STR_JX_BOX_TITLE, STR_JX_CONFIRM_LEAVE, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer != 0) {
    JxFlashShowPage(0);
    return 0;
  }
  JxFlashMethodChoice = METHOD_NONE;
  HideMethodDialog();
  CWidget *Page = JxFlashPage != NULL ? GuiNodeWidget(JxFlashPage) : NULL;
  if (Page != NULL) {
    Page->SetVisible(FALSE);
  }
  if (HobBootMode() == BOOT_IN_RECOVERY_MODE) {
    gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
    for (;;) {
      CpuPause();
    }
  }
  CGuiApplication *App = CGuiApplication::Existing();
  if (mSavedPage != NULL && mSavedPage != JxFlashPage) {
    ShowGuiPage(mSavedPage, mSavedFocus);
  } else if (App != NULL) {
    // Entered with no page behind it (a flash-update boot or the update
    // request at entry): the session ends, so the keyboard is never left
    // with nothing on screen.
    App->LeaveMain = 1;
  }
  return 0;
}

// ---- The method dialog -------------------------------------------------------------------------------

UINTN JxFlash_ChooseStorage(VOID) {
  if (JxFlashMethodChoice == METHOD_STORAGE) {
    CarryOutStorage();
  } else {
    JxFlashMethodChoice = METHOD_STORAGE;
  }
  return 0;
}

UINTN JxFlash_ChooseInternet(VOID) {
  if (JxFlashMethodChoice == METHOD_INTERNET) {
    CarryOutInternet();
  } else {
    JxFlashMethodChoice = METHOD_INTERNET;
  }
  return 0;
}

UINTN JxFlash_MethodNext(VOID) {
  if (JxFlashMethodChoice == METHOD_STORAGE) {
    CarryOutStorage();
  } else if (JxFlashMethodChoice == METHOD_INTERNET) {
    CarryOutInternet();
  }
  return 0;
}

// ---- Page operations --------------------------------------------------------------------------------

VOID JxFlashShowPage(UINT32 FocusNodeId) {
  if (!GuiRuns() || JxFlashPage == NULL) {
    return;
  }
  HideMethodDialog();
  CWidget *Page = GuiNodeWidget(JxFlashPage);
  if (Page != NULL) {
    Page->SetVisible(TRUE);
  }
  GUI_NODE *Focus = FocusNodeId != 0 ? PageNode(FocusNodeId) : NULL;
  ShowGuiPage(JxFlashPage, Focus != NULL ? Focus->Item : NULL);
  SetProgressBarVisible(FALSE);
}

VOID JxFlashSetListRows(UINT32 ListNodeId, CHAR16 **Rows, UINT16 Count) {
  LAYOUT_LIST_DATA *List = ListData(ListNodeId);
  if (List == NULL) {
    FreeRows(Rows, Count);
    return;
  }
  if (List->Texts != Rows) {
    FreeRows(List->Texts, List->Count);
  }
  List->Texts = Rows;
  List->Count = Rows != NULL ? Count : 0;
}

VOID JxFlashRebuildNode(UINT32 NodeId) {
  GUI_NODE *Node = PageNode(NodeId);
  if (Node == NULL) {
    return;
  }
  GuiNodeRaiseDirty(Node, GUI_DIRTY_REBUILD);
  // A page on screen shows the change at once.
  if (GuiRuns() && ShownPage == JxFlashPage && GuiNodeWidget(JxFlashPage) != NULL) {
    GuiNodeApplyDirty(JxFlashPage);
  }
}

BOOLEAN JxFlashNodeShown(UINT32 NodeId) {
  GUI_NODE *Node = PageNode(NodeId);
  CWidget *Widget = Node != NULL ? GuiNodeWidget(Node) : NULL;
  return Widget != NULL && ShownPage == JxFlashPage;
}

VOID SetNodeTextFromString(EFI_STRING_ID Target, GUI_NODE *Page, UINT32 NodeId, EFI_STRING_ID Source) {
  CopyOwnString(Target, Source);
  if (Page == JxFlashPage) {
    JxFlashRebuildNode(NodeId);
    return;
  }
  GUI_NODE *Node = Page != NULL ? GuiNodeFindById(Page, NodeId) : NULL;
  if (Node != NULL) {
    GuiNodeRaiseDirty(Node, GUI_DIRTY_REBUILD);
  }
}

VOID JxFlashShowStatus(EFI_STRING_ID Source) {
  SetNodeTextFromString(STR_JX_STATUS_LINE, JxFlashPage, JX_NODE_STATUS, Source);
}

VOID JxFlashHideHelp(VOID) {
  GUI_NODE *Help = PageNode(JX_NODE_HELP);
  if (Help != NULL) {
    GuiNodeDestroyWidgets(Help);
  }
}

VOID SetProgressBarVisible(BOOLEAN Visible) { ShowNodeWidget(PageNode(JX_NODE_PROGRESS), Visible); }

VOID JxFlashShowProgress(UINT32 Value, UINT32 Maximum) {
  GUI_NODE *Node = PageNode(JX_NODE_PROGRESS);
  CInteractiveControl *Control = Node != NULL ? GuiNodeControl(Node) : NULL;
  if (Control == NULL) {
    return;
  }
  UINT32 *Data = (UINT32 *)DxeAllocatePool(sizeof(UINT32));
  if (Data == NULL) {
    return;
  }
  *Data = Value;
  // The control takes the value over and frees the one before.
  ((CProgressBar *)Control)->SetValue(Data, Maximum);
}

VOID JxFlashRepaint(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App == NULL) {
    return;
  }
  ModalLoopSinglePass = 1;
  App->RunModalLoop();
  ModalLoopSinglePass = 0;
}

VOID JxFlashFreePage(VOID) {
  FreeToolTree(&JxFlashMethodDialog, &mMethodBlock, kMethodRowCount);
  FreeToolTree(&JxFlashPage, &mPageBlock, kPageRowCount);
  DxeFreePool(JxFlashPath);
  JxFlashPath = NULL;
  mSavedPage = NULL;
  mSavedFocus = NULL;
  JxFlashMethodChoice = METHOD_NONE;
}

// ---- The tool's tree builder ------------------------------------------------------------------

VOID AddToolPlaceRun(WIDGET_PROPERTY_ROW *Table, UINTN *At, const TOOL_PLACE &Place, UINT32 Background,
                     UINT32 Text) {
  const UINT32 Values[5][2] = {{301, Place.X},
                               {302, Place.Y},
                               {303, Place.Width},
                               {304, Place.Height},
                               {Place.Filled ? 306u : 305u, Place.Filled ? Background : Text}};
  for (const auto &Value : Values) {
    WIDGET_PROPERTY_ROW *Row = &Table[(*At)++];
    ZeroMem(Row, sizeof *Row);
    Row->WidgetId = Place.Node;
    Row->PropertyId = Value[0];
    CopyMem(Row->Value, &Value[1], sizeof(UINT32));
  }
  WIDGET_PROPERTY_ROW *End = &Table[(*At)++];
  ZeroMem(End, sizeof *End);
  End->WidgetId = Place.Node;
}

// The node kinds of a built tree: buttons run their row's callback as the
// third of their record, text rows without a handler show their token,
// lists take the list record.
static BOOLEAN FinishToolTree(GUI_NODE *Block, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    GUI_NODE *Node = &Block[Index];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    Node->ValueKind = VALUE_KIND_LAYOUT;
    switch (Node->NodeType) {
      case NODE_TYPE_BUTTON:
        Node->Item->ItemKind = ITEM_KIND_BUTTON;
        Data->CallbackC = Data->Callback;
        break;
      case NODE_TYPE_LIST_BOX: {
        // The list's record: the layout record, then the rows and their
        // count; the list handler is its second callback.
        LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_LIST_DATA));
        if (List == NULL) {
          return FALSE;
        }
        CopyMem(List, Data, sizeof *Data);
        List->CallbackB = Data->Callback;
        DxeFreePool(Data);
        Node->Item->Data = List;
        Node->Item->ItemKind = ITEM_KIND_LIST;
        break;
      }
      case NODE_TYPE_PROGRESS:
        Node->Item->ItemKind = ITEM_KIND_PROGRESS;
        Node->ValueKind = VALUE_KIND_PROGRESS;
        break;
      default:
        if (Data->StringId != 0 && Data->Callback == NULL) {
          Node->Item->ItemKind = ITEM_KIND_TEXT;
        }
        break;
    }
  }
  return TRUE;
}

GUI_NODE *BuildToolTree(const LAYOUT_TABLE_ROW *Rows, UINTN Count, const WIDGET_PROPERTY_ROW *Properties,
                        GUI_NODE **Block) {
  GUI_NODE *Root = GuiNodeBuildTree(Rows, Count, Properties, Block);
  if (Root != NULL && !FinishToolTree(*Block, Count)) {
    FreeToolTree(&Root, Block, Count);
  }
  return Root;
}

VOID SetToolListTexts(GUI_NODE_ITEM *Item, CHAR16 *const *Texts, UINT16 Count) {
  if (Item == NULL || Item == GUI_NODE_NO_ITEM || Item->Data == NULL) {
    return;
  }
  LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Item->Data;
  CHAR16 **Copies = Count != 0 ? (CHAR16 **)DxeAllocateZeroPool(Count * sizeof(CHAR16 *)) : NULL;
  UINT16 Made = 0;
  while (Copies != NULL && Made < Count && Texts[Made] != NULL) {
    Copies[Made] = StrDuplicate(Texts[Made]);
    if (Copies[Made] == NULL) {
      break;
    }
    Made++;
  }
  FreeRows(List->Texts, List->Count);
  List->Texts = Copies;
  List->Count = Made;
  List->Selected = 0;
}

VOID ShowNodeWidget(GUI_NODE *Node, BOOLEAN Visible) {
  CWidget *Widget = Node != NULL ? GuiNodeWidget(Node) : NULL;
  if (Widget == NULL) {
    return;
  }
  Widget->SetVisible(Visible);
  if (Visible) {
    Widget->BringToFront();
  } else {
    Widget->SendToBack();
  }
}

VOID FreeToolTree(GUI_NODE **Root, GUI_NODE **Block, UINTN Count) {
  if (*Root == NULL) {
    return;
  }
  if (ShownPage == *Root) {
    ShownPage = NULL;
    ShownPageItem = NULL;
  }
  GuiNodeDestroyWidgets(*Root);
  for (UINTN Index = 0; Index < Count; Index++) {
    GUI_NODE *Node = &(*Block)[Index];
    if (Node->NodeType == NODE_TYPE_LIST_BOX && GuiNodeHasItem(Node) && Node->Item->Data != NULL) {
      LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Node->Item->Data;
      FreeRows(List->Texts, List->Count);
      List->Texts = NULL;
      List->Count = 0;
    }
  }
  GuiNodeFreeBlock(*Block, Count);
  *Root = NULL;
  *Block = NULL;
}
