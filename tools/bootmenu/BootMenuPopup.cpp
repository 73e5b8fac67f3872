#include "tools/bootmenu/BootMenuPopup.h"

#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/PointerDevice.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/board/ToolListDialog.h"
#include "update/flash/JxFlashPage.h"

#define MESSAGE_BOX_OK 1
#define POINTER_CONFIGURE_AFTER_BOOT 3

UINT16 BootMenuEntryCount;

#define BOOT_POPUP_FIRST_ID 0xB010

static TOOL_LIST_DIALOG mPopup;

// The list's requests: the fill takes copies of the entries' names.
static VOID OnList(GUI_NODE_ITEM *Item, VOID *Value) {
  INT32 Request = ToolListRequest(Value);
  if (Request != -1) {
    BootMenuListRequest((UINT32)Request);
    return;
  }
  const CHAR16 **Names = BootMenuEntryNames();
  SetToolListTexts(Item, (CHAR16 *const *)Names, Names != NULL ? BootMenuEntryCount : 0);
  DxeFreePool(Names);
}

static VOID OnCancel(GUI_NODE_ITEM *Item, VOID *Value) { BootMenuListRequest(BOOT_MENU_REQUEST_CANCEL); }

VOID BootMenuFreePopup(VOID) { ToolListDialogFree(&mPopup); }

// F8 and the dashboard's button.
VOID DashboardBootMenu(VOID *Owner, UI_OBJECT *Object, VOID *Record) { BootMenuOpen(); }

EFI_STATUS BootMenuOpen(VOID) {
  BootMenuEntryCount = CountBootManagerEntries();
  if (BootMenuEntryCount == 0) {
    CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_BOOT_MENU_TITLE, NULL);
    ShowBoardMessage(Title != NULL ? Title : u"", u"The system cannot find any bootable devices.", MESSAGE_BOX_OK);
    DxeFreePool(Title);
    return EFI_NOT_FOUND;
  }
  if (!ToolListDialogBuild(&mPopup, BOOT_POPUP_FIRST_ID, STR_BOOT_MENU_TITLE, NULL, OnList, OnCancel)) {
    return EFI_OUT_OF_RESOURCES;
  }
  ToolListDialogShow(&mPopup);
  return EFI_SUCCESS;
}

const CHAR16 **BootMenuEntryNames(VOID) {
  if (BootMenuEntryCount == 0) {
    return NULL;
  }
  const CHAR16 **Names = (const CHAR16 **)DxeAllocateZeroPool(BootMenuEntryCount * sizeof(CHAR16 *));
  if (Names != NULL) {
    GetBootEntryNames(TRUE, Names, BootMenuEntryCount);
  }
  return Names;
}

VOID BootMenuListRequest(UINT32 Request) {
  if (Request == BOOT_MENU_REQUEST_FILL) {
    return;
  }
  // Leaving the list, or an entry the count does not hold, boots nothing.
  ToolListDialogHide(&mPopup);
  if (Request == BOOT_MENU_REQUEST_CANCEL || (Request & 0xFFFF) >= BootMenuEntryCount) {
    ShowGuiPage(CurrentMainPage, NULL);
    return;
  }
  BootMenuBootEntry(Request & 0xFFFF);
}

static POINTER_DEVICE_PROTOCOL *ApplicationPointer(VOID) {
  CGuiApplication *Application = CGuiApplication::Existing();
  CPointerDevice *Device = Application != NULL ? Application->PointerDevice : NULL;
  return Device != NULL ? Device->Protocol : NULL;
}

// The whole screen of the current mode in a new buffer; NULL without
// graphics output, memory or a successful copy.
static EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveScreen(UINTN *Width, UINTN *Height) {
  if (GraphicsOutput == NULL || EFI_ERROR(GetGraphicsResolution(Width, Height)) || *Width == 0 || *Height == 0 ||
      *Width > ~(UINTN)0 / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) / *Height) {
    return NULL;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved =
      (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool(*Width * *Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (Saved != NULL &&
      EFI_ERROR(GraphicsOutput->Blt(GraphicsOutput, Saved, EfiBltVideoToBltBuffer, 0, 0, 0, 0, *Width, *Height, 0))) {
    DxeFreePool(Saved);
    Saved = NULL;
  }
  return Saved;
}

VOID BootMenuBootEntry(UINTN Entry) {
  UINTN Width = 0;
  UINTN Height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved = SaveScreen(&Width, &Height);
  POINTER_DEVICE_PROTOCOL *Pointer = ApplicationPointer();
  if (Pointer != NULL) {
    if (Pointer->Suspend != NULL) {
      Pointer->Suspend(Pointer);
    }
    if (Pointer->Stop != NULL) {
      Pointer->Stop(Pointer);
    }
  }
  BootBootManagerEntry(Entry);
  if (Pointer != NULL) {
    if (Pointer->Configure != NULL) {
      Pointer->Configure(Pointer, POINTER_CONFIGURE_AFTER_BOOT);
    }
    if (Pointer->Resume != NULL) {
      Pointer->Resume(Pointer);
    }
  }
  if (Saved != NULL) {
    SetNearestGraphicsMode(Width, Height);
    if (GraphicsOutput != NULL) {
      GraphicsOutput->Blt(GraphicsOutput, Saved, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    }
    DxeFreePool(Saved);
  }
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}
