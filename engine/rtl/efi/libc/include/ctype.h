/* Character classes of the C locale (ASCII); other values are in no class. */
#ifndef RTL_LIBC_CTYPE_H
#define RTL_LIBC_CTYPE_H

#include "_libc.h"

/* Declares the character tests and case conversions as real functions, so an argument such as
   *Text++ is evaluated once. The host test gives each a RtlLibc_ symbol, which lets the host's own
   isalpha be linked beside it. */
LIBC_BEGIN
int isalnum(int Character) LIBC_SYMBOL(isalnum);
int isalpha(int Character) LIBC_SYMBOL(isalpha);
int isblank(int Character) LIBC_SYMBOL(isblank);
int iscntrl(int Character) LIBC_SYMBOL(iscntrl);
int isdigit(int Character) LIBC_SYMBOL(isdigit);
int isgraph(int Character) LIBC_SYMBOL(isgraph);
int islower(int Character) LIBC_SYMBOL(islower);
int isprint(int Character) LIBC_SYMBOL(isprint);
int ispunct(int Character) LIBC_SYMBOL(ispunct);
int isspace(int Character) LIBC_SYMBOL(isspace);
int isupper(int Character) LIBC_SYMBOL(isupper);
int isxdigit(int Character) LIBC_SYMBOL(isxdigit);
int tolower(int Character) LIBC_SYMBOL(tolower);
int toupper(int Character) LIBC_SYMBOL(toupper);
LIBC_END

#endif
