/* General utilities: the heap (the compiler runtime's, over the library
 * heap), number conversions, sorting and searching, integer arithmetic and
 * the environment (empty). */
#ifndef RTL_LIBC_STDLIB_H
#define RTL_LIBC_STDLIB_H

#include "_libc.h"

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 0x7FFF
#define MB_CUR_MAX 1

typedef struct { int quot, rem; } div_t;
typedef struct { long quot, rem; } ldiv_t;
typedef struct { long long quot, rem; } lldiv_t;

LIBC_BEGIN

void *malloc(size_t Size);
void *calloc(size_t Count, size_t Size);
void *realloc(void *Buffer, size_t Size);
void free(void *Buffer);

/* Stops the image: reports the stop and waits for a reset. */
__attribute__((noreturn)) void abort(void) LIBC_SYMBOL(abort);
__attribute__((noreturn)) void exit(int Status) LIBC_SYMBOL(exit);
/* No environment: every name is absent. */
char *getenv(const char *Name) LIBC_SYMBOL(getenv);

int atoi(const char *Text) LIBC_SYMBOL(atoi);
long atol(const char *Text) LIBC_SYMBOL(atol);
long long atoll(const char *Text) LIBC_SYMBOL(atoll);
double atof(const char *Text) LIBC_SYMBOL(atof);
long strtol(const char *Text, char **End, int Base) LIBC_SYMBOL(strtol);
unsigned long strtoul(const char *Text, char **End, int Base) LIBC_SYMBOL(strtoul);
long long strtoll(const char *Text, char **End, int Base) LIBC_SYMBOL(strtoll);
unsigned long long strtoull(const char *Text, char **End, int Base) LIBC_SYMBOL(strtoull);
double strtod(const char *Text, char **End) LIBC_SYMBOL(strtod);

void qsort(void *Base, size_t Count, size_t Size, int (*Compare)(const void *, const void *)) LIBC_SYMBOL(qsort);
void *bsearch(const void *Key, const void *Base, size_t Count, size_t Size,
              int (*Compare)(const void *, const void *)) LIBC_SYMBOL(bsearch);

int abs(int Value) LIBC_SYMBOL(abs);
long labs(long Value) LIBC_SYMBOL(labs);
long long llabs(long long Value) LIBC_SYMBOL(llabs);
div_t div(int Numerator, int Denominator) LIBC_SYMBOL(div);
ldiv_t ldiv(long Numerator, long Denominator) LIBC_SYMBOL(ldiv);
lldiv_t lldiv(long long Numerator, long long Denominator) LIBC_SYMBOL(lldiv);

/* A fixed pseudo-random sequence (no entropy source is needed here). */
int rand(void) LIBC_SYMBOL(rand);
void srand(unsigned int Seed) LIBC_SYMBOL(srand);

LIBC_END

#endif
