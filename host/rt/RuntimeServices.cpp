// The runtime-services table: EFIAPI entries that reach the platform through
// Firmware::Current().  Each entry first asks the fault injector whether this
// call is to fail, then hands the call to its module.
#include "host/bs/Faults.h"
#include "host/core/Firmware.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"
#include "host/tables/Tables.h"

namespace host {

namespace {

// Runs Call unless a fault is armed for this call of Service, whose status
// is then answered instead.
template <typename Body>
EFI_STATUS Guarded(const char *Service, Body Call) {
  EFI_STATUS Status;
  if (Firmware::Current().faults().Check(Service, &Status)) {
    return Status;
  }
  return Call();
}

EFI_STATUS EFIAPI RtGetTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *Capabilities) {
  return Guarded("GetTime", [&] { return Firmware::Current().rtc().GetTime(Time, Capabilities); });
}

EFI_STATUS EFIAPI RtSetTime(EFI_TIME *Time) {
  return Guarded("SetTime", [&] { return Firmware::Current().rtc().SetTime(Time); });
}

EFI_STATUS EFIAPI RtGetWakeupTime(BOOLEAN *Enabled, BOOLEAN *Pending, EFI_TIME *Time) {
  return Guarded("GetWakeupTime", [&] { return Firmware::Current().rtc().GetWakeupTime(Enabled, Pending, Time); });
}

EFI_STATUS EFIAPI RtSetWakeupTime(BOOLEAN Enable, EFI_TIME *Time) {
  return Guarded("SetWakeupTime", [&] { return Firmware::Current().rtc().SetWakeupTime(Enable, Time); });
}

// The host never leaves physical mode, so there is no map to switch to.
EFI_STATUS EFIAPI RtSetVirtualAddressMap(UINTN MemoryMapSize, UINTN DescriptorSize, UINT32 DescriptorVersion,
                                         EFI_MEMORY_DESCRIPTOR *VirtualMap) {
  return Guarded("SetVirtualAddressMap", [&] { return EFI_UNSUPPORTED; });
}

EFI_STATUS EFIAPI RtConvertPointer(UINTN DebugDisposition, VOID **Address) {
  return Guarded("ConvertPointer", [&] { return EFI_UNSUPPORTED; });
}

EFI_STATUS EFIAPI RtGetVariable(const CHAR16 *VariableName, const EFI_GUID *VendorGuid, UINT32 *Attributes,
                                UINTN *DataSize, VOID *Data) {
  return Guarded("GetVariable", [&] {
    return Firmware::Current().variables().Get(VariableName, VendorGuid, Attributes, DataSize, Data);
  });
}

EFI_STATUS EFIAPI RtGetNextVariableName(UINTN *VariableNameSize, CHAR16 *VariableName, EFI_GUID *VendorGuid) {
  return Guarded("GetNextVariableName", [&] {
    return Firmware::Current().variables().GetNextName(VariableNameSize, VariableName, VendorGuid);
  });
}

EFI_STATUS EFIAPI RtSetVariable(const CHAR16 *VariableName, const EFI_GUID *VendorGuid, UINT32 Attributes,
                                UINTN DataSize, const VOID *Data) {
  return Guarded("SetVariable", [&] {
    return Firmware::Current().variables().Set(VariableName, VendorGuid, Attributes, DataSize, Data);
  });
}

EFI_STATUS EFIAPI RtGetNextHighMonotonicCount(UINT32 *HighCount) {
  return Guarded("GetNextHighMonotonicCount", [&] {
    if (HighCount == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    *HighCount = Firmware::Current().tables().NextHighMonotonicCount();
    return EFI_SUCCESS;
  });
}

// ResetSystem ends the running scenario; it does not return.  An injected
// fault stands for a reset that did not happen: the call returns.
VOID EFIAPI RtResetSystem(EFI_RESET_TYPE ResetType, EFI_STATUS ResetStatus, UINTN DataSize, VOID *ResetData) {
  EFI_STATUS Status;
  if (Firmware::Current().faults().Check("ResetSystem", &Status)) {
    return;
  }
  Firmware::Current().RequestReset(ResetType, ResetStatus);
}

EFI_STATUS EFIAPI RtUpdateCapsule(EFI_CAPSULE_HEADER **CapsuleHeaderArray, UINTN CapsuleCount,
                                  EFI_PHYSICAL_ADDRESS ScatterGatherList) {
  return Guarded("UpdateCapsule", [&] { return EFI_UNSUPPORTED; });
}

EFI_STATUS EFIAPI RtQueryCapsuleCapabilities(EFI_CAPSULE_HEADER **CapsuleHeaderArray, UINTN CapsuleCount,
                                             UINT64 *MaximumCapsuleSize, EFI_RESET_TYPE *ResetType) {
  return Guarded("QueryCapsuleCapabilities", [&] { return EFI_UNSUPPORTED; });
}

EFI_STATUS EFIAPI RtQueryVariableInfo(UINT32 Attributes, UINT64 *MaximumVariableStorageSize,
                                      UINT64 *RemainingVariableStorageSize, UINT64 *MaximumVariableSize) {
  return Guarded("QueryVariableInfo", [&] {
    return Firmware::Current().variables().QueryInfo(Attributes, MaximumVariableStorageSize,
                                                     RemainingVariableStorageSize, MaximumVariableSize);
  });
}

}  // namespace

// Fills every entry of the runtime-services table and its header; the CRC is
// Tables' to compute.
void FillRuntimeServices(EFI_RUNTIME_SERVICES *Table) {
  Table->Hdr.Signature = EFI_RUNTIME_SERVICES_SIGNATURE;
  Table->Hdr.Revision = EFI_SPECIFICATION_REVISION;
  Table->Hdr.HeaderSize = sizeof(EFI_RUNTIME_SERVICES);
  Table->GetTime = RtGetTime;
  Table->SetTime = RtSetTime;
  Table->GetWakeupTime = RtGetWakeupTime;
  Table->SetWakeupTime = RtSetWakeupTime;
  Table->SetVirtualAddressMap = RtSetVirtualAddressMap;
  Table->ConvertPointer = RtConvertPointer;
  Table->GetVariable = RtGetVariable;
  Table->GetNextVariableName = RtGetNextVariableName;
  Table->SetVariable = RtSetVariable;
  Table->GetNextHighMonotonicCount = RtGetNextHighMonotonicCount;
  Table->ResetSystem = RtResetSystem;
  Table->UpdateCapsule = RtUpdateCapsule;
  Table->QueryCapsuleCapabilities = RtQueryCapsuleCapabilities;
  Table->QueryVariableInfo = RtQueryVariableInfo;
}

}  // namespace host
