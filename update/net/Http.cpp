// The HTTP client (kovohttp): one kept-alive TCP connection to RemoteIP:80,
// GET requests on it, and the response body taken by its Content-Length.
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

UINT64 DownloadTotalBytes;
UINT64 DownloadReceivedBytes;

namespace {

HTTP_SESSION *mHttpSession = NULL;
CHAR8 mRequest[1024];

constexpr UINT64 kReceiveInactivity = 300000000ULL;  // 30 s without a segment ends the receive
constexpr UINT64 kCloseWait = 100000000ULL;          // 10 s for the close to complete
constexpr UINTN kMaxHeader = 16384;                   // response header bytes taken at most

VOID EFIAPI ConnectDone(EFI_EVENT Event, VOID *Context) { ((TCP4_PACK *)Context)->ConnectFlag = 1; }
VOID EFIAPI TransmitDone(EFI_EVENT Event, VOID *Context) { ((TCP4_PACK *)Context)->TxFlag = 1; }
VOID EFIAPI ReceiveDone(EFI_EVENT Event, VOID *Context) { ((TCP4_PACK *)Context)->RxFlag = 1; }
VOID EFIAPI CloseDone(EFI_EVENT Event, VOID *Context) { ((TCP4_PACK *)Context)->CloseFlag = 1; }

CHAR8 Lower(CHAR8 Char) { return Char >= 'A' && Char <= 'Z' ? (CHAR8)(Char + 32) : Char; }

// Appends Text at *At of mRequest; FALSE when it does not fit.
BOOLEAN Append(UINTN *At, const CHAR8 *Text) {
  for (; *Text != 0; Text++) {
    if (*At >= sizeof mRequest - 1) {
      return FALSE;
    }
    mRequest[(*At)++] = *Text;
  }
  mRequest[*At] = 0;
  return TRUE;
}

// A host or path taken into the request line: printable, no blank, at most
// Limit - 1 characters (outside text must not add headers of its own).
BOOLEAN RequestTextOk(const CHAR8 *Text, UINTN Limit) {
  UINTN Length = 0;
  for (; Text[Length] != 0; Length++) {
    if ((UINT8)Text[Length] <= 0x20 || (UINT8)Text[Length] >= 0x7F || Length + 1 >= Limit) {
      return FALSE;
    }
  }
  return Length != 0;
}

// The end of the header (the byte after its blank line) in Bytes, or 0;
// the blank line is looked for only where it would end at From or later
// (the bytes before were looked at when they came).
UINTN HeaderEnd(const UINT8 *Bytes, UINTN From, UINTN Length) {
  for (UINTN Index = From > 3 ? From : 3; Index < Length; Index++) {
    if (Bytes[Index - 3] == '\r' && Bytes[Index - 2] == '\n' && Bytes[Index - 1] == '\r' && Bytes[Index] == '\n') {
      return Index + 1;
    }
  }
  return 0;
}

// The value of a Content-Length header line (name in any case, blanks
// around the value allowed); ~0 when there is none or it is not a number.
UINT64 ContentLength(const CHAR8 *Header, UINTN Length) {
  static const CHAR8 Name[] = "content-length:";
  const UINTN NameLength = sizeof Name - 1;
  for (UINTN Line = 0; Line < Length;) {
    UINTN Next = Line;
    while (Next < Length && Header[Next] != '\n') {
      Next++;
    }
    UINTN Match = 0;
    while (Match < NameLength && Line + Match < Next && Lower(Header[Line + Match]) == Name[Match]) {
      Match++;
    }
    if (Match == NameLength) {
      UINTN At = Line + NameLength;
      while (At < Next && (Header[At] == ' ' || Header[At] == '\t')) {
        At++;
      }
      UINT64 Value = 0;
      UINTN Digits = 0;
      for (; At < Next && Header[At] >= '0' && Header[At] <= '9' && Digits < 19; At++, Digits++) {
        Value = Value * 10 + (UINT64)(Header[At] - '0');
      }
      while (At < Next && (Header[At] == ' ' || Header[At] == '\t' || Header[At] == '\r')) {
        At++;
      }
      return Digits != 0 && At == Next ? Value : ~(UINT64)0;
    }
    Line = Next + 1;
  }
  return ~(UINT64)0;
}

EFI_STATUS ArmReceive(TCP4_PACK *Pack) {
  Pack->RxFlag = 0;
  Pack->RxData.DataLength = kTcpReceiveSize;
  Pack->RxData.FragmentCount = 1;
  Pack->RxData.FragmentTable[0].FragmentLength = kTcpReceiveSize;
  Pack->RxData.FragmentTable[0].FragmentBuffer = Pack->RxBuffer;
  Pack->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
  return Pack->Tcp4->Receive(Pack->Tcp4, &Pack->ReceiveToken);
}

// Polls until the receive completes or *Expired is set (then the receive
// is cancelled and EFI_TIMEOUT returned); the token's status otherwise.
EFI_STATUS WaitReceive(TCP4_PACK *Pack, volatile UINT8 *Expired) {
  while (!Pack->RxFlag) {
    if (*Expired) {
      Pack->Tcp4->Cancel(Pack->Tcp4, &Pack->ReceiveToken.CompletionToken);
      Pack->RxFlag = 0;
      return EFI_TIMEOUT;
    }
    Pack->Tcp4->Poll(Pack->Tcp4);
  }
  Pack->RxFlag = 0;
  return Pack->ReceiveToken.CompletionToken.Status;
}

// The connection as it stands: a peer that closed its side (keep-alive
// time-out) is connected to again, once, before the next request.
EFI_STATUS EnsureConnected(HTTP_SESSION *Session) {
  TCP4_PACK *Pack = Session->Tcp4pack;
  EFI_TCP4_CONNECTION_STATE State = Tcp4StateClosed;
  if (Pack->Tcp4 != NULL && !EFI_ERROR(Pack->Tcp4->GetModeData(Pack->Tcp4, &State, NULL, NULL, NULL, NULL)) &&
      State == Tcp4StateEstablished) {
    return EFI_SUCCESS;
  }
  if (Pack->DeviceHandle == NULL) {
    return EFI_NOT_STARTED;
  }
  DebugPrint(DEBUG_INFO, "HTTP connection closed by the server, connecting again\n");
  return HTTPConnect(NULL, Pack->DeviceHandle, Session->Routes, Session);
}

VOID ReleaseChild(HTTP_SESSION *Session) {
  TCP4_PACK *Pack = Session->Tcp4pack;
  if (Pack->Tcp4 != NULL) {
    Pack->Tcp4->Configure(Pack->Tcp4, NULL);
  }
  Tcp4CloseChild(Pack, Session->ImageHandle);
  Tcp4CloseEvents(Pack);
}

}  // namespace

VOID HttpSessionFree() {
  HTTP_SESSION *Session = mHttpSession;
  if (Session == NULL) {
    return;
  }
  mHttpSession = NULL;
  if (Session->Tcp4pack != NULL) {
    ReleaseChild(Session);
    DxeFreePool(Session->Tcp4pack->RxBuffer);
    DxeFreePool(Session->Tcp4pack);
  }
  FreeUpdateIndex(Session->IdexDataptr);
  DxeFreePool(Session->Rom);
  DxeFreePool(Session->Zip);
  DxeFreePool(Session->Tcp4CfgData);
  DxeFreePool(Session);
}

EFI_STATUS EFIAPI HTTPInit(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION **Session, EFI_IPv4_ADDRESS StationAddress,
                           EFI_IPv4_ADDRESS SubnetMask) {
  DebugPrint(DEBUG_INFO, "HTTP Init Start\n");
  if (This == NULL || Session == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  HttpSessionFree();
  HTTP_SESSION *New = (HTTP_SESSION *)DxeAllocateZeroPool(sizeof(HTTP_SESSION));
  if (New == NULL) {
    DebugPrint(DEBUG_ERROR, "Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  TCP4_PACK *Pack = (TCP4_PACK *)DxeAllocateZeroPool(sizeof(TCP4_PACK));
  if (Pack == NULL) {
    DxeFreePool(New);
    return EFI_OUT_OF_RESOURCES;
  }
  Pack->ConnectCallback = ConnectDone;
  Pack->TransmitCallback = TransmitDone;
  Pack->ReceiveCallback = ReceiveDone;
  Pack->CloseCallback = CloseDone;
  Pack->RemotePort = kHttpPort;
  Pack->StationAddress = StationAddress;
  Pack->SubnetMask = SubnetMask;
  New->Tcp4pack = Pack;
  New->ImageHandle = This->ImageHandle;
  New->Handle = This->Handle;
  mHttpSession = New;
  *Session = New;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HTTPConnect(KOVO_HTTP_PROTOCOL *This, EFI_HANDLE Device, EFI_IP4_IPCONFIG_DATA *Routes,
                              HTTP_SESSION *Session) {
  if (Device == NULL) {
    return EFI_ABORTED;
  }
  if (Session == NULL || Session->Tcp4pack == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  TCP4_PACK *Pack = Session->Tcp4pack;
  Session->Routes = Routes;
  ReleaseChild(Session);  // a connection made before on this session
  Pack->DeviceHandle = Device;
  EFI_STATUS Status = Tcp4OpenChild(Pack, Session->ImageHandle);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Open Tcp4 Protocol Fail\n");
    return Status;
  }
  Status = Tcp4InitializeInstanceData(Pack);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Initialize Instance Data Fail\n");
    Tcp4CloseChild(Pack, Session->ImageHandle);
    return Status;
  }
  Status = ConfigureTcp4Instance(Session);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Configure Instance Fail\n");
    return Status;
  }
  if (Routes != NULL) {
    Status = HTTPAddRoutes(Pack, Routes);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, "HTTP add route table fail\n");
      return Status;
    }
  }
  Pack->ConnectFlag = 0;
  Pack->ConnectToken.CompletionToken.Status = EFI_NOT_READY;
  Status = Pack->Tcp4->Connect(Pack->Tcp4, &Pack->ConnectToken);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Connect to Server Fail\n");
    return Status;
  }
  DebugPrint(DEBUG_INFO, "Tcp4->Connect success\n");
  // The TCP driver's connection time-out (15 s) ends this wait.
  while (!Pack->ConnectFlag) {
    Pack->Tcp4->Poll(Pack->Tcp4);
  }
  Pack->ConnectFlag = 0;
  Status = Pack->ConnectToken.CompletionToken.Status;
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Connect to Flag Fail=%r\n", Status);
    return Status;
  }
  DebugPrint(DEBUG_INFO, "HTTP Start\n");
  return EFI_SUCCESS;
}

EFI_STATUS HTTP_GET(HTTP_SESSION *Session, const CHAR8 *Host, const CHAR8 *Path) {
  if (Session == NULL || Host == NULL || Path == NULL || !RequestTextOk(Host, 256) || !RequestTextOk(Path, 128)) {
    DebugPrint(DEBUG_ERROR, "GET Fail\n");
    return HTTP_REQUEST_FAILED;
  }
  UINTN At = 0;
  mRequest[0] = 0;
  BOOLEAN Fits = Append(&At, "GET ") && Append(&At, Path) && Append(&At, " HTTP/1.1\r\n") &&
                 Append(&At, "Accept: */*\r\n") && Append(&At, "Accept-Encoding: identity\r\n") &&
                 Append(&At, "Host: ") && Append(&At, Host) && Append(&At, "\r\n") &&
                 Append(&At, "Connection: Keep-Alive\r\n") && Append(&At, "\r\n");
  if (!Fits || EFI_ERROR(EnsureConnected(Session)) || EFI_ERROR(HttpTransmit(Session->Tcp4pack, mRequest))) {
    DebugPrint(DEBUG_ERROR, "GET Fail\n");
    return HTTP_REQUEST_FAILED;
  }
  return 0;
}

UINTN GetResponseCode(const CHAR8 *Text, UINTN Length) {
  for (UINTN Start = 0; Start + 12 <= Length; Start++) {
    if (Text[Start] == 'H' && Text[Start + 1] == 'T' && Text[Start + 2] == 'T' && Text[Start + 3] == 'P' &&
        Text[Start + 4] == '/') {
      UINTN Code = 0;
      for (UINTN Index = 9; Index < 12; Index++) {
        CHAR8 Digit = Text[Start + Index];
        if (Digit < '0' || Digit > '9') {
          return 0;
        }
        Code = Code * 10 + (UINTN)(Digit - '0');
      }
      return Code;
    }
  }
  return 0;
}

EFI_STATUS HttpResponseBegin(HTTP_RESPONSE *Response) {
  ZeroMem(Response, sizeof *Response);
  Response->Length = ~(UINT64)0;
  Response->Header = (UINT8 *)DxeAllocatePool(kMaxHeader);
  return Response->Header == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS HttpResponseSegment(HTTP_RESPONSE *Response, const UINT8 *Chunk, UINTN Count) {
  if (!Response->HeaderDone) {
    UINTN Had = Response->HeaderLength;
    UINTN Take = Count < kMaxHeader - Had ? Count : kMaxHeader - Had;
    CopyMem(Response->Header + Had, Chunk, Take);
    UINTN End = HeaderEnd(Response->Header, Had, Had + Take);
    if (End == 0) {
      Response->HeaderLength += Take;
      if (Response->HeaderLength == kMaxHeader) {
        DebugPrint(DEBUG_ERROR, "HTTP header too long\n");
        return HTTP_REQUEST_FAILED;
      }
      return EFI_SUCCESS;
    }
    UINTN Used = End - Had;  // of this segment
    Response->HeaderLength = End;
    Response->HeaderDone = TRUE;
    DebugPrint(DEBUG_INFO, "%a", "HTTP response header:\n");
    NetDebugHex(Response->Header, End);
    UINTN Code = GetResponseCode((const CHAR8 *)Response->Header, End);
    if (Code != 200) {
      DebugPrint(DEBUG_ERROR, "HTTP status %d\n", Code);
      return HTTP_REQUEST_FAILED;
    }
    UINT64 Length = ContentLength((const CHAR8 *)Response->Header, End);
    Response->Length = Length;
    DebugPrint(DEBUG_INFO, "MediaDataSize = %ld\n", (INT64)Length);
    if (Length != ~(UINT64)0) {
      if (Length > kNetMaxDownload) {
        DebugPrint(DEBUG_ERROR, "HTTP body too large\n");
        return HTTP_REQUEST_FAILED;
      }
      Response->Body = Length == 0 ? NULL : (UINT8 *)DxeAllocatePool((UINTN)Length);
      if (Length != 0 && Response->Body == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
    }
    Chunk += Used;
    Count -= Used;
  }
  // Without a Content-Length the body is dropped until the server closes.
  UINT64 Length = Response->Length;
  if (Length != ~(UINT64)0) {
    UINTN Received = Response->Received;
    UINTN Take = Count < Length - Received ? Count : (UINTN)(Length - Received);
    CopyMem(Response->Body + Received, Chunk, Take);
    Response->Received = Received + Take;
    DownloadTotalBytes = Length;
    DownloadReceivedBytes = Response->Received;
    Response->Complete = Response->Received >= Length;
  }
  return EFI_SUCCESS;
}

EFI_STATUS HttpResponseEnd(HTTP_RESPONSE *Response, EFI_STATUS Status, VOID **Buffer, UINTN *Size) {
  DxeFreePool(Response->Header);
  Response->Header = NULL;
  if (EFI_ERROR(Status)) {
    DxeFreePool(Response->Body);
    *Buffer = NULL;
    *Size = 0;
  } else {
    *Buffer = Response->Body;
    *Size = Response->Received;
  }
  Response->Body = NULL;
  return Status;
}

// Segments of at most 4096 bytes go to the response until it is complete
// or fails; 30 s without a segment ends the receive with EFI_TIMEOUT, and a
// server that closes first ends it with EFI_CONNECTION_FIN (size 0).
EFI_STATUS HTTP_RecieveFile(HTTP_SESSION *Session, TCP4_PACK *Pack, VOID **Buffer, UINTN *Size) {
  *Buffer = NULL;
  *Size = 0;
  volatile UINT8 Expired = 0;
  EFI_EVENT Timer = NULL;
  EFI_STATUS Status = NetTimerStart(&Timer, &Expired, kReceiveInactivity);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = ArmReceive(Pack);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "HTTP Receive Fail: %r\n", Status);
    NetTimerStop(&Timer);
    return HTTP_REQUEST_FAILED;
  }
  HTTP_RESPONSE Response;
  Status = HttpResponseBegin(&Response);
  while (!EFI_ERROR(Status)) {
    Status = WaitReceive(Pack, &Expired);
    if (EFI_ERROR(Status)) {
      if (Status != EFI_CONNECTION_FIN && Status != EFI_TIMEOUT) {
        DebugPrint(DEBUG_ERROR, "Fail6\n");
        Status = HTTP_REQUEST_FAILED;
      }
      break;
    }
    gBS->SetTimer(Timer, TimerRelative, kReceiveInactivity);
    UINTN Count = Pack->RxData.DataLength <= kTcpReceiveSize ? Pack->RxData.DataLength : kTcpReceiveSize;
    Pack->RxBuffer[Count] = 0;
    Status = HttpResponseSegment(&Response, Pack->RxBuffer, Count);
    if (EFI_ERROR(Status) || Response.Complete) {
      break;
    }
    Status = ArmReceive(Pack);
    if (EFI_ERROR(Status) && Status != EFI_CONNECTION_FIN) {
      DebugPrint(DEBUG_ERROR, "Fail1\n");
      Status = HTTP_REQUEST_FAILED;
    }
  }
  NetTimerStop(&Timer);
  DebugPrint(DEBUG_INFO, "ReceiveFile fin, Status = %r\n", Status);
  DownloadTotalBytes = 0;
  DownloadReceivedBytes = 0;
  Status = HttpResponseEnd(&Response, Status, Buffer, Size);
  if (EFI_ERROR(Status)) {
    // What is left of the response would be read as the next one's start:
    // the connection is reset, and the next request connects again.
    Pack->Tcp4->Cancel(Pack->Tcp4, NULL);
    Pack->Tcp4->Configure(Pack->Tcp4, NULL);
    Pack->RxFlag = 0;
  }
  return Status;
}

EFI_STATUS EFIAPI GET_Idx(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session, const CHAR8 *Host, const CHAR8 *Path) {
  if (Session == NULL || Path == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = HTTP_GET(Session, Host, Path);
  DebugPrint(DEBUG_INFO, "GET_Idx Status = %r\n", Status);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "HTTP_GET cmd fail\n");
    return Status;
  }
  VOID *Text = NULL;
  UINTN Size = 0;
  Status = HTTP_RecieveFile(Session, Session->Tcp4pack, &Text, &Size);
  DebugPrint(DEBUG_INFO, "HTTP_RecieveFile end, Status = %r\n", Status);
  DebugPrint(DEBUG_INFO, "contentBufferSize = %d\n", Size);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  FreeUpdateIndex(Session->IdexDataptr);
  Session->IdexDataptr = NULL;
  EFI_STATUS Parsed = AnalyzeIdx(Session, (const CHAR8 *)Text, Size, &Session->IdexDataptr);
  DxeFreePool(Text);
  if (EFI_ERROR(Parsed)) {
    return Parsed;
  }
  UPDATE_INDEX_ENTRY *Entry = &Session->IdexDataptr[0];
  DebugPrint(DEBUG_INFO, "Index version %ld, path %s, name %s\n", Entry->Version, Entry->ROMPath, Entry->Name);
  return Status;
}

EFI_STATUS EFIAPI HTTPDisconnect(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session) {
  if (Session == NULL || Session->Tcp4pack == NULL || Session->Tcp4pack->Tcp4 == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  TCP4_PACK *Pack = Session->Tcp4pack;
  Pack->CloseToken.AbortOnClose = FALSE;
  Pack->CloseFlag = 0;
  Pack->CloseToken.CompletionToken.Status = EFI_NOT_READY;
  EFI_STATUS Status = Pack->Tcp4->Close(Pack->Tcp4, &Pack->CloseToken);
  if (Status == EFI_NOT_STARTED) {
    // Reset after a failed response: nothing is left to close.
    Status = Tcp4CloseChild(Pack, Session->ImageHandle);
    Tcp4CloseEvents(Pack);
    return Status;
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  volatile UINT8 Expired = 0;
  EFI_EVENT Timer = NULL;
  Status = NetTimerStart(&Timer, &Expired, kCloseWait);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  while (!Pack->CloseFlag && !Expired) {
    Pack->Tcp4->Poll(Pack->Tcp4);
  }
  NetTimerStop(&Timer);
  if (!Pack->CloseFlag) {
    return EFI_TIMEOUT;
  }
  Pack->CloseFlag = 0;
  if (Pack->CloseToken.CompletionToken.Status != EFI_SUCCESS) {
    return Pack->CloseToken.CompletionToken.Status;
  }
  Pack->Tcp4->Configure(Pack->Tcp4, NULL);
  Status = Tcp4CloseChild(Pack, Session->ImageHandle);
  Tcp4CloseEvents(Pack);
  return Status;
}
