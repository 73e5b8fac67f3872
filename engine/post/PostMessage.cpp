// PostMessageProtocol: the engine's POST services for other drivers and for
// the engine itself: message lines, string images on the logo screen, the
// text dialogs, the cursor, the progress bar and the POST state.  When
// another driver provides ExternalSetupUiProtocol, the dialog and progress
// slots hand their calls to it.
#include "engine/post/PostMessage.h"

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/Handshake.h"
#include "engine/post/PostDialogs.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/ExternalSetupUi.h"
#include "protocol/SimpleTextOut.h"

POST_PROGRESS_BAR *PostProgressBar;
UINT8 PostMessageAttribute = EFI_LIGHTGRAY;

// Light grey, the bar's three colours at the start.
#define PROGRESS_BAR_COLOUR 0x00C0C0C0U
#define PROGRESS_FRAME_THICKNESS 2
// The string images of slot 3 are one text line high.
#define STRING_IMAGE_HEIGHT EFI_GLYPH_HEIGHT

// The engine value handed to the external UI that stays zero.
static UINT64 mZeroValue;

static EXTERNAL_SETUP_UI_PROTOCOL *mExternalUi;

static BOOLEAN HasConsoleOutput(VOID) { return gST != NULL && gST->ConOut != NULL ? TRUE : FALSE; }

/**
  Finds the external setup UI and hands it the engine data again: the own
  HII handle, the language table, the graphics output (as pointer A) and the
  addresses of the POST state, the quiet-boot flag, a value that stays zero,
  the free boot and driver option numbers and the boot graphics table with
  its key (as pointer B).  Then its initialise member runs.

  @return the status of the last hand-over; the LocateProtocol failure when
          there is no external UI (then the engine's own back ends run).
**/
EFI_STATUS AttachExternalSetupUi(VOID) {
  if (mExternalUi == NULL) {
    EFI_STATUS Status = gBS->LocateProtocol(&gExternalSetupUiProtocolGuid, NULL, (VOID **)&mExternalUi);
    if (EFI_ERROR(Status)) {
      mExternalUi = NULL;
      return Status;
    }
  }
  EXTERNAL_UI_SET_ENGINE_DATA Set = mExternalUi->SetEngineData;
  Set(EXTERNAL_UI_DATA_HII_HANDLE, TRUE, EngineHiiHandle, NULL);
  Set(EXTERNAL_UI_DATA_LANGUAGES, TRUE, SupportedLanguageTable, (VOID *)SupportedLanguageCount);
  Set(EXTERNAL_UI_DATA_GRAPHICS_OUTPUT, TRUE, GraphicsOutput, NULL);
  Set(EXTERNAL_UI_DATA_POST_STATE, TRUE, NULL, &PostState);
  Set(EXTERNAL_UI_DATA_QUIET_BOOT, TRUE, NULL, &QuietBootActive);
  Set(EXTERNAL_UI_DATA_ZERO_VALUE, TRUE, NULL, &mZeroValue);
  Set(EXTERNAL_UI_DATA_FREE_BOOT_OPTION, TRUE, NULL, &DisabledOptionMarker);
  Set(EXTERNAL_UI_DATA_FREE_DRIVER_OPTION, TRUE, NULL, &DisabledDriverMarker);
  Set(EXTERNAL_UI_DATA_BGRT, TRUE, NULL, &BgrtTable);
  EFI_STATUS Status = Set(EXTERNAL_UI_DATA_BGRT_KEY, TRUE, NULL, &BgrtTableKey);
  mExternalUi->Initialize(gImageHandle, gST);
  return Status;
}

EXTERNAL_SETUP_UI_PROTOCOL *AttachedExternalSetupUi(VOID) {
  return EFI_ERROR(AttachExternalSetupUi()) ? NULL : mExternalUi;
}

// ---- Message lines ------------------------------------------------------------------------

static EFI_STATUS EFIAPI PostDisplayMessage(const CHAR16 *Message) {
  if (!PostMessagesEnabled) {
    return EFI_UNSUPPORTED;
  }
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  return DrawPostMessage(Message, TRUE);
}

// Mode 1 writes at the message cursor without scrolling; other modes are
// not supported.
static EFI_STATUS EFIAPI PostDisplayMessageEx(const CHAR16 *Message, UINTN Mode) {
  if (!PostMessagesEnabled) {
    return EFI_UNSUPPORTED;
  }
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (Mode != 1) {
    return EFI_UNSUPPORTED;
  }
  return DrawPostMessage(Message, FALSE);
}

/**
  Renders a string as an image one text line high and blits it on the
  quiet-boot logo screen by a placement code (the placements of the POST
  image blit).

  @return the rendering status; EFI_NOT_READY without a console;
          EFI_UNSUPPORTED without the HII font, the graphics output or its
          resolution, or outside the logo screen.
**/
static EFI_STATUS EFIAPI PostDrawStringImage(const CHAR16 *String, UINTN X, UINTN Y, UINT32 Placement,
                                             UINT32 Foreground, UINT32 Background) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  RelocateGraphicsOutput();
  LocateHiiProtocols();
  UINTN ScreenWidth;
  UINTN ScreenHeight;
  if (gHiiFont == NULL || GraphicsOutput == NULL || EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight)) ||
      !QuietBootActive) {
    return EFI_UNSUPPORTED;
  }
  if (String == NULL || String[0] == 0) {
    return EFI_SUCCESS;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Bitmap = NULL;
  UINTN Width = 0;
  UINTN Width2 = 0;
  EFI_STATUS Status = RenderStringImage(String, Foreground, Background, &Width, &Bitmap, &Width2);
  if (!EFI_ERROR(Status)) {
    BlitPostImage(Bitmap, Placement, Width, STRING_IMAGE_HEIGHT, X, Y, Width);
  }
  DxeFreePool(Bitmap);
  return Status;
}

// ---- Dialogs --------------------------------------------------------------------------------

/**
  The message box.  On the text POST screen the whole graphics screen is
  saved around the dialog and put back afterwards.
**/
static EFI_STATUS EFIAPI PostMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->MessageBox(Title, Message, Type, Result);
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved = NULL;
  UINTN Width = 0;
  UINTN Height = 0;
  if (PostState == POST_STATE_TEXT_SCREEN && !EFI_ERROR(GetGraphicsResolution(&Width, &Height))) {
    Saved = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool(Width * Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    if (Saved != NULL) {
      GraphicsOutput->Blt(GraphicsOutput, Saved, EfiBltVideoToBltBuffer, 0, 0, 0, 0, Width, Height, 0);
    }
  }
  EFI_STATUS Status = TextMessageBox(Title, Message, Type, Result);
  if (Saved != NULL) {
    if (PostState == POST_STATE_TEXT_SCREEN && GraphicsOutput != NULL) {
      GraphicsOutput->Blt(GraphicsOutput, Saved, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    }
    DxeFreePool(Saved);
  }
  return Status;
}

static EFI_STATUS EFIAPI PostInfoBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->InfoBox(Title, Message, Seconds, Event);
  }
  return TextInfoBox(Title, Message, Seconds, Event);
}

// The selection list is offered from the boot handshake on.
static EFI_STATUS EFIAPI PostSelectionList(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                           POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection) {
  if (!HasConsoleOutput() || PostState < POST_STATE_HANDSHAKE) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->SelectionList(HiiHandle, (UINT16)TitleToken, (UINT16)HelpToken, Items, Count, Selection);
  }
  return TextSelectionList(HiiHandle, (UINT16)TitleToken, (UINT16)HelpToken, Items, Count, Selection);
}

static EFI_STATUS EFIAPI PostMessageBoxEx(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                          UINT32 Style, UINT8 Type, const UINT16 *CustomTokens, UINT16 CustomCount,
                                          const POST_KEY_RECORD *KeyList, UINT16 KeyCount, UINT8 *Result,
                                          POST_KEY_RECORD *KeyPressed) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->MessageBoxEx(Title, Message, Legend, Style, Type, CustomTokens, CustomCount, KeyList,
                                     KeyCount, Result, KeyPressed);
  }
  return TextMessageBoxEx(Title, Message, Legend, Style, Type, CustomTokens, CustomCount, KeyList, KeyCount, Result,
                          KeyPressed);
}

static EFI_STATUS EFIAPI PostProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message,
                                         const CHAR16 *Legend, UINTN Percent, VOID **Handle,
                                         POST_KEY_RECORD *KeyPressed) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->ProgressBox(Action, Title, Message, Legend, Percent, Handle, KeyPressed);
  }
  return TextProgressBox(Action, Title, Message, Legend, Percent, Handle, KeyPressed);
}

static EFI_STATUS EFIAPI PostPopupMenu(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, POST_POPUP_MENU_ITEM *Items,
                                       UINT32 Count, POST_POPUP_FILTER Filter) {
  if (!HasConsoleOutput()) {
    return EFI_NOT_READY;
  }
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->PopupMenu(HiiHandle, (UINT16)TitleToken, Items, (UINT16)Count, Filter);
  }
  return TextPopupMenu(HiiHandle, (UINT16)TitleToken, Items, (UINT16)Count, Filter);
}

// ---- The text screen and its cursor ------------------------------------------------------------

/**
  Leaves the quiet-boot logo for the text POST screen: the graphics screen
  black, the boot graphics table's displayed status cleared, every text row
  flushed and the text POST screen set up.

  @return EFI_UNSUPPORTED unless POST messages are on, the logo screen is
          shown and the graphics output exists.
**/
static EFI_STATUS EFIAPI PostSwitchToTextScreen(VOID) {
  if (!PostMessagesEnabled || !QuietBootActive) {
    return EFI_UNSUPPORTED;
  }
  RelocateGraphicsOutput();
  if (GraphicsOutput == NULL) {
    return EFI_UNSUPPORTED;
  }
  QuietBootActive = 0;
  ClearGraphicsScreen();
  ClearBgrtDisplayedStatus();
  MarkAllTextRowsDirty();
  FlushScreenBuffer();
  SetupTextPostScreen();
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI PostSetCursorPosition(UINTN Column, UINTN Row) {
  if (Column >= TextScreenColumns || Row >= TextScreenRows) {
    return EFI_UNSUPPORTED;
  }
  PostMessageArea.CursorColumn = Column;
  PostMessageArea.CursorRow = Row;
  return EFI_SUCCESS;
}

// The stored cursor, kept inside a console that may have shrunk since.
static EFI_STATUS EFIAPI PostGetCursorPosition(UINTN *Column, UINTN *Row) {
  if (Column == NULL || Row == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN LastColumn = TextScreenColumns == 0 ? 0 : TextScreenColumns - 1;
  UINTN LastRow = TextScreenRows == 0 ? 0 : TextScreenRows - 1;
  *Column = PostMessageArea.CursorColumn > LastColumn ? LastColumn : PostMessageArea.CursorColumn;
  *Row = PostMessageArea.CursorRow > LastRow ? LastRow : PostMessageArea.CursorRow;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI PostSetMessageAttribute(UINT8 Attribute) {
  PostMessageAttribute = Attribute;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI PostGetMessageAttribute(UINT8 *Attribute) {
  if (Attribute == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Attribute = PostMessageAttribute;
  return EFI_SUCCESS;
}

// ---- Progress bar ----------------------------------------------------------------------------------

VOID FreeProgressBarColours(VOID) {
  if (PostProgressBar != NULL) {
    FreePoolAndNull(&PostProgressBar->BackgroundColour);
    FreePoolAndNull(&PostProgressBar->FrameColour);
    FreePoolAndNull(&PostProgressBar->FillColour);
  }
}

/**
  Sets the progress bar up: Width is rounded down to a multiple of the step
  count; the bar starts empty and hidden until the logo screen is drawn.
  The three colour cells are made once and kept.

  @return EFI_INVALID_PARAMETER for no steps or fewer pixels than steps;
          EFI_NOT_READY without the bar's record; EFI_OUT_OF_RESOURCES when
          a colour cell cannot be made.
**/
static EFI_STATUS EFIAPI PostInitProgressBar(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINTN Steps) {
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->InitProgressBar(X, Y, Width, Height, Steps);
  }
  if (Steps == 0 || Width < Steps) {
    return EFI_INVALID_PARAMETER;
  }
  POST_PROGRESS_BAR *Bar = PostProgressBar;
  if (Bar == NULL) {
    return EFI_NOT_READY;
  }
  UINT32 **Cells[] = {&Bar->BackgroundColour, &Bar->FrameColour, &Bar->FillColour};
  for (UINTN Index = 0; Index < ARRAY_SIZE(Cells); Index++) {
    if (*Cells[Index] == NULL) {
      *Cells[Index] = (UINT32 *)DxeAllocatePool(sizeof(UINT32));
      if (*Cells[Index] == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
      **Cells[Index] = PROGRESS_BAR_COLOUR;
    }
  }
  Bar->X = X;
  Bar->Y = Y;
  Bar->Height = Height;
  Bar->StepWidth = Width / Steps;
  Bar->Width = Steps * Bar->StepWidth;
  Bar->Filled = 0;
  Bar->Shown = 0;
  Bar->Initialized = 1;
  return EFI_SUCCESS;
}

/**
  One step of the progress bar: the filled part grows by a step (also while
  nothing is drawn); while the bar is shown and not past its end, it is
  drawn as its background, the filled part and a 2-pixel frame.
**/
VOID DrawPostProgressStep(VOID) {
  POST_PROGRESS_BAR *Bar = PostProgressBar;
  if (Bar == NULL) {
    return;
  }
  Bar->Filled += Bar->StepWidth;
  if (!Bar->Shown || Bar->Filled > Bar->Width) {
    return;
  }
  UINTN Edge = PROGRESS_FRAME_THICKNESS;
  FillGraphicsRect(Bar->X, Bar->Y, Bar->Width, Bar->Height, Bar->BackgroundColour);
  FillGraphicsRect(Bar->X, Bar->Y, Bar->Filled, Bar->Height, Bar->FillColour);
  FillGraphicsRect(Bar->X, Bar->Y, Bar->Width, Edge, Bar->FrameColour);
  FillGraphicsRect(Bar->X, Bar->Y + Bar->Height - Edge, Bar->Width, Edge, Bar->FrameColour);
  FillGraphicsRect(Bar->X, Bar->Y, Edge, Bar->Height, Bar->FrameColour);
  FillGraphicsRect(Bar->X + Bar->Width - Edge, Bar->Y, Edge, Bar->Height, Bar->FrameColour);
}

static EFI_STATUS EFIAPI PostDrawProgressBar(VOID) {
  if (!EFI_ERROR(AttachExternalSetupUi())) {
    return mExternalUi->DrawProgressBar();
  }
  if (PostProgressBar == NULL || !PostProgressBar->Initialized) {
    return EFI_UNSUPPORTED;
  }
  DrawPostProgressStep();
  return EFI_SUCCESS;
}

// The state is answered whole in its low 32 bits; the external UI is never
// asked (the engine does not route its state).
UINTN EFIAPI PostGetState(UINTN Arg1, UINTN Arg2, UINTN Arg3, UINTN Arg4) { return (UINT32)PostState; }

POST_MESSAGE_PROTOCOL gPostMessageProtocol = {
    RunPostAndBoot,         PostDisplayMessage,      PostDisplayMessageEx,    PostDrawStringImage,
    PostMessageBox,         PostSwitchToTextScreen,  PostSetCursorPosition,   PostGetCursorPosition,
    PostInitProgressBar,    PostDrawProgressBar,     PostGetState,            PostInfoBox,
    PostSetMessageAttribute, PostSelectionList,      PostMessageBoxEx,        PostProgressBox,
    PostGetMessageAttribute, PostPopupMenu,
};
