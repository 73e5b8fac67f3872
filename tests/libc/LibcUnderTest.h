// The firmware's C runtime as the host tests see it: its sources are built
// with RTL_LIBC_HOST_TEST, which gives every function the symbol
// "RtlLibc_<name>", so these declarations reach them next to the host's C
// library (the reference the tests compare with).  long is 64-bit here and
// 32-bit in the firmware: the tests compare with the host's own long.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define LIBC_UNDER_TEST(Name) RtlLibc_##Name

extern "C" {

// math.h
double RtlLibc_fabs(double);
double RtlLibc_floor(double);
double RtlLibc_ceil(double);
double RtlLibc_trunc(double);
double RtlLibc_round(double);
double RtlLibc_sqrt(double);
float RtlLibc_sqrtf(float);
double RtlLibc_exp(double);
double RtlLibc_exp2(double);
double RtlLibc_log(double);
double RtlLibc_log2(double);
double RtlLibc_log10(double);
double RtlLibc_sin(double);
double RtlLibc_cos(double);
double RtlLibc_tan(double);
double RtlLibc_asin(double);
double RtlLibc_acos(double);
double RtlLibc_atan(double);
double RtlLibc_fmod(double, double);
double RtlLibc_pow(double, double);
double RtlLibc_atan2(double, double);
double RtlLibc_hypot(double, double);
double RtlLibc_fmin(double, double);
double RtlLibc_fmax(double, double);
double RtlLibc_copysign(double, double);
float RtlLibc_sinf(float);
float RtlLibc_powf(float, float);
float RtlLibc_floorf(float);
long RtlLibc_lround(double);
double RtlLibc_ldexp(double, int);
double RtlLibc_frexp(double, int *);
double RtlLibc_modf(double, double *);

// stdlib.h
long RtlLibc_strtol(const char *, char **, int);
unsigned long RtlLibc_strtoul(const char *, char **, int);
long long RtlLibc_strtoll(const char *, char **, int);
unsigned long long RtlLibc_strtoull(const char *, char **, int);
double RtlLibc_strtod(const char *, char **);
int RtlLibc_atoi(const char *);
double RtlLibc_atof(const char *);
void RtlLibc_qsort(void *, size_t, size_t, int (*)(const void *, const void *));
void *RtlLibc_bsearch(const void *, const void *, size_t, size_t, int (*)(const void *, const void *));
char *RtlLibc_getenv(const char *);
int RtlLibc_abs(int);

// string.h, strings.h, ctype.h
size_t RtlLibc_strlen(const char *);
int RtlLibc_strcmp(const char *, const char *);
int RtlLibc_strncmp(const char *, const char *, size_t);
char *RtlLibc_strcpy(char *, const char *);
char *RtlLibc_strncpy(char *, const char *, size_t);
char *RtlLibc_strcat(char *, const char *);
char *RtlLibc_strncat(char *, const char *, size_t);
char *RtlLibc_strchr(const char *, int);
char *RtlLibc_strrchr(const char *, int);
char *RtlLibc_strstr(const char *, const char *);
size_t RtlLibc_strspn(const char *, const char *);
size_t RtlLibc_strcspn(const char *, const char *);
char *RtlLibc_strtok(char *, const char *);
char *RtlLibc_strdup(const char *);
void *RtlLibc_memchr(const void *, int, size_t);
int RtlLibc_strcasecmp(const char *, const char *);
int RtlLibc_strncasecmp(const char *, const char *, size_t);
int RtlLibc_isalpha(int);
int RtlLibc_isdigit(int);
int RtlLibc_isalnum(int);
int RtlLibc_isspace(int);
int RtlLibc_isupper(int);
int RtlLibc_islower(int);
int RtlLibc_isxdigit(int);
int RtlLibc_isprint(int);
int RtlLibc_ispunct(int);
int RtlLibc_iscntrl(int);
int RtlLibc_isgraph(int);
int RtlLibc_tolower(int);
int RtlLibc_toupper(int);

// stdio.h
int RtlLibc_snprintf(char *, size_t, const char *, ...);
int RtlLibc_sprintf(char *, const char *, ...);
void *RtlLibc_fopen(const char *, const char *);
extern void *const RtlLibc___rtl_stderr;
extern void *const RtlLibc___rtl_stdin;
int RtlLibc_fprintf(void *, const char *, ...);
size_t RtlLibc_fread(void *, size_t, size_t, void *);
int RtlLibc_feof(void *);

// errno.h
extern int RtlLibc_errno;

// setjmp.h: the buffer is 248 bytes, 8-byte aligned.
struct RtlJmpBuffer {
  uint64_t Words[31];
};
__attribute__((ms_abi, returns_twice)) int RtlLibc_setjmp(RtlJmpBuffer *);
__attribute__((ms_abi, noreturn)) void RtlLibc_longjmp(RtlJmpBuffer *, int);

// The compiler's 128-bit division helpers.
unsigned __int128 RtlLibc___udivti3(unsigned __int128, unsigned __int128);
unsigned __int128 RtlLibc___umodti3(unsigned __int128, unsigned __int128);
__int128 RtlLibc___divti3(__int128, __int128);
__int128 RtlLibc___modti3(__int128, __int128);
}
