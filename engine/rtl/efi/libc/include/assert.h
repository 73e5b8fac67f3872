/* assert: a failed check stops the image through abort with the expression
 * and place as the message.  NDEBUG removes the checks. */
#include "_libc.h"

#undef assert
#ifdef NDEBUG
#define assert(Expression) ((void)0)
#else
LIBC_BEGIN
__attribute__((noreturn)) void __rtl_assert_failed(const char *Expression, const char *File, int Line)
    LIBC_SYMBOL(__rtl_assert_failed);
LIBC_END
#define assert(Expression) ((Expression) ? (void)0 : __rtl_assert_failed(#Expression, __FILE__, __LINE__))
#endif

#if !defined(__cplusplus) && !defined(static_assert)
#define static_assert _Static_assert
#endif
