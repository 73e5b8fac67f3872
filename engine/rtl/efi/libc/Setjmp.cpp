// setjmp and longjmp for the Microsoft x64 calling convention (the buffer
// layout is in setjmp.h).  Naked functions: the compiler must not touch the
// registers they save and restore.
#include "include/setjmp.h"
#include <stddef.h>

static_assert(offsetof(__rtl_jmp_buf_record, Registers) == 0, "setjmp buffer layout");
static_assert(offsetof(__rtl_jmp_buf_record, Mxcsr) == 80, "setjmp buffer layout");
static_assert(offsetof(__rtl_jmp_buf_record, FpuControl) == 84, "setjmp buffer layout");
static_assert(offsetof(__rtl_jmp_buf_record, Xmm) == 88, "setjmp buffer layout");
static_assert(sizeof(__rtl_jmp_buf_record) == 248, "setjmp buffer layout");

// Saves the callee-saved state (Buffer in rcx), the caller's stack pointer
// as it is after the return, and the return address; returns 0.
extern "C" __attribute__((naked)) int setjmp(jmp_buf Buffer) {
  __asm__ volatile(
      "movq %rbx, 0(%rcx)\n\t"
      "movq %rbp, 8(%rcx)\n\t"
      "movq %rdi, 16(%rcx)\n\t"
      "movq %rsi, 24(%rcx)\n\t"
      "movq %r12, 32(%rcx)\n\t"
      "movq %r13, 40(%rcx)\n\t"
      "movq %r14, 48(%rcx)\n\t"
      "movq %r15, 56(%rcx)\n\t"
      "leaq 8(%rsp), %rdx\n\t"
      "movq %rdx, 64(%rcx)\n\t"
      "movq (%rsp), %rdx\n\t"
      "movq %rdx, 72(%rcx)\n\t"
      "stmxcsr 80(%rcx)\n\t"
      "fnstcw 84(%rcx)\n\t"
      "movdqu %xmm6, 88(%rcx)\n\t"
      "movdqu %xmm7, 104(%rcx)\n\t"
      "movdqu %xmm8, 120(%rcx)\n\t"
      "movdqu %xmm9, 136(%rcx)\n\t"
      "movdqu %xmm10, 152(%rcx)\n\t"
      "movdqu %xmm11, 168(%rcx)\n\t"
      "movdqu %xmm12, 184(%rcx)\n\t"
      "movdqu %xmm13, 200(%rcx)\n\t"
      "movdqu %xmm14, 216(%rcx)\n\t"
      "movdqu %xmm15, 232(%rcx)\n\t"
      "xorl %eax, %eax\n\t"
      "retq\n\t");
}

// Restores the state of Buffer (rcx) and resumes at its setjmp, which then
// returns Value (edx), or 1 for 0.
extern "C" __attribute__((naked)) void longjmp(jmp_buf Buffer, int Value) {
  __asm__ volatile(
      "movl %edx, %eax\n\t"
      "testl %eax, %eax\n\t"
      "jnz 1f\n\t"
      "incl %eax\n"
      "1:\n\t"
      "movq 0(%rcx), %rbx\n\t"
      "movq 8(%rcx), %rbp\n\t"
      "movq 16(%rcx), %rdi\n\t"
      "movq 24(%rcx), %rsi\n\t"
      "movq 32(%rcx), %r12\n\t"
      "movq 40(%rcx), %r13\n\t"
      "movq 48(%rcx), %r14\n\t"
      "movq 56(%rcx), %r15\n\t"
      "ldmxcsr 80(%rcx)\n\t"
      "fnclex\n\t"
      "fldcw 84(%rcx)\n\t"
      "movdqu 88(%rcx), %xmm6\n\t"
      "movdqu 104(%rcx), %xmm7\n\t"
      "movdqu 120(%rcx), %xmm8\n\t"
      "movdqu 136(%rcx), %xmm9\n\t"
      "movdqu 152(%rcx), %xmm10\n\t"
      "movdqu 168(%rcx), %xmm11\n\t"
      "movdqu 184(%rcx), %xmm12\n\t"
      "movdqu 200(%rcx), %xmm13\n\t"
      "movdqu 216(%rcx), %xmm14\n\t"
      "movdqu 232(%rcx), %xmm15\n\t"
      "movq 64(%rcx), %rsp\n\t"
      "jmpq *72(%rcx)\n\t");
}
