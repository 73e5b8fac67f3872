// The BMP pixel rows (see BmpRows.h).
#include "gui/image/BmpRows.h"

#include "hw/HardwareAccess.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Four bytes at any alignment, little-endian as BMP and BLT pixels are.
inline UINT32 Load32(const UINT8 *Bytes) {
  // The bytes are copied rather than read through a cast pointer, because a row may start at any
  // address and a misaligned or wrongly typed read is undefined in C++.
  UINT32 Value;
  __builtin_memcpy(&Value, Bytes, sizeof(Value));
  return Value;
}

#if defined(__SSE2__)
// Four pixels per 16-byte load, while the load stays inside the row.
UINT32 Rows24Sse2(const UINT8 *__restrict Source, UINT32 *__restrict Target, UINT32 Width, UINT32 Fill) {
  const __m128i Mask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i Top = _mm_set1_epi32((int)Fill);
  UINT32 X = 0;
  // Each load reads 16 bytes but uses 12, so the bound is on bytes read. With Width 6 (18 bytes)
  // one load runs, X becomes 4, and the caller converts the last two pixels.
  for (; (UINTN)X * 3 + 16 <= (UINTN)Width * 3; X += 4) {
    __m128i Bytes = _mm_loadu_si128((const __m128i *)(Source + (UINTN)X * 3));
    // Shifts of 0, 3, 6 and 9 bytes bring each pixel to the bottom of a 32-bit lane. The lane's
    // fourth byte then belongs to the next pixel, so Mask clears it before Top is set.
    __m128i Low = _mm_unpacklo_epi32(Bytes, _mm_srli_si128(Bytes, 3));
    __m128i High = _mm_unpacklo_epi32(_mm_srli_si128(Bytes, 6), _mm_srli_si128(Bytes, 9));
    __m128i Pixels = _mm_and_si128(_mm_unpacklo_epi64(Low, High), Mask);
    _mm_storeu_si128((__m128i *)(Target + X), _mm_or_si128(Pixels, Top));
  }
  return X;
}

// Sixteen pixels from three 16-byte loads (48 bytes, all inside the row),
// four byte shuffles spreading each three bytes to four; then four pixels
// per load while the load stays inside the row.
__attribute__((target("ssse3"))) UINT32 Rows24Ssse3(const UINT8 *__restrict Source, UINT32 *__restrict Target,
                                                    UINT32 Width, UINT32 Fill) {
  // An index of -1 makes the shuffle write zero, which leaves the top byte free for the OR with
  // Top.
  const __m128i Spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i Top = _mm_set1_epi32((int)Fill);
  UINT32 X = 0;
  for (; X + 16 <= Width; X += 16) {
    const UINT8 *Bytes = Source + (UINTN)X * 3;
    __m128i A = _mm_loadu_si128((const __m128i *)Bytes);
    __m128i B = _mm_loadu_si128((const __m128i *)(Bytes + 16));
    __m128i C = _mm_loadu_si128((const __m128i *)(Bytes + 32));
    UINT32 *Out = Target + X;
    _mm_storeu_si128((__m128i *)Out, _mm_or_si128(_mm_shuffle_epi8(A, Spread), Top));
    // Pixels 4 to 7 start at byte 12 and straddle A and B; pixels 8 to 11 start at byte 24, 8
    // bytes into B; pixels 12 to 15 start at byte 36, 4 bytes into C.
    _mm_storeu_si128((__m128i *)(Out + 4), _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(B, A, 12), Spread), Top));
    _mm_storeu_si128((__m128i *)(Out + 8), _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(C, B, 8), Spread), Top));
    _mm_storeu_si128((__m128i *)(Out + 12), _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(C, 4), Spread), Top));
  }
  for (; (UINTN)X * 3 + 16 <= (UINTN)Width * 3; X += 4) {
    __m128i Bytes = _mm_loadu_si128((const __m128i *)(Source + (UINTN)X * 3));
    _mm_storeu_si128((__m128i *)(Target + X), _mm_or_si128(_mm_shuffle_epi8(Bytes, Spread), Top));
  }
  return X;
}
#endif

template <bool KeepTop>
BOOLEAN ConvertRow(const BMP_ROW_FORMAT *Format, const UINT8 *__restrict Source, UINT32 *__restrict Target,
                   UINT32 Width) {
  const UINT32 Fill = Format->Fill;
  // Colour must arrive with a zero top byte, since it is ORed in unmasked; this holds for palette
  // entries too.
  auto Put = [Target, Fill](UINT32 X, UINT32 Colour) {
    Target[X] = KeepTop ? (Target[X] & 0xFF000000u) | Colour : Colour | Fill;
  };
  switch (Format->Bits) {
    case 32:
      for (UINT32 X = 0; X < Width; X++) {
        Put(X, Load32(Source + (UINTN)X * 4) & 0x00FFFFFFu);
      }
      return TRUE;
    case 24: {
      UINT32 X = 0;
#if defined(__SSE2__)
      // The vector paths overwrite whole pixels, top byte included, so KeepTop rows take the
      // scalar loop from X = 0.
      if (!KeepTop) {
        X = Format->ByteShuffle ? Rows24Ssse3(Source, Target, Width, Fill) : Rows24Sse2(Source, Target, Width, Fill);
      }
#endif
      for (; X < Width; X++) {
        const UINT8 *Pixel = Source + (UINTN)X * 3;
        Put(X, (UINT32)Pixel[0] | (UINT32)Pixel[1] << 8 | (UINT32)Pixel[2] << 16);
      }
      return TRUE;
    }
    default: {
      const UINT16 Bits = Format->Bits;
      for (UINT32 X = 0; X < Width; X++) {
        UINT32 Index;
        if (Bits == 8) {
          Index = Source[X];
        } else if (Bits == 4) {
          // The high nibble is the left pixel: 0x3A gives index 3, then 10.
          Index = (X & 1) != 0 ? (Source[X / 2] & 0x0F) : (Source[X / 2] >> 4);
        } else {
          // Bit 7 is the leftmost pixel: X = 10 reads byte 1 shifted right by 5. Any depth not
          // handled above lands here, so callers check the depth first.
          Index = (Source[X / 8] >> (7 - (X & 7))) & 1;
        }
        if (Index >= Format->Colours) {
          return FALSE;
        }
        Put(X, Format->Palette[Index]);
      }
      return TRUE;
    }
  }
}

}  // namespace

BOOLEAN BmpRowsCanShuffle(VOID) {
#if defined(__SSE2__)
  UINT32 MaxLeaf = 0;
  UINT32 Features = 0;
  AsmCpuid(0, 0, &MaxLeaf, NULL, NULL, NULL);
  // Leaf 1 is asked only if the processor reports it; otherwise Features stays 0 and the answer is
  // FALSE.
  if (MaxLeaf >= 1) {
    AsmCpuid(1, 0, NULL, NULL, &Features, NULL);
  }
  return (Features & (1u << 9)) != 0;  // SSSE3
#else
  return FALSE;
#endif
}

BOOLEAN BmpConvertRow(const BMP_ROW_FORMAT *Format, const UINT8 *Source, UINT32 *Target, UINT32 Width) {
  return Format->KeepTop ? ConvertRow<true>(Format, Source, Target, Width)
                         : ConvertRow<false>(Format, Source, Target, Width);
}
