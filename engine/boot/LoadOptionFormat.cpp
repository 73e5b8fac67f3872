// The stored formats of Boot####, Driver#### and Key####, read within their
// variable's size only: the operating system can write them.
#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"

static UINT16 ReadU16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | Bytes[1] << 8); }
static UINT32 ReadU32(const UINT8 *Bytes) { return (UINT32)ReadU16(Bytes) | (UINT32)ReadU16(Bytes + 2) << 16; }

#define LOAD_OPTION_DESCRIPTION_OFFSET 6

/**
  Splits an EFI_LOAD_OPTION into its fields.  The description must end
  inside the data; the file path list must be a run of nodes of at least 4
  bytes that fills its length exactly, the last an end node.

  @return EFI_SUCCESS with View filled; EFI_INVALID_PARAMETER for a NULL
          argument or a malformed option (View untouched).
**/
EFI_STATUS ParseLoadOption(const UINT8 *Data, UINTN Size, LOAD_OPTION_VIEW *View) {
  if (Data == NULL || View == NULL || Size < LOAD_OPTION_DESCRIPTION_OFFSET + sizeof(CHAR16)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN PathSize = ReadU16(Data + 4);
  UINTN End = LOAD_OPTION_DESCRIPTION_OFFSET;
  while (End + 1 < Size && (Data[End] != 0 || Data[End + 1] != 0)) {
    End += 2;
  }
  if (End + 1 >= Size) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Path = End + 2;
  if (PathSize < sizeof(EFI_DEVICE_PATH_PROTOCOL) || PathSize > Size - Path) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Node = 0;
  UINT8 LastType = 0;
  while (Node < PathSize) {
    if (PathSize - Node < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      return EFI_INVALID_PARAMETER;
    }
    UINTN Length = ReadU16(Data + Path + Node + 2);
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || Length > PathSize - Node) {
      return EFI_INVALID_PARAMETER;
    }
    LastType = Data[Path + Node];
    Node += Length;
  }
  if (LastType != END_DEVICE_PATH_TYPE) {
    return EFI_INVALID_PARAMETER;
  }
  View->Attributes = ReadU32(Data);
  View->Description = Data + LOAD_OPTION_DESCRIPTION_OFFSET;
  View->DescriptionSize = Path - LOAD_OPTION_DESCRIPTION_OFFSET;
  View->FilePath = Data + Path;
  View->FilePathSize = PathSize;
  View->OptionalData = Data + Path + PathSize;
  View->OptionalDataSize = Size - Path - PathSize;
  return EFI_SUCCESS;
}

/**
  Splits a Key#### into its header and its keys.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for a NULL argument or data
          shorter than the header and the keys its key data counts.
**/
EFI_STATUS ParseKeyOption(const UINT8 *Data, UINTN Size, KEY_OPTION_VIEW *View) {
  if (Data == NULL || View == NULL || Size < KEY_OPTION_KEYS_OFFSET) {
    return EFI_INVALID_PARAMETER;
  }
  UINT32 KeyData = ReadU32(Data);
  UINTN KeyCount = KeyData >> 30;
  if ((Size - KEY_OPTION_KEYS_OFFSET) / 4 < KeyCount) {
    return EFI_INVALID_PARAMETER;
  }
  View->KeyData = KeyData;
  View->BootOptionCrc = ReadU32(Data + 4);
  View->BootOption = ReadU16(Data + 8);
  View->KeyCount = KeyCount;
  View->Keys = Data + KEY_OPTION_KEYS_OFFSET;
  return EFI_SUCCESS;
}
