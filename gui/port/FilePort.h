// The toolkit's file-access port: the C-style file functions through which
// fonts and image files are read.  A "file://" path is looked up on the UEFI
// file systems, the driver's own volume first; any other path names a file
// stored in the program (EmbeddedFileTable).  Under that lies a device port
// that opens file-system files, firmware-volume files and sections, memory
// ranges, block-device byte ranges and load-file devices by a short device
// prefix; every open device file is a guarded handle.
//
// Whatever a "file://" path reaches may come from a removable drive: the
// readers of these streams treat the bytes as outside input.
#pragma once

#include "Uefi.h"
#include "protocol/BlockIo.h"
#include "protocol/DiskIo.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/LoadFile.h"
#include "protocol/SimpleFileSystem.h"

// ---- Files stored in the program --------------------------------------------------
struct EMBEDDED_FILE {
  const CHAR8 *Name;
  const UINT8 *Data;
  UINT32 Size;
};
// Ended by an entry with a NULL name; the first entry is the embedded font.
extern const EMBEDDED_FILE EmbeddedFileTable[];

// ---- Device files -----------------------------------------------------------------

enum PORT_FILE_KIND {
  PORT_FILE_LOAD_FILE = 0,
  PORT_FILE_MEMORY = 1,
  PORT_FILE_FIRMWARE_VOLUME = 2,
  PORT_FILE_FILE_SYSTEM = 3,
  PORT_FILE_BLOCK = 4,
};

// One open device file.  Made only by ParseDevicePath; every device routine
// checks the guard signatures around it.
struct PORT_FILE {
  UINT32 Kind;  // PORT_FILE_KIND
  EFI_HANDLE Device;
  EFI_DEVICE_PATH_PROTOCOL *DevicePath;  // the device's path with the file's node
  CHAR8 *PathText;                       // the path on the device
  UINT64 Start;                          // ranges: the first byte
  UINT64 Length;                         // ranges: the byte count
  UINT64 Size;
  UINT64 Position;
  // Firmware-volume files.
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Volume;
  EFI_GUID FileName;
  UINT8 SectionType;  // 0: the whole file
  BOOLEAN WholeVolume;
  UINT8 *Data;        // firmware-volume and load-file contents once read
  UINT64 VolumeSize;
  EFI_PHYSICAL_ADDRESS VolumeBase;
  // File-system files.
  EFI_FILE_PROTOCOL *File;
  EFI_FILE_INFO *FileInfo;
  // Block ranges.
  EFI_BLOCK_IO_PROTOCOL *BlockIo;
  EFI_DISK_IO_PROTOCOL *DiskIo;
  // Load-file devices.
  EFI_LOAD_FILE_PROTOCOL *LoadFile;
};

// The device lists, refreshed before every device open.
struct PORT_DEVICE_LISTS {
  EFI_HANDLE *BlockDevices;
  UINTN BlockCount;
  EFI_HANDLE *Volumes;
  UINTN VolumeCount;
  EFI_HANDLE *LoadFileDevices;
  UINTN LoadFileCount;
  EFI_HANDLE *FileSystems;
  UINTN FileSystemCount;
  EFI_FILE_SYSTEM_INFO **FileSystemInfo;  // one per file system, NULL when unreadable
};
extern PORT_DEVICE_LISTS gPortDevices;

// Rebuilds gPortDevices (the previous lists are freed).
VOID RefreshDeviceLists(VOID);
// Frees gPortDevices (the driver's clean-up and the tests').
VOID FreeDeviceLists(VOID);

// Opens a device path "prefix:rest" (see the file's header); NULL when the
// prefix names no device or the file cannot be opened.  Mode is the
// EFI_FILE_MODE of a file-system open.
PORT_FILE *ParseDevicePath(const CHAR8 *Path, UINT64 Mode);
EFI_STATUS OpenOnFileSystem(PORT_FILE *File, const CHAR8 *Path, UINT64 Mode);
EFI_STATUS OpenOnFirmwareVolume(PORT_FILE *File, const CHAR8 *Name, UINT8 SectionType);
// The device file's size; 0 for a refused handle.
UINT64 PortGetSize(PORT_FILE *File);
// Whence 0 from the start, 1 from the position, 2 at the end.
EFI_STATUS PortFileSeek(PORT_FILE *File, UINT64 Offset, UINT32 Whence);
// Reads *Length bytes at the position; EFI_END_OF_FILE (nothing read) when
// they would pass the end.
EFI_STATUS PortFileRead(PORT_FILE *File, VOID *Buffer, UINTN *Length);
EFI_STATUS PortClose(PORT_FILE *File);

// ---- Streams ----------------------------------------------------------------------

enum PORT_STREAM_KIND { PORT_STREAM_MEMORY = 0, PORT_STREAM_DEVICE = 1 };

// An open file of the port, reference counted (PortStreamClose drops one
// reference; the last closes it).
struct PORT_STREAM {
  const UINT8 *Data;  // memory streams
  UINT32 Position;
  UINT64 Mode;        // the caller's open mode (wider than 16 bits: CREATE is bit 63)
  UINT32 Size;
  UINT32 Kind;        // PORT_STREAM_KIND
  PORT_FILE *File;    // device streams
  UINT32 RefCount;
  VOID *OwnedData;    // freed with the stream (RtlFree), or NULL
};

#define PORT_MODE_READ 1

// Opens a "file://" path on the file systems or a plain name of the stored
// files; NULL when nothing opens.  Paths are bounded at 255 characters.
PORT_STREAM *PortOpen(const CHAR8 *Path, UINT64 Mode);
// A memory stream over Size bytes of Data; with Owned the stream frees Data
// (RtlFree) when it closes, else Data must outlive the stream.
PORT_STREAM *PortOpenMemory(const VOID *Data, UINT32 Size, BOOLEAN Owned);
VOID PortStreamAddRef(PORT_STREAM *Stream);
// Reads up to Count bytes at the position: the bytes that remain when the
// read would pass the end, 0 at the end or on a device error.
UINTN PortRead(PORT_STREAM *Stream, VOID *Buffer, UINTN Count);
EFI_STATUS PortSeek(PORT_STREAM *Stream, UINT64 Offset, UINT32 Whence);
UINT32 PortStreamSize(PORT_STREAM *Stream);
VOID PortStreamClose(PORT_STREAM *Stream);

#define PORT_MAX_PATH 255
