/* cairo's build configuration for the firmware target (x86-64, LLP64,
 * freestanding, one thread). */
#define PACKAGE_NAME "cairo"
#define PACKAGE_VERSION "1.16.0"

#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_SIZE_T 8
#define SIZEOF_VOID_P 8

#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_SETJMP_H 1
#define HAVE_UINT64_T 1
#define HAVE___UINT128_T 1

/* No threads: no mutexes; reference counts through the compiler's atomic
 * builtins, which need no library. */
#define CAIRO_NO_MUTEX 1
#define HAVE_CXX11_ATOMIC_PRIMITIVES 1

/* FreeType interfaces the font backend may use. */
#define HAVE_FT_GLYPHSLOT_EMBOLDEN 1
#define HAVE_FT_GLYPHSLOT_OBLIQUE 1
#define HAVE_FT_LIBRARY_SETLCDFILTER 1
#define HAVE_FT_LOAD_SFNT_TABLE 1
#define HAVE_FT_DONE_MM_VAR 1

/* The timer of the observer surface: clock_gettime, whose declaration the
 * hosted C libraries bring in through other headers. */
#define HAVE_CLOCK_GETTIME 1
#include <time.h>

/* Under the Microsoft compiler's macros cairo renames these C functions to
 * their Microsoft spellings; the C runtime has the standard ones. */
#define _snprintf snprintf
#define _vsnprintf vsnprintf
#define _hypot hypot
#define _strdup strdup
#define _fdopen fdopen
