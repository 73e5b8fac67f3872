#include "tools/ToolsTest.h"

#include <cstdlib>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/hii/HiiDatabase.h"
#include "host/rt/Variables.h"
#include "tools/files/FileHelpers.h"

namespace testing_support {

PostMessageRecord gPostMessageRecord;

namespace {

// Logs the box even when BoxStatus makes it fail; a failing call uses up no answer. With
// BoxAnswers {1, 0} and BoxAnswer 2, successive calls answer 1, 0, 2, 2. An answer is used up even
// if Result is null.
EFI_STATUS EFIAPI RecordMessageBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gPostMessageRecord.Boxes.push_back({host::ToAscii(Title), host::ToAscii(Message), Type});
  if (EFI_ERROR(gPostMessageRecord.BoxStatus)) {
    return gPostMessageRecord.BoxStatus;
  }
  UINT8 Answer = gPostMessageRecord.BoxAnswer;
  if (!gPostMessageRecord.BoxAnswers.empty()) {
    Answer = gPostMessageRecord.BoxAnswers.front();
    gPostMessageRecord.BoxAnswers.erase(gPostMessageRecord.BoxAnswers.begin());
  }
  if (Result != nullptr) {
    *Result = Answer;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RecordSelectionList(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                      POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection) {
  // Selection is both input and output: the row preselected by the caller is logged here, before
  // the answer overwrites it.
  PostMessageRecord::Selection Record{TitleToken, HelpToken, {}, Selection != nullptr ? *Selection : (UINT16)0};
  for (UINT32 Index = 0; Index < Count; Index++) {
    Record.Tokens.push_back(Items[Index].Token);
  }
  gPostMessageRecord.Selections.push_back(Record);
  int Answer = gPostMessageRecord.SelectionAnswer;
  // The sign is tested before the cast, as -1 would turn into a huge row number. With Count 3 only
  // rows 0 to 2 are accepted; otherwise the caller's Selection stays as it was.
  if (Answer < 0 || (UINT32)Answer >= Count || Selection == nullptr) {
    return EFI_UNSUPPORTED;
  }
  *Selection = (UINT16)Answer;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RecordPopupMenu(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, POST_POPUP_MENU_ITEM *Items,
                                  UINT32 Count, POST_POPUP_FILTER Filter) {
  for (UINT32 Index = 0; Index < Count; Index++) {
    // The buffer is logged before PopupText replaces its contents, which is what makes Initial the
    // text at opening.
    gPostMessageRecord.Popups.push_back(
        {HiiHandle, TitleToken, Items[Index].PromptToken, Items[Index].MaxLength, Items[Index].Buffer});
    std::u16string Text = gPostMessageRecord.PopupText.substr(0, Items[Index].MaxLength);
    std::copy(Text.begin(), Text.end(), Items[Index].Buffer);
    // The terminator can land at index MaxLength, so the buffer needs MaxLength + 1 characters:
    // "12345" with MaxLength 3 becomes "123" with the zero at index 3.
    Items[Index].Buffer[Text.size()] = 0;
  }
  return EFI_SUCCESS;
}

// Models the life of a box by its handle: action 1 sets it, action 3 clears it, and any action but
// 1 is refused while it is null. Refused calls are logged as well. The address stored is just a
// non-null mark.
EFI_STATUS EFIAPI RecordProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                    UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed) {
  gPostMessageRecord.ProgressCalls.push_back({Action, Percent, Title != nullptr ? host::ToAscii(Title) : ""});
  if (Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Action == 1) {
    *Handle = &gPostMessageRecord;
  } else if (*Handle == nullptr) {
    return EFI_UNSUPPORTED;
  } else if (Action == 3) {
    *Handle = nullptr;
  }
  return EFI_SUCCESS;
}

// One recorder for every test: a driver may keep the interface it located.
POST_MESSAGE_PROTOCOL gRecorder{};

VOID EFIAPI CountSignal(EFI_EVENT Event, VOID *Context) { ++*(int *)Context; }

}  // namespace

VARIABLE_INFO StoreRecord(const EFI_GUID &Guid, const std::u16string &Name, UINT16 Size) {
  return host::MakeVariableRecord(Guid, Name, 7, VARIABLE_FLAG_EFI, Size);
}

void ToolsTest::SetUp() {
  EngineTest::SetUp();
  // Drops the HII state an earlier test left in the engine's globals, then locates the protocols
  // of this test's platform.
  ForgetEngineHii();
  LocateHiiProtocols();
  gPostMessageRecord = PostMessageRecord{};
  gRecorder.MessageBox = RecordMessageBox;
  gRecorder.PopupMenu = RecordPopupMenu;
  gRecorder.ProgressBox = RecordProgressBox;
  gRecorder.SelectionList = RecordSelectionList;
  ASSERT_EQ(Fw().protocols().Install(&RecorderHandle_, &gPostMessageProtocolGuid, &gRecorder), EFI_SUCCESS);
}

// Runs at the start of UseVariables and again in TearDown, so a test may call UseVariables more
// than once. The count is zeroed after the array is freed, because the free needs it, and Blob_ is
// emptied last, once no list points into it.
void ToolsTest::ReleaseTables() {
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  FreeDefaultCaches();
  gVariableCacheCount = 0;
  FreeNvramCopy();
  ReleaseSetupDataBlob();
  // The lists pointed into the blob.
  VariableList = BlobVariableList = PageList = BlobPageList = PageIdList = BlobPageIdList = nullptr;
  Blob_.clear();
}

void ToolsTest::TearDown() {
  // The volume list goes before the volumes, and the volumes before their folders are deleted.
  VolumeListFree();
  Volumes_.clear();
  if (!VolumeRoot_.empty()) {
    std::filesystem::remove_all(VolumeRoot_);
  }
  ReleaseTables();
  for (EFI_EVENT Listener : Listeners_) {
    Bs()->CloseEvent(Listener);
  }
  Fw().protocols().Uninstall(RecorderHandle_, &gPostMessageProtocolGuid, &gRecorder);
  ReleaseHiiStringCaches();
  EngineHiiHandle = nullptr;
  EngineTest::TearDown();
}

UINT32 ToolsTest::UseVariables(const std::vector<VARIABLE_INFO> &Extra) {
  ReleaseTables();
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  // Taken before the insert, so it is the index of Extra's first record: with 55 engine variables,
  // two extras get 55 and 56.
  UINT32 First = (UINT32)Parts.Variables.size();
  Parts.Variables.insert(Parts.Variables.end(), Extra.begin(), Extra.end());
  // Kept in a member because the parsed lists point into these bytes; a local would leave them
  // dangling. Variables the cache should hold must be Put before this call.
  Blob_ = host::WriteSetupDataBlob(Parts);
  SetupDataBlob = Blob_.data();
  EXPECT_NE(ParseSetupDataBlob(), nullptr);
  EXPECT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  return First;
}

// Returns a copy, and an empty vector for an index past the cache or an entry without a buffer.
std::vector<uint8_t> ToolsTest::Cached(UINT32 Index) {
  if (gVariableCache == nullptr || Index >= gVariableCacheCount || gVariableCache[Index].Buffer == nullptr) {
    return {};
  }
  return std::vector<uint8_t>(gVariableCache[Index].Buffer, gVariableCache[Index].Buffer + gVariableCache[Index].Size);
}

// Replaces the cached bytes only; the stored variable keeps its value. The buffer comes from the
// engine's pool because the engine's own code frees it later.
void ToolsTest::SetCached(UINT32 Index, const std::vector<uint8_t> &Bytes) {
  ASSERT_LT(Index, gVariableCacheCount);
  DxeFreePool(gVariableCache[Index].Buffer);
  gVariableCache[Index].Buffer = (UINT8 *)DxeAllocatePool(Bytes.size());
  std::copy(Bytes.begin(), Bytes.end(), gVariableCache[Index].Buffer);
  gVariableCache[Index].Size = Bytes.size();
}

void ToolsTest::Put(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data,
                    UINT32 Attributes) {
  Fw().variables().Put(Name, Guid, Attributes, Data);
}

// The read status is dropped, so a missing variable gives an empty vector; Has tells the two
// apart.
std::vector<uint8_t> ToolsTest::Stored(const std::u16string &Name, const EFI_GUID &Guid) {
  std::vector<uint8_t> Data;
  Fw().variables().Read(Name, Guid, &Data);
  return Data;
}

bool ToolsTest::Has(const std::u16string &Name, const EFI_GUID &Guid) { return Fw().variables().Has(Name, Guid); }

void ToolsTest::RegisterOwnStrings() {
  std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
  EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
  ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
            EFI_SUCCESS);
}

std::filesystem::path ToolsTest::AddVolume(const std::string &Name, std::vector<uint8_t> Path, bool Writable,
                                           uint64_t Bytes) {
  if (VolumeRoot_.empty()) {
    // mkdtemp replaces the X's in place, so this must be a writable array. The root is made once
    // and shared by the test's volumes.
    char Template[] = "/tmp/tools-volumes-XXXXXX";
    EXPECT_NE(mkdtemp(Template), nullptr);
    VolumeRoot_ = Template;
  }
  std::filesystem::path Dir = VolumeRoot_ / Name;
  std::filesystem::create_directories(Dir);
  host::DirectoryVolumeOptions Options;
  Options.Writable = Writable;
  Options.DevicePath = std::move(Path);
  Options.VolumeSize = Bytes;
  Volumes_.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), u"VOLUME", Options));
  return Dir;
}

int *ToolsTest::CountSignals(const EFI_GUID &Guid) {
  // Each counter has its own heap block, so the returned pointer stays valid when Counters_ grows.
  // TearDown closes the events before the counters are destroyed with the fixture.
  Counters_.push_back(std::make_unique<int>(0));
  int *Counter = Counters_.back().get();
  EFI_EVENT Event = nullptr;
  EXPECT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountSignal, Counter, &Event), EFI_SUCCESS);
  VOID *Registration = nullptr;
  EXPECT_EQ(Bs()->RegisterProtocolNotify(&Guid, Event, &Registration), EFI_SUCCESS);
  Listeners_.push_back(Event);
  return Counter;
}

}  // namespace testing_support
