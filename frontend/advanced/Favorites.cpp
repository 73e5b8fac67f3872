// The favourites (see Favorites.h).
#include "frontend/advanced/Favorites.h"

#include "browser/access/IfrAccess.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/AdvancedForms.h"

FAVORITE_ENTRY *FavoriteEntries;
UINTN FavoriteCount;
UINTN FavoriteCapacity;
UINT8 FavoritesChanged = 1;
UINT8 MyFavReadState;
UINT8 RecoverDefaults;

const DEFAULT_FAVORITE DefaultFavoriteTable[] = {
    {412, 10009}, {3430, 10009}, {38, 10014}, {877, 10014}, {36, 10014}, {954, 10014}, {1985, 10014}, {0, 0},
};

static BOOLEAN NewFavoriteArray(UINTN Entries) {
  FavoriteEntries = (FAVORITE_ENTRY *)DxeAllocateZeroPool((Entries + FAVORITES_EXTRA_ROOM) * sizeof(FAVORITE_ENTRY));
  FavoriteCapacity = FavoriteEntries != NULL ? Entries + FAVORITES_EXTRA_ROOM : 0;
  FavoriteCount = 0;
  return FavoriteEntries != NULL;
}

static BOOLEAN MyFavExists(VOID) {
  UINTN Size = 0;
  EFI_STATUS Status =
      gRT->GetVariable((CHAR16 *)FAVORITES_VARIABLE_NAME, (EFI_GUID *)&gBoardFlagsVariableGuid, NULL, &Size, NULL);
  return Status == EFI_BUFFER_TOO_SMALL || Status == EFI_SUCCESS;
}

EFI_STATUS LoadFavorites(VOID) {
  if (FavoriteEntries != NULL) {
    return EFI_SUCCESS;
  }
  UINTN Size = 0;
  UINT8 *Stored = (UINT8 *)GetVariableAlloc(FAVORITES_VARIABLE_NAME, &gBoardFlagsVariableGuid, NULL, &Size);
  UINTN Entries = Stored != NULL ? Size / sizeof(FAVORITE_ENTRY) : 0;
  if (!NewFavoriteArray(Entries)) {
    DxeFreePool(Stored);
    return EFI_OUT_OF_RESOURCES;
  }
  if (Entries > 0) {
    CopyMem(FavoriteEntries, Stored, Entries * sizeof(FAVORITE_ENTRY));
  }
  FavoriteCount = Entries;
  DxeFreePool(Stored);
  return EFI_SUCCESS;
}

BOOLEAN FavoriteDefaultsWanted(VOID) {
  UINT8 Value = 0;
  UINTN Size = sizeof(Value);
  EFI_STATUS Status = gRT->GetVariable((CHAR16 *)FAVORITES_DELETE_ALL_NAME, (EFI_GUID *)&gBoardFlagsVariableGuid,
                                       NULL, &Size, &Value);
  return EFI_ERROR(Status) || Value == 0;
}

static UINT16 FormOfControl(const CONTROL_INFO *Control) {
  PAGE_INFO *Page = TablePage(Control->PageId);
  return Page != NULL ? Page->FormId : 0;
}

static BOOLEAN AppendEntry(UINT16 Ordinal, UINT16 Key, UINT16 FormId) {
  if (FavoriteEntries == NULL || FavoriteCount >= FavoriteCapacity) {
    return FALSE;
  }
  FavoriteEntries[FavoriteCount++] = {Ordinal, Key, FormId};
  return TRUE;
}

static const DEFAULT_FAVORITE *DefaultRowOf(UINT16 FormId, UINT16 Prompt) {
  for (const DEFAULT_FAVORITE *Row = DefaultFavoriteTable; Row->FormId != 0; Row++) {
    if (Row->FormId == FormId && Row->PromptToken == Prompt) {
      return Row;
    }
  }
  return NULL;
}

VOID BuildDefaultFavorites(VOID) {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsLivePage(Page) || IsHiddenBootFlowPage(Page) || Page->FormId == FORM_NEVER_SHOWN ||
        Page->FormId == FORM_MENU || Page->ControlCount == 0) {
      continue;
    }
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      if (IsListTemplateControl(Control)) {
        continue;
      }
      if (MyFavReadState == MYFAV_NOT_READ) {
        if (MyFavExists()) {
          MyFavReadState = MYFAV_PRESENT;
        } else {
          MyFavReadState = MYFAV_ABSENT;
          FreePoolAndNull(&FavoriteEntries);
          if (!NewFavoriteArray(0)) {
            return;
          }
        }
      }
      if (MyFavReadState == MYFAV_PRESENT && !RecoverDefaults) {
        continue;
      }
      if (DefaultRowOf(Page->FormId, IfrGetPromptToken(Control->QuestionOpcode)) != NULL &&
          FindFavoriteOf(Control) == NULL) {
        AppendEntry(Control->Ordinal, Control->ExtensionKey, Page->FormId);
      }
    }
  }
}

FAVORITE_ENTRY *FindFavoriteOf(const CONTROL_INFO *Control) {
  UINT16 FormId = FormOfControl(Control);
  for (UINTN Index = 0; Index < FavoriteCount; Index++) {
    FAVORITE_ENTRY *Entry = &FavoriteEntries[Index];
    if (Entry->Ordinal == Control->Ordinal && Entry->ExtensionKey == Control->ExtensionKey &&
        Entry->FormId == FormId) {
      return Entry;
    }
  }
  return NULL;
}

EFI_STATUS AddFavoriteControl(const CONTROL_INFO *Control) {
  if (Control == NULL || TablePage(Control->PageId) == NULL) {
    return EFI_NOT_FOUND;
  }
  if (FindFavoriteOf(Control) != NULL) {
    return EFI_ALREADY_STARTED;
  }
  if (!AppendEntry(Control->Ordinal, Control->ExtensionKey, FormOfControl(Control))) {
    return EFI_OUT_OF_RESOURCES;
  }
  FavoritesChanged = 1;
  return EFI_SUCCESS;
}

BOOLEAN RemoveFavoriteControl(const CONTROL_INFO *Control) {
  FAVORITE_ENTRY *Entry = Control != NULL ? FindFavoriteOf(Control) : NULL;
  if (Entry == NULL) {
    return FALSE;
  }
  UINTN Index = (UINTN)(Entry - FavoriteEntries);
  CopyMem(Entry, Entry + 1, (FavoriteCount - Index - 1) * sizeof(FAVORITE_ENTRY));
  FavoriteCount--;
  FavoritesChanged = 1;
  return TRUE;
}

VOID RemoveAllFavorites(VOID) {
  if (FavoriteCount != 0) {
    FavoriteCount = 0;
    FavoritesChanged = 1;
  }
}

CONTROL_INFO *FindFavoriteControl(const FAVORITE_ENTRY *Entry) {
  CONTROL_INFO *Control = FindControlByIdentity(FindMainPageOfForm(Entry->FormId), Entry->Ordinal,
                                                Entry->ExtensionKey);
  return Control != NULL && !IsListTemplateControl(Control) ? Control : NULL;
}

EFI_STATUS SetFavoritesDeleteAll(UINT8 Value) {
  return gRT->SetVariable((CHAR16 *)FAVORITES_DELETE_ALL_NAME, (EFI_GUID *)&gBoardFlagsVariableGuid,
                          FAVORITES_DELETE_ALL_ATTRIBUTES, sizeof(Value), &Value);
}

EFI_STATUS SaveFavorites(VOID) {
  if (FavoriteEntries == NULL) {
    return EFI_SUCCESS;
  }
  return gRT->SetVariable((CHAR16 *)FAVORITES_VARIABLE_NAME, (EFI_GUID *)&gBoardFlagsVariableGuid,
                          FAVORITES_ATTRIBUTES, FavoriteCount * sizeof(FAVORITE_ENTRY), FavoriteEntries);
}

VOID FreeFavorites(VOID) {
  FreePoolAndNull(&FavoriteEntries);
  FavoriteCount = 0;
  FavoriteCapacity = 0;
  MyFavReadState = MYFAV_NOT_READ;
}
