// The system table, the runtime-services table and the configuration table:
// headers and their CRCs, configuration entries added, replaced and removed,
// and the runtime entries' fault names, unsupported services and reset.
#include <cstring>
#include <functional>
#include <string>

#include "host/rt/Variables.h"
#include "host/tables/Tables.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// The three GUIDs differ in Data1 only, which is the part Entries() returns, so Data1 is enough to
// tell them apart in the expected lists.
constexpr EFI_GUID kTableA = {0x0A0A0A0A, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
constexpr EFI_GUID kTableB = {0x0B0B0B0B, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
constexpr EFI_GUID kTableC = {0x0C0C0C0C, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};

class TablesTest : public PlatformTest {
 protected:
  // The configuration table as the system table shows it: GUID Data1 and
  // table pointer of each entry, in order.
  std::vector<std::pair<UINT32, void *>> Entries() {
    std::vector<std::pair<UINT32, void *>> List;
    for (UINTN Index = 0; Index < St()->NumberOfTableEntries; Index++) {
      List.push_back({St()->ConfigurationTable[Index].VendorGuid.Data1, St()->ConfigurationTable[Index].VendorTable});
    }
    return List;
  }
  // Removes what the standard platform installed, so that a test sees its
  // own entries only.
  void EmptyConfigurationTable() {
    // Entry 0 is removed each time, because the entries behind it move down and the count shrinks.
    // An index that went up would skip entries.
    while (St()->NumberOfTableEntries > 0) {
      // The GUID is copied because the removal changes the slot it is read from.
      EFI_GUID Guid = St()->ConfigurationTable[0].VendorGuid;
      // A null table pointer asks for removal. The assertion also ends the loop on a failure;
      // otherwise the count would never reach 0.
      ASSERT_EQ(Fw().tables().InstallConfigurationTable(&Guid, nullptr), EFI_SUCCESS);
    }
  }
};

TEST(Crc32, MatchesTheIeeeCheckValues) {
  // The lengths leave out the terminating NUL: 9 digits here, 43 characters in the sentence below.
  EXPECT_EQ(host::Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(host::Crc32("", 0), 0u);
  EXPECT_EQ(host::Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST_F(TablesTest, TheSystemTableDescribesThePlatform) {
  EXPECT_EQ(St()->Hdr.Signature, EFI_SYSTEM_TABLE_SIGNATURE);
  EXPECT_EQ(St()->Hdr.Revision, EFI_SPECIFICATION_REVISION);
  // HeaderSize covers the whole table, not just the header, and so sets the range of bytes that
  // the CRC protects.
  EXPECT_EQ(St()->Hdr.HeaderSize, sizeof(EFI_SYSTEM_TABLE));
  EXPECT_EQ(host::ToAscii(St()->FirmwareVendor), "Host Platform");
  EXPECT_NE(St()->FirmwareRevision, 0u);
  EXPECT_EQ(St()->BootServices, Bs());
  EXPECT_EQ(St()->RuntimeServices, Rt());
  EXPECT_EQ(Rt()->Hdr.Signature, EFI_RUNTIME_SERVICES_SIGNATURE);
  EXPECT_EQ(Rt()->Hdr.HeaderSize, sizeof(EFI_RUNTIME_SERVICES));
  EXPECT_EQ(Bs()->Hdr.Signature, EFI_BOOT_SERVICES_SIGNATURE);
  EXPECT_TRUE(Fw().tables().CrcsValid());

  // The CRC is over the header's size with the CRC field as zero.
  EFI_SYSTEM_TABLE Copy = *St();
  // The field is zeroed in a copy, since doing so in the live table would make its CRC wrong. The
  // copy's size equals the HeaderSize checked above.
  Copy.Hdr.CRC32 = 0;
  EXPECT_EQ(St()->Hdr.CRC32, host::Crc32(&Copy, sizeof(Copy)));
}

TEST_F(TablesTest, EveryChangeKeepsTheHeaderCrcsValid) {
  // The made-up handle changes a field inside the system table, so a setter that did not renew the
  // CRC would be noticed.
  Fw().tables().SetConsoleIn((EFI_HANDLE)0x1000, nullptr);
  EXPECT_TRUE(Fw().tables().CrcsValid()) << "console setter";
  int Table = 0;
  // Adding an entry changes the entry count in the system table, so this path needs a new CRC as
  // well.
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableA, &Table), EFI_SUCCESS);
  EXPECT_TRUE(Fw().tables().CrcsValid()) << "configuration table";

  // Flipping one bit changes the revision whatever its value is, and a CRC-32 detects every
  // single-bit change. Code that writes to a table directly has to call UpdateCrcs() afterwards.
  St()->FirmwareRevision ^= 1;
  EXPECT_FALSE(Fw().tables().CrcsValid()) << "a change behind the tables' back shows";
  Fw().tables().UpdateCrcs();
  EXPECT_TRUE(Fw().tables().CrcsValid());
}

TEST_F(TablesTest, ConfigurationEntriesAreAddedReplacedAndRemoved) {
  EmptyConfigurationTable();
  // The address is kept to show at the end that adding, replacing and removing entries all worked
  // within the same array.
  EFI_CONFIGURATION_TABLE *Array = St()->ConfigurationTable;
  int A = 0, B = 0, C = 0, Other = 0;

  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableA, &A), EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableB, &B), EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableC, &C), EFI_SUCCESS);
  EXPECT_EQ(Entries(),
            (std::vector<std::pair<UINT32, void *>>{{kTableA.Data1, &A}, {kTableB.Data1, &B}, {kTableC.Data1, &C}}));

  // A GUID that is already present gets the new pointer in its old slot, so B stays between A and
  // C and the count stays at 3.
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableB, &Other), EFI_SUCCESS);
  EXPECT_EQ(Entries(),
            (std::vector<std::pair<UINT32, void *>>{{kTableA.Data1, &A}, {kTableB.Data1, &Other}, {kTableC.Data1, &C}}))
      << "replaced in place";

  // Removing the first entry is the case where all others have to move: B goes from slot 1 to 0
  // and C from 2 to 1.
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableA, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Entries(), (std::vector<std::pair<UINT32, void *>>{{kTableB.Data1, &Other}, {kTableC.Data1, &C}}))
      << "the entries behind move down";
  EXPECT_EQ(Fw().tables().FindConfigurationTable(kTableC), &C);
  EXPECT_EQ(Fw().tables().FindConfigurationTable(kTableA), nullptr);

  // A is already gone, so a second removal finds nothing. This is reported as an error and not
  // passed over.
  EXPECT_EQ(Bs()->InstallConfigurationTable(&kTableA, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->InstallConfigurationTable(nullptr, &A), EFI_INVALID_PARAMETER);
  EXPECT_EQ(St()->ConfigurationTable, Array) << "the array a driver read stays where it was";
  EXPECT_TRUE(Fw().tables().CrcsValid());
}

TEST_F(TablesTest, AFullConfigurationTableRefusesANewEntry) {
  EmptyConfigurationTable();
  EFI_CONFIGURATION_TABLE *Array = St()->ConfigurationTable;
  // The array is static so that the pointers left in the configuration table still refer to living
  // objects after the test body returns.
  static int Tables[host::Tables::kMaxConfigurationTables];
  for (size_t Index = 0; Index < host::Tables::kMaxConfigurationTables; Index++) {
    EFI_GUID Guid = kTableA;
    // Each entry needs a GUID of its own, since a repeated one would replace an entry and the
    // table would never fill up.
    Guid.Data1 = (UINT32)Index;
    ASSERT_EQ(Fw().tables().InstallConfigurationTable(&Guid, &Tables[Index]), EFI_SUCCESS);
  }
  EXPECT_EQ(Fw().tables().InstallConfigurationTable(&kTableB, &Tables[0]), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(St()->ConfigurationTable, Array);
  // The last slot still holds its own pointer, so the refused entry overwrote nothing.
  EXPECT_EQ(St()->ConfigurationTable[host::Tables::kMaxConfigurationTables - 1].VendorTable,
            &Tables[host::Tables::kMaxConfigurationTables - 1]);
}

// Context must point to an int that outlives the event, because each notification writes to it.
void EFIAPI CountNotify(EFI_EVENT, VOID *Context) { (*(int *)Context)++; }

TEST_F(TablesTest, InstallingATableSignalsTheEventGroupOfItsGuid) {
  int Notified = 0;
  EFI_EVENT Event = nullptr;
  // The event joins the group named by kTableA. Installing A signals it and installing B does not,
  // so the counter ends at 1 and not 2.
  ASSERT_EQ(Bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, &Notified, &kTableA, &Event),
            EFI_SUCCESS);
  int Table = 0;
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableA, &Table), EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallConfigurationTable(&kTableB, &Table), EFI_SUCCESS);
  EXPECT_EQ(Notified, 1);
  // The event holds a pointer to the local counter, so it is closed before that variable goes out
  // of scope.
  Bs()->CloseEvent(Event);
}

TEST_F(TablesTest, EachRuntimeEntryAnswersAFaultArmedUnderItsName) {
  struct Case {
    // The name must be exactly the one the runtime entry checks for faults. With another spelling
    // the armed fault would not be taken and the first call would not fail.
    const char *Service;
    std::function<EFI_STATUS()> Call;
  };
  // The lambdas below capture these variables by reference and share them, so a call may see
  // values left by an earlier one. The checks look only at the status and the number of variables.
  EFI_TIME Time{};
  BOOLEAN Flag = FALSE;
  UINTN Size = 0;
  UINT32 Count = 0;
  UINT64 Value = 0;
  CHAR16 Name[8] = {0};
  EFI_GUID Guid{};
  EFI_RESET_TYPE ResetType;
  const Case Cases[] = {
      {"GetTime", [&] { return Rt()->GetTime(&Time, nullptr); }},
      {"SetTime", [&] { return Rt()->SetTime(&Time); }},
      {"GetWakeupTime", [&] { return Rt()->GetWakeupTime(&Flag, &Flag, &Time); }},
      {"SetWakeupTime", [&] { return Rt()->SetWakeupTime(FALSE, nullptr); }},
      {"SetVirtualAddressMap", [&] { return Rt()->SetVirtualAddressMap(0, 0, 0, nullptr); }},
      {"ConvertPointer", [&] { return Rt()->ConvertPointer(0, nullptr); }},
      {"GetVariable", [&] { return Rt()->GetVariable(u"X", &Guid, nullptr, &Size, nullptr); }},
      {"GetNextVariableName", [&] { return Rt()->GetNextVariableName(&Size, Name, &Guid); }},
      {"SetVariable", [&] { return Rt()->SetVariable(u"X", &Guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, "x"); }},
      {"GetNextHighMonotonicCount", [&] { return Rt()->GetNextHighMonotonicCount(&Count); }},
      {"UpdateCapsule", [&] { return Rt()->UpdateCapsule(nullptr, 0, 0); }},
      {"QueryCapsuleCapabilities", [&] { return Rt()->QueryCapsuleCapabilities(nullptr, 0, &Value, &ResetType); }},
      {"QueryVariableInfo", [&] { return Rt()->QueryVariableInfo(0, &Value, &Value, &Value); }},
  };
  for (const Case &C : Cases) {
    // The count is taken anew for each case, because the second call to a service is a real one
    // and SetVariable may then add a variable.
    size_t Variables = Fw().variables().All().size();
    Fw().faults().Fail(C.Service, EFI_DEVICE_ERROR);
    EXPECT_EQ(C.Call(), EFI_DEVICE_ERROR) << C.Service;
    EXPECT_EQ(Fw().variables().All().size(), Variables) << C.Service << ": a failed call does nothing";
    // The second call only has to get past the fault. Its own answer differs by service: disarming
    // the alarm succeeds, while UpdateCapsule is unsupported.
    EXPECT_NE(C.Call(), EFI_DEVICE_ERROR) << C.Service << ": the fault was for one call";
  }
}

TEST_F(TablesTest, RuntimeServicesTheHostDoesNotHaveAnswerUnsupported) {
  UINT64 Size = 0;
  EFI_RESET_TYPE Type;
  VOID *Pointer = nullptr;
  EXPECT_EQ(Rt()->SetVirtualAddressMap(0, sizeof(EFI_MEMORY_DESCRIPTOR), 1, nullptr), EFI_UNSUPPORTED);
  // A valid pointer is passed here, so the refusal is about the service itself and not about a
  // null argument.
  EXPECT_EQ(Rt()->ConvertPointer(0, &Pointer), EFI_UNSUPPORTED);
  EXPECT_EQ(Rt()->UpdateCapsule(nullptr, 0, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(Rt()->QueryCapsuleCapabilities(nullptr, 0, &Size, &Type), EFI_UNSUPPORTED);
}

TEST_F(TablesTest, TheHighMonotonicCountCountsUp) {
  UINT32 First = 0, Second = 0;
  ASSERT_EQ(Rt()->GetNextHighMonotonicCount(&First), EFI_SUCCESS);
  ASSERT_EQ(Rt()->GetNextHighMonotonicCount(&Second), EFI_SUCCESS);
  // Only the step of one is checked, so the test does not depend on where the count starts.
  EXPECT_EQ(Second, First + 1);
  EXPECT_EQ(Rt()->GetNextHighMonotonicCount(nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(TablesTest, ResetSystemEndsTheScenarioWithItsTypeAndStatus) {
  bool After = false;
  // A reset leaves the lambda early and RunScenario still returns normally, with the type and
  // status given to ResetSystem in its result. The flag After would show if the code behind the
  // call had run.
  host::ScenarioResult Result = Fw().RunScenario([&] {
    Rt()->ResetSystem(EfiResetWarm, EFI_ABORTED, 0, nullptr);
    After = true;
  });
  EXPECT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetWarm);
  EXPECT_EQ(Result.ResetStatus, EFI_ABORTED);
  EXPECT_FALSE(After) << "ResetSystem does not return";

  // ResetSystem has no return value, so an armed fault can show only in the scenario's result.
  // Result is assigned anew, so Reset must come out false from this second run.
  Fw().faults().Fail("ResetSystem", EFI_DEVICE_ERROR);
  Result = Fw().RunScenario([&] { Rt()->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); });
  EXPECT_FALSE(Result.Reset) << "a reset that fails returns to the caller";
}

}  // namespace
