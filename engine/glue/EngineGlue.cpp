#include "engine/glue/EngineGlue.h"

#include "engine/boot/BootMenu.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "protocol/DevicePath.h"
#include "protocol/EdidActive.h"
#include "protocol/GraphicsOutput.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SaveValues.h"
#include "guid/EngineVariables.h"

EFI_EVENT PostWaitTimer;

UINT8 EngineColorSet[15] = {0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

// Output position of HOOK_GET_CONTROL_COLORS -> entry of the colour set: the
// first eight come in swapped pairs.
static const UINT8 mColorTargetEntry[15] = {2, 1, 4, 3, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15};

VOID ResetPostMessageArea(VOID) {
  PostMessageArea.Bottom = 24;
  PostMessageArea.Right = 80;
  PostMessageArea.Top = 0;
  PostMessageArea.Left = 0;
  PostMessageArea.CursorColumn = 0;
  PostMessageArea.CursorRow = 0;
  HandleOsIndications();
}

/**
  Publishes firmware-UI support and turns a firmware-UI request of the
  operating system into boot-flow 4 (enter setup), clearing the request.

  @return the status of the OsIndicationsSupported write, else EFI_SUCCESS or
          the status of the last variable write.
**/
EFI_STATUS HandleOsIndications(VOID) {
  UINT64 Supported = EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  EFI_STATUS Status = gRT->SetVariable(u"OsIndicationsSupported", &gEfiGlobalVariableGuid,
                                       EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                                       sizeof(Supported), &Supported);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT64 Indications = 0;
  UINTN Size = sizeof(Indications);
  UINT32 Attributes = 0;
  Status = gRT->GetVariable(u"OsIndications", &gEfiGlobalVariableGuid, &Attributes, &Size, &Indications);
  if (EFI_ERROR(Status)) {
    Indications = 0;
    return gRT->SetVariable(u"OsIndications", &gEfiGlobalVariableGuid,
                            EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                EFI_VARIABLE_RUNTIME_ACCESS,
                            sizeof(Indications), &Indications);
  }
  if ((Indications & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) == 0) {
    return EFI_SUCCESS;
  }
  UINT32 BootFlow = 4;
  gRT->SetVariable(u"BootFlow", &gBootFlowVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(BootFlow),
                   &BootFlow);
  Indications &= ~EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  return gRT->SetVariable(u"OsIndications", &gEfiGlobalVariableGuid, Attributes, Size, &Indications);
}

// An EDID block is 128 bytes behind its fixed 8-byte header.
#define EDID_BLOCK_SIZE 128
static const UINT8 mEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// The preferred timing's size from an active EDID, when it marks one.  The
// EDID comes from the monitor: only a whole block with its header is read.
static BOOLEAN EdidPreferredSize(const EFI_EDID_ACTIVE_PROTOCOL *Edid, UINT32 *Width, UINT32 *Height) {
  if (Edid == NULL || Edid->Edid == NULL || Edid->SizeOfEdid < EDID_BLOCK_SIZE ||
      DxeCompareMem(Edid->Edid, mEdidHeader, sizeof(mEdidHeader)) != 0 || (Edid->Edid[24] & 0x02) == 0) {
    return FALSE;
  }
  const UINT8 *E = Edid->Edid;
  *Width = (UINT32)(E[58] >> 4) * 256 + E[56];
  *Height = (UINT32)(E[61] >> 4) * 256 + E[59];
  return *Width != 0 && *Height != 0;
}

/**
  Before a boot: the video mode of the display.  On the first handle with
  graphics output and a device path, a display with an active EDID is
  followed only when the quiet-boot byte is 2: the mode of exactly its
  preferred timing, else the last mode of that aspect ratio, else
  1024 x 768; without an EDID, 1024 x 768.  A mode found is set and the
  screen cleared; the display goes back to its mode when the text console
  cannot follow the new one.
**/
VOID SelectVideoModeFromEdid(VOID) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiGraphicsOutputProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  EFI_HANDLE Display = NULL;
  for (UINTN Index = 0; Index < Count && Display == NULL; Index++) {
    VOID *Path = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, &Path))) {
      Display = Handles[Index];
    }
  }
  DxeFreePool(Handles);
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = NULL;
  if (Display == NULL || EFI_ERROR(gBS->HandleProtocol(Display, &gEfiGraphicsOutputProtocolGuid, (VOID **)&Gop)) ||
      Gop == NULL || Gop->Mode == NULL) {
    return;
  }
  BOOLEAN Wanted = FALSE;
  UINT32 Width = 0;
  UINT32 Height = 0;
  EFI_EDID_ACTIVE_PROTOCOL *Edid = NULL;
  if (!EFI_ERROR(gBS->HandleProtocol(Display, &gEfiEdidActiveProtocolGuid, (VOID **)&Edid))) {
    UINTN StoreSize = 0;
    UINT8 *Store = (UINT8 *)GetEngineStore(&StoreSize);
    BOOLEAN QuietLogo = Store != NULL && StoreSize >= ENGINE_STORE_SIZE && Store[ENGINE_STORE_PASSWORD_BYTES] == 2;
    WipeAndFreePool(&Store, StoreSize);
    if (!QuietLogo) {
      return;
    }
    Wanted = EdidPreferredSize(Edid, &Width, &Height);
  }
  INT64 Exact = -1;
  INT64 Aspect = -1;
  INT64 Standard = -1;
  for (UINT32 Mode = 0; Mode < Gop->Mode->MaxMode; Mode++) {
    UINTN InfoSize = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = NULL;
    if (EFI_ERROR(Gop->QueryMode(Gop, Mode, &InfoSize, &Info)) || Info == NULL) {
      continue;
    }
    UINT32 W = Info->HorizontalResolution;
    UINT32 H = Info->VerticalResolution;
    DxeFreePool(Info);
    if (Wanted && W == Width && H == Height) {
      Exact = Mode;
    }
    if (Wanted && (UINT64)Width * H == (UINT64)Height * W) {
      Aspect = Mode;
    }
    if (W == 1024 && H == 768) {
      Standard = Mode;
    }
  }
  INT64 Chosen = Wanted ? (Exact >= 0 ? Exact : (Aspect >= 0 ? Aspect : Standard)) : Standard;
  if (Chosen >= 0) {
    UINT32 Previous = Gop->Mode->Mode;
    Gop->SetMode(Gop, (UINT32)Chosen);
    // The platform's text console is drawn over this display too.  One that
    // cannot follow a mode it did not set (standard firmware's graphics
    // console) fails its own mode set after a change, and the image booted
    // next would fail on its first output: the display goes back.
    if ((UINT32)Chosen != Previous && gST->ConOut != NULL && gST->ConOut->Mode != NULL &&
        EFI_ERROR(gST->ConOut->SetMode(gST->ConOut, (UINTN)gST->ConOut->Mode->Mode))) {
      Gop->SetMode(Gop, Previous);
    }
    ClearGraphicsScreen();
  }
}

// TRUE when a sign-on template would take a pointer from its arguments:
// only numbers are passed to it.
static BOOLEAN TakesPointer(const CHAR16 *Template) {
  for (const CHAR16 *Char = Template; *Char != 0; Char++) {
    if (*Char != u'%') {
      continue;
    }
    Char++;
    while (*Char == u'-' || *Char == u'+' || *Char == u' ' || *Char == u'0' || *Char == u',' || *Char == u'l' ||
           (*Char >= u'0' && *Char <= u'9')) {
      Char++;
    }
    if (*Char == 0) {
      return FALSE;
    }
    if (*Char == u's' || *Char == u'S' || *Char == u'a' || *Char == u'g' || *Char == u't' || *Char == u'r') {
      return TRUE;
    }
  }
  return FALSE;
}

// Own string Token in Language formatted with the numbers and stored back.
static BOOLEAN FormatOwnString(EFI_STRING_ID Token, const CHAR16 *Language, BOOLEAN WithVersion) {
  CHAR16 *Template = GetHiiString(EngineHiiHandle, Token, Language);
  if (Template == NULL) {
    return FALSE;
  }
  if (!TakesPointer(Template)) {
    CHAR16 Text[160];
    if (WithVersion) {
      UnicodeSPrint(Text, ARRAY_SIZE(Text), Template, (UINT64)ENGINE_VERSION_MAJOR, (UINT64)ENGINE_VERSION_MINOR,
                    (UINT64)ENGINE_VERSION_BUILD, (UINT64)ENGINE_BUILD_YEAR);
    } else {
      UnicodeSPrint(Text, ARRAY_SIZE(Text), Template, (UINT64)ENGINE_BUILD_YEAR);
    }
    SetHiiString(EngineHiiHandle, Token, Language, Text);
  }
  DxeFreePool(Template);
  return TRUE;
}

/**
  The sign-on strings: for every language of the language table, own
  string 11 formatted with the engine version and the build year, then own
  string 10 with the year, each stored back in that language.  A string
  that cannot be read ends the loop.  A template that would read a text
  from its arguments is left as it is.
**/
BOOLEAN FormatVersionLine(const CHAR16 *Language) { return FormatOwnString(STR_SIGN_ON_VERSION, Language, TRUE); }

VOID FormatSignOnStrings(VOID) {
  for (UINTN Index = 0; SupportedLanguageTable != NULL && Index < SupportedLanguageCount; Index++) {
    const CHAR16 *Language = SupportedLanguageTable[Index].UnicodeCode;
    if (!FormatOwnString(STR_SIGN_ON_VERSION, Language, TRUE) || !FormatOwnString(STR_SIGN_ON_TITLE, Language, FALSE)) {
      return;
    }
  }
}

VOID DeleteLastBootVariable(VOID) {
  gRT->SetVariable(u"LastBoot", &gLastBootVariableGuid, EFI_VARIABLE_NON_VOLATILE, 0, NULL);
}

VOID ClosePostWaitTimer(VOID) {
  if (PostWaitTimer != NULL) {
    gBS->SetTimer(PostWaitTimer, TimerCancel, 0);
    gBS->CloseEvent(PostWaitTimer);
    PostWaitTimer = NULL;
  }
}

UINT64 GetEngineColors(UINT8 **Targets) {
  for (UINTN Index = 0; Index < ARRAY_SIZE(mColorTargetEntry); Index++) {
    if (Targets[Index] != NULL) {
      *Targets[Index] = EngineColorSet[mColorTargetEntry[Index] - 1];
    }
  }
  return EFI_SUCCESS;
}

VOID MarkBootMenuUsed(VOID) {
  UINT32 Marker = 0x55AA55AA;
  gRT->SetVariable(u"BbsPopupCalled", &gLastBootVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Marker),
                   &Marker);
  BootFromBootMenu();
}

// The default of HOOK_LOAD_DEFAULTS: Object is the defaults cache, Value a
// confirmation record of the message table or 0.
VOID RunLoadDefaults(VOID *Object, UINTN Value) {
  LoadDefaults((VARIABLE_CACHE_ENTRY *)Object, (const MESSAGE_TEXT_RECORD *)Value);
}

