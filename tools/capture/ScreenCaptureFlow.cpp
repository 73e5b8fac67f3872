#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/controls/ListBox.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/board/ToolListDialog.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/files/FileHelpers.h"
#include "update/flash/JxFlashPage.h"

#define MESSAGE_BOX_OK 1
#define SCAN_CODE_ESC 0x17

UINT8 ScreenCaptureBusy;
BOOLEAN ScreenCaptureDialogOpen;

// The page shown when F12 came, and its focus item.
static GUI_NODE *mReturnPage;
static GUI_NODE_ITEM *mReturnItem;
// The dialog that asks for the USB drive.
static TOOL_LIST_DIALOG mDialog;

#define CAPTURE_DIALOG_FIRST_ID 0xB000

static UINT16 LastScanCode(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  return App != NULL ? App->KeyRecord.Key.Key.ScanCode : 0;
}

// The window's keys and the list's requests.
static VOID OnDialogKey(GUI_NODE_ITEM *Item, VOID *Value) {
  if (LastScanCode() == SCAN_CODE_ESC) {
    ScreenCaptureClose();
  }
}
static VOID OnList(GUI_NODE_ITEM *Item, VOID *Value) {
  INT32 Request = ToolListRequest(Value);
  if (Request == -1) {
    UINT64 Count = 0;
    CHAR16 *const *Labels = ScreenCaptureListItems(&Count);
    SetToolListTexts(Item, Labels, (UINT16)Count);
  } else if (Request == -2) {
    ScreenCaptureListRequest(SCREEN_CAPTURE_REQUEST_KEY, LastScanCode());
  } else if (Request >= 0) {
    ScreenCaptureListRequest((UINT32)Request, 0);
  }
}
static VOID OnCancel(GUI_NODE_ITEM *Item, VOID *Value) { ScreenCaptureClose(); }

static BOOLEAN ShowDialog(VOID) {
  if (!ToolListDialogBuild(&mDialog, CAPTURE_DIALOG_FIRST_ID, STR_SCREEN_CAPTURE_SELECT_USB, OnDialogKey, OnList,
                           OnCancel)) {
    return FALSE;
  }
  ScreenCaptureDialogOpen = TRUE;
  ToolListDialogShow(&mDialog);
  return TRUE;
}

static VOID HideDialog(VOID) {
  if (ScreenCaptureDialogOpen) {
    ScreenCaptureDialogOpen = FALSE;
    ToolListDialogHide(&mDialog);
  }
}

VOID ScreenCaptureFreeDialog(VOID) {
  if (ScreenCaptureDialogOpen) {
    VolumeListFree();
  }
  HideDialog();
  ToolListDialogFree(&mDialog);
  ScreenCaptureFreeFrame();
}

static VOID ShowNoUsbMessage(VOID) {
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_SCREEN_CAPTURE_FAILED_TITLE, NULL);
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, STR_SCREEN_CAPTURE_NO_USB, NULL);
  ScreenCaptureBusy = 1;
  ShowBoardMessage(Title != NULL ? Title : u"", Text != NULL ? Text : u"", MESSAGE_BOX_OK);
  ScreenCaptureBusy = 0;
  DxeFreePool(Title);
  DxeFreePool(Text);
}

VOID ScreenCaptureHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) { ScreenCaptureBegin(); }

EFI_STATUS ScreenCaptureBegin(VOID) {
  if (ScreenCaptureBusy != 0 || (ScreenCaptureDialogOpen && ShownPage == mDialog.Root)) {
    return EFI_ALREADY_STARTED;
  }
  // A dialog another page change left behind is closed first (the volume
  // list is built afresh below).
  HideDialog();
  mReturnPage = ShownPage;
  mReturnItem = MainPageFocusItem;
  if (EFI_ERROR(VolumeListBuild()) || gVolumeList.UsbCount == 0) {
    VolumeListFree();
    ShowNoUsbMessage();
    ShowGuiPage(mReturnPage, mReturnItem);
    return EFI_NOT_FOUND;
  }
  EFI_STATUS Status = ScreenCaptureCopyFrame();
  if (EFI_ERROR(Status)) {
    VolumeListFree();
    return Status;
  }
  if (!ShowDialog()) {
    VolumeListFree();
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

CHAR16 *const *ScreenCaptureListItems(UINT64 *Count) {
  *Count = gVolumeList.UsbCount;
  return gVolumeList.UsbLabels;
}

// Every way out of the dialog ends on the page F12 came from.
VOID ScreenCaptureClose(VOID) {
  VolumeListFree();
  if (ScreenCaptureDialogOpen) {
    HideDialog();
    ShowGuiPage(mReturnPage, mReturnItem);
  }
}

VOID ScreenCaptureListRequest(UINT32 Request, UINT16 ScanCode) {
  if (Request == SCREEN_CAPTURE_REQUEST_FILL) {
    return;
  }
  if (Request == SCREEN_CAPTURE_REQUEST_KEY) {
    if (ScanCode == SCAN_CODE_ESC) {
      ScreenCaptureClose();
    }
    return;
  }
  // The dialog goes before the outcome's message, which then comes back
  // to the page F12 came from.
  HideDialog();
  ShowGuiPage(mReturnPage, mReturnItem);
  ScreenCaptureSave(Request);
  VolumeListFree();
  ShowGuiPage(mReturnPage, mReturnItem);
  ModalDialogActive = 0;
}
