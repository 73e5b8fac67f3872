// The boot and driver option records, their markers and the language table.
#include "engine/boot/BootOptions.h"

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

BOOT_OPTION_ARRAY gBootOptions;
BOOT_OPTION_ARRAY gDriverOptions;
UINT16 DisabledOptionMarker = 0xFFFF;
UINT16 DisabledDriverMarker = 0xFFFF;
LANGUAGE_TABLE_ROW *SupportedLanguageTable;
UINTN SupportedLanguageCount;

// The engine's string 1: the name of a language in that language.
#define OWN_TOKEN_LANGUAGE_NAME 1

/**
  Sorts the record positions by option number: two passes of a byte-wise
  counting sort, so the index costs one walk of the records.
**/
VOID IndexBootOptionArray(BOOT_OPTION_ARRAY *Array) {
  DxeFreePool(Array->ByNumber);
  Array->ByNumber = NULL;
  Array->IndexedCount = 0;
  if (Array->Records == NULL || Array->Count == 0 || Array->Count > 0x10000) {
    return;
  }
  UINTN Count = (UINTN)Array->Count;
  UINT16 *Sorted = (UINT16 *)DxeAllocatePool(Count * sizeof(UINT16));
  UINT16 *Scratch = (UINT16 *)DxeAllocatePool(Count * sizeof(UINT16));
  if (Sorted == NULL || Scratch == NULL) {
    DxeFreePool(Sorted);
    DxeFreePool(Scratch);
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    Scratch[Index] = (UINT16)Index;
  }
  UINT16 *From = Scratch;
  UINT16 *To = Sorted;
  for (UINTN Shift = 0; Shift < 16; Shift += 8) {
    UINTN Start[257] = {0};
    for (UINTN Index = 0; Index < Count; Index++) {
      Start[((Array->Records[From[Index]].OptionNumber >> Shift) & 0xFF) + 1]++;
    }
    for (UINTN Bucket = 1; Bucket < 257; Bucket++) {
      Start[Bucket] += Start[Bucket - 1];
    }
    for (UINTN Index = 0; Index < Count; Index++) {
      To[Start[(Array->Records[From[Index]].OptionNumber >> Shift) & 0xFF]++] = From[Index];
    }
    UINT16 *Swap = From;
    From = To;
    To = Swap;
  }
  // After an even number of passes the result is back in Scratch.
  DxeFreePool(To);
  Array->ByNumber = From;
  Array->IndexedCount = Array->Count;
}

BOOT_OPTION_RECORD *FindOptionRecord(const BOOT_OPTION_ARRAY *Array, UINT16 OptionNumber) {
  if (Array->Records == NULL) {
    return NULL;
  }
  if (Array->ByNumber != NULL && Array->IndexedCount == Array->Count) {
    UINT64 Low = 0;
    UINT64 High = Array->Count;
    while (Low < High) {
      UINT64 Middle = Low + (High - Low) / 2;
      BOOT_OPTION_RECORD *Record = &Array->Records[Array->ByNumber[Middle]];
      if (Record->OptionNumber == OptionNumber) {
        return Record;
      }
      if (Record->OptionNumber < OptionNumber) {
        Low = Middle + 1;
      } else {
        High = Middle;
      }
    }
    return NULL;
  }
  for (UINT64 Index = 0; Index < Array->Count; Index++) {
    if (Array->Records[Index].OptionNumber == OptionNumber) {
      return &Array->Records[Index];
    }
  }
  return NULL;
}

BOOT_OPTION_RECORD *FindBootOption(UINT16 OptionNumber) { return FindOptionRecord(&gBootOptions, OptionNumber); }
BOOT_OPTION_RECORD *FindDriverOption(UINT16 OptionNumber) { return FindOptionRecord(&gDriverOptions, OptionNumber); }

BOOLEAN IsLegacyBootOption(const BOOT_OPTION_RECORD *Record) {
  return Record != NULL && Record->FilePath != NULL && DevicePathType(Record->FilePath) == BBS_DEVICE_PATH && DevicePathSubType(Record->FilePath) == BBS_BBS_DP;
}

BOOLEAN IsHiddenOption(const BOOT_OPTION_RECORD *Record) {
  return Record != NULL && (Record->Attributes & LOAD_OPTION_HIDDEN) != 0 ? TRUE : FALSE;
}

// The highest number, counting down from 0xFFFF, that no record uses.
static UINT16 FreeOptionNumber(const BOOT_OPTION_ARRAY *Array) {
  UINT16 Marker = 0xFFFF;
  while (Marker != 0 && FindOptionRecord(Array, Marker) != NULL) {
    Marker--;
  }
  return Marker;
}

// Both markers from the records as they stand (after a load or a deletion).
VOID ComputeDisabledMarkers(VOID) {
  DisabledOptionMarker = FreeOptionNumber(&gBootOptions);
  DisabledDriverMarker = FreeOptionNumber(&gDriverOptions);
}

VOID FreeLanguageTable(VOID) {
  for (UINTN Index = 0; SupportedLanguageTable != NULL && Index < SupportedLanguageCount; Index++) {
    DxeFreePool(SupportedLanguageTable[Index].Code);
    DxeFreePool(SupportedLanguageTable[Index].UnicodeCode);
    DxeFreePool(SupportedLanguageTable[Index].Name);
  }
  DxeFreePool(SupportedLanguageTable);
  SupportedLanguageTable = NULL;
  SupportedLanguageCount = 0;
}

// One row for a code of Length characters.
static EFI_STATUS FillLanguageRow(LANGUAGE_TABLE_ROW *Row, const CHAR8 *Code, UINTN Length) {
  Row->Code = (CHAR8 *)DxeAllocateZeroPool(Length + 1);
  Row->UnicodeCode = (CHAR16 *)DxeAllocateZeroPool((Length + 1) * sizeof(CHAR16));
  if (Row->Code == NULL || Row->UnicodeCode == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Length; Index++) {
    Row->Code[Index] = Code[Index];
    Row->UnicodeCode[Index] = (CHAR16)(UINT8)Code[Index];
  }
  Row->Name = GetHiiString(EngineHiiHandle, OWN_TOKEN_LANGUAGE_NAME, Row->UnicodeCode);
  Row->NameToken = Row->Name != NULL ? AddStringAllLanguages(EngineHiiHandle, Row->Name) : 0xFFFF;
  return EFI_SUCCESS;
}

/**
  Builds SupportedLanguageTable: one row per entry of PlatformLangCodes; when
  that is absent or empty, one row of PlatformLang; when that is absent too,
  one row of "en-US".  Each row's name is the engine's string 1 read in that
  language, added to the own package for the row's token.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the rows made so far stay).
**/
EFI_STATUS BuildLanguageTable(VOID) {
  FreeLanguageTable();
  UINTN Size = 0;
  CHAR8 *Codes = (CHAR8 *)GetVariableAlloc(u"PlatformLangCodes", &gEfiGlobalVariableGuid, NULL, &Size);
  if (Codes == NULL || Codes[0] == 0) {
    DxeFreePool(Codes);
    Codes = (CHAR8 *)GetVariableAlloc(u"PlatformLang", &gEfiGlobalVariableGuid, NULL, &Size);
  }
  if (Codes == NULL || Codes[0] == 0) {
    DxeFreePool(Codes);
    Codes = AsciiStrDuplicate("en-US");
    if (Codes == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  UINTN Count = 1;
  for (const CHAR8 *Char = Codes; *Char != 0; Char++) {
    Count += (*Char == ';') ? 1 : 0;
  }
  SupportedLanguageTable = (LANGUAGE_TABLE_ROW *)DxeAllocateZeroPool(Count * sizeof(LANGUAGE_TABLE_ROW));
  if (SupportedLanguageTable == NULL) {
    DxeFreePool(Codes);
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  const CHAR8 *Start = Codes;
  while (!EFI_ERROR(Status) && *Start != 0) {
    const CHAR8 *End = Start;
    while (*End != 0 && *End != ';') {
      End++;
    }
    if (End != Start) {
      Status = FillLanguageRow(&SupportedLanguageTable[SupportedLanguageCount++], Start, (UINTN)(End - Start));
    }
    Start = (*End == ';') ? End + 1 : End;
  }
  DxeFreePool(Codes);
  return Status;
}

VOID FreeBootOptionArray(BOOT_OPTION_ARRAY *Array) {
  for (UINT64 Index = 0; Array->Records != NULL && Index < Array->Count; Index++) {
    BOOT_OPTION_RECORD *Record = &Array->Records[Index];
    DxeFreePool(Record->Description);
    DxeFreePool(Record->FilePath);
    DxeFreePool(Record->OptionalData);
    DxeFreePool(Record->LegacyDevices);
  }
  DxeFreePool(Array->Records);
  DxeFreePool(Array->ByNumber);
  Array->Records = NULL;
  Array->Count = 0;
  Array->Capacity = 0;
  Array->ByNumber = NULL;
  Array->IndexedCount = 0;
}
