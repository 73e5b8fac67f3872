// The baseline JPEG core: marker parsing (two forms), Huffman decoding, the
// integer inverse DCT and the colour conversion.
#include "gui/image/JpegCore.h"

#include "engine/rtl/Rtl.h"

namespace {

// Natural-order index of each zigzag position.
const UINT8 kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                           12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                           35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                           58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

UINT16 Read16(const UINT8 *P) { return (UINT16)((P[0] << 8) | P[1]); }

// What a parse collects before it is checked as a whole.
struct PARSE_STATE {
  BOOLEAN Frame;
  BOOLEAN Jfif;
  BOOLEAN Scan;
  UINTN QuantTables;    // every table met, filed or not
  UINTN HuffmanTables;
  UINT8 QuantFiled;     // bit per luminance / chrominance table
  UINT8 HuffmanFiled;   // bit per slot
};

// The segment of the marker at Position (its FF): its length field must fit
// the file and count itself.  *End receives the first byte after it.
BOOLEAN SegmentBounds(const UINT8 *Data, UINTN Size, UINTN Position, UINTN *End) {
  if (Position + 4 > Size) {
    return FALSE;
  }
  UINTN Length = Read16(Data + Position + 2);
  if (Length < 2 || Position + 2 + Length > Size) {
    return FALSE;
  }
  *End = Position + 2 + Length;
  return TRUE;
}

// SOF0: 8-bit samples, three components of a sampling the core decodes, a
// size that is neither zero nor beyond the pixel bound once padded.
BOOLEAN ParseFrame(const UINT8 *Data, UINTN Size, UINTN Position, JPEG_IMAGE *Image, UINTN *End) {
  if (!SegmentBounds(Data, Size, Position, End) || Read16(Data + Position + 2) != 8 + 3 * 3) {
    return FALSE;
  }
  const UINT8 *Frame = Data + Position + 4;
  if (Frame[0] != 8 || Frame[5] != 3) {
    return FALSE;
  }
  UINT16 Height = Read16(Frame + 1);
  UINT16 Width = Read16(Frame + 3);
  if (Width == 0 || Height == 0 ||
      (UINT64)JpegPaddedSide(Width) * (UINT64)JpegPaddedSide(Height) >= JPEG_MAX_PIXELS) {
    return FALSE;
  }
  Image->Width = Width;
  Image->Height = Height;
  for (UINTN Component = 0; Component < 3; Component++) {
    Image->Sampling[Component] = Frame[6 + 3 * Component + 1];
  }
  return JpegSamplingSupported(Image->Sampling);
}

// DQT: the tables one after the other inside the segment; 8-bit tables 0
// and 1 are filed, others are counted and passed over.
BOOLEAN ParseQuantSegment(const UINT8 *Data, UINTN Size, UINTN Position, JPEG_IMAGE *Image, PARSE_STATE *State,
                          UINTN *End) {
  if (!SegmentBounds(Data, Size, Position, End)) {
    return FALSE;
  }
  UINTN Cursor = Position + 4;
  while (Cursor < *End) {
    UINT8 Id = Data[Cursor];
    UINTN TableBytes = (Id >> 4) == 0 ? 64 : 128;
    if (Cursor + 1 + TableBytes > *End) {
      return FALSE;
    }
    if (Id == 0 || Id == 1) {
      CopyMem(Image->Quant[Id], Data + Cursor + 1, 64);
      State->QuantFiled |= (UINT8)(1u << Id);
    }
    State->QuantTables++;
    Cursor += 1 + TableBytes;
  }
  return TRUE;
}

// Canonical codes: per length, the range of codes and its first symbol.
VOID BuildHuffmanTable(JPEG_HUFFMAN_TABLE *Table, const UINT8 *Counts, const UINT8 *Symbols, UINTN SymbolCount) {
  ZeroMem(Table, sizeof(*Table));
  CopyMem(Table->Symbols, Symbols, SymbolCount);
  INT32 Code = 0;
  UINT16 First = 0;
  for (UINTN Length = 1; Length <= 16; Length++) {
    UINT16 Count = Counts[Length - 1];
    Table->Count[Length] = Count;
    Table->MinCode[Length] = Code;
    Table->FirstSymbol[Length] = First;
    Table->MaxCode[Length] = Count == 0 ? -1 : Code + Count - 1;
    Code = (Code + Count) * 2;
    First = (UINT16)(First + Count);
  }
  // The look-up: each code of up to 9 bits fills the entries that start
  // with it.  Lengths go shortest first and an entry keeps its first code,
  // as a bit-by-bit decode takes the shortest match; codes that overflow
  // their length (a damaged table) match nothing.
  for (UINT32 Length = 1; Length <= JPEG_HUFFMAN_LOOKAHEAD; Length++) {
    if (Table->MaxCode[Length] < 0) {
      continue;
    }
    for (INT32 Value = Table->MinCode[Length]; Value <= Table->MaxCode[Length] && Value < (1 << Length); Value++) {
      UINT16 Entry = (UINT16)(Length << 8 | Table->Symbols[Table->FirstSymbol[Length] + (Value - Table->MinCode[Length])]);
      UINT32 Shift = JPEG_HUFFMAN_LOOKAHEAD - Length;
      for (UINT32 Slot = (UINT32)Value << Shift; Slot < ((UINT32)Value + 1) << Shift; Slot++) {
        if (Table->Lookup[Slot] == 0) {
          Table->Lookup[Slot] = Entry;
        }
      }
    }
  }
}

// DHT: tables one after the other inside the segment, each 17 bytes plus its
// symbol count, at most 256 symbols; the four baseline slots are filed.
BOOLEAN ParseHuffmanSegment(const UINT8 *Data, UINTN Size, UINTN Position, JPEG_IMAGE *Image, PARSE_STATE *State,
                            UINTN *End) {
  if (!SegmentBounds(Data, Size, Position, End)) {
    return FALSE;
  }
  UINTN Cursor = Position + 4;
  while (Cursor < *End) {
    if (Cursor + 17 > *End) {
      return FALSE;
    }
    UINT8 Id = Data[Cursor];
    UINTN Symbols = 0;
    for (UINTN Length = 0; Length < 16; Length++) {
      Symbols += Data[Cursor + 1 + Length];
    }
    if (Symbols > JPEG_HUFFMAN_MAX_SYMBOLS || Cursor + 17 + Symbols > *End) {
      return FALSE;
    }
    INTN Slot = -1;
    switch (Id) {
      case 0x00: Slot = JPEG_DC_LUMA; break;
      case 0x01: Slot = JPEG_DC_CHROMA; break;
      case 0x10: Slot = JPEG_AC_LUMA; break;
      case 0x11: Slot = JPEG_AC_CHROMA; break;
      default: break;
    }
    if (Slot >= 0) {
      BuildHuffmanTable(&Image->Huffman[Slot], Data + Cursor + 1, Data + Cursor + 17, Symbols);
      State->HuffmanFiled |= (UINT8)(1u << Slot);
    }
    State->HuffmanTables++;
    Cursor += 17 + Symbols;
  }
  return TRUE;
}

// SOS of three components: the 12-byte header, then the entropy-coded data.
BOOLEAN ParseScanHeader(const UINT8 *Data, UINTN Size, UINTN Position, JPEG_IMAGE *Image, UINTN *End) {
  if (!SegmentBounds(Data, Size, Position, End) || Read16(Data + Position + 2) != 12 || Data[Position + 4] != 3) {
    return FALSE;
  }
  Image->ScanOffset = Position + 14;
  return TRUE;
}

/**
  Whether the entropy-coded data could describe the whole frame.  Every
  block takes two bits at least (a DC code and an AC code of one bit or
  more) and the data after the scan header gives at most eight bits a byte,
  so a frame of more blocks than that cannot decode: it is refused before
  anything is allocated for it (a small file claiming a huge frame would
  otherwise take a buffer of the frame's size).
**/
BOOLEAN ScanCanHoldFrame(const JPEG_IMAGE *Image) {
  UINT32 McuWidth = 8 * (Image->Sampling[0] >> 4);
  UINT32 McuHeight = 8 * (Image->Sampling[0] & 0x0F);
  UINT64 Mcus = (UINT64)((Image->Width + McuWidth - 1) / McuWidth) * ((Image->Height + McuHeight - 1) / McuHeight);
  UINT64 Blocks = Mcus * ((McuWidth / 8) * (McuHeight / 8) + 2);
  return Image->ScanOffset <= Image->Size && Blocks * 2 <= (UINT64)(Image->Size - Image->ScanOffset) * 8;
}

BOOLEAN ParseComplete(const PARSE_STATE *State, const JPEG_IMAGE *Image) {
  return State->Frame && State->Scan && State->QuantTables == 2 && State->HuffmanTables == 4 &&
         State->QuantFiled == 0x3 && State->HuffmanFiled == 0xF && ScanCanHoldFrame(Image);
}

// ---- Entropy-coded data ------------------------------------------------------------------

// Bits most significant first.  FF 00 stands for the data byte FF; FF and
// any other byte is a marker, skipped with that byte.  Nothing past the end
// of the file is read: a read that needs more bits than remain fails.
struct BIT_READER {
  const UINT8 *Data;
  UINTN Size;
  UINTN Position;
  UINT64 Buffer;  // the next Count bits, most significant first; zeros below
  UINT32 Count;
  BOOLEAN Failed;

  INT32 NextByte() {
    for (;;) {
      if (Position >= Size) {
        return -1;
      }
      UINT8 Byte = Data[Position++];
      if (Byte != 0xFF) {
        return Byte;
      }
      if (Position >= Size) {
        return -1;
      }
      if (Data[Position++] == 0x00) {
        return 0xFF;
      }
    }
  }

  VOID Fill() {
    // Eight bytes at once when none of them is an FF.
    if (Count <= 56 && Position + 8 <= Size) {
      UINT64 Word;
      __builtin_memcpy(&Word, Data + Position, sizeof(Word));
      if ((((~Word) - 0x0101010101010101ULL) & Word & 0x8080808080808080ULL) == 0) {
        UINT32 Taken = (64 - Count) / 8;
        UINT64 Bytes = __builtin_bswap64(Word) >> Count;
        Buffer |= Taken * 8 + Count == 64 ? Bytes : Bytes & ~(~0ULL >> (Count + Taken * 8));
        Position += Taken;
        Count += Taken * 8;
        return;
      }
    }
    while (Count <= 56) {
      // Plain bytes in bulk; an FF goes the careful way.
      if (Position < Size && Data[Position] != 0xFF) {
        Buffer |= (UINT64)Data[Position++] << (56 - Count);
        Count += 8;
        continue;
      }
      INT32 Byte = NextByte();
      if (Byte < 0) {
        return;
      }
      Buffer |= (UINT64)Byte << (56 - Count);
      Count += 8;
    }
  }

  UINT32 Peek(UINT32 Wanted) const { return (UINT32)(Buffer >> (64 - Wanted)); }

  VOID Skip(UINT32 Taken) {
    Buffer <<= Taken;
    Count -= Taken;
  }

  UINT32 Bits(UINT32 Wanted) {
    if (Wanted == 0) {
      return 0;
    }
    if (Count < Wanted) {
      Fill();
      if (Count < Wanted) {
        Failed = TRUE;
        return 0;
      }
    }
    UINT32 Value = Peek(Wanted);
    Skip(Wanted);
    return Value;
  }

  // At a restart marker: the bits left in the current byte are padding.
  // Whole bytes already taken stay; the marker itself was skipped.
  VOID Restart() { Skip(Count % 8); }

  // One symbol; -1 (and Failed) when no code of up to 16 bits matches or
  // the matching code needs more bits than remain.  The next 9 bits look up
  // the short codes; longer ones are tried length by length.
  __attribute__((always_inline)) INT32 Decode(const JPEG_HUFFMAN_TABLE *Table) {
    if (Count < 16) {
      Fill();
    }
    UINT32 Entry = Table->Lookup[Peek(JPEG_HUFFMAN_LOOKAHEAD)];
    if (Entry != 0) {
      UINT32 Length = Entry >> 8;
      if (Length > Count) {
        Failed = TRUE;
        return -1;
      }
      Skip(Length);
      return (INT32)(Entry & 0xFF);
    }
    for (UINT32 Length = JPEG_HUFFMAN_LOOKAHEAD + 1; Length <= 16 && Length <= Count; Length++) {
      INT32 Code = (INT32)Peek(Length);
      if (Table->MaxCode[Length] >= 0 && Code >= Table->MinCode[Length] && Code <= Table->MaxCode[Length]) {
        Skip(Length);
        return Table->Symbols[Table->FirstSymbol[Length] + (Code - Table->MinCode[Length])];
      }
    }
    Failed = TRUE;
    return -1;
  }
};

INT32 Clamp(INT64 Value, INT32 Low, INT32 High) {
  return Value < Low ? Low : (Value > High ? High : (INT32)Value);
}

// Products with the fixed constants, in 2^14 units.
inline INT64 Mul(INT64 Value, INT64 Constant) { return (Value * Constant) >> 14; }

const INT64 kC4 = 11585;  // cos(pi / 4)

// One 8-point inverse DCT pass over In[0], In[Stride], ... (natural order):
// the even and odd halves split recursively, the odd half's inputs summed in
// pairs and its outputs scaled by 1 / (2 cos((2n + 1) pi / 16)).  Outputs
// are halved.  The products run in 64 bits: no damaged coefficient can
// overflow them.
VOID Idct8(const INT32 *In, UINTN InStride, INT32 *Out, UINTN OutStride) {
  const INT64 E0 = 8867;    // 1 / (2 cos(pi / 8))
  const INT64 E1 = 21407;   // 1 / (2 cos(3 pi / 8))
  const INT64 O0 = 8352;    // 1 / (2 cos(pi / 16))
  const INT64 O1 = 9852;    // 1 / (2 cos(3 pi / 16))
  const INT64 O2 = 14745;   // 1 / (2 cos(5 pi / 16))
  const INT64 O3 = 41990;   // 1 / (2 cos(7 pi / 16))
  INT64 X[8];
  for (UINTN Index = 0; Index < 8; Index++) {
    X[Index] = In[Index * InStride];
  }
  // Even half: a 4-point inverse DCT of X0 (scaled), X2, X4, X6.
  INT64 D = Mul(X[0], kC4);
  INT64 A0 = D + Mul(X[4], kC4);
  INT64 A1 = D - Mul(X[4], kC4);
  INT64 H = Mul(X[6] + X[2], kC4);
  INT64 B0 = Mul(X[2] + H, E0);
  INT64 B1 = Mul(X[2] - H, E1);
  INT64 Even[4] = {A0 + B0, A1 + B1, A1 - B1, A0 - B0};
  // Odd half: a 4-point inverse DCT of X1, X3 + X1, X5 + X3, X7 + X5.
  INT64 P0 = X[1];
  INT64 P1 = X[3] + X[1];
  INT64 P2 = X[5] + X[3];
  INT64 P3 = X[7] + X[5];
  INT64 C0 = P0 + Mul(P2, kC4);
  INT64 C1 = P0 - Mul(P2, kC4);
  INT64 Q = Mul(P3 + P1, kC4);
  INT64 D0 = Mul(P1 + Q, E0);
  INT64 D1 = Mul(P1 - Q, E1);
  INT64 Odd[4] = {Mul(C0 + D0, O0), Mul(C1 + D1, O1), Mul(C1 - D1, O2), Mul(C0 - D0, O3)};
  for (UINTN Index = 0; Index < 4; Index++) {
    Out[Index * OutStride] = (INT32)((Even[Index] + Odd[Index]) >> 1);
    Out[(7 - Index) * OutStride] = (INT32)((Even[Index] - Odd[Index]) >> 1);
  }
}

// The pass over eight values of which only the first may be non-zero: the
// same arithmetic, all eight outputs equal.
inline INT32 IdctConstant(INT32 First) { return (INT32)(Mul(First, kC4) >> 1); }

// The dequantised coefficients a block may carry: far more than a valid
// file gives, and small enough that the passes stay within 32 bits.
#define JPEG_COEFFICIENT_LIMIT 32767

// The decoded samples of one MCU row, one plane per component, at the
// component's own resolution; 8-bit after the level shift.
struct PLANES {
  UINT8 *Plane[3];
  UINT32 Stride[3];
};

// The AC codes that, with their extra bits, fit the look-up's 9 bits: the
// coefficient at once.  Value << 8 | run << 4 | bits taken; 0 for the
// others (and for end of block and the run of 16), decoded one step at a
// time.
VOID BuildFastAc(const JPEG_HUFFMAN_TABLE *Table, INT32 *FastAc) {
  for (UINT32 Prefix = 0; Prefix < (1u << JPEG_HUFFMAN_LOOKAHEAD); Prefix++) {
    UINT32 Entry = Table->Lookup[Prefix];
    UINT32 Length = Entry >> 8;
    UINT32 Size = Entry & 0x0F;
    FastAc[Prefix] = 0;
    if (Entry != 0 && Size != 0 && Length + Size <= JPEG_HUFFMAN_LOOKAHEAD) {
      UINT32 Bits = (Prefix >> (JPEG_HUFFMAN_LOOKAHEAD - Length - Size)) & ((1u << Size) - 1);
      FastAc[Prefix] = JpegExtend(Bits, Size) * 256 + (INT32)(((Entry >> 4) & 0x0F) << 4 | (Length + Size));
    }
  }
}

struct SCAN_DECODER {
  const JPEG_IMAGE *Image;
  BIT_READER Reader;
  INT32 Predictor[3];
  INT32 FastAc[2][1 << JPEG_HUFFMAN_LOOKAHEAD];  // luminance, chrominance

  /**
    One block of component Component, written as 8 x 8 samples at Target
    (rows Stride bytes apart).  Only the rows and columns that hold
    coefficients go through the inverse DCT; the others are constant.
  **/
  BOOLEAN DecodeBlock(UINTN Component, UINT8 *Target, UINT32 Stride) {
    // The reader works on a copy of its own, which the stores below cannot
    // touch, so that its state stays in registers.
    BIT_READER Local = Reader;
    BOOLEAN Decoded = DecodeCoefficients(Component, &Local, Target, Stride);
    Reader = Local;
    return Decoded;
  }

  __attribute__((always_inline)) BOOLEAN DecodeCoefficients(UINTN Component, BIT_READER *Bits, UINT8 *Target,
                                                            UINT32 Stride) {
    BIT_READER &Reader = *Bits;
    BOOLEAN Luma = Component == 0;
    const JPEG_HUFFMAN_TABLE *Dc = &Image->Huffman[Luma ? JPEG_DC_LUMA : JPEG_DC_CHROMA];
    const JPEG_HUFFMAN_TABLE *Ac = &Image->Huffman[Luma ? JPEG_AC_LUMA : JPEG_AC_CHROMA];
    const UINT8 *Quant = Image->Quant[Luma ? 0 : 1];
    const INT32 *FastAc = this->FastAc[Luma ? 0 : 1];
    INT32 Natural[64] = {};
    INT32 Symbol = Reader.Decode(Dc);
    if (Symbol < 0) {
      return FALSE;
    }
    UINT32 Size = (UINT32)Symbol & 0x0F;
    INT32 DcDelta = JpegExtend(Reader.Bits(Size), Size);
    UINT32 RowsUsed = 0;    // bit per row of the natural order holding a coefficient
    UINT32 RowsVarying = 0;  // bit per row holding one beyond its first column
    for (UINTN K = 1; K < 64;) {
      if (Reader.Count < 16) {
        Reader.Fill();
      }
      INT32 Fast = FastAc[Reader.Peek(JPEG_HUFFMAN_LOOKAHEAD)];
      INT32 Value;
      if (Fast != 0 && (UINT32)(Fast & 0x0F) <= Reader.Count) {
        Reader.Skip((UINT32)Fast & 0x0F);
        K += ((UINT32)Fast >> 4) & 0x0F;
        Value = Fast >> 8;
      } else {
        Symbol = Reader.Decode(Ac);
        if (Symbol < 0) {
          return FALSE;
        }
        if (Symbol == 0) {
          break;
        }
        K += (UINT32)Symbol >> 4;
        Size = (UINT32)Symbol & 0x0F;
        Value = JpegExtend(Reader.Bits(Size), Size);
      }
      if (K > 63) {
        break;
      }
      UINT8 Position = kZigzag[K];
      Natural[Position] = Clamp((INT64)Value * Quant[K], -JPEG_COEFFICIENT_LIMIT, JPEG_COEFFICIENT_LIMIT);
      if (Natural[Position] != 0) {
        RowsUsed |= 1u << (Position / 8);
        RowsVarying |= (Position % 8 != 0 ? 1u : 0u) << (Position / 8);
      }
      K++;
    }
    if (Reader.Failed) {
      return FALSE;
    }
    Predictor[Component] = Clamp((INT64)Predictor[Component] + DcDelta, -32768, 32767);
    Natural[0] = Clamp((INT64)Predictor[Component] * Quant[0], -JPEG_COEFFICIENT_LIMIT, JPEG_COEFFICIENT_LIMIT);
    RowsUsed |= 1;

    // Rows: a row without coefficients stays zero; one with only its first
    // is constant.
    INT32 Rows[64];
    for (UINTN Row = 0; Row < 8; Row++) {
      INT32 *In = Natural + Row * 8;
      INT32 *Out = Rows + Row * 8;
      if ((RowsUsed & (1u << Row)) == 0) {
        for (UINTN Index = 0; Index < 8; Index++) {
          Out[Index] = 0;
        }
      } else if ((RowsVarying & (1u << Row)) == 0) {
        INT32 Value = IdctConstant(In[0]);
        for (UINTN Index = 0; Index < 8; Index++) {
          Out[Index] = Value;
        }
      } else {
        Idct8(In, 1, Out, 1);
      }
    }
    // Columns: when only the first row carried coefficients, each column
    // holds its first value alone.
    INT32 Samples[64];
    for (UINTN Column = 0; Column < 8; Column++) {
      if (RowsUsed == 1) {
        INT32 Value = IdctConstant(Rows[Column]);
        for (UINTN Row = 0; Row < 8; Row++) {
          Samples[Row * 8 + Column] = Value;
        }
      } else {
        Idct8(Rows + Column, 8, Samples + Column, 8);
      }
    }
    for (UINTN Row = 0; Row < 8; Row++) {
      for (UINTN Column = 0; Column < 8; Column++) {
        INT32 Value = Samples[Row * 8 + Column] + 128;
        Target[Row * Stride + Column] = (UINT8)(Value < 0 ? 0 : (Value > 255 ? 255 : Value));
      }
    }
    return TRUE;
  }
};

// Colour conversion by table (JFIF: R = Y + 1.402 Cr, G = Y - 0.344136 Cb -
// 0.714136 Cr, B = Y + 1.772 Cb, Cb and Cr centred on 128), in 2^16 units.
struct COLOUR_TABLES {
  INT32 RedCr[256];
  INT32 BlueCb[256];
  INT32 GreenCb[256];
  INT32 GreenCr[256];
  constexpr COLOUR_TABLES() : RedCr(), BlueCb(), GreenCb(), GreenCr() {
    for (INT32 Value = 0; Value < 256; Value++) {
      INT32 Centred = Value - 128;
      RedCr[Value] = (Centred * 91881 + 32768) >> 16;
      BlueCb[Value] = (Centred * 116130 + 32768) >> 16;
      GreenCb[Value] = -Centred * 22554;
      GreenCr[Value] = -Centred * 46802 + 32768;
    }
  }
};
constexpr COLOUR_TABLES kColour;

// Sample values clamped to 0-255 by look-up: Value + 256 for Value from
// -256 to 511, which holds luminance plus any chrominance term.
struct LIMIT_TABLE {
  UINT8 Byte[768];
  constexpr LIMIT_TABLE() : Byte() {
    for (INT32 Index = 0; Index < 768; Index++) {
      Byte[Index] = (UINT8)(Index < 256 ? 0 : (Index > 511 ? 255 : Index - 256));
    }
  }
};
constexpr LIMIT_TABLE kLimit;

inline UINT32 Pixel(UINT32 Fill, UINT32 Luma, INT32 Red, INT32 Green, INT32 Blue) {
  const UINT8 *Limit = kLimit.Byte + 256 + Luma;
  return Fill | (UINT32)Limit[Red] << 16 | (UINT32)Limit[Green] << 8 | Limit[Blue];
}

// One output row of Width pixels from a luminance row and the chrominance
// rows; with Halved, each chrominance sample serves two pixels.
template <bool Halved>
VOID ConvertRow(UINT32 *Out, UINT32 Width, UINT32 Fill, const UINT8 *Luma, const UINT8 *Cb, const UINT8 *Cr) {
  const UINT32 Step = Halved ? 2 : 1;
  for (UINT32 X = 0, Chroma = 0; X < Width; X += Step, Chroma++) {
    INT32 Red = kColour.RedCr[Cr[Chroma]];
    INT32 Green = (kColour.GreenCb[Cb[Chroma]] + kColour.GreenCr[Cr[Chroma]]) >> 16;
    INT32 Blue = kColour.BlueCb[Cb[Chroma]];
    Out[X] = Pixel(Fill, Luma[X], Red, Green, Blue);
    if (Halved && X + 1 < Width) {
      Out[X + 1] = Pixel(Fill, Luma[X + 1], Red, Green, Blue);
    }
  }
}

}  // namespace

BOOLEAN JpegSamplingSupported(const UINT8 Sampling[3]) {
  BOOLEAN Luma = Sampling[0] == 0x11 || Sampling[0] == 0x22 || Sampling[0] == 0x21 || Sampling[0] == 0x12;
  return Luma && Sampling[1] == 0x11 && Sampling[2] == 0x11;
}

INT32 JpegExtend(UINT32 Bits, UINT32 Count) {
  if (Count == 0) {
    return 0;
  }
  if ((Bits >> (Count - 1)) == 0) {
    return (INT32)Bits - (INT32)((1u << Count) - 1);
  }
  return (INT32)Bits;
}

/**
  The byte scan: every FF of the file is looked at with the byte after it.
  The frame, table, scan and APP0 segments it meets are parsed inside their
  lengths and passed over; everything else is ignored.  A restart interval
  fails; EOI ends the scan.
**/
EFI_STATUS JpegParseByteScan(const UINT8 *Data, UINTN Size, JPEG_IMAGE *Image) {
  if (Data == NULL || Image == NULL) {
    return EFI_UNSUPPORTED;
  }
  ZeroMem(Image, sizeof(*Image));
  Image->Data = Data;
  Image->Size = Size;
  PARSE_STATE State;
  ZeroMem(&State, sizeof(State));
  for (UINTN Position = 0; Position + 1 < Size; Position++) {
    if (Data[Position] != 0xFF) {
      continue;
    }
    UINTN End = Position + 1;
    BOOLEAN Parsed = TRUE;
    switch (Data[Position + 1]) {
      case 0xC0:
        Parsed = ParseFrame(Data, Size, Position, Image, &End);
        State.Frame = TRUE;
        break;
      case 0xC4:
        Parsed = ParseHuffmanSegment(Data, Size, Position, Image, &State, &End);
        break;
      case 0xDB:
        Parsed = ParseQuantSegment(Data, Size, Position, Image, &State, &End);
        break;
      case 0xDA:
        Parsed = ParseScanHeader(Data, Size, Position, Image, &End);
        State.Scan = TRUE;
        break;
      case 0xDD:
        return EFI_UNSUPPORTED;
      case 0xE0:
        if (SegmentBounds(Data, Size, Position, &End) && End - Position >= 9 &&
            DxeCompareMem(Data + Position + 4, "JFIF", 5) == 0) {
          State.Jfif = TRUE;
        } else {
          End = Position + 1;
        }
        break;
      case 0xD9:
        Position = Size;
        continue;
      default:
        break;
    }
    if (!Parsed) {
      return EFI_UNSUPPORTED;
    }
    Position = End - 1;
  }
  return ParseComplete(&State, Image) && State.Jfif ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

/**
  The segment walk: SOI, then one segment after the other, each found where
  the previous one's length ends.  DRI gives the restart interval; APPn, the
  reserved F0 to FE markers and RSTn are passed over by their length; SOS
  ends the walk (the scan follows its header), so does EOI; any other marker
  fails.
**/
EFI_STATUS JpegParseSegments(const UINT8 *Data, UINTN Size, JPEG_IMAGE *Image) {
  if (Data == NULL || Image == NULL || Size < 2 || Data[0] != 0xFF || Data[1] != 0xD8) {
    return EFI_UNSUPPORTED;
  }
  ZeroMem(Image, sizeof(*Image));
  Image->Data = Data;
  Image->Size = Size;
  PARSE_STATE State;
  ZeroMem(&State, sizeof(State));
  UINTN Position = 2;
  for (BOOLEAN Walking = TRUE; Walking;) {
    if (Position + 2 > Size || Data[Position] != 0xFF) {
      return EFI_UNSUPPORTED;
    }
    UINT8 Marker = Data[Position + 1];
    UINTN End = 0;
    BOOLEAN Parsed;
    if (Marker == 0xC0) {
      Parsed = ParseFrame(Data, Size, Position, Image, &End);
      State.Frame = TRUE;
    } else if (Marker == 0xC4) {
      Parsed = ParseHuffmanSegment(Data, Size, Position, Image, &State, &End);
    } else if (Marker == 0xDB) {
      Parsed = ParseQuantSegment(Data, Size, Position, Image, &State, &End);
    } else if (Marker == 0xDA) {
      Parsed = ParseScanHeader(Data, Size, Position, Image, &End);
      State.Scan = TRUE;
      Walking = FALSE;
    } else if (Marker == 0xD9) {
      Parsed = TRUE;
      Walking = FALSE;
    } else if (Marker == 0xDD) {
      Parsed = SegmentBounds(Data, Size, Position, &End) && End - Position == 6;
      if (Parsed) {
        Image->RestartInterval = Read16(Data + Position + 4);
      }
    } else if ((Marker >= 0xE0 && Marker <= 0xFE) || (Marker >= 0xD0 && Marker <= 0xD7)) {
      Parsed = SegmentBounds(Data, Size, Position, &End);
    } else {
      return EFI_UNSUPPORTED;
    }
    if (!Parsed) {
      return EFI_UNSUPPORTED;
    }
    Position = End;
  }
  return ParseComplete(&State, Image) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

/**
  Decodes the MCUs row by row: each MCU holds H x V luminance blocks (left
  to right, top to bottom), then one Cb and one Cr block, over 8H x 8V
  pixels.  A row of MCUs is decoded into planes of samples first, then
  converted one output row at a time, each chrominance sample serving H x V
  pixels.  Luminance always uses quantisation table 0 and Huffman tables
  0x00/0x10, chrominance table 1 and 0x01/0x11.
**/
EFI_STATUS JpegDecodeScan(const JPEG_IMAGE *Image, const JPEG_OUTPUT *Output) {
  if (Image == NULL || Output == NULL || Output->Base == NULL || Image->ScanOffset > Image->Size ||
      Output->Stride < Output->Width || !JpegSamplingSupported(Image->Sampling)) {
    return EFI_UNSUPPORTED;
  }
  SCAN_DECODER Decoder;
  ZeroMem(&Decoder, sizeof(Decoder));
  Decoder.Image = Image;
  Decoder.Reader.Data = Image->Data;
  Decoder.Reader.Size = Image->Size;
  Decoder.Reader.Position = Image->ScanOffset;
  BuildFastAc(&Image->Huffman[JPEG_AC_LUMA], Decoder.FastAc[0]);
  BuildFastAc(&Image->Huffman[JPEG_AC_CHROMA], Decoder.FastAc[1]);
  UINT32 Horizontal = Image->Sampling[0] >> 4;
  UINT32 Vertical = Image->Sampling[0] & 0x0F;
  UINT32 McuWidth = 8 * Horizontal;
  UINT32 McuHeight = 8 * Vertical;
  UINT32 McuColumns = (Image->Width + McuWidth - 1) / McuWidth;
  UINT32 McuRows = (Image->Height + McuHeight - 1) / McuHeight;
  PLANES Planes;
  Planes.Stride[0] = McuColumns * McuWidth;
  Planes.Stride[1] = Planes.Stride[2] = McuColumns * 8;
  UINTN LumaBytes = (UINTN)Planes.Stride[0] * McuHeight;
  UINTN ChromaBytes = (UINTN)Planes.Stride[1] * 8;
  UINT8 *Samples = (UINT8 *)DxeAllocatePool(LumaBytes + 2 * ChromaBytes);
  if (Samples == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Planes.Plane[0] = Samples;
  Planes.Plane[1] = Samples + LumaBytes;
  Planes.Plane[2] = Samples + LumaBytes + ChromaBytes;
  // The part of each output row the MCUs cover; the rest is black.
  UINT32 Covered = Output->Width < Planes.Stride[0] ? Output->Width : Planes.Stride[0];
  UINT32 SinceRestart = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINT32 McuY = 0; McuY < McuRows && !EFI_ERROR(Status); McuY++) {
    for (UINT32 McuX = 0; McuX < McuColumns; McuX++) {
      if (Image->RestartInterval != 0 && SinceRestart == Image->RestartInterval) {
        Decoder.Reader.Restart();
        ZeroMem(Decoder.Predictor, sizeof(Decoder.Predictor));
        SinceRestart = 0;
      }
      SinceRestart++;
      BOOLEAN Decoded = TRUE;
      for (UINT32 Block = 0; Block < Horizontal * Vertical && Decoded; Block++) {
        UINT8 *Target = Planes.Plane[0] + (Block / Horizontal) * 8 * Planes.Stride[0] + McuX * McuWidth +
                        (Block % Horizontal) * 8;
        Decoded = Decoder.DecodeBlock(0, Target, Planes.Stride[0]);
      }
      for (UINTN Component = 1; Component < 3 && Decoded; Component++) {
        Decoded = Decoder.DecodeBlock(Component, Planes.Plane[Component] + McuX * 8, Planes.Stride[Component]);
      }
      if (!Decoded) {
        Status = EFI_UNSUPPORTED;
        break;
      }
    }
    if (EFI_ERROR(Status)) {
      break;
    }
    for (UINT32 Row = 0; Row < McuHeight && McuY * McuHeight + Row < Output->Height; Row++) {
      UINT32 *Out = Output->Base + (UINTN)(McuY * McuHeight + Row) * Output->Stride;
      const UINT8 *Luma = Planes.Plane[0] + (UINTN)Row * Planes.Stride[0];
      UINTN ChromaRow = (UINTN)(Row / Vertical) * Planes.Stride[1];
      if (Horizontal == 2) {
        ConvertRow<true>(Out, Covered, Output->Fill, Luma, Planes.Plane[1] + ChromaRow, Planes.Plane[2] + ChromaRow);
      } else {
        ConvertRow<false>(Out, Covered, Output->Fill, Luma, Planes.Plane[1] + ChromaRow, Planes.Plane[2] + ChromaRow);
      }
      for (UINT32 X = Covered; X < Output->Width; X++) {
        Out[X] = Output->Fill;
      }
    }
  }
  for (UINT32 Row = McuRows * McuHeight; !EFI_ERROR(Status) && Row < Output->Height; Row++) {
    UINT32 *Out = Output->Base + (UINTN)Row * Output->Stride;
    for (UINT32 X = 0; X < Output->Width; X++) {
      Out[X] = Output->Fill;
    }
  }
  DxeFreePool(Samples);
  return Status;
}
