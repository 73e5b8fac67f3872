// Driver health (see DriverHealth.h).
#include "engine/boot/DriverHealth.h"

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"
#include "protocol/ComponentName.h"
#include "resources/strings/SetupStrings.h"
#include "protocol/DevicePath.h"
#include "protocol/FormBrowser2.h"

#define OPENED_BY_DRIVER_OR_CHILD (EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER)

// The handles a walk has been through, as an open-addressing set: the
// open-protocol graph can hold a cycle (a driver that opened a protocol of
// a handle it created).
struct VISITED_HANDLES {
  EFI_HANDLE *Slots;
  UINTN Count;
  UINTN Capacity;  // a power of two, or 0
};

static UINTN HandleSlot(EFI_HANDLE Handle, UINTN Capacity) {
  return (UINTN)(((UINT64)(UINTN)Handle >> 3) * 0x9E3779B97F4A7C15ULL >> 32) & (Capacity - 1);
}

static VOID InsertHandle(EFI_HANDLE *Slots, UINTN Capacity, EFI_HANDLE Handle) {
  UINTN Slot = HandleSlot(Handle, Capacity);
  while (Slots[Slot] != NULL) {
    Slot = (Slot + 1) & (Capacity - 1);
  }
  Slots[Slot] = Handle;
}

// TRUE when Handle was not in the set (it is now); FALSE when it was, or
// when the set cannot grow (the walk then stops there).
static BOOLEAN Visit(VISITED_HANDLES *Visited, EFI_HANDLE Handle) {
  if (Visited->Capacity != 0) {
    for (UINTN Slot = HandleSlot(Handle, Visited->Capacity); Visited->Slots[Slot] != NULL;
         Slot = (Slot + 1) & (Visited->Capacity - 1)) {
      if (Visited->Slots[Slot] == Handle) {
        return FALSE;
      }
    }
  }
  if (2 * (Visited->Count + 1) > Visited->Capacity) {
    UINTN Capacity = Visited->Capacity == 0 ? 32 : Visited->Capacity * 2;
    EFI_HANDLE *Grown = (EFI_HANDLE *)DxeAllocateZeroPool(Capacity * sizeof(EFI_HANDLE));
    if (Grown == NULL) {
      return FALSE;
    }
    for (UINTN Slot = 0; Slot < Visited->Capacity; Slot++) {
      if (Visited->Slots[Slot] != NULL) {
        InsertHandle(Grown, Capacity, Visited->Slots[Slot]);
      }
    }
    DxeFreePool(Visited->Slots);
    Visited->Slots = Grown;
    Visited->Capacity = Capacity;
  }
  InsertHandle(Visited->Slots, Visited->Capacity, Handle);
  Visited->Count++;
  return TRUE;
}

/**
  The protocols on Handle: TRUE when one of their entries opened BY_DRIVER
  or BY_CHILD_CONTROLLER names Target as agent or controller, or when the
  same holds for an entry's agent.  A handle already walked is not walked
  again.
**/
static BOOLEAN IsOpenedByAgentWalk(EFI_HANDLE Handle, EFI_HANDLE Target, VISITED_HANDLES *Visited) {
  if (Handle == NULL || !Visit(Visited, Handle)) {
    return FALSE;
  }
  EFI_GUID **Protocols = NULL;
  UINTN ProtocolCount = 0;
  if (EFI_ERROR(gBS->ProtocolsPerHandle(Handle, &Protocols, &ProtocolCount))) {
    return FALSE;
  }
  BOOLEAN Found = FALSE;
  for (UINTN Protocol = 0; Protocol < ProtocolCount && !Found; Protocol++) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *Entries = NULL;
    UINTN Count = 0;
    if (EFI_ERROR(gBS->OpenProtocolInformation(Handle, Protocols[Protocol], &Entries, &Count))) {
      continue;
    }
    for (UINTN Index = 0; Index < Count && !Found; Index++) {
      if ((Entries[Index].Attributes & OPENED_BY_DRIVER_OR_CHILD) == 0) {
        continue;
      }
      Found = Entries[Index].AgentHandle == Target || Entries[Index].ControllerHandle == Target ||
              IsOpenedByAgentWalk(Entries[Index].AgentHandle, Target, Visited);
    }
    DxeFreePool(Entries);
  }
  DxeFreePool(Protocols);
  return Found;
}

BOOLEAN IsManagedByHealthDriver(EFI_HANDLE Device) {
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (Device == NULL ||
      EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiDriverHealthProtocolGuid, NULL, &Count, &Handles))) {
    return FALSE;
  }
  VISITED_HANDLES Visited = {NULL, 0, 0};
  BOOLEAN Found = FALSE;
  for (UINTN Index = 0; Index < Count && !Found; Index++) {
    Found = IsOpenedByAgentWalk(Handles[Index], Device, &Visited);
  }
  DxeFreePool(Visited.Slots);
  DxeFreePool(Handles);
  return Found;
}

/**
  The device the path leads to, when a health driver manages it and it
  carries Driver Health: a repair when it asks for one, then its status
  again.

  @return EFI_SUCCESS when the device reads healthy afterwards; the look-up
          and status failures; EFI_UNSUPPORTED otherwise.
**/
EFI_STATUS RepairBootDevice(EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  EFI_DEVICE_PATH_PROTOCOL *Remaining = DevicePath;
  EFI_HANDLE Device = NULL;
  EFI_STATUS Status = gBS->LocateDevicePath(&gEfiDevicePathProtocolGuid, &Remaining, &Device);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (!IsManagedByHealthDriver(Device)) {
    return EFI_UNSUPPORTED;
  }
  EFI_DRIVER_HEALTH_PROTOCOL *Health = NULL;
  Status = gBS->HandleProtocol(Device, &gEfiDriverHealthProtocolGuid, (VOID **)&Health);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_DRIVER_HEALTH_STATUS State = EfiDriverHealthStatusHealthy;
  Status = Health->GetHealthStatus(Health, Device, NULL, &State, NULL, NULL);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_FORM_BROWSER2_PROTOCOL *Browser = NULL;
  Status = gBS->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, NULL, (VOID **)&Browser);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (State == EfiDriverHealthStatusRepairRequired && EFI_ERROR(Health->Repair(Health, Device, NULL, NULL))) {
    return EFI_UNSUPPORTED;
  }
  Status = Health->GetHealthStatus(Health, Device, NULL, &State, NULL, NULL);
  return !EFI_ERROR(Status) && State == EfiDriverHealthStatusHealthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// ---- The Driver Health pages -------------------------------------------------------------

const CHAR16 *const DriverHealthStatusTexts[6] = {u"Healthy",  u"Repair Required",    u"Configuration Required",
                                                  u"Failed",   u"Reconnect Required", u"Reboot Required"};

CONTROLLER_HEALTH_RECORD *gControllerHealthList;
// The driver chosen last by BuildControllerHealthList.
static EFI_HANDLE mCurrentDriver;
static EFI_DRIVER_HEALTH_PROTOCOL *mCurrentHealth;
static POST_MESSAGE_PROTOCOL *mPostMessage;

#define HEALTH_LINE_FORMAT u"%s     %s"
#define MAX_HEALTH_MESSAGES 15
#define MESSAGE_BOX_OK_CANCEL 2
#define MESSAGE_BOX_OK 1

static const CHAR16 *StatusText(EFI_DRIVER_HEALTH_STATUS Status) {
  return (UINTN)Status < ARRAY_SIZE(DriverHealthStatusTexts) ? DriverHealthStatusTexts[Status] : u"";
}

// The N-th handle that carries Driver Health, with its interface.
static EFI_HANDLE FindHealthDriver(UINTN N, EFI_DRIVER_HEALTH_PROTOCOL **Health) {
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiDriverHealthProtocolGuid, NULL, &Count, &Handles))) {
    return NULL;
  }
  EFI_HANDLE Found = NULL;
  for (UINTN Index = 0; Index < Count && Found == NULL; Index++) {
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDriverHealthProtocolGuid, (VOID **)Health)) &&
        N-- == 0) {
      Found = Handles[Index];
    }
  }
  DxeFreePool(Handles);
  return Found;
}

// The first language of a list ("en-US;fr-FR" gives "en-US"), in Language.
static VOID FirstLanguage(const CHAR8 *Languages, CHAR8 *Language, UINTN Size) {
  UINTN Length = 0;
  while (Languages != NULL && Languages[Length] != 0 && Languages[Length] != ';' && Length + 1 < Size) {
    Language[Length] = Languages[Length];
    Length++;
  }
  Language[Length] = 0;
}

// "%s     %s" of a name and a status text, in a new buffer.
static CHAR16 *HealthLine(const CHAR16 *Name, EFI_DRIVER_HEALTH_STATUS Status) {
  const CHAR16 *State = StatusText(Status);
  UINTN Size = StrLen(Name) + StrLen(State) + 6;
  CHAR16 *Line = (CHAR16 *)DxeAllocateZeroPool(Size * sizeof(CHAR16));
  if (Line != NULL) {
    UnicodeSPrint(Line, Size, HEALTH_LINE_FORMAT, Name, State);
  }
  return Line;
}

/**
  The driver's name from Component Name 2 in its first language, else the
  text of its handle's device path, else "Driver At Handle %x"; then its
  status when GetHealthStatus answers.
**/
CHAR16 *GetDriverHealthText(UINTN N) {
  EFI_DRIVER_HEALTH_PROTOCOL *Health = NULL;
  EFI_HANDLE Driver = FindHealthDriver(N, &Health);
  if (Driver == NULL) {
    return NULL;
  }
  EFI_DRIVER_HEALTH_STATUS Status = EfiDriverHealthStatusHealthy;
  EFI_STATUS Result = Health->GetHealthStatus(Health, NULL, NULL, &Status, NULL, NULL);
  CHAR16 *Name = NULL;
  EFI_COMPONENT_NAME2_PROTOCOL *Names = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(Driver, &gEfiComponentName2ProtocolGuid, (VOID **)&Names)) && Names != NULL) {
    CHAR8 Language[16];
    FirstLanguage(Names->SupportedLanguages, Language, sizeof(Language));
    CHAR16 *DriverName = NULL;
    if (!EFI_ERROR(Names->GetDriverName(Names, Language, &DriverName)) && DriverName != NULL &&
        DriverName[0] != 0) {
      Name = StrDuplicate(DriverName);
    }
  }
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  if (Name == NULL && !EFI_ERROR(gBS->HandleProtocol(Driver, &gEfiDevicePathProtocolGuid, (VOID **)&Path))) {
    Name = DevicePathToDisplayText(Path);
  }
  if (Name == NULL) {
    Name = (CHAR16 *)DxeAllocateZeroPool(40 * sizeof(CHAR16));
    if (Name != NULL) {
      UnicodeSPrint(Name, 40, u"Driver At Handle %x", (UINTN)Driver);
    }
  }
  if (Name == NULL || EFI_ERROR(Result)) {
    return Name;
  }
  CHAR16 *Line = HealthLine(Name, Status);
  DxeFreePool(Name);
  return Line;
}

VOID FreeControllerHealthList(VOID) {
  while (gControllerHealthList != NULL) {
    CONTROLLER_HEALTH_RECORD *Next = gControllerHealthList->Next;
    DxeFreePool(gControllerHealthList);
    gControllerHealthList = Next;
  }
}

static CONTROLLER_HEALTH_RECORD **AppendHealthRecord(CONTROLLER_HEALTH_RECORD **Tail, EFI_HANDLE Controller,
                                                     EFI_HANDLE Child, EFI_DRIVER_HEALTH_STATUS Status) {
  CONTROLLER_HEALTH_RECORD *Record = (CONTROLLER_HEALTH_RECORD *)DxeAllocateZeroPool(sizeof(*Record));
  if (Record == NULL) {
    return Tail;
  }
  Record->Controller = Controller;
  Record->Child = Child;
  Record->Status = Status;
  *Tail = Record;
  return &Record->Next;
}

/**
  The N-th Driver Health driver becomes the current one; every controller
  it reports on, and every child of those, gets a record.

  @return the records appended; 0 when the driver is not found.
**/
UINTN CountDriverHealthControllers(UINTN N) {
  mCurrentDriver = FindHealthDriver(N, &mCurrentHealth);
  if (mCurrentDriver == NULL) {
    mCurrentHealth = NULL;
    return 0;
  }
  EFI_HANDLE *Handles = NULL;
  UINTN Count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, NULL, NULL, &Count, &Handles))) {
    return 0;
  }
  CONTROLLER_HEALTH_RECORD **Tail = &gControllerHealthList;
  while (*Tail != NULL) {
    Tail = &(*Tail)->Next;
  }
  UINTN Records = 0;
  for (UINTN Controller = 0; Controller < Count; Controller++) {
    EFI_DRIVER_HEALTH_STATUS Status;
    if (EFI_ERROR(mCurrentHealth->GetHealthStatus(mCurrentHealth, Handles[Controller], NULL, &Status, NULL, NULL))) {
      continue;
    }
    Tail = AppendHealthRecord(Tail, Handles[Controller], NULL, Status);
    Records++;
    for (UINTN Child = 0; Child < Count; Child++) {
      if (!EFI_ERROR(mCurrentHealth->GetHealthStatus(mCurrentHealth, Handles[Controller], Handles[Child], &Status,
                                                     NULL, NULL))) {
        Tail = AppendHealthRecord(Tail, Handles[Controller], Handles[Child], Status);
        Records++;
      }
    }
  }
  DxeFreePool(Handles);
  return Records;
}

VOID BuildControllerHealthList(UINTN N) {
  FreeControllerHealthList();
  UINT64 Count = CountDriverHealthControllers(N);
  gRT->SetVariable(u"DrvHealthCtrlCnt", &gDriverHealthCountGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Count),
                   &Count);
}

/**
  A controller's line: its name from the current driver's Component Name 2
  (in its first language), else "Controller %x Child %x", and its status,
  which the record keeps.
**/
CHAR16 *GetControllerHealthText(CONTROLLER_HEALTH_RECORD *Record) {
  EFI_DRIVER_HEALTH_STATUS Status;
  if (Record == NULL || mCurrentHealth == NULL ||
      EFI_ERROR(mCurrentHealth->GetHealthStatus(mCurrentHealth, Record->Controller, Record->Child, &Status, NULL,
                                                NULL))) {
    return NULL;
  }
  Record->Status = Status;
  CHAR16 *Name = NULL;
  EFI_COMPONENT_NAME2_PROTOCOL *Names = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(mCurrentDriver, &gEfiComponentName2ProtocolGuid, (VOID **)&Names)) &&
      Names != NULL) {
    CHAR8 Language[16];
    FirstLanguage(Names->SupportedLanguages, Language, sizeof(Language));
    CHAR16 *ControllerName = NULL;
    if (!EFI_ERROR(Names->GetControllerName(Names, Record->Controller, Record->Child, Language, &ControllerName)) &&
        ControllerName != NULL) {
      Name = StrDuplicate(ControllerName);
    }
  }
  if (Name == NULL) {
    Name = (CHAR16 *)DxeAllocateZeroPool(64 * sizeof(CHAR16));
    if (Name == NULL) {
      return NULL;
    }
    UnicodeSPrint(Name, 64, u"Controller %x Child %x", (UINTN)Record->Controller, (UINTN)Record->Child);
  }
  CHAR16 *Line = HealthLine(Name, Status);
  DxeFreePool(Name);
  return Line;
}

/**
  The texts of the first 15 messages (entries with string id 0xFFFF or no
  text are skipped), each followed by a line break, in one box titled
  "Driver Health".  The list stays the caller's.
**/
VOID ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE *Messages) {
  if (Messages == NULL || mPostMessage == NULL) {
    return;
  }
  CHAR16 *Joined = NULL;
  UINTN Length = 0;
  for (UINTN Index = 0; Index < MAX_HEALTH_MESSAGES && Messages[Index].HiiHandle != NULL; Index++) {
    if (Messages[Index].StringId == 0xFFFF) {
      continue;
    }
    CHAR16 *Text = GetHiiString(Messages[Index].HiiHandle, Messages[Index].StringId, NULL);
    if (Text == NULL) {
      continue;
    }
    UINTN TextLength = StrLen(Text);
    CHAR16 *Grown = (CHAR16 *)ReallocateZeroPool(Joined, Length == 0 ? 0 : (Length + 1) * sizeof(CHAR16),
                                                 (Length + TextLength + 2) * sizeof(CHAR16));
    if (Grown != NULL) {
      Joined = Grown;
      CopyMem(Joined + Length, Text, TextLength * sizeof(CHAR16));
      Length += TextLength;
      Joined[Length++] = u'\n';
      Joined[Length] = 0;
    }
    DxeFreePool(Text);
  }
  if (Joined != NULL) {
    CHAR16 *Title = GetHiiString(EngineHiiHandle, STR_DRIVER_HEALTH, NULL);
    UINT8 Answer = 0;
    mPostMessage->MessageBox(Title != NULL ? Title : u"Driver Health", Joined, MESSAGE_BOX_OK, &Answer);
    DxeFreePool(Title);
    DxeFreePool(Joined);
  }
}

// GetHealthStatus of a record with its messages (the caller frees them)
// and its form.
static EFI_STATUS ReadHealth(const CONTROLLER_HEALTH_RECORD *Record, EFI_DRIVER_HEALTH_STATUS *Status,
                             EFI_DRIVER_HEALTH_HII_MESSAGE **Messages, EFI_HII_HANDLE *Form) {
  *Messages = NULL;
  *Form = NULL;
  return mCurrentHealth->GetHealthStatus(mCurrentHealth, Record->Controller, Record->Child, Status, Messages, Form);
}

// The configuration form: the page of the form's HII handle becomes the
// control's destination, a page under the control's own page.
static VOID OpenConfigurationPage(CONTROL_INFO *Control, EFI_HII_HANDLE Form) {
  for (UINTN PageId = 0; Control != NULL && Form != NULL && PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle != Form) {
      continue;
    }
    Control->DestinationPage = (UINT16)PageId;
    Page->Flags &= ~PAGE_FLAG_NOT_TOP_LEVEL;
    Page->ParentPageId = Control->PageId;
    return;
  }
}

static BOOLEAN Confirmed(const CHAR16 *Text) {
  UINT8 Answer = 0xFF;
  CHAR16 *Title = GetHiiString(EngineHiiHandle, STR_DRIVER_HEALTH, NULL);
  EFI_STATUS Status =
      mPostMessage->MessageBox(Title != NULL ? Title : u"Driver Health", Text, MESSAGE_BOX_OK_CANCEL, &Answer);
  DxeFreePool(Title);
  return !EFI_ERROR(Status) && Answer == 0 ? TRUE : FALSE;
}

/**
  The flow of the N-th record by the status it holds: the messages for a
  healthy or failed controller, a repair (then the messages), the driver's
  configuration form as the control's destination, a reconnect or a reboot
  once the user confirms.  Nothing without PostMessageProtocol.
**/
VOID RepairDriverHealthController(CONTROL_INFO *Control, UINTN N) {
  if (mPostMessage == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&mPostMessage))) {
    mPostMessage = NULL;
    return;
  }
  CONTROLLER_HEALTH_RECORD *Record = gControllerHealthList;
  for (; Record != NULL && N > 0; N--) {
    Record = Record->Next;
  }
  if (Record == NULL || mCurrentHealth == NULL) {
    return;
  }
  EFI_DRIVER_HEALTH_STATUS Status = Record->Status;
  EFI_DRIVER_HEALTH_HII_MESSAGE *Messages = NULL;
  EFI_HII_HANDLE Form = NULL;
  BOOLEAN Read = FALSE;  // Status, Messages and Form come from a call just made
  switch (Record->Status) {
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusFailed:
      Read = !EFI_ERROR(ReadHealth(Record, &Status, &Messages, &Form));
      break;
    case EfiDriverHealthStatusRepairRequired:
      if (!EFI_ERROR(mCurrentHealth->Repair(mCurrentHealth, Record->Controller, Record->Child, NULL))) {
        Read = !EFI_ERROR(ReadHealth(Record, &Status, &Messages, &Form));
      }
      break;
    case EfiDriverHealthStatusReconnectRequired:
      if (Confirmed(u"Proceed with Reconnecting the Controller")) {
        gBS->DisconnectController(Record->Controller, NULL, NULL);
        gBS->ConnectController(Record->Controller, NULL, NULL, TRUE);
      }
      return;
    case EfiDriverHealthStatusRebootRequired:
      if (!Confirmed(u"Proceed with Sytem Reboot")) {
        return;
      }
      for (CONTROLLER_HEALTH_RECORD *Pending = gControllerHealthList; Pending != NULL; Pending = Pending->Next) {
        if (Pending->Status == EfiDriverHealthStatusRepairRequired) {
          mCurrentHealth->Repair(mCurrentHealth, Pending->Controller, Pending->Child, NULL);
        }
      }
      FreeControllerHealthList();
      gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
      return;
    default:
      break;
  }
  if (Record->Status == EfiDriverHealthStatusConfigurationRequired ||
      (Read && Status == EfiDriverHealthStatusConfigurationRequired)) {
    if (!Read || Status != EfiDriverHealthStatusConfigurationRequired) {
      DxeFreePool(Messages);
      Read = !EFI_ERROR(ReadHealth(Record, &Status, &Messages, &Form));
    }
    if (Read && Form != NULL) {
      ShowDriverHealthMessages(Messages);
      OpenConfigurationPage(Control, Form);
    }
  } else if (Read) {
    ShowDriverHealthMessages(Messages);
  }
  DxeFreePool(Messages);
}
