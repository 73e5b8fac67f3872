// The engine store as the password code reads it: the two encoded
// passwords and the quiet-boot byte.
#include "engine/helpers/EngineHelpers.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "browser/records/Tables.h"

VOID *GetEngineStore(UINTN *Size) {
  *Size = 0;
  if (TableVariableCount() > VARIABLE_INDEX_ENGINE_STORE && gVariableCache != NULL &&
      gVariableCacheCount > VARIABLE_INDEX_ENGINE_STORE) {
    const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[VARIABLE_INDEX_ENGINE_STORE];
    if (Cached->Buffer != NULL && Cached->Size == ENGINE_STORE_SIZE) {
      VOID *Copy = DxeAllocatePool(ENGINE_STORE_SIZE);
      if (Copy != NULL) {
        CopyMem(Copy, Cached->Buffer, ENGINE_STORE_SIZE);
        *Size = ENGINE_STORE_SIZE;
      }
      return Copy;
    }
  }
  return GetVariableAlloc(u"BRXWIQSetup", &gEngineStoreVariableGuid, NULL, Size);
}

static BOOLEAN AnyByteSet(const UINT8 *Bytes, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Bytes[Index] != 0) {
      return TRUE;
    }
  }
  return FALSE;
}

UINT32 PasswordsSet(VOID) {
  UINTN Size = 0;
  UINT8 *Store = (UINT8 *)GetEngineStore(&Size);
  UINT32 Set = 0;
  if (Store != NULL && Size == ENGINE_STORE_SIZE) {
    Set |= AnyByteSet(Store, PASSWORD_BYTES) ? PASSWORD_FIRST_SET : 0;
    Set |= AnyByteSet(Store + PASSWORD_BYTES, PASSWORD_BYTES) ? PASSWORD_SECOND_SET : 0;
  }
  WipeAndFreePool(&Store, Size);
  return Set;
}
