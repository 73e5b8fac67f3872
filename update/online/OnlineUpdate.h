// The Internet path of the update tool: the connection type (DHCP, PPPoE or
// fixed addresses), the tool's network protocols, the connection, the name
// of the update server, its index of releases for this board, and the
// download of a newer image, which is checked (its signature against the
// key built into this firmware, then its own flash driver) and written by
// the flash sequence.  Every failure ends in the message panel of the
// Internet dialog and, where the connection was (partly) up, its tear-down.
//
// Everything runs in the GUI loop; the clients poll their own completions.
// The tool's state lives for the driver's lifetime: a connection that found
// the firmware up to date stays up, and the next entry goes straight to the
// index.
#pragma once

#include "Uefi.h"
#include "protocol/Ip4Config.h"
#include "uefi/Hii.h"
#include "update/net/NetProtocols.h"

// Connection types (0: none chosen yet).
enum : UINT8 { ONLINE_CONNECTION_DHCP = 1, ONLINE_CONNECTION_PPPOE = 2, ONLINE_CONNECTION_FIXED = 3 };

// Kinds of OnlineUpdate_TearDown.
enum : UINT8 {
  ONLINE_TEARDOWN_NO_LINK = 0,       // nothing was up: nothing to stop
  ONLINE_TEARDOWN_CONNECTION = 1,    // the connection stopped
  ONLINE_TEARDOWN_INDEX = 2,         // the index could not be fetched
  ONLINE_TEARDOWN_DOWNLOAD = 3,      // the download failed
  ONLINE_TEARDOWN_UP_TO_DATE = 4     // nothing newer: the connection stays up
};

// Node ids of the Internet dialog.
#define ONLINE_NODE_ROOT 702514
#define ONLINE_PANEL_TYPE 702517
#define ONLINE_NODE_DHCP 702522
#define ONLINE_PANEL_PPPOE 702527
#define ONLINE_NODE_ACCOUNT 702532
#define ONLINE_PANEL_FIXED 702537
#define ONLINE_NODE_FIRST_OCTET 702542
#define ONLINE_PANEL_CONFIRM 702577
#define ONLINE_NODE_FILE_NAME 702581
#define ONLINE_NODE_DOWNLOADING 702583
#define ONLINE_NODE_DOWNLOAD_OK 702584
#define ONLINE_PANEL_MESSAGE 702586
#define ONLINE_NODE_MESSAGE_1 702587
#define ONLINE_NODE_MESSAGE_2 702588
#define ONLINE_NODE_MESSAGE_OK 702589
// The Internet status button of the tool's page.
#define JX_NODE_INTERNET_STATUS 702478

// Item kinds of the dialog's edit boxes (their commits land here).
#define ONLINE_ITEM_ACCOUNT 0x10039
#define ONLINE_ITEM_PASSWORD 0x1003A
#define ONLINE_ITEM_FIRST_OCTET 0x1003B  // IP address, mask, gateway, DNS: 4 each
#define ONLINE_ITEM_LAST_OCTET 0x1004A

// The account and password buffers: 512 bytes, 255 characters.
#define ONLINE_CREDENTIAL_CHARS 256
// The download path: 200 bytes, 99 characters.
#define ONLINE_DOWNLOAD_PATH_CHARS 100
// The running firmware's version as the index counts it (the decimal text
// of its two version parts).
#define ONLINE_RUNNING_VERSION 2401
// The board's model word in the index path.
#define ONLINE_MODEL_WORD "ZEB-KESTRA-EXTREME"
// The detached signature of an image: RSA-2048 with SHA-256 over the
// unzipped image, at the archive's path with this suffix.
#define ONLINE_SIGNATURE_SUFFIX ".sig"

// Settings of the implementation (build settings; tests point them at
// their own servers).
struct ONLINE_UPDATE_SETTINGS {
  const CHAR8 *DownloadServer;  // the maker's download server
  const CHAR8 *SecondServer;    // its second server
  EFI_IPv4_ADDRESS FallbackDnsServer;  // asked when no DNS server is known or one timed out
};
extern ONLINE_UPDATE_SETTINGS gOnlineUpdateSettings;

// The tool's state of the Internet path.
struct ONLINE_UPDATE_STATE {
  UINT8 ConnectionType;
  UINT8 PendingChoice;
  BOOLEAN Connected;
  UINT8 ConnectedType;
  UINTN InterfaceIndex;
  const CHAR8 *ServerHost;
  CHAR16 *Account;   // ONLINE_CREDENTIAL_CHARS; wiped at tear-down and once PPPoE is through
  CHAR16 *Password;
  UINT16 Octets[16];  // IP address, subnet mask, default gateway, DNS server
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  EFI_IPv4_ADDRESS Gateway;
  EFI_IPv4_ADDRESS DnsServer;
  EFI_IP4_IPCONFIG_DATA AddressRecord;
  EFI_IP4_ROUTE_TABLE FixedRoute;
  CHAR16 DownloadPath[ONLINE_DOWNLOAD_PATH_CHARS];
  UINT32 CurrentPanel;
  NET_PROTOCOL_SET Protocols;
  PPPOE_SESSION *PppoeSession;
  DNS_SESSION *DnsSession;
  HTTP_SESSION *HttpSession;
  // The lists of the DeviceHandle calls (cable, PPPoE, DNS, HTTP).
  UINTN HandleCount[4];
  EFI_HANDLE *Handles[4];
};
extern ONLINE_UPDATE_STATE gOnlineUpdate;

// Entry of the Internet path (the method dialog's Internet choice and the
// Internet status button).  Returns 0.
EFI_STATUS OnlineUpdate_Enter(VOID);
// TRUE when the network stack is enabled; otherwise asks whether to enable
// it, and on Yes writes the variables and resets (FALSE on No).
BOOLEAN EnsureNetworkStack(VOID);
// The server host and the index path ("/pub/KOVO/mb/idx" + folder + model
// + ".idx", Size bytes at most) by FTMActiveFlag.
const CHAR8 *OnlineUpdateServerHost(VOID);
VOID OnlineUpdateIndexPath(CHAR8 *Path, UINTN Size);
// Brings up the connection of the current type on the current interface.
EFI_STATUS OnlineUpdate_Connect(VOID);
// Fetches the index and offers the newest image (or says it is up to date).
VOID OnlineUpdate_CheckIndex(VOID);
// The confirmation's OK: downloads, checks and writes the offered image.
VOID OnlineUpdate_Download(VOID);
// Shows the message pair of Kind and stops the connection where Kind asks.
VOID OnlineUpdate_TearDown(UINT8 Kind);

// Releases what the Internet path keeps (the buffers, the handle lists,
// the address record) and forgets its state; the sessions are the clients'.
VOID OnlineUpdateRelease(VOID);

// Button handlers of the dialog.
VOID OnlineUpdate_ChooseDhcp(VOID);
VOID OnlineUpdate_ChoosePppoe(VOID);
VOID OnlineUpdate_ChooseFixedIp(VOID);
VOID OnlineUpdate_Next(VOID);
VOID OnlineUpdate_Cancel(VOID);
VOID OnlineUpdate_Back(VOID);
VOID OnlineUpdate_SubmitAddresses(VOID);
VOID OnlineUpdate_MessageOk(VOID);

// Commits of the dialog's edit boxes (the widget event handler calls them
// for these item kinds): the account or password text, clamped to the
// buffer; an octet's value, clamped to 223 for the first octet of the IP
// address, the gateway and the DNS server and to 255 for every other one.
VOID OnlineUpdate_StoreText(UINT32 ItemKind, const CHAR16 *Text);
VOID OnlineUpdate_StoreOctet(UINT32 ItemKind, UINT16 Value);

// ---- The dialog (OnlineUpdateDialog.cpp) ----------------------------------------------
// Builds the dialog's tree from its layout table (the one of an earlier
// entry freed first); its widgets are made when it is shown in a GUI.
VOID OnlineUpdate_BuildDialog(VOID);
// The dialog's node of that id (NULL before the dialog is built).
struct GUI_NODE;
GUI_NODE *OnlineUpdateDialogNode(UINT32 Node);
// Frees the dialog's tree and forgets the page it was opened over.
VOID OnlineUpdateFreeDialog(VOID);
// Builds the Internet dialog (again) and shows it over the tool's page.
VOID OnlineUpdate_ShowDialog(VOID);
// Shows the tool's page again: the dialog goes away.
VOID OnlineUpdate_ShowCurrentPage(VOID);
// Makes the panel visible and in front, the focus on FocusNode, the
// previous panel hidden; records the new current panel.
VOID OnlineUpdate_ShowPanel(UINT32 Panel, UINT32 FocusNode);
VOID OnlineUpdate_HidePanel(UINT32 Panel);
// Hands each edit box of the panel the select action, so that what was
// typed reaches the flow (nothing without a GUI).
VOID OnlineUpdate_CommitBoxes(UINT32 Panel);
// Shows or hides one node of the dialog.
VOID OnlineUpdate_ShowNode(UINT32 Node, BOOLEAN Visible);
// The text as the token's text in the own package; the node rebuilt.
VOID SetNodeText(EFI_STRING_ID Token, const CHAR16 *Text, UINT32 Node);
// Whether the dialog is up and whether one of its panels or nodes shows.
BOOLEAN OnlineUpdate_DialogShown(VOID);
BOOLEAN OnlineUpdate_NodeShown(UINT32 Node);
