// EFI_HII_CONFIG_ACCESS_PROTOCOL over UEFI variables: a configuration
// string's header names the variable (GUID= its vendor GUID, NAME= its
// name); ExtractConfig answers the request's OFFSET/WIDTH blocks, or the
// whole variable as "&OFFSET=0&WIDTH=<size>" when the request names no
// block; RouteConfig writes the configuration's blocks into the variable,
// which keeps its size and attributes; Callback is EFI_UNSUPPORTED.  The
// library holds it; nothing of this system installs it.
#pragma once

#include "protocol/HiiConfigAccess.h"

extern EFI_HII_CONFIG_ACCESS_PROTOCOL gVariableConfigAccess;
