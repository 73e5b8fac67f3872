// The boot manager's records: one per Boot#### and Driver#### load option,
// the "Disabled" markers of the order lists, and the table of supported
// languages.  The variable cache, the save and the legacy order work on
// these; loading them from NVRAM is the boot manager's.
#pragma once

#include "Uefi.h"
#include "uefi/DevicePath.h"

#define LOAD_OPTION_ACTIVE 0x00000001U
#define LOAD_OPTION_HIDDEN 0x00000008U

// One device of a legacy option's group.
#define LEGACY_DEVICE_NAME_CHARS 51
struct LEGACY_DEVICE_ENTRY {
  UINT16 BbsIndex;
  CHAR16 Name[LEGACY_DEVICE_NAME_CHARS];
};

// 72 bytes, as board drivers read them.
struct BOOT_OPTION_RECORD {
  UINT16 OptionNumber;
  UINT16 Pad0;
  UINT32 Attributes;
  CHAR16 *Description;
  EFI_DEVICE_PATH_PROTOCOL *FilePath;
  UINT8 *OptionalData;
  UINT64 OptionalDataSize;
  UINT64 LegacyGroupOffset;  // of the option's group in LegacyDevOrder
  UINT16 LegacyDeviceCount;
  UINT8 Pad1[6];
  LEGACY_DEVICE_ENTRY *LegacyDevices;
  UINT8 Reserved[8];
};
static_assert(sizeof(BOOT_OPTION_RECORD) == 72, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, Attributes) == 4, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, Description) == 8, "boot option record layout");
static_assert(offsetof(BOOT_OPTION_RECORD, FilePath) == 16, "boot option record layout");

struct BOOT_OPTION_ARRAY {
  BOOT_OPTION_RECORD *Records;
  UINT64 Count;
  UINT64 Capacity;
};
extern BOOT_OPTION_ARRAY gBootOptions;
extern BOOT_OPTION_ARRAY gDriverOptions;

// Frees every record's data and the array; the array is left empty.
VOID FreeBootOptionArray(BOOT_OPTION_ARRAY *Array);
// Builds the boot option records from NVRAM and loads the hot keys.
EFI_STATUS LoadBootOptions(VOID);

// One Key#### hot key: the key to match (the OR of the option's keys) and
// the Boot#### it starts.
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

// The option numbers that stand for "Disabled" in the cached BootOrder (and
// LegacyDevOrder) and DriverOrder: the highest numbers no record uses.
extern UINT16 DisabledOptionMarker;
extern UINT16 DisabledDriverMarker;

BOOT_OPTION_RECORD *FindBootOption(UINT16 OptionNumber);
BOOT_OPTION_RECORD *FindDriverOption(UINT16 OptionNumber);
// TRUE when the record's file path begins with a BBS node.
BOOLEAN IsLegacyBootOption(const BOOT_OPTION_RECORD *Record);
// Recomputes both markers from the records.
VOID ComputeDisabledMarkers(VOID);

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
