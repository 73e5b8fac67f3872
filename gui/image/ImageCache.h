// The image loader and cache: images by path, by image id and from pixels,
// decoded once and shared.  Three caches (path text, (source file, image
// id), and 16 bytes that are a firmware-volume file GUID or a pixel image's
// key) keep every decoded bitmap for the driver's life; failures are not
// kept, so the next request tries again, and get the placeholder.
//
// A returned bitmap is the cache's: a caller that keeps it takes a
// reference (AddRef) and releases it when done.  A pixel image stored under
// an existing key replaces the cache's bitmap; holders of the old one keep
// theirs.
#pragma once

#include "Uefi.h"
#include "gui/gfx/Gfx.h"

// Indexed images of GuiPlatformProtocol: two ranges of 30 ids.
#define IMAGE_INDEXED_FIRST_A 2385
#define IMAGE_INDEXED_FIRST_B 2415
#define IMAGE_INDEXED_COUNT 30
#define IMAGE_INDEXED_KIND 28
// The placeholder's file.
#define IMAGE_PLACEHOLDER_PATH "file://invalid.png"
// Paths are keys of at most this many characters.
#define IMAGE_PATH_KEY_MAX 255

// The holder of the placeholder bitmap, made on the first call (the bitmap
// decoded from "file://invalid.png", else a 1 x 1 transparent one); NULL
// only when memory runs out.
CGfxBitmap **GetPlaceholderImage(VOID);
// The bitmap of a path, decoded on the first request; the placeholder when
// it cannot be decoded or the path is longer than 255 characters.
CGfxBitmap *LoadImageByPath(CGfxBitmap **Placeholder, const CHAR8 *Path);
// Id non-zero: image Id of the platform's image file Source; id 0: the
// firmware-volume file Source.  The placeholder on failure.
CGfxBitmap *LoadImageById(CGfxBitmap **Placeholder, const EFI_GUID *Source, UINT16 Id);
// A bitmap of Width x Height from Graphics Output BLT pixels (rows of
// Width x 4 bytes, Length bytes in all; a shortfall stays transparent
// black; the fourth byte of each pixel is taken as opaque), stored under
// the 16 bytes of Key, replacing the bitmap stored there.  The placeholder
// without pixels, for a bad size or when memory runs out.
CGfxBitmap *LoadImageFromPixels(CGfxBitmap **Placeholder, const VOID *Pixels, UINTN Length, INT32 Width,
                                INT32 Height, const UINT8 *Key);

// A new bitmap (the caller's reference) or NULL.
CGfxBitmap *DecodeImageFile(const CHAR8 *Path);
CGfxBitmap *DecodeFvFileImage(const EFI_GUID *File);
CGfxBitmap *DecodePlatformImage(const EFI_GUID *Source, UINT16 Id);
// Decodes Size bytes held in memory.
CGfxBitmap *DecodeImageBytes(const VOID *Data, UINTN Size);

// Entries of the caches (for the tests).
UINT32 ImageCacheCount(VOID);
// Releases the caches and the placeholder (the driver's unload and tests).
VOID FreeImageCaches(VOID);
