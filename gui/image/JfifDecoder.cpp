// The toolkit's baseline JPEG decoder.
// Minimal body until the image decoder issue lands: the JPEG core is built
// with the POST screen's converters; until then every JPEG is refused, so
// the image loader shows its placeholder.
#include "gui/image/ImageDecoder.h"

namespace {

class CJfifDecoder : public CImageDecoder {
 public:
  UINT32 GetFormat() override { return IMAGE_FORMAT_JPEG; }
  BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) override {
    *Bitmap = NULL;
    return FALSE;
  }
};

}  // namespace

CImageDecoder *CreateJfifDecoder(VOID) { return new (RtlNoThrow) CJfifDecoder(); }
