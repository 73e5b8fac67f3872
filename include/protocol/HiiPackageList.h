// EFI_HII_PACKAGE_LIST_PROTOCOL: the package list of an image's resource
// section, installed on the image handle by the loader.  The interface is the
// package list itself.
#pragma once

#include "uefi/Hii.h"

typedef EFI_HII_PACKAGE_LIST_HEADER *EFI_HII_PACKAGE_LIST_PROTOCOL;

inline constexpr EFI_GUID gEfiHiiPackageListProtocolGuid = {
    0x6A1EE763, 0xD47A, 0x43B4, {0xAA, 0xBE, 0xEF, 0x1D, 0xE2, 0xAB, 0x56, 0xFC}};
