// A new firmware image as the update tool reads it: an optional capsule
// header in front of PI firmware volumes, the file that carries the image's
// flash driver, and the capsule a flash-update boot hands over.
#pragma once

#include "uefi/UefiBaseType.h"

#pragma pack(push, 1)
// Only these fields are read; the volumes begin HeaderSize bytes in.
struct FIRMWARE_CAPSULE_HEADER {
  EFI_GUID CapsuleGuid;
  UINT8 Reserved0[8];
  UINT32 ImageSize;  // the whole file, this header included
  UINT16 HeaderSize;
};
#pragma pack(pop)
static_assert(offsetof(FIRMWARE_CAPSULE_HEADER, ImageSize) == 24, "capsule header layout");
static_assert(offsetof(FIRMWARE_CAPSULE_HEADER, HeaderSize) == 28, "capsule header layout");

inline constexpr EFI_GUID gFirmwareCapsuleHeaderGuid = {
    0x4A3CA68B, 0x7723, 0x48FB, {0x80, 0x3D, 0x57, 0x8C, 0xC1, 0xFE, 0xC4, 0x4D}};
// The firmware file whose PE32 section holds the image's flash driver.
inline constexpr EFI_GUID gFlashDriverFileGuid = {
    0x97AF1D95, 0x203C, 0x42DE, {0x8D, 0x6B, 0xD1, 0x3E, 0xB7, 0xE5, 0xA5, 0x5A}};
// A capsule of a flash-update boot may begin with a header of this GUID,
// its 32-bit size at byte 16, in front of the image.
inline constexpr EFI_GUID gUpdateCapsuleGuid = {
    0x84116CEE, 0x61A3, 0x502B, {0xBC, 0x59, 0x04, 0x5A, 0x48, 0x0D, 0xEF, 0x39}};
#define UPDATE_CAPSULE_HEADER_SIZE_OFFSET 16
