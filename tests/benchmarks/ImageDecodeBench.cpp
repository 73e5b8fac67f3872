// Decoding a 1920 x 1080 picture, JPEG (4:2:0, 4:4:4, 4:2:2, 4:4:0) and BMP
// (24 and 32 bits), by the BLT converters of the POST screen and by the
// toolkit's decoders, each against references on the same file: for JPEG
// libjpeg (as djpeg runs it) with its SIMD code and without (vs_library,
// vs_nosimd), for BMP SDL2's loader and a copy of the file's pixel bytes
// into a new pool buffer (vs_library, vs_memcpy).
//
// Each ratio is our wall time per image divided by the reference's on the
// same file.  A reference's time is measured once per process, in a plain
// timed loop before the first run (ReferenceTime); libjpeg without SIMD runs
// in a child process of this binary (the library picks its code once per
// process), just before.  Ours is the wall time of the benchmark's own loop
// over its iterations.  All allocate a fresh output buffer for every image.
// Before timing, each "ours" benchmark checks its decode against the
// library's once and stops with an error instead of timing a decoder that
// gives a wrong picture.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"
#include "gui/image/ImageCache.h"
#include "host/core/Firmware.h"
#include "host/gui/BmpFiles.h"
#include "image/JpegTestData.h"
#include "BenchSupport.h"

#if defined(IMAGE_BENCH_SDL2)
#include <SDL.h>
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int64_t kPixels = (int64_t)kWidth * kHeight;
// Mean channel difference allowed between our JPEG decode and libjpeg's
// (with chroma replicated as ours): both run an integer DCT, but our core's
// fixed-point steps truncate where the library rounds, about 2 levels on
// this picture.  A decode fault gives far more.
constexpr double kJpegMeanTolerance = 3.0;

// The host's pool is the C library's heap.  With its default thresholds,
// blocks of several megabytes freed after each image go back to the system
// and are faulted in again by the next image, which times the host's page
// faults rather than a decoder (the toolkit's 32-bit BMP path took five
// times as long through that alone).  Every benchmark here, ours and the
// libraries', first keeps such blocks in the heap; the setting stays for
// the rest of the process (make bench runs each benchmark in its own).
void KeepLargeBlocksInHeap() {
  static const bool Set = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
  }();
  (void)Set;
}

// ---- The inputs ---------------------------------------------------------------------------

// A deterministic stand-in for a photograph, RGB top-down: a sky gradient
// over a ground gradient, soft light blobs, a few hard-edged shapes, a fine
// ripple texture on the ground and a little grain everywhere, so that the
// JPEG encoder meets smooth areas, edges and detail as in a real picture.
std::vector<uint8_t> PhotoPicture() {
  std::vector<uint8_t> Rgb((size_t)kPixels * 3);
  uint32_t Seed = 0x2545F491u;
  auto Grain = [&Seed]() {
    Seed ^= Seed << 13;
    Seed ^= Seed >> 17;
    Seed ^= Seed << 5;
    return (int)(Seed & 7) + (int)((Seed >> 3) & 7) - 7;  // -7..7, peaked at 0
  };
  const struct {
    float X, Y, Radius, R, G, B;
  } Blobs[] = {{1500, 220, 260, 90, 70, 20}, {400, 700, 420, -30, 40, -20}, {1100, 850, 300, 50, 10, -40}};
  const int Horizon = kHeight * 11 / 20;
  for (int Y = 0; Y < kHeight; Y++) {
    for (int X = 0; X < kWidth; X++) {
      float R, G, B;
      if (Y < Horizon) {
        float T = (float)Y / Horizon;
        R = 70 + 120 * T;
        G = 120 + 90 * T;
        B = 220 - 20 * T;
      } else {
        float T = (float)(Y - Horizon) / (kHeight - Horizon);
        float Ripple = 18.0f * std::sin(X * 0.21f + Y * 0.05f) * std::sin(Y * 0.37f - X * 0.03f);
        R = 80 - 40 * T + Ripple;
        G = 130 - 60 * T + Ripple;
        B = 50 - 20 * T + Ripple * 0.5f;
      }
      for (const auto &Blob : Blobs) {
        float Dx = (X - Blob.X) / Blob.Radius;
        float Dy = (Y - Blob.Y) / Blob.Radius;
        float W = std::exp(-(Dx * Dx + Dy * Dy));
        R += Blob.R * W;
        G += Blob.G * W;
        B += Blob.B * W;
      }
      // A building against the sky and a striped sign: hard edges.
      if (X >= 240 && X < 520 && Y >= 380 && Y < Horizon + 40) {
        bool Window = ((X - 240) % 40 >= 12 && (X - 240) % 40 < 30) && ((Y - 380) % 48 >= 14 && (Y - 380) % 48 < 36);
        R = Window ? 235 : 110;
        G = Window ? 210 : 100;
        B = Window ? 120 : 96;
      }
      if (X >= 1300 && X < 1700 && Y >= 760 && Y < 880) {
        bool Stripe = ((X + Y) / 20) % 2 == 0;
        R = Stripe ? 230 : 20;
        G = Stripe ? 40 : 20;
        B = Stripe ? 40 : 30;
      }
      int Noise = Grain();
      uint8_t *P = &Rgb[((size_t)Y * kWidth + X) * 3];
      float Channels[3] = {R, G, B};
      for (int C = 0; C < 3; C++) {
        int V = (int)std::lround(Channels[C]) + Noise + (C == 1 ? 0 : Grain() / 3);
        P[C] = (uint8_t)(V < 0 ? 0 : (V > 255 ? 255 : V));
      }
    }
  }
  return Rgb;
}

// The picture as a BMP of Bits (24 or 32) per pixel.
std::vector<uint8_t> EncodeBmp(const std::vector<uint8_t> &Rgb, int Bits) {
  std::vector<uint32_t> Pixels((size_t)kWidth * kHeight);
  for (size_t Index = 0; Index < Pixels.size(); Index++) {
    const uint8_t *P = &Rgb[Index * 3];
    Pixels[Index] = (uint32_t)P[0] << 16 | (uint32_t)P[1] << 8 | P[2];
  }
  return host::EncodeBmp(kWidth, kHeight, Pixels.data(), Bits);
}

// The JPEG samplings, by benchmark argument.
const int64_t kSamplings[] = {420, 444, 422, 440};
int SamplingSlot(int64_t Sampling) {
  for (int Slot = 0; Slot < 4; Slot++) {
    if (kSamplings[Slot] == Sampling) return Slot;
  }
  return 0;
}
// The encoder's luminance factors of each: 2 x 2, 1 x 1, 2 x 1, 1 x 2.
const int kLuma[] = {0x22, 0x11, 0x21, 0x12};

struct DecodeInputs {
  std::vector<uint8_t> Rgb;
  std::vector<uint8_t> Jpeg[4];
  std::vector<uint8_t> Bmp24;
  std::vector<uint8_t> Bmp32;
};

// Made on first use, once per process.
const DecodeInputs &Inputs() {
  static const DecodeInputs Made = [] {
    DecodeInputs In;
    In.Rgb = PhotoPicture();
    image_tests::JpegOptions Options;
    Options.Quality = 90;
    for (int Slot = 0; Slot < 4; Slot++) {
      Options.Luma = kLuma[Slot];
      In.Jpeg[Slot] = image_tests::EncodeJpeg(kWidth, kHeight, In.Rgb, Options);
    }
    In.Bmp24 = EncodeBmp(In.Rgb, 24);
    In.Bmp32 = EncodeBmp(In.Rgb, 32);
    return In;
  }();
  return Made;
}

const std::vector<uint8_t> &JpegFile(int64_t Sampling) { return Inputs().Jpeg[SamplingSlot(Sampling)]; }
const std::vector<uint8_t> &BmpFile(int64_t Bits) { return Bits == 24 ? Inputs().Bmp24 : Inputs().Bmp32; }

// ---- The library decoders -------------------------------------------------------------------

// libjpeg as djpeg runs it: the library's defaults (accurate integer DCT,
// fancy upsampling) with RGB output, into a new buffer.  FALSE when the
// library did not give a picture of the expected size.
bool LibjpegDecode(const std::vector<uint8_t> &File, std::unique_ptr<uint8_t[]> *Rgb) {
  jpeg_decompress_struct Info;
  jpeg_error_mgr Error;
  Info.err = jpeg_std_error(&Error);
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, File.data(), (unsigned long)File.size());
  jpeg_read_header(&Info, TRUE);
  Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&Info);
  bool Sized = Info.output_width == (JDIMENSION)kWidth && Info.output_height == (JDIMENSION)kHeight;
  if (Sized) {
    Rgb->reset(new uint8_t[(size_t)kPixels * 3]);
    while (Info.output_scanline < Info.output_height) {
      JSAMPROW Row = Rgb->get() + (size_t)Info.output_scanline * kWidth * 3;
      jpeg_read_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_decompress(&Info);
  }
  jpeg_destroy_decompress(&Info);
  return Sized;
}

#if defined(IMAGE_BENCH_SDL2)
// SDL2's BMP loader from memory: a new surface, or NULL.
SDL_Surface *SdlLoadBmp(const std::vector<uint8_t> &File) {
  return SDL_LoadBMP_RW(SDL_RWFromConstMem(File.data(), (int)File.size()), 1);
}
#endif

// Wall seconds per image of Decode.
double ReferenceTime(const std::function<void()> &Decode) { return bench_support::SecondsPerRun(Decode); }

double LibjpegTime(int64_t Sampling) {
  static double Seconds[4] = {0, 0, 0, 0};
  double &Cached = Seconds[SamplingSlot(Sampling)];
  if (Cached == 0) {
    const std::vector<uint8_t> &File = JpegFile(Sampling);
    Cached = ReferenceTime([&File] {
      std::unique_ptr<uint8_t[]> Rgb;
      benchmark::DoNotOptimize(LibjpegDecode(File, &Rgb));
      benchmark::DoNotOptimize(Rgb.get());
    });
  }
  return Cached;
}

// libjpeg without its SIMD code: BM_LibjpegDecode of the same file in a
// child process of this binary with JSIMD_FORCENONE set, its real time
// read from the JSON report.  0 when the child gives no time.
double LibjpegNoSimdTime(int64_t Sampling) {
  static double Seconds[4] = {0, 0, 0, 0};
  double &Cached = Seconds[SamplingSlot(Sampling)];
  char Self[4096];
  ssize_t Length = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
  if (Cached == 0 && Length > 0) {
    Self[Length] = 0;
    std::string Command = std::string("JSIMD_FORCENONE=1 '") + Self +
                          "' --benchmark_format=json --benchmark_filter='^BM_LibjpegDecode/" + std::to_string(Sampling) +
                          "$' 2>/dev/null";
    std::FILE *Child = popen(Command.c_str(), "r");
    if (Child == nullptr) {
      return 0;
    }
    std::string Report;
    char Chunk[4096];
    size_t Count;
    while ((Count = std::fread(Chunk, 1, sizeof(Chunk), Child)) > 0) {
      Report.append(Chunk, Count);
    }
    pclose(Child);
    size_t At = Report.find("\"real_time\": ");
    bool Milliseconds = Report.find("\"time_unit\": \"ms\"") != std::string::npos;
    bool Off = Report.find("SIMD off") != std::string::npos;
    if (At != std::string::npos && Milliseconds && Off) {
      Cached = std::atof(Report.c_str() + At + 13) / 1e3;
    }
  }
  return Cached;
}

// A copy of the BMP's pixel bytes into a new pool buffer, freed again: the
// least any converter must do.  Needs the decode platform.
double MemcpyTime(int64_t Bits) {
  static double Seconds[2] = {0, 0};
  double &Cached = Seconds[Bits == 24 ? 0 : 1];
  if (Cached == 0) {
    const std::vector<uint8_t> &File = BmpFile(Bits);
    size_t Offset = (size_t)File[10] | (size_t)File[11] << 8 | (size_t)File[12] << 16 | (size_t)File[13] << 24;
    size_t Bytes = File.size() - Offset;
    Cached = ReferenceTime([&] {
      VOID *Copy = DxeAllocatePool(Bytes);
      CopyMem(Copy, File.data() + Offset, Bytes);
      benchmark::DoNotOptimize(Copy);
      DxeFreePool(Copy);
    });
  }
  return Cached;
}

// 0 when SDL2 was not built in.
double SdlTime(int64_t Bits) {
#if defined(IMAGE_BENCH_SDL2)
  static double Seconds[2] = {0, 0};
  double &Cached = Seconds[Bits == 24 ? 0 : 1];
  if (Cached == 0) {
    const std::vector<uint8_t> &File = BmpFile(Bits);
    Cached = ReferenceTime([&File] {
      SDL_Surface *Surface = SdlLoadBmp(File);
      benchmark::DoNotOptimize(Surface);
      SDL_FreeSurface(Surface);
    });
  }
  return Cached;
#else
  (void)Bits;
  return 0;
#endif
}

// ---- Agreement checks ---------------------------------------------------------------------

// Mean absolute channel difference of a picture read through Pixel(X, Y)
// (0xRRGGBB) against RGB bytes of the benchmark's size.
template <typename PixelAt>
double MeanDifference(const std::vector<uint8_t> &Rgb, PixelAt Pixel) {
  if (Rgb.size() != (size_t)kPixels * 3) {
    return 255;
  }
  double Sum = 0;
  for (int Y = 0; Y < kHeight; Y++) {
    for (int X = 0; X < kWidth; X++) {
      uint32_t P = Pixel(X, Y);
      const uint8_t *R = &Rgb[((size_t)Y * kWidth + X) * 3];
      Sum += std::abs((int)((P >> 16) & 0xFF) - R[0]) + std::abs((int)((P >> 8) & 0xFF) - R[1]) +
             std::abs((int)(P & 0xFF) - R[2]);
    }
  }
  return Sum / ((double)kPixels * 3);
}

// libjpeg's decode with the chroma replicated, as our core upsamples, for
// the agreement checks (not timed).
const std::vector<uint8_t> &LibjpegReplicated(int64_t Sampling) {
  static std::vector<uint8_t> Decoded[4];
  std::vector<uint8_t> &Cached = Decoded[SamplingSlot(Sampling)];
  if (Cached.empty()) {
    int W = 0, H = 0;
    Cached = image_tests::ReferenceDecode(JpegFile(Sampling), &W, &H);
  }
  return Cached;
}

// Stops the benchmark with Message when Failed; TRUE when it was stopped.
bool FailIf(benchmark::State &State, bool Failed, const std::string &Message) {
  if (Failed) {
    State.SkipWithError(Message.c_str());
  }
  return Failed;
}

std::string Figure(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%.2f", Value);
  return Text;
}

// ---- Our decoders ---------------------------------------------------------------------------

// A platform for the decoders' pool memory, taken down after each run.
struct DecodeBench {
  DecodeBench() {
    KeepLargeBlocksInHeap();
    gST = Platform.SystemTable();
    gBS = Platform.BootServices();
    gRT = Platform.RuntimeServices();
  }
  ~DecodeBench() {
    gST = NULL;
    gBS = NULL;
    gRT = NULL;
  }
  host::Firmware Platform;
};

using bench_support::LoopClock;

// A reference's seconds per image under its name; 0 when it is missing.
struct Reference {
  const char *Name;
  double Seconds;
};

// Pixels and file bytes per image, the file's size as the label; for each
// reference vs_<name> (our time over its) and <name>_ms.
void ReportDecode(benchmark::State &State, size_t FileBytes, double Ours, std::initializer_list<Reference> References) {
  State.SetItemsProcessed(State.iterations() * kPixels);
  State.SetBytesProcessed(State.iterations() * (int64_t)FileBytes);
  std::string Label = std::to_string(FileBytes / 1024) + " KiB file";
  for (const Reference &Each : References) {
    if (Each.Seconds > 0) {
      State.counters[std::string("vs_") + Each.Name] = Ours / Each.Seconds;
      State.counters[std::string(Each.Name) + "_ms"] = Each.Seconds * 1e3;
    } else {
      Label += std::string(", no ") + Each.Name + " reference";
    }
  }
  State.SetLabel(Label);
}

// ConvertJpegToGopBlt with a buffer of its own, freed each time; mean_diff
// is the mean channel difference from libjpeg's decode (chroma replicated).
void BM_JpegToBlt(benchmark::State &State) {
  const std::vector<uint8_t> &File = JpegFile(State.range(0));
  DecodeBench Bench;
  static bool Checked[4] = {false, false, false, false};
  static double Means[4] = {0, 0, 0, 0};
  bool &Done = Checked[SamplingSlot(State.range(0))];
  if (!Done) {
    VOID *Blt = NULL;
    UINT32 Size = 0, Height = 0, Width = 0, RowWidth = 0;
    EFI_STATUS Status = ConvertJpegToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width, &RowWidth);
    if (FailIf(State, EFI_ERROR(Status) || Width != (UINT32)kWidth || Height != (UINT32)kHeight,
               "our JPEG converter refused the picture")) {
      if (Blt != NULL) DxeFreePool(Blt);
      return;
    }
    const auto *Pixels = (const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Blt;
    double Mean = MeanDifference(LibjpegReplicated(State.range(0)), [&](int X, int Y) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P = Pixels[(size_t)Y * RowWidth + X];
      return ((uint32_t)P.Red << 16) | ((uint32_t)P.Green << 8) | P.Blue;
    });
    DxeFreePool(Blt);
    if (FailIf(State, Mean >= kJpegMeanTolerance,
               "our JPEG decode differs from libjpeg's: mean channel difference " + Figure(Mean))) {
      return;
    }
    Means[SamplingSlot(State.range(0))] = Mean;
    Done = true;
  }
  double NoSimd = LibjpegNoSimdTime(State.range(0));
  double Library = LibjpegTime(State.range(0));
  LoopClock Clock;
  for (auto _ : State) {
    VOID *Blt = NULL;
    UINT32 Size = 0, Height = 0, Width = 0, RowWidth = 0;
    EFI_STATUS Status = ConvertJpegToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width, &RowWidth);
    benchmark::DoNotOptimize(Status);
    benchmark::DoNotOptimize(Blt);
    DxeFreePool(Blt);
  }
  ReportDecode(State, File.size(), Clock.SecondsPerIteration(State), {{"nosimd", NoSimd}, {"library", Library}});
  State.counters["mean_diff"] = Means[SamplingSlot(State.range(0))];
}
BENCHMARK(BM_JpegToBlt)->Arg(420)->Arg(444)->Arg(422)->Arg(440)->Unit(benchmark::kMillisecond);

// ConvertBmpToGopBlt with a buffer of its own, freed each time.  A BMP is
// lossless: the check asks for the picture exactly.
void BM_BmpToBlt(benchmark::State &State) {
  const std::vector<uint8_t> &File = BmpFile(State.range(0));
  DecodeBench Bench;
  static bool Checked[2] = {false, false};
  bool &Done = Checked[State.range(0) == 24 ? 0 : 1];
  if (!Done) {
    VOID *Blt = NULL;
    UINTN Size = 0, Height = 0, Width = 0;
    EFI_STATUS Status = ConvertBmpToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width);
    if (FailIf(State, EFI_ERROR(Status) || Width != (UINTN)kWidth || Height != (UINTN)kHeight,
               "our BMP converter refused the picture")) {
      if (Blt != NULL) DxeFreePool(Blt);
      return;
    }
    const auto *Pixels = (const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Blt;
    double Mean = MeanDifference(Inputs().Rgb, [&](int X, int Y) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P = Pixels[(size_t)Y * kWidth + X];
      return ((uint32_t)P.Red << 16) | ((uint32_t)P.Green << 8) | P.Blue;
    });
    DxeFreePool(Blt);
    if (FailIf(State, Mean != 0, "our BMP converter changed the picture: mean channel difference " + Figure(Mean))) {
      return;
    }
    Done = true;
  }
  double Memcpy = MemcpyTime(State.range(0));
  double Library = SdlTime(State.range(0));
  LoopClock Clock;
  for (auto _ : State) {
    VOID *Blt = NULL;
    UINTN Size = 0, Height = 0, Width = 0;
    EFI_STATUS Status = ConvertBmpToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width);
    benchmark::DoNotOptimize(Status);
    benchmark::DoNotOptimize(Blt);
    DxeFreePool(Blt);
  }
  ReportDecode(State, File.size(), Clock.SecondsPerIteration(State), {{"memcpy", Memcpy}, {"library", Library}});
}
BENCHMARK(BM_BmpToBlt)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// The toolkit's path: the decoder factory picks the decoder for a memory
// stream, which decodes into a new bitmap.  Once per process its picture is
// compared with Reference (mean channel difference below Tolerance); then
// it is timed against the references' times for the same file: First
// (the goal's) and the library's.
void BenchToolkitDecode(benchmark::State &State, const std::vector<uint8_t> &File, bool *Checked,
                        const std::vector<uint8_t> &Reference, double Tolerance, const char *FirstName,
                        double (*FirstTime)(int64_t), double (*LibraryTime)(int64_t), const char *What) {
  DecodeBench Bench;
  if (!*Checked) {
    CGfxBitmap *Bitmap = DecodeImageBytes(File.data(), File.size());
    if (FailIf(State, Bitmap == NULL || Bitmap->Width() != kWidth || Bitmap->Height() != kHeight,
               std::string("the ") + What + " decoder refused the picture")) {
      if (Bitmap != NULL) Bitmap->Release();
      return;
    }
    double Mean = MeanDifference(Reference, [&](int X, int Y) { return (uint32_t)Bitmap->GetPixel(X, Y); });
    Bitmap->Release();
    if (FailIf(State, Mean >= Tolerance,
               std::string("the ") + What + " decoder differs from the reference: mean channel difference " +
                   Figure(Mean))) {
      return;
    }
    *Checked = true;
  }
  double First = FirstTime(State.range(0));
  double Library = LibraryTime(State.range(0));
  LoopClock Clock;
  for (auto _ : State) {
    CGfxBitmap *Bitmap = DecodeImageBytes(File.data(), File.size());
    benchmark::DoNotOptimize(Bitmap);
    if (Bitmap != NULL) Bitmap->Release();
  }
  ReportDecode(State, File.size(), Clock.SecondsPerIteration(State), {{FirstName, First}, {"library", Library}});
}

void BM_JfifDecoder(benchmark::State &State) {
  static bool Checked[4] = {false, false, false, false};
  BenchToolkitDecode(State, JpegFile(State.range(0)), &Checked[SamplingSlot(State.range(0))],
                     LibjpegReplicated(State.range(0)), kJpegMeanTolerance, "nosimd", LibjpegNoSimdTime, LibjpegTime,
                     "JFIF");
}
BENCHMARK(BM_JfifDecoder)->Arg(420)->Arg(444)->Arg(422)->Arg(440)->Unit(benchmark::kMillisecond);

// A BMP is lossless: the check asks for the picture exactly.
void BM_BmpDecoder(benchmark::State &State) {
  static bool Checked[2] = {false, false};
  BenchToolkitDecode(State, BmpFile(State.range(0)), &Checked[State.range(0) == 24 ? 0 : 1], Inputs().Rgb,
                     1e-9, "memcpy", MemcpyTime, SdlTime, "BMP");
}
BENCHMARK(BM_BmpDecoder)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// ---- The references -------------------------------------------------------------------------

void BM_LibjpegDecode(benchmark::State &State) {
  KeepLargeBlocksInHeap();
  const std::vector<uint8_t> &File = JpegFile(State.range(0));
  for (auto _ : State) {
    std::unique_ptr<uint8_t[]> Rgb;
    benchmark::DoNotOptimize(LibjpegDecode(File, &Rgb));
    benchmark::DoNotOptimize(Rgb.get());
  }
  ReportDecode(State, File.size(), 0, {});
  if (std::getenv("JSIMD_FORCENONE") != nullptr) {
    State.SetLabel(std::to_string(File.size() / 1024) + " KiB file, SIMD off");
  }
}
BENCHMARK(BM_LibjpegDecode)->Arg(420)->Arg(444)->Arg(422)->Arg(440)->Unit(benchmark::kMillisecond);

#if defined(IMAGE_BENCH_SDL2)
void BM_SdlLoadBmp(benchmark::State &State) {
  KeepLargeBlocksInHeap();
  const std::vector<uint8_t> &File = BmpFile(State.range(0));
  SDL_Surface *Check = SdlLoadBmp(File);
  bool Loaded = Check != NULL && Check->w == kWidth && Check->h == kHeight;
  SDL_FreeSurface(Check);
  if (FailIf(State, !Loaded, std::string("SDL2 could not load the picture: ") + SDL_GetError())) {
    return;
  }
  for (auto _ : State) {
    SDL_Surface *Surface = SdlLoadBmp(File);
    benchmark::DoNotOptimize(Surface);
    SDL_FreeSurface(Surface);
  }
  ReportDecode(State, File.size(), 0, {});
}
BENCHMARK(BM_SdlLoadBmp)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
#else
// Said once when the binary starts, so that a missing reference is seen.
[[maybe_unused]] const bool kNoSdlNotice = [] {
  std::fprintf(stderr, "ImageDecodeBench: SDL2 not found at build time; the BMP benchmarks have no library "
                       "reference (no vs_library, no BM_SdlLoadBmp)\n");
  return true;
}();
#endif

}  // namespace
