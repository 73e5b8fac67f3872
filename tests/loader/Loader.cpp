// The loader: an EFI application that starts the driver on real firmware as
// a board would, from a firmware volume, and then drives it through its
// protocols.  A startup.nsh on the FAT drive it sits on runs it from the
// shell; the drive also holds GraphicalSetup.fv.  Every result is one line
// "loader: ..." on the console (which the firmware mirrors to the serial
// port) for the test that runs the firmware to read:
//
//   the volume handed to the DXE services and the driver's file started
//   from it (its entry status, whether our Form Browser2 replaced the
//   platform's), a second start of the same file (refused), a message box
//   answered by a key the test sends, the HII package lists exported to
//   EXPORT.BIN on the drive, SendForm of our Form Browser2 over each handle
//   whose forms are platform setup (each session the driver opens is
//   reported, "setup session N open", for the test to leave it by keys),
//   then the handshake with a boot time-out of 0.
//   The handshake may boot the shell again, which runs this loader again:
//   a volatile variable tells that second run to report and stop.
#include "Uefi.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/FormBrowser2.h"
#include "protocol/HiiDatabase.h"
#include "protocol/LoadedImage.h"
#include "protocol/PostMessage.h"
#include "protocol/SimpleFileSystem.h"
#include "protocol/SimpleTextOut.h"
#include "protocol/StatusCode.h"
#include "uefi/HiiIfr.h"

// The DXE services table (a configuration table of the system table), as
// far as the loader calls it.
struct DXE_SERVICES {
  EFI_TABLE_HEADER Hdr;
  VOID *MemoryAndIoSpace[13];
  EFI_STATUS(EFIAPI *Dispatch)(VOID);
  VOID *Schedule;
  VOID *Trust;
  EFI_STATUS(EFIAPI *ProcessFirmwareVolume)(const VOID *FirmwareVolumeHeader, UINTN Size, EFI_HANDLE *Handle);
};
static_assert(offsetof(DXE_SERVICES, Dispatch) == 128, "DXE services layout");
static_assert(offsetof(DXE_SERVICES, ProcessFirmwareVolume) == 152, "DXE services layout");

static constexpr EFI_GUID kDxeServicesTableGuid = {
    0x05AD34BA, 0x6F02, 0x4214, {0x95, 0x2E, 0x4D, 0xA0, 0x39, 0x8E, 0x2B, 0xB9}};
// The loader's own volatile variable: set before the handshake.
static constexpr EFI_GUID kLoaderVariableGuid = {
    0x3A4F5E21, 0x8B1C, 0x4D7E, {0x9F, 0x02, 0x6C, 0x11, 0xD4, 0x5A, 0x77, 0x30}};

// The status-code router's handler registration: the driver's debug lines
// reach the loader through it.
typedef EFI_STATUS(EFIAPI *RSC_HANDLER_CALLBACK)(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value,
                                                 UINT32 Instance, EFI_GUID *CallerId, EFI_STATUS_CODE_DATA *Data);
struct RSC_HANDLER_PROTOCOL {
  EFI_STATUS(EFIAPI *Register)(RSC_HANDLER_CALLBACK Callback, EFI_TPL Tpl);
  EFI_STATUS(EFIAPI *Unregister)(RSC_HANDLER_CALLBACK Callback);
};
static constexpr EFI_GUID kRscHandlerProtocolGuid = {
    0x86212936, 0x0E76, 0x41C8, {0xA0, 0x3A, 0x2A, 0xF2, 0xFC, 0x1C, 0x39, 0xE2}};

#define MESSAGE_BOX_YES_NO 3

static EFI_SYSTEM_TABLE *gSt;
static EFI_BOOT_SERVICES *gBs;
static EFI_HANDLE gSelf;

// The compiler may call these for copies and zeroing.
extern "C" void *memset(void *Dest, int Value, size_t Size) {
  UINT8 *Out = (UINT8 *)Dest;
  for (size_t I = 0; I < Size; I++) {
    Out[I] = (UINT8)Value;
  }
  return Dest;
}

extern "C" void *memcpy(void *Dest, const void *Source, size_t Size) {
  UINT8 *Out = (UINT8 *)Dest;
  const UINT8 *In = (const UINT8 *)Source;
  for (size_t I = 0; I < Size; I++) {
    Out[I] = In[I];
  }
  return Dest;
}

// ---- Output -------------------------------------------------------------------------------------

// One line under construction.
static CHAR16 mLine[256];
static UINTN mLength;

static void Put(const char *Text) {
  for (; *Text != 0 && mLength + 1 < sizeof(mLine) / sizeof(mLine[0]); Text++) {
    mLine[mLength++] = (CHAR16)*Text;
  }
}

static void PutWide(const CHAR16 *Text) {
  for (; Text != nullptr && *Text != 0 && mLength + 1 < sizeof(mLine) / sizeof(mLine[0]); Text++) {
    mLine[mLength++] = *Text;
  }
}

static void PutNumber(UINT64 Value, unsigned Base) {
  char Digits[24];
  int Count = 0;
  do {
    unsigned Digit = (unsigned)(Value % Base);
    Digits[Count++] = (char)(Digit < 10 ? '0' + Digit : 'A' + Digit - 10);
    Value /= Base;
  } while (Value != 0);
  char Text[26];
  int Length = 0;
  if (Base == 16) {
    Text[Length++] = '0';
    Text[Length++] = 'x';
  }
  while (Count > 0) {
    Text[Length++] = Digits[--Count];
  }
  Text[Length] = 0;
  Put(Text);
}

static void PutGuid(const EFI_GUID &Guid) {
  static const char Hex[] = "0123456789ABCDEF";
  // Data1, Data2 and Data3 are little-endian; Data4 stands in byte order.
  static const int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  const UINT8 *Bytes = (const UINT8 *)&Guid;
  char Text[37];
  int Length = 0;
  for (int I = 0; I < 16; I++) {
    if (I == 4 || I == 6 || I == 8 || I == 10) {
      Text[Length++] = '-';
    }
    Text[Length++] = Hex[Bytes[Order[I]] >> 4];
    Text[Length++] = Hex[Bytes[Order[I]] & 15];
  }
  Text[Length] = 0;
  Put(Text);
}

// Ends the line: "loader: " and the text, then CR LF.
static void EndLine() {
  mLine[mLength] = 0;
  gSt->ConOut->OutputString(gSt->ConOut, (CHAR16 *)u"loader: ");
  gSt->ConOut->OutputString(gSt->ConOut, mLine);
  gSt->ConOut->OutputString(gSt->ConOut, (CHAR16 *)u"\r\n");
  mLength = 0;
}

static void Report(const char *What, EFI_STATUS Status) {
  Put(What);
  Put(" ");
  PutNumber(Status, 16);
  EndLine();
}

// ---- Helpers ------------------------------------------------------------------------------------

static bool SameGuid(const EFI_GUID &A, const EFI_GUID &B) {
  const UINT8 *X = (const UINT8 *)&A;
  const UINT8 *Y = (const UINT8 *)&B;
  for (int I = 0; I < 16; I++) {
    if (X[I] != Y[I]) {
      return false;
    }
  }
  return true;
}

static UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const UINT8 *Start = (const UINT8 *)Path;
  const UINT8 *Node = Start;
  while (!(Node[0] == END_DEVICE_PATH_TYPE && Node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE)) {
    Node += Node[2] | (Node[3] << 8);
  }
  return (UINTN)(Node - Start);  // without the end node
}

// Handles that carry Protocol; the caller frees the buffer.
static UINTN HandlesWith(const EFI_GUID &Protocol, EFI_HANDLE **Handles) {
  UINTN Count = 0;
  *Handles = nullptr;
  if (EFI_ERROR(gBs->LocateHandleBuffer(ByProtocol, &Protocol, nullptr, &Count, Handles))) {
    return 0;
  }
  return Count;
}

static bool HasProtocol(EFI_HANDLE Handle, const EFI_GUID &Protocol) {
  VOID *Interface = nullptr;
  return !EFI_ERROR(gBs->HandleProtocol(Handle, &Protocol, &Interface));
}

// The root directory of the drive the loader was started from.
static EFI_FILE_PROTOCOL *OwnDrive() {
  EFI_LOADED_IMAGE_PROTOCOL *Loaded = nullptr;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Fs = nullptr;
  EFI_FILE_PROTOCOL *Root = nullptr;
  if (EFI_ERROR(gBs->HandleProtocol(gSelf, &gEfiLoadedImageProtocolGuid, (VOID **)&Loaded)) ||
      EFI_ERROR(gBs->HandleProtocol(Loaded->DeviceHandle, &gEfiSimpleFileSystemProtocolGuid, (VOID **)&Fs)) ||
      EFI_ERROR(Fs->OpenVolume(Fs, &Root))) {
    return nullptr;
  }
  return Root;
}

// ---- Steps --------------------------------------------------------------------------------------

// Reads the volume file into page memory and hands it to the DXE services.
static EFI_STATUS ProcessVolume(DXE_SERVICES *Dxe, EFI_FILE_PROTOCOL *Root, EFI_HANDLE *Volume) {
  EFI_FILE_PROTOCOL *File = nullptr;
  EFI_STATUS Status = Root->Open(Root, &File, u"GraphicalSetup.fv", EFI_FILE_MODE_READ, 0);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 InfoBuffer[SIZE_OF_EFI_FILE_INFO + 128];
  UINTN InfoSize = sizeof(InfoBuffer);
  Status = File->GetInfo(File, &gEfiFileInfoGuid, &InfoSize, InfoBuffer);
  if (EFI_ERROR(Status)) {
    File->Close(File);
    return Status;
  }
  UINTN Size = (UINTN)((EFI_FILE_INFO *)InfoBuffer)->FileSize;
  EFI_PHYSICAL_ADDRESS Address = 0;
  Status = gBs->AllocatePages(AllocateAnyPages, EfiBootServicesData, (Size + 0xFFF) / 0x1000, &Address);
  if (!EFI_ERROR(Status)) {
    UINTN Read = Size;
    Status = File->Read(File, &Read, (VOID *)(UINTN)Address);
    if (!EFI_ERROR(Status) && Read != Size) {
      Status = EFI_END_OF_FILE;
    }
  }
  File->Close(File);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Put("volume ");
  PutNumber(Size, 10);
  Put(" bytes");
  EndLine();
  // The volume stays in memory: the driver runs from it.
  return Dxe->ProcessFirmwareVolume((const VOID *)(UINTN)Address, Size, Volume);
}

// The device path of the volume's driver file: the volume's path and a
// firmware-file node.
static EFI_DEVICE_PATH_PROTOCOL *DriverFilePath(EFI_HANDLE Volume) {
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Fv = nullptr;
  EFI_DEVICE_PATH_PROTOCOL *VolumePath = nullptr;
  if (EFI_ERROR(gBs->HandleProtocol(Volume, &gEfiFirmwareVolume2ProtocolGuid, (VOID **)&Fv)) ||
      EFI_ERROR(gBs->HandleProtocol(Volume, &gEfiDevicePathProtocolGuid, (VOID **)&VolumePath))) {
    return nullptr;
  }
  VOID *Key = nullptr;
  if (EFI_ERROR(gBs->AllocatePool(EfiBootServicesData, Fv->KeySize, &Key))) {
    return nullptr;
  }
  memset(Key, 0, Fv->KeySize);
  EFI_FV_FILETYPE Type = EFI_FV_FILETYPE_DRIVER;
  EFI_GUID Name;
  EFI_FV_FILE_ATTRIBUTES Attributes;
  UINTN FileSize;
  EFI_STATUS Status = Fv->GetNextFile(Fv, Key, &Type, &Name, &Attributes, &FileSize);
  gBs->FreePool(Key);
  if (EFI_ERROR(Status)) {
    return nullptr;
  }
  UINTN Prefix = DevicePathSize(VolumePath);
  UINTN Total = Prefix + sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) + sizeof(EFI_DEVICE_PATH_PROTOCOL);
  UINT8 *Path = nullptr;
  if (EFI_ERROR(gBs->AllocatePool(EfiBootServicesData, Total, (VOID **)&Path))) {
    return nullptr;
  }
  memcpy(Path, VolumePath, Prefix);
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH Node;
  Node.Header.Type = MEDIA_DEVICE_PATH;
  Node.Header.SubType = MEDIA_PIWG_FW_FILE_DP;
  Node.Header.Length[0] = (UINT8)sizeof(Node);
  Node.Header.Length[1] = 0;
  Node.FvFileName = Name;
  memcpy(Path + Prefix, &Node, sizeof(Node));
  EFI_DEVICE_PATH_PROTOCOL End = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {4, 0}};
  memcpy(Path + Prefix + sizeof(Node), &End, sizeof(End));
  return (EFI_DEVICE_PATH_PROTOCOL *)Path;
}

static EFI_STATUS StartDriver(EFI_DEVICE_PATH_PROTOCOL *Path) {
  EFI_HANDLE Image = nullptr;
  EFI_STATUS Status = gBs->LoadImage(FALSE, gSelf, Path, nullptr, 0, &Image);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return gBs->StartImage(Image, nullptr, nullptr);
}

// One line on who serves Form Browser2 and PostMessageProtocol now.
static void ReportProtocols(const char *When) {
  EFI_HANDLE *Browsers = nullptr;
  EFI_HANDLE *Posts = nullptr;
  UINTN BrowserCount = HandlesWith(gEfiFormBrowser2ProtocolGuid, &Browsers);
  UINTN PostCount = HandlesWith(gPostMessageProtocolGuid, &Posts);
  Put(When);
  Put(": form browsers ");
  PutNumber(BrowserCount, 10);
  Put(", post message handles ");
  PutNumber(PostCount, 10);
  Put(", ours ");
  Put(BrowserCount == 1 && HasProtocol(Browsers[0], gPostMessageProtocolGuid) ? "yes" : "no");
  EndLine();
  if (Browsers != nullptr) {
    gBs->FreePool(Browsers);
  }
  if (Posts != nullptr) {
    gBs->FreePool(Posts);
  }
}

static void WriteFile(EFI_FILE_PROTOCOL *Root, const CHAR16 *Name, const VOID *Data, UINTN Size) {
  EFI_FILE_PROTOCOL *File = nullptr;
  EFI_STATUS Status =
      Root->Open(Root, &File, Name, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE, 0);
  if (!EFI_ERROR(Status)) {
    UINTN Written = Size;
    Status = File->Write(File, &Written, Data);
    EFI_STATUS Closed = File->Close(File);
    if (!EFI_ERROR(Status)) {
      Status = Closed;
    }
  }
  Put("wrote ");
  PutWide(Name);
  Put(" ");
  PutNumber(Size, 10);
  Put(" bytes");
  Report(",", Status);
}

// Every package list of the HII database into EXPORT.BIN.
static void ExportPackages(EFI_FILE_PROTOCOL *Root) {
  EFI_HII_DATABASE_PROTOCOL *Database = nullptr;
  if (EFI_ERROR(gBs->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, (VOID **)&Database))) {
    Report("export: no HII database", EFI_NOT_FOUND);
    return;
  }
  UINTN Size = 0;
  EFI_STATUS Status = Database->ExportPackageLists(Database, nullptr, &Size, nullptr);
  VOID *Buffer = nullptr;
  if (Status == EFI_BUFFER_TOO_SMALL && !EFI_ERROR(gBs->AllocatePool(EfiBootServicesData, Size, &Buffer))) {
    Status = Database->ExportPackageLists(Database, nullptr, &Size, (EFI_HII_PACKAGE_LIST_HEADER *)Buffer);
  }
  if (EFI_ERROR(Status)) {
    Report("export:", Status);
  } else {
    WriteFile(Root, u"EXPORT.BIN", Buffer, Size);
  }
  if (Buffer != nullptr) {
    gBs->FreePool(Buffer);
  }
}

// The formset GUID of a package list whose first FORM_SET carries the
// platform-setup class GUID; false for any other list.
static bool PlatformSetupFormset(const UINT8 *List, UINTN Size, EFI_GUID *Formset) {
  UINTN Offset = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
  while (Offset + 4 <= Size) {
    UINT32 Header;
    memcpy(&Header, List + Offset, 4);
    UINTN Length = Header & 0xFFFFFF;
    UINT8 Type = (UINT8)(Header >> 24);
    if (Length < 4 || Length > Size - Offset || Type == EFI_HII_PACKAGE_END) {
      return false;
    }
    const UINT8 *Op = List + Offset + 4;
    // FORM_SET: GUID at 2, title and help, flags at 22 (class GUID count in
    // bits 0-1), the class GUIDs from 23.
    if (Type == EFI_HII_PACKAGE_FORMS && Length >= 4 + 23 && Op[0] == EFI_IFR_FORM_SET_OP) {
      UINTN OpLength = Op[1] & 0x7F;
      UINTN Classes = Op[22] & 3;
      for (UINTN I = 0; I < Classes && 23 + 16 * (I + 1) <= OpLength && 4 + OpLength <= Length; I++) {
        EFI_GUID Class;
        memcpy(&Class, Op + 23 + 16 * I, sizeof(Class));
        if (SameGuid(Class, gEfiHiiPlatformSetupFormsetGuid)) {
          memcpy(Formset, Op + 2, sizeof(*Formset));
          return true;
        }
      }
      return false;
    }
    Offset += Length;
  }
  return false;
}

// The driver's debug lines about formsets, copied as they are reported (the
// text lives in the reporter's stack) and printed after SendForm.
#define CAPTURED_LINES 64
#define CAPTURED_LENGTH 200
static char mCaptured[CAPTURED_LINES][CAPTURED_LENGTH];
static UINTN mCapturedCount;

// The driver's setup sessions, counted as each opens; a timer reports them
// (the handler runs at the reporter's level, where nothing may be printed).
static volatile UINTN mSessionsOpened;
static UINTN mSessionsReported;
// The engine's state digit of each session, as its line reports it.
#define SESSION_STATES 64
static char mSessionStates[SESSION_STATES];

static bool StartsWith(const char *Text, const char *Prefix) {
  for (UINTN I = 0; Prefix[I] != 0; I++) {
    if (Text[I] != Prefix[I]) {
      return false;
    }
  }
  return true;
}

static EFI_STATUS EFIAPI CaptureDebugLine(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                          EFI_GUID *CallerId, EFI_STATUS_CODE_DATA *Data) {
  if ((Type & EFI_STATUS_CODE_TYPE_MASK) != EFI_DEBUG_CODE || Data == nullptr ||
      !SameGuid(Data->Type, gEfiStatusCodeDataTypeStringGuid)) {
    return EFI_SUCCESS;
  }
  const EFI_STATUS_CODE_STRING_DATA *String = (const EFI_STATUS_CODE_STRING_DATA *)Data;
  const char *Text = String->StringType == EfiStringAscii ? String->String.Ascii : nullptr;
  if (Text != nullptr && StartsWith(Text, "setup: session open")) {
    const char *State = Text + 19;
    if (StartsWith(State, ", post state ")) {
      mSessionStates[mSessionsOpened % SESSION_STATES] = State[13];
    }
    mSessionsOpened = mSessionsOpened + 1;
    return EFI_SUCCESS;
  }
  if (Text == nullptr || !StartsWith(Text, "formset ") || mCapturedCount == CAPTURED_LINES) {
    return EFI_SUCCESS;
  }
  char *Line = mCaptured[mCapturedCount++];
  UINTN Length = 0;
  while (Text[Length] != 0 && Text[Length] != '\n' && Length + 1 < CAPTURED_LENGTH) {
    Line[Length] = Text[Length];
    Length++;
  }
  Line[Length] = 0;
  return EFI_SUCCESS;
}

// SendForm over every handle with platform-setup forms, one at a time; the
// driver's report of each formset it parsed follows.
static void SendPlatformForms() {
  EFI_HII_DATABASE_PROTOCOL *Database = nullptr;
  EFI_FORM_BROWSER2_PROTOCOL *Browser = nullptr;
  if (EFI_ERROR(gBs->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, (VOID **)&Database)) ||
      EFI_ERROR(gBs->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, nullptr, (VOID **)&Browser))) {
    Report("sendform: no HII database or browser", EFI_NOT_FOUND);
    return;
  }
  UINTN Size = 0;
  EFI_HII_HANDLE *Handles = nullptr;
  EFI_STATUS Status = Database->ListPackageLists(Database, EFI_HII_PACKAGE_FORMS, nullptr, &Size, nullptr);
  if (Status == EFI_BUFFER_TOO_SMALL && !EFI_ERROR(gBs->AllocatePool(EfiBootServicesData, Size, (VOID **)&Handles))) {
    Status = Database->ListPackageLists(Database, EFI_HII_PACKAGE_FORMS, nullptr, &Size, Handles);
  }
  if (EFI_ERROR(Status)) {
    Report("sendform: no form packages", Status);
    return;
  }
  for (UINTN Index = 0; Index < Size / sizeof(EFI_HII_HANDLE); Index++) {
    UINTN ListSize = 0;
    UINT8 *List = nullptr;
    if (Database->ExportPackageLists(Database, Handles[Index], &ListSize, nullptr) != EFI_BUFFER_TOO_SMALL ||
        EFI_ERROR(gBs->AllocatePool(EfiBootServicesData, ListSize, (VOID **)&List))) {
      continue;
    }
    EFI_GUID Formset;
    if (!EFI_ERROR(Database->ExportPackageLists(Database, Handles[Index], &ListSize,
                                                (EFI_HII_PACKAGE_LIST_HEADER *)List)) &&
        PlatformSetupFormset(List, ListSize, &Formset)) {
      EFI_BROWSER_ACTION_REQUEST Action = 0;
      EFI_HII_HANDLE Handle = Handles[Index];
      mCapturedCount = 0;
      Status = Browser->SendForm(Browser, &Handle, 1, nullptr, 0, nullptr, &Action);
      Put("sendform ");
      PutGuid(Formset);
      Report("", Status);
      for (UINTN Line = 0; Line < mCapturedCount; Line++) {
        Put("engine: ");
        Put(mCaptured[Line]);
        EndLine();
      }
      mCapturedCount = 0;
    }
    gBs->FreePool(List);
  }
  gBs->FreePool(Handles);
}

// Every 100 ms: a line per setup session opened since the last.
static VOID EFIAPI ReportSessions(EFI_EVENT Event, VOID *Context) {
  while (mSessionsReported < mSessionsOpened) {
    mSessionsReported++;
    CHAR16 Line[64];
    const CHAR16 *Head = u"loader: setup session ";
    UINTN Length = 0;
    for (; Head[Length] != 0; Length++) {
      Line[Length] = Head[Length];
    }
    char Digits[8];
    int Count = 0;
    for (UINTN Value = mSessionsReported; Value != 0 && Count < 7; Value /= 10) {
      Digits[Count++] = (char)('0' + Value % 10);
    }
    while (Count > 0) {
      Line[Length++] = (CHAR16)Digits[--Count];
    }
    for (const CHAR16 *Tail = u" open, post state "; *Tail != 0; Tail++) {
      Line[Length++] = *Tail;
    }
    char State = mSessionStates[(mSessionsReported - 1) % SESSION_STATES];
    Line[Length++] = (CHAR16)(State != 0 ? State : '?');
    {  // I20DIAG
      UINT16 Current = 0xFFFF;
      UINTN CurrentSize = sizeof(Current);
      gSt->RuntimeServices->GetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, nullptr, &CurrentSize, &Current);
      const char *Hex = "0123456789ABCDEF";
      Line[Length++] = u' ';
      for (int D = 0; D < 4; D++) {
        Line[Length++] = (CHAR16)Hex[(Current >> (12 - 4 * D)) & 15];
      }
    }
    for (const CHAR16 *Tail = u"\r\n"; *Tail != 0; Tail++) {
      Line[Length++] = *Tail;
    }
    Line[Length] = 0;
    gSt->ConOut->OutputString(gSt->ConOut, Line);
  }
}

// The driver's debug lines from here on: the formset reports of SendForm
// and the setup sessions (the test sends the keys that leave each).
static void WatchDriver() {
  RSC_HANDLER_PROTOCOL *Router = nullptr;
  if (EFI_ERROR(gBs->LocateProtocol(&kRscHandlerProtocolGuid, nullptr, (VOID **)&Router)) ||
      EFI_ERROR(Router->Register(CaptureDebugLine, TPL_HIGH_LEVEL))) {
    Report("no status-code router", EFI_NOT_FOUND);
    return;
  }
  EFI_EVENT Timer = nullptr;
  if (EFI_ERROR(gBs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ReportSessions, nullptr, &Timer)) ||
      EFI_ERROR(gBs->SetTimer(Timer, TimerPeriodic, 1000000))) {
    Report("no session timer", EFI_OUT_OF_RESOURCES);
  }
}

static void RunMessageBox(POST_MESSAGE_PROTOCOL *Post) {
  Put("message box open");
  EndLine();
  UINT8 Answer = 0xEE;
  EFI_STATUS Status = Post->MessageBox(u"Loader", u"Answer with a key", MESSAGE_BOX_YES_NO, &Answer);
  Put("message box closed, answer ");
  PutNumber(Answer, 10);
  Report(",", Status);
}


// I20DIAG: the boot order and the options' descriptions.
static void ReportBootOrder() {
  UINT16 Order[32];
  UINTN Size = sizeof(Order);
  if (EFI_ERROR(gSt->RuntimeServices->GetVariable(u"BootOrder", &gEfiGlobalVariableGuid, nullptr, &Size, Order))) {
    Put("diag: no boot order");
    EndLine();
    return;
  }
  for (UINTN I = 0; I < Size / 2; I++) {
    CHAR16 Name[9] = u"Boot0000";
    const char *Hex = "0123456789ABCDEF";
    for (int D = 0; D < 4; D++) {
      Name[4 + D] = (CHAR16)Hex[(Order[I] >> (12 - 4 * D)) & 15];
    }
    UINT8 Option[512];
    UINTN OptionSize = sizeof(Option);
    Put("diag: ");
    PutWide(Name);
    if (!EFI_ERROR(gSt->RuntimeServices->GetVariable(Name, &gEfiGlobalVariableGuid, nullptr, &OptionSize, Option))) {
      Put(" attr ");
      PutNumber(*(UINT32 *)Option, 16);
      Put(" ");
      PutWide((const CHAR16 *)(Option + 6));
    }
    EndLine();
  }
}


// I20DIAG: the boot's image loads and starts.
static EFI_IMAGE_LOAD mRealLoad;
static EFI_IMAGE_START mRealStart;
static EFI_STATUS EFIAPI DiagLoad(BOOLEAN Policy, EFI_HANDLE Parent, EFI_DEVICE_PATH_PROTOCOL *Path, VOID *Buffer,
                                  UINTN Size, EFI_HANDLE *Image) {
  EFI_STATUS Status = mRealLoad(Policy, Parent, Path, Buffer, Size, Image);
  Put("diag: path");
  for (const UINT8 *Node = (const UINT8 *)Path; Node != nullptr && Node[0] != 0x7F; Node += Node[2] | (Node[3] << 8)) {
    Put(" ");
    PutNumber(Node[0], 16);
    Put("/");
    PutNumber(Node[1], 16);
    if ((Node[2] | (Node[3] << 8)) < 4) {
      break;
    }
  }
  EndLine();
  Report("diag: load image", Status);
  return Status;
}
static EFI_STATUS EFIAPI DiagStart(EFI_HANDLE Image, UINTN *Size, CHAR16 **Data) {
  Report("diag: start image", 0);
  EFI_STATUS Status = mRealStart(Image, Size, Data);
  Report("diag: image returned", Status);
  return Status;
}
static void WrapImages() {
  mRealLoad = gBs->LoadImage;
  mRealStart = gBs->StartImage;
  gBs->LoadImage = DiagLoad;
  gBs->StartImage = DiagStart;
}

static void RunHandshake(POST_MESSAGE_PROTOCOL *Post) {
  ReportBootOrder();
  WrapImages();
  UINT16 Timeout = 0;
  gSt->RuntimeServices->SetVariable(u"Timeout", &gEfiGlobalVariableGuid,
                                    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                        EFI_VARIABLE_RUNTIME_ACCESS,
                                    sizeof(Timeout), &Timeout);
  UINT8 Mark = 1;
  gSt->RuntimeServices->SetVariable(u"LoaderHandshake", &kLoaderVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                    sizeof(Mark), &Mark);
  Put("handshake start");
  EndLine();
  EFI_STATUS Status = Post->RunPostAndBoot();
  Report("handshake returned", Status);
}

extern "C" EFI_STATUS EFIAPI LoaderMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gSelf = ImageHandle;
  gSt = SystemTable;
  gBs = SystemTable->BootServices;
  // No watchdog: the test that runs the firmware bounds the time itself.
  gBs->SetWatchdogTimer(0, 0, 0, nullptr);

  UINT8 Mark = 0;
  UINTN MarkSize = sizeof(Mark);
  if (!EFI_ERROR(gSt->RuntimeServices->GetVariable(u"LoaderHandshake", &kLoaderVariableGuid, nullptr, &MarkSize,
                                                  &Mark))) {
    Put("handshake booted on");
    EndLine();
    Put("done");
    EndLine();
    gSt->RuntimeServices->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
    return EFI_SUCCESS;
  }
  Put("start");
  EndLine();

  DXE_SERVICES *Dxe = nullptr;
  for (UINTN Index = 0; Index < gSt->NumberOfTableEntries; Index++) {
    if (SameGuid(gSt->ConfigurationTable[Index].VendorGuid, kDxeServicesTableGuid)) {
      Dxe = (DXE_SERVICES *)gSt->ConfigurationTable[Index].VendorTable;
    }
  }
  EFI_FILE_PROTOCOL *Root = OwnDrive();
  if (Dxe == nullptr || Root == nullptr) {
    Report("no DXE services or no drive", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE Volume = nullptr;
  EFI_STATUS Status = ProcessVolume(Dxe, Root, &Volume);
  Report("process firmware volume", Status);
  EFI_DEVICE_PATH_PROTOCOL *Path = EFI_ERROR(Status) ? nullptr : DriverFilePath(Volume);
  if (Path == nullptr) {
    Report("no driver file in the volume", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  ReportProtocols("before");
  Report("entry", StartDriver(Path));
  ReportProtocols("after entry");
  Report("second entry", StartDriver(Path));
  ReportProtocols("after second entry");

  POST_MESSAGE_PROTOCOL *Post = nullptr;
  if (EFI_ERROR(gBs->LocateProtocol(&gPostMessageProtocolGuid, nullptr, (VOID **)&Post))) {
    Report("no post message protocol", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  RunMessageBox(Post);
  ExportPackages(Root);
  WatchDriver();
  SendPlatformForms();
  RunHandshake(Post);
  Put("done");
  EndLine();
  gSt->RuntimeServices->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}
