#include "engine/hooks/Hooks.h"

// The table the dispatch reads.  Only tests select another one.
static const HOOK_TABLE *mActiveHookTable = &HookTable;

const HOOK_TABLE *SelectHookTable(const HOOK_TABLE *Table) {
  const HOOK_TABLE *Previous = mActiveHookTable;
  mActiveHookTable = (Table != NULL) ? Table : &HookTable;
  return Previous;
}

/**
  Finds the table entry of a hook identifier with a plain scan from the start
  (the key hook runs for every key, so nothing is allocated here).

  @param HookId  the identifier.
  @param First   receives the index of the first implementation.
  @param Last    receives the index of the last one (First - 1 when none).
  @return the entry, or NULL when the identifier is not in the table.
**/
const HOOK_ENTRY *FindHookList(UINT32 HookId, INTN *First, INTN *Last) {
  const HOOK_TABLE *Table = mActiveHookTable;
  for (UINTN Index = 0; Index < Table->EntryCount; Index++) {
    const HOOK_ENTRY *Entry = &Table->Entries[Index];
    if (Entry->Id == HookId) {
      *First = Entry->First;
      *Last = (INTN)Entry->First + (INTN)Entry->Count - 1;
      return Entry;
    }
  }
  return NULL;
}

// The entry of HookId when it is present with the expected kind.  An entry of
// another kind is a table fault; it is treated like an entry without
// implementations so that nothing is called through the wrong type.
static const HOOK_ENTRY *FindHookOfKind(UINT32 HookId, HOOK_KIND Kind, INTN *First, INTN *Last) {
  const HOOK_ENTRY *Entry = FindHookList(HookId, First, Last);
  if (Entry != NULL && Entry->Kind != Kind) {
    *Last = *First - 1;
  }
  return Entry;
}

VOID CallHook(UINT32 HookId, HOOK_PROC Default) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindNone, &First, &Last) == NULL) {
    if (Default != NULL) {
      Default();
    }
    return;
  }
  for (INTN Index = First; Index <= Last; Index++) {
    mActiveHookTable->None[Index]();
  }
}

VOID CallHookWithArgs(UINT32 HookId, HOOK_OBJECT_VALUE_PROC Default, VOID *Object, UINTN Value) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindObjectValue, &First, &Last) == NULL) {
    if (Default != NULL) {
      Default(Object, Value);
    }
    return;
  }
  for (INTN Index = First; Index <= Last; Index++) {
    mActiveHookTable->ObjectValue[Index](Object, Value);
  }
}

UINT64 CallHookForValue(UINT32 HookId, HOOK_QUERY_PROC Default, VOID *Object) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindQuery, &First, &Last) == NULL) {
    return (Default != NULL) ? Default(Object) : 0;
  }
  UINT64 Result = 0;
  for (INTN Index = First; Index <= Last; Index++) {
    Result = mActiveHookTable->Query[Index](Object);
  }
  return Result;
}

// Boolean-or: every implementation runs, also after one answered TRUE.
BOOLEAN CallHookForFlag(UINT32 HookId, HOOK_FLAG_PROC Default) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindFlag, &First, &Last) == NULL) {
    return (Default != NULL) ? Default() : FALSE;
  }
  BOOLEAN Result = FALSE;
  for (INTN Index = First; Index <= Last; Index++) {
    if (mActiveHookTable->Flag[Index]()) {
      Result = TRUE;
    }
  }
  return Result;
}

// The key record goes by value: each implementation gets its own copy of the
// caller's record, so none sees another's changes.
UINT32 CallHookForKey(UINT32 HookId, HOOK_KEY_PROC Default, const HOOK_KEY_RECORD *Key) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindKey, &First, &Last) == NULL) {
    return (Default != NULL) ? Default(*Key) : 0;
  }
  UINT32 Result = 0;
  for (INTN Index = First; Index <= Last; Index++) {
    HOOK_KEY_RECORD Copy = *Key;
    Result = mActiveHookTable->Key[Index](Copy);
  }
  return Result;
}

UINT64 CallHookForColors(UINT32 HookId, HOOK_COLORS_PROC Default, UINT8 **Targets) {
  INTN First;
  INTN Last;
  if (FindHookOfKind(HookId, HookKindColors, &First, &Last) == NULL) {
    return (Default != NULL) ? Default(Targets) : 0;
  }
  UINT64 Result = 0;
  for (INTN Index = First; Index <= Last; Index++) {
    Result = mActiveHookTable->Colors[Index](Targets);
  }
  return Result;
}

VOID EmptyHook(VOID) {}

VOID EmptyHook(VOID *Object, UINTN Value) {}

UINT64 NoOpSuccess(VOID *Object) { return 0; }
