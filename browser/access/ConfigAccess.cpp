// Configuration-string access to drivers' varstores.
#include "browser/access/ConfigAccess.h"

#include "browser/callbacks/Callbacks.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "protocol/HiiConfigAccess.h"

#define FIRST_HEADER_SIZE 50

static bool IsNameValue(const VARIABLE_INFO *Variable) { return (Variable->Flags & VARIABLE_FLAG_NAME_VALUE) != 0; }

// The header names a buffer or EFI varstore by its name; the values of a
// name/value varstore are named in the body instead.
static const CHAR16 *HeaderName(const VARIABLE_INFO *Variable) { return IsNameValue(Variable) ? u"" : Variable->Name; }

/**
  Writes "GUID=...&NAME=...&PATH=..." for a variable and the driver that
  owns it.

  @param Buffer        receives the text.
  @param Size          in: the buffer's size in bytes; out: the size needed,
                       (device-path size + 2 x name length) x 4 + 100.
  @param Variable      the varstore (its GUID).
  @param Name          the name to encode.
  @param DriverHandle  the handle whose device path identifies the driver.
  @return EFI_SUCCESS; EFI_BUFFER_TOO_SMALL; the device-path lookup's status.
**/
EFI_STATUS FormatConfigHeader(CHAR16 *Buffer, UINTN *Size, const VARIABLE_INFO *Variable, const CHAR16 *Name,
                              EFI_HANDLE DriverHandle) {
  EFI_DEVICE_PATH_PROTOCOL *Path;
  EFI_STATUS Status = gBS->HandleProtocol(DriverHandle, &gEfiDevicePathProtocolGuid, (VOID **)&Path);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN PathSize = DxeGetDevicePathSize(Path);
  UINTN Needed = (PathSize + 2 * StrLen(Name)) * 4 + 100;
  if (*Size < Needed || Buffer == NULL) {
    *Size = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *Size = Needed;
  CHAR16 *Out = Buffer;
  CopyMem(Out, u"GUID=", 5 * sizeof(CHAR16));
  Out += 5;
  BytesToHexString(Out, (const UINT8 *)&Variable->Guid, sizeof(EFI_GUID));
  Out += 2 * sizeof(EFI_GUID);
  CopyMem(Out, u"&NAME=", 6 * sizeof(CHAR16));
  Out += 6;
  UINTN NameSize = 8 * StrLen(Name) + 2;
  UnicodeToHexString(Out, &NameSize, Name);
  Out += 4 * StrLen(Name);
  CopyMem(Out, u"&PATH=", 6 * sizeof(CHAR16));
  Out += 6;
  BytesToHexString(Out, (const UINT8 *)Path, PathSize);
  return EFI_SUCCESS;
}

/**
  Builds the header of a variable: the driver is the one that registered the
  variable's package list.  The first attempt uses a 50-byte buffer and is
  repeated once with the size asked for.

  @return EFI_SUCCESS with *Header replaced; EFI_OUT_OF_RESOURCES; the HII
          database's or the device-path lookup's status.
**/
EFI_STATUS BuildConfigHeader(const VARIABLE_INFO *Variable, CHAR16 **Header, UINTN *Length) {
  EFI_STATUS Status = LocateHiiProtocols();
  if (gHiiDatabase == NULL) {
    return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
  }
  EFI_HANDLE Driver;
  Status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, Variable->HiiHandle, &Driver);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Size = FIRST_HEADER_SIZE;
  CHAR16 *Buffer = (CHAR16 *)DxeAllocateZeroPool(Size);
  if (Buffer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Status = FormatConfigHeader(Buffer, &Size, Variable, HeaderName(Variable), Driver);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    DxeFreePool(Buffer);
    Buffer = (CHAR16 *)DxeAllocateZeroPool(Size);
    if (Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Status = FormatConfigHeader(Buffer, &Size, Variable, HeaderName(Variable), Driver);
  }
  if (EFI_ERROR(Status)) {
    DxeFreePool(Buffer);
    return Status;
  }
  FreePoolAndNull(Header);
  *Header = Buffer;
  *Length = StrSize(Buffer);
  return EFI_SUCCESS;
}

// A new pool string: First followed by the parts (NULL-terminated list).
static CHAR16 *JoinText(const CHAR16 *First, const CHAR16 *Second, const CHAR16 *Third = NULL,
                        const CHAR16 *Fourth = NULL, const CHAR16 *Fifth = NULL) {
  const CHAR16 *Parts[] = {First, Second, Third, Fourth, Fifth};
  UINTN Length = 0;
  for (const CHAR16 *Part : Parts) {
    Length += Part != NULL ? StrLen(Part) : 0;
  }
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool((Length + 1) * sizeof(CHAR16));
  if (Text != NULL) {
    for (const CHAR16 *Part : Parts) {
      if (Part != NULL) {
        StrCat(Text, Part);
      }
    }
  }
  return Text;
}

EFI_STATUS AppendOffsetWidth(CHAR16 **String, UINTN *Size, UINT32 Offset, UINT32 Width) {
  CHAR16 Fields[48];
  UnicodeSPrint(Fields, ARRAY_SIZE(Fields), u"&OFFSET=%x&WIDTH=%x", Offset, Width);
  CHAR16 *Joined = JoinText(*String, Fields);
  if (Joined == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  DxeFreePool(*String);
  *String = Joined;
  *Size = StrSize(Joined);
  return EFI_SUCCESS;
}

// The position after Field in Text at or after Start, or NULL.
static const CHAR16 *FindAfter(const CHAR16 *Text, const CHAR16 *Field) {
  CHAR16 *Hit = StrStr(Text, Field);
  return Hit == NULL ? NULL : Hit + StrLen(Field);
}

EFI_STATUS ValidateConfigResults(const CHAR16 *Results, BOOLEAN NameValue) {
  if (Results == NULL || StrnCmp(Results, u"GUID=", 5) != 0) {
    return EFI_NOT_FOUND;
  }
  static const CHAR16 *const Fields[] = {u"&NAME=", u"&PATH=", u"&OFFSET=", u"&WIDTH=", u"&VALUE="};
  UINTN Count = NameValue ? 2 : ARRAY_SIZE(Fields);
  const CHAR16 *Cursor = Results;
  for (UINTN Index = 0; Index < Count; Index++) {
    Cursor = FindAfter(Cursor, Fields[Index]);
    if (Cursor == NULL) {
      return EFI_NOT_FOUND;
    }
  }
  return EFI_SUCCESS;
}

/**
  Decodes hex text (least significant byte last) into *Buffer, replacing the
  buffer once with one of the size the text needs.

  @return EFI_SUCCESS with *Size bytes decoded; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS ParseHexValue(UINT8 **Buffer, UINTN *Size, const CHAR16 *Text) {
  EFI_STATUS Status = HexStringToBuffer(*Buffer, Size, Text, NULL);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    FreePoolAndNull(Buffer);
    *Buffer = (UINT8 *)DxeAllocateZeroPool(*Size);
    if (*Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Status = HexStringToBuffer(*Buffer, Size, Text, NULL);
  }
  return Status;
}

EFI_STATUS ParseNameValue(UINT8 **Buffer, UINTN *Size, const CHAR16 *Text, UINTN Width) {
  if (Width <= 8) {
    return ParseHexValue(Buffer, Size, Text);
  }
  EFI_STATUS Status = HexStringToUnicode((CHAR16 *)*Buffer, Size, Text, NULL);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    if (*Size < Width) {
      *Size = Width;
    }
    FreePoolAndNull(Buffer);
    *Buffer = (UINT8 *)DxeAllocateZeroPool(*Size);
    if (*Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Status = HexStringToUnicode((CHAR16 *)*Buffer, Size, Text, NULL);
  }
  return Status;
}

EFI_STATUS GetDriverConfigAccess(EFI_HII_HANDLE HiiHandle, EFI_HII_CONFIG_ACCESS_PROTOCOL **Access) {
  if (gHiiDatabase == NULL && (EFI_ERROR(LocateHiiProtocols()) || gHiiDatabase == NULL)) {
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE Driver;
  EFI_STATUS Status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, HiiHandle, &Driver);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return gBS->HandleProtocol(Driver, &gEfiHiiConfigAccessProtocolGuid, (VOID **)Access);
}

// The value of "&Name=" in results: the name must stand between '&' and '='
// so that one name inside another (A inside AB) is never taken for it.
static const CHAR16 *FindNamedValue(const CHAR16 *Results, const CHAR16 *Name) {
  UINTN Length = StrLen(Name);
  for (const CHAR16 *Cursor = Results; (Cursor = StrStr(Cursor, u"&")) != NULL; Cursor++) {
    if (StrnCmp(Cursor + 1, Name, Length) == 0 && Cursor[1 + Length] == u'=') {
      return Cursor + 2 + Length;
    }
  }
  return NULL;
}

/**
  Reads a varstore through configuration strings: Config Routing
  ExtractConfig of "header&OFFSET=..&WIDTH=.." for a buffer varstore, the
  owning driver's ConfigAccess ExtractConfig of "header&name" for a
  name/value varstore.  The callback context and InConfigCallFlag are set
  around the call.  At most Width bytes of the answer are kept.

  @return EFI_SUCCESS with *Data (Width bytes, zero-filled beyond the
          answer); EFI_NOT_FOUND for results that do not validate; the
          protocols' statuses; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS ReadVarstoreByConfig(const VARIABLE_INFO *Variable, UINT8 **Data, UINT32 Offset, UINT32 Width) {
  CHAR16 *Header = NULL;
  UINTN Length;
  EFI_STATUS Status = BuildConfigHeader(Variable, &Header, &Length);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CHAR16 *Request = NULL;
  if (IsNameValue(Variable)) {
    Request = JoinText(Header, u"&", Variable->Name);
    Status = Request == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  } else {
    Request = Header;
    Header = NULL;
    Status = AppendOffsetWidth(&Request, &Length, Offset, Width);
  }
  DxeFreePool(Header);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Request);
    return Status;
  }

  EFI_STRING Progress = NULL;
  EFI_STRING Results = NULL;
  // A context that no longer fits the stack skips the call.
  Status = PushCallbackContext(Variable->HiiHandle, 0);
  if (!EFI_ERROR(Status)) {
    UINT8 SavedFlag = InConfigCallFlag;
    InConfigCallFlag = 1;
    if (IsNameValue(Variable)) {
      EFI_HII_CONFIG_ACCESS_PROTOCOL *Access;
      Status = GetDriverConfigAccess(Variable->HiiHandle, &Access);
      if (!EFI_ERROR(Status)) {
        Status = Access->ExtractConfig(Access, Request, &Progress, &Results);
      }
    } else if (gHiiConfigRouting == NULL) {
      Status = EFI_NOT_FOUND;
    } else {
      Status = gHiiConfigRouting->ExtractConfig(gHiiConfigRouting, Request, &Progress, &Results);
    }
    InConfigCallFlag = SavedFlag;
    PopCallbackContext();
  }
  DxeFreePool(Request);
  if (!EFI_ERROR(Status)) {
    Status = ValidateConfigResults(Results, IsNameValue(Variable));
  }

  UINT8 *Parsed = NULL;
  UINTN ParsedSize = 0;
  if (!EFI_ERROR(Status)) {
    const CHAR16 *Value = IsNameValue(Variable) ? FindNamedValue(Results, Variable->Name)
                                                : FindAfter(Results, u"&VALUE=");
    if (Value == NULL) {
      Status = EFI_NOT_FOUND;
    } else if (IsNameValue(Variable)) {
      Status = ParseNameValue(&Parsed, &ParsedSize, Value, Width);
    } else {
      Status = ParseHexValue(&Parsed, &ParsedSize, Value);
    }
  }
  if (!EFI_ERROR(Status)) {
    *Data = (UINT8 *)DxeAllocateZeroPool(Width != 0 ? Width : 1);
    if (*Data == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else if (Parsed != NULL) {
      CopyMem(*Data, Parsed, ParsedSize < Width ? ParsedSize : Width);
    }
  }
  DxeFreePool(Parsed);
  DxeFreePool(Results);
  return Status;
}

/**
  Writes a varstore through Config Routing RouteConfig: the whole buffer from
  offset 0, or "header&name=value&" for a name/value varstore.  The varstore
  "UndiNVData" is never written (success).

  @return EFI_SUCCESS; RouteConfig's status; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS WriteVarstoreByConfig(const VARIABLE_INFO *Variable, const UINT8 *Data, UINTN Size) {
  if (CompareGuid(&Variable->Guid, &gUndiNvDataGuid) && StrCmp(Variable->Name, UNDI_NV_DATA_NAME) == 0) {
    return EFI_SUCCESS;
  }
  CHAR16 *Header = NULL;
  UINTN Length;
  EFI_STATUS Status = BuildConfigHeader(Variable, &Header, &Length);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  CHAR16 *Configuration = NULL;
  if (IsNameValue(Variable)) {
    CHAR16 *Value = NULL;
    UINTN ValueSize;
    Status = ValueToHexString(&Value, &ValueSize, Data, Size);
    if (!EFI_ERROR(Status)) {
      Configuration = JoinText(Header, u"&", Variable->Name, u"=", Value);
      Status = Configuration == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
    }
    if (!EFI_ERROR(Status)) {
      CHAR16 *Closed = JoinText(Configuration, u"&");
      DxeFreePool(Configuration);
      Configuration = Closed;
      Status = Closed == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
    }
    DxeFreePool(Value);
  } else {
    CHAR16 Fields[40];
    UnicodeSPrint(Fields, ARRAY_SIZE(Fields), u"&OFFSET=0&WIDTH=%x&VALUE=", (UINT32)Size);
    CHAR16 *Value = (CHAR16 *)DxeAllocateZeroPool((2 * Size + 1) * sizeof(CHAR16));
    if (Value == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      BufferToHexString(Value, NULL, Data, Size, 2 * Size);
      Configuration = JoinText(Header, Fields, Value);
      Status = Configuration == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
      DxeFreePool(Value);
    }
  }
  DxeFreePool(Header);
  if (!EFI_ERROR(Status)) {
    Status = RouteConfiguration(Configuration);
  }
  DxeFreePool(Configuration);
  return Status;
}

EFI_STATUS RouteConfiguration(const CHAR16 *Configuration) {
  if (gHiiConfigRouting == NULL) {
    return EFI_NOT_FOUND;
  }
  EFI_STRING Progress = NULL;
  UINT8 SavedFlag = InConfigCallFlag;
  InConfigCallFlag = 1;
  EFI_STATUS Status = gHiiConfigRouting->RouteConfig(gHiiConfigRouting, Configuration, &Progress);
  InConfigCallFlag = SavedFlag;
  return Status;
}
