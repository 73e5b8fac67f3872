// Writing strings: a token set in every language, a text set or added in
// the best language, and new tokens of the own package.
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

static EFI_HII_STRING_PROTOCOL *StringProtocol(VOID) {
  if (gHiiString == NULL) {
    LocateHiiProtocols();
  }
  return gHiiString;
}

// Calls Visit with each language of a ';'-separated list, split in place;
// stops when Visit answers FALSE.
template <typename VISIT>
static VOID ForEachLanguage(CHAR8 *List, VISIT Visit) {
  for (CHAR8 *Language = List; *Language != 0;) {
    CHAR8 *End = Language;
    while (*End != 0 && *End != ';') {
      End++;
    }
    CHAR8 Saved = *End;
    *End = 0;
    BOOLEAN More = Visit(Language);
    *End = Saved;
    if (!More) {
      return;
    }
    Language = (Saved == ';') ? End + 1 : End;
  }
}

/**
  Sets an existing token to Text in every language of the package, in list
  order.

  @return EFI_SUCCESS; the first SetString failure; EFI_NOT_FOUND without
          the HII String protocol or without a language list;
          EFI_INVALID_PARAMETER for a NULL text.
**/
EFI_STATUS HiiSetStringAllLanguages(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Text) {
  if (Text == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_HII_STRING_PROTOCOL *String = StringProtocol();
  if (String == NULL) {
    return EFI_NOT_FOUND;
  }
  HiiHandle = ResolveHiiHandle(HiiHandle);
  CHAR8 *List = GetPackageLanguages(HiiHandle);
  if (List == NULL) {
    return EFI_NOT_FOUND;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  ForEachLanguage(List, [&](const CHAR8 *Language) {
    Status = String->SetString(String, HiiHandle, Token, Language, Text, NULL);
    return EFI_ERROR(Status) ? FALSE : TRUE;
  });
  DxeFreePool(List);
  return Status;
}

/**
  Stores Text in the package's best language for Language (RFC 4646 match).

  @param Token  the token to set, or 0 for a new one.
  @return the token set or made; 0xFFFF when Text is NULL, the package has no
          languages, none matches, or the protocol fails.
**/
EFI_STRING_ID SetHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Language,
                           const CHAR16 *Text) {
  EFI_HII_STRING_PROTOCOL *String = StringProtocol();
  if (Text == NULL || Language == NULL || String == NULL) {
    return INVALID_STRING_TOKEN;
  }
  HiiHandle = ResolveHiiHandle(HiiHandle);
  CHAR8 *List = GetPackageLanguages(HiiHandle);
  CHAR8 *Wanted = UnicodeToAsciiAlloc(Language);
  CHAR8 *Best = GetBestLanguage(List, Wanted);
  EFI_STRING_ID Result = INVALID_STRING_TOKEN;
  if (Best != NULL) {
    EFI_STATUS Status;
    if (Token != 0) {
      Status = String->SetString(String, HiiHandle, Token, Best, Text, NULL);
    } else {
      Status = String->NewString(String, HiiHandle, &Token, Best, NULL, Text, NULL);
    }
    if (!EFI_ERROR(Status)) {
      Result = Token;
    }
  }
  DxeFreePool(Best);
  DxeFreePool(Wanted);
  DxeFreePool(List);
  return Result;
}

// The own package's language list, read once.
static CHAR8 *mOwnLanguages;

/**
  Adds Text as a new token of the own package in every language: NewString
  in the first language of the list, SetString of that token in the others.
  When that gives no token, AddStringAllLanguages makes one.

  @param Ignored  not used.
  @return the token, or 0xFFFF.
**/
EFI_STRING_ID AddOwnStringAllLanguages(EFI_HII_HANDLE Ignored, const CHAR16 *Text) {
  if (Text == NULL) {
    return INVALID_STRING_TOKEN;
  }
  EFI_HII_STRING_PROTOCOL *String = StringProtocol();
  if (mOwnLanguages == NULL) {
    mOwnLanguages = GetPackageLanguages(EngineHiiHandle);
  }
  EFI_STRING_ID Token = 0;
  if (String != NULL && mOwnLanguages != NULL) {
    BOOLEAN First = TRUE;
    ForEachLanguage(mOwnLanguages, [&](const CHAR8 *Language) {
      if (First) {
        First = FALSE;
        if (EFI_ERROR(String->NewString(String, EngineHiiHandle, &Token, Language, NULL, Text, NULL))) {
          Token = 0;
          return FALSE;
        }
      } else {
        String->SetString(String, EngineHiiHandle, Token, Language, Text, NULL);
      }
      return TRUE;
    });
  }
  if (Token == 0) {
    Token = AddStringAllLanguages(EngineHiiHandle, Text);
  }
  return Token;
}

VOID ReleaseHiiStringCaches(VOID) {
  FreePoolAndNull(&mOwnLanguages);
  FreeGlyphWidthTable();
}
