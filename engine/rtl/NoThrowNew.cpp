// The non-throwing operator new of product code, over the library heap.
#include "engine/rtl/Rtl.h"

void *operator new(size_t Size, RTL_NOTHROW_TAG) noexcept { return RtlZeroAlloc(Size); }
void *operator new[](size_t Size, RTL_NOTHROW_TAG) noexcept { return RtlZeroAlloc(Size); }
void operator delete(void *Buffer, RTL_NOTHROW_TAG) noexcept { RtlFree(Buffer); }
void operator delete[](void *Buffer, RTL_NOTHROW_TAG) noexcept { RtlFree(Buffer); }
