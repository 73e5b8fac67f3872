// The storage port texts: the board's SATA ports and M.2 slots with the
// model and size of the drive on each, from the drives' Disk Info.
#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfo.h"
#include "protocol/DevicePath.h"
#include "protocol/DiskInfo.h"
#include "protocol/PciIo.h"
#include "tools/board/AtaIdentify.h"
#include "tools/board/HardwareHelpers.h"

SATA_PORT_TEXT SataPortTexts[SATA_PORT_COUNT];

#define PORT_M2_1 6
#define PORT_KORVEL_M2_1 7
#define PORT_KORVEL_M2_2 8
// The Disk Info channel of controller A that is its M.2 slot.
#define CONTROLLER_A_M2_CHANNEL 4
// Class subclass of a storage controller in IDE mode.
#define PCI_SUBCLASS_IDE 0x01

static VOID ResetPortTexts(VOID) {
  static const CHAR16 *const SlotNames[] = {u"M.2_1:", u"KORVEL_M.2_1:", u"KORVEL_M.2_2:"};
  for (UINTN Port = 0; Port < SATA_PORT_COUNT; Port++) {
    if (Port < PORT_M2_1) {
      UnicodeSPrint(SataPortTexts[Port].Label, SATA_PORT_LABEL_CHARS, u"%sSATA6G_%d: ", BOARD_TEXT_NORMAL, Port + 1);
    } else {
      UnicodeSPrint(SataPortTexts[Port].Label, SATA_PORT_LABEL_CHARS, u"%s%s ", BOARD_TEXT_NORMAL,
                    SlotNames[Port - PORT_M2_1]);
    }
    UnicodeSPrint(SataPortTexts[Port].Device, SATA_PORT_DEVICE_CHARS, u"%sN/A", BOARD_TEXT_VALUE);
  }
}

/**
  The port entry of a drive from its Disk Info channel and device, or
  SATA_PORT_COUNT when it has none: controller A's device number (its
  channel 4 is the M.2 slot), controller B's two slots by channel, and
  controller C's channel.  A controller in IDE mode numbers its ports by
  device and channel (two drives per channel).
**/
static UINTN PortEntry(UINT8 Controller, UINT8 SubClass, UINT32 Channel, UINT32 Device) {
  UINT64 Entry;
  if (SubClass == PCI_SUBCLASS_IDE && Controller != BOARD_STORAGE_B) {
    Entry = (UINT64)Device * 2 + Channel;
  } else if (Controller == BOARD_STORAGE_A) {
    Entry = Channel == CONTROLLER_A_M2_CHANNEL ? PORT_M2_1 : Device;
  } else if (Controller == BOARD_STORAGE_B) {
    Entry = Channel != 0 ? PORT_KORVEL_M2_1 : PORT_KORVEL_M2_2;
  } else {
    Entry = Channel;
  }
  return Entry < SATA_PORT_COUNT ? (UINTN)Entry : SATA_PORT_COUNT;
}

/**
  The drive's IDENTIFY data in a new pool buffer of at least
  ATA_IDENTIFY_DATA_BYTES (zero-filled past what the drive gave), retried
  once with the size the drive asks for; NULL when it has none.
**/
static UINT8 *ReadIdentify(EFI_DISK_INFO_PROTOCOL *DiskInfo) {
  UINT32 Size = ATA_IDENTIFY_DATA_BYTES;
  UINT8 *Data = (UINT8 *)DxeAllocateZeroPool(Size);
  if (Data == NULL) {
    return NULL;
  }
  EFI_STATUS Status = DiskInfo->Identify(DiskInfo, Data, &Size);
  if (Status == EFI_BUFFER_TOO_SMALL && Size > ATA_IDENTIFY_DATA_BYTES) {
    DxeFreePool(Data);
    Data = (UINT8 *)DxeAllocateZeroPool(Size);
    if (Data == NULL) {
      return NULL;
    }
    Status = DiskInfo->Identify(DiskInfo, Data, &Size);
  }
  if (EFI_ERROR(Status)) {
    DxeFreePool(Data);
    return NULL;
  }
  return Data;
}

// The drive's device text from its IDENTIFY data.
static VOID DescribeDrive(const UINT8 *Identify, CHAR16 *Text) {
  UINT8 Raw[ATA_MODEL_BYTES];
  AtaIdentifyModel(Identify, Raw);
  CHAR8 Model[ATA_MODEL_BYTES + 1];
  UINTN Length = ATA_MODEL_BYTES;
  while (Length > 0 && (Raw[Length - 1] == ' ' || Raw[Length - 1] == 0)) {
    Length--;
  }
  CopyMem(Model, Raw, Length);
  Model[Length] = 0;
  if (AtaIdentifyIsAtapi(Identify)) {
    UnicodeSPrint(Text, SATA_PORT_DEVICE_CHARS, u"%s%a ATAPI", BOARD_TEXT_VALUE, Model);
    return;
  }
  UINT64 Sectors;
  UINT64 SectorBytes;
  AtaIdentifyGeometry(Identify, &Sectors, &SectorBytes);
  UINT64 Bytes = Sectors * SectorBytes;
  UnicodeSPrint(Text, SATA_PORT_DEVICE_CHARS, u"%s%a (%ld.%ldGB)", BOARD_TEXT_VALUE, Model, Bytes / 1000000000ULL,
                (Bytes % 1000000000ULL) / 100000000ULL);
}

/**
  One Disk Info handle: its drive described in the entry of its port when
  it hangs on one of the board's three controllers.
**/
static VOID DescribePort(EFI_HANDLE Handle, const BOARD_STORAGE_CONTROLLERS *Controllers) {
  EFI_DISK_INFO_PROTOCOL *DiskInfo = NULL;
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDiskInfoProtocolGuid, (VOID **)&DiskInfo)) || DiskInfo == NULL ||
      EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Path)) || Path == NULL) {
    return;
  }
  EFI_DEVICE_PATH_PROTOCOL *Remaining = Path;
  EFI_HANDLE PciHandle = NULL;
  EFI_PCI_IO_PROTOCOL *PciIo = NULL;
  UINTN Segment, Bus, Device, Function;
  if (EFI_ERROR(gBS->LocateDevicePath(&gEfiPciIoProtocolGuid, &Remaining, &PciHandle)) ||
      EFI_ERROR(gBS->HandleProtocol(PciHandle, &gEfiPciIoProtocolGuid, (VOID **)&PciIo)) || PciIo == NULL ||
      EFI_ERROR(PciIo->GetLocation(PciIo, &Segment, &Bus, &Device, &Function))) {
    return;
  }
  UINT8 Controller = WhichBoardStorageController(Controllers, Bus, Device, Function);
  if (Controller == BOARD_STORAGE_OTHER) {
    return;
  }
  UINT8 SubClass = 0;
  if (EFI_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint8, 0x0A, 1, &SubClass))) {
    SubClass = 0;
  }
  UINT32 IdeChannel = 0;
  UINT32 IdeDevice = 0;
  if (EFI_ERROR(DiskInfo->WhichIde(DiskInfo, &IdeChannel, &IdeDevice))) {
    return;
  }
  UINTN Port = PortEntry(Controller, SubClass, IdeChannel, IdeDevice);
  if (Port >= SATA_PORT_COUNT) {
    return;
  }
  UINT8 *Identify = ReadIdentify(DiskInfo);
  if (Identify == NULL) {
    return;
  }
  DescribeDrive(Identify, SataPortTexts[Port].Device);
  DxeFreePool(Identify);
}

VOID MakeSataPortTexts(VOID) {
  ResetPortTexts();
  BOARD_STORAGE_CONTROLLERS Controllers;
  if (EFI_ERROR(GetBoardStorageControllers(&Controllers))) {
    return;
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiDiskInfoProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    DescribePort(Handles[Index], &Controllers);
  }
  DxeFreePool(Handles);
}

/**
  The text of Port (0 to 8): its label and its device text, into Buffer,
  which holds at least SATA_PORT_TEXT_CHARS characters.

  @return EFI_SUCCESS, or EFI_INVALID_PARAMETER for another port (the
          buffer then holds an empty text).
**/
EFI_STATUS GetSataPortText(UINTN Port, CHAR16 *Buffer) {
  if (Port >= SATA_PORT_COUNT) {
    Buffer[0] = 0;
    return EFI_INVALID_PARAMETER;
  }
  UnicodeSPrint(Buffer, SATA_PORT_TEXT_CHARS, u"%s%s", SataPortTexts[Port].Label, SataPortTexts[Port].Device);
  return EFI_SUCCESS;
}
