#include "host/tables/Tables.h"
namespace host {
void FillRuntimeServices(EFI_RUNTIME_SERVICES *) {}
}  // namespace host
