// The KOVO User Profile page: saves all settings to a *.CMO file on a USB
// drive and loads them back, through the callback of the driver that makes
// and checks the files' contents.
#pragma once

#include "Uefi.h"

// The profile driver's callback: operation 1 (save) fills in *Size and
// *Data with the profile's bytes; operation 0 (load) checks and applies the
// *Size bytes at *Data and answers 0 (applied), -1 (damaged), -2 (another
// platform), -3 (another processor family) or another error.
#define USER_PROFILE_LOAD 0
#define USER_PROFILE_SAVE 1
typedef INT64(EFIAPI *USER_PROFILE_FILE)(UINT64 Operation, UINT64 *Size, VOID **Data);

// The callback of the page being shown (NULL before the first launch).
extern USER_PROFILE_FILE UserProfileCallback;

// Builds the page over the USB volumes of gVolumeList (built by the caller,
// kept for the page), shows it in place of the main page until it is left
// and shows the main page again with its focus.
EFI_STATUS RunUserProfilePage(USER_PROFILE_FILE Callback);
