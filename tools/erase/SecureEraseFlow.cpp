#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/dialogs/SessionActions.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "guid/BoardVariables.h"
#include "protocol/PostMessage.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/erase/SecureErase.h"

// The selection list's "nothing chosen yet".
#define LBA_SELECTION_NONE 16
#define LBA_FORMAT_TEXT_CHARACTERS 48

ERASABLE_DRIVE_LIST SecureEraseDrives;
ERASABLE_DRIVE *SecureEraseSelected;
UINT64 SecureEraseState;


// An own-package message under the empty title; the button chosen (0 the
// first).
static UINT8 EraseMessage(EFI_STRING_ID TextToken, UINT8 Type) {
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_EMPTY, NULL);
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, TextToken, NULL);
  UINT8 Answer = ShowBoardMessage(Title != NULL ? Title : u"", Text != NULL ? Text : u"", Type);
  DxeFreePool(Title);
  DxeFreePool(Text);
  return Answer;
}

// A confirmation or an outcome: the message under the empty title in the
// confirm box, whose buttons run the action through its dispatcher
// (SecureEraseConfirmed, SecureEraseCancelled).
static VOID EraseConfirm(EFI_STRING_ID TextToken, UINT32 Action) {
  const MESSAGE_TEXT_RECORD Entry = {0, STR_EMPTY, 0, MESSAGE_OWN_HANDLE, TextToken, {}};
  ShowConfirmBox(&Entry, Action);
}

static BOOLEAN ReadSetupVariable(UINT8 *Setup) {
  UINTN Size = SETUP_VARIABLE_BYTES;
  return !EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup)) &&
         Size > SETUP_SATA_RAID_MODE_OFFSET;
}

BOOLEAN SecureEraseRaidMode(VOID) {
  UINT8 *Setup = (UINT8 *)DxeAllocateZeroPool(SETUP_VARIABLE_BYTES);
  BOOLEAN Raid = Setup == NULL || !ReadSetupVariable(Setup) || Setup[SETUP_SATA_RAID_MODE_OFFSET] != 0;
  DxeFreePool(Setup);
  return Raid;
}

EFI_STATUS SecureEraseSessionDrives(VOID) {
  SecureEraseFreeDrives(&SecureEraseDrives);
  SecureEraseSelected = NULL;
  SecureEraseState = SECURE_ERASE_OK;
  if (SecureEraseRaidMode()) {
    return EFI_UNSUPPORTED;
  }
  return SecureEraseDiscover(&SecureEraseDrives);
}

BOOLEAN SecureEraseMenuRefused(VOID) {
  if (!SecureEraseRaidMode()) {
    return FALSE;
  }
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_SECURE_ERASE_TITLE, NULL);
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, STR_SECURE_ERASE_RAID_MODE, NULL);
  ShowBoardMessage(Title != NULL ? Title : u"", Text != NULL ? Text : u"", MESSAGE_BOX_OK);
  DxeFreePool(Title);
  DxeFreePool(Text);
  return TRUE;
}

/**
  The LBA formats of an NVMe namespace offered through PostMessageProtocol's
  selection list; the chosen one becomes the drive's (0 when none was
  chosen, and without the protocol).
**/
static VOID ChooseLbaFormat(ERASABLE_DRIVE *Drive) {
  Drive->ChosenLbaFormat = 0;
  POST_MESSAGE_PROTOCOL *PostMessage = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&PostMessage)) ||
      PostMessage == NULL || PostMessage->SelectionList == NULL) {
    return;
  }
  UINT8 Count = Drive->LbaFormatCount > ERASE_LBA_FORMATS ? ERASE_LBA_FORMATS : Drive->LbaFormatCount;
  POST_SELECTION_ITEM Items[ERASE_LBA_FORMATS];
  ZeroMem(Items, sizeof(Items));
  for (UINT8 Format = 0; Format < Count; Format++) {
    CHAR16 Text[LBA_FORMAT_TEXT_CHARACTERS];
    SecureEraseLbaFormatText(Drive->LbaDataSize[Format], Text, ARRAY_SIZE(Text));
    HiiSetStringAllLanguages(OWN_HII_HANDLE, (EFI_STRING_ID)(STR_SECURE_ERASE_LBA_FORMAT_0 + Format), Text);
    Items[Format].Token = (UINT16)(STR_SECURE_ERASE_LBA_FORMAT_0 + Format);
    Items[Format].Kind = POST_SELECTION_NORMAL;
  }
  UINT16 Selection = LBA_SELECTION_NONE;
  if (!EFI_ERROR(PostMessage->SelectionList(EngineHiiHandle, STR_SECURE_ERASE_LBA_TITLE, STR_SECURE_ERASE_LBA_HELP,
                                            Items, Count, &Selection)) &&
      Selection < Count) {
    Drive->ChosenLbaFormat = (UINT8)Selection;
  }
}

VOID SecureEraseDriveSelected(UINTN Row) {
  ERASABLE_DRIVE *Drive = SecureEraseDrives.First;
  for (UINTN Index = 0; Drive != NULL && Index < Row; Index++) {
    Drive = Drive->Next;
  }
  if (Drive == NULL) {
    return;
  }
  SecureEraseSelected = Drive;
  SecureEraseState = SECURE_ERASE_OK;
  if (Drive->Nvme ? Drive->EraseType == ERASE_TYPE_NONE : !Drive->Supported) {
    // The row already says "Not Supported".
    SecureEraseState = SECURE_ERASE_NOT_SUPPORTED;
    return;
  }
  if (Drive->Nvme) {
    ChooseLbaFormat(Drive);
    // A controller that formats all its namespaces together erases more
    // than the row that was chosen: the confirmation says so.
    BOOLEAN AllNamespaces = (Drive->FormatAttributes & NVME_FNA_ALL_NAMESPACES) != 0 && Drive->ControllerNamespaces > 1;
    EraseConfirm(AllNamespaces ? STR_SECURE_ERASE_ALL_NAMESPACES : STR_SECURE_ERASE_CONFIRM,
                 SECURE_ERASE_ACTION_START_READY);
  } else if (Drive->Frozen || Drive->Locked) {
    EraseConfirm(STR_SECURE_ERASE_WARNING, SECURE_ERASE_ACTION_START);
  } else {
    EraseConfirm(STR_SECURE_ERASE_CONFIRM, SECURE_ERASE_ACTION_START_READY);
  }
}

VOID SecureEraseStart(VOID) {
  ERASABLE_DRIVE *Drive = SecureEraseSelected;
  if (Drive == NULL) {
    return;
  }
  if (!Drive->Nvme && Drive->Frozen) {
    SecureEraseState = SECURE_ERASE_FROZEN;
    SecureEraseShowResult();
  } else if (SecureEraseState != SECURE_ERASE_OK) {
    SecureEraseShowResult();
  } else {
    EraseConfirm(STR_SECURE_ERASE_LAST_WARNING, SECURE_ERASE_ACTION_RUN);
  }
}

// A temporary password that the drive kept after a failure: the user is
// told it (the drive locks with it at the next power-on), then it is wiped.
static VOID ShowLeftPassword(VOID) {
  const CHAR8 *Password = SecureEraseLeftPassword();
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_SECURE_ERASE_TITLE, NULL);
  CHAR16 Text[192];
  UnicodeSPrint(Text, ARRAY_SIZE(Text),
                u"The drive kept its temporary password and will be locked at the next\r\n"
                u"power-on. Remove the password %a from it before you restart.",
                Password != NULL ? Password : "");
  ShowBoardMessage(Title != NULL ? Title : u"", Text, MESSAGE_BOX_OK);
  ZeroMem(Text, sizeof(Text));
  SecureEraseForgetPassword();
  DxeFreePool(Title);
}

VOID SecureEraseShowResult(VOID) {
  switch (SecureEraseState) {
    case SECURE_ERASE_FROZEN:
      EraseConfirm(STR_SECURE_ERASE_FROZEN, SECURE_ERASE_ACTION_RESTART);
      break;
    case SECURE_ERASE_NOT_SUPPORTED:
      EraseConfirm(STR_SECURE_ERASE_NOT_SUPPORTED, SECURE_ERASE_ACTION_PAGE);
      break;
    case SECURE_ERASE_PASSWORD_LEFT:
      ShowLeftPassword();
      EraseConfirm(STR_SECURE_ERASE_STOPPED, SECURE_ERASE_ACTION_PAGE);
      break;
    default:
      EraseConfirm(STR_SECURE_ERASE_STOPPED, SECURE_ERASE_ACTION_PAGE);
      break;
  }
}

VOID SecureEraseRun(VOID) {
  if (SecureEraseSelected == NULL) {
    return;
  }
  SecureEraseState = SecureEraseWithProgress(SecureEraseSelected);
  if (SecureEraseState != SECURE_ERASE_OK) {
    SecureEraseShowResult();
    return;
  }
  EraseMessage(STR_SECURE_ERASE_DONE, MESSAGE_BOX_OK);
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
}

VOID SecureEraseConfirmed(UINT32 Action) {
  switch (Action) {
    case SECURE_ERASE_ACTION_START:
    case SECURE_ERASE_ACTION_START_READY:
      SecureEraseStart();
      break;
    case SECURE_ERASE_ACTION_RUN:
      SecureEraseRun();
      break;
    case SECURE_ERASE_ACTION_RESTART:
      // The frozen drive thaws at a restart; the handshake then enters
      // setup and the setup entry opens the page.
      MarkSecureEraseAndReset();
      break;
    default:
      SecureEraseShowPage();
      break;
  }
}

VOID SecureEraseCancelled(UINT32 Action) { SecureEraseShowPage(); }
