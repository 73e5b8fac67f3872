// The board tools' file layer: one global list of the file-system volumes
// with their display labels, volume paths ("fs" + volume index + ":" + a
// path from the volume's root with backslashes), opening or creating a file
// by volume path, reading and writing a whole file and listing a directory
// with a name filter.
//
// A volume's index is its position in the firmware's handle list; the path
// prefix "fs%d:\" always carries it.  The USB labels number the USB volumes
// among themselves (their ordinal), which only names an entry in a picker.
// Volume labels of the file systems are never part of a path.
//
// The list's arrays are pool memory owned by gVolumeList; they stay valid
// until the next VolumeListBuild or VolumeListFree.  A file returned to a
// caller is closed by that caller; buffers returned to a caller are freed
// by it with FreePool (a listing with DirectoryListingFree).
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
  CHAR16 **SizeLabels;      // "fs%d:\\ [%d MB]", the bare name without a size
  CHAR16 **UsbNames;        // UsbCount entries: the volume's name
  CHAR16 **UsbLabels;       // UsbCount entries: "fs%d:\\ [USB %d MB]" with the ordinal
};

extern VOLUME_LIST gVolumeList;

// What FileListDirectory answers: Count entries in the order the file
// system gave them.
struct DIRECTORY_LISTING {
  UINT64 Count;
  CHAR16 **Names;
  UINT8 *DirectoryFlags;  // 1 for a directory
  UINT64 *Sizes;          // 0 for a directory
  EFI_TIME *Times;        // modification times
};

// Replaces the list by a fresh enumeration; EFI_UNSUPPORTED without any
// file system (or memory).
EFI_STATUS VolumeListBuild();
// Frees every array and sets both counts to 0; EFI_SUCCESS.
EFI_STATUS VolumeListFree();
// Opens Path (a volume path) with OpenMode (EFI_FILE_MODE_READ, or create,
// read and write); NULL on any failure.  A file opened for reading starts
// at position 0.
EFI_FILE_PROTOCOL *OpenFileOnVolume(VOLUME_LIST *List, const CHAR16 *Path, UINT64 OpenMode);
// Reads the whole file into a new buffer (*Buffer, *Size), the file
// information read into InfoSize bytes first (0: 288, retried once with the
// size the file system asks for).  Answers the bytes read; 0 for an empty
// file, a file larger than MaxSize (0: no limit), no memory or a failed
// read, and then *Size is 0 and *Buffer is left as it was.
UINTN FileReadWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Size, UINTN InfoSize, UINTN MaxSize = 0);
// Writes Size bytes of *Buffer from position 0 and cuts the file to them, so
// that a longer file keeps no stale tail.  Answers the bytes written (also
// in *Written); 0 on any failure, also for a NULL *Buffer or Written.
UINTN FileWriteWhole(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Size);
// The entries of the directory at Path: every directory (".." included,
// "." left out) and every file whose name holds Filter1 or Filter2 as a
// case-sensitive substring (an empty filter matches every name, a NULL one
// none).  NULL when the directory cannot be read or memory runs out.
DIRECTORY_LISTING *FileListDirectory(VOLUME_LIST *List, const CHAR16 *Path, const CHAR16 *Filter1,
                                     const CHAR16 *Filter2);
VOID DirectoryListingFree(DIRECTORY_LISTING *Listing);
// The volume index of a volume path (all ones past 2^64 - 1, 0 without
// digits).
UINT64 VolumeIndexFromPath(const CHAR16 *Path);
// Removes every leading and trailing Char of Text, in place.
VOID TrimCharacter(CHAR16 *Text, CHAR16 Char);
