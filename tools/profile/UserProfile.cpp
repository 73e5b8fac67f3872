#include "tools/profile/UserProfile.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "gui/app/Application.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/files/FileHelpers.h"

#define MESSAGE_BOX_OK 1
#define MESSAGE_BOX_YES_NO 3
#define SCAN_CODE_F2 0x0C
#define SCAN_CODE_ESC 0x17
// Either Control key.
#define SHIFT_STATE_CONTROL 0x0C
#define ROW_CHARACTERS 160
#define MESSAGE_CHARACTERS (USER_PROFILE_PATH_CHARACTERS + USER_PROFILE_NAME_CHARACTERS + 64)
#define FILE_CREATE_MODE (EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE)

USER_PROFILE_FILE UserProfileCallback = NULL;
CHAR16 UserProfilePath[USER_PROFILE_PATH_CHARACTERS + 1];
CHAR16 **UserProfileRows;
UINT64 UserProfileRowCount;
BOOLEAN UserProfileLeave;

static DIRECTORY_LISTING *mListing;

static const CHAR16 mNtfsText[] = u"USB flash drive with NTFS format is not supported.";

// ---- Messages --------------------------------------------------------------------------------

static CHAR16 *OwnText(EFI_STRING_ID Token) { return GetHiiString(OWN_HII_HANDLE, Token, NULL); }

// Title and text tokens (a text token 0 takes Text); the button chosen.
static UINT8 ProfileMessage(EFI_STRING_ID TitleToken, EFI_STRING_ID TextToken, const CHAR16 *Text, UINT8 Type) {
  CHAR16 *Title = OwnText(TitleToken);
  CHAR16 *Own = TextToken != 0 ? OwnText(TextToken) : NULL;
  const CHAR16 *Shown = TextToken != 0 ? Own : Text;
  UINT8 Answer = ShowBoardMessage(Title != NULL ? Title : u"", Shown != NULL ? Shown : u"", Type);
  DxeFreePool(Title);
  DxeFreePool(Own);
  return Answer;
}

BOOLEAN UserProfileExitAsk(VOID) {
  if (ProfileMessage(STR_PROFILE_TITLE, STR_PROFILE_EXIT_QUESTION, NULL, MESSAGE_BOX_YES_NO) == 0) {
    UserProfileLeave = TRUE;
    // The page's modal loop ends after this turn.
    CGuiApplication *App = CGuiApplication::Existing();
    if (App != NULL) {
      App->LeaveModal = 1;
    }
  }
  return UserProfileLeave;
}

// ---- Paths -----------------------------------------------------------------------------------

BOOLEAN UserProfileNameIsPlain(const CHAR16 *Name) {
  if (Name == NULL || Name[0] == 0 || StrCmp(Name, u".") == 0 || StrCmp(Name, u"..") == 0) {
    return FALSE;
  }
  for (const CHAR16 *Char = Name; *Char != 0; Char++) {
    if (*Char == u'\\' || *Char == u'/' || *Char == u':') {
      return FALSE;
    }
  }
  return TRUE;
}

// Path + Name + Suffix into Buffer of Size characters; FALSE when it does
// not fit.
static BOOLEAN JoinPath(CHAR16 *Buffer, UINTN Size, const CHAR16 *Name, const CHAR16 *Suffix) {
  UINTN Length = StrLen(UserProfilePath) + StrLen(Name) + StrLen(Suffix);
  if (Length >= Size) {
    return FALSE;
  }
  Buffer[0] = 0;
  StrCatS(Buffer, Size, UserProfilePath);
  StrCatS(Buffer, Size, Name);
  StrCatS(Buffer, Size, Suffix);
  return TRUE;
}

BOOLEAN UserProfileSelectVolume(UINT64 UsbRow) {
  if (UsbRow >= gVolumeList.UsbCount || gVolumeList.UsbVolumeIndex[UsbRow] >= gVolumeList.VolumeCount) {
    return FALSE;
  }
  const CHAR16 *Prefix = gVolumeList.Names[gVolumeList.UsbVolumeIndex[UsbRow]];
  if (Prefix == NULL || StrLen(Prefix) > USER_PROFILE_PATH_CHARACTERS) {
    return FALSE;
  }
  UserProfilePath[0] = 0;
  StrCatS(UserProfilePath, ARRAY_SIZE(UserProfilePath), Prefix);
  return TRUE;
}

BOOLEAN UserProfileEnterFolder(const CHAR16 *Name) {
  if (Name != NULL && StrCmp(Name, u"..") == 0) {
    // Cut after the backslash before the last folder; the volume's root
    // has none and stays.
    UINTN Length = StrLen(UserProfilePath);
    for (UINTN Index = Length > 0 ? Length - 1 : 0; Index > 0; Index--) {
      if (UserProfilePath[Index - 1] == u'\\') {
        UserProfilePath[Index] = 0;
        return TRUE;
      }
    }
    return FALSE;
  }
  CHAR16 Joined[USER_PROFILE_PATH_CHARACTERS + 1];
  if (!UserProfileNameIsPlain(Name) || !JoinPath(Joined, ARRAY_SIZE(Joined), Name, u"\\")) {
    return FALSE;
  }
  CopyMem(UserProfilePath, Joined, StrSize(Joined));
  return TRUE;
}

// ---- The folder listing ----------------------------------------------------------------------

VOID UserProfileFreeListing(VOID) {
  for (UINT64 Row = 0; UserProfileRows != NULL && Row < UserProfileRowCount; Row++) {
    DxeFreePool(UserProfileRows[Row]);
  }
  FreePoolAndNull(&UserProfileRows);
  UserProfileRowCount = 0;
  DirectoryListingFree(mListing);
  mListing = NULL;
}

// The current folder's entries and their row texts.
static EFI_STATUS ListEntries(VOID) {
  mListing = FileListDirectory(&gVolumeList, UserProfilePath, u".cmo", u".CMO");
  if (mListing == NULL) {
    return EFI_NOT_FOUND;
  }
  if (mListing->Count == 0) {
    return EFI_SUCCESS;
  }
  UserProfileRows = (CHAR16 **)DxeAllocateZeroPool(mListing->Count * sizeof(CHAR16 *));
  if (UserProfileRows == NULL) {
    UserProfileFreeListing();
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT64 Entry = 0; Entry < mListing->Count; Entry++) {
    CHAR16 *Row = (CHAR16 *)DxeAllocateZeroPool(ROW_CHARACTERS * sizeof(CHAR16));
    if (Row == NULL) {
      break;
    }
    const EFI_TIME *Time = &mListing->Times[Entry];
    CHAR16 Stamp[24];
    UnicodeSPrint(Stamp, ARRAY_SIZE(Stamp), u"%02d/%02d/%d %02d:%02d", Time->Month, Time->Day, Time->Year,
                  Time->Hour, Time->Minute);
    if (mListing->DirectoryFlags[Entry] != 0) {
      UnicodeSPrint(Row, ROW_CHARACTERS, u"%s          %s        %s", Stamp, u"<DIR>", mListing->Names[Entry]);
    } else {
      UnicodeSPrint(Row, ROW_CHARACTERS, u"%s     %10d        %s", Stamp, mListing->Sizes[Entry],
                    mListing->Names[Entry]);
    }
    UserProfileRows[UserProfileRowCount++] = Row;
  }
  return EFI_SUCCESS;
}

EFI_STATUS UserProfileListFolder(VOID) {
  UserProfileFreeListing();
  EFI_STATUS Status = ListEntries();
  // The rows become the file list's (none for a folder that cannot be
  // read).
  UserProfileShowListing();
  return Status;
}

VOID UserProfileDriveListRequest(UINT32 Request) {
  if (Request == USER_PROFILE_REQUEST_FILL) {
    return;
  }
  if (Request == USER_PROFILE_REQUEST_LEAVE) {
    UserProfileExitAsk();
    return;
  }
  if (UserProfileSelectVolume(Request)) {
    UserProfileListFolder();
  }
}

VOID UserProfileFileListRequest(UINT32 Request) {
  if (Request == USER_PROFILE_REQUEST_FILL) {
    return;
  }
  if (Request == USER_PROFILE_REQUEST_LEAVE) {
    UserProfileExitAsk();
    return;
  }
  if (mListing == NULL || Request >= UserProfileRowCount) {
    return;
  }
  if (mListing->DirectoryFlags[Request] != 0) {
    if (UserProfileEnterFolder(mListing->Names[Request])) {
      UserProfileListFolder();
    }
    return;
  }
  UserProfileLoad(mListing->Names[Request]);
}

// ---- Load ------------------------------------------------------------------------------------

INT64 UserProfileLoad(const CHAR16 *Name) {
  if (ProfileMessage(STR_PROFILE_TITLE, STR_PROFILE_LOAD_QUESTION, NULL, MESSAGE_BOX_YES_NO) != 0) {
    return 1;
  }
  CHAR16 Path[USER_PROFILE_PATH_CHARACTERS + 1];
  if (!UserProfileNameIsPlain(Name) || !JoinPath(Path, ARRAY_SIZE(Path), Name, u"")) {
    return 1;
  }
  EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, Path, EFI_FILE_MODE_READ);
  if (File == NULL) {
    return 1;
  }
  VOID *Data = NULL;
  UINTN Size = 0;
  INT64 Result = 1;
  EFI_STRING_ID Text = STR_PROFILE_READ_FAILED;
  if (FileReadWhole(File, &Data, &Size, 0, USER_PROFILE_MAX_BYTES) != 0 && UserProfileCallback != NULL) {
    UINT64 Bytes = Size;
    VOID *Handed = Data;
    Result = UserProfileCallback(USER_PROFILE_LOAD, &Bytes, &Handed);
    Text = Result == 0 ? STR_PROFILE_LOADED : STR_PROFILE_LOAD_FAILED;
  }
  DxeFreePool(Data);
  if (Result == -1 || Result == -2 || Result == -3) {
    static const CHAR16 *const Reasons[] = {
        u"KOVO User Profile failed to load the profile. \n(File has been damaged)",
        u"KOVO User Profile failed to load the profile. \n(File is not for this platform)",
        u"KOVO User Profile failed to load the profile. \n(File is not for this CPU family)",
    };
    ProfileMessage(STR_PROFILE_TITLE, 0, Reasons[-Result - 1], MESSAGE_BOX_OK);
  } else {
    ProfileMessage(STR_PROFILE_TITLE, Text, NULL, MESSAGE_BOX_OK);
  }
  File->Close(File);
  return Result;
}

// ---- Save and export -------------------------------------------------------------------------

// A name from the edit box; FALSE for none (or one that is no plain name).
static BOOLEAN AskName(EFI_STRING_ID Prompt, CHAR16 *Name) {
  ZeroMem(Name, (USER_PROFILE_NAME_CHARACTERS + 1) * sizeof(CHAR16));
  ShowGuiEditBox(NULL, STR_PROFILE_TITLE, Prompt, Name, USER_PROFILE_NAME_CHARACTERS + 1);
  return UserProfileNameIsPlain(Name);
}

static VOID ShowSaved(const CHAR16 *Path) {
  CHAR16 Text[MESSAGE_CHARACTERS];
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"BIOS settings saved: %s", Path);
  ProfileMessage(STR_PROFILE_SAVED, 0, Text, MESSAGE_BOX_OK);
}

EFI_STATUS UserProfileSave(VOID) {
  CHAR16 Name[USER_PROFILE_NAME_CHARACTERS + 1];
  CHAR16 Path[USER_PROFILE_PATH_CHARACTERS + 1];
  EFI_STATUS Status = EFI_ABORTED;
  if (AskName(STR_PROFILE_SAVE_PROMPT, Name) && JoinPath(Path, ARRAY_SIZE(Path), Name, u".CMO")) {
    // An existing file of the name goes first: the new one replaces it.
    EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, Path, FILE_CREATE_MODE);
    if (File != NULL) {
      File->Delete(File);
      File = OpenFileOnVolume(&gVolumeList, Path, FILE_CREATE_MODE);
    }
    if (File == NULL) {
      ProfileMessage(STR_PROFILE_TITLE, 0, mNtfsText, MESSAGE_BOX_OK);
      return EFI_ACCESS_DENIED;
    }
    UINT64 Size = 0;
    VOID *Data = NULL;
    UINTN Written = 0;
    // The buffer stays the callback's driver's.
    if (UserProfileCallback != NULL) {
      UserProfileCallback(USER_PROFILE_SAVE, &Size, &Data);
    }
    if (Data != NULL && Size != 0 && FileWriteWhole(File, &Data, &Written, (UINTN)Size) != 0) {
      File->Close(File);
      ShowSaved(Path);
      Status = EFI_SUCCESS;
    } else {
      ProfileMessage(STR_PROFILE_TITLE, STR_PROFILE_SAVE_FAILED, NULL, MESSAGE_BOX_OK);
      File->Close(File);
      Status = EFI_DEVICE_ERROR;
    }
  }
  UserProfileListFolder();
  return Status;
}

EFI_STATUS UserProfileExportSettings(VOID) {
  CHAR16 Name[USER_PROFILE_NAME_CHARACTERS + 1];
  CHAR16 Path[USER_PROFILE_PATH_CHARACTERS + 1];
  EFI_STATUS Status = EFI_ABORTED;
  CHAR16 *Text = NULL;
  UINTN Size = 0;
  UINTN Lines = 0;
  if (AskName(STR_PROFILE_EXPORT_PROMPT, Name) && JoinPath(Path, ARRAY_SIZE(Path), Name, u"_setting.txt") &&
      !EFI_ERROR(SettingsTextBuild(&Text, &Size, &Lines)) && Lines != 0) {
    EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, Path, FILE_CREATE_MODE);
    if (File == NULL) {
      ProfileMessage(STR_PROFILE_TITLE, 0, mNtfsText, MESSAGE_BOX_OK);
      Status = EFI_ACCESS_DENIED;
    } else {
      // Cut to the text: an older, longer export keeps no tail.
      UINTN Written = 0;
      Status = FileWriteWhole(File, (VOID **)&Text, &Written, Size) != 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
      File->Close(File);
      if (!EFI_ERROR(Status)) {
        ShowSaved(Path);
      }
    }
  }
  DxeFreePool(Text);
  UserProfileListFolder();
  return Status;
}

VOID UserProfileKey(UINT16 ScanCode, UINT32 ShiftState) {
  if (ScanCode == SCAN_CODE_F2) {
    if ((ShiftState & SHIFT_STATE_CONTROL) != 0) {
      UserProfileExportSettings();
    } else {
      UserProfileSave();
    }
  } else if (ScanCode == SCAN_CODE_ESC) {
    UserProfileExitAsk();
  }
}

VOID UserProfileSetPathText(VOID) {
  CHAR16 Text[USER_PROFILE_PATH_CHARACTERS + 32];
  CHAR16 *Label = OwnText(STR_PROFILE_FILE_PATH);
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s%s", Label != NULL ? Label : u"", UserProfilePath);
  HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROFILE_PATH_LINE, Text);
  DxeFreePool(Label);
}

// The identity of this firmware build.
static VOID SetIdentityTexts(VOID) {
  CHAR16 Text[64];
  CHAR16 *Label = OwnText(STR_PROFILE_MODEL);
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s %a", Label != NULL ? Label : u"", "ZEB KESTRA EXTREME");
  HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROFILE_MODEL_LINE, Text);
  DxeFreePool(Label);
  Label = OwnText(STR_PROFILE_VERSION);
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s %a%a", Label != NULL ? Label : u"", "24", "01");
  HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROFILE_VERSION_LINE, Text);
  DxeFreePool(Label);
  Label = OwnText(STR_PROFILE_DATE);
  UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s%s", Label != NULL ? Label : u"", u"02/08/2023");
  HiiSetStringAllLanguages(OWN_HII_HANDLE, STR_PROFILE_DATE_LINE, Text);
  DxeFreePool(Label);
}

EFI_STATUS UserProfilePageBuild(VOID) {
  UserProfileLeave = FALSE;
  if (!UserProfileSelectVolume(0)) {
    return EFI_NOT_FOUND;
  }
  UserProfileSetPathText();
  UserProfileLayoutBuild();
  SetIdentityTexts();
  return UserProfileListFolder();
}
