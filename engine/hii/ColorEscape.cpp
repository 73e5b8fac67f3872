// The colour escape of the text drawing: ESC '[' n ';' n ';' n 'm'.
#include "engine/hii/HiiStrings.h"

#define ESCAPE_CHAR 0x1B
// No digit read yet for the current number.
#define NO_NUMBER 0xFF
// The 'm' must stand within the first 11 characters.
#define LAST_TERMINATOR_INDEX 10

/**
  Parses a colour escape at the start of a text.  Numbers are decimal and
  kept in one byte; the first ';' ends the first number, the second ';' the
  second (further ';' are ignored) and the number before 'm' is the third.

  @param Text    the text.
  @param First   optional; receives the first number (0xFF for an empty one).
  @param Second  optional; receives the second number.
  @param Third   optional; receives the number before 'm', when there is one.
  Outputs are written only when an escape is recognised, and only for the
  numbers the escape holds.
  @return the index of the 'm' (2 to 10), or 0 when the text does not begin
          with ESC '[' or the 'm' is missing or stands further on.
**/
UINTN ParseColorEscape(const CHAR16 *Text, UINT8 *First, UINT8 *Second, UINT8 *Third) {
  if (Text == NULL || Text[0] != ESCAPE_CHAR || Text[1] != u'[') {
    return 0;
  }
  UINT8 Values[3] = {0, 0, 0};
  BOOLEAN Stored[3] = {FALSE, FALSE, FALSE};
  UINT8 Number = NO_NUMBER;
  UINTN Separators = 0;
  for (UINTN Index = 2; Index <= LAST_TERMINATOR_INDEX; Index++) {
    CHAR16 Char = Text[Index];
    if (Char == 0) {
      return 0;
    }
    if (Char >= u'0' && Char <= u'9') {
      Number = (UINT8)((Number == NO_NUMBER ? 0 : Number) * 10 + (Char - u'0'));
    } else if (Char == u';') {
      if (Separators < 2) {
        Values[Separators] = Number;
        Stored[Separators] = TRUE;
        Number = NO_NUMBER;
      }
      Separators++;
    } else if (Char == u'm') {
      if (Number != NO_NUMBER) {
        Values[2] = Number;
        Stored[2] = TRUE;
      }
      UINT8 *Outputs[3] = {First, Second, Third};
      for (UINTN Slot = 0; Slot < 3; Slot++) {
        if (Stored[Slot] && Outputs[Slot] != NULL) {
          *Outputs[Slot] = Values[Slot];
        }
      }
      return Index;
    }
  }
  return 0;
}
