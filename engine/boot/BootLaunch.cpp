// The boot launch.
//
// Minimal body until the boot-option launch lands: the ready-to-boot group,
// the progress code, the hooks and named events around StartImage, the
// Legacy BIOS for a BBS path and BootCurrent around a Boot#### boot; no
// short-form expansion, removable-media or USB fallbacks, repair, shell
// notifications, legacy priorities, HDD freeze, security-violation message
// or mode restore yet.
#include "engine/boot/BootLaunch.h"

#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/DevicePath.h"
#include "protocol/LoadedImage.h"
#include "protocol/SimpleTextOut.h"
#include "protocol/SimpleFileSystem.h"

#define STATUS_CODE_READY_TO_BOOT 0x03051001U
#define STATUS_CODE_BOOT_LOAD_ERROR 0x03051002U
#define STATUS_CODE_BOOT_FAILED 0x03051003U
#define STATUS_CODE_TYPE_PROGRESS 0x1U
#define STATUS_CODE_TYPE_MAJOR_ERROR 0x80000002U

static VOID EFIAPI ReadyToBootNotify(EFI_EVENT Event, VOID *Context) {}

static BOOLEAN IsBbsPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  return Path != NULL && (DevicePathType(Path) & 0x7F) == BBS_DEVICE_PATH && DevicePathSubType(Path) == BBS_BBS_DP;
}

EFI_STATUS LaunchBootOption(EFI_DEVICE_PATH_PROTOCOL *DevicePath, VOID *OptionalData, UINT64 OptionalDataSize,
                            BOOLEAN Report) {
  if (DevicePath == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 SavedState = PostState;
  PostState = POST_STATE_BOOTING;
  EFI_EVENT ReadyToBoot = NULL;
  EFI_STATUS Status = gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ReadyToBootNotify, NULL,
                                         &gEfiEventReadyToBootGuid, &ReadyToBoot);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  gBS->SignalEvent(ReadyToBoot);
  gBS->CloseEvent(ReadyToBoot);
  ReportStatusCode(STATUS_CODE_TYPE_PROGRESS, STATUS_CODE_READY_TO_BOOT);

  if (IsBbsPath(DevicePath)) {
    BeforeLegacyBootHook();
    RemoveBgrtTable();
    EFI_LEGACY_BIOS_PROTOCOL *LegacyBios = NULL;
    Status = LocateLegacyBios(&LegacyBios);
    if (!EFI_ERROR(Status)) {
      Status = LegacyBios->LegacyBoot(LegacyBios, (BBS_BBS_DEVICE_PATH *)DevicePath, 0, NULL);
    }
    AfterLegacyBootHook();
    PostState = SavedState;
    SignalNamedEvent(&gAfterBootOptionEventGuid);
    return Status;
  }

  EFI_TPL Tpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EFI_HANDLE Image = NULL;
  Status = gBS->LoadImage(TRUE, gImageHandle, DevicePath, NULL, 0, &Image);
  if (EFI_ERROR(Status)) {
    if (Report) {
      ReportStatusCode(STATUS_CODE_TYPE_MAJOR_ERROR, STATUS_CODE_BOOT_LOAD_ERROR);
    }
  } else {
    if (gST->ConOut != NULL) {
      gST->ConOut->EnableCursor(gST->ConOut, FALSE);
    }
    EFI_LOADED_IMAGE_PROTOCOL *Loaded = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Image, &gEfiLoadedImageProtocolGuid, (VOID **)&Loaded)) && Loaded != NULL) {
      Loaded->LoadOptions = OptionalData;
      Loaded->LoadOptionsSize = (UINT32)OptionalDataSize;
    }
    BeforeEfiBootHook();
    SignalNamedEvent(&gBeforeBootOptionEventGuid);
    Status = gBS->StartImage(Image, NULL, NULL);
    AfterEfiBootHook();
    SignalNamedEvent(&gAfterBootOptionEventGuid);
    ClearGraphicsScreen();
    if (EFI_ERROR(Status)) {
      if (Report) {
        ReportStatusCode(STATUS_CODE_TYPE_MAJOR_ERROR, STATUS_CODE_BOOT_FAILED);
      }
    } else {
      ClearBgrtDisplayedStatus();
    }
  }
  PostState = SavedState;
  if (Tpl > TPL_APPLICATION) {
    gBS->RaiseTPL(Tpl);
  }
  return Status;
}

EFI_STATUS BootByOptionNumber(UINT16 Number, UINT16 *Position, UINTN Remaining) {
  BOOT_OPTION_RECORD *Record = FindBootOption(Number);
  if (Record == NULL) {
    return EFI_NOT_FOUND;
  }
  const UINT32 Attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  gRT->SetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, Attributes, sizeof(Number), &Number);
  EFI_STATUS Status = LaunchBootOption(Record->FilePath, Record->OptionalData, Record->OptionalDataSize, TRUE);
  gRT->SetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, Attributes, 0, NULL);
  return Status;
}

EFI_STATUS BootFileOnFileSystems(const CHAR16 *Path) {
  EFI_STATUS Status = EFI_UNSUPPORTED;
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, NULL, &Count, &Handles))) {
    return Status;
  }
  for (UINTN Index = 0; Index < Count && EFI_ERROR(Status); Index++) {
    EFI_DEVICE_PATH_PROTOCOL *File = FileDevicePath(Handles[Index], Path);
    if (File != NULL) {
      Status = LaunchBootOption(File, NULL, 0, FALSE);
      DxeFreePool(File);
    }
  }
  DxeFreePool(Handles);
  return Status;
}

EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID *File) {
  EFI_STATUS Status = EFI_UNSUPPORTED;
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &Count, &Handles))) {
    return Status;
  }
  for (UINTN Index = 0; Index < Count && EFI_ERROR(Status); Index++) {
    EFI_DEVICE_PATH_PROTOCOL *Volume = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, (VOID **)&Volume))) {
      continue;
    }
    MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Node;
    Node.Header.Type = MEDIA_DEVICE_PATH;
    Node.Header.SubType = MEDIA_PIWG_FW_FILE_DP;
    SetDevicePathNodeLength(&Node.Header, sizeof(Node));
    Node.FvFileName = *File;
    EFI_DEVICE_PATH_PROTOCOL *Path = DxeAppendDevicePathNode(Volume, &Node.Header);
    if (Path != NULL) {
      Status = LaunchBootOption(Path, NULL, 0, FALSE);
      DxeFreePool(Path);
    }
  }
  DxeFreePool(Handles);
  return Status;
}
