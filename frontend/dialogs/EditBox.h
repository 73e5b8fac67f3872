// The graphical setup's edit box: asks for one line of text under a title
// and a prompt.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// Title and prompt are string tokens of HiiHandle (the own package when
// NULL).  Length counts Buffer in characters, its terminator included: the
// box takes at most Length - 1 characters and leaves the text, terminated,
// in Buffer.  EFI_SUCCESS.
EFI_STATUS ShowGuiEditBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 PromptToken, CHAR16 *Buffer,
                          UINT64 Length);
