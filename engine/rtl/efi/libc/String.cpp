// Byte-string functions of the C locale.
#include "include/errno.h"
#include "include/stdlib.h"
#include "include/string.h"
#include "include/strings.h"

// These functions scan, compare, copy and split NUL-terminated strings, and the larger ones are
// built from the smaller. strspn and strcspn test set membership with strchr, and strpbrk and
// strtok find their boundaries with those two; strdup and strcasecmp call their bounded forms with
// the largest size_t as limit. Pointers are not checked for null, except that strtok takes a null
// String as a request to continue. The copying functions rely on the caller for enough room, while
// strndup allocates its own. strtok's saved position is the only state kept between calls.
extern "C" void *memchr(const void *Buffer, int Value, size_t Length) {
  const unsigned char *Byte = (const unsigned char *)Buffer;
  for (size_t Index = 0; Index < Length; Index++) {
    if (Byte[Index] == (unsigned char)Value) {
      return (void *)(Byte + Index);
    }
  }
  return NULL;
}

extern "C" size_t strlen(const char *String) {
  size_t Length = 0;
  while (String[Length] != '\0') {
    Length++;
  }
  return Length;
}

extern "C" size_t strnlen(const char *String, size_t Limit) {
  size_t Length = 0;
  // The limit is tested before the byte is read, so a buffer of Limit bytes needs no terminator.
  while (Length < Limit && String[Length] != '\0') {
    Length++;
  }
  return Length;
}

extern "C" int strcmp(const char *A, const char *B) {
  const unsigned char *Left = (const unsigned char *)A;
  const unsigned char *Right = (const unsigned char *)B;
  while (*Left != '\0' && *Left == *Right) {
    Left++;
    Right++;
  }
  // Bytes are compared unsigned, so 0x80 and above sort after ASCII. A prefix sorts first: "ab"
  // against "abc" gives 0 - 99 = -99.
  return (int)*Left - (int)*Right;
}

extern "C" int strncmp(const char *A, const char *B, size_t Length) {
  const unsigned char *Left = (const unsigned char *)A;
  const unsigned char *Right = (const unsigned char *)B;
  for (size_t Index = 0; Index < Length; Index++) {
    // Stopping at a shared NUL keeps the loop from reading past the end of two equal strings
    // shorter than Length.
    if (Left[Index] != Right[Index] || Left[Index] == '\0') {
      return (int)Left[Index] - (int)Right[Index];
    }
  }
  return 0;
}

// The C locale collates by byte value.
extern "C" int strcoll(const char *A, const char *B) { return strcmp(A, B); }

extern "C" char *strcpy(char *Destination, const char *Source) {
  char *Target = Destination;
  while ((*Target++ = *Source++) != '\0') {
  }
  return Destination;
}

// Copies at most Length bytes and pads with NULs to Length; the result is
// not terminated when Source is Length bytes or longer.
extern "C" char *strncpy(char *Destination, const char *Source, size_t Length) {
  size_t Index = 0;
  for (; Index < Length && Source[Index] != '\0'; Index++) {
    Destination[Index] = Source[Index];
  }
  for (; Index < Length; Index++) {
    Destination[Index] = '\0';
  }
  return Destination;
}

extern "C" char *strcat(char *Destination, const char *Source) {
  strcpy(Destination + strlen(Destination), Source);
  return Destination;
}

extern "C" char *strncat(char *Destination, const char *Source, size_t Length) {
  char *Target = Destination + strlen(Destination);
  size_t Index = 0;
  for (; Index < Length && Source[Index] != '\0'; Index++) {
    Target[Index] = Source[Index];
  }
  // The terminator comes on top of the copied bytes, so Destination needs room for its old length
  // plus up to Length + 1 bytes.
  Target[Index] = '\0';
  return Destination;
}

extern "C" char *strchr(const char *String, int Character) {
  for (;; String++) {
    // Testing for a match before the end lets a search for 0 return the terminator. The cast makes
    // 0xE9 match that byte even where char is signed.
    if (*String == (char)Character) {
      return (char *)String;
    }
    if (*String == '\0') {
      return NULL;
    }
  }
}

extern "C" char *strrchr(const char *String, int Character) {
  const char *Found = NULL;
  for (;; String++) {
    if (*String == (char)Character) {
      Found = String;
    }
    if (*String == '\0') {
      return (char *)Found;
    }
  }
}

extern "C" char *strstr(const char *Haystack, const char *Needle) {
  size_t NeedleLength = strlen(Needle);
  // An empty needle matches at the start, even in an empty haystack, which the loop below would
  // not enter.
  if (NeedleLength == 0) {
    return (char *)Haystack;
  }
  for (; *Haystack != '\0'; Haystack++) {
    // The first-byte test avoids most calls. strncmp stops at the haystack's NUL, so a needle
    // longer than the remaining text is not read past it.
    if (*Haystack == *Needle && strncmp(Haystack, Needle, NeedleLength) == 0) {
      return (char *)Haystack;
    }
  }
  return NULL;
}

extern "C" size_t strspn(const char *String, const char *Accept) {
  size_t Length = 0;
  // The NUL test must come first: strchr finds the terminator of Accept when asked for 0, and the
  // scan would run past the end of String.
  while (String[Length] != '\0' && strchr(Accept, String[Length]) != NULL) {
    Length++;
  }
  return Length;
}

extern "C" size_t strcspn(const char *String, const char *Reject) {
  size_t Length = 0;
  while (String[Length] != '\0' && strchr(Reject, String[Length]) == NULL) {
    Length++;
  }
  return Length;
}

extern "C" char *strpbrk(const char *String, const char *Accept) {
  String += strcspn(String, Accept);
  return *String != '\0' ? (char *)String : NULL;
}

// One tokenizer state for the image (the runtime has one thread).
extern "C" char *strtok(char *String, const char *Delimiters) {
  // Points just after the last token's delimiter, or is NULL when nothing is left. It refers into
  // the caller's string, which must stay alive between calls.
  static char *Next = NULL;
  if (String == NULL) {
    String = Next;
  }
  if (String == NULL) {
    return NULL;
  }
  // Runs of delimiters count as one, so no empty tokens appear. With "," as delimiter, ",a,,b"
  // gives "a", then "b", then NULL.
  String += strspn(String, Delimiters);
  if (*String == '\0') {
    Next = NULL;
    return NULL;
  }
  char *End = String + strcspn(String, Delimiters);
  // The delimiter is overwritten in place, so String must be writable. At the terminator there is
  // nothing to cut, and the next continuing call returns NULL.
  if (*End != '\0') {
    *End = '\0';
    Next = End + 1;
  } else {
    Next = NULL;
  }
  return String;
}

// Copies on the library heap; NULL (errno ENOMEM) when it is exhausted.
extern "C" char *strndup(const char *String, size_t Limit) {
  // Reads at most Limit bytes, so String may lack a terminator within them; the copy gets its own.
  // The caller releases the copy.
  size_t Length = strnlen(String, Limit);
  char *Copy = (char *)malloc(Length + 1);
  if (Copy == NULL) {
    errno = ENOMEM;
    return NULL;
  }
  memcpy(Copy, String, Length);
  Copy[Length] = '\0';
  return Copy;
}

extern "C" char *strdup(const char *String) { return strndup(String, (size_t)-1); }

// Returns string literals cast to char *, which the caller must neither modify nor free.
extern "C" char *strerror(int Error) {
  switch (Error) {
    case 0:
      return (char *)"Success";
    case ENOENT:
      return (char *)"No such file or directory";
    case EIO:
      return (char *)"Input/output error";
    case EBADF:
      return (char *)"Bad file descriptor";
    case ENOMEM:
      return (char *)"Out of memory";
    case EINVAL:
      return (char *)"Invalid argument";
    case EDOM:
      return (char *)"Numerical argument out of domain";
    case ERANGE:
      return (char *)"Numerical result out of range";
    case ENOSYS:
      return (char *)"Function not implemented";
    default:
      return (char *)"Unknown error";
  }
}

static int LowerAscii(int Character) {
  return (Character >= 'A' && Character <= 'Z') ? Character + ('a' - 'A') : Character;
}

extern "C" int strncasecmp(const char *A, const char *B, size_t Length) {
  const unsigned char *Left = (const unsigned char *)A;
  const unsigned char *Right = (const unsigned char *)B;
  for (size_t Index = 0; Index < Length; Index++) {
    int L = LowerAscii(Left[Index]);
    int R = LowerAscii(Right[Index]);
    // The end test on L alone suffices, because L equals R when it is reached. Differences are
    // taken after folding to lower case, so '_' (95) sorts before 'A' (folded to 97).
    if (L != R || L == '\0') {
      return L - R;
    }
  }
  return 0;
}

extern "C" int strcasecmp(const char *A, const char *B) { return strncasecmp(A, B, (size_t)-1); }
