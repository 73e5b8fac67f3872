// Lookup in the system table's configuration table.
#include "engine/rtl/Rtl.h"

// The VendorTable of the first configuration entry with Guid; NULL when none
// has it (or no system table is bound).
VOID *GetSystemConfigurationTable(const EFI_GUID *Guid) {
  if (gST == NULL || gST->ConfigurationTable == NULL || Guid == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < gST->NumberOfTableEntries; Index++) {
    if (CompareGuid(&gST->ConfigurationTable[Index].VendorGuid, Guid)) {
      return gST->ConfigurationTable[Index].VendorTable;
    }
  }
  return NULL;
}
