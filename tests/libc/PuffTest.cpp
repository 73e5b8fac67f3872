// puff, the stand-alone raw deflate decoder: zlib's compressor (raw
// deflate, every block kind) produces the input; damaged and truncated
// streams give their status codes without reading or writing out of
// bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/rtl/Puff.h"

namespace {

using Bytes = std::vector<UINT8>;

Bytes RawDeflate(const Bytes &Data, int Level, int Strategy) {
  z_stream Stream = {};
  EXPECT_EQ(deflateInit2(&Stream, Level, Z_DEFLATED, -15, 9, Strategy), Z_OK);
  Bytes Out(deflateBound(&Stream, Data.size()) + 16);
  Stream.next_in = const_cast<Bytef *>(Data.data());
  Stream.avail_in = (uInt)Data.size();
  Stream.next_out = Out.data();
  Stream.avail_out = (uInt)Out.size();
  EXPECT_EQ(deflate(&Stream, Z_FINISH), Z_STREAM_END);
  Out.resize(Stream.total_out);
  deflateEnd(&Stream);
  return Out;
}

// Text-like data with repeats near and far, then noise.
Bytes SampleData(size_t Size, unsigned Seed) {
  std::mt19937 Random(Seed);
  const std::string Words[] = {"firmware ", "setup ", "boot ", "option ", "variable ", "\r\n", "0123456789"};
  Bytes Data;
  while (Data.size() < Size * 3 / 4) {
    const std::string &Word = Words[Random() % 7];
    Data.insert(Data.end(), Word.begin(), Word.end());
  }
  while (Data.size() < Size) {
    Data.push_back((UINT8)Random());
  }
  return Data;
}

struct Case {
  const char *Name;
  size_t Size;
  int Level;
  int Strategy;
};

void PrintTo(const Case &C, std::ostream *Out) { *Out << C.Name; }

class PuffDecodes : public testing::TestWithParam<Case> {};

TEST_P(PuffDecodes, WhatZlibCompressed) {
  const Case &C = GetParam();
  Bytes Data = SampleData(C.Size, (unsigned)C.Size);
  Bytes Packed = RawDeflate(Data, C.Level, C.Strategy);
  // Trailing bytes after the last block are not consumed.
  Bytes Input = Packed;
  Input.insert(Input.end(), {0xAA, 0xBB, 0xCC});

  Bytes Output(Data.size() + 10, 0xEE);
  UINTN OutputLength = Output.size();
  UINTN InputLength = Input.size();
  ASSERT_EQ(puff(Output.data(), &OutputLength, Input.data(), &InputLength), PUFF_OK);
  EXPECT_EQ(OutputLength, Data.size());
  EXPECT_EQ(InputLength, Packed.size());
  Output.resize(OutputLength);
  EXPECT_EQ(Output, Data);

  // Measuring only: the same length, nothing written.
  UINTN Measured = 0;
  InputLength = Input.size();
  ASSERT_EQ(puff(nullptr, &Measured, Input.data(), &InputLength), PUFF_OK);
  EXPECT_EQ(Measured, Data.size());
}

INSTANTIATE_TEST_SUITE_P(Libc, PuffDecodes,
                         testing::Values(Case{"Empty", 0, 6, Z_DEFAULT_STRATEGY},
                                         Case{"StoredBlocks", 200000, 0, Z_DEFAULT_STRATEGY},
                                         Case{"FixedCodes", 50000, 6, Z_FIXED},
                                         Case{"DynamicCodes", 300000, 9, Z_DEFAULT_STRATEGY},
                                         Case{"HuffmanOnly", 40000, 6, Z_HUFFMAN_ONLY},
                                         Case{"RunLengths", 40000, 6, Z_RLE},
                                         Case{"OneByte", 1, 6, Z_DEFAULT_STRATEGY}),
                         [](const testing::TestParamInfo<Case> &Info) { return std::string(Info.param.Name); });

TEST(Puff, ShortOutputAndInputAreReportedAndLeaveTheLengths) {
  Bytes Data = SampleData(20000, 3);
  Bytes Packed = RawDeflate(Data, 6, Z_DEFAULT_STRATEGY);

  Bytes Small(Data.size() - 1);
  UINTN OutputLength = Small.size();
  UINTN InputLength = Packed.size();
  EXPECT_EQ(puff(Small.data(), &OutputLength, Packed.data(), &InputLength), PUFF_OUTPUT_FULL);
  EXPECT_EQ(OutputLength, Small.size());
  EXPECT_EQ(InputLength, Packed.size());

  // Every cut of the stream ends with "input ended"; nothing past the cut
  // is read.
  Bytes Output(Data.size());
  for (size_t Cut = 0; Cut < Packed.size(); Cut += 97) {
    Bytes Truncated(Packed.begin(), Packed.begin() + (long)Cut);
    OutputLength = Output.size();
    InputLength = Truncated.size();
    EXPECT_EQ(puff(Output.data(), &OutputLength, Truncated.data(), &InputLength), PUFF_INPUT_ENDED) << Cut;
  }
}

TEST(Puff, DamagedStreamsGiveTheirStatus) {
  struct Damage {
    const char *Name;
    Bytes Stream;
    INT32 Status;
  };
  const Damage Cases[] = {
      // Final block, type 3.
      {"reserved block type", {0x07}, PUFF_BAD_BLOCK_TYPE},
      // Final stored block whose complement does not match.
      {"stored length complement", {0x01, 0x05, 0x00, 0x00, 0x00}, PUFF_BAD_STORED_LENGTH},
      // Fixed block: a match (length 3, distance 1) before any output.
      {"distance before the start", {0x03, 0x02, 0x00}, PUFF_DISTANCE_TOO_FAR},
      // Dynamic block announcing 287 literal/length codes (HLIT = 30).
      {"too many codes", {0x05 | (30 << 3), 0x00, 0x00}, PUFF_TOO_MANY_CODES},
      // Dynamic block whose code-length code is a single code (for
      // length 0): incomplete.
      {"incomplete code-length code", {0x05, 0x00, 0x00, 0x08, 0x00, 0x00}, PUFF_BAD_CODE_LENGTH_CODE},
  };
  for (const Damage &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Bytes Output(64, 0xEE);
    UINTN OutputLength = Output.size();
    UINTN InputLength = Case.Stream.size();
    EXPECT_EQ(puff(Output.data(), &OutputLength, Case.Stream.data(), &InputLength), Case.Status);
  }
}

// Random bytes as a stream: any status, but never a crash or a read or
// write out of bounds (the sanitizers watch).
TEST(Puff, RandomBytesNeverEscapeTheBuffers) {
  std::mt19937 Random(77);
  Bytes Output(4096);
  for (int Sample = 0; Sample < 3000; Sample++) {
    Bytes Noise(1 + Random() % 300);
    for (UINT8 &Byte : Noise) {
      Byte = (UINT8)Random();
    }
    UINTN OutputLength = Output.size();
    UINTN InputLength = Noise.size();
    INT32 Status = puff(Output.data(), &OutputLength, Noise.data(), &InputLength);
    EXPECT_GE(Status, PUFF_DISTANCE_TOO_FAR);
    EXPECT_LE(Status, PUFF_INPUT_ENDED);
    if (Status <= 0) {
      EXPECT_LE(OutputLength, Output.size());
      EXPECT_LE(InputLength, Noise.size());
    }
  }
}

}  // namespace
