// The boot-flow table and its look-ups, with the rows' handlers.
#include "engine/post/BootFlow.h"

#include "browser/controls/BootFlowPage.h"
#include "engine/boot/BootLaunch.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/password/Password.h"
#include "engine/post/Handshake.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "protocol/PostBoardProtocols.h"

#define STATUS_CODE_TYPE_BOOT_MENU 0x4U
#define STATUS_CODE_BOOT_MENU_REQUEST 0x0302900DU
// Setup byte that refuses the boot menu.
#define SETUP_BYTE_NO_BOOT_MENU 661
// The boot-logo image comes without a size: its BMP header's file size is
// believed only up to this.
#define BOOT_LOGO_MAX_BYTES (32u * 1024u * 1024u)

// {Id, class, subclass, form, SelectPage, UseHandlerResult, RetryAfterFailure, FallbackBoot, NoWait, Handler}
const BOOT_FLOW_ROW BootFlowTable[] = {
    {0, 0, 0, 0, 0, 1, 0, 0, 0, NULL},  // normal boot
    {0xA001, 1, 0, 10003, 1, 1, 0, 0, 0, NULL},  // a board request: RAID wizard or firmware update
    {0xA002, 1, 0, 10003, 1, 1, 0, 0, 0, NULL},
    {1, 0xF00C, 0, 1, 1, 0, 0, 1, 0, NULL},
    {2, 64, 0, 1, 1, 1, 0, 1, 0, NULL},
    {9, 121, 0, 1, 1, 1, 0, 1, 0, NULL},
    {4, 1, 0, 10003, 1, 1, 0, 1, 0, NULL},  // enter setup
    {11, 0, 0, 0, 0, 1, 0, 0, 0, ShowBootLogoFlow},
    {10, 0, 0, 0, 0, 1, 0, 0, 0, BootKeyOptionFlow},  // a Key#### hot key
    {6, 0, 0, 0, 0, 1, 0, 0, 0, RequestSetupFromVariable},  // the boot menu (F8)
    {4101, 0, 0, 0, 0, 1, 0, 0, 0, NULL},
    {5, 0, 0, 0, 0, 1, 1, 0, 1, NULL},  // boot without waiting
    {BOOT_FLOW_STOP, 0, 0, 0, 0, 1, 0, 1, 1, StopBootFlow},
    {BOOT_FLOW_TABLE_END, 0, 0, 0, 0, 0, 0, 0, 0, NULL},
};

const BOOT_FLOW_ROW *FindBootFlowRow(UINT32 Id) {
  for (const BOOT_FLOW_ROW *Row = BootFlowTable; Row->Id != BOOT_FLOW_TABLE_END; Row++) {
    if (Row->Id == Id) {
      return Row;
    }
  }
  return NULL;
}

UINT32 ReadBootFlowSelector(VOID) {
  UINT32 BootFlow = 0;
  UINTN Size = sizeof(BootFlow);
  if (EFI_ERROR(gRT->GetVariable(u"BootFlow", &gBootFlowVariableGuid, NULL, &Size, &BootFlow))) {
    BootFlow = 0;
  }
  UINT32 TpmBootFlow = 0;
  Size = sizeof(TpmBootFlow);
  if (!EFI_ERROR(gRT->GetVariable(u"TPMBootFlow", &gTpmBootFlowVariableGuid, NULL, &Size, &TpmBootFlow)) &&
      TpmBootFlow != 0) {
    return TpmBootFlow;
  }
  return BootFlow;
}

/**
  The look-up before the wait: the row's handler runs, its page opens setup
  there, and the row answers whether and how long to wait.

  @return EFI_SUCCESS (no row, or the handler's result); EFI_NOT_STARTED:
          no wait, and no setup request; EFI_UNSUPPORTED: wait for ever and
          force setup.
**/
EFI_STATUS ApplyBootFlow(VOID) {
  const BOOT_FLOW_ROW *Row = FindBootFlowRow(ReadBootFlowSelector());
  if (Row == NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Result = Row->Handler != NULL ? Row->Handler(Row) : EFI_SUCCESS;
  if (Row->SelectPage == 1 && Row->PageClass != 0) {
    SelectBootFlowPage(Row);
  }
  if (Row->NoWait == 1) {
    EnterSetupRequest = 0;
    return EFI_NOT_STARTED;
  }
  return Row->UseHandlerResult == 1 ? Result : EFI_UNSUPPORTED;
}

/**
  The look-up after the boot list failed: a row with a page opens setup
  there; a fallback row boots the removable-media path on every file system
  and then the built-in shell.

  @return EFI_NOT_STARTED: setup or another pass; EFI_UNSUPPORTED: nothing
          more to try; EFI_SUCCESS without a row.
**/
EFI_STATUS BootFlowAfterFailure(VOID) {
  const BOOT_FLOW_ROW *Row = FindBootFlowRow(ReadBootFlowSelector());
  if (Row == NULL) {
    return EFI_SUCCESS;
  }
  if (Row->PageClass != 0) {
    SelectBootFlowPage(Row);
    return EFI_NOT_STARTED;
  }
  if (Row->FallbackBoot == 1) {
    BootFileOnFileSystems(u"\\EFI\\BOOT\\BOOTX64.EFI");
    SignalNamedEvent(&gBeforeShellBootEventGuid);
    BootFirmwareVolumeFile(&gBuiltInShellFileGuid);
  }
  return Row->RetryAfterFailure == 1 ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
}

EFI_STATUS WriteBootFlowZero(VOID) {
  BootFlowValue = 0;
  HandshakeDepth--;
  UINT32 Zero = 0;
  return gRT->SetVariable(u"BootFlow", &gBootFlowVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Zero), &Zero);
}

VOID EFIAPI OnBootTimeout(EFI_EVENT Event, VOID *Context) {
  if (Context != NULL) {
    *(volatile UINT8 *)Context = 1;
  }
}

/**
  F8's row: the boot menu as a setup session starting in the boot-menu
  state.  Refused (EFI_SUCCESS, no request) when only the first stored
  password is set, when both are and the login is restricted, or when the
  Setup store's byte 661 is 1.

  @return EFI_SUCCESS; the Setup read's failure.
**/
EFI_STATUS RequestSetupFromVariable(const BOOT_FLOW_ROW *Row) {
  ReportStatusCode(STATUS_CODE_TYPE_BOOT_MENU, STATUS_CODE_BOOT_MENU_REQUEST);
  UINT32 Passwords = PasswordsSet();
  if (Passwords == PASSWORD_FIRST_SET ||
      (Passwords == (PASSWORD_FIRST_SET | PASSWORD_SECOND_SET) && LoginLevel == LOGIN_LEVEL_USER)) {
    return EFI_SUCCESS;
  }
  UINT8 *Setup = (UINT8 *)DxeAllocateZeroPool(SETUP_VARIABLE_SIZE);
  if (Setup == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Size = SETUP_VARIABLE_SIZE;
  EFI_STATUS Status = gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup);
  if (!EFI_ERROR(Status) && Setup[SETUP_BYTE_NO_BOOT_MENU] != 1) {
    PostState = POST_STATE_BOOT_MENU;
    EnterSetupRequest = 1;
  }
  DxeFreePool(Setup);
  return Status;
}

// A hot key's row: its Boot#### now.  EFI_NOT_FOUND when no key chose one.
EFI_STATUS BootKeyOptionFlow(const BOOT_FLOW_ROW *Row) {
  if (KeyOptionBootNumber == ~0ULL) {
    return EFI_NOT_FOUND;
  }
  return BootByOptionNumber((UINT16)KeyOptionBootNumber, NULL, 0);
}

/**
  A platform logo to show: BootLogoProtocol hands out an image and where it
  goes; a BMP is drawn there (placement 9, the coordinates as given).  The
  image comes without a size, so its header's file size is taken, and a
  header smaller than a BMP header or larger than 32 MiB is not drawn.
  The protocol's completion member's status is answered.
**/
EFI_STATUS ShowBootLogoFlow(const BOOT_FLOW_ROW *Row) {
  BOOT_LOGO_PROTOCOL *Logo = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gBootLogoProtocolGuid, NULL, (VOID **)&Logo);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN X = 0;
  UINTN Y = 0;
  VOID *Image = NULL;
  Status = Logo->GetImage(Logo, &X, &Y, &Image);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  const UINT8 *Bytes = (const UINT8 *)Image;
  if (Bytes != NULL && Bytes[0] == 'B' && Bytes[1] == 'M') {
    UINT32 FileSize = (UINT32)Bytes[2] | (UINT32)Bytes[3] << 8 | (UINT32)Bytes[4] << 16 | (UINT32)Bytes[5] << 24;
    if (FileSize >= 54 && FileSize <= BOOT_LOGO_MAX_BYTES) {
      VOID *Blt = NULL;
      UINTN BltSize = 0;
      UINTN Width = 0;
      UINTN Height = 0;
      if (!EFI_ERROR(ConvertBmpToGopBlt(Image, FileSize, &Blt, &BltSize, &Height, &Width))) {
        BlitPostImage((EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Blt, 9, Width, Height, X, Y, Width);
        DxeFreePool(Blt);
      }
    }
  }
  return Logo->Done(Logo);
}

EFI_STATUS StopBootFlow(const BOOT_FLOW_ROW *Row) {
  BootFlowValue = BOOT_FLOW_STOP;
  return EFI_SUCCESS;
}
