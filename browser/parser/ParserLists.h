// The parser's working lists and the routines that append to them, bind
// varstores to variable records, and number the forms of a formset as pages.
//
// The lists are growable pool buffers.  The control area holds control
// records at 8-byte boundaries; pages, variables and page ids keep their
// records in an area and an offset list {u32 count, u32 offsets}, the
// offsets relative to the area.  The formset table (browser/formset) turns
// them into the current tables.  Records are addressed by offset, never by a
// pointer kept across an addition: growth moves the buffers.
#pragma once

#include "EngineRecords.h"
#include "engine/vars/SetupData.h"

struct PARSER_AREA {
  UINT8 *Buffer;
  UINTN Used;
  UINTN Capacity;
};

struct PARSER_OFFSET_LIST {
  SETUP_DATA_LIST *List;  // NULL until the first record
  UINTN Capacity;         // bytes
};

// Control records (the ControlList of the tables being built).
extern PARSER_AREA ControlList;
// Page records; the offset list starts with the reserved entry 0 (the menu
// page), so the first page added is page 1.
extern PARSER_AREA PageArea;
extern PARSER_OFFSET_LIST PageOffsets;
// Variable records (128 bytes each) from index 0.
extern PARSER_AREA VariableArea;
extern PARSER_OFFSET_LIST VariableOffsets;
// Formset identities (20 bytes each) from index 0.
extern PARSER_AREA PageIdArea;
extern PARSER_OFFSET_LIST PageIdOffsets;

// The menu page being built (page 0), with its used size and capacity.
extern PAGE_INFO *MenuPageRecord;
extern UINTN MenuPageRecordUsed;
extern UINTN MenuPageRecordCapacity;
// Entries on the menu page so far.
extern UINT32 MenuEntryCount;
// The page being parsed.
extern PAGE_INFO *PageRecordBuffer;
extern UINTN PageRecordBufferUsed;
extern UINTN PageRecordBufferCapacity;
// The index of the last variable added.
extern UINT32 LastAddedVariable;

// ---- Reading the working lists ---------------------------------------------------------
inline UINT32 WorkingPageCount(VOID) { return PageOffsets.List == NULL ? 0 : PageOffsets.List->Count; }
// The page id the next form gets: the page list's count, 1 without a list.
inline UINT16 NextWorkingPageId(VOID) {
  return PageOffsets.List == NULL ? 1 : (UINT16)PageOffsets.List->Count;
}
inline UINT32 WorkingVariableCount(VOID) { return VariableOffsets.List == NULL ? 0 : VariableOffsets.List->Count; }
inline VARIABLE_INFO *WorkingVariable(UINT32 Index) {
  return Index < WorkingVariableCount() ? (VARIABLE_INFO *)(VariableArea.Buffer + VariableOffsets.List->Offset[Index])
                                        : NULL;
}
inline UINT32 WorkingPageIdCount(VOID) { return PageIdOffsets.List == NULL ? 0 : PageIdOffsets.List->Count; }
inline PAGE_ID_INFO *WorkingPageIdInfo(UINT32 Index) {
  return Index < WorkingPageIdCount() ? (PAGE_ID_INFO *)(PageIdArea.Buffer + PageIdOffsets.List->Offset[Index])
                                      : NULL;
}
// Page Index of the working list (0 is the menu page record).
PAGE_INFO *WorkingPage(UINT32 Index);
inline CONTROL_INFO *WorkingControl(UINT32 Offset) { return (CONTROL_INFO *)(ControlList.Buffer + Offset); }

// Frees every working list and the parser's per-formset state.
VOID FreeWorkingLists(VOID);

// ---- Appending ---------------------------------------------------------------------------------
UINT32 AddControlRecord(const CONTROL_INFO *Record, UINTN Length, EFI_STATUS *Status);
EFI_STATUS AddPageRecord(const PAGE_INFO *Record, UINTN Length);
EFI_STATUS AddVariableRecord(const VARIABLE_INFO *Record);
EFI_STATUS AddPageIdRecord(const PAGE_ID_INFO *Record);
EFI_STATUS AppendToRecordBuffer(PAGE_INFO **Buffer, UINTN *Capacity, UINTN *Used, const VOID *Bytes, UINTN Length);
EFI_STATUS ShowParseLimitMessage(const CHAR16 *Text);
// Appends a 64-byte entry record to the menu page after an offset 0 (two
// before the eighth entry) and counts it.
EFI_STATUS AddMenuPageEntry(const CONTROL_INFO *Entry);

// ---- Varstores -----------------------------------------------------------------------------------
EFI_STATUS AddVarstore(const UINT8 *Opcode, EFI_HII_HANDLE HiiHandle);
UINT32 FindVariableForQuestion(UINT16 VarStoreId, EFI_HII_HANDLE HiiHandle, const UINT8 *Question);
BOOLEAN FindSetupVariable(const EFI_GUID *Guid, UINT32 *Index);
// Frees the per-formset varstore map.
VOID FreeVarstoreMap(VOID);
// While a formset is parsed, the working variables are indexed by GUID, so
// that binding a varstore does not scan the list.  Arm builds the index over
// the list as it stands and keeps it up to date through AddVariableRecord;
// the list must change by nothing else until Disarm.
VOID ArmVariableIndex(VOID);
VOID DisarmVariableIndex(VOID);

// ---- Forms and pages --------------------------------------------------------------------------------
// Numbers the forms of the FORM_SET at Opcode (whose scope ends before End)
// from FirstPageId, with parents from the REFs.
EFI_STATUS BuildFormPageMap(const UINT8 *FormSet, const UINT8 *End, UINT16 FirstPageId);
UINT16 FindPageOfForm(UINT16 FormId);
// The parent page of the map entry whose page id is PageId (0 when none).
UINT16 FindParentOfPage(UINT16 PageId);
// A form of a formset added again took over kept slot Slot instead of its
// provisional page id: the form's entry gets the slot, parents on the
// provisional id follow it, and every page id above it goes down by 1.
VOID RetireProvisionalPageId(UINT16 FormId, UINT16 Provisional, UINT16 Slot);
VOID FreeFormPageMap(VOID);
UINT16 FindOrAddPageIdInfo(const EFI_GUID *Guid, UINT16 Class, UINT16 SubClass, EFI_STATUS *Status);

// The texts of the table limits.
#define PARSE_LIMIT_TITLE u" Unrecoverable Error"
#define PARSE_LIMIT_VARIABLES u"Reached WIQ Maximum supported variables"
#define PARSE_LIMIT_CONTROLS u"Reached WIQ Maximum supported Controls"
#define PARSE_LIMIT_SECONDS 20
#define PARSE_VARIABLE_LIMIT 299
#define PARSE_CONTROL_LIMIT 0xFFFD
