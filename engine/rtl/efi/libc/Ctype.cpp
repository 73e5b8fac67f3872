// Character classes of the C locale: ASCII only; EOF and bytes above 127
// belong to no class.
#include "include/ctype.h"

// Classes are tested by range comparisons on the int itself, with no table to index, so negative
// or large arguments just fail the tests; the compound classes and the case mappings build on the
// simple ones.
extern "C" int isdigit(int Character) { return Character >= '0' && Character <= '9'; }
extern "C" int isupper(int Character) { return Character >= 'A' && Character <= 'Z'; }
extern "C" int islower(int Character) { return Character >= 'a' && Character <= 'z'; }
extern "C" int isalpha(int Character) { return isupper(Character) || islower(Character); }
extern "C" int isalnum(int Character) { return isalpha(Character) || isdigit(Character); }
extern "C" int isxdigit(int Character) {
  return isdigit(Character) || (Character >= 'a' && Character <= 'f') || (Character >= 'A' && Character <= 'F');
}
// The range runs from 9 to 13, so newline, vertical tab and form feed count too.
extern "C" int isspace(int Character) { return Character == ' ' || (Character >= '\t' && Character <= '\r'); }
extern "C" int isblank(int Character) { return Character == ' ' || Character == '\t'; }
extern "C" int iscntrl(int Character) { return (Character >= 0 && Character < 32) || Character == 127; }
extern "C" int isprint(int Character) { return Character >= 32 && Character < 127; }
extern "C" int isgraph(int Character) { return Character > 32 && Character < 127; }
// '_' passes, being graphic but not alphanumeric; space fails because isgraph starts at 33.
extern "C" int ispunct(int Character) { return isgraph(Character) && !isalnum(Character); }
// Adds 32, so 'A' (65) gives 'a' (97); other values, EOF included, come back unchanged.
extern "C" int tolower(int Character) { return isupper(Character) ? Character + ('a' - 'A') : Character; }
extern "C" int toupper(int Character) { return islower(Character) ? Character - ('a' - 'A') : Character; }
