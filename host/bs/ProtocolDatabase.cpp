#include "host/bs/ProtocolDatabase.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "host/bs/Events.h"
#include "host/bs/Pool.h"
#include "host/core/Firmware.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

// Handles and registrations are tokens that cannot be dereferenced and are
// never reused, so a stale one is always recognised.
constexpr uintptr_t kHandleTokenBase = 0x00D1000000000000ULL;
constexpr uintptr_t kRegistrationTokenBase = 0x00C1000000000000ULL;
constexpr uintptr_t kTokenStep = 0x10;

// Opens that only a driver's Stop could release: they keep an interface in
// place.
constexpr UINT32 kDriverOpens =
    EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;

// Device paths longer than this are taken as malformed.
constexpr size_t kMaxDevicePathBytes = 64 * 1024;

// One protocol GUID, stored once for the platform's life (ProtocolsPerHandle
// hands out pointers to it).
struct ProtocolEntry {
  EFI_GUID Guid;
};

struct InterfaceRecord {
  ProtocolEntry *Protocol;
  void *Interface;
  uint64_t Order;  // installation order; a reinstall counts as new
  std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Opens;
};

struct HandleRecord {
  std::vector<InterfaceRecord> Interfaces;  // installation order
};

struct Registration {
  ProtocolEntry *Protocol;
  EFI_EVENT Event;
  std::deque<EFI_HANDLE> Fresh;  // installed since, not yet handed out
};

size_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return (size_t)Node->Length[0] | ((size_t)Node->Length[1] << 8);
}

bool IsEndNode(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return Node->Type == END_DEVICE_PATH_TYPE && Node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

// Whether Prefix (up to its end node) matches the first nodes of Path, node
// by node.  *Bytes receives the length of the matched nodes.  A node shorter
// than its header or a path past kMaxDevicePathBytes never matches.
bool MatchesPrefix(const EFI_DEVICE_PATH_PROTOCOL *Prefix, const EFI_DEVICE_PATH_PROTOCOL *Path, size_t *Bytes) {
  const uint8_t *A = (const uint8_t *)Prefix;
  const uint8_t *B = (const uint8_t *)Path;
  size_t Offset = 0;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL *NodeA = (const EFI_DEVICE_PATH_PROTOCOL *)(A + Offset);
    if (IsEndNode(NodeA)) {
      *Bytes = Offset;
      return true;
    }
    const EFI_DEVICE_PATH_PROTOCOL *NodeB = (const EFI_DEVICE_PATH_PROTOCOL *)(B + Offset);
    size_t Length = NodeLength(NodeA);
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || IsEndNode(NodeB) || NodeLength(NodeB) != Length ||
        Offset + Length > kMaxDevicePathBytes || std::memcmp(NodeA, NodeB, Length) != 0) {
      return false;
    }
    Offset += Length;
  }
}

// Raises the TPL to at least TPL_NOTIFY for a change of the database and
// restores it afterwards, which runs the notifications the change queued.
class TplLock {
 public:
  explicit TplLock(Events &E) : Events_(E), Old_(E.RaiseTpl(E.CurrentTpl() > TPL_NOTIFY ? E.CurrentTpl() : TPL_NOTIFY)) {}
  ~TplLock() { Events_.RestoreTpl(Old_); }
  TplLock(const TplLock &) = delete;
  TplLock &operator=(const TplLock &) = delete;

 private:
  Events &Events_;
  EFI_TPL Old_;
};

// How an existing open record answers a new open with Attributes by Agent:
// EFI_SUCCESS when they can stand together.  A driver's open cannot be taken
// away here (no driver would be stopped), so it denies exclusive requests.
EFI_STATUS OpenConflict(const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY &Open, EFI_HANDLE Agent, UINT32 Attributes) {
  bool HeldByDriver = (Open.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0;
  bool HeldExclusive = (Open.Attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE) != 0;
  bool Same = Open.AgentHandle == Agent;
  switch (Attributes) {
    case EFI_OPEN_PROTOCOL_BY_DRIVER:
      if (HeldByDriver) {
        return Same ? EFI_ALREADY_STARTED : EFI_ACCESS_DENIED;
      }
      return HeldExclusive ? EFI_ACCESS_DENIED : EFI_SUCCESS;
    case EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (HeldByDriver && HeldExclusive && Same) {
        return EFI_ALREADY_STARTED;
      }
      return HeldByDriver || HeldExclusive ? EFI_ACCESS_DENIED : EFI_SUCCESS;
    case EFI_OPEN_PROTOCOL_EXCLUSIVE:
      return HeldByDriver || HeldExclusive ? EFI_ACCESS_DENIED : EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

}  // namespace

struct ProtocolDatabase::Impl {
  std::vector<std::unique_ptr<ProtocolEntry>> Protocols;
  // Token order is creation order.
  std::map<EFI_HANDLE, HandleRecord> Handles;
  uintptr_t HandlesCreated = 0;
  uint64_t Installs = 0;
  std::map<void *, Registration> Registrations;
  uintptr_t RegistrationsMade = 0;
  ConnectHook Hook = nullptr;
  void *HookContext = nullptr;
  std::vector<EFI_HANDLE> Connects;
  std::vector<EFI_HANDLE> Disconnects;
  int CloseObserver = 0;

  ProtocolEntry *Entry(const EFI_GUID &Guid) {
    for (auto &P : Protocols) {
      if (CompareGuid(&P->Guid, &Guid)) {
        return P.get();
      }
    }
    Protocols.push_back(std::make_unique<ProtocolEntry>(ProtocolEntry{Guid}));
    return Protocols.back().get();
  }

  HandleRecord *FindHandle(EFI_HANDLE Handle) {
    auto It = Handles.find(Handle);
    return It == Handles.end() ? nullptr : &It->second;
  }

  const HandleRecord *FindHandle(EFI_HANDLE Handle) const {
    auto It = Handles.find(Handle);
    return It == Handles.end() ? nullptr : &It->second;
  }

  static InterfaceRecord *FindInterface(HandleRecord &H, const EFI_GUID &Guid) {
    for (InterfaceRecord &I : H.Interfaces) {
      if (CompareGuid(&I.Protocol->Guid, &Guid)) {
        return &I;
      }
    }
    return nullptr;
  }

  static const InterfaceRecord *FindInterface(const HandleRecord &H, const EFI_GUID &Guid) {
    return FindInterface(const_cast<HandleRecord &>(H), Guid);
  }

  Registration *FindRegistration(void *Key) {
    auto It = Registrations.find(Key);
    return It == Registrations.end() ? nullptr : &It->second;
  }

  // The next handle of a registration that still carries its protocol;
  // stale entries are dropped on the way.  NULL when none.
  EFI_HANDLE PeekFresh(Registration &R) {
    while (!R.Fresh.empty()) {
      HandleRecord *H = FindHandle(R.Fresh.front());
      if (H != nullptr && FindInterface(*H, R.Protocol->Guid) != nullptr) {
        return R.Fresh.front();
      }
      R.Fresh.pop_front();
    }
    return nullptr;
  }

  // Queues Handle for the registrations of Protocol; answers their events,
  // which the caller signals once the change is complete.
  std::vector<EFI_EVENT> QueueForNotify(EFI_HANDLE Handle, ProtocolEntry *Protocol) {
    std::vector<EFI_EVENT> Signal;
    for (auto &Entry : Registrations) {
      if (Entry.second.Protocol == Protocol) {
        Entry.second.Fresh.push_back(Handle);
        Signal.push_back(Entry.second.Event);
      }
    }
    return Signal;
  }

  void ForgetFresh(EFI_HANDLE Handle, ProtocolEntry *Protocol) {
    for (auto &Entry : Registrations) {
      if (Entry.second.Protocol != Protocol) {
        continue;
      }
      std::deque<EFI_HANDLE> &Fresh = Entry.second.Fresh;
      for (auto It = Fresh.begin(); It != Fresh.end();) {
        It = *It == Handle ? Fresh.erase(It) : It + 1;
      }
    }
  }

  // Removes an interface (by position) and the handle with its last one.
  void RemoveInterface(EFI_HANDLE Handle, HandleRecord &H, size_t Position) {
    ProtocolEntry *Protocol = H.Interfaces[Position].Protocol;
    H.Interfaces.erase(H.Interfaces.begin() + (ptrdiff_t)Position);
    ForgetFresh(Handle, Protocol);
    if (H.Interfaces.empty()) {
      Handles.erase(Handle);
    }
  }

  static bool HasDriverOpens(const InterfaceRecord &I) {
    for (const auto &Open : I.Opens) {
      if ((Open.Attributes & kDriverOpens) != 0) {
        return true;
      }
    }
    return false;
  }

  // The interface that a reinstall or uninstall of (Protocol, Interface) on
  // Handle would take away.  EFI_INVALID_PARAMETER for a bad handle or NULL
  // protocol; EFI_NOT_FOUND when that interface is not there;
  // EFI_ACCESS_DENIED while a driver holds it open.
  EFI_STATUS FindReleasable(EFI_HANDLE Handle, const EFI_GUID *Protocol, void *Interface, HandleRecord **H,
                            InterfaceRecord **I) {
    *H = FindHandle(Handle);
    if (*H == nullptr || Protocol == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    *I = FindInterface(**H, *Protocol);
    if (*I == nullptr || (*I)->Interface != Interface) {
      return EFI_NOT_FOUND;
    }
    return HasDriverOpens(**I) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
  }

  // Drops the open records that need no driver's consent (GET_PROTOCOL,
  // BY_HANDLE_PROTOCOL).
  static void DropPassiveOpens(InterfaceRecord &I) {
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Kept;
    for (const auto &Open : I.Opens) {
      if ((Open.Attributes & kDriverOpens) != 0) {
        Kept.push_back(Open);
      }
    }
    I.Opens = Kept;
  }
};

ProtocolDatabase::ProtocolDatabase(Firmware &Platform) : P_(new Impl), Platform_(Platform) {
  // A closed event takes its notify registrations with it.
  P_->CloseObserver = Platform.events().AddCloseObserver([this](EFI_EVENT Event) {
    for (auto It = P_->Registrations.begin(); It != P_->Registrations.end();) {
      It = It->second.Event == Event ? P_->Registrations.erase(It) : std::next(It);
    }
  });
}

ProtocolDatabase::~ProtocolDatabase() {
  Platform_.events().RemoveCloseObserver(P_->CloseObserver);
  delete P_;
}

// InstallProtocolInterface.  *Handle: the handle to add to, or NULL for a new
// one (written on success); Interface may be NULL (a protocol used as a
// named event).  EFI_INVALID_PARAMETER for NULL arguments, a value that is not
// a handle, or a protocol the handle already carries.
EFI_STATUS ProtocolDatabase::Install(EFI_HANDLE *Handle, const EFI_GUID *Protocol, void *Interface) {
  if (Handle == nullptr || Protocol == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HandleRecord *H = nullptr;
  if (*Handle != nullptr) {
    H = P_->FindHandle(*Handle);
    if (H == nullptr || Impl::FindInterface(*H, *Protocol) != nullptr) {
      return EFI_INVALID_PARAMETER;
    }
  }
  TplLock Lock(Platform_.events());
  EFI_HANDLE Token = *Handle;
  if (H == nullptr) {
    Token = (EFI_HANDLE)(kHandleTokenBase + ++P_->HandlesCreated * kTokenStep);
    H = &P_->Handles[Token];
  }
  ProtocolEntry *Entry = P_->Entry(*Protocol);
  H->Interfaces.push_back(InterfaceRecord{Entry, Interface, ++P_->Installs, {}});
  *Handle = Token;
  for (EFI_EVENT Event : P_->QueueForNotify(Token, Entry)) {
    Platform_.events().Signal(Event);
  }
  return EFI_SUCCESS;
}

// ReinstallProtocolInterface: replaces OldInterface by NewInterface and
// notifies as an install does.  EFI_INVALID_PARAMETER for a bad handle or
// NULL protocol; EFI_NOT_FOUND when OldInterface is not installed there;
// EFI_ACCESS_DENIED while a driver holds it open.
EFI_STATUS ProtocolDatabase::Reinstall(EFI_HANDLE Handle, const EFI_GUID *Protocol, void *OldInterface,
                                       void *NewInterface) {
  HandleRecord *H = nullptr;
  InterfaceRecord *I = nullptr;
  EFI_STATUS Status = P_->FindReleasable(Handle, Protocol, OldInterface, &H, &I);
  if (Status != EFI_SUCCESS) {
    return Status;
  }
  TplLock Lock(Platform_.events());
  Impl::DropPassiveOpens(*I);
  I->Interface = NewInterface;
  I->Order = ++P_->Installs;
  for (EFI_EVENT Event : P_->QueueForNotify(Handle, I->Protocol)) {
    Platform_.events().Signal(Event);
  }
  return EFI_SUCCESS;
}

// UninstallProtocolInterface.  The handle goes away with its last protocol.
// EFI_INVALID_PARAMETER for a bad handle or NULL protocol; EFI_NOT_FOUND when
// Interface is not installed there; EFI_ACCESS_DENIED while a driver holds it
// open (BY_DRIVER, EXCLUSIVE, BY_CHILD_CONTROLLER); other open records are
// dropped.
EFI_STATUS ProtocolDatabase::Uninstall(EFI_HANDLE Handle, const EFI_GUID *Protocol, void *Interface) {
  HandleRecord *H = nullptr;
  InterfaceRecord *I = nullptr;
  EFI_STATUS Status = P_->FindReleasable(Handle, Protocol, Interface, &H, &I);
  if (Status != EFI_SUCCESS) {
    return Status;
  }
  TplLock Lock(Platform_.events());
  P_->RemoveInterface(Handle, *H, (size_t)(I - H->Interfaces.data()));
  return EFI_SUCCESS;
}

// InstallMultipleProtocolInterfaces: all pairs or none.  *Handle as for
// Install; it stays unchanged, and no handle is made, when a pair fails.
// EFI_ALREADY_STARTED when a device path among the pairs is already the
// whole device path of a handle; otherwise the failing install's status.
EFI_STATUS ProtocolDatabase::InstallMultiple(EFI_HANDLE *Handle,
                                             const std::vector<std::pair<const EFI_GUID *, void *>> &Pairs) {
  if (Handle == nullptr || (*Handle != nullptr && !IsHandle(*Handle))) {
    return EFI_INVALID_PARAMETER;
  }
  for (const auto &Pair : Pairs) {
    if (Pair.first != nullptr && Pair.second != nullptr && CompareGuid(Pair.first, &gEfiDevicePathProtocolGuid)) {
      EFI_DEVICE_PATH_PROTOCOL *Remaining = (EFI_DEVICE_PATH_PROTOCOL *)Pair.second;
      EFI_HANDLE Existing = nullptr;
      if (LocateDevicePath(&gEfiDevicePathProtocolGuid, &Remaining, &Existing) == EFI_SUCCESS &&
          IsEndNode(Remaining)) {
        return EFI_ALREADY_STARTED;
      }
    }
  }
  TplLock Lock(Platform_.events());
  EFI_HANDLE Token = *Handle;
  size_t Installed = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  for (const auto &Pair : Pairs) {
    Status = Install(&Token, Pair.first, Pair.second);
    if (Status != EFI_SUCCESS) {
      break;
    }
    Installed++;
  }
  if (Status != EFI_SUCCESS) {
    while (Installed > 0) {
      Installed--;
      HandleRecord *H = P_->FindHandle(Token);
      InterfaceRecord *I = Impl::FindInterface(*H, *Pairs[Installed].first);
      P_->RemoveInterface(Token, *H, (size_t)(I - H->Interfaces.data()));
    }
    return Status;
  }
  *Handle = Token;
  return EFI_SUCCESS;
}

// UninstallMultipleProtocolInterfaces: all pairs or none; every pair is
// checked before anything is removed.  EFI_INVALID_PARAMETER when a pair is
// not installed on the handle as given, is named twice, or is held open by a
// driver.
EFI_STATUS ProtocolDatabase::UninstallMultiple(EFI_HANDLE Handle,
                                               const std::vector<std::pair<const EFI_GUID *, void *>> &Pairs) {
  HandleRecord *H = P_->FindHandle(Handle);
  if (H == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (size_t K = 0; K < Pairs.size(); K++) {
    InterfaceRecord *I = nullptr;
    if (P_->FindReleasable(Handle, Pairs[K].first, Pairs[K].second, &H, &I) != EFI_SUCCESS) {
      return EFI_INVALID_PARAMETER;
    }
    for (size_t J = 0; J < K; J++) {
      if (CompareGuid(Pairs[J].first, Pairs[K].first)) {
        return EFI_INVALID_PARAMETER;
      }
    }
  }
  TplLock Lock(Platform_.events());
  for (const auto &Pair : Pairs) {
    H = P_->FindHandle(Handle);
    InterfaceRecord *I = Impl::FindInterface(*H, *Pair.first);
    P_->RemoveInterface(Handle, *H, (size_t)(I - H->Interfaces.data()));
  }
  return EFI_SUCCESS;
}

// HandleProtocol: OpenProtocol BY_HANDLE_PROTOCOL on behalf of the platform.
EFI_STATUS ProtocolDatabase::HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, void **Interface) {
  return OpenProtocol(Handle, Protocol, Interface, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
}

// RegisterProtocolNotify: Event is signalled at every later install or
// reinstall of Protocol; *Registration receives the key that hands out the
// handles concerned.  EFI_INVALID_PARAMETER for NULL arguments or an Event
// that does not exist.
EFI_STATUS ProtocolDatabase::RegisterNotify(const EFI_GUID *Protocol, EFI_EVENT Event, void **Registration) {
  if (Protocol == nullptr || Registration == nullptr || !Platform_.events().IsValid(Event)) {
    return EFI_INVALID_PARAMETER;
  }
  void *Key = (void *)(kRegistrationTokenBase + ++P_->RegistrationsMade * kTokenStep);
  P_->Registrations[Key] = host::Registration{P_->Entry(*Protocol), Event, {}};
  *Registration = Key;
  return EFI_SUCCESS;
}

// LocateHandle.  *BufferSize: in, the size of Buffer in bytes; out, the size
// the handles take.  EFI_BUFFER_TOO_SMALL with the needed size (a register-
// notify search then hands nothing out); EFI_NOT_FOUND when nothing matches;
// EFI_INVALID_PARAMETER for a NULL BufferSize, a NULL Buffer with a size, a
// search without its protocol or key, or an unknown search type.
EFI_STATUS ProtocolDatabase::LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol,
                                          void *SearchKey, UINTN *BufferSize, EFI_HANDLE *Buffer) {
  if (BufferSize == nullptr || (*BufferSize != 0 && Buffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HANDLE> Found;
  EFI_STATUS Status = Collect(SearchType, Protocol, SearchKey, false, Found);
  if (Status != EFI_SUCCESS) {
    return Status;
  }
  UINTN Needed = Found.size() * sizeof(EFI_HANDLE);
  if (*BufferSize < Needed) {
    *BufferSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Buffer, Found.data(), Needed);
  *BufferSize = Needed;
  if (SearchType == ByRegisterNotify) {
    Collect(SearchType, Protocol, SearchKey, true, Found);
  }
  return EFI_SUCCESS;
}

// LocateHandleBuffer: the same search into a pool buffer the caller frees
// with FreePool.  On failure *NoHandles is 0 and *Buffer NULL.
// EFI_OUT_OF_RESOURCES when the buffer cannot be had (a register-notify
// search then hands nothing out).
EFI_STATUS ProtocolDatabase::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol,
                                                void *SearchKey, UINTN *NoHandles, EFI_HANDLE **Buffer) {
  if (NoHandles == nullptr || Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *NoHandles = 0;
  *Buffer = nullptr;
  std::vector<EFI_HANDLE> Found;
  EFI_STATUS Status = Collect(SearchType, Protocol, SearchKey, false, Found);
  if (Status != EFI_SUCCESS) {
    return Status;
  }
  void *Out = nullptr;
  Status = Platform_.pool().Allocate(EfiBootServicesData, Found.size() * sizeof(EFI_HANDLE), &Out);
  if (Status != EFI_SUCCESS) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::memcpy(Out, Found.data(), Found.size() * sizeof(EFI_HANDLE));
  if (SearchType == ByRegisterNotify) {
    Collect(SearchType, Protocol, SearchKey, true, Found);
  }
  *NoHandles = Found.size();
  *Buffer = (EFI_HANDLE *)Out;
  return EFI_SUCCESS;
}

// The handles a search finds: all (creation order), those with Protocol, or
// the next new one of a registration (handed out only when Consume is set).
// EFI_NOT_FOUND when none; EFI_INVALID_PARAMETER for a missing protocol or
// key, or an unknown search type.
EFI_STATUS ProtocolDatabase::Collect(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, void *SearchKey,
                                     bool Consume, std::vector<EFI_HANDLE> &Found) {
  Found.clear();
  switch ((UINT32)SearchType) {
    case AllHandles:
      Found = Handles();
      break;
    case ByProtocol:
      if (Protocol == nullptr) {
        return EFI_INVALID_PARAMETER;
      }
      Found = HandlesWith(*Protocol);
      break;
    case ByRegisterNotify: {
      if (SearchKey == nullptr) {
        return EFI_INVALID_PARAMETER;
      }
      Registration *R = P_->FindRegistration(SearchKey);
      EFI_HANDLE Next = R == nullptr ? nullptr : P_->PeekFresh(*R);
      if (Next != nullptr) {
        Found.push_back(Next);
        if (Consume) {
          R->Fresh.pop_front();
        }
      }
      break;
    }
    default:
      return EFI_INVALID_PARAMETER;
  }
  return Found.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// LocateDevicePath: among the handles with Protocol and a device path, the
// one whose path is the longest node-wise prefix of *DevicePath (the first
// made on a tie).  *Device receives it and *DevicePath is moved past the
// matched nodes.  EFI_INVALID_PARAMETER for NULL arguments; EFI_NOT_FOUND
// when no handle matches.
EFI_STATUS ProtocolDatabase::LocateDevicePath(const EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath,
                                              EFI_HANDLE *Device) {
  if (Protocol == nullptr || DevicePath == nullptr || *DevicePath == nullptr || Device == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_HANDLE Best = nullptr;
  size_t BestBytes = 0;
  for (const auto &Entry : P_->Handles) {
    const HandleRecord &H = Entry.second;
    const InterfaceRecord *Path = Impl::FindInterface(H, gEfiDevicePathProtocolGuid);
    if (Impl::FindInterface(H, *Protocol) == nullptr || Path == nullptr || Path->Interface == nullptr) {
      continue;
    }
    size_t Bytes = 0;
    if (MatchesPrefix((const EFI_DEVICE_PATH_PROTOCOL *)Path->Interface, *DevicePath, &Bytes) &&
        (Best == nullptr || Bytes > BestBytes)) {
      Best = Entry.first;
      BestBytes = Bytes;
    }
  }
  if (Best == nullptr) {
    return EFI_NOT_FOUND;
  }
  *DevicePath = (EFI_DEVICE_PATH_PROTOCOL *)((uint8_t *)*DevicePath + BestBytes);
  *Device = Best;
  return EFI_SUCCESS;
}

// LocateProtocol.  With a Registration: the interface on the next new handle
// of that registration (handed out once); without: the interface installed
// first.  EFI_NOT_FOUND (and *Interface NULL) when there is none;
// EFI_INVALID_PARAMETER for NULL arguments.
EFI_STATUS ProtocolDatabase::LocateProtocol(const EFI_GUID *Protocol, void *Registration, void **Interface) {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Interface = nullptr;
  if (Registration != nullptr) {
    host::Registration *R = P_->FindRegistration(Registration);
    EFI_HANDLE Next = R == nullptr ? nullptr : P_->PeekFresh(*R);
    if (Next == nullptr) {
      return EFI_NOT_FOUND;
    }
    R->Fresh.pop_front();
    *Interface = Impl::FindInterface(*P_->FindHandle(Next), R->Protocol->Guid)->Interface;
    return EFI_SUCCESS;
  }
  const InterfaceRecord *First = nullptr;
  for (const auto &Entry : P_->Handles) {
    const InterfaceRecord *I = Impl::FindInterface(Entry.second, *Protocol);
    if (I != nullptr && (First == nullptr || I->Order < First->Order)) {
      First = I;
    }
  }
  if (First == nullptr) {
    return EFI_NOT_FOUND;
  }
  *Interface = First->Interface;
  return EFI_SUCCESS;
}

// OpenProtocol.  Attributes decide what is recorded and what may conflict:
//   GET_PROTOCOL, BY_HANDLE_PROTOCOL, BY_CHILD_CONTROLLER: always granted;
//   TEST_PROTOCOL: only asks (Interface may be NULL; nothing recorded);
//   BY_DRIVER: EFI_ALREADY_STARTED when Agent holds it BY_DRIVER already,
//     EFI_ACCESS_DENIED when another driver or an exclusive open does;
//   EXCLUSIVE (with or without BY_DRIVER): EFI_ALREADY_STARTED for Agent's
//     own exclusive open, EFI_ACCESS_DENIED while any other driver holds it.
// *Interface receives the interface, also with EFI_ALREADY_STARTED.
// EFI_UNSUPPORTED (Interface NULL) when the handle lacks the protocol;
// EFI_INVALID_PARAMETER for a bad handle, a NULL Interface or Protocol, an
// unknown attribute, or a missing agent or controller where one is required.
EFI_STATUS ProtocolDatabase::OpenProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, void **Interface,
                                          EFI_HANDLE Agent, EFI_HANDLE Controller, UINT32 Attributes) {
  if (Protocol == nullptr || (Interface == nullptr && Attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL)) {
    return EFI_INVALID_PARAMETER;
  }
  HandleRecord *H = P_->FindHandle(Handle);
  if (H == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  switch (Attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL:
      break;
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER:
      if (!IsHandle(Agent) || !IsHandle(Controller) || Handle == Controller) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    case EFI_OPEN_PROTOCOL_BY_DRIVER:
    case EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(Agent) || !IsHandle(Controller)) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    case EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(Agent)) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  InterfaceRecord *I = Impl::FindInterface(*H, *Protocol);
  if (I == nullptr) {
    if (Interface != nullptr && Attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) {
      *Interface = nullptr;
    }
    return EFI_UNSUPPORTED;
  }
  if (Attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL) {
    return EFI_SUCCESS;
  }
  for (const auto &Open : I->Opens) {
    EFI_STATUS Conflict = OpenConflict(Open, Agent, Attributes);
    if (Conflict == EFI_ALREADY_STARTED) {
      *Interface = I->Interface;
    }
    if (Conflict != EFI_SUCCESS) {
      return Conflict;
    }
  }
  *Interface = I->Interface;
  for (auto &Open : I->Opens) {
    if (Open.AgentHandle == Agent && Open.ControllerHandle == Controller && Open.Attributes == Attributes) {
      Open.OpenCount++;
      return EFI_SUCCESS;
    }
  }
  I->Opens.push_back(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY{Agent, Controller, Attributes, 1});
  return EFI_SUCCESS;
}

// CloseProtocol: removes Agent's open records for Controller.
// EFI_INVALID_PARAMETER for a bad handle or agent, a controller given that is
// not a handle, or a NULL Protocol; EFI_NOT_FOUND when the handle lacks the
// protocol or there is no such open record.
EFI_STATUS ProtocolDatabase::CloseProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, EFI_HANDLE Agent,
                                           EFI_HANDLE Controller) {
  HandleRecord *H = P_->FindHandle(Handle);
  if (H == nullptr || Protocol == nullptr || !IsHandle(Agent) || (Controller != nullptr && !IsHandle(Controller))) {
    return EFI_INVALID_PARAMETER;
  }
  InterfaceRecord *I = Impl::FindInterface(*H, *Protocol);
  if (I == nullptr) {
    return EFI_NOT_FOUND;
  }
  bool Removed = false;
  for (auto It = I->Opens.begin(); It != I->Opens.end();) {
    if (It->AgentHandle == Agent && It->ControllerHandle == Controller) {
      It = I->Opens.erase(It);
      Removed = true;
    } else {
      ++It;
    }
  }
  return Removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// OpenProtocolInformation: the open records as a pool array the caller
// frees with FreePool (allocated also when there are none).  EFI_NOT_FOUND
// when the handle lacks the protocol; EFI_INVALID_PARAMETER for NULL
// outputs; EFI_OUT_OF_RESOURCES.
EFI_STATUS ProtocolDatabase::OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **Entries, UINTN *Count) {
  if (Protocol == nullptr || Entries == nullptr || Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HandleRecord *H = P_->FindHandle(Handle);
  const InterfaceRecord *I = H == nullptr ? nullptr : Impl::FindInterface(*H, *Protocol);
  if (I == nullptr) {
    return EFI_NOT_FOUND;
  }
  size_t Size = I->Opens.size() * sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY);
  void *Out = nullptr;
  if (Platform_.pool().Allocate(EfiBootServicesData, Size, &Out) != EFI_SUCCESS) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Size != 0) {
    std::memcpy(Out, I->Opens.data(), Size);
  }
  *Entries = (EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *)Out;
  *Count = I->Opens.size();
  return EFI_SUCCESS;
}

// ProtocolsPerHandle: the handle's protocol GUIDs, in installation order, as
// a pool array (freed by the caller) of pointers to the platform's own
// storage.  EFI_INVALID_PARAMETER for a bad handle or NULL outputs;
// EFI_OUT_OF_RESOURCES.
EFI_STATUS ProtocolDatabase::ProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID ***Buffer, UINTN *Count) {
  HandleRecord *H = P_->FindHandle(Handle);
  if (H == nullptr || Buffer == nullptr || Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  void *Out = nullptr;
  if (Platform_.pool().Allocate(EfiBootServicesData, H->Interfaces.size() * sizeof(EFI_GUID *), &Out) !=
      EFI_SUCCESS) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_GUID **List = (EFI_GUID **)Out;
  for (size_t K = 0; K < H->Interfaces.size(); K++) {
    List[K] = &H->Interfaces[K].Protocol->Guid;
  }
  *Buffer = List;
  *Count = H->Interfaces.size();
  return EFI_SUCCESS;
}

// ConnectController: recorded; the board's connect hook, when there is one,
// does the work.  EFI_INVALID_PARAMETER for a bad controller; EFI_NOT_FOUND
// without a hook (no driver to connect).
EFI_STATUS ProtocolDatabase::ConnectController(EFI_HANDLE Controller, EFI_HANDLE *DriverImages,
                                               EFI_DEVICE_PATH_PROTOCOL *RemainingDevicePath, BOOLEAN Recursive) {
  if (!IsHandle(Controller)) {
    return EFI_INVALID_PARAMETER;
  }
  P_->Connects.push_back(Controller);
  if (P_->Hook == nullptr) {
    return EFI_NOT_FOUND;
  }
  return P_->Hook(P_->HookContext, Controller, Recursive);
}

// DisconnectController: recorded; there are no drivers to stop, so it
// succeeds.  EFI_INVALID_PARAMETER for a bad controller.
EFI_STATUS ProtocolDatabase::DisconnectController(EFI_HANDLE Controller, EFI_HANDLE DriverImage, EFI_HANDLE Child) {
  if (!IsHandle(Controller)) {
    return EFI_INVALID_PARAMETER;
  }
  P_->Disconnects.push_back(Controller);
  return EFI_SUCCESS;
}

bool ProtocolDatabase::IsHandle(EFI_HANDLE Handle) const { return P_->FindHandle(Handle) != nullptr; }

std::vector<EFI_HANDLE> ProtocolDatabase::Handles() const {
  std::vector<EFI_HANDLE> Out;
  for (const auto &Entry : P_->Handles) {
    Out.push_back(Entry.first);
  }
  return Out;
}

std::vector<EFI_HANDLE> ProtocolDatabase::HandlesWith(const EFI_GUID &Protocol) const {
  std::vector<EFI_HANDLE> Out;
  for (const auto &Entry : P_->Handles) {
    if (Impl::FindInterface(Entry.second, Protocol) != nullptr) {
      Out.push_back(Entry.first);
    }
  }
  return Out;
}

void *ProtocolDatabase::Find(EFI_HANDLE Handle, const EFI_GUID &Protocol) const {
  const HandleRecord *H = P_->FindHandle(Handle);
  const InterfaceRecord *I = H == nullptr ? nullptr : Impl::FindInterface(*H, Protocol);
  return I == nullptr ? nullptr : I->Interface;
}

std::vector<InterfaceInfo> ProtocolDatabase::Interfaces() const {
  std::vector<InterfaceInfo> Out;
  for (const auto &Entry : P_->Handles) {
    for (const InterfaceRecord &I : Entry.second.Interfaces) {
      Out.push_back(InterfaceInfo{Entry.first, I.Protocol->Guid, I.Interface});
    }
  }
  return Out;
}

size_t ProtocolDatabase::CountOf(const EFI_GUID &Protocol) const { return HandlesWith(Protocol).size(); }

void ProtocolDatabase::SetConnectHook(ConnectHook Hook, void *Context) {
  P_->Hook = Hook;
  P_->HookContext = Context;
}

const std::vector<EFI_HANDLE> &ProtocolDatabase::ConnectCalls() const { return P_->Connects; }

const std::vector<EFI_HANDLE> &ProtocolDatabase::DisconnectCalls() const { return P_->Disconnects; }

std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> ProtocolDatabase::OpenRecords(EFI_HANDLE Handle,
                                                                               const EFI_GUID &Protocol) const {
  const HandleRecord *H = P_->FindHandle(Handle);
  const InterfaceRecord *I = H == nullptr ? nullptr : Impl::FindInterface(*H, Protocol);
  return I == nullptr ? std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>{} : I->Opens;
}

size_t ProtocolDatabase::RegistrationCount() const { return P_->Registrations.size(); }

}  // namespace host
