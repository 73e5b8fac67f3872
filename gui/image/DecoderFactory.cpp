// The decoder factory and the helpers the decoders share.
#include "gui/image/ImageDecoder.h"

UINT8 *ReadWholeStream(PORT_STREAM *Stream, UINT32 *Size) {
  UINT32 Length = PortStreamSize(Stream);
  if (Length == 0 || Length > IMAGE_MAX_FILE_BYTES || EFI_ERROR(PortSeek(Stream, 0, 0))) {
    return NULL;
  }
  UINT8 *Data = (UINT8 *)RtlMalloc(Length);
  if (Data == NULL) {
    return NULL;
  }
  if (PortRead(Stream, Data, Length) != Length) {
    RtlFree(Data);
    return NULL;
  }
  *Size = Length;
  return Data;
}

const UINT8 *TakeWholeStream(PORT_STREAM *Stream, UINT32 *Size, UINT8 **Copy) {
  *Copy = NULL;
  if (Stream != NULL && Stream->Kind == PORT_STREAM_MEMORY && Stream->Data != NULL) {
    if (Stream->Size == 0 || Stream->Size > IMAGE_MAX_FILE_BYTES) {
      return NULL;
    }
    *Size = Stream->Size;
    return Stream->Data;
  }
  *Copy = ReadWholeStream(Stream, Size);
  return *Copy;
}

/**
  No decoder factories are registered in this system, so the choice is the
  JPEG magic, then the PNG signature, then BMP for whatever else.
**/
CImageDecoder *DecoderFactory(PORT_STREAM *Stream) {
  if (Stream == NULL) {
    return NULL;
  }
  UINT8 Magic[3] = {0, 0, 0};
  PortSeek(Stream, 0, 0);
  UINTN Read = PortRead(Stream, Magic, sizeof(Magic));
  PortSeek(Stream, 0, 0);
  if (Read == 3 && Magic[0] == 0xFF && Magic[1] == 0xD8 && Magic[2] == 0xFF) {
    return CreateJfifDecoder();
  }
  if (IsPngStream(Stream)) {
    return CreatePngDecoder();
  }
  return CreateBmpDecoder();
}

UINT32 ImageDecoderFormat(CImageDecoder *Decoder) { return Decoder != NULL ? Decoder->GetFormat() : 0; }

VOID DeleteImageDecoder(CImageDecoder *Decoder) { delete Decoder; }
