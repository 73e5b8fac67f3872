#include "engine/post/Handshake.h"

#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"

// Minimal body until the handshake lands: the POST screen is set up when that
// never happened; nothing is waited for or booted.
EFI_STATUS EFIAPI RunPostAndBoot(VOID) {
  if (ConsoleControl == NULL) {
    InitPostScreen();
    StartPostScreen();
  }
  return EFI_UNSUPPORTED;
}
