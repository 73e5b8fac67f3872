/* The error number of the C runtime (one thread: a plain variable). */
#ifndef RTL_LIBC_ERRNO_H
#define RTL_LIBC_ERRNO_H

#include "_libc.h"

LIBC_BEGIN
extern int errno LIBC_SYMBOL(errno);
LIBC_END

#define EPERM 1
#define ENOENT 2
#define EINTR 4
#define EIO 5
#define EBADF 9
#define EAGAIN 11
#define ENOMEM 12
#define EACCES 13
#define EFAULT 14
#define EBUSY 16
#define EEXIST 17
#define ENODEV 19
#define EINVAL 22
#define ENFILE 23
#define EMFILE 24
#define ENOSPC 28
#define ESPIPE 29
#define EROFS 30
#define EDOM 33
#define ERANGE 34
#define ENOSYS 38
#define EILSEQ 84
#define EOVERFLOW 75
#define ENOTSUP 95

#endif
