// The HII string protocol over the string packages the database holds: each
// call decodes the packages of the list it names and, for NewString and
// SetString, writes them back in the standard layout, so that an export of
// the list shows the change.
#pragma once

#include "Uefi.h"
#include "protocol/HiiString.h"

namespace host {

EFI_STATUS EFIAPI HiiNewString(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                               EFI_STRING_ID *StringId, const CHAR8 *Language, const CHAR16 *LanguageName,
                               const CHAR16 *String, const EFI_FONT_INFO *StringFontInfo);
EFI_STATUS EFIAPI HiiGetString(const EFI_HII_STRING_PROTOCOL *This, const CHAR8 *Language,
                               EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, CHAR16 *String,
                               UINTN *StringSize, EFI_FONT_INFO **StringFontInfo);
EFI_STATUS EFIAPI HiiSetString(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                               EFI_STRING_ID StringId, const CHAR8 *Language, const CHAR16 *String,
                               const EFI_FONT_INFO *StringFontInfo);
EFI_STATUS EFIAPI HiiGetLanguages(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                  CHAR8 *Languages, UINTN *LanguagesSize);
EFI_STATUS EFIAPI HiiGetSecondaryLanguages(const EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                           const CHAR8 *PrimaryLanguage, CHAR8 *SecondaryLanguages,
                                           UINTN *SecondaryLanguagesSize);

}  // namespace host
