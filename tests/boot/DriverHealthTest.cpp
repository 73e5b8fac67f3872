// Driver health: the driver and controller lines, the flows a controller's
// status asks for, the repair of a boot device, the open-protocol walk on a
// cycle, and the engine's own device-path text.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootTest.h"
#include "browser/records/Tables.h"
#include "engine/boot/DriverHealth.h"
#include "engine/core/EngineState.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/drivers/Drivers.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"
#include "host/rt/Variables.h"
#include "host/storage/Disk.h"
#include "protocol/ComponentName.h"
#include "protocol/DiskIo.h"

namespace boot_tests {
namespace {

std::vector<std::string> gBoxes;
UINT8 gAnswer = 0;

EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gBoxes.push_back(host::ToAscii(Title) + ": " + host::ToAscii(Message));
  *Result = gAnswer;
  return EFI_SUCCESS;
}

std::u16string Own(CHAR16 *Text) {
  std::u16string Out = Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)";
  DxeFreePool(Text);
  return Out;
}

using Health = host::HostDriver::Health;

class DriverHealthTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    gBoxes.clear();
    gAnswer = 0;
    Previous_ = gPostMessageProtocol.MessageBox;
    gPostMessageProtocol.MessageBox = RecordBox;
    ASSERT_EQ(Bs()->InstallProtocolInterface(&PostHandle_, &gPostMessageProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &gPostMessageProtocol),
              EFI_SUCCESS);
    // Messages of the drivers: strings of a package of their own.
    std::vector<uint8_t> List = host::IfrBuilder::PackageList(
        {0x7A6B5C4D, 0, 0, {0}},
        {host::IfrBuilder::StringPackage("en-US", {{1, u"Cable unplugged"}, {2, u"Check the cable"}})});
    ASSERT_EQ(Fw().hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Strings_),
              EFI_SUCCESS);
  }
  void TearDown() override {
    FreeControllerHealthList();
    Bs()->UninstallProtocolInterface(PostHandle_, &gPostMessageProtocolGuid, &gPostMessageProtocol);
    gPostMessageProtocol.MessageBox = Previous_;
    Drivers.clear();
    Disks.clear();
    BootTest::TearDown();
  }
  host::HostDriver &AddDriver(host::HostDriver::Options Options) {
    Options.DriverHealth = true;
    Drivers.push_back(std::make_unique<host::HostDriver>(Fw(), Options));
    return *Drivers.back();
  }
  host::Disk &AddDisk() {
    host::Disk::Options Options;
    Options.DevicePath = paths::PciDevicePath(0x17, paths::SataNode((uint16_t)Disks.size()));
    Disks.push_back(std::make_unique<host::Disk>(Fw(), Options));
    return *Disks.back();
  }
  Health State(EFI_DRIVER_HEALTH_STATUS Status, bool Messages = false) {
    Health H;
    H.Status = Status;
    if (Messages) H.Messages = {{Strings_, 1}, {Strings_, 0xFFFF}, {Strings_, 2}};
    return H;
  }
  std::vector<std::unique_ptr<host::HostDriver>> Drivers;
  std::vector<std::unique_ptr<host::Disk>> Disks;
  EFI_HII_HANDLE Strings_ = nullptr;

 private:
  POST_MESSAGE_BOX Previous_ = nullptr;
  EFI_HANDLE PostHandle_ = nullptr;
};

TEST_F(DriverHealthTest, ADriversLineIsItsNameAndStatus) {
  AddDriver({u"Storage Driver", true, "fr-FR;en-US"}).SetHealth(nullptr, nullptr, State(EfiDriverHealthStatusRepairRequired));
  AddDriver({u"", false, "", false, false, paths::PciDevicePath(0x1C, paths::UsbNode(2))})
      .SetHealth(nullptr, nullptr, State(EfiDriverHealthStatusHealthy));
  host::HostDriver &Anonymous = AddDriver({u"", false});
  Anonymous.SetHealth(nullptr, nullptr, State(EfiDriverHealthStatusFailed));
  Health Broken;
  Broken.Answer = EFI_DEVICE_ERROR;
  AddDriver({u"Quiet Driver"}).SetHealth(nullptr, nullptr, Broken);

  EXPECT_EQ(Own(GetDriverHealthText(0)), u"Storage Driver     Repair Required") << "its first language, fr-FR";
  EXPECT_EQ(Own(GetDriverHealthText(1)), u"PCI(1C|0)\\USB(2,0)\\     Healthy") << "no name: its path";
  char Expected[64];
  // %x prints the handle's low 32 bits.
  std::snprintf(Expected, sizeof(Expected), "Driver At Handle %x     Failed", (unsigned)(UINTN)Anonymous.Handle());
  EXPECT_EQ(Own(GetDriverHealthText(2)), host::ToU16(Expected));
  EXPECT_EQ(Own(GetDriverHealthText(3)), u"Quiet Driver") << "no status when it cannot be read";
  EXPECT_EQ(Own(GetDriverHealthText(4)), u"(none)");
}

TEST_F(DriverHealthTest, AControllerListHoldsTheControllersAndChildrenADriverReportsOn) {
  host::Disk &Disk = AddDisk();
  EFI_HANDLE Partition = Disk.AddPartition(1, 1, {1, 2, 3, 4});
  host::HostDriver &Driver = AddDriver({u"Disk Driver", true, "en-US;fr-FR"});
  Driver.Manage(Disk.Handle(), gEfiDiskIoProtocolGuid, u"Disk 0");
  Driver.SetHealth(Disk.Handle(), nullptr, State(EfiDriverHealthStatusHealthy));
  Driver.SetHealth(Disk.Handle(), Partition, State(EfiDriverHealthStatusFailed));
  AddDriver({u"Other"});

  BuildControllerHealthList(0);
  EXPECT_EQ(Stored(u"DrvHealthCtrlCnt", gDriverHealthCountGuid), (Bytes{2, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_NE(gControllerHealthList, nullptr);
  ASSERT_NE(gControllerHealthList->Next, nullptr);
  EXPECT_EQ(gControllerHealthList->Next->Child, Partition);
  EXPECT_EQ(Own(GetControllerHealthText(gControllerHealthList)), u"Disk 0     Healthy");
  EXPECT_EQ(Driver.NameQueries().back(), "en-US") << "the first of its languages, not the whole list";
  char Expected[80];
  std::snprintf(Expected, sizeof(Expected), "Controller %x Child %x     Failed", (unsigned)(UINTN)Disk.Handle(),
                (unsigned)(UINTN)Partition);
  EXPECT_EQ(Own(GetControllerHealthText(gControllerHealthList->Next)), host::ToU16(Expected));

  BuildControllerHealthList(1);
  EXPECT_EQ(gControllerHealthList, nullptr) << "the other driver reports on nothing";
  BuildControllerHealthList(7);
  EXPECT_EQ(Stored(u"DrvHealthCtrlCnt", gDriverHealthCountGuid), Bytes(8, 0));
}

// One controller whose status each case sets; the flow runs for it.
TEST_F(DriverHealthTest, EachStatusRunsItsFlow) {
  host::Disk &Disk = AddDisk();
  host::HostDriver &Driver = AddDriver({u"Disk Driver"});
  EFI_HANDLE Controller = Disk.Handle();
  const std::string Messages = "Driver Health: Cable unplugged\nCheck the cable\n";
  struct Case {
    EFI_DRIVER_HEALTH_STATUS Status;
    UINT8 Answer;
    std::vector<std::string> Boxes;
    size_t Repairs;
    size_t Reconnects;
  } Cases[] = {
      {EfiDriverHealthStatusHealthy, 0, {Messages}, 0, 0},
      {EfiDriverHealthStatusFailed, 0, {Messages}, 0, 0},
      {EfiDriverHealthStatusRepairRequired, 0, {Messages}, 1, 0},
      {EfiDriverHealthStatusReconnectRequired, 0, {"Driver Health: Proceed with Reconnecting the Controller"}, 0, 1},
      {EfiDriverHealthStatusReconnectRequired, 1, {"Driver Health: Proceed with Reconnecting the Controller"}, 0, 0},
  };
  for (const Case &C : Cases) {
    gBoxes.clear();
    gAnswer = C.Answer;
    Health H = State(C.Status, true);
    H.AfterRepair = EfiDriverHealthStatusHealthy;
    Driver.SetHealth(Controller, nullptr, H);
    size_t Repairs = Driver.Repairs().size();
    size_t Connects = Fw().protocols().ConnectCalls().size();
    size_t Disconnects = Fw().protocols().DisconnectCalls().size();
    BuildControllerHealthList(0);
    RepairDriverHealthController(nullptr, 0);
    EXPECT_EQ(gBoxes, C.Boxes) << C.Status;
    EXPECT_EQ(Driver.Repairs().size() - Repairs, C.Repairs) << C.Status;
    EXPECT_EQ(Fw().protocols().DisconnectCalls().size() - Disconnects, C.Reconnects) << C.Status;
    EXPECT_EQ(Fw().protocols().ConnectCalls().size() - Connects, C.Reconnects) << C.Status;
  }
}

TEST_F(DriverHealthTest, AConfigurationFormBecomesTheControlsDestination) {
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  for (int Index = 0; Index < 3; Index++) {
    Bytes Page(PAGE_INFO_MIN_SIZE, 0);
    PAGE_INFO *Info = (PAGE_INFO *)Page.data();
    Info->HiiHandle = Index == 2 ? Strings_ : nullptr;
    Info->PageId = (UINT16)Index;
    Info->Flags = PAGE_FLAG_NOT_TOP_LEVEL;
    Parts.Pages.push_back(Page);
  }
  UseBlob(Parts);
  host::Disk &Disk = AddDisk();
  host::HostDriver &Driver = AddDriver({u"Disk Driver"});
  Health H = State(EfiDriverHealthStatusConfigurationRequired, true);
  H.Form = Strings_;
  Driver.SetHealth(Disk.Handle(), nullptr, H);
  BuildControllerHealthList(0);
  CONTROL_INFO Control{};
  Control.PageId = 1;
  RepairDriverHealthController(&Control, 0);
  PAGE_INFO *Form = TablePage(Control.DestinationPage);
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->HiiHandle, Strings_) << "the page of the form's HII handle";
  EXPECT_EQ(Form->ParentPageId, 1) << "under the control's page";
  EXPECT_EQ(Form->Flags & PAGE_FLAG_NOT_TOP_LEVEL, 0u);
  EXPECT_EQ(gBoxes.size(), 1u) << "the messages once";
}

TEST_F(DriverHealthTest, AConfirmedRebootRepairsWhatAwaitsRepairAndResets) {
  host::Disk &First = AddDisk();
  host::Disk &Second = AddDisk();
  host::HostDriver &Driver = AddDriver({u"Disk Driver"});
  Driver.SetHealth(First.Handle(), nullptr, State(EfiDriverHealthStatusRebootRequired));
  Driver.SetHealth(Second.Handle(), nullptr, State(EfiDriverHealthStatusRepairRequired));
  BuildControllerHealthList(0);
  gAnswer = 1;
  RepairDriverHealthController(nullptr, 0);
  EXPECT_TRUE(Driver.Repairs().empty()) << "cancelled";
  gAnswer = 0;
  host::ScenarioResult Result = Fw().RunScenario([] { RepairDriverHealthController(nullptr, 0); });
  EXPECT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetCold);
  ASSERT_EQ(Driver.Repairs().size(), 1u);
  EXPECT_EQ(Driver.Repairs()[0].first, Second.Handle());
  EXPECT_EQ(gBoxes.back(), "Driver Health: Proceed with Sytem Reboot");
}

// A driver whose protocol is opened by an agent whose own protocol the
// driver opened: the walk ends.
TEST_F(DriverHealthTest, ACycleOfOpenProtocolsEndsTheWalk) {
  host::HostDriver &Driver = AddDriver({u"Cycle"});
  host::HostDriver Agent(Fw(), {u"Agent"});
  Agent.Manage(Driver.Handle(), gEfiDriverHealthProtocolGuid);
  Driver.Manage(Agent.Handle(), gEfiComponentName2ProtocolGuid);
  host::Disk &Disk = AddDisk();
  EXPECT_FALSE(IsManagedByHealthDriver(Disk.Handle()));
  EXPECT_TRUE(IsManagedByHealthDriver(Agent.Handle()));
  Bytes Path = Disk.Path();
  EXPECT_EQ(RepairBootDevice((EFI_DEVICE_PATH_PROTOCOL *)Path.data()), EFI_UNSUPPORTED) << "not managed";
}

struct TextCase {
  const char *Name;
  Bytes Path;
  std::u16string Text;
};

TEST_F(BootTest, TheEnginesDevicePathTextNamesEachNode) {
  EFI_GUID Guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const TextCase Cases[] = {
      {"PCI under ACPI", paths::Path({paths::PciRootNode(), paths::PciNode(0x1F, 2)}), u"PCI(1F|2)\\"},
      {"ATA, SCSI, USB", paths::Path({paths::AtapiNode(1, 0), paths::ScsiNode(2, 3), paths::UsbNode(4, 1)}),
       u"ATA(Sec,Ma)\\SCSI(2,3)\\USB(4,1)\\"},
      {"vendor nodes", paths::Path({paths::VendorHwNode(Guid), paths::Node(3, 10, Bytes(16, 0)),
                                    paths::Node(4, 3, Bytes(16, 0))}),
       u"VenHw(12345678-9abc-def0-0102-030405060708)\\VenMsg(00000000-0000-0000-0000-000000000000)\\"
       u"VenMedia(00000000-0000-0000-0000-000000000000)\\"},
      {"MBR partition", paths::Path({paths::HardDriveNode(1, 1, {0x78, 0x56, 0x34, 0x12})}), u"HD(Part1,Sig12345678)"},
      {"GPT partition", paths::Path({paths::HardDriveNode(2, 2, Bytes((const uint8_t *)&Guid, (const uint8_t *)&Guid + 16))}),
       u"HD(Part2,Sig12345678-9abc-def0-0102-030405060708)"},
      {"no signature", paths::Path({paths::HardDriveNode(3, 0, {}, 0, 0, 1)}), u"HD(Part3,MBRType=01,SigType=00)"},
      {"CD and file", paths::Path({paths::CdromNode(5), paths::FileNode(u"\\EFI\\BOOT\\BOOTX64.EFI")}),
       u"CDROM(Entry5)\\\\EFI\\BOOT\\BOOTX64.EFI\\"},
      {"two instances", Bytes{1, 1, 6, 0, 0, 3, 0x7F, 1, 4, 0, 1, 1, 6, 0, 1, 4, 0x7F, 0xFF, 4, 0},
       u"PCI(3|0)\\PCI(4|1)\\"},
      {"a separator node", Bytes{1, 1, 6, 0, 0, 3, 0xFF, 1, 4, 0, 1, 1, 6, 0, 1, 4, 0x7F, 0xFF, 4, 0},
       u"PCI(3|0)\\|PCI(4|1)\\"},
      {"another node", paths::Path({paths::Node(6, 2, {})}), u"DevicePath(Type 6, SubType 2)"},
      {"a node shorter than its header", Bytes{1, 1, 6, 0, 0, 3, 1, 1, 2, 0}, u"PCI(3|0)\\"},
  };
  for (const TextCase &C : Cases) {
    EXPECT_EQ(Own(DevicePathToDisplayText((const EFI_DEVICE_PATH_PROTOCOL *)C.Path.data())), C.Text) << C.Name;
  }
  std::vector<Bytes> Nodes(100, paths::FileNode(u"0123456789"));
  Bytes Long = paths::Path(Nodes);
  EXPECT_EQ(Own(DevicePathToDisplayText((const EFI_DEVICE_PATH_PROTOCOL *)Long.data())).size(), 511u)
      << "cut at the buffer's end";
}

}  // namespace
}  // namespace boot_tests
