// SHA-256 (FIPS 180-4) and the RSA-2048 public-key operation by Montgomery
// multiplication over 32-bit limbs.
#include "update/flash/ImageSignature.h"

#include "engine/rtl/Rtl.h"

namespace {

// ---- SHA-256 ---------------------------------------------------------------------------
const UINT32 kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline UINT32 Rotr(UINT32 Value, int Bits) { return Value >> Bits | Value << (32 - Bits); }

VOID Sha256Block(UINT32 State[8], const UINT8 *Block) {
  UINT32 W[64];
  for (int Index = 0; Index < 16; Index++) {
    W[Index] = (UINT32)Block[4 * Index] << 24 | (UINT32)Block[4 * Index + 1] << 16 | (UINT32)Block[4 * Index + 2] << 8 |
               Block[4 * Index + 3];
  }
  for (int Index = 16; Index < 64; Index++) {
    UINT32 S0 = Rotr(W[Index - 15], 7) ^ Rotr(W[Index - 15], 18) ^ (W[Index - 15] >> 3);
    UINT32 S1 = Rotr(W[Index - 2], 17) ^ Rotr(W[Index - 2], 19) ^ (W[Index - 2] >> 10);
    W[Index] = W[Index - 16] + S0 + W[Index - 7] + S1;
  }
  UINT32 A = State[0], B = State[1], C = State[2], D = State[3], E = State[4], F = State[5], G = State[6],
         H = State[7];
  for (int Index = 0; Index < 64; Index++) {
    UINT32 T1 = H + (Rotr(E, 6) ^ Rotr(E, 11) ^ Rotr(E, 25)) + ((E & F) ^ (~E & G)) + kRound[Index] + W[Index];
    UINT32 T2 = (Rotr(A, 2) ^ Rotr(A, 13) ^ Rotr(A, 22)) + ((A & B) ^ (A & C) ^ (B & C));
    H = G;
    G = F;
    F = E;
    E = D + T1;
    D = C;
    C = B;
    B = A;
    A = T1 + T2;
  }
  State[0] += A;
  State[1] += B;
  State[2] += C;
  State[3] += D;
  State[4] += E;
  State[5] += F;
  State[6] += G;
  State[7] += H;
}

// ---- RSA -------------------------------------------------------------------------------
constexpr UINTN kLimbs = IMAGE_SIGNATURE_SIZE / 4;

// The public modulus, a build setting (big-endian bytes).
const UINT8 mBuiltInModulus[IMAGE_SIGNATURE_SIZE] = {SETUP_UPDATE_PUBLIC_KEY};

// The DER prefix of a SHA-256 DigestInfo.
const UINT8 kSha256DigestInfo[19] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

// Big-endian bytes to little-endian limbs and back.
VOID ToLimbs(const UINT8 *Bytes, UINT32 *Limbs) {
  for (UINTN Index = 0; Index < kLimbs; Index++) {
    const UINT8 *At = Bytes + IMAGE_SIGNATURE_SIZE - 4 * (Index + 1);
    Limbs[Index] = (UINT32)At[0] << 24 | (UINT32)At[1] << 16 | (UINT32)At[2] << 8 | At[3];
  }
}
VOID FromLimbs(const UINT32 *Limbs, UINT8 *Bytes) {
  for (UINTN Index = 0; Index < kLimbs; Index++) {
    UINT8 *At = Bytes + IMAGE_SIGNATURE_SIZE - 4 * (Index + 1);
    At[0] = (UINT8)(Limbs[Index] >> 24);
    At[1] = (UINT8)(Limbs[Index] >> 16);
    At[2] = (UINT8)(Limbs[Index] >> 8);
    At[3] = (UINT8)Limbs[Index];
  }
}

// -1, 0 or 1 as A is below, equal to or above B.
INTN Compare(const UINT32 *A, const UINT32 *B) {
  for (UINTN Index = kLimbs; Index-- > 0;) {
    if (A[Index] != B[Index]) {
      return A[Index] < B[Index] ? -1 : 1;
    }
  }
  return 0;
}

VOID Subtract(UINT32 *A, const UINT32 *B) {
  UINT64 Borrow = 0;
  for (UINTN Index = 0; Index < kLimbs; Index++) {
    UINT64 Difference = (UINT64)A[Index] - B[Index] - Borrow;
    A[Index] = (UINT32)Difference;
    Borrow = Difference >> 63;
  }
}

// Result = A * B / 2^2048 mod N (N odd, A and B below N).
VOID MontgomeryMultiply(UINT32 *Result, const UINT32 *A, const UINT32 *B, const UINT32 *N, UINT32 N0Inverse) {
  UINT32 T[kLimbs + 2] = {};
  for (UINTN I = 0; I < kLimbs; I++) {
    UINT64 Carry = 0;
    for (UINTN J = 0; J < kLimbs; J++) {
      Carry += (UINT64)T[J] + (UINT64)A[J] * B[I];
      T[J] = (UINT32)Carry;
      Carry >>= 32;
    }
    Carry += T[kLimbs];
    T[kLimbs] = (UINT32)Carry;
    T[kLimbs + 1] = (UINT32)(Carry >> 32);
    UINT32 M = T[0] * N0Inverse;
    Carry = ((UINT64)T[0] + (UINT64)M * N[0]) >> 32;
    for (UINTN J = 1; J < kLimbs; J++) {
      Carry += (UINT64)T[J] + (UINT64)M * N[J];
      T[J - 1] = (UINT32)Carry;
      Carry >>= 32;
    }
    Carry += T[kLimbs];
    T[kLimbs - 1] = (UINT32)Carry;
    T[kLimbs] = T[kLimbs + 1] + (UINT32)(Carry >> 32);
  }
  if (T[kLimbs] != 0 || Compare(T, N) >= 0) {
    Subtract(T, N);
  }
  CopyMem(Result, T, kLimbs * sizeof(UINT32));
}

// Signature^65537 mod Modulus into Message (big-endian bytes); FALSE when
// the modulus is even or the signature not below it.
BOOLEAN PublicOperation(const UINT8 *ModulusBytes, const UINT8 *SignatureBytes, UINT8 *MessageBytes) {
  UINT32 N[kLimbs], S[kLimbs], R2[kLimbs] = {}, A[kLimbs], X[kLimbs], One[kLimbs] = {};
  ToLimbs(ModulusBytes, N);
  ToLimbs(SignatureBytes, S);
  if ((N[0] & 1) == 0 || Compare(S, N) >= 0) {
    return FALSE;
  }
  // -N^-1 mod 2^32 by Newton's iteration.
  UINT32 Inverse = N[0];
  for (int Step = 0; Step < 5; Step++) {
    Inverse *= 2 - N[0] * Inverse;
  }
  UINT32 N0Inverse = 0 - Inverse;
  // 2^4096 mod N by doubling 1 (N has 2048 bits at most).
  R2[0] = 1;
  for (UINTN Bit = 0; Bit < 2 * IMAGE_SIGNATURE_SIZE * 8; Bit++) {
    UINT32 Top = R2[kLimbs - 1] >> 31;
    for (UINTN Index = kLimbs - 1; Index > 0; Index--) {
      R2[Index] = R2[Index] << 1 | R2[Index - 1] >> 31;
    }
    R2[0] <<= 1;
    if (Top != 0 || Compare(R2, N) >= 0) {
      Subtract(R2, N);
    }
  }
  MontgomeryMultiply(A, S, R2, N, N0Inverse);  // S in Montgomery form
  CopyMem(X, A, sizeof X);
  for (int Square = 0; Square < 16; Square++) {
    MontgomeryMultiply(X, X, X, N, N0Inverse);
  }
  MontgomeryMultiply(X, X, A, N, N0Inverse);
  One[0] = 1;
  MontgomeryMultiply(X, X, One, N, N0Inverse);
  FromLimbs(X, MessageBytes);
  return TRUE;
}

}  // namespace

VOID Sha256(const VOID *Data, UINTN Size, UINT8 Digest[SHA256_SIZE]) {
  UINT32 State[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const UINT8 *Bytes = (const UINT8 *)Data;
  UINTN Whole = Size & ~(UINTN)63;
  for (UINTN At = 0; At < Whole; At += 64) {
    Sha256Block(State, Bytes + At);
  }
  UINT8 Tail[128] = {};
  UINTN Rest = Size - Whole;
  CopyMem(Tail, Bytes + Whole, Rest);
  Tail[Rest] = 0x80;
  UINTN TailSize = Rest < 56 ? 64 : 128;
  UINT64 Bits = (UINT64)Size * 8;
  for (int Index = 0; Index < 8; Index++) {
    Tail[TailSize - 1 - Index] = (UINT8)(Bits >> (8 * Index));
  }
  Sha256Block(State, Tail);
  if (TailSize == 128) {
    Sha256Block(State, Tail + 64);
  }
  for (int Index = 0; Index < 8; Index++) {
    Digest[4 * Index] = (UINT8)(State[Index] >> 24);
    Digest[4 * Index + 1] = (UINT8)(State[Index] >> 16);
    Digest[4 * Index + 2] = (UINT8)(State[Index] >> 8);
    Digest[4 * Index + 3] = (UINT8)State[Index];
  }
}

EFI_STATUS VerifyImageSignatureWithKey(const UINT8 *Modulus, const VOID *Image, UINTN Size, const VOID *Signature,
                                       UINTN SignatureSize) {
  if (Modulus == NULL || Image == NULL || Signature == NULL || SignatureSize != IMAGE_SIGNATURE_SIZE) {
    return EFI_SECURITY_VIOLATION;
  }
  UINT8 Message[IMAGE_SIGNATURE_SIZE];
  if (!PublicOperation(Modulus, (const UINT8 *)Signature, Message)) {
    return EFI_SECURITY_VIOLATION;
  }
  // 00 01 FF..FF 00 DigestInfo digest, the whole block.
  UINT8 Expected[IMAGE_SIGNATURE_SIZE];
  UINTN Padding = IMAGE_SIGNATURE_SIZE - 3 - sizeof kSha256DigestInfo - SHA256_SIZE;
  Expected[0] = 0x00;
  Expected[1] = 0x01;
  SetMem(Expected + 2, Padding, 0xFF);
  Expected[2 + Padding] = 0x00;
  CopyMem(Expected + 3 + Padding, kSha256DigestInfo, sizeof kSha256DigestInfo);
  Sha256(Image, Size, Expected + IMAGE_SIGNATURE_SIZE - SHA256_SIZE);
  UINT8 Difference = 0;
  for (UINTN Index = 0; Index < IMAGE_SIGNATURE_SIZE; Index++) {
    Difference |= (UINT8)(Message[Index] ^ Expected[Index]);
  }
  return Difference == 0 ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

EFI_STATUS VerifyImageSignature(const VOID *Image, UINTN Size, const VOID *Signature, UINTN SignatureSize) {
  return VerifyImageSignatureWithKey(mBuiltInModulus, Image, Size, Signature, SignatureSize);
}
