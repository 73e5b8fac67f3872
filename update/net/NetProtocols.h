// Installation of the update tool's network interfaces, for the connection
// flow.
#pragma once

#include "Uefi.h"
#include "protocol/UpdateNetwork.h"

struct NET_PROTOCOL_SET {
  KOVO_CABLE_PROTOCOL *Cable;
  KOVO_PPPOE_PROTOCOL *Pppoe;
  KOVO_DNS_PROTOCOL *Dns;
  KOVO_HTTP_PROTOCOL *Http;
  DOWNLOAD_FILE_PROTOCOL *Download;
};

// Installs kovodns, kovohttp, kovopppoe, kovocable and DownloadFileProtocol
// on the tool's handle (once) and opens them by driver into Set.
EFI_STATUS InstallNetworkProtocols(NET_PROTOCOL_SET *Set);
// The handle that carries them; NULL before the first installation.
EFI_HANDLE NetworkToolHandle();
