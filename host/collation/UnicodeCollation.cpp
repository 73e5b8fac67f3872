/*
 * Compares, matches and folds UTF-16 strings without regard to case, and converts them to and from
 * 8-bit FAT names. The callbacks sit in one static protocol table and ignore the interface pointer
 * they get, since they keep no state between calls. Comparison and matching fold both sides
 * through Upper, so they agree on which letters are equal.
 */
#include "host/collation/UnicodeCollation.h"

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// Accented capitals lie 0x20 below their small letters, as in ASCII: 0xC9 becomes 0xE9. 0xD7 is
// the multiplication sign, not a letter.
CHAR16 Lower(CHAR16 Char) {
  if ((Char >= u'A' && Char <= u'Z') || (Char >= 0xC0 && Char <= 0xDE && Char != 0xD7)) {
    return (CHAR16)(Char + 0x20);
  }
  return Char;
}

CHAR16 Upper(CHAR16 Char) {
  if ((Char >= u'a' && Char <= u'z') || (Char >= 0xE0 && Char <= 0xFE && Char != 0xF7)) {
    return (CHAR16)(Char - 0x20);
  }
  return Char;
}

INTN EFIAPI StriColl(EFI_UNICODE_COLLATION_PROTOCOL *, CHAR16 *A, CHAR16 *B) {
  // If B ends first, its 0 differs from A's character and stops the loop. "ab" against "AC" gives
  // 'B' - 'C' = -1.
  while (*A != 0 && Upper(*A) == Upper(*B)) {
    A++;
    B++;
  }
  return (INTN)Upper(*A) - (INTN)Upper(*B);
}

bool Match(const CHAR16 *String, const CHAR16 *Pattern) {
  for (;;) {
    CHAR16 P = *Pattern;
    if (P == 0) {
      return *String == 0;
    }
    if (P == u'*') {
      // Tries each tail of the string, the empty one last, against the pattern after the star: for
      // "*.efi" and "a.EFI", "a.EFI" fails and ".EFI" matches.
      for (const CHAR16 *Rest = String;; Rest++) {
        if (Match(Rest, Pattern + 1)) {
          return true;
        }
        if (*Rest == 0) {
          return false;
        }
      }
    }
    if (*String == 0) {
      return false;
    }
    if (P == u'?') {
      String++;
      Pattern++;
      continue;
    }
    if (P == u'[') {
      // One character of the set: single characters and ranges a-z.
      const CHAR16 *Set = Pattern + 1;
      bool Found = false;
      CHAR16 Char = Upper(*String);
      while (*Set != 0 && *Set != u']') {
        CHAR16 Low = Upper(*Set);
        CHAR16 High = Low;
        // A '-' just before ']' is an ordinary character, so "[a-]" takes 'a' or '-'.
        if (Set[1] == u'-' && Set[2] != 0 && Set[2] != u']') {
          High = Upper(Set[2]);
          Set += 2;
        }
        Found = Found || (Char >= Low && Char <= High);
        Set++;
      }
      if (*Set != u']' || !Found) {
        return false;  // an unclosed set matches nothing
      }
      String++;
      Pattern = Set + 1;
      continue;
    }
    if (Upper(P) != Upper(*String)) {
      return false;
    }
    String++;
    Pattern++;
  }
}

BOOLEAN EFIAPI MetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL *, CHAR16 *String, CHAR16 *Pattern) {
  return (String != nullptr && Pattern != nullptr && Match(String, Pattern)) ? TRUE : FALSE;
}

VOID EFIAPI StrLwr(EFI_UNICODE_COLLATION_PROTOCOL *, CHAR16 *String) {
  for (; String != nullptr && *String != 0; String++) {
    *String = Lower(*String);
  }
}

VOID EFIAPI StrUpr(EFI_UNICODE_COLLATION_PROTOCOL *, CHAR16 *String) {
  for (; String != nullptr && *String != 0; String++) {
    *String = Upper(*String);
  }
}

// String needs room for FatSize + 1 characters, as the terminator is added even when Fat has none.
VOID EFIAPI FatToStr(EFI_UNICODE_COLLATION_PROTOCOL *, UINTN FatSize, CHAR8 *Fat, CHAR16 *String) {
  UINTN Index = 0;
  for (; Index < FatSize && Fat[Index] != 0; Index++) {
    String[Index] = (CHAR16)(UINT8)Fat[Index];
  }
  String[Index] = 0;
}

// FAT names: upper case, '.' and ' ' dropped; FALSE when a character had to
// be replaced by '_'.
BOOLEAN EFIAPI StrToFat(EFI_UNICODE_COLLATION_PROTOCOL *, CHAR16 *String, UINTN FatSize, CHAR8 *Fat) {
  BOOLEAN Lossless = TRUE;
  UINTN Out = 0;
  // Stops when Fat is full and writes no terminator; "a.b c" becomes the three bytes "ABC".
  for (; *String != 0 && Out < FatSize; String++) {
    if (*String == u'.' || *String == u' ') {
      continue;
    }
    CHAR16 Char = Upper(*String);
    if (Char > 0x7F) {
      Char = u'_';
      Lossless = FALSE;
    }
    Fat[Out++] = (CHAR8)Char;
  }
  return Lossless;
}

CHAR8 gLanguages[] = "en;en-US";
EFI_UNICODE_COLLATION_PROTOCOL gCollation = {StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, gLanguages};

}  // namespace

EFI_UNICODE_COLLATION_PROTOCOL *UnicodeCollation() { return &gCollation; }

EFI_HANDLE InstallUnicodeCollation(Firmware &Platform) {
  EFI_HANDLE Handle = nullptr;
  Platform.protocols().Install(&Handle, &gEfiUnicodeCollation2ProtocolGuid, &gCollation);
  return Handle;
}

}  // namespace host
