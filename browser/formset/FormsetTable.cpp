#include "browser/formset/Formset.h"

// Minimal body until the formset table lands: the current tables stay as
// they are (the setup data's, or those a caller built from the parser's
// lists).
EFI_STATUS BuildFormsetTable(VOID) { return EFI_SUCCESS; }
