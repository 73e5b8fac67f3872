/* Non-local jumps for the Microsoft x64 calling convention.
 *
 * The buffer keeps the callee-saved registers (rbx, rbp, rdi, rsi, r12 to
 * r15, xmm6 to xmm15), the stack pointer and return address of the setjmp
 * call, and the SSE and x87 control words.  Both functions use that
 * convention in every build (the host test calls them from System V code,
 * whose callee-saved registers are a subset).  A jump may only go up the
 * stack, to a setjmp whose caller has not returned. */
#ifndef RTL_LIBC_SETJMP_H
#define RTL_LIBC_SETJMP_H

#include "_libc.h"

typedef struct {
  unsigned long long Registers[10];  /* rbx rbp rdi rsi r12 r13 r14 r15 rsp rip */
  unsigned int Mxcsr;
  unsigned short FpuControl;
  unsigned short Reserved;
  unsigned long long Xmm[20];        /* xmm6..xmm15, 16 bytes each */
} __rtl_jmp_buf_record;

typedef __rtl_jmp_buf_record jmp_buf[1];

LIBC_BEGIN
__attribute__((ms_abi, returns_twice)) int setjmp(jmp_buf Buffer) LIBC_SYMBOL(setjmp);
__attribute__((ms_abi, noreturn)) void longjmp(jmp_buf Buffer, int Value) LIBC_SYMBOL(longjmp);
LIBC_END

#endif
