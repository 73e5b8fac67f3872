// The probe as a Windows x64 console program (the firmware target's ABI and
// object format), run by a Windows-program loader on the host: the
// firmware build's libraries and C runtime, with a stand-in for the two
// boot services the runtime's heap uses, and three imports of the console
// for the output and the exit code.
#include "engine/rtl/Rtl.h"

extern "C" __declspec(dllimport) void *__stdcall GetStdHandle(unsigned int Which);
extern "C" __declspec(dllimport) int __stdcall WriteFile(void *File, const void *Buffer, unsigned int Length,
                                                         unsigned int *Written, void *Overlapped);
extern "C" __declspec(dllimport) void __stdcall ExitProcess(unsigned int Code);

int RunProbe();

namespace {

// A bump allocator: the probe is short, nothing needs to come back.
alignas(16) UINT8 gArena[64u << 20];
UINTN gArenaUsed = 0;
EFI_BOOT_SERVICES gProbeBootServices;

EFI_STATUS EFIAPI ProbeAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer) {
  Size = (Size + 15) & ~(UINTN)15;
  if (Size > sizeof gArena - gArenaUsed) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Buffer = gArena + gArenaUsed;
  gArenaUsed += Size;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ProbeFreePool(VOID *Buffer) { return EFI_SUCCESS; }

}  // namespace

void ProbeEmit(const char *Text) {
  unsigned int Length = 0, Written;
  while (Text[Length] != '\0') {
    Length++;
  }
  WriteFile(GetStdHandle((unsigned int)-11), Text, Length, &Written, NULL);
}

extern "C" void ProbeEntry() {
  gProbeBootServices.AllocatePool = ProbeAllocatePool;
  gProbeBootServices.FreePool = ProbeFreePool;
  gBS = &gProbeBootServices;
  ExitProcess((unsigned int)RunProbe());
}
