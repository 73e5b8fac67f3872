// Status names by class: each class's first and last named code, and the
// codes just outside.
#include <gtest/gtest.h>

#include "engine/rtl/Rtl.h"

namespace {

// Checks GetStatusName against a table of status values, one parameterised run per entry. An entry
// pairs a status with the exact text wanted, or with NULL when the lookup must give no name, and
// the entries sit on both sides of a class's limits.
struct NameCase {
  EFI_STATUS Status;
  const char *Expected;  // NULL: no name
};

// gtest finds this by argument-dependent lookup, so it has to stay in NameCase's namespace;
// without it a failing entry prints as raw bytes.
void PrintTo(const NameCase &Case, std::ostream *Out) {
  *Out << std::hex << "0x" << Case.Status << " " << (Case.Expected != NULL ? Case.Expected : "(no name)");
}

class StatusNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StatusNames, NamesTheStatusByClassAndCode) {
  const NameCase &Case = GetParam();
  const CHAR8 *Name = GetStatusName(Case.Status);
  // NULL and the empty string are different answers: OEM code 0 must return a pointer to "", OEM
  // code 3 no pointer.
  if (Case.Expected == NULL) {
    EXPECT_EQ(Name, nullptr) << Name;
  } else {
    ASSERT_NE(Name, nullptr);
    EXPECT_STREQ(Name, Case.Expected);
  }
}

constexpr EFI_STATUS kPiBit = 1ULL << 61;
constexpr EFI_STATUS kOemBit = 1ULL << 62;

// kPiBit | 2 is one past the last named PI warning, code 1. ENCODE_ERROR(0x100000001) has 1 in its
// low 32 bits, so a lookup that cut the code to 32 bits would answer EFI_LOAD_ERROR.
INSTANTIATE_TEST_SUITE_P(
    Names, StatusNames,
    ::testing::Values(
        NameCase{EFI_SUCCESS, "EFI_SUCCESS"},
        // Warnings.
        NameCase{EFI_WARN_UNKNOWN_GLYPH, "EFI_WARN_UNKNOWN_GLYPH"},
        NameCase{EFI_WARN_BUFFER_TOO_SMALL, "EFI_WARN_BUFFER_TOO_SMALL"},
        NameCase{EFI_WARN_STALE_DATA, NULL},
        // PI warnings.
        NameCase{EFI_WARN_INTERRUPT_SOURCE_PENDING, "EFI_WARN_INTERRUPT_SOURCE_PENDING"},
        NameCase{EFI_WARN_INTERRUPT_SOURCE_QUIESCED, "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"},
        NameCase{kPiBit | 2, NULL},
        // Bit 62 alone is no class.
        NameCase{kOemBit | 1, NULL},
        // Errors.
        NameCase{EFI_LOAD_ERROR, "EFI_LOAD_ERROR"},
        NameCase{EFI_NOT_FOUND, "EFI_NOT_FOUND"},
        NameCase{EFI_END_OF_MEDIA, "EFI_END_OF_MEDIA"},
        NameCase{ENCODE_ERROR(29), "EFI_UNDEFINED_29"},
        NameCase{ENCODE_ERROR(30), "EFI_UNDEFINED_30"},
        NameCase{EFI_END_OF_FILE, NULL},
        NameCase{EFI_INVALID_LANGUAGE, NULL},
        NameCase{ENCODE_ERROR(0), NULL},
        NameCase{ENCODE_ERROR(0x100000001ULL), NULL},
        // PI errors.
        NameCase{EFI_INTERRUPT_PENDING, "EFI_INTERRUPT_PENDING"},
        NameCase{EFI_NOT_AVAILABLE_YET, "EFI_NOT_AVAILABLE_YET"},
        NameCase{ENCODE_PI_ERROR(3), NULL},
        // OEM errors: code 0 has the empty name.
        NameCase{ENCODE_OEM_ERROR(0), ""},
        NameCase{EFI_DBE_EOF, "EFI_DBE_EOF"},
        NameCase{EFI_DBE_BOF, "EFI_DBE_BOF"},
        NameCase{ENCODE_OEM_ERROR(3), NULL}));

}  // namespace
