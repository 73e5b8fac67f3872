// Raw deflate: the decoder measures and then fills a buffer of the measured
// size, and both passes agree.
#include <cstdlib>
#include <vector>

#include "Deflate.h"
#include "FuzzPlatform.h"
#include "engine/rtl/Puff.h"

using fuzz::RawDeflate;

fuzz::Seeds fuzz::BuildSeeds() {
  std::vector<uint8_t> Text;
  for (int Index = 0; Index < 2000; Index++) {
    Text.push_back((uint8_t)("firmware setup "[Index % 15] + (Index / 300)));
  }
  return fuzz::Seeds{{"stored", RawDeflate(Text, 0, Z_DEFAULT_STRATEGY)},
                     {"fixed", RawDeflate(Text, 9, Z_FIXED)},
                     {"dynamic", RawDeflate(Text, 9, Z_DEFAULT_STRATEGY)},
                     {"runs", RawDeflate(std::vector<uint8_t>(5000, 'a'), 9, Z_RLE)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Session Session;  // the decoder needs no pool: the check proves it
  UINTN SourceLength = Size;
  UINTN Measured = 0;
  if (puff(NULL, &Measured, Data, &SourceLength) != PUFF_OK || Measured > (1u << 24)) {
    return 0;
  }
  std::vector<uint8_t> Output(Measured + 1);
  UINTN Length = Measured;
  UINTN Used = Size;
  if (puff(Output.data(), &Length, Data, &Used) != PUFF_OK || Length != Measured || Used != SourceLength) {
    std::abort();  // the measuring pass and the filling pass disagree
  }
  if (Measured > 0) {
    // One byte short: the decoder stops at the buffer's end.
    UINTN Short = Measured - 1;
    Used = Size;
    if (puff(Output.data(), &Short, Data, &Used) != PUFF_OUTPUT_FULL) {
      std::abort();
    }
  }
  return 0;
}
