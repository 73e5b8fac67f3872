// NVRAM through the runtime-services table: attribute rules, delete, append,
// the size protocol of GetVariable and GetNextVariableName, capacity, and
// the NVRAM file across a power cycle.
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/rt/Variables.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

constexpr EFI_GUID kVendorA = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr EFI_GUID kVendorB = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};

constexpr UINT32 kBs = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kNvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kNvBsRt = kNvBs | EFI_VARIABLE_RUNTIME_ACCESS;

class VariablesTest : public PlatformTest {
 protected:
  EFI_STATUS Set(const char16_t *Name, UINT32 Attributes, const std::vector<uint8_t> &Data,
                 const EFI_GUID &Guid = kVendorA) {
    return Rt()->SetVariable(Name, &Guid, Attributes, Data.size(), Data.empty() ? nullptr : Data.data());
  }
  std::vector<uint8_t> Value(const char16_t *Name, const EFI_GUID &Guid = kVendorA) {
    std::vector<uint8_t> Data;
    EXPECT_TRUE(Fw().variables().Read(Name, Guid, &Data)) << host::ToAscii(Name);
    return Data;
  }
};

TEST_F(VariablesTest, SetVariableRefusesWhatTheAttributeAndArgumentRulesForbid) {
  const uint8_t Byte = 1;
  struct Case {
    const char *What;
    const char16_t *Name;
    UINT32 Attributes;
    UINTN Size;
    const void *Data;
    EFI_STATUS Expected;
  } Cases[] = {
      {"runtime access without boot-service access", u"A", EFI_VARIABLE_RUNTIME_ACCESS, 1, &Byte,
       EFI_INVALID_PARAMETER},
      {"non-volatile runtime without boot-service access", u"A",
       EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_RUNTIME_ACCESS, 1, &Byte, EFI_INVALID_PARAMETER},
      {"an undefined attribute bit", u"A", kNvBs | 0x100, 1, &Byte, EFI_INVALID_PARAMETER},
      {"append with no access attributes", u"A", EFI_VARIABLE_APPEND_WRITE, 1, &Byte, EFI_INVALID_PARAMETER},
      {"an empty name", u"", kNvBs, 1, &Byte, EFI_INVALID_PARAMETER},
      {"a NULL name", nullptr, kNvBs, 1, &Byte, EFI_INVALID_PARAMETER},
      {"NULL data with a size", u"A", kNvBs, 4, nullptr, EFI_INVALID_PARAMETER},
      {"a time-based authenticated write", u"A", kNvBsRt | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS, 1, &Byte,
       EFI_SECURITY_VIOLATION},
      {"an authenticated write", u"A", kNvBsRt | EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS, 1, &Byte,
       EFI_SECURITY_VIOLATION},
      {"deleting a missing variable by size 0", u"Missing", kNvBs, 0, nullptr, EFI_NOT_FOUND},
      {"deleting a missing variable by attributes 0", u"Missing", 0, 1, &Byte, EFI_NOT_FOUND},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Rt()->SetVariable(C.Name, &kVendorA, C.Attributes, C.Size, C.Data), C.Expected) << C.What;
  }
  EXPECT_EQ(Rt()->SetVariable(u"A", nullptr, kNvBs, 1, &Byte), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(Fw().variables().All().empty());
  EXPECT_TRUE(Fw().variables().Writes().empty());
}

TEST_F(VariablesTest, AnExistingVariableKeepsItsAttributes) {
  ASSERT_EQ(Set(u"Setup", kNvBs, {1, 2, 3}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Setup", kBs, {9}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Set(u"Setup", kNvBsRt, {9}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Set(u"Setup", kNvBsRt, {}), EFI_INVALID_PARAMETER) << "deleting with other attributes";
  EXPECT_EQ(Value(u"Setup"), (std::vector<uint8_t>{1, 2, 3}));

  EXPECT_EQ(Set(u"Setup", kNvBs, {7, 8}), EFI_SUCCESS);
  EXPECT_EQ(Value(u"Setup"), (std::vector<uint8_t>{7, 8}));
  EXPECT_FALSE(Fw().variables().Has(u"Setup", kVendorB)) << "the GUID is part of the name";
}

TEST_F(VariablesTest, SizeZeroOrAttributesZeroDelete) {
  ASSERT_EQ(Set(u"One", kNvBs, {1}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Two", kNvBs, {2}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"One", kNvBs, {}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Two", 0, {5, 5}), EFI_SUCCESS);
  EXPECT_FALSE(Fw().variables().Has(u"One", kVendorA));
  EXPECT_FALSE(Fw().variables().Has(u"Two", kVendorA));
  EXPECT_EQ(Set(u"One", kNvBs, {}), EFI_NOT_FOUND);
}

TEST_F(VariablesTest, AppendWriteAddsToTheDataOrCreates) {
  ASSERT_EQ(Set(u"Log", kNvBs | EFI_VARIABLE_APPEND_WRITE, {1, 2}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Log", kNvBs | EFI_VARIABLE_APPEND_WRITE, {3}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Log", kNvBs | EFI_VARIABLE_APPEND_WRITE, {}), EFI_SUCCESS) << "appending nothing";
  std::vector<uint8_t> Data;
  UINT32 Attributes = 0;
  ASSERT_TRUE(Fw().variables().Read(u"Log", kVendorA, &Data, &Attributes));
  EXPECT_EQ(Data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Attributes, kNvBs) << "the append flag is not stored";
}

TEST_F(VariablesTest, WritesRecordOnlyCallsThatChangedTheStore) {
  Fw().variables().Put(u"Board", kVendorA, kNvBs, {1});
  ASSERT_EQ(Set(u"Board", kNvBs, {1}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"New", kBs, {1}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Board", kNvBs, {2}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"New", 0, {}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Gone", 0, {}), EFI_NOT_FOUND);
  std::vector<std::string> Names;
  for (const host::VariableKey &Key : Fw().variables().Writes()) {
    Names.push_back(host::ToAscii(Key.Name));
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"New", "Board", "New"}));
}

TEST_F(VariablesTest, GetVariableFollowsTheSizeProtocol) {
  ASSERT_EQ(Set(u"Timeout", kNvBsRt, {10, 0}), EFI_SUCCESS);
  UINT32 Attributes = 0;
  UINTN Size = 1;
  uint8_t Buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorA, &Attributes, &Size, Buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 2u);
  EXPECT_EQ(Attributes, kNvBsRt) << "attributes come back with EFI_BUFFER_TOO_SMALL too";
  EXPECT_EQ(Buffer[0], 0xEE) << "nothing copied";

  Size = 0;
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorA, nullptr, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 2u);
  Size = 2;
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorA, nullptr, &Size, nullptr), EFI_INVALID_PARAMETER)
      << "a NULL buffer whose size would do";

  Size = sizeof(Buffer);
  Attributes = 0;
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorA, &Attributes, &Size, Buffer), EFI_SUCCESS);
  EXPECT_EQ(Size, 2u);
  EXPECT_EQ(Buffer[0], 10);
  EXPECT_EQ(Buffer[2], 0xEE);
  EXPECT_EQ(Attributes, kNvBsRt);

  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorB, nullptr, &Size, Buffer), EFI_NOT_FOUND);
  EXPECT_EQ(Rt()->GetVariable(nullptr, &kVendorA, nullptr, &Size, Buffer), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", nullptr, nullptr, &Size, Buffer), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetVariable(u"Timeout", &kVendorA, nullptr, nullptr, Buffer), EFI_INVALID_PARAMETER);
}

TEST_F(VariablesTest, GetNextVariableNameWalksEveryVariableOnce) {
  Fw().variables().Put(u"BootOrder", kVendorA, kNvBsRt, {0});
  Fw().variables().Put(u"Boot0001", kVendorA, kNvBsRt, {0});
  Fw().variables().Put(u"BootOrder", kVendorB, kBs, {0});
  Fw().variables().Put(u"LongerVariableName", kVendorB, kBs, {0});

  std::set<std::pair<std::string, UINT32>> Seen;
  CHAR16 Name[64] = {0};
  EFI_GUID Guid{};
  for (int Step = 0; Step < 10; Step++) {
    UINTN Size = sizeof(Name);
    EFI_STATUS Status = Rt()->GetNextVariableName(&Size, Name, &Guid);
    if (Status == EFI_NOT_FOUND) {
      break;
    }
    ASSERT_EQ(Status, EFI_SUCCESS);
    EXPECT_EQ(Size, (std::char_traits<char16_t>::length(Name) + 1) * 2) << "the size in bytes, terminator included";
    EXPECT_TRUE(Seen.insert({host::ToAscii(Name), Guid.Data1}).second) << "seen twice: " << host::ToAscii(Name);
  }
  EXPECT_EQ(Seen, (std::set<std::pair<std::string, UINT32>>{{"BootOrder", kVendorA.Data1},
                                                            {"Boot0001", kVendorA.Data1},
                                                            {"BootOrder", kVendorB.Data1},
                                                            {"LongerVariableName", kVendorB.Data1}}));
}

TEST_F(VariablesTest, GetNextVariableNameErrors) {
  Fw().variables().Put(u"LongerVariableName", kVendorA, kBs, {0});

  CHAR16 Name[32] = {0};
  EFI_GUID Guid{};
  UINTN Size = 4;
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Name, &Guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, sizeof(u"LongerVariableName"));
  EXPECT_EQ(Name[0], 0) << "the buffer is left alone";

  Size = sizeof(Name);
  ASSERT_EQ(Rt()->GetNextVariableName(&Size, Name, &Guid), EFI_SUCCESS);
  Size = sizeof(Name);
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Name, &Guid), EFI_NOT_FOUND) << "after the last";

  EFI_GUID Other = kVendorB;
  Size = sizeof(Name);
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Name, &Other), EFI_INVALID_PARAMETER) << "a name/GUID not in the store";

  CHAR16 Unterminated[4] = {u'L', u'o', u'n', u'g'};
  Size = sizeof(Unterminated);
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Unterminated, &Guid), EFI_INVALID_PARAMETER)
      << "no terminator within the given size";
  Size = 0;
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Name, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetNextVariableName(nullptr, Name, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, nullptr, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetNextVariableName(&Size, Name, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(VariablesTest, AStoreBeyondItsCapacityRefusesTheWriteAndKeepsTheOldData) {
  Fw().variables().SetCapacity(64);
  UINT64 Max = 0, Remaining = 0, MaxSize = 0;
  ASSERT_EQ(Rt()->QueryVariableInfo(kNvBs, &Max, &Remaining, &MaxSize), EFI_SUCCESS);
  EXPECT_EQ(Max, 64u);
  EXPECT_EQ(Remaining, 64u);

  ASSERT_EQ(Set(u"A", kNvBs, std::vector<uint8_t>(40, 1)), EFI_SUCCESS);  // 4 name bytes + 40
  ASSERT_EQ(Rt()->QueryVariableInfo(kNvBs, &Max, &Remaining, &MaxSize), EFI_SUCCESS);
  EXPECT_EQ(Remaining, 20u);
  EXPECT_EQ(Set(u"B", kNvBs, std::vector<uint8_t>(17, 2)), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Set(u"A", kNvBs | EFI_VARIABLE_APPEND_WRITE, std::vector<uint8_t>(21, 3)), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Value(u"A"), std::vector<uint8_t>(40, 1));
  EXPECT_EQ(Set(u"A", kNvBs, std::vector<uint8_t>(60, 4)), EFI_SUCCESS) << "a replacement frees the old data";
  EXPECT_EQ(Set(u"V", kBs, std::vector<uint8_t>(40, 5)), EFI_SUCCESS) << "the volatile store is separate";

  EXPECT_EQ(Rt()->QueryVariableInfo(0, &Max, &Remaining, &MaxSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->QueryVariableInfo(EFI_VARIABLE_RUNTIME_ACCESS, &Max, &Remaining, &MaxSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->QueryVariableInfo(kNvBs, nullptr, &Remaining, &MaxSize), EFI_INVALID_PARAMETER);
}

// The space in use follows every change, by the service or by the host, and
// the same data written again into a full store is no write at all.
TEST_F(VariablesTest, UsedSpaceFollowsEveryChangeAndARepeatedWriteNeedsNone) {
  host::Variables &Store = Fw().variables();
  Store.SetCapacity(64);
  ASSERT_EQ(Set(u"A", kNvBs, std::vector<uint8_t>(40, 1)), EFI_SUCCESS);  // 44 bytes
  Store.Put(u"B", kVendorA, kNvBs, std::vector<uint8_t>(16, 2));           // 20 bytes
  EXPECT_EQ(Store.Used(true), 64u);
  Store.ClearWrites();
  EXPECT_EQ(Set(u"A", kNvBs, std::vector<uint8_t>(40, 1)), EFI_SUCCESS);
  EXPECT_TRUE(Store.Writes().empty());
  EXPECT_EQ(Set(u"A", kNvBs, std::vector<uint8_t>(40, 9)), EFI_SUCCESS) << "a replacement of the same size fits";
  EXPECT_EQ(Set(u"A", kNvBs | EFI_VARIABLE_APPEND_WRITE, {1}), EFI_OUT_OF_RESOURCES);

  Store.Remove(u"B", kVendorA);
  EXPECT_EQ(Store.Used(true), 44u);
  ASSERT_EQ(Set(u"A", 0, {}), EFI_SUCCESS);
  EXPECT_EQ(Store.Used(true), 0u);
  ASSERT_EQ(Set(u"V", kBs, {1, 2}), EFI_SUCCESS);
  EXPECT_EQ(Store.Used(false), 6u);
  Store.Reboot();
  EXPECT_EQ(Store.Used(false), 0u);
}

TEST_F(VariablesTest, AVariableMarkedAsNotNeedingAuthenticationTakesAuthenticatedWrites) {
  constexpr UINT32 kTimeAuth = kNvBsRt | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS;
  Fw().variables().Put(u"PK", kVendorA, kTimeAuth, {1});
  EXPECT_EQ(Set(u"PK", kTimeAuth, {2}), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(Set(u"PK", 0, {}), EFI_SECURITY_VIOLATION) << "nor deleted without authentication";
  EXPECT_EQ(Value(u"PK"), std::vector<uint8_t>{1});

  Fw().variables().AllowUnauthenticated(u"PK", kVendorA);
  EXPECT_EQ(Set(u"PK", kTimeAuth, {2}), EFI_SUCCESS);
  EXPECT_EQ(Value(u"PK"), std::vector<uint8_t>{2});
  EXPECT_EQ(Set(u"PK", 0, {}), EFI_SUCCESS);
}

TEST_F(VariablesTest, RebootDropsVolatileVariables) {
  ASSERT_EQ(Set(u"Kept", kNvBs, {1}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Dropped", kBs, {1}), EFI_SUCCESS);
  Fw().variables().Reboot();
  EXPECT_TRUE(Fw().variables().Has(u"Kept", kVendorA));
  EXPECT_FALSE(Fw().variables().Has(u"Dropped", kVendorA));
}

// A platform whose NVRAM lives in a file of its own, removed afterwards.
class PersistentVariablesTest : public VariablesTest {
 protected:
  host::FirmwareOptions PlatformOptions() override {
    host::FirmwareOptions Options;
    Options.NvramFile = File_;
    return Options;
  }
  void TearDown() override {
    VariablesTest::TearDown();
    std::remove(File_.c_str());
    std::remove((File_ + ".tmp").c_str());
  }
  // The file's bytes, for tests that damage it.
  std::vector<uint8_t> FileBytes() {
    std::vector<uint8_t> Bytes;
    std::FILE *In = std::fopen(File_.c_str(), "rb");
    if (In != nullptr) {
      int Byte;
      while ((Byte = std::fgetc(In)) != EOF) {
        Bytes.push_back((uint8_t)Byte);
      }
      std::fclose(In);
    }
    return Bytes;
  }
  void WriteFile(const std::vector<uint8_t> &Bytes) {
    std::FILE *Out = std::fopen(File_.c_str(), "wb");
    ASSERT_NE(Out, nullptr);
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
    std::fclose(Out);
  }
  std::string File_ = testing::TempDir() + "nvram-" + std::to_string(getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
};

TEST_F(PersistentVariablesTest, NonVolatileVariablesSurviveAResetIntoANewPlatform) {
  ASSERT_EQ(Set(u"BootOrder", kNvBsRt, {1, 0, 2, 0}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Setup", kNvBs, std::vector<uint8_t>(674, 0x5A), kVendorB), EFI_SUCCESS);
  ASSERT_EQ(Set(u"BootCurrent", kBs | EFI_VARIABLE_RUNTIME_ACCESS, {1, 0}), EFI_SUCCESS);
  host::ScenarioResult Result = Fw().RunScenario([&] { Rt()->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); });
  ASSERT_TRUE(Result.Reset);

  RestartPlatform();
  UINT32 Attributes = 0;
  std::vector<uint8_t> Data;
  ASSERT_TRUE(Fw().variables().Read(u"BootOrder", kVendorA, &Data, &Attributes));
  EXPECT_EQ(Data, (std::vector<uint8_t>{1, 0, 2, 0}));
  EXPECT_EQ(Attributes, kNvBsRt);
  EXPECT_EQ(Value(u"Setup", kVendorB), std::vector<uint8_t>(674, 0x5A));
  EXPECT_FALSE(Fw().variables().Has(u"BootCurrent", kVendorA)) << "volatile variables do not survive";
  EXPECT_EQ(Fw().variables().All().size(), 2u);
}

TEST_F(PersistentVariablesTest, ADamagedFileIsRefusedWholeAndNvramStartsEmpty) {
  ASSERT_EQ(Set(u"First", kNvBs, {1, 2, 3, 4}), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Second", kNvBs, {5, 6, 7, 8}), EFI_SUCCESS);
  ASSERT_TRUE(Fw().variables().Save());
  const std::vector<uint8_t> Good = FileBytes();
  ASSERT_GT(Good.size(), 40u);

  struct Damage {
    const char *What;
    std::vector<uint8_t> Bytes;
  };
  std::vector<uint8_t> Flipped = Good;
  Flipped[Good.size() / 2] ^= 0x01;
  std::vector<uint8_t> BadMagic = Good;
  BadMagic[0] = 'X';
  const Damage Cases[] = {
      {"truncated in the last variable", std::vector<uint8_t>(Good.begin(), Good.end() - 6)},
      {"truncated inside the header", std::vector<uint8_t>(Good.begin(), Good.begin() + 6)},
      {"one bit flipped", Flipped},
      {"another magic", BadMagic},
      {"empty", {}},
  };
  for (const Damage &Case : Cases) {
    WriteFile(Case.Bytes);
    testing::internal::CaptureStderr();
    RestartPlatform();
    std::string Message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Fw().variables().All().empty()) << Case.What;
    EXPECT_NE(Message.find("refused"), std::string::npos) << Case.What << ": " << Message;
  }

  WriteFile(Good);
  RestartPlatform();
  EXPECT_EQ(Fw().variables().All().size(), 2u) << "the undamaged file loads";
}

}  // namespace
