// EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL: the blocks under a firmware volume and
// the address the volume is mapped at.
#pragma once

#include "uefi/UefiBaseType.h"

struct EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_FVB_GET_ATTRIBUTES)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This,
                                                    UINT32 *Attributes);
typedef EFI_STATUS(EFIAPI *EFI_FVB_SET_ATTRIBUTES)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This,
                                                    UINT32 *Attributes);
typedef EFI_STATUS(EFIAPI *EFI_FVB_GET_PHYSICAL_ADDRESS)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This,
                                                          EFI_PHYSICAL_ADDRESS *Address);
// The size of block Lba and how many blocks of that size follow it (Lba
// included).
typedef EFI_STATUS(EFIAPI *EFI_FVB_GET_BLOCK_SIZE)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba,
                                                    UINTN *BlockSize, UINTN *NumberOfBlocks);
typedef EFI_STATUS(EFIAPI *EFI_FVB_READ)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba,
                                          UINTN Offset, UINTN *NumBytes, UINT8 *Buffer);
typedef EFI_STATUS(EFIAPI *EFI_FVB_WRITE)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, EFI_LBA Lba,
                                           UINTN Offset, UINTN *NumBytes, UINT8 *Buffer);
typedef EFI_STATUS(EFIAPI *EFI_FVB_ERASE_BLOCKS)(const EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *This, ...);

struct EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL {
  EFI_FVB_GET_ATTRIBUTES GetAttributes;
  EFI_FVB_SET_ATTRIBUTES SetAttributes;
  EFI_FVB_GET_PHYSICAL_ADDRESS GetPhysicalAddress;
  EFI_FVB_GET_BLOCK_SIZE GetBlockSize;
  EFI_FVB_READ Read;
  EFI_FVB_WRITE Write;
  EFI_FVB_ERASE_BLOCKS EraseBlocks;
  EFI_HANDLE ParentHandle;
};
static_assert(offsetof(EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL, GetBlockSize) == 24, "volume block layout");

inline constexpr EFI_GUID gEfiFirmwareVolumeBlockProtocolGuid = {
    0x8F644FA9, 0xE850, 0x4DB1, {0x9C, 0xE2, 0x0B, 0x44, 0x69, 0x8E, 0x8D, 0xA4}};
