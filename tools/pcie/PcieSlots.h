// The board's six PCI Express slots: which of them hold a graphics card,
// whose card it is, how wide its link runs, and whether the cards sit in
// the recommended slots.
//
// The probe runs once per driver run (the first time it is asked) and its
// result is kept for the driver's lifetime in pool memory: cards inserted
// later are not seen.  Presence comes from each slot's presence pin (the
// chipset's memory-mapped pins, the processor's pins behind SMN or the
// board's line register), confirmed by a display-class device that the
// firmware's PCI bus driver publishes behind the slot's bridge; the card's
// vendor and link come from a scan of the buses behind each bridge through
// the memory-mapped configuration window.  Every bus scan stays inside
// that window and every capability walk ends after a bounded number of
// steps, whatever the registers say.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"

#define PCIE_SLOT_COUNT 6

// What a slot shows.  PCIE_SLOT_NO_CARD_BEHIND_BRIDGE is a result of the
// bridge scan only and is never kept in PCIE_SLOT_INFO.
#define PCIE_SLOT_NONE 0
#define PCIE_SLOT_CARD 1
#define PCIE_SLOT_NOT_RECOMMENDED 2
#define PCIE_SLOT_X1 3
#define PCIE_SLOT_NARROW 4
#define PCIE_SLOT_NO_CARD_BEHIND_BRIDGE 5

// PCIE_SLOT_ENTRY.Flags: bit 0 a card was found, bits 1..2 the bridge's
// maximum link speed, bits 9..11 the state, bits 12..14 the slot suggested
// instead (state 2).
#define PCIE_SLOT_FLAG_CARD 0x0001
#define PCIE_SLOT_FLAG_MAX_SPEED_SHIFT 1
#define PCIE_SLOT_FLAG_MAX_SPEED_MASK 0x0006
#define PCIE_SLOT_FLAG_STATE_SHIFT 9
#define PCIE_SLOT_FLAG_STATE_MASK 0x0E00
#define PCIE_SLOT_FLAG_SUGGESTION_SHIFT 12
#define PCIE_SLOT_FLAG_SUGGESTION_MASK 0x7000
// PCIE_SLOT_ENTRY.Link: bits 0..1 the vendor code, bits 2..3 the current
// link speed, bits 4..9 the negotiated width.
#define PCIE_SLOT_VENDOR_1002 0
#define PCIE_SLOT_VENDOR_10DE 1
#define PCIE_SLOT_VENDOR_OTHER 2
#define PCIE_SLOT_LINK_VENDOR_MASK 0x0003
#define PCIE_SLOT_LINK_SPEED_SHIFT 2
#define PCIE_SLOT_LINK_SPEED_MASK 0x000C
#define PCIE_SLOT_LINK_WIDTH_SHIFT 4
#define PCIE_SLOT_LINK_WIDTH_MASK 0x03F0

#pragma pack(push, 1)
struct PCIE_SLOT_ENTRY {
  UINT16 Flags;
  UINT16 Link;
  UINT16 VendorId;
};

struct PCIE_SLOT_INFO {
  UINT8 SlotCount;                    // 6
  UINT8 CountedCards;                 // slots counted as holding a card
  UINT8 Counted[PCIE_SLOT_COUNT];     // 1 for a counted slot
  PCIE_SLOT_ENTRY Entries[PCIE_SLOT_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(PCIE_SLOT_ENTRY) == 6, "slot entry layout");
static_assert(offsetof(PCIE_SLOT_INFO, Entries) == 8, "slot info layout");
static_assert(sizeof(PCIE_SLOT_INFO) == 44, "slot info layout");

inline UINT8 PcieSlotState(const PCIE_SLOT_ENTRY *Entry) {
  return (UINT8)((Entry->Flags & PCIE_SLOT_FLAG_STATE_MASK) >> PCIE_SLOT_FLAG_STATE_SHIFT);
}

// Lanes of each slot, and the slot's second number in its label (0: none).
extern const UINT8 PcieSlotWidths[PCIE_SLOT_COUNT];
extern const UINT8 PcieSlotSecondNumbers[PCIE_SLOT_COUNT];

// The kept result, probing on the first call only; NULL when no memory was
// left for it (a later call tries again).
PCIE_SLOT_INFO *PcieSlotProbe(VOID);
// Scans the buses behind the bridge Bus:Device.Function for the first
// display controller and fills Entry: state 1 with its vendor and the
// bridge's link fields, or state 5 when there is none.
VOID FindGpuBehindBridge(PCIE_SLOT_ENTRY *Entry, UINTN Bus, UINTN Device, UINTN Function);
// TRUE when a PCI I/O instance reports a display-class device on a bus
// behind the slot's bridge.
BOOLEAN SlotHasDisplayDevice(UINTN Slot);
// Marks the cards outside the recommended slots (Recommended[i] != 0) as
// not recommended, each with a free recommended slot as its suggestion.
VOID AdviseGpuSlots(PCIE_SLOT_INFO *Info, const UINT8 *Recommended);

// ---- The page's lines ------------------------------------------------------------------------

// "Slot: PCIEX16_1" ... from the slot's lanes and second number.
VOID PcieSlotLabel(UINTN Slot, CHAR16 *Buffer, UINTN Size);
// "NO VGA Card" for a slot without a counted card, else the card's vendor.
const CHAR16 *PcieSlotCardText(const PCIE_SLOT_ENTRY *Entry);
// The six line nodes of the slots (a new pool array, probing first) with
// Properties, the page's property table, applied to each (none: NULL);
// NULL when memory runs out.  PcieSlotFreeLines frees the nodes that the
// page has not taken and the array.
GUI_NODE **PcieSlotInfoBuild(const WIDGET_PROPERTY_ROW *Properties);
VOID PcieSlotFreeLines(GUI_NODE **Lines);
// The help button's tooltip: *Value 0 (the pointer came) shows it below
// the pointer with the hint for one card or two, 1 (the pointer left)
// sends it back; no value, nothing.
VOID PcieSlotHelpButton(GUI_NODE_ITEM *Item, VOID *Value);
