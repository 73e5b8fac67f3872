#include "host/tables/Tables.h"
namespace host {
void FillBootServices(EFI_BOOT_SERVICES *) {}
}  // namespace host
