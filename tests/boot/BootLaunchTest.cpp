// The boot launch: what brackets a UEFI image (ready-to-boot, status codes,
// hooks, named events, BootCurrent, load options, TPL and resolution), the
// fallbacks when it does not load (the security message, a repair of its
// device, the removable-media file on a USB stick or a file system), short
// hard-drive paths, boot flow 7, a legacy option, the boot-manager entries,
// the boot-menu choice and a started shell.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootTest.h"
#include "engine/boot/BootLaunch.h"
#include "engine/boot/BootMenu.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/BootFlow.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "guid/EngineVariables.h"
#include "host/bs/Faults.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/TextConsole.h"
#include "host/drivers/Drivers.h"
#include "host/image/Images.h"
#include "host/legacy/LegacyBios.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "host/storage/Disk.h"
#include "protocol/DiskIo.h"
#include "protocol/FormBrowser2.h"
#include "protocol/LoadedImage.h"
#include "protocol/SimpleFileSystem.h"

namespace boot_tests {
namespace {

std::vector<std::string> gTrail;

#define TRAIL_HOOK(Name) \
  VOID Trail##Name(VOID) { gTrail.push_back("hook:" #Name); }
TRAIL_HOOK(BeforeLegacy)
TRAIL_HOOK(AfterLegacy)
TRAIL_HOOK(BeforeEfi)
TRAIL_HOOK(AfterEfi)
TRAIL_HOOK(BootManager)
TRAIL_HOOK(BeforeBoot)

const HOOK_PROC kTrailProcs[] = {TrailBeforeLegacy, TrailAfterLegacy, TrailBeforeEfi,
                                 TrailAfterEfi,     TrailBootManager, TrailBeforeBoot};
const HOOK_ENTRY kTrailEntries[] = {
    {HOOK_BEFORE_LEGACY_BOOT, HookKindNone, "BeforeLegacyBootHook", 0, 1},
    {HOOK_AFTER_LEGACY_BOOT, HookKindNone, "AfterLegacyBootHook", 1, 1},
    {HOOK_BEFORE_EFI_BOOT, HookKindNone, "BeforeEfiBootHook", 2, 1},
    {HOOK_AFTER_EFI_BOOT, HookKindNone, "AfterEfiBootHook", 3, 1},
    {HOOK_BOOT_MANAGER_BOOT, HookKindNone, "BootManagerBootHook", 4, 1},
    {HOOK_BEFORE_BOOT, HookKindNone, "BeforeBootHook", 5, 1},
};
const HOOK_TABLE kTrailTable = {kTrailEntries, ARRAY_SIZE(kTrailEntries), kTrailProcs, nullptr, nullptr, nullptr,
                                nullptr,       nullptr};

VOID EFIAPI TrailEvent(EFI_EVENT, VOID *Context) { gTrail.push_back((const char *)Context); }

EFI_STATUS EFIAPI TrailBoxEx(const CHAR16 *Title, const CHAR16 *, const CHAR16 *, UINT32, UINT8, const UINT16 *,
                             UINT16, const POST_KEY_RECORD *, UINT16, UINT8 *Result, POST_KEY_RECORD *) {
  gTrail.push_back("box:" + host::ToAscii(Title));
  *Result = 0;
  return EFI_SUCCESS;
}

constexpr UINT32 A = LOAD_OPTION_ACTIVE;
constexpr UINT32 kCode = STATUS_CODE_TYPE_MAJOR_ERROR;

// What an image saw while it ran.
struct ImageRun {
  std::string Name;
  UINT64 State;
  EFI_TPL Tpl;
  Bytes BootCurrent;
  Bytes LoadOptions;
  UINT32 Width;
};

class LaunchTest : public BootTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    return Options;
  }
  void SetUp() override {
    BootTest::SetUp();
    gTrail.clear();
    Previous_ = SelectHookTable(&kTrailTable);
    PreviousBox_ = gPostMessageProtocol.MessageBoxEx;
    gPostMessageProtocol.MessageBoxEx = TrailBoxEx;
    ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
    RelocateGraphicsOutput();
    PostState = POST_STATE_HANDSHAKE;
    BootFlowValue = 0;
    Listen(&gEfiEventReadyToBootGuid, "ready-to-boot", true);
    Listen(&gBeforeBootOptionEventGuid, "event:Before", false);
    Listen(&gAfterBootOptionEventGuid, "event:After", false);
  }
  void TearDown() override {
    for (EFI_EVENT Event : Listeners_) Bs()->CloseEvent(Event);
    CloseShellStartNotify();
    FreeBootNowList();
    SelectHookTable(Previous_);
    gPostMessageProtocol.MessageBoxEx = PreviousBox_;
    FreeScreenBuffers();
    GraphicsOutput = nullptr;
    LastImageScreenWidth = LastImageScreenHeight = 0;
    Disks.clear();
    Drivers.clear();
    BootTest::TearDown();
  }
  void Listen(const EFI_GUID *Guid, const char *Text, bool Group) {
    EFI_EVENT Event = nullptr;
    if (Group) {
      ASSERT_EQ(Bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TrailEvent, (VOID *)Text, Guid, &Event),
                EFI_SUCCESS);
    } else {
      VOID *Registration = nullptr;
      ASSERT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TrailEvent, (VOID *)Text, &Event), EFI_SUCCESS);
      ASSERT_EQ(Bs()->RegisterProtocolNotify(Guid, Event, &Registration), EFI_SUCCESS);
    }
    Listeners_.push_back(Event);
  }
  // An image at Path that records its run and answers Status.
  void Image(const Bytes &Path, const std::string &Name, EFI_STATUS Status = EFI_SUCCESS,
             std::function<void(EFI_HANDLE)> Also = nullptr) {
    Fw().images().RegisterLoadable(Path, [this, Name, Status, Also](EFI_HANDLE Handle, EFI_SYSTEM_TABLE *) {
      gTrail.push_back("image:" + Name);
      ImageRun R{Name, PostState, 0, Stored(u"BootCurrent"), {}, Fw().console().Graphics().Width()};
      R.Tpl = Bs()->RaiseTPL(TPL_HIGH_LEVEL);
      Bs()->RestoreTPL(R.Tpl);
      EFI_LOADED_IMAGE_PROTOCOL *Loaded = nullptr;
      if (Bs()->HandleProtocol(Handle, &gEfiLoadedImageProtocolGuid, (VOID **)&Loaded) == EFI_SUCCESS &&
          Loaded->LoadOptions != nullptr) {
        R.LoadOptions.assign((uint8_t *)Loaded->LoadOptions, (uint8_t *)Loaded->LoadOptions + Loaded->LoadOptionsSize);
      }
      Runs.push_back(R);
      if (Also) Also(Handle);
      return Status;
    });
  }
  EFI_STATUS Launch(const Bytes &Path, BOOLEAN Report = TRUE, Bytes Optional = {}) {
    Bytes Copy = Path;
    return LaunchBootOption((EFI_DEVICE_PATH_PROTOCOL *)Copy.data(), Optional.empty() ? nullptr : Optional.data(),
                            Optional.size(), Report);
  }
  int Codes(UINT32 Value) { return Fw().statusCodes().Count(kCode, Value); }
  host::Disk &AddDisk(host::Disk::Options Options) {
    Disks.push_back(std::make_unique<host::Disk>(Fw(), Options));
    return *Disks.back();
  }
  host::HostDriver &AddDriver(host::HostDriver::Options Options) {
    Drivers.push_back(std::make_unique<host::HostDriver>(Fw(), Options));
    return *Drivers.back();
  }
  // A USB stick with one partition that holds a file system.
  EFI_HANDLE UsbStick(const host::Disk::UsbDevice &Device, host::Disk **Made = nullptr) {
    host::Disk::Options Options;
    Options.DevicePath = paths::PciDevicePath(0x14, paths::UsbNode((uint8_t)(3 + Disks.size())));
    Options.Removable = true;
    Options.Usb = true;
    Options.UsbDescriptor = Device;
    host::Disk &Stick = AddDisk(Options);
    EFI_HANDLE Partition = Stick.AddPartition(1, 1, {0xAB, 0xCD, 0xEF, 0x01});
    Stick.AddFileSystem(Partition, ::testing::TempDir());
    host::HostDriver &PartitionDriver = AddDriver({u"Partitions"});
    PartitionDriver.ManageChild(Stick.Handle(), Partition, gEfiDiskIoProtocolGuid);
    if (Made != nullptr) *Made = &Stick;
    return Partition;
  }
  Bytes RemovableFile(EFI_HANDLE Volume, host::Disk &Disk) {
    return paths::Append(Disk.PartitionPath(Volume), {paths::FileNode(REMOVABLE_MEDIA_FILE)});
  }

  std::vector<ImageRun> Runs;
  std::vector<std::unique_ptr<host::Disk>> Disks;
  std::vector<std::unique_ptr<host::HostDriver>> Drivers;

 private:
  const HOOK_TABLE *Previous_ = nullptr;
  POST_MESSAGE_BOX_EX PreviousBox_ = nullptr;
  std::vector<EFI_EVENT> Listeners_;
};

TEST_F(LaunchTest, AUefiImageRunsBetweenTheHooksAndEventsAtApplicationLevel) {
  Bytes Path = VendorPath(1);
  PutOption("Boot", 1, A, u"Disk", Path, {0x10, 0x20, 0x30});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  Image(Path, "os");
  ASSERT_EQ(Fw().console().Graphics().SetMode(3), EFI_SUCCESS);
  ASSERT_EQ(Fw().console().Graphics().Width(), 1920u);
  LastImageScreenWidth = 1024;
  LastImageScreenHeight = 768;

  EFI_TPL Caller = Bs()->RaiseTPL(TPL_CALLBACK);
  EXPECT_EQ(BootByOptionNumber(1, nullptr, 0), EFI_SUCCESS);
  EFI_TPL After = Bs()->RaiseTPL(TPL_HIGH_LEVEL);
  Bs()->RestoreTPL(After);
  Bs()->RestoreTPL(Caller);

  EXPECT_EQ(gTrail, (std::vector<std::string>{"ready-to-boot", "hook:BeforeEfi", "event:Before", "image:os",
                                               "hook:AfterEfi", "event:After"}));
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].State, (UINT64)POST_STATE_BOOTING);
  EXPECT_EQ(Runs[0].Tpl, (EFI_TPL)TPL_APPLICATION) << "the image can wait for events";
  EXPECT_EQ(After, (EFI_TPL)TPL_CALLBACK) << "the caller's level comes back";
  EXPECT_EQ(Runs[0].BootCurrent, U16List({1}));
  EXPECT_EQ(Runs[0].LoadOptions, (Bytes{0x10, 0x20, 0x30}));
  EXPECT_EQ(Runs[0].Width, 1024u) << "the resolution before the POST screen changed it";
  EXPECT_FALSE(Has(u"BootCurrent")) << "deleted once the image returned";
  EXPECT_EQ(PostState, (UINT64)POST_STATE_HANDSHAKE);
  EXPECT_TRUE(Fw().statusCodes().Reported(STATUS_CODE_TYPE_PROGRESS, STATUS_CODE_READY_TO_BOOT));
  EXPECT_EQ(Codes(STATUS_CODE_BOOT_FAILED) + Codes(STATUS_CODE_BOOT_LOAD_ERROR), 0);
  EXPECT_EQ(BootByOptionNumber(9, nullptr, 0), EFI_NOT_FOUND);
}

TEST_F(LaunchTest, AFailedImageIsReportedAndTheTextScreenRedrawnWhole) {
  Bytes Path = VendorPath(2);
  Image(Path, "fails", EFI_LOAD_ERROR);
  int Clears = Fw().console().Calls("ClearScreen");
  EXPECT_EQ(Launch(Path), EFI_LOAD_ERROR);
  EXPECT_EQ(Codes(STATUS_CODE_BOOT_FAILED), 1);
  EXPECT_GT(Fw().console().Calls("ClearScreen"), Clears);
  EXPECT_EQ(DirtyRowFirst, 0u) << "every row is drawn again";
  Image(Path, "fails", EFI_LOAD_ERROR);
  EXPECT_EQ(Launch(Path, FALSE), EFI_LOAD_ERROR);
  EXPECT_EQ(Codes(STATUS_CODE_BOOT_FAILED), 1) << "no code without the report flag";
}

// A path that loads nothing, with every kind of refusal: the message for a
// security refusal, no image handle kept, the load-error code.
TEST_F(LaunchTest, ARefusedOrMissingImageShowsTheRightMessageAndKeepsNoHandle) {
  struct Case {
    const char *Name;
    std::function<void(const Bytes &)> Make;
    bool Box;
  } Cases[] = {
      {"refused with a handle", [this](const Bytes &P) { Fw().images().RegisterLoadable(P, nullptr, false); }, true},
      {"access denied", [this](const Bytes &P) { Fw().images().DenyLoadable(P, EFI_ACCESS_DENIED); }, true},
      {"not there", [](const Bytes &) {}, false},
  };
  UINT16 Number = 0x20;
  for (const Case &C : Cases) {
    gTrail.clear();
    Bytes Path = VendorPath(Number++);
    C.Make(Path);
    int Errors = Codes(STATUS_CODE_BOOT_LOAD_ERROR);
    EXPECT_TRUE(EFI_ERROR(Launch(Path))) << C.Name;
    EXPECT_EQ(Codes(STATUS_CODE_BOOT_LOAD_ERROR), Errors + 1) << C.Name;
    EXPECT_EQ(std::count(gTrail.begin(), gTrail.end(), "box:Secure Boot Violation") > 0, C.Box) << C.Name;
    EXPECT_EQ(Fw().images().LoadedBootImages(), 0u) << C.Name;
    EXPECT_EQ(std::count(gTrail.begin(), gTrail.end(), "event:Before"), 0) << C.Name;
  }
}

// A disk whose Driver Health asks for a repair: the launch repairs it and
// loads again; a disk that stays unhealthy gets no second load.
TEST_F(LaunchTest, ABootDeviceIsRepairedAndLoadedAgain) {
  host::Disk &Disk = AddDisk({});
  AddDriver({u"Storage"}).Manage(Disk.Handle(), gEfiDiskIoProtocolGuid);
  static EFI_FORM_BROWSER2_PROTOCOL Browser;
  EFI_HANDLE BrowserHandle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&BrowserHandle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE,
                                           &Browser),
            EFI_SUCCESS);
  host::HostDriver::Health Broken;
  Broken.Status = EfiDriverHealthStatusRepairRequired;
  // The disk carries the driver's health: its handle is the health handle.
  Drivers.push_back(std::make_unique<host::HostDriver>(
      Fw(), host::HostDriver::Options{u"Disk Health", true, "en-US", false, true, {}, Disk.Handle()}));
  host::HostDriver &OnDisk = *Drivers.back();
  OnDisk.SetHealth(Disk.Handle(), nullptr, Broken);
  Bytes Path = paths::Append(Disk.Path(), {paths::FileNode(u"\\os.efi")});
  Image(Path, "os");
  Fw().faults().Fail("LoadImage", EFI_DEVICE_ERROR);
  EXPECT_EQ(Launch(Path), EFI_SUCCESS);
  EXPECT_EQ(OnDisk.Repairs().size(), 1u);
  EXPECT_EQ(Runs.size(), 1u);

  Broken.AfterRepair = EfiDriverHealthStatusFailed;
  OnDisk.SetHealth(Disk.Handle(), nullptr, Broken);
  Fw().faults().Fail("LoadImage", EFI_DEVICE_ERROR);
  int Loads = Fw().faults().Calls("LoadImage");
  EXPECT_EQ(Launch(Path), EFI_NOT_FOUND);
  EXPECT_EQ(OnDisk.Repairs().size(), 2u);
  EXPECT_EQ(Fw().faults().Calls("LoadImage"), Loads + 1) << "no second load of a device still unhealthy";
  Bs()->UninstallProtocolInterface(BrowserHandle, &gEfiFormBrowser2ProtocolGuid, &Browser);
}

struct UsbCase {
  const char *Name;
  std::function<Bytes()> Node;
  bool Boots;
};

TEST_F(LaunchTest, AUsbStickThatNoLongerMatchesItsPathBootsItsRemovableMediaFile) {
  host::Disk *Stick = nullptr;
  EFI_HANDLE Volume = UsbStick({0x0781, 0x5567, 0, 0, 0, u"4C530001", {0x0409}}, &Stick);
  Image(RemovableFile(Volume, *Stick), "stick");
  const UsbCase Cases[] = {
      {"class node with the ids", [] { return paths::UsbClassNode(0x0781, 0x5567, 0, 0, 0); }, true},
      {"class node of wildcards", [] { return paths::UsbClassNode(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF); }, true},
      {"class node of another product", [] { return paths::UsbClassNode(0x0781, 0x1234, 0xFF, 0xFF, 0xFF); },
       false},
      {"WWID with the serial", [] { return paths::UsbWwidNode(0, 0x0781, 0x5567, u"4C530001"); }, true},
      {"WWID with another serial", [] { return paths::UsbWwidNode(0, 0x0781, 0x5567, u"4C530002"); }, false},
      {"WWID with a longer serial", [] { return paths::UsbWwidNode(0, 0x0781, 0x5567, u"4C5300011"); }, false},
      {"WWID without a serial", [] { return paths::UsbWwidNode(0, 0x0781, 0x5567, u""); }, false},
  };
  for (const UsbCase &C : Cases) {
    Runs.clear();
    EFI_STATUS Status = Launch(paths::Path({C.Node(), paths::FileNode(u"\\old.efi")}));
    EXPECT_EQ(Status, C.Boots ? EFI_SUCCESS : EFI_NOT_FOUND) << C.Name;
    EXPECT_EQ(Runs.size(), C.Boots ? 1u : 0u) << C.Name;
  }
  EXPECT_EQ(Fw().images().LoadedBootImages(), 3u) << "the probe's image is unloaded; the started ones stay";
}

TEST_F(LaunchTest, AStickWithoutASerialMatchesAWwidPathWithout) {
  host::Disk *Stick = nullptr;
  EFI_HANDLE Volume = UsbStick({0x0781, 0x5567, 0, 0, 0, u"", {0x0409}}, &Stick);
  Image(RemovableFile(Volume, *Stick), "stick");
  EXPECT_EQ(Launch(paths::Path({paths::UsbWwidNode(0, 0x0781, 0x5567, u"")})), EFI_SUCCESS);
  EXPECT_EQ(Launch(paths::Path({paths::UsbWwidNode(0, 0x0781, 0x5567, u"X")})), EFI_NOT_FOUND);
}

TEST_F(LaunchTest, AFileSystemTheWholePathLeadsToBootsItsRemovableMediaFile) {
  host::Disk *Stick = nullptr;
  EFI_HANDLE Volume = UsbStick({0x0781, 0x5567}, &Stick);
  Image(RemovableFile(Volume, *Stick), "stick");
  unsigned Reads = Stick->BlockReads();
  EXPECT_EQ(Launch(Stick->PartitionPath(Volume)), EFI_SUCCESS);
  EXPECT_EQ(Stick->BlockReads(), Reads + 1) << "block 0 is read first";
  EXPECT_EQ(Launch(paths::Append(Stick->PartitionPath(Volume), {paths::FileNode(u"\\gone.efi")})), EFI_NOT_FOUND)
      << "a path that goes on past the file system is not the volume's";
  EXPECT_EQ(Runs.size(), 1u);
}

TEST_F(LaunchTest, AShortHardDrivePathIsExpandedToThePartitionWithItsSignature) {
  host::Disk &Disk = AddDisk({});
  EFI_HANDLE Other = Disk.AddPartition(1, 2, Bytes(16, 0x11));
  EFI_HANDLE Partition = Disk.AddPartition(2, 2, Bytes(16, 0x22));
  (void)Other;
  Bytes File = paths::FileNode(u"\\EFI\\os\\boot.efi");
  Image(paths::Append(Disk.PartitionPath(Partition), {File}), "os");
  EXPECT_EQ(Launch(paths::Path({paths::HardDriveNode(2, 2, Bytes(16, 0x22)), File})), EFI_SUCCESS);
  ASSERT_EQ(Runs.size(), 1u);
  size_t Loads = Fw().images().LoadRequests().size();
  EXPECT_EQ(Launch(paths::Path({paths::HardDriveNode(3, 2, Bytes(16, 0x22)), File})), EFI_NOT_FOUND);
  EXPECT_EQ(Launch(paths::Path({paths::HardDriveNode(2, 2, Bytes(16, 0x33)), File})), EFI_NOT_FOUND);
  EXPECT_EQ(Fw().images().LoadRequests().size(), Loads) << "nothing is loaded without the partition";
}

EFI_STATUS EFIAPI PlatformLaunch(VOID) {
  gTrail.push_back("platform launch");
  return EFI_ABORTED;
}

TEST_F(LaunchTest, BootFlowSevenHandsTheLaunchToThePlatform) {
  static BOOT_LAUNCH_PROTOCOL Launcher = {PlatformLaunch};
  BootFlowValue = BOOT_FLOW_STOP;
  Bytes Path = VendorPath(3);
  Image(Path, "os");
  EXPECT_EQ(Launch(Path), EFI_UNSUPPORTED) << "without the platform's protocol";
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gBootLaunchProtocolGuid, EFI_NATIVE_INTERFACE, &Launcher),
            EFI_SUCCESS);
  gTrail.clear();
  EXPECT_EQ(Launch(Path), EFI_ABORTED);
  EXPECT_EQ(gTrail, (std::vector<std::string>{"ready-to-boot", "hook:BeforeEfi", "event:Before", "platform launch",
                                               "event:After"}));
  EXPECT_TRUE(Runs.empty()) << "the engine loads nothing itself";
  EXPECT_TRUE(Fw().images().LoadRequests().empty());
  Bs()->UninstallProtocolInterface(Handle, &gBootLaunchProtocolGuid, &Launcher);
}

TEST_F(LaunchTest, ALegacyOptionGoesToTheLegacyBiosAndSignalsOnlyTheEventAfter) {
  host::LegacyBios Legacy(Fw());
  Legacy.LegacyBootStatus = EFI_SECURITY_VIOLATION;
  Bytes Path = paths::Path({paths::BbsNode(BBS_TYPE_HARDDRIVE, "HDD")});
  EFI_TPL Caller = Bs()->RaiseTPL(TPL_CALLBACK);
  EXPECT_EQ(Launch(Path), EFI_SECURITY_VIOLATION);
  Bs()->RestoreTPL(Caller);
  // The notifications wait for the caller's TPL_CALLBACK: the launch does
  // not lower it for a legacy boot.
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:BeforeLegacy", "box:Secure Boot Violation", "hook:AfterLegacy",
                                               "ready-to-boot", "event:After"}));
  ASSERT_EQ(Legacy.BootRequests.size(), 1u);
  EXPECT_EQ(Legacy.BootRequests[0], Bytes(Path.begin(), Path.end() - 4));
  EXPECT_EQ(PostState, (UINT64)POST_STATE_HANDSHAKE);
}

TEST_F(LaunchTest, AFailedReadyToBootEventLeavesTheStateAsItWas) {
  Fw().faults().Fail("CreateEventEx", EFI_OUT_OF_RESOURCES);
  Bytes Path = VendorPath(4);
  Image(Path, "os");
  EXPECT_EQ(Launch(Path), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(PostState, (UINT64)POST_STATE_HANDSHAKE);
  EXPECT_TRUE(Runs.empty());
}

TEST_F(LaunchTest, AStartedShellClearsTheScreenAndEndsTheNotifications) {
  Bytes Path = VendorPath(5);
  static UINT8 Shell;
  Image(Path, "shell", EFI_SUCCESS, [this](EFI_HANDLE) {
    EFI_HANDLE Handle = nullptr;
    Bs()->InstallProtocolInterface(&Handle, &gEfiShellProtocolGuid, EFI_NATIVE_INTERFACE, &Shell);
    Bs()->UninstallProtocolInterface(Handle, &gEfiShellProtocolGuid, &Shell);
  });
  int SetModes = Fw().console().Calls("SetMode");
  int Clears = Fw().console().Calls("ClearScreen");
  EXPECT_EQ(Launch(Path), EFI_SUCCESS);
  EXPECT_EQ(Fw().console().Calls("SetMode"), SetModes + 1);
  EXPECT_GT(Fw().console().Calls("ClearScreen"), Clears);
  gTrail.clear();
  EFI_HANDLE Handle = nullptr;
  Bs()->InstallProtocolInterface(&Handle, &gEfiShellInterfaceGuid, EFI_NATIVE_INTERFACE, &Shell);
  Bs()->UninstallProtocolInterface(Handle, &gEfiShellInterfaceGuid, &Shell);
  EXPECT_EQ(Fw().console().Calls("SetMode"), SetModes + 1) << "no notification is left once the image returned";
}

// Files and firmware-volume files: each volume in turn until one starts.
TEST_F(LaunchTest, AFileIsTriedOnEveryFileSystemUntilOneStarts) {
  host::Disk *First = nullptr;
  host::Disk *Second = nullptr;
  EFI_HANDLE A1 = UsbStick({1, 1}, &First);
  EFI_HANDLE B1 = UsbStick({2, 2}, &Second);
  Bytes Name = paths::FileNode(u"\\tool.efi");
  Image(paths::Append(First->PartitionPath(A1), {Name}), "first", EFI_ABORTED);
  Image(paths::Append(Second->PartitionPath(B1), {Name}), "second");
  EXPECT_EQ(BootFileOnFileSystems(u"\\tool.efi"), EFI_SUCCESS);
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[1].Name, "second");
  EXPECT_TRUE(Runs[1].BootCurrent.empty()) << "not a Boot#### option";
  EXPECT_EQ(Codes(STATUS_CODE_BOOT_FAILED), 0) << "file boots report nothing";
  EXPECT_EQ(BootFileOnFileSystems(u"\\missing.efi"), EFI_NOT_FOUND);
}

// Boot-manager entries over Boot0001 (UEFI), Boot0002 (legacy, devices 3
// and 5) and Boot0003 (UEFI).
class BootManagerEntryTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    Legacy_ = std::make_unique<host::LegacyBios>(Fw());
    for (int Index = 0; Index < 6; Index++) Legacy_->AddDevice(BBS_TYPE_HARDDRIVE, {});
    Legacy_->SetDescription(3, "Three");
    Legacy_->SetDescription(5, "Five");
    Legacy_->LegacyBootStatus = EFI_NOT_FOUND;
    PutOption("Boot", 1, A, u"One");
    PutOption("Boot", 2, A, u"Legacy", paths::Path({paths::BbsNode(BBS_TYPE_HARDDRIVE)}));
    PutOption("Boot", 3, A, u"Three");
    SetOrder(u"BootOrder", {1, 2, 3});
    Put(u"LegacyDevOrder", gLegacyDevOrderGuid, {BBS_TYPE_HARDDRIVE, 0, 0, 0, 6, 0, 3, 0, 5, 0});
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    ASSERT_EQ(FindBootOption(2)->LegacyDeviceCount, 2);
    Image(VendorPath(1), "one");
    Image(VendorPath(3), "three");
  }
  void TearDown() override {
    Legacy_.reset();
    LaunchTest::TearDown();
  }
  UINT16 Priority(UINT16 Index) { return Legacy_->Table()[Index].BootPriority; }
  std::unique_ptr<host::LegacyBios> Legacy_;
};

TEST_F(BootManagerEntryTest, AnEntryBootsItsOptionAndALegacyDeviceGoesFirst) {
  EXPECT_EQ(BootBootManagerEntry(3), EFI_SUCCESS);
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].Name, "three");
  EXPECT_EQ(Runs[0].BootCurrent, U16List({3}));
  EXPECT_EQ(gTrail.front(), "hook:BootManager");

  EXPECT_EQ(BootBootManagerEntry(2), EFI_NOT_FOUND) << "LegacyBoot's answer";
  EXPECT_EQ(Priority(5), 0) << "the chosen device first";
  EXPECT_EQ(Priority(3), 1) << "then the group in order";
  EXPECT_EQ(Priority(0), BBS_UNPRIORITIZED_ENTRY);
  EXPECT_EQ(Legacy_->BootRequests.size(), 1u);
  EXPECT_FALSE(Has(u"BootCurrent"));

  EXPECT_EQ(BootBootManagerEntry(4), EFI_OUT_OF_RESOURCES) << "n equal to the entry count";
  Legacy_->GetBbsInfoStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(BootBootManagerEntry(1), EFI_UNSUPPORTED) << "no priorities, no legacy boot";
  EXPECT_EQ(Legacy_->BootRequests.size(), 1u);
}

TEST_F(BootManagerEntryTest, WithoutOptionsOrWithAStaleLastNumberNothingIsFound) {
  SetOrder(u"BootOrder", {1, 9});
  EXPECT_EQ(BootBootManagerEntry(8), EFI_NOT_FOUND);
  EXPECT_EQ(BootBootManagerEntry(1), EFI_NOT_FOUND) << "9 is passed over, 1 is entry 0 and there is no entry 1";
  FreeBootOptionArray(&gBootOptions);
  Fw().variables().Remove(u"BootOrder", gEfiGlobalVariableGuid);
  EXPECT_EQ(BootBootManagerEntry(0), EFI_NOT_FOUND);
}

TEST_F(BootManagerEntryTest, TheBootMenuChoiceBootsFirstThenTheOthersInOrder) {
  UseEngineVariables();
  ASSERT_EQ(BuildBootNowList(), EFI_SUCCESS);
  ASSERT_EQ(gBootNowCount, 4u);
  EXPECT_EQ(std::u16string((const char16_t *)gBootNowList[2].Name), u"Five");
  EXPECT_EQ(Stored(u"BootNowCount", gBootNowCountVariableGuid), U16List({4}));
  Image(VendorPath(1), "one", EFI_ABORTED);
  Image(VendorPath(3), "three", EFI_ABORTED);
  BootMenuChoice = 3;
  EnterSetupRequest = 0;
  BootFromBootMenu();
  std::vector<std::string> Names;
  for (const ImageRun &R : Runs) Names.push_back(R.Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"three", "one"}));
  EXPECT_EQ(Legacy_->BootRequests.size(), 2u) << "both legacy devices were tried between them";
  Runs.clear();
  EnterSetupRequest = 1;
  BootFromBootMenu();
  EXPECT_TRUE(Runs.empty()) << "setup was asked for";
  EnterSetupRequest = 0;
}

}  // namespace
}  // namespace boot_tests
