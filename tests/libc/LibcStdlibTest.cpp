// Sorting, searching, the string and character functions, the environment
// and the 128-bit division helpers of the firmware's C runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "libc/LibcUnderTest.h"

namespace {

// Two comparisons instead of X - Y, which could overflow for distant values. For 3 and 5 the
// result is 0 - 1 = -1.
int CompareInts(const void *A, const void *B) {
  int X = *(const int *)A, Y = *(const int *)B;
  return (X > Y) - (X < Y);
}

// The input shapes that break naive quicksorts, at sizes around the
// insertion-sort cut-off and well above it.
std::vector<int> Shape(const std::string &Kind, size_t Count, std::mt19937 &Random) {
  // Random advances only for the "random" and "few-distinct" kinds, so the order of calls decides
  // which numbers those shapes receive.
  std::vector<int> Values(Count);
  for (size_t Index = 0; Index < Count; Index++) {
    if (Kind == "random") {
      Values[Index] = (int)(Random() % 1000000) - 500000;
    } else if (Kind == "few-distinct") {
      Values[Index] = (int)(Random() % 3);
    } else if (Kind == "sorted") {
      Values[Index] = (int)Index;
    } else if (Kind == "reversed") {
      Values[Index] = (int)(Count - Index);
    } else if (Kind == "equal") {
      Values[Index] = 7;
    } else {  // organ pipe
      // Rises to the middle and falls again: a Count of 5 gives 0, 1, 2, 2, 1. Any kind not named
      // above ends up here.
      Values[Index] = (int)std::min(Index, Count - Index);
    }
  }
  return Values;
}

TEST(LibcStdlib, QsortOrdersEveryInputShape) {
  // A fixed seed makes a failing input come back on the next run.
  std::mt19937 Random(5);
  for (const char *Kind : {"random", "few-distinct", "sorted", "reversed", "equal", "organ-pipe"}) {
    // A count of 0 also checks that an empty array is accepted; its data pointer may be null.
    for (size_t Count : {0, 1, 2, 3, 12, 13, 14, 100, 1000, 20000}) {
      SCOPED_TRACE(std::string(Kind) + " x" + std::to_string(Count));
      std::vector<int> Values = Shape(Kind, Count, Random);
      std::vector<int> Expected = Values;
      std::sort(Expected.begin(), Expected.end());
      RtlLibc_qsort(Values.data(), Values.size(), sizeof(int), CompareInts);
      EXPECT_EQ(Values, Expected);
    }
  }
}

// Only character arrays, so the element is 23 bytes with no padding, a size that is no multiple of
// a machine word.
struct Record {
  char Key[3];
  unsigned char Tag[20];
};

// Compares the key alone. Records with equal keys may end in either order, which does no harm
// because their tags are equal too.
int CompareRecords(const void *A, const void *B) { return std::memcmp(((const Record *)A)->Key, ((const Record *)B)->Key, 3); }

TEST(LibcStdlib, QsortMovesWholeElementsOfOddSize) {
  std::mt19937 Random(8);
  std::vector<Record> Records(500);
  for (Record &Item : Records) {
    for (char &Letter : Item.Key) {
      Letter = (char)('a' + Random() % 26);
    }
    // The tag repeats the key, so a torn element shows.
    for (size_t Index = 0; Index < sizeof Item.Tag; Index++) {
      // For the key "abc" the 20 bytes read "abcabc" and so on, ending in "ab".
      Item.Tag[Index] = (unsigned char)Item.Key[Index % 3];
    }
  }
  RtlLibc_qsort(Records.data(), Records.size(), sizeof(Record), CompareRecords);
  for (size_t Index = 0; Index < Records.size(); Index++) {
    if (Index > 0) {
      EXPECT_LE(CompareRecords(&Records[Index - 1], &Records[Index]), 0);
    }
    for (size_t Byte = 0; Byte < sizeof Records[Index].Tag; Byte++) {
      ASSERT_EQ(Records[Index].Tag[Byte], (unsigned char)Records[Index].Key[Byte % 3]);
    }
  }
}

TEST(LibcStdlib, BsearchFindsPresentKeysAndNoOthers) {
  std::vector<int> Values;
  for (int Value = 0; Value < 200; Value += 2) {
    Values.push_back(Value);
  }
  // Values holds the 100 even numbers from 0 to 198, and each Count searches only that many from
  // the front.
  for (size_t Count : {0, 1, 2, 7, 100}) {
    for (int Key = -1; Key <= 200; Key++) {
      const int *Found = (const int *)RtlLibc_bsearch(&Key, Values.data(), Count, sizeof(int), CompareInts);
      // With a Count of 7 the keys 0, 2 and so on up to 12 are present. Key 14 gives 14 / 2 = 7,
      // which is not below 7, although the vector itself holds it.
      bool Present = Key >= 0 && Key % 2 == 0 && (size_t)(Key / 2) < Count;
      if (Present) {
        ASSERT_NE(Found, nullptr) << Key << " in " << Count;
        EXPECT_EQ(*Found, Key);
      } else {
        EXPECT_EQ(Found, nullptr) << Key << " in " << Count;
      }
    }
  }
}

// The standard fixes only the sign of a comparison result, not its size, so both sides are reduced
// to -1, 0 or 1.
int Sign(int Value) { return (Value > 0) - (Value < 0); }

TEST(LibcStdlib, StringFunctionsMatchTheHost) {
  // "\xff\x01" is there because strcmp must compare bytes as unsigned: 0xff sorts after every
  // letter even where char is signed.
  const char *Strings[] = {"", "a", "abc", "abd", "ab", "ABC", "hello world", "\xff\x01", "aaa"};
  for (const char *A : Strings) {
    SCOPED_TRACE(std::string("\"") + A + "\"");
    EXPECT_EQ(RtlLibc_strlen(A), std::strlen(A));
    for (const char *B : Strings) {
      SCOPED_TRACE(std::string("vs \"") + B + "\"");
      EXPECT_EQ(Sign(RtlLibc_strcmp(A, B)), Sign(std::strcmp(A, B)));
      EXPECT_EQ(Sign(RtlLibc_strncmp(A, B, 2)), Sign(std::strncmp(A, B, 2)));
      EXPECT_EQ(Sign(RtlLibc_strcasecmp(A, B)), Sign(strcasecmp(A, B)));
      EXPECT_EQ(Sign(RtlLibc_strncasecmp(A, B, 2)), Sign(strncasecmp(A, B, 2)));
      // Both calls search the same A, so equal pointers mean the same position, and null must
      // match null.
      EXPECT_EQ(RtlLibc_strstr(A, B), std::strstr(A, B));
      EXPECT_EQ(RtlLibc_strspn(A, B), std::strspn(A, B));
      EXPECT_EQ(RtlLibc_strcspn(A, B), std::strcspn(A, B));
    }
    // Searching for 0 finds the terminator with strchr and strrchr. memchr gets the length without
    // the terminator, so there it finds nothing.
    for (int Character : {(int)'a', (int)'b', (int)'l', (int)'z', 0, 0xff}) {
      EXPECT_EQ(RtlLibc_strchr(A, Character), std::strchr(A, Character));
      EXPECT_EQ(RtlLibc_strrchr(A, Character), std::strrchr(A, Character));
      EXPECT_EQ(RtlLibc_memchr(A, Character, std::strlen(A)), std::memchr(A, Character, std::strlen(A)));
    }
  }
}

TEST(LibcStdlib, CopiesTerminateAndPadAsTheStandardSays) {
  char Buffer[16];
  std::memset(Buffer, 'X', sizeof Buffer);
  RtlLibc_strncpy(Buffer, "abc", 6);
  // The limit of 6 leaves three letters and three zeros; the seventh byte must still be the
  // filler.
  EXPECT_EQ(std::memcmp(Buffer, "abc\0\0\0X", 7), 0);
  std::memset(Buffer, 'X', sizeof Buffer);
  RtlLibc_strncpy(Buffer, "abcdefgh", 4);  // no terminator when the source is longer
  EXPECT_EQ(std::memcmp(Buffer, "abcdX", 5), 0);
  // strcpy supplies the terminator the previous copy left out, which both appends need to find the
  // end. The text grows from "ab" to "abcd" to "abcdef", as strncat takes two characters and adds
  // a terminator.
  RtlLibc_strcpy(Buffer, "ab");
  RtlLibc_strcat(Buffer, "cd");
  RtlLibc_strncat(Buffer, "efgh", 2);
  EXPECT_STREQ(Buffer, "abcdef");
  char *Copy = RtlLibc_strdup("duplicate");
  ASSERT_NE(Copy, nullptr);
  EXPECT_STREQ(Copy, "duplicate");
  // Released with the host's free, so in this build strdup's memory has to come from the host's
  // heap.
  std::free(Copy);

  // A writable array, because strtok overwrites separators with terminators. The leading, doubled
  // and trailing separators must not produce empty tokens.
  char Tokens[] = ",,one,two;;three,";
  std::vector<std::string> Found;
  for (char *Token = RtlLibc_strtok(Tokens, ",;"); Token != nullptr; Token = RtlLibc_strtok(nullptr, ",;")) {
    Found.push_back(Token);
  }
  EXPECT_EQ(Found, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(LibcStdlib, CharacterClassesAreThoseOfTheCLocale) {
  // -1 is EOF on the host; with 0 to 255 it makes up the whole range these functions are defined
  // for.
  for (int Character = -1; Character < 256; Character++) {
    SCOPED_TRACE(Character);
    // A class test may return any nonzero value for true, so both sides are reduced to a truth
    // value. The case conversions below must agree exactly.
    EXPECT_EQ(!!RtlLibc_isalpha(Character), !!std::isalpha(Character));
    EXPECT_EQ(!!RtlLibc_isdigit(Character), !!std::isdigit(Character));
    EXPECT_EQ(!!RtlLibc_isalnum(Character), !!std::isalnum(Character));
    EXPECT_EQ(!!RtlLibc_isspace(Character), !!std::isspace(Character));
    EXPECT_EQ(!!RtlLibc_isupper(Character), !!std::isupper(Character));
    EXPECT_EQ(!!RtlLibc_islower(Character), !!std::islower(Character));
    EXPECT_EQ(!!RtlLibc_isxdigit(Character), !!std::isxdigit(Character));
    EXPECT_EQ(!!RtlLibc_isprint(Character), !!std::isprint(Character));
    EXPECT_EQ(!!RtlLibc_ispunct(Character), !!std::ispunct(Character));
    EXPECT_EQ(!!RtlLibc_iscntrl(Character), !!std::iscntrl(Character));
    EXPECT_EQ(!!RtlLibc_isgraph(Character), !!std::isgraph(Character));
    EXPECT_EQ(RtlLibc_tolower(Character), std::tolower(Character));
    EXPECT_EQ(RtlLibc_toupper(Character), std::toupper(Character));
  }
}

TEST(LibcStdlib, TheEnvironmentIsEmpty) {
  // PATH is normally set on the host, so a null here shows that the host's environment does not
  // leak through.
  EXPECT_EQ(RtlLibc_getenv("PATH"), nullptr);
  EXPECT_EQ(RtlLibc_getenv("FREETYPE_PROPERTIES"), nullptr);
  EXPECT_EQ(RtlLibc_abs(-5), 5);
}

TEST(LibcStdlib, WideDivisionHelpersMatchTheCompilersOwn) {
  std::mt19937_64 Random(128);
  for (int Sample = 0; Sample < 20000; Sample++) {
    // Mix of small and full-width operands, so both paths run.
    unsigned __int128 A = ((unsigned __int128)Random() << 64) | Random();
    unsigned __int128 B = ((unsigned __int128)Random() << 64) | Random();
    // Shape 0 keeps both operands at full width, 1 narrows the divisor to 64 bits or fewer, 2
    // narrows both, and 3 gives the divisor any width from 2 to 128 bits.
    int Shape = Sample % 4;
    if (Shape == 1) {
      B >>= 64 + Random() % 60;
    } else if (Shape == 2) {
      A >>= 64;
      B >>= 64 + Random() % 60;
    } else if (Shape == 3) {
      B >>= Random() % 127;
    }
    // The shifts can drop every set bit, and division by zero is undefined.
    if (B == 0) {
      B = 3;
    }
    ASSERT_TRUE(RtlLibc___udivti3(A, B) == A / B);
    ASSERT_TRUE(RtlLibc___umodti3(A, B) == A % B);
    __int128 SignedA = (__int128)A, SignedB = (__int128)B;
    // The most negative value divided by -1 does not fit in 128 bits, so the signed checks are
    // skipped for this divisor.
    if (SignedB == -1) {
      continue;
    }
    ASSERT_TRUE(RtlLibc___divti3(SignedA, SignedB) == SignedA / SignedB);
    ASSERT_TRUE(RtlLibc___modti3(SignedA, SignedB) == SignedA % SignedB);
  }
}

}  // namespace
