// setjmp and longjmp.  Both use the Microsoft x64 convention in every
// build; the host calls them as ms_abi functions.  A small assembly harness
// checks the register state a jump restores, which compiled C cannot see.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>

#include "libc/LibcUnderTest.h"

// Loads known values into rbx, rbp, r12-r15 and xmm6-xmm15, calls setjmp,
// clobbers them all, longjmps, and stores what the second return finds
// into Saved[0..5] (general registers) and Saved[6..15] (low halves of the
// vector registers).  Returns setjmp's second result.  System V on the
// outside (rdi = Buffer, rsi = Saved), Microsoft inside.
extern "C" __attribute__((naked, noinline)) int SetjmpRegisterHarness(RtlJmpBuffer *Buffer, uint64_t *Saved) {
  // The block takes 216 bytes: 32 of shadow space, 16 for the two pointers, 160 for ten vector
  // registers and 8 of padding. With the return address and six pushes, the padding leaves rsp
  // 16-byte aligned at both calls. Setjmp's first return is 0 and falls through to the clobbering
  // and the longjmp; the second carries 77 in eax and branches to label 1. From there on nothing
  // may touch eax, since it is the harness's result. Saved is filled before the host's own
  // registers are reloaded, or the reload would overwrite the evidence.
  __asm__ volatile(
      "pushq %rbx\n\t"
      "pushq %rbp\n\t"
      "pushq %r12\n\t"
      "pushq %r13\n\t"
      "pushq %r14\n\t"
      "pushq %r15\n\t"
      "subq $216, %rsp\n\t"  // shadow space, our two pointers, the host's xmm6-xmm15
      "movq %rdi, 32(%rsp)\n\t"
      "movq %rsi, 40(%rsp)\n\t"
      "movdqu %xmm6, 48(%rsp)\n\t"
      "movdqu %xmm7, 64(%rsp)\n\t"
      "movdqu %xmm8, 80(%rsp)\n\t"
      "movdqu %xmm9, 96(%rsp)\n\t"
      "movdqu %xmm10, 112(%rsp)\n\t"
      "movdqu %xmm11, 128(%rsp)\n\t"
      "movdqu %xmm12, 144(%rsp)\n\t"
      "movdqu %xmm13, 160(%rsp)\n\t"
      "movdqu %xmm14, 176(%rsp)\n\t"
      "movdqu %xmm15, 192(%rsp)\n\t"
      "movabsq $0x1111111111111111, %rbx\n\t"
      "movabsq $0x2222222222222222, %rbp\n\t"
      "movabsq $0x3333333333333333, %r12\n\t"
      "movabsq $0x4444444444444444, %r13\n\t"
      "movabsq $0x5555555555555555, %r14\n\t"
      "movabsq $0x6666666666666666, %r15\n\t"
      "movabsq $0x0606060606060606, %rax\n\t"
      "movq %rax, %xmm6\n\t"
      "movabsq $0x0707070707070707, %rax\n\t"
      "movq %rax, %xmm7\n\t"
      "movabsq $0x0808080808080808, %rax\n\t"
      "movq %rax, %xmm8\n\t"
      "movabsq $0x0909090909090909, %rax\n\t"
      "movq %rax, %xmm9\n\t"
      "movabsq $0x0a0a0a0a0a0a0a0a, %rax\n\t"
      "movq %rax, %xmm10\n\t"
      "movabsq $0x0b0b0b0b0b0b0b0b, %rax\n\t"
      "movq %rax, %xmm11\n\t"
      "movabsq $0x0c0c0c0c0c0c0c0c, %rax\n\t"
      "movq %rax, %xmm12\n\t"
      "movabsq $0x0d0d0d0d0d0d0d0d, %rax\n\t"
      "movq %rax, %xmm13\n\t"
      "movabsq $0x0e0e0e0e0e0e0e0e, %rax\n\t"
      "movq %rax, %xmm14\n\t"
      "movabsq $0x0f0f0f0f0f0f0f0f, %rax\n\t"
      "movq %rax, %xmm15\n\t"
      "movq 32(%rsp), %rcx\n\t"
      "callq RtlLibc_setjmp\n\t"
      "testl %eax, %eax\n\t"
      "jnz 1f\n\t"
      "xorl %ebx, %ebx\n\t"
      "xorl %ebp, %ebp\n\t"
      "xorl %r12d, %r12d\n\t"
      "xorl %r13d, %r13d\n\t"
      "xorl %r14d, %r14d\n\t"
      "xorl %r15d, %r15d\n\t"
      "pxor %xmm6, %xmm6\n\t"
      "pxor %xmm7, %xmm7\n\t"
      "pxor %xmm8, %xmm8\n\t"
      "pxor %xmm9, %xmm9\n\t"
      "pxor %xmm10, %xmm10\n\t"
      "pxor %xmm11, %xmm11\n\t"
      "pxor %xmm12, %xmm12\n\t"
      "pxor %xmm13, %xmm13\n\t"
      "pxor %xmm14, %xmm14\n\t"
      "pxor %xmm15, %xmm15\n\t"
      "movq 32(%rsp), %rcx\n\t"
      "movl $77, %edx\n\t"
      "callq RtlLibc_longjmp\n"
      "1:\n\t"
      "movq 40(%rsp), %rdx\n\t"
      "movq %rbx, 0(%rdx)\n\t"
      "movq %rbp, 8(%rdx)\n\t"
      "movq %r12, 16(%rdx)\n\t"
      "movq %r13, 24(%rdx)\n\t"
      "movq %r14, 32(%rdx)\n\t"
      "movq %r15, 40(%rdx)\n\t"
      "movq %xmm6, 48(%rdx)\n\t"
      "movq %xmm7, 56(%rdx)\n\t"
      "movq %xmm8, 64(%rdx)\n\t"
      "movq %xmm9, 72(%rdx)\n\t"
      "movq %xmm10, 80(%rdx)\n\t"
      "movq %xmm11, 88(%rdx)\n\t"
      "movq %xmm12, 96(%rdx)\n\t"
      "movq %xmm13, 104(%rdx)\n\t"
      "movq %xmm14, 112(%rdx)\n\t"
      "movq %xmm15, 120(%rdx)\n\t"
      "movdqu 48(%rsp), %xmm6\n\t"
      "movdqu 64(%rsp), %xmm7\n\t"
      "movdqu 80(%rsp), %xmm8\n\t"
      "movdqu 96(%rsp), %xmm9\n\t"
      "movdqu 112(%rsp), %xmm10\n\t"
      "movdqu 128(%rsp), %xmm11\n\t"
      "movdqu 144(%rsp), %xmm12\n\t"
      "movdqu 160(%rsp), %xmm13\n\t"
      "movdqu 176(%rsp), %xmm14\n\t"
      "movdqu 192(%rsp), %xmm15\n\t"
      "addq $216, %rsp\n\t"
      "popq %r15\n\t"
      "popq %r14\n\t"
      "popq %r13\n\t"
      "popq %r12\n\t"
      "popq %rbp\n\t"
      "popq %rbx\n\t"
      "retq\n\t");
}

namespace {

// At file scope so that JumpFromDepth can reach it without a parameter. The first three tests
// share it, each calling setjmp again before its jump; the register test uses a buffer of its own.
RtlJmpBuffer gBuffer;

// Recurses until Depth is 0 and jumps from there, so a start of 20 abandons 21 frames at once.
// Control never comes back through the recursive calls.
__attribute__((noinline)) void JumpFromDepth(int Depth, int Value) {
  // Being volatile, the array has to be written and read, which gives each level real stack
  // contents.
  volatile char Frame[64];
  Frame[0] = (char)Depth;
  if (Depth == 0) {
    RtlLibc_longjmp(&gBuffer, Value);
  }
  // The product is always 0, so Value arrives at the jump unchanged.
  JumpFromDepth(Depth - 1, Value + Frame[0] * 0);
}

TEST(LibcSetjmp, LongjmpReturnsTheValueToSetjmpFromDeepFrames) {
  for (int Value : {1, 2, 12345, -7}) {
    // Must be volatile: a plain local changed between setjmp and longjmp has an indeterminate
    // value after the jump.
    volatile int Returns = 0;
    int Result = RtlLibc_setjmp(&gBuffer);
    // Runs once for the direct return and once for the jump, so the count ends at 2.
    Returns = Returns + 1;
    if (Result == 0) {
      JumpFromDepth(20, Value);
      FAIL() << "longjmp returned";
    }
    EXPECT_EQ(Result, Value);
    EXPECT_EQ(Returns, 2);
  }
}

// C does not let longjmp deliver 0, because the caller could not tell it from setjmp's direct
// return.
TEST(LibcSetjmp, AJumpWithZeroArrivesAsOne) {
  volatile bool Jumped = false;
  int Result = RtlLibc_setjmp(&gBuffer);
  // Branches on the flag, not on Result. If a 0 did arrive, a test of Result would jump again
  // without end, while the flag allows one jump and lets the expectation fail.
  if (!Jumped) {
    Jumped = true;
    RtlLibc_longjmp(&gBuffer, 0);
  }
  EXPECT_EQ(Result, 1);
}

TEST(LibcSetjmp, TheSseControlWordComesBack) {
  unsigned int Original = _mm_getcsr();
  volatile bool Jumped = false;
  if (RtlLibc_setjmp(&gBuffer) == 0) {
    Jumped = true;
    // Bits 13 and 14 of MXCSR select the rounding mode, and both set means toward zero. The jump
    // has to undo this change.
    _mm_setcsr((Original & ~0x6000U) | 0x6000U);  // round toward zero
    RtlLibc_longjmp(&gBuffer, 1);
  }
  EXPECT_TRUE(Jumped);
  // Compares the whole register, not just the rounding bits.
  EXPECT_EQ(_mm_getcsr(), Original);
}

TEST(LibcSetjmp, LongjmpRestoresTheCalleeSavedRegisters) {
  RtlJmpBuffer Buffer;
  uint64_t Saved[16] = {};
  // 77 is the value the harness hands to longjmp, so this also shows that the second return was
  // the one taken.
  EXPECT_EQ(SetjmpRegisterHarness(&Buffer, Saved), 77);
  const uint64_t Expected[16] = {0x1111111111111111, 0x2222222222222222, 0x3333333333333333, 0x4444444444444444,
                                 0x5555555555555555, 0x6666666666666666, 0x0606060606060606, 0x0707070707070707,
                                 0x0808080808080808, 0x0909090909090909, 0x0a0a0a0a0a0a0a0a, 0x0b0b0b0b0b0b0b0b,
                                 0x0c0c0c0c0c0c0c0c, 0x0d0d0d0d0d0d0d0d, 0x0e0e0e0e0e0e0e0e, 0x0f0f0f0f0f0f0f0f};
  // Slots 0 to 5 are rbx, rbp and r12 to r15. From slot 6 on, the index equals the xmm number, so
  // a failure at "register 9" means xmm9.
  for (int Index = 0; Index < 16; Index++) {
    EXPECT_EQ(Saved[Index], Expected[Index]) << "register " << Index;
  }
}

}  // namespace
