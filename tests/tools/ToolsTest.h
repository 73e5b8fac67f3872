// Fixture of the board tools' tests: the engine bound to a fresh platform,
// the engine's variables with a test's own after them as the current
// variable list, the cache built from NVRAM, and a PostMessageProtocol that
// records the message boxes, popup menus and progress boxes asked of it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "host/storage/Storage.h"
#include "protocol/PostMessage.h"
#include "support/EngineTest.h"

namespace testing_support {

// What the recording PostMessageProtocol was asked, and how it answers.
struct PostMessageRecord {
  struct Box {
    std::string Title;
    std::string Text;
    UINT8 Type;
  };
  struct Popup {
    EFI_HII_HANDLE HiiHandle;
    UINT32 TitleToken;
    UINT16 PromptToken;
    UINT8 MaxLength;
    std::u16string Initial;  // the field's text when the menu opened
  };
  struct Progress {
    INT32 Action;
    UINTN Percent;
    std::string Title;
  };
  std::vector<Box> Boxes;
  std::vector<Popup> Popups;
  struct Selection {
    UINT32 TitleToken;
    UINT32 HelpToken;
    std::vector<UINT16> Tokens;
    UINT16 Initial;
  };
  std::vector<Progress> ProgressCalls;
  std::vector<Selection> Selections;
  // The message box answers the first of BoxAnswers (taken off), then
  // BoxAnswer, or fails with BoxStatus.
  std::vector<UINT8> BoxAnswers;
  UINT8 BoxAnswer = 0;
  // The selection list chooses this row (none: EFI_UNSUPPORTED).
  int SelectionAnswer = -1;
  EFI_STATUS BoxStatus = EFI_SUCCESS;
  // The popup menu's field receives this text (cut to its length).
  std::u16string PopupText;
};
extern PostMessageRecord gPostMessageRecord;

class ToolsTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the engine's variables and Extra (from index 55 on) the current
  // list and builds the cache from NVRAM; answers Extra's first index.
  UINT32 UseVariables(const std::vector<VARIABLE_INFO> &Extra);
  // Frees the tables and caches (TearDown does it too).
  void ReleaseTables();

  std::vector<uint8_t> Cached(UINT32 Index);
  void SetCached(UINT32 Index, const std::vector<uint8_t> &Bytes);
  void Put(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data, UINT32 Attributes = 7);
  std::vector<uint8_t> Stored(const std::u16string &Name, const EFI_GUID &Guid);
  bool Has(const std::u16string &Name, const EFI_GUID &Guid);
  // Counts the signals of a named event from now on.
  int *CountSignals(const EFI_GUID &Guid);
  // Registers the driver's own string package as the engine's (TearDown
  // forgets it).
  void RegisterOwnStrings();
  // A file-system volume over a folder of its own (under a temporary root
  // that TearDown removes, with the volume list), with the device path
  // Path (host/devpath: a USB stick's makes a USB volume).
  std::filesystem::path AddVolume(const std::string &Name, std::vector<uint8_t> Path, bool Writable = true,
                                  uint64_t Bytes = 64ULL << 20);

 private:
  std::vector<uint8_t> Blob_;
  EFI_HANDLE RecorderHandle_ = nullptr;
  std::vector<EFI_EVENT> Listeners_;
  std::vector<std::unique_ptr<int>> Counters_;
  std::filesystem::path VolumeRoot_;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes_;
};

// A variable record of the test's own (an EFI variable of Size bytes).
VARIABLE_INFO StoreRecord(const EFI_GUID &Guid, const std::u16string &Name, UINT16 Size = 0);

}  // namespace testing_support
