// The debug report of a formset table just built: one line per formset
// parsed from IFR, with what the session holds of it.  On real firmware the
// debug output is the one window into what the engine made of another
// driver's forms.
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"

/**
  For each formset of the table parsed from its IFR: its FORM_SET GUID, the
  pages of its handle and GUID, their controls, the controls with a
  question id and the variables of its handle, as one debug line
  "formset <GUID>: pages P, controls C, questions Q, varstores V".
**/
VOID ReportParsedFormsets(VOID) {
  for (UINTN Index = 0; FormsetTable != NULL && Index + 1 < FormsetCount; Index++) {
    const FORMSET_INFO *Formset = &FormsetTable[Index];
    if (Formset->FormPackage == NULL || !Formset->Parsed) {
      continue;
    }
    EFI_GUID Guid;
    CopyMem(&Guid, Formset->FormPackage + sizeof(EFI_HII_PACKAGE_HEADER) + 2, sizeof(Guid));
    UINTN Pages = 0;
    UINTN Controls = 0;
    UINTN Questions = 0;
    for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      const PAGE_ID_INFO *Identity = Page != NULL ? TablePageIdInfo(Page->PageIdIndex) : NULL;
      if (Identity == NULL || Page->HiiHandle != Formset->HiiHandle || !CompareGuid(&Identity->FormsetGuid, &Guid)) {
        continue;
      }
      Pages++;
      Controls += Page->ControlCount;
      for (UINTN Control = 0; Control < Page->ControlCount; Control++) {
        Questions += TablePageControl(Page, Control)->QuestionId != 0 ? 1 : 0;
      }
    }
    UINTN Varstores = 0;
    for (UINTN Variable = 0; Variable < TableVariableCount(); Variable++) {
      Varstores += TableVariable(Variable)->HiiHandle == Formset->HiiHandle ? 1 : 0;
    }
    DebugPrint(DEBUG_INFO, "formset %G: pages %d, controls %d, questions %d, varstores %d\n", &Guid, Pages, Controls,
               Questions, Varstores);
  }
}
