// The Key#### hot keys that the POST key poll matches.
#include "engine/boot/BootOptions.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/SimpleTextIn.h"

KEY_OPTION_ARRAY gKeyOptions;

#define KEY_OPTION_GROWTH 10
#define BOOT_OPTION_SUPPORT_KEY 0x00000001U
// Key#### layout: KeyData, the Boot#### CRC, the Boot#### number, then the
// keys as {scan code, character} pairs from offset 12.
#define KEY_OPTION_KEYS_OFFSET 12
#define KEY_DATA_SHIFT 0x00000100U
#define KEY_DATA_CONTROL 0x00000200U
#define KEY_DATA_ALT 0x00000400U
#define KEY_DATA_LOGO 0x00000800U
#define KEY_DATA_MENU 0x00001000U
#define KEY_DATA_SYSREQ 0x00002000U

VOID FreeKeyOptions(VOID) {
  DxeFreePool(gKeyOptions.Records);
  gKeyOptions.Records = NULL;
  gKeyOptions.Count = 0;
  gKeyOptions.Capacity = 0;
}

static UINT32 Read32(const UINT8 *P) { return (UINT32)P[0] | (UINT32)P[1] << 8 | (UINT32)P[2] << 16 | (UINT32)P[3] << 24; }
static UINT16 Read16(const UINT8 *P) { return (UINT16)(P[0] | P[1] << 8); }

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
  if (Key == NULL || Size < KEY_OPTION_KEYS_OFFSET) {
    DxeFreePool(Key);
    return;
  }
  UINT32 KeyData = Read32(Key);
  UINT32 Crc = Read32(Key + 4);
  UINT16 BootOption = Read16(Key + 8);
  UINTN KeyCount = KeyData >> 30;
  if (Size < KEY_OPTION_KEYS_OFFSET + 4 * KeyCount) {
    DxeFreePool(Key);
    return;
  }
  CHAR16 BootName[9];
  UnicodeSPrint(BootName, sizeof(BootName), u"Boot%04X", (UINT64)BootOption);
  UINTN BootSize = 0;
  VOID *Boot = GetVariableAlloc(BootName, &gEfiGlobalVariableGuid, NULL, &BootSize);
  UINT32 BootCrc = 0;
  if (Boot != NULL && BootSize != 0) {
    gBS->CalculateCrc32(Boot, BootSize, &BootCrc);
  }
  DxeFreePool(Boot);
  if (BootCrc == 0 || BootCrc != Crc) {
    DxeFreePool(Key);
    return;
  }
  KEY_OPTION_RECORD *Record = &gKeyOptions.Records[gKeyOptions.Count++];
  ZeroMem(Record, sizeof(*Record));
  Record->ShiftState = EFI_SHIFT_STATE_VALID;
  Record->ShiftState |= (KeyData & KEY_DATA_SHIFT) != 0 ? EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED : 0;
  Record->ShiftState |= (KeyData & KEY_DATA_CONTROL) != 0 ? EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED : 0;
  Record->ShiftState |= (KeyData & KEY_DATA_ALT) != 0 ? EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED : 0;
  Record->ShiftState |= (KeyData & KEY_DATA_LOGO) != 0 ? EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED : 0;
  Record->ShiftState |= (KeyData & KEY_DATA_MENU) != 0 ? EFI_MENU_KEY_PRESSED : 0;
  Record->ShiftState |= (KeyData & KEY_DATA_SYSREQ) != 0 ? EFI_SYS_REQ_PRESSED : 0;
  Record->BootOption = BootOption;
  Record->BootOptionCrc = Crc;
  for (UINTN Index = 0; Index < KeyCount; Index++) {
    Record->ScanCode |= Read16(Key + KEY_OPTION_KEYS_OFFSET + 4 * Index);
    Record->UnicodeChar |= Read16(Key + KEY_OPTION_KEYS_OFFSET + 4 * Index + 2);
  }
  DxeFreePool(Key);
}

/**
  The hot-key list afresh: BootOptionSupport gets its hot-key bit (written
  with the attributes it had, boot-service and runtime access when it was
  absent); then every variable name of 16 bytes that matches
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

  EFI_UNICODE_COLLATION_PROTOCOL *Collation = NULL;
  EFI_STATUS Status = LocateUnicodeCollation(&Collation);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN BufferSize = 80;
  CHAR16 *Name = (CHAR16 *)DxeAllocateZeroPool(BufferSize);
  if (Name == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_GUID Guid;
  for (;;) {
    UINTN NameSize = BufferSize;
    Status = gRT->GetNextVariableName(&NameSize, Name, &Guid);
    if (Status == EFI_BUFFER_TOO_SMALL) {
      CHAR16 *Larger = (CHAR16 *)ReallocateZeroPool(Name, BufferSize, NameSize);
      if (Larger == NULL) {
        Status = EFI_OUT_OF_RESOURCES;
        break;
      }
      Name = Larger;
      BufferSize = NameSize;
      continue;
    }
    if (EFI_ERROR(Status)) {
      break;
    }
    if (StrSize(Name) == 16 && Collation->MetaiMatch(Collation, Name, (CHAR16 *)u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
      LoadKeyOption(Name);
    }
  }
  DxeFreePool(Name);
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
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}
