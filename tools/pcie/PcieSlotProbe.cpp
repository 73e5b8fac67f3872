/*
 * Works out which slots hold a display card, how each card's link runs and which cards sit in a
 * slot that is not recommended. PcieSlotProbe does this once in three passes and keeps the result
 * in mPcieSlotInfo. The first pass counts slots by presence pin and display device, the second
 * scans configuration space behind each bridge and fills the counted slots, and the third has
 * AdviseGpuSlots compare them with a recommended set. The order matters: the second pass places
 * cards only in counted slots, and the third reads the card flags the second one stored.
 */
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/PciIo.h"
#include "tools/board/HardwareHelpers.h"
#include "tools/pcie/PcieSlots.h"

// How a slot's presence pin is read.
#define PRESENCE_CHIPSET_PIN 0
#define PRESENCE_PROCESSOR_PIN 1
#define PRESENCE_LINE_REGISTER 2

// Function selectors take one byte a pin and controls four: pin 0x73 has its selector at
// 0xFED80D73 and its control at 0xFED81500 + 4 * 0x73 = 0xFED816CC. The SMN pair below is laid out
// the same way.
#define CHIPSET_PIN_FUNCTION_BASE 0xFED80D00ULL
#define CHIPSET_PIN_CONTROL_BASE 0xFED81500ULL
#define SMN_PIN_FUNCTION_BASE 0x02D01D00U
#define SMN_PIN_CONTROL_BASE 0x02D02500U
#define LINE_REGISTER_OUT 0xFEC30000ULL
#define LINE_REGISTER_IN 0xFEC30004ULL
// Pin-control bits: output enable (cleared so that the pin is an input) and
// the pin's level.
#define PIN_OUTPUT_ENABLE (1U << 23)
#define PIN_LEVEL (1U << 16)

#define PCI_CLASS_DISPLAY 0x03
#define PCI_CAPABILITY_PCI_EXPRESS 0x10
#define PCI_STATUS_CAPABILITY_LIST 0x10
// A capability list longer than the 4 KiB space can hold entries is
// broken; the walk ends there.
#define PCI_CAPABILITY_STEPS 48

#define VENDOR_ID_1002 0x1002
#define VENDOR_ID_10DE 0x10DE

struct PCIE_SLOT_ROW {
  UINT64 BridgeBus;
  UINT64 BridgeDevice;
  UINT64 BridgeFunction;
  // Index into the selector and control registers; the line register method ignores it.
  UINT64 Pin;
  UINT64 RowType;
  // Selector value written before the pin is read, used by PRESENCE_CHIPSET_PIN alone.
  UINT64 PinFunction;
  UINT64 Method;
};

// The row index is the slot number, shared with PcieSlotWidths, PcieSlotSecondNumbers and the
// recommended sets, so all of them must be reordered together. Rows 2 and 4 name the same bridge
// (0, 1, 1), which PcieSlotProbe has to allow for.
static const PCIE_SLOT_ROW PcieSlotTable[PCIE_SLOT_COUNT] = {
    {0x40, 3, 1, 0x73, 0, 0, PRESENCE_PROCESSOR_PIN}, {0x40, 1, 3, 0x74, 0, 0, PRESENCE_PROCESSOR_PIN},
    {0, 1, 1, 0, 0, 0, PRESENCE_LINE_REGISTER},       {0, 3, 1, 0x73, 0, 1, PRESENCE_CHIPSET_PIN},
    {0, 1, 1, 0x90, 0, 2, PRESENCE_CHIPSET_PIN},      {0, 1, 3, 0x84, 0, 2, PRESENCE_CHIPSET_PIN},
};

const UINT8 PcieSlotWidths[PCIE_SLOT_COUNT] = {16, 8, 4, 16, 1, 8};
// 0 means the label has no second number: slot 0 reads PCIEX16_1, slot 2 just PCIEX4.
const UINT8 PcieSlotSecondNumbers[PCIE_SLOT_COUNT] = {1, 2, 0, 3, 0, 0};

static PCIE_SLOT_INFO *mPcieSlotInfo = NULL;

// Clears the old state before setting the new one, as OR alone would blend the two; the other
// flags stay.
static VOID SetState(PCIE_SLOT_ENTRY *Entry, UINT8 State) {
  Entry->Flags = (UINT16)((Entry->Flags & ~PCIE_SLOT_FLAG_STATE_MASK) | (State << PCIE_SLOT_FLAG_STATE_SHIFT));
}

/**
  The secondary and subordinate buses of a bridge, with the subordinate
  cut to the configuration window.

  @return FALSE when the bridge has no buses behind it (absent, or its
          secondary bus reads 0xFF or lies above its subordinate).
**/
static BOOLEAN BridgeBuses(UINTN Bus, UINTN Device, UINTN Function, UINTN *Secondary, UINTN *Subordinate) {
  // 0x19 and 0x1A are the secondary and subordinate bus registers of a bridge header. The outputs
  // are written only when TRUE is returned.
  UINTN First = MmioRead8(PciExpressAddress(Bus, Device, Function, 0x19));
  UINTN Last = MmioRead8(PciExpressAddress(Bus, Device, Function, 0x1A));
  if (First == 0xFF || First > Last || First >= PCI_EXPRESS_BUSES) {
    return FALSE;
  }
  *Secondary = First;
  *Subordinate = Last < PCI_EXPRESS_BUSES ? Last : PCI_EXPRESS_BUSES - 1;
  return TRUE;
}

// Offset of the bridge's PCI Express capability, 0 when it has none.
static UINTN FindPcieCapability(UINTN Bus, UINTN Device, UINTN Function) {
  UINT8 Status = MmioRead8(PciExpressAddress(Bus, Device, Function, 0x06));
  if (Status == 0xFF || (Status & PCI_STATUS_CAPABILITY_LIST) == 0) {
    return 0;
  }
  // The low two bits of a capability pointer are reserved, so they are masked off here and at each
  // step.
  UINTN Pointer = MmioRead8(PciExpressAddress(Bus, Device, Function, 0x34)) & 0xFC;
  // The 192 bytes from 0x40 to 0xFF hold at most 48 entries of four bytes, so a list that loops
  // back on itself ends here and gives 0.
  for (UINTN Step = 0; Pointer != 0 && Step < PCI_CAPABILITY_STEPS; Step++) {
    if (MmioRead8(PciExpressAddress(Bus, Device, Function, Pointer)) == PCI_CAPABILITY_PCI_EXPRESS) {
      return Pointer;
    }
    Pointer = MmioRead8(PciExpressAddress(Bus, Device, Function, Pointer + 1)) & 0xFC;
  }
  return 0;
}

// The code is already in its place within Entry->Link, so callers OR it in without a shift.
static UINT16 VendorCode(UINT16 VendorId) {
  if (VendorId == VENDOR_ID_1002) {
    return PCIE_SLOT_VENDOR_1002;
  }
  return VendorId == VENDOR_ID_10DE ? PCIE_SLOT_VENDOR_10DE : PCIE_SLOT_VENDOR_OTHER;
}

// Takes the first display function found in bus, device, function order. The link values come from
// the bridge's own capability, not the card's. When nothing is found, VendorId and Link keep what
// the caller put there, which is why PcieSlotProbe passes a zeroed entry.
VOID FindGpuBehindBridge(PCIE_SLOT_ENTRY *Entry, UINTN Bus, UINTN Device, UINTN Function) {
  UINTN Secondary, Subordinate;
  if (BridgeBuses(Bus, Device, Function, &Secondary, &Subordinate)) {
    for (UINTN Scan = Secondary; Scan <= Subordinate; Scan++) {
      for (UINTN Dev = 0; Dev < 32; Dev++) {
        for (UINTN Fn = 0; Fn < 8; Fn++) {
          UINT16 VendorId = MmioRead16(PciExpressAddress(Scan, Dev, Fn, 0));
          if (VendorId == 0xFFFF || VendorId == 0 ||
              (MmioRead32(PciExpressAddress(Scan, Dev, Fn, 0x08)) >> 24) != PCI_CLASS_DISPLAY) {
            continue;
          }
          Entry->VendorId = VendorId;
          Entry->Flags = (UINT16)((Entry->Flags & ~0x0C00) | PCIE_SLOT_FLAG_CARD | 0x0200);
          UINTN Capability = FindPcieCapability(Bus, Device, Function);
          if (Capability != 0) {
            UINT32 LinkCapabilities = MmioRead32(PciExpressAddress(Bus, Device, Function, Capability + 0x0C));
            UINT16 LinkStatus = MmioRead16(PciExpressAddress(Bus, Device, Function, Capability + 0x12));
            Entry->Flags = (UINT16)((Entry->Flags & ~PCIE_SLOT_FLAG_MAX_SPEED_MASK) |
                                    ((LinkCapabilities & 0x3) << PCIE_SLOT_FLAG_MAX_SPEED_SHIFT));
            // The width keeps its position from the link status register, where x8 reads as 8 << 4
            // = 0x80.
            Entry->Link = (UINT16)((Entry->Link & PCIE_SLOT_LINK_VENDOR_MASK) |
                                   ((LinkStatus & 0x3) << PCIE_SLOT_LINK_SPEED_SHIFT) |
                                   (LinkStatus & PCIE_SLOT_LINK_WIDTH_MASK));
          }
          Entry->Link = (UINT16)((Entry->Link & ~PCIE_SLOT_LINK_VENDOR_MASK) | VendorCode(VendorId));
          return;
        }
      }
    }
  }
  Entry->Flags = (UINT16)((Entry->Flags & ~(PCIE_SLOT_FLAG_CARD | 0x0400)) | 0x0A00);
}

// Asks the PCI I/O handles rather than configuration space, so only devices the firmware has
// enumerated count. A failed lookup gives FALSE, and a handle that cannot be read is passed over.
BOOLEAN SlotHasDisplayDevice(UINTN Slot) {
  if (Slot >= PCIE_SLOT_COUNT) {
    return FALSE;
  }
  const PCIE_SLOT_ROW *Row = &PcieSlotTable[Slot];
  UINTN Secondary, Subordinate;
  if (!BridgeBuses(Row->BridgeBus, Row->BridgeDevice, Row->BridgeFunction, &Secondary, &Subordinate)) {
    return FALSE;
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiPciIoProtocolGuid, NULL, &Count, &Handles))) {
    return FALSE;
  }
  BOOLEAN Found = FALSE;
  for (UINTN Index = 0; Index < Count && !Found; Index++) {
    EFI_PCI_IO_PROTOCOL *PciIo = NULL;
    if (EFI_ERROR(gBS->OpenProtocol(Handles[Index], &gEfiPciIoProtocolGuid, (VOID **)&PciIo, gImageHandle, NULL,
                                    EFI_OPEN_PROTOCOL_GET_PROTOCOL)) ||
        PciIo == NULL) {
      continue;
    }
    UINT8 BaseClass = 0;
    UINTN Segment, Bus, Device, Function;
    if (EFI_ERROR(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint8, 0x0B, 1, &BaseClass)) ||
        EFI_ERROR(PciIo->GetLocation(PciIo, &Segment, &Bus, &Device, &Function))) {
      continue;
    }
    Found = BaseClass == PCI_CLASS_DISPLAY && Bus >= Secondary && Bus <= Subordinate;
  }
  // LocateHandleBuffer allocates the array and leaves it to the caller to free.
  DxeFreePool(Handles);
  return Found;
}

// Needs the card flags of all entries in place. With cards in slots 0 and 1 and slots 0 and 3
// recommended, slot 1 is marked and pointed to slot 3, since slot 0 is taken. When no recommended
// slot is free, the card is still marked but its suggestion field stays as it was.
VOID AdviseGpuSlots(PCIE_SLOT_INFO *Info, const UINT8 *Recommended) {
  BOOLEAN Suggested[PCIE_SLOT_COUNT] = {FALSE};
  for (UINTN Slot = 0; Slot < PCIE_SLOT_COUNT; Slot++) {
    PCIE_SLOT_ENTRY *Entry = &Info->Entries[Slot];
    if ((Entry->Flags & PCIE_SLOT_FLAG_CARD) == 0 || Recommended[Slot] != 0) {
      continue;
    }
    SetState(Entry, PCIE_SLOT_NOT_RECOMMENDED);
    for (UINTN Other = 0; Other < PCIE_SLOT_COUNT; Other++) {
      if ((Info->Entries[Other].Flags & PCIE_SLOT_FLAG_CARD) == 0 && Recommended[Other] != 0 && !Suggested[Other]) {
        // Keeps two misplaced cards from being sent to the same slot.
        Suggested[Other] = TRUE;
        // The whole field is written: a stale bit 12 would name another slot.
        Entry->Flags = (UINT16)((Entry->Flags & ~PCIE_SLOT_FLAG_SUGGESTION_MASK) |
                                (Other << PCIE_SLOT_FLAG_SUGGESTION_SHIFT));
        break;
      }
    }
  }
}

// The presence pin's level (0: a card pulls it low).  A processor pin whose
// die has no known root bus reads high: its SMN pair cannot be reached.
static UINT32 ReadPresenceLevel(const PCIE_SLOT_ROW *Row, UINT32 SmnBus) {
  UINT32 Value;
  switch (Row->Method) {
    case PRESENCE_CHIPSET_PIN: {
      UINTN Control = (UINTN)(CHIPSET_PIN_CONTROL_BASE + 4 * Row->Pin);
      MmioWrite8((UINTN)(CHIPSET_PIN_FUNCTION_BASE + Row->Pin), (UINT8)Row->PinFunction);
      // The output driver must be off before the level is read, or the pin would show what the
      // chipset drives instead of what the slot does.
      MmioWrite32(Control, MmioRead32(Control) & ~PIN_OUTPUT_ENABLE);
      Value = MmioRead32(Control);
      break;
    }
    case PRESENCE_PROCESSOR_PIN: {
      if (SmnBus >= PCI_EXPRESS_BUSES) {
        return 1;
      }
      UINT32 Function = (UINT32)(SMN_PIN_FUNCTION_BASE + Row->Pin);
      UINT32 Control = (UINT32)(SMN_PIN_CONTROL_BASE + 4 * Row->Pin);
      ReadSmnRegister(SmnBus, Function, &Value);
      Value |= 1;
      WriteSmnRegister(SmnBus, Function, &Value);
      ReadSmnRegister(SmnBus, Control, &Value);
      Value &= ~PIN_OUTPUT_ENABLE;
      WriteSmnRegister(SmnBus, Control, &Value);
      ReadSmnRegister(SmnBus, Control, &Value);
      break;
    }
    default:
      // Clears bit 0 of the output register, leaving its other bits, before bit 0 of the input
      // register is taken as the level.
      MmioWrite8((UINTN)LINE_REGISTER_OUT, (UINT8)(MmioRead8((UINTN)LINE_REGISTER_OUT) & ~1));
      return MmioRead8((UINTN)LINE_REGISTER_IN) & 1;
  }
  return (Value & PIN_LEVEL) != 0 ? 1 : 0;
}

// The block returned is shared and stays owned here, so callers must not free it. A failed
// allocation is not remembered, and the next call tries again.
PCIE_SLOT_INFO *PcieSlotProbe(VOID) {
  if (mPcieSlotInfo != NULL) {
    return mPcieSlotInfo;
  }
  PCIE_SLOT_INFO *Info = (PCIE_SLOT_INFO *)DxeAllocateZeroPool(sizeof(PCIE_SLOT_INFO));
  if (Info == NULL) {
    return NULL;
  }
  Info->SlotCount = PCIE_SLOT_COUNT;
  UINT32 SmnBus = DieRootBus(ChipsetDie());

  for (UINTN Slot = 0; Slot < PCIE_SLOT_COUNT; Slot++) {
    UINT8 Lanes = PcieSlotWidths[Slot];
    // The pin is read first, so its registers are set up for every slot, whatever its width. A low
    // pin alone is not enough: a card that is not a display device leaves the slot uncounted.
    if (ReadPresenceLevel(&PcieSlotTable[Slot], SmnBus) == 0 && Lanes >= 4 && SlotHasDisplayDevice(Slot)) {
      Info->Counted[Slot] = 1;
      Info->CountedCards++;
    } else if (Lanes >= 2 && Lanes <= 4) {
      SetState(&Info->Entries[Slot], PCIE_SLOT_NARROW);
    } else if (Lanes == 1) {
      SetState(&Info->Entries[Slot], PCIE_SLOT_X1);
    }
  }

  // A card found behind a bridge goes to the first counted slot not yet
  // given one, which need not be the slot of that bridge.
  BOOLEAN Given[PCIE_SLOT_COUNT] = {FALSE};
  for (UINTN Slot = 0; Slot < PCIE_SLOT_COUNT; Slot++) {
    const PCIE_SLOT_ROW *Row = &PcieSlotTable[Slot];
    PCIE_SLOT_ENTRY Found = {0, 0, 0};
    FindGpuBehindBridge(&Found, Row->BridgeBus, Row->BridgeDevice, Row->BridgeFunction);
    // Slot 4 is skipped as x1. It shares its bridge with slot 2, so a card there is found in both
    // rounds and could otherwise fill two counted slots.
    if ((Found.Flags & PCIE_SLOT_FLAG_CARD) == 0 || PcieSlotState(&Info->Entries[Slot]) == PCIE_SLOT_X1) {
      continue;
    }
    for (UINTN Target = 0; Target < PCIE_SLOT_COUNT; Target++) {
      if (Info->Counted[Target] != 0 && !Given[Target] &&
          PcieSlotState(&Info->Entries[Target]) != PCIE_SLOT_X1) {
        Given[Target] = TRUE;
        Info->Entries[Target] = Found;
        break;
      }
    }
  }

  static const UINT8 OneCard[PCIE_SLOT_COUNT] = {1, 0, 0, 0, 0, 0};
  static const UINT8 TwoCards[PCIE_SLOT_COUNT] = {1, 0, 0, 1, 0, 0};
  // With no counted card, or more than two, no entry is marked as not recommended.
  if (Info->CountedCards == 1) {
    AdviseGpuSlots(Info, OneCard);
  } else if (Info->CountedCards == 2) {
    AdviseGpuSlots(Info, TwoCards);
  }
  // Stored only once all passes are done, so later calls get the finished result.
  mPcieSlotInfo = Info;
  return Info;
}
