// DownloadFileProtocol: the archive fetched over the HTTP session, its first
// ZIP entry unzipped and checked, and the result copied to USB drives.
#include "engine/rtl/Puff.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "protocol/SimpleFileSystem.h"
#include "tools/files/FileHelpers.h"
#include "update/net/NetClients.h"

CHAR16 gStg2BackupFileNames1[1][128] = {u"\\Download.zip"};

namespace {

const CHAR16 kDefaultFileName[] = u"\\Download.zip";

UINT16 Read16(const UINT8 *At) { return (UINT16)(At[0] | At[1] << 8); }
UINT32 Read32(const UINT8 *At) { return (UINT32)At[0] | (UINT32)At[1] << 8 | (UINT32)At[2] << 16 | (UINT32)At[3] << 24; }

BOOLEAN SafeNameChar(CHAR8 Char) {
  return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') || (Char >= '0' && Char <= '9') ||
         Char == '.' || Char == '_' || Char == '-';
}

// The name the file gets on the drives: "\" and the entry name's last path
// part, when that is 1 to 126 characters of letters, digits, '.', '_' and
// '-' and not "." or ".."; the default name otherwise.  The archive comes
// from whoever answered the request: its name must not choose a folder.
VOID FileNameOfEntry(const UINT8 *Name, UINTN Length, CHAR16 *Out) {
  UINTN Start = 0;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (Name[Index] == '/' || Name[Index] == '\\') {
      Start = Index + 1;
    }
  }
  UINTN Count = Length - Start;
  BOOLEAN Ok = Count != 0 && Count <= 126;
  BOOLEAN OnlyDots = TRUE;
  for (UINTN Index = Start; Ok && Index < Length; Index++) {
    Ok = SafeNameChar((CHAR8)Name[Index]);
    OnlyDots = OnlyDots && Name[Index] == '.';
  }
  if (!Ok || OnlyDots) {
    CopyMem(Out, kDefaultFileName, sizeof kDefaultFileName);
    return;
  }
  Out[0] = u'\\';
  for (UINTN Index = 0; Index < Count; Index++) {
    Out[1 + Index] = Name[Start + Index];
  }
  Out[1 + Count] = 0;
}

// ACPI (type 2, subtype 1), PCI (1, 1) and USB (3, 5) as the first three
// nodes: a USB device on a root-bridge controller.
BOOLEAN IsUsbOnRootBridge(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  static const UINT8 Expected[3][2] = {{ACPI_DEVICE_PATH, ACPI_DP}, {HARDWARE_DEVICE_PATH, HW_PCI_DP},
                                       {MESSAGING_DEVICE_PATH, MSG_USB_DP}};
  const UINT8 *Node = (const UINT8 *)Path;
  for (UINTN Index = 0; Index < 3; Index++) {
    UINTN Length = (UINTN)(Node[2] | Node[3] << 8);
    if (Node[0] != Expected[Index][0] || Node[1] != Expected[Index][1] || Length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      return FALSE;
    }
    Node += Length;
  }
  return TRUE;
}

// Cuts an open file to nothing (a longer file must not keep its tail).
EFI_STATUS TruncateFile(EFI_FILE_PROTOCOL *File) {
  UINTN Size = 0;
  EFI_STATUS Status = File->GetInfo(File, &gEfiFileInfoGuid, &Size, NULL);
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return EFI_ERROR(Status) ? Status : EFI_DEVICE_ERROR;
  }
  EFI_FILE_INFO *Info = (EFI_FILE_INFO *)DxeAllocatePool(Size);
  if (Info == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Status = File->GetInfo(File, &gEfiFileInfoGuid, &Size, Info);
  if (!EFI_ERROR(Status) && Info->FileSize != 0) {
    Info->FileSize = 0;
    Status = File->SetInfo(File, &gEfiFileInfoGuid, Size, Info);
  }
  DxeFreePool(Info);
  return Status;
}

// Creates (or opens) Name in the root of volume Index, cuts it to nothing
// and writes Size bytes of Data.
EFI_STATUS WriteToVolume(UINTN Index, const CHAR16 *Name, VOID *Data, UINTN Size) {
  CHAR16 Path[160];
  UnicodeSPrint(Path, sizeof Path / sizeof Path[0], u"fs%d:%s", Index, Name);
  EFI_FILE_PROTOCOL *File =
      OpenFileOnVolume(&gVolumeList, Path, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  if (File == NULL) {
    DebugPrint(DEBUG_ERROR, "CopyFileToUSB: cannot open %s\n", Path);
    return EFI_DEVICE_ERROR;
  }
  EFI_STATUS Status = TruncateFile(File);
  if (!EFI_ERROR(Status) && Size != 0) {
    UINTN Written = 0;
    Status = FileWriteWhole(File, &Data, &Written, Size) == Size ? EFI_SUCCESS : EFI_DEVICE_ERROR;
  }
  File->Close(File);
  DebugPrint(DEBUG_INFO, "CopyFileToUSB %s: %r\n", Path, Status);
  return Status;
}

}  // namespace

EFI_STATUS UnzipArchive(HTTP_SESSION *Session) {
  const UINT8 *Zip = (const UINT8 *)Session->Zip;
  UINTN ZipSize = Session->zipRomSize;
  if (Zip == NULL || ZipSize < 30) {
    return EFI_VOLUME_CORRUPTED;
  }
  UINT32 Crc = Read32(Zip + 14);
  UINTN Compressed = Read32(Zip + 18);
  UINTN Uncompressed = Read32(Zip + 22);
  UINTN NameLength = Read16(Zip + 26);
  UINTN ExtraLength = Read16(Zip + 28);
  UINTN Data = 30 + NameLength + ExtraLength;
  if (Data > ZipSize || Compressed > ZipSize - Data) {
    DebugPrint(DEBUG_ERROR, "ZIP entry runs past the archive\n");
    return EFI_VOLUME_CORRUPTED;
  }
  if (Uncompressed > kNetMaxDownload) {
    DebugPrint(DEBUG_ERROR, "ZIP entry too large: %d\n", Uncompressed);
    return EFI_BAD_BUFFER_SIZE;
  }
  CHAR16 Name[128];
  if (NameLength == 0) {
    CopyMem(Name, kDefaultFileName, sizeof kDefaultFileName);
  } else {
    FileNameOfEntry(Zip + 30, NameLength, Name);
  }
  UINT8 *Out = (UINT8 *)DxeAllocatePool(Uncompressed == 0 ? 1 : Uncompressed);
  if (Out == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN OutLength = Uncompressed;
  UINTN InLength = Compressed;
  INT32 Result = puff(Out, &OutLength, Zip + Data, &InLength);
  UINT32 Actual = 0;
  if (Result == PUFF_OK && OutLength != 0) {
    gBS->CalculateCrc32(Out, OutLength, &Actual);
  }
  // A damaged stream (or one that is not deflate) shows as a CRC mismatch.
  if (Result != PUFF_OK || Actual != Crc) {
    DebugPrint(DEBUG_ERROR, "Check CRC32 error: %x != %x\n", Actual, Crc);
    DxeFreePool(Out);
    return EFI_CRC_ERROR;
  }
  DxeFreePool(Session->Rom);
  Session->Rom = Out;
  Session->RomSize = OutLength;
  CopyMem(Session->outFileName, Name, sizeof Name);
  CopyMem(gStg2BackupFileNames1[0], Name, sizeof Name);
  return EFI_SUCCESS;
}

EFI_STATUS CopyFileToUSB(HTTP_SESSION *Session, BOOLEAN Unzipped) {
  VOID *Data = Unzipped ? Session->Rom : Session->Zip;
  UINTN Size = Unzipped ? Session->RomSize : Session->zipRomSize;
  EFI_STATUS Status = VolumeListBuild();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = EFI_NOT_FOUND;
  for (UINTN Index = 0; Index < gVolumeList.VolumeCount; Index++) {
    EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(gVolumeList.Handles[Index], &gEfiDevicePathProtocolGuid, (VOID **)&Path)) ||
        Path == NULL || !IsUsbOnRootBridge(Path)) {
      continue;
    }
    Status = WriteToVolume(Index, gStg2BackupFileNames1[0], Data, Size);
  }
  VolumeListFree();
  return Status;
}

EFI_STATUS EFIAPI Download_File(DOWNLOAD_FILE_PROTOCOL *This, const CHAR8 *Host, const CHAR8 *Path, BOOLEAN Unzip,
                                BOOLEAN Copy, VOID **Rom, UINTN *RomSize) {
  if (Path == NULL || This == NULL || This->Session == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  HTTP_SESSION *Session = This->Session;
  if (EFI_ERROR(HTTP_GET(Session, Host, Path))) {
    DebugPrint(DEBUG_ERROR, "HTTP_GET File cmd Fail\n");
    return HTTP_REQUEST_FAILED;
  }
  DxeFreePool(Session->Zip);
  Session->Zip = NULL;
  Session->zipRomSize = 0;
  EFI_STATUS Status = HTTP_RecieveFile(Session, Session->Tcp4pack, &Session->Zip, &Session->zipRomSize);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "HTTP_RecieveFile Fail\n");
    return Status;
  }
  if (Unzip) {
    Status = UnzipArchive(Session);
    if (EFI_ERROR(Status)) {
      // The image of an earlier download must not pass for this one.
      if (Rom != NULL) *Rom = NULL;
      if (RomSize != NULL) *RomSize = 0;
      DebugPrint(DEBUG_ERROR, "File Unzip fail, Status = %r\n", Status);
      return Status;
    }
    if (Rom != NULL) *Rom = Session->Rom;
    if (RomSize != NULL) *RomSize = Session->RomSize;
  }
  if (Copy) {
    CopyFileToUSB(Session, Unzip);
  }
  return Status;
}

EFI_STATUS EFIAPI DownloadProgress(DOWNLOAD_FILE_PROTOCOL *This, UINT64 *Total, UINT64 *Received) {
  if (Total != NULL) *Total = DownloadTotalBytes;
  if (Received != NULL) *Received = DownloadReceivedBytes;
  return EFI_SUCCESS;
}
