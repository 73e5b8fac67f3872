// A configuration-access implementation over UEFI variables: the header of
// a configuration string names the variable (GUID= and NAME=), its blocks
// the bytes.  Nothing of this system installs it; a driver whose storage is
// a plain variable can.
#include "engine/hii/VariableConfigAccess.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

#define GUID_DIGITS (2 * sizeof(EFI_GUID))
// A name longer than this is no variable of ours.
#define NAME_CHARS_LIMIT 128

// The variable a configuration string names, read whole.
struct NAMED_VARIABLE {
  EFI_GUID Guid;
  CHAR16 Name[NAME_CHARS_LIMIT + 1];
  UINT32 Attributes;
  UINTN Size;
  UINT8 *Data;
};

static BOOLEAN IsHexDigit(CHAR16 Char) {
  return (Char >= u'0' && Char <= u'9') || (Char >= u'a' && Char <= u'f') || (Char >= u'A' && Char <= u'F');
}

/**
  Reads the GUID= and NAME= fields at the start of a configuration string
  and the variable they name.

  @return EFI_SUCCESS with Variable->Data (the caller frees it);
          EFI_INVALID_PARAMETER for a header that is not GUID=32 digits,
          then &NAME= with whole groups of four digits; EFI_NOT_FOUND for
          a variable that does not exist.
**/
static EFI_STATUS ReadNamedVariable(const CHAR16 *Configuration, NAMED_VARIABLE *Variable) {
  if (StrnCmp(Configuration, u"GUID=", 5) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16 *Digits = Configuration + 5;
  for (UINTN Index = 0; Index < GUID_DIGITS; Index++) {
    if (!IsHexDigit(Digits[Index])) {
      return EFI_INVALID_PARAMETER;
    }
  }
  HexTextToBytes(Digits, sizeof(EFI_GUID), (UINT8 *)&Variable->Guid);
  const CHAR16 *Name = Digits + GUID_DIGITS;
  if (StrnCmp(Name, u"&NAME=", 6) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  Name += 6;
  UINTN NameDigits = 0;
  while (IsHexDigit(Name[NameDigits])) {
    NameDigits++;
  }
  if (NameDigits == 0 || NameDigits % 4 != 0 || NameDigits / 4 > NAME_CHARS_LIMIT) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Characters = HexTextToUnicode(Name, NameDigits / 4, Variable->Name);
  Variable->Name[Characters] = 0;
  Variable->Data = (UINT8 *)GetVariableAlloc(Variable->Name, &Variable->Guid, &Variable->Attributes, &Variable->Size);
  return Variable->Data == NULL ? EFI_NOT_FOUND : EFI_SUCCESS;
}

static EFI_HII_CONFIG_ROUTING_PROTOCOL *ConfigRouting(VOID) {
  if (gHiiConfigRouting == NULL) {
    LocateHiiProtocols();
  }
  return gHiiConfigRouting;
}

/**
  Answers a request for a variable's bytes: its blocks, or the whole
  variable when the request names none, as a configuration with VALUE
  fields.

  @return EFI_SUCCESS with *Results (pool memory of the caller);
          EFI_INVALID_PARAMETER for missing arguments or a bad header;
          EFI_NOT_FOUND for a missing variable or without Config Routing;
          the routing's BlockToConfig failure (a block past the variable).
**/
static EFI_STATUS EFIAPI VariableExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, const CHAR16 *Request,
                                               EFI_STRING *Progress, EFI_STRING *Results) {
  if (Request == NULL || Progress == NULL || Results == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = (EFI_STRING)Request;
  NAMED_VARIABLE Variable = {};
  EFI_STATUS Status = ReadNamedVariable(Request, &Variable);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CHAR16 *Whole = NULL;
  const CHAR16 *Blocks = Request;
  if (StrStr(Request, u"&OFFSET=") == NULL) {
    CHAR16 Fields[40];
    UnicodeSPrint(Fields, ARRAY_SIZE(Fields), u"&OFFSET=0&WIDTH=%lx", (UINT64)Variable.Size);
    UINTN Length = StrLen(Request);
    Whole = (CHAR16 *)DxeAllocateZeroPool((Length + StrLen(Fields) + 1) * sizeof(CHAR16));
    if (Whole == NULL) {
      DxeFreePool(Variable.Data);
      return EFI_OUT_OF_RESOURCES;
    }
    CopyMem(Whole, Request, Length * sizeof(CHAR16));
    StrCat(Whole, Fields);
    Blocks = Whole;
  }
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing = ConfigRouting();
  EFI_STRING BlockProgress = NULL;
  Status = Routing == NULL ? EFI_NOT_FOUND
                           : Routing->BlockToConfig(Routing, Blocks, Variable.Data, Variable.Size, Results,
                                                    &BlockProgress);
  if (!EFI_ERROR(Status)) {
    *Progress = (EFI_STRING)Request + StrLen(Request);
  }
  DxeFreePool(Whole);
  DxeFreePool(Variable.Data);
  return Status;
}

/**
  Writes the blocks of a configuration into the variable it names, which
  keeps its size and attributes.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for missing arguments or a bad
          header; EFI_NOT_FOUND for a missing variable or without Config
          Routing; the routing's ConfigToBlock failure (EFI_BUFFER_TOO_SMALL
          for a block past the variable: nothing is written); SetVariable's.
**/
static EFI_STATUS EFIAPI VariableRouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, const CHAR16 *Configuration,
                                             EFI_STRING *Progress) {
  if (Configuration == NULL || Progress == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = (EFI_STRING)Configuration;
  NAMED_VARIABLE Variable = {};
  EFI_STATUS Status = ReadNamedVariable(Configuration, &Variable);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing = ConfigRouting();
  UINTN Size = Variable.Size;
  EFI_STRING BlockProgress = NULL;
  Status = Routing == NULL ? EFI_NOT_FOUND
                           : Routing->ConfigToBlock(Routing, Configuration, Variable.Data, &Size, &BlockProgress);
  if (!EFI_ERROR(Status)) {
    Status = gRT->SetVariable(Variable.Name, &Variable.Guid, Variable.Attributes, Variable.Size, Variable.Data);
  }
  if (!EFI_ERROR(Status)) {
    *Progress = (EFI_STRING)Configuration + StrLen(Configuration);
  }
  DxeFreePool(Variable.Data);
  return Status;
}

static EFI_STATUS EFIAPI VariableCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL *This, EFI_BROWSER_ACTION Action,
                                          EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                                          EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  return EFI_UNSUPPORTED;
}

EFI_HII_CONFIG_ACCESS_PROTOCOL gVariableConfigAccess = {VariableExtractConfig, VariableRouteConfig,
                                                        VariableCallback};
