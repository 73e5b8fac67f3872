// The Key#### hot keys that the POST key poll matches.
#include "engine/boot/BootOptions.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextIn.h"

KEY_OPTION_ARRAY gKeyOptions;

#define KEY_OPTION_GROWTH 10
#define BOOT_OPTION_SUPPORT_KEY 0x00000001U

// KeyData bits of the modifiers and the shift-state bits each stands for.
static const struct {
  UINT32 KeyData;
  UINT32 ShiftState;
} mModifiers[] = {
    {0x00000100U, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED},
    {0x00000200U, EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED},
    {0x00000400U, EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED},
    {0x00000800U, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED},
    {0x00001000U, EFI_MENU_KEY_PRESSED},
    {0x00002000U, EFI_SYS_REQ_PRESSED},
};

VOID FreeKeyOptions(VOID) {
  DxeFreePool(gKeyOptions.Records);
  gKeyOptions.Records = NULL;
  gKeyOptions.Count = 0;
  gKeyOptions.Capacity = 0;
}

VOID ShrinkKeyOptions(VOID) {
  if (gKeyOptions.Count == 0) {
    FreeKeyOptions();
  } else if (gKeyOptions.Count < gKeyOptions.Capacity) {
    KEY_OPTION_RECORD *Shrunk = (KEY_OPTION_RECORD *)ReallocateZeroPool(
        gKeyOptions.Records, (UINTN)(gKeyOptions.Capacity * sizeof(KEY_OPTION_RECORD)),
        (UINTN)(gKeyOptions.Count * sizeof(KEY_OPTION_RECORD)));
    if (Shrunk != NULL) {
      gKeyOptions.Records = Shrunk;
      gKeyOptions.Capacity = gKeyOptions.Count;
    }
  }
}

static UINT16 ReadU16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | Bytes[1] << 8); }

/**
  One Key#### variable: ignored when it is shorter than its keys, when the
  list cannot grow, or when its Boot#### is missing, empty or no longer has
  the recorded CRC.  The record's shift state is the valid bit with both
  keys of each modifier the key data names; its scan code and character are
  the OR of the option's keys.
**/
VOID LoadKeyOption(const CHAR16 *Name) {
  if (gKeyOptions.Count == gKeyOptions.Capacity) {
    KEY_OPTION_RECORD *Grown = (KEY_OPTION_RECORD *)ReallocateZeroPool(
        gKeyOptions.Records, (UINTN)(gKeyOptions.Capacity * sizeof(KEY_OPTION_RECORD)),
        (UINTN)((gKeyOptions.Capacity + KEY_OPTION_GROWTH) * sizeof(KEY_OPTION_RECORD)));
    if (Grown == NULL) {
      return;
    }
    gKeyOptions.Records = Grown;
    gKeyOptions.Capacity += KEY_OPTION_GROWTH;
  }
  UINTN Size = 0;
  UINT8 *Key = (UINT8 *)GetVariableAlloc(Name, &gEfiGlobalVariableGuid, NULL, &Size);
  KEY_OPTION_VIEW View;
  if (Key == NULL || EFI_ERROR(ParseKeyOption(Key, Size, &View))) {
    DxeFreePool(Key);
    return;
  }
  CHAR16 BootName[9];
  UnicodeSPrint(BootName, ARRAY_SIZE(BootName), u"Boot%04X", (UINTN)View.BootOption);
  UINTN BootSize = 0;
  VOID *Boot = GetVariableAlloc(BootName, &gEfiGlobalVariableGuid, NULL, &BootSize);
  UINT32 BootCrc = 0;
  if (Boot != NULL && BootSize != 0) {
    gBS->CalculateCrc32(Boot, BootSize, &BootCrc);
  }
  DxeFreePool(Boot);
  if (BootCrc == 0 || BootCrc != View.BootOptionCrc) {
    DxeFreePool(Key);
    return;
  }
  KEY_OPTION_RECORD *Record = &gKeyOptions.Records[gKeyOptions.Count++];
  ZeroMem(Record, sizeof(*Record));
  Record->ShiftState = EFI_SHIFT_STATE_VALID;
  for (UINTN Index = 0; Index < ARRAY_SIZE(mModifiers); Index++) {
    Record->ShiftState |= (View.KeyData & mModifiers[Index].KeyData) != 0 ? mModifiers[Index].ShiftState : 0;
  }
  Record->BootOption = View.BootOption;
  Record->BootOptionCrc = View.BootOptionCrc;
  for (UINTN Index = 0; Index < View.KeyCount; Index++) {
    Record->ScanCode |= ReadU16(View.Keys + 4 * Index);
    Record->UnicodeChar |= ReadU16(View.Keys + 4 * Index + 2);
  }
  DxeFreePool(Key);
}

struct KEY_NAME_SCAN {
  EFI_UNICODE_COLLATION_PROTOCOL *Collation;
};

static VOID VisitKeyName(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Context) {
  KEY_NAME_SCAN *Scan = (KEY_NAME_SCAN *)Context;
  if (StrSize(Name) == 16 && DxeCompareMem(Guid, &gEfiGlobalVariableGuid, sizeof(EFI_GUID)) == 0 &&
      Scan->Collation->MetaiMatch(Scan->Collation, (CHAR16 *)Name,
                                  (CHAR16 *)u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
    LoadKeyOption(Name);
  }
}

/**
  The hot-key list afresh: BootOptionSupport gets its hot-key bit (written
  with the attributes it had, boot-service and runtime access when it was
  absent); then every global variable name of 16 bytes that matches
  "Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]" (case-insensitive) is loaded.

  @return EFI_SUCCESS; the collation protocol's absence; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS LoadKeyOptions(VOID) {
  FreeKeyOptions();
  UINT32 Support = 0;
  UINT32 Attributes = 0;
  UINTN Size = sizeof(Support);
  if (EFI_ERROR(gRT->GetVariable(u"BootOptionSupport", &gEfiGlobalVariableGuid, &Attributes, &Size, &Support))) {
    Support = 0;
    Attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  }
  Support |= BOOT_OPTION_SUPPORT_KEY;
  gRT->SetVariable(u"BootOptionSupport", &gEfiGlobalVariableGuid, Attributes, sizeof(Support), &Support);

  KEY_NAME_SCAN Scan;
  EFI_STATUS Status = LocateUnicodeCollation(&Scan.Collation);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = ForEachVariableName(VisitKeyName, &Scan);
  ShrinkKeyOptions();
  return Status;
}
