// puff: the small stand-alone decoder of raw deflate data (RFC 1951, no
// zlib or gzip wrapper), with the interface of the decoder of that name in
// zlib's distribution.  It needs no heap and little stack, and stops at the
// end of the last block or of its input, whichever comes first.
//
//   Destination        the output buffer, or NULL to only measure the output
//   DestinationLength  in: the buffer's size (ignored for NULL); out: the
//                      bytes written
//   Source             the deflate data
//   SourceLength       in: the bytes available; out: the bytes used
//
// The lengths are updated when the result is 0 or negative; for 1 and 2
// they stay as they were.
#pragma once

#include "Uefi.h"

#define PUFF_INPUT_ENDED 2             // the data ran out before the last block ended
#define PUFF_OUTPUT_FULL 1             // the output did not fit in the buffer
#define PUFF_OK 0
#define PUFF_BAD_BLOCK_TYPE (-1)       // block type 3
#define PUFF_BAD_STORED_LENGTH (-2)    // stored length and its complement differ
#define PUFF_TOO_MANY_CODES (-3)       // more than 286 length or 30 distance codes
#define PUFF_BAD_CODE_LENGTH_CODE (-4) // the code-length code is incomplete or over-full
#define PUFF_REPEAT_WITHOUT_FIRST (-5) // a repeat of the previous length with none before it
#define PUFF_REPEAT_TOO_LONG (-6)      // a repeat past the number of lengths
#define PUFF_BAD_LITERAL_LENGTHS (-7)  // the literal/length code is incomplete or over-full
#define PUFF_BAD_DISTANCE_LENGTHS (-8) // the distance code is incomplete or over-full
#define PUFF_NO_END_OF_BLOCK (-9)      // the end-of-block symbol has no code
#define PUFF_BAD_SYMBOL (-10)          // a length or distance symbol outside the format
#define PUFF_DISTANCE_TOO_FAR (-11)    // a distance reaching before the first output byte

INT32 puff(UINT8 *Destination, UINTN *DestinationLength, const UINT8 *Source, UINTN *SourceLength);
