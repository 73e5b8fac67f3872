// The HII database through its protocol.
#include <cstring>

#include "host/hii/HiiDatabase.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Lists are told apart by these GUIDs, since NewPackageList refuses a second list with a GUID
// already stored. Any test that needs two lists at once therefore takes both.
constexpr EFI_GUID kListA = {0xA11C0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xA}};
constexpr EFI_GUID kListB = {0xA11C0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xB}};
// These name kinds of GUID package, not lists. They go at the front of a package body, where
// filters on EFI_HII_PACKAGE_TYPE_GUID look for a match.
constexpr EFI_GUID kKindOne = {0x6D1D0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr EFI_GUID kKindTwo = {0x6D1D0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

struct Package {
  UINT8 Type;
  std::vector<uint8_t> Body;  // after the 4-byte package header
};

// The 16 GUID bytes come first and Extra lands at index 16, which is where RecordNotify looks for
// the marker of a GUID package.
std::vector<uint8_t> GuidBody(const EFI_GUID &Guid, uint8_t Extra) {
  std::vector<uint8_t> Body((const uint8_t *)&Guid, (const uint8_t *)&Guid + sizeof(Guid));
  Body.push_back(Extra);
  return Body;
}

// The package header is a little-endian 24-bit length followed by the type byte, and the length
// counts the header itself. A three-byte body gives Length = 7, so the header bytes are 7, 0, 0
// and the type.
void AppendPackage(std::vector<uint8_t> &List, UINT8 Type, const std::vector<uint8_t> &Body) {
  uint32_t Length = 4 + (uint32_t)Body.size();
  List.push_back((uint8_t)Length);
  List.push_back((uint8_t)(Length >> 8));
  List.push_back((uint8_t)(Length >> 16));
  List.push_back(Type);
  List.insert(List.end(), Body.begin(), Body.end());
}

// A package list of Packages closed by an END package.
std::vector<uint8_t> MakeList(const EFI_GUID &Guid, const std::vector<Package> &Packages) {
  // Offsets used by the tests follow from this layout: GUID at 0, list length at 16, first package
  // header at 20, first package body at 24.
  std::vector<uint8_t> List((const uint8_t *)&Guid, (const uint8_t *)&Guid + sizeof(Guid));
  // Growing from 16 to 20 bytes zero-fills the length field. Its value is known only once every
  // package has been appended, so it is written last.
  List.resize(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (const Package &P : Packages) {
    AppendPackage(List, P.Type, P.Body);
  }
  AppendPackage(List, EFI_HII_PACKAGE_END, {});
  uint32_t Length = (uint32_t)List.size();
  std::memcpy(List.data() + 16, &Length, 4);
  return List;
}

// The pointer aims into the vector's own storage, so List must outlive the call it is passed to
// and must not be resized meanwhile.
const EFI_HII_PACKAGE_LIST_HEADER *Header(const std::vector<uint8_t> &List) {
  return (const EFI_HII_PACKAGE_LIST_HEADER *)List.data();
}

// One record per callback. The marker byte is copied out during the callback, so checks made later
// don't depend on the package memory still being there.
struct NotifyCall {
  UINT8 Type;
  bool HasGuid;
  EFI_HII_HANDLE Handle;
  EFI_HII_DATABASE_NOTIFY_TYPE NotifyType;
  uint8_t FirstByte;  // of the package body
};
// Global because the notify function is a plain function pointer with no context argument. SetUp
// clears it, and tests clear it again between steps so that indexes start from 0.
std::vector<NotifyCall> gCalls;

// The marker sits after the GUID in a GUID package and at the start of the body in the others, so
// the test bodies must hold at least 17 bytes or 1 byte respectively. Whether a GUID was passed
// decides which offset is read.
EFI_STATUS EFIAPI RecordNotify(UINT8 Type, const EFI_GUID *Guid, const EFI_HII_PACKAGE_HEADER *Package,
                               EFI_HII_HANDLE Handle, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType) {
  const uint8_t *Body = (const uint8_t *)Package + 4;
  gCalls.push_back({Type, Guid != nullptr, Handle, NotifyType, Guid != nullptr ? Body[16] : Body[0]});
  return EFI_SUCCESS;
}

class HiiDatabaseTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    gCalls.clear();
    // The protocol is found by its GUID, as a driver would find it, so a failed lookup ends the
    // test here before Db_ is used.
    ASSERT_EQ(Bs()->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, (void **)&Db_), EFI_SUCCESS);
  }

  // Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
  // returns a value. After a failure the caller gets whatever handle was stored, nullptr if none
  // was.
  EFI_HII_HANDLE Add(const std::vector<uint8_t> &List, EFI_HANDLE Driver = nullptr) {
    EFI_HII_HANDLE Handle = nullptr;
    EXPECT_EQ(Db_->NewPackageList(Db_, Header(List), Driver, &Handle), EFI_SUCCESS);
    return Handle;
  }

  // All registrations share RecordNotify, so calls from different registrations end up in one
  // sequence in gCalls and their relative order can be checked.
  EFI_HANDLE Register(UINT8 Type, const EFI_GUID *Guid, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType) {
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ(Db_->RegisterPackageNotify(Db_, Type, Guid, RecordNotify, NotifyType, &Handle), EFI_SUCCESS);
    return Handle;
  }

  // Asks for the size first, then fetches. Any first answer other than EFI_BUFFER_TOO_SMALL, such
  // as EFI_NOT_FOUND, is handed back in Status with an empty vector; otherwise Status comes from
  // the second call.
  std::vector<EFI_HII_HANDLE> List(UINT8 Type, const EFI_GUID *Guid, EFI_STATUS *Status) {
    UINTN Length = 0;
    *Status = Db_->ListPackageLists(Db_, Type, Guid, &Length, nullptr);
    if (*Status != EFI_BUFFER_TOO_SMALL) {
      return {};
    }
    // Length is in bytes, not handles: with 8-byte handles, two matches report 16 and give a
    // vector of 2.
    std::vector<EFI_HII_HANDLE> Handles(Length / sizeof(EFI_HII_HANDLE));
    *Status = Db_->ListPackageLists(Db_, Type, Guid, &Length, Handles.data());
    return Handles;
  }

  // A null Handle exports every list. Each use makes two protocol calls, a size query and the
  // copy, which matters when export notifications are counted.
  std::vector<uint8_t> Export(EFI_HII_HANDLE Handle) {
    UINTN Size = 0;
    EXPECT_EQ(Db_->ExportPackageLists(Db_, Handle, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<uint8_t> Out(Size);
    EXPECT_EQ(Db_->ExportPackageLists(Db_, Handle, &Size, (EFI_HII_PACKAGE_LIST_HEADER *)Out.data()), EFI_SUCCESS);
    // The successful call must leave Size at the length the query announced.
    EXPECT_EQ(Size, Out.size());
    return Out;
  }

  EFI_HII_DATABASE_PROTOCOL *Db_ = nullptr;
};

// HandleProtocol looks only at the one handle it is given, so the loop proves that all five
// interfaces share it. LocateProtocol would also succeed if they were spread over several handles.
TEST_F(HiiDatabaseTest, InstallPublishesTheProtocolsOnOneHandle) {
  const EFI_GUID *Guids[] = {&gEfiHiiDatabaseProtocolGuid, &gEfiHiiStringProtocolGuid, &gEfiHiiFontProtocolGuid,
                             &gEfiHiiImageProtocolGuid, &gEfiHiiConfigRoutingProtocolGuid};
  for (const EFI_GUID *Guid : Guids) {
    void *Interface = nullptr;
    EXPECT_EQ(Bs()->HandleProtocol(Fw().hii().Handle(), Guid, &Interface), EFI_SUCCESS) << host::GuidToString(*Guid);
  }
  EFI_HII_STRING_PROTOCOL *Strings = Fw().hii().String();
  UINTN Size = 0;
  EXPECT_EQ(Strings->GetString(Strings, "en-US", nullptr, 1, nullptr, &Size, nullptr), EFI_NOT_FOUND)
      << "the string protocol works over the database, which holds no NULL list";
}

// Replaces the default options so that only the database and string bits are set in Options.Hii.
class HiiDatabaseOnlyTest : public PlatformTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.Hii = host::HiiDatabase::kDatabase | host::HiiDatabase::kString;
    return Options;
  }
};

TEST_F(HiiDatabaseOnlyTest, InstallPublishesOnlyTheSelectedProtocols) {
  void *Interface = nullptr;
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiHiiStringProtocolGuid, nullptr, &Interface), EFI_SUCCESS);
  // Interface still holds the string protocol from the line before, so the status is what tells
  // that the font protocol is absent.
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiHiiFontProtocolGuid, nullptr, &Interface), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->LocateProtocol(&gEfiHiiConfigRoutingProtocolGuid, nullptr, &Interface), EFI_NOT_FOUND);
}

// Each malformed list differs from an accepted one in one respect. Good is 31 bytes long: a
// 20-byte header, a 7-byte forms package and a 4-byte END package.
TEST_F(HiiDatabaseTest, NewPackageListRefusesMalformedLists) {
  std::vector<uint8_t> Good = MakeList(kListA, {{EFI_HII_PACKAGE_FORMS, {1, 2, 3}}});
  // Both lambdas take the list by value, so Good stays intact for the cases after them and for the
  // successful call at the end.
  auto WithLength = [](std::vector<uint8_t> List, uint32_t Length) {
    std::memcpy(List.data() + 16, &Length, 4);
    return List;
  };
  // Offset 20 is the low length byte of the first package. Writing 0x40 claims 64 bytes in a
  // 31-byte list, and writing 2 claims less than the 4-byte package header.
  auto Patched = [](std::vector<uint8_t> List, size_t Offset, uint8_t Value) {
    List[Offset] = Value;
    return List;
  };
  // The list length is raised to 35 to cover the four added bytes, so the refusal is due to data
  // after the END package and not to a length that leaves them out.
  std::vector<uint8_t> Trailing = Good;
  Trailing.insert(Trailing.end(), {0, 0, 0, 0});
  struct Case {
    const char *Name;
    std::vector<uint8_t> List;
  } Cases[] = {
      {"shorter than its header", WithLength(Good, 19)},
      {"header only, no END", WithLength(Good, 20)},
      {"package reaching past the list", Patched(Good, 20, 0x40)},
      {"package shorter than its header", Patched(Good, 20, 2)},
      {"no END package", WithLength(Good, 27)},  // the list ends after the forms package
      {"bytes after the END package", WithLength(Trailing, (uint32_t)Trailing.size())},
      {"GUID package without its GUID", MakeList(kListA, {{EFI_HII_PACKAGE_TYPE_GUID, {1, 2}}})},
  };
  for (const Case &C : Cases) {
    EFI_HII_HANDLE Handle = nullptr;
    EXPECT_EQ(Db_->NewPackageList(Db_, Header(C.List), nullptr, &Handle), EFI_INVALID_PARAMETER) << C.Name;
    // A refused call must leave the output handle as it was.
    EXPECT_EQ(Handle, nullptr) << C.Name;
  }
  EFI_HII_HANDLE Handle = nullptr;
  EXPECT_EQ(Db_->NewPackageList(Db_, nullptr, nullptr, &Handle), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Db_->NewPackageList(Db_, Header(Good), nullptr, nullptr), EFI_INVALID_PARAMETER);
  // None of the refused calls may leave a partly added list behind.
  EXPECT_TRUE(Fw().hii().Handles().empty());

  // Accepting the unmodified list shows that the refusals above came from the single change made
  // in each case.
  ASSERT_EQ(Db_->NewPackageList(Db_, Header(Good), nullptr, &Handle), EFI_SUCCESS);
  EFI_HII_HANDLE Again = nullptr;
  EXPECT_EQ(Db_->NewPackageList(Db_, Header(Good), nullptr, &Again), EFI_INVALID_PARAMETER) << "same list GUID";
}

// Follows one list through its life: the database must hold its own bytes, remember the driver
// handle, and answer EFI_NOT_FOUND for the handle once the list is removed.
TEST_F(HiiDatabaseTest, KeepsACopyWithItsDriverHandleUntilRemoved) {
  std::vector<uint8_t> Source = MakeList(kListA, {{EFI_HII_PACKAGE_STRINGS, {7, 7}}});
  std::vector<uint8_t> Original = Source;
  // Any existing handle will do as the driver; the test only checks that the same value comes
  // back.
  EFI_HANDLE Driver = Fw().hii().Handle();
  EFI_HII_HANDLE Handle = Add(Source, Driver);
  // Offset 24 is the first body byte, 7 until now. If the database kept a pointer to the caller's
  // buffer, the export below would show 0xEE.
  Source[24] = 0xEE;
  EXPECT_EQ(Export(Handle), Original);
  ASSERT_NE(Fw().hii().PackageList(Handle), nullptr);
  EXPECT_EQ(*Fw().hii().PackageList(Handle), Original);

  EFI_HANDLE Found = nullptr;
  ASSERT_EQ(Db_->GetPackageListHandle(Db_, Handle, &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, Driver);

  ASSERT_EQ(Db_->RemovePackageList(Db_, Handle), EFI_SUCCESS);
  EXPECT_EQ(Db_->RemovePackageList(Db_, Handle), EFI_NOT_FOUND);
  EXPECT_EQ(Db_->GetPackageListHandle(Db_, Handle, &Found), EFI_NOT_FOUND);
  UINTN Size = 0;
  EXPECT_EQ(Db_->ExportPackageLists(Db_, Handle, &Size, nullptr), EFI_NOT_FOUND);

  // A new list never gets the handle of a removed one.
  EXPECT_NE(Add(Original), Handle);
}

// Both lists hold strings, but only A has forms and only B has a GUID package, so each filter
// gives a different result. Handles are expected in the order the lists were added.
TEST_F(HiiDatabaseTest, ListPackageListsByTypeAndGuid) {
  EFI_HII_HANDLE A = Add(MakeList(kListA, {{EFI_HII_PACKAGE_FORMS, {1}}, {EFI_HII_PACKAGE_STRINGS, {2}}}));
  EFI_HII_HANDLE B = Add(MakeList(kListB, {{EFI_HII_PACKAGE_STRINGS, {3}}, {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindOne, 4)}}));
  struct Case {
    const char *Name;
    UINT8 Type;
    const EFI_GUID *Guid;
    EFI_STATUS Status;
    std::vector<EFI_HII_HANDLE> Handles;
  } Cases[] = {
      {"all", EFI_HII_PACKAGE_TYPE_ALL, nullptr, EFI_SUCCESS, {A, B}},
      {"forms", EFI_HII_PACKAGE_FORMS, nullptr, EFI_SUCCESS, {A}},
      {"strings", EFI_HII_PACKAGE_STRINGS, nullptr, EFI_SUCCESS, {A, B}},
      {"GUID package of kind one", EFI_HII_PACKAGE_TYPE_GUID, &kKindOne, EFI_SUCCESS, {B}},
      {"GUID package of kind two", EFI_HII_PACKAGE_TYPE_GUID, &kKindTwo, EFI_NOT_FOUND, {}},
      {"images", EFI_HII_PACKAGE_IMAGES, nullptr, EFI_NOT_FOUND, {}},
  };
  for (const Case &C : Cases) {
    EFI_STATUS Status;
    std::vector<EFI_HII_HANDLE> Handles = List(C.Type, C.Guid, &Status);
    EXPECT_EQ(Status, C.Status) << C.Name;
    EXPECT_EQ(Handles, C.Handles) << C.Name;
  }

  // The size protocol: too small answers the size needed and leaves the
  // buffer alone.
  EFI_HII_HANDLE One[1] = {nullptr};
  // Room for one handle while two lists match. The call must report space for both and not store
  // the first as a partial result.
  UINTN Length = sizeof(One);
  EXPECT_EQ(Db_->ListPackageLists(Db_, EFI_HII_PACKAGE_STRINGS, nullptr, &Length, One), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Length, 2 * sizeof(EFI_HII_HANDLE));
  EXPECT_EQ(One[0], nullptr);

  // Length still holds the size of two handles, so it goes back to 0 to make the next calls plain
  // size queries. They are refused for the pairing of type and GUID: the GUID type requires one
  // and other types must not have one.
  Length = 0;
  EXPECT_EQ(Db_->ListPackageLists(Db_, EFI_HII_PACKAGE_TYPE_GUID, nullptr, &Length, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Db_->ListPackageLists(Db_, EFI_HII_PACKAGE_FORMS, &kKindOne, &Length, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Db_->ListPackageLists(Db_, EFI_HII_PACKAGE_FORMS, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

// ListA is 30 bytes and ListB 31. Exporting all gives 61 bytes: the complete lists back to back in
// the order added, each with its own header and END package.
TEST_F(HiiDatabaseTest, ExportsOneListOrAllOfThem) {
  std::vector<uint8_t> ListA = MakeList(kListA, {{EFI_HII_PACKAGE_FORMS, {1, 1}}});
  std::vector<uint8_t> ListB = MakeList(kListB, {{EFI_HII_PACKAGE_STRINGS, {2, 2, 2}}});
  EFI_HII_HANDLE A = Add(ListA);
  Add(ListB);
  EXPECT_EQ(Export(A), ListA);
  std::vector<uint8_t> Both = ListA;
  Both.insert(Both.end(), ListB.begin(), ListB.end());
  EXPECT_EQ(Export(nullptr), Both);

  // One byte too few, 29 for a 30-byte list. The 0xCC fill makes any partial write visible, and
  // Size must come back as 30.
  UINTN Size = ListA.size() - 1;
  std::vector<uint8_t> Short(Size, 0xCC);
  EXPECT_EQ(Db_->ExportPackageLists(Db_, A, &Size, (EFI_HII_PACKAGE_LIST_HEADER *)Short.data()), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, ListA.size());
  EXPECT_EQ(Short, std::vector<uint8_t>(ListA.size() - 1, 0xCC));
}

// The registrations differ in package type and in event, so each step shows both filters at work.
// The numbers in the bodies identify which package caused a call.
TEST_F(HiiDatabaseTest, NotificationsFollowNewRemoveAndExport) {
  Register(EFI_HII_PACKAGE_STRINGS, nullptr, EFI_HII_DATABASE_NOTIFY_NEW_PACK | EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  Register(EFI_HII_PACKAGE_TYPE_GUID, &kKindOne, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  EFI_HANDLE Exports = Register(EFI_HII_PACKAGE_FORMS, nullptr, EFI_HII_DATABASE_NOTIFY_EXPORT_PACK);

  EFI_HII_HANDLE A = Add(MakeList(kListA, {{EFI_HII_PACKAGE_STRINGS, {1}},
                                           {EFI_HII_PACKAGE_FORMS, {2}},
                                           {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindTwo, 3)},
                                           {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindOne, 4)},
                                           {EFI_HII_PACKAGE_STRINGS, {5}}}));
  // Five packages give three calls. The forms package is watched only for exports and the kKindTwo
  // package matches no registration. The calls come in package order (1, 4, 5), not grouped by
  // registration.
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].FirstByte, 1);
  EXPECT_EQ(gCalls[0].Handle, A);
  EXPECT_EQ(gCalls[0].NotifyType, (EFI_HII_DATABASE_NOTIFY_TYPE)EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  EXPECT_FALSE(gCalls[0].HasGuid);
  EXPECT_EQ(gCalls[1].FirstByte, 4);
  EXPECT_TRUE(gCalls[1].HasGuid);
  EXPECT_EQ(gCalls[2].FirstByte, 5);

  gCalls.clear();
  Export(A);
  // Export calls the protocol twice, but only one notification arrives, so the size query must not
  // notify.
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].Type, EFI_HII_PACKAGE_FORMS);
  EXPECT_EQ(gCalls[0].NotifyType, (EFI_HII_DATABASE_NOTIFY_TYPE)EFI_HII_DATABASE_NOTIFY_EXPORT_PACK);
  ASSERT_EQ(Db_->UnregisterPackageNotify(Db_, Exports), EFI_SUCCESS);
  // The notify handle stops being valid once used to unregister, while the other two registrations
  // stay.
  EXPECT_EQ(Db_->UnregisterPackageNotify(Db_, Exports), EFI_NOT_FOUND);
  EXPECT_EQ(Fw().hii().NotifyFunctions().size(), 2u);

  gCalls.clear();
  ASSERT_EQ(Db_->RemovePackageList(Db_, A), EFI_SUCCESS);
  // Only the two strings packages are reported. The kKindOne registration asked for new packages
  // alone, so removing that package is silent.
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].NotifyType, (EFI_HII_DATABASE_NOTIFY_TYPE)EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  EXPECT_EQ(gCalls[0].FirstByte, 1);
  EXPECT_EQ(gCalls[1].FirstByte, 5);
}

// A kind is the package type, and for GUID packages also the GUID in the body. That is why the
// strings package is replaced while the kKindOne package survives an update that brings a kKindTwo
// package.
TEST_F(HiiDatabaseTest, UpdateReplacesPackagesOfTheSameKind) {
  EFI_HII_HANDLE A = Add(MakeList(kListA, {{EFI_HII_PACKAGE_FORMS, {1}},
                                           {EFI_HII_PACKAGE_STRINGS, {2}},
                                           {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindOne, 3)}}));
  // Events are combined as bits when registering, but each call receives the single event that
  // happened. With the type set to all, a GUID package still arrives with a GUID, which lets
  // RecordNotify find the 9 at index 16.
  Register(EFI_HII_PACKAGE_TYPE_ALL, nullptr, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK | EFI_HII_DATABASE_NOTIFY_ADD_PACK);

  std::vector<uint8_t> Update = MakeList(kListB, {{EFI_HII_PACKAGE_STRINGS, {8}},
                                                  {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindTwo, 9)}});
  ASSERT_EQ(Db_->UpdatePackageList(Db_, A, Header(Update)), EFI_SUCCESS);

  // Strings replaced; the GUID package of another kind added beside the
  // first; the list keeps its own GUID.
  EXPECT_EQ(Export(A), MakeList(kListA, {{EFI_HII_PACKAGE_FORMS, {1}},
                                         {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindOne, 3)},
                                         {EFI_HII_PACKAGE_STRINGS, {8}},
                                         {EFI_HII_PACKAGE_TYPE_GUID, GuidBody(kKindTwo, 9)}}));
  // The surviving forms and kKindOne packages cause no calls. The old strings package is reported
  // as removed before the new ones are reported as added, in the order they have in the update.
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].NotifyType, (EFI_HII_DATABASE_NOTIFY_TYPE)EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  EXPECT_EQ(gCalls[0].FirstByte, 2);
  EXPECT_EQ(gCalls[1].NotifyType, (EFI_HII_DATABASE_NOTIFY_TYPE)EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  EXPECT_EQ(gCalls[1].FirstByte, 8);
  EXPECT_EQ(gCalls[2].FirstByte, 9);

  std::vector<uint8_t> Broken = Update;
  // The first package now claims 127 bytes in a 50-byte list, so the update fails validation.
  Broken[20] = 0x7F;
  EXPECT_EQ(Db_->UpdatePackageList(Db_, A, Header(Broken)), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Db_->UpdatePackageList(Db_, A, nullptr), EFI_INVALID_PARAMETER);
  // The address of a local variable is a non-null value the database never handed out, so it
  // stands for an unknown handle. Update is well formed, which leaves the handle as the only
  // reason to refuse.
  EXPECT_EQ(Db_->UpdatePackageList(Db_, (EFI_HII_HANDLE)&Broken, Header(Update)), EFI_NOT_FOUND);
}

// Each row has exactly one bad argument and is otherwise a valid registration, so a row that gets
// accepted points at the check that is gone.
TEST_F(HiiDatabaseTest, RegisterPackageNotifyChecksItsArguments) {
  EFI_HANDLE Handle = nullptr;
  struct Case {
    const char *Name;
    UINT8 Type;
    const EFI_GUID *Guid;
    EFI_HII_DATABASE_NOTIFY Notify;
    EFI_HII_DATABASE_NOTIFY_TYPE NotifyType;
    EFI_HANDLE *Out;
  } Cases[] = {
      {"no function", EFI_HII_PACKAGE_FORMS, nullptr, nullptr, EFI_HII_DATABASE_NOTIFY_NEW_PACK, &Handle},
      {"no handle", EFI_HII_PACKAGE_FORMS, nullptr, RecordNotify, EFI_HII_DATABASE_NOTIFY_NEW_PACK, nullptr},
      {"GUID for a non-GUID type", EFI_HII_PACKAGE_FORMS, &kKindOne, RecordNotify, EFI_HII_DATABASE_NOTIFY_NEW_PACK,
       &Handle},
      {"GUID type without a GUID", EFI_HII_PACKAGE_TYPE_GUID, nullptr, RecordNotify,
       EFI_HII_DATABASE_NOTIFY_NEW_PACK, &Handle},
      {"unknown notify type", EFI_HII_PACKAGE_FORMS, nullptr, RecordNotify, 0x10, &Handle},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Db_->RegisterPackageNotify(Db_, C.Type, C.Guid, C.Notify, C.NotifyType, C.Out), EFI_INVALID_PARAMETER)
        << C.Name;
  }
  // A refused registration must not be stored, or its function could be called later.
  EXPECT_TRUE(Fw().hii().NotifyFunctions().empty());
}

}  // namespace
