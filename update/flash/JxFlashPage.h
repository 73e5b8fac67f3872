// The update tool's page as the tool's own files reach it (not for other
// modules): what the flash sequence shows on it.  Every operation does
// nothing while the page is not built.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// The status line shows the text of Source.
VOID JxFlashShowStatus(EFI_STRING_ID Source);
// The help container's widgets removed (its nodes stay).
VOID JxFlashHideHelp(VOID);
// Shows the progress bar in front, or hides it behind the page.
VOID SetProgressBarVisible(BOOLEAN Visible);
// The progress bar shows Value of Maximum.
VOID JxFlashShowProgress(UINT32 Value, UINT32 Maximum);
// One turn of the modal loop in single-pass mode: the screen repainted.
VOID JxFlashRepaint(VOID);
