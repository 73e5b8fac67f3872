#include "host/tables/Tables.h"
namespace host {
Tables::Tables(Firmware &Platform) : Platform_(Platform) {
  System_.BootServices = &Boot_;
  System_.RuntimeServices = &Runtime_;
  FillBootServices(&Boot_);
  FillRuntimeServices(&Runtime_);
}
}  // namespace host
