#include "tools/board/AtaIdentify.h"

UINT16 AtaIdentifyWord(const UINT8 *Identify, UINTN Index) {
  return (UINT16)(Identify[2 * Index] | (UINT16)Identify[2 * Index + 1] << 8);
}

VOID AtaIdentifyModel(const UINT8 *Identify, UINT8 Model[ATA_MODEL_BYTES]) {
  for (UINTN Word = 0; Word < ATA_MODEL_BYTES / 2; Word++) {
    UINT16 Value = AtaIdentifyWord(Identify, 27 + Word);
    Model[2 * Word] = (UINT8)(Value >> 8);
    Model[2 * Word + 1] = (UINT8)Value;
  }
}

BOOLEAN AtaIdentifyIsAtapi(const UINT8 *Identify) { return (AtaIdentifyWord(Identify, 0) & 0x8000) != 0; }

VOID AtaIdentifyGeometry(const UINT8 *Identify, UINT64 *Sectors, UINT64 *SectorBytes) {
  if ((AtaIdentifyWord(Identify, 83) & 0x0400) != 0) {
    *Sectors = (UINT64)AtaIdentifyWord(Identify, 100) | (UINT64)AtaIdentifyWord(Identify, 101) << 16 |
               (UINT64)AtaIdentifyWord(Identify, 102) << 32 | (UINT64)AtaIdentifyWord(Identify, 103) << 48;
  } else {
    *Sectors = (UINT64)AtaIdentifyWord(Identify, 60) | (UINT64)AtaIdentifyWord(Identify, 61) << 16;
  }
  // Word 106: bit 14 set and bit 15 clear make it valid, bit 12 says the
  // logical sector is longer than 256 words.
  UINT16 SectorInfo = AtaIdentifyWord(Identify, 106);
  *SectorBytes = 512;
  if ((SectorInfo & 0xC000) == 0x4000 && (SectorInfo & 0x1000) != 0) {
    *SectorBytes = 2 * ((UINT64)AtaIdentifyWord(Identify, 117) | (UINT64)AtaIdentifyWord(Identify, 118) << 16);
  }
}
