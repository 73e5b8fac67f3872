// The parser's working lists, varstore binding and the form-to-page map.
#include "browser/parser/ParserLists.h"

#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/formset/Formset.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/helpers/HashIndex.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextOut.h"
#include "uefi/HiiIfr.h"

PARSER_AREA ControlList;
PARSER_AREA PageArea;
PARSER_OFFSET_LIST PageOffsets;
PARSER_AREA VariableArea;
PARSER_OFFSET_LIST VariableOffsets;
PARSER_AREA PageIdArea;
PARSER_OFFSET_LIST PageIdOffsets;
PAGE_INFO *MenuPageRecord;
UINTN MenuPageRecordUsed;
UINTN MenuPageRecordCapacity;
UINT32 MenuEntryCount;
PAGE_INFO *PageRecordBuffer;
UINTN PageRecordBufferUsed;
UINTN PageRecordBufferCapacity;
UINT32 LastAddedVariable;

#define CONTROL_AREA_GROWTH 4096
#define PAGE_AREA_GROWTH 4096
#define RECORD_AREA_GROWTH 256
#define PAGE_LIST_FIRST_SIZE 512
#define OFFSET_LIST_FIRST_SIZE 128
#define RECORD_BUFFER_GROWTH 128

// One varstore of the formset being parsed.
struct VARSTORE_MAP_NODE {
  UINT32 VarStoreId;
  UINT16 VariableIndex;
  EFI_HII_HANDLE HiiHandle;
};
// The varstores in the order they were met, indexed by id and handle.
static VARSTORE_MAP_NODE *VarstoreMap;
static UINT32 VarstoreMapCapacity;
static HASH_INDEX VarstoreMapIndex;

// The working variables by GUID while a formset is parsed (see
// ArmVariableIndex); without it, look-ups scan the list.
static HASH_INDEX VariableIndex;
static bool VariableIndexArmed;

// The forms of the formset being parsed: {form id, parent page, page id}.
struct FORM_PAGE_ENTRY {
  UINT16 FormId;
  UINT16 ParentPageId;
  UINT16 PageId;
};
static FORM_PAGE_ENTRY *FormPageMap;
static UINTN FormPageMapCount;
static UINTN FormPageMapCapacity;
// The map's look-up tables by form id and by page id: open addressing over a
// power of two at least twice the map's capacity, each slot a map position
// plus 1 (0: empty).  Sized once with the map, so that no look-up while a
// formset is parsed walks the map.
static UINT32 *FormSlots;
static UINT32 *PageSlots;
static UINT32 FormPageSlotMask;

static UINTN AlignUp(UINTN Value, UINTN Alignment) { return (Value + Alignment - 1) & ~(Alignment - 1); }

// A capacity that holds Needed bytes: at least double the old one, so that
// a list that grows one record at a time is copied a bounded number of
// times per byte.
static UINTN GrownCapacity(UINTN Capacity, UINTN Needed, UINTN Step) {
  UINTN Grown = Capacity * 2 > Capacity + Step ? Capacity * 2 : Capacity + Step;
  return AlignUp(Grown > Needed ? Grown : Needed, Step);
}

PAGE_INFO *WorkingPage(UINT32 Index) {
  if (Index == 0) {
    return MenuPageRecord;
  }
  return Index < WorkingPageCount() ? (PAGE_INFO *)(PageArea.Buffer + PageOffsets.List->Offset[Index]) : NULL;
}

static VOID FreeArea(PARSER_AREA *Area) {
  DxeFreePool(Area->Buffer);
  *Area = {};
}

static VOID FreeOffsets(PARSER_OFFSET_LIST *List) {
  DxeFreePool(List->List);
  *List = {};
}

VOID FreeWorkingLists(VOID) {
  FreeArea(&ControlList);
  FreeArea(&PageArea);
  FreeOffsets(&PageOffsets);
  FreeArea(&VariableArea);
  FreeOffsets(&VariableOffsets);
  FreeArea(&PageIdArea);
  FreeOffsets(&PageIdOffsets);
  DxeFreePool(MenuPageRecord);
  MenuPageRecord = NULL;
  MenuPageRecordUsed = MenuPageRecordCapacity = 0;
  DxeFreePool(PageRecordBuffer);
  PageRecordBuffer = NULL;
  PageRecordBufferUsed = PageRecordBufferCapacity = 0;
  MenuEntryCount = 0;
  LastAddedVariable = 0;
  FreeVarstoreMap();
  FreeFormPageMap();
  DisarmVariableIndex();
}

// ---- Growth ------------------------------------------------------------------------------------

// Makes Area hold at least Needed bytes, in multiples of Step.
static EFI_STATUS ReserveArea(PARSER_AREA *Area, UINTN Needed, UINTN Step) {
  if (Needed <= Area->Capacity) {
    return EFI_SUCCESS;
  }
  UINTN Capacity = GrownCapacity(Area->Capacity, Needed, Step);
  UINT8 *Grown = (UINT8 *)ReallocateZeroPool(Area->Buffer, Area->Capacity, Capacity);
  if (Grown == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Area->Buffer = Grown;
  Area->Capacity = Capacity;
  return EFI_SUCCESS;
}

// Appends an offset; a new list gets FirstSize bytes (and, for pages, the
// reserved entry 0 first).
static EFI_STATUS AppendOffset(PARSER_OFFSET_LIST *Offsets, UINTN FirstSize, bool ReserveFirst, UINT32 Offset) {
  if (Offsets->List == NULL) {
    Offsets->List = (SETUP_DATA_LIST *)DxeAllocateZeroPool(FirstSize);
    if (Offsets->List == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Offsets->Capacity = FirstSize;
    Offsets->List->Count = ReserveFirst ? 1 : 0;
  }
  UINTN Needed = sizeof(UINT32) * (2 + (UINTN)Offsets->List->Count);
  if (Needed > Offsets->Capacity) {
    UINTN Capacity = GrownCapacity(Offsets->Capacity, Needed, sizeof(UINT32));
    SETUP_DATA_LIST *Grown = (SETUP_DATA_LIST *)ReallocateZeroPool(Offsets->List, Offsets->Capacity, Capacity);
    if (Grown == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Offsets->List = Grown;
    Offsets->Capacity = Capacity;
  }
  Offsets->List->Offset[Offsets->List->Count++] = Offset;
  return EFI_SUCCESS;
}

// ---- The variable index -------------------------------------------------------------------

static UINT32 GuidHash(const EFI_GUID *Guid) { return HashBytes(HASH_SEED, Guid, sizeof(EFI_GUID)); }

VOID DisarmVariableIndex(VOID) {
  HashIndexFree(&VariableIndex);
  VariableIndexArmed = false;
}

// Files a variable just appended; an index that cannot grow is dropped.
static VOID IndexVariable(UINT32 Index) {
  if (VariableIndexArmed && (VariableIndex.Count != Index ||
                             EFI_ERROR(HashIndexAdd(&VariableIndex, GuidHash(&WorkingVariable(Index)->Guid))))) {
    DisarmVariableIndex();
  }
}

VOID ArmVariableIndex(VOID) {
  DisarmVariableIndex();
  VariableIndexArmed = true;
  for (UINT32 Index = 0; Index < WorkingVariableCount() && VariableIndexArmed; Index++) {
    IndexVariable(Index);
  }
}

// Visits the working variables of Guid in list order until Visit answers
// true; answers that index, or HASH_INDEX_NONE.
template <typename VISIT>
static UINT32 FindVariableOfGuid(const EFI_GUID *Guid, VISIT Visit) {
  UINT32 Count = WorkingVariableCount();
  if (VariableIndexArmed && VariableIndex.Count == Count) {
    for (UINT32 Index = HashIndexFirst(&VariableIndex, GuidHash(Guid)); Index != HASH_INDEX_NONE;
         Index = HashIndexNext(&VariableIndex, Index)) {
      VARIABLE_INFO *Variable = WorkingVariable(Index);
      if (CompareGuid(&Variable->Guid, Guid) && Visit(Index, Variable)) {
        return Index;
      }
    }
    return HASH_INDEX_NONE;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    VARIABLE_INFO *Variable = WorkingVariable(Index);
    if (CompareGuid(&Variable->Guid, Guid) && Visit(Index, Variable)) {
      return Index;
    }
  }
  return HASH_INDEX_NONE;
}

// ---- Records -----------------------------------------------------------------------------------------

/**
  Puts a control record into the control area.  While a formset is added
  again at run time, the first freed record of exactly this size after the
  first record is overwritten in place; otherwise the record goes to the
  next 8-byte boundary.

  @return the record's offset in the control area; *Status receives
          EFI_SUCCESS or EFI_OUT_OF_RESOURCES.
**/
UINT32 AddControlRecord(const CONTROL_INFO *Record, UINTN Length, EFI_STATUS *Status) {
  *Status = EFI_SUCCESS;
  if (RunTimeAddPending && ControlList.Used != 0) {
    UINTN Offset = AlignUp(ControlInfoSize(WorkingControl(0)), CONTROL_RECORD_ALIGNMENT);
    while (Offset + CONTROL_INFO_HEAD_SIZE <= ControlList.Used) {
      CONTROL_INFO *Old = WorkingControl((UINT32)Offset);
      UINTN Size = ControlInfoSize(Old);
      if (Old->HiiHandle == NULL && Size == Length) {
        CopyMem(Old, Record, Length);
        return (UINT32)Offset;
      }
      Offset = AlignUp(Offset + Size, CONTROL_RECORD_ALIGNMENT);
    }
  }
  UINTN Offset = AlignUp(ControlList.Used, CONTROL_RECORD_ALIGNMENT);
  UINTN Step = Length > CONTROL_AREA_GROWTH ? AlignUp(Length, CONTROL_AREA_GROWTH) : CONTROL_AREA_GROWTH;
  *Status = ReserveArea(&ControlList, Offset + Length, Step);
  if (EFI_ERROR(*Status)) {
    return 0;
  }
  CopyMem(ControlList.Buffer + Offset, Record, Length);
  ControlList.Used = Offset + Length;
  return (UINT32)Offset;
}

/**
  Adds a page record to the page area and its offset to the page list.
  While a formset is added again at run time, a page that takes over a kept
  slot is not appended.

  @return EFI_SUCCESS or EFI_OUT_OF_RESOURCES (the lists keep what they held).
**/
EFI_STATUS AddPageRecord(const PAGE_INFO *Record, UINTN Length) {
  if (RunTimeAddPending && ReusePageSlot(Record, Length)) {
    return EFI_SUCCESS;
  }
  UINTN Step = Length > PAGE_AREA_GROWTH ? (Length & ~(UINTN)(PAGE_AREA_GROWTH - 1)) + PAGE_AREA_GROWTH
                                         : PAGE_AREA_GROWTH;
  EFI_STATUS Status = ReserveArea(&PageArea, PageArea.Used + Length, Step);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = AppendOffset(&PageOffsets, PAGE_LIST_FIRST_SIZE, true, (UINT32)PageArea.Used);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CopyMem(PageArea.Buffer + PageArea.Used, Record, Length);
  PageArea.Used += Length;
  return EFI_SUCCESS;
}

/**
  Adds a variable record.  Beyond 299 variables every addition shows the
  table-limit message; the variable is kept.

  @return EFI_SUCCESS or EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AddVariableRecord(const VARIABLE_INFO *Record) {
  EFI_STATUS Status = ReserveArea(&VariableArea, VariableArea.Used + sizeof(VARIABLE_INFO), RECORD_AREA_GROWTH);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = AppendOffset(&VariableOffsets, OFFSET_LIST_FIRST_SIZE, false, (UINT32)VariableArea.Used);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CopyMem(VariableArea.Buffer + VariableArea.Used, Record, sizeof(VARIABLE_INFO));
  VariableArea.Used += sizeof(VARIABLE_INFO);
  LastAddedVariable = VariableOffsets.List->Count - 1;
  IndexVariable(LastAddedVariable);
  if (VariableOffsets.List->Count > PARSE_VARIABLE_LIMIT) {
    ShowParseLimitMessage(PARSE_LIMIT_VARIABLES);
  }
  return EFI_SUCCESS;
}

EFI_STATUS AddPageIdRecord(const PAGE_ID_INFO *Record) {
  EFI_STATUS Status = ReserveArea(&PageIdArea, PageIdArea.Used + sizeof(PAGE_ID_INFO), RECORD_AREA_GROWTH);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = AppendOffset(&PageIdOffsets, OFFSET_LIST_FIRST_SIZE, false, (UINT32)PageIdArea.Used);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CopyMem(PageIdArea.Buffer + PageIdArea.Used, Record, sizeof(PAGE_ID_INFO));
  PageIdArea.Used += sizeof(PAGE_ID_INFO);
  return EFI_SUCCESS;
}

/**
  Appends to a page record being built.  The first call copies the page head
  into a buffer of exactly Length bytes; when the head has no controls yet,
  the used size becomes 32, so that the first control offset takes the slot
  of the head.  Later calls append (the buffer at least doubles when it grows) and
  count one more control.

  @return EFI_SUCCESS or EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AppendToRecordBuffer(PAGE_INFO **Buffer, UINTN *Capacity, UINTN *Used, const VOID *Bytes, UINTN Length) {
  if (*Buffer == NULL) {
    *Buffer = (PAGE_INFO *)DxeAllocatePool(Length);
    if (*Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    CopyMem(*Buffer, Bytes, Length);
    *Capacity = Length;
    *Used = ((*Buffer)->ControlCount == 0) ? PAGE_INFO_HEAD_SIZE : Length;
    return EFI_SUCCESS;
  }
  if (*Used + Length > *Capacity) {
    UINTN Grown = GrownCapacity(*Capacity, *Used + Length, RECORD_BUFFER_GROWTH);
    PAGE_INFO *Larger = (PAGE_INFO *)ReallocateZeroPool(*Buffer, *Capacity, Grown);
    if (Larger == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    *Buffer = Larger;
    *Capacity = Grown;
  }
  CopyMem((UINT8 *)*Buffer + *Used, Bytes, Length);
  *Used += Length;
  (*Buffer)->ControlCount++;
  return EFI_SUCCESS;
}

/**
  Appends an entry to the menu page: an offset 0 (two before the eighth
  entry), then the entry's own record.  The menu page record is made when
  there is none.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AddMenuPageEntry(const CONTROL_INFO *Entry) {
  EFI_STATUS Status = EFI_SUCCESS;
  if (MenuPageRecord == NULL) {
    PAGE_INFO Menu = {};
    Status = AppendToRecordBuffer(&MenuPageRecord, &MenuPageRecordCapacity, &MenuPageRecordUsed, &Menu,
                                  PAGE_INFO_MIN_SIZE);
  }
  UINT32 Zero = 0;
  for (UINTN Index = 0; Index < (MenuEntryCount == 7 ? 2u : 1u) && !EFI_ERROR(Status); Index++) {
    Status = AppendToRecordBuffer(&MenuPageRecord, &MenuPageRecordCapacity, &MenuPageRecordUsed, &Zero, sizeof(Zero));
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT32 Offset = AddControlRecord(Entry, sizeof(*Entry), &Status);
  if (!EFI_ERROR(Status)) {
    Status = AppendToRecordBuffer(&MenuPageRecord, &MenuPageRecordCapacity, &MenuPageRecordUsed, &Offset,
                                  sizeof(Offset));
  }
  if (!EFI_ERROR(Status)) {
    MenuEntryCount++;
  }
  return Status;
}

/**
  Tells the user that a table limit was reached: the timed information box
  (" Unrecoverable Error", 20 seconds), or the console when the box fails.
  Parsing goes on either way.
**/
EFI_STATUS ShowParseLimitMessage(const CHAR16 *Text) {
  EFI_EVENT Event = NULL;
  EFI_STATUS Status = EFI_UNSUPPORTED;
  if (gPostMessageProtocol.InfoBox != NULL) {
    Status = gPostMessageProtocol.InfoBox(PARSE_LIMIT_TITLE, Text, PARSE_LIMIT_SECONDS, &Event);
  }
  if (EFI_ERROR(Status) && gST != NULL && gST->ConOut != NULL) {
    Status = gST->ConOut->OutputString(gST->ConOut, Text);
  }
  return Status;
}

// ---- Varstores --------------------------------------------------------------------------------------

// An ASCII name of an opcode, widened, at most 39 characters and never past
// the opcode's end.
static VOID CopyAsciiName(CHAR16 *Name, const UINT8 *Ascii, UINTN Available) {
  UINTN Index = 0;
  for (; Index < Available && Index < VARIABLE_NAME_CHARS - 1 && Ascii[Index] != 0; Index++) {
    Name[Index] = Ascii[Index];
  }
  Name[Index] = 0;
}

static VOID CopyName(CHAR16 *Name, const CHAR16 *Text) {
  UINTN Index = 0;
  for (; Index < VARIABLE_NAME_CHARS - 1 && Text[Index] != 0; Index++) {
    Name[Index] = Text[Index];
  }
  for (; Index < VARIABLE_NAME_CHARS; Index++) {
    Name[Index] = 0;
  }
}

static UINT32 VarstoreHash(UINT32 VarStoreId, EFI_HII_HANDLE HiiHandle) {
  return HashBytes(HashBytes(HASH_SEED, &VarStoreId, sizeof(VarStoreId)), &HiiHandle, sizeof(HiiHandle));
}

/**
  Binds a VARSTORE, VARSTORE_NAME_VALUE or VARSTORE_EFI to a variable
  record: an existing record of that GUID (and name) when there is one that
  the formset may take, else a new one; then records the varstore id of the
  formset in the varstore map.  A name/value varstore binds only to a
  name/value record of the same formset, so that it never takes over a
  buffer or EFI variable that shares its GUID.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for an opcode too short for its
          fields (nothing bound); EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AddVarstore(const UINT8 *Opcode, EFI_HII_HANDLE HiiHandle) {
  UINT8 Length = IfrLength(Opcode);
  VARIABLE_INFO Store = {};
  switch (Opcode[0]) {
    case EFI_IFR_VARSTORE_OP:
      if (Length < 22) {
        return EFI_INVALID_PARAMETER;
      }
      CopyMem(&Store.Guid, Opcode + 2, sizeof(EFI_GUID));
      Store.VarStoreId = IfrRead16(Opcode + 18);
      Store.Size = IfrRead16(Opcode + 20);
      CopyAsciiName(Store.Name, Opcode + 22, Length - 22);
      break;
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      if (Length < 20) {
        return EFI_INVALID_PARAMETER;
      }
      Store.VarStoreId = IfrRead16(Opcode + 2);
      CopyMem(&Store.Guid, Opcode + 4, sizeof(EFI_GUID));
      Store.Flags = VARIABLE_FLAG_NAME_VALUE;
      break;
    case EFI_IFR_VARSTORE_EFI_OP:
      if (Length < 24) {
        return EFI_INVALID_PARAMETER;
      }
      Store.VarStoreId = IfrRead16(Opcode + 2);
      CopyMem(&Store.Guid, Opcode + 4, sizeof(EFI_GUID));
      Store.Attributes = IfrRead32(Opcode + 20);
      Store.Flags = VARIABLE_FLAG_EFI;
      if (Length >= 26) {
        Store.Size = IfrRead16(Opcode + 24);
      }
      if (Length > 26) {
        CopyAsciiName(Store.Name, Opcode + 26, Length - 26);
      }
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }

  bool NameValue = Opcode[0] == EFI_IFR_VARSTORE_NAME_VALUE_OP;
  UINT32 Index = FindVariableOfGuid(&Store.Guid, [&](UINT32 Candidate, VARIABLE_INFO *Variable) {
    if (NameValue) {
      return (Variable->Flags & VARIABLE_FLAG_NAME_VALUE) != 0 && Variable->HiiHandle == HiiHandle;
    }
    if (StrCmp(Variable->Name, Store.Name) != 0) {
      return false;
    }
    return Variable->HiiHandle == HiiHandle || Candidate == 0 || IsSpecialVariable(Candidate, Variable) ||
           (Variable->HiiHandle == NULL && Variable->Size == Store.Size);
  });
  VARIABLE_INFO *Match = Index != HASH_INDEX_NONE ? WorkingVariable(Index) : NULL;

  if (Match != NULL) {
    Match->HiiHandle = HiiHandle;
    Match->Flags = Store.Flags;
    Match->VarStoreId = Store.VarStoreId;
    if (NameValue) {
      ZeroMem(Match->Name, sizeof(Match->Name));
    } else {
      Match->Size = Store.Size;
    }
  } else {
    Store.HiiHandle = HiiHandle;
    EFI_STATUS Status = AddVariableRecord(&Store);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    Index = LastAddedVariable;
  }

  // Appended, so that the first node of an id wins.
  UINT32 Count = VarstoreMapIndex.Count;
  if (Count == VarstoreMapCapacity) {
    UINT32 Capacity = Count == 0 ? 16 : Count * 2;
    VARSTORE_MAP_NODE *Grown = (VARSTORE_MAP_NODE *)ReallocateZeroPool(
        VarstoreMap, Count * sizeof(VARSTORE_MAP_NODE), Capacity * sizeof(VARSTORE_MAP_NODE));
    if (Grown == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    VarstoreMap = Grown;
    VarstoreMapCapacity = Capacity;
  }
  if (EFI_ERROR(HashIndexAdd(&VarstoreMapIndex, VarstoreHash(Store.VarStoreId, HiiHandle)))) {
    return EFI_OUT_OF_RESOURCES;
  }
  VarstoreMap[Count] = {Store.VarStoreId, (UINT16)Index, HiiHandle};
  return EFI_SUCCESS;
}

VOID FreeVarstoreMap(VOID) {
  DxeFreePool(VarstoreMap);
  VarstoreMap = NULL;
  VarstoreMapCapacity = 0;
  HashIndexFree(&VarstoreMapIndex);
}

/**
  The variable of a question: the varstore map's node for its varstore id
  and formset.  A question on a name/value varstore names its value by its
  VarStoreInfo token: the record still without a name takes that name; a
  record of the same formset with that name already is reused; otherwise a
  copy of the record with the new name is added.

  @return the variable index; 0 when the varstore is unknown.
**/
UINT32 FindVariableForQuestion(UINT16 VarStoreId, EFI_HII_HANDLE HiiHandle, const UINT8 *Question) {
  const VARSTORE_MAP_NODE *Node = NULL;
  for (UINT32 Entry = HashIndexFirst(&VarstoreMapIndex, VarstoreHash(VarStoreId, HiiHandle));
       Entry != HASH_INDEX_NONE && Node == NULL; Entry = HashIndexNext(&VarstoreMapIndex, Entry)) {
    if (VarstoreMap[Entry].VarStoreId == VarStoreId && VarstoreMap[Entry].HiiHandle == HiiHandle) {
      Node = &VarstoreMap[Entry];
    }
  }
  if (Node == NULL) {
    return 0;
  }
  UINT32 Index = Node->VariableIndex;
  VARIABLE_INFO *Variable = WorkingVariable(Index);
  if (Variable == NULL || (Variable->Flags & VARIABLE_FLAG_NAME_VALUE) == 0 ||
      IfrLength(Question) < IFR_QUESTION_HEADER_END) {
    return Index;
  }
  EFI_STRING_ID Token = IfrRead16(Question + IFR_QUESTION_VARSTORE_INFO);
  if (Token == 0xFFFF) {
    return Index;
  }
  CHAR16 *Name = GetHiiString(Variable->HiiHandle, Token, NULL);
  if (Name == NULL) {
    return Index;
  }
  UINT16 Width = (UINT16)IfrGetStorageWidth(Question);
  if (Variable->Name[0] == 0) {
    CopyName(Variable->Name, Name);
    Variable->Size = Width;
    DxeFreePool(Name);
    return Index;
  }
  VARIABLE_INFO Copy = *Variable;
  CopyName(Copy.Name, Name);
  DxeFreePool(Name);
  UINT32 Other = FindVariableOfGuid(&Copy.Guid, [&](UINT32, VARIABLE_INFO *Named) {
    return (Named->Flags & VARIABLE_FLAG_NAME_VALUE) != 0 && Named->HiiHandle == HiiHandle &&
           StrCmp(Named->Name, Copy.Name) == 0;
  });
  if (Other != HASH_INDEX_NONE) {
    return Other;
  }
  Copy.Size = Width;
  Copy.NameToken = Token;
  if (EFI_ERROR(AddVariableRecord(&Copy))) {
    return Index;
  }
  return LastAddedVariable;
}

BOOLEAN FindSetupVariable(const EFI_GUID *Guid, UINT32 *Index) {
  UINT32 Found = FindVariableOfGuid(Guid, [](UINT32, VARIABLE_INFO *Variable) {
    return StrCmp(Variable->Name, u"Setup") == 0 || StrCmp(Variable->Name, u"setup") == 0;
  });
  if (Found == HASH_INDEX_NONE) {
    return FALSE;
  }
  *Index = Found;
  return TRUE;
}

// ---- Forms and pages -----------------------------------------------------------------------------------

VOID FreeFormPageMap(VOID) {
  DxeFreePool(FormPageMap);
  DxeFreePool(FormSlots);  // PageSlots lies in the same block
  FormPageMap = NULL;
  FormSlots = PageSlots = NULL;
  FormPageMapCount = FormPageMapCapacity = 0;
  FormPageSlotMask = 0;
}

// The map of Capacity entries with its empty look-up tables.
static EFI_STATUS AllocateFormPageMap(UINTN Capacity) {
  UINTN Slots = 16;
  while (Slots < 2 * Capacity) {
    Slots *= 2;
  }
  FormPageMap = (FORM_PAGE_ENTRY *)DxeAllocateZeroPool(Capacity * sizeof(FORM_PAGE_ENTRY));
  FormSlots = (UINT32 *)DxeAllocateZeroPool(2 * Slots * sizeof(UINT32));
  if (FormPageMap == NULL || FormSlots == NULL) {
    FreeFormPageMap();
    return EFI_OUT_OF_RESOURCES;
  }
  PageSlots = FormSlots + Slots;
  FormPageMapCapacity = Capacity;
  FormPageSlotMask = (UINT32)(Slots - 1);
  return EFI_SUCCESS;
}

// Where the probe for Key starts (the ids of a formset are often a run, and
// a hostile one may space them by the table's size: both spread).
static UINT32 FirstSlot(UINT16 Key) {
  UINT32 Hash = (UINT32)Key * 0x9E3779B1U;
  return (Hash ^ (Hash >> 15)) & FormPageSlotMask;
}

// The first entry in map order whose id (form or page) is Key.
template <typename KEY_OF>
static FORM_PAGE_ENTRY *FindInSlots(const UINT32 *Slots, UINT16 Key, KEY_OF KeyOf) {
  if (Slots == NULL) {
    return NULL;
  }
  for (UINT32 Slot = FirstSlot(Key); Slots[Slot] != 0; Slot = (Slot + 1) & FormPageSlotMask) {
    FORM_PAGE_ENTRY *Entry = &FormPageMap[Slots[Slot] - 1];
    if (KeyOf(Entry) == Key) {
      return Entry;
    }
  }
  return NULL;
}

// Enters map position Position under Key unless an earlier entry holds it.
template <typename KEY_OF>
static VOID EnterInSlots(UINT32 *Slots, UINT16 Key, UINTN Position, KEY_OF KeyOf) {
  UINT32 Slot = FirstSlot(Key);
  for (; Slots[Slot] != 0; Slot = (Slot + 1) & FormPageSlotMask) {
    if (KeyOf(&FormPageMap[Slots[Slot] - 1]) == Key) {
      return;
    }
  }
  Slots[Slot] = (UINT32)(Position + 1);
}

static UINT16 FormIdOf(const FORM_PAGE_ENTRY *Entry) { return Entry->FormId; }
static UINT16 PageIdOf(const FORM_PAGE_ENTRY *Entry) { return Entry->PageId; }

static FORM_PAGE_ENTRY *FindFormEntry(UINT16 FormId) { return FindInSlots(FormSlots, FormId, FormIdOf); }

static FORM_PAGE_ENTRY *FindPageEntry(UINT16 PageId) { return FindInSlots(PageSlots, PageId, PageIdOf); }

// (Re)builds the page-id table once the page ids are final or have moved.
// Only forms seen have a page id; 0 is never looked up.
static VOID IndexPageIds(VOID) {
  ZeroMem(PageSlots, ((UINTN)FormPageSlotMask + 1) * sizeof(UINT32));
  for (UINTN Position = 0; Position < FormPageMapCount; Position++) {
    if (FormPageMap[Position].PageId != 0) {
      EnterInSlots(PageSlots, FormPageMap[Position].PageId, Position, PageIdOf);
    }
  }
}

// Adds the entry of a form id not yet in the map.  The sizing pass counted
// every opcode that can add one, so the map never fills.
static EFI_STATUS AddFormEntry(UINT16 FormId, UINT16 Parent, UINT16 PageId) {
  if (FormPageMapCount == FormPageMapCapacity) {
    return EFI_OUT_OF_RESOURCES;
  }
  FormPageMap[FormPageMapCount] = {FormId, Parent, PageId};
  EnterInSlots(FormSlots, FormId, FormPageMapCount, FormIdOf);
  FormPageMapCount++;
  return EFI_SUCCESS;
}

static bool IsFormOpcode(UINT8 Opcode) { return Opcode == EFI_IFR_FORM_OP || Opcode == EFI_IFR_FORM_MAP_OP; }

// The FormId a REF names, or FALSE for a REF too short to carry one.
static bool RefFormId(const UINT8 *Opcode, UINT16 *FormId) {
  if (IfrLength(Opcode) < 15) {
    return false;
  }
  *FormId = IfrRead16(Opcode + 13);
  return true;
}

/**
  Numbers the forms of a formset.  Each FORM or FORM_MAP gets the next page
  id from FirstPageId on; a REF makes the form it names a child of the page
  that holds it (a later REF overrides).  A chain of parents that loops
  without reaching the first form is cut there: the form's parent becomes
  the first form.  The walk stays inside the FORM_SET's scope and before End.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS BuildFormPageMap(const UINT8 *FormSet, const UINT8 *End, UINT16 FirstPageId) {
  FreeFormPageMap();
  // The walk over the FORM_SET's scope, once to size the map and once to
  // fill it.
  UINTN Distinct = 0;
  for (int Pass = 0; Pass < 2; Pass++) {
    UINT16 PageCounter = FirstPageId;
    bool HaveFirst = false;
    UINT16 FirstForm = 0;
    UINTN Depth = 0;
    const UINT8 *Opcode = FormSet;
    while (Opcode + IFR_HEADER_SIZE <= End && IfrLength(Opcode) >= IFR_HEADER_SIZE && Opcode + IfrLength(Opcode) <= End) {
      UINT16 FormId;
      if (IsFormOpcode(Opcode[0]) && IfrLength(Opcode) >= 4) {
        FormId = IfrRead16(Opcode + 2);
        if (Pass == 0) {
          Distinct++;
        } else {
          FORM_PAGE_ENTRY *Entry = FindFormEntry(FormId);
          if (Entry != NULL) {
            Entry->PageId = PageCounter;
          } else {
            UINT16 Parent = (!HaveFirst || FormId == FirstForm) ? 0 : FormPageMap[0].PageId;
            if (EFI_ERROR(AddFormEntry(FormId, Parent, PageCounter))) {
              return EFI_OUT_OF_RESOURCES;
            }
          }
          if (!HaveFirst) {
            HaveFirst = true;
            FirstForm = FormId;
          }
        }
        PageCounter++;
      } else if (Opcode[0] == EFI_IFR_REF_OP && RefFormId(Opcode, &FormId)) {
        if (Pass == 0) {
          Distinct++;
        } else {
          UINT16 Holder = (UINT16)(PageCounter - 1);
          if (FormId == 0) {
            FormId = PageCounter;
          }
          FORM_PAGE_ENTRY *Entry = FindFormEntry(FormId);
          if (Entry != NULL) {
            if (!(HaveFirst && FormId == FirstForm) && Entry->PageId != Holder) {
              Entry->ParentPageId = Holder;
            }
          } else if (EFI_ERROR(AddFormEntry(FormId, Holder, 0))) {
            return EFI_OUT_OF_RESOURCES;
          }
        }
      }
      if (Opcode[0] == EFI_IFR_END_OP) {
        if (Depth <= 1) {
          break;  // the FORM_SET's scope closes
        }
        Depth--;
      } else if (IfrHasScope(Opcode)) {
        Depth++;
      }
      Opcode += IfrLength(Opcode);
    }
    if (Pass == 0 && EFI_ERROR(AllocateFormPageMap(Distinct + 1))) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  if (FormPageMapCount == 0) {
    return EFI_SUCCESS;
  }
  IndexPageIds();

  // Cut cycles at the first form.
  UINT16 Root = FormPageMap[0].PageId;
  for (UINTN Start = 0; Start < FormPageMapCount; Start++) {
    FORM_PAGE_ENTRY *Entry = &FormPageMap[Start];
    if (Entry->ParentPageId == 0) {
      continue;
    }
    // Every page reached from here; the chain is at most one page per entry.
    UINT16 Visited[64];
    UINTN VisitedCount = 0;
    Visited[VisitedCount++] = Entry->PageId;
    UINT16 Current = Entry->ParentPageId;
    for (UINTN Step = 0; Step <= FormPageMapCount && Current != 0 && Current != Root; Step++) {
      bool Seen = false;
      for (UINTN Index = 0; Index < VisitedCount && !Seen; Index++) {
        Seen = Visited[Index] == Current;
      }
      const FORM_PAGE_ENTRY *Next = FindPageEntry(Current);
      if (Seen || Next == NULL || VisitedCount == ARRAY_SIZE(Visited)) {
        if (Seen || VisitedCount == ARRAY_SIZE(Visited)) {
          Entry->ParentPageId = Root;
        }
        break;
      }
      Visited[VisitedCount++] = Current;
      Current = Next->ParentPageId;
    }
  }
  return EFI_SUCCESS;
}

UINT16 FindPageOfForm(UINT16 FormId) {
  const FORM_PAGE_ENTRY *Entry = FindFormEntry(FormId);
  return Entry == NULL ? 0 : Entry->PageId;
}

VOID RetireProvisionalPageId(UINT16 FormId, UINT16 Provisional, UINT16 Slot) {
  for (UINTN Index = 0; Index < FormPageMapCount; Index++) {
    FORM_PAGE_ENTRY *Entry = &FormPageMap[Index];
    if (Entry->FormId == FormId) {
      Entry->PageId = Slot;
    } else if (Entry->PageId > Provisional) {
      Entry->PageId--;
    }
    if (Entry->ParentPageId == Provisional) {
      Entry->ParentPageId = Slot;
    } else if (Entry->ParentPageId > Provisional) {
      Entry->ParentPageId--;
    }
  }
  if (PageSlots != NULL) {
    IndexPageIds();
  }
}

UINT16 FindParentOfPage(UINT16 PageId) {
  if (PageId == 0) {
    return 0;
  }
  const FORM_PAGE_ENTRY *Entry = FindPageEntry(PageId);
  return Entry == NULL ? 0 : Entry->ParentPageId;
}

/**
  The index of the formset identity {GUID, class, subclass}, added when it
  is new.

  @return the index; *Status receives EFI_SUCCESS or EFI_OUT_OF_RESOURCES.
**/
UINT16 FindOrAddPageIdInfo(const EFI_GUID *Guid, UINT16 Class, UINT16 SubClass, EFI_STATUS *Status) {
  *Status = EFI_SUCCESS;
  for (UINT32 Index = 0; Index < WorkingPageIdCount(); Index++) {
    const PAGE_ID_INFO *Info = WorkingPageIdInfo(Index);
    if (CompareGuid(&Info->FormsetGuid, Guid) && Info->Class == Class && Info->SubClass == SubClass) {
      return (UINT16)Index;
    }
  }
  PAGE_ID_INFO Info = {*Guid, Class, SubClass};
  UINT16 Index = (UINT16)WorkingPageIdCount();
  *Status = AddPageIdRecord(&Info);
  return Index;
}
