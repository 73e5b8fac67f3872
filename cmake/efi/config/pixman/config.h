/* pixman's build configuration for the firmware target: the generic C
 * implementation only, one thread. */
#define PACKAGE "pixman"
#define SIZEOF_LONG 4
#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_BUILTIN_CLZ 1
#define HAVE_GCC_VECTOR_EXTENSIONS 1
/* No thread-local storage: the fast-path cache is a plain static. */
#define PIXMAN_NO_TLS 1
