// Driver health (see DriverHealth.h).
#include "engine/boot/DriverHealth.h"

#include "engine/rtl/Rtl.h"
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
