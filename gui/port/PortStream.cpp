// The stream layer of the file-access port: PortOpen with its "file://"
// lookup, memory streams over stored bytes, read, seek and close.
#include "engine/rtl/Rtl.h"
#include "gui/port/FilePort.h"
#include "protocol/LoadedImage.h"

namespace {

CHAR8 LowerAscii(CHAR8 C) { return (C >= 'A' && C <= 'Z') ? (CHAR8)(C - 'A' + 'a') : C; }

// The length of Text, or PORT_MAX_PATH + 1 when it is longer than the bound.
UINTN BoundedLength(const CHAR8 *Text) {
  UINTN Length = 0;
  while (Length <= PORT_MAX_PATH && Text[Length] != 0) {
    Length++;
  }
  return Length;
}

BOOLEAN HasFilePrefix(const CHAR8 *Path) {
  const CHAR8 *Word = "file";
  for (UINTN Index = 0; Index < 4; Index++) {
    if (LowerAscii(Path[Index]) != Word[Index]) {
      return FALSE;
    }
  }
  return Path[4] == ':' && Path[5] == '/' && Path[6] == '/';
}

// R has the form fs<digits>:\ and at least one more character ("fs" in any
// case); *NameStart is set to the character after the backslash.
BOOLEAN IsVolumePath(const CHAR8 *Rest, UINTN *NameStart) {
  if (LowerAscii(Rest[0]) != 'f' || LowerAscii(Rest[1]) != 's') {
    return FALSE;
  }
  UINTN Index = 2;
  while (Rest[Index] >= '0' && Rest[Index] <= '9') {
    Index++;
  }
  if (Index == 2 || Rest[Index] != ':' || Rest[Index + 1] != '\\' || Rest[Index + 2] == 0) {
    return FALSE;
  }
  *NameStart = Index + 2;
  return TRUE;
}

// Path = "fs" Number ":\" Name into Buffer (PORT_MAX_PATH + 24 bytes).
VOID BuildVolumePath(CHAR8 *Buffer, UINTN Number, const CHAR8 *Name) {
  CHAR8 Digits[24];
  UINTN Count = 0;
  do {
    Digits[Count++] = (CHAR8)('0' + Number % 10);
    Number /= 10;
  } while (Number != 0);
  UINTN Out = 0;
  Buffer[Out++] = 'f';
  Buffer[Out++] = 's';
  while (Count != 0) {
    Buffer[Out++] = Digits[--Count];
  }
  Buffer[Out++] = ':';
  Buffer[Out++] = '\\';
  for (UINTN Index = 0; Name[Index] != 0 && Out < PORT_MAX_PATH + 23; Index++) {
    Buffer[Out++] = Name[Index];
  }
  Buffer[Out] = 0;
}

// The position of the driver's own device in the file-system list, or
// gPortDevices.FileSystemCount when it is not a file system.
UINTN OwnFileSystem() {
  EFI_LOADED_IMAGE_PROTOCOL *Loaded = NULL;
  if (gBS == NULL || EFI_ERROR(gBS->HandleProtocol(gImageHandle, &gEfiLoadedImageProtocolGuid, (VOID **)&Loaded)) ||
      Loaded == NULL) {
    return gPortDevices.FileSystemCount;
  }
  for (UINTN Index = 0; Index < gPortDevices.FileSystemCount; Index++) {
    if (gPortDevices.FileSystems[Index] == Loaded->DeviceHandle) {
      return Index;
    }
  }
  return gPortDevices.FileSystemCount;
}

PORT_STREAM *NewStream(UINT32 Kind, UINT64 Mode) {
  PORT_STREAM *Stream = (PORT_STREAM *)RtlZeroAlloc(sizeof(PORT_STREAM));
  if (Stream != NULL) {
    Stream->Kind = Kind;
    Stream->Mode = Mode;
    Stream->RefCount = 1;
  }
  return Stream;
}

// A device stream over an opened device file; the file is closed when it
// is larger than a stream can address or memory runs out.
PORT_STREAM *WrapDeviceFile(PORT_FILE *File, UINT64 Mode) {
  UINT64 Size = PortGetSize(File);
  PORT_STREAM *Stream = Size <= 0xFFFFFFFFULL ? NewStream(PORT_STREAM_DEVICE, Mode) : NULL;
  if (Stream == NULL) {
    PortClose(File);
    return NULL;
  }
  Stream->File = File;
  Stream->Size = (UINT32)Size;
  return Stream;
}

/**
  The "file://" lookup of rest R: fs<A>:\R on the driver's own file system
  A; then R itself when it names a volume; then the last form tried on every
  other file system in list order.  When the driver's device is no file
  system, every file system is tried in order.  Volume numbers are written
  in full, so more than ten file systems are addressed correctly.
**/
PORT_STREAM *OpenOnFileSystems(const CHAR8 *Rest, UINT64 Mode) {
  RefreshDeviceLists();
  UINTN Count = gPortDevices.FileSystemCount;
  UINTN Own = OwnFileSystem();
  CHAR8 Path[PORT_MAX_PATH + 24];
  PORT_FILE *File = NULL;
  if (Own < Count) {
    BuildVolumePath(Path, Own, Rest);
    File = ParseDevicePath(Path, Mode);
  }
  UINTN NameStart = 0;
  BOOLEAN Unchanged = IsVolumePath(Rest, &NameStart);
  if (File == NULL && Unchanged) {
    File = ParseDevicePath(Rest, Mode);
  }
  const CHAR8 *Name = Unchanged ? Rest + NameStart : Rest;
  for (UINTN Index = 0; File == NULL && Index < Count; Index++) {
    if (Index == Own) {
      continue;
    }
    BuildVolumePath(Path, Index, Name);
    File = ParseDevicePath(Path, Mode);
  }
  return File != NULL ? WrapDeviceFile(File, Mode) : NULL;
}

}  // namespace

/**
  Opens Path for reading: a "file://" path ("file" in any case) on the file
  systems, any other path only when it equals the first stored file's name
  exactly.  NULL when nothing opens, for a NULL path and for a path longer
  than 255 characters.
**/
PORT_STREAM *PortOpen(const CHAR8 *Path, UINT64 Mode) {
  if (Path == NULL || BoundedLength(Path) > PORT_MAX_PATH) {
    return NULL;
  }
  if (HasFilePrefix(Path)) {
    return OpenOnFileSystems(Path + 7, Mode);
  }
  const EMBEDDED_FILE *Stored = &EmbeddedFileTable[0];
  if (Stored->Name == NULL || AsciiStrCmp(Path, Stored->Name) != 0) {
    return NULL;
  }
  PORT_STREAM *Stream = NewStream(PORT_STREAM_MEMORY, Mode);
  if (Stream != NULL) {
    Stream->Data = Stored->Data;
    Stream->Size = Stored->Size;
  }
  return Stream;
}

PORT_STREAM *PortOpenMemory(const VOID *Data, UINT32 Size, BOOLEAN Owned) {
  if (Data == NULL) {
    return NULL;
  }
  PORT_STREAM *Stream = NewStream(PORT_STREAM_MEMORY, PORT_MODE_READ);
  if (Stream != NULL) {
    Stream->Data = (const UINT8 *)Data;
    Stream->Size = Size;
    Stream->OwnedData = Owned ? (VOID *)Data : NULL;
  }
  return Stream;
}

VOID PortStreamAddRef(PORT_STREAM *Stream) {
  if (Stream != NULL) {
    Stream->RefCount++;
  }
}

/**
  Reads up to Count bytes at the stream's position and advances it.  A read
  that would pass the end returns the bytes that remain (a reader in fixed
  chunks then sees the whole file); 0 at the end and on a device error.
**/
UINTN PortRead(PORT_STREAM *Stream, VOID *Buffer, UINTN Count) {
  if (Stream == NULL || Buffer == NULL || Stream->Position >= Stream->Size) {
    return 0;
  }
  UINTN Remaining = Stream->Size - Stream->Position;
  if (Count > Remaining) {
    Count = Remaining;
  }
  if (Stream->Kind == PORT_STREAM_MEMORY) {
    CopyMem(Buffer, Stream->Data + Stream->Position, Count);
  } else {
    UINTN Length = Count;
    if (EFI_ERROR(PortFileSeek(Stream->File, Stream->Position, 0)) ||
        EFI_ERROR(PortFileRead(Stream->File, Buffer, &Length))) {
      return 0;
    }
  }
  Stream->Position += (UINT32)Count;
  return Count;
}

/**
  Memory stream: an offset above the size is EFI_INVALID_PARAMETER; whence 0
  sets the position to the offset, 1 adds it (reads past the end then return
  0), 2 sets it to the size.  Device stream: the device's seek.  Any other
  whence: EFI_INVALID_PARAMETER.
**/
EFI_STATUS PortSeek(PORT_STREAM *Stream, UINT64 Offset, UINT32 Whence) {
  if (Stream == NULL || Whence > 2) {
    return EFI_INVALID_PARAMETER;
  }
  if (Stream->Kind == PORT_STREAM_DEVICE) {
    EFI_STATUS Status = PortFileSeek(Stream->File, Offset, Whence);
    if (!EFI_ERROR(Status)) {
      Stream->Position = (UINT32)Stream->File->Position;
    }
    return Status;
  }
  if (Offset > Stream->Size) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 Position = Whence == 0 ? Offset : (Whence == 1 ? Stream->Position + Offset : Stream->Size);
  if (Position > 0xFFFFFFFFULL) {
    return EFI_INVALID_PARAMETER;
  }
  Stream->Position = (UINT32)Position;
  return EFI_SUCCESS;
}

UINT32 PortStreamSize(PORT_STREAM *Stream) { return Stream != NULL ? Stream->Size : 0; }

VOID PortStreamClose(PORT_STREAM *Stream) {
  if (Stream == NULL || Stream->RefCount == 0 || --Stream->RefCount != 0) {
    return;
  }
  if (Stream->Kind == PORT_STREAM_DEVICE) {
    PortClose(Stream->File);
  }
  RtlFree(Stream->OwnedData);
  RtlFree(Stream);
}
