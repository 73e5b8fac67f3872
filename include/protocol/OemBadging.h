// EFI_OEM_BADGING_PROTOCOL: a platform driver's extra pictures for the boot
// screen (a vendor badge, a certification mark), one per instance.
#pragma once

#include "Uefi.h"

// The picture's encoding.
typedef UINT32 EFI_BADGING_FORMAT;
#define EfiBadgingFormatBMP 0
#define EfiBadgingFormatJPEG 1
#define EfiBadgingFormatPCX 2
#define EfiBadgingFormatGIF 3
#define EfiBadgingFormatUnknown 4

// Where the picture goes: the POST image placements 0 (left top) to 8
// (centre), 9 at the given coordinates.
typedef UINT32 EFI_BADGING_DISPLAY_ATTRIBUTE;

struct EFI_OEM_BADGING_PROTOCOL;
// The picture of *Instance, which the driver moves on to the next one; an
// error once there is none.  *ImageData is a pool buffer the caller frees.
typedef EFI_STATUS(EFIAPI *EFI_BADGING_GET_IMAGE)(EFI_OEM_BADGING_PROTOCOL *This, UINT32 *Instance,
                                                  EFI_BADGING_FORMAT *Format, UINT8 **ImageData, UINTN *ImageSize,
                                                  EFI_BADGING_DISPLAY_ATTRIBUTE *Attribute, UINTN *CoordinateX,
                                                  UINTN *CoordinateY);

struct EFI_OEM_BADGING_PROTOCOL {
  EFI_BADGING_GET_IMAGE GetImage;
};

inline constexpr EFI_GUID gEfiOemBadgingProtocolGuid = {
    0x170E13C0, 0xBF1B, 0x4218, {0x87, 0x1D, 0x2A, 0xBD, 0xC6, 0xF8, 0x87, 0xBC}};
