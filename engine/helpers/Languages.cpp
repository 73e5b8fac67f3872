// Strings added to a package in every language it supports.
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

#define INVALID_STRING_TOKEN ((EFI_STRING_ID)0xFFFF)

// The HII String protocol, located when it is not known yet.
static EFI_HII_STRING_PROTOCOL *HiiStringProtocol(VOID) {
  if (gHiiString == NULL) {
    LocateHiiProtocols();
  }
  if (gHiiString == NULL) {
    gBS->LocateProtocol(&gEfiHiiStringProtocolGuid, NULL, (VOID **)&gHiiString);
  }
  return gHiiString;
}

/**
  Reads a package's language list and splits it in place: the languages
  follow one another as terminated ASCII texts up to *End.

  @return the list (the caller frees it), or NULL when the package has no
          list or the pool is exhausted.
**/
static CHAR8 *ReadLanguageList(EFI_HII_STRING_PROTOCOL *String, EFI_HII_HANDLE HiiHandle, CHAR8 **End) {
  CHAR8 Probe[2] = {0, 0};
  UINTN Size = 0;
  EFI_STATUS Status = String->GetLanguages(String, HiiHandle, NULL, &Size);
  if (Status == EFI_INVALID_PARAMETER) {
    // Some implementations refuse a size query without a buffer.
    Size = sizeof(Probe);
    Status = String->GetLanguages(String, HiiHandle, Probe, &Size);
  }
  if (Status != EFI_BUFFER_TOO_SMALL || Size == 0 || Size == (UINTN)-1) {
    return NULL;
  }
  CHAR8 *List = (CHAR8 *)DxeAllocateZeroPool(Size + 1);
  if (List == NULL) {
    return NULL;
  }
  if (EFI_ERROR(String->GetLanguages(String, HiiHandle, List, &Size))) {
    DxeFreePool(List);
    return NULL;
  }
  UINTN Length = AsciiStrLen(List);
  for (UINTN Index = 0; Index < Length; Index++) {
    if (List[Index] == ';') {
      List[Index] = 0;
    }
  }
  *End = List + Length;
  return List;
}

// The language after Language in a split list (empty entries skipped), or
// NULL at the end.
static const CHAR8 *NextLanguage(const CHAR8 *Language, const CHAR8 *End) {
  for (Language += AsciiStrLen(Language) + 1; Language < End; Language += AsciiStrLen(Language) + 1) {
    if (*Language != 0) {
      return Language;
    }
  }
  return NULL;
}

static const CHAR8 *FirstLanguage(const CHAR8 *List, const CHAR8 *End) {
  return (*List != 0) ? List : NextLanguage(List, End);
}

/**
  Adds a text as a new string in every language of a package: NewString in
  the first language, then SetString of that token in the others.  When a
  language refuses the token, a new token is made in that language and every
  other language is set again with it.

  @param HiiHandle  the package list.
  @param Text       the text.
  @return the token; 0xFFFF when no token could be made (no text, no HII
          String protocol, no languages, or NewString failed).
**/
EFI_STRING_ID AddStringAllLanguages(EFI_HII_HANDLE HiiHandle, const CHAR16 *Text) {
  if (Text == NULL) {
    return INVALID_STRING_TOKEN;
  }
  EFI_HII_STRING_PROTOCOL *String = HiiStringProtocol();
  if (String == NULL) {
    return INVALID_STRING_TOKEN;
  }
  CHAR8 *End = NULL;
  CHAR8 *List = ReadLanguageList(String, HiiHandle, &End);
  if (List == NULL) {
    return INVALID_STRING_TOKEN;
  }
  UINTN LanguageCount = 0;
  for (const CHAR8 *Language = FirstLanguage(List, End); Language != NULL; Language = NextLanguage(Language, End)) {
    LanguageCount++;
  }
  EFI_STRING_ID Token = INVALID_STRING_TOKEN;
  const CHAR8 *Owner = FirstLanguage(List, End);
  // Each round makes one token; a token refused again asks for another round,
  // at most one per language.
  for (UINTN Round = 0; Owner != NULL && Round < LanguageCount; Round++) {
    EFI_STRING_ID NewToken = 0;
    if (EFI_ERROR(String->NewString(String, HiiHandle, &NewToken, Owner, NULL, Text, NULL))) {
      break;
    }
    Token = NewToken;
    const CHAR8 *Refused = NULL;
    for (const CHAR8 *Language = FirstLanguage(List, End); Language != NULL; Language = NextLanguage(Language, End)) {
      if (Language != Owner && EFI_ERROR(String->SetString(String, HiiHandle, Token, Language, Text, NULL))) {
        Refused = Language;
        break;
      }
    }
    Owner = Refused;
  }
  DxeFreePool(List);
  return Token;
}
