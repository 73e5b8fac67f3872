// The status items of the security pages: the state of each Secure Boot key
// database (SecureVarPresent and the browser's copies of the Secure Boot
// variables) and the TPM items of the "Setup" store.
#include "browser/callbacks/Callbacks.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/BoardVariables.h"
#include "hw/HardwareAccess.h"
#include "protocol/BoardPlatform.h"
#include "protocol/BoardVariableAccess.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/board/PlatformHooks.h"
#include "uefi/ImageAuthentication.h"
#include "uefi/UefiSpec.h"

namespace {

struct KEY_DATABASE {
  const CHAR16 *Name;
  const EFI_GUID *Guid;
  const CHAR16 *Default;  // under EFI_GLOBAL_VARIABLE
};

// In the order of SecureVarPresent.
const KEY_DATABASE mKeyDatabases[KEY_DATABASE_COUNT] = {
    {u"dbx", &gEfiImageSecurityDatabaseGuid, u"dbxDefault"}, {u"dbt", &gEfiImageSecurityDatabaseGuid, u"dbtDefault"},
    {u"dbr", &gEfiImageSecurityDatabaseGuid, u"dbrDefault"}, {u"db", &gEfiImageSecurityDatabaseGuid, u"dbDefault"},
    {u"KEK", &gEfiGlobalVariableGuid, u"KEKDefault"},        {u"PK", &gEfiGlobalVariableGuid, u"PKDefault"},
};

// The certificates the status reports (build configuration).
const UINT8 mCarriedDigests[2][SHA256_DIGEST_SIZE] = {{SETUP_SECURE_BOOT_DIGEST_1}, {SETUP_SECURE_BOOT_DIGEST_2}};

// The one-byte Secure Boot variables the page shows beside the status.
const CHAR16 *const mSecureBootModes[] = {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode", u"DeployedMode"};

const EFI_GUID *const mKnownSignatureTypes[] = {
    &gEfiCertX509Sha256Guid, &gEfiCertX509Sha384Guid, &gEfiCertX509Sha512Guid,
    &gEfiCertSha256Guid,     &gEfiCertX509Guid,       &gEfiCertRsa2048Guid,
    &gEfiCertRsa2048Sha256Guid, &gEfiCertRsa2048Sha1Guid, &gEfiCertExternalManagementGuid,
};

SIGNATURE_HASH_PROTOCOL *mSignatureHash = NULL;
UINT8 mKeyStatus[KEY_DATABASE_COUNT];

BOOLEAN SameGuid(const EFI_GUID *A, const EFI_GUID *B) { return DxeCompareMem(A, B, sizeof(EFI_GUID)) == 0; }

BOOLEAN IsCertificateList(const EFI_SIGNATURE_LIST *List) {
  return SameGuid(&List->SignatureType, &gEfiCertRsa2048Guid) || SameGuid(&List->SignatureType, &gEfiCertX509Guid);
}

// The list header at Offset (the data need not be aligned).
EFI_SIGNATURE_LIST ListAt(const UINT8 *Data, UINTN Offset) {
  EFI_SIGNATURE_LIST List;
  CopyMem(&List, Data + Offset, sizeof(List));
  return List;
}

// The database in a new pool buffer; NULL (with *Size 0) when it does not
// exist or cannot be read.
UINT8 *ReadKeyDatabase(const KEY_DATABASE *Database, UINTN *Size, BOOLEAN *Exists) {
  *Size = 0;
  *Exists = gRT->GetVariable(Database->Name, Database->Guid, NULL, Size, NULL) == EFI_BUFFER_TOO_SMALL;
  if (!*Exists) {
    *Size = 0;
    return NULL;
  }
  UINT8 *Data = (UINT8 *)DxeAllocatePool(*Size);
  if (Data == NULL || EFI_ERROR(gRT->GetVariable(Database->Name, Database->Guid, NULL, Size, Data))) {
    DxeFreePool(Data);
    *Size = 0;
    return NULL;
  }
  return Data;
}

// 2 when the database holds its default from a list boundary on, 3 when it
// holds more than that; Status otherwise.  Data is a checked database.
UINT8 CompareWithDefault(const KEY_DATABASE *Database, const UINT8 *Data, UINTN Size, UINT8 Status) {
  UINT8 *Default = (UINT8 *)DxeAllocatePool(Size);
  UINTN DefaultSize = Size;
  if (Default == NULL ||
      EFI_ERROR(gRT->GetVariable(Database->Default, &gEfiGlobalVariableGuid, NULL, &DefaultSize, Default)) ||
      DefaultSize == 0) {
    DxeFreePool(Default);
    return Status;
  }
  for (UINTN Offset = 0; Offset + sizeof(EFI_SIGNATURE_LIST) <= Size && DefaultSize <= Size - Offset;) {
    UINT32 ListSize = ListAt(Data, Offset).SignatureListSize;
    if (ListSize < SIGNATURE_LIST_MIN_SIZE || ListSize > KEY_DATABASE_MAX_SIZE) {
      break;
    }
    if (DxeCompareMem(Data + Offset, Default, DefaultSize) == 0) {
      Status = Size > DefaultSize ? KEY_DATABASE_DEFAULT_AND_MORE : KEY_DATABASE_DEFAULT;
      break;
    }
    Offset += ListSize;
  }
  DxeFreePool(Default);
  return Status;
}

// TRUE when a certificate list's first signature is one the status reports.
BOOLEAN HoldsCarriedCertificate(const UINT8 *Data, UINTN Size) {
  for (UINTN Offset = 0; Offset + sizeof(EFI_SIGNATURE_LIST) <= Size;) {
    EFI_SIGNATURE_LIST List = ListAt(Data, Offset);
    if (List.SignatureListSize < CERTIFICATE_LIST_MIN_SIZE || List.SignatureListSize > KEY_DATABASE_MAX_SIZE) {
      return FALSE;
    }
    if (IsCertificateList(&List)) {
      if (mSignatureHash == NULL &&
          EFI_ERROR(gBS->LocateProtocol(&gSignatureHashProtocolGuid, NULL, (VOID **)&mSignatureHash))) {
        mSignatureHash = NULL;
        return FALSE;
      }
      // The checked list holds its first signature: owner, then the data.
      const UINT8 *Certificate =
          Data + Offset + sizeof(EFI_SIGNATURE_LIST) + List.SignatureHeaderSize + EFI_SIGNATURE_OWNER_SIZE;
      UINTN Length = List.SignatureSize - EFI_SIGNATURE_OWNER_SIZE;
      UINT8 Digest[SHA256_DIGEST_SIZE];
      if (!EFI_ERROR(
              mSignatureHash->HashBuffers(mSignatureHash, &gEfiHashAlgorithmSha256Guid, 1, &Certificate, &Length, Digest))) {
        for (const UINT8 *Carried : mCarriedDigests) {
          if (DxeCompareMem(Digest, Carried, SHA256_DIGEST_SIZE) == 0) {
            return TRUE;
          }
        }
      }
    }
    Offset += List.SignatureListSize;
  }
  return FALSE;
}

// The status and the Secure Boot variables into the forms browser's copies
// of their varstores, so that the Secure Boot page shows them.
VOID SecureBootStatusMirror(VOID) {
  UINT8 SavedFlag = InCallbackFlag;
  InCallbackFlag = 1;
  UINT8 Present[KEY_DATABASE_COUNT];
  UINTN Size = sizeof(Present);
  if (!EFI_ERROR(gRT->GetVariable(u"SecureVarPresent", &gSecureBootSetupGuid, NULL, &Size, Present))) {
    SetBrowserData(Size, Present, &gSecureBootSetupGuid, u"SecureVarPresent");
  }
  for (const CHAR16 *Name : mSecureBootModes) {
    UINT8 Value = 0;
    Size = sizeof(Value);
    if (!EFI_ERROR(gRT->GetVariable(Name, &gEfiGlobalVariableGuid, NULL, &Size, &Value))) {
      SetBrowserData(Size, &Value, &gEfiGlobalVariableGuid, Name);
    }
  }
  InCallbackFlag = SavedFlag;
}

}  // namespace

/**
  Checks the signature lists of a key database (see the header).

  @return EFI_SUCCESS with the signature count; EFI_INVALID_PARAMETER without
          Count; EFI_SECURITY_VIOLATION for a database that is not sound.
**/
EFI_STATUS CountSignatureListEntries(const UINT8 *Buffer, UINTN Size, UINTN *Count) {
  if (Count == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Count = 0;
  if (Buffer == NULL || Size > KEY_DATABASE_MAX_SIZE) {
    return EFI_SECURITY_VIOLATION;
  }
  UINTN Signatures = 0;
  UINTN Offset = 0;
  while (Offset < Size) {
    if (Size - Offset < sizeof(EFI_SIGNATURE_LIST)) {
      return EFI_SECURITY_VIOLATION;  // a tail shorter than a list header
    }
    EFI_SIGNATURE_LIST List = ListAt(Buffer, Offset);
    BOOLEAN Known = FALSE;
    for (const EFI_GUID *Type : mKnownSignatureTypes) {
      Known = Known || SameGuid(&List.SignatureType, Type);
    }
    UINTN Smallest = IsCertificateList(&List) ? EFI_SIGNATURE_OWNER_SIZE + 1 : EFI_SIGNATURE_OWNER_SIZE;
    if (!Known || List.SignatureListSize < SIGNATURE_LIST_MIN_SIZE || List.SignatureListSize > Size - Offset ||
        List.SignatureHeaderSize != 0 || List.SignatureSize < Smallest ||
        List.SignatureSize > List.SignatureListSize - sizeof(EFI_SIGNATURE_LIST)) {
      return EFI_SECURITY_VIOLATION;
    }
    Signatures += (List.SignatureListSize - sizeof(EFI_SIGNATURE_LIST)) / List.SignatureSize;
    Offset += List.SignatureListSize;
  }
  *Count = Signatures;
  return EFI_SUCCESS;
}

/**
  After defaults were loaded or changes discarded: the state of dbx, dbt,
  dbr, db, KEK and PK into SecureVarPresent and the browser's copies.  A
  database that is empty or not sound ends the update, SecureVarPresent
  keeping what it held.
**/
VOID SecureBootKeyStatus(VOID) {
  for (UINTN Index = 0; Index < KEY_DATABASE_COUNT; Index++) {
    const KEY_DATABASE *Database = &mKeyDatabases[Index];
    mKeyStatus[Index] = KEY_DATABASE_ABSENT;
    BOOLEAN Exists;
    UINTN Size;
    UINT8 *Data = ReadKeyDatabase(Database, &Size, &Exists);
    if (!Exists) {
      continue;
    }
    UINTN Count = 0;
    if (Data == NULL || EFI_ERROR(CountSignatureListEntries(Data, Size, &Count)) || Count == 0) {
      DxeFreePool(Data);
      return;
    }
    UINT8 Status = CompareWithDefault(Database, Data, Size, KEY_DATABASE_PRESENT);
    if (HoldsCarriedCertificate(Data, Size)) {
      Status = KEY_DATABASE_CARRIED_CERTIFICATE;
    }
    mKeyStatus[Index] = Status;
    DxeFreePool(Data);
  }
  gRT->SetVariable(u"SecureVarPresent", &gSecureBootSetupGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(mKeyStatus),
                   mKeyStatus);
  SecureBootStatusMirror();
}

namespace {

// The TPM items of the "Setup" store: offset and what it receives.
enum TPM_ITEM_SOURCE : UINT8 { TpmData, TpmAbsent, TpmFlag, TpmFlagBit, TpmBank };
struct TPM_ITEM {
  UINT8 Offset;
  TPM_ITEM_SOURCE Source;
  UINT8 Argument;  // the data byte, the flag mask, the flag's bit number, the bank mask
};
const TPM_ITEM mTpmItems[] = {
    {0x37, TpmData, 19}, {0x34, TpmData, 3},  {0x2C, TpmData, 4},   {0x33, TpmData, 8},   {0x2D, TpmData, 9},
    {0x2E, TpmData, 10}, {0x2F, TpmData, 11}, {0x31, TpmData, 12},  {0x32, TpmData, 13},  {0x36, TpmData, 14},
    {0x35, TpmAbsent, 0}, {0x3C, TpmData, 23}, {0x44, TpmFlag, 0x01}, {0x45, TpmFlag, 0x02}, {0x46, TpmFlag, 0x04},
    {0x47, TpmFlag, 0x08}, {0x48, TpmFlagBit, 4}, {0x3F, TpmBank, 0x01}, {0x40, TpmBank, 0x02}, {0x41, TpmBank, 0x04},
    {0x42, TpmBank, 0x08}, {0x43, TpmBank, 0x10},
};

// The TPM's access register of locality 0: all ones without a TPM.
constexpr UINTN kTpmAccessRegister = 0xFED40000;
constexpr UINTN kPcrBitmapMaxSize = 20;

}  // namespace

/**
  After defaults were loaded: the TPM items of the cached "Setup" store from
  the TPM driver's information, the PCR banks and whether a TPM answers.
**/
VOID TpmSetupStatus(VOID) {
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Access)) || Access == NULL) {
    return;
  }
  UINT8 *Cached = NULL;
  UINT64 CachedSize = 0;
  BOOLEAN CachedEnable =
      !EFI_ERROR(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Cached, &CachedSize)) && Cached != NULL &&
      CachedSize > SETUP_TPM_ENABLE_BYTE && Cached[SETUP_TPM_ENABLE_BYTE] != 0;
  UINT8 Stored[SETUP_VARIABLE_SIZE];
  UINTN StoredSize = sizeof(Stored);
  BOOLEAN StoredEnable = !EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &StoredSize, Stored)) &&
                         StoredSize > SETUP_TPM_ENABLE_BYTE && Stored[SETUP_TPM_ENABLE_BYTE] != 0;
  UINT8 Absent = CachedEnable && StoredEnable && MmioRead8(kTpmAccessRegister) == 0xFF ? 1 : 0;

  TPM_PLATFORM_INFO_PROTOCOL *Tpm = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gTpmPlatformInfoProtocolGuid, NULL, (VOID **)&Tpm)) || Tpm == NULL) {
    return;
  }
  UINT8 Banks[kPcrBitmapMaxSize] = {0};
  UINTN BanksSize = sizeof(Banks);
  if (EFI_ERROR(gRT->GetVariable(u"PCRBitmap", &gPcrBitmapGuid, NULL, &BanksSize, Banks)) || BanksSize == 0) {
    Banks[0] = 0;
  }
  // The engine's store of these items is the "Setup" varstore.
  UINT32 Index;
  if (EFI_ERROR(FindCachedVariableIndex(u"Setup", &gSetupVariableGuid, &Index))) {
    return;
  }
  for (const TPM_ITEM &Item : mTpmItems) {
    UINT8 Value = 0;
    switch (Item.Source) {
      case TpmData:
        Value = Tpm->Data[Item.Argument];
        break;
      case TpmAbsent:
        Value = Absent;
        break;
      case TpmFlag:
        Value = (UINT8)(Tpm->Flags & Item.Argument);
        break;
      case TpmFlagBit:
        Value = (UINT8)((Tpm->Flags >> Item.Argument) & 1);
        break;
      case TpmBank:
        Value = Banks[0] & Item.Argument;
        break;
    }
    SetVariableValue(Index, Item.Offset, 1, &Value);
  }
}
