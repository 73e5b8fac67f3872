// Fields of a drive's 512-byte ATA IDENTIFY data that the board texts and
// the drive tools show: the model and the capacity.
#pragma once

#include "Uefi.h"

#define ATA_IDENTIFY_DATA_BYTES 512
#define ATA_MODEL_BYTES 40

// Word Index of the data (little-endian).
UINT16 AtaIdentifyWord(const UINT8 *Identify, UINTN Index);
// The model, words 27 to 46 with each word's two bytes swapped into text
// order (not terminated, blanks kept).
VOID AtaIdentifyModel(const UINT8 *Identify, UINT8 Model[ATA_MODEL_BYTES]);
// TRUE for a packet (ATAPI) device: word 0 bit 15.
BOOLEAN AtaIdentifyIsAtapi(const UINT8 *Identify);
// The sector count (words 100 to 103 with 48-bit addressing, word 83 bit
// 10; else words 60 and 61) and the logical sector size (twice the word
// count of words 117 and 118 when word 106 says it is given, else 512).
VOID AtaIdentifyGeometry(const UINT8 *Identify, UINT64 *Sectors, UINT64 *SectorBytes);
