// The boot launch (see BootLaunch.h).
#include "engine/boot/BootLaunch.h"

#include "engine/boot/BootOptions.h"
#include "engine/boot/DriverHealth.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/HddSecurity.h"
#include "engine/post/BootFlow.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/BlockIo.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskIo.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/LoadedImage.h"
#include "protocol/SimpleFileSystem.h"
#include "protocol/SimpleTextOut.h"
#include "protocol/UsbIo.h"

#define MSG_USB_CLASS_DP 0x0F
#define MSG_USB_WWID_DP 0x10
#define USB_WWID_SERIAL_OFFSET 10
#define HARD_DRIVE_NODE_LENGTH 42
#define MAX_DEVICE_PATH_NODES 256
// The console size every launch sets for the screens after it.
#define LAUNCH_TEXT_COLUMNS 100
#define LAUNCH_TEXT_ROWS 31

static VOID EFIAPI ReadyToBootNotify(EFI_EVENT Event, VOID *Context) {}

static BOOLEAN IsBbsPath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  return Path != NULL && (DevicePathType(Path) & 0x7F) == BBS_DEVICE_PATH && DevicePathSubType(Path) == BBS_BBS_DP;
}

static UINT16 ReadU16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | Bytes[1] << 8); }

// ---- Shell notifications ------------------------------------------------------------

static EFI_EVENT mShellEvents[2];

VOID CloseShellStartNotify(VOID) {
  for (UINTN Index = 0; Index < ARRAY_SIZE(mShellEvents); Index++) {
    CloseEventAndNull(&mShellEvents[Index]);
  }
}

/**
  A shell protocol arrived while an image runs: the logo and the screen are
  cleared, the cursor comes back and the console takes mode 3; both
  notifications end.
**/
VOID EFIAPI ShellStartedNotify(EFI_EVENT Event, VOID *Context) {
  ClearBgrtDisplayedStatus();
  ClearGraphicsScreen();
  if (gST->ConOut != NULL) {
    gST->ConOut->ClearScreen(gST->ConOut);
  }
  gBS->CloseEvent(Event);
  if (gST->ConOut != NULL) {
    gST->ConOut->EnableCursor(gST->ConOut, TRUE);
  }
  for (UINTN Index = 0; Index < ARRAY_SIZE(mShellEvents); Index++) {
    if (mShellEvents[Index] != NULL && mShellEvents[Index] != Event) {
      gBS->CloseEvent(mShellEvents[Index]);
    }
    mShellEvents[Index] = NULL;
  }
  if (gST->ConOut != NULL) {
    gST->ConOut->SetMode(gST->ConOut, 3);
  }
}

EFI_STATUS RegisterShellStartNotify(VOID) {
  static const EFI_GUID *const Shells[] = {&gEfiShellInterfaceGuid, &gEfiShellProtocolGuid};
  CloseShellStartNotify();
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINTN Index = 0; Index < ARRAY_SIZE(Shells) && !EFI_ERROR(Status); Index++) {
    Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ShellStartedNotify, NULL, &mShellEvents[Index]);
    VOID *Registration = NULL;
    if (!EFI_ERROR(Status)) {
      Status = gBS->RegisterProtocolNotify(Shells[Index], mShellEvents[Index], &Registration);
    }
  }
  if (EFI_ERROR(Status)) {
    CloseShellStartNotify();
  }
  return Status;
}

// ---- Short-form paths ---------------------------------------------------------------------

// The last node before the end node, or NULL (a malformed path too).
static const EFI_DEVICE_PATH_PROTOCOL *LastNode(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const EFI_DEVICE_PATH_PROTOCOL *Last = NULL;
  for (UINTN Step = 0; Step < MAX_DEVICE_PATH_NODES; Step++) {
    if (DevicePathNodeLength(Path) < sizeof(*Path)) {
      return NULL;
    }
    if (DevicePathType(Path) == END_DEVICE_PATH_TYPE) {
      return Last;
    }
    Last = Path;
    Path = NextDevicePathNode(Path);
  }
  return NULL;
}

static BOOLEAN IsHardDriveNode(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return Node != NULL && DevicePathType(Node) == MEDIA_DEVICE_PATH && DevicePathSubType(Node) == MEDIA_HARDDRIVE_DP &&
         DevicePathNodeLength(Node) >= HARD_DRIVE_NODE_LENGTH;
}

// Partition number, signature type and signature of two hard-drive nodes.
static BOOLEAN SamePartition(const EFI_DEVICE_PATH_PROTOCOL *A, const EFI_DEVICE_PATH_PROTOCOL *B) {
  const UINT8 *First = (const UINT8 *)A;
  const UINT8 *Second = (const UINT8 *)B;
  return DxeCompareMem(First + 4, Second + 4, 4) == 0 && First[41] == Second[41] &&
         DxeCompareMem(First + 24, Second + 24, 16) == 0;
}

/**
  Every logical-partition Block I/O handle whose path ends in a hard-drive
  node of the same partition number, signature type and signature: the
  first gives the full path (its path, then the option's path after the
  hard-drive node).
**/
EFI_DEVICE_PATH_PROTOCOL *ExpandHardDriveDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (!IsHardDriveNode(DevicePath)) {
    return NULL;
  }
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiBlockIoProtocolGuid, NULL, &Count, &Handles))) {
    return NULL;
  }
  EFI_DEVICE_PATH_PROTOCOL *Full = NULL;
  for (UINTN Index = 0; Index < Count && Full == NULL; Index++) {
    EFI_BLOCK_IO_PROTOCOL *BlockIo = NULL;
    EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiBlockIoProtocolGuid, (VOID **)&BlockIo)) ||
        BlockIo->Media == NULL || !BlockIo->Media->LogicalPartition ||
        EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, (VOID **)&Path))) {
      continue;
    }
    const EFI_DEVICE_PATH_PROTOCOL *Last = LastNode(Path);
    if (IsHardDriveNode(Last) && SamePartition(Last, DevicePath)) {
      Full = AppendDevicePath(Path, NextDevicePathNode(DevicePath));
    }
  }
  DxeFreePool(Handles);
  return Full;
}

// ---- Removable media -----------------------------------------------------------------------

// LoadImage of the removable-media file on a file-system handle.
static EFI_STATUS LoadRemovableMediaFile(EFI_HANDLE FileSystem, EFI_HANDLE *Image) {
  EFI_DEVICE_PATH_PROTOCOL *File = FileDevicePath(FileSystem, REMOVABLE_MEDIA_FILE);
  if (File == NULL) {
    return EFI_NOT_FOUND;
  }
  *Image = NULL;
  EFI_STATUS Status = gBS->LoadImage(TRUE, gImageHandle, File, NULL, 0, Image);
  DxeFreePool(File);
  if (EFI_ERROR(Status) && *Image != NULL) {
    // A refused image can come with a handle: it is not kept.
    gBS->UnloadImage(*Image);
    *Image = NULL;
  }
  return Status;
}

// The USB device's serial number in its first language (pool), or NULL.
static CHAR16 *ReadUsbSerial(EFI_USB_IO_PROTOCOL *UsbIo, UINT8 SerialIndex) {
  UINT16 *Languages = NULL;
  UINT16 TableSize = 0;
  CHAR16 *Serial = NULL;
  if (SerialIndex == 0 || EFI_ERROR(UsbIo->UsbGetSupportedLanguages(UsbIo, &Languages, &TableSize)) ||
      Languages == NULL || TableSize < sizeof(UINT16) ||
      EFI_ERROR(UsbIo->UsbGetStringDescriptor(UsbIo, Languages[0], SerialIndex, &Serial))) {
    return NULL;
  }
  return Serial;
}

/**
  A USB WWID node against a device: the ids equal, and the node's serial
  text (its bytes from offset 10 to the node's end, not terminated) and the
  device's both absent or both equal.
**/
static BOOLEAN MatchUsbWwid(const UINT8 *Node, UINTN Length, EFI_USB_IO_PROTOCOL *UsbIo,
                            const EFI_USB_DEVICE_DESCRIPTOR *Device) {
  if (Length < USB_WWID_SERIAL_OFFSET || ReadU16(Node + 6) != Device->IdVendor ||
      ReadU16(Node + 8) != Device->IdProduct) {
    return FALSE;
  }
  UINTN NodeChars = (Length - USB_WWID_SERIAL_OFFSET) / sizeof(CHAR16);
  while (NodeChars > 0 && ReadU16(Node + USB_WWID_SERIAL_OFFSET + 2 * (NodeChars - 1)) == 0) {
    NodeChars--;
  }
  CHAR16 *Serial = ReadUsbSerial(UsbIo, Device->StrSerialNumber);
  UINTN SerialChars = Serial != NULL ? StrLen(Serial) : 0;
  BOOLEAN Match = NodeChars == SerialChars;
  for (UINTN Index = 0; Match && Index < NodeChars; Index++) {
    Match = ReadU16(Node + USB_WWID_SERIAL_OFFSET + 2 * Index) == Serial[Index] ? TRUE : FALSE;
  }
  DxeFreePool(Serial);
  return Match;
}

// A USB Class node against a device: 0xFFFF and 0xFF match any value.
static BOOLEAN MatchUsbClass(const UINT8 *Node, UINTN Length, const EFI_USB_DEVICE_DESCRIPTOR *Device) {
  if (Length < 11) {
    return FALSE;
  }
  UINT16 Vendor = ReadU16(Node + 4);
  UINT16 Product = ReadU16(Node + 6);
  return (Vendor == 0xFFFF || Vendor == Device->IdVendor) && (Product == 0xFFFF || Product == Device->IdProduct) &&
         (Node[8] == 0xFF || Node[8] == Device->DeviceClass) &&
         (Node[9] == 0xFF || Node[9] == Device->DeviceSubClass) &&
         (Node[10] == 0xFF || Node[10] == Device->DeviceProtocol);
}

// The first file system over the device's Disk I/O (the controllers of its
// open entries) that holds the removable-media file.
static EFI_HANDLE FindBootableFileSystem(EFI_HANDLE Device) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *Entries = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->OpenProtocolInformation(Device, &gEfiDiskIoProtocolGuid, &Entries, &Count))) {
    return NULL;
  }
  EFI_HANDLE Found = NULL;
  for (UINTN Index = 0; Index < Count && Found == NULL; Index++) {
    VOID *FileSystem = NULL;
    EFI_HANDLE Image = NULL;
    if (Entries[Index].ControllerHandle == NULL ||
        EFI_ERROR(gBS->HandleProtocol(Entries[Index].ControllerHandle, &gEfiSimpleFileSystemProtocolGuid,
                                      &FileSystem)) ||
        EFI_ERROR(LoadRemovableMediaFile(Entries[Index].ControllerHandle, &Image))) {
      continue;
    }
    // The image was loaded to see that it is there; the launch loads it again.
    gBS->UnloadImage(Image);
    Found = Entries[Index].ControllerHandle;
  }
  DxeFreePool(Entries);
  return Found;
}

EFI_HANDLE FindUsbBootHandle(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (DevicePath == NULL || DevicePathType(DevicePath) != MESSAGING_DEVICE_PATH ||
      (DevicePathSubType(DevicePath) != MSG_USB_CLASS_DP && DevicePathSubType(DevicePath) != MSG_USB_WWID_DP)) {
    return NULL;
  }
  const UINT8 *Node = (const UINT8 *)DevicePath;
  UINTN Length = DevicePathNodeLength(DevicePath);
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiUsbIoProtocolGuid, NULL, &Count, &Handles))) {
    return NULL;
  }
  EFI_HANDLE Found = NULL;
  for (UINTN Index = 0; Index < Count && Found == NULL; Index++) {
    EFI_USB_IO_PROTOCOL *UsbIo = NULL;
    EFI_USB_DEVICE_DESCRIPTOR Device;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiUsbIoProtocolGuid, (VOID **)&UsbIo)) ||
        EFI_ERROR(UsbIo->UsbGetDeviceDescriptor(UsbIo, &Device))) {
      continue;
    }
    BOOLEAN Match = DevicePathSubType(DevicePath) == MSG_USB_CLASS_DP ? MatchUsbClass(Node, Length, &Device)
                                                                    : MatchUsbWwid(Node, Length, UsbIo, &Device);
    if (Match) {
      Found = FindBootableFileSystem(Handles[Index]);
    }
  }
  DxeFreePool(Handles);
  return Found;
}

/**
  The removable-media fallback: the USB device the path names, else the
  file system the whole path leads to; on it the removable-media file is
  loaded, after a read of the first block that wakes the media.

  @return LoadImage's status; EFI_NOT_FOUND without a file system.
**/
static EFI_STATUS LoadFromRemovableMedia(EFI_DEVICE_PATH_PROTOCOL *DevicePath, EFI_HANDLE *Image) {
  EFI_HANDLE FileSystem = FindUsbBootHandle(DevicePath);
  if (FileSystem == NULL) {
    EFI_DEVICE_PATH_PROTOCOL *Remaining = DevicePath;
    EFI_HANDLE Found = NULL;
    if (!EFI_ERROR(gBS->LocateDevicePath(&gEfiSimpleFileSystemProtocolGuid, &Remaining, &Found)) &&
        IsDevicePathEnd(Remaining)) {
      FileSystem = Found;
    }
  }
  if (FileSystem == NULL) {
    return EFI_NOT_FOUND;
  }
  EFI_BLOCK_IO_PROTOCOL *BlockIo = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(FileSystem, &gEfiBlockIoProtocolGuid, (VOID **)&BlockIo)) &&
      BlockIo->Media != NULL && BlockIo->Media->BlockSize != 0) {
    VOID *Block = DxeAllocatePool(BlockIo->Media->BlockSize);
    if (Block != NULL) {
      BlockIo->ReadBlocks(BlockIo, BlockIo->Media->MediaId, 0, BlockIo->Media->BlockSize, Block);
      DxeFreePool(Block);
    }
  }
  EFI_STATUS Status = LoadRemovableMediaFile(FileSystem, Image);
  ShowBootFailureViolation(Status);
  return Status;
}

// ---- The launch ------------------------------------------------------------------------------

// LoadImage that keeps no handle of a refused image.
static EFI_STATUS LoadBootImage(EFI_DEVICE_PATH_PROTOCOL *DevicePath, EFI_HANDLE *Image) {
  *Image = NULL;
  EFI_STATUS Status = gBS->LoadImage(TRUE, gImageHandle, DevicePath, NULL, 0, Image);
  if (EFI_ERROR(Status) && *Image != NULL) {
    gBS->UnloadImage(*Image);
    *Image = NULL;
  }
  return Status;
}

/**
  The image of a UEFI path with its fallbacks: the security message for a
  refused image, a repair of the boot device and a second load, then the
  removable-media file.  When no fallback finds an image, a refusal of the
  path's own image is the answer, so that callers can tell it.
**/
static EFI_STATUS LoadWithFallbacks(EFI_DEVICE_PATH_PROTOCOL *DevicePath, EFI_HANDLE *Image) {
  EFI_STATUS Status = LoadBootImage(DevicePath, Image);
  if (!EFI_ERROR(Status)) {
    return Status;
  }
  EFI_STATUS First = Status;
  ShowBootFailureViolation(Status);
  if (!EFI_ERROR(RepairBootDevice(DevicePath))) {
    Status = LoadBootImage(DevicePath, Image);
    if (!EFI_ERROR(Status)) {
      return Status;
    }
    ShowBootFailureViolation(Status);
  }
  Status = LoadFromRemovableMedia(DevicePath, Image);
  if (Status == EFI_NOT_FOUND && (First == EFI_SECURITY_VIOLATION || First == EFI_ACCESS_DENIED)) {
    return First;
  }
  return Status;
}

// The resolution the POST screen found before it changed the mode.
static VOID RestoreSavedResolution(VOID) {
  UINTN Width = 0;
  UINTN Height = 0;
  if (GraphicsOutput != NULL && LastImageScreenWidth != 0 && LastImageScreenHeight != 0 &&
      !EFI_ERROR(GetGraphicsResolution(&Width, &Height)) &&
      (Width != LastImageScreenWidth || Height != LastImageScreenHeight)) {
    SetNearestGraphicsMode(LastImageScreenWidth, LastImageScreenHeight);
  }
}

/**
  Boot flow 7: the platform's BootLaunchProtocol loads and starts the option;
  the engine only brackets it.

  @return the protocol's status; EFI_UNSUPPORTED without it.
**/
static EFI_STATUS LaunchThroughPlatform(EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (IsBbsPath(DevicePath)) {
    BeforeLegacyBootHook();
    RemoveBgrtTable();
  } else {
    BeforeEfiBootHook();
    CloseShellStartNotify();
    RestoreSavedResolution();
    SignalNamedEvent(&gBeforeBootOptionEventGuid);
    RegisterShellStartNotify();
  }
  BOOT_LAUNCH_PROTOCOL *Launcher = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gBootLaunchProtocolGuid, NULL, (VOID **)&Launcher);
  Status = EFI_ERROR(Status) || Launcher == NULL ? EFI_UNSUPPORTED : Launcher->Launch();
  SignalNamedEvent(&gAfterBootOptionEventGuid);
  return Status;
}

static EFI_STATUS LaunchLegacy(EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode = EfiConsoleControlScreenText;
  if (ConsoleControl != NULL && !EFI_ERROR(ConsoleControl->GetMode(ConsoleControl, &Mode, NULL, NULL)) &&
      Mode == EfiConsoleControlScreenGraphics) {
    ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenText);
    ClearBgrtDisplayedStatus();
  }
  BeforeLegacyBootHook();
  RemoveBgrtTable();
  EFI_LEGACY_BIOS_PROTOCOL *LegacyBios = NULL;
  EFI_STATUS Status = LocateLegacyBios(&LegacyBios);
  if (!EFI_ERROR(Status)) {
    Status = LegacyBios->LegacyBoot(LegacyBios, (BBS_BBS_DEVICE_PATH *)DevicePath, 0, NULL);
    ShowSecureBootViolation(Status);
  }
  AfterLegacyBootHook();
  return Status;
}

static EFI_STATUS StartBootImage(EFI_HANDLE Image, VOID *OptionalData, UINT64 OptionalDataSize, BOOLEAN Report) {
  if (gST->ConOut != NULL) {
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  }
  EFI_LOADED_IMAGE_PROTOCOL *Loaded = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(Image, &gEfiLoadedImageProtocolGuid, (VOID **)&Loaded)) && Loaded != NULL) {
    Loaded->LoadOptions = OptionalData;
    Loaded->LoadOptionsSize = (UINT32)OptionalDataSize;
  }
  BeforeEfiBootHook();
  RestoreSavedResolution();
  SignalNamedEvent(&gBeforeBootOptionEventGuid);
  RegisterShellStartNotify();
  EFI_STATUS Status = gBS->StartImage(Image, NULL, NULL);
  CloseShellStartNotify();
  AfterEfiBootHook();
  SignalNamedEvent(&gAfterBootOptionEventGuid);
  ClearGraphicsScreen();
  if (!EFI_ERROR(Status)) {
    ClearBgrtDisplayedStatus();
    return Status;
  }
  if (Report) {
    ReportStatusCode(STATUS_CODE_TYPE_MAJOR_ERROR, STATUS_CODE_BOOT_FAILED);
  }
  // The image may have written anywhere: the next flush redraws every cell.
  if (PreviousScreen != NULL) {
    ZeroMem(PreviousScreen, sizeof(*PreviousScreen));
  }
  if (gST->ConOut != NULL) {
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
    gST->ConOut->SetAttribute(gST->ConOut, EFI_WHITE);
    gST->ConOut->ClearScreen(gST->ConOut);
  }
  MarkAllTextRowsDirty();
  return Status;
}

/**
  Launches a boot option's path (see the header).  The state is "booting"
  while it runs and comes back afterwards; a UEFI image runs at
  TPL_APPLICATION and the caller's level is restored afterwards.

  @return the launch's status: LoadImage's, StartImage's or LegacyBoot's;
          EFI_NOT_FOUND when no fallback found an image; CreateEventEx's
          failure (nothing launched).
**/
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
    // Nothing was launched: the state must not say "booting".
    PostState = SavedState;
    return Status;
  }
  gBS->SignalEvent(ReadyToBoot);
  gBS->CloseEvent(ReadyToBoot);
  ReportStatusCode(STATUS_CODE_TYPE_PROGRESS, STATUS_CODE_READY_TO_BOOT);
  FreezeHddSecurity();

  if (BootFlowValue == BOOT_FLOW_STOP) {
    return LaunchThroughPlatform(DevicePath);
  }
  TextScreenColumns = LAUNCH_TEXT_COLUMNS;
  TextScreenRows = LAUNCH_TEXT_ROWS;
  if (IsBbsPath(DevicePath)) {
    Status = LaunchLegacy(DevicePath);
    PostState = SavedState;
    SignalNamedEvent(&gAfterBootOptionEventGuid);
    return Status;
  }

  EFI_TPL Tpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  EFI_DEVICE_PATH_PROTOCOL *Expanded = NULL;
  EFI_HANDLE Image = NULL;
  if (IsHardDriveNode(DevicePath)) {
    Expanded = ExpandHardDriveDevicePath(DevicePath);
    Status = Expanded != NULL ? LoadWithFallbacks(Expanded, &Image) : EFI_NOT_FOUND;
  } else {
    Status = LoadWithFallbacks(DevicePath, &Image);
  }
  if (EFI_ERROR(Status)) {
    if (Report) {
      ReportStatusCode(STATUS_CODE_TYPE_MAJOR_ERROR, STATUS_CODE_BOOT_LOAD_ERROR);
    }
  } else {
    Status = StartBootImage(Image, OptionalData, OptionalDataSize, Report);
  }
  DxeFreePool(Expanded);
  PostState = SavedState;
  if (Tpl > TPL_APPLICATION) {
    gBS->RaiseTPL(Tpl);
  }
  return Status;
}

// ---- Boots by number, entry, file and volume ------------------------------------------------------

static const UINT32 mBootCurrentAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// BootCurrent names the option while it runs.
static EFI_STATUS LaunchWithBootCurrent(BOOT_OPTION_RECORD *Record) {
  UINT16 Number = Record->OptionNumber;
  gRT->SetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, mBootCurrentAttributes, sizeof(Number), &Number);
  EFI_STATUS Status = LaunchBootOption(Record->FilePath, Record->OptionalData, Record->OptionalDataSize, TRUE);
  gRT->SetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, mBootCurrentAttributes, 0, NULL);
  return Status;
}

EFI_STATUS BootByOptionNumber(UINT16 Number, UINT16 *Position, UINTN Remaining) {
  BOOT_OPTION_RECORD *Record = FindBootOption(Number);
  if (Record == NULL) {
    return EFI_NOT_FOUND;
  }
  if (BootFlowValue != BOOT_FLOW_STOP) {
    // Without a Legacy BIOS the option is launched without new priorities.
    PrepareLegacyPriorities(Record, Position, Remaining);
  }
  return LaunchWithBootCurrent(Record);
}

/**
  The N-th boot-manager entry in the boot-manager order: numbers of the
  order without a record are passed over; a legacy device goes first in the
  BBS priorities.

  @return the launch's status; EFI_OUT_OF_RESOURCES for N beyond the last
          entry, EFI_NOT_FOUND when the order's last number has no record
          (or there is no order); EFI_UNSUPPORTED when the priorities of a
          legacy device cannot be set.
**/
EFI_STATUS BootBootManagerEntry(UINTN N) {
  BootManagerBootHook();
  UINTN Count = 0;
  UINT16 *Order = GetBootManagerOrder(&Count);
  BOOT_OPTION_RECORD *Found = NULL;
  UINT16 Device = 0;
  BOOLEAN LastHasRecord = FALSE;
  UINTN First = 0;
  for (UINTN Index = 0; Index < Count && Found == NULL; Index++) {
    BOOT_OPTION_RECORD *Record = FindBootOption(Order[Index]);
    LastHasRecord = Record != NULL ? TRUE : FALSE;
    if (Record == NULL) {
      continue;
    }
    UINTN Entries = IsLegacyBootOption(Record) ? Record->LegacyDeviceCount : 1;
    if (N < First + Entries) {
      Found = Record;
      Device = (UINT16)(N - First);
    }
    First += Entries;
  }
  DxeFreePool(Order);
  if (Found == NULL) {
    return LastHasRecord ? EFI_OUT_OF_RESOURCES : EFI_NOT_FOUND;
  }
  if (IsLegacyBootOption(Found) && EFI_ERROR(PrioritizeLegacyDevice(Found, Device))) {
    return EFI_UNSUPPORTED;
  }
  return LaunchWithBootCurrent(Found);
}

// The path to launch on handle Handle of a volume loop (a new pool path).
typedef EFI_DEVICE_PATH_PROTOCOL *(*VOLUME_PATH_BUILDER)(EFI_HANDLE Handle, const VOID *Context);

/**
  Launches the path each handle of Protocol gives, one handle after the
  other until one starts; the handles are taken again before each launch,
  since a launch can add or remove them.
**/
static EFI_STATUS BootOnEveryVolume(const EFI_GUID *Protocol, VOLUME_PATH_BUILDER Build, const VOID *Context) {
  EFI_STATUS Status = EFI_UNSUPPORTED;
  UINTN Next = 0;
  while (EFI_ERROR(Status)) {
    UINTN Count = 0;
    EFI_HANDLE *Handles = NULL;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, Protocol, NULL, &Count, &Handles))) {
      break;
    }
    EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
    while (Next < Count && Path == NULL) {
      Path = Build(Handles[Next++], Context);
    }
    DxeFreePool(Handles);
    if (Path == NULL) {
      break;
    }
    Status = LaunchBootOption(Path, NULL, 0, FALSE);
    DxeFreePool(Path);
  }
  return Status;
}

static EFI_DEVICE_PATH_PROTOCOL *FileOnVolume(EFI_HANDLE Handle, const VOID *Context) {
  return FileDevicePath(Handle, (const CHAR16 *)Context);
}

static EFI_DEVICE_PATH_PROTOCOL *FirmwareFileOnVolume(EFI_HANDLE Handle, const VOID *Context) {
  EFI_DEVICE_PATH_PROTOCOL *Volume = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Volume)) || Volume == NULL) {
    return NULL;
  }
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Node;
  Node.Header.Type = MEDIA_DEVICE_PATH;
  Node.Header.SubType = MEDIA_PIWG_FW_FILE_DP;
  SetDevicePathNodeLength(&Node.Header, sizeof(Node));
  CopyMem(&Node.FvFileName, Context, sizeof(EFI_GUID));
  return DxeAppendDevicePathNode(Volume, &Node.Header);
}

EFI_STATUS BootFileOnFileSystems(const CHAR16 *Path) {
  return Path != NULL ? BootOnEveryVolume(&gEfiSimpleFileSystemProtocolGuid, FileOnVolume, Path) : EFI_UNSUPPORTED;
}

EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID *File) {
  return File != NULL ? BootOnEveryVolume(&gEfiFirmwareVolume2ProtocolGuid, FirmwareFileOnVolume, File)
                      : EFI_UNSUPPORTED;
}
