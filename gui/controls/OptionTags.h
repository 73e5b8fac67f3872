// Option text tags: the two tags the board's pages put at the start of an
// option text.  The colour tag "[:C" colours an option; the status tag in
// the third of exactly three options turns a combo box into a read-only
// coloured status display.  The list box and the combo box read both.
//
// Choices fixed here:
// - Both tags are read at fixed positions: the colour tag "[:C?nn?AARRGGBB?
//   AARRGGBB?" with its text from position 25, the status tag "[:?.nn?L....]"
//   (N at 2 for a plain option, any other character for a status) with its
//   text from position 13.  A digit that is not 0-9 or A-F counts as 0.
// - A text too short to hold its tag's fixed positions is no tag, and the
//   length a tag gives is cut to the characters the text really has after
//   the tag (for the status tag also to 128 characters), so no reader goes
//   past the text's end.
#pragma once

#include "Uefi.h"

#define OPTION_COLOR_TAG_TEXT 25
#define OPTION_STATUS_TAG_TEXT 13
#define OPTION_STATUS_TEXT_MAX 128
#define OPTION_STATUS_WHITE 0xFFFFFFFF
#define OPTION_STATUS_RED 0xFFFF0037

struct OPTION_COLOR_TAG {
  const CHAR16 *Text;  // the shown characters (inside the option text)
  UINTN Length;
  UINT32 TextColor;
  UINT32 Background;
};

struct OPTION_STATUS_TAG {
  UINT8 Mode;  // 1 plain, 2 status
  const CHAR16 *Text;
  UINTN Length;
  UINT32 Color;
};

// TRUE when Text starts with a colour tag; *Tag describes it.
BOOLEAN ParseColorTag(const CHAR16 *Text, OPTION_COLOR_TAG *Tag);
// TRUE when Text is a status tag ('[' at 0, ':' at 1, ']' at 12); *Tag
// describes it.
BOOLEAN ParseStatusTag(const CHAR16 *Text, OPTION_STATUS_TAG *Tag);
// A new terminated copy of Length characters of Text (pool memory the
// caller frees), or NULL.
CHAR16 *CopyTagText(const CHAR16 *Text, UINTN Length);
