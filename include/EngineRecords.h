// The engine's records of forms: a page per form (PAGE_INFO), a control per
// statement, question or check (CONTROL_INFO), a variable per varstore
// (VARIABLE_INFO), a formset identity (PAGE_ID_INFO) and, in memory only, a
// formset loaded from HII (FORMSET_INFO).
//
// The setup-data blob stores the first four with these exact layouts, so
// every offset is pinned.  Records sit in lists of one shape, {u32 count,
// u32 offsets}; a record's position in its list is its identity (page id,
// variable index, page-id-info index).  Controls have no list of their own:
// a page holds the offsets of its controls from the base of the control
// area, where every record starts on an 8-byte boundary.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/Hii.h"

#pragma pack(push, 1)

// ---- PAGE_INFO ----------------------------------------------------------------------
// Flags.  PAGE_FLAG_NOT_TOP_LEVEL: the page gets no tab and is not offered in
// the top-level menu (a page under a parent, a check-only formset, a page
// outside the current SendForm).
#define PAGE_FLAG_NOT_TOP_LEVEL 0x01
#define PAGE_FLAG_MODAL 0x10
#define PAGE_FLAG_EXTRA_FORMSET 0x20
#define PAGE_FLAG_STANDARD_FORM_MAP 0x40

// HII handle values with a meaning of their own.
#define PAGE_HANDLE_REMOVED ((EFI_HII_HANDLE)0)
#define PAGE_HANDLE_KEPT_SLOT ((EFI_HII_HANDLE)(UINTN)0xFFFF)

struct PAGE_INFO {
  EFI_HII_HANDLE HiiHandle;
  UINT16 PageIdIndex;
  UINT16 FormId;
  UINT16 Reserved0;
  UINT16 TitleToken;
  UINT16 PageId;
  UINT16 ParentPageId;
  UINT32 Flags;
  UINT32 Reserved1;
  UINT32 ControlCount;
  UINT32 ControlOffset[2];  // ControlCount entries; the head reserves two
};
static_assert(sizeof(PAGE_INFO) == 40, "page record layout");
static_assert(offsetof(PAGE_INFO, PageIdIndex) == 8, "page record layout");
static_assert(offsetof(PAGE_INFO, TitleToken) == 14, "page record layout");
static_assert(offsetof(PAGE_INFO, ParentPageId) == 18, "page record layout");
static_assert(offsetof(PAGE_INFO, Flags) == 20, "page record layout");
static_assert(offsetof(PAGE_INFO, ControlCount) == 28, "page record layout");
static_assert(offsetof(PAGE_INFO, ControlOffset) == 32, "page record layout");

// The control offsets of a page (ControlCount of them, from byte 32).
inline UINT32 *PageControlOffsets(PAGE_INFO *Page) { return (UINT32 *)((UINT8 *)Page + 32); }
inline const UINT32 *PageControlOffsets(const PAGE_INFO *Page) { return (const UINT32 *)((const UINT8 *)Page + 32); }

#define PAGE_INFO_HEAD_SIZE 32
#define PAGE_INFO_MIN_SIZE 40
inline UINTN PageRecordSize(UINT32 ControlCount) {
  UINTN Size = PAGE_INFO_HEAD_SIZE + 4 * (UINTN)ControlCount;
  return Size < PAGE_INFO_MIN_SIZE ? PAGE_INFO_MIN_SIZE : Size;
}

// ---- CONTROL_INFO ---------------------------------------------------------------------
// Flags.
#define CONTROL_FLAG_LIVE 0x1
#define CONTROL_FLAG_ACCESS_MASK 0x6
#define CONTROL_FLAG_ACCESS_SHIFT 1
#define CONTROL_FLAG_RESET_REQUIRED 0x8
#define CONTROL_FLAG_READ_ONLY 0x10
#define CONTROL_FLAG_INTERACTIVE 0x20
#define CONTROL_FLAG_DEFAULT_EXPRESSION 0x40
#define CONTROL_FLAG_REFRESH_MASK 0xFF00
#define CONTROL_FLAG_REFRESH_SHIFT 8
#define CONTROL_FLAG_REFRESH_ID 0x10000
#define CONTROL_FLAG_FORM_MAP_EXPRESSION 0x20000

// Control types.
#define CONTROL_TYPE_PLACEHOLDER 0
#define CONTROL_TYPE_REF 1
#define CONTROL_TYPE_LABEL 2
#define CONTROL_TYPE_TEXT 3
#define CONTROL_TYPE_DATE 4
#define CONTROL_TYPE_TIME 5
#define CONTROL_TYPE_ONE_OF 6
#define CONTROL_TYPE_SUBTITLE 8
#define CONTROL_TYPE_INCONSISTENT 9
#define CONTROL_TYPE_CHECKBOX 10
#define CONTROL_TYPE_NUMERIC 11
#define CONTROL_TYPE_PASSWORD 13
#define CONTROL_TYPE_MENU_BAR 14
#define CONTROL_TYPE_ORDERED_LIST 15
#define CONTROL_TYPE_STRING 19
#define CONTROL_TYPE_NO_SUBMIT 22
#define CONTROL_TYPE_ACTION 27
#define CONTROL_TYPE_RESET_BUTTON 28
#define CONTROL_TYPE_RULE 29
#define CONTROL_TYPE_PAGE_LINK 30
#define CONTROL_TYPE_CHECKBOX_WIDGET 31

#define CONTROL_NO_DESTINATION 0xFFFF
// A control whose handle is all ones has no formset: no callbacks run for it.
#define CONTROL_HANDLE_NONE ((EFI_HII_HANDLE)(UINTN)~(UINTN)0)

// The manufacturing default store of the engine; standard is 0.  UEFI's own
// manufacturing id (1) is accepted beside it.
#define ENGINE_DEFAULT_ID_STANDARD 0x0000
#define ENGINE_DEFAULT_ID_MANUFACTURING 0x0020

struct CONTROL_INFO {
  EFI_HII_HANDLE HiiHandle;
  UINT32 VariableIndex;
  UINT16 QuestionId;
  UINT16 DevicePathToken;
  UINT8 DefaultCount;
  UINT8 Pad0;
  UINT16 TargetQuestionId;
  UINT16 ControlType;
  UINT16 PageId;
  UINT16 DestinationPage;
  UINT16 Pad1;
  UINT32 Flags;
  UINT16 HelpToken;
  // The value of a vendor GUID opcode of extended kind 4 in the control's
  // scope (0 when none); with the ordinal and the form id it names the
  // control across boots (favourites, remembered rows).
  UINT16 ExtensionKey;
  UINT16 NestedOpcodeTally;
  // The control's running number within its form package, from 1.
  UINT16 Ordinal;
  UINT8 *QuestionOpcode;
  UINT8 *ConditionOpener;
  UINT16 DefaultWidth;
  UINT16 ValueWidth;
  UINT16 PromptToken;
  UINT16 Pad2;
  // Then: DefaultWidth bytes of manufacturing default, DefaultWidth bytes of
  // standard default, DefaultCount entries {u16 DefaultId, DefaultWidth bytes}.
};
static_assert(sizeof(CONTROL_INFO) == 64, "control record layout");
static_assert(offsetof(CONTROL_INFO, VariableIndex) == 8, "control record layout");
static_assert(offsetof(CONTROL_INFO, QuestionId) == 12, "control record layout");
static_assert(offsetof(CONTROL_INFO, DevicePathToken) == 14, "control record layout");
static_assert(offsetof(CONTROL_INFO, DefaultCount) == 16, "control record layout");
static_assert(offsetof(CONTROL_INFO, TargetQuestionId) == 18, "control record layout");
static_assert(offsetof(CONTROL_INFO, ControlType) == 20, "control record layout");
static_assert(offsetof(CONTROL_INFO, PageId) == 22, "control record layout");
static_assert(offsetof(CONTROL_INFO, DestinationPage) == 24, "control record layout");
static_assert(offsetof(CONTROL_INFO, Flags) == 28, "control record layout");
static_assert(offsetof(CONTROL_INFO, HelpToken) == 32, "control record layout");
static_assert(offsetof(CONTROL_INFO, ExtensionKey) == 34, "control record layout");
static_assert(offsetof(CONTROL_INFO, NestedOpcodeTally) == 36, "control record layout");
static_assert(offsetof(CONTROL_INFO, Ordinal) == 38, "control record layout");
static_assert(offsetof(CONTROL_INFO, QuestionOpcode) == 40, "control record layout");
static_assert(offsetof(CONTROL_INFO, ConditionOpener) == 48, "control record layout");
static_assert(offsetof(CONTROL_INFO, DefaultWidth) == 56, "control record layout");
static_assert(offsetof(CONTROL_INFO, ValueWidth) == 58, "control record layout");
static_assert(offsetof(CONTROL_INFO, PromptToken) == 60, "control record layout");

#define CONTROL_INFO_HEAD_SIZE 64
#define CONTROL_RECORD_ALIGNMENT 8

inline UINTN ControlRecordSize(UINT16 Width, UINT8 DefaultCount) {
  return CONTROL_INFO_HEAD_SIZE + 2 * (UINTN)Width + (UINTN)DefaultCount * ((UINTN)Width + 2);
}
inline UINTN ControlInfoSize(const CONTROL_INFO *Control) {
  return ControlRecordSize(Control->DefaultWidth, Control->DefaultCount);
}
inline UINT8 ControlRefreshCount(const CONTROL_INFO *Control) {
  return (UINT8)((Control->Flags & CONTROL_FLAG_REFRESH_MASK) >> CONTROL_FLAG_REFRESH_SHIFT);
}
inline UINT8 ControlAccessLevel(const CONTROL_INFO *Control) {
  return (UINT8)((Control->Flags & CONTROL_FLAG_ACCESS_MASK) >> CONTROL_FLAG_ACCESS_SHIFT);
}
// Default areas after the head.
inline UINT8 *ControlMfgDefault(CONTROL_INFO *Control) { return (UINT8 *)Control + CONTROL_INFO_HEAD_SIZE; }
inline UINT8 *ControlStdDefault(CONTROL_INFO *Control) {
  return (UINT8 *)Control + CONTROL_INFO_HEAD_SIZE + Control->DefaultWidth;
}
inline const UINT8 *ControlMfgDefault(const CONTROL_INFO *Control) {
  return (const UINT8 *)Control + CONTROL_INFO_HEAD_SIZE;
}
inline const UINT8 *ControlStdDefault(const CONTROL_INFO *Control) {
  return (const UINT8 *)Control + CONTROL_INFO_HEAD_SIZE + Control->DefaultWidth;
}
// Entry Index: u16 DefaultId, then DefaultWidth bytes.
inline UINT8 *ControlDefaultEntry(CONTROL_INFO *Control, UINTN Index) {
  return (UINT8 *)Control + CONTROL_INFO_HEAD_SIZE + 2 * (UINTN)Control->DefaultWidth +
         Index * ((UINTN)Control->DefaultWidth + 2);
}
inline const UINT8 *ControlDefaultEntry(const CONTROL_INFO *Control, UINTN Index) {
  return ControlDefaultEntry((CONTROL_INFO *)Control, Index);
}
// Entries are written only for these widths.
inline bool ControlDefaultEntriesStored(UINT16 Width) { return Width == 1 || Width == 2 || Width == 4 || Width == 8; }

// Blob forms of the two pointers.  The question opcode is stored as its offset
// from the start of the formset's form package (its 4-byte header included).
// The condition opener is stored as the signed distance from the question
// opcode, or, for a record without question opcode, as its offset from the
// package start; 0 means none.
inline UINT64 BlobQuestionOffset(const UINT8 *Package, const UINT8 *Opcode) {
  return Opcode == NULL ? 0 : (UINT64)(Opcode - Package);
}
inline UINT8 *BlobQuestionPointer(UINT8 *Package, UINT64 Offset) { return Offset == 0 ? NULL : Package + Offset; }
inline INT64 BlobOpenerValue(const UINT8 *Package, const UINT8 *Opcode, const UINT8 *Opener) {
  if (Opener == NULL) {
    return 0;
  }
  return Opcode != NULL ? (INT64)(Opener - Opcode) : (INT64)(Opener - Package);
}
inline UINT8 *BlobOpenerPointer(UINT8 *Package, UINT8 *Opcode, INT64 Value) {
  if (Value == 0) {
    return NULL;
  }
  return Opcode != NULL ? Opcode + Value : Package + Value;
}

// ---- VARIABLE_INFO -------------------------------------------------------------------
#define VARIABLE_FLAG_NEVER_WRITTEN 0x0002
#define VARIABLE_FLAG_CACHE_ONLY 0x0004
#define VARIABLE_FLAG_EFI 0x1000
#define VARIABLE_FLAG_NAME_VALUE 0x2000
#define VARIABLE_FLAG_KIND_MASK (VARIABLE_FLAG_EFI | VARIABLE_FLAG_NAME_VALUE)

#define VARIABLE_NAME_CHARS 40  // 39 characters and the terminator
#define VARIABLE_DEFAULT_ATTRIBUTES 7

struct VARIABLE_INFO {
  EFI_GUID Guid;
  CHAR16 Name[VARIABLE_NAME_CHARS];
  UINT32 Attributes;
  UINT32 VarStoreId;
  UINT32 Flags;
  UINT16 NameToken;
  UINT16 Pad0;
  EFI_HII_HANDLE HiiHandle;
  UINT16 Size;
  UINT8 Pad1[6];
};
static_assert(sizeof(VARIABLE_INFO) == 128, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, Name) == 16, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, Attributes) == 96, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, VarStoreId) == 100, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, Flags) == 104, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, NameToken) == 108, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, HiiHandle) == 112, "variable record layout");
static_assert(offsetof(VARIABLE_INFO, Size) == 120, "variable record layout");

// ---- PAGE_ID_INFO -----------------------------------------------------------------------
struct PAGE_ID_INFO {
  EFI_GUID FormsetGuid;
  UINT16 Class;
  UINT16 SubClass;
};
static_assert(sizeof(PAGE_ID_INFO) == 20, "page-id record layout");

// ---- CONTROL_CALLBACK_DATA ----------------------------------------------------------------
#define CONTROL_CALLBACK_OPEN_PAGE 1
#define CONTROL_CALLBACK_VALUE 2
#define CONTROL_CALLBACK_PASSWORD 7
#define CONTROL_CALLBACK_MENU_BAR 8

struct CONTROL_CALLBACK_DATA {
  UINT32 Kind;
  UINT32 Length;
  union {
    UINT16 PageId;  // kinds 1 and 8 (length 12)
    struct {        // kinds 2 (length 32) and 7 (length 40)
      UINT32 VariableIndex;
      UINT32 Offset;
      UINT32 Width;
      UINT32 Pad;
      VOID *Value;
    } Change;
  };
};
static_assert(offsetof(CONTROL_CALLBACK_DATA, PageId) == 8, "callback record layout");
static_assert(offsetof(CONTROL_CALLBACK_DATA, Change.Value) == 24, "callback record layout");
#define CONTROL_CALLBACK_PAGE_LENGTH 12
#define CONTROL_CALLBACK_VALUE_LENGTH 32
#define CONTROL_CALLBACK_PASSWORD_LENGTH 40

#pragma pack(pop)

// ---- FORMSET_INFO (memory only) --------------------------------------------------------------
struct FORMSET_INFO {
  UINT8 *FormPackage;  // private copy, package header included; NULL when none
  EFI_HII_HANDLE HiiHandle;
  UINT16 Class;
  UINT64 PackageSize;  // of the exported package list; 0 once removed
  UINT8 Parsed;
  UINT16 SubClass;
};
