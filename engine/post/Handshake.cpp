#include "engine/post/Handshake.h"

// Minimal body until the handshake lands: nothing is waited for or booted.
EFI_STATUS EFIAPI RunPostAndBoot(VOID) { return EFI_UNSUPPORTED; }
