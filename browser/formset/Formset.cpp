#include "browser/formset/Formset.h"

// Minimal body until the formset table lands: nothing is built from HII yet,
// so the blob's lists are still the current ones.
VOID FreeFormsetTables(VOID) {}
