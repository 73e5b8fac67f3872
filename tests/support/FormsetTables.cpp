/*
 * Feeds the current tables' own variables and page ids back in as records, parses one form package
 * after them, then finishes the three lists. The first error ends the work and is returned.
 */
#include "support/FormsetTables.h"

#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"

namespace testing_support {

EFI_STATUS ParseOnCurrentTables(EFI_HII_HANDLE HiiHandle, UINT8 *FormPackage) {
  for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
    EFI_STATUS Status = AddVariableRecord(TableVariable(Index));
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  // A null PageIdList means there are no page ids to carry over.
  for (UINTN Index = 0; PageIdList != nullptr && Index < PageIdList->Count; Index++) {
    EFI_STATUS Status = AddPageIdRecord(TablePageIdInfo(Index));
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  FORMSET_INFO Info{};
  Info.FormPackage = FormPackage;
  Info.HiiHandle = HiiHandle;
  EFI_STATUS Status = ParseFormPackage(&Info);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // Each list is finished only if the one before it succeeded.
  Status = FinishPageIdList();
  if (!EFI_ERROR(Status)) {
    Status = FinishVariableList();
  }
  if (!EFI_ERROR(Status)) {
    Status = FinishPageList();
  }
  return Status;
}

}  // namespace testing_support
