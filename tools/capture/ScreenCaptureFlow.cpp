#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/ListBox.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/files/FileHelpers.h"

#define MESSAGE_BOX_OK 1
#define SCAN_CODE_ESC 0x17

UINT8 ScreenCaptureBusy;
BOOLEAN ScreenCaptureDialogOpen;

// The page shown when F12 came, and its focus item.
static GUI_NODE *mReturnPage;
static GUI_NODE_ITEM *mReturnItem;

// Minimal bodies until the capture dialog's page lands: the dialog is not
// built, so opening and closing it only keep its state.
static VOID ShowDialog(VOID) { ScreenCaptureDialogOpen = TRUE; }
static VOID HideDialog(VOID) { ScreenCaptureDialogOpen = FALSE; }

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
  if (ScreenCaptureBusy != 0 || ScreenCaptureDialogOpen) {
    return EFI_ALREADY_STARTED;
  }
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
  ShowDialog();
  return EFI_SUCCESS;
}

CHAR16 *const *ScreenCaptureListItems(UINT64 *Count) {
  *Count = gVolumeList.UsbCount;
  return gVolumeList.UsbLabels;
}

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
  ScreenCaptureSave(Request);
  ScreenCaptureClose();
  ModalDialogActive = 0;
}
