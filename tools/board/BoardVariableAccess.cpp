#include "tools/board/BoardVariableAccess.h"

#include "browser/records/Tables.h"
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/Dialogs.h"
#include "gui/controls/EditStep.h"
#include "protocol/PostMessage.h"
#include "tools/board/BoardHooks.h"
#include "tools/files/FileHelpers.h"
#include "tools/profile/UserProfile.h"

namespace {

// The message box slot, located on first use.
POST_MESSAGE_PROTOCOL *mPostMessage = NULL;
// The handle the interface went on (the driver's image handle).
EFI_HANDLE mInterfaceHandle = NULL;

// Two names are the same when they agree up to the terminator, within the
// record's name field.
BOOLEAN SameVariableName(const CHAR16 *Recorded, const CHAR16 *Name) {
  for (UINTN Index = 0; Index < VARIABLE_NAME_CHARS; Index++) {
    if (Recorded[Index] != Name[Index]) {
      return FALSE;
    }
    if (Name[Index] == 0) {
      return TRUE;
    }
  }
  return Name[VARIABLE_NAME_CHARS] == 0;
}

// A string of a package in a new pool buffer (the size call first, then a
// buffer of the size it reported); NULL when the package has no such
// string.
CHAR16 *ReadPackageString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token) {
  CHAR16 *Text = NULL;
  UINTN Size = 0;
  if (EFI_ERROR(GetHiiStringBuffer(HiiHandle, Token, &Size, &Text))) {
    FreePoolAndNull(&Text);
  }
  return Text;
}

EFI_STATUS EFIAPI BoardGetVariableTables(BOARD_VARIABLE_TABLES *Tables) {
  if (Tables == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Tables->VariableCache = gVariableCache;
  Tables->VariableList = VariableList;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoardWriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  return WriteVariableByIndex(Index, Data, Size);
}

VOID *EFIAPI BoardReadVariableByIndex(UINT32 Index, UINT64 *Size) {
  return Size == NULL ? NULL : ReadVariableByIndex(Index, Size);
}

// The box of a request another driver built: title and text from the
// request's package; a missing string shows as an empty text.
UINT8 EFIAPI BoardMessageBox(const VOID *Request, UINT8 Type) {
  if (Request == NULL) {
    return MESSAGE_BOX_FAILED;
  }
  const BOARD_MESSAGE_REQUEST *Message = (const BOARD_MESSAGE_REQUEST *)Request;
  CHAR16 *Title = ReadPackageString(Message->HiiHandle, Message->TitleId);
  CHAR16 *Text = ReadPackageString(Message->HiiHandle, Message->TextId);
  UINT8 Result = ShowBoardMessage(Title != NULL ? Title : u"", Text != NULL ? Text : u"", Type);
  DxeFreePool(Title);
  DxeFreePool(Text);
  return Result;
}

EFI_STATUS EFIAPI BoardGetCachedVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Data, UINT64 *Size) {
  UINT32 Index;
  if (Data == NULL || Size == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = FindCachedVariableIndex(Name, Guid, &Index);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  *Data = gVariableCache[Index].Buffer;
  *Size = gVariableCache[Index].Size;
  return EFI_SUCCESS;
}

UINT64 EFIAPI BoardGetEditStepKeyState(VOID) { return EditStepKeyFlags; }

EFI_STATUS EFIAPI BoardNoOperation(VOID) { return EFI_SUCCESS; }

// BufferLength counts the caller's buffer in characters, its terminator
// included: the box takes at most BufferLength - 1 characters.
EFI_STATUS EFIAPI BoardEditBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleId, UINT16 PromptId, CHAR16 *Buffer,
                               UINT64 BufferLength) {
  ShowGuiEditBox(HiiHandle, TitleId, PromptId, Buffer, BufferLength);
  return EFI_SUCCESS;
}

/**
  Opens the user-profile page for the profile driver's callback, on the USB
  volumes.

  @return EFI_SUCCESS once the page was left; EFI_LOAD_ERROR (after its
          message) when no USB volume is present, the volume list freed.
**/
EFI_STATUS EFIAPI BoardLaunchUserProfile(VOID *UserProfileFile) {
  if (EFI_ERROR(VolumeListBuild()) || gVolumeList.UsbCount == 0) {
    VolumeListFree();
    ShowBoardMessage(u"Unable to launch KOVO User Profile",
                     u"Please ensure that USB flash drive with corresponding \nfiles is plugged in, and try again.",
                     MESSAGE_BOX_OK);
    return EFI_LOAD_ERROR;
  }
  // The volume list stays built for the page.
  RunUserProfilePage((USER_PROFILE_FILE)UserProfileFile);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoardLoadStandardDefaults(VOID) { return LoadDefaults(gStdDefaultsCache, NULL); }

}  // namespace

BOARD_VARIABLE_ACCESS_PROTOCOL gBoardVariableAccess = {
    BoardGetVariableTables, BoardWriteVariableByIndex, BoardReadVariableByIndex, BoardMessageBox,
    BoardGetCachedVariable, BoardGetEditStepKeyState,  BoardNoOperation,         BoardEditBox,
    BoardLaunchUserProfile, BoardLoadStandardDefaults,
};

EFI_STATUS FindCachedVariableIndex(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Index) {
  if (Name == NULL || Guid == NULL || Index == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (gVariableCache == NULL) {
    return EFI_NOT_FOUND;
  }
  for (UINTN Candidate = 0; Candidate < TableVariableCount() && Candidate < gVariableCacheCount; Candidate++) {
    VARIABLE_INFO *Variable = TableVariable(Candidate);
    if (Variable != NULL && SameVariableName(Variable->Name, Name) &&
        DxeCompareMem(&Variable->Guid, Guid, sizeof(EFI_GUID)) == 0) {
      *Index = (UINT32)Candidate;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

UINT8 ShowBoardMessage(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type) {
  if (mPostMessage == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&mPostMessage))) {
    mPostMessage = NULL;
    return MESSAGE_BOX_FAILED;
  }
  UINT8 Result = MESSAGE_BOX_FAILED;
  if (EFI_ERROR(mPostMessage->MessageBox(Title, Text, Type, &Result))) {
    return MESSAGE_BOX_FAILED;
  }
  return Result;
}

/**
  At every setup entry: the interface goes on the driver's image handle (a
  second install, refused because it is there, changes nothing) and its
  ready event is signalled again.
**/
VOID InstallBoardVariableAccess(VOID) {
  if (mInterfaceHandle == NULL) {
    mInterfaceHandle = gImageHandle;
  }
  gBS->InstallProtocolInterface(&mInterfaceHandle, &gBoardVariableAccessProtocolGuid, EFI_NATIVE_INTERFACE,
                                &gBoardVariableAccess);
  SignalNamedEvent(&gBoardVariableAccessReadyEventGuid);
}
