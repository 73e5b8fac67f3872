// Raw deflate by zlib, for the seeds of the decoder and the archive targets.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace fuzz {

inline std::vector<uint8_t> RawDeflate(const std::vector<uint8_t> &Data, int Level, int Strategy) {
  z_stream Z{};
  deflateInit2(&Z, Level, Z_DEFLATED, -15, 8, Strategy);
  std::vector<uint8_t> Out(deflateBound(&Z, Data.size()));
  Z.next_in = (Bytef *)Data.data();
  Z.avail_in = (uInt)Data.size();
  Z.next_out = Out.data();
  Z.avail_out = (uInt)Out.size();
  deflate(&Z, Z_FINISH);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

}  // namespace fuzz
