// The change log (see ChangeLog.h).
#include "frontend/advanced/ChangeLog.h"

#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/AdvancedForms.h"

CHAR16 *ChangeLogBuffer;
UINTN ChangeLogSize;
CHAR16 **ChangeLines;
UINTN ChangeLineCount;
UINT8 ChangeLogHasChanges;

static UINTN mChangeLineCapacity;

// The pages on the path of the current comparison: a submenu that leads
// back to one of them is not followed again.
#define COMPARE_PATH_DEPTH 32
static UINT16 mComparePath[COMPARE_PATH_DEPTH];
static UINTN mCompareDepth;

#define VALUE_BYTES 8
#define NUMERIC_DISPLAY_MASK 0x30
#define NUMERIC_DISPLAY_HEX 0x20
#define NUMERIC_FLAGS_OFFSET 13

// ---- Values --------------------------------------------------------------------------------------

// Width bytes at Offset of variable Index of an entry copy; zeros past its
// stored bytes.
static VOID ReadEntryBytes(const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount, UINT32 Index, UINT32 Offset,
                           UINT32 Width, UINT8 *Buffer) {
  ZeroMem(Buffer, Width);
  if (Entry == NULL || Index >= EntryCount || Entry[Index].Buffer == NULL) {
    return;
  }
  for (UINT32 Byte = 0; Byte < Width; Byte++) {
    if ((UINT64)Offset + Byte < Entry[Index].Size) {
      Buffer[Byte] = Entry[Index].Buffer[Offset + Byte];
    }
  }
}

static UINT32 ValueWidthOf(const CONTROL_INFO *Control) {
  UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
  return Width > VALUE_BYTES ? VALUE_BYTES : Width;
}

static UINT32 ValueOffsetOf(const CONTROL_INFO *Control) {
  UINT32 Saved = CurrentPageIndex;
  CurrentPageIndex = Control->PageId;
  UINT32 Offset = IfrGetVarOffset(Control->QuestionOpcode);
  CurrentPageIndex = Saved;
  return Offset;
}

static UINT64 MaskToWidth(UINT64 Value, UINT32 Width) {
  return Width >= VALUE_BYTES ? Value : Value & ((1ULL << (8 * Width)) - 1);
}

static UINTN OptionIndexOf(UINT64 Value, UINT32 Width, const UINT64 *Values, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    if (MaskToWidth(Values[Index], Width) == Value) {
      return Index;
    }
  }
  return 0;
}

UINTN FindOptionIndexByValue(const CONTROL_INFO *Control, const UINT64 *Values, UINTN Count) {
  UINT32 Width = ValueWidthOf(Control);
  UINT64 Value = 0;
  if (Width == 0 ||
      EFI_ERROR(GetVariableValue(Control->VariableIndex, ValueOffsetOf(Control), Width, &Value, FALSE))) {
    return 0;
  }
  return OptionIndexOf(MaskToWidth(Value, Width), Width, Values, Count);
}

UINTN FindEntryOptionIndex(const CONTROL_INFO *Control, const UINT64 *Values, UINTN Count,
                           const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  UINT32 Width = ValueWidthOf(Control);
  if (Width == 0) {
    return 0;
  }
  UINT64 Value = 0;
  ReadEntryBytes(Entry, EntryCount, Control->VariableIndex, ValueOffsetOf(Control), Width, (UINT8 *)&Value);
  return OptionIndexOf(Value, Width, Values, Count);
}

CHAR16 *FormatNumericValue(BOOLEAN Hex, UINT64 Value) {
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(NUMERIC_TEXT_CHARS * sizeof(CHAR16));
  if (Text != NULL) {
    UnicodeSPrint(Text, NUMERIC_TEXT_CHARS, Hex ? u"%lx" : u"%ld", Value);
  }
  return Text;
}

// ---- Lines ---------------------------------------------------------------------------------------

UINTN TrimLeadingBlanks(CHAR16 *Text, UINTN Length) {
  UINTN Blanks = 0;
  while (Blanks < Length && Text[Blanks] == u' ') {
    Blanks++;
  }
  if (Blanks > 0) {
    CopyMem(Text, Text + Blanks, (Length - Blanks) * sizeof(CHAR16));
    Text[Length - Blanks] = 0;
  }
  return Length - Blanks;
}

BOOLEAN IsDuplicateLine(const CHAR16 *Line) {
  for (UINTN Index = 0; Index < ChangeLineCount; Index++) {
    if (StrCmp(ChangeLines[Index], Line) == 0) {
      return TRUE;
    }
  }
  return FALSE;
}

static VOID AppendChangeLine(CHAR16 *Line) {
  if (ChangeLineCount == mChangeLineCapacity) {
    UINTN Capacity = mChangeLineCapacity == 0 ? 16 : 2 * mChangeLineCapacity;
    CHAR16 **Grown = (CHAR16 **)DxeAllocateZeroPool(Capacity * sizeof(CHAR16 *));
    if (Grown == NULL) {
      DxeFreePool(Line);
      return;
    }
    CopyMem(Grown, ChangeLines, ChangeLineCount * sizeof(CHAR16 *));
    DxeFreePool(ChangeLines);
    ChangeLines = Grown;
    mChangeLineCapacity = Capacity;
  }
  ChangeLines[ChangeLineCount++] = Line;
}

// The question's prompt without the blanks around it (a new text).
static CHAR16 *PromptOf(const CONTROL_INFO *Control) {
  CHAR16 *Prompt = GetHiiString(Control->HiiHandle, IfrGetPromptToken(Control->QuestionOpcode), NULL);
  if (Prompt == NULL) {
    return NULL;
  }
  UINTN Length = StrLen(Prompt);
  while (Length > 0 && Prompt[Length - 1] == u' ') {
    Prompt[--Length] = 0;
  }
  TrimLeadingBlanks(Prompt, Length);
  return Prompt;
}

static VOID MakeChangeLine(const CONTROL_INFO *Control, const CHAR16 *Old, const CHAR16 *New) {
  CHAR16 *Prompt = PromptOf(Control);
  CHAR16 *OldText = StripEscapeSequences(Old);
  CHAR16 *NewText = StripEscapeSequences(New);
  CHAR16 *Line = (CHAR16 *)DxeAllocateZeroPool(CHANGE_LINE_CHARS * sizeof(CHAR16));
  if (Prompt != NULL && OldText != NULL && NewText != NULL && Line != NULL) {
    UnicodeSPrint(Line, CHANGE_LINE_CHARS, u"%s [%s]->[%s]", Prompt, OldText, NewText);
    if (!IsDuplicateLine(Line)) {
      AppendChangeLine(Line);
      Line = NULL;
    }
  }
  DxeFreePool(Line);
  DxeFreePool(Prompt);
  DxeFreePool(OldText);
  DxeFreePool(NewText);
}

// ---- Comparison ------------------------------------------------------------------------------------

static VOID CompareOption(const CONTROL_INFO *Control, const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  EFI_HII_HANDLE Handle = Control->HiiHandle;
  UINT16 *Tokens = NULL;
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  if (EFI_ERROR(GetOptionList(Control, &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId)) ||
      Count == 0) {
    DxeFreePool(Tokens);
    DxeFreePool(Values);
    return;
  }
  UINTN Current = FindOptionIndexByValue(Control, Values, Count);
  UINTN Old = FindEntryOptionIndex(Control, Values, Count, Entry, EntryCount);
  CHAR16 *CurrentText = GetHiiString(Handle, Tokens[Current], NULL);
  CHAR16 *OldText = GetHiiString(Handle, Tokens[Old], NULL);
  if (CurrentText != NULL && OldText != NULL && StrCmp(CurrentText, OldText) != 0) {
    MakeChangeLine(Control, OldText, CurrentText);
  }
  DxeFreePool(CurrentText);
  DxeFreePool(OldText);
  DxeFreePool(Tokens);
  DxeFreePool(Values);
}

static VOID CompareNumeric(const CONTROL_INFO *Control, const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  UINT32 Width = ValueWidthOf(Control);
  UINT32 Offset = ValueOffsetOf(Control);
  UINT64 Current = 0;
  UINT64 Old = 0;
  if (Width == 0 || EFI_ERROR(GetVariableValue(Control->VariableIndex, Offset, Width, &Current, FALSE))) {
    return;
  }
  ReadEntryBytes(Entry, EntryCount, Control->VariableIndex, Offset, Width, (UINT8 *)&Old);
  const UINT8 *Opcode = Control->QuestionOpcode;
  BOOLEAN Hex = IfrLength(Opcode) > NUMERIC_FLAGS_OFFSET &&
                (Opcode[NUMERIC_FLAGS_OFFSET] & NUMERIC_DISPLAY_MASK) == NUMERIC_DISPLAY_HEX;
  CHAR16 *CurrentText = FormatNumericValue(Hex, MaskToWidth(Current, Width));
  CHAR16 *OldText = FormatNumericValue(Hex, MaskToWidth(Old, Width));
  if (CurrentText != NULL && OldText != NULL && StrCmp(CurrentText, OldText) != 0) {
    MakeChangeLine(Control, OldText, CurrentText);
  }
  DxeFreePool(CurrentText);
  DxeFreePool(OldText);
}

static VOID CompareString(const CONTROL_INFO *Control, const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode) & ~1U;
  UINT32 Offset = ValueOffsetOf(Control);
  CHAR16 *Current = (CHAR16 *)DxeAllocateZeroPool(Width + 2);
  CHAR16 *Old = (CHAR16 *)DxeAllocateZeroPool(Width + 2);
  if (Current != NULL && Old != NULL && Width != 0 &&
      !EFI_ERROR(GetVariableValue(Control->VariableIndex, Offset, Width, Current, FALSE))) {
    ReadEntryBytes(Entry, EntryCount, Control->VariableIndex, Offset, Width, (UINT8 *)Old);
    if (StrCmp(Current, Old) != 0) {
      MakeChangeLine(Control, Old, Current);
    }
  }
  DxeFreePool(Current);
  DxeFreePool(Old);
}

static BOOLEAN OnComparePath(UINT16 PageId) {
  for (UINTN Index = 0; Index < mCompareDepth; Index++) {
    if (mComparePath[Index] == PageId) {
      return TRUE;
    }
  }
  return FALSE;
}

VOID CompareSettingsOfPage(const PAGE_INFO *Page, const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  if (!IsLivePage(Page) || OnComparePath(Page->PageId) || mCompareDepth == COMPARE_PATH_DEPTH ||
      Page->FormId == FORM_FAVORITES || Page->FormId == FORM_NEVER_SHOWN || Page->FormId == FORM_SECURITY_PAGE) {
    return;
  }
  mComparePath[mCompareDepth++] = Page->PageId;
  PAGE_INFO *Parent = TablePage(Page->ParentPageId);
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    UINT8 Condition = GetControlCondition(Control);
    if (Condition == 1 || Condition == 2 || Condition == CONDITION_GRAYED || IsListTemplateControl(Control)) {
      continue;
    }
    switch (Control->ControlType) {
      case CONTROL_TYPE_REF: {
        PAGE_INFO *Destination = Control->DestinationPage != CONTROL_NO_DESTINATION
                                     ? TablePage(Control->DestinationPage)
                                     : NULL;
        if (Destination != NULL && Destination->FormId != Page->FormId &&
            (Parent == NULL || Destination->FormId != Parent->FormId)) {
          CompareSettingsOfPage(Destination, Entry, EntryCount);
        }
        break;
      }
      case CONTROL_TYPE_ONE_OF:
      case CONTROL_TYPE_CHECKBOX:
      case CONTROL_TYPE_CHECKBOX_WIDGET:
        CompareOption(Control, Entry, EntryCount);
        break;
      case CONTROL_TYPE_NUMERIC:
        CompareNumeric(Control, Entry, EntryCount);
        break;
      case CONTROL_TYPE_STRING:
        CompareString(Control, Entry, EntryCount);
        break;
      default:
        break;
    }
  }
  mCompareDepth--;
}

VOID FreeChangeLines(VOID) {
  FreeTextArray(ChangeLines, ChangeLineCount);
  ChangeLines = NULL;
  ChangeLineCount = 0;
  mChangeLineCapacity = 0;
}

VOID FreeChangeLog(VOID) {
  FreeChangeLines();
  FreePoolAndNull(&ChangeLogBuffer);
  ChangeLogSize = 0;
  ChangeLogHasChanges = 0;
}

// Appends Text and its NUL at character Used of ChangeLogBuffer.
static UINTN AppendLogText(UINTN Used, const CHAR16 *Text) {
  UINTN Length = StrLen(Text) + 1;
  CopyMem(ChangeLogBuffer + Used, Text, Length * sizeof(CHAR16));
  return Used + Length;
}

VOID BuildChangeLogFrom(const VARIABLE_CACHE_ENTRY *Entry, UINTN EntryCount) {
  FreeChangeLog();
  mCompareDepth = 0;
  IfrBeginVarOffsetRun();
  CompareSettingsOfPage(FindMainPageOfForm(FORM_MENU), Entry, EntryCount);
  CompareSettingsOfPage(FindPageByFormsetAndId(CHANGE_LOG_FORM, &gChangeLogFormsetGuid), Entry, EntryCount);
  IfrEndVarOffsetRun();

  CHAR16 Stamp[32];
  const CHAR16 *Head = NO_CHANGES_TEXT;
  if (ChangeLineCount > 0) {
    EFI_TIME Time = {};
    gRT->GetTime(&Time, NULL);
    UnicodeSPrint(Stamp, 32, u"[%02d/%02d/%02d %02d:%02d:%02d]", Time.Year, Time.Month, Time.Day, Time.Hour,
                  Time.Minute, Time.Second);
    Head = Stamp;
  }
  UINTN Characters = StrLen(Head) + 1;
  for (UINTN Index = 0; Index < ChangeLineCount; Index++) {
    Characters += StrLen(ChangeLines[Index]) + 1;
  }
  ChangeLogBuffer = (CHAR16 *)DxeAllocateZeroPool(Characters * sizeof(CHAR16));
  if (ChangeLogBuffer == NULL) {
    return;
  }
  UINTN Used = AppendLogText(0, Head);
  for (UINTN Index = 0; Index < ChangeLineCount; Index++) {
    Used = AppendLogText(Used, ChangeLines[Index]);
  }
  ChangeLogSize = Used * sizeof(CHAR16);
  ChangeLogHasChanges = ChangeLineCount > 0;
}

EFI_STATUS WriteChangeLog(VOID) {
  EFI_STATUS Status = EFI_SUCCESS;
  if (ChangeLogHasChanges && ChangeLogSize != 0 && ChangeLogBuffer != NULL) {
    Status = gRT->SetVariable((CHAR16 *)CHANGE_LOG_VARIABLE_NAME, (EFI_GUID *)&gBoardFlagsVariableGuid,
                              CHANGE_LOG_ATTRIBUTES, ChangeLogSize, ChangeLogBuffer);
  }
  FreePoolAndNull(&ChangeLogBuffer);
  ChangeLogSize = 0;
  return Status;
}

EFI_STATUS SaveSettingsWithLog(VOID) {
  EFI_STATUS Status = SaveAllVariables();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // The save stands; the log and the favourites are its record, and their
  // own failure is not the save's.
  WriteChangeLog();
  SaveFavorites();
  return EFI_SUCCESS;
}

// ---- The stored log ----------------------------------------------------------------------------------

VOID FreeTextArray(CHAR16 **Texts, UINTN Count) {
  for (UINTN Index = 0; Texts != NULL && Index < Count; Index++) {
    DxeFreePool(Texts[Index]);
  }
  DxeFreePool(Texts);
}

static CHAR16 *CopyChars(const CHAR16 *Text, UINTN Length) {
  CHAR16 *Copy = (CHAR16 *)DxeAllocateZeroPool((Length + 1) * sizeof(CHAR16));
  if (Copy != NULL) {
    CopyMem(Copy, Text, Length * sizeof(CHAR16));
  }
  return Copy;
}

CHAR16 **ParseChangeLogText(const UINT8 *Bytes, UINTN Size, UINTN *Count) {
  *Count = 0;
  UINTN Characters = Bytes != NULL ? Size / sizeof(CHAR16) : 0;
  const CHAR16 *Text = (const CHAR16 *)Bytes;
  UINTN Lines = 0;
  for (UINTN Index = 0; Index < Characters; Index++) {
    if (Text[Index] == 0 || Index + 1 == Characters) {
      Lines++;
    }
  }
  CHAR16 **Result = (CHAR16 **)DxeAllocateZeroPool((Lines == 0 ? 1 : Lines) * sizeof(CHAR16 *));
  if (Result == NULL) {
    return NULL;
  }
  if (Lines == 0) {
    Result[0] = CopyChars(NO_CHANGES_TEXT, StrLen(NO_CHANGES_TEXT));
    *Count = Result[0] != NULL ? 1 : 0;
    return Result;
  }
  UINTN Start = 0;
  for (UINTN Index = 0; Index < Characters; Index++) {
    BOOLEAN Ends = Text[Index] == 0;
    if (Ends || Index + 1 == Characters) {
      CHAR16 *Line = CopyChars(Text + Start, Index + (Ends ? 0 : 1) - Start);
      if (Line != NULL) {
        Result[(*Count)++] = Line;
      }
      Start = Index + 1;
    }
  }
  return Result;
}

CHAR16 **ReadLastModifiedLines(UINTN *Count) {
  UINTN Size = 0;
  UINT8 *Stored = (UINT8 *)GetVariableAlloc(CHANGE_LOG_VARIABLE_NAME, &gBoardFlagsVariableGuid, NULL, &Size);
  CHAR16 **Lines = ParseChangeLogText(Stored, Stored != NULL ? Size : 0, Count);
  DxeFreePool(Stored);
  return Lines;
}
