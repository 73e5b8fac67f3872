// Image decoders: each turns the bytes of one image stream into a new
// 32-bit premultiplied ARGB bitmap of the drawing layer.  DecoderFactory
// picks the decoder from the first bytes.  Every decoder treats its input as
// outside data: sizes are bounded and checked before anything is read.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"
#include "gui/port/FilePort.h"

// The largest image file a decoder reads.
#define IMAGE_MAX_FILE_BYTES (32u * 1024u * 1024u)

enum IMAGE_FORMAT { IMAGE_FORMAT_BMP = 1, IMAGE_FORMAT_PNG = 3, IMAGE_FORMAT_JPEG = 4 };

class CImageDecoder : public CRtlObject {
 public:
  virtual ~CImageDecoder() {}
  virtual UINT32 GetFormat() = 0;
  // Decodes the whole stream into a new bitmap (the caller's reference);
  // FALSE, with *Bitmap NULL, for data the decoder cannot read.
  virtual BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) = 0;
};

// The decoder for the stream: JPEG for the magic FF D8 FF, PNG for the PNG
// signature, BMP for anything else; NULL only when memory runs out.  The
// stream is rewound after every probe.  The caller deletes the decoder.
CImageDecoder *DecoderFactory(PORT_STREAM *Stream);

// The decoder's format and its deletion, for callers outside the decoders.
UINT32 ImageDecoderFormat(CImageDecoder *Decoder);
VOID DeleteImageDecoder(CImageDecoder *Decoder);

// The decoders' own creators.
CImageDecoder *CreatePngDecoder(VOID);
CImageDecoder *CreateBmpDecoder(VOID);
CImageDecoder *CreateJfifDecoder(VOID);
// TRUE when the stream starts with the PNG signature (rewound after).
BOOLEAN IsPngStream(PORT_STREAM *Stream);

// Reads the whole stream (at most IMAGE_MAX_FILE_BYTES) into a new buffer,
// freed by the caller with RtlFree; NULL for an empty, oversized or
// unreadable stream.
UINT8 *ReadWholeStream(PORT_STREAM *Stream, UINT32 *Size);
// The whole stream's bytes, with the same bounds: a memory stream's own
// bytes (nothing copied), else a copy that *Copy receives for the caller to
// free with RtlFree (*Copy is NULL without one).  NULL when unreadable.
const UINT8 *TakeWholeStream(PORT_STREAM *Stream, UINT32 *Size, UINT8 **Copy);
