// The BMP and JPEG converters to Graphics Output BLT pixels, as the POST
// screen and the boot logo use them: each input goes through both, with the
// buffer allocated by the converter and with a buffer of the caller's that
// is one pixel short of the picture.
#include <vector>

#include "FuzzPlatform.h"
#include "ImageSeeds.h"
#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"

fuzz::Seeds fuzz::BuildSeeds() { return ImageSeeds(false); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Session Session;
  VOID *Blt = nullptr;
  UINTN BltSize = 0;
  UINTN Height = 0;
  UINTN Width = 0;
  if (ConvertBmpToGopBlt(Data, Size, &Blt, &BltSize, &Height, &Width) == EFI_SUCCESS) {
    DxeFreePool(Blt);
    if (BltSize > sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) && BltSize < (1u << 24)) {
      std::vector<uint8_t> Short(BltSize - sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
      VOID *Given = Short.data();
      UINTN GivenSize = Short.size();
      if (ConvertBmpToGopBlt(Data, Size, &Given, &GivenSize, &Height, &Width) != EFI_BUFFER_TOO_SMALL) {
        std::abort();
      }
    }
  }
  Blt = nullptr;
  UINT32 JpegSize = 0;
  UINT32 JpegHeight = 0;
  UINT32 JpegWidth = 0;
  UINT32 RowWidth = 0;
  if (ConvertJpegToGopBlt(Data, Size, &Blt, &JpegSize, &JpegHeight, &JpegWidth, &RowWidth) == EFI_SUCCESS) {
    DxeFreePool(Blt);
    if (JpegSize > sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) && JpegSize < (1u << 24)) {
      std::vector<uint8_t> Short(JpegSize - sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
      VOID *Given = Short.data();
      UINT32 GivenSize = (UINT32)Short.size();
      if (ConvertJpegToGopBlt(Data, Size, &Given, &GivenSize, &JpegHeight, &JpegWidth, &RowWidth) !=
          EFI_BUFFER_TOO_SMALL) {
        std::abort();
      }
    }
  }
  return 0;
}
