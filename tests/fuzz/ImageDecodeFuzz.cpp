// Image files as a removable drive may hold them: the toolkit's decoding of
// a file's bytes, where the decoder factory picks the decoder by the first
// bytes and the BMP, JPEG or PNG decoder turns the stream into a bitmap.
#include "FuzzPlatform.h"
#include "ImageSeeds.h"
#include "gui/image/ImageCache.h"

fuzz::Seeds fuzz::BuildSeeds() { return ImageSeeds(true); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Session Session;
  CGfxBitmap *Bitmap = DecodeImageBytes(Data, Size);
  if (Bitmap != nullptr) {
    (void)Bitmap->GetPixel(0, 0);
    Bitmap->Release();
  }
  return 0;
}
