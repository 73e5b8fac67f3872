// Images placed on the POST screen by other drivers: the input's first
// bytes give the placement, the position and the drawing state (logo
// tracking, scaling, mode change); the rest is the BMP or JPEG file, which
// the engine decodes, fits, scales and blits to the display.
#include "FuzzPlatform.h"
#include "ImageSeeds.h"
#include "engine/post/PostScreen.h"
#include "host/ifr/IfrBuilder.h"

namespace {

host::StandardPlatformOptions WithDisplay() {
  host::StandardPlatformOptions Options;
  Options.GraphicsOutput = true;
  return Options;
}

std::vector<uint8_t> Placed(uint8_t Placement, uint16_t X, uint16_t Y, uint8_t State, std::vector<uint8_t> Image) {
  std::vector<uint8_t> Input = {Placement};
  host::PutU16(Input, X);
  host::PutU16(Input, Y);
  Input.push_back(State);
  Input.insert(Input.end(), Image.begin(), Image.end());
  return Input;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  fuzz::Seeds Seeds;
  uint8_t Placement = 0;
  for (const auto &[Name, Image] : ImageSeeds(false)) {
    Seeds[Name] = Placed(Placement, 100, 50, (uint8_t)(Placement & 7), Image);
    Placement = (uint8_t)((Placement + 1) % 9);
  }
  return Seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Input In(Data, Size);
  UINT32 Placement = In.U8();
  UINTN X = In.U16();
  UINTN Y = In.U16();
  UINT8 State = In.U8();
  std::vector<uint8_t> Image = In.Rest();
  fuzz::Session Session(WithDisplay());
  LogoTrackingState = (State & 1) != 0 ? 1 : 0;
  PostImageScaling = (State & 2) != 0 ? 1 : 0;
  KeepPostImages = 0;
  UINTN Width;
  UINTN Height;
  DrawPostImage(Image.data(), Image.size(), Placement, X, Y, (State & 4) != 0, &Width, &Height);
  LogoTrackingState = 0;
  PostImageScaling = 1;
  return 0;
}
