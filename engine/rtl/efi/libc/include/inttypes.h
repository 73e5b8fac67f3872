/* Format macros of the exact-width types (LLP64: 64-bit values are long
 * long). */
#ifndef RTL_LIBC_INTTYPES_H
#define RTL_LIBC_INTTYPES_H

#include <stdint.h>

#if __SIZEOF_LONG__ == 8
#define __RTL_PRI64 "l"
#else
#define __RTL_PRI64 "ll"
#endif

/* Narrow integers are promoted to int when passed through "...", so plain d fits. */
#define PRId8 "d"
#define PRId16 "d"
#define PRId32 "d"
/* Adjacent literals join: with a 4-byte long, "%" PRId64 becomes "%lld". */
#define PRId64 __RTL_PRI64 "d"
#define PRIi32 "i"
#define PRIi64 __RTL_PRI64 "i"
#define PRIu8 "u"
#define PRIu16 "u"
#define PRIu32 "u"
#define PRIu64 __RTL_PRI64 "u"
#define PRIx8 "x"
#define PRIx16 "x"
#define PRIx32 "x"
#define PRIx64 __RTL_PRI64 "x"
#define PRIX32 "X"
#define PRIX64 __RTL_PRI64 "X"
/* Pointers take the 64-bit prefix too. */
#define PRIdPTR __RTL_PRI64 "d"
#define PRIuPTR __RTL_PRI64 "u"
#define PRIxPTR __RTL_PRI64 "x"

#endif
