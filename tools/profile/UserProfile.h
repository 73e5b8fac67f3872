// The KOVO User Profile page: saves all settings to a *.CMO file on a USB
// drive and loads them back, through the callback of the driver that makes
// and checks the files' contents, and writes a text list of the current
// settings beside them.
//
// Profile files come from a USB stick and are outside input: a file is read
// only up to USER_PROFILE_MAX_BYTES, and the page frees the buffer it read
// once the load callback returned; the save callback's buffer stays its
// driver's.  The current path never grows past its 350 characters, and a
// typed name must be a plain file name (no '\', '/' or ':', not "." or
// ".."), so that it cannot leave the current folder or name another volume.
// Files are written from position 0 and cut to what was written.
#pragma once

#include "Uefi.h"

// The profile driver's callback: operation 1 (save) fills in *Size and
// *Data with the profile's bytes; operation 0 (load) checks and applies the
// *Size bytes at *Data and answers 0 (applied), -1 (damaged), -2 (another
// platform), -3 (another processor family) or another error.
#define USER_PROFILE_LOAD 0
#define USER_PROFILE_SAVE 1
typedef INT64(EFIAPI *USER_PROFILE_FILE)(UINT64 Operation, UINT64 *Size, VOID **Data);

#define USER_PROFILE_PATH_CHARACTERS 350
#define USER_PROFILE_NAME_CHARACTERS 20
#define USER_PROFILE_MAX_BYTES (1024 * 1024)

// The list requests: all ones asks for the items, all ones less one is a
// request to leave; any other value is the chosen row.
#define USER_PROFILE_REQUEST_FILL 0xFFFFFFFFU
#define USER_PROFILE_REQUEST_LEAVE 0xFFFFFFFEU

// The callback of the page being shown (NULL before the first launch).
extern USER_PROFILE_FILE UserProfileCallback;
// The current folder: a volume prefix "fsN:\" and folders, always ending
// with a backslash.
extern CHAR16 UserProfilePath[USER_PROFILE_PATH_CHARACTERS + 1];
// The current folder's entries and their row texts (UserProfileRowCount).
extern CHAR16 **UserProfileRows;
extern UINT64 UserProfileRowCount;
// Set when the page's modal loop is to end (the user left).
extern BOOLEAN UserProfileLeave;

// Builds the page over the USB volumes of gVolumeList (built by the caller,
// kept for the page), makes it the main page and runs its modal loop until
// it is left; then the main page before it and its focus come back.
// Without a graphical screen only the page's data is made.
EFI_STATUS RunUserProfilePage(USER_PROFILE_FILE Callback);
// The page: the current path at the first USB volume's root, the path
// text, the page's tree, the identity texts, the folder listed.
EFI_STATUS UserProfilePageBuild(VOID);
// The page's tree (23 rows; the property table of the layout variant),
// built over the previous one.
VOID UserProfileLayoutBuild(VOID);
// The page's tree (widgets first) and the listing go.
VOID UserProfileFreePage(VOID);
// The file list takes the listing's rows and is rebuilt; once it has its
// widget the path text follows and the page is shown with the focus on it.
VOID UserProfileShowListing(VOID);
// Text 727: "File Path: " and the current path.
VOID UserProfileSetPathText(VOID);

// The current path becomes the root of USB volume UsbRow; FALSE for a row
// that is no USB volume.
BOOLEAN UserProfileSelectVolume(UINT64 UsbRow);
// Lists the current folder: its folders and *.CMO/*.cmo files, each with a
// row text.  EFI_NOT_FOUND when the folder cannot be read (no rows then).
EFI_STATUS UserProfileListFolder(VOID);
VOID UserProfileFreeListing(VOID);
// Enters the folder Name (FALSE when the path would grow past its buffer),
// or goes up one folder for "..".
BOOLEAN UserProfileEnterFolder(const CHAR16 *Name);
// The lists' requests.
VOID UserProfileDriveListRequest(UINT32 Request);
VOID UserProfileFileListRequest(UINT32 Request);
// The page's keys: Ctrl+F2 exports the settings text, F2 saves a profile,
// Esc asks to leave.
VOID UserProfileKey(UINT16 ScanCode, UINT32 ShiftState);
// Asks to leave; TRUE (and UserProfileLeave set) on Yes.
BOOLEAN UserProfileExitAsk(VOID);

// The load of file Name of the current folder, after a Yes to the
// question; answers the callback's result, or 1 when nothing was loaded
// (No, a file that cannot be opened or read).
INT64 UserProfileLoad(const CHAR16 *Name);
// F2 and Ctrl+F2, after the edit box gave a name.
EFI_STATUS UserProfileSave(VOID);
EFI_STATUS UserProfileExportSettings(VOID);
// TRUE for a name that may be appended to the current path.
BOOLEAN UserProfileNameIsPlain(const CHAR16 *Name);

// The settings text: the byte-order mark, the time stamp and one
// "prompt [value]" line per listed setting of the two setup pages, each
// line ended by "\r\n"; *Text a new pool buffer of *Size bytes.  *Lines is
// the number of setting lines; without any the text is the "no changes"
// sentence and nothing is to be written.  EFI_OUT_OF_RESOURCES without
// memory.
EFI_STATUS SettingsTextBuild(CHAR16 **Text, UINTN *Size, UINTN *Lines);
