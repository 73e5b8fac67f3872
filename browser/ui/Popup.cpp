// POPUP: the framed window every popup draws first, centred on the screen,
// with its title on the border or in a title bar and an optional footer.
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"

VOID GetPopupColors(UINT8 *Foreground, UINT8 *Background) {
  UINT8 *Targets[HOOK_COLOR_TARGETS] = {};
  Targets[COLOR_TARGET_POPUP_FOREGROUND] = Foreground;
  Targets[COLOR_TARGET_POPUP_BACKGROUND] = Background;
  GetControlColors(Targets);
}

UINT32 ActionKeyNavigation(const ACTION_DATA *Action) {
  if (Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return 0;
  }
  HOOK_KEY_RECORD Key;
  CopyMem(&Key, &Action->Payload.Key, sizeof(Key));
  return GetNavigationAction(&Key);
}

UINT32 ActionClickNavigation(ACTION_DATA *Action) {
  if (Action == NULL || Action->Kind != ACTION_KIND_CLICK) {
    return 0;
  }
  return GetMouseAction(&Action->Payload.Click);
}

EFI_STATUS InitializeWithOpcode(UI_OBJECT *Object, EFI_HII_HANDLE HiiHandle, UINT8 *Opcode) {
  CONTROL_INFO Info;
  ZeroMem(&Info, sizeof(Info));
  Info.HiiHandle = HiiHandle;
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = Opcode;
  return Object->Methods->Initialize(Object, &Info);
}

EFI_STATUS PopupStoreFocus(UI_OBJECT *Popup, BOOLEAN Focus) {
  if (Popup == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ((UI_CONTROL *)Popup)->Focus = Focus ? 1 : 0;
  return EFI_SUCCESS;
}

VOID PopupRestoreScreen(POPUP *Popup) {
  if (Popup != NULL && Popup->SavedScreen != NULL) {
    SCREEN_BUFFER *Saved = Popup->SavedScreen;
    Popup->SavedScreen = NULL;
    RestoreTextScreen(Saved);
  }
}

// A new pool text: Prefix, Text cut so that the whole is at most Columns
// wide with Ellipsis at its end when it had to be cut, and Suffix.
static CHAR16 *FitText(const CHAR16 *Prefix, const CHAR16 *Text, const CHAR16 *Suffix, UINTN Columns) {
  UINTN Length = StrLen(Prefix) + StrLen(Text) + StrLen(Suffix) + 4;
  CHAR16 *Out = (CHAR16 *)DxeAllocateZeroPool(Length * sizeof(CHAR16));
  if (Out == NULL) {
    return NULL;
  }
  StrCatS(Out, Length, Prefix);
  StrCatS(Out, Length, Text);
  StrCatS(Out, Length, Suffix);
  if (TextColumns(Out) > Columns) {
    UINTN Keep = Columns > 3 ? Columns - 3 : 0;
    Out[TextIndexAtColumns(Out, Keep)] = 0;
    StrCatS(Out, Length, u"...");
  }
  return Out;
}

/**
  Draws " Text " centred across the screen on a row, keeping the cells'
  attributes; cut to Width columns with "..." at its end when wider.
**/
VOID DrawPopupCaption(const CHAR16 *Text, UINTN Width, UINTN Row) {
  if (Text == NULL) {
    return;
  }
  CHAR16 *Caption = FitText(u" ", Text, u" ", Width);
  if (Caption != NULL) {
    DrawAlignedText(0, TextScreenColumns, Row, 0, Caption, 0);
    DxeFreePool(Caption);
  }
}

// The title as drawn: without colour escapes for the controls whose titles
// come from a question's prompt.
static CHAR16 *CaptionOf(const POPUP *Popup, const CHAR16 *Text) {
  UINT16 Type = Popup->ControlInfo.ControlType;
  if (Type == CONTROL_TYPE_ONE_OF || Type == CONTROL_TYPE_STRING || Type == CONTROL_TYPE_REF) {
    return StripEscapeSequences(Text);
  }
  return StrDuplicate(Text);
}

// Footer lines: the text's lines as CR, LF and CR LF end them.
static UINTN CountLines(const CHAR16 *Text) {
  UINTN Lines = 0;
  DxeFreePool(WrapStringToLines(Text, 0xFFFF, &Lines));
  return Lines;
}

// Draws each footer line centred inside the popup on the rows from First.
static VOID DrawFooterLines(const POPUP *Popup, UINTN First) {
  UINTN Lines = 0;
  CHAR16 *Wrapped = WrapStringToLines(Popup->Footer, 0xFFFF, &Lines);
  if (Wrapped == NULL) {
    return;
  }
  CHAR16 *Cursor = Wrapped;
  for (UINTN Index = 0; Index < Lines; Index++) {
    CHAR16 *Line = NextTextLine(&Cursor);
    // A line wider than the inside is cut to width - 5 columns and "...".
    UINTN Inner = Popup->Width > 2 ? Popup->Width - 2 : 0;
    CHAR16 *Shown = FitText(u"", Line, u"", Inner);
    if (Shown != NULL) {
      DrawAlignedText(Popup->Column + 1, Popup->Column + 1 + Inner, First + Index, 0, Shown, 0);
      DxeFreePool(Shown);
    }
  }
  DxeFreePool(Wrapped);
}

/**
  Draws the popup's window: centred on the screen (a popup wider than the
  screen is narrowed to the screen's columns - 10 first; a position that
  would lie above or left of the screen is 0).  Style 0 is one framed window
  with the title on its top border; style 1 adds a title bar above the body
  and a footer section below it.  The popup's rows are marked dirty.
**/
static EFI_STATUS PopupDraw(UI_OBJECT *Object) {
  POPUP *Popup = (POPUP *)Object;
  UINTN Rows = TextScreenRows;
  UINTN Columns = TextScreenColumns;
  if (Popup->Width > Columns) {
    Popup->Width = (UINT16)(Columns > 10 ? Columns - 10 : Columns);
  }
  Popup->Row = (UINT16)(Popup->Height < Rows ? (Rows - Popup->Height) / 2 : 0);
  Popup->Column = (UINT16)(Popup->Width < Columns ? (Columns - Popup->Width) / 2 : 0);
  UINT8 Attribute = ControlAttribute(Popup);
  CHAR16 *Title = Popup->Title != NULL ? CaptionOf(Popup, Popup->Title) : NULL;

  if (Popup->Style != POPUP_STYLE_FOOTED) {
    DrawTextWindow(Popup->Column, Popup->Row, Popup->Width, Popup->Height, Attribute, TRUE, Popup->Shadow);
    if (Title != NULL) {
      DrawPopupCaption(Title, Popup->Width, Popup->Row);
    }
    MarkTextRowsDirty(Popup->Row, Popup->Row + Popup->Height + (Popup->Shadow ? 1 : 0));
  } else {
    UINTN TitleRows = Title != NULL ? 2 : 0;
    UINTN FooterRows = Popup->Footer != NULL ? CountLines(Popup->Footer) + 1 : 0;
    if (Popup->Row < TitleRows) {
      Popup->Row = (UINT16)TitleRows;
    }
    UINTN Top = Popup->Row - TitleRows;
    UINTN Total = Popup->Height + TitleRows + FooterRows;
    FillTextRectangle(Popup->Column, Top, Popup->Width, Total, Attribute);
    if (Title != NULL) {
      DrawTextBox(Popup->Column, Top, Popup->Width, TitleRows + 1);
    }
    if (FooterRows != 0) {
      DrawTextBox(Popup->Column, Popup->Row + Popup->Height - 1, Popup->Width, FooterRows + 1);
    }
    DrawTextBox(Popup->Column, Top, Popup->Width, Total);
    if (Title != NULL) {
      DrawPopupCaption(Title, Popup->Width, Popup->Row - 1);
    }
    if (FooterRows != 0) {
      DrawFooterLines(Popup, Popup->Row + Popup->Height);
    }
    MarkTextRowsDirty(Top, Top + Total);
  }
  DxeFreePool(Title);
  return gControlMethods.Draw(Object);
}

static EFI_STATUS PopupCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(POPUP), &gControlMethods, &gPopupMethods);
}

static EFI_STATUS PopupInitialize(UI_OBJECT *Object, VOID *Data) { return gControlMethods.Initialize(Object, Data); }

// Puts a screen saved by a subclass back and frees the title and footer.
static EFI_STATUS PopupDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  gControlMethods.Destroy(Object, FALSE);
  POPUP *Popup = (POPUP *)Object;
  PopupRestoreScreen(Popup);
  FreePoolAndNull(&Popup->Title);
  FreePoolAndNull(&Popup->Footer);
  if (FreeRecord) {
    DxeFreePool(Object);
  }
  return EFI_SUCCESS;
}

CONTROL_METHODS gPopupMethods = {
    {PopupCreate, PopupDestroy, PopupInitialize, PopupDraw, NoOpUnsupported, ControlInheritSetCallback},
    NoOpSuccess,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    NoOpUnsupported,
};
