// The protocol database through the boot-services table: installs and
// their notifications, the search services and their size protocol, the
// all-or-nothing multiple installs, open-protocol attribute rules, device
// path matching and controller connection.
#include <cstring>
#include <vector>

#include "protocol/DevicePath.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

constexpr EFI_GUID kProtoA = {0xA0A0A0A0, 0x0001, 0x0001, {1, 1, 1, 1, 1, 1, 1, 1}};
constexpr EFI_GUID kProtoB = {0xB0B0B0B0, 0x0002, 0x0002, {2, 2, 2, 2, 2, 2, 2, 2}};
constexpr EFI_GUID kProtoC = {0xC0C0C0C0, 0x0003, 0x0003, {3, 3, 3, 3, 3, 3, 3, 3}};

int gIfaceA1, gIfaceA2, gIfaceB, gIfaceC;

struct NotifyCounter {
  int Calls = 0;
};

VOID EFIAPI CountNotify(EFI_EVENT, VOID *Context) { static_cast<NotifyCounter *>(Context)->Calls++; }

// Device paths built node by node.
class PathBuilder {
 public:
  PathBuilder &Node(UINT8 Type, UINT8 SubType, std::vector<uint8_t> Data) {
    size_t Length = 4 + Data.size();
    Bytes_.insert(Bytes_.end(), {Type, SubType, (uint8_t)Length, (uint8_t)(Length >> 8)});
    Bytes_.insert(Bytes_.end(), Data.begin(), Data.end());
    return *this;
  }
  PathBuilder &Pci(UINT8 Device) { return Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, {0, Device}); }
  std::vector<uint8_t> End() const {
    std::vector<uint8_t> Out = Bytes_;
    Out.insert(Out.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
    return Out;
  }

 private:
  std::vector<uint8_t> Bytes_;
};

class ProtocolDatabaseTest : public PlatformTest {
 protected:
  void TearDown() override {
    for (EFI_EVENT Event : Events) {
      Bs()->CloseEvent(Event);
    }
    PlatformTest::TearDown();
  }

  EFI_HANDLE Install(const EFI_GUID &Protocol, void *Interface, EFI_HANDLE Handle = nullptr) {
    EXPECT_EQ(Bs()->InstallProtocolInterface(&Handle, &Protocol, EFI_NATIVE_INTERFACE, Interface), EFI_SUCCESS);
    return Handle;
  }

  // A notify-signal event registered for Protocol; its notifications are
  // counted in Counter.
  void *Register(const EFI_GUID &Protocol, NotifyCounter *Counter) {
    EFI_EVENT Event = nullptr;
    EXPECT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, Counter, &Event), EFI_SUCCESS);
    Events.push_back(Event);
    void *Registration = nullptr;
    EXPECT_EQ(Bs()->RegisterProtocolNotify(&Protocol, Event, &Registration), EFI_SUCCESS);
    return Registration;
  }

  // The next handle a registration hands out, or NULL.
  EFI_HANDLE NextNotified(void *Registration) {
    EFI_HANDLE Handle = nullptr;
    UINTN Size = sizeof(Handle);
    EFI_STATUS Status = Bs()->LocateHandle(ByRegisterNotify, nullptr, Registration, &Size, &Handle);
    if (Status == EFI_NOT_FOUND) {
      return nullptr;
    }
    EXPECT_EQ(Status, EFI_SUCCESS);
    EXPECT_EQ(Size, sizeof(Handle));
    return Handle;
  }

  std::vector<EFI_EVENT> Events;
};

TEST_F(ProtocolDatabaseTest, InstallMakesHandlesInOrderAndRefusesWhatIsNotAllowed) {
  size_t Before = Fw().protocols().Handles().size();
  EFI_HANDLE First = Install(kProtoA, &gIfaceA1);
  EFI_HANDLE Second = Install(kProtoA, nullptr);  // a named event: no interface
  ASSERT_EQ(Install(kProtoB, &gIfaceB, First), First);
  auto Handles = Fw().protocols().Handles();
  ASSERT_EQ(Handles.size(), Before + 2);
  EXPECT_EQ(Handles[Before], First);
  EXPECT_EQ(Handles[Before + 1], Second);
  EXPECT_EQ(Fw().protocols().Find(First, kProtoB), &gIfaceB);

  EFI_HANDLE Handle = First;
  EXPECT_EQ(Bs()->InstallProtocolInterface(&Handle, &kProtoA, EFI_NATIVE_INTERFACE, &gIfaceA2),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->InstallProtocolInterface(nullptr, &kProtoA, EFI_NATIVE_INTERFACE, &gIfaceA2),
            EFI_INVALID_PARAMETER);
  Handle = nullptr;
  EXPECT_EQ(Bs()->InstallProtocolInterface(&Handle, nullptr, EFI_NATIVE_INTERFACE, &gIfaceA2),
            EFI_INVALID_PARAMETER);
  int NotAHandle = 0;
  Handle = &NotAHandle;
  EXPECT_EQ(Bs()->InstallProtocolInterface(&Handle, &kProtoC, EFI_NATIVE_INTERFACE, &gIfaceC),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Fw().protocols().Handles().size(), Before + 2);
  EXPECT_EQ(Fw().protocols().Find(First, kProtoA), &gIfaceA1);

  void *Found = nullptr;
  EXPECT_EQ(Bs()->HandleProtocol(Second, &kProtoA, &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, nullptr);
  EXPECT_EQ(Bs()->HandleProtocol(Second, &kProtoB, &Found), EFI_UNSUPPORTED);
}

TEST_F(ProtocolDatabaseTest, ARegistrationHandsOutEachNewOrReinstalledHandleOnce) {
  EFI_HANDLE Old = Install(kProtoA, &gIfaceA1);
  NotifyCounter Counter;
  void *Registration = Register(kProtoA, &Counter);
  EXPECT_EQ(NextNotified(Registration), nullptr) << "handles from before the registration are not new";
  EXPECT_EQ(Counter.Calls, 0);

  EFI_HANDLE H1 = Install(kProtoA, &gIfaceA2);
  Install(kProtoB, &gIfaceB);  // another protocol: no notification
  EFI_HANDLE H2 = Install(kProtoA, &gIfaceC);
  EXPECT_EQ(Counter.Calls, 2);
  EXPECT_EQ(NextNotified(Registration), H1);
  EXPECT_EQ(NextNotified(Registration), H2);
  EXPECT_EQ(NextNotified(Registration), nullptr);

  ASSERT_EQ(Bs()->ReinstallProtocolInterface(Old, &kProtoA, &gIfaceA1, &gIfaceA1), EFI_SUCCESS);
  EXPECT_EQ(Counter.Calls, 3);
  void *Interface = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&kProtoA, Registration, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Interface, &gIfaceA1);
  EXPECT_EQ(Bs()->LocateProtocol(&kProtoA, Registration, &Interface), EFI_NOT_FOUND);
  EXPECT_EQ(Interface, nullptr);

  // A handle that lost the protocol before it was handed out is skipped.
  EFI_HANDLE Gone = Install(kProtoA, &gIfaceB);
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Gone, &kProtoA, &gIfaceB), EFI_SUCCESS);
  EXPECT_EQ(NextNotified(Registration), nullptr);

  EXPECT_EQ(Bs()->ReinstallProtocolInterface(Old, &kProtoA, &gIfaceB, &gIfaceA2), EFI_NOT_FOUND);
}

TEST_F(ProtocolDatabaseTest, ClosingTheEventEndsItsRegistrations) {
  NotifyCounter Counter;
  size_t Before = Fw().protocols().RegistrationCount();
  void *Registration = Register(kProtoA, &Counter);
  ASSERT_EQ(Fw().protocols().RegistrationCount(), Before + 1);
  ASSERT_EQ(Bs()->CloseEvent(Events.back()), EFI_SUCCESS);
  Events.pop_back();
  EXPECT_EQ(Fw().protocols().RegistrationCount(), Before);
  Install(kProtoA, &gIfaceA1);
  EXPECT_EQ(NextNotified(Registration), nullptr);
  EXPECT_EQ(Counter.Calls, 0);
}

TEST_F(ProtocolDatabaseTest, LocateHandleAnswersTheSizeItNeedsWhenTheBufferIsTooSmall) {
  EFI_HANDLE H1 = Install(kProtoC, &gIfaceC);
  EFI_HANDLE H2 = Install(kProtoC, &gIfaceC);
  UINTN Size = 0;
  EXPECT_EQ(Bs()->LocateHandle(ByProtocol, &kProtoC, nullptr, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 2 * sizeof(EFI_HANDLE));
  EFI_HANDLE Buffer[3] = {};
  Size = sizeof(EFI_HANDLE);
  EXPECT_EQ(Bs()->LocateHandle(ByProtocol, &kProtoC, nullptr, &Size, Buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 2 * sizeof(EFI_HANDLE));
  EXPECT_EQ(Buffer[0], nullptr) << "nothing written into a buffer that is too small";
  Size = sizeof(Buffer);
  ASSERT_EQ(Bs()->LocateHandle(ByProtocol, &kProtoC, nullptr, &Size, Buffer), EFI_SUCCESS);
  EXPECT_EQ(Size, 2 * sizeof(EFI_HANDLE));
  EXPECT_EQ(Buffer[0], H1);
  EXPECT_EQ(Buffer[1], H2);

  Size = 0;
  EXPECT_EQ(Bs()->LocateHandle(AllHandles, nullptr, nullptr, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, Fw().protocols().Handles().size() * sizeof(EFI_HANDLE));

  struct Case {
    const char *Name;
    EFI_LOCATE_SEARCH_TYPE Type;
    const EFI_GUID *Protocol;
    bool NullSize;
    UINTN Size;
    bool NullBuffer;
    EFI_STATUS Expected;
  } Cases[] = {
      {"no such protocol", ByProtocol, &kProtoB, false, sizeof(Buffer), false, EFI_NOT_FOUND},
      {"no protocol given", ByProtocol, nullptr, false, sizeof(Buffer), false, EFI_INVALID_PARAMETER},
      {"no key given", ByRegisterNotify, nullptr, false, sizeof(Buffer), false, EFI_INVALID_PARAMETER},
      {"no size", ByProtocol, &kProtoC, true, 0, false, EFI_INVALID_PARAMETER},
      {"a size but no buffer", ByProtocol, &kProtoC, false, sizeof(Buffer), true, EFI_INVALID_PARAMETER},
  };
  for (const Case &C : Cases) {
    UINTN CaseSize = C.Size;
    EXPECT_EQ(Bs()->LocateHandle(C.Type, C.Protocol, nullptr, C.NullSize ? nullptr : &CaseSize,
                                 C.NullBuffer ? nullptr : Buffer),
              C.Expected)
        << C.Name;
  }

  // A register-notify search with too small a buffer hands nothing out.
  NotifyCounter Counter;
  void *Registration = Register(kProtoC, &Counter);
  EFI_HANDLE H3 = Install(kProtoC, &gIfaceC);
  Size = 0;
  EXPECT_EQ(Bs()->LocateHandle(ByRegisterNotify, nullptr, Registration, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, sizeof(EFI_HANDLE));
  EXPECT_EQ(NextNotified(Registration), H3);
}

TEST_F(ProtocolDatabaseTest, LocateHandleBufferGivesAPoolListOrNothing) {
  EFI_HANDLE H1 = Install(kProtoB, &gIfaceB);
  UINTN Count = 0;
  EFI_HANDLE *List = nullptr;
  ASSERT_EQ(Bs()->LocateHandleBuffer(ByProtocol, &kProtoB, nullptr, &Count, &List), EFI_SUCCESS);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(List[0], H1);
  EXPECT_TRUE(Fw().pool().IsLive(List));
  EXPECT_EQ(Bs()->FreePool(List), EFI_SUCCESS);

  EXPECT_EQ(Bs()->LocateHandleBuffer(ByProtocol, &kProtoC, nullptr, &Count, &List), EFI_NOT_FOUND);
  EXPECT_EQ(Count, 0u);
  EXPECT_EQ(List, nullptr);

  NotifyCounter Counter;
  void *Registration = Register(kProtoB, &Counter);
  EFI_HANDLE H2 = Install(kProtoB, &gIfaceB);
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  EXPECT_EQ(Bs()->LocateHandleBuffer(ByRegisterNotify, nullptr, Registration, &Count, &List), EFI_OUT_OF_RESOURCES);
  Fw().pool().FailWhen(nullptr);
  ASSERT_EQ(Bs()->LocateHandleBuffer(ByRegisterNotify, nullptr, Registration, &Count, &List), EFI_SUCCESS)
      << "a failed allocation hands nothing out";
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(List[0], H2);
  EXPECT_EQ(Bs()->FreePool(List), EFI_SUCCESS);
}

TEST_F(ProtocolDatabaseTest, LocateProtocolGivesTheFirstInstalledInterface) {
  void *Interface = &gIfaceC;
  EXPECT_EQ(Bs()->LocateProtocol(&kProtoA, nullptr, &Interface), EFI_NOT_FOUND);
  EXPECT_EQ(Interface, nullptr);
  EFI_HANDLE First = Install(kProtoA, &gIfaceA1);
  Install(kProtoA, &gIfaceA2);
  ASSERT_EQ(Bs()->LocateProtocol(&kProtoA, nullptr, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Interface, &gIfaceA1);
  // A reinstall counts as a new installation.
  ASSERT_EQ(Bs()->ReinstallProtocolInterface(First, &kProtoA, &gIfaceA1, &gIfaceC), EFI_SUCCESS);
  ASSERT_EQ(Bs()->LocateProtocol(&kProtoA, nullptr, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Interface, &gIfaceA2);
  EXPECT_EQ(Bs()->LocateProtocol(nullptr, nullptr, &Interface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->LocateProtocol(&kProtoA, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(ProtocolDatabaseTest, InstallMultipleIsAllOrNothing) {
  NotifyCounter Counter;
  void *Registration = Register(kProtoB, &Counter);
  size_t Before = Fw().protocols().Handles().size();

  // The third pair repeats the first: the whole call fails, the two
  // installed before are removed and no handle is made.
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &kProtoA, &gIfaceA1, &kProtoB, &gIfaceB, &kProtoA,
                                                    &gIfaceA2, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Handle, nullptr);
  EXPECT_EQ(Fw().protocols().Handles().size(), Before);
  EXPECT_EQ(Fw().protocols().CountOf(kProtoA), 0u);
  EXPECT_EQ(NextNotified(Registration), nullptr) << "a rolled-back install is not handed out";

  // On an existing handle, what it had stays.
  EFI_HANDLE Existing = Install(kProtoC, &gIfaceC);
  Handle = Existing;
  EXPECT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &kProtoA, &gIfaceA1, &kProtoC, &gIfaceC, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Fw().protocols().Find(Existing, kProtoA), nullptr);
  EXPECT_EQ(Fw().protocols().Find(Existing, kProtoC), &gIfaceC);

  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &kProtoA, &gIfaceA1, &kProtoB, &gIfaceB, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(Handle, Existing);
  EXPECT_EQ(NextNotified(Registration), Existing);

  // Uninstalling several is checked as a whole first: a pair with the
  // wrong interface leaves every protocol in place.
  EXPECT_EQ(Bs()->UninstallMultipleProtocolInterfaces(Existing, &kProtoA, &gIfaceA1, &kProtoB, &gIfaceA2, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Fw().protocols().Find(Existing, kProtoA), &gIfaceA1);
  EXPECT_EQ(Bs()->UninstallMultipleProtocolInterfaces(Existing, &kProtoA, &gIfaceA1, &kProtoA, &gIfaceA1, nullptr),
            EFI_INVALID_PARAMETER);
  ASSERT_EQ(Bs()->UninstallMultipleProtocolInterfaces(Existing, &kProtoA, &gIfaceA1, &kProtoB, &gIfaceB, &kProtoC,
                                                      &gIfaceC, nullptr),
            EFI_SUCCESS);
  EXPECT_FALSE(Fw().protocols().IsHandle(Existing)) << "the handle goes with its last protocol";
}

TEST_F(ProtocolDatabaseTest, InstallMultipleRefusesADevicePathAnotherHandleHas) {
  std::vector<uint8_t> Path = PathBuilder().Pci(1).Pci(2).End();
  std::vector<uint8_t> Copy = Path;
  std::vector<uint8_t> Longer = PathBuilder().Pci(1).Pci(2).Pci(3).End();
  EFI_HANDLE First = nullptr;
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&First, &gEfiDevicePathProtocolGuid, Path.data(), nullptr),
            EFI_SUCCESS);
  EFI_HANDLE Second = nullptr;
  EXPECT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Second, &kProtoA, &gIfaceA1, &gEfiDevicePathProtocolGuid,
                                                    Copy.data(), nullptr),
            EFI_ALREADY_STARTED);
  EXPECT_EQ(Second, nullptr);
  EXPECT_EQ(Fw().protocols().CountOf(kProtoA), 0u);
  // A longer path that only starts with it is another device.
  EXPECT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Second, &gEfiDevicePathProtocolGuid, Longer.data(), nullptr),
            EFI_SUCCESS);
}

TEST_F(ProtocolDatabaseTest, UninstallRespectsDriverOpensAndDropsOthers) {
  EFI_HANDLE Agent = Install(kProtoC, &gIfaceC);
  EFI_HANDLE Controller = Install(kProtoA, &gIfaceA1);
  Install(kProtoB, &gIfaceB, Controller);
  void *Interface = nullptr;
  ASSERT_EQ(Bs()->OpenProtocol(Controller, &kProtoA, &Interface, Agent, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->OpenProtocol(Controller, &kProtoB, &Interface, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL),
            EFI_SUCCESS);

  EXPECT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoA, &gIfaceA2), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoC, &gIfaceC), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoA, &gIfaceA1), EFI_ACCESS_DENIED);
  EXPECT_EQ(Bs()->ReinstallProtocolInterface(Controller, &kProtoA, &gIfaceA1, &gIfaceA2), EFI_ACCESS_DENIED);
  ASSERT_EQ(Bs()->CloseProtocol(Controller, &kProtoA, Agent, Controller), EFI_SUCCESS);
  EXPECT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoA, &gIfaceA1), EFI_SUCCESS);

  // A GET_PROTOCOL open does not hold the interface; its record goes too.
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoB, &gIfaceB), EFI_SUCCESS);
  EXPECT_FALSE(Fw().protocols().IsHandle(Controller));
  EXPECT_EQ(Bs()->UninstallProtocolInterface(Controller, &kProtoB, &gIfaceB), EFI_INVALID_PARAMETER);
}

// A second open of the same interface, after a first one, for the same agent
// or another: what the second open answers.
TEST_F(ProtocolDatabaseTest, OpenProtocolAttributeRules) {
  constexpr UINT32 kGet = EFI_OPEN_PROTOCOL_GET_PROTOCOL;
  constexpr UINT32 kByHandle = EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL;
  constexpr UINT32 kTest = EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  constexpr UINT32 kDriver = EFI_OPEN_PROTOCOL_BY_DRIVER;
  constexpr UINT32 kExclusive = EFI_OPEN_PROTOCOL_EXCLUSIVE;
  constexpr UINT32 kDriverExclusive = kDriver | kExclusive;
  struct Case {
    UINT32 First;
    bool SameAgent;
    UINT32 Second;
    EFI_STATUS Expected;
  } Cases[] = {
      {kGet, false, kGet, EFI_SUCCESS},
      {kGet, false, kDriver, EFI_SUCCESS},
      {kByHandle, true, kExclusive, EFI_SUCCESS},
      {kTest, false, kDriverExclusive, EFI_SUCCESS},
      {kDriver, true, kDriver, EFI_ALREADY_STARTED},
      {kDriver, false, kDriver, EFI_ACCESS_DENIED},
      {kDriver, false, kGet, EFI_SUCCESS},
      {kDriver, false, kExclusive, EFI_ACCESS_DENIED},
      {kDriver, false, kDriverExclusive, EFI_ACCESS_DENIED},
      {kDriverExclusive, true, kDriverExclusive, EFI_ALREADY_STARTED},
      {kDriverExclusive, true, kDriver, EFI_ALREADY_STARTED},
      {kDriverExclusive, false, kDriver, EFI_ACCESS_DENIED},
      {kDriverExclusive, false, kByHandle, EFI_SUCCESS},
      {kExclusive, true, kExclusive, EFI_ACCESS_DENIED},
      {kExclusive, false, kDriver, EFI_ACCESS_DENIED},
      {kExclusive, false, kTest, EFI_SUCCESS},
  };
  EFI_HANDLE AgentA = Install(kProtoB, &gIfaceB);
  EFI_HANDLE AgentB = Install(kProtoB, &gIfaceB);
  EFI_HANDLE Controller = Install(kProtoC, &gIfaceC);
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "first 0x" << std::hex << C.First << (C.SameAgent ? " same" : " other")
                                    << " agent, then 0x" << C.Second);
    EFI_HANDLE Device = Install(kProtoA, &gIfaceA1);
    void *Interface = nullptr;
    ASSERT_EQ(Bs()->OpenProtocol(Device, &kProtoA, &Interface, AgentA, Controller, C.First), EFI_SUCCESS);
    Interface = nullptr;
    EFI_HANDLE Second = C.SameAgent ? AgentA : AgentB;
    EXPECT_EQ(Bs()->OpenProtocol(Device, &kProtoA, &Interface, Second, Controller, C.Second), C.Expected);
    if (C.Expected == EFI_SUCCESS || C.Expected == EFI_ALREADY_STARTED) {
      EXPECT_EQ(Interface, C.Second == kTest ? nullptr : &gIfaceA1);
    }
    Bs()->CloseProtocol(Device, &kProtoA, AgentA, Controller);
    Bs()->CloseProtocol(Device, &kProtoA, AgentB, Controller);
    ASSERT_EQ(Bs()->UninstallProtocolInterface(Device, &kProtoA, &gIfaceA1), EFI_SUCCESS);
  }
}

TEST_F(ProtocolDatabaseTest, OpenProtocolChecksItsArgumentsAndKeepsOpenRecords) {
  EFI_HANDLE Agent = Install(kProtoB, &gIfaceB);
  EFI_HANDLE Device = Install(kProtoA, &gIfaceA1);
  void *Interface = &gIfaceC;
  int NotAHandle = 0;
  struct Case {
    const char *Name;
    EFI_HANDLE Handle;
    const EFI_GUID *Protocol;
    bool NullInterface;
    EFI_HANDLE Agent;
    EFI_HANDLE Controller;
    UINT32 Attributes;
    EFI_STATUS Expected;
  } Cases[] = {
      {"protocol missing", Device, &kProtoC, false, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL, EFI_UNSUPPORTED},
      {"not a handle", &NotAHandle, &kProtoA, false, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL,
       EFI_INVALID_PARAMETER},
      {"no protocol", Device, nullptr, false, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL, EFI_INVALID_PARAMETER},
      {"no interface pointer", Device, &kProtoA, true, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL,
       EFI_INVALID_PARAMETER},
      {"test needs no interface pointer", Device, &kProtoA, true, nullptr, nullptr, EFI_OPEN_PROTOCOL_TEST_PROTOCOL,
       EFI_SUCCESS},
      {"driver without agent", Device, &kProtoA, false, nullptr, Device, EFI_OPEN_PROTOCOL_BY_DRIVER,
       EFI_INVALID_PARAMETER},
      {"driver without controller", Device, &kProtoA, false, Agent, nullptr, EFI_OPEN_PROTOCOL_BY_DRIVER,
       EFI_INVALID_PARAMETER},
      {"exclusive without agent", Device, &kProtoA, false, nullptr, nullptr, EFI_OPEN_PROTOCOL_EXCLUSIVE,
       EFI_INVALID_PARAMETER},
      {"child controller of itself", Device, &kProtoA, false, Agent, Device, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER,
       EFI_INVALID_PARAMETER},
      {"unknown attributes", Device, &kProtoA, false, Agent, nullptr, 0x40, EFI_INVALID_PARAMETER},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Bs()->OpenProtocol(C.Handle, C.Protocol, C.NullInterface ? nullptr : &Interface, C.Agent,
                                 C.Controller, C.Attributes),
              C.Expected)
        << C.Name;
  }
  EXPECT_EQ(Fw().protocols().OpenRecords(Device, kProtoA).size(), 0u) << "a test open records nothing";

  // Repeated identical opens share one record with a count.
  for (int I = 0; I < 3; I++) {
    ASSERT_EQ(Bs()->OpenProtocol(Device, &kProtoA, &Interface, Agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL),
              EFI_SUCCESS);
  }
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *Entries = nullptr;
  UINTN Count = 0;
  ASSERT_EQ(Bs()->OpenProtocolInformation(Device, &kProtoA, &Entries, &Count), EFI_SUCCESS);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(Entries[0].AgentHandle, Agent);
  EXPECT_EQ(Entries[0].ControllerHandle, nullptr);
  EXPECT_EQ(Entries[0].Attributes, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  EXPECT_EQ(Entries[0].OpenCount, 3u);
  EXPECT_EQ(Bs()->FreePool(Entries), EFI_SUCCESS);
  EXPECT_EQ(Bs()->OpenProtocolInformation(Device, &kProtoC, &Entries, &Count), EFI_NOT_FOUND);

  ASSERT_EQ(Bs()->CloseProtocol(Device, &kProtoA, Agent, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Bs()->CloseProtocol(Device, &kProtoA, Agent, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->CloseProtocol(Device, &kProtoC, Agent, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->CloseProtocol(Device, &kProtoA, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(ProtocolDatabaseTest, ProtocolsPerHandleListsStableGuidsInInstallOrder) {
  EFI_HANDLE Handle = Install(kProtoB, &gIfaceB);
  Install(kProtoA, &gIfaceA1, Handle);
  EFI_GUID **Guids = nullptr;
  UINTN Count = 0;
  ASSERT_EQ(Bs()->ProtocolsPerHandle(Handle, &Guids, &Count), EFI_SUCCESS);
  ASSERT_EQ(Count, 2u);
  EXPECT_TRUE(CompareGuid(Guids[0], &kProtoB));
  EXPECT_TRUE(CompareGuid(Guids[1], &kProtoA));
  EFI_GUID *Stored = Guids[0];
  EXPECT_EQ(Bs()->FreePool(Guids), EFI_SUCCESS);

  // The GUIDs live in the platform, not in the caller's arguments, and stay
  // after the protocol is gone.
  ASSERT_EQ(Bs()->UninstallProtocolInterface(Handle, &kProtoB, &gIfaceB), EFI_SUCCESS);
  EXPECT_TRUE(CompareGuid(Stored, &kProtoB));
  EXPECT_EQ(Bs()->ProtocolsPerHandle(nullptr, &Guids, &Count), EFI_INVALID_PARAMETER);
}

TEST_F(ProtocolDatabaseTest, LocateDevicePathFindsTheLongestPrefixAndAdvancesPastIt) {
  std::vector<uint8_t> Root = PathBuilder().Pci(0x1F).End();
  std::vector<uint8_t> Bridge = PathBuilder().Pci(0x1F).Pci(1).End();
  std::vector<uint8_t> Disk = PathBuilder().Pci(0x1F).Pci(1).Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {0, 0, 0, 0, 0, 0}).End();
  std::vector<uint8_t> Other = PathBuilder().Pci(0x10).End();
  EFI_HANDLE RootHandle = nullptr;
  EFI_HANDLE BridgeHandle = nullptr;
  EFI_HANDLE DiskHandle = nullptr;
  EFI_HANDLE OtherHandle = nullptr;
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&RootHandle, &gEfiDevicePathProtocolGuid, Root.data(), &kProtoA,
                                                    &gIfaceA1, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&BridgeHandle, &gEfiDevicePathProtocolGuid, Bridge.data(),
                                                    &kProtoA, &gIfaceA2, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&DiskHandle, &gEfiDevicePathProtocolGuid, Disk.data(), &kProtoB,
                                                    &gIfaceB, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&OtherHandle, &gEfiDevicePathProtocolGuid, Other.data(), &kProtoA,
                                                    &gIfaceA1, nullptr),
            EFI_SUCCESS);

  // The disk's file: the disk node matches for its protocol; for protocol A
  // the bridge is the longest match.
  std::vector<uint8_t> File = PathBuilder()
                                  .Pci(0x1F)
                                  .Pci(1)
                                  .Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {0, 0, 0, 0, 0, 0})
                                  .Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, {'a', 0, 0, 0})
                                  .End();
  struct Case {
    const char *Name;
    const EFI_GUID *Protocol;
    EFI_HANDLE Expected;
    size_t Consumed;
  } Cases[] = {
      {"own protocol of the disk", &kProtoB, DiskHandle, 6 + 6 + 10},
      {"protocol of the bridge", &kProtoA, BridgeHandle, 6 + 6},
      {"any device path", &gEfiDevicePathProtocolGuid, DiskHandle, 6 + 6 + 10},
  };
  for (const Case &C : Cases) {
    EFI_DEVICE_PATH_PROTOCOL *Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(File.data());
    EFI_HANDLE Device = nullptr;
    ASSERT_EQ(Bs()->LocateDevicePath(C.Protocol, &Path, &Device), EFI_SUCCESS) << C.Name;
    EXPECT_EQ(Device, C.Expected) << C.Name;
    EXPECT_EQ(reinterpret_cast<uint8_t *>(Path) - File.data(), (ptrdiff_t)C.Consumed) << C.Name;
  }

  // Nothing matches: NOT_FOUND, the path is left alone.  A node whose
  // length is shorter than its header matches nothing and is not followed.
  std::vector<uint8_t> Elsewhere = PathBuilder().Pci(0x02).Pci(1).End();
  std::vector<uint8_t> Broken = PathBuilder().Pci(0x1F).End();
  Broken[2] = 0;  // first node length 0
  for (std::vector<uint8_t> *Bytes : {&Elsewhere, &Broken}) {
    EFI_DEVICE_PATH_PROTOCOL *Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Bytes->data());
    EFI_HANDLE Device = nullptr;
    EXPECT_EQ(Bs()->LocateDevicePath(&kProtoA, &Path, &Device), EFI_NOT_FOUND);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(Path), Bytes->data());
  }
  EFI_DEVICE_PATH_PROTOCOL *Null = nullptr;
  EFI_HANDLE Device = nullptr;
  EXPECT_EQ(Bs()->LocateDevicePath(&kProtoA, &Null, &Device), EFI_INVALID_PARAMETER);
}

EFI_STATUS RecordConnect(void *Context, EFI_HANDLE Controller, BOOLEAN Recursive) {
  static_cast<std::vector<EFI_HANDLE> *>(Context)->push_back(Controller);
  return Recursive ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

TEST_F(ProtocolDatabaseTest, ConnectControllerNeedsTheBoardsHook) {
  EFI_HANDLE Controller = Install(kProtoA, &gIfaceA1);
  EXPECT_EQ(Bs()->ConnectController(Controller, nullptr, nullptr, TRUE), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->DisconnectController(Controller, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Bs()->ConnectController(nullptr, nullptr, nullptr, TRUE), EFI_INVALID_PARAMETER);

  std::vector<EFI_HANDLE> Seen;
  Fw().protocols().SetConnectHook(RecordConnect, &Seen);
  EXPECT_EQ(Bs()->ConnectController(Controller, nullptr, nullptr, TRUE), EFI_SUCCESS);
  EXPECT_EQ(Bs()->ConnectController(Controller, nullptr, nullptr, FALSE), EFI_DEVICE_ERROR);
  EXPECT_EQ(Seen, (std::vector<EFI_HANDLE>{Controller, Controller}));
  EXPECT_EQ(Fw().protocols().ConnectCalls().size(), 3u);
  EXPECT_EQ(Fw().protocols().DisconnectCalls().size(), 1u);
  Fw().protocols().SetConnectHook(nullptr, nullptr);
}

}  // namespace
