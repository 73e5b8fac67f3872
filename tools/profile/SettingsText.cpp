// The settings text of the KOVO User Profile page: "prompt [value]" lines
// of the settings two setup pages show, their reference pages included.
// Every page is walked at most once, so that a cycle of references of any
// length ends.
#include "browser/access/IfrAccess.h"
#include "browser/conditions/Conditions.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/pages/SetupPages.h"
#include "tools/profile/UserProfile.h"
#include "uefi/HiiIfr.h"

#define CONDITION_TEST_NONE 0xFFFF
#define NUMERIC_DISPLAY_MASK 0x30
#define NUMERIC_DISPLAY_HEX 0x20
#define VALUE_BYTES 8

namespace {

// The lines collected so far (pool texts), growing by doubling.
struct SETTING_LINES {
  CHAR16 **Lines;
  UINTN Count;
  UINTN Capacity;
  UINT8 *Visited;  // one bit a page
  UINTN PageCount;
};

BOOLEAN AddLine(SETTING_LINES *Lines, const CHAR16 *Prompt, const CHAR16 *Value) {
  if (Lines->Count == Lines->Capacity) {
    UINTN New = Lines->Capacity == 0 ? 32 : Lines->Capacity * 2;
    CHAR16 **Grown =
        (CHAR16 **)ReallocateZeroPool(Lines->Lines, Lines->Capacity * sizeof(CHAR16 *), New * sizeof(CHAR16 *));
    if (Grown == NULL) {
      return FALSE;
    }
    Lines->Lines = Grown;
    Lines->Capacity = New;
  }
  UINTN Size = (StrLen(Prompt) + StrLen(Value) + 4) * sizeof(CHAR16);
  CHAR16 *Line = (CHAR16 *)DxeAllocatePool(Size);
  if (Line == NULL) {
    return FALSE;
  }
  UnicodeSPrint(Line, Size / sizeof(CHAR16), u"%s [%s]", Prompt, Value);
  Lines->Lines[Lines->Count++] = Line;
  return TRUE;
}

VOID FreeLines(SETTING_LINES *Lines) {
  for (UINTN Index = 0; Index < Lines->Count; Index++) {
    DxeFreePool(Lines->Lines[Index]);
  }
  DxeFreePool(Lines->Lines);
  DxeFreePool(Lines->Visited);
  ZeroMem(Lines, sizeof(*Lines));
}

// The prompt's text, leading blanks (Leading) or trailing blanks removed.
CHAR16 *PromptText(const CONTROL_INFO *Control, BOOLEAN Leading) {
  UINT16 Token = Control->PromptToken != 0 ? Control->PromptToken : IfrGetPromptToken(Control->QuestionOpcode);
  CHAR16 *Text = GetHiiString(Control->HiiHandle, Token, NULL);
  if (Text == NULL) {
    return NULL;
  }
  if (Leading) {
    TrimLeadingBlanks(Text, StrLen(Text));
  } else {
    UINTN Length = StrLen(Text);
    while (Length > 0 && Text[Length - 1] == u' ') {
      Text[--Length] = 0;
    }
  }
  return Text;
}

UINT64 CurrentValue(const CONTROL_INFO *Control, UINT32 Width) {
  UINT8 Bytes[VALUE_BYTES] = {0};
  if (Width > VALUE_BYTES) {
    Width = VALUE_BYTES;
  }
  GetVariableValue(Control->VariableIndex, IfrGetVarOffset(Control->QuestionOpcode), Width, Bytes, FALSE);
  UINT64 Value = 0;
  for (UINT32 Byte = 0; Byte < Width; Byte++) {
    Value |= (UINT64)Bytes[Byte] << (8 * Byte);
  }
  return Value;
}

// One-of and checkbox: the text of the option that holds the current
// value, colour escapes removed.
VOID OptionLine(SETTING_LINES *Lines, const CONTROL_INFO *Control) {
  EFI_HII_HANDLE Handle = Control->HiiHandle;
  UINT16 *Tokens = NULL;
  UINT64 *Values = NULL;
  UINTN Count = 0;
  UINT8 Interactive = 0;
  UINT16 QuestionId = 0;
  if (EFI_ERROR(GetOptionList(Control, &Handle, &Tokens, &Values, &Count, &Interactive, &QuestionId))) {
    return;
  }
  UINT32 Width = Control->ControlType == CONTROL_TYPE_CHECKBOX ? 1 : IfrGetStorageWidth(Control->QuestionOpcode);
  UINT64 Value = CurrentValue(Control, Width);
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Values[Index] != Value) {
      continue;
    }
    CHAR16 *Prompt = PromptText(Control, TRUE);
    CHAR16 *Option = GetHiiString(Handle, Tokens[Index], NULL);
    CHAR16 *Plain = Option != NULL ? StripEscapeSequences(Option) : NULL;
    if (Prompt != NULL && Plain != NULL) {
      AddLine(Lines, Prompt, Plain);
    }
    DxeFreePool(Prompt);
    DxeFreePool(Option);
    DxeFreePool(Plain);
    break;
  }
  DxeFreePool(Tokens);
  DxeFreePool(Values);
}

VOID NumericLine(SETTING_LINES *Lines, const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  if (Opcode == NULL || Opcode[0] != EFI_IFR_NUMERIC_OP || IfrLength(Opcode) < 14) {
    return;
  }
  UINT64 Value = CurrentValue(Control, IfrGetStorageWidth(Opcode));
  CHAR16 *Text = FormatNumericValue((Opcode[13] & NUMERIC_DISPLAY_MASK) == NUMERIC_DISPLAY_HEX, Value);
  CHAR16 *Prompt = PromptText(Control, TRUE);
  if (Prompt != NULL && Text != NULL) {
    AddLine(Lines, Prompt, Text);
  }
  DxeFreePool(Text);
  DxeFreePool(Prompt);
}

// A string: its value as the cache holds it, in a buffer of its maximum
// size with room for a terminator.
VOID StringLine(SETTING_LINES *Lines, const CONTROL_INFO *Control) {
  UINT32 Width = IfrGetStorageWidth(Control->QuestionOpcode);
  CHAR16 *Value = (CHAR16 *)DxeAllocateZeroPool((UINTN)Width + sizeof(CHAR16));
  if (Value == NULL) {
    return;
  }
  if (Width != 0) {
    GetVariableValue(Control->VariableIndex, IfrGetVarOffset(Control->QuestionOpcode), Width, Value, FALSE);
  }
  Value[Width / sizeof(CHAR16)] = 0;
  CHAR16 *Prompt = PromptText(Control, FALSE);
  if (Prompt != NULL) {
    AddLine(Lines, Prompt, Value);
  }
  DxeFreePool(Prompt);
  DxeFreePool(Value);
}

BOOLEAN SkippedPage(const PAGE_INFO *Page) {
  return Page->FormId == FORM_FAVORITES || Page->FormId == FORM_NEVER_SHOWN || Page->FormId == FORM_SECURITY_PAGE;
}

VOID SettingsTreeWalk(SETTING_LINES *Lines, PAGE_INFO *Page, UINTN PageIndex) {
  if (Page == NULL || PageIndex >= Lines->PageCount || (Lines->Visited[PageIndex / 8] & (1 << (PageIndex % 8))) != 0) {
    return;
  }
  Lines->Visited[PageIndex / 8] |= (UINT8)(1 << (PageIndex % 8));
  if (SkippedPage(Page)) {
    return;
  }
  for (UINTN Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    UINT8 Condition = GetControlCondition(Control);
    UINT8 *Special = NULL;
    if (Condition == 1 || Condition == 2 || Condition == 3 ||
        GetConditionTestValue(Control, &Special) == CONDITION_TEST_NONE) {
      continue;
    }
      switch (Control->ControlType) {
      case CONTROL_TYPE_REF:
        SettingsTreeWalk(Lines, TablePage(Control->DestinationPage), Control->DestinationPage);
        break;
      case CONTROL_TYPE_ONE_OF:
      case CONTROL_TYPE_CHECKBOX:
        OptionLine(Lines, Control);
        break;
      case CONTROL_TYPE_NUMERIC:
        NumericLine(Lines, Control);
        break;
      case CONTROL_TYPE_STRING:
        StringLine(Lines, Control);
        break;
      default:
        break;
    }
  }
}

// The index of a page record in the page list (the walk's visited bit).
UINTN PageIndexOf(const PAGE_INFO *Page) {
  for (UINTN Index = 0; Page != NULL && Index < TablePageCount(); Index++) {
    if (TablePage(Index) == Page) {
      return Index;
    }
  }
  return ~(UINTN)0;
}

}  // namespace

EFI_STATUS SettingsTextBuild(CHAR16 **Text, UINTN *Size, UINTN *LineCount) {
  *Text = NULL;
  *Size = 0;
  *LineCount = 0;
  SETTING_LINES Lines;
  ZeroMem(&Lines, sizeof(Lines));
  Lines.PageCount = TablePageCount();
  Lines.Visited = (UINT8 *)DxeAllocateZeroPool(Lines.PageCount / 8 + 1);
  if (Lines.Visited == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  IfrBeginVarOffsetRun();
  PAGE_INFO *Menu = NULL;
  FindPageById(FORM_MENU, &Menu);
  SettingsTreeWalk(&Lines, Menu, PageIndexOf(Menu));
  PAGE_INFO *Log = FindPageByFormsetAndId(CHANGE_LOG_FORM, &gChangeLogFormsetGuid);
  SettingsTreeWalk(&Lines, Log, PageIndexOf(Log));
  IfrEndVarOffsetRun();

  if (Lines.Count == 0) {
    static const CHAR16 NoChanges[] = NO_CHANGES_TEXT;
    *Text = StrDuplicate(NoChanges);
    *Size = *Text != NULL ? sizeof(NoChanges) - sizeof(CHAR16) : 0;
    FreeLines(&Lines);
    return *Text != NULL ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  EFI_TIME Time;
  ZeroMem(&Time, sizeof(Time));
  gRT->GetTime(&Time, NULL);
  CHAR16 Stamp[32];
  UnicodeSPrint(Stamp, ARRAY_SIZE(Stamp), u"[%02d/%02d/%02d %02d:%02d:%02d]", Time.Year, Time.Month, Time.Day,
                Time.Hour, Time.Minute, Time.Second);
  UINTN Characters = 1 + StrLen(Stamp) + 2;
  for (UINTN Index = 0; Index < Lines.Count; Index++) {
    Characters += StrLen(Lines.Lines[Index]) + 2;
  }
  CHAR16 *Buffer = (CHAR16 *)DxeAllocatePool((Characters + 1) * sizeof(CHAR16));
  if (Buffer == NULL) {
    FreeLines(&Lines);
    return EFI_OUT_OF_RESOURCES;
  }
  // Each piece is copied once at the end of what is there.
  UINTN At = 0;
  Buffer[At++] = 0xFEFF;
  for (UINTN Index = 0; Index <= Lines.Count; Index++) {
    const CHAR16 *Piece = Index == 0 ? Stamp : Lines.Lines[Index - 1];
    UINTN Length = StrLen(Piece);
    CopyMem(Buffer + At, Piece, Length * sizeof(CHAR16));
    At += Length;
    Buffer[At++] = u'\r';
    Buffer[At++] = u'\n';
  }
  Buffer[At] = 0;
  *Text = Buffer;
  *Size = Characters * sizeof(CHAR16);
  *LineCount = Lines.Count;
  FreeLines(&Lines);
  return EFI_SUCCESS;
}
