// Before a reset: the drives' software settings preservation switched off,
// so that a drive whose security is enabled comes back locked.
#include "engine/glue/EngineGlue.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DiskDeviceList.h"

#define ATA_SET_FEATURES 0xEF
#define SATA_FEATURE_DISABLE 0x90
#define SATA_FEATURE_SETTINGS_PRESERVATION 6

static UINT16 IdentifyWord(const DISK_DEVICE_RECORD *Disk, UINTN Word) {
  UINT16 Value;
  CopyMem(&Value, Disk->Identify + Word * sizeof(UINT16), sizeof(Value));
  return Value;
}

// SATA capabilities reported (word 76), software settings preservation
// supported (word 78 bit 6), security enabled and not locked (word 128
// bits 1 and 2).
static BOOLEAN PreservesSettingsUnlocked(const DISK_DEVICE_RECORD *Disk) {
  UINT16 Security = IdentifyWord(Disk, 128);
  return IdentifyWord(Disk, 76) != 0xFFFF && (IdentifyWord(Disk, 78) & 0x0040) != 0 && (Security & 0x0002) != 0 &&
         (Security & 0x0004) == 0;
}

VOID DisableDriveSettingsPreservation(VOID) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gDiskDeviceListProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    DISK_DEVICE_LIST_PROTOCOL *List = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gDiskDeviceListProtocolGuid, (VOID **)&List)) ||
        List == NULL || List->SendCommand == NULL) {
      continue;
    }
    DISK_DEVICE_RECORD *Disk = List->Head;
    for (UINTN Walked = 0; Disk != NULL && Walked < DISK_LIST_LIMIT; Walked++) {
      if (PreservesSettingsUnlocked(Disk)) {
        ATA_COMMAND_BLOCK Block;
        ZeroMem(&Block, sizeof(Block));
        Block.Feature = SATA_FEATURE_DISABLE;
        Block.SectorCount = SATA_FEATURE_SETTINGS_PRESERVATION;
        Block.Command = ATA_SET_FEATURES;
        List->SendCommand(Disk, &Block);
      }
      Disk = Disk->Next == List->Head ? NULL : Disk->Next;
    }
  }
  DxeFreePool(Handles);
}
