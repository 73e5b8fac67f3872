// The PPPoE session stage: Session drives PPP through its phases (LCP, PAP
// or CHAP when the peer asks for one, IPCP) to the negotiated address and
// DNS server and publishes the session in KovoPppoeData; PPPOE_Stop ends
// it.  Session's waits are bounded as a whole (kPppSessionTimeout): a peer
// that stops answering ends it with the failure of the phase it was in.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

namespace {

// Spins until Done answers TRUE; FALSE when a failure code was set or the
// bound passed first (then the phase's failure code is set).
template <typename DONE>
BOOLEAN WaitFor(PPPOE_SESSION *Service, volatile UINT8 *TimedOut, UINT16 TimeoutFailure, DONE Done) {
  while (!Done()) {
    if (Service->FailureCode != PPPOE_FAIL_NONE) {
      return FALSE;
    }
    if (*TimedOut) {
      DebugPrint(DEBUG_ERROR, "PPP session timed out\n");
      PppoeFail(Service, TimeoutFailure);
      return FALSE;
    }
    PppoeWaitPass();
  }
  return TRUE;
}

EFI_STATUS FailureStatus(UINT16 Code) {
  switch (Code) {
    case PPPOE_FAIL_LCP:
      DebugPrint(DEBUG_ERROR, "LCP_FAIL\n");
      return EFI_UNSUPPORTED;
    case PPPOE_FAIL_PAP:
      DebugPrint(DEBUG_ERROR, "PAP_FAIL\n");
      return EFI_INVALID_PARAMETER;
    case PPPOE_FAIL_CHAP:
      DebugPrint(DEBUG_ERROR, "CHAP_FAIL\n");
      return EFI_INVALID_PARAMETER;
    case PPPOE_FAIL_IPCP:
      DebugPrint(DEBUG_ERROR, "IPCP_FAIL\n");
      return EFI_UNSUPPORTED;
    default:  // the concentrator ended the session
      DebugPrint(DEBUG_ERROR, "PPPOE session ended\n");
      return EFI_UNSUPPORTED;
  }
}

// Changes of the records that the notifications also change are made at
// their level.
template <typename STEP>
EFI_STATUS AtCallback(STEP Step) {
  EFI_TPL Tpl = gBS->RaiseTPL(TPL_CALLBACK);
  EFI_STATUS Status = Step();
  gBS->RestoreTPL(Tpl);
  return Status;
}

VOID WriteMac(const CHAR8 *Name, const UINT8 *Mac) {
  DebugPrint(DEBUG_INFO, "%a %02x:%02x:%02x:%02x:%02x:%02x\n", Name, Mac[0], Mac[1], Mac[2], Mac[3], Mac[4], Mac[5]);
}

EFI_STATUS Publish(PPPOE_SESSION *Service) {
  KOVO_PPPOE_DATA *Data = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, NULL, (VOID **)&Data);
  if (Status == EFI_NOT_FOUND) {
    Data = (KOVO_PPPOE_DATA *)DxeAllocateZeroPool(sizeof(KOVO_PPPOE_DATA));
    if (Data == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    EFI_HANDLE Handle = Service->ImageHandle;
    Status = gBS->InstallProtocolInterface(&Handle, &gKovoPppoeDataProtocolGuid, EFI_NATIVE_INTERFACE, Data);
    DebugPrint(DEBUG_INFO, "KovoPppoeData InstallProtocolInterface Status=%r\n", Status);
    if (EFI_ERROR(Status)) {
      DxeFreePool(Data);
      return Status;
    }
  } else if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "KovoPppoeData LocateProtocol fail Status=%r\n", Status);
    return Status;
  }
  const PPPOE_ADDRESS *Address = Service->PPPOEAddress;
  CopyMem(Data->ClientAddress, Address->ClientMac, 6);
  CopyMem(Data->ServerAddress, Address->ServerMac, 6);
  Data->Reserved = 0;
  Data->EtherType = kPppoeSessionType;
  Data->VersionType = kPppoeVersionType;
  Data->Code = 0;
  CopyMem(&Data->SessionId, Address->SessionId, 2);
  Data->Protocol = kPppIpv4;
  Data->Active = 1;
  Service->Published = Data;
  WriteMac("ClientAddress", Data->ClientAddress);
  WriteMac("ServerAddress", Data->ServerAddress);
  return EFI_SUCCESS;
}

EFI_STATUS RunPhases(PPPOE_SESSION *Service, volatile UINT8 *TimedOut, EFI_IPv4_ADDRESS *LocalAddress,
                     EFI_IPv4_ADDRESS *DnsServer) {
  PPP_SERVICE *Ppp = Service->Ppp;
  PPPOE_CONFIG *Config = Service->Config;
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  IPCP_SERVICE *Ipcp = PppIpcp(Ppp);
  PAP_SERVICE *Pap = (PAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_PAP);
  CHAP_SERVICE *Chap = (CHAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_CHAP);

  // 1. LCP.
  AtCallback([&] {
    Ppp->Phase = PPP_PHASE_LCP;
    Config->CurrentProtocol = kPppLcp;
    Lcp->RequestProtocol = kPppLcp;
    return CheckPppOutput(Ppp, TRUE);
  });
  if (!WaitFor(Service, TimedOut, PPPOE_FAIL_LCP, [&] { return Lcp->LCPCurrentState == PPP_OPENED; })) {
    return FailureStatus(Service->FailureCode);
  }

  // 2. and 3. Authentication, when the peer asked for it.
  if (PppAuthMethod == PPP_AUTH_CHAP) {
    AtCallback([&] {
      Ppp->Phase = PPP_PHASE_CHAP;
      Config->CurrentProtocol = kPppChap;
      return CheckPppOutput(Ppp, TRUE);
    });
    // Success leaves IPCP in Ack-Rcvd; a request of the peer that came with
    // it may have opened IPCP before this wait looks.
    if (!WaitFor(Service, TimedOut, PPPOE_FAIL_LCP, [&] {
          return Ipcp->IPCPCurrentState == PPP_ACK_RCVD || Ipcp->IPCPCurrentState == PPP_OPENED ||
                 Chap->State == CHAP_FAILED;
        })) {
      return FailureStatus(Service->FailureCode);
    }
    if (Chap->State == CHAP_FAILED) {
      PppoeFail(Service, PPPOE_FAIL_CHAP);
      return FailureStatus(PPPOE_FAIL_CHAP);
    }
    Ppp->Phase = PPP_PHASE_IPCP;
    if (!WaitFor(Service, TimedOut, PPPOE_FAIL_IPCP, [&] { return Ipcp->IPCPCurrentState == PPP_OPENED; })) {
      return FailureStatus(Service->FailureCode);
    }
    AtCallback([&] {
      Ipcp->IPCPCurrentState = PPP_ACK_SENT;
      return EFI_SUCCESS;
    });
  } else if (PppAuthMethod == PPP_AUTH_PAP) {
    AtCallback([&] {
      Ppp->Phase = PPP_PHASE_PAP;
      Config->CurrentProtocol = kPppPap;
      Pap->RequestLength = (UINT16)(Pap->NameLength + Pap->PasswordLength + 6);
      Pap->Protocol = kPppPap;
      return CheckPppOutput(Ppp, TRUE);
    });
    if (!WaitFor(Service, TimedOut, PPPOE_FAIL_LCP,
                 [&] { return Ipcp->IPCPCurrentState == PPP_ACK_SENT || Pap->State == PAP_FAILED; })) {
      return FailureStatus(Service->FailureCode);
    }
    if (Pap->State == PAP_FAILED) {
      PppoeFail(Service, PPPOE_FAIL_PAP);
      return FailureStatus(PPPOE_FAIL_PAP);
    }
  }

  // 4. IPCP.
  AtCallback([&] {
    Ppp->Phase = PPP_PHASE_IPCP;
    Config->CurrentProtocol = kPppIpcp;
    Lcp->RequestProtocol = kPppIpcp;
    Lcp->RequestLength = IpcpRequestLength(Ipcp);
    return CheckPppOutput(Ppp, TRUE);
  });
  if (!WaitFor(Service, TimedOut, PPPOE_FAIL_IPCP, [&] { return Ipcp->IPCPCurrentState == PPP_OPENED; })) {
    return FailureStatus(Service->FailureCode);
  }
  CopyMem(LocalAddress->Addr, Ipcp->LocalAddress, 4);
  CopyMem(DnsServer->Addr, Ipcp->PrimaryDns, 4);
  DebugPrint(DEBUG_INFO, "!!PPP Connect IpConfig!!\n");
  EFI_STATUS Status = AtCallback([&] { return Publish(Service); });
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Init_MnpConfig = %r\n", Status);
  }
  return Status;
}

}  // namespace

EFI_STATUS EFIAPI Session(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service, EFI_IPv4_ADDRESS *LocalAddress,
                          EFI_IPv4_ADDRESS *DnsServer) {
  if (Service == NULL || LocalAddress == NULL || DnsServer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Service->PPPOEState != PPPOE_SESSION_STAGE) {
    return EFI_NOT_READY;
  }
  volatile UINT8 TimedOut = 0;
  EFI_EVENT Bound = NULL;
  EFI_STATUS Status = NetTimerStart(&Bound, &TimedOut, kPppSessionTimeout);
  if (!EFI_ERROR(Status)) {
    Status = RunPhases(Service, &TimedOut, LocalAddress, DnsServer);
  }
  NetTimerStop(&Bound);
  // The secrets served their purpose, whatever the outcome.
  AtCallback([&] {
    PppWipeCredentials(Service->Ppp);
    return EFI_SUCCESS;
  });
  return Status;
}

EFI_STATUS EFIAPI PPPOE_Stop(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service) {
  if (Service == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_TPL Tpl = gBS->RaiseTPL(TPL_CALLBACK);
  KOVO_PPPOE_DATA *Data = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, NULL, (VOID **)&Data)) && Data != NULL) {
    Data->Active = 0;
  }
  // Every step runs even when one fails, so that no timer or receive is
  // left firing into the session; the first error is returned.
  Service->MnpConfig.ProtocolTypeFilter = kPppoeDiscoveryType;
  EFI_STATUS Result = Service->Mnp->Configure(Service->Mnp, &Service->MnpConfig);
  if (EFI_ERROR(Result)) {
    DebugPrint(DEBUG_ERROR, "Change Discovery Mode = %r\n", Result);
  }
  PPPOETerminate(Service);
  if (Service->Receive != NULL) {
    Service->Mnp->Cancel(Service->Mnp, &Service->Receive->Token);
  }
  if (Service->Timer != NULL) {
    gBS->SetTimer(Service->Timer, TimerCancel, 0);
  }
  NetCloseEvent(&Service->Timer);
  if (Service->Receive != NULL) {
    NetCloseEvent(&Service->Receive->Token.Event);
    DxeFreePool(Service->Receive);
    Service->Receive = NULL;
  }
  PppWipeCredentials(Service->Ppp);
  gBS->RestoreTPL(Tpl);
  return Result;
}
