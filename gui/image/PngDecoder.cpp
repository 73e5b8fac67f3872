// PNG images through libpng's simplified reader, from the whole file in
// memory, into premultiplied 32-bit bitmaps.
#include <png.h>

#include "gui/image/ImageDecoder.h"

namespace {

const UINT8 kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

class CPngDecoder : public CImageDecoder {
 public:
  UINT32 GetFormat() override { return IMAGE_FORMAT_PNG; }

  /**
    Reads the file whole, checks the picture's size against the drawing
    layer's bounds before any pixel memory is taken, decodes as B, G, R, A
    (the bitmap's byte order) and premultiplies.
  **/
  BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) override {
    *Bitmap = NULL;
    UINT32 Size = 0;
    UINT8 *Data = ReadWholeStream(Stream, &Size);
    if (Data == NULL) {
      return FALSE;
    }
    png_image Image;
    ZeroMem(&Image, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    BOOLEAN Done = FALSE;
    CGfxBitmap *Result = NULL;
    if (png_image_begin_read_from_memory(&Image, Data, Size) != 0 && Image.width != 0 && Image.height != 0 &&
        Image.width <= GFX_MAX_BITMAP_SIDE && Image.height <= GFX_MAX_BITMAP_SIDE) {
      Image.format = PNG_FORMAT_BGRA;
      Result = CGfxBitmap::Create((INT32)Image.width, (INT32)Image.height);
      UINT32 *Pixels = Result != NULL ? Result->Pixels() : NULL;
      if (Pixels != NULL &&
          png_image_finish_read(&Image, NULL, Pixels, (png_int_32)(Image.width * 4), NULL) != 0) {
        UINTN Count = (UINTN)Image.width * Image.height;
        for (UINTN Index = 0; Index < Count; Index++) {
          UINT32 P = Pixels[Index];
          UINT32 A = P >> 24;
          if (A != 255) {
            UINT32 R = ((P >> 16) & 0xFF) * A / 255;
            UINT32 G = ((P >> 8) & 0xFF) * A / 255;
            UINT32 B = (P & 0xFF) * A / 255;
            Pixels[Index] = (A << 24) | (R << 16) | (G << 8) | B;
          }
        }
        Result->MarkDirty();
        Done = TRUE;
      }
    }
    png_image_free(&Image);
    RtlFree(Data);
    if (!Done) {
      if (Result != NULL) {
        Result->Release();
      }
      return FALSE;
    }
    *Bitmap = Result;
    return TRUE;
  }
};

}  // namespace

BOOLEAN IsPngStream(PORT_STREAM *Stream) {
  UINT8 Head[8];
  PortSeek(Stream, 0, 0);
  UINTN Read = PortRead(Stream, Head, sizeof(Head));
  PortSeek(Stream, 0, 0);
  return Read == sizeof(Head) && DxeCompareMem(Head, kPngSignature, sizeof(Head)) == 0;
}

CImageDecoder *CreatePngDecoder(VOID) { return new (RtlNoThrow) CPngDecoder(); }
