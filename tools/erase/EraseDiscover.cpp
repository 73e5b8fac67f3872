/*
 * Builds the list of drives that can be offered for erasing, and holds the identify helpers that
 * the erase code calls again later. SecureEraseDiscover walks the NVMe controllers first and the
 * disk lists second; each drive gets a zeroed record, which is filled from the drive's identify
 * data and then appended to the caller's list. A drive that does not answer is skipped, while a
 * failed record allocation ends the discovery. Records appended before such a failure stay on the
 * list, so the caller releases them with SecureEraseFreeDrives in either case.
 */
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/DevicePath.h"
#include "protocol/PciIo.h"
#include "tools/board/AtaIdentify.h"
#include "tools/board/HardwareHelpers.h"
#include "tools/erase/EraseDrives.h"

#define NVME_IDENTIFY_TIMEOUT 5000000ULL  // 100 ns units: 0.5 s
// A namespace walk that does not move forward ends after this many steps.
#define NVME_NAMESPACE_LIMIT 1024
#define ATA_IDENTIFY_DEVICE 0xEC
#define GIGABYTE 1000000000ULL

#define DATA_FABRIC_VENDOR 0x1022

// Records point straight at these texts, so Status is never freed.
static const CHAR16 mStatusReady[] = u"Ready";
static const CHAR16 mStatusFrozen[] = u"Frozen";
static const CHAR16 mStatusLocked[] = u"Locked";
static const CHAR16 mStatusNotSupported[] = u"Not Supported";

static UINT16 Read16(const UINT8 *Data, UINTN Offset) { return (UINT16)(Data[Offset] | Data[Offset + 1] << 8); }

static UINT64 Read64(const UINT8 *Data, UINTN Offset) {
  UINT64 Value = 0;
  for (UINTN Byte = 0; Byte < 8; Byte++) {
    // The cast comes before the shift because a plain int could not hold shifts of up to 56 bits.
    Value |= (UINT64)Data[Offset + Byte] << (8 * Byte);
  }
  return Value;
}

// A model text from a drive, as shown: printable ASCII, anything else a
// blank, padded with blanks to 40 characters.
static VOID SetModel(ERASABLE_DRIVE *Drive, const UINT8 *Ascii, UINTN Length) {
  for (UINTN Index = 0; Index < ERASE_MODEL_CHARACTERS; Index++) {
    // The source has no terminating zero, so Length alone bounds the read.
    UINT8 Char = Index < Length ? Ascii[Index] : ' ';
    Drive->Model[Index] = (Char >= 0x20 && Char < 0x7F) ? Char : u' ';
  }
  Drive->Model[ERASE_MODEL_CHARACTERS] = 0;
}

// Bytes = Units x 2^Shift, saturating, in gigabytes and tenths.
static VOID SetCapacity(ERASABLE_DRIVE *Drive, UINT64 Units, UINT64 UnitBytes) {
  // The division tests for overflow without causing one, and the check for 0 protects the
  // division. A unit size of 0 gives a capacity of 0.
  UINT64 Bytes = (UnitBytes != 0 && Units > ~0ULL / UnitBytes) ? ~0ULL : Units * UnitBytes;
  UINT64 Gigabytes = Bytes / GIGABYTE;
  Drive->Gigabytes = Gigabytes > 0xFFFFFFFFULL ? 0xFFFFFFFFU : (UINT32)Gigabytes;
  // Digits are cut off, not rounded: 1953525168 units of 512 bytes are 1000204886016 bytes, which
  // gives 1000 and 2, shown as "1000.2GB".
  Drive->Tenths = (UINT32)((Bytes % GIGABYTE) / (GIGABYTE / 10));
  UnicodeSPrint(Drive->Capacity, ERASE_CAPACITY_CHARACTERS, u"%d.%dGB", Drive->Gigabytes, Drive->Tenths);
}

// From here on the list owns the record. Last must be NULL in an empty list, since it decides
// whether First is set.
static VOID Append(ERASABLE_DRIVE_LIST *List, ERASABLE_DRIVE *Drive) {
  Drive->Previous = List->Last;
  Drive->Next = NULL;
  if (List->Last != NULL) {
    List->Last->Next = Drive;
  } else {
    List->First = Drive;
  }
  List->Last = Drive;
  List->Count++;
}

VOID SecureEraseFreeDrives(ERASABLE_DRIVE_LIST *List) {
  ERASABLE_DRIVE *Drive = List->First;
  while (Drive != NULL) {
    // The link is read before the record that holds it is freed.
    ERASABLE_DRIVE *Next = Drive->Next;
    DxeFreePool(Drive);
    Drive = Next;
  }
  List->Count = 0;
  List->First = List->Last = NULL;
}

// ---- NVMe ----------------------------------------------------------------------------------------

EFI_STATUS NvmeIdentify(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *PassThru, UINT32 NamespaceId, UINT32 Cns,
                        VOID *Buffer) {
  EFI_NVM_EXPRESS_COMMAND Command;
  EFI_NVM_EXPRESS_COMPLETION Completion;
  EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET Packet;
  ZeroMem(&Command, sizeof(Command));
  ZeroMem(&Completion, sizeof(Completion));
  ZeroMem(&Packet, sizeof(Packet));
  Command.Cdw0 = NVME_ADMIN_IDENTIFY;
  // Tells the pass-thru driver that Cdw10, which selects the structure to return, is filled in.
  Command.Flags = CDW10_VALID;
  Command.Nsid = NamespaceId;
  Command.Cdw10 = Cns;
  Packet.CommandTimeout = NVME_IDENTIFY_TIMEOUT;
  Packet.TransferBuffer = Buffer;
  // Buffer must have room for this many bytes, whichever structure is asked for.
  Packet.TransferLength = NVME_IDENTIFY_BYTES;
  Packet.QueueType = NVME_ADMIN_QUEUE;
  Packet.NvmeCmd = &Command;
  Packet.NvmeCompletion = &Completion;
  // No event is passed, so the call blocks until the command ends, and the packet and its parts
  // can live on the stack.
  return PassThru->PassThru(PassThru, NamespaceId, &Packet, NULL);
}

// Ties a slot name to the PCI bridge in front of it: the die the bridge belongs to and its device
// and function on that die's root bus.
struct NVME_PORT_ENTRY {
  UINT8 Die;
  UINT8 Device;
  UINT8 Function;
  const CHAR16 *Name;
};

static const NVME_PORT_ENTRY mNvmePorts[] = {
    {2, 1, 2, u"KORVEL_M.2_1:"},
    {2, 1, 1, u"KORVEL_M.2_2:"},
    {0, 1, 2, u"M.2_1:"},
};

// The controller's PCI function: location and ids; FALSE when its device
// path leads to no PCI I/O.
static BOOLEAN ControllerPciIo(EFI_HANDLE Controller, EFI_PCI_IO_PROTOCOL **PciIo, UINTN *Bus) {
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  EFI_HANDLE PciHandle = NULL;
  UINTN Segment, Device, Function;
  // LocateDevicePath finds the closest handle along the path that has PCI I/O, so the controller's
  // own handle need not carry it.
  if (EFI_ERROR(gBS->HandleProtocol(Controller, &gEfiDevicePathProtocolGuid, (VOID **)&Path)) || Path == NULL ||
      EFI_ERROR(gBS->LocateDevicePath(&gEfiPciIoProtocolGuid, &Path, &PciHandle)) ||
      EFI_ERROR(gBS->HandleProtocol(PciHandle, &gEfiPciIoProtocolGuid, (VOID **)PciIo)) || *PciIo == NULL) {
    return FALSE;
  }
  // PciIo may already be set when this answers FALSE, so the caller must not rely on it then.
  return !EFI_ERROR((*PciIo)->GetLocation(*PciIo, &Segment, Bus, &Device, &Function));
}

static VOID NvmePortLabel(ERASABLE_DRIVE *Drive, UINTN ControllerBus) {
  // The general label is written first and stays when no bridge matches.
  UnicodeSPrint(Drive->PortLabel, ERASE_PORT_LABEL_CHARACTERS + 1, u"%s", u"M2: ");
  UINTN Fabric = PciExpressAddress(0, 0x18, 1, 0);
  // The vendor id is checked before the register is trusted; 0xFF matches neither of the
  // configurations tested below.
  UINT8 Configuration = MmioRead16(Fabric) == DATA_FABRIC_VENDOR ? MmioRead8(Fabric + 0x204) : 0xFF;
  UINT8 Die = 0;
  for (UINTN Index = 0; Index < ARRAY_SIZE(mNvmePorts); Index++) {
    const NVME_PORT_ENTRY *Entry = &mNvmePorts[Index];
    // The table's die 2 is looked up as die 2 in configuration 4 but as die 1 in configuration 2;
    // die 0 stays 0 in both.
    if (Configuration == 4) {
      Die = Entry->Die >= 2 ? 2 : 0;
    } else if (Configuration == 2) {
      Die = Entry->Die >= 2 ? 1 : 0;
    }
    UINT32 RootBus = DieRootBus(Die);
    if (RootBus >= PCI_EXPRESS_BUSES) {
      continue;  // no such die: its bridges cannot be read
    }
    // Offset 0x19 of a bridge is its secondary bus number, the bus directly behind it. The drive
    // sits in this slot when that equals the controller's bus.
    if (MmioRead8(PciExpressAddress(RootBus, Entry->Device, Entry->Function, 0x19)) == ControllerBus) {
      UnicodeSPrint(Drive->PortLabel, ERASE_PORT_LABEL_CHARACTERS + 1, u"%s", Entry->Name);
      return;
    }
  }
}

// The controller whose format setting 1 must be used whatever its data say.
static BOOLEAN IsUserDataEraseOnly(EFI_PCI_IO_PROTOCOL *PciIo) {
  // Each read fetches two 16-bit values: vendor and device at 0x00, subsystem vendor and subsystem
  // id at 0x2C. A failed read answers FALSE, which leaves the choice to the drive's own data.
  UINT16 Ids[2] = {0, 0};
  UINT16 Subsystem[2] = {0, 0};
  if (PciIo == NULL || EFI_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint16, 0x00, 2, Ids)) ||
      EFI_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint16, 0x2C, 2, Subsystem))) {
    return FALSE;
  }
  return Ids[0] == 0x8086 && Ids[1] == 0x2522 && Subsystem[0] == 0x8086 &&
         (Subsystem[1] == 0x3806 || Subsystem[1] == 0x3807);
}

static VOID NvmeDriveInfo(ERASABLE_DRIVE *Drive, EFI_HANDLE Controller, EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *PassThru,
                          UINT32 NamespaceId, const UINT8 *ControllerData, const UINT8 *NamespaceData) {
  Drive->Nvme = 1;
  Drive->PassThru = PassThru;
  Drive->NamespaceId = NamespaceId;
  // The model number takes bytes 24 to 63 of the controller data.
  SetModel(Drive, ControllerData + 24, 40);

  EFI_PCI_IO_PROTOCOL *PciIo = NULL;
  UINTN Bus = 0;
  if (ControllerPciIo(Controller, &PciIo, &Bus)) {
    NvmePortLabel(Drive, Bus);
  } else {
    UnicodeSPrint(Drive->PortLabel, ERASE_PORT_LABEL_CHARACTERS + 1, u"%s", u"M2: ");
    // ControllerPciIo can fail after it has stored an interface, and IsUserDataEraseOnly below
    // must then see NULL.
    PciIo = NULL;
  }

  // Newer drives list more formats than the page has texts for.
  UINTN Formats = (UINTN)NamespaceData[25] + 1;
  Drive->LbaFormatCount = (UINT8)(Formats > ERASE_LBA_FORMATS ? ERASE_LBA_FORMATS : Formats);
  for (UINTN Format = 0; Format < Drive->LbaFormatCount; Format++) {
    // Format descriptors are four bytes each from byte 128, with the size exponent in their third
    // byte: format 1 is read from byte 134.
    Drive->LbaDataSize[Format] = NamespaceData[130 + 4 * Format];
  }
  // The low four bits of byte 26 select the format in use. An exponent of 12 there means 4096-byte
  // blocks.
  UINT8 Lbads = NamespaceData[130 + 4 * (NamespaceData[26] & 0x0F)];
  // A shift by 64 or more is undefined in C++, so such an exponent gives a unit size of 0 and a
  // capacity of 0.
  SetCapacity(Drive, Read64(NamespaceData, 8), Lbads < 64 ? 1ULL << Lbads : 0);

  Drive->AdminCommands = Read16(ControllerData, 256);
  Drive->FormatAttributes = ControllerData[524];
  // Bit 1 says whether the controller has the Format NVM command at all; without it NvmeFormat
  // refuses the drive. The exception by PCI ids comes before the attributes so that it overrides a
  // reported cryptographic erase.
  if ((Drive->AdminCommands & 0x0002) == 0) {
    Drive->EraseType = ERASE_TYPE_NONE;
  } else if (IsUserDataEraseOnly(PciIo)) {
    Drive->EraseType = ERASE_TYPE_USER_DATA;
  } else {
    Drive->EraseType =
        (Drive->FormatAttributes & NVME_FNA_CRYPTO_ERASE) != 0 ? ERASE_TYPE_CRYPTOGRAPHIC : ERASE_TYPE_USER_DATA;
  }
  Drive->Status = Drive->EraseType != ERASE_TYPE_NONE ? mStatusReady : mStatusNotSupported;
}

// The namespaces of one controller; a namespace that does not identify
// itself is left out and the walk goes on.
static EFI_STATUS DiscoverController(ERASABLE_DRIVE_LIST *List, EFI_HANDLE Controller, UINT8 *ControllerData,
                                     UINT8 *NamespaceData) {
  EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *PassThru = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Controller, &gEfiNvmExpressPassThruProtocolGuid, (VOID **)&PassThru)) ||
      PassThru == NULL) {
    // A controller without the pass-thru protocol is no error, and the discovery goes on with the
    // next one.
    return EFI_SUCCESS;
  }
  // Remembers the old tail, so that the loop at the end touches only this controller's records.
  ERASABLE_DRIVE *Before = List->Last;
  UINT32 Walked = 0;
  // This value asks GetNextNamespace for the first namespace.
  UINT32 NamespaceId = 0xFFFFFFFF;
  for (UINTN Step = 0; Step < NVME_NAMESPACE_LIMIT; Step++) {
    UINT32 Previous = NamespaceId;
    // Ids must rise: a driver that answers 1, 2, 2 ends the walk at the third step. The first
    // answer is exempt because it has no predecessor.
    if (EFI_ERROR(PassThru->GetNextNamespace(PassThru, &NamespaceId)) ||
        (Previous != 0xFFFFFFFF && NamespaceId <= Previous)) {
      break;
    }
    Walked++;
    // The controller data is asked for with the namespace's id first and with id 0 only when that
    // fails. Both buffers are reused for each namespace, so NvmeDriveInfo must copy what it keeps.
    if ((EFI_ERROR(NvmeIdentify(PassThru, NamespaceId, NVME_IDENTIFY_CONTROLLER, ControllerData)) &&
         EFI_ERROR(NvmeIdentify(PassThru, 0, NVME_IDENTIFY_CONTROLLER, ControllerData))) ||
        EFI_ERROR(NvmeIdentify(PassThru, NamespaceId, NVME_IDENTIFY_NAMESPACE, NamespaceData))) {
      continue;
    }
    ERASABLE_DRIVE *Drive = (ERASABLE_DRIVE *)DxeAllocateZeroPool(sizeof(ERASABLE_DRIVE));
    if (Drive == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    NvmeDriveInfo(Drive, Controller, PassThru, NamespaceId, ControllerData, NamespaceData);
    Append(List, Drive);
  }
  // The total is known only after the walk, so it is filled in afterwards. It also counts
  // namespaces that were skipped because they did not identify themselves.
  for (ERASABLE_DRIVE *Drive = Before != NULL ? Before->Next : List->First; Drive != NULL; Drive = Drive->Next) {
    Drive->ControllerNamespaces = Walked;
  }
  return EFI_SUCCESS;
}

// ---- SATA ----------------------------------------------------------------------------------------


// One command with a 512-byte data block through the disk's PIO function.
EFI_STATUS SataPioCommand(DISK_DEVICE_RECORD *Disk, UINT8 Command, VOID *Block, UINT8 Direction) {
  DISK_COMMAND_INTERFACE *Interface = Disk->CommandInterface;
  // The erase code relies on this check too, since it passes its disk without testing the
  // interface.
  if (Interface == NULL || Interface->PioDataCommand == NULL) {
    return EFI_UNSUPPORTED;
  }
  ATA_COMMAND_BLOCK Record;
  ZeroMem(&Record, sizeof(Record));
  Record.Buffer = Block;
  // Block must be at least this large for either direction, as the count is fixed.
  Record.ByteCount = ATA_IDENTIFY_BYTES;
  Record.Command = Command;
  return Interface->PioDataCommand(Disk, &Record, Direction);
}

struct SATA_CONTROLLER {
  UINT8 Bus;
  UINT8 Device;
  UINT8 Function;
};

static VOID SataPortLabel(ERASABLE_DRIVE *Drive, EFI_PCI_IO_PROTOCOL *PciIo) {
  static const CHAR16 *const BridgeCNames[] = {u"M.2_1:", u"KORVEL_M.2_1:", u"KORVEL_M.2_2:"};
  UINTN Segment, Bus, Device, Function;
  UINT8 Port = Drive->Disk->Port;
  const CHAR16 *Name = NULL;
  // Declared out here because Name may point into it until the label is printed at the end.
  CHAR16 Numbered[ERASE_PORT_LABEL_CHARACTERS + 1];
  if (PciIo != NULL && !EFI_ERROR(PciIo->GetLocation(PciIo, &Segment, &Bus, &Device, &Function))) {
    // Bus numbers are handed out when PCI is enumerated, so the bus behind each bridge is read
    // from its secondary bus register, while device and function are fixed.
    SATA_CONTROLLER A = {MmioRead8(PciExpressAddress(0, 8, 1, 0x19)), 0, 2};
    SATA_CONTROLLER C = {MmioRead8(PciExpressAddress(0, 1, 1, 0x19)), 0, 1};
    CHIPSET_CONTROLLER_ADDRESS B;
    // B holds an address only when the call succeeded, so HaveB is tested before its fields are
    // compared.
    BOOLEAN HaveB = !EFI_ERROR(GetChipsetControllerAddress(&B));
    if (Bus == A.Bus && Device == A.Device && Function == A.Function) {
      Name = u"M.2_1:";
    } else if (HaveB && Bus == B.Bus && Device == B.Device && Function == B.Function) {
      Name = Port != 0 ? u"KORVEL_M.2_1:" : u"KORVEL_M.2_2:";
    } else if (Bus == C.Bus && Device == C.Device && Function == C.Function) {
      // Ports 0 to 5 become SATA6G_1 to SATA6G_6, and ports 6 to 8 take entries 0 to 2 of the name
      // table. A higher port leaves Name NULL and gets the general label.
      if (Port <= 5) {
        UnicodeSPrint(Numbered, ARRAY_SIZE(Numbered), u"SATA6G_%d", Port + 1);
        Name = Numbered;
      } else if (Port <= 8) {
        Name = BridgeCNames[Port - 6];
      }
    }
  }
  if (Name != NULL) {
    UnicodeSPrint(Drive->PortLabel, ERASE_PORT_LABEL_CHARACTERS + 1, u"%s ", Name);
  } else {
    UnicodeSPrint(Drive->PortLabel, ERASE_PORT_LABEL_CHARACTERS + 1, u"%s", u"PCIE M.2");
  }
}

// Also called before, during and after an erase to read the security state again. It changes the
// record only once the drive has answered and passed the check below, so after a failure the flags
// are still those of the last good read.
EFI_STATUS SataDriveInfo(ERASABLE_DRIVE *Drive) {
  UINT8 *Identify = (UINT8 *)DxeAllocateZeroPool(ATA_IDENTIFY_BYTES);
  if (Identify == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = SataPioCommand(Drive->Disk, ATA_IDENTIFY_DEVICE, Identify, ATA_DATA_IN);
  // Word 217 is the rotation rate, where 1 means a drive that does not rotate. It is looked at
  // only when the command succeeded.
  if (EFI_ERROR(Status) || AtaIdentifyWord(Identify, 217) != 1) {
    DxeFreePool(Identify);
    return EFI_ERROR(Status) ? Status : EFI_UNSUPPORTED;
  }
  // CommandInterface cannot be NULL here, because SataPioCommand would have failed without it.
  SataPortLabel(Drive, Drive->Disk->CommandInterface->PciIo);

  UINT8 Model[ATA_MODEL_BYTES];
  AtaIdentifyModel(Identify, Model);
  SetModel(Drive, Model, sizeof(Model));

  // A value of 0x0029 has bits 0, 3 and 5 set: security and enhanced erase are supported and the
  // drive is frozen, so Status becomes "Frozen".
  UINT16 Security = AtaIdentifyWord(Identify, 128);
  Drive->EnhancedEraseSupported = (Security >> 5) & 1;
  Drive->CountExpired = (Security >> 4) & 1;
  Drive->Frozen = (Security >> 3) & 1;
  Drive->Locked = (Security >> 2) & 1;
  Drive->Enabled = (Security >> 1) & 1;
  Drive->Supported = Security & 1;
  Drive->EraseTime = AtaIdentifyWord(Identify, 89);
  // The first match wins, so a frozen drive shows "Frozen" even when it is locked as well. Status
  // is only a text for display; SataSecureErase decides by the flags themselves.
  if (!Drive->Supported) {
    Drive->Status = mStatusNotSupported;
  } else if (Drive->Frozen) {
    Drive->Status = mStatusFrozen;
  } else if (Drive->Enabled && Drive->Locked) {
    Drive->Status = mStatusLocked;
  } else {
    Drive->Status = mStatusReady;
  }

  // Packet devices report no sector geometry, so their capacity fields are left as they are.
  if (!AtaIdentifyIsAtapi(Identify)) {
    UINT64 Sectors;
    UINT64 SectorBytes;
    AtaIdentifyGeometry(Identify, &Sectors, &SectorBytes);
    SetCapacity(Drive, Sectors, SectorBytes);
  }
  DxeFreePool(Identify);
  return EFI_SUCCESS;
}

static EFI_STATUS DiscoverDiskList(ERASABLE_DRIVE_LIST *List, DISK_DEVICE_LIST_PROTOCOL *Disks) {
  DISK_DEVICE_RECORD *Disk = Disks->Head;
  // The limit ends the walk even when damaged links never lead back to the head.
  for (UINTN Walked = 0; Disk != NULL && Walked < DISK_LIST_LIMIT; Walked++) {
    if (Disk->DeviceType == DISK_TYPE_ATA && Disk->SubDevice == 0 && Disk->CommandInterface != NULL) {
      ERASABLE_DRIVE *Drive = (ERASABLE_DRIVE *)DxeAllocateZeroPool(sizeof(ERASABLE_DRIVE));
      if (Drive == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
      // SataDriveInfo sends its command through this pointer, so it must be set first.
      Drive->Disk = Disk;
      if (EFI_ERROR(SataDriveInfo(Drive))) {
        // The record is not on the list yet, so nothing else would free it.
        DxeFreePool(Drive);
      } else {
        Append(List, Drive);
      }
    }
    // The list is a ring: arriving at the head again means that every disk was visited. A NULL
    // link ends the walk too.
    Disk = Disk->Next == Disks->Head ? NULL : Disk->Next;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SecureEraseDiscover(ERASABLE_DRIVE_LIST *List) {
  // List must be initialised by the caller, since new records are added behind whatever it already
  // holds.
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  EFI_STATUS Status = EFI_SUCCESS;
  // Finding no handles is not an error: Status stays EFI_SUCCESS and the SATA part still runs.
  if (!EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gNvmeControllerProtocolGuid, NULL, &Count, &Handles))) {
    // One pair of buffers serves all the controllers, one after the other.
    UINT8 *ControllerData = (UINT8 *)DxeAllocateZeroPool(NVME_IDENTIFY_BYTES);
    UINT8 *NamespaceData = (UINT8 *)DxeAllocateZeroPool(NVME_IDENTIFY_BYTES);
    if (ControllerData == NULL || NamespaceData == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    }
    // Status is part of the condition, so a failed buffer allocation skips the loop but still
    // reaches the frees below.
    for (UINTN Index = 0; Index < Count && !EFI_ERROR(Status); Index++) {
      Status = DiscoverController(List, Handles[Index], ControllerData, NamespaceData);
    }
    DxeFreePool(ControllerData);
    DxeFreePool(NamespaceData);
    DxeFreePool(Handles);
  }
  Count = 0;
  Handles = NULL;
  // Once memory has run out the SATA part is skipped, and the first error is what the caller gets.
  if (!EFI_ERROR(Status) &&
      !EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gDiskDeviceListProtocolGuid, NULL, &Count, &Handles))) {
    for (UINTN Index = 0; Index < Count && !EFI_ERROR(Status); Index++) {
      DISK_DEVICE_LIST_PROTOCOL *Disks = NULL;
      if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gDiskDeviceListProtocolGuid, (VOID **)&Disks)) &&
          Disks != NULL) {
        Status = DiscoverDiskList(List, Disks);
      }
    }
    DxeFreePool(Handles);
  }
  return Status;
}
