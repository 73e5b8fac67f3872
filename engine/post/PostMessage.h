// The engine's PostMessageProtocol instance and its services.
#pragma once

#include "protocol/PostMessage.h"

// The installed interface.  A graphical setup session replaces some of its
// slots while it runs and puts them back afterwards.
extern POST_MESSAGE_PROTOCOL gPostMessageProtocol;

UINTN EFIAPI PostGetState(UINTN Arg1, UINTN Arg2, UINTN Arg3, UINTN Arg4);

// The attribute of POST message lines (slots 12 and 16).
extern UINT8 PostMessageAttribute;

// The POST progress bar.
struct POST_PROGRESS_BAR {
  UINT64 X;
  UINT64 Y;
  UINT64 Width;  // Steps x StepWidth
  UINT64 Height;
  UINT32 *BackgroundColour;
  UINT32 *FrameColour;
  UINT32 *FillColour;
  UINT64 StepWidth;
  UINT64 Filled;
  UINT8 Shown;
  UINT8 Initialized;
};
// Allocated when the setup-data blob is parsed.
extern POST_PROGRESS_BAR *PostProgressBar;
// One step of the bar (slot 9 and the POST screen).
VOID DrawPostProgressStep(VOID);
// Frees the bar's colour cells (with the bar's record).
VOID FreeProgressBarColours(VOID);

// Finds ExternalSetupUiProtocol and hands it the engine data; the dialog
// and progress slots forward exactly when this succeeds.
EFI_STATUS AttachExternalSetupUi(VOID);
struct EXTERNAL_SETUP_UI_PROTOCOL;
// The external setup UI once AttachExternalSetupUi succeeded, else NULL.
EXTERNAL_SETUP_UI_PROTOCOL *AttachedExternalSetupUi(VOID);
