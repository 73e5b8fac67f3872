// The LZMA decoder of firmware sections: the one module that includes the
// LZMA SDK.  The data is an "LZMA alone" stream: 5 property bytes, the
// 64-bit little-endian uncompressed size, then the coded data.  The decoder
// works with no heap of its own: its probability tables come from the
// caller's scratch buffer (about 16 KB for the usual lc + lp of 3; streams
// whose tables need more fail with EFI_OUT_OF_RESOURCES).
#pragma once

#include "Uefi.h"

// Bytes before the coded data: the properties and the size.
#define LZMA_ALONE_HEADER_SIZE 13

// Decodes exactly DestinationSize bytes of Source (header included) into
// Destination.
//   EFI_INVALID_PARAMETER  a NULL buffer, or Source shorter than the header
//   EFI_UNSUPPORTED        properties outside the format
//   EFI_OUT_OF_RESOURCES   the tables do not fit in Scratch
//   EFI_VOLUME_CORRUPTED   the data is damaged or ends before
//                          DestinationSize bytes were decoded
EFI_STATUS LzmaDecompress(const VOID *Source, UINTN SourceSize, VOID *Destination, UINTN DestinationSize,
                          VOID *Scratch, UINTN ScratchSize);
