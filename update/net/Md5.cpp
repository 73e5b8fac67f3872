// MD5 (RFC 1321), for the CHAP responses: the message digest of a short
// input (at most 64 KiB, the 16-bit length CHAP needs).  The working state
// is wiped at the end: the input holds the password.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

namespace {

constexpr UINT32 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32).
constexpr UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

UINT32 RotateLeft(UINT32 Value, UINT32 Count) { return (Value << Count) | (Value >> (32 - Count)); }

// One 64-byte block into the state.
VOID Md5Block(UINT32 State[4], const UINT8 *Block) {
  UINT32 Words[16];
  for (UINTN Index = 0; Index < 16; Index++) {
    Words[Index] = (UINT32)Block[Index * 4] | (UINT32)Block[Index * 4 + 1] << 8 |
                   (UINT32)Block[Index * 4 + 2] << 16 | (UINT32)Block[Index * 4 + 3] << 24;
  }
  UINT32 A = State[0], B = State[1], C = State[2], D = State[3];
  for (UINT32 Round = 0; Round < 64; Round++) {
    UINT32 F;
    UINT32 Word;
    if (Round < 16) {
      F = (B & C) | (~B & D);
      Word = Round;
    } else if (Round < 32) {
      F = (D & B) | (~D & C);
      Word = (5 * Round + 1) % 16;
    } else if (Round < 48) {
      F = B ^ C ^ D;
      Word = (3 * Round + 5) % 16;
    } else {
      F = C ^ (B | ~D);
      Word = (7 * Round) % 16;
    }
    UINT32 Next = D;
    D = C;
    C = B;
    B = B + RotateLeft(A + F + kSine[Round] + Words[Word], kShift[Round]);
    A = Next;
  }
  State[0] += A;
  State[1] += B;
  State[2] += C;
  State[3] += D;
  NetWipe(Words, sizeof Words);
}

}  // namespace

VOID MD5(const VOID *Input, UINT16 Length, UINT8 *Digest) {
  UINT32 State[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const UINT8 *Bytes = (const UINT8 *)Input;
  UINTN Whole = Length / 64 * 64;
  for (UINTN At = 0; At < Whole; At += 64) {
    Md5Block(State, Bytes + At);
  }
  // The tail, the 0x80 byte, zeros and the bit count: one or two blocks.
  UINT8 Tail[128];
  ZeroMem(Tail, sizeof Tail);
  UINTN Rest = Length - Whole;
  CopyMem(Tail, Bytes + Whole, Rest);
  Tail[Rest] = 0x80;
  UINTN TailLength = Rest < 56 ? 64 : 128;
  UINT64 Bits = (UINT64)Length * 8;
  for (UINTN Index = 0; Index < 8; Index++) {
    Tail[TailLength - 8 + Index] = (UINT8)(Bits >> (8 * Index));
  }
  for (UINTN At = 0; At < TailLength; At += 64) {
    Md5Block(State, Tail + At);
  }
  for (UINTN Index = 0; Index < 16; Index++) {
    Digest[Index] = (UINT8)(State[Index / 4] >> (8 * (Index % 4)));
  }
  NetWipe(Tail, sizeof Tail);
  NetWipe(State, sizeof State);
}
