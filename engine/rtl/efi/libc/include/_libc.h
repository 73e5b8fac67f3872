/* Shared definitions of the firmware's C runtime headers.
 *
 * The C runtime serves the third-party libraries of the firmware image
 * (cairo, pixman, FreeType, libpng, zlib, the LZMA decoder).  Its host test
 * links the same sources next to the host's C library: with
 * RTL_LIBC_HOST_TEST defined every function carries a prefixed symbol name
 * ("RtlLibc_" + name) so that the two never meet.  The memory and heap
 * routines are the compiler runtime's and keep their names in both. */
#ifndef RTL_LIBC_H
#define RTL_LIBC_H

#include <stddef.h>

#ifdef __cplusplus
#define LIBC_BEGIN extern "C" {
#define LIBC_END }
#else
#define LIBC_BEGIN
#define LIBC_END
#endif

#ifdef RTL_LIBC_HOST_TEST
#define LIBC_SYMBOL(Name) __asm__("RtlLibc_" #Name)
#else
#define LIBC_SYMBOL(Name)
#endif

#endif
