// Reading strings: the library's look-ups in the best language of a package
// and the engine's own look-up with its display language.
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

static const CHAR8 mDefaultLanguage[] = "en-US";

// The library half takes the string protocol of its own, located again on
// every read: a pointer kept across reads would outlive a protocol that its
// driver uninstalls (or a platform that goes away with it).
static EFI_HII_STRING_PROTOCOL *LibraryStringProtocol(VOID) {
  EFI_HII_STRING_PROTOCOL *String = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiHiiStringProtocolGuid, NULL, (VOID **)&String))) {
    return NULL;
  }
  return String;
}

EFI_HII_HANDLE ResolveHiiHandle(EFI_HII_HANDLE HiiHandle) {
  return HiiHandle == OWN_HII_HANDLE ? EngineHiiHandle : HiiHandle;
}

/**
  Reads a string in the best language of the package: the first of the
  candidates (Requested, when given, then Preferred, "en-US", and the
  package's first language) that the package's list matches.  When the
  protocol answers EFI_INVALID_LANGUAGE for that language, every language
  of the list is tried in order until one answers otherwise.

  @return the GetString status (EFI_BUFFER_TOO_SMALL with *Size set for a
          short buffer); EFI_NOT_FOUND without the protocol, without a
          language list or without a matching language.
**/
static EFI_STATUS ReadInBestLanguage(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR8 *Requested,
                                     const CHAR8 *Preferred, UINTN *Size, CHAR16 *Buffer) {
  EFI_HII_STRING_PROTOCOL *String = LibraryStringProtocol();
  HiiHandle = ResolveHiiHandle(HiiHandle);
  if (String == NULL || Size == NULL) {
    return EFI_NOT_FOUND;
  }
  CHAR8 *List = GetPackageLanguages(HiiHandle);
  if (List == NULL) {
    return EFI_NOT_FOUND;
  }
  CHAR8 *Answer;
  if (Requested != NULL && Requested[0] != 0) {
    Answer = PickSupportedLanguage(List, Requested, Preferred, mDefaultLanguage, mDefaultLanguage, List, NULL);
  } else {
    Answer = PickSupportedLanguage(List, Preferred, mDefaultLanguage, mDefaultLanguage, List, NULL);
  }
  if (Answer == NULL) {
    DxeFreePool(List);
    return EFI_NOT_FOUND;
  }
  EFI_STATUS Status = String->GetString(String, Answer, HiiHandle, Token, Buffer, Size, NULL);
  DxeFreePool(Answer);
  // The package claims the language but the string is not in it: try the
  // list's languages in order.
  for (CHAR8 *Language = List; Status == EFI_INVALID_LANGUAGE && *Language != 0;) {
    CHAR8 *End = Language;
    while (*End != 0 && *End != ';') {
      End++;
    }
    CHAR8 Saved = *End;
    *End = 0;
    Status = String->GetString(String, Language, HiiHandle, Token, Buffer, Size, NULL);
    *End = Saved;
    Language = (Saved == ';') ? End + 1 : End;
  }
  DxeFreePool(List);
  return Status;
}

/**
  Reads a string in the best language for Language, then PlatformLang (the
  library's copy, read once), "en-US" and the package's first language.

  @param HiiHandle  the package list (OWN_HII_HANDLE: the own package).
  @param Token      the string token.
  @param Language   ASCII code, or NULL.
  @param Size       in: the buffer's size in bytes; out: the string's size.
  @param Buffer     receives the string.
  @return as GetString; EFI_NOT_FOUND without protocol, list or language.
**/
EFI_STATUS HiiGetStringInLanguage(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR8 *Language, UINTN *Size,
                                  CHAR16 *Buffer) {
  return ReadInBestLanguage(HiiHandle, Token, Language, GetPlatformLangCache(FALSE), Size, Buffer);
}

/**
  Reads a string in the best language for PlatformLang (read again from
  NVRAM), "en-US" and the package's first language.  Parameters and results
  as HiiGetStringInLanguage.
**/
EFI_STATUS HiiGetStringToBuffer(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, UINTN *Size, CHAR16 *Buffer) {
  return ReadInBestLanguage(HiiHandle, Token, NULL, GetPlatformLangCache(TRUE), Size, Buffer);
}

/**
  The engine's string look-up.

  @param HiiHandle  the package list (OWN_HII_HANDLE: the own package).
  @param Token      the string token.
  @param Language   UCS-2 code, or NULL for the engine's display language.
  @return a new pool copy of the string, or NULL when it cannot be found.
          A platform that refuses size queries without a buffer answers an
          empty string for a string it does not have.
**/
CHAR16 *GetHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Language) {
  LocateHiiProtocols();
  if (gHiiString == NULL) {
    return NULL;
  }
  HiiHandle = ResolveHiiHandle(HiiHandle);
  if (HiiHandle == NULL) {
    return NULL;
  }
  CHAR8 *Requested = NULL;
  const CHAR8 *Lookup;
  if (Language != NULL) {
    Requested = UnicodeToAsciiAlloc(Language);
    if (Requested == NULL) {
      return NULL;
    }
    Lookup = Requested;
  } else {
    if (EngineDisplayLanguage[0] == 0) {
      RefreshEngineDisplayLanguage();
    }
    Lookup = EngineDisplayLanguage;
  }

  // The size of the string; where the protocol refuses a query without a
  // buffer, it is asked again with one of two bytes.
  CHAR16 Probe[1] = {0};
  BOOLEAN Probed = FALSE;
  UINTN Size = 0;
  EFI_STATUS Status = HiiGetStringInLanguage(HiiHandle, Token, Lookup, &Size, NULL);
  if (Status == EFI_INVALID_PARAMETER) {
    Probed = TRUE;
    Size = sizeof(Probe);
    Status = HiiGetStringInLanguage(HiiHandle, Token, Lookup, &Size, Probe);
  }
  BOOLEAN Direct = FALSE;
  if (Status != EFI_BUFFER_TOO_SMALL && Status != EFI_SUCCESS) {
    // Not found through the package's languages (or the list could not be
    // read): ask for "en-US" directly, and read it the same way.
    Direct = TRUE;
    Size = Probed ? sizeof(Probe) : 0;
    Status = gHiiString->GetString(gHiiString, mDefaultLanguage, HiiHandle, Token, Probed ? Probe : NULL, &Size, NULL);
  }
  CHAR16 *Text = NULL;
  if (Status == EFI_BUFFER_TOO_SMALL) {
    Text = (CHAR16 *)DxeAllocateZeroPool(Size + sizeof(CHAR16));
    EFI_STATUS ReadStatus = EFI_OUT_OF_RESOURCES;
    if (Text != NULL) {
      ReadStatus = Direct ? gHiiString->GetString(gHiiString, mDefaultLanguage, HiiHandle, Token, Text, &Size, NULL)
                          : HiiGetStringInLanguage(HiiHandle, Token, Lookup, &Size, Text);
    }
    if (EFI_ERROR(ReadStatus)) {
      FreePoolAndNull(&Text);
    }
  } else if (Status == EFI_SUCCESS || Probed) {
    // An empty string fitted the probe, or nothing was found where the
    // probe had to be made.
    Text = (CHAR16 *)DxeAllocateZeroPool(sizeof(CHAR16));
  }
  DxeFreePool(Requested);
  return Text;
}

/**
  HiiGetStringToBuffer into a pool buffer of the caller, made larger when
  it is too small.

  @param Size    in: the size of *Buffer in bytes (ignored when *Buffer is
                 NULL); out: the string's size.
  @param Buffer  in/out: the buffer; replaced by one of the reported size
                 when the first read answers EFI_BUFFER_TOO_SMALL.
  @return the read's status; EFI_OUT_OF_RESOURCES when the larger buffer
          cannot be made.
**/
EFI_STATUS GetHiiStringBuffer(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, UINTN *Size, CHAR16 **Buffer) {
  if (Size == NULL || Buffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Buffer == NULL) {
    *Size = 0;
  }
  EFI_STATUS Status = HiiGetStringToBuffer(HiiHandle, Token, Size, *Buffer);
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return Status;
  }
  FreePoolAndNull(Buffer);
  *Buffer = (CHAR16 *)DxeAllocateZeroPool(*Size);
  if (*Buffer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  return HiiGetStringToBuffer(HiiHandle, Token, Size, *Buffer);
}
