// Configuration strings: writing a buffer into the forms browser's copy of
// a varstore, and decoding the NAME=, hex and PATH= parts of a configuration
// string.
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
#include "protocol/FormBrowser2.h"

// The routing header the browser's answer is put behind: placeholder
// values, so that the text is a well-formed request for BlockToConfig.
static const CHAR16 mPlaceholderHeader[] = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
#define PLACEHOLDER_HEADER_CHARS (ARRAY_SIZE(mPlaceholderHeader) - 1)
static_assert(PLACEHOLDER_HEADER_CHARS == 56, "header of 56 characters (112 bytes)");

static const CHAR16 mValueField[] = u"&VALUE=";

// Both located once and kept.
static EFI_FORM_BROWSER2_PROTOCOL *mFormBrowser;
static EFI_HII_CONFIG_ROUTING_PROTOCOL *mConfigRouting;

// Removes every "&VALUE=" field with its value (up to the next '&' or the
// end) from the text, in place.
static VOID RemoveValueFields(CHAR16 *Text) {
  UINTN FieldLength = ARRAY_SIZE(mValueField) - 1;
  CHAR16 *Out = Text;
  for (CHAR16 *In = Text; *In != 0;) {
    if (StrnCmp(In, mValueField, FieldLength) == 0) {
      In += FieldLength;
      while (*In != 0 && *In != u'&') {
        In++;
      }
      continue;
    }
    *Out++ = *In++;
  }
  *Out = 0;
}

/**
  Writes a buffer into the forms browser's current configuration of a
  varstore: the browser's configuration is retrieved behind a placeholder
  header, its values are dropped so that a request naming each OFFSET and
  WIDTH remains, Config Routing BlockToConfig fills the new values in from
  the buffer, and the browser is given the result.

  @param Size    the buffer's size in bytes.
  @param Buffer  the varstore's new bytes.
  @param Guid    the varstore's GUID.
  @param Name    the varstore's name.
  @return the status of the browser's set; the retrieve's status when it is
          not EFI_BUFFER_TOO_SMALL; the BlockToConfig failure;
          EFI_NOT_FOUND without either protocol; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS SetBrowserData(UINTN Size, const UINT8 *Buffer, const EFI_GUID *Guid, const CHAR16 *Name) {
  if (mFormBrowser == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, NULL, (VOID **)&mFormBrowser))) {
    mFormBrowser = NULL;
  }
  if (mConfigRouting == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gEfiHiiConfigRoutingProtocolGuid, NULL, (VOID **)&mConfigRouting))) {
    mConfigRouting = NULL;
  }
  if (mFormBrowser == NULL || mConfigRouting == NULL) {
    return EFI_NOT_FOUND;
  }

  UINTN ResultSize = 0;
  EFI_STATUS Status = mFormBrowser->BrowserCallback(mFormBrowser, &ResultSize, NULL, TRUE, Guid, Name);
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return Status;
  }
  UINTN HeaderSize = PLACEHOLDER_HEADER_CHARS * sizeof(CHAR16);
  CHAR16 *Request = (CHAR16 *)DxeAllocateZeroPool(ResultSize + HeaderSize + sizeof(CHAR16));
  if (Request == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Request, mPlaceholderHeader, HeaderSize);
  Status = mFormBrowser->BrowserCallback(mFormBrowser, &ResultSize, Request + PLACEHOLDER_HEADER_CHARS, TRUE, Guid,
                                         Name);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Request);
    return Status;
  }
  RemoveValueFields(Request);

  EFI_STRING Configuration = NULL;
  EFI_STRING Progress = NULL;
  Status = mConfigRouting->BlockToConfig(mConfigRouting, Request, Buffer, Size, &Configuration, &Progress);
  if (!EFI_ERROR(Status) && Configuration != NULL) {
    UINTN ConfigurationSize = StrSize(Configuration);
    Status = mFormBrowser->BrowserCallback(mFormBrowser, &ConfigurationSize, Configuration, FALSE, Guid, Name);
  }
  DxeFreePool(Configuration);
  DxeFreePool(Request);
  return Status;
}

static INTN HexValue(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9') {
    return Char - u'0';
  }
  if (Char >= u'a' && Char <= u'f') {
    return Char - u'a' + 10;
  }
  if (Char >= u'A' && Char <= u'F') {
    return Char - u'A' + 10;
  }
  return -1;
}

/**
  Decodes 4-digit hex groups into characters.

  @param Text    the digits.
  @param Count   the most characters to write.
  @param Buffer  receives them (no terminator).
  @return the characters written; decoding stops at the first character
          that is not a hex digit (a final short group is not taken).
**/
UINTN HexTextToUnicode(const CHAR16 *Text, UINTN Count, CHAR16 *Buffer) {
  if (Text == NULL || Buffer == NULL) {
    return 0;
  }
  UINTN Written = 0;
  for (; Written < Count; Written++) {
    UINT32 Value = 0;
    for (UINTN Digit = 0; Digit < 4; Digit++) {
      INTN Nibble = HexValue(Text[Written * 4 + Digit]);
      if (Nibble < 0) {
        return Written;
      }
      Value = (Value << 4) | (UINT32)Nibble;
    }
    Buffer[Written] = (CHAR16)Value;
  }
  return Written;
}

/**
  Decodes hex digit pairs into bytes, the first digit of a pair being the
  high nibble; a final single digit gives a byte of its own value.

  @return the bytes written (at most Count); decoding stops at the first
          character that is not a hex digit.
**/
UINTN HexTextToBytes(const CHAR16 *Text, UINTN Count, UINT8 *Buffer) {
  if (Text == NULL || Buffer == NULL) {
    return 0;
  }
  UINTN Written = 0;
  for (const CHAR16 *Digit = Text; Written < Count && HexValue(*Digit) >= 0; Written++) {
    INTN High = HexValue(Digit[0]);
    INTN Low = HexValue(Digit[1]);
    if (Low < 0) {
      Buffer[Written++] = (UINT8)High;
      break;
    }
    Buffer[Written] = (UINT8)((High << 4) | Low);
    Digit += 2;
  }
  return Written;
}

// A device path is taken only when its nodes, each at least a header long,
// lead to an end node inside Size bytes; the first node's type must be one
// of the path types (hardware to BBS) or the end type.
static BOOLEAN WellFormedPath(const UINT8 *Path, UINTN Size) {
  if (Size < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return FALSE;
  }
  UINT8 FirstType = Path[0];
  if ((FirstType < HARDWARE_DEVICE_PATH || FirstType > BBS_DEVICE_PATH) && FirstType != END_DEVICE_PATH_TYPE) {
    return FALSE;
  }
  for (UINTN Offset = 0; Offset + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= Size;) {
    const UINT8 *Node = Path + Offset;
    UINTN Length = (UINTN)Node[2] | ((UINTN)Node[3] << 8);
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || Length > Size - Offset) {
      return FALSE;
    }
    if (Node[0] == END_DEVICE_PATH_TYPE && Node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
      return TRUE;
    }
    Offset += Length;
  }
  return FALSE;
}

/**
  Finds the handle of the device path that a configuration string's
  "&PATH=" field names.

  @param Configuration  the configuration string.
  @param Handle         receives the handle LocateDevicePath finds.
  @return EFI_SUCCESS; EFI_NOT_FOUND without the field, for a path that is
          not well formed up to its end node, or when no handle carries it;
          EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS DevicePathFromConfigPath(const CHAR16 *Configuration, EFI_HANDLE *Handle) {
  if (Configuration == NULL || Handle == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16 *Field = StrStr(Configuration, u"&PATH=");
  if (Field == NULL) {
    return EFI_NOT_FOUND;
  }
  Field += 6;
  UINTN Digits = 0;
  while (Field[Digits] != 0 && Field[Digits] != u'&') {
    Digits++;
  }
  UINTN Size = (Digits + 1) / 2;
  UINT8 *Path = (UINT8 *)DxeAllocateZeroPool(Size == 0 ? 1 : Size);
  if (Path == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Size = HexTextToBytes(Field, Size, Path);
  EFI_STATUS Status = EFI_NOT_FOUND;
  if (WellFormedPath(Path, Size)) {
    EFI_DEVICE_PATH_PROTOCOL *Remaining = (EFI_DEVICE_PATH_PROTOCOL *)Path;
    Status = gBS->LocateDevicePath(&gEfiDevicePathProtocolGuid, &Remaining, Handle);
    if (EFI_ERROR(Status)) {
      Status = EFI_NOT_FOUND;
    }
  }
  DxeFreePool(Path);
  return Status;
}
