// The boot manager's records: one per Boot#### and Driver#### load option,
// the "Disabled" markers of the order lists, the Key#### hot keys and the
// table of supported languages, with the queries over them.  The variable
// cache, the save and the legacy order work on these records;
// LoadBootOptions builds them afresh from NVRAM at every boot handshake.
//
// Every load option and Key#### is outside input (an operating system can
// write them): they are parsed only within their real size, and a malformed
// one is skipped while the others still load.
#pragma once

#include "Uefi.h"
#include "uefi/DevicePath.h"

#define LOAD_OPTION_ACTIVE 0x00000001U
#define LOAD_OPTION_HIDDEN 0x00000008U
// The category bits: a boot option (0) is part of the automatic boot; an
// application (a platform's own setup or diagnostics) is started only when
// chosen, from a boot menu, a hot key or BootNext.
#define LOAD_OPTION_CATEGORY_MASK 0x00001F00U
#define LOAD_OPTION_CATEGORY_APP 0x00000100U

// One device of a legacy option's group.
#define LEGACY_DEVICE_NAME_CHARS 51
struct LEGACY_DEVICE_ENTRY {
  UINT16 BbsIndex;
  CHAR16 Name[LEGACY_DEVICE_NAME_CHARS];
};

// 72 bytes, as board drivers read them.  Every pointer is pool memory that
// the record owns.
struct BOOT_OPTION_RECORD {
  UINT16 OptionNumber;
  UINT16 Pad0;
  UINT32 Attributes;  // as stored; bit 0 active, bit 3 hidden
  CHAR16 *Description;  // boot options on a sized disk carry the size suffix
  EFI_DEVICE_PATH_PROTOCOL *FilePath;  // FilePathSize bytes, one or more instances
  UINT8 *OptionalData;
  UINT64 OptionalDataSize;
  UINT64 LegacyGroupOffset;  // of the option's group in LegacyDevOrder
  UINT16 LegacyDeviceCount;
  UINT8 Pad1[6];
  LEGACY_DEVICE_ENTRY *LegacyDevices;
  UINT64 FilePathSize;  // the stored FilePathListLength
};
static_assert(sizeof(BOOT_OPTION_RECORD) == 72, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, Attributes) == 4, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, Description) == 8, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, FilePath) == 16, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, LegacyDevices) == 56, "boot option record layout");

// Records in load order.  ByNumber, when it indexes all Count records,
// lists the record positions sorted by option number for the look-ups.
struct BOOT_OPTION_ARRAY {
  BOOT_OPTION_RECORD *Records;
  UINT64 Count;
  UINT64 Capacity;
  UINT16 *ByNumber;
  UINT64 IndexedCount;
};
extern BOOT_OPTION_ARRAY gBootOptions;
extern BOOT_OPTION_ARRAY gDriverOptions;

// Frees every record's data and the array; the array is left empty.
VOID FreeBootOptionArray(BOOT_OPTION_ARRAY *Array);
// (Re)builds the number index after records were added or removed.
VOID IndexBootOptionArray(BOOT_OPTION_ARRAY *Array);

// ---- Stored formats -----------------------------------------------------------------
// The fields of one EFI_LOAD_OPTION, pointing into its variable's data:
// u32 Attributes, u16 FilePathListLength, the NUL-terminated UCS-2
// Description from offset 6, the FilePathList, then optional data.
struct LOAD_OPTION_VIEW {
  UINT32 Attributes;
  const UINT8 *Description;  // unaligned UCS-2
  UINTN DescriptionSize;     // bytes, terminator included
  const UINT8 *FilePath;
  UINTN FilePathSize;
  const UINT8 *OptionalData;
  UINTN OptionalDataSize;
};
// EFI_SUCCESS when the option is whole: the description's terminator and
// the file path list lie inside Size, and the list is a run of nodes of at
// least 4 bytes each that fills it exactly and ends in an end node.
// EFI_INVALID_PARAMETER otherwise; nothing outside Data is read.
EFI_STATUS ParseLoadOption(const UINT8 *Data, UINTN Size, LOAD_OPTION_VIEW *View);

// One Key####: u32 KeyData (bits 8 to 13 the modifiers, bits 30 and 31 the
// key count), u32 the CRC of its Boot####, u16 that option's number, then
// the keys as {u16 scan code, u16 character}.
#ifndef KEY_OPTION_KEYS_OFFSET
#define KEY_OPTION_KEYS_OFFSET 10  // where UEFI places them
#endif
struct KEY_OPTION_VIEW {
  UINT32 KeyData;
  UINT32 BootOptionCrc;
  UINT16 BootOption;
  UINTN KeyCount;
  const UINT8 *Keys;  // KeyCount pairs, unaligned
};
// EFI_INVALID_PARAMETER when Size does not hold the header and every key.
EFI_STATUS ParseKeyOption(const UINT8 *Data, UINTN Size, KEY_OPTION_VIEW *View);

// ---- Loading ----------------------------------------------------------------------------
// Builds both arrays, the markers and the hot-key list from NVRAM, then
// (unless BootFlow asks for single-option mode) normalises BootOrder and
// DriverOrder.  Called by the boot handshake before every boot loop.
EFI_STATUS LoadBootOptions(VOID);
// Rewrite the order variables from the records: active options in the
// stored order, the other active ones, then the inactive ones; hidden
// options last.  Then the legacy order, the cache entries and the counts.
VOID NormalizeBootOrder(VOID);
VOID NormalizeDriverOrder(VOID);
// Moves the hidden options of an order list behind the visible ones; the
// visible ones keep their relative order.
VOID MoveHiddenOptionsLast(const BOOT_OPTION_ARRAY *Array, UINT16 *Order, UINTN Count);

// Calls Visit for every variable name, with its GUID; EFI_SUCCESS at the
// end of the list.  The visitor must not write variables.
typedef VOID (*VARIABLE_NAME_VISITOR)(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Context);
EFI_STATUS ForEachVariableName(VARIABLE_NAME_VISITOR Visit, VOID *Context);

// ---- Hot keys -------------------------------------------------------------------------------
// One Key#### hot key: the key to match and the Boot#### it starts.  An
// option of several keys matches the OR of their scan codes and of their
// characters, as the board's tools write them.
struct KEY_OPTION_RECORD {
  UINT16 ScanCode;
  UINT16 UnicodeChar;
  UINT32 ShiftState;  // EFI_KEY_STATE form, EFI_SHIFT_STATE_VALID set
  UINT16 BootOption;
  UINT32 BootOptionCrc;
};
struct KEY_OPTION_ARRAY {
  KEY_OPTION_RECORD *Records;
  UINT64 Count;
  UINT64 Capacity;
};
extern KEY_OPTION_ARRAY gKeyOptions;
// The hot-key list afresh from every Key#### variable; publishes hot-key
// support in BootOptionSupport.
EFI_STATUS LoadKeyOptions(VOID);
// Appends the hot key of one Key#### variable when its Boot#### still has
// the CRC it records.
VOID LoadKeyOption(const CHAR16 *Name);
VOID FreeKeyOptions(VOID);
VOID ShrinkKeyOptions(VOID);

// ---- Deleted options ----------------------------------------------------------------------------
// Options deleted in a setup session lose their Boot#### (Driver####) when
// the session is saved; a discard keeps them.
VOID QueueOptionDeletion(BOOLEAN Driver, UINT16 Number);
VOID CommitOptionDeletions(VOID);
VOID ForgetOptionDeletions(VOID);

// ---- Markers and look-ups ---------------------------------------------------------------------
// The option numbers that stand for "Disabled" in the cached BootOrder (and
// LegacyDevOrder) and DriverOrder: the highest numbers no record uses.
extern UINT16 DisabledOptionMarker;
extern UINT16 DisabledDriverMarker;
// Recomputes both markers from the records.
VOID ComputeDisabledMarkers(VOID);

BOOT_OPTION_RECORD *FindBootOption(UINT16 OptionNumber);
BOOT_OPTION_RECORD *FindDriverOption(UINT16 OptionNumber);
BOOT_OPTION_RECORD *FindOptionRecord(const BOOT_OPTION_ARRAY *Array, UINT16 OptionNumber);
// TRUE when the record's file path begins with a BBS node.
BOOLEAN IsLegacyBootOption(const BOOT_OPTION_RECORD *Record);
BOOLEAN IsHiddenOption(const BOOT_OPTION_RECORD *Record);
// The name a menu shows: the legacy group's name, or the description.
// Borrowed from the records (valid until the next load).
const CHAR16 *GetBootOptionName(BOOT_OPTION_RECORD *Record);

// ---- Boot-manager entries ------------------------------------------------------------------------
// A UEFI option is one entry; a legacy option is one entry per device of
// its group.
UINT16 CountBootManagerEntries(VOID);
// The cached BootOrder (NVRAM's when the cache has none), with the options
// it lacks written over it from its first marker on, in record order.  A
// new pool buffer of *Count numbers; NULL when there is none.
UINT16 *GetBootManagerOrder(UINTN *Count);
// The boot option and the device position within it (0 for a UEFI option)
// of entry N: in array order, or in the boot-manager order with InBootOrder
// (a number without a record ends the walk there).  NULL beyond the last.
BOOT_OPTION_RECORD *FindBootManagerEntry(UINTN N, BOOLEAN InBootOrder, UINT16 *Device);
// The entry's name (borrowed), NULL for a hidden option or no entry.
const CHAR16 *GetBootEntryName(UINTN N, BOOLEAN InBootOrder);
// The names of entries 0 to Count - 1 in one walk (as GetBootEntryName
// gives each); the entries beyond the last get NULL.
VOID GetBootEntryNames(BOOLEAN InBootOrder, const CHAR16 **Names, UINTN Count);
BOOLEAN IsBootEntryDisabled(UINTN N, BOOLEAN InBootOrder);

// A copy of the cached order variable Index (NVRAM's Name when the cache
// holds none); the caller frees it.
VOID *ReadCachedOrderVariable(UINT32 Index, const CHAR16 *Name, const EFI_GUID *Guid, UINT64 *Size);

// ---- Devices -------------------------------------------------------------------------------------
// " (%dMB) " of the disk the path leads to; NULL for no disk, no media or a
// block size of 0xFFFF.  The caller frees the text.
CHAR16 *GetDeviceSizeText(EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// The same for a path through an ATAPI, USB, SATA or board disk node.
CHAR16 *FindDeviceSizeText(EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// The location of the PCI function the path leads through (its PCI I/O
// handle); FALSE when it has none or GetLocation fails.
BOOLEAN GetDevicePathPciLocation(EFI_DEVICE_PATH_PROTOCOL *Path, UINTN *Bus, UINTN *Device, UINTN *Function);
// The name the drivers that manage the device's Disk I/O give it (with a
// child: the name of that child); *Name is the driver's, not to be freed.
BOOLEAN GetDeviceControllerName(EFI_HANDLE Device, EFI_HANDLE Child, CHAR16 **Name, BOOLEAN *ChildMatched);

// ---- Languages -----------------------------------------------------------------------------------
// One row per language the platform offers; row numbers are the values of
// the language control and of the cached language variable.
struct LANGUAGE_TABLE_ROW {
  CHAR8 *Code;
  CHAR16 *UnicodeCode;
  CHAR16 *Name;
  UINT16 NameToken;
  UINT8 Pad[6];
};
static_assert(sizeof(LANGUAGE_TABLE_ROW) == 32, "language row layout");
extern LANGUAGE_TABLE_ROW *SupportedLanguageTable;
extern UINTN SupportedLanguageCount;
// Fills the table from PlatformLangCodes (else PlatformLang, else "en-US").
EFI_STATUS BuildLanguageTable(VOID);
VOID FreeLanguageTable(VOID);
