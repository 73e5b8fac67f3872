/* Case-insensitive comparison (ASCII). */
#ifndef RTL_LIBC_STRINGS_H
#define RTL_LIBC_STRINGS_H

#include "_libc.h"

/* Declares comparisons whose result matters by sign only; strncasecmp stops after Length
   characters. */
LIBC_BEGIN
int strcasecmp(const char *A, const char *B) LIBC_SYMBOL(strcasecmp);
int strncasecmp(const char *A, const char *B, size_t Length) LIBC_SYMBOL(strncasecmp);
LIBC_END

#endif
