// The board tools' file layer: one global list of the file-system volumes,
// volume paths ("fs" + volume index + ":" + a path from the volume's root
// with backslashes), opening or creating a file by volume path and writing
// a whole file.
//
// The list's arrays are pool memory owned by gVolumeList; they stay valid
// until the next VolumeListBuild or VolumeListFree.  A file returned to a
// caller is closed by that caller.
#pragma once

#include "Uefi.h"
#include "protocol/SimpleFileSystem.h"

struct VOLUME_LIST {
  UINT64 VolumeCount;       // handles with EFI_SIMPLE_FILE_SYSTEM_PROTOCOL
  UINT64 UsbCount;          // of those, the USB volumes
  UINT64 *UsbVolumeIndex;   // UsbCount entries: the k-th USB volume's index
  UINT8 *UsbFlags;          // VolumeCount entries: 1 for a USB volume
  EFI_HANDLE *Handles;      // VolumeCount entries, in the firmware's order
  CHAR16 **Names;           // "fs%d:\\" with the volume index
  CHAR16 **SizeLabels;      // "fs%d:\\ [%d MB]"
  CHAR16 **UsbNames;        // UsbCount entries
  CHAR16 **UsbLabels;       // UsbCount entries
};

extern VOLUME_LIST gVolumeList;

// Replaces the list by a fresh enumeration; EFI_UNSUPPORTED without any
// file system (or memory).
EFI_STATUS VolumeListBuild();
// Frees every array and sets both counts to 0; EFI_SUCCESS.
EFI_STATUS VolumeListFree();
// Opens Path (a volume path) with OpenMode (EFI_FILE_MODE_READ, or create,
// read and write); NULL on any failure.
EFI_FILE_PROTOCOL *OpenFileOnVolume(VOLUME_LIST *List, const CHAR16 *Path, UINT64 OpenMode);
// Writes Size bytes of *Buffer from position 0 (nothing is truncated): the
// bytes written, 0 on failure, EFI_INVALID_PARAMETER when *Buffer or
// Written is NULL.
UINTN FileWriteWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Size);
// The volume index of a volume path (all ones past 2^64 - 1, 0 without
// digits).
UINT64 VolumeIndexFromPath(const CHAR16 *Path);
// Removes every leading and trailing Char of Text, in place.
VOID TrimCharacter(CHAR16 *Text, CHAR16 Char);
