// The GUI message boxes: a title and a text from the driver's own string
// package (or given as strings) and one or two buttons.  Each answers 0
// when the first button (Ok or Yes) ended it, 1 otherwise.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

#define MESSAGE_BOX_OK 1      // one button, "Ok"
#define MESSAGE_BOX_YES_NO 3  // "Yes" and "No"

// Title and text tokens of the own package.
EFI_STATUS ShowGuiMessageBoxIds(EFI_STRING_ID Title, EFI_STRING_ID Text, UINT8 Type, UINT8 *Result);
// A title token and a text.
EFI_STATUS ShowGuiMessageBoxText(EFI_STRING_ID Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result);
