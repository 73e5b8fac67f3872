// ImageFlashProtocol: installed by the flash driver that a new firmware
// image carries in one of its volumes.  The update tool reads the image's
// information through it, has the driver validate the image for this board
// and writes it.  Only the members below are relied on; the driver's
// verification and writing are its own.
#pragma once

#include "uefi/UefiBaseType.h"

// The record handed to the progress callback; byte 17 is the phase code.
#define IMAGE_FLASH_PROGRESS_PHASE_OFFSET 17

typedef VOID(EFIAPI *IMAGE_FLASH_PROGRESS)(VOID *Record);

struct IMAGE_FLASH_PROTOCOL;
// Both take the whole image buffer (a capsule header included) and answer 0
// when the image is good (Validate) or written (Flash).  Argument is 16.
typedef UINTN(EFIAPI *IMAGE_FLASH_FLASH)(VOID *Image, IMAGE_FLASH_PROGRESS Progress, UINTN Argument);
typedef UINTN(EFIAPI *IMAGE_FLASH_VALIDATE)(VOID *Image, IMAGE_FLASH_PROGRESS Progress, UINTN Argument,
                                            IMAGE_FLASH_PROTOCOL *This);

#define IMAGE_FLASH_ARGUMENT 16
// Stored into the driver's option word before every Validate and Flash.
#define IMAGE_FLASH_OPTIONS 0x40101

#pragma pack(push, 1)
// The driver's information record: texts are NUL-terminated ASCII.  Its
// pointers lie at odd offsets, so the record is read as it stands.
struct IMAGE_FLASH_INFO {
  UINT8 Reserved0[25];
  CHAR8 *VersionPart1;  // the version text's first part,
  CHAR8 *VersionPart2;  // shown directly before its second
  UINT8 Reserved1[8];
  CHAR8 *BuildDate;
  UINT8 Reserved2[4];
  UINT32 *OptionWord;
  UINT32 *ProgressCounter;  // counted down by the driver while it writes
  CHAR8 *ModelName;
  CHAR8 *ErrorText;  // after a failed Flash
};
#pragma pack(pop)
static_assert(offsetof(IMAGE_FLASH_INFO, VersionPart1) == 25, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, VersionPart2) == 33, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, BuildDate) == 49, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, OptionWord) == 61, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, ProgressCounter) == 69, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, ModelName) == 77, "image flash info layout");
static_assert(offsetof(IMAGE_FLASH_INFO, ErrorText) == 85, "image flash info layout");

struct IMAGE_FLASH_PROTOCOL {
  VOID *Reserved0;
  IMAGE_FLASH_INFO *Info;
  IMAGE_FLASH_FLASH Flash;
  IMAGE_FLASH_VALIDATE Validate;
};
static_assert(offsetof(IMAGE_FLASH_PROTOCOL, Info) == 8, "image flash protocol layout");
static_assert(offsetof(IMAGE_FLASH_PROTOCOL, Flash) == 16, "image flash protocol layout");
static_assert(offsetof(IMAGE_FLASH_PROTOCOL, Validate) == 24, "image flash protocol layout");

inline constexpr EFI_GUID gImageFlashProtocolGuid = {
    0x87D4C966, 0x0B3D, 0x486B, {0x8D, 0x53, 0xE5, 0xD1, 0xC9, 0xD8, 0x2E, 0x40}};
