// The boot-services table itself: its header and entries, injected faults
// answered by the thunks, the variadic pair lists, and the memory helpers.
#include <cstring>
#include <string>

#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Both protocols differ only in the first GUID field, so a comparison that skipped it would
// confuse them.
constexpr EFI_GUID kProto = {0xFA017000, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}};
constexpr EFI_GUID kOther = {0xFA017001, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}};
// Only the addresses matter: they serve as interface pointers that a lookup can be checked
// against.
int gIface, gOtherIface;

class BootServicesTest : public PlatformTest {};

TEST_F(BootServicesTest, TableHeaderAndEveryEntryAreFilled) {
  const EFI_BOOT_SERVICES *Table = Bs();
  EXPECT_EQ(Table->Hdr.Signature, EFI_BOOT_SERVICES_SIGNATURE);
  EXPECT_EQ(Table->Hdr.Revision, EFI_SPECIFICATION_REVISION);
  EXPECT_EQ(Table->Hdr.HeaderSize, sizeof(EFI_BOOT_SERVICES));
  EXPECT_EQ(St()->BootServices, Table);
  // The entries after the header are read as one array of pointers from RaiseTPL to the end of the
  // struct, so a service added later is covered without touching this test.
  const void *const *Entries = reinterpret_cast<const void *const *>(&Table->RaiseTPL);
  size_t Count = (sizeof(EFI_BOOT_SERVICES) - offsetof(EFI_BOOT_SERVICES, RaiseTPL)) / sizeof(void *);
  for (size_t I = 0; I < Count; I++) {
    // The slot is recognised by its address, not by being null, so exactly this one entry may be
    // empty.
    if (&Entries[I] == reinterpret_cast<const void *const *>(&Table->Reserved)) {
      EXPECT_EQ(Entries[I], nullptr);
    } else {
      EXPECT_NE(Entries[I], nullptr) << "entry " << I;
    }
  }
}

TEST_F(BootServicesTest, AnInjectedFaultAnswersItsStatusAndDoesNothing) {
  // The last two arguments let one call through and then fail two, which gives the success, error,
  // error, success of Expected.
  Fw().faults().Fail("AllocatePool", EFI_DEVICE_ERROR, 1, 2);
  size_t Live = Fw().pool().LiveCount();
  void *Blocks[4] = {};
  EFI_STATUS Expected[] = {EFI_SUCCESS, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR, EFI_SUCCESS};
  for (int I = 0; I < 4; I++) {
    EXPECT_EQ(Bs()->AllocatePool(EfiBootServicesData, 8, &Blocks[I]), Expected[I]) << "call " << I + 1;
  }
  EXPECT_EQ(Blocks[1], nullptr);
  // Calls 1 and 4 allocated, so two more blocks are live. The call counter below reaches 4 because
  // failed calls count as well.
  EXPECT_EQ(Fw().pool().LiveCount(), Live + 2);
  EXPECT_EQ(Fw().faults().Calls("AllocatePool"), 4);
  Bs()->FreePool(Blocks[0]);
  Bs()->FreePool(Blocks[3]);

  // Each service by its own name; a failing install leaves no handle and
  // signals nothing.
  struct Case {
    // This string is the key under which the fault is set and cleared, so it must match the
    // service that the lambda calls.
    const char *Service;
    EFI_STATUS (*Call)(EFI_BOOT_SERVICES *Bs);
  } Cases[] = {
      {"InstallProtocolInterface",
       [](EFI_BOOT_SERVICES *Bs) {
         EFI_HANDLE Handle = nullptr;
         return Bs->InstallProtocolInterface(&Handle, &kProto, EFI_NATIVE_INTERFACE, &gIface);
       }},
      {"InstallMultipleProtocolInterfaces",
       [](EFI_BOOT_SERVICES *Bs) {
         EFI_HANDLE Handle = nullptr;
         return Bs->InstallMultipleProtocolInterfaces(&Handle, &kProto, &gIface, nullptr);
       }},
      {"CreateEvent",
       [](EFI_BOOT_SERVICES *Bs) {
         EFI_EVENT Event = nullptr;
         return Bs->CreateEvent(0, 0, nullptr, nullptr, &Event);
       }},
      {"Stall", [](EFI_BOOT_SERVICES *Bs) { return Bs->Stall(1000); }},
  };
  // Baselines are taken before the loop, so a failed call that still made a handle or event, or
  // moved the clock, shows up afterwards.
  size_t Handles = Fw().protocols().Handles().size();
  size_t Events = Fw().events().OpenCount();
  uint64_t Now = Fw().clock().Now();
  for (const Case &C : Cases) {
    Fw().faults().FailAlways(C.Service, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(C.Call(Bs()), EFI_OUT_OF_RESOURCES) << C.Service;
    // The second call shows that the fault does not wear off after one use.
    EXPECT_EQ(C.Call(Bs()), EFI_OUT_OF_RESOURCES) << C.Service;
    Fw().faults().Clear(C.Service);
  }
  EXPECT_EQ(Fw().protocols().Handles().size(), Handles);
  EXPECT_EQ(Fw().events().OpenCount(), Events);
  EXPECT_EQ(Fw().clock().Now(), Now);
  EXPECT_EQ(Fw().protocols().CountOf(kProto), 0u);

  // CreateEvent was failing inside the loop, so a success here proves that Clear removed the
  // fault.
  EFI_EVENT Event = nullptr;
  ASSERT_EQ(Bs()->CreateEvent(0, 0, nullptr, nullptr, &Event), EFI_SUCCESS) << "cleared";
  EXPECT_EQ(Bs()->CloseEvent(Event), EFI_SUCCESS);
}

TEST_F(BootServicesTest, VariadicPairsAreReadUpToTheNullGuid) {
  // A null handle asks the install to create one; both protocols then land on that same new
  // handle.
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &kProto, &gIface, &kOther, &gOtherIface, nullptr,
                                                    &gIface /* past the end: not read */),
            EFI_SUCCESS);
  EXPECT_EQ(Fw().protocols().Find(Handle, kProto), &gIface);
  EXPECT_EQ(Fw().protocols().Find(Handle, kOther), &gOtherIface);
  EFI_GUID **Guids = nullptr;
  UINTN Count = 0;
  ASSERT_EQ(Bs()->ProtocolsPerHandle(Handle, &Guids, &Count), EFI_SUCCESS);
  EXPECT_EQ(Count, 2u);
  // ProtocolsPerHandle allocates the array from pool and the caller has to free it.
  Bs()->FreePool(Guids);
  // The pairs may come in another order than they were installed. Removing the last protocol also
  // ends the handle, which the check below relies on.
  ASSERT_EQ(Bs()->UninstallMultipleProtocolInterfaces(Handle, &kOther, &gOtherIface, &kProto, &gIface, nullptr),
            EFI_SUCCESS);
  EXPECT_FALSE(Fw().protocols().IsHandle(Handle));
}

TEST_F(BootServicesTest, MemoryHelpersMoveOverlapsAndFill) {
  char Text[] = "abcdefgh";
  // The destination overlaps the end of the source. A plain ascending copy would read bytes it had
  // just written and give "abababah".
  Bs()->CopyMem(Text + 2, Text, 5);
  EXPECT_STREQ(Text, "ababcdeh");
  // Now the overlap runs the other way, where a descending copy would give "cccccdeh".
  Bs()->CopyMem(Text, Text + 1, 4);
  EXPECT_STREQ(Text, "babccdeh");
  // SetMem takes the size before the value, the reverse of memset.
  Bs()->SetMem(Text, 3, 'z');
  EXPECT_STREQ(Text, "zzzccdeh");
  // With a length of zero the null pointers must not be touched; returning at all is the check.
  Bs()->CopyMem(nullptr, nullptr, 0);
  Bs()->SetMem(nullptr, 0, 0);

  UINT32 Crc = 0;
  ASSERT_EQ(Bs()->CalculateCrc32("123456789", 9, &Crc), EFI_SUCCESS);
  // This is the well-known CRC-32 check value for the digits 1 to 9.
  EXPECT_EQ(Crc, 0xCBF43926u);
  EXPECT_EQ(Bs()->CalculateCrc32("1", 0, &Crc), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->CalculateCrc32(nullptr, 1, &Crc), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->CalculateCrc32("1", 1, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
