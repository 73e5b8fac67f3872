// The state of each Secure Boot key database: the checks of the signature
// lists, the comparison with the defaults and the carried certificates, and
// SecureVarPresent.
#include <gtest/gtest.h>

#include <memory>

#include "guid/BoardVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/board/SecureBootKeys.h"
#include "host/rt/Variables.h"
#include "tools/ToolsTest.h"
#include "tools/board/PlatformHooks.h"
#include "uefi/ImageAuthentication.h"
#include "uefi/UefiSpec.h"

namespace testing_support {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes &Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

// Each entry is a 32-byte digest of one repeated byte. With its 16-byte owner GUID an entry takes
// 48 bytes after the 28-byte list header, so Count 1 gives 76 bytes and Count 3 gives 172.
Bytes HashList(uint8_t Fill, size_t Count = 1) {
  return host::SignatureList(gEfiCertSha256Guid, std::vector<Bytes>(Count, Bytes(SHA256_DIGEST_SIZE, Fill)));
}

// A list whose header fields are set as given, over Body bytes.
Bytes RawList(const EFI_GUID &Type, uint32_t ListSize, uint32_t HeaderSize, uint32_t SignatureSize, size_t Body) {
  // The sizes go into the header unchecked, while Body alone decides how many bytes really follow
  // it. That lets a test declare 200 bytes and supply 76.
  EFI_SIGNATURE_LIST List{Type, ListSize, HeaderSize, SignatureSize};
  Bytes Out((const uint8_t *)&List, (const uint8_t *)&List + sizeof(List));
  Out.resize(Out.size() + Body, 0x42);
  return Out;
}

class SecureBootStatusTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // The hash driver is registered with the firmware that the base SetUp prepares, so it comes
    // second here and is dropped first in TearDown.
    Hash = std::make_unique<host::SignatureHashDriver>(Fw());
  }
  void TearDown() override {
    Hash.reset();
    ToolsTest::TearDown();
  }
  void PutKey(const std::u16string &Name, const Bytes &Data) {
    // KEK and PK live under the global variable GUID and the other databases under the image
    // security GUID. A key stored under the wrong GUID would read as absent.
    const EFI_GUID &Guid = Name == u"KEK" || Name == u"PK" ? gEfiGlobalVariableGuid : gEfiImageSecurityDatabaseGuid;
    Put(Name, Guid, Data);
  }
  void PutDefault(const std::u16string &Name, const Bytes &Data) {
    Put(Name + u"Default", gEfiGlobalVariableGuid, Data, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  }
  // One byte for each database in the order dbx, dbt, dbr, db, KEK, PK, so index 3 is db.
  Bytes Status() { return Stored(u"SecureVarPresent", gSecureBootSetupGuid); }
  // The build carries the sample board's certificate digests unless
  // configured otherwise.
  static bool CarriesSampleCertificates() {
    return host::Sha256(host::SampleCertificate(0)) ==
           Bytes{0x76, 0xBC, 0xC6, 0x40, 0xF0, 0x24, 0x92, 0x7E, 0xE2, 0x0D, 0x5B, 0xF1, 0x6B, 0xE8, 0xE6, 0xC2,
                 0xE0, 0x7B, 0x40, 0x21, 0x61, 0xEF, 0x18, 0xA5, 0xF0, 0x24, 0x5C, 0xB1, 0x8D, 0x2B, 0xA6, 0x3F};
  }
  std::unique_ptr<host::SignatureHashDriver> Hash;
};

TEST_F(SecureBootStatusTest, EachDatabaseIsAbsentPresentItsDefaultOrMore) {
  // Two lists of 76 and 124 bytes. The rows below rearrange whole lists, so the default is found
  // whether the extra list stands before or after it.
  const Bytes Default = Join({HashList(0x01), HashList(0x02, 2)});
  struct Case {
    const char *Name;
    Bytes Db;
    bool WithDefault;
    // The expected db byte: 1 is present, 2 equals the default, 3 holds the whole default and
    // more. A database that is not there gives 0.
    UINT8 Status;
  } Cases[] = {
      {"equal to the default", Default, true, 2},
      {"the default and one more list", Join({Default, HashList(0x03)}), true, 3},
      {"one more list, then the default", Join({HashList(0x03), Default}), true, 3},
      {"only part of the default", HashList(0x01), true, 1},
      {"something else", HashList(0x09), true, 1},
      {"no default", Default, false, 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A default left by the previous row would turn the last row's 1 into a 2, because its db has
    // the same bytes.
    Fw().variables().Remove(u"dbDefault", gEfiGlobalVariableGuid);
    PutKey(u"db", C.Db);
    if (C.WithDefault) {
      PutDefault(u"db", Default);
    }
    SecureBootKeyStatus();
    EXPECT_EQ(Status(), (Bytes{0, 0, 0, C.Status, 0, 0})) << "dbx, dbt, dbr, db, KEK, PK";
  }
  UINT32 Attributes = 0;
  Bytes Data;
  Fw().variables().Read(u"SecureVarPresent", gSecureBootSetupGuid, &Data, &Attributes);
  EXPECT_EQ(Attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
}

TEST_F(SecureBootStatusTest, ACarriedCertificateWinsEvenOverTheDefault) {
  if (!CarriesSampleCertificates()) {
    GTEST_SKIP() << "the build carries other certificates";
  }
  host::InstallSampleSecureBootKeys(Fw());  // each database equals its default
  SecureBootKeyStatus();
  EXPECT_EQ(Status(), (Bytes{2, 0, 0, 4, 4, 2})) << "db and KEK hold the carried certificates, PK another one";
  // At least one hash for each of db, KEK and PK, which shows that the digests come from the
  // installed driver.
  EXPECT_GE(Hash->Calls, 3);

  // An RSA-2048 list is hashed the same way; a list of hashes is not.
  PutKey(u"db", host::SignatureList(gEfiCertRsa2048Guid, {host::SampleCertificate(1)}));
  SecureBootKeyStatus();
  EXPECT_EQ(Status()[3], 4);
  // The same certificate bytes under the SHA-256 type are taken as a digest and not hashed, so db
  // falls from 4 to plain presence, 1.
  PutKey(u"db", host::SignatureList(gEfiCertSha256Guid, {host::SampleCertificate(1)}));
  SecureBootKeyStatus();
  EXPECT_EQ(Status()[3], 1);
}

TEST_F(SecureBootStatusTest, AnUnsoundDatabaseLeavesTheStatusAsItWas) {
  // No status code has the value 9, so a write of even one byte would show.
  Put(u"SecureVarPresent", gSecureBootSetupGuid, {9, 9, 9, 9, 9, 9}, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  const EFI_GUID Unknown = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  // Each row breaks one size rule. A signature starts with a 16-byte owner GUID, so 8 bytes cannot
  // hold it and 16 leave nothing for the certificate. A list needs 28 + 16 + 1 = 45 bytes at
  // least, which 44 misses.
  struct Case {
    const char *Name;
    std::u16string Key;
    Bytes Data;
  } Cases[] = {
      {"a PK with a signature header", u"PK", host::SignatureList(gEfiCertX509Guid, {host::SampleCertificate(2)}, 4)},
      {"signatures of 8 bytes", u"db", RawList(gEfiCertSha256Guid, 28 + 32, 0, 8, 32)},
      {"a certificate of no bytes", u"db", RawList(gEfiCertX509Guid, 28 + 48, 0, 16, 48)},
      {"a list running past the database", u"db", Join({HashList(1), RawList(gEfiCertSha256Guid, 200, 0, 48, 48)})},
      {"a tail shorter than a list header", u"db", Join({HashList(1), Bytes(20, 0)})},
      {"a signature larger than its list", u"dbx", RawList(gEfiCertSha256Guid, 76, 0, 64, 48)},
      {"an unknown type", u"dbx", RawList(Unknown, 76, 0, 48, 48)},
      {"a list below 45 bytes", u"db", RawList(gEfiCertSha256Guid, 44, 0, 16, 16)},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The databases of the previous row go first, so that the row's own one is the sole reason for
    // refusal.
    for (const char16_t *Name : {u"dbx", u"db", u"KEK", u"PK"}) {
      Fw().variables().Remove(Name, Name == std::u16string(u"KEK") || Name == std::u16string(u"PK")
                                        ? gEfiGlobalVariableGuid
                                        : gEfiImageSecurityDatabaseGuid);
    }
    PutKey(C.Key, C.Data);
    SecureBootKeyStatus();
    // One unsound database holds back the whole variable, not just its own byte.
    EXPECT_EQ(Status(), (Bytes{9, 9, 9, 9, 9, 9}));
  }
}

TEST_F(SecureBootStatusTest, SignatureListsAreCountedOnlyWithinTheirSizes) {
  // A start value that no buffer here can give, so the count must have been written by the call.
  UINTN Count = 99;
  // Three hashes in the first list and one certificate in the second make four entries over two
  // types and sizes.
  Bytes Two = Join({HashList(1, 3), host::SignatureList(gEfiCertX509Guid, {host::SampleCertificate(0)})});
  EXPECT_EQ(CountSignatureListEntries(Two.data(), Two.size(), &Count), EFI_SUCCESS);
  EXPECT_EQ(Count, 4u);
  // An empty database is valid and resets the count to 0, whereas a null pointer with a size of 10
  // is a violation.
  EXPECT_EQ(CountSignatureListEntries(Two.data(), 0, &Count), EFI_SUCCESS);
  EXPECT_EQ(Count, 0u);
  EXPECT_EQ(CountSignatureListEntries(nullptr, 10, &Count), EFI_SECURITY_VIOLATION);
  Bytes Huge(KEY_DATABASE_MAX_SIZE + 1, 0);
  EXPECT_EQ(CountSignatureListEntries(Huge.data(), Huge.size(), &Count), EFI_SECURITY_VIOLATION);
  // Cut anywhere inside a list, the walk stops at the end of the buffer.
  for (size_t Size = 1; Size < Two.size(); Size++) {
    // The copy ends where the data ends, so a read past Size leaves the allocation and a memory
    // checker can see it.
    Bytes Cut(Two.begin(), Two.begin() + Size);  // a buffer of exactly Size bytes
    // At 172 bytes the cut falls between the lists and leaves a sound database, which the walk
    // accepts.
    if (Size == HashList(1, 3).size()) {
      continue;  // a whole first list
    }
    EXPECT_EQ(CountSignatureListEntries(Cut.data(), Cut.size(), &Count), EFI_SECURITY_VIOLATION) << Size;
  }
}

}  // namespace
}  // namespace testing_support
