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

// SOF0: 8-bit samples, three components, a size that is neither zero nor
// beyond the pixel bound once padded.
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
  return TRUE;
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

BOOLEAN ParseComplete(const PARSE_STATE *State) {
  return State->Frame && State->Scan && State->QuantTables == 2 && State->HuffmanTables == 4 &&
         State->QuantFiled == 0x3 && State->HuffmanFiled == 0xF;
}

// ---- Entropy-coded data ------------------------------------------------------------------

// Bits most significant first.  FF 00 stands for the data byte FF; FF and
// any other byte is a marker, skipped with that byte.  Nothing past the end
// of the file is read: a read that needs more bits than remain fails.
struct BIT_READER {
  const UINT8 *Data;
  UINTN Size;
  UINTN Position;
  UINT32 Buffer;  // the next bits, most significant first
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
    while (Count <= 24) {
      INT32 Byte = NextByte();
      if (Byte < 0) {
        return;
      }
      Buffer |= (UINT32)Byte << (24 - Count);
      Count += 8;
    }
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
    UINT32 Value = Buffer >> (32 - Wanted);
    Buffer = Wanted == 32 ? 0 : Buffer << Wanted;
    Count -= Wanted;
    return Value;
  }

  // At a restart marker: the bits left in the current byte are padding.
  // Whole bytes already taken stay; the marker itself was skipped.
  VOID Restart() {
    UINT32 Padding = Count % 8;
    Buffer = Padding == 0 ? Buffer : Buffer << Padding;
    Count -= Padding;
  }

  // One symbol; -1 (and Failed) when no code of up to 16 bits matches.
  INT32 Decode(const JPEG_HUFFMAN_TABLE *Table) {
    INT32 Code = 0;
    for (UINTN Length = 1; Length <= 16; Length++) {
      Code = (Code << 1) | (INT32)Bits(1);
      if (Failed) {
        return -1;
      }
      if (Table->MaxCode[Length] >= 0 && Code >= Table->MinCode[Length] && Code <= Table->MaxCode[Length]) {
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

// One 8-point inverse DCT pass over In[0], In[Stride], ... (natural order):
// the even and odd halves split recursively, the odd half's inputs summed in
// pairs and its outputs scaled by 1 / (2 cos((2n + 1) pi / 16)).  Outputs
// are halved.
VOID Idct8(const INT64 *In, UINTN InStride, INT64 *Out, UINTN OutStride) {
  const INT64 C4 = 11585;   // cos(pi / 4)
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
  INT64 D = Mul(X[0], C4);
  INT64 A0 = D + Mul(X[4], C4);
  INT64 A1 = D - Mul(X[4], C4);
  INT64 H = Mul(X[6] + X[2], C4);
  INT64 B0 = Mul(X[2] + H, E0);
  INT64 B1 = Mul(X[2] - H, E1);
  INT64 Even[4] = {A0 + B0, A1 + B1, A1 - B1, A0 - B0};
  // Odd half: a 4-point inverse DCT of X1, X3 + X1, X5 + X3, X7 + X5.
  INT64 P0 = X[1];
  INT64 P1 = X[3] + X[1];
  INT64 P2 = X[5] + X[3];
  INT64 P3 = X[7] + X[5];
  INT64 C0 = P0 + Mul(P2, C4);
  INT64 C1 = P0 - Mul(P2, C4);
  INT64 Q = Mul(P3 + P1, C4);
  INT64 D0 = Mul(P1 + Q, E0);
  INT64 D1 = Mul(P1 - Q, E1);
  INT64 Odd[4] = {Mul(C0 + D0, O0), Mul(C1 + D1, O1), Mul(C1 - D1, O2), Mul(C0 - D0, O3)};
  for (UINTN Index = 0; Index < 4; Index++) {
    Out[Index * OutStride] = (Even[Index] + Odd[Index]) >> 1;
    Out[(7 - Index) * OutStride] = (Even[Index] - Odd[Index]) >> 1;
  }
}

struct SCAN_DECODER {
  const JPEG_IMAGE *Image;
  BIT_READER Reader;
  INT32 Predictor[3];

  // One block of component Component into Samples (natural order), shifted
  // by 128 for luminance.
  BOOLEAN DecodeBlock(UINTN Component, INT32 *Samples) {
    BOOLEAN Luma = Component == 0;
    const JPEG_HUFFMAN_TABLE *Dc = &Image->Huffman[Luma ? JPEG_DC_LUMA : JPEG_DC_CHROMA];
    const JPEG_HUFFMAN_TABLE *Ac = &Image->Huffman[Luma ? JPEG_AC_LUMA : JPEG_AC_CHROMA];
    const UINT8 *Quant = Image->Quant[Luma ? 0 : 1];
    INT32 Coefficients[64];
    ZeroMem(Coefficients, sizeof(Coefficients));
    INT32 Symbol = Reader.Decode(Dc);
    if (Symbol < 0) {
      return FALSE;
    }
    UINT32 Size = (UINT32)Symbol & 0x0F;
    Coefficients[0] = JpegExtend(Reader.Bits(Size), Size);
    for (UINTN K = 1; K < 64;) {
      Symbol = Reader.Decode(Ac);
      if (Symbol < 0) {
        return FALSE;
      }
      if (Symbol == 0) {
        break;
      }
      K += (UINT32)Symbol >> 4;
      Size = (UINT32)Symbol & 0x0F;
      INT32 Value = JpegExtend(Reader.Bits(Size), Size);
      if (K > 63) {
        break;
      }
      Coefficients[K++] = Value;
    }
    if (Reader.Failed) {
      return FALSE;
    }
    Predictor[Component] = Clamp((INT64)Predictor[Component] + Coefficients[0], -32768, 32767);
    Coefficients[0] = Predictor[Component];
    INT64 Natural[64];
    for (UINTN Index = 0; Index < 64; Index++) {
      Natural[kZigzag[Index]] = (INT64)Coefficients[Index] * Quant[Index];
    }
    INT64 Rows[64];
    for (UINTN Row = 0; Row < 8; Row++) {
      Idct8(Natural + Row * 8, 1, Rows + Row * 8, 1);
    }
    INT64 Columns[64];
    for (UINTN Column = 0; Column < 8; Column++) {
      Idct8(Rows + Column, 8, Columns + Column, 8);
    }
    for (UINTN Index = 0; Index < 64; Index++) {
      Samples[Index] = Clamp(Columns[Index] + (Luma ? 128 : 0), -4096, 4095);
    }
    return TRUE;
  }
};

UINT8 ToByte(INT32 Value) { return Value < 0 ? 0 : (Value > 255 ? 255 : (UINT8)Value); }

VOID PutPixel(const JPEG_OUTPUT *Output, UINT32 X, UINT32 Y, INT32 Luma, INT32 Cb, INT32 Cr) {
  if (X >= Output->RowWidth || Y >= Output->Height) {
    return;
  }
  INT32 L = Luma * 16384;
  UINT8 *Pixel = Output->Base + ((UINTN)Y * Output->RowWidth + X) * Output->BytesPerPixel;
  Pixel[Output->Red] = ToByte((L + Cr * 23400) >> 14);
  Pixel[Output->Green] = ToByte((L - Cb * 5638 - Cr * 11700) >> 14);
  Pixel[Output->Blue] = ToByte((L + Cb * 28190 + ((Cb * 5638) >> 3)) >> 14);
}

}  // namespace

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
  return ParseComplete(&State) && State.Jfif ? EFI_SUCCESS : EFI_UNSUPPORTED;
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
  return ParseComplete(&State) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

/**
  Decodes the MCUs row by row: 4:4:4 as one Y, one Cb and one Cr block of
  8 x 8 pixels; 4:2:0 as four Y blocks (top left, top right, bottom left,
  bottom right), then Cb and Cr, over 16 x 16 pixels, each chroma sample
  serving four pixels.  Luminance always uses quantisation table 0 and
  Huffman tables 0x00/0x10, chrominance table 1 and 0x01/0x11.
**/
EFI_STATUS JpegDecodeScan(const JPEG_IMAGE *Image, const JPEG_OUTPUT *Output) {
  if (Image == NULL || Output == NULL || Output->Base == NULL || Image->ScanOffset > Image->Size) {
    return EFI_UNSUPPORTED;
  }
  BOOLEAN Subsampled = Image->Sampling[0] == 0x22;
  if ((Image->Sampling[0] != 0x11 && !Subsampled) || Image->Sampling[1] != 0x11 || Image->Sampling[2] != 0x11) {
    return EFI_SUCCESS;
  }
  SCAN_DECODER Decoder;
  ZeroMem(&Decoder, sizeof(Decoder));
  Decoder.Image = Image;
  Decoder.Reader.Data = Image->Data;
  Decoder.Reader.Size = Image->Size;
  Decoder.Reader.Position = Image->ScanOffset;
  UINT32 McuSide = Subsampled ? 16 : 8;
  UINT32 McuColumns = (Image->Width + McuSide - 1) / McuSide;
  UINT32 McuRows = (Image->Height + McuSide - 1) / McuSide;
  INT32 Luma[4][64];
  INT32 Cb[64];
  INT32 Cr[64];
  UINT32 SinceRestart = 0;
  for (UINT32 McuY = 0; McuY < McuRows; McuY++) {
    for (UINT32 McuX = 0; McuX < McuColumns; McuX++) {
      if (Image->RestartInterval != 0 && SinceRestart == Image->RestartInterval) {
        Decoder.Reader.Restart();
        ZeroMem(Decoder.Predictor, sizeof(Decoder.Predictor));
        SinceRestart = 0;
      }
      SinceRestart++;
      UINTN LumaBlocks = Subsampled ? 4 : 1;
      for (UINTN Block = 0; Block < LumaBlocks; Block++) {
        if (!Decoder.DecodeBlock(0, Luma[Block])) {
          return EFI_UNSUPPORTED;
        }
      }
      if (!Decoder.DecodeBlock(1, Cb) || !Decoder.DecodeBlock(2, Cr)) {
        return EFI_UNSUPPORTED;
      }
      UINT32 Left = McuX * McuSide;
      UINT32 Top = McuY * McuSide;
      for (UINT32 Y = 0; Y < McuSide; Y++) {
        for (UINT32 X = 0; X < McuSide; X++) {
          UINTN Block = Subsampled ? (Y / 8) * 2 + X / 8 : 0;
          INT32 Sample = Luma[Block][(Y % 8) * 8 + X % 8];
          UINTN Chroma = Subsampled ? (Y / 2) * 8 + X / 2 : Y * 8 + X;
          PutPixel(Output, Left + X, Top + Y, Sample, Cb[Chroma], Cr[Chroma]);
        }
      }
    }
  }
  return EFI_SUCCESS;
}
