// The compiler runtime of the firmware image: the memory routines the
// compiler emits calls to, the C heap of the wrapped third-party libraries,
// the global operators new and delete, and the static-initializer walk.
// Built only into the firmware image; the host build takes these from the
// host's C and C++ libraries.
#include "engine/rtl/Rtl.h"

// The compiler may emit calls of these for any copy or clear; they must not
// call themselves back, hence string instructions and loops the compiler is
// told not to turn into library calls.
extern "C" void *memcpy(void *Destination, const void *Source, size_t Length) {
  void *Result = Destination;
  __asm__ volatile("rep movsb" : "+D"(Destination), "+S"(Source), "+c"(Length) : : "memory");
  return Result;
}

// Overlap-safe: copies backwards when the destination starts inside the
// source.  A plain loop rather than a string instruction with the direction
// flag set, which an interrupt arriving meanwhile could inherit.
extern "C" __attribute__((no_builtin)) void *memmove(void *Destination, const void *Source, size_t Length) {
  UINTN To = (UINTN)Destination;
  UINTN From = (UINTN)Source;
  if (To <= From || To - From >= Length) {
    return memcpy(Destination, Source, Length);
  }
  UINT8 *Target = (UINT8 *)Destination;
  const UINT8 *Origin = (const UINT8 *)Source;
  while (Length != 0) {
    Length--;
    Target[Length] = Origin[Length];
  }
  return Destination;
}

extern "C" void *memset(void *Buffer, int Value, size_t Length) {
  void *Result = Buffer;
  __asm__ volatile("rep stosb" : "+D"(Buffer), "+c"(Length) : "a"(Value) : "memory");
  return Result;
}

extern "C" int memcmp(const void *A, const void *B, size_t Length) { return (int)DxeCompareMem(A, B, Length); }

// ---- C heap over the library heap ---------------------------------------------
extern "C" void *malloc(size_t Size) { return RtlMalloc(Size); }
extern "C" void *calloc(size_t Count, size_t Size) { return RtlCalloc(Count, Size); }
extern "C" void *realloc(void *Buffer, size_t Size) { return RtlRealloc(Buffer, Size); }
extern "C" void free(void *Buffer) { RtlFree(Buffer); }

// ---- Global operators new and delete --------------------------------------------
// Objects start zero-filled, as the class-based code expects.  A refused
// allocation yields NULL.
void *operator new(size_t Size) { return RtlZeroAlloc(Size); }
void *operator new[](size_t Size) { return RtlZeroAlloc(Size); }
void operator delete(void *Buffer) noexcept { RtlFree(Buffer); }
void operator delete[](void *Buffer) noexcept { RtlFree(Buffer); }
void operator delete(void *Buffer, size_t) noexcept { RtlFree(Buffer); }
void operator delete[](void *Buffer, size_t) noexcept { RtlFree(Buffer); }

// ---- Floating point and static initializers ---------------------------------------
// The Microsoft ABI marks images that use floating point with a reference to
// this symbol.
extern "C" int _fltused = 0;

typedef void(__cdecl *RTL_INITIALIZER)(void);

// The linker sorts the .CRT$XC? sections by name: the compiler's initializers
// (.CRT$XCU) lie between these two brackets.
__attribute__((section(".CRT$XCA"), used)) static RTL_INITIALIZER gInitializersStart = NULL;
__attribute__((section(".CRT$XCZ"), used)) static RTL_INITIALIZER gInitializersEnd = NULL;

// Runs every initializer between the brackets in order, skipping the NULL
// entries the linker may leave as padding.
VOID RunStaticConstructors() {
  RTL_INITIALIZER *Entry = &gInitializersStart;
  RTL_INITIALIZER *End = &gInitializersEnd;
  // The walk crosses from one object to the next section's; hide the
  // pointers' origin from the optimizer.
  __asm__("" : "+r"(Entry));
  __asm__("" : "+r"(End));
  for (Entry++; Entry < End; Entry++) {
    if (*Entry != NULL) {
      (*Entry)();
    }
  }
}
