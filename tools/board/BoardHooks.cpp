#include "tools/board/BoardHooks.h"

#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/BoardVariables.h"
#include "hw/HardwareAccess.h"
#include "protocol/BoardPlatform.h"
#include "tools/board/HardwareHelpers.h"
#include "uefi/ConfigurationTables.h"
#include "uefi/DevicePath.h"

namespace {

// The processor settings as the cache held them at setup entry.
UINT8 *mAmdSetupSnapshot = NULL;
UINT64 mAmdSetupSnapshotSize = 0;
// Where the legacy region's copy of the ACPI root pointer lies, once made.
VOID *mLegacyRsdpCopy = NULL;

// The marker copied into the legacy region after the root pointer.
const UINT8 mLegacyTablesMarker[5] = {'I', 'F', 'E', '$', 0};

// The platform does not come back from a reset.
[[noreturn]] VOID ResetAndWait(UINTN Type) {
  gRT->ResetSystem((EFI_RESET_TYPE)Type, EFI_SUCCESS, 0, NULL);
  for (;;) {
    CpuPause();
  }
}

}  // namespace

VOID PendingResetCheck(VOID) {
  RESET_REQUEST_PROTOCOL *Request = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gResetRequestProtocolGuid, NULL, (VOID **)&Request)) || Request == NULL ||
      Request->ResetPending == 0) {
    return;
  }
  Request->ResetPending = 0;
  ResetAndWait(Request->ResetType);
}

VOID TakeAmdSetupSnapshot(VOID) {
  // A snapshot of an earlier entry says nothing about this one.
  FreePoolAndNull(&mAmdSetupSnapshot);
  mAmdSetupSnapshotSize = 0;
  for (UINTN Index = 0; Index < TableVariableCount() && Index < gVariableCacheCount; Index++) {
    VARIABLE_INFO *Variable = TableVariable(Index);
    if (Variable == NULL || DxeCompareMem(&Variable->Guid, &gAmdSetupGuid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    UINT64 Size = 0;
    UINT8 *Copy = (UINT8 *)GetCachedVariableCopy((UINT32)Index, &Size);
    if (Copy != NULL) {
      DxeFreePool(mAmdSetupSnapshot);  // a later match replaces an earlier one
      mAmdSetupSnapshot = Copy;
      mAmdSetupSnapshotSize = Size;
    }
  }
}

/**
  Before the front end resets on leaving setup: a change of AmdSetup byte
  118, or byte 119 turned on, since the snapshot needs the platform's own
  reset type instead.
**/
VOID AmdSetupResetCheck(VOID) {
  if (mAmdSetupSnapshot == NULL || mAmdSetupSnapshotSize <= AMD_SETUP_ENABLE_BYTE) {
    return;
  }
  UINT8 Stored[AMD_SETUP_SIZE];
  UINTN Size = sizeof(Stored);
  if (EFI_ERROR(gRT->GetVariable(u"AmdSetup", &gAmdSetupGuid, NULL, &Size, Stored)) || Size <= AMD_SETUP_ENABLE_BYTE) {
    return;
  }
  BOOLEAN Changed = Stored[AMD_SETUP_RESET_BYTE] != mAmdSetupSnapshot[AMD_SETUP_RESET_BYTE];
  BOOLEAN Enabled = mAmdSetupSnapshot[AMD_SETUP_ENABLE_BYTE] == 0 && Stored[AMD_SETUP_ENABLE_BYTE] == 1;
  if (Changed || Enabled) {
    ResetAndWait(AMD_SETUP_RESET_TYPE);
  }
}

/**
  Before a UEFI boot option starts: the ACPI root pointer (36 bytes), the
  marker and the SMBIOS entry point (31 bytes) go into the legacy region,
  unless Exitflag exists.
**/
VOID CopyTablesToLegacyRegion(VOID) {
  VOID *Rsdp = GetSystemConfigurationTable(&gEfiAcpi20TableGuid);
  if (Rsdp == NULL) {
    Rsdp = GetSystemConfigurationTable(&gEfiAcpi10TableGuid);
  }
  LEGACY_TABLE_COPY_PROTOCOL *Copy = NULL;
  if (Rsdp == NULL || EFI_ERROR(gBS->LocateProtocol(&gLegacyTableCopyProtocolGuid, NULL, (VOID **)&Copy)) ||
      Copy == NULL) {
    return;
  }
  UINT8 ExitFlag = 0;
  UINTN Size = sizeof(ExitFlag);
  EFI_STATUS Status = gRT->GetVariable(u"Exitflag", &gExitFlagGuid, NULL, &Size, &ExitFlag);
  if (!EFI_ERROR(Status) || Status == EFI_BUFFER_TOO_SMALL) {
    return;
  }
  Copy->CopyTable(Rsdp, 16, ACPI_RSDP_SIZE, &mLegacyRsdpCopy);
  Copy->CopyTable((VOID *)mLegacyTablesMarker, 16, sizeof(mLegacyTablesMarker), NULL);
  VOID *Smbios = GetSystemConfigurationTable(&gEfiSmbiosTableGuid);
  if (Smbios != NULL) {
    Copy->CopyTable(Smbios, 16, SMBIOS_ENTRY_POINT_SIZE, NULL);
  }
}

// Before a legacy boot: the copy of the root pointer is wiped when the CSM
// state asks for it, through the legacy region's DRAM window.
VOID ClearLegacyRsdpCopy(VOID) {
  if (mLegacyRsdpCopy == NULL) {
    return;
  }
  UINT8 Setup[SETUP_VARIABLE_SIZE];
  UINTN Size = sizeof(Setup);
  if (EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup)) ||
      Size <= SETUP_CSM_STATE_BYTE || Setup[SETUP_CSM_STATE_BYTE] != 1) {
    return;
  }
  SetLegacyRegionDramAccess(TRUE);
  ZeroMem(mLegacyRsdpCopy, ACPI_RSDP_SIZE);
  SetLegacyRegionDramAccess(FALSE);
}

// After a legacy boot returned: the option's group is booted again, once
// for each of its other devices.
VOID RetryLegacyGroupBoot(VOID) {
  LEGACY_BBS_INFO Bbs;
  if (EFI_ERROR(GetBbsInfo(&Bbs))) {
    return;
  }
  UINT16 Current = 0;
  UINTN Size = sizeof(Current);
  if (EFI_ERROR(gRT->GetVariable(u"BootCurrent", &gEfiGlobalVariableGuid, NULL, &Size, &Current))) {
    return;
  }
  BOOT_OPTION_RECORD *Option = FindBootOption(Current);
  if (!IsLegacyBootOption(Option)) {
    return;
  }
  for (UINT16 Retry = 1; Retry < Option->LegacyDeviceCount; Retry++) {
    EFI_LEGACY_BIOS_PROTOCOL *LegacyBios = NULL;
    if (EFI_ERROR(LocateLegacyBios(&LegacyBios))) {
      return;
    }
    LegacyBios->LegacyBoot(LegacyBios, (BBS_BBS_DEVICE_PATH *)Option->FilePath, 0, NULL);
  }
}

static EFI_BOOT_HOOK_PROTOCOL *LocateBootHook(VOID) {
  EFI_BOOT_HOOK_PROTOCOL *Hook = NULL;
  return EFI_ERROR(gBS->LocateProtocol(&gEfiBootHookProtocolGuid, NULL, (VOID **)&Hook)) ? NULL : Hook;
}

VOID CallEfiBootHookBefore(VOID) {
  EFI_BOOT_HOOK_PROTOCOL *Hook = LocateBootHook();
  if (Hook != NULL) {
    Hook->BeforeBoot();
  }
}

VOID CallEfiBootHookAfter(VOID) {
  EFI_BOOT_HOOK_PROTOCOL *Hook = LocateBootHook();
  if (Hook != NULL) {
    Hook->AfterBoot();
  }
}
