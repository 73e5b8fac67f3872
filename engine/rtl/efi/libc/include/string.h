/* Memory and byte-string functions (C locale). */
#ifndef RTL_LIBC_STRING_H
#define RTL_LIBC_STRING_H

#include "_libc.h"

/* Declares the memory and string routines in two groups with different linkage. The first four
   carry no LIBC_SYMBOL and so keep their plain names in the host test, while the others are
   renamed there. */
LIBC_BEGIN

/* The compiler runtime's: the compiler itself emits calls to these. */
void *memcpy(void *Destination, const void *Source, size_t Length);
/* The ranges may overlap, which memcpy does not allow. */
void *memmove(void *Destination, const void *Source, size_t Length);
void *memset(void *Buffer, int Value, size_t Length);
int memcmp(const void *A, const void *B, size_t Length);

void *memchr(const void *Buffer, int Value, size_t Length) LIBC_SYMBOL(memchr);
size_t strlen(const char *String) LIBC_SYMBOL(strlen);
size_t strnlen(const char *String, size_t Limit) LIBC_SYMBOL(strnlen);
int strcmp(const char *A, const char *B) LIBC_SYMBOL(strcmp);
int strncmp(const char *A, const char *B, size_t Length) LIBC_SYMBOL(strncmp);
int strcoll(const char *A, const char *B) LIBC_SYMBOL(strcoll);
char *strcpy(char *Destination, const char *Source) LIBC_SYMBOL(strcpy);
/* Writes no NUL when Source has Length or more characters: "abcd" with Length 4 is left
   unterminated. */
char *strncpy(char *Destination, const char *Source, size_t Length) LIBC_SYMBOL(strncpy);
char *strcat(char *Destination, const char *Source) LIBC_SYMBOL(strcat);
/* Length bounds the characters added, not the buffer, which needs strlen(Destination) + Length + 1
   bytes. */
char *strncat(char *Destination, const char *Source, size_t Length) LIBC_SYMBOL(strncat);
char *strchr(const char *String, int Character) LIBC_SYMBOL(strchr);
char *strrchr(const char *String, int Character) LIBC_SYMBOL(strrchr);
char *strstr(const char *Haystack, const char *Needle) LIBC_SYMBOL(strstr);
size_t strspn(const char *String, const char *Accept) LIBC_SYMBOL(strspn);
size_t strcspn(const char *String, const char *Reject) LIBC_SYMBOL(strcspn);
char *strpbrk(const char *String, const char *Accept) LIBC_SYMBOL(strpbrk);
/* Overwrites delimiters in String and remembers its place between calls; pass NULL to continue. */
char *strtok(char *String, const char *Delimiters) LIBC_SYMBOL(strtok);
/* The copy is on the heap, and the caller frees it. */
char *strdup(const char *String) LIBC_SYMBOL(strdup);
char *strndup(const char *String, size_t Limit) LIBC_SYMBOL(strndup);
char *strerror(int Error) LIBC_SYMBOL(strerror);

LIBC_END

#endif
