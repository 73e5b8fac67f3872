// The Internet path: its entry, the connection by type, the index check,
// the download with its checks, and the tear-down.
#include "update/online/OnlineUpdate.h"

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "guid/BoardVariables.h"
#include "protocol/ImageFlash.h"
#include "protocol/ManagedNetwork.h"
#include "resources/strings/SetupStrings.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/ImageSignature.h"
#include "update/flash/JxFlash.h"
#include "update/flash/JxFlashPage.h"
#include "update/net/NetClients.h"
#include "update/net/Pppoe.h"

// Takes the user from choosing a connection type to flashing a downloaded image. The buttons
// record a choice in gOnlineUpdate, OnlineUpdate_Connect obtains the addresses for that type, and
// ConnectServices resolves the server and opens the HTTP session. OnlineUpdate_CheckIndex then
// offers a newer release, and OnlineUpdate_Download fetches it, checks signature and version, and
// asks before flashing. Most failures end in OnlineUpdate_TearDown, which picks the message by its
// kind and stops the link where that kind calls for it. The network protocols must be installed
// before a connection is attempted, and the index check needs the session that a connection leaves
// behind.
ONLINE_UPDATE_SETTINGS gOnlineUpdateSettings = {SETUP_UPDATE_DOWNLOAD_SERVER, SETUP_UPDATE_SECOND_SERVER,
                                                {{SETUP_FALLBACK_DNS_SERVER}}};
// Shared by the dialog, connection and download steps, and kept between entries: a connection made
// earlier is used again by OnlineUpdate_Enter until a tear-down clears Connected.
ONLINE_UPDATE_STATE gOnlineUpdate;

namespace {

// NetworkStackVar: byte 0 is 1 while the platform's network stack is on.
constexpr EFI_GUID kNetworkStackVarGuid = {0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};
// Size of the read buffer, and of the variable when it has to be created because it could not be
// read.
constexpr UINTN kNetworkStackVarSize = 9;
// DnsAddress: the DNS server the platform's own DHCP learnt (4 bytes).
constexpr EFI_GUID kDnsAddressGuid = {0x519FBE61, 0x6F75, 0x4417, {0xAC, 0x06, 0x42, 0x7A, 0xA4, 0x26, 0xDF, 0xFF}};
constexpr UINTN kSetupByteStackSwitch = 631;
// The higher of the two Setup offsets used here. EnsureNetworkStack tests the variable's size
// against this one alone, which covers the offset 631 as well; a change of either offset must keep
// that true.
constexpr UINTN kSetupByteStackMode = 637;
constexpr UINT8 kSetupStackModeOn = 6;
constexpr UINT32 kNewVariableAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// The four DeviceHandle lists of the state.
enum { kCableList = 0, kPppoeList = 1, kDnsList = 2, kHttpList = 3 };

// Counts repeats, not lookups: with 2, a name is asked for at most three times.
constexpr UINTN kDnsRetries = 2;
constexpr UINTN kInfoChars = 100;

const EFI_IPv4_ADDRESS kNoAddress = {{0, 0, 0, 0}};
// The PPPoE link is point to point, so its mask covers the one local address and no neighbours.
const EFI_IPv4_ADDRESS kHostMask = {{255, 255, 255, 255}};

// The login record lives as long as the PPPoE session (its discovery
// fields are the session's); the secrets in it only for one PPPOEInit.
PPPOE_CONFIG mLogin;

BOOLEAN IsZeroAddress(const EFI_IPv4_ADDRESS &Address) {
  return Address.Addr[0] == 0 && Address.Addr[1] == 0 && Address.Addr[2] == 0 && Address.Addr[3] == 0;
}

// Clears the pointer and the count together. HandleAt trusts the count, so a count left behind
// would make it read through a NULL list. It also has to run before a driver call fills the list
// again, or the old buffer would be lost.
VOID FreeHandleList(UINTN List) {
  DxeFreePool(gOnlineUpdate.Handles[List]);
  gOnlineUpdate.Handles[List] = NULL;
  gOnlineUpdate.HandleCount[List] = 0;
}

VOID FreeHandleLists() {
  for (UINTN List = 0; List < 4; List++) {
    FreeHandleList(List);
  }
}

// The handle at the interface index of a list; NULL past its end.
EFI_HANDLE HandleAt(UINTN List) {
  // One interface index serves the cable, PPPoE, DNS and HTTP lists alike, so the code relies on
  // these lists naming the interfaces in the same order. With one handle and index 1 the result is
  // NULL, which is passed on to the driver call.
  return gOnlineUpdate.InterfaceIndex < gOnlineUpdate.HandleCount[List]
             ? gOnlineUpdate.Handles[List][gOnlineUpdate.InterfaceIndex]
             : NULL;
}

// The second interface is tried only when exactly two exist.
BOOLEAN HasSecondInterface(UINTN List) { return gOnlineUpdate.HandleCount[List] == 2; }

// Both credential buffers wiped (they stay allocated for the next entry).
VOID WipeCredentials() {
  // The buffers may be NULL: their allocation in OnlineUpdate_Enter can fail without ending the
  // entry, and a release before any entry finds none.
  if (gOnlineUpdate.Account != NULL) {
    NetWipe(gOnlineUpdate.Account, ONLINE_CREDENTIAL_CHARS * sizeof(CHAR16));
  }
  if (gOnlineUpdate.Password != NULL) {
    NetWipe(gOnlineUpdate.Password, ONLINE_CREDENTIAL_CHARS * sizeof(CHAR16));
  }
  NetWipe(mLogin.Login_Name, sizeof mLogin.Login_Name);
  NetWipe(mLogin.Login_Password, sizeof mLogin.Login_Password);
}

// A UCS-2 text narrowed to ASCII (low byte of each character), at most
// kPppoeCredentialMax characters: PAP carries no more.
VOID NarrowCredential(const CHAR16 *Text, CHAR8 *Out, UINTN OutSize) {
  UINTN Length = 0;
  // Stops at the end of the text, at the protocol's limit or one short of the buffer, whichever
  // comes first, so there is room for the terminator. OutSize must be at least 1. A missing text
  // gives an empty string. A character above 0xFF loses its high byte: U+0141 becomes 0x41, the
  // letter A.
  while (Text != NULL && Text[Length] != 0 && Length < kPppoeCredentialMax && Length + 1 < OutSize) {
    Out[Length] = (CHAR8)Text[Length];
    Length++;
  }
  Out[Length] = 0;
}

// PPPOEInit on the handle at the interface index with the secrets put into
// the login record just for the call (the client copies them).
EFI_STATUS PppoeInit() {
  KOVO_PPPOE_PROTOCOL *Pppoe = gOnlineUpdate.Protocols.Pppoe;
  NarrowCredential(gOnlineUpdate.Account, mLogin.Login_Name, sizeof mLogin.Login_Name);
  NarrowCredential(gOnlineUpdate.Password, mLogin.Login_Password, sizeof mLogin.Login_Password);
  EFI_STATUS Status = Pppoe->PPPOEInit(Pppoe, HandleAt(kPppoeList), &gOnlineUpdate.PppoeSession, &mLogin);
  // Wiped before the status is looked at, so a failed init leaves no secrets in the record either.
  // The two UCS-2 buffers stay filled, because a second interface may need them;
  // OnlineUpdate_Connect wipes those.
  NetWipe(mLogin.Login_Name, sizeof mLogin.Login_Name);
  NetWipe(mLogin.Login_Password, sizeof mLogin.Login_Password);
  return Status;
}

// The session's managed-network configuration cleared (a failed discovery
// on the second interface).
VOID ClearPppoeNetwork() {
  PPPOE_SESSION *Session = gOnlineUpdate.PppoeSession;
  if (Session != NULL && Session->Mnp != NULL) {
    // Configure with NULL resets the managed-network instance and drops its pending operations.
    Session->Mnp->Configure(Session->Mnp, NULL);
  }
}

// Discovery and Session on interface 1 after a failure on 0: fail (0) for
// an init failure, (1) for the others.
EFI_STATUS PppoeOnSecondInterface(UINTN Stages, EFI_IPv4_ADDRESS *Local, EFI_IPv4_ADDRESS *Dns, UINT8 *Kind) {
  KOVO_PPPOE_PROTOCOL *Pppoe = gOnlineUpdate.Protocols.Pppoe;
  gOnlineUpdate.InterfaceIndex = 1;
  EFI_STATUS Status = PppoeInit();
  if (EFI_ERROR(Status)) {
    *Kind = ONLINE_TEARDOWN_NO_LINK;
    return Status;
  }
  Status = Pppoe->Discovery(Pppoe, gOnlineUpdate.PppoeSession);
  if (EFI_ERROR(Status)) {
    ClearPppoeNetwork();
    *Kind = ONLINE_TEARDOWN_CONNECTION;
    return Status;
  }
  if (Stages < 3) {
    return EFI_SUCCESS;
  }
  Status = Pppoe->Session(Pppoe, gOnlineUpdate.PppoeSession, Local, Dns);
  *Kind = ONLINE_TEARDOWN_CONNECTION;
  return Status;
}

// The PPPoE stages; on failure *Kind says the tear-down.
EFI_STATUS ConnectPppoe(EFI_IPv4_ADDRESS *Local, EFI_IPv4_ADDRESS *Dns, UINT8 *Kind) {
  KOVO_PPPOE_PROTOCOL *Pppoe = gOnlineUpdate.Protocols.Pppoe;
  *Kind = ONLINE_TEARDOWN_NO_LINK;
  gOnlineUpdate.InterfaceIndex = 0;
  EFI_STATUS Status = PppoeInit();
  if (EFI_ERROR(Status)) {
    if (!HasSecondInterface(kPppoeList)) {
      return Status;
    }
    gOnlineUpdate.InterfaceIndex = 1;
    Status = PppoeInit();
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  Status = Pppoe->Discovery(Pppoe, gOnlineUpdate.PppoeSession);
  if (EFI_ERROR(Status)) {
    if (!HasSecondInterface(kPppoeList) || gOnlineUpdate.InterfaceIndex == 1) {
      return Status;
    }
    Status = PppoeOnSecondInterface(2, Local, Dns, Kind);
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  Status = Pppoe->Session(Pppoe, gOnlineUpdate.PppoeSession, Local, Dns);
  if (EFI_ERROR(Status)) {
    *Kind = ONLINE_TEARDOWN_CONNECTION;
    if (!HasSecondInterface(kPppoeList) || gOnlineUpdate.InterfaceIndex == 1) {
      return Status;
    }
    Status = PppoeOnSecondInterface(3, Local, Dns, Kind);
  }
  return Status;
}

// "%d.%d.%d.%d" of four octets through the HTTP client's converter.
VOID OctetsToAddress(const UINT16 *Octets, EFI_IPv4_ADDRESS *Address) {
  CHAR16 Text[20];
  UnicodeSPrint(Text, sizeof Text / sizeof Text[0], u"%d.%d.%d.%d", Octets[0], Octets[1], Octets[2], Octets[3]);
  gOnlineUpdate.Protocols.Http->TextToIpv4Address(Text, Address);
}

// The address record's route table from an earlier DHCP lease.
VOID ReleaseAddressRecord() {
  // A fixed address points RouteTable at FixedRoute, which lies inside gOnlineUpdate and was not
  // allocated from pool; freeing it would hand the allocator a foreign address. Other tables are
  // freed here. The record is zeroed afterwards, so a second call finds nothing to free.
  if (gOnlineUpdate.AddressRecord.RouteTable != NULL &&
      gOnlineUpdate.AddressRecord.RouteTable != &gOnlineUpdate.FixedRoute) {
    DxeFreePool(gOnlineUpdate.AddressRecord.RouteTable);
  }
  ZeroMem(&gOnlineUpdate.AddressRecord, sizeof gOnlineUpdate.AddressRecord);
}

// The DNS server for DHCP: DnsAddress, or the fallback when it is absent
// or all zero.
EFI_IPv4_ADDRESS DhcpDnsServer() {
  EFI_IPv4_ADDRESS Address = kNoAddress;
  UINTN Size = sizeof Address;
  // A variable longer than 4 bytes makes GetVariable fail, and a shorter one is caught by the size
  // test, so a partly filled address is not used.
  if (EFI_ERROR(gRT->GetVariable(u"DnsAddress", &kDnsAddressGuid, NULL, &Size, &Address)) || Size != 4 ||
      IsZeroAddress(Address)) {
    return gOnlineUpdateSettings.FallbackDnsServer;
  }
  return Address;
}

// Fails the connection: the tear-down of Kind and the status.
EFI_STATUS Fail(UINT8 Kind, EFI_STATUS Status) {
  OnlineUpdate_TearDown(Kind);
  return Status;
}

// Connect on the current type after the addresses are known.
EFI_STATUS ConnectServices(UINT8 Type) {
  NET_PROTOCOL_SET *Set = &gOnlineUpdate.Protocols;
  // PPPoE has no address record: its addresses come from the session, and the record could still
  // hold those of an earlier DHCP or fixed connection.
  EFI_IP4_IPCONFIG_DATA *Record = Type == ONLINE_CONNECTION_PPPOE ? NULL : &gOnlineUpdate.AddressRecord;

  FreeHandleList(kDnsList);
  EFI_STATUS Status = Set->Dns->DNSDeviceHandle(Set->Dns, &gOnlineUpdate.HandleCount[kDnsList],
                                                &gOnlineUpdate.Handles[kDnsList]);
  if (EFI_ERROR(Status)) {
    gBS->CloseProtocol(NetworkToolHandle(), &gKovoDnsProtocolGuid, gImageHandle, NetworkToolHandle());
    return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
  }
  // A failed lookup (a time-out, or a reply without a usable address) asks
  // the fallback server again, twice at most.  DNSInit releases the
  // previous session's UDP child before it makes the next.
  for (UINTN Retry = 0;; Retry++) {
    // Set again on each turn, because a failed lookup may have replaced DnsServer with the
    // fallback.
    NetStationAddress = gOnlineUpdate.StationAddress;
    NetDnsServerAddress = gOnlineUpdate.DnsServer;
    Status = Set->Dns->DNSInit(Set->Dns, &gOnlineUpdate.DnsSession, gOnlineUpdate.SubnetMask);
    if (EFI_ERROR(Status)) {
      return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
    }
    Status = Set->Dns->DNSConnect(Set->Dns, HandleAt(kDnsList), Record, gOnlineUpdate.DnsSession);
    if (EFI_ERROR(Status)) {
      return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
    }
    Status = Set->Dns->GetIPbyName(Set->Dns, gOnlineUpdate.DnsSession, gOnlineUpdate.ServerHost);
    DebugPrint(DEBUG_INFO, "OnlineUpdate: resolve %a = %r\n", gOnlineUpdate.ServerHost, Status);
    if (Status == EFI_SUCCESS) {
      break;
    }
    // Retry is 0 and then 1 for the two repeats; at 2 the test fails and the last status is
    // handled below. Errors other than a time-out or status 1 are not repeated.
    if ((Status == EFI_TIMEOUT || Status == 1) && Retry < kDnsRetries) {
      gOnlineUpdate.DnsServer = gOnlineUpdateSettings.FallbackDnsServer;
      continue;
    }
    // Status 1 has no error bit, so EFI_ERROR would take it for success. It is turned into a real
    // error before it reaches a caller.
    if (Status == 1) {
      Status = EFI_NOT_FOUND;
    }
    if (Type == ONLINE_CONNECTION_FIXED) {
      return Status;  // the caller tries the other interface
    }
    return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
  }

  FreeHandleList(kHttpList);
  Status = Set->Http->DeviceHandle(Set->Http, &gOnlineUpdate.HandleCount[kHttpList], &gOnlineUpdate.Handles[kHttpList]);
  if (EFI_ERROR(Status)) {
    return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
  }
  Status = Set->Http->HTTPInit(Set->Http, &gOnlineUpdate.HttpSession, gOnlineUpdate.StationAddress,
                               gOnlineUpdate.SubnetMask);
  if (EFI_ERROR(Status)) {
    return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
  }
  Status = Set->Http->HTTPConnect(Set->Http, HandleAt(kHttpList), Record, gOnlineUpdate.HttpSession);
  if (EFI_ERROR(Status)) {
    return Fail(ONLINE_TEARDOWN_CONNECTION, Status);
  }
  // Both protocols get the new session here, as the calls that follow the connection work on it.
  // ConnectedType is kept apart from ConnectionType, which changes as soon as the user carries out
  // another choice.
  Set->Http->Session = gOnlineUpdate.HttpSession;
  Set->Download->Session = gOnlineUpdate.HttpSession;
  gOnlineUpdate.Connected = TRUE;
  gOnlineUpdate.ConnectedType = Type;
  return EFI_SUCCESS;
}

// The version of the two version texts joined ("24", "01": 2401); 0 when
// they are not digits.
UINTN VersionOf(const CHAR8 *Part1, const CHAR8 *Part2) {
  UINTN Value = 0;
  UINTN Digits = 0;
  const CHAR8 *const Parts[2] = {Part1, Part2};
  // Both parts feed one number, so leading zeros of the second keep their place: "5" and "01" give
  // 501. A NULL part adds nothing. A tenth digit or any other character gives 0, which
  // OnlineUpdate_Download treats as not newer than the running version.
  for (const CHAR8 *Part : Parts) {
    for (const CHAR8 *Char = Part; Char != NULL && *Char != 0; Char++) {
      if (*Char < '0' || *Char > '9' || ++Digits > 9) {
        return 0;
      }
      Value = Value * 10 + (UINTN)(*Char - '0');
    }
  }
  return Value;
}

// The detached signature of the image at Path: fetched into the session's
// archive buffer (the unzipped image stays where it is) and checked.
EFI_STATUS CheckSignature(const CHAR8 *Path, VOID *Image, UINTN ImageSize, BOOLEAN *Fetched) {
  // Path must be shorter than ONLINE_DOWNLOAD_PATH_CHARS. The suffix's size includes its
  // terminator, which ends the joined text, so the longest path still fits.
  CHAR8 SignaturePath[ONLINE_DOWNLOAD_PATH_CHARS + sizeof ONLINE_SIGNATURE_SUFFIX];
  UINTN Length = AsciiStrLen(Path);
  CopyMem(SignaturePath, Path, Length);
  CopyMem(SignaturePath + Length, ONLINE_SIGNATURE_SUFFIX, sizeof ONLINE_SIGNATURE_SUFFIX);
  DOWNLOAD_FILE_PROTOCOL *Download = gOnlineUpdate.Protocols.Download;
  *Fetched = FALSE;
  EFI_STATUS Status = Download->Download_File(Download, gOnlineUpdate.ServerHost, SignaturePath, FALSE, FALSE, NULL, NULL);
  HTTP_SESSION *Session = gOnlineUpdate.HttpSession;
  if (EFI_ERROR(Status) || Session == NULL) {
    DebugPrint(DEBUG_ERROR, "OnlineUpdate: signature %a = %r\n", SignaturePath, Status);
    // Fetched is still FALSE here. It lets the caller tell a signature that could not be
    // downloaded, which tears the connection down, from one that was fetched and did not match,
    // which shows a message and keeps the connection.
    return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
  }
  *Fetched = TRUE;
  Status = VerifyImageSignature(Image, ImageSize, Session->Zip, Session->zipRomSize);
  DebugPrint(DEBUG_INFO, "OnlineUpdate: signature check = %r\n", Status);
  return Status;
}

}  // namespace

// ---- Variables and the server -----------------------------------------------------------

BOOLEAN EnsureNetworkStack(VOID) {
  UINT8 Stack[kNetworkStackVarSize] = {};
  UINT32 StackAttributes = kNewVariableAttributes;
  UINTN StackSize = sizeof Stack;
  BOOLEAN HaveStack =
      !EFI_ERROR(gRT->GetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, &StackAttributes, &StackSize, Stack));
  if (!HaveStack) {
    // A failed read may have changed the size and the attributes, and both are used again for the
    // write, so they go back to the values for a new variable.
    StackAttributes = kNewVariableAttributes;
    StackSize = sizeof Stack;
    ZeroMem(Stack, sizeof Stack);
  }
  UINT8 *Setup = NULL;
  UINTN SetupSize = 0;
  UINT32 SetupAttributes = 0;
  BOOLEAN HaveSetup = !EFI_ERROR(DxeGetVariable(u"Setup", &gSetupVariableGuid, &SetupAttributes, &SetupSize,
                                                (VOID **)&Setup)) &&
                      SetupSize > kSetupByteStackMode;
  // The Setup bytes can overrule the variable: with Stack[0] at 1, byte 637 other than 6 and byte
  // 631 at 1, the stack counts as off. Without a usable Setup variable Stack[0] decides alone.
  BOOLEAN Enabled = Stack[0] == 1 && !(HaveSetup && Setup[kSetupByteStackMode] != kSetupStackModeOn &&
                                       Setup[kSetupByteStackSwitch] == 1);
  if (Enabled) {
    DxeFreePool(Setup);
    return TRUE;
  }
  // Starts at 1, the value for no, so a box that leaves Answer untouched changes nothing; 0 is
  // yes.
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(STR_JX_ONLINE_TITLE, STR_JX_ENABLE_NETWORK, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer != 0) {
    DxeFreePool(Setup);
    return FALSE;
  }
  Stack[0] = 1;
  gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, StackAttributes, StackSize, Stack);
  // The platform's setup store is written back only as it was read: a
  // missing store is not made up.
  if (HaveSetup) {
    Setup[kSetupByteStackMode] = kSetupStackModeOn;
    gRT->SetVariable(u"Setup", &gSetupVariableGuid, SetupAttributes, SetupSize, Setup);
  }
  DxeFreePool(Setup);
  UINT8 Update = 1;
  // Written before the reset with the non-volatile attribute, so that it is still there after the
  // cold start.
  gRT->SetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, kNewVariableAttributes, sizeof Update, &Update);
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
  return FALSE;
}

// FTMActiveFlag absent or 1: the second server and its private folder.
static BOOLEAN UseSecondServer() {
  UINT8 Flag = 0;
  UINTN Size = sizeof Flag;
  // Any read error counts as absent, including the one for a variable longer than one byte. A flag
  // that reads as 0 selects the first server.
  return EFI_ERROR(gRT->GetVariable(u"FTMActiveFlag", &gBoardFlagsVariableGuid, NULL, &Size, &Flag)) || Flag == 1;
}

const CHAR8 *OnlineUpdateServerHost(VOID) {
  return UseSecondServer() ? gOnlineUpdateSettings.SecondServer : gOnlineUpdateSettings.DownloadServer;
}

VOID OnlineUpdateIndexPath(CHAR8 *Path, UINTN Size) {
  // The folder follows the same flag as OnlineUpdateServerHost, so that server and folder belong
  // together. If one of the two choices changes, the other must change with it.
  const CHAR8 *const Parts[] = {"/pub/KOVO/mb/idx", UseSecondServer() ? "/AM4/private/" : "/X399/",
                                ONLINE_MODEL_WORD, ".idx"};
  UINTN At = 0;
  for (const CHAR8 *Part : Parts) {
    // Text that does not fit is cut off, with one place kept for the terminator. With Size 1 the
    // path is empty, and with Size 0 Path is not written at all.
    for (; *Part != 0 && At + 1 < Size; Part++) {
      Path[At++] = *Part;
    }
  }
  if (Size != 0) {
    Path[At] = 0;
  }
}

// The order matters: the credentials are wiped while their buffers still exist, and everything
// allocated is freed before ZeroMem erases the pointers to it.
VOID OnlineUpdateRelease(VOID) {
  OnlineUpdateFreeDialog();
  WipeCredentials();
  DxeFreePool(gOnlineUpdate.Account);
  DxeFreePool(gOnlineUpdate.Password);
  FreeHandleLists();
  ReleaseAddressRecord();
  ZeroMem(&gOnlineUpdate, sizeof gOnlineUpdate);
  ZeroMem(&mLogin, sizeof mLogin);
}

// ---- Entry and the buttons ------------------------------------------------------------------

EFI_STATUS OnlineUpdate_Enter(VOID) {
  if (!EnsureNetworkStack()) {
    return EFI_SUCCESS;
  }
  // Looked up on each entry, so a changed flag takes effect the next time the dialog opens.
  gOnlineUpdate.ServerHost = OnlineUpdateServerHost();
  // One buffer pair for the driver's life: nothing leaks per entry, and
  // what they held was wiped when it was used.
  if (gOnlineUpdate.Account == NULL) {
    gOnlineUpdate.Account = (CHAR16 *)DxeAllocateZeroPool(ONLINE_CREDENTIAL_CHARS * sizeof(CHAR16));
  }
  if (gOnlineUpdate.Password == NULL) {
    gOnlineUpdate.Password = (CHAR16 *)DxeAllocateZeroPool(ONLINE_CREDENTIAL_CHARS * sizeof(CHAR16));
  }
  OnlineUpdate_BuildDialog();
  gOnlineUpdate.PendingChoice = 0;
  OnlineUpdate_ShowDialog();
  OnlineUpdate_ShowPanel(ONLINE_PANEL_TYPE, ONLINE_NODE_DHCP);
  OnlineUpdate_HidePanel(ONLINE_PANEL_PPPOE);
  OnlineUpdate_HidePanel(ONLINE_PANEL_FIXED);
  OnlineUpdate_HidePanel(ONLINE_PANEL_CONFIRM);
  OnlineUpdate_HidePanel(ONLINE_PANEL_MESSAGE);
  gOnlineUpdate.CurrentPanel = ONLINE_PANEL_TYPE;
  // A connection from an earlier entry is still usable, so the index is checked at once without
  // asking for a type again.
  if (gOnlineUpdate.Connected) {
    OnlineUpdate_CheckIndex();
  }
  return EFI_SUCCESS;
}

// A connection-type button: the first activation records the choice, the
// second in a row carries it out.
static BOOLEAN SecondActivation(UINT8 Choice) {
  // Pressing DHCP and then PPPoE records PPPoE and starts nothing; a second PPPoE press starts it.
  // Zero stands for no choice, so no connection type may have that value.
  if (gOnlineUpdate.PendingChoice != Choice) {
    gOnlineUpdate.PendingChoice = Choice;
    return FALSE;
  }
  gOnlineUpdate.PendingChoice = 0;
  return TRUE;
}

static VOID ConnectAndCheck() {
  if (EFI_ERROR(InstallNetworkProtocols(&gOnlineUpdate.Protocols))) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_NO_LINK);
    return;
  }
  if (!EFI_ERROR(OnlineUpdate_Connect())) {
    OnlineUpdate_CheckIndex();
  }
}

// DHCP needs no input and connects at once. The other two show their input panel, and the
// connection waits until OnlineUpdate_SubmitAddresses; ConnectionType tells that call which one is
// meant.
static VOID CarryOut(UINT8 Choice) {
  gOnlineUpdate.PendingChoice = 0;
  gOnlineUpdate.ConnectionType = Choice;
  switch (Choice) {
    case ONLINE_CONNECTION_DHCP:
      ConnectAndCheck();
      break;
    case ONLINE_CONNECTION_PPPOE:
      OnlineUpdate_ShowPanel(ONLINE_PANEL_PPPOE, ONLINE_NODE_ACCOUNT);
      break;
    case ONLINE_CONNECTION_FIXED:
      OnlineUpdate_ShowPanel(ONLINE_PANEL_FIXED, ONLINE_NODE_FIRST_OCTET);
      break;
    default:
      break;
  }
}

VOID OnlineUpdate_ChooseDhcp(VOID) {
  if (SecondActivation(ONLINE_CONNECTION_DHCP)) CarryOut(ONLINE_CONNECTION_DHCP);
}
VOID OnlineUpdate_ChoosePppoe(VOID) {
  if (SecondActivation(ONLINE_CONNECTION_PPPOE)) CarryOut(ONLINE_CONNECTION_PPPOE);
}
VOID OnlineUpdate_ChooseFixedIp(VOID) {
  if (SecondActivation(ONLINE_CONNECTION_FIXED)) CarryOut(ONLINE_CONNECTION_FIXED);
}
VOID OnlineUpdate_Next(VOID) {
  // The next button carries out a choice after a single activation, and does nothing while none is
  // recorded.
  if (gOnlineUpdate.PendingChoice != 0) {
    CarryOut(gOnlineUpdate.PendingChoice);
  }
}
VOID OnlineUpdate_Cancel(VOID) { OnlineUpdate_ShowCurrentPage(); }
VOID OnlineUpdate_Back(VOID) { OnlineUpdate_ShowPanel(ONLINE_PANEL_TYPE, ONLINE_NODE_DHCP); }
VOID OnlineUpdate_MessageOk(VOID) {
  gOnlineUpdate.CurrentPanel = ONLINE_PANEL_TYPE;
  OnlineUpdate_ShowCurrentPage();
}

VOID OnlineUpdate_SubmitAddresses(VOID) {
  // The edit boxes are committed first, because the connection reads the credentials and octets
  // from gOnlineUpdate and not from the dialog.
  OnlineUpdate_CommitBoxes(gOnlineUpdate.CurrentPanel);
  if (gOnlineUpdate.ConnectionType == ONLINE_CONNECTION_PPPOE) {
    ConnectAndCheck();
    return;
  }
  if (gOnlineUpdate.ConnectionType != ONLINE_CONNECTION_FIXED) {
    return;
  }
  if (EFI_ERROR(InstallNetworkProtocols(&gOnlineUpdate.Protocols))) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_NO_LINK);
    return;
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  EFI_STATUS Status =
      gBS->LocateHandleBuffer(ByProtocol, (EFI_GUID *)&gEfiIp4ConfigProtocolGuid, NULL, &Count, &Handles);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Locate Handle Buffer support Ip4 Config = %r\n", Status);
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_NO_LINK);
    return;
  }
  // Only the number of IPv4 configuration handles is wanted; the buffer that LocateHandleBuffer
  // allocated is freed right away.
  DxeFreePool(Handles);
  gOnlineUpdate.InterfaceIndex = 0;
  Status = OnlineUpdate_Connect();
  // For a fixed address OnlineUpdate_Connect leaves the interface index alone, so it is chosen
  // here. A failed lookup comes back without a tear-down, which is done once below when the last
  // attempt has failed too.
  if (EFI_ERROR(Status) && Count == 2) {
    gOnlineUpdate.InterfaceIndex = 1;
    Status = OnlineUpdate_Connect();
  }
  if (EFI_ERROR(Status)) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_NO_LINK);
    return;
  }
  OnlineUpdate_CheckIndex();
}

VOID OnlineUpdate_StoreText(UINT32 ItemKind, const CHAR16 *Text) {
  CHAR16 *Buffer = ItemKind == ONLINE_ITEM_ACCOUNT    ? gOnlineUpdate.Account
                   : ItemKind == ONLINE_ITEM_PASSWORD ? gOnlineUpdate.Password
                                                      : NULL;
  if (Buffer == NULL) {
    return;
  }
  // The whole buffer is wiped before the copy, so a shorter text keeps no tail of a longer one.
  // The loop writes no terminator; it relies on the wiped characters after the text and stops one
  // short of the end.
  NetWipe(Buffer, ONLINE_CREDENTIAL_CHARS * sizeof(CHAR16));
  for (UINTN Index = 0; Text != NULL && Text[Index] != 0 && Index + 1 < ONLINE_CREDENTIAL_CHARS; Index++) {
    Buffer[Index] = Text[Index];
  }
}

VOID OnlineUpdate_StoreOctet(UINT32 ItemKind, UINT16 Value) {
  if (ItemKind < ONLINE_ITEM_FIRST_OCTET || ItemKind > ONLINE_ITEM_LAST_OCTET) {
    return;
  }
  // The 16 octets run address 0 to 3, mask 4 to 7, gateway 8 to 11 and DNS server 12 to 15, the
  // order in which OnlineUpdate_Connect reads them.
  UINTN Index = ItemKind - ONLINE_ITEM_FIRST_OCTET;
  // The first octet of the IP address (0), the gateway (8) and the DNS
  // server (12) is a unicast class A to C address.
  UINT16 Limit = (Index == 0 || Index == 8 || Index == 12) ? 223 : 255;
  // Values above the limit are lowered, not refused: 240 becomes 223 at index 8 but stays 240 in
  // the mask at index 4.
  gOnlineUpdate.Octets[Index] = Value > Limit ? Limit : Value;
}

// ---- Connection -------------------------------------------------------------------------------

EFI_STATUS OnlineUpdate_Connect(VOID) {
  NET_PROTOCOL_SET *Set = &gOnlineUpdate.Protocols;
  UINT8 Type = gOnlineUpdate.ConnectionType;
  EFI_STATUS Status;
  switch (Type) {
    case ONLINE_CONNECTION_DHCP: {
      FreeHandleList(kCableList);
      Status = Set->Cable->DeviceHandle(Set->Cable, &gOnlineUpdate.HandleCount[kCableList],
                                        &gOnlineUpdate.Handles[kCableList]);
      if (EFI_ERROR(Status)) {
        return Fail(ONLINE_TEARDOWN_NO_LINK, Status);
      }
      ReleaseAddressRecord();
      gOnlineUpdate.InterfaceIndex = 0;
      Status = Set->Cable->Start(Set->Cable, HandleAt(kCableList), &gOnlineUpdate.AddressRecord);
      if (EFI_ERROR(Status) && HasSecondInterface(kCableList)) {
        // The failed start may have left a partly filled record, so it is released before the
        // second interface writes to it.
        ReleaseAddressRecord();
        gOnlineUpdate.InterfaceIndex = 1;
        Status = Set->Cable->Start(Set->Cable, HandleAt(kCableList), &gOnlineUpdate.AddressRecord);
      }
      if (EFI_ERROR(Status)) {
        return Fail(ONLINE_TEARDOWN_NO_LINK, Status);
      }
      // The DNS server comes from the platform's variable or the fallback, not from the address
      // record that Start filled.
      gOnlineUpdate.DnsServer = DhcpDnsServer();
      gOnlineUpdate.StationAddress = gOnlineUpdate.AddressRecord.StationAddress;
      gOnlineUpdate.SubnetMask = gOnlineUpdate.AddressRecord.SubnetMask;
      break;
    }
    case ONLINE_CONNECTION_PPPOE: {
      FreeHandleList(kPppoeList);
      Status = Set->Pppoe->DeviceHandle(Set->Pppoe, &gOnlineUpdate.HandleCount[kPppoeList],
                                        &gOnlineUpdate.Handles[kPppoeList]);
      if (EFI_ERROR(Status)) {
        WipeCredentials();
        return Fail(ONLINE_TEARDOWN_NO_LINK, Status);
      }
      EFI_IPv4_ADDRESS Local = kNoAddress, Dns = kNoAddress;
      UINT8 Kind = ONLINE_TEARDOWN_NO_LINK;
      Status = ConnectPppoe(&Local, &Dns, &Kind);
      // The secrets are no longer needed, whatever the outcome.
      WipeCredentials();
      if (EFI_ERROR(Status)) {
        return Fail(Kind, Status);
      }
      gOnlineUpdate.DnsServer = Dns;
      gOnlineUpdate.StationAddress = Local;
      gOnlineUpdate.SubnetMask = kHostMask;
      break;
    }
    case ONLINE_CONNECTION_FIXED: {
      const UINT16 *Octets = gOnlineUpdate.Octets;
      OctetsToAddress(Octets, &gOnlineUpdate.StationAddress);
      OctetsToAddress(Octets + 4, &gOnlineUpdate.SubnetMask);
      OctetsToAddress(Octets + 8, &gOnlineUpdate.Gateway);
      OctetsToAddress(Octets + 12, &gOnlineUpdate.DnsServer);
      ReleaseAddressRecord();
      gOnlineUpdate.AddressRecord.StationAddress = gOnlineUpdate.StationAddress;
      gOnlineUpdate.AddressRecord.SubnetMask = gOnlineUpdate.SubnetMask;
      gOnlineUpdate.FixedRoute.SubnetAddress = kNoAddress;
      gOnlineUpdate.FixedRoute.SubnetMask = kNoAddress;
      gOnlineUpdate.FixedRoute.GatewayAddress = gOnlineUpdate.Gateway;
      gOnlineUpdate.AddressRecord.RouteTableSize = 1;
      gOnlineUpdate.AddressRecord.RouteTable = &gOnlineUpdate.FixedRoute;
      break;
    }
    default:
      return EFI_INVALID_PARAMETER;
  }
  return ConnectServices(Type);
}

// ---- Index, download and tear-down -------------------------------------------------------------

VOID OnlineUpdate_CheckIndex(VOID) {
  CHAR8 Path[128];
  OnlineUpdateIndexPath(Path, sizeof Path);
  KOVO_HTTP_PROTOCOL *Http = gOnlineUpdate.Protocols.Http;
  HTTP_SESSION *Session = gOnlineUpdate.HttpSession;
  if (Http == NULL || Session == NULL || EFI_ERROR(Http->GET_Idx(Http, Session, gOnlineUpdate.ServerHost, Path))) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_INDEX);
    return;
  }
  CHAR16 *Online = NULL;
  UINTN OnlineSize = 0;
  GetHiiStringBuffer(EngineHiiHandle, STR_JX_INTERNET_ONLINE, &OnlineSize, &Online);
  SetNodeText(STR_JX_INTERNET_STATUS, Online != NULL ? Online : u"Internet (Online)", JX_NODE_INTERNET_STATUS);
  DxeFreePool(Online);

  // AnalyzeIdx puts the highest complete release into entry 0, so no search is needed here. An
  // index without releases gives no entry, and one without a complete release gives an entry
  // without name or path; both are reported as up to date.
  const UPDATE_INDEX_ENTRY *Newest = Session->IndexCount != 0 ? &Session->IdexDataptr[0] : NULL;
  if (Newest == NULL || Newest->Version <= ONLINE_RUNNING_VERSION || Newest->Name == NULL ||
      Newest->ROMPath == NULL) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_UP_TO_DATE);
    return;
  }
  ZeroMem(gOnlineUpdate.DownloadPath, sizeof gOnlineUpdate.DownloadPath);
  // The index may use backslashes, so the result can be mixed: "\bios\new" and "a.zip" give
  // "\bios\new/a.zip", which OnlineUpdate_Download turns into "/bios/new/a.zip".
  UnicodeSPrint(gOnlineUpdate.DownloadPath, ONLINE_DOWNLOAD_PATH_CHARS, u"%s/%s", Newest->ROMPath, Newest->Name);
  SetNodeText(STR_ONLINE_FILE_NAME, Newest->Name, ONLINE_NODE_FILE_NAME);
  OnlineUpdate_ShowCurrentPage();
  OnlineUpdate_ShowDialog();
  OnlineUpdate_ShowPanel(ONLINE_PANEL_CONFIRM, ONLINE_NODE_DOWNLOAD_OK);
  OnlineUpdate_ShowNode(ONLINE_NODE_DOWNLOADING, FALSE);
}

VOID OnlineUpdate_Download(VOID) {
  OnlineUpdate_ShowNode(ONLINE_NODE_DOWNLOADING, TRUE);
  JxFlashRepaint();

  CHAR8 Path[ONLINE_DOWNLOAD_PATH_CHARS];
  UINTN Length = 0;
  for (; Length + 1 < sizeof Path && gOnlineUpdate.DownloadPath[Length] != 0; Length++) {
    CHAR16 Char = gOnlineUpdate.DownloadPath[Length];
    // The request path takes one byte per character, so the high byte is dropped. This loses
    // nothing for index paths, as Widen made them from single bytes.
    Path[Length] = Char == u'\\' ? '/' : (CHAR8)Char;
  }
  Path[Length] = 0;

  DOWNLOAD_FILE_PROTOCOL *Download = gOnlineUpdate.Protocols.Download;
  VOID *Image = NULL;
  UINTN ImageSize = 0;
  EFI_STATUS Status = Download == NULL ? EFI_NOT_READY
                                       : Download->Download_File(Download, gOnlineUpdate.ServerHost, Path, TRUE, TRUE,
                                                                 &Image, &ImageSize);
  if (EFI_ERROR(Status) || Image == NULL) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_DOWNLOAD);
    return;
  }
  // The image came over plain HTTP from whoever answered: none of its code
  // runs before its signature is found good against the built-in key.
  BOOLEAN Fetched = FALSE;
  // CheckSignature reuses the session's archive buffer, so the downloaded archive is gone after
  // this call and the unzipped Image is what remains to work with.
  Status = CheckSignature(Path, Image, ImageSize, &Fetched);
  if (!Fetched) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_DOWNLOAD);
    return;
  }
  if (EFI_ERROR(Status)) {
    // The server did answer, so there is no tear-down: the connection stays up and the user can
    // start again.
    ShowGuiMessageBoxText(STR_JX_BOX_TITLE, u"The downloaded file failed its signature check!", MESSAGE_BOX_OK, NULL);
    OnlineUpdate_ShowCurrentPage();
    return;
  }
  if (EFI_ERROR(LoadImageFlashDriver(Image, ImageSize))) {
    ShowGuiMessageBoxIds(STR_JX_BOX_TITLE, STR_JX_NOT_UEFI_BIOS, MESSAGE_BOX_OK, NULL);
    OnlineUpdate_ShowCurrentPage();
    return;
  }
  // This comes after the driver in the image has been loaded; the protocol found here supplies the
  // model, version and date shown below.
  IMAGE_FLASH_PROTOCOL *Flash = ValidateFlashImage(Image);
  if (Flash == NULL) {
    ShowGuiMessageBoxText(STR_JX_BOX_TITLE, u"Selected file is not a proper BIOS!", MESSAGE_BOX_OK, NULL);
    OnlineUpdate_ShowCurrentPage();
    return;
  }
  const IMAGE_FLASH_INFO *Info = Flash->Info;
  // The version to compare is the verified image's own, not the index's.
  if (VersionOf(Info->VersionPart1, Info->VersionPart2) <= ONLINE_RUNNING_VERSION) {
    OnlineUpdate_TearDown(ONLINE_TEARDOWN_UP_TO_DATE);
    return;
  }
  CHAR16 Text[kInfoChars];
  UnicodeSPrint(Text, sizeof Text / sizeof Text[0], u"%a", Info->ModelName != NULL ? Info->ModelName : "");
  SetNodeText(STR_JX_FILE_MODEL, Text, 0);
  UnicodeSPrint(Text, sizeof Text / sizeof Text[0], u"%a%a", Info->VersionPart1 != NULL ? Info->VersionPart1 : "",
                Info->VersionPart2 != NULL ? Info->VersionPart2 : "");
  SetNodeText(STR_JX_FILE_VERSION, Text, 0);
  UnicodeSPrint(Text, sizeof Text / sizeof Text[0], u"%a", Info->BuildDate != NULL ? Info->BuildDate : "");
  SetNodeText(STR_JX_FILE_DATE, Text, 0);
  UnicodeSPrint(Text, sizeof Text / sizeof Text[0], u"%s\n%s\n  Model: %a\n  Ver. %a%a\n  Date: %a",
                u"Download successfully!", u"BIOS information:", Info->ModelName != NULL ? Info->ModelName : "",
                Info->VersionPart1 != NULL ? Info->VersionPart1 : "",
                Info->VersionPart2 != NULL ? Info->VersionPart2 : "", Info->BuildDate != NULL ? Info->BuildDate : "");
  // Starts as no, so that flashing needs an explicit yes, which is 0.
  UINT8 Answer = 1;
  ShowGuiMessageBoxText(STR_JX_CONFIRM_UPDATE, Text, MESSAGE_BOX_YES_NO, &Answer);
  if (Answer != 0) {
    OnlineUpdate_ShowCurrentPage();
    return;
  }
  OnlineUpdate_ShowCurrentPage();
  JxFlashRepaint();
  // Nothing follows for the good case; an error return means that the machine was not reset, and
  // the user gets the message and the page back.
  if (EFI_ERROR(FlashAndReset(Image))) {
    ShowGuiMessageBoxText(STR_ONLINE_UPDATE_FAILED, JxFlashMessage, MESSAGE_BOX_OK, NULL);
    JxFlashRepaint();
    OnlineUpdate_ShowCurrentPage();
  }
}

VOID OnlineUpdate_TearDown(UINT8 Kind) {
  // The default pair of messages serves both connection failures, NO_LINK and CONNECTION; the
  // other kinds replace it.
  EFI_STRING_ID First = STR_ONLINE_CONNECTION_FAILED, Second = STR_ONLINE_CHECK_CONNECTION;
  if (Kind == ONLINE_TEARDOWN_INDEX || Kind == ONLINE_TEARDOWN_DOWNLOAD) {
    First = STR_ONLINE_FILE_NOT_FOUND;
    Second = STR_ONLINE_SERVER_FAILED;
  } else if (Kind == ONLINE_TEARDOWN_UP_TO_DATE) {
    First = STR_ONLINE_SMILE;
    Second = STR_ONLINE_UP_TO_DATE;
  }
  const struct {
    EFI_STRING_ID Source, Target;
    UINT32 Node;
  } Messages[2] = {{First, STR_ONLINE_MESSAGE_1, ONLINE_NODE_MESSAGE_1},
                   {Second, STR_ONLINE_MESSAGE_2, ONLINE_NODE_MESSAGE_2}};
  for (const auto &Message : Messages) {
    CHAR16 *Text = NULL;
    UINTN Size = 0;
    GetHiiStringBuffer(EngineHiiHandle, Message.Source, &Size, &Text);
    // A string that cannot be fetched shows as empty text, so no message of an earlier tear-down
    // remains on the panel.
    SetNodeText(Message.Target, Text != NULL ? Text : u"", Message.Node);
    DxeFreePool(Text);
  }
  // The link is stopped for the kinds from CONNECTION to DOWNLOAD, so the order of these constants
  // matters: a new kind placed between them would stop the link too.
  if (Kind >= ONLINE_TEARDOWN_CONNECTION && Kind <= ONLINE_TEARDOWN_DOWNLOAD) {
    // While connected, the type that made the connection decides what to stop, because
    // ConnectionType may already hold a newer choice. A fixed address has no lease or session to
    // end, so neither branch applies to it.
    UINT8 Type = gOnlineUpdate.Connected ? gOnlineUpdate.ConnectedType : gOnlineUpdate.ConnectionType;
    NET_PROTOCOL_SET *Set = &gOnlineUpdate.Protocols;
    if (Type == ONLINE_CONNECTION_DHCP && Set->Cable != NULL) {
      Set->Cable->Stop(Set->Cable);
    } else if (Type == ONLINE_CONNECTION_PPPOE && Set->Pppoe != NULL && gOnlineUpdate.PppoeSession != NULL) {
      Set->Pppoe->PPPOE_Stop(Set->Pppoe, gOnlineUpdate.PppoeSession);
    }
    // The status text changes just when a connection had been up; a failed first attempt leaves it
    // as it was.
    if (gOnlineUpdate.Connected) {
      CHAR16 *Offline = NULL;
      UINTN Size = 0;
      GetHiiStringBuffer(EngineHiiHandle, STR_JX_INTERNET_OFFLINE, &Size, &Offline);
      SetNodeText(STR_JX_INTERNET_STATUS, Offline != NULL ? Offline : u"Internet (Offline)", JX_NODE_INTERNET_STATUS);
      DxeFreePool(Offline);
      gOnlineUpdate.Connected = FALSE;
    }
  }
  // The handle lists are of no use after any tear-down (kind 4 keeps the
  // sessions, which hold their handles themselves), nor the secrets.
  FreeHandleLists();
  WipeCredentials();
  OnlineUpdate_ShowCurrentPage();
  gOnlineUpdate.PendingChoice = 0;
  OnlineUpdate_ShowDialog();
  // CurrentPanel is set to the type panel although the message panel is shown, so that the dialog
  // counts as being back at the choice of type once the message is dismissed.
  gOnlineUpdate.CurrentPanel = ONLINE_PANEL_TYPE;
  OnlineUpdate_HidePanel(ONLINE_PANEL_TYPE);
  OnlineUpdate_HidePanel(ONLINE_PANEL_PPPOE);
  OnlineUpdate_HidePanel(ONLINE_PANEL_FIXED);
  OnlineUpdate_HidePanel(ONLINE_PANEL_CONFIRM);
  OnlineUpdate_ShowPanel(ONLINE_PANEL_MESSAGE, ONLINE_NODE_MESSAGE_OK);
}
