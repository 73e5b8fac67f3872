// The BMP pixel rows (see BmpRows.h).
#include "gui/image/BmpRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Four bytes at any alignment, little-endian as BMP and BLT pixels are.
inline UINT32 Load32(const UINT8 *Bytes) {
  UINT32 Value;
  __builtin_memcpy(&Value, Bytes, sizeof(Value));
  return Value;
}

template <bool KeepTop>
BOOLEAN ConvertRow(const UINT8 *__restrict Source, UINT32 *__restrict Target, UINT32 Width, UINT16 Bits,
                   const UINT32 *Palette, UINT32 Colours, UINT32 Fill) {
  auto Put = [Target, Fill](UINT32 X, UINT32 Colour) {
    Target[X] = KeepTop ? (Target[X] & 0xFF000000u) | Colour : Colour | Fill;
  };
  switch (Bits) {
    case 32:
      for (UINT32 X = 0; X < Width; X++) {
        Put(X, Load32(Source + (UINTN)X * 4) & 0x00FFFFFFu);
      }
      return TRUE;
    case 24: {
      UINT32 X = 0;
#if defined(__SSE2__)
      // Four pixels per 16-byte load, while the load stays inside the row.
      if (!KeepTop) {
        const __m128i Mask = _mm_set1_epi32(0x00FFFFFF);
        const __m128i Top = _mm_set1_epi32((int)Fill);
        for (; (UINTN)X * 3 + 16 <= (UINTN)Width * 3; X += 4) {
          __m128i Bytes = _mm_loadu_si128((const __m128i *)(Source + (UINTN)X * 3));
          __m128i Low = _mm_unpacklo_epi32(Bytes, _mm_srli_si128(Bytes, 3));
          __m128i High = _mm_unpacklo_epi32(_mm_srli_si128(Bytes, 6), _mm_srli_si128(Bytes, 9));
          __m128i Pixels = _mm_and_si128(_mm_unpacklo_epi64(Low, High), Mask);
          _mm_storeu_si128((__m128i *)(Target + X), _mm_or_si128(Pixels, Top));
        }
      }
#endif
      for (; X < Width; X++) {
        const UINT8 *Pixel = Source + (UINTN)X * 3;
        Put(X, (UINT32)Pixel[0] | (UINT32)Pixel[1] << 8 | (UINT32)Pixel[2] << 16);
      }
      return TRUE;
    }
    default:
      for (UINT32 X = 0; X < Width; X++) {
        UINT32 Index;
        if (Bits == 8) {
          Index = Source[X];
        } else if (Bits == 4) {
          Index = (X & 1) != 0 ? (Source[X / 2] & 0x0F) : (Source[X / 2] >> 4);
        } else {
          Index = (Source[X / 8] >> (7 - (X & 7))) & 1;
        }
        if (Index >= Colours) {
          return FALSE;
        }
        Put(X, Palette[Index]);
      }
      return TRUE;
  }
}

}  // namespace

BOOLEAN BmpConvertRow(const UINT8 *Source, UINT32 *Target, UINT32 Width, UINT16 Bits, const UINT32 *Palette,
                      UINT32 Colours, UINT32 Fill, BOOLEAN KeepTop) {
  return KeepTop ? ConvertRow<true>(Source, Target, Width, Bits, Palette, Colours, Fill)
                 : ConvertRow<false>(Source, Target, Width, Bits, Palette, Colours, Fill);
}
