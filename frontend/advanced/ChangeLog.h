// The change log: every setting whose value differs from the value it had
// when the setup was entered, one line "prompt [old]->[new]" each, headed
// by a time stamp; written to BiosEventLog by a confirmed save review and
// read back by the "Last Modified" list.
//
// Choices fixed here:
// - A confirmed review saves first; the log and the favourites are written
//   only when the save went through, so a refused save (a no-submit check)
//   never leaves a log that claims it.
// - BiosEventLog is runtime-writable: its stored size is untrusted, an odd
//   last byte is dropped and a last line without NUL ends at the size.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

#define CHANGE_LOG_VARIABLE_NAME u"BiosEventLog"
#define CHANGE_LOG_ATTRIBUTES 7
// A line with its terminator.
#define CHANGE_LINE_CHARS 100
#define NUMERIC_TEXT_CHARS 21
#define CHANGE_LOG_FORM 0x7000
#define NO_CHANGES_TEXT u"You have not made any changes to the BIOS settings."

// The formset whose form 0x7000 is compared besides the main menu page.
inline constexpr EFI_GUID gChangeLogFormsetGuid = {
    0xB04535E3, 0x3004, 0x4946, {0x9E, 0xB7, 0x14, 0x94, 0x28, 0x98, 0x30, 0x53}};

// The text being built (UCS-2 lines each ended by NUL) and its size in bytes.
extern CHAR16 *ChangeLogBuffer;
extern UINTN ChangeLogSize;
// The lines of the last comparison (pool texts) and their count.
extern CHAR16 **ChangeLines;
extern UINTN ChangeLineCount;
// Set when the last build found changes.
extern UINT8 ChangeLogHasChanges;

// Compares the pages of form 10001 and of form 0x7000 of the change-log
// formset with the values of Entry (the copy kept at setup entry,
// EntryCount variables): ChangeLines, ChangeLogBuffer and its size.
VOID BuildChangeLogFrom(const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount);
// Adds the lines of one page (and of the submenus it leads to, each page
// once per comparison).
VOID CompareSettingsOfPage(const PAGE_INFO *Page, const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount);
// The index of the option whose value equals the control's current value,
// or of the value it had at entry; 0 when none does.
UINTN FindOptionIndexByValue(const CONTROL_INFO *Control, const UINT64 *Values, UINTN Count);
UINTN FindEntryOptionIndex(const CONTROL_INFO *Control, const UINT64 *Values, UINTN Count,
                           const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount);
// A new text of Value: hexadecimal when Hex, else decimal.
CHAR16 *FormatNumericValue(BOOLEAN Hex, UINT64 Value);
// Moves Text left over its leading blanks; answers the new length.
UINTN TrimLeadingBlanks(CHAR16 *Text, UINTN Length);
// TRUE when ChangeLines holds a line equal to Line.
BOOLEAN IsDuplicateLine(const CHAR16 *Line);
// Frees ChangeLines (the texts and the array).
VOID FreeChangeLines(VOID);
// Frees ChangeLogBuffer and ChangeLines.
VOID FreeChangeLog(VOID);
// Writes ChangeLogBuffer to BiosEventLog when the last build found changes
// and frees it; nothing is written without changes.
EFI_STATUS WriteChangeLog(VOID);
// The writes of a confirmed review: the engine's save first; only when it
// went through, the log (WriteChangeLog) and the favourites (MyFav).  A
// refused or failed save writes neither and answers its status.
EFI_STATUS SaveSettingsWithLog(VOID);
// The lines of a stored log (copies, *Count of them, in a new array) from
// Size bytes; a log of no bytes gives the single no-changes line.
CHAR16 **ParseChangeLogText(const UINT8 *Bytes, UINTN Size, UINTN *Count);
// The lines of BiosEventLog as ParseChangeLogText makes them (a failed read
// counts as no bytes).
CHAR16 **ReadLastModifiedLines(UINTN *Count);
// Frees an array of Count texts.
VOID FreeTextArray(CHAR16 **Texts, UINTN Count);
