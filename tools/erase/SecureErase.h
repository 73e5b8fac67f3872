// SSD Secure Erase.
#pragma once

#include "Uefi.h"

// Sets the engine's setup request when SecureErase asks for the erase page.
VOID SecureEraseCheckRequest(VOID);
