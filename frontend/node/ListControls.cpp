// The list templates of the boot manager's pages: one copy of a template
// per entry of its list (see ControlRows.h).
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootForms.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/DriverHealth.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/HddSecurity.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/bind/Binding.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "protocol/LegacyBios.h"
#include "frontend/pages/SetupPages.h"

UINT8 SpecialVariableFlag;
UINT8 ListsChangedFlag;

// The record's flags (bit 3: the driver refreshes the list first) and kind.
#define RECORD_FLAG_REFRESH 0x08
#define LIST_KIND_BOOT 1
#define LIST_KIND_PACKAGES 3
#define LIST_KIND_LANGUAGES 5
#define LIST_KIND_LEGACY 7
#define LIST_KIND_DISKS 8
#define LIST_KIND_PAGES 14
#define LIST_KIND_DRIVERS 16
#define LIST_KIND_CONTROLLERS 17
#define LIST_KIND_DRIVER_ORDER 18

#define VARIABLE_PACKAGE_LIST 4
#define VARIABLE_BOOT_OPTIONS 11
#define VARIABLE_BOOT_MANAGER 12
#define VARIABLE_DRIVER_OPTIONS 22
#define DRIVER_CHANGED_REFRESH 0xFFFE
#define PROMPT_OFFSET 2
#define ONE_OF_VAR_OFFSET 10
#define EQ_ID_VAL_VALUE 4
#define EQ_ID_LIST_FIRST 6
#define PACKAGE_RECORD_SIZE 12
#define NUMBERED_PROMPT_CHARS 128
// A copy's row carries in its own id the serial of its template.
#define LIST_COPY_OWN_ID 0x7C000000u
#define LIST_COPY_OWN_ID_MASK 0xFF000000u

// Legacy device types and the own strings that name them.
struct LEGACY_TYPE_NAME {
  UINT16 Type;
  UINT16 Token;
};
static const LEGACY_TYPE_NAME kLegacyNames[] = {{1, 115}, {2, 113}, {3, 114}, {4, 119},
                                                {5, 118}, {6, 116}, {0x80, 117}};
#define LEGACY_NAME_OTHER 120
#define LEGACY_NAME_USB_DISK 118

static UINT32 RecordWord(const UINT8 *Record, UINTN Offset) {
  UINT32 Value = 0;
  if (Record != NULL) {
    CopyMem(&Value, Record + Offset, sizeof(Value));
  }
  return Value;
}

// ---- Template serials and prompt tokens ----------------------------------------------------------

// Per template: the serial its copies' rows carry.  Per package and prompt:
// the tokens of the numbered prompts, reused by later expansions.
struct TEMPLATE_ENTRY {
  const CONTROL_INFO *Template;
  UINT32 Serial;
};
struct PROMPT_ENTRY {
  EFI_HII_HANDLE HiiHandle;
  UINT32 Key;      // a prompt token, or NAME_KEY | question id for names
  UINT16 *Tokens;  // by number - 1
  UINTN Count;
};
#define NAME_KEY 0x10000u
static TEMPLATE_ENTRY *mTemplates;
static UINTN mTemplateCount, mTemplateCapacity;
static PROMPT_ENTRY *mPrompts;
static UINTN mPromptCount, mPromptCapacity;

// Grows an array by doubling; FALSE when memory runs out.
static BOOLEAN Reserve(VOID **Array, UINTN *Capacity, UINTN Count, UINTN Size) {
  if (Count < *Capacity) {
    return TRUE;
  }
  UINTN Grown = *Capacity == 0 ? 8 : 2 * *Capacity;
  VOID *Bigger = ReallocateZeroPool(*Array, *Capacity * Size, Grown * Size);
  if (Bigger == NULL) {
    return FALSE;
  }
  *Array = Bigger;
  *Capacity = Grown;
  return TRUE;
}

static UINT32 TemplateSerial(const CONTROL_INFO *Template) {
  for (UINTN Index = 0; Index < mTemplateCount; Index++) {
    if (mTemplates[Index].Template == Template) {
      return mTemplates[Index].Serial;
    }
  }
  if (!Reserve((VOID **)&mTemplates, &mTemplateCapacity, mTemplateCount, sizeof(TEMPLATE_ENTRY))) {
    return 0;
  }
  UINT32 Serial = (UINT32)(mTemplateCount + 1) & ~LIST_COPY_OWN_ID_MASK;
  mTemplates[mTemplateCount++] = {Template, Serial};
  return Serial;
}

// The token that holds Text for copy Number of a prompt: the one made
// before, set again, or a new one.
static EFI_STRING_ID NumberedPromptToken(EFI_HII_HANDLE HiiHandle, UINT32 Key, UINTN Number, const CHAR16 *Text) {
  PROMPT_ENTRY *Entry = NULL;
  for (UINTN Index = 0; Index < mPromptCount && Entry == NULL; Index++) {
    if (mPrompts[Index].HiiHandle == HiiHandle && mPrompts[Index].Key == Key) {
      Entry = &mPrompts[Index];
    }
  }
  if (Entry == NULL && Reserve((VOID **)&mPrompts, &mPromptCapacity, mPromptCount, sizeof(PROMPT_ENTRY))) {
    Entry = &mPrompts[mPromptCount++];
    *Entry = {HiiHandle, Key, NULL, 0};
  }
  if (Entry != NULL && Number > Entry->Count) {
    UINTN Count = Number * 2;
    UINT16 *Grown = (UINT16 *)ReallocateZeroPool(Entry->Tokens, Entry->Count * sizeof(UINT16), Count * sizeof(UINT16));
    if (Grown != NULL) {
      Entry->Tokens = Grown;
      Entry->Count = Count;
    }
  }
  if (Entry != NULL && Number >= 1 && Number <= Entry->Count && Entry->Tokens[Number - 1] != 0) {
    EFI_STRING_ID Token = SetStringAllLanguages(HiiHandle, Entry->Tokens[Number - 1], Text);
    if (Token != 0) {
      return Token;
    }
  }
  EFI_STRING_ID Token = AddStringAllLanguages(HiiHandle, Text);
  if (Token == INVALID_STRING_TOKEN) {
    return 0;
  }
  if (Entry != NULL && Number >= 1 && Number <= Entry->Count) {
    Entry->Tokens[Number - 1] = Token;
  }
  return Token;
}

VOID FreeListCopies(VOID) {
  for (UINTN Index = 0; Index < mPromptCount; Index++) {
    DxeFreePool(mPrompts[Index].Tokens);
  }
  FreePoolAndNull(&mPrompts);
  mPromptCount = mPromptCapacity = 0;
  FreePoolAndNull(&mTemplates);
  mTemplateCount = mTemplateCapacity = 0;
}

// ---- Numbered prompts -------------------------------------------------------------------------------

VOID NumberPromptText(const CHAR16 *Prompt, UINTN Number, CHAR16 *Buffer, UINTN Size) {
  if (Buffer == NULL || Size == 0) {
    return;
  }
  UINTN Out = 0;
  BOOLEAN Done = FALSE;
  auto Put = [&](CHAR16 Char) {
    if (Out + 1 < Size) {
      Buffer[Out++] = Char;
    }
  };
  for (const CHAR16 *At = Prompt != NULL ? Prompt : u""; *At != 0;) {
    if (At[0] != u'%') {
      Put(*At++);
      continue;
    }
    if (At[1] == u'%') {
      Put(u'%');
      At += 2;
      continue;
    }
    // A conversion: flags, width, 'l', then its letter.
    const CHAR16 *End = At + 1;
    BOOLEAN ZeroFill = *End == u'0';
    UINTN Width = 0;
    while (*End == u'0' || *End == u'-' || *End == u' ' || *End == u'+') {
      End++;
    }
    while (*End >= u'0' && *End <= u'9') {
      Width = Width * 10 + (UINTN)(*End - u'0');
      End++;
    }
    while (*End == u'l') {
      End++;
    }
    BOOLEAN Decimal = *End == u'd' || *End == u'i' || *End == u'u';
    BOOLEAN Hex = *End == u'x' || *End == u'X';
    if (Done || (!Decimal && !Hex)) {
      Put(*At++);  // not ours to interpret: the '%' stays as text
      continue;
    }
    CHAR16 Digits[24];
    UINTN Count = 0;
    UINTN Value = Number;
    UINTN Base = Decimal ? 10 : 16;
    do {
      UINTN Digit = Value % Base;
      Digits[Count++] = (CHAR16)(Digit < 10 ? u'0' + Digit : (*End == u'x' ? u'a' : u'A') + Digit - 10);
      Value /= Base;
    } while (Value != 0 && Count < ARRAY_SIZE(Digits));
    for (UINTN Pad = Count; Pad < Width && Pad < 20; Pad++) {
      Put(ZeroFill ? u'0' : u' ');
    }
    while (Count > 0) {
      Put(Digits[--Count]);
    }
    Done = TRUE;
    At = End + 1;
  }
  Buffer[Out] = 0;
}

// ---- Copies --------------------------------------------------------------------------------------------

// The form package that holds Opcode, as [start, end); FALSE when none does.
static BOOLEAN PackageOf(const UINT8 *Opcode, const UINT8 **Start, const UINT8 **End) {
  for (UINTN Index = 0; Index < FormsetCount; Index++) {
    const UINT8 *Package = FormsetTable[Index].FormPackage;
    if (Package == NULL) {
      continue;
    }
    UINT32 Length = (UINT32)Package[0] | ((UINT32)Package[1] << 8) | ((UINT32)Package[2] << 16);
    if (Opcode >= Package && Opcode < Package + Length) {
      *Start = Package;
      *End = Package + Length;
      return TRUE;
    }
  }
  return FALSE;
}

// The end of the question's scope (the byte after its END), never past
// Limit; the question alone when its scope does not close before Limit.
static const UINT8 *ScopeEnd(const UINT8 *Question, const UINT8 *Limit) {
  const UINT8 *At = Question + IfrLength(Question);
  if (!IfrHasScope(Question)) {
    return At;
  }
  UINTN Depth = 1;
  while (At + IFR_HEADER_SIZE <= Limit && IfrLength(At) >= IFR_HEADER_SIZE && At + IfrLength(At) <= Limit) {
    UINT8 Code = At[0];
    BOOLEAN Scoped = IfrHasScope(At);
    At += IfrLength(At);
    if (Code == EFI_IFR_END_OP && --Depth == 0) {
      return At;
    }
    if (Scoped) {
      Depth++;
    }
  }
  return Question + IfrLength(Question);
}

/**
  A copy of the template: its record (with the defaults) and its IFR from
  the condition opener to the end of the question's scope, in one block;
  the copy's pointers point into its own bytes.

  @return the copy, or NULL (no memory, or the template's IFR does not lie
          inside a form package of the table).
**/
static CONTROL_INFO *CopyTemplate(const CONTROL_INFO *Template) {
  const UINT8 *Question = Template->QuestionOpcode;
  const UINT8 *Opener = Template->ConditionOpener;
  const UINT8 *PackageStart = NULL;
  const UINT8 *PackageEnd = NULL;
  if (Question == NULL || Opener == NULL || Opener > Question || !PackageOf(Question, &PackageStart, &PackageEnd) ||
      Opener < PackageStart || Question + IFR_HEADER_SIZE > PackageEnd || Question + IfrLength(Question) > PackageEnd) {
    return NULL;
  }
  const UINT8 *End = ScopeEnd(Question, PackageEnd);
  UINTN RecordSize = (ControlInfoSize(Template) + CONTROL_RECORD_ALIGNMENT - 1) & ~(UINTN)(CONTROL_RECORD_ALIGNMENT - 1);
  UINTN Bytes = (UINTN)(End - Opener);
  UINT8 *Block = (UINT8 *)DxeAllocateZeroPool(RecordSize + Bytes);
  if (Block == NULL) {
    return NULL;
  }
  CopyMem(Block, Template, ControlInfoSize(Template));
  CopyMem(Block + RecordSize, Opener, Bytes);
  CONTROL_INFO *Copy = (CONTROL_INFO *)Block;
  Copy->ConditionOpener = Block + RecordSize;
  Copy->QuestionOpcode = Block + RecordSize + (Question - Opener);
  return Copy;
}

BOOLEAN IsListCopyRow(const GUI_NODE *Row) {
  return Row != NULL && (Row->OwnId & LIST_COPY_OWN_ID_MASK) == LIST_COPY_OWN_ID;
}

static BOOLEAN IsPromptOpcode(UINT8 Code) {
  return (Code >= EFI_IFR_ONE_OF_OP && Code <= EFI_IFR_PASSWORD_OP) || Code == EFI_IFR_REF_OP ||
         (Code >= EFI_IFR_DATE_OP && Code <= EFI_IFR_STRING_OP) || Code == EFI_IFR_ORDERED_LIST_OP;
}

static VOID SetCopyPrompt(CONTROL_INFO *Copy, EFI_STRING_ID Token) {
  if (Token == 0 || Token == INVALID_STRING_TOKEN) {
    return;
  }
  UINT8 *Question = Copy->QuestionOpcode;
  if (IsPromptOpcode(Question[0]) && IfrLength(Question) >= PROMPT_OFFSET + 2) {
    CopyMem(Question + PROMPT_OFFSET, &Token, sizeof(Token));
  }
  Copy->PromptToken = Token;
}

// The text of copy Number of a prompt in the copy's package (cached token).
static VOID SetCopyPromptText(CONTROL_INFO *Copy, UINT32 Key, UINTN Number, const CHAR16 *Text) {
  SetCopyPrompt(Copy, NumberedPromptToken(Copy->HiiHandle, Key, Number, Text));
}

// ---- Naming ----------------------------------------------------------------------------------------------

static EFI_STRING_ID LegacyTypeToken(const LEGACY_DEVICE_ENTRY *Device) {
  BBS_TABLE *Table = NULL;
  UINT16 Count = 0;
  UINT16 Type = 0;
  if (!EFI_ERROR(GetBbsTable(&Table, &Count)) && Table != NULL && Device->BbsIndex < Count) {
    Type = Table[Device->BbsIndex].DeviceType;
  }
  if (Type == 2 && StrCmp(Device->Name, u"USB") == 0) {
    return LEGACY_NAME_USB_DISK;
  }
  for (const LEGACY_TYPE_NAME &Row : kLegacyNames) {
    if (Row.Type == Type) {
      return Row.Token;
    }
  }
  return LEGACY_NAME_OTHER;
}

// The copy takes Text as its prompt (in its own package).
static VOID NameCopy(CONTROL_INFO *Copy, UINTN Index, const CHAR16 *Text) {
  if (Text != NULL) {
    SetCopyPromptText(Copy, NAME_KEY | Copy->QuestionId, Index + 1, Text);
  }
}

VOID NameListEntry(GUI_NODE *Node, CONTROL_INFO *Copy, const UINT8 *Record, UINTN Index) {
  switch (RecordWord(Record, SPECIAL_RECORD_KIND)) {
    case LIST_KIND_BOOT:
      // Entry Index of the records in their array order: the order the
      // expansion counts hidden options in (the boot order may differ).
      NameCopy(Copy, Index, GetBootEntryName(Index, FALSE));
      break;
    case LIST_KIND_PACKAGES: {
      // {HII handle (8), u16 prompt, u16 help} after a u16 count, read from
      // the cache within its stored size.
      UINT8 Entry[PACKAGE_RECORD_SIZE] = {};
      if (!EFI_ERROR(GetVariableValue(VARIABLE_PACKAGE_LIST, (UINT32)(2 + Index * PACKAGE_RECORD_SIZE),
                                      PACKAGE_RECORD_SIZE, Entry, FALSE))) {
        EFI_HII_HANDLE Handle;
        CopyMem(&Handle, Entry, sizeof(Handle));
        Copy->HiiHandle = Handle;
        SetCopyPrompt(Copy, IfrRead16(Entry + 8));
        Copy->HelpToken = IfrRead16(Entry + 10);
      }
      break;
    }
    case LIST_KIND_LEGACY: {
      BOOT_OPTION_RECORD *Option = CurrentLegacyOption;
      if (Option != NULL && Option->LegacyDevices != NULL && Index < Option->LegacyDeviceCount) {
        CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, LegacyTypeToken(&Option->LegacyDevices[Index]), NULL);
        NameCopy(Copy, Index, Text);
        DxeFreePool(Text);
      }
      break;
    }
    case LIST_KIND_DISKS: {
      VARIABLE_CACHE_ENTRY *Entry = gVariableCache != NULL && gVariableCacheCount > VARIABLE_INDEX_HDD_SECURITY
                                        ? &gVariableCache[VARIABLE_INDEX_HDD_SECURITY]
                                        : NULL;
      if (Entry != NULL && Entry->Buffer != NULL && Entry->Size >= sizeof(HDD_SECURITY_VARIABLE)) {
        GetHddSecurityStatus((HDD_SECURITY_VARIABLE *)Entry->Buffer, Index);
      }
      UINT16 Port = UpdateIdeSecDevVariable(Index);
      if (Port != 0) {
        CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, Port, NULL);
        NameCopy(Copy, Index, Text);
        DxeFreePool(Text);
      }
      break;
    }
    case LIST_KIND_PAGES: {
      // The setup pages of other drivers, in page-list order.
      UINTN Seen = 0;
      for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
        PAGE_INFO *Page = TablePage(PageId);
        EFI_HII_HANDLE Handle = Page != NULL ? Page->HiiHandle : NULL;
        if (Handle == NULL || Handle == PAGE_HANDLE_KEPT_SLOT || (Page->Flags & PAGE_FLAG_EXTRA_FORMSET) == 0) {
          continue;
        }
        if (Seen++ == Index) {
          CHAR16 *Title = GetHiiString(Handle, Page->TitleToken, NULL);
          NameCopy(Copy, Index, Title);
          DxeFreePool(Title);
          Copy->DestinationPage = (UINT16)PageId;
          break;
        }
      }
      break;
    }
    case LIST_KIND_DRIVERS: {
      CHAR16 *Text = GetDriverHealthText(Index);
      NameCopy(Copy, Index, Text);
      DxeFreePool(Text);
      break;
    }
    case LIST_KIND_CONTROLLERS: {
      CONTROLLER_HEALTH_RECORD *Controller = gControllerHealthList;
      for (UINTN Step = 0; Controller != NULL && Step < Index; Step++) {
        Controller = Controller->Next;
      }
      if (Controller != NULL) {
        CHAR16 *Text = GetControllerHealthText(Controller);
        NameCopy(Copy, Index, Text);
        DxeFreePool(Text);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Expansion ---------------------------------------------------------------------------------------------

// TRUE when entry Index of the option records behind variable Variable is
// hidden (the boot options, or the driver options for variable 22).
static BOOLEAN IsHiddenEntry(UINT32 Variable, UINTN Index) {
  const BOOT_OPTION_ARRAY *Array = Variable == VARIABLE_DRIVER_OPTIONS ? &gDriverOptions : &gBootOptions;
  return Index < Array->Count && (Array->Records[Index].Attributes & LOAD_OPTION_HIDDEN) != 0;
}

static BOOLEAN IsDeletionVariable(UINT32 Index) { return Index == 9 || Index == 10 || Index == 24 || Index == 25; }

// The rows a copy's data goes into (mode 0): the row, its first child and
// the next two.
static VOID RebindRow(GUI_NODE *Row, CONTROL_INFO *Copy, UINT32 Serial) {
  if (IsListCopyRow(Row) && GuiNodeHasItem(Row) && Row->Item->Data != Copy) {
    DxeFreePool(Row->Item->Data);
  }
  if (GuiNodeHasItem(Row)) {
    Row->Item->Data = Copy;
  }
  Row->OwnId = LIST_COPY_OWN_ID | Serial;
  GUI_NODE *Child = Row->FirstChild;
  for (UINTN Count = 0; Child != NULL && Count < 3; Count++, Child = Child->NextSibling) {
    if (GuiNodeHasItem(Child)) {
      Child->Item->Data = Copy;
    }
  }
}

VOID ExpandListControl(GUI_NODE *List, GUI_NODE **Position, CONTROL_INFO *Template, const UINT8 *Record,
                       UINT32 Mode) {
  if (Template == NULL) {
    return;
  }
  if ((RecordWord(Record, SPECIAL_RECORD_FLAGS) & RECORD_FLAG_REFRESH) != 0) {
    CallDriverChangedCallback(Template->HiiHandle, Template->QuestionId, DRIVER_CHANGED_REFRESH);
  }
  UINT32 Variable = GetConditionTestVariable(Template);
  GetSpecialControlInfo(Template, &Variable);
  if (Variable == VARIABLE_PACKAGE_LIST) {
    ReloadCachedVariable(VARIABLE_PACKAGE_LIST);
  }
  VARIABLE_INFO *Info = TableVariable(Variable);
  UINT16 Count = 1;
  if (Info == NULL || StrCmp(Info->Name, u"PlatformLangCodes") != 0) {
    Count = 0;
    GetVariableValue(Variable, 0, sizeof(Count), &Count, FALSE);
  }
  UINT32 Kind = RecordWord(Record, SPECIAL_RECORD_KIND);
  UINT32 Serial = TemplateSerial(Template);
  UINT16 BasePrompt = Template->QuestionOpcode != NULL ? IfrField16(Template->QuestionOpcode, PROMPT_OFFSET) : 0;
  GUI_NODE *Current = Position != NULL ? *Position : NULL;
  UINTN Hidden = 0;
  BOOLEAN First = TRUE;
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Template->QuestionOpcode == NULL || Template->ConditionOpener == NULL) {
      continue;
    }
    CONTROL_INFO *Copy = CopyTemplate(Template);
    if (Copy == NULL) {
      continue;
    }
    BOOLEAN OneOf = Copy->QuestionOpcode[0] == EFI_IFR_ONE_OF_OP;
    UINT32 Tested = Variable;
    UINT8 *Special = NULL;
    UINT8 *Test = (UINT8 *)FindSpecialConditionTest(Copy, &Tested, &Special);
    UINT16 Value = (UINT16)(OneOf && (Variable == VARIABLE_BOOT_OPTIONS || Variable == VARIABLE_DRIVER_OPTIONS)
                                ? Index - Hidden
                                : Index);
    if (Test != NULL && Test[0] == EFI_IFR_EQ_ID_VAL_OP && IfrLength(Test) >= EQ_ID_VAL_VALUE + 2) {
      CopyMem(Test + EQ_ID_VAL_VALUE, &Value, sizeof(Value));
    } else if (Test != NULL && Test[0] == EFI_IFR_EQ_ID_VAL_LIST_OP && IfrLength(Test) >= EQ_ID_LIST_FIRST + 2) {
      CopyMem(Test + EQ_ID_LIST_FIRST, &Value, sizeof(Value));
    }
    if ((Variable == VARIABLE_BOOT_OPTIONS || Variable == VARIABLE_BOOT_MANAGER || Variable == VARIABLE_DRIVER_OPTIONS) &&
        !IsDeletionVariable(Copy->VariableIndex) && IsHiddenEntry(Variable, Index)) {
      Hidden++;
      DxeFreePool(Copy);
      continue;
    }
    if (OneOf) {
      CHAR16 *Prompt = GetHiiString(Copy->HiiHandle, BasePrompt, NULL);
      CHAR16 Numbered[NUMBERED_PROMPT_CHARS];
      NumberPromptText(Prompt != NULL ? Prompt : u" ", Index - Hidden + 1, Numbered, ARRAY_SIZE(Numbered));
      DxeFreePool(Prompt);
      SetCopyPromptText(Copy, BasePrompt, Index - Hidden + 1, Numbered);
      UINT16 Offset = (UINT16)(2 * Value);
      if (IfrLength(Copy->QuestionOpcode) >= ONE_OF_VAR_OFFSET + 2) {
        CopyMem(Copy->QuestionOpcode + ONE_OF_VAR_OFFSET, &Offset, sizeof(Offset));
      }
      BOOLEAN Generated = TRUE;
      if (Kind == LIST_KIND_BOOT && Copy->VariableIndex == VARIABLE_INDEX_BOOT_ORDER) {
        BuildBootOptionList(Copy, Index);
      } else if (Kind == LIST_KIND_LANGUAGES) {
        if (SupportedLanguageCount != 0) {
          BuildLanguageOptions(Copy);
        }
        Generated = FALSE;
      } else if (Kind == LIST_KIND_LEGACY) {
        BuildLegacyGroupOptionList(Copy, Index);
      } else if (Kind == LIST_KIND_DRIVER_ORDER && Copy->VariableIndex == VARIABLE_INDEX_DRIVER_ORDER) {
        BuildDriverOptionList(Copy, Index);
      } else {
        Generated = FALSE;
      }
      if (Generated && !First) {
        GetControlCondition(Copy);
      }
    }
    First = FALSE;
    NameListEntry(Current, Copy, Record, Index);
    if (Mode == LIST_EXPAND_APPEND) {
      GUI_NODE *Row = BuildControlRow(List, Copy);
      if (Row == NULL) {
        DxeFreePool(Copy);
        continue;
      }
      // In place: after the position, or first in the list.
      GuiNodeRemoveChild(List, Row);
      GuiNodeInsertAfter(List, Current, Row);
      Row->OwnId = LIST_COPY_OWN_ID | Serial;
      Current = Row;
    } else {
      if (Current == NULL) {
        DxeFreePool(Copy);
        break;
      }
      RebindRow(Current, Copy, Serial);
      Current = Current->NextSibling;
    }
  }
  if (Position != NULL) {
    *Position = Current;
  }
  VariableChangedFlag = 0;
}

// ---- Refresh of a page's lists ------------------------------------------------------------------------

VOID RefreshListControls(GUI_NODE *PageNode, PAGE_INFO *Page) {
  ListsChangedFlag = 0;
  GUI_NODE *List = GetPageListNode(PageNode);
  if (List == NULL || Page == NULL) {
    return;
  }
  GUI_NODE *Row = List->FirstChild;
  GUI_NODE *Before = NULL;
  if (Row != NULL && Row->Id == NODE_ID_BACK_ROW) {
    Before = Row;
    Row = Row->NextSibling;
  }
  BOOLEAN Replaced = FALSE;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control->VariableIndex == 9 || Control->VariableIndex == 25) {
      SpecialVariableFlag = 1;
    }
    UINT8 *Record = NULL;
    if (GetConditionTestValue(Control, &Record) != 0xFFFF) {
      if (Row != NULL) {
        Before = Row;
        Row = Row->NextSibling;
      }
      continue;
    }
    // The run of this template's copies: their rows go, new ones take
    // their place.
    UINT32 Serial = TemplateSerial(Control);
    while (Row != NULL && Row->OwnId == (LIST_COPY_OWN_ID | Serial)) {
      GUI_NODE *Next = Row->NextSibling;
      GuiNodeDestroyWidgets(Row);
      GuiNodeRemoveChild(List, Row);
      FreePageNodeTree(Row);
      Row = Next;
    }
    GUI_NODE *Position = Before;
    ExpandListControl(List, &Position, Control, Record, LIST_EXPAND_APPEND);
    Before = Position;
    Replaced = TRUE;
  }
  if (Replaced) {
    ApplyWidgetProperties(List, AdvancedPageProperties());
    ListsChangedFlag = 1;
    PageNode->DirtyLevel = GUI_DIRTY_REBUILD;
  }
}
