// The C locale, the only one there is.
#include "include/locale.h"
#include "include/string.h"

// Selecting a locale changes no state: setlocale only accepts or refuses the name, and localeconv
// returns the same static structure on each call.
extern "C" char *setlocale(int Category, const char *Locale) {
  if (Category < LC_ALL || Category > LC_TIME) {
    return NULL;
  }
  if (Locale == NULL || Locale[0] == '\0' || strcmp(Locale, "C") == 0 || strcmp(Locale, "POSIX") == 0) {
    return (char *)"C";
  }
  return NULL;
}

extern "C" struct lconv *localeconv(void) {
  static char Point[] = ".";
  static char Empty[] = "";
  // 127 is CHAR_MAX for signed char, the C standard's mark for "not available".
  static struct lconv Conventions = {Point, Empty, Empty, Empty, Empty, Empty, Empty, Empty, Empty,
                                     Empty, 127,   127,   127,   127,   127,   127,   127,   127};
  return &Conventions;
}
