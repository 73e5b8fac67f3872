// Reading the option text tags.
#include "gui/controls/OptionTags.h"

#include "engine/rtl/Rtl.h"

namespace {

UINT32 TagDigit(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9') return (UINT32)(Char - u'0');
  if (Char >= u'A' && Char <= u'F') return (UINT32)(Char - u'A' + 10);
  return 0;
}

UINT32 TagHex(const CHAR16 *Digits, UINTN Count) {
  UINT32 Value = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    Value = (Value << 4) | TagDigit(Digits[Index]);
  }
  return Value;
}

UINTN Shorter(UINTN A, UINTN B) { return A < B ? A : B; }

}  // namespace

BOOLEAN ParseColorTag(const CHAR16 *Text, OPTION_COLOR_TAG *Tag) {
  if (Text == NULL) {
    return FALSE;
  }
  UINTN Length = StrLen(Text);
  if (Length < OPTION_COLOR_TAG_TEXT || Text[0] != u'[' || Text[1] != u':' || Text[2] != u'C') {
    return FALSE;
  }
  Tag->Length = Shorter(TagHex(Text + 4, 2), Length - OPTION_COLOR_TAG_TEXT);
  Tag->TextColor = TagHex(Text + 7, 8);
  Tag->Background = TagHex(Text + 16, 8);
  Tag->Text = Text + OPTION_COLOR_TAG_TEXT;
  return TRUE;
}

BOOLEAN ParseStatusTag(const CHAR16 *Text, OPTION_STATUS_TAG *Tag) {
  if (Text == NULL) {
    return FALSE;
  }
  UINTN Length = StrLen(Text);
  if (Length < OPTION_STATUS_TAG_TEXT || Text[0] != u'[' || Text[1] != u':' || Text[12] != u']') {
    return FALSE;
  }
  Tag->Mode = Text[2] == u'N' ? 1 : 2;
  Tag->Length = Shorter(Shorter(TagHex(Text + 4, 2), Length - OPTION_STATUS_TAG_TEXT), OPTION_STATUS_TEXT_MAX);
  Tag->Color = Text[7] == u'R' ? OPTION_STATUS_RED : OPTION_STATUS_WHITE;
  Tag->Text = Text + OPTION_STATUS_TAG_TEXT;
  return TRUE;
}

CHAR16 *CopyTagText(const CHAR16 *Text, UINTN Length) {
  CHAR16 *Copy = (CHAR16 *)DxeAllocateZeroPool((Length + 1) * sizeof(CHAR16));
  if (Copy != NULL) {
    CopyMem(Copy, Text, Length * sizeof(CHAR16));
  }
  return Copy;
}
