// The choice of language for a string look-up: the candidate match of the
// look-ups, the RFC 4646 match of the string writers, the language list of a
// package and the two copies of PlatformLang.
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

static const CHAR8 mDefaultLanguage[] = "en-US";

// The end of the language at Text (at ';' or NUL).
static UINTN LanguageLength(const CHAR8 *Text) {
  UINTN Length = 0;
  while (Text[Length] != 0 && Text[Length] != ';') {
    Length++;
  }
  return Length;
}

static CHAR8 *CopyLanguage(const CHAR8 *Text, UINTN Length) {
  CHAR8 *Copy = (CHAR8 *)DxeAllocateZeroPool(Length + 1);
  if (Copy != NULL) {
    CopyMem(Copy, Text, Length);
  }
  return Copy;
}

/**
  Matches one candidate against a list.

  @return the language of the list the candidate picks (see
          PickSupportedLanguage), or NULL; *Length receives its length.
**/
static const CHAR8 *MatchCandidate(const CHAR8 *List, const CHAR8 *Candidate, UINTN *Length) {
  UINTN CandidateLength = LanguageLength(Candidate);
  UINTN Dash = CandidateLength;
  for (UINTN Index = 0; Index < CandidateLength; Index++) {
    if (Candidate[Index] == '-') {
      Dash = Index;
      break;
    }
  }
  const CHAR8 *Partial = NULL;
  UINTN PartialLength = 0;
  for (const CHAR8 *Language = List; *Language != 0;) {
    UINTN ThisLength = LanguageLength(Language);
    UINTN Index = 0;
    while (Index < CandidateLength && Index < ThisLength && Candidate[Index] == Language[Index]) {
      Index++;
    }
    if (Index == CandidateLength) {
      *Length = ThisLength;
      return Language;
    }
    if (Index >= Dash) {
      Partial = Language;
      PartialLength = ThisLength;
    }
    Language += ThisLength;
    if (*Language == ';') {
      Language++;
    }
  }
  *Length = PartialLength;
  return Partial;
}

/**
  Picks the language of a list that the first matching candidate names.

  @param SupportedLanguages  the ';'-separated list.
  @param ...                 candidate codes (const CHAR8 *), ended by NULL;
                             a NULL or empty candidate before the end is
                             skipped only when empty.
  @return a new copy of the chosen language, or NULL (no list, no match, or
          an exhausted pool).
**/
CHAR8 *EFIAPI PickSupportedLanguage(const CHAR8 *SupportedLanguages, ...) {
  if (SupportedLanguages == NULL) {
    return NULL;
  }
  VA_LIST Args;
  VA_START(Args, SupportedLanguages);
  CHAR8 *Answer = NULL;
  for (;;) {
    const CHAR8 *Candidate = VA_ARG(Args, const CHAR8 *);
    if (Candidate == NULL) {
      break;
    }
    if (*Candidate == 0) {
      continue;
    }
    UINTN Length = 0;
    const CHAR8 *Match = MatchCandidate(SupportedLanguages, Candidate, &Length);
    if (Match != NULL) {
      Answer = CopyLanguage(Match, Length);
      break;
    }
  }
  VA_END(Args);
  return Answer;
}

static CHAR8 LowerAscii(CHAR8 Char) { return (Char >= 'A' && Char <= 'Z') ? (CHAR8)(Char + 32) : Char; }

/**
  The RFC 4646 best-language match of one language against a list: the code
  itself, then shorter and shorter prefixes cut at a '-', each compared with
  whole languages of the list, letters without regard to case.

  @return a new copy of the list's language, or NULL.
**/
CHAR8 *GetBestLanguage(const CHAR8 *SupportedLanguages, const CHAR8 *Language) {
  if (SupportedLanguages == NULL || Language == NULL) {
    return NULL;
  }
  UINTN Length = LanguageLength(Language);
  while (Length > 0) {
    for (const CHAR8 *Entry = SupportedLanguages; *Entry != 0;) {
      UINTN EntryLength = LanguageLength(Entry);
      if (EntryLength == Length) {
        UINTN Index = 0;
        while (Index < Length && LowerAscii(Entry[Index]) == LowerAscii(Language[Index])) {
          Index++;
        }
        if (Index == Length) {
          return CopyLanguage(Entry, EntryLength);
        }
      }
      Entry += EntryLength;
      if (*Entry == ';') {
        Entry++;
      }
    }
    while (Length > 0 && Language[Length - 1] != '-') {
      Length--;
    }
    if (Length > 0) {
      Length--;  // drop the '-'
    }
  }
  return NULL;
}

/**
  Reads the language list of a package list: a size query (repeated with a
  2-byte buffer where the protocol refuses a query without one), then the
  list.

  @return the list (terminated ASCII, pool memory), or NULL when the
          package list has none or cannot be read.
**/
CHAR8 *GetPackageLanguages(EFI_HII_HANDLE HiiHandle) {
  HiiHandle = ResolveHiiHandle(HiiHandle);
  if (gHiiString == NULL) {
    LocateHiiProtocols();
  }
  if (gHiiString == NULL || HiiHandle == NULL) {
    return NULL;
  }
  CHAR8 Probe[2] = {0, 0};
  UINTN Size = 0;
  EFI_STATUS Status = gHiiString->GetLanguages(gHiiString, HiiHandle, NULL, &Size);
  if (Status == EFI_INVALID_PARAMETER) {
    Size = sizeof(Probe);
    Status = gHiiString->GetLanguages(gHiiString, HiiHandle, Probe, &Size);
    if (Status == EFI_SUCCESS) {
      return Probe[0] == 0 ? NULL : CopyLanguage(Probe, 1);
    }
  }
  if (Status != EFI_BUFFER_TOO_SMALL || Size == 0) {
    return NULL;
  }
  CHAR8 *List = (CHAR8 *)DxeAllocateZeroPool(Size + 1);
  if (List == NULL) {
    return NULL;
  }
  if (EFI_ERROR(gHiiString->GetLanguages(gHiiString, HiiHandle, List, &Size)) || List[0] == 0) {
    DxeFreePool(List);
    return NULL;
  }
  return List;
}

// Reads PlatformLang into a new terminated buffer; NULL when it is absent
// or empty.
static CHAR8 *ReadPlatformLang(VOID) {
  UINTN Size = 0;
  CHAR8 *Value = (CHAR8 *)GetVariableAlloc(u"PlatformLang", &gEfiGlobalVariableGuid, NULL, &Size);
  if (Value != NULL && Value[0] == 0) {
    DxeFreePool(Value);
    return NULL;
  }
  return Value;
}

// Copies a language code into a fixed buffer of ENGINE_LANGUAGE_SIZE bytes,
// cut and terminated.
static VOID StoreLanguage(CHAR8 *Buffer, const CHAR8 *Source) {
  UINTN Length = AsciiStrLen(Source);
  if (Length >= ENGINE_LANGUAGE_SIZE) {
    Length = ENGINE_LANGUAGE_SIZE - 1;
  }
  ZeroMem(Buffer, ENGINE_LANGUAGE_SIZE);
  CopyMem(Buffer, Source, Length);
}

static CHAR8 mPlatformLangCache[ENGINE_LANGUAGE_SIZE];

/**
  The library's copy of PlatformLang.

  @param Refresh  read the variable again.
  @return the code; "en-US" when the variable is absent.
**/
const CHAR8 *GetPlatformLangCache(BOOLEAN Refresh) {
  if (mPlatformLangCache[0] == 0 || Refresh) {
    CHAR8 *Value = ReadPlatformLang();
    StoreLanguage(mPlatformLangCache, Value != NULL ? Value : mDefaultLanguage);
    DxeFreePool(Value);
  }
  return mPlatformLangCache;
}

CHAR8 EngineDisplayLanguage[ENGINE_LANGUAGE_SIZE];

/**
  Reads PlatformLang into the engine's display language: at most
  ENGINE_LANGUAGE_SIZE - 1 characters, terminated; "en-US" when the
  variable is absent.
**/
VOID RefreshEngineDisplayLanguage(VOID) {
  CHAR8 *Value = ReadPlatformLang();
  StoreLanguage(EngineDisplayLanguage, Value != NULL ? Value : mDefaultLanguage);
  DxeFreePool(Value);
}
