// Reads and writes of the variable cache by variable index, offset and
// width: the store behind each variable, the raw cache access, and the
// conversions of the language and order variables.
#include "EngineRecords.h"
#include "browser/access/ConfigAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"

UINT8 VariableChangedFlag;

// The attributes a variable is read and written with: 0 stands for NV, BS
// and RT, and is written back into the record.
static UINT32 VariableAttributes(VARIABLE_INFO *Variable) {
  if (Variable->Attributes == 0) {
    Variable->Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
  }
  return Variable->Attributes;
}

/**
  Reads a variable as it is stored now.  A cache-only variable answers a
  copy of its current cache entry; an engine-kept variable is read with
  GetVariable; a driver's varstore is read through its configuration string
  with the record's size.

  @param Index  the variable index.
  @param Size   receives the size; 0 when nothing was read.
  @return a new pool buffer the caller frees, or NULL.
**/
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size) {
  *Size = 0;
  VARIABLE_INFO *Variable = TableVariable(Index);
  if (Variable == NULL) {
    return NULL;
  }
  if ((Variable->Flags & VARIABLE_FLAG_CACHE_ONLY) != 0) {
    if (gVariableCache == NULL || Index >= gVariableCacheCount || gVariableCache[Index].Buffer == NULL ||
        gVariableCache[Index].Size == 0) {
      return NULL;
    }
    UINT8 *Copy = (UINT8 *)DxeAllocatePool(gVariableCache[Index].Size);
    if (Copy != NULL) {
      CopyMem(Copy, gVariableCache[Index].Buffer, gVariableCache[Index].Size);
      *Size = gVariableCache[Index].Size;
    }
    return Copy;
  }
  if (IsSpecialVariable(Index, Variable)) {
    VariableAttributes(Variable);
    VOID *Buffer = NULL;
    UINTN BufferSize = 0;
    UINT32 Attributes;
    if (Variable->Name[0] == 0 ||
        EFI_ERROR(DxeGetVariable(Variable->Name, &Variable->Guid, &Attributes, &BufferSize, &Buffer))) {
      DxeFreePool(Buffer);
      return NULL;
    }
    *Size = BufferSize;
    return Buffer;
  }
  UINT8 *Data = NULL;
  if (Variable->Size == 0 || EFI_ERROR(ReadVarstoreByConfig(Variable, &Data, 0, Variable->Size))) {
    DxeFreePool(Data);
    return NULL;
  }
  *Size = Variable->Size;
  return Data;
}

/**
  Writes a variable to its store: an engine-kept variable with SetVariable
  under its name, GUID and attributes, a driver's varstore through its
  configuration string.  A variable flagged never-written is not written
  (and reports success).  On success the cache entry is reloaded from the
  store, so a never-written variable loses an edit it held.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for NULL data or an index
          outside the list; the failing store's status.
**/
EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  EFI_STATUS Status = StoreVariableByIndex(Index, Data, Size);
  if (!EFI_ERROR(Status)) {
    ReloadCachedVariable(Index);
  }
  return Status;
}

EFI_STATUS StoreVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  VARIABLE_INFO *Variable = TableVariable(Index);
  if (Data == NULL || Variable == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Variable->Flags & VARIABLE_FLAG_NEVER_WRITTEN) != 0) {
    return EFI_SUCCESS;
  }
  if (IsSpecialVariable(Index, Variable)) {
    return gRT->SetVariable(Variable->Name, &Variable->Guid, VariableAttributes(Variable), (UINTN)Size, (VOID *)Data);
  }
  return WriteVarstoreByConfig(Variable, (const UINT8 *)Data, (UINTN)Size);
}

EFI_STATUS GrowCacheEntry(VARIABLE_CACHE_ENTRY *Entry, UINT64 Size) {
  if (Entry->Buffer != NULL && Entry->Size >= Size) {
    return EFI_SUCCESS;
  }
  UINT8 *Grown = (UINT8 *)DxeAllocateZeroPool((UINTN)Size);
  if (Grown == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Entry->Buffer != NULL) {
    CopyMem(Grown, Entry->Buffer, (UINTN)Entry->Size);
    DxeFreePool(Entry->Buffer);
  }
  Entry->Buffer = Grown;
  Entry->Size = Size;
  return EFI_SUCCESS;
}

/**
  The raw read or write of one cache entry.  A write to an entry without
  data allocates it; an entry of size 0 is first loaded from storage; a
  write past the end grows the entry; a read past the end gives zeros.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for an index outside the list
          or the cache, a NULL buffer, a zero width, a write ending beyond
          VARIABLE_CACHE_MAX_SIZE, or an entry that could not be loaded;
          EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AccessCacheValue(BOOLEAN Write, VARIABLE_CACHE_ENTRY *Cache, UINT32 Index, UINT32 Offset, UINT32 Width,
                            VOID *Buffer) {
  if (Cache == NULL || Index >= TableVariableCount() || Index >= gVariableCacheCount || Buffer == NULL ||
      Width == 0) {
    return EFI_INVALID_PARAMETER;
  }
  VARIABLE_CACHE_ENTRY *Entry = &Cache[Index];
  UINT64 End = (UINT64)Offset + Width;
  if (Write && End > VARIABLE_CACHE_MAX_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  if (Write && Entry->Buffer == NULL && EFI_ERROR(GrowCacheEntry(Entry, End))) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Entry->Size == 0) {
    UINT64 Size;
    UINT8 *Loaded = (UINT8 *)ReadVariableByIndex(Index, &Size);
    if (Loaded == NULL || Size == 0) {
      DxeFreePool(Loaded);
      return EFI_INVALID_PARAMETER;
    }
    DxeFreePool(Entry->Buffer);
    Entry->Buffer = Loaded;
    Entry->Size = Size;
  }
  if (Write) {
    if (EFI_ERROR(GrowCacheEntry(Entry, End))) {
      return EFI_OUT_OF_RESOURCES;
    }
    CopyMem(Entry->Buffer + Offset, Buffer, Width);
    return EFI_SUCCESS;
  }
  ZeroMem(Buffer, Width);
  if (Offset >= Entry->Size) {
    return EFI_SUCCESS;
  }
  UINT64 Count = (End > Entry->Size) ? Entry->Size - Offset : Width;
  CopyMem(Buffer, Entry->Buffer + Offset, (UINTN)Count);
  return EFI_SUCCESS;
}

// The row of the language table whose code equals the cached bytes, compared
// over the cached size (a row's bytes end at its terminator); the table's
// count when none does.
static UINTN FindLanguageRow(const UINT8 *Code, UINT64 Size) {
  for (UINTN Row = 0; SupportedLanguageTable != NULL && Row < SupportedLanguageCount; Row++) {
    const CHAR8 *RowCode = SupportedLanguageTable[Row].Code;
    if (RowCode == NULL || Size == 0) {
      continue;
    }
    UINT64 RowSize = AsciiStrLen(RowCode) + 1;
    UINT64 Index = 0;
    while (Index < Size && Index < RowSize && (UINT8)RowCode[Index] == Code[Index]) {
      Index++;
    }
    if (Index == Size) {
      return Row;
    }
  }
  return SupportedLanguageCount;
}

/**
  Reads Width bytes at Offset of a variable from the current cache, or from
  the standard defaults when asked or when there is no current cache.  The
  language variable (index 1) answers the row of SupportedLanguageTable that
  holds its code, as a u16 in a zeroed buffer; with no matching row the raw
  bytes stay.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER (see AccessCacheValue; also a
          width below 2 for the language variable).
**/
EFI_STATUS GetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, VOID *Buffer, BOOLEAN UseStandardDefaults) {
  VARIABLE_CACHE_ENTRY *Cache = (UseStandardDefaults || gVariableCache == NULL) ? gStdDefaultsCache : gVariableCache;
  if (Index == VARIABLE_INDEX_LANGUAGE && Width < sizeof(UINT16)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = AccessCacheValue(FALSE, Cache, Index, Offset, Width, Buffer);
  if (EFI_ERROR(Status) || Index != VARIABLE_INDEX_LANGUAGE) {
    return Status;
  }
  UINTN Row = FindLanguageRow(Cache[Index].Buffer, Cache[Index].Size);
  if (Row < SupportedLanguageCount) {
    ZeroMem(Buffer, Width);
    UINT16 Value = (UINT16)Row;
    CopyMem(Buffer, &Value, sizeof(Value));
  }
  return EFI_SUCCESS;
}

// Indexes whose writes neither run the value-changed hook nor mark the cache
// changed: the counts, the current legacy group and the engine's bookkeeping.
static BOOLEAN IsQuietVariable(UINT32 Index) {
  return Index == 4 || (Index >= 9 && Index <= 15) || (Index >= 17 && Index <= 20) || Index == 22 ||
         (Index >= 24 && Index <= 30);
}

/**
  Writes Width bytes at Offset of a variable into the current cache.  The
  language variable takes a row number, stored as the row's code with its
  NUL and written to NVRAM at once; the boot, driver and legacy orders take
  one slot's new value and are rewritten whole.  Every write of an ordinary variable runs
  HOOK_VALUE_CHANGED and sets VariableChangedFlag.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER
          for a language row beyond the table (nothing written) and the
          errors of AccessCacheValue; the language write's status.
**/
EFI_STATUS SetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Data) {
  UINT8 *Converted = NULL;
  EFI_STATUS Status = PrepareSpecialVariableValue(Index, &Offset, &Width, Data, &Converted);
  if (EFI_ERROR(Status) && Index == VARIABLE_INDEX_LANGUAGE) {
    return Status;
  }
  Status = AccessCacheValue(TRUE, gVariableCache, Index, Offset, Width, Converted != NULL ? Converted : (VOID *)Data);
  BOOLEAN Written = !EFI_ERROR(Status);
  if (Written && Index == VARIABLE_INDEX_LANGUAGE) {
    // The entry holds exactly the new code, also when the old one was longer.
    gVariableCache[Index].Size = Width;
    Status = WriteVariableByIndex(VARIABLE_INDEX_LANGUAGE, Converted, Width);
    RefreshEngineDisplayLanguage();
  }
  DxeFreePool(Converted);
  if (Written && !IsQuietVariable(Index)) {
    CallHook(HOOK_VALUE_CHANGED, EmptyHook);
    VariableChangedFlag = 1;
  }
  return Status;
}

/**
  Converts a value written to a special index: the language row into its
  code, one slot of an order list into the whole new list.

  @param Offset, Width  in: the caller's; out: where and how much to write.
  @param Buffer         out: the converted value (the caller frees it).
  @return EFI_SUCCESS with *Buffer set; EFI_UNSUPPORTED for index 0;
          EFI_INVALID_PARAMETER for an ordinary index or a refused row;
          the order edit's failure.
**/
EFI_STATUS PrepareSpecialVariableValue(UINT32 Index, UINT32 *Offset, UINT32 *Width, const VOID *Value,
                                       UINT8 **Buffer) {
  *Buffer = NULL;
  if (Index == 0) {
    return EFI_UNSUPPORTED;
  }
  if (Value == NULL || *Width == 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINT16 NewValue = 0;
  CopyMem(&NewValue, Value, *Width < sizeof(NewValue) ? *Width : sizeof(NewValue));
  switch (Index) {
    case VARIABLE_INDEX_LANGUAGE: {
      if (NewValue >= SupportedLanguageCount || SupportedLanguageTable[NewValue].Code == NULL) {
        return EFI_INVALID_PARAMETER;
      }
      const CHAR8 *Code = SupportedLanguageTable[NewValue].Code;
      UINT32 Size = (UINT32)AsciiStrLen(Code) + 1;
      *Buffer = (UINT8 *)DxeAllocatePool(Size);
      if (*Buffer == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
      CopyMem(*Buffer, Code, Size);
      *Offset = 0;
      *Width = Size;
      return EFI_SUCCESS;
    }
    case VARIABLE_INDEX_BOOT_ORDER:
      return EditBootOrderSlot(NewValue, Offset, Width, Buffer);
    case VARIABLE_INDEX_LEGACY_DEV_ORDER:
      return EditLegacyGroupOrder(NewValue, Offset, Width, Buffer);
    case VARIABLE_INDEX_DRIVER_ORDER:
      return EditDriverOrderSlot(NewValue, Offset, Width, Buffer);
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// ---- Order lists ----------------------------------------------------------------------------

static BOOLEAN IsHiddenOption(const BOOT_OPTION_ARRAY *Options, UINT16 Number) {
  for (UINT64 Index = 0; Options->Records != NULL && Index < Options->Count; Index++) {
    if (Options->Records[Index].OptionNumber == Number) {
      return (Options->Records[Index].Attributes & LOAD_OPTION_HIDDEN) != 0 ? TRUE : FALSE;
    }
  }
  return FALSE;
}

/**
  The edit of one slot of a cached order list of n = the option count
  entries (a shorter cached list reads as zeros behind its end).  Writing
  the marker disables the option there: the enabled options behind it move
  up, hidden ones stay at the end, and the marker takes the last enabled
  place.  Writing an option over a marker enables it as the last enabled
  option.  Writing another option swaps the two.

  @return EFI_SUCCESS with the new list; EFI_NOT_READY without options;
          EFI_INVALID_PARAMETER for an offset beyond the list;
          EFI_OUT_OF_RESOURCES.
**/
static EFI_STATUS EditOrderSlot(UINT32 CacheIndex, const BOOT_OPTION_ARRAY *Options, UINT16 Marker, UINT16 Value,
                                UINT32 *Offset, UINT32 *Width, UINT8 **Buffer) {
  UINT64 Count = Options->Count;
  UINT64 Position = *Offset / 2;
  if (Options->Records == NULL || Count == 0 || gVariableCache == NULL || CacheIndex >= gVariableCacheCount) {
    return EFI_NOT_READY;
  }
  if (Position >= Count) {
    return EFI_INVALID_PARAMETER;
  }
  UINT16 *List = (UINT16 *)DxeAllocateZeroPool((UINTN)Count * sizeof(UINT16));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[CacheIndex];
  if (Cached->Buffer != NULL) {
    CopyMem(List, Cached->Buffer, (UINTN)(Cached->Size < Count * 2 ? Cached->Size : Count * 2));
  }
  UINT16 Old = List[Position];
  if (Value == Old) {
    // Nothing changes.
  } else if (Value == Marker) {
    UINT64 Hidden = 0;
    for (UINT64 Index = Position; Index + 1 < Count; Index++) {
      if (IsHiddenOption(Options, List[Index + 1])) {
        Hidden++;
      } else {
        List[Index] = List[Index + 1];
      }
    }
    List[Count - 1 - Hidden] = Marker;
  } else if (Old == Marker) {
    UINT64 Found = Count;
    for (UINT64 Index = 0; Index < Count; Index++) {
      if (List[Index] == Value) {
        Found = Index;
        break;
      }
    }
    if (Found < Count) {
      // Up to the end of the enabled run: the next marker or hidden option.
      UINT64 Index = Found;
      for (; Index + 1 < Count && List[Index + 1] != Marker && !IsHiddenOption(Options, List[Index + 1]); Index++) {
        List[Index] = List[Index + 1];
      }
      List[Index] = Value;
    } else {
      for (UINT64 Index = 0; Index < Count; Index++) {
        if (List[Index] == Marker) {
          List[Index] = Value;
          break;
        }
      }
    }
  } else {
    for (UINT64 Index = 0; Index < Count; Index++) {
      if (Index != Position && List[Index] == Value) {
        List[Index] = Old;
        break;
      }
    }
    List[Position] = Value;
  }
  *Offset = 0;
  *Width = (UINT32)(Count * 2);
  *Buffer = (UINT8 *)List;
  return EFI_SUCCESS;
}

EFI_STATUS EditBootOrderSlot(UINT16 Value, UINT32 *Offset, UINT32 *Width, UINT8 **Buffer) {
  return EditOrderSlot(VARIABLE_INDEX_BOOT_ORDER, &gBootOptions, DisabledOptionMarker, Value, Offset, Width, Buffer);
}

EFI_STATUS EditDriverOrderSlot(UINT16 Value, UINT32 *Offset, UINT32 *Width, UINT8 **Buffer) {
  return EditOrderSlot(VARIABLE_INDEX_DRIVER_ORDER, &gDriverOptions, DisabledDriverMarker, Value, Offset, Width,
                       Buffer);
}
