// The device port under the file-access port: the device lists, the device
// path parser and the five kinds of device file behind guarded handles.
#include "engine/rtl/Rtl.h"
#include "gui/port/FilePort.h"
#include "hw/HardwareAccess.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolumeBlock.h"
#include "uefi/DevicePath.h"

PORT_DEVICE_LISTS gPortDevices;

namespace {

constexpr UINT32 kHeadSignature = SIGNATURE_32('P', 'f', 'H', 'd');
constexpr UINT32 kTailSignature = SIGNATURE_32('P', 'f', 'T', 'l');
constexpr UINT8 kUserInterfaceSection = 0x15;
constexpr UINT8 kRelativeOffsetRangeSubtype = 0x08;

// A device file with its guards: the handle is the address of File.
struct GUARDED_PORT_FILE {
  UINT32 Head;
  UINT32 Reserved;
  PORT_FILE File;
  UINT32 Tail;
};

// The block of a handle whose guards are intact; NULL for anything else.
GUARDED_PORT_FILE *BlockOf(PORT_FILE *File) {
  if (File == NULL) {
    return NULL;
  }
  GUARDED_PORT_FILE *Block = (GUARDED_PORT_FILE *)((UINT8 *)File - offsetof(GUARDED_PORT_FILE, File));
  return (Block->Head == kHeadSignature && Block->Tail == kTailSignature) ? Block : NULL;
}

CHAR8 LowerAscii(CHAR8 C) { return (C >= 'A' && C <= 'Z') ? (CHAR8)(C - 'A' + 'a') : C; }
CHAR16 LowerWide(CHAR16 C) { return (C >= u'A' && C <= u'Z') ? (CHAR16)(C - u'A' + u'a') : C; }
BOOLEAN IsDigit(CHAR8 C) { return C >= '0' && C <= '9'; }

INTN HexValue(CHAR8 C) {
  if (C >= '0' && C <= '9') return C - '0';
  C = LowerAscii(C);
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// A hexadecimal number up to End (or the end of the text); FALSE for an
// empty number, a non-hex character or more than 64 bits.
BOOLEAN ParseHex(const CHAR8 *Text, const CHAR8 *End, UINT64 *Value) {
  UINT64 Result = 0;
  UINTN Digits = 0;
  for (; *Text != 0 && Text != End; Text++, Digits++) {
    INTN Digit = HexValue(*Text);
    if (Digit < 0 || Digits >= 16) {
      return FALSE;
    }
    Result = (Result << 4) | (UINT64)Digit;
  }
  *Value = Result;
  return Digits != 0;
}

const CHAR8 *FindChar(const CHAR8 *Text, CHAR8 C) {
  for (; *Text != 0; Text++) {
    if (*Text == C) return Text;
  }
  return NULL;
}

CHAR8 *CopyAscii(const CHAR8 *Text, UINTN Length) {
  CHAR8 *Copy = (CHAR8 *)RtlMalloc(Length + 1);
  if (Copy != NULL) {
    CopyMem(Copy, Text, Length);
    Copy[Length] = 0;
  }
  return Copy;
}

VOID FreeHandles(EFI_HANDLE **Handles, UINTN *Count) {
  DxeFreePool(*Handles);
  *Handles = NULL;
  *Count = 0;
}

VOID LocateAll(const EFI_GUID *Protocol, EFI_HANDLE **Handles, UINTN *Count) {
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, Protocol, NULL, Count, Handles))) {
    *Handles = NULL;
    *Count = 0;
  }
}

// GetInfo with the size query: the record (pool memory, the caller frees
// it) or NULL.
VOID *GetFileInfo(EFI_FILE_PROTOCOL *File, const EFI_GUID *Type) {
  UINTN Size = 0;
  EFI_STATUS Status = File->GetInfo(File, Type, &Size, NULL);
  if (Status != EFI_BUFFER_TOO_SMALL || Size == 0) {
    return NULL;
  }
  VOID *Info = DxeAllocateZeroPool(Size);
  if (Info != NULL && EFI_ERROR(File->GetInfo(File, Type, &Size, Info))) {
    DxeFreePool(Info);
    Info = NULL;
  }
  return Info;
}

EFI_FILE_SYSTEM_INFO *ReadFileSystemInfo(EFI_HANDLE Handle) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Fs = NULL;
  EFI_FILE_PROTOCOL *Root = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiSimpleFileSystemProtocolGuid, (VOID **)&Fs)) || Fs == NULL ||
      EFI_ERROR(Fs->OpenVolume(Fs, &Root)) || Root == NULL) {
    return NULL;
  }
  EFI_FILE_SYSTEM_INFO *Info = (EFI_FILE_SYSTEM_INFO *)GetFileInfo(Root, &gEfiFileSystemInfoGuid);
  Root->Close(Root);
  return Info;
}

// The prefix equals the whole volume label, a '_' of the prefix standing
// for a blank of the label; case counts.
BOOLEAN LabelMatches(const CHAR8 *Prefix, UINTN Length, const EFI_FILE_SYSTEM_INFO *Info) {
  if (Info == NULL || Info->Size < SIZE_OF_EFI_FILE_SYSTEM_INFO + sizeof(CHAR16)) {
    return FALSE;
  }
  UINTN Room = (UINTN)(Info->Size - SIZE_OF_EFI_FILE_SYSTEM_INFO) / sizeof(CHAR16);
  const CHAR16 *Label = Info->VolumeLabel;
  UINTN Index = 0;
  for (; Index < Length; Index++) {
    if (Index >= Room || Label[Index] == 0) {
      return FALSE;
    }
    CHAR16 Want = Prefix[Index] == '_' ? u' ' : (CHAR16)(UINT8)Prefix[Index];
    if (Label[Index] != Want) {
      return FALSE;
    }
  }
  return Length != 0 && (Index >= Room || Label[Index] == 0);
}

// A fixed device prefix: "fs" or "fv" and digits only, or a word beginning
// with 'a', 'b' or 'l' whose digits (if any) end it.  *Kind gets the first
// letter ('s' for fs, 'v' for fv); *Number the digits (0 without).
BOOLEAN FixedPrefix(const CHAR8 *Prefix, UINTN Length, CHAR8 *Kind, UINTN *Number) {
  if (Length == 0) {
    return FALSE;
  }
  CHAR8 First = LowerAscii(Prefix[0]);
  UINTN LettersEnd;
  if (Length >= 2 && First == 'f' && (LowerAscii(Prefix[1]) == 's' || LowerAscii(Prefix[1]) == 'v')) {
    *Kind = LowerAscii(Prefix[1]);
    LettersEnd = 2;
  } else if (First == 'a' || First == 'b' || First == 'l') {
    *Kind = First;
    LettersEnd = 1;
    while (LettersEnd < Length && !IsDigit(Prefix[LettersEnd])) {
      CHAR8 C = LowerAscii(Prefix[LettersEnd]);
      if (C < 'a' || C > 'z') return FALSE;
      LettersEnd++;
    }
  } else {
    return FALSE;
  }
  UINT64 Value = 0;
  for (UINTN Index = LettersEnd; Index < Length; Index++) {
    if (!IsDigit(Prefix[Index]) || Value > 100000) {
      return FALSE;
    }
    Value = Value * 10 + (UINT64)(Prefix[Index] - '0');
  }
  if ((*Kind == 's' || *Kind == 'v' || *Kind == 'b' || *Kind == 'l') && LettersEnd == Length) {
    return FALSE;  // these need a device number
  }
  *Number = (UINTN)Value;
  return TRUE;
}

// A device-path node of a UCS-2 copy of Path ('/' becomes '\'; "\" for an
// empty path), appended to the device's path.
EFI_DEVICE_PATH_PROTOCOL *AppendFileNode(EFI_HANDLE Device, const CHAR8 *Path) {
  UINTN Length = AsciiStrLen(Path);
  UINTN NodeSize = sizeof(EFI_DEVICE_PATH_PROTOCOL) + (Length + (Length == 0 ? 2 : 1)) * sizeof(CHAR16);
  if (NodeSize > 0xFFFF) {
    return NULL;
  }
  UINT8 *Node = (UINT8 *)RtlZeroAlloc(NodeSize);
  if (Node == NULL) {
    return NULL;
  }
  EFI_DEVICE_PATH_PROTOCOL *Header = (EFI_DEVICE_PATH_PROTOCOL *)Node;
  Header->Type = MEDIA_DEVICE_PATH;
  Header->SubType = MEDIA_FILEPATH_DP;
  Header->Length[0] = (UINT8)NodeSize;
  Header->Length[1] = (UINT8)(NodeSize >> 8);
  CHAR16 *Text = (CHAR16 *)(Node + sizeof(EFI_DEVICE_PATH_PROTOCOL));
  if (Length == 0) {
    Text[0] = u'\\';
  }
  for (UINTN Index = 0; Index < Length; Index++) {
    Text[Index] = Path[Index] == '/' ? u'\\' : (CHAR16)(UINT8)Path[Index];
  }
  EFI_DEVICE_PATH_PROTOCOL *DevicePath = NULL;
  gBS->HandleProtocol(Device, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath);
  EFI_DEVICE_PATH_PROTOCOL *Result = DxeAppendDevicePathNode(DevicePath, Header);
  RtlFree(Node);
  return Result;
}

EFI_DEVICE_PATH_PROTOCOL *AppendNode(EFI_HANDLE Device, const EFI_DEVICE_PATH_PROTOCOL *Node) {
  EFI_DEVICE_PATH_PROTOCOL *DevicePath = NULL;
  gBS->HandleProtocol(Device, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath);
  return DxeAppendDevicePathNode(DevicePath, Node);
}

// Text of a GUID in the canonical form without dashes, upper case: 32
// characters and a terminator.
VOID GuidHexText(const EFI_GUID *Guid, CHAR8 *Out) {
  static const CHAR8 kHex[] = "0123456789ABCDEF";
  UINTN Pos = 0;
  for (INT32 Shift = 28; Shift >= 0; Shift -= 4) Out[Pos++] = kHex[(Guid->Data1 >> Shift) & 0xF];
  for (INT32 Shift = 12; Shift >= 0; Shift -= 4) Out[Pos++] = kHex[(Guid->Data2 >> Shift) & 0xF];
  for (INT32 Shift = 12; Shift >= 0; Shift -= 4) Out[Pos++] = kHex[(Guid->Data3 >> Shift) & 0xF];
  for (UINTN Index = 0; Index < 8; Index++) {
    Out[Pos++] = kHex[Guid->Data4[Index] >> 4];
    Out[Pos++] = kHex[Guid->Data4[Index] & 0xF];
  }
  Out[Pos] = 0;
}

// The name, dashes left out, equals the GUID's text (any case).
BOOLEAN GuidNameMatches(const CHAR8 *Name, const EFI_GUID *Guid) {
  CHAR8 Text[33];
  GuidHexText(Guid, Text);
  UINTN Pos = 0;
  for (; *Name != 0; Name++) {
    if (*Name == '-') continue;
    if (Pos >= 32 || LowerAscii(*Name) != LowerAscii(Text[Pos])) return FALSE;
    Pos++;
  }
  return Pos == 32;
}

// The file's user-interface section equals the name (any case).
BOOLEAN UiNameMatches(EFI_FIRMWARE_VOLUME2_PROTOCOL *Volume, const EFI_GUID *File, const CHAR8 *Name) {
  VOID *Section = NULL;
  UINTN Size = 0;
  UINT32 Auth = 0;
  if (EFI_ERROR(Volume->ReadSection(Volume, File, kUserInterfaceSection, 0, &Section, &Size, &Auth)) ||
      Section == NULL) {
    return FALSE;
  }
  const CHAR16 *Text = (const CHAR16 *)Section;
  UINTN Chars = Size / sizeof(CHAR16);
  UINTN Index = 0;
  BOOLEAN Match = TRUE;
  for (; Name[Index] != 0; Index++) {
    if (Index >= Chars || LowerWide(Text[Index]) != LowerWide((CHAR16)(UINT8)Name[Index])) {
      Match = FALSE;
      break;
    }
  }
  if (Match && Index < Chars && Text[Index] != 0) {
    Match = FALSE;
  }
  DxeFreePool(Section);
  return Match;
}

// Memory ranges are read through the hardware seam, byte by byte; the
// caller has bounded the range.
VOID ReadPhysical(UINT64 Address, UINT8 *Buffer, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    Buffer[Index] = MmioRead8((UINTN)(Address + Index));
  }
}

// Frees what a device file holds (not the block).
VOID ReleaseFile(PORT_FILE *File) {
  if (File->File != NULL) {
    File->File->Close(File->File);
    File->File = NULL;
  }
  DxeFreePool(File->FileInfo);
  DxeFreePool(File->Data);
  DxeFreePool(File->DevicePath);
  RtlFree(File->PathText);
  File->FileInfo = NULL;
  File->Data = NULL;
  File->DevicePath = NULL;
  File->PathText = NULL;
}

// Start and length of a range from "start:length" (both hex); a missing or
// zero length runs to Limit (a total size; 0 stands for 2^64).
BOOLEAN ParseRange(const CHAR8 *Rest, UINT64 Limit, UINT64 *Start, UINT64 *Length) {
  const CHAR8 *Colon = FindChar(Rest, ':');
  if (!ParseHex(Rest, Colon, Start)) {
    return FALSE;
  }
  UINT64 Count = 0;
  if (Colon != NULL && Colon[1] != 0 && !ParseHex(Colon + 1, NULL, &Count)) {
    return FALSE;
  }
  if (Limit != 0 && *Start > Limit) {
    return FALSE;
  }
  UINT64 Room = Limit - *Start;  // 2^64 - start when Limit is 0
  if (Room == 0 && Limit == 0) {
    Room = ~0ULL;  // start 0: the whole space less one byte
  }
  if (Count == 0) {
    Count = Room;
  } else if (Count > Room) {
    return FALSE;
  }
  *Length = Count;
  return TRUE;
}

}  // namespace

VOID FreeDeviceLists(VOID) {
  FreeHandles(&gPortDevices.BlockDevices, &gPortDevices.BlockCount);
  FreeHandles(&gPortDevices.Volumes, &gPortDevices.VolumeCount);
  FreeHandles(&gPortDevices.LoadFileDevices, &gPortDevices.LoadFileCount);
  if (gPortDevices.FileSystemInfo != NULL) {
    for (UINTN Index = 0; Index < gPortDevices.FileSystemCount; Index++) {
      DxeFreePool(gPortDevices.FileSystemInfo[Index]);
    }
    RtlFree(gPortDevices.FileSystemInfo);
    gPortDevices.FileSystemInfo = NULL;
  }
  FreeHandles(&gPortDevices.FileSystems, &gPortDevices.FileSystemCount);
}

/**
  The handles with Block I/O, FV2, LoadFile and Simple File System, and the
  information record of every file system; the previous lists are freed.
**/
VOID RefreshDeviceLists(VOID) {
  FreeDeviceLists();
  if (gBS == NULL) {
    return;
  }
  LocateAll(&gEfiBlockIoProtocolGuid, &gPortDevices.BlockDevices, &gPortDevices.BlockCount);
  LocateAll(&gEfiFirmwareVolume2ProtocolGuid, &gPortDevices.Volumes, &gPortDevices.VolumeCount);
  LocateAll(&gEfiLoadFileProtocolGuid, &gPortDevices.LoadFileDevices, &gPortDevices.LoadFileCount);
  LocateAll(&gEfiSimpleFileSystemProtocolGuid, &gPortDevices.FileSystems, &gPortDevices.FileSystemCount);
  if (gPortDevices.FileSystemCount != 0) {
    gPortDevices.FileSystemInfo =
        (EFI_FILE_SYSTEM_INFO **)RtlZeroAlloc(gPortDevices.FileSystemCount * sizeof(EFI_FILE_SYSTEM_INFO *));
    for (UINTN Index = 0; gPortDevices.FileSystemInfo != NULL && Index < gPortDevices.FileSystemCount; Index++) {
      gPortDevices.FileSystemInfo[Index] = ReadFileSystemInfo(gPortDevices.FileSystems[Index]);
    }
  }
}

/**
  Opens Path on a file system: the device path gets a file node; the device
  size comes from Block I/O when the device has it; the file is opened with
  Mode and its size taken from its information record.
**/
EFI_STATUS OpenOnFileSystem(PORT_FILE *File, const CHAR8 *Path, UINT64 Mode) {
  File->DevicePath = AppendFileNode(File->Device, Path);
  if (File->DevicePath == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_BLOCK_IO_PROTOCOL *BlockIo = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiBlockIoProtocolGuid, (VOID **)&BlockIo)) &&
      BlockIo != NULL && BlockIo->Media != NULL) {
    File->Size = (UINT64)BlockIo->Media->BlockSize * (BlockIo->Media->LastBlock + 1);
  }
  if (File->Kind != PORT_FILE_FILE_SYSTEM) {
    return EFI_SUCCESS;
  }
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Fs = NULL;
  EFI_FILE_PROTOCOL *Root = NULL;
  EFI_STATUS Status = gBS->HandleProtocol(File->Device, &gEfiSimpleFileSystemProtocolGuid, (VOID **)&Fs);
  if (EFI_ERROR(Status) || Fs == NULL) {
    return EFI_NOT_FOUND;
  }
  Status = Fs->OpenVolume(Fs, &Root);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // The name is the text of the path's last node.
  EFI_DEVICE_PATH_PROTOCOL *Node = File->DevicePath;
  EFI_DEVICE_PATH_PROTOCOL *Last = NULL;
  while (Node->Type != END_DEVICE_PATH_TYPE) {
    Last = Node;
    Node = (EFI_DEVICE_PATH_PROTOCOL *)((UINT8 *)Node + (Node->Length[0] | (Node->Length[1] << 8)));
  }
  const CHAR16 *Name = (const CHAR16 *)((UINT8 *)Last + sizeof(EFI_DEVICE_PATH_PROTOCOL));
  Status = Root->Open(Root, &File->File, Name, Mode, 0);
  Root->Close(Root);
  if (EFI_ERROR(Status)) {
    File->File = NULL;
    return Status;
  }
  File->FileInfo = (EFI_FILE_INFO *)GetFileInfo(File->File, &gEfiFileInfoGuid);
  if (File->FileInfo == NULL) {
    return EFI_DEVICE_ERROR;
  }
  File->Size = File->FileInfo->FileSize;
  return EFI_SUCCESS;
}

/**
  Finds Name on the volume: empty, the whole volume (read from its mapped
  base); else the file whose GUID text (dashes left out, any case) or
  user-interface section equals the name.  With a section type that section
  is read now; else the file is read at the first read.
**/
EFI_STATUS OpenOnFirmwareVolume(PORT_FILE *File, const CHAR8 *Name, UINT8 SectionType) {
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Volume = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiFirmwareVolume2ProtocolGuid, (VOID **)&Volume)) ||
      Volume == NULL) {
    return EFI_NOT_FOUND;
  }
  File->Volume = Volume;
  EFI_FIRMWARE_VOLUME_BLOCK_PROTOCOL *Blocks = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiFirmwareVolumeBlockProtocolGuid, (VOID **)&Blocks)) &&
      Blocks != NULL) {
    EFI_LBA Lba = 0;
    UINTN BlockSize = 0;
    UINTN BlockCount = 0;
    while (!EFI_ERROR(Blocks->GetBlockSize(Blocks, Lba, &BlockSize, &BlockCount)) && BlockCount != 0) {
      File->VolumeSize += (UINT64)BlockSize * BlockCount;
      Lba += BlockCount;
    }
    Blocks->GetPhysicalAddress(Blocks, &File->VolumeBase);
  }
  if (Name[0] == 0) {
    if (Blocks == NULL || File->VolumeBase == 0) {
      return EFI_NOT_FOUND;
    }
    File->WholeVolume = TRUE;
    File->Size = File->VolumeSize;
    EFI_DEVICE_PATH_PROTOCOL *DevicePath = NULL;
    gBS->HandleProtocol(File->Device, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath);
    File->DevicePath = DxeDuplicateDevicePath(DevicePath);
    return File->DevicePath != NULL ? EFI_SUCCESS : EFI_NOT_FOUND;
  }

  VOID *Key = RtlZeroAlloc(Volume->KeySize != 0 ? Volume->KeySize : 8);
  if (Key == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = EFI_NOT_FOUND;
  for (;;) {
    EFI_FV_FILETYPE Type = 0;
    EFI_GUID Guid;
    EFI_FV_FILE_ATTRIBUTES Attributes = 0;
    UINTN Size = 0;
    if (EFI_ERROR(Volume->GetNextFile(Volume, Key, &Type, &Guid, &Attributes, &Size))) {
      break;
    }
    if (!GuidNameMatches(Name, &Guid) && !UiNameMatches(Volume, &Guid, Name)) {
      continue;
    }
    File->FileName = Guid;
    File->SectionType = SectionType;
    Status = EFI_SUCCESS;
    if (SectionType != 0) {
      VOID *Data = NULL;
      UINTN DataSize = 0;
      UINT32 Auth = 0;
      Status = Volume->ReadSection(Volume, &Guid, SectionType, 0, &Data, &DataSize, &Auth);
      if (!EFI_ERROR(Status)) {
        File->Data = (UINT8 *)Data;
        File->Size = DataSize;
      }
    } else {
      File->Size = Size;
    }
    break;
  }
  RtlFree(Key);
  if (!EFI_ERROR(Status)) {
    MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Node = {};
    Node.Header.Type = MEDIA_DEVICE_PATH;
    Node.Header.SubType = MEDIA_PIWG_FW_FILE_DP;
    Node.Header.Length[0] = (UINT8)sizeof(Node);
    Node.FvFileName = File->FileName;
    File->DevicePath = AppendNode(File->Device, &Node.Header);
    if (File->DevicePath == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    }
  }
  return Status;
}

/**
  Opens "prefix:rest".  The fixed device prefixes come first: fs<N> (file
  system N), fv<N> (firmware volume N), a word beginning with 'a' (memory
  range "start:length"), b...<N> (block device N, "start:length") and
  l...<N> (load-file device N); N is the number that ends the prefix.  Only
  then is the prefix taken as a volume label, matched whole and with case
  ('_' for a blank), so that no removable volume's label can capture the
  fixed prefixes.  Ranges are hexadecimal; a missing or zero length runs to
  the end.  NULL when nothing opens.
**/
PORT_FILE *ParseDevicePath(const CHAR8 *Path, UINT64 Mode) {
  RefreshDeviceLists();
  if (Path == NULL || Path[0] == 0) {
    return NULL;
  }
  const CHAR8 *Colon = FindChar(Path, ':');
  if (Colon == NULL) {
    return NULL;
  }
  UINTN PrefixLength = (UINTN)(Colon - Path);
  const CHAR8 *Rest = Colon + 1;

  GUARDED_PORT_FILE *Block = (GUARDED_PORT_FILE *)RtlZeroAlloc(sizeof(GUARDED_PORT_FILE));
  if (Block == NULL) {
    return NULL;
  }
  PORT_FILE *File = &Block->File;
  EFI_STATUS Status = EFI_NOT_FOUND;
  CHAR8 Kind = 0;
  UINTN Number = 0;
  if (FixedPrefix(Path, PrefixLength, &Kind, &Number)) {
    switch (Kind) {
      case 's':
        if (Number < gPortDevices.FileSystemCount) {
          File->Kind = PORT_FILE_FILE_SYSTEM;
          File->Device = gPortDevices.FileSystems[Number];
          Status = OpenOnFileSystem(File, Rest, Mode);
        }
        break;
      case 'v':
        if (Number < gPortDevices.VolumeCount) {
          File->Kind = PORT_FILE_FIRMWARE_VOLUME;
          File->Device = gPortDevices.Volumes[Number];
          while (*Rest == '/' || *Rest == '\\') Rest++;
          const CHAR8 *Type = FindChar(Rest, ':');
          UINT64 SectionType = 0;
          CHAR8 *Name = CopyAscii(Rest, Type != NULL ? (UINTN)(Type - Rest) : AsciiStrLen(Rest));
          if (Name == NULL) {
            Status = EFI_OUT_OF_RESOURCES;
          } else if (Type != NULL && (!ParseHex(Type + 1, NULL, &SectionType) || SectionType > 0xFF)) {
            Status = EFI_INVALID_PARAMETER;
          } else {
            Status = OpenOnFirmwareVolume(File, Name, (UINT8)SectionType);
          }
          RtlFree(Name);
        }
        break;
      case 'a':
        File->Kind = PORT_FILE_MEMORY;
        if (ParseRange(Rest, 0, &File->Start, &File->Length)) {
          File->Size = File->Length;
          Status = EFI_SUCCESS;
        }
        break;
      case 'b':
        if (Number < gPortDevices.BlockCount) {
          File->Kind = PORT_FILE_BLOCK;
          File->Device = gPortDevices.BlockDevices[Number];
          Status = OpenOnFileSystem(File, "", Mode);
          if (!EFI_ERROR(Status) &&
              (EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiBlockIoProtocolGuid, (VOID **)&File->BlockIo)) ||
               EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiDiskIoProtocolGuid, (VOID **)&File->DiskIo)) ||
               File->Size == 0 || !ParseRange(Rest, File->Size, &File->Start, &File->Length))) {
            Status = EFI_NOT_FOUND;
          }
          if (!EFI_ERROR(Status)) {
            File->Size = File->Length;
            // A relative-offset-range node: header, reserved, first and last byte.
            UINT8 Range[24] = {MEDIA_DEVICE_PATH, kRelativeOffsetRangeSubtype, 24, 0};
            UINT64 Last = File->Start + File->Length - 1;
            CopyMem(Range + 8, &File->Start, 8);
            CopyMem(Range + 16, &Last, 8);
            DxeFreePool(File->DevicePath);
            File->DevicePath = AppendNode(File->Device, (EFI_DEVICE_PATH_PROTOCOL *)Range);
            Status = File->DevicePath != NULL ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
          }
        }
        break;
      case 'l':
        if (Number < gPortDevices.LoadFileCount) {
          File->Kind = PORT_FILE_LOAD_FILE;
          File->Device = gPortDevices.LoadFileDevices[Number];
          EFI_DEVICE_PATH_PROTOCOL *DevicePath = NULL;
          if (!EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiLoadFileProtocolGuid, (VOID **)&File->LoadFile)) &&
              !EFI_ERROR(gBS->HandleProtocol(File->Device, &gEfiDevicePathProtocolGuid, (VOID **)&DevicePath)) &&
              DevicePath != NULL) {
            File->DevicePath = DxeDuplicateDevicePath(DevicePath);
            Status = File->DevicePath != NULL ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
          }
        }
        break;
    }
  } else {
    for (UINTN Index = 0; Index < gPortDevices.FileSystemCount; Index++) {
      if (gPortDevices.FileSystemInfo != NULL && LabelMatches(Path, PrefixLength, gPortDevices.FileSystemInfo[Index])) {
        File->Kind = PORT_FILE_FILE_SYSTEM;
        File->Device = gPortDevices.FileSystems[Index];
        Status = OpenOnFileSystem(File, Rest, Mode);
        break;
      }
    }
  }
  if (!EFI_ERROR(Status)) {
    File->PathText = CopyAscii(Rest, AsciiStrLen(Rest));
    if (File->PathText == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    }
  }
  if (EFI_ERROR(Status)) {
    ReleaseFile(File);
    RtlFree(Block);
    return NULL;
  }
  Block->Head = kHeadSignature;
  Block->Tail = kTailSignature;
  return File;
}

UINT64 PortGetSize(PORT_FILE *File) {
  if (BlockOf(File) == NULL) {
    return 0;
  }
  if (File->Kind == PORT_FILE_LOAD_FILE) {
    UINTN Size = 0;
    if (File->LoadFile->LoadFile(File->LoadFile, File->DevicePath, FALSE, &Size, NULL) == EFI_BUFFER_TOO_SMALL) {
      File->Size = Size;
    }
  }
  return File->Size;
}

/**
  Whence 0: the offset; 1: position + offset; 2: the size (a non-zero offset
  is EFI_UNSUPPORTED).  A load-file device cannot seek (EFI_UNSUPPORTED); a
  result beyond the size, an overflow or another whence is EFI_NOT_FOUND.
**/
EFI_STATUS PortFileSeek(PORT_FILE *File, UINT64 Offset, UINT32 Whence) {
  if (BlockOf(File) == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (File->Kind == PORT_FILE_LOAD_FILE) {
    return EFI_UNSUPPORTED;
  }
  UINT64 Position;
  switch (Whence) {
    case 0:
      Position = Offset;
      break;
    case 1:
      if (Offset > ~0ULL - File->Position) return EFI_NOT_FOUND;
      Position = File->Position + Offset;
      break;
    case 2:
      if (Offset != 0) return EFI_UNSUPPORTED;
      Position = File->Size;
      break;
    default:
      return EFI_NOT_FOUND;
  }
  if (Position > File->Size) {
    return EFI_NOT_FOUND;
  }
  if (File->Kind == PORT_FILE_FILE_SYSTEM) {
    EFI_STATUS Status = File->File->SetPosition(File->File, Position);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  File->Position = Position;
  return EFI_SUCCESS;
}

/**
  Reads *Length bytes at the position and advances it; EFI_END_OF_FILE
  (nothing read) when they would pass the end.  Firmware-volume files and
  load-file devices are read into memory once and served from there.
**/
EFI_STATUS PortFileRead(PORT_FILE *File, VOID *Buffer, UINTN *Length) {
  if (BlockOf(File) == NULL || Length == NULL || (Buffer == NULL && *Length != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Count = *Length;
  if (File->Kind == PORT_FILE_LOAD_FILE) {
    PortGetSize(File);
  }
  if (Count > File->Size || File->Position > File->Size - Count) {
    return EFI_END_OF_FILE;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  switch (File->Kind) {
    case PORT_FILE_MEMORY:
      if (File->Position > ~0ULL - File->Start) return EFI_END_OF_FILE;
      ReadPhysical(File->Start + File->Position, (UINT8 *)Buffer, Count);
      break;
    case PORT_FILE_FIRMWARE_VOLUME:
      if (File->WholeVolume) {
        CopyMem(Buffer, (const UINT8 *)(UINTN)File->VolumeBase + File->Position, Count);
        break;
      }
      if (File->Data == NULL) {
        VOID *Data = NULL;
        UINTN Size = 0;
        EFI_FV_FILETYPE Type = 0;
        EFI_FV_FILE_ATTRIBUTES Attributes = 0;
        UINT32 Auth = 0;
        Status = File->Volume->ReadFile(File->Volume, &File->FileName, &Data, &Size, &Type, &Attributes, &Auth);
        if (EFI_ERROR(Status)) return Status;
        File->Data = (UINT8 *)Data;
        if (Size < File->Size) File->Size = Size;
        if (File->Position > File->Size - Count || Count > File->Size) return EFI_END_OF_FILE;
      }
      CopyMem(Buffer, File->Data + File->Position, Count);
      break;
    case PORT_FILE_FILE_SYSTEM: {
      UINTN Read = Count;
      Status = File->File->Read(File->File, &Read, Buffer);
      if (EFI_ERROR(Status)) return Status;
      if (Read != Count) return EFI_DEVICE_ERROR;
      break;
    }
    case PORT_FILE_BLOCK:
      Status = File->DiskIo->ReadDisk(File->DiskIo, File->BlockIo->Media->MediaId, File->Start + File->Position,
                                      Count, Buffer);
      if (EFI_ERROR(Status)) return Status;
      break;
    case PORT_FILE_LOAD_FILE:
      if (File->Data == NULL) {
        UINTN Size = (UINTN)File->Size;
        UINT8 *Data = (UINT8 *)DxeAllocatePool(Size != 0 ? Size : 1);
        if (Data == NULL) return EFI_OUT_OF_RESOURCES;
        Status = File->LoadFile->LoadFile(File->LoadFile, File->DevicePath, FALSE, &Size, Data);
        if (EFI_ERROR(Status) || Size < File->Size) {
          DxeFreePool(Data);
          return EFI_ERROR(Status) ? Status : EFI_DEVICE_ERROR;
        }
        File->Data = Data;
      }
      CopyMem(Buffer, File->Data + File->Position, Count);
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  File->Position += Count;
  return EFI_SUCCESS;
}

EFI_STATUS PortClose(PORT_FILE *File) {
  GUARDED_PORT_FILE *Block = BlockOf(File);
  if (Block == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReleaseFile(File);
  Block->Head = 0;
  Block->Tail = 0;
  RtlFree(Block);
  return EFI_SUCCESS;
}
