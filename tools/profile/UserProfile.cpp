#include "tools/profile/UserProfile.h"

USER_PROFILE_FILE UserProfileCallback = NULL;

// Minimal body until the KOVO User Profile page lands: the callback is kept
// for the page, and no page is shown (there is none to leave).
EFI_STATUS RunUserProfilePage(USER_PROFILE_FILE Callback) {
  UserProfileCallback = Callback;
  return EFI_SUCCESS;
}
