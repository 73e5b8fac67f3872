// The Internet path of the update tool: the network-stack switch, the
// server choice, the octet limits, the buttons, and whole updates against
// real servers (dnsmasq for DHCP and DNS, nginx for the index and the
// signed archive) and against scripted peers (PPPoE, silent or unhelpful
// DNS servers, NICs without a cable), with the image's flash driver
// recording the write.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include <openssl/sha.h>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "guid/BoardVariables.h"
#include "host/board/SampleBoard.h"
#include "host/bs/Clock.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/flash/ImageFlashDriver.h"
#include "host/hii/HiiDatabase.h"
#include "protocol/KovoPppoeData.h"
#include "resources/strings/SetupStrings.h"
#include "support/PppoePeer.h"
#include "update/NetFixture.h"
#include "update/flash/ImageSignature.h"
#include "update/net/Pppoe.h"
#include "update/online/OnlineUpdate.h"

namespace update_tests {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr EFI_GUID kNetworkStackVarGuid = {0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};
constexpr EFI_GUID kDnsAddressGuid = {0x519FBE61, 0x6F75, 0x4417, {0xAC, 0x06, 0x42, 0x7A, 0xA4, 0x26, 0xDF, 0xFF}};
constexpr uint32_t kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
const char kIndexPath[] = "/pub/KOVO/mb/idx/AM4/private/ZEB-KESTRA-EXTREME.idx";
const char kServer[] = "update.kovo.test";

std::string Index(const std::string &Version) {
  return "[ZEB-KESTRA-EXTREME]\r\n<version>2312\r\n<release-date>01/12/2023\r\n<path>/BIOS/ZEB/A2312.ZIP\r\n"
         "<version>" + Version + "\r\n<release-date>05/10/2024\r\n<path>/BIOS/ZEB/A" + Version + ".ZIP\r\n";
}

struct Box {
  std::string Title, Text;
  UINT8 Type;
};

class OnlineUpdateTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ForgetEngineHii();
    ASSERT_NO_FATAL_FAILURE(RegisterOwnPackage());
    Current = this;
    SavedBox_ = gPostMessageProtocol.MessageBox;
    gPostMessageProtocol.MessageBox = RecordBox;
    SavedSettings_ = gOnlineUpdateSettings;
    Driver = std::make_unique<host::ImageFlashDriver>(Fw());
    Driver->RegisterImage();
    Image = host::WithCapsuleHeader(host::BuildFirmwareVolumeImage({host::FlashDriverFile(Driver->Body())}));
    UINT8 Stack[9] = {1};
    ASSERT_EQ(gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, kNvBsRt, sizeof Stack, Stack), EFI_SUCCESS);
  }
  void TearDown() override {
    OnlineUpdateRelease();
    PppoeSessionFree();
    KOVO_PPPOE_DATA *Data = nullptr;
    if (!EFI_ERROR(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data))) {
      gBS->UninstallProtocolInterface(gImageHandle, &gKovoPppoeDataProtocolGuid, Data);
      gBS->FreePool(Data);
    }
    gPostMessageProtocol.MessageBox = SavedBox_;
    gOnlineUpdateSettings = SavedSettings_;
    Driver.reset();
    KeepOwnPackage();
    ReleaseHiiStringCaches();
    Current = nullptr;
    NetTest::TearDown();
    Net.reset();
  }

  static EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result) {
    Current->Boxes.push_back({host::ToAscii(Title), host::ToAscii(Text), Type});
    *Result = 0;
    if (!Current->Answers.empty()) {
      *Result = Current->Answers.front();
      Current->Answers.pop_front();
    }
    return EFI_SUCCESS;
  }

  static std::string Text(EFI_STRING_ID Token) {
    UINTN Size = 0;
    CHAR16 *Buffer = nullptr;
    GetHiiStringBuffer(EngineHiiHandle, Token, &Size, &Buffer);
    std::string Ascii = Buffer != nullptr ? host::ToAscii(Buffer) : "";
    gBS->FreePool(Buffer);
    return Ascii;
  }
  static std::string Message() { return Text(STR_ONLINE_MESSAGE_1) + "|" + Text(STR_ONLINE_MESSAGE_2); }
  static std::string Path() { return host::ToAscii(gOnlineUpdate.DownloadPath); }

  // dnsmasq and nginx serving the index and the archive of Version (its
  // image signed unless told otherwise); skipped where they cannot run.
  bool StartServers(const std::string &Version, bool Dhcp) {
    testing_support::TestNetOptions Options;
    Options.Dns = true;
    Options.Http = true;
    Options.Dhcp = Dhcp;
    Options.DhcpOffersClientAddress = true;
    Options.HostRecords = {{kServer, "server"}};
    Options.Files = {{kIndexPath, Index(Version)}};
    std::string Why;
    Net = testing_support::TestNet::Start(Options, &Why);
    if (Net == nullptr) {
      Skip = "no real server here: " + Why;
      return false;
    }
    if (Dhcp && !Net->Namespaces()) {
      Skip = "DHCP needs network namespaces (root or CAP_NET_ADMIN)";
      return false;
    }
    PutArchive("/BIOS/ZEB/A" + Version + ".ZIP", MakeZip("ZEB" + Version + ".CAP", AsString(Image)),
               host::SignUpdateImage(Image));
    gOnlineUpdateSettings.SecondServer = kServer;
    return true;
  }
  static std::string AsString(const Bytes &Data) { return std::string(Data.begin(), Data.end()); }
  void PutFile(const std::string &Name, const std::string &Contents) {
    std::filesystem::path File = std::filesystem::path(Net->WebRoot()) / Name.substr(1);
    std::filesystem::create_directories(File.parent_path());
    std::ofstream(File, std::ios::binary) << Contents;
  }
  // The archive and its detached signature (none when empty).
  void PutArchive(const std::string &Name, const std::string &Zip, const Bytes &Signature) {
    PutFile(Name, Zip);
    std::filesystem::path Sig = std::filesystem::path(Net->WebRoot()) / (Name.substr(1) + ".sig");
    std::filesystem::remove(Sig);
    if (!Signature.empty()) PutFile(Name + ".sig", AsString(Signature));
  }
  // An in-process NIC whose sockets reach the servers.
  host::NetworkInterface &WireNic(std::function<void(const Bytes &)> Answer) {
    host::NetworkInterfaceOptions Options = Net != nullptr ? Net->Nic() : host::NetworkInterfaceOptions{};
    Options.InProcessLink = true;
    Options.Transmitted = std::move(Answer);
    Options.PciDevice = (uint8_t)(0x10 + Nics.size());
    return AddNic(Options);
  }
  void Dhcp() {
    OnlineUpdate_ChooseDhcp();
    OnlineUpdate_ChooseDhcp();
  }

  static OnlineUpdateTest *Current;
  std::unique_ptr<testing_support::TestNet> Net;
  std::string Skip;
  std::unique_ptr<host::ImageFlashDriver> Driver;
  Bytes Image;
  std::vector<Box> Boxes;
  std::deque<UINT8> Answers;

 private:
  POST_MESSAGE_BOX SavedBox_ = nullptr;
  ONLINE_UPDATE_SETTINGS SavedSettings_{};
};

OnlineUpdateTest *OnlineUpdateTest::Current;

// ---- Variables, server, octets, buttons -----------------------------------------------------

TEST_F(OnlineUpdateTest, TheNetworkStackIsEnabledOnlyWhenBothVariablesSaySo) {
  struct Case {
    const char *What;
    int StackByte;        // -1: no NetworkStackVar
    int Switch, Mode;     // Setup bytes 631 and 637; -1: no Setup store
    bool Enabled;
    UINT8 Answer;         // to the question
  } const Cases[] = {
      {"stack on, setup switch off", 1, 0, 0, true, 0},
      {"stack on, switch on, mode 6", 1, 1, 6, true, 0},
      {"stack on, no setup store", 1, -1, -1, true, 0},
      {"stack on, switch on, mode 0: yes", 1, 1, 0, false, 0},
      {"stack off: yes", 0, 0, 0, false, 0},
      {"stack off: no", 0, 1, 0, false, 1},
      {"no stack variable: yes", -1, 0, 0, false, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Boxes.clear();
    Answers = {C.Answer};
    gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, 0, 0, nullptr);
    gRT->SetVariable(u"Setup", &gSetupVariableGuid, 0, 0, nullptr);
    gRT->SetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, 0, 0, nullptr);
    if (C.StackByte >= 0) {
      UINT8 Stack[9] = {(UINT8)C.StackByte, 0, 0, 0, 0, 0, 0, 0, 0x5A};
      gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, kNvBsRt, sizeof Stack, Stack);
    }
    if (C.Switch >= 0) {
      std::vector<UINT8> Setup(SETUP_VARIABLE_SIZE, 0x11);
      Setup[631] = (UINT8)C.Switch;
      Setup[637] = (UINT8)C.Mode;
      gRT->SetVariable(u"Setup", &gSetupVariableGuid, kNvBsRt, Setup.size(), Setup.data());
    }
    BOOLEAN Answer = FALSE;
    host::ScenarioResult Result = Fw().RunScenario([&] { Answer = EnsureNetworkStack(); });
    EXPECT_EQ(Answer != FALSE, C.Enabled);
    EXPECT_EQ(Boxes.size(), C.Enabled ? 0u : 1u);
    if (!Boxes.empty()) {
      EXPECT_EQ(Boxes[0].Title, "VA Duder 3 Update");
      EXPECT_EQ(Boxes[0].Type, 3) << "Yes and No";
    }
    bool Writes = !C.Enabled && C.Answer == 0;
    EXPECT_EQ(Result.Reset, Writes);
    UINT8 Update = 0;
    UINT32 Attributes = 0;
    UINTN Size = 1;
    EXPECT_EQ(!EFI_ERROR(gRT->GetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, &Attributes, &Size, &Update)), Writes);
    if (!Writes) continue;
    EXPECT_EQ(Update, 1);
    EXPECT_EQ(Attributes, 3u);
    UINT8 Stack[9] = {};
    Size = sizeof Stack;
    ASSERT_EQ(gRT->GetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, &Attributes, &Size, Stack), EFI_SUCCESS);
    EXPECT_EQ(Stack[0], 1);
    EXPECT_EQ(Size, 9u);
    if (C.StackByte >= 0) {
      EXPECT_EQ(Attributes, kNvBsRt) << "attributes kept";
      EXPECT_EQ(Stack[8], 0x5A) << "the other bytes kept";
    }
    std::vector<UINT8> Setup(SETUP_VARIABLE_SIZE + 1);
    Size = Setup.size();
    ASSERT_EQ(gRT->GetVariable(u"Setup", &gSetupVariableGuid, &Attributes, &Size, Setup.data()), EFI_SUCCESS);
    EXPECT_EQ(Size, (UINTN)SETUP_VARIABLE_SIZE);
    EXPECT_EQ(Attributes, kNvBsRt);
    EXPECT_EQ(Setup[637], 6);
    EXPECT_EQ(Setup[631], C.Switch);
    EXPECT_EQ(Setup[0], 0x11);
  }
}

TEST_F(OnlineUpdateTest, FtmActiveFlagChoosesTheServerAndTheIndexFolder) {
  gOnlineUpdateSettings.DownloadServer = "download.example.test";
  gOnlineUpdateSettings.SecondServer = "second.example.test";
  struct Case {
    int Flag;  // -1: absent
    const char *Host, *Path;
  } const Cases[] = {
      {-1, "second.example.test", "/pub/KOVO/mb/idx/AM4/private/ZEB-KESTRA-EXTREME.idx"},
      {1, "second.example.test", "/pub/KOVO/mb/idx/AM4/private/ZEB-KESTRA-EXTREME.idx"},
      {0, "download.example.test", "/pub/KOVO/mb/idx/X399/ZEB-KESTRA-EXTREME.idx"},
      {2, "download.example.test", "/pub/KOVO/mb/idx/X399/ZEB-KESTRA-EXTREME.idx"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Flag);
    UINT8 Flag = (UINT8)C.Flag;
    gRT->SetVariable(u"FTMActiveFlag", &gBoardFlagsVariableGuid, C.Flag < 0 ? 0 : kNvBsRt, C.Flag < 0 ? 0 : 1, &Flag);
    EXPECT_STREQ(OnlineUpdateServerHost(), C.Host);
    CHAR8 Path[128];
    OnlineUpdateIndexPath(Path, sizeof Path);
    EXPECT_STREQ(Path, C.Path);
  }
  CHAR8 Short[10];
  OnlineUpdateIndexPath(Short, sizeof Short);
  EXPECT_STREQ(Short, "/pub/KOVO");
}

TEST_F(OnlineUpdateTest, OctetsAreClampedByTheirPlace) {
  struct Case {
    UINT32 Item;
    UINT16 Typed, Stored;
  } const Cases[] = {
      {0x1003B, 250, 223},  // IP address, first octet
      {0x1003C, 250, 250},  {0x1003E, 300, 255},
      {0x1003F, 250, 250},  // subnet mask, first octet
      {0x10042, 256, 255},
      {0x10043, 224, 223},  // gateway, first octet
      {0x10044, 255, 255},
      {0x10047, 223, 223},  // DNS server, first octet
      {0x10047, 999, 223},  {0x1004A, 65535, 255}, {0x1003B, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Item);
    OnlineUpdate_StoreOctet(C.Item, C.Typed);
    EXPECT_EQ(gOnlineUpdate.Octets[C.Item - 0x1003B], C.Stored);
  }
  UINT16 Before[16];
  std::memcpy(Before, gOnlineUpdate.Octets, sizeof Before);
  OnlineUpdate_StoreOctet(0x1004B, 5);
  OnlineUpdate_StoreOctet(0x1003A, 5);
  EXPECT_EQ(std::memcmp(Before, gOnlineUpdate.Octets, sizeof Before), 0) << "other item kinds store nothing";
}

TEST_F(OnlineUpdateTest, ConnectionTypeButtonsActOnTheirSecondActivation) {
  EXPECT_EQ(OnlineUpdate_Enter(), EFI_SUCCESS);
  EXPECT_TRUE(OnlineUpdate_DialogShown());
  EXPECT_TRUE(OnlineUpdate_NodeShown(ONLINE_PANEL_TYPE));
  OnlineUpdate_ChoosePppoe();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_TYPE) << "the first press only records the choice";
  OnlineUpdate_ChooseFixedIp();
  OnlineUpdate_ChoosePppoe();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_TYPE) << "a press of another button starts over";
  OnlineUpdate_Next();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_PPPOE);
  EXPECT_TRUE(OnlineUpdate_NodeShown(ONLINE_PANEL_PPPOE));
  EXPECT_FALSE(OnlineUpdate_NodeShown(ONLINE_PANEL_TYPE));
  EXPECT_EQ(gOnlineUpdate.ConnectionType, ONLINE_CONNECTION_PPPOE);
  OnlineUpdate_Back();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_TYPE);
  OnlineUpdate_Next();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_TYPE) << "no choice is pending";
  OnlineUpdate_ChooseFixedIp();
  OnlineUpdate_ChooseFixedIp();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_FIXED);
  OnlineUpdate_Cancel();
  EXPECT_FALSE(OnlineUpdate_DialogShown());

  // One buffer pair for every entry; long texts are cut to the buffer.
  CHAR16 *Account = gOnlineUpdate.Account;
  OnlineUpdate_Enter();
  EXPECT_EQ(gOnlineUpdate.Account, Account);
  std::u16string Long(300, u'x');
  OnlineUpdate_StoreText(ONLINE_ITEM_ACCOUNT, (const CHAR16 *)Long.c_str());
  EXPECT_EQ(StrLen(gOnlineUpdate.Account), (UINTN)ONLINE_CREDENTIAL_CHARS - 1);
}

// ---- Whole updates against real servers -----------------------------------------------------

TEST_F(OnlineUpdateTest, DhcpFindsANewerImageAndFlashesIt) {
  if (!StartServers("2405", true)) GTEST_SKIP() << Skip;
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  // No DnsAddress: the fallback server answers.
  gOnlineUpdateSettings.FallbackDnsServer = Ip(Net->ServerAddress());
  OnlineUpdate_Enter();
  OnlineUpdate_ChooseDhcp();
  EXPECT_EQ(Nic.DhcpDiscovers(), 0u) << "one press does nothing visible";
  OnlineUpdate_ChooseDhcp();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
  EXPECT_TRUE(OnlineUpdate_NodeShown(ONLINE_PANEL_CONFIRM));
  EXPECT_FALSE(OnlineUpdate_NodeShown(ONLINE_NODE_DOWNLOADING));
  EXPECT_EQ(Path(), "/BIOS/ZEB/A2405.ZIP");
  EXPECT_EQ(Text(STR_ONLINE_FILE_NAME), "A2405.ZIP");
  EXPECT_EQ(Text(STR_JX_INTERNET_STATUS), "Internet (Online)");
  EXPECT_EQ(std::memcmp(NetDnsServerAddress.Addr, Net->ServerAddress().data(), 4), 0);
  EXPECT_EQ(std::memcmp(NetStationAddress.Addr, Net->ClientAddress().data(), 4), 0) << "the lease";
  EXPECT_TRUE(gOnlineUpdate.Connected);

  host::ScenarioResult Result = Fw().RunScenario([] { OnlineUpdate_Download(); });
  EXPECT_TRUE(Result.Reset);
  ASSERT_EQ(Driver->Flashes.size(), 1u);
  EXPECT_EQ(Driver->Flashes[0].Head, Bytes(Image.begin(), Image.begin() + 32));
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Title, "Do you really want to update BIOS?");
  EXPECT_EQ(Boxes[0].Text,
            "Download successfully!\nBIOS information:\n  Model: ZEB-KESTRA-EXTREME\n  Ver. 2405\n  Date: 05/10/2024");
  EXPECT_EQ(Boxes[1].Text, "Update successfully! System will be reset!");
}

TEST_F(OnlineUpdateTest, AnEqualVersionKeepsTheConnectionForTheNextEntry) {
  if (!StartServers("2401", true)) GTEST_SKIP() << Skip;
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  EFI_IPv4_ADDRESS Dns = Ip(Net->ServerAddress());
  ASSERT_EQ(gRT->SetVariable(u"DnsAddress", &kDnsAddressGuid, kNvBsRt, 4, &Dns), EFI_SUCCESS);
  gOnlineUpdateSettings.FallbackDnsServer = Ip(192, 0, 2, 53);  // not asked
  OnlineUpdate_Enter();
  Dhcp();
  EXPECT_EQ(Message(), ":)|BIOS version is already up to date!");
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_MESSAGE);
  EXPECT_TRUE(OnlineUpdate_NodeShown(ONLINE_PANEL_MESSAGE));
  EXPECT_FALSE(OnlineUpdate_NodeShown(ONLINE_PANEL_TYPE));
  EXPECT_TRUE(gOnlineUpdate.Connected);
  EXPECT_EQ(Text(STR_JX_INTERNET_STATUS), "Internet (Online)");
  OnlineUpdate_MessageOk();
  EXPECT_FALSE(OnlineUpdate_DialogShown());

  // A newer release appears: the next entry asks the index at once.
  PutFile(kIndexPath, Index("2405"));
  PutArchive("/BIOS/ZEB/A2405.ZIP", MakeZip("ZEB2405.CAP", AsString(Image)), host::SignUpdateImage(Image));
  OnlineUpdate_Enter();
  EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
  EXPECT_EQ(Nic.DhcpDiscovers(), 1u) << "no new connection";
}

// Downloads that must not reach the flash: each is offered, confirmed and
// refused, with the driver of the image never started where its check
// comes first.
TEST_F(OnlineUpdateTest, BrokenOrUnsignedDownloadsAreNotFlashed) {
  if (!StartServers("2405", true)) GTEST_SKIP() << Skip;
  AddNic(Net->Nic());
  gOnlineUpdateSettings.FallbackDnsServer = Ip(Net->ServerAddress());
  std::string Zip = MakeZip("ZEB2405.CAP", AsString(Image));
  std::string BadCrc = Zip;
  BadCrc[BadCrc.size() - 20] ^= 0x40;
  Bytes Other;
  Bytes OtherSignature = host::SignWithOtherKey(Image, &Other);
  Bytes Flipped = host::SignUpdateImage(Image);
  Flipped[100] ^= 1;
  struct Case {
    const char *What;
    std::string Zip;
    Bytes Signature;
    const char *Message;  // the message pair, or
    const char *BoxText;  // the box
    bool Loaded;          // the image's driver started
  } const Cases[] = {
      {"a damaged archive", BadCrc, host::SignUpdateImage(Image),
       "File not found!|Server connection failed.\r\nPlease check your connection and try again.", nullptr, false},
      {"no signature on the server", Zip, {},
       "File not found!|Server connection failed.\r\nPlease check your connection and try again.", nullptr, false},
      {"signed by another key", Zip, OtherSignature, nullptr, "The downloaded file failed its signature check!", false},
      {"a damaged signature", Zip, Flipped, nullptr, "The downloaded file failed its signature check!", false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    PutArchive("/BIOS/ZEB/A2405.ZIP", C.Zip, C.Signature);
    Boxes.clear();
    OnlineUpdate_Enter();
    if (!gOnlineUpdate.Connected) Dhcp();
    ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
    host::ScenarioResult Result = Fw().RunScenario([] { OnlineUpdate_Download(); });
    EXPECT_FALSE(Result.Reset);
    EXPECT_TRUE(Driver->Flashes.empty());
    EXPECT_EQ(Driver->Starts > 0, C.Loaded);
    if (C.Message != nullptr) {
      EXPECT_EQ(Message(), C.Message);
      EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_MESSAGE);
      EXPECT_FALSE(gOnlineUpdate.Connected) << "a failed download takes the connection down";
      EXPECT_EQ(Text(STR_JX_INTERNET_STATUS), "Internet (Offline)");
    } else {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0].Title, "JxFlash");
      EXPECT_EQ(Boxes[0].Text, C.BoxText);
      EXPECT_FALSE(OnlineUpdate_DialogShown());
    }
  }
}

// The verified image's own version decides: an image that says it is the
// running version is not written even when the index said otherwise.
TEST_F(OnlineUpdateTest, TheImagesOwnVersionMustBeNewer) {
  if (!StartServers("2405", true)) GTEST_SKIP() << Skip;
  host::ImageFlashDriverOptions Same;
  Same.VersionPart2 = "01";
  Driver = std::make_unique<host::ImageFlashDriver>(Fw(), Same);
  Driver->RegisterImage();
  Image = host::WithCapsuleHeader(host::BuildFirmwareVolumeImage({host::FlashDriverFile(Driver->Body())}));
  PutArchive("/BIOS/ZEB/A2405.ZIP", MakeZip("ZEB2405.CAP", AsString(Image)), host::SignUpdateImage(Image));
  AddNic(Net->Nic());
  gOnlineUpdateSettings.FallbackDnsServer = Ip(Net->ServerAddress());
  OnlineUpdate_Enter();
  Dhcp();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
  host::ScenarioResult Result = Fw().RunScenario([] { OnlineUpdate_Download(); });
  EXPECT_FALSE(Result.Reset);
  EXPECT_TRUE(Driver->Flashes.empty());
  EXPECT_EQ(Message(), ":)|BIOS version is already up to date!");
}

TEST_F(OnlineUpdateTest, FixedAddressesMakeOneDefaultRoute) {
  if (!StartServers("2405", false)) GTEST_SKIP() << Skip;
  host::NetworkInterface &Nic = WireNic(nullptr);
  std::array<uint8_t, 4> Client = Net->ClientAddress(), Server = Net->ServerAddress();
  std::array<uint8_t, 4> Mask = {255, 255, 255, 0};
  OnlineUpdate_Enter();
  OnlineUpdate_ChooseFixedIp();
  OnlineUpdate_ChooseFixedIp();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_FIXED);
  for (int Octet = 0; Octet < 4; Octet++) {
    OnlineUpdate_StoreOctet(0x1003B + Octet, Client[Octet]);
    OnlineUpdate_StoreOctet(0x1003F + Octet, Mask[Octet]);
    OnlineUpdate_StoreOctet(0x10043 + Octet, Server[Octet]);
    OnlineUpdate_StoreOctet(0x10047 + Octet, Server[Octet]);
  }
  OnlineUpdate_SubmitAddresses();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
  EXPECT_EQ(std::memcmp(NetStationAddress.Addr, Client.data(), 4), 0);
  ASSERT_EQ(gOnlineUpdate.AddressRecord.RouteTableSize, 1u);
  const EFI_IP4_ROUTE_TABLE &Route = gOnlineUpdate.AddressRecord.RouteTable[0];
  EXPECT_EQ(Bytes(Route.SubnetAddress.Addr, Route.SubnetAddress.Addr + 4), Bytes(4, 0));
  EXPECT_EQ(Bytes(Route.SubnetMask.Addr, Route.SubnetMask.Addr + 4), Bytes(4, 0));
  EXPECT_EQ(Bytes(Route.GatewayAddress.Addr, Route.GatewayAddress.Addr + 4), Bytes(Server.begin(), Server.end()));
  size_t Defaults = 0;
  for (const host::NetRouteCall &Call : Nic.Routes()) {
    Defaults += !Call.Delete && Call.Gateway == Server && Call.Subnet == std::array<uint8_t, 4>{};
  }
  EXPECT_EQ(Defaults, 2u) << "one default route for the DNS and one for the HTTP child";
}

TEST_F(OnlineUpdateTest, PppoeWithAnOverlongAccountCutToThirtyTwoCharacters) {
  if (!StartServers("2405", false)) GTEST_SKIP() << Skip;
  const std::string Account = "a-very-long-account-name-of-forty-chars!";
  ASSERT_EQ(Account.size(), 40u);
  testing_support::PppoePeerOptions Options;
  Options.Name = Account.substr(0, 32);
  Options.Password = "secret";
  Options.ClientIp = Net->ClientAddress();
  Options.PrimaryDns = Net->ServerAddress();
  auto Peer = std::make_shared<std::unique_ptr<testing_support::PppoePeer>>();
  host::NetworkInterface &Nic = WireNic([Peer](const Bytes &Sent) {
    if (*Peer) (*Peer)->Take(Sent);
  });
  const uint8_t Mac[6] = {0x02, 0x00, 0x5E, 0xAC, 0x00, 0x01};
  *Peer = std::make_unique<testing_support::PppoePeer>(Mac, Options, [&Nic](const Bytes &F) { Nic.Arrive(F); });

  OnlineUpdate_Enter();
  OnlineUpdate_ChoosePppoe();
  OnlineUpdate_Next();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_PPPOE);
  std::u16string Name(Account.begin(), Account.end());
  OnlineUpdate_StoreText(ONLINE_ITEM_ACCOUNT, (const CHAR16 *)Name.c_str());
  OnlineUpdate_StoreText(ONLINE_ITEM_PASSWORD, u"secret");
  OnlineUpdate_SubmitAddresses();
  ASSERT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_CONFIRM) << Message();
  EXPECT_EQ((*Peer)->GoodAuthentications(), 1);
  EXPECT_EQ(std::memcmp(NetStationAddress.Addr, Net->ClientAddress().data(), 4), 0);
  EXPECT_EQ(std::memcmp(NetDnsServerAddress.Addr, Net->ServerAddress().data(), 4), 0);
  EXPECT_EQ(Bytes(gOnlineUpdate.SubnetMask.Addr, gOnlineUpdate.SubnetMask.Addr + 4), Bytes(4, 255));
  EXPECT_EQ(Bytes((uint8_t *)gOnlineUpdate.Account, (uint8_t *)(gOnlineUpdate.Account + ONLINE_CREDENTIAL_CHARS)),
            Bytes(2 * ONLINE_CREDENTIAL_CHARS, 0))
      << "the account is wiped once the session is up";
  EXPECT_EQ(gOnlineUpdate.Password[0], 0);
  std::string Log = this->Log();
  EXPECT_EQ(Log.find("secret"), std::string::npos);

  // Tear-down takes the session down with one PADT.
  OnlineUpdate_TearDown(ONLINE_TEARDOWN_CONNECTION);
  EXPECT_EQ((*Peer)->Count([](const Bytes &F) { return testing_support::PppoePeer::IsDiscovery(F, 0xA7); }), 1u);
  EXPECT_FALSE(gOnlineUpdate.Connected);
  EXPECT_EQ(Text(STR_JX_INTERNET_STATUS), "Internet (Offline)");
  EXPECT_EQ(Message(), "Connection Failed.|Please check your network connection and try again.");
  Peer->reset();
}

// ---- Scripted peers: DNS failures, NICs ----------------------------------------------------

// A DNS answer without an address for the query Q (name error).
Bytes NoAddress(const Bytes &Q) {
  Bytes R = Q;
  R[2] |= 0x80;
  R[3] = 0x83;
  return R;
}

// DHCP over in-process links on loopback: each NIC answers (or stays
// silent, a NIC without a cable) with a lease of 127.0.0.1, and its DNS
// queries go to DnsPort.
class OnlineUpdateLinkTest : public OnlineUpdateTest {
 protected:
  host::NetworkInterface &DhcpNic(uint16_t DnsPort, bool Cable) {
    host::NetworkInterfaceOptions Options;
    Options.RemotePorts[53] = DnsPort;
    Options.InProcessLink = true;
    Options.PciDevice = (uint8_t)(0x10 + Nics.size());
    auto Self = std::make_shared<host::NetworkInterface *>(nullptr);
    Options.Transmitted = [Self, Cable](const Bytes &Sent) {
      if (!Cable || Sent.size() < 14 + 28 + 243 || Sent[12] != 0x08) return;
      (*Self)->Arrive(
          DhcpAnswer(Sent, Sent[14 + 28 + 242] == 1 ? 2 : 5, {127, 0, 0, 1}, {127, 0, 0, 1}, {255, 0, 0, 0}));
    };
    host::NetworkInterface &Nic = AddNic(Options);
    *Self = &Nic;
    return Nic;
  }
  void Reset() {
    OnlineUpdateRelease();
    DnsSessionFree();
    Nics.clear();
  }
};

TEST_F(OnlineUpdateLinkTest, ThreeFailedLookupsEndInConnectionFailed) {
  gOnlineUpdateSettings.FallbackDnsServer = Ip(127, 0, 0, 1);
  for (bool Answer : {false, true}) {
    SCOPED_TRACE(Answer ? "the server knows no address" : "the server stays silent");
    testing_support::ScriptedUdpPeer Server(
        [Answer](const Bytes &Q) { return Answer ? std::vector<Bytes>{NoAddress(Q)} : std::vector<Bytes>{}; });
    host::NetworkInterface &Nic = DhcpNic(Server.Port(), true);
    uint64_t Start = Fw().clock().Now();
    OnlineUpdate_Enter();
    Dhcp();
    EXPECT_EQ(Server.Queries(), 3);
    EXPECT_EQ(Message(), "Connection Failed.|Please check your network connection and try again.");
    EXPECT_EQ(gOnlineUpdate.CurrentPanel, (UINT32)ONLINE_PANEL_MESSAGE);
    EXPECT_FALSE(gOnlineUpdate.Connected);
    if (!Answer) EXPECT_GE(Fw().clock().Now() - Start, 300000000u) << "three 10 s time-outs";
    EXPECT_EQ(Nic.LiveChildren(), 1u) << "only the last lookup's UDP child is left";
    Reset();
  }
}

TEST_F(OnlineUpdateLinkTest, TheSecondNicIsTriedOnlyWhenThereAreExactlyTwo) {
  testing_support::ScriptedUdpPeer Server([](const Bytes &Q) { return std::vector<Bytes>{NoAddress(Q)}; });
  for (int Count : {2, 3}) {
    SCOPED_TRACE(Count);
    std::vector<host::NetworkInterface *> Made;
    for (int Index = 0; Index < Count; Index++) {
      Made.push_back(&DhcpNic(Server.Port(), Index != 0));  // the first has no cable
    }
    OnlineUpdate_Enter();
    Dhcp();
    EXPECT_GT(Made[0]->DhcpDiscovers(), 0u);
    if (Count == 2) {
      EXPECT_EQ(Made[1]->DhcpDiscovers(), 1u);
      EXPECT_EQ(gOnlineUpdate.InterfaceIndex, 1u);
      EXPECT_EQ(std::memcmp(gOnlineUpdate.StationAddress.Addr, Ip(127, 0, 0, 1).Addr, 4), 0);
      EXPECT_EQ(Made[1]->LiveChildren(), 1u) << "the DNS child went to the second NIC";
    } else {
      EXPECT_EQ(Made[1]->DhcpDiscovers(), 0u);
      EXPECT_EQ(Made[2]->DhcpDiscovers(), 0u);
      EXPECT_EQ(gOnlineUpdate.InterfaceIndex, 0u);
    }
    EXPECT_EQ(Message(), "Connection Failed.|Please check your network connection and try again.");
    Reset();
  }
}

// ---- The image signature ----------------------------------------------------------------

TEST(ImageSignature, Sha256MatchesAroundTheBlockAndPaddingBorders) {
  uint8_t Digest[32], Reference[32];
  Sha256("abc", 3, Digest);
  EXPECT_EQ(Bytes(Digest, Digest + 4), (Bytes{0xBA, 0x78, 0x16, 0xBF}));
  Bytes Data(1000);
  for (size_t Index = 0; Index < Data.size(); Index++) Data[Index] = (uint8_t)(Index * 7 + 3);
  for (size_t Length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000}) {
    SCOPED_TRACE(Length);
    Sha256(Data.data(), Length, Digest);
    SHA256(Data.data(), Length, Reference);
    EXPECT_EQ(Bytes(Digest, Digest + 32), Bytes(Reference, Reference + 32));
  }
}

TEST(ImageSignature, OnlyTheBuiltInKeysSignatureOfTheSameBytesPasses) {
  Bytes Image(5000);
  for (size_t Index = 0; Index < Image.size(); Index++) Image[Index] = (uint8_t)(Index ^ (Index >> 8));
  Bytes Good = host::SignUpdateImage(Image);
  Bytes OtherModulus;
  Bytes Other = host::SignWithOtherKey(Image, &OtherModulus);
  Bytes Changed = Image;
  Changed[4999] ^= 0x80;
  Bytes Flipped = Good;
  Flipped[255] ^= 1;
  Bytes AllOnes(256, 0xFF);  // above every modulus
  struct Case {
    const char *What;
    const Bytes *Data, *Signature;
    size_t SignatureSize;
    EFI_STATUS Expected;
  } const Cases[] = {
      {"the signed image", &Image, &Good, 256, EFI_SUCCESS},
      {"one bit of the image changed", &Changed, &Good, 256, EFI_SECURITY_VIOLATION},
      {"one bit of the signature changed", &Image, &Flipped, 256, EFI_SECURITY_VIOLATION},
      {"another key's signature", &Image, &Other, 256, EFI_SECURITY_VIOLATION},
      {"a value above the modulus", &Image, &AllOnes, 256, EFI_SECURITY_VIOLATION},
      {"a short signature", &Image, &Good, 255, EFI_SECURITY_VIOLATION},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(VerifyImageSignature(C.Data->data(), C.Data->size(), C.Signature->data(), C.SignatureSize), C.Expected);
  }
  EXPECT_EQ(VerifyImageSignatureWithKey(OtherModulus.data(), Image.data(), Image.size(), Other.data(), 256),
            EFI_SUCCESS);
  EXPECT_EQ(VerifyImageSignature(Image.data(), Image.size(), nullptr, 256), EFI_SECURITY_VIOLATION);
}

}  // namespace
}  // namespace update_tests
