// Colour escapes inside UCS-2 texts: ESC '[' ... 'm', or the same written as
// the characters "\x1b[" ... 'm' (texts that came through a resource file).
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

#define ESCAPE_CHAR 0x1B

// Length of the colour escape at Text, 'm' included; 0 when none starts there
// (an introducer without a closing 'm' is ordinary text).
UINTN ColorEscapeLength(const CHAR16 *Text) {
  static const CHAR16 WrittenIntroducer[] = u"\\x1b[";
  UINTN Length = 0;
  if (Text[0] == ESCAPE_CHAR && Text[1] == u'[') {
    Length = 2;
  } else {
    while (WrittenIntroducer[Length] != 0 && Text[Length] == WrittenIntroducer[Length]) {
      Length++;
    }
    if (WrittenIntroducer[Length] != 0) {
      return 0;
    }
  }
  for (; Text[Length] != 0; Length++) {
    if (Text[Length] == u'm') {
      return Length + 1;
    }
  }
  return 0;
}

/**
  Pool copy of a text without its colour escapes; adjacent escapes and one
  that ends the text are removed too.

  @return the copy, or NULL for a NULL text or an exhausted pool.
**/
CHAR16 *StripEscapeSequences(const CHAR16 *Text) {
  if (Text == NULL) {
    return NULL;
  }
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(StrSize(Text));
  if (Copy == NULL) {
    return NULL;
  }
  UINTN Out = 0;
  while (*Text != 0) {
    UINTN Skip = ColorEscapeLength(Text);
    if (Skip != 0) {
      Text += Skip;
    } else {
      Copy[Out++] = *Text++;
    }
  }
  Copy[Out] = 0;
  return Copy;
}

/**
  Keeps the last colour escape of a text, so that a wrapped line can start in
  the colour in force at the end of the previous one.

  @param Text          the text.
  @param EscapeBuffer  COLOR_ESCAPE_BUFFER_SIZE bytes; zeroed, then receives
                       the escape ('m' included, terminated).  An escape too
                       long for the buffer is not kept.
  @return the characters stored; 0 when none.
**/
UINTN SaveLastColorEscape(const CHAR16 *Text, CHAR16 *EscapeBuffer) {
  if (EscapeBuffer == NULL) {
    return 0;
  }
  ZeroMem(EscapeBuffer, COLOR_ESCAPE_BUFFER_SIZE);
  if (Text == NULL) {
    return 0;
  }
  const CHAR16 *Last = NULL;
  UINTN LastLength = 0;
  while (*Text != 0) {
    UINTN Length = ColorEscapeLength(Text);
    if (Length != 0) {
      Last = Text;
      LastLength = Length;
      Text += Length;
    } else {
      Text++;
    }
  }
  if (Last == NULL || LastLength >= COLOR_ESCAPE_BUFFER_SIZE / sizeof(CHAR16)) {
    return 0;
  }
  CopyMem(EscapeBuffer, Last, LastLength * sizeof(CHAR16));
  return LastLength;
}
