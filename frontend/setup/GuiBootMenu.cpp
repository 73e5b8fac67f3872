// The boot menu of a session started from it (see SetupEntry.h).
#include "engine/boot/BootMenu.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupEntry.h"
#include "frontend/setup/SetupSession.h"
#include "gui/compose/GraphicsOutput.h"
#include "resources/strings/SetupStrings.h"

#define TOKEN_UNNAMED POST_SELECTION_HOT_KEY_TOKEN

VOID GuiBootMenu(VOID) {
  UINTN Width = 0, Height = 0;
  BOOLEAN Noted = !EFI_ERROR(GetGraphicsResolution(&Width, &Height));
  CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
  if (Output != NULL) {
    Output->SaveScreen();
  }
  BuildBootNowList();
  SelectBootMenuEntry();
  SuspendPointerDevice();
  BootMenuSelectedHook();
  ResumePointerDevice();
  if (Noted && GraphicsOutput != NULL) {
    SetNearestGraphicsMode(Width, Height);
  }
  if (Output != NULL) {
    Output->RestoreScreen();
  }
}

/**
  The boot-now list as a selection list with "Enter Setup" last: a named
  entry's name becomes an own string, an unnamed one gets token 1 (left out
  of the list).  A list of 0xFFFF entries or more, whose count and the
  "Enter Setup" row would not fit the list's 16 bits, shows nothing.

  @return the selection list's status: EFI_SUCCESS when a row was chosen
          (BootMenuChoice, or EnterSetupRequest for "Enter Setup").
**/
EFI_STATUS SelectBootMenuEntry(VOID) {
  UINTN Count = gBootNowCount;
  if (Count >= 0xFFFF) {
    return EFI_SUCCESS;
  }
  POST_SELECTION_ITEM *Items = (POST_SELECTION_ITEM *)DxeAllocateZeroPool((Count + 1) * sizeof(POST_SELECTION_ITEM));
  if (Items == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    const CHAR16 *Name = gBootNowList != NULL ? gBootNowList[Index].Name : NULL;
    Items[Index].Token = TOKEN_UNNAMED;
    if (Name != NULL) {
      EFI_STRING_ID Token = AddOwnStringAllLanguages(OWN_HII_HANDLE, Name);
      Items[Index].Token = Token != INVALID_STRING_TOKEN ? Token : TOKEN_UNNAMED;
    }
  }
  Items[Count].Token = STR_ENTER_SETUP;
  BootMenuChoice = 0;
  ShowGuiPage(&BlankPage, NULL);
  UINT16 Chosen = 0;
  EFI_STATUS Status = PopupSelectDialog(OWN_HII_HANDLE, STR_SELECT_BOOT_DEVICE, STR_BOOT_MENU_HELP, Items,
                                        (UINT32)(Count + 1), &Chosen);
  if (!EFI_ERROR(Status) && Chosen <= Count) {
    if (Items[Chosen].Token == STR_ENTER_SETUP) {
      EnterSetupRequest = 1;
    } else {
      BootMenuChoice = Chosen;
    }
  }
  DxeFreePool(Items);
  return Status;
}
