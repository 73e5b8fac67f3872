// Searching a 16 MB firmware image for its flash driver: four volumes of
// raw files, each with a volume image in an LZMA-compressed section (about
// 3 MB expanded), the driver in the last.  The search walks every volume
// and expands every compressed section on its way, as an update does.
//
// vs_sdk is our wall time per search divided by the LZMA SDK's own
// decoding of the same four sections (LzmaDecode into fresh buffers of the
// announced sizes), measured once per process just before: the walk, the
// checks and the buffer handling should add little to the decoding.
#include <benchmark/benchmark.h>
#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "guid/FirmwareImage.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/flash/FlashImageBuilder.h"
#include "update/flash/FirmwareImage.h"
#include "BenchSupport.h"

namespace {

constexpr EFI_GUID kRawFile = {0x7E3F2A10, 0x4C5D, 0x4E6F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
constexpr EFI_GUID kVolumeFile = {0x7E3F2A11, 0x4C5D, 0x4E6F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
constexpr int kVolumes = 4;
constexpr size_t kImageSize = 16u << 20;

// Code-like filler: words from a small vocabulary with noise, which LZMA
// packs about three to one, as firmware code.
std::vector<uint8_t> Filler(size_t Size, uint32_t Seed) {
  static const char *const Words[] = {"mov ", "rax,", "[rbp", "+0x10", "call ", "ret\n", "push ", "jne ",
                                      "lea ", "rdx,", "xor ", "0x00", "test ", "cmp ", "rcx\n", "pop "};
  std::vector<uint8_t> Data;
  Data.reserve(Size);
  while (Data.size() < Size) {
    Seed = Seed * 1103515245u + 12345u;
    const char *Word = Words[(Seed >> 16) & 15];
    Data.insert(Data.end(), Word, Word + std::strlen(Word));
    if (((Seed >> 8) & 7) == 0) Data.push_back((uint8_t)(Seed >> 24));
  }
  Data.resize(Size);
  return Data;
}

struct Image {
  std::vector<uint8_t> Bytes;
  std::vector<std::vector<uint8_t>> LzmaSections;  // each section's data: header and coded stream
  std::vector<uint8_t> DriverBody;
};

const Image &BenchImage() {
  static const Image *Made = [] {
    auto *Built = new Image;
    Built->DriverBody = Filler(64 << 10, 99);
    std::vector<uint8_t> Volumes;
    for (int Index = 0; Index < kVolumes; Index++) {
      std::vector<host::FvFile> Inner;
      for (int Part = 0; Part < 3; Part++) {
        Inner.push_back(host::FvFile{kRawFile, EFI_FV_FILETYPE_FREEFORM,
                                     {{EFI_SECTION_RAW, Filler(1u << 20, Index * 10 + Part)}}});
      }
      if (Index == kVolumes - 1) Inner.push_back(host::FlashDriverFile(Built->DriverBody));
      host::FvSection Compressed =
          host::CompressedSection(host::Compression::Lzma, {host::VolumeImageSection(Inner)});
      Built->LzmaSections.push_back(std::vector<uint8_t>(Compressed.Data.begin() + 5, Compressed.Data.end()));
      std::vector<host::FvFile> Outer = {host::VolumeImageFile(kVolumeFile, {Compressed})};
      // Raw files fill the volume to a quarter of the image, less room for
      // the headers and the volume's last block.
      const size_t Target = kImageSize / kVolumes - (64u << 10);
      size_t Used = Compressed.Data.size() + 256;
      for (uint32_t Part = 0; Used < Target; Part++) {
        size_t Chunk = std::min<size_t>(1u << 20, Target - Used);
        Outer.push_back(host::FvFile{kRawFile, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_RAW, Filler(Chunk, 500 + Part)}}});
        Used += Chunk + 64;
      }
      Volumes = host::Concat(Volumes, host::BuildFirmwareVolumeImage(Outer));
    }
    Built->Bytes = host::WithCapsuleHeader(Volumes, 4096);
    return Built;
  }();
  return *Made;
}

void *SdkAlloc(void *, size_t Size) { return std::malloc(Size); }
void SdkFree(void *, void *Address) { std::free(Address); }

// The SDK decoding the image's sections, once each.
double SdkSecondsPerImage() {
  static const double Seconds = [] {
    const Image &Built = BenchImage();
    return bench_support::SecondsPerRun([&] {
      ISzAlloc Allocator = {SdkAlloc, SdkFree};
      for (const std::vector<uint8_t> &Data : Built.LzmaSections) {
        uint64_t Size = 0;
        for (int Index = 0; Index < 8; Index++) Size |= (uint64_t)Data[5 + Index] << (8 * Index);
        uint8_t *Out = (uint8_t *)std::malloc(Size);
        SizeT OutSize = Size;
        SizeT InSize = Data.size() - 13;
        ELzmaStatus Status;
        if (LzmaDecode(Out, &OutSize, Data.data() + 13, &InSize, Data.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY,
                       &Status, &Allocator) != SZ_OK ||
            OutSize != Size) {
          std::abort();
        }
        benchmark::DoNotOptimize(Out[Size - 1]);
        std::free(Out);
      }
    });
  }();
  return Seconds;
}

void BM_SearchSixteenMegabyteImage(benchmark::State &State) {
  host::Firmware Fw;
  host::InstallStandardPlatform(Fw);
  gST = Fw.SystemTable();
  gBS = Fw.BootServices();
  gRT = Fw.RuntimeServices();
  const Image &Built = BenchImage();
  const uint8_t *Region = Built.Bytes.data() + 4096;
  size_t RegionSize = Built.Bytes.size() - 4096;
  double Reference = SdkSecondsPerImage();
  {
    const EFI_COMMON_SECTION_HEADER *Section;
    UINT32 Size;
    if (FindSection(Region, RegionSize, &gFlashDriverFileGuid, EFI_SECTION_PE32, &Section, &Size) != EFI_SUCCESS ||
        Size - 4 != Built.DriverBody.size() ||
        std::memcmp((const uint8_t *)Section + 4, Built.DriverBody.data(), Size - 4) != 0) {
      State.SkipWithError("the search does not find the driver");
      return;
    }
    FirmwareSearchRelease();
  }
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    const EFI_COMMON_SECTION_HEADER *Section;
    UINT32 Size;
    benchmark::DoNotOptimize(
        FindSection(Region, RegionSize, &gFlashDriverFileGuid, EFI_SECTION_PE32, &Section, &Size));
    FirmwareSearchRelease();
  }
  State.counters["image_MB"] = (double)Built.Bytes.size() / (1 << 20);
  State.counters["vs_sdk"] = Clock.SecondsPerIteration(State) / Reference;
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
}
BENCHMARK(BM_SearchSixteenMegabyteImage)->Unit(benchmark::kMillisecond);

}  // namespace
