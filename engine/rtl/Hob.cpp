// The hand-off block walk.
#include "engine/rtl/Rtl.h"

// Finds the next HOB of Type after *Hob.  The HOB given is never the result.
//   EFI_SUCCESS            *Hob is the HOB found
//   EFI_INVALID_PARAMETER  Hob or *Hob is NULL
//   EFI_NOT_FOUND          the end of the list came first, or a HOB shorter
//                          than its header (a corrupt list) stopped the walk;
//                          *Hob is unchanged
EFI_STATUS DxeFindNextHob(UINT16 Type, VOID **Hob) {
  if (Hob == NULL || *Hob == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_HOB_GENERIC_HEADER *Current = (const EFI_HOB_GENERIC_HEADER *)*Hob;
  for (;;) {
    if (Current->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || Current->HobLength < sizeof(EFI_HOB_GENERIC_HEADER)) {
      return EFI_NOT_FOUND;
    }
    Current = (const EFI_HOB_GENERIC_HEADER *)((const UINT8 *)Current + Current->HobLength);
    if (Current->HobType == Type) {
      *Hob = (VOID *)Current;
      return EFI_SUCCESS;
    }
  }
}

UINT32 HobBootMode(VOID) {
  const EFI_HOB_HANDOFF_INFO_TABLE *Table =
      (const EFI_HOB_HANDOFF_INFO_TABLE *)GetSystemConfigurationTable(&gEfiHobListGuid);
  return Table != NULL && Table->Header.HobType == EFI_HOB_TYPE_HANDOFF ? Table->BootMode : 0;
}
