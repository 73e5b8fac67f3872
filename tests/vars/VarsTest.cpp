#include "vars/VarsTest.h"

#include <cstring>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/rt/Variables.h"
#include "support/FormsetTables.h"

namespace testing_support {

std::vector<std::string> gTrail;

const EFI_GUID kTestStoreGuid = {0x3E91A5C7, 0x62D4, 0x4F08, {0x9B, 0x1E, 0x4C, 0x7A, 0x20, 0xD5, 0x83, 0x6F}};

EFI_GUID TestGuid(uint8_t Tag) { return {0x51C0E2A4, 0x7B93, 0x4D16, {0xA8, 0x2F, 0x0E, 0x64, 0xB7, 0x39, 0xC5, Tag}}; }

host::IfrQuestion Question(EFI_QUESTION_ID Id, UINT16 Offset, EFI_VARSTORE_ID Store, UINT8 Flags) {
  host::IfrQuestion Q;
  Q.Prompt = 1;
  Q.Help = 1;
  Q.QuestionId = Id;
  Q.VarStoreId = Store;
  Q.VarStoreInfo = Offset;
  Q.Flags = Flags;
  return Q;
}

std::vector<uint8_t> U16List(const std::vector<UINT16> &Values) {
  std::vector<uint8_t> Bytes;
  for (UINT16 Value : Values) {
    Bytes.push_back((uint8_t)Value);
    Bytes.push_back((uint8_t)(Value >> 8));
  }
  return Bytes;
}

namespace {

#define TRAIL_HOOK(Name) \
  VOID Trail##Name(VOID) { gTrail.push_back("hook:" #Name); }
TRAIL_HOOK(ValueChanged)
TRAIL_HOOK(DefaultOrdersLoaded)
TRAIL_HOOK(ChangesDiscarded)
VOID TrailDefaultsLoaded(VOID) {
  gTrail.push_back(ResetRequiredFlag ? "hook:DefaultsLoaded(reset)" : "hook:DefaultsLoaded");
}
TRAIL_HOOK(SnapshotRestored)
TRAIL_HOOK(BootOptionsSaved)

const HOOK_PROC kTrailProcs[] = {TrailValueChanged,    TrailDefaultOrdersLoaded, TrailChangesDiscarded,
                                 TrailDefaultsLoaded,  TrailSnapshotRestored,    TrailBootOptionsSaved};
const HOOK_ENTRY kTrailEntries[] = {
    {HOOK_VALUE_CHANGED, HookKindNone, "ValueChangedHook", 0, 1},
    {HOOK_DEFAULT_ORDERS_LOADED, HookKindNone, "DefaultOrdersLoadedHook", 1, 1},
    {HOOK_CHANGES_DISCARDED, HookKindNone, "ChangesDiscardedHook", 2, 1},
    {HOOK_DEFAULTS_LOADED, HookKindNone, "DefaultsLoadedHook", 3, 1},
    {HOOK_SNAPSHOT_RESTORED, HookKindNone, "SnapshotRestoredHook", 4, 1},
    {HOOK_BOOT_OPTIONS_SAVED, HookKindNone, "BootOptionsSavedHook", 5, 1},
};
const HOOK_TABLE kTrailTable = {kTrailEntries, ARRAY_SIZE(kTrailEntries), kTrailProcs, nullptr, nullptr, nullptr,
                                nullptr,       nullptr};

EFI_STATUS EFIAPI TrailMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gTrail.push_back("box:" + host::ToAscii(Title) + ": " + host::ToAscii(Message));
  if (Result != nullptr) {
    *Result = 0;
  }
  return EFI_SUCCESS;
}

VOID EFIAPI TrailEvent(EFI_EVENT Event, VOID *Context) { gTrail.push_back((const char *)Context); }

constexpr size_t kOptionCapacity = 16;

BOOT_OPTION_RECORD *AddRecord(BOOT_OPTION_ARRAY *Array, UINT16 Number, UINT32 Attributes) {
  if (Array->Records == nullptr) {
    Array->Records = (BOOT_OPTION_RECORD *)DxeAllocateZeroPool(kOptionCapacity * sizeof(BOOT_OPTION_RECORD));
    Array->Capacity = kOptionCapacity;
  }
  if (Array->Count >= kOptionCapacity) {
    ADD_FAILURE() << "too many option records for the fixture";
    return nullptr;
  }
  BOOT_OPTION_RECORD *Record = &Array->Records[Array->Count++];
  Record->OptionNumber = Number;
  Record->Attributes = Attributes;
  ComputeDisabledMarkers();
  return Record;
}

void FreeRecords(BOOT_OPTION_ARRAY *Array) {
  for (UINT64 Index = 0; Array->Records != nullptr && Index < Array->Count; Index++) {
    DxeFreePool(Array->Records[Index].LegacyDevices);
  }
  DxeFreePool(Array->Records);
  DxeFreePool(Array->ByNumber);
  *Array = {};
}

}  // namespace

void VarsTest::SetUp() {
  EngineTest::SetUp();
  gHiiDatabase = nullptr;
  gHiiString = nullptr;
  gHiiFont = nullptr;
  gHiiConfigRouting = nullptr;
  LocateHiiProtocols();
  gTrail.clear();
  PreviousHooks_ = SelectHookTable(&kTrailTable);
  PreviousMessageBox_ = (VOID *)gPostMessageProtocol.MessageBox;
  gPostMessageProtocol.MessageBox = TrailMessageBox;
  DisabledOptionMarker = DisabledDriverMarker = 0xFFFF;
}

void VarsTest::ReleaseSession() {
  FreeFormsetTables();
  ReleaseExpressionStacks();
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  FreeDefaultCaches();
  gVariableCacheCount = 0;
  FreeNvramCopy();
  FreeRecords(&gBootOptions);
  FreeRecords(&gDriverOptions);
  FreeLanguageTable();
  FreeGlyphWidthTable();
  ReleaseSetupDataBlob();
}

void VarsTest::TearDown() {
  ReleaseSession();
  for (EFI_EVENT Listener : Listeners_) {
    Bs()->CloseEvent(Listener);
  }
  SelectHookTable((const HOOK_TABLE *)PreviousHooks_);
  gPostMessageProtocol.MessageBox = (POST_MESSAGE_BOX)PreviousMessageBox_;
  CurrentLegacyOption = nullptr;
  ResetRequiredFlag = 0;
  ValuesSavedFlag = 0;
  VariableChangedFlag = 0;
  PostState = 0;
  Formsets_.clear();
  Driver_.reset();
  EngineTest::TearDown();
}

void VarsTest::UseBlob(const host::SetupDataBlobParts &Parts) {
  ReleaseSetupDataBlob();
  Blob_ = host::WriteSetupDataBlob(Parts);
  SetupDataBlob = Blob_.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);
}

UINT32 VarsTest::UseVariables(const std::vector<VARIABLE_INFO> &Extra) {
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  UINT32 First = (UINT32)Parts.Variables.size();
  Parts.Variables.insert(Parts.Variables.end(), Extra.begin(), Extra.end());
  UseBlob(Parts);
  return First;
}

host::ConfigAccessDriver &VarsTest::Driver() {
  if (!Driver_) {
    static const EFI_GUID PathGuid = {0x0C2B7E19, 0x5A46, 0x4D8E, {0xB0, 0x37, 0x91, 0x6F, 0x2A, 0xD4, 0x58, 0xE3}};
    Driver_ = std::make_unique<host::ConfigAccessDriver>(Fw(), PathGuid);
  }
  return *Driver_;
}

void VarsTest::ParseFormset(const host::IfrBuilder &Builder) {
  std::vector<uint8_t> Package = Builder.FormPackage();
  std::map<EFI_STRING_ID, std::u16string> Strings = {{1, u"Test"}, {2, u"Name"}};
  std::vector<uint8_t> List = host::IfrBuilder::PackageList(
      TestGuid((uint8_t)(0x40 + Formsets_.size())), {Package, host::IfrBuilder::StringPackage("en-US", Strings)});
  EFI_HII_HANDLE Handle = Driver().Publish(List);
  ASSERT_NE(Handle, nullptr);
  ParsePublished(Handle, Package);
}

void VarsTest::ParsePublished(EFI_HII_HANDLE HiiHandle, const std::vector<uint8_t> &FormPackage) {
  auto Package = std::make_unique<std::vector<uint8_t>>(FormPackage);
  ASSERT_EQ(ParseOnCurrentTables(HiiHandle, Package->data()), EFI_SUCCESS);
  auto Info = std::make_unique<FORMSET_INFO>();
  Info->FormPackage = Package->data();
  Info->HiiHandle = HiiHandle;
  Packages_.push_back(std::move(Package));
  Formsets_.push_back(std::move(Info));
}

EFI_HII_HANDLE VarsTest::LastHandle() const { return Formsets_.empty() ? nullptr : Formsets_.back()->HiiHandle; }

CONTROL_INFO *VarsTest::ControlAt(size_t Offset) {
  const UINT8 *Opcode = Packages_.back()->data() + Offset;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      if (Control->QuestionOpcode == Opcode) {
        return Control;
      }
    }
  }
  return nullptr;
}

BOOT_OPTION_RECORD *VarsTest::AddBootOption(UINT16 Number, UINT32 Attributes) {
  return AddRecord(&gBootOptions, Number, Attributes);
}

BOOT_OPTION_RECORD *VarsTest::AddDriverOption(UINT16 Number, UINT32 Attributes) {
  return AddRecord(&gDriverOptions, Number, Attributes);
}

BOOT_OPTION_RECORD *VarsTest::AddLegacyOption(UINT16 Number, UINT32 Attributes, UINT16 DeviceType, UINT64 GroupOffset,
                                              const std::vector<UINT16> &Devices) {
  BOOT_OPTION_RECORD *Record = AddBootOption(Number, Attributes);
  auto Path = std::make_unique<std::vector<uint8_t>>(std::vector<uint8_t>{
      BBS_DEVICE_PATH, BBS_BBS_DP, 9, 0, (uint8_t)DeviceType, (uint8_t)(DeviceType >> 8), 0, 0, 0,
      END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  Record->FilePath = (EFI_DEVICE_PATH_PROTOCOL *)Path->data();
  Record->FilePathSize = Path->size();
  Paths_.push_back(std::move(Path));
  Record->LegacyGroupOffset = GroupOffset;
  Record->LegacyDeviceCount = (UINT16)Devices.size();
  Record->LegacyDevices = (LEGACY_DEVICE_ENTRY *)DxeAllocateZeroPool((Devices.size() + 1) * sizeof(LEGACY_DEVICE_ENTRY));
  for (size_t Index = 0; Index < Devices.size(); Index++) {
    Record->LegacyDevices[Index].BbsIndex = Devices[Index];
  }
  return Record;
}

void VarsTest::Put(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data,
                   UINT32 Attributes) {
  Fw().variables().Put(Name, Guid, Attributes, Data);
}

std::vector<uint8_t> VarsTest::Stored(const std::u16string &Name, const EFI_GUID &Guid) {
  std::vector<uint8_t> Data;
  Fw().variables().Read(Name, Guid, &Data);
  return Data;
}

bool VarsTest::Has(const std::u16string &Name, const EFI_GUID &Guid) { return Fw().variables().Has(Name, Guid); }

std::vector<uint8_t> VarsTest::CachedIn(const VARIABLE_CACHE_ENTRY *Cache, UINT32 Index) {
  if (Cache == nullptr || Index >= gVariableCacheCount || Cache[Index].Buffer == nullptr) {
    return {};
  }
  return std::vector<uint8_t>(Cache[Index].Buffer, Cache[Index].Buffer + Cache[Index].Size);
}

std::vector<uint8_t> VarsTest::Cached(UINT32 Index) { return CachedIn(gVariableCache, Index); }

void VarsTest::SetCached(UINT32 Index, const std::vector<uint8_t> &Bytes) {
  ASSERT_NE(gVariableCache, nullptr);
  ASSERT_LT(Index, gVariableCacheCount);
  VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[Index];
  DxeFreePool(Entry->Buffer);
  Entry->Buffer = (UINT8 *)DxeAllocatePool(Bytes.size() + 1);
  if (!Bytes.empty()) {
    std::memcpy(Entry->Buffer, Bytes.data(), Bytes.size());
  }
  Entry->Size = Bytes.size();
}

void VarsTest::WatchEvents() {
  static const struct {
    const EFI_GUID *Guid;
    const char *Name;
  } kEvents[] = {{&gSaveValuesEventGuid, "event:SaveValues"},
                 {&gBootOrderChangedEventGuid, "event:BootOrderChanged"},
                 {&gDriverOrderChangedEventGuid, "event:DriverOrderChanged"},
                 {&gDiscardValuesEventGuid, "event:DiscardValues"},
                 {&gLoadDefaultsEventGuid, "event:LoadDefaults"}};
  for (const auto &Event : kEvents) {
    EFI_EVENT Listener = nullptr;
    ASSERT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TrailEvent, (VOID *)Event.Name, &Listener),
              EFI_SUCCESS);
    VOID *Registration = nullptr;
    ASSERT_EQ(Bs()->RegisterProtocolNotify(Event.Guid, Listener, &Registration), EFI_SUCCESS);
    Listeners_.push_back(Listener);
  }
}

}  // namespace testing_support
