// The host loader runs the image's static initializers itself, so the image
// entry's call does nothing there; the firmware image walks its own table
// (efi/CompilerRuntime.cpp).
#include "engine/rtl/Rtl.h"

#if !defined(SETUP_FIRMWARE_BUILD)
VOID RunStaticConstructors() {}
#endif
