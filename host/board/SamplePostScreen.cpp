#include "host/board/SamplePostScreen.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/post/PostScreen.h"
#include "engine/vars/VariableCache.h"
#include "frontend/post/PostScreenHooks.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "host/board/DefaultsStoreBuilder.h"
#include "host/core/Firmware.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/gui/BmpFiles.h"
#include "host/rt/Variables.h"

namespace host {

namespace {

// The palette of the board's artwork.
constexpr uint32_t kAccent = 0x2E7DD7;
constexpr uint32_t kAccentDark = 0x1D5AA6;
constexpr uint32_t kChip = 0x2A3140;
constexpr uint32_t kChipEdge = 0x8A94A6;
constexpr uint32_t kLight = 0xE8ECF2;

constexpr uint8_t kQuietBootFullLogo = 2;

struct Rgb {
  float R = 0, G = 0, B = 0;
};

Rgb FromHex(uint32_t Colour) {
  return {(float)((Colour >> 16) & 0xFF), (float)((Colour >> 8) & 0xFF), (float)(Colour & 0xFF)};
}

Rgb Mix(const Rgb &A, const Rgb &B, float T) {
  return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T};
}

// Signed distances (negative inside) of the shapes the pictures are made of.
float RoundBox(float X, float Y, float HalfWidth, float HalfHeight, float Radius) {
  float Qx = std::fabs(X) - HalfWidth + Radius;
  float Qy = std::fabs(Y) - HalfHeight + Radius;
  float Ox = std::max(Qx, 0.0f);
  float Oy = std::max(Qy, 0.0f);
  float Outside = std::sqrt(Ox * Ox + Oy * Oy);
  return Outside + std::min(std::max(Qx, Qy), 0.0f) - Radius;
}

float Ring(float X, float Y, float Radius, float HalfWidth) {
  return std::fabs(std::sqrt(X * X + Y * Y) - Radius) - HalfWidth;
}

// 5 x 7 block letters of the board's name.
struct Glyph {
  char Letter;
  const char *Rows[7];
};
const Glyph kGlyphs[] = {
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
};

const Glyph *FindGlyph(char Letter) {
  for (const Glyph &Candidate : kGlyphs) {
    if (Candidate.Letter == Letter) {
      return &Candidate;
    }
  }
  return nullptr;
}

// The shapes of the pictures, as the scenes answer them.
enum Shape { kNoShape, kRingShape, kCoreEdgeShape, kCoreShape, kChipEdgeShape, kChipShape, kPinShape, kLetterShape };

// The board's emblem centred at the origin with radius Size: a ring around a
// chip with pins on its four sides and a bright core.  Answers the shape
// the point is on and its colour there.
int Emblem(float X, float Y, float Size, Rgb *Colour) {
  float Unit = Size / 100.0f;
  if (X * X + Y * Y > Size * Size) {
    return kNoShape;
  }
  if (Ring(X, Y, 88 * Unit, 8 * Unit) <= 0) {
    *Colour = Mix(FromHex(kAccent), FromHex(kAccentDark), std::clamp((Y / Size + 1) / 2, 0.0f, 1.0f));
    return kRingShape;
  }
  float Core = RoundBox(X, Y, 18 * Unit, 18 * Unit, 4 * Unit);
  if (Core <= 0) {
    bool Edge = Core > -3 * Unit;
    *Colour = FromHex(Edge ? kLight : kAccent);
    return Edge ? kCoreEdgeShape : kCoreShape;
  }
  float Body = RoundBox(X, Y, 40 * Unit, 40 * Unit, 7 * Unit);
  if (Body <= 0) {
    bool Edge = Body > -3 * Unit;
    *Colour = FromHex(Edge ? kChipEdge : kChip);
    return Edge ? kChipEdgeShape : kChipShape;
  }
  // Four pins a side, on the sides' centre lines.
  for (int Pin = 0; Pin < 4; Pin++) {
    float Along = (-24.0f + 16.0f * Pin) * Unit;
    bool Hit = RoundBox(X - Along, std::fabs(Y) - 50 * Unit, 4 * Unit, 10 * Unit, 2 * Unit) <= 0 ||
               RoundBox(std::fabs(X) - 50 * Unit, Y - Along, 10 * Unit, 4 * Unit, 2 * Unit) <= 0;
    if (Hit) {
      *Colour = FromHex(kChipEdge);
      return kPinShape;
    }
  }
  return kNoShape;
}

// Text in block letters with its top-left corner at the origin, Cell pixels
// a font dot.
int Lettering(float X, float Y, const char *Text, float Cell, Rgb *Colour) {
  if (X < 0 || Y < 0 || Y >= 7 * Cell) {
    return kNoShape;
  }
  size_t Index = (size_t)(X / (6 * Cell));
  if (Index >= std::char_traits<char>::length(Text)) {
    return kNoShape;
  }
  const Glyph *Letter = FindGlyph(Text[Index]);
  int Column = (int)((X - (float)Index * 6 * Cell) / Cell);
  int Row = (int)(Y / Cell);
  if (Letter == nullptr || Column >= 5 || Letter->Rows[Row][Column] != '#') {
    return kNoShape;
  }
  *Colour = FromHex(kLight);
  return kLetterShape;
}

float LetteringWidth(const char *Text, float Cell) {
  size_t Length = std::char_traits<char>::length(Text);
  return Length == 0 ? 0 : ((float)Length * 6 - 1) * Cell;
}

// A scene answers which of its shapes a point is on (0: none, the black
// background) and the colour there.
using Scene = std::function<int(float X, float Y, Rgb *Colour)>;

// A Width x Height 24-bit bottom-up BMP of the scene on black.  A pixel
// whose four corners lie on one shape takes the colour at its centre; a
// pixel on an edge is the mean of 4 x 4 samples.
std::vector<uint8_t> RenderBmp(uint32_t Width, uint32_t Height, const Scene &Draw) {
  std::vector<uint32_t> Pixels((size_t)Width * Height, 0);
  std::vector<int> Corners((size_t)(Width + 1) * (Height + 1));
  for (uint32_t Y = 0; Y <= Height; Y++) {
    for (uint32_t X = 0; X <= Width; X++) {
      Rgb Unused;
      Corners[(size_t)Y * (Width + 1) + X] = Draw((float)X, (float)Y, &Unused);
    }
  }
  constexpr int kSamples = 4;
  for (uint32_t Y = 0; Y < Height; Y++) {
    for (uint32_t X = 0; X < Width; X++) {
      const int *Top = &Corners[(size_t)Y * (Width + 1) + X];
      const int *Bottom = Top + Width + 1;
      Rgb Pixel;
      if (Top[0] == Top[1] && Top[0] == Bottom[0] && Top[0] == Bottom[1]) {
        if (Top[0] == 0 || Draw((float)X + 0.5f, (float)Y + 0.5f, &Pixel) == 0) {
          continue;
        }
      } else {
        for (int Sy = 0; Sy < kSamples; Sy++) {
          for (int Sx = 0; Sx < kSamples; Sx++) {
            Rgb Colour;
            if (Draw((float)X + (Sx + 0.5f) / kSamples, (float)Y + (Sy + 0.5f) / kSamples, &Colour) != 0) {
              Pixel.R += Colour.R / (kSamples * kSamples);
              Pixel.G += Colour.G / (kSamples * kSamples);
              Pixel.B += Colour.B / (kSamples * kSamples);
            }
          }
        }
      }
      auto Channel = [](float Value) { return (uint32_t)std::lround(std::min(Value, 255.0f)); };
      Pixels[(size_t)Y * Width + X] = Channel(Pixel.R) << 16 | Channel(Pixel.G) << 8 | Channel(Pixel.B);
    }
  }
  return EncodeBmp(Width, Height, Pixels.data());
}

void PutRawFile(FirmwareVolume &Volume, const EFI_GUID &Name, const std::vector<uint8_t> &Bytes) {
  Volume.RemoveFile(Name);
  Volume.AddFile({Name, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, Bytes, {}, {}}}});
}

const char kBoardName[] = "SAMPLE BOARD";
const char kShortName[] = "SAMPLE";

}  // namespace

std::vector<uint8_t> SampleBootLogo() {
  const float Cell = 9;
  const float TextLeft = (960 - LetteringWidth(kBoardName, Cell)) / 2;
  return RenderBmp(960, 540, [&](float X, float Y, Rgb *Colour) {
    int Hit = Emblem(X - 480, Y - 210, 170, Colour);
    return Hit != kNoShape ? Hit : Lettering(X - TextLeft, Y - 430, kBoardName, Cell, Colour);
  });
}

std::vector<uint8_t> SampleSmallPostLogo() {
  const float Cell = 5;
  return RenderBmp(240, 57, [&](float X, float Y, Rgb *Colour) {
    int Hit = Emblem(X - 28, Y - 28.5f, 27, Colour);
    return Hit != kNoShape ? Hit : Lettering(X - 62, Y - 11, kShortName, Cell, Colour);
  });
}

void AddSamplePostLogos(FirmwareVolume &Volume) {
  PutRawFile(Volume, gBootLogoFileGuid, SampleBootLogo());
  PutRawFile(Volume, gSmallPostLogoFileGuid, SampleSmallPostLogo());
}

void InstallFactoryNvram(Firmware &Platform) {
  Variables &Nvram = Platform.variables();
  if (!Nvram.Has(u"Setup", gSetupVariableGuid)) {
    Nvram.Put(u"Setup", gSetupVariableGuid,
              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
              SampleStdSetupStore());
  }
  if (!Nvram.Has(u"BRXWIQSetup", gEngineStoreVariableGuid)) {
    std::vector<uint8_t> Store(ENGINE_STORE_SIZE, 0);
    Store[ENGINE_STORE_PASSWORD_BYTES] = kQuietBootFullLogo;
    Nvram.Put(u"BRXWIQSetup", gEngineStoreVariableGuid, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
              Store);
  }
}

}  // namespace host
