// The formset table: its build from the setup-data blob and the HII
// database, the engine's menu formset, and the look-ups over the table.
#include "browser/callbacks/Callbacks.h"
#include "browser/fb2/FormBrowser2.h"
#include "browser/formset/Formset.h"
#include "browser/formset/FormsetPrivate.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "engine/hii/HiiStrings.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "uefi/HiiIfr.h"

FORMSET_INFO *FormsetTable;
UINTN FormsetCount;
EFI_HII_HANDLE *FormsetHandles;
UINT64 DynamicPageCount;
UINT8 RunTimeAddPending;
EFI_HII_HANDLE PendingFormsetHandle;
EFI_GUID *BlobFormsetGuids;
UINTN BlobFormsetGuidCount;

// The secure-boot setup formset: its key-management forms get menu entries
// of their own.
static constexpr EFI_GUID mSecureBootSetupGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
const MENU_EXTRA_FORM MenuPageExtraForms[] = {
    {mSecureBootSetupGuid, 10002, NULL}, {mSecureBootSetupGuid, 10003, NULL}, {mSecureBootSetupGuid, 10008, NULL},
    {mSecureBootSetupGuid, 10009, NULL}, {mSecureBootSetupGuid, 10012, NULL}, {mSecureBootSetupGuid, 10014, NULL},
    {mSecureBootSetupGuid, 10016, NULL}, {mSecureBootSetupGuid, 10017, NULL},
};
const UINTN MenuPageExtraFormCount = ARRAY_SIZE(MenuPageExtraForms);

// The menu formset's package: a package header area and a FORM_SET area
// holding only the GUID, then one REF per menu entry.
#define MENU_FORM_SET_AREA 23
#define MENU_FIRST_REF (sizeof(EFI_HII_PACKAGE_HEADER) + MENU_FORM_SET_AREA)
#define MENU_REF_SIZE 15
#define MENU_EXTRA_REF_COUNT 9
#define PACKAGE_LIST_HEADER_SIZE sizeof(EFI_HII_PACKAGE_LIST_HEADER)
#define FIRST_EXPORT_SIZE 10
// A FORM_SET long enough for its GUID, title and help.
#define FORM_SET_MIN_LENGTH 22
#define FORM_SET_TITLE 18
#define FORM_SET_HELP 20

static UINT8 *mMenuPackage;
static UINT8 *mMenuExtraRefs;
static UINTN mMenuExtraRefCount;
static EFI_HANDLE mNotifyHandles[3];

// Per table entry: the form ids its FORM_SET holds (sorted, made on the first
// look-up).
struct FORMSET_FORMS {
  UINT16 *Ids;
  UINTN Count;
  BOOLEAN Indexed;
};
static FORMSET_FORMS *mForms;
static UINTN mFormsCapacity;
// Packages replaced while pages still point into them.
static UINT8 **mRetired;
static UINTN mRetiredCount;
static UINTN mRetiredCapacity;

// ---- Walking a form package ---------------------------------------------------------------------

// The package's FORM_SET, or NULL when the package is too short for one.
static const UINT8 *FormSetOf(const UINT8 *Package) {
  if (Package == NULL) {
    return NULL;
  }
  UINT32 Length = FormPackageLength(Package);
  const UINT8 *FormSet = Package + sizeof(EFI_HII_PACKAGE_HEADER);
  if (Length < sizeof(EFI_HII_PACKAGE_HEADER) + FORM_SET_MIN_LENGTH || FormSet[0] != EFI_IFR_FORM_SET_OP ||
      IfrLength(FormSet) < FORM_SET_MIN_LENGTH || IfrLength(FormSet) > Length - sizeof(EFI_HII_PACKAGE_HEADER)) {
    return NULL;
  }
  return FormSet;
}

// Visits the opcodes inside the scope of Opener (Opener excluded) up to the
// END that closes it, never past End; stops when Visit answers true and
// returns that opcode.
template <typename VISIT>
static const UINT8 *VisitScope(const UINT8 *Opener, const UINT8 *End, VISIT Visit) {
  if (!IfrHasScope(Opener)) {
    return NULL;
  }
  UINTN Depth = 1;
  for (const UINT8 *Opcode = Opener + IfrLength(Opener);
       Opcode + IFR_HEADER_SIZE <= End && IfrLength(Opcode) >= IFR_HEADER_SIZE && Opcode + IfrLength(Opcode) <= End;
       Opcode += IfrLength(Opcode)) {
    if (Opcode[0] == EFI_IFR_END_OP) {
      if (--Depth == 0) {
        return NULL;
      }
      continue;
    }
    if (Visit(Opcode)) {
      return Opcode;
    }
    if (IfrHasScope(Opcode)) {
      Depth++;
    }
  }
  return NULL;
}

static const UINT8 *PackageEnd(const UINT8 *Package) { return Package + FormPackageLength(Package); }

VOID GetFormsetClass(FORMSET_INFO *Formset) {
  Formset->Class = 0;
  Formset->SubClass = 0;
  const UINT8 *FormSet = FormSetOf(Formset->FormPackage);
  if (FormSet == NULL) {
    return;
  }
  VisitScope(FormSet, PackageEnd(Formset->FormPackage), [Formset](const UINT8 *Opcode) {
    if (Opcode[0] != EFI_IFR_GUID_OP || IfrLength(Opcode) < 21) {
      return false;
    }
    if (Opcode[18] == EFI_IFR_EXTEND_OP_CLASS) {
      Formset->Class = IfrRead16(Opcode + 19);
    } else if (Opcode[18] == EFI_IFR_EXTEND_OP_SUBCLASS) {
      Formset->SubClass = IfrRead16(Opcode + 19);
      return true;
    }
    return false;
  });
}

// ---- HII database -------------------------------------------------------------------------------

/**
  Exports a handle's package list and copies its first form package: the
  packages after the 20-byte list header are walked up to the list's length;
  an END package ends the walk.

  @param HiiHandle        the package list.
  @param PackageListSize  receives the exported list's size (optional).
  @return the copy (the caller frees it) when the first form package starts
          with a FORM_SET; NULL otherwise, also when the export fails.
**/
UINT8 *GetFormPackage(EFI_HII_HANDLE HiiHandle, UINT64 *PackageListSize) {
  if (PackageListSize != NULL) {
    *PackageListSize = 0;
  }
  if (gHiiDatabase == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiDatabase == NULL)) {
    return NULL;
  }
  UINTN Size = FIRST_EXPORT_SIZE;
  UINT8 *List = (UINT8 *)DxeAllocateZeroPool(Size);
  if (List == NULL) {
    return NULL;
  }
  EFI_STATUS Status = gHiiDatabase->ExportPackageLists(gHiiDatabase, HiiHandle, &Size,
                                                       (EFI_HII_PACKAGE_LIST_HEADER *)List);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    DxeFreePool(List);
    List = (UINT8 *)DxeAllocateZeroPool(Size);
    if (List == NULL) {
      return NULL;
    }
    Status = gHiiDatabase->ExportPackageLists(gHiiDatabase, HiiHandle, &Size, (EFI_HII_PACKAGE_LIST_HEADER *)List);
  }
  UINT8 *Copy = NULL;
  if (!EFI_ERROR(Status) && Size >= PACKAGE_LIST_HEADER_SIZE) {
    UINT32 ListLength = ((const EFI_HII_PACKAGE_LIST_HEADER *)List)->PackageLength;
    UINTN Limit = ListLength < Size ? ListLength : Size;
    for (UINTN Offset = PACKAGE_LIST_HEADER_SIZE; Offset + sizeof(EFI_HII_PACKAGE_HEADER) <= Limit;) {
      const UINT8 *Package = List + Offset;
      UINT32 Length = FormPackageLength(Package);
      if (Package[3] == EFI_HII_PACKAGE_END || Length < sizeof(EFI_HII_PACKAGE_HEADER) || Length > Limit - Offset) {
        break;
      }
      if (Package[3] == EFI_HII_PACKAGE_FORMS) {
        if (Length > sizeof(EFI_HII_PACKAGE_HEADER) + IFR_HEADER_SIZE &&
            Package[sizeof(EFI_HII_PACKAGE_HEADER)] == EFI_IFR_FORM_SET_OP) {
          Copy = (UINT8 *)DxeAllocatePool(Length);
          if (Copy != NULL) {
            CopyMem(Copy, Package, Length);
          }
        }
        break;
      }
      Offset += Length;
    }
  }
  if (Copy != NULL && PackageListSize != NULL) {
    *PackageListSize = Size;
  }
  DxeFreePool(List);
  return Copy;
}

// ListPackageLists of every list with a size query; an empty database is no
// failure.
static EFI_STATUS ListHandles(EFI_HII_HANDLE **Handles, UINTN *Count) {
  *Handles = NULL;
  *Count = 0;
  if (gHiiDatabase == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiDatabase == NULL)) {
    return EFI_NOT_FOUND;
  }
  UINTN Size = 0;
  EFI_STATUS Status = gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, NULL, &Size, NULL);
  if (Status == EFI_NOT_FOUND) {
    return EFI_SUCCESS;
  }
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return EFI_ERROR(Status) ? Status : EFI_SUCCESS;
  }
  *Handles = (EFI_HII_HANDLE *)DxeAllocateZeroPool(Size);
  if (*Handles == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Status = gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, NULL, &Size, *Handles);
  if (EFI_ERROR(Status)) {
    FreePoolAndNull(Handles);
    return Status;
  }
  *Count = Size / sizeof(EFI_HII_HANDLE);
  return EFI_SUCCESS;
}

EFI_HII_HANDLE *ListPackageListHandles(UINTN *Count) {
  EFI_HII_HANDLE *Handles;
  ListHandles(&Handles, Count);
  return Handles;
}

static EFI_STATUS RegisterPackageNotifications(VOID) {
  static const EFI_HII_DATABASE_NOTIFY_TYPE Types[] = {
      EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, EFI_HII_DATABASE_NOTIFY_ADD_PACK};
  static_assert(ARRAY_SIZE(Types) == ARRAY_SIZE(mNotifyHandles), "one handle per notification");
  if (gHiiDatabase == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiDatabase == NULL)) {
    return EFI_NOT_FOUND;
  }
  for (UINTN Index = 0; Index < ARRAY_SIZE(Types); Index++) {
    EFI_STATUS Status = gHiiDatabase->RegisterPackageNotify(gHiiDatabase, EFI_HII_PACKAGE_FORMS, NULL,
                                                            OnHiiPackageNotify, Types[Index], &mNotifyHandles[Index]);
    if (EFI_ERROR(Status)) {
      mNotifyHandles[Index] = NULL;
      return Status;
    }
  }
  return EFI_SUCCESS;
}

static VOID UnregisterPackageNotifications(VOID) {
  for (EFI_HANDLE &Handle : mNotifyHandles) {
    if (Handle != NULL && gHiiDatabase != NULL) {
      gHiiDatabase->UnregisterPackageNotify(gHiiDatabase, Handle);
    }
    Handle = NULL;
  }
}

// ---- Look-ups --------------------------------------------------------------------------------------

FORMSET_INFO *FindFormsetEntry(EFI_HII_HANDLE HiiHandle) {
  for (UINTN Index = 0; Index + 1 < FormsetCount; Index++) {
    if (FormsetHandles[Index] == HiiHandle) {
      return &FormsetTable[Index];
    }
  }
  return NULL;
}

VOID ForgetFormsetForms(UINTN Index) {
  if (Index < mFormsCapacity) {
    DxeFreePool(mForms[Index].Ids);
    mForms[Index] = {};
  }
}

VOID RetireFormsetPackage(UINT8 *Package) {
  if (mRetiredCount == mRetiredCapacity) {
    UINTN Capacity = mRetiredCapacity == 0 ? 4 : 2 * mRetiredCapacity;
    UINT8 **Grown = (UINT8 **)ReallocateZeroPool(mRetired, mRetiredCapacity * sizeof(UINT8 *), Capacity * sizeof(UINT8 *));
    if (Grown == NULL) {
      return;  // kept alive without a record: a leak, never a dangling page
    }
    mRetired = Grown;
    mRetiredCapacity = Capacity;
  }
  mRetired[mRetiredCount++] = Package;
}

// The sorted form ids of entry Index (made on first use).
static const FORMSET_FORMS *FormsOf(UINTN Index) {
  if (Index >= mFormsCapacity) {
    UINTN Capacity = FormsetCount > Index ? FormsetCount : Index + 1;
    FORMSET_FORMS *Grown = (FORMSET_FORMS *)ReallocateZeroPool(mForms, mFormsCapacity * sizeof(FORMSET_FORMS),
                                                               Capacity * sizeof(FORMSET_FORMS));
    if (Grown == NULL) {
      return NULL;
    }
    mForms = Grown;
    mFormsCapacity = Capacity;
  }
  FORMSET_FORMS *Forms = &mForms[Index];
  if (Forms->Indexed) {
    return Forms;
  }
  const UINT8 *Package = FormsetTable[Index].FormPackage;
  const UINT8 *FormSet = FormSetOf(Package);
  if (FormSet == NULL) {
    Forms->Indexed = TRUE;
    return Forms;
  }
  auto IsForm = [](const UINT8 *Opcode) {
    return (Opcode[0] == EFI_IFR_FORM_OP || Opcode[0] == EFI_IFR_FORM_MAP_OP) && IfrLength(Opcode) >= 4;
  };
  UINTN Count = 0;
  VisitScope(FormSet, PackageEnd(Package), [&](const UINT8 *Opcode) {
    Count += IsForm(Opcode) ? 1 : 0;
    return false;
  });
  Forms->Ids = Count == 0 ? NULL : (UINT16 *)DxeAllocatePool(Count * sizeof(UINT16));
  if (Count != 0 && Forms->Ids == NULL) {
    return NULL;
  }
  VisitScope(FormSet, PackageEnd(Package), [&](const UINT8 *Opcode) {
    if (IsForm(Opcode)) {
      // Forms come in ascending order as a rule: the insertion is short.
      UINT16 Id = IfrRead16(Opcode + 2);
      UINTN At = Forms->Count++;
      while (At > 0 && Forms->Ids[At - 1] > Id) {
        Forms->Ids[At] = Forms->Ids[At - 1];
        At--;
      }
      Forms->Ids[At] = Id;
    }
    return false;
  });
  Forms->Indexed = TRUE;
  return Forms;
}

static BOOLEAN HoldsForm(UINTN Index, UINT16 FormId) {
  const FORMSET_FORMS *Forms = FormsOf(Index);
  if (Forms == NULL) {
    return FALSE;
  }
  UINTN Low = 0;
  UINTN High = Forms->Count;
  while (Low < High) {
    UINTN Middle = (Low + High) / 2;
    if (Forms->Ids[Middle] == FormId) {
      return TRUE;
    }
    if (Forms->Ids[Middle] < FormId) {
      Low = Middle + 1;
    } else {
      High = Middle;
    }
  }
  return FALSE;
}

UINTN FindFormsetOfPage(const PAGE_ID_INFO *Identity, UINT16 Class, UINT16 SubClass, UINT16 FormId) {
  UINTN Menu = FormsetCount == 0 ? 0 : FormsetCount - 1;
  for (UINTN Index = 0; Identity != NULL && Index < Menu; Index++) {
    const FORMSET_INFO *Entry = &FormsetTable[Index];
    const UINT8 *FormSet = FormSetOf(Entry->FormPackage);
    if (FormSet != NULL && CompareGuid((const EFI_GUID *)(FormSet + 2), &Identity->FormsetGuid) &&
        Entry->Class == Class && Entry->SubClass == SubClass && HoldsForm(Index, FormId)) {
      return Index;
    }
  }
  return Menu;
}

EFI_HII_HANDLE FindHandleByPackageListGuid(UINTN *Counter) {
  UINTN Seen = 0;
  for (UINTN Index = 0; Index + 1 < FormsetCount; Index++) {
    UINTN Size = 0;
    if (gHiiDatabase->ExportPackageLists(gHiiDatabase, FormsetHandles[Index], &Size, NULL) != EFI_BUFFER_TOO_SMALL ||
        Size < PACKAGE_LIST_HEADER_SIZE) {
      continue;
    }
    EFI_HII_PACKAGE_LIST_HEADER *List = (EFI_HII_PACKAGE_LIST_HEADER *)DxeAllocatePool(Size);
    BOOLEAN Match = List != NULL &&
                    !EFI_ERROR(gHiiDatabase->ExportPackageLists(gHiiDatabase, FormsetHandles[Index], &Size, List)) &&
                    CompareGuid(&List->PackageListGuid, &gRaidDriverPackageListGuid);
    DxeFreePool(List);
    if (Match && Seen++ == *Counter) {
      (*Counter)++;
      return FormsetHandles[Index];
    }
  }
  return (EFI_HII_HANDLE)(UINTN)~(UINTN)0;
}

// ---- DynamicPageCount ---------------------------------------------------------------------------------

VOID StoreDynamicPageCount(VOID) {
  gRT->SetVariable(u"DynamicPageCount", &gDynamicPageCountVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                   sizeof(DynamicPageCount), &DynamicPageCount);
  if (gVariableCache != NULL && VARIABLE_INDEX_DYNAMIC_PAGE_COUNT < gVariableCacheCount &&
      VARIABLE_INDEX_DYNAMIC_PAGE_COUNT < TableVariableCount()) {
    ReloadVariableCacheEntry(&gVariableCache[VARIABLE_INDEX_DYNAMIC_PAGE_COUNT], VARIABLE_INDEX_DYNAMIC_PAGE_COUNT);
  }
}

// ---- The build ------------------------------------------------------------------------------------------

// A menu REF: {REF, length 15, prompt, help, the rest zero}.
static VOID WriteMenuRef(UINT8 *Ref, UINT16 Prompt, UINT16 Help) {
  ZeroMem(Ref, MENU_REF_SIZE);
  Ref[0] = EFI_IFR_REF_OP;
  Ref[1] = MENU_REF_SIZE;
  Ref[2] = (UINT8)Prompt;
  Ref[3] = (UINT8)(Prompt >> 8);
  Ref[4] = (UINT8)Help;
  Ref[5] = (UINT8)(Help >> 8);
}

// What the menu entries of the blob's page 0 take from the formsets found:
// the REF made for each and the handle of the last one.
struct MENU_PATCH {
  UINT64 *RefOffsets;
  EFI_HII_HANDLE *RefHandles;
  UINTN RefCount;
  EFI_HII_HANDLE LastHandle;
};

static const PAGE_INFO *BlobPage(const UINT8 *Blob, UINTN Index) {
  return (const PAGE_INFO *)(Blob + BlobPageList->Offset[Index]);
}

static const PAGE_ID_INFO *BlobIdentity(UINTN Index) {
  if (BlobPageIdList == NULL || BlobFirstPageIdInfo == NULL || Index >= BlobPageIdList->Count) {
    return NULL;
  }
  return (const PAGE_ID_INFO *)(BlobFirstPageIdInfo + Index * sizeof(PAGE_ID_INFO));
}

// The blob describes a formset with another form-package length than the
// one it has now: its blob pages are stale.
static BOOLEAN BlobDescriptionStale(const FORMSET_INFO *Formset) {
  const UINT8 *FormSet = FormSetOf(Formset->FormPackage);
  for (UINTN Index = 1; FormSet != NULL && BlobIdentity(Index) != NULL; Index++) {
    const PAGE_ID_INFO *Identity = BlobIdentity(Index);
    if (Identity->Class == Formset->Class && Identity->SubClass == Formset->SubClass &&
        CompareGuid(&Identity->FormsetGuid, (const EFI_GUID *)(FormSet + 2)) &&
        !IsBlobFormsetCurrent(Index, FormPackageLength(Formset->FormPackage))) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Makes a blob control record live in its formset: the HII handle, the
  question-opcode and condition-opener pointers into the formset's package,
  the refresh event of a REFRESH_ID question, the checkbox kind; its variable
  takes the handle when it has none.
**/
static EFI_STATUS BindBlobControl(CONTROL_INFO *Control, const FORMSET_INFO *Formset) {
  UINT8 *Package = Formset->FormPackage;
  const UINT8 *End = PackageEnd(Package);
  UINT64 Offset;
  INT64 Opener;
  CopyMem(&Offset, &Control->QuestionOpcode, sizeof(Offset));
  CopyMem(&Opener, &Control->ConditionOpener, sizeof(Opener));
  Control->HiiHandle = Formset->HiiHandle;
  // Offsets that lie outside the package name nothing of it.
  UINT64 Length = FormPackageLength(Package);
  if (Offset != 0 &&
      (Offset >= Length || Length - Offset < IFR_HEADER_SIZE || IfrLength(Package + Offset) > Length - Offset)) {
    Offset = 0;
  }
  Control->QuestionOpcode = BlobQuestionPointer(Package, Offset);
  UINT64 OpenerOffset = (UINT64)((INT64)Offset + Opener);
  if (Opener == 0 || OpenerOffset >= Length || Length - OpenerOffset < IFR_HEADER_SIZE) {
    Control->ConditionOpener = NULL;
  } else {
    Control->ConditionOpener = Package + OpenerOffset;
  }
  const UINT8 *Question = Control->QuestionOpcode;
  if (Question != NULL && Question[0] == EFI_IFR_CHECKBOX_OP) {
    Control->ControlType = GetCheckboxControlType(Control, End);
  }
  VARIABLE_INFO *Variable = WorkingVariable(Control->VariableIndex);
  if (Variable != NULL && Variable->HiiHandle == NULL) {
    Variable->HiiHandle = Formset->HiiHandle;
  }
  if ((Control->Flags & CONTROL_FLAG_REFRESH_ID) != 0 && Question != NULL) {
    const UINT8 *RefreshId = VisitScope(Question, End, [](const UINT8 *Opcode) {
      return Opcode[0] == EFI_IFR_REFRESH_ID_OP && IfrLength(Opcode) >= 18;
    });
    if (RefreshId != NULL) {
      CopyMem(&RefreshEventGroup, RefreshId + 2, sizeof(EFI_GUID));
      return CreateRefreshEvent(Control);
    }
  }
  return EFI_SUCCESS;
}

// A menu-page control of the blob: the menu REF whose offset it names, with
// that formset's handle; a placeholder takes the last formset's handle.  An
// offset that names no REF leaves no pointer behind.
static VOID BindMenuControl(CONTROL_INFO *Control, const MENU_PATCH *Patch) {
  UINT64 Offset;
  CopyMem(&Offset, &Control->QuestionOpcode, sizeof(Offset));
  Control->QuestionOpcode = NULL;
  Control->ConditionOpener = NULL;
  if (Patch->RefCount == 0) {
    return;
  }
  Control->Flags &= ~(UINT32)CONTROL_FLAG_LIVE;
  for (UINTN Index = 0; Index < Patch->RefCount; Index++) {
    if (Patch->RefOffsets[Index] == Offset) {
      Control->QuestionOpcode = mMenuPackage + Offset;
      Control->HiiHandle = Patch->RefHandles[Index];
    }
  }
  if (Control->ControlType == CONTROL_TYPE_PLACEHOLDER) {
    Control->HiiHandle = Patch->LastHandle;
  }
}

// The extra menu entry of a blob page that MenuPageExtraForms names.
static EFI_STATUS AddExtraMenuEntry(const PAGE_INFO *Page, UINT16 PageId) {
  if (Page->HiiHandle == NULL || mMenuExtraRefCount == MENU_EXTRA_REF_COUNT) {
    return EFI_SUCCESS;
  }
  const PAGE_ID_INFO *Identity = WorkingPageIdInfo(Page->PageIdIndex);
  const MENU_EXTRA_FORM *Row = NULL;
  for (UINTN Index = 0; Identity != NULL && Index < MenuPageExtraFormCount && Row == NULL; Index++) {
    const MENU_EXTRA_FORM *Candidate = &MenuPageExtraForms[Index];
    if (Candidate->FormId == Page->FormId && (Candidate->HiiHandle == NULL || Candidate->HiiHandle == Page->HiiHandle) &&
        CompareGuid(&Candidate->FormsetGuid, &Identity->FormsetGuid)) {
      Row = Candidate;
    }
  }
  if (Row == NULL) {
    return EFI_SUCCESS;
  }
  UINT8 *Ref = mMenuExtraRefs + MENU_REF_SIZE * mMenuExtraRefCount++;
  WriteMenuRef(Ref, Page->TitleToken, 0);
  CONTROL_INFO Entry = {};
  Entry.HiiHandle = Page->HiiHandle;
  Entry.ControlType = CONTROL_TYPE_REF;
  Entry.DestinationPage = PageId;
  Entry.Flags = CONTROL_FLAG_LIVE;
  Entry.QuestionOpcode = Ref;
  return AddMenuPageEntry(&Entry);
}

/**
  Copies blob page PageId and its controls into the working lists, live in
  its formset when the formset is present and the blob still describes it.
**/
static EFI_STATUS CopyBlobPage(const UINT8 *Blob, const UINT8 *BlobControls, UINT16 PageId, const UINTN *FormsetOf,
                               const MENU_PATCH *Patch) {
  const PAGE_INFO *Source = BlobPage(Blob, PageId);
  UINTN Size = PageRecordSize(Source->ControlCount);
  PAGE_INFO *Page = (PAGE_INFO *)DxeAllocateZeroPool(Size);
  if (Page == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Page, Source, Size);
  UINTN Menu = FormsetCount - 1;
  FORMSET_INFO *Formset = FormsetOf[PageId] == Menu ? NULL : &FormsetTable[FormsetOf[PageId]];
  Page->HiiHandle = NULL;
  if (Formset != NULL) {
    if (BlobDescriptionStale(Formset)) {
      Formset = NULL;  // parsed from its IFR instead; the page stays without a handle
    } else {
      Formset->Parsed = 1;
      Page->HiiHandle = Formset->HiiHandle;
    }
  }

  EFI_STATUS Status = EFI_SUCCESS;
  UINT32 *Offsets = PageControlOffsets(Page);
  for (UINT32 Index = 0; Index < Page->ControlCount && !EFI_ERROR(Status); Index++) {
    if (PageId == 0 && Offsets[Index] == 0 && ControlList.Used != 0) {
      continue;  // the menu page's offset 0 names the first record, copied first
    }
    const CONTROL_INFO *Control = (const CONTROL_INFO *)(BlobControls + Offsets[Index]);
    UINT32 Copy = AddControlRecord(Control, ControlInfoSize(Control), &Status);
    if (EFI_ERROR(Status)) {
      break;
    }
    Offsets[Index] = Copy;
    CONTROL_INFO *Live = WorkingControl(Copy);
    if (Formset != NULL) {
      Status = BindBlobControl(Live, Formset);
    } else if (PageId == 0) {
      BindMenuControl(Live, Patch);
    } else {
      Live->QuestionOpcode = NULL;  // a blob offset is no pointer
      Live->ConditionOpener = NULL;
    }
  }
  if (!EFI_ERROR(Status) && Page->ControlCount == 0) {
    // The first record of the blob's area stands at the start of the
    // control list all the same: the menu page's offset-0 entries name it.
    const CONTROL_INFO *First = (const CONTROL_INFO *)BlobControls;
    UINT32 Copy = AddControlRecord(First, ControlInfoSize(First), &Status);
    if (!EFI_ERROR(Status)) {
      WorkingControl(Copy)->QuestionOpcode = NULL;
      WorkingControl(Copy)->ConditionOpener = NULL;
    }
  }
  if (!EFI_ERROR(Status)) {
    if (PageId == 0) {
      // The menu page grows after its last offset (its head reserves two).
      UINTN Used = Page->ControlCount == 0 ? PAGE_INFO_MIN_SIZE : PAGE_INFO_HEAD_SIZE + 4 * (UINTN)Page->ControlCount;
      Status = AppendToRecordBuffer(&MenuPageRecord, &MenuPageRecordCapacity, &MenuPageRecordUsed, Page, Used);
    } else {
      Status = AddPageRecord(Page, Size);
      if (!EFI_ERROR(Status)) {
        Status = AddExtraMenuEntry(Page, PageId);
      }
    }
  }
  DxeFreePool(Page);
  return Status;
}

// The table: every candidate handle with a form package, then the menu.
static EFI_STATUS BuildFormsetHandleList(VOID) {
  EFI_HII_HANDLE *Listed = NULL;
  UINTN Count = SendFormHandleCount;
  const EFI_HII_HANDLE *Candidates = SendFormHandles;
  EFI_STATUS Status = EFI_SUCCESS;
  if (Candidates == NULL) {
    Status = ListHandles(&Listed, &Count);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    Candidates = Listed;
  }
  FormsetHandles = (EFI_HII_HANDLE *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(EFI_HII_HANDLE));
  FormsetTable = (FORMSET_INFO *)DxeAllocateZeroPool((Count + 1) * sizeof(FORMSET_INFO));
  if (FormsetHandles == NULL || FormsetTable == NULL) {
    DxeFreePool(Listed);
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Kept = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT64 ListSize;
    UINT8 *Package = GetFormPackage(Candidates[Index], &ListSize);
    if (Package == NULL) {
      continue;
    }
    FormsetHandles[Kept] = Candidates[Index];
    FORMSET_INFO *Entry = &FormsetTable[Kept++];
    Entry->FormPackage = Package;
    Entry->HiiHandle = Candidates[Index];
    Entry->PackageSize = ListSize;
    GetFormsetClass(Entry);
  }
  FormsetCount = Kept + 1;
  DxeFreePool(Listed);
  return EFI_SUCCESS;
}

// The menu formset: its package with the blob's menu GUID, and a REF per
// top-level blob page whose formset is present.
static EFI_STATUS BuildMenuFormset(const UINT8 *Blob, UINTN BlobPages, UINTN *FormsetOf, MENU_PATCH *Patch) {
  mMenuExtraRefs = (UINT8 *)DxeAllocateZeroPool(MENU_REF_SIZE * MENU_EXTRA_REF_COUNT);
  mMenuPackage = (UINT8 *)DxeAllocateZeroPool(MENU_REF_SIZE * BlobPages + MENU_FIRST_REF);
  Patch->RefOffsets = (UINT64 *)DxeAllocateZeroPool((BlobPages != 0 ? BlobPages : 1) * sizeof(UINT64));
  Patch->RefHandles = (EFI_HII_HANDLE *)DxeAllocateZeroPool((BlobPages != 0 ? BlobPages : 1) * sizeof(EFI_HII_HANDLE));
  if (mMenuExtraRefs == NULL || mMenuPackage == NULL || Patch->RefOffsets == NULL || Patch->RefHandles == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Blob != NULL) {
    CopyMem(mMenuPackage + sizeof(EFI_HII_PACKAGE_HEADER) + 2, &((const SETUP_DATA_HEADER *)Blob)->MenuFormsetGuid,
            sizeof(EFI_GUID));
  }
  mMenuExtraRefCount = 0;
  MenuEntryCount = 0;
  UINTN Menu = FormsetCount - 1;
  for (UINTN PageId = 0; PageId < BlobPages; PageId++) {
    const PAGE_INFO *Page = BlobPage(Blob, PageId);
    const PAGE_ID_INFO *Identity = BlobIdentity(Page->PageIdIndex);
    FormsetOf[PageId] = (PageId == 0 || Identity == NULL)
                            ? Menu
                            : FindFormsetOfPage(Identity, Identity->Class, Identity->SubClass, Page->FormId);
    if (PageId == 0 || Page->ParentPageId != 0) {
      continue;
    }
    MenuEntryCount++;
    if (FormsetOf[PageId] == Menu) {
      continue;
    }
    const FORMSET_INFO *Formset = &FormsetTable[FormsetOf[PageId]];
    const UINT8 *FormSet = FormSetOf(Formset->FormPackage);
    UINT64 Offset = MENU_FIRST_REF + MENU_REF_SIZE * Patch->RefCount;
    WriteMenuRef(mMenuPackage + Offset, IfrRead16(FormSet + FORM_SET_TITLE), IfrRead16(FormSet + FORM_SET_HELP));
    Patch->RefOffsets[Patch->RefCount] = Offset;
    Patch->RefHandles[Patch->RefCount++] = Formset->HiiHandle;
    Patch->LastHandle = Formset->HiiHandle;
  }
  FORMSET_INFO *MenuFormset = &FormsetTable[Menu];
  MenuFormset->FormPackage = mMenuPackage;
  MenuFormset->HiiHandle = Menu > 0 ? FormsetTable[0].HiiHandle : NULL;
  return EFI_SUCCESS;
}

// The blob's variables and identities first, so that its indexes stay
// valid; the formset GUIDs of its pages.
static EFI_STATUS CopyBlobLists(const UINT8 *Blob, UINTN BlobPages) {
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINTN Index = 0; BlobVariableList != NULL && Index < BlobVariableList->Count && !EFI_ERROR(Status); Index++) {
    Status = AddVariableRecord((const VARIABLE_INFO *)((const UINT8 *)BlobVariableList + BlobVariableList->Offset[Index]));
  }
  for (UINTN Index = 0; BlobIdentity(Index) != NULL && !EFI_ERROR(Status); Index++) {
    Status = AddPageIdRecord(BlobIdentity(Index));
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (BlobPages != 0) {
    EFI_GUID *Guids = (EFI_GUID *)ReallocateZeroPool(BlobFormsetGuids, BlobFormsetGuidCount * sizeof(EFI_GUID),
                                                     (BlobFormsetGuidCount + BlobPages) * sizeof(EFI_GUID));
    if (Guids == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    BlobFormsetGuids = Guids;
    for (UINTN PageId = 0; PageId < BlobPages; PageId++) {
      const PAGE_ID_INFO *Identity = BlobIdentity(BlobPage(Blob, PageId)->PageIdIndex);
      if (Identity != NULL) {
        BlobFormsetGuids[BlobFormsetGuidCount] = Identity->FormsetGuid;
      }
      BlobFormsetGuidCount++;
    }
  }
  return EFI_SUCCESS;
}

/**
  (Re)builds the formset table and the current tables (see Formset.h): the
  package notifications are registered, the candidate handles' form
  packages exported, the blob's pages copied (live where their formset is
  present and unchanged), every other formset parsed from its IFR, and the
  working lists finished into the current tables.

  @return EFI_SUCCESS; the failing registration's or handle list's status;
          EFI_OUT_OF_RESOURCES.  On failure the blob's tables are current.
**/
EFI_STATUS BuildFormsetTable(VOID) {
  if (FormsetTablesCurrent() || FormsetTable != NULL) {
    FreeFormsetTables();
  }
  EFI_STATUS Status = RegisterPackageNotifications();
  if (!EFI_ERROR(Status)) {
    Status = BuildFormsetHandleList();
  }
  const UINT8 *Blob = BlobPageList != NULL ? SetupDataBlob : NULL;
  const UINT8 *BlobControls = ControlArea;
  UINTN BlobPages = Blob != NULL ? BlobPageList->Count : 0;
  UINTN *FormsetOf = NULL;
  MENU_PATCH Patch = {};
  if (!EFI_ERROR(Status)) {
    FormsetOf = (UINTN *)DxeAllocateZeroPool((BlobPages != 0 ? BlobPages : 1) * sizeof(UINTN));
    Status = FormsetOf == NULL ? EFI_OUT_OF_RESOURCES : BuildMenuFormset(Blob, BlobPages, FormsetOf, &Patch);
  }
  if (!EFI_ERROR(Status)) {
    Status = CopyBlobLists(Blob, BlobPages);
  }
  for (UINTN PageId = 0; PageId < BlobPages && !EFI_ERROR(Status); PageId++) {
    Status = CopyBlobPage(Blob, BlobControls, (UINT16)PageId, FormsetOf, &Patch);
  }
  DxeFreePool(FormsetOf);
  DxeFreePool(Patch.RefOffsets);
  DxeFreePool(Patch.RefHandles);

  if (!EFI_ERROR(Status)) {
    UINT64 Parsed = 0;
    for (UINTN Index = 0; Index + 1 < FormsetCount; Index++) {
      FORMSET_INFO *Formset = &FormsetTable[Index];
      if (Formset->FormPackage != NULL && !Formset->Parsed && ParseFormPackage(Formset) == EFI_SUCCESS) {
        Parsed++;
      }
    }
    DynamicPageCount = Parsed;
    StoreDynamicPageCount();
    Status = FinishWorkingLists();
  }
  if (EFI_ERROR(Status)) {
    FreeFormsetTables();
  } else {
    ReportParsedFormsets();
  }
  return Status;
}

/**
  Frees the formset table and what was built from it (see Formset.h), the
  refresh events of its controls among it.  The package-notification queue
  is kept: SendForm and the main loop empty it.
**/
VOID FreeFormsetTables(VOID) {
  UnregisterPackageNotifications();
  // The refresh events point into the tables.
  CloseRefreshEvents();
  for (UINTN Index = 0; Index < FormsetCount; Index++) {
    if (FormsetTable[Index].FormPackage != mMenuPackage) {
      DxeFreePool(FormsetTable[Index].FormPackage);
    }
    ForgetFormsetForms(Index);
  }
  for (UINTN Index = 0; Index < mRetiredCount; Index++) {
    DxeFreePool(mRetired[Index]);
  }
  FreePoolAndNull(&mRetired);
  mRetiredCount = mRetiredCapacity = 0;
  DxeFreePool(mForms);
  mForms = NULL;
  mFormsCapacity = 0;
  DxeFreePool(FormsetTable);
  FormsetTable = NULL;
  FormsetCount = 0;
  FreePoolAndNull(&FormsetHandles);
  FreePoolAndNull(&mMenuPackage);
  FreePoolAndNull(&mMenuExtraRefs);
  mMenuExtraRefCount = 0;
  RunTimeAddPending = 0;
  PendingFormsetHandle = NULL;
  FreePoolAndNull(&BlobFormsetGuids);
  BlobFormsetGuidCount = 0;
  ReleaseCurrentTables();
}
