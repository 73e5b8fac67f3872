// GuiPlatformProtocol: the platform driver that serves the GUI's image
// resource file.  Only the members this program calls are given types; the
// others are placeholders that keep the offsets.
//
// The image bytes it returns are pool memory that belongs to the caller, who
// frees them with FreePool.
#pragma once

#include "uefi/UefiBaseType.h"

struct GUI_PLATFORM_PROTOCOL;

// Opens (offset 0x80) or closes (offset 0x90) the firmware file File as the
// current image resource file.
typedef EFI_STATUS(EFIAPI *GUI_PLATFORM_FILE)(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *File);
// The bytes of image Id of the resource file Source (offset 0x88).
typedef EFI_STATUS(EFIAPI *GUI_PLATFORM_GET_IMAGE)(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *Source, UINT16 Id,
                                                   VOID **Data, UINTN *Size);
// The bytes of entry Index of the image group of Id (offset 0x98); Kind is
// the group selector the caller passes through (28 for the image cache).
typedef EFI_STATUS(EFIAPI *GUI_PLATFORM_GET_INDEXED_IMAGE)(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *Source,
                                                           UINT16 Id, UINT32 Kind, UINT32 Index, VOID **Data,
                                                           UINTN *Size);

struct GUI_PLATFORM_PROTOCOL {
  VOID *Reserved[16];
  GUI_PLATFORM_FILE OpenImageFile;
  GUI_PLATFORM_GET_IMAGE GetImage;
  GUI_PLATFORM_FILE CloseImageFile;
  GUI_PLATFORM_GET_INDEXED_IMAGE GetIndexedImage;
};
static_assert(offsetof(GUI_PLATFORM_PROTOCOL, OpenImageFile) == 0x80, "GUI platform layout");
static_assert(offsetof(GUI_PLATFORM_PROTOCOL, GetImage) == 0x88, "GUI platform layout");
static_assert(offsetof(GUI_PLATFORM_PROTOCOL, CloseImageFile) == 0x90, "GUI platform layout");
static_assert(offsetof(GUI_PLATFORM_PROTOCOL, GetIndexedImage) == 0x98, "GUI platform layout");

inline constexpr EFI_GUID gGuiPlatformProtocolGuid = {
    0xDE97C321, 0x8C29, 0x4AA7, {0x85, 0x43, 0x18, 0xF4, 0xC3, 0x94, 0x9A, 0x18}};
// The GUI's image resource file.
inline constexpr EFI_GUID gGuiImageFileGuid = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};
