#include "frontend/frontpage/FrontPageModel.h"

#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootOptions.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/Handshake.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/compose/GraphicsOutput.h"
#include "resources/strings/SetupStrings.h"

// ---- Front page ---------------------------------------------------------------------------------

UINT16 *FrontPageLayoutOrder;
UINTN FrontPagePanelCount;

#define FRONT_PAGE_ATTRIBUTES (EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS)

// Each panel row named exactly once.
static BOOLEAN IsPanelPermutation(const UINT16 *Rows, UINTN Count) {
  UINT8 Seen[FRONT_PAGE_PANELS] = {0};
  for (UINTN Index = 0; Index < Count; Index++) {
    UINTN Panel = (UINTN)Rows[Index] - FRONT_PAGE_FIRST_PANEL_ROW;
    if (Rows[Index] < FRONT_PAGE_FIRST_PANEL_ROW || Panel >= FRONT_PAGE_PANELS || Seen[Panel]) {
      return FALSE;
    }
    Seen[Panel] = 1;
  }
  return TRUE;
}

EFI_STATUS ReadFrontPageLayoutOrder(VOID) {
  DxeFreePool(FrontPageLayoutOrder);
  FrontPageLayoutOrder = NULL;
  FrontPagePanelCount = FRONT_PAGE_PANELS;
  UINTN Size = 0;
  UINT16 *Stored = (UINT16 *)GetVariableAlloc(u"FPLayoutOrder", &gFrontPageLayoutGuid, NULL, &Size);
  if (Stored != NULL && Size == FRONT_PAGE_PANELS * sizeof(UINT16) && IsPanelPermutation(Stored, FRONT_PAGE_PANELS)) {
    FrontPageLayoutOrder = Stored;
    return EFI_SUCCESS;
  }
  DxeFreePool(Stored);
  FrontPageLayoutOrder = (UINT16 *)DxeAllocatePool(FRONT_PAGE_PANELS * sizeof(UINT16));
  if (FrontPageLayoutOrder == NULL) {
    FrontPagePanelCount = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < FRONT_PAGE_PANELS; Index++) {
    FrontPageLayoutOrder[Index] = (UINT16)(FRONT_PAGE_FIRST_PANEL_ROW + Index);
  }
  return EFI_SUCCESS;
}

VOID KeepFrontPageOrder(const UINT16 *Rows, UINTN Count) {
  if (Count != FRONT_PAGE_PANELS || !IsPanelPermutation(Rows, Count)) {
    return;
  }
  if (FrontPageLayoutOrder == NULL) {
    FrontPageLayoutOrder = (UINT16 *)DxeAllocatePool(FRONT_PAGE_PANELS * sizeof(UINT16));
    if (FrontPageLayoutOrder == NULL) {
      return;
    }
  }
  FrontPagePanelCount = Count;
  CopyMem(FrontPageLayoutOrder, Rows, Count * sizeof(UINT16));
}

VOID SaveFrontPageLayout(VOID) {
  if (FrontPageLayoutOrder == NULL) {
    return;
  }
  gRT->SetVariable((CHAR16 *)u"FPLayoutOrder", &gFrontPageLayoutGuid, FRONT_PAGE_ATTRIBUTES,
                   FrontPagePanelCount * sizeof(UINT16), FrontPageLayoutOrder);
  // The pointer goes too: a later drag allocates a new order.
  DxeFreePool(FrontPageLayoutOrder);
  FrontPageLayoutOrder = NULL;
  FrontPagePanelCount = 0;
}

// ---- Boot devices ----------------------------------------------------------------------------------

#define BBS_DEVICE_PATH_TYPE 0x05
#define BBS_BBS_DP 0x01
#define MEDIA_CDROM_DP_SUBTYPE 0x02

UINT8 GetBootDeviceTypeIndex(UINT16 OptionNumber) {
  BOOT_OPTION_RECORD *Record = FindBootOption(OptionNumber);
  if (Record == NULL || Record->FilePath == NULL || Record->FilePathSize < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return BOOT_DEVICE_DISK;
  }
  const EFI_DEVICE_PATH_PROTOCOL *Node = Record->FilePath;
  UINTN Length = DevicePathNodeLength(Node);
  if ((DevicePathType(Node) & 0x7F) == BBS_DEVICE_PATH_TYPE && DevicePathSubType(Node) == BBS_BBS_DP && Length >= 6 &&
      Length <= Record->FilePathSize) {
    UINT16 DeviceType = 0;
    CopyMem(&DeviceType, (const UINT8 *)Node + 4, sizeof(DeviceType));
    switch (DeviceType) {
      case BOOT_DEVICE_FLOPPY:
      case BOOT_DEVICE_OPTICAL:
      case BOOT_DEVICE_USB:
        return (UINT8)DeviceType;
      default:
        return BOOT_DEVICE_DISK;
    }
  }
  if (DevicePathType(Node) == MEDIA_DEVICE_PATH && DevicePathSubType(Node) == MEDIA_CDROM_DP_SUBTYPE) {
    return BOOT_DEVICE_OPTICAL;
  }
  return BOOT_DEVICE_DISK;
}

// ---- Shell -------------------------------------------------------------------------------------------

EFI_STATUS LaunchShell(VOID) {
  CGraphicsOutput *Output = CGraphicsOutput::Existing();
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = Output != NULL ? Output->Gop : NULL;
  UINT32 Width = Gop != NULL ? Gop->Mode->Info->HorizontalResolution : 0;
  UINT32 Height = Gop != NULL ? Gop->Mode->Info->VerticalResolution : 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved =
      Gop != NULL ? (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool((UINTN)Width * Height * 4) : NULL;
  if (Saved != NULL && EFI_ERROR(Gop->Blt(Gop, Saved, EfiBltVideoToBltBuffer, 0, 0, 0, 0, Width, Height, 0))) {
    FreePoolAndNull(&Saved);
  }
  EFI_STATUS Status = BootFirmwareVolumeFile(&gBuiltInShellFileGuid);
  if (EFI_ERROR(Status)) {
    Status = BootFileOnFileSystems(FRONT_PAGE_SHELL_FILE);
  }
  if (Saved != NULL) {
    SetNearestGraphicsMode(Width, Height);
    Gop->Blt(Gop, Saved, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    DxeFreePool(Saved);
  }
  if (CurrentMainPage != NULL) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  }
  return Status;
}

// ---- Date and time dialog --------------------------------------------------------------------------

UINT8 DateTimeLive;

VOID StartDateTimeEditing(VOID) {
  DateTimeLive = 1;
  EFI_TIME Now;
  if (!EFI_ERROR(gRT->GetTime(&Now, NULL))) {
    DateTimeRecord = Now;
  }
}

BOOLEAN RefreshDateTimeFields(VOID) {
  EFI_TIME Now;
  if (DateTimeLive != 1 || EFI_ERROR(gRT->GetTime(&Now, NULL))) {
    return FALSE;
  }
  DateTimeRecord = Now;
  return TRUE;
}

VOID DateTimeFieldEdited(UINTN Flag) {
  if (Flag != 0) {
    DateTimeLive = 0;
  }
}

EFI_STATUS SaveDateTimeToClock(VOID) {
  EFI_STATUS Status = gRT->SetTime(&DateTimeRecord);
  if (EFI_ERROR(Status)) {
    UINT8 Answer = 0;
    ShowGuiMessageBoxIds(STR_ERROR, STR_DATE_TIME_NOT_SET, MESSAGE_BOX_OK, &Answer);
  }
  return Status;
}
