// Raw deflate decoding (RFC 1951): stored, fixed-code and dynamic-code
// blocks.  Huffman codes are canonical, so a code is decoded bit by bit
// from the count of codes of each length and the symbols in code order,
// without lookup tables.  Every read is checked against the input's end and
// every write and back-reference against the output's bounds.
#include "engine/rtl/Puff.h"

namespace {

constexpr int kMaxBits = 15;         // longest code
constexpr int kMaxLiteralCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kFixedLiteralCodes = 288;

struct PUFF_STATE {
  UINT8 *Output;  // NULL: measure only
  UINTN OutputLength;
  UINTN OutputCount;
  const UINT8 *Input;
  UINTN InputLength;
  UINTN InputCount;
  UINT32 BitBuffer;
  INT32 BitCount;
  bool InputEnded;
};

struct HUFFMAN {
  INT16 Count[kMaxBits + 1];   // codes of each length
  INT16 Symbol[kFixedLiteralCodes];  // symbols in canonical code order
};

// The next Need bits, least significant first; 0 with InputEnded set when
// the input runs out.
UINT32 TakeBits(PUFF_STATE &State, INT32 Need) {
  UINT32 Value = State.BitBuffer;
  while (State.BitCount < Need) {
    if (State.InputCount == State.InputLength) {
      State.InputEnded = true;
      return 0;
    }
    Value |= (UINT32)State.Input[State.InputCount++] << State.BitCount;
    State.BitCount += 8;
  }
  State.BitBuffer = Value >> Need;
  State.BitCount -= Need;
  return Value & ((1U << Need) - 1);
}

// Builds the canonical code of Lengths[0..Count).  Returns 0 for a
// complete code, a positive number for an incomplete one and a negative
// number for an over-subscribed one.
INT32 BuildCode(HUFFMAN &Code, const INT16 *Lengths, INT32 Count) {
  for (INT32 Length = 0; Length <= kMaxBits; Length++) {
    Code.Count[Length] = 0;
  }
  for (INT32 Symbol = 0; Symbol < Count; Symbol++) {
    Code.Count[Lengths[Symbol]]++;
  }
  if (Code.Count[0] == Count) {
    return 0;  // no codes: complete, though nothing can be decoded with it
  }
  INT32 Left = 1;
  for (INT32 Length = 1; Length <= kMaxBits; Length++) {
    Left <<= 1;
    Left -= Code.Count[Length];
    if (Left < 0) {
      return Left;
    }
  }
  INT16 Offset[kMaxBits + 1];
  Offset[1] = 0;
  for (INT32 Length = 1; Length < kMaxBits; Length++) {
    Offset[Length + 1] = (INT16)(Offset[Length] + Code.Count[Length]);
  }
  for (INT32 Symbol = 0; Symbol < Count; Symbol++) {
    if (Lengths[Symbol] != 0) {
      Code.Symbol[Offset[Lengths[Symbol]]++] = (INT16)Symbol;
    }
  }
  return Left;
}

// Decodes one symbol: codes of one length are consecutive numbers, and
// the first code of each length follows the last of the shorter ones.
// Returns the symbol, or -1 at the end of the input, -10 for a bit pattern
// that is no code.
INT32 DecodeSymbol(PUFF_STATE &State, const HUFFMAN &Code) {
  INT32 Value = 0;   // the bits read so far
  INT32 First = 0;   // the first code of the current length
  INT32 Index = 0;   // the first symbol of the current length
  for (INT32 Length = 1; Length <= kMaxBits; Length++) {
    Value |= (INT32)TakeBits(State, 1);
    if (State.InputEnded) {
      return -1;
    }
    INT32 Count = Code.Count[Length];
    if (Value - First < Count) {
      return Code.Symbol[Index + (Value - First)];
    }
    Index += Count;
    First += Count;
    First <<= 1;
    Value <<= 1;
  }
  return PUFF_BAD_SYMBOL;
}

// Base lengths and extra bits of length symbols 257..285, and base
// distances and extra bits of distance symbols 0..29: each base follows
// the previous one by the range of its extra bits.
struct CODE_RANGES {
  UINT16 LengthBase[29];
  UINT8 LengthExtra[29];
  UINT16 DistanceBase[30];
  UINT8 DistanceExtra[30];
};

CODE_RANGES MakeRanges() {
  CODE_RANGES Ranges;
  UINT16 Base = 3;
  for (INT32 Index = 0; Index < 28; Index++) {
    Ranges.LengthExtra[Index] = (UINT8)(Index < 8 ? 0 : (Index - 4) / 4);
    Ranges.LengthBase[Index] = Base;
    Base = (UINT16)(Base + (1U << Ranges.LengthExtra[Index]));
  }
  // Symbol 285 is the longest match by itself.
  Ranges.LengthExtra[28] = 0;
  Ranges.LengthBase[28] = 258;
  Base = 1;
  for (INT32 Index = 0; Index < 30; Index++) {
    Ranges.DistanceExtra[Index] = (UINT8)(Index < 4 ? 0 : (Index - 2) / 2);
    Ranges.DistanceBase[Index] = Base;
    Base = (UINT16)(Base + (1U << Ranges.DistanceExtra[Index]));
  }
  return Ranges;
}

// Decodes the symbols of one fixed- or dynamic-code block up to its end.
INT32 DecodeCodes(PUFF_STATE &State, const HUFFMAN &Literals, const HUFFMAN &Distances) {
  static const CODE_RANGES Ranges = MakeRanges();
  for (;;) {
    INT32 Symbol = DecodeSymbol(State, Literals);
    if (Symbol < 0) {
      return Symbol == -1 ? PUFF_INPUT_ENDED : Symbol;
    }
    if (Symbol < 256) {
      if (State.Output != NULL) {
        if (State.OutputCount == State.OutputLength) {
          return PUFF_OUTPUT_FULL;
        }
        State.Output[State.OutputCount] = (UINT8)Symbol;
      }
      State.OutputCount++;
      continue;
    }
    if (Symbol == 256) {
      return PUFF_OK;
    }
    Symbol -= 257;
    if (Symbol >= 29) {
      return PUFF_BAD_SYMBOL;
    }
    UINTN Length = Ranges.LengthBase[Symbol] + TakeBits(State, Ranges.LengthExtra[Symbol]);
    INT32 DistanceSymbol = DecodeSymbol(State, Distances);
    if (State.InputEnded) {
      return PUFF_INPUT_ENDED;
    }
    if (DistanceSymbol < 0 || DistanceSymbol >= kMaxDistanceCodes) {
      return PUFF_BAD_SYMBOL;
    }
    UINTN Distance = Ranges.DistanceBase[DistanceSymbol] + TakeBits(State, Ranges.DistanceExtra[DistanceSymbol]);
    if (State.InputEnded) {
      return PUFF_INPUT_ENDED;
    }
    if (Distance > State.OutputCount) {
      return PUFF_DISTANCE_TOO_FAR;
    }
    if (State.Output != NULL) {
      if (State.OutputLength - State.OutputCount < Length) {
        return PUFF_OUTPUT_FULL;
      }
      // Byte by byte: the copy may overlap the bytes it produces.
      for (UINTN Index = 0; Index < Length; Index++) {
        State.Output[State.OutputCount + Index] = State.Output[State.OutputCount + Index - Distance];
      }
    }
    State.OutputCount += Length;
  }
}

INT32 StoredBlock(PUFF_STATE &State) {
  // The block starts at the next byte boundary.
  State.BitBuffer = 0;
  State.BitCount = 0;
  if (State.InputLength - State.InputCount < 4) {
    return PUFF_INPUT_ENDED;
  }
  const UINT8 *Header = State.Input + State.InputCount;
  UINTN Length = Header[0] | ((UINTN)Header[1] << 8);
  if (Header[2] != (UINT8)~Header[0] || Header[3] != (UINT8)~Header[1]) {
    return PUFF_BAD_STORED_LENGTH;
  }
  State.InputCount += 4;
  if (State.InputLength - State.InputCount < Length) {
    return PUFF_INPUT_ENDED;
  }
  if (State.Output != NULL) {
    if (State.OutputLength - State.OutputCount < Length) {
      return PUFF_OUTPUT_FULL;
    }
    for (UINTN Index = 0; Index < Length; Index++) {
      State.Output[State.OutputCount + Index] = State.Input[State.InputCount + Index];
    }
  }
  State.OutputCount += Length;
  State.InputCount += Length;
  return PUFF_OK;
}

INT32 FixedBlock(PUFF_STATE &State) {
  static HUFFMAN Literals, Distances;
  static bool Built = false;
  if (!Built) {
    INT16 Lengths[kFixedLiteralCodes];
    for (INT32 Symbol = 0; Symbol < kFixedLiteralCodes; Symbol++) {
      Lengths[Symbol] = (INT16)(Symbol < 144 ? 8 : Symbol < 256 ? 9 : Symbol < 280 ? 7 : 8);
    }
    BuildCode(Literals, Lengths, kFixedLiteralCodes);
    for (INT32 Symbol = 0; Symbol < kMaxDistanceCodes; Symbol++) {
      Lengths[Symbol] = 5;
    }
    BuildCode(Distances, Lengths, kMaxDistanceCodes);
    Built = true;
  }
  return DecodeCodes(State, Literals, Distances);
}

INT32 DynamicBlock(PUFF_STATE &State) {
  // The order in which the code-length code's lengths are sent.
  static const UINT8 Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  INT32 LiteralCount = (INT32)TakeBits(State, 5) + 257;
  INT32 DistanceCount = (INT32)TakeBits(State, 5) + 1;
  INT32 LengthCodeCount = (INT32)TakeBits(State, 4) + 4;
  if (State.InputEnded) {
    return PUFF_INPUT_ENDED;
  }
  if (LiteralCount > kMaxLiteralCodes || DistanceCount > kMaxDistanceCodes) {
    return PUFF_TOO_MANY_CODES;
  }

  INT16 Lengths[kMaxLiteralCodes + kMaxDistanceCodes];
  for (INT32 Index = 0; Index < 19; Index++) {
    Lengths[Order[Index]] = Index < LengthCodeCount ? (INT16)TakeBits(State, 3) : 0;
  }
  if (State.InputEnded) {
    return PUFF_INPUT_ENDED;
  }
  HUFFMAN LengthCode;
  if (BuildCode(LengthCode, Lengths, 19) != 0) {
    return PUFF_BAD_CODE_LENGTH_CODE;
  }

  INT32 Total = LiteralCount + DistanceCount;
  for (INT32 Index = 0; Index < Total;) {
    INT32 Symbol = DecodeSymbol(State, LengthCode);
    if (Symbol < 0) {
      return Symbol == -1 ? PUFF_INPUT_ENDED : Symbol;
    }
    if (Symbol < 16) {
      Lengths[Index++] = (INT16)Symbol;
      continue;
    }
    INT16 Repeated = 0;
    INT32 Times;
    if (Symbol == 16) {
      if (Index == 0) {
        return PUFF_REPEAT_WITHOUT_FIRST;
      }
      Repeated = Lengths[Index - 1];
      Times = 3 + (INT32)TakeBits(State, 2);
    } else if (Symbol == 17) {
      Times = 3 + (INT32)TakeBits(State, 3);
    } else {
      Times = 11 + (INT32)TakeBits(State, 7);
    }
    if (State.InputEnded) {
      return PUFF_INPUT_ENDED;
    }
    if (Index + Times > Total) {
      return PUFF_REPEAT_TOO_LONG;
    }
    while (Times-- > 0) {
      Lengths[Index++] = Repeated;
    }
  }
  if (Lengths[256] == 0) {
    return PUFF_NO_END_OF_BLOCK;
  }

  // An incomplete code is allowed only when it is a single code.
  HUFFMAN Literals, Distances;
  INT32 Left = BuildCode(Literals, Lengths, LiteralCount);
  if (Left < 0 || (Left > 0 && LiteralCount - Literals.Count[0] != 1)) {
    return PUFF_BAD_LITERAL_LENGTHS;
  }
  Left = BuildCode(Distances, Lengths + LiteralCount, DistanceCount);
  if (Left < 0 || (Left > 0 && DistanceCount - Distances.Count[0] != 1)) {
    return PUFF_BAD_DISTANCE_LENGTHS;
  }
  return DecodeCodes(State, Literals, Distances);
}

}  // namespace

INT32 puff(UINT8 *Destination, UINTN *DestinationLength, const UINT8 *Source, UINTN *SourceLength) {
  PUFF_STATE State;
  State.Output = Destination;
  State.OutputLength = Destination != NULL ? *DestinationLength : 0;
  State.OutputCount = 0;
  State.Input = Source;
  State.InputLength = *SourceLength;
  State.InputCount = 0;
  State.BitBuffer = 0;
  State.BitCount = 0;
  State.InputEnded = false;

  INT32 Status;
  bool Last;
  do {
    Last = TakeBits(State, 1) != 0;
    UINT32 Type = TakeBits(State, 2);
    if (State.InputEnded) {
      Status = PUFF_INPUT_ENDED;
      break;
    }
    Status = Type == 0 ? StoredBlock(State) : Type == 1 ? FixedBlock(State) : Type == 2 ? DynamicBlock(State)
                                                                                       : PUFF_BAD_BLOCK_TYPE;
  } while (Status == PUFF_OK && !Last);

  if (Status <= 0) {
    *DestinationLength = State.OutputCount;
    *SourceLength = State.InputCount;
  }
  return Status;
}
