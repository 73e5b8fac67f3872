// The focus list, focus moves and key delivery.
#include "gui/input/FocusManager.h"

#include "gui/app/GuiStatus.h"
#include "gui/compose/Compositor.h"
#include "gui/widget/Widget.h"

// Keeps the page's focus order as a doubly linked list and routes key actions through it. Adding,
// inserting, removing and regrouping work on the list between First and Last, while Focused points
// at one of its entries or is NULL. SetFocus is the path by which FocusFirst and EnsureFocus move
// the focus, and DispatchKey starts from the entry it leaves in Focused. Widget handlers may call
// back into the manager and free entries, so an entry pointer must be looked up again after a
// handler has run. The entries hold plain widget pointers without a reference, so ForgetWidget has
// to run before a listed widget's memory goes.
CWidget *LastFocusedWidget;

// The parentheses after the class name zero the object, so First, Last and Focused start as NULL.
// ListenerIndex needs its explicit -1 because 0 is a valid slot, and it stays -1 when there is no
// application.
CFocusManager *CFocusManager::Create() {
  CFocusManager *Manager = new (RtlNoThrow) CFocusManager();
  if (Manager == NULL) {
    return NULL;
  }
  Manager->ListenerIndex = -1;
  if (CGuiApplication *App = CGuiApplication::GetInstance()) {
    Manager->ListenerIndex = App->AddKeyListener(Manager);
  }
  return Manager;
}

VOID CFocusManager::Destroy() {
  FreeEntries();
  CGuiApplication *App = CGuiApplication::Existing();
  // The slot is emptied only while it still holds this manager, since another listener may have
  // taken it meanwhile.
  if (App != NULL && ListenerIndex >= 0 && App->KeyListeners[ListenerIndex] == this) {
    App->KeyListeners[ListenerIndex] = NULL;
  }
  delete this;
}

FOCUS_ENTRY *CFocusManager::FindEntry(const CWidget *Widget) const {
  for (FOCUS_ENTRY *Entry = Last; Entry != NULL; Entry = Entry->Prev) {
    if (Entry->Widget == Widget) {
      return Entry;
    }
  }
  return NULL;
}

// Takes the entry out of the list but leaves freeing it to the caller. First, Last and Focused are
// corrected here, so none of them keeps pointing at an entry about to be freed.
VOID CFocusManager::Unlink(FOCUS_ENTRY *Entry) {
  if (Entry->Prev != NULL) {
    Entry->Prev->Next = Entry->Next;
  } else {
    First = Entry->Next;
  }
  if (Entry->Next != NULL) {
    Entry->Next->Prev = Entry->Prev;
  } else {
    Last = Entry->Prev;
  }
  if (Focused == Entry) {
    Focused = NULL;
  }
}

VOID CFocusManager::FreeEntries() {
  for (FOCUS_ENTRY *Entry = First; Entry != NULL;) {
    FOCUS_ENTRY *Next = Entry->Next;
    RtlFree(Entry);
    Entry = Next;
  }
  First = NULL;
  Last = NULL;
  Focused = NULL;
}

// A widget already listed keeps its place and just gets the new flag; clearing the flag does not
// take the focus away. When the allocation fails the widget stays unlisted.
VOID CFocusManager::AddWidget(CWidget *Widget, BOOLEAN Focusable) {
  FOCUS_ENTRY *Entry = FindEntry(Widget);
  if (Entry != NULL) {
    Entry->Focusable = Focusable ? 1 : 0;
    return;
  }
  Entry = (FOCUS_ENTRY *)RtlZeroAlloc(sizeof(FOCUS_ENTRY));
  if (Entry == NULL) {
    return;
  }
  Entry->Focusable = Focusable ? 1 : 0;
  Entry->Widget = Widget;
  Entry->Prev = Last;
  if (Last != NULL) {
    Last->Next = Entry;
  } else {
    First = Entry;
  }
  Last = Entry;
}

VOID CFocusManager::FocusFirst() {
  for (FOCUS_ENTRY *Entry = First; Entry != NULL; Entry = Entry->Next) {
    if (Entry->Focusable != 0) {
      SetFocus(Entry->Widget);
      // Returning at once matters: the handlers run by SetFocus may have freed Entry, so its Next
      // must not be read.
      return;
    }
  }
}

// A focused entry that has lost its focusable flag also triggers a new search. If no entry is
// focusable, the result is the old focused widget, or NULL when there was none.
CWidget *CFocusManager::EnsureFocus() {
  if (Focused == NULL || Focused->Focusable == 0) {
    FocusFirst();
  }
  return FocusedWidget();
}

/**
  Blurs the focused widget and focuses Widget (also when it already had the
  focus).  Nothing for NULL, an unlisted widget or a non-focusable entry.
**/
VOID CFocusManager::SetFocus(CWidget *Widget) {
  if (Widget == NULL) {
    return;
  }
  FOCUS_ENTRY *Entry = FindEntry(Widget);
  if (Entry == NULL || Entry->Focusable == 0) {
    return;
  }
  // The reference keeps Widget alive across the old widget's blur handler, which could otherwise
  // destroy it before it is focused.
  Widget->AddRef();
  if (Focused != NULL) {
    CWidget *Old = Focused->Widget;
    // Cleared before the blur, so a handler that asks for the focus, or calls SetFocus itself,
    // does not find the old widget still focused and blur it twice.
    Focused = NULL;
    Old->AddRef();
    Old->OnBlur();
    Old->Release();
  }
  // The blur may have changed the list.
  Entry = FindEntry(Widget);
  if (Entry != NULL) {
    Focused = Entry;
    Widget->OnFocus();
  }
  Widget->Release();
}

VOID CFocusManager::DropFocus(CWidget *Widget) {
  // For a widget listed twice, the focus is dropped only when it sits on the later entry, the one
  // FindEntry returns.
  if (Focused == NULL || Widget == NULL || FindEntry(Widget) != Focused) {
    return;
  }
  Focused = NULL;
  Widget->AddRef();
  Widget->OnBlur();
  Widget->Release();
}

// The blur goes out while the list is still intact, and the entries are freed afterwards. With
// LeaveMain set no blur is sent.
VOID CFocusManager::Clear() {
  CGuiApplication *App = CGuiApplication::Existing();
  if (Focused != NULL && (App == NULL || App->LeaveMain == 0)) {
    CWidget *Old = Focused->Widget;
    Focused = NULL;
    Old->AddRef();
    Old->OnBlur();
    Old->Release();
  }
  FreeEntries();
}

// Each new entry becomes the anchor for the next, which keeps the given order: inserting B and C
// after A in the list A, D gives A, B, C, D. Widgets beyond FOCUS_GROUP_MAX are dropped, and if an
// allocation fails the entries linked so far remain.
VOID CFocusManager::InsertAfter(CWidget *Widget, CWidget **Widgets, UINT32 Count) {
  if (Count == 0 || Widget == NULL) {
    return;
  }
  FOCUS_ENTRY *After = FindEntry(Widget);
  if (After == NULL) {
    return;
  }
  if (Count > FOCUS_GROUP_MAX) {
    Count = FOCUS_GROUP_MAX;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    FOCUS_ENTRY *Entry = (FOCUS_ENTRY *)RtlZeroAlloc(sizeof(FOCUS_ENTRY));
    if (Entry == NULL) {
      return;
    }
    Entry->Focusable = 1;
    Entry->Widget = Widgets[Index];
    Entry->Prev = After;
    Entry->Next = After->Next;
    if (After->Next != NULL) {
      After->Next->Prev = Entry;
    } else {
      Last = Entry;
    }
    After->Next = Entry;
    After = Entry;
  }
}

/**
  Removes the run of entries Widgets[0 .. Count-1] that directly follows
  Widget's entry.  When the entries after Widget's are not exactly that run,
  nothing changes.  A focus inside the run is cleared without a blur.
**/
VOID CFocusManager::RemoveWidgets(CWidget *Widget, CWidget **Widgets, UINT32 Count) {
  if (Count == 0 || Widget == NULL) {
    return;
  }
  FOCUS_ENTRY *Anchor = FindEntry(Widget);
  if (Anchor == NULL || FindEntry(Widgets[Count - 1]) == NULL) {
    return;
  }
  FOCUS_ENTRY *Entry = Anchor->Next;
  // The whole run is compared before anything is unlinked, so a mismatch at the last widget still
  // leaves the list untouched.
  for (UINT32 Index = 0; Index < Count; Index++, Entry = Entry->Next) {
    if (Entry == NULL || Entry->Widget != Widgets[Index]) {
      return;
    }
  }
  Entry = Anchor->Next;
  for (UINT32 Index = 0; Index < Count; Index++) {
    FOCUS_ENTRY *Next = Entry->Next;
    Unlink(Entry);
    RtlFree(Entry);
    Entry = Next;
  }
}

/**
  Relinks the entries of Widgets, which must form one consecutive run of the
  list, in the given order in the same place.  Nothing when they do not.
**/
VOID CFocusManager::MoveGroup(CWidget **Widgets, UINT32 Count) {
  if (Count == 0 || Count > FOCUS_GROUP_MAX) {
    return;
  }
  FOCUS_ENTRY *Entries[FOCUS_GROUP_MAX];
  for (UINT32 Index = 0; Index < Count; Index++) {
    Entries[Index] = FindEntry(Widgets[Index]);
    if (Entries[Index] == NULL) {
      return;
    }
    // Refuses a widget given twice, because linking the same entry at two positions would corrupt
    // the list.
    for (UINT32 Other = 0; Other < Index; Other++) {
      if (Entries[Other] == Entries[Index]) {
        return;
      }
    }
  }
  auto InRun = [&](const FOCUS_ENTRY *Entry) -> BOOLEAN {
    for (UINT32 Index = 0; Index < Count; Index++) {
      if (Entries[Index] == Entry) {
        return TRUE;
      }
    }
    return FALSE;
  };
  // The run's first entry is the one whose previous entry is outside it.
  FOCUS_ENTRY *Start = NULL;
  // A second entry with an outside predecessor means the widgets form more than one run. In A, B,
  // C, D the group C, B has B as its start, as only B's predecessor A is outside.
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (!InRun(Entries[Index]->Prev)) {
      if (Start != NULL) {
        return;
      }
      Start = Entries[Index];
    }
  }
  FOCUS_ENTRY *End = Start;
  for (UINT32 Index = 1; Index < Count; Index++) {
    End = End->Next;
    if (End == NULL || !InRun(End)) {
      return;
    }
  }
  // The neighbours are saved before relinking overwrites the pointers. For the group C, B in A, B,
  // C, D they are A and D, and the list becomes A, C, B, D.
  FOCUS_ENTRY *Before = Start->Prev;
  FOCUS_ENTRY *After = End->Next;
  FOCUS_ENTRY *Previous = Before;
  for (UINT32 Index = 0; Index < Count; Index++) {
    Entries[Index]->Prev = Previous;
    if (Previous != NULL) {
      Previous->Next = Entries[Index];
    } else {
      First = Entries[Index];
    }
    Previous = Entries[Index];
  }
  Previous->Next = After;
  if (After != NULL) {
    After->Prev = Previous;
  } else {
    Last = Previous;
  }
}

// Reports a widget without moving the focus. Previous and next stop at the ends instead of
// wrapping, and find nothing without a focus. When nothing is found *Out is left as it was, so
// callers should set it beforehand.
VOID CFocusManager::Navigate(UINT32 Code, CWidget **Out) {
  FOCUS_ENTRY *Found = NULL;
  switch (Code) {
    case FOCUS_PREVIOUS:
      for (FOCUS_ENTRY *Entry = Focused != NULL ? Focused->Prev : NULL; Entry != NULL && Found == NULL;
           Entry = Entry->Prev) {
        Found = Entry->Focusable != 0 ? Entry : NULL;
      }
      break;
    case FOCUS_NEXT:
      for (FOCUS_ENTRY *Entry = Focused != NULL ? Focused->Next : NULL; Entry != NULL && Found == NULL;
           Entry = Entry->Next) {
        Found = Entry->Focusable != 0 ? Entry : NULL;
      }
      break;
    case FOCUS_LAST:
      Found = Last;
      break;
    case FOCUS_FIRST:
      Found = First;
      break;
    case FOCUS_LAST_FOCUSABLE:
      for (FOCUS_ENTRY *Entry = Last; Entry != NULL && Found == NULL; Entry = Entry->Prev) {
        Found = Entry->Focusable != 0 ? Entry : NULL;
      }
      break;
    case FOCUS_FIRST_FOCUSABLE:
      for (FOCUS_ENTRY *Entry = First; Entry != NULL && Found == NULL; Entry = Entry->Next) {
        Found = Entry->Focusable != 0 ? Entry : NULL;
      }
      break;
    case FOCUS_CURRENT:
      Found = Focused;
      break;
    default:
      break;
  }
  if (Found != NULL && Out != NULL) {
    *Out = Found->Widget;
  }
}

/**
  Delivers Action to the focused widget (or, with its keys-to-next flag, to
  the widget of the next entry); when it is not consumed it climbs the
  focused widget's ancestors.  Without a focus the default key target gets
  it.  Every widget is held while its OnKey runs.
**/
VOID CFocusManager::DispatchKey(UINT32 Action) {
  if (Focused == NULL) {
    CScreenCompositor *Compositor = CScreenCompositor::Existing();
    if (Compositor != NULL && Compositor->DefaultKeyTarget != NULL) {
      CWidget *Target = Compositor->DefaultKeyTarget;
      Target->AddRef();
      Target->OnKey(Action);
      Target->Release();
    }
    return;
  }
  CWidget *Widget = Focused->Widget;
  CWidget *Target = Widget;
  if (Widget->GetKeysToNext() && Focused->Next != NULL) {
    Target = Focused->Next->Widget;
  }
  Widget->AddRef();
  Target->AddRef();
  BOOLEAN Consumed = Target->OnKey(Action);
  Target->Release();
  // The climb starts at the focused widget's parent even when the next entry's widget was the
  // target, so in that case the focused widget itself does not see the key.
  CWidget *Ancestor = Widget->GetParent();
  while (!Consumed && Ancestor != NULL) {
    Ancestor->AddRef();
    Consumed = Ancestor->OnKey(Action);
    // The parent is read after the handler but before the release, while the ancestor is still
    // held.
    CWidget *Next = Ancestor->GetParent();
    Ancestor->Release();
    Ancestor = Next;
  }
  Widget->Release();
}

// Walks the complete list instead of using FindEntry, because InsertAfter can list a widget more
// than once.
VOID CFocusManager::ForgetWidget(CWidget *Widget) {
  for (FOCUS_ENTRY *Entry = First; Entry != NULL;) {
    FOCUS_ENTRY *Next = Entry->Next;
    if (Entry->Widget == Widget) {
      Unlink(Entry);
      RtlFree(Entry);
    }
    Entry = Next;
  }
}
